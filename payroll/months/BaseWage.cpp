/*
 * The payroll entry window lists the twelve newest pay months, opens the selected month in the pay
 * sheet, and makes new months. Making a month runs in this order: ask for the month; refuse an
 * existing month, an empty employee table, or an earlier month with duplicated employees; insert a
 * row per active employee; copy the carried items from the latest earlier month; then refill the
 * list and offer to open the new month.
 */
#include "BaseWage.h"

#include "NewWage.h"

#include "sheet/WageSql.h"
#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "SqlQuote.h"
#include "interfaces/MainIntf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using wage::addButton;

namespace {
// Only the twelve newest months; older months are not listed.
const QString kLatestMonthsSql =
    QStringLiteral("select top 12 * from (select distinct(WageYm),bDone from wage ) a order by wageym Desc ");
} // namespace

TFmBaseWage::TFmBaseWage(QWidget *parent)
    : TFmPayMonthList(kLatestMonthsSql, parent)
{
    setObjectName(QStringLiteral("FmBaseWage"));
    setWindowTitle(QStringLiteral("工资管理"));
    LbHint->setText(QStringLiteral("新建工资表,编辑工资."));
    auto *row = new QHBoxLayout;
    row->addStretch();
    BtnNew = addButton(row, QStringLiteral("&N新增"), this, "BtnNew");
    BtnOpen = addButton(row, QStringLiteral("&O打开"), this, "BtnOpen");
    BtnCancel = addButton(row, QStringLiteral("&X取消"), this, "BtnCancel");
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(BtnNew, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnNewClick(); }); });
    connect(BtnOpen, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOpenClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    // Double-click and activation both open the selected month.
    connect(DbgWageList, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { BtnOpenClick(); }); });
    connect(DbgWageList, &QAbstractItemView::activated, this, [this] { plat::guarded([this] { BtnOpenClick(); }); });
}

void TFmBaseWage::BtnOpenClick()
{
    const QString month = currentMonth();
    if (month.isEmpty())
        return;
    const bool closed = currentClosed();
    // The pay sheet is told whether the month is closed, and this window closes after asking for
    // it.
    if (ICommonFunction *cf = CommonFunction())
        cf->DoWage(month, 0, closed);
    close();
}

void TFmBaseWage::BtnNewClick()
{
    QString month;
    if (!NewMyWage(month))
        return;
    plat::ClientDataSet q;
    // A failed count skips this check instead of refusing; only a count above zero stops.
    if (FetchData(&q, QStringLiteral("select count(*) from wage where wageym=%1 ").arg(plat::sqlQuoted(month)))
        && q.field(0).asInteger() > 0) {
        MsginfoBox(month + QStringLiteral("月工资已存在!"));
        return;
    }
    // Counts all employees, so a table holding only inactive employees passes this check.
    if (FetchData(&q, QStringLiteral("select count(*) from Employees ")) && q.field(0).asInteger() == 0) {
        MsginfoBox(QStringLiteral("建立工资表失败,没员工信息。"));
        return;
    }
    // Carrying items over from a month that pays someone twice would take one of the two
    // rows at random: refused before the month is made.
    if (const QStringList twice = duplicatedInEarlierMonth(month); !twice.isEmpty()) {
        MsgErrBox(QStringLiteral("上月工资有重复记录,不能结转到[%1]月,请先删除重复的工资记录.重复的员工编号为:\r\n").arg(month)
                  + twice.join(QStringLiteral("\r\n")));
        return;
    }
    QString err;
    // Without a logon the rows are made with an empty user id.
    if (!ExecMySql(wage::newPayRowsSql(month, Logon() ? Logon()->UserId : QString(), QStringLiteral("rylb='在职' and bsys=0 ")), err,
                   true)) {
        MsgErrBox(QStringLiteral("建立工资表失败,原因如下:\r\n") + err + QStringLiteral("\r\n请再试一次"));
        return;
    }
    // When no month exists at or before this one, the insert added no rows and there is no earlier
    // month; the window then stops without carrying items or showing a message.
    if (!FetchData(&q, QStringLiteral("select max(wageYm) from wage where  WageYm<=%1").arg(plat::sqlQuoted(month)))
        || q.isEmpty() || q.field(0).asString().trimmed().isEmpty())
        return;
    carryOver(month);
    MsginfoBox(QStringLiteral("恭喜,已建立[") + month + QStringLiteral("]月工资表"));
    FillList();
    // The month is offered for opening only when the refilled list shows it, which it does not
    // when it is older than the twelve newest.
    if (AdsWage->locate(QStringLiteral("WageYm"), plat::Variant(month),
                        plat::LocateOptions{true, true})
        && MsgYesnoBox(QStringLiteral("是否打开[") + month + QStringLiteral("]的工资表?")) == plat::IdYes)
        BtnOpenClick();
}

QStringList TFmBaseWage::duplicatedInEarlierMonth(const QString &month)
{
    QStringList ids;
    plat::ClientDataSet q;
    // Only checked when some Wage item is carried (bClear=1). It looks at the latest month before
    // the new one and lists each Empid found there more than once.
    if (!FetchData(&q, QStringLiteral("select w.Empid from wage w where w.WageYm=(select max(WageYm) from wage where WageYm<%1) "
                                      "and exists (select 1 from sysfields where tableename='Wage' and bClear=1) "
                                      "group by w.Empid having count(*)>1 order by w.Empid")
                           .arg(plat::sqlQuoted(month))))
        return ids;
    for (q.first(); !q.eof(); q.next())
        ids << q.field(0).asString().trimmed();
    return ids;
}

void TFmBaseWage::carryOver(const QString &month)
{
    plat::ClientDataSet q;
    if (!FetchData(&q, QStringLiteral("select max(WageYm) from wage where WageYm<%1").arg(plat::sqlQuoted(month))) || q.isEmpty())
        return;
    const QString earlier = q.field(0).asString().trimmed();
    if (earlier.isEmpty())
        return;
    plat::ClientDataSet items;
    if (!FetchData(&items, QStringLiteral("select ColumneName from sysfields where tableename='Wage' and bClear=1 ")))
        return;
    for (items.first(); !items.eof(); items.next()) {
        const QString col = items.field(0).asString().trimmed();
        // A column name failing wage::isItemColumn is skipped, because the name is pasted into the
        // statement text.
        if (!wage::isItemColumn(col))
            continue;
        QString err;
        // One update per carried item: each new row gets the same employee's value from the
        // earlier month, or null when that month has no row for them. A failure is shown and the
        // next item still runs.
        if (!ExecMySql(QStringLiteral("update wage set %1=(select %1 from wage where empid=w.empid and wageym=%2) from wage w "
                                      "where w.wageym=%3 ")
                           .arg(col, plat::sqlQuoted(earlier), plat::sqlQuoted(month)),
                       err, true))
            MsgErrBox(err);
    }
}
