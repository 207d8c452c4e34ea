/*
 * The pay-month windows together: the year-and-month dialog, the shared month list, the entry
 * window that makes and opens months, and the month-end window that closes, reopens and deletes
 * them. Each list window fills AdsWage from its own query when shown and reads the selected month
 * and closed flag from the current row. A new month's rows come from an insert over active
 * employees. Captions are loaded through the common function in the logon's language, and closing
 * goes straight to the server procedure.
 */
#include "PayMonths.h"

#include "sheet/WageSql.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "SqlQuote.h"
#include "interfaces/MainIntf.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The entry window lists the twelve newest months.
const QString kLatestMonthsSql =
    QStringLiteral("select top 12 * from (select distinct(WageYm),bDone from wage ) a order by wageym Desc ");
// The month-end window lists every month.
const QString kAllMonthsSql = QStringLiteral("select * from (select distinct(WageYm),bDone from wage ) a order by wageym Desc ");

// Creates and names a button, then appends it to the given row; the button is a child of parent.
QPushButton *addButton(QHBoxLayout *row, const QString &text, QWidget *parent, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
}

} // namespace

// ---- year and month ---------------------------------------------------------------------------

TFmNewWage::TFmNewWage(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmNewWage"));
    setWindowTitle(QStringLiteral("新增工资(输入年度和月份)"));
    setProperty("formStyle", QStringLiteral("normal"));
    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("输入工资年度和月份"), this);
    lay->addWidget(title);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请选择年度:"), this));
    edyear = new QSpinBox(this);
    edyear->setObjectName(QStringLiteral("edyear"));
    edyear->setRange(2000, 2099);
    row->addWidget(edyear);
    row->addWidget(new QLabel(QStringLiteral("月份:"), this));
    edmonth = new QSpinBox(this);
    edmonth->setObjectName(QStringLiteral("edmonth"));
    edmonth->setRange(1, 13); // 13: a thirteenth pay period of the year
    row->addWidget(edmonth);
    lay->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = addButton(buttons, QStringLiteral("&O确定"), this, "BtnOk");
    BtnCancel = addButton(buttons, QStringLiteral("&C取消"), this, "BtnCancel");
    lay->addLayout(buttons);
    const QDate today = QDate::currentDate();
    edyear->setValue(today.year());
    edmonth->setValue(today.month());
    // Each button ends the modal run with its result, which NewMyWage reads.
    connect(BtnOk, &QPushButton::clicked, this, [this] { setModalResult(plat::mrOk); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
}

bool NewMyWage(QString &Month)
{
    // A QPointer, because WA_DeleteOnClose may delete the dialog before showModal returns control
    // here.
    QPointer<TFmNewWage> dlg = new TFmNewWage(nullptr);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->initialize();
    dlg->setDialogMode(true);
    const bool ok = dlg->showModal() == plat::mrOk;
    if (ok && dlg)
        Month = QStringLiteral("%1%2").arg(dlg->edyear->value()).arg(dlg->edmonth->value(), 2, 10, QLatin1Char('0'));
    if (dlg)
        dlg->deleteLater();
    return ok;
}

// ---- month list -------------------------------------------------------------------------------

TFmPayMonthList::TFmPayMonthList(const QString &listSql, QWidget *parent)
    : TBaseFm(parent)
    , m_listSql(listSql)
{
    setProperty("formStyle", QStringLiteral("normal"));
    resize(420, 420);
    auto *lay = new QVBoxLayout(this);
    // A read-only grid bound to AdsWage; subclasses append their buttons below LbHint.
    DbgWageList = new plat::DataGrid(this);
    DbgWageList->setObjectName(QStringLiteral("DbgWageList"));
    DbgWageList->setReadOnly(true);
    AdsWage = new plat::ClientDataSet(this);
    DbgWageList->setDataSet(AdsWage);
    lay->addWidget(DbgWageList);
    LbHint = new QLabel(this);
    lay->addWidget(LbHint);
}

void TFmPayMonthList::onShow()
{
    TBaseFm::onShow();
    // Refilled each time the window is shown, so the list follows changes made while it was
    // hidden.
    FillList();
}

void TFmPayMonthList::FillList()
{
    FetchData(AdsWage, m_listSql);
    setDbgrid({DbgWageList}, {windowTitle()});
    if (ICommonFunction *cf = CommonFunction())
        cf->loadFieldProperty({QStringLiteral("Wage")}, {AdsWage}, Logon() ? quint32(Logon()->Language) : 0);
}

QString TFmPayMonthList::currentMonth() const
{
    // Empty when the list is inactive or empty; callers then do nothing.
    return AdsWage->isActive() && !AdsWage->isEmpty() ? AdsWage->fieldByName(QStringLiteral("WageYm")).asString().trimmed()
                                                       : QString();
}

bool TFmPayMonthList::currentClosed() const
{
    return AdsWage->isActive() && !AdsWage->isEmpty() && AdsWage->fieldByName(QStringLiteral("bDone")).asBoolean();
}

// ---- entry window -----------------------------------------------------------------------------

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
    // Passes the closed flag to the pay sheet, then closes this window.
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
    // A failed count skips this check; only a count above zero stops.
    if (FetchData(&q, QStringLiteral("select count(*) from wage where wageym=%1 ").arg(plat::sqlQuoted(month)))
        && q.field(0).asInteger() > 0) {
        MsginfoBox(month + QStringLiteral("月工资已存在!"));
        return;
    }
    // Counts all employees, so a table holding only inactive employees still passes here.
    if (FetchData(&q, QStringLiteral("select count(*) from Employees ")) && q.field(0).asInteger() == 0) {
        MsginfoBox(QStringLiteral("建立工资表失败,没员工信息。"));
        return;
    }
    QString err;
    // One row per employee with rylb '在职' and bsys 0, copying identity and department, with the
    // quoted month as WageYm.
    if (!ExecMySql(QStringLiteral("insert wage(Empid,deptid,empno,empcname,WageYm) select Empid,deptid,empno,empcname,%1 "
                                  "from employees where rylb='在职' and bsys=0 ")
                       .arg(plat::sqlQuoted(month)),
                   err, true)) {
        MsgErrBox(QStringLiteral("建立工资表失败,原因如下:\r\n") + err + QStringLiteral("\r\n请再试一次"));
        return;
    }
    // When no row exists at or before the month, the insert added none and there is no earlier
    // month; the window then stops silently.
    if (!FetchData(&q, QStringLiteral("select max(wageYm) from wage where  WageYm<=%1").arg(plat::sqlQuoted(month)))
        || q.isEmpty() || q.field(0).asString().trimmed().isEmpty())
        return;
    carryOver(month);
    MsginfoBox(QStringLiteral("恭喜,已建立[") + month + QStringLiteral("]月工资表"));
    FillList();
    // The offer appears only when the new month is among the twelve newest that are listed.
    if (AdsWage->locate(QStringLiteral("WageYm"), plat::Variant(month),
                        plat::LocateOptions{true, true})
        && MsgYesnoBox(QStringLiteral("是否打开[") + month + QStringLiteral("]的工资表?")) == plat::IdYes)
        BtnOpenClick();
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
    // Only items flagged bClear=1 are carried.
    if (!FetchData(&items, QStringLiteral("select ColumneName from sysfields where tableename='Wage' and bClear=1 ")))
        return;
    for (items.first(); !items.eof(); items.next()) {
        const QString col = items.field(0).asString().trimmed();
        // Columns failing wage::isItemColumn are skipped, since the name is pasted into statement
        // text.
        if (!wage::isItemColumn(col))
            continue;
        QString err;
        // Each new row gets the same employee's value from the latest earlier month, or null when
        // they have no row there. A failure is shown and the loop goes on.
        if (!ExecMySql(QStringLiteral("update wage set %1=(select %1 from wage where empid=w.empid and wageym=%2) from wage w "
                                      "where w.wageym=%3 ")
                           .arg(col, plat::sqlQuoted(earlier), plat::sqlQuoted(month)),
                       err, true))
            MsgErrBox(err);
    }
}

// ---- month end --------------------------------------------------------------------------------

TFmBaseCloseWage::TFmBaseCloseWage(QWidget *parent)
    : TFmPayMonthList(kAllMonthsSql, parent)
{
    setObjectName(QStringLiteral("FmBaseCloseWage"));
    setWindowTitle(QStringLiteral("月底封帐"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    BtnClose = addButton(row, QStringLiteral("&C封帐"), this, "BtnClose");
    BtnRestore = addButton(row, QStringLiteral("&R恢复"), this, "BtnRestore");
    btnDel = addButton(row, QStringLiteral("&D删除"), this, "btnDel");
    BtnCancel = addButton(row, QStringLiteral("&X取消"), this, "BtnCancel");
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(BtnClose, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnCloseClick(); }); });
    connect(BtnRestore, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnRestoreClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { plat::guarded([this] { btnDelClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TFmBaseCloseWage::setClosed(bool closed)
{
    const QString month = currentMonth();
    // Stops without a month, when the month already has the asked state, or without the main form.
    // No calculation runs before closing.
    if (month.isEmpty() || currentClosed() == closed || !FMainForm)
        return;
    // A closed month's rows are changed by the server's closing procedure only.
    QString err;
    if (!FMainForm->ExecMySQL(QStringLiteral("exec Proc_CloseWageMonth %1,%2").arg(plat::sqlQuoted(month)).arg(closed ? 1 : 0), err, false)) {
        MsgErrBox(QStringLiteral("错误:\r\n") + err);
        return;
    }
    // Refilled so the new closed flag shows.
    FillList();
    if (ICommonFunction *cf = CommonFunction())
        cf->MsgokBox(QStringLiteral("成功!"));
}

void TFmBaseCloseWage::BtnCloseClick() { setClosed(true); }
void TFmBaseCloseWage::BtnRestoreClick() { setClosed(false); }

void TFmBaseCloseWage::btnDelClick()
{
    const QString month = currentMonth();
    if (month.isEmpty())
        return;
    // A closed month is confirmed twice; declining either question keeps it.
    if (currentClosed() && MsgYesnoBox(QStringLiteral("已封帐,是否要除工资?")) != plat::IdYes)
        return;
    if (MsgYesnoBox(QStringLiteral("确定要删除%1月的工资吗?").arg(month)) != plat::IdYes)
        return;
    QString err;
    // A closed month is reopened by the closing procedure first, in the same transaction:
    // the server lets nothing else change a closed month.
    const QString reopen = currentClosed() ? QStringLiteral("exec Proc_CloseWageMonth %1,0 ").arg(plat::sqlQuoted(month)) : QString();
    // Reopen and delete go to the server as one statement text.
    if (!ExecMySql(reopen + QStringLiteral("delete from wage where wageym=%1 ").arg(plat::sqlQuoted(month)), err, true)) {
        MsgErrBox(QStringLiteral("删除工资失败.\r\n") + err);
        return;
    }
    // The refill drops the deleted month.
    FillList();
}
