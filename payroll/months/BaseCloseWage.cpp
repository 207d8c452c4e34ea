#include "BaseCloseWage.h"

#include "Abort.h"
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
const QString kAllMonthsSql = QStringLiteral("select * from (select distinct(WageYm),bDone from wage ) a order by wageym Desc ");
} // namespace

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
    if (month.isEmpty() || currentClosed() == closed || !FMainForm)
        return;
    // A closed month's rows are changed by the server's closing procedure only.
    QString err;
    if (!FMainForm->ExecMySQL(QStringLiteral("exec Proc_CloseWageMonth %1,%2").arg(plat::sqlQuoted(month)).arg(closed ? 1 : 0), err, false)) {
        MsgErrBox(QStringLiteral("错误:\r\n") + err);
        return;
    }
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
    if (currentClosed() && MsgYesnoBox(QStringLiteral("已封帐,是否要除工资?")) != plat::IdYes)
        return;
    if (MsgYesnoBox(QStringLiteral("确定要删除%1月的工资吗?").arg(month)) != plat::IdYes)
        return;
    QString err;
    // A closed month is reopened by the closing procedure first, in the same transaction:
    // the server lets nothing else change a closed month.
    const QString reopen = currentClosed() ? QStringLiteral("exec Proc_CloseWageMonth %1,0 ").arg(plat::sqlQuoted(month)) : QString();
    if (!ExecMySql(reopen + QStringLiteral("delete from wage where wageym=%1 ").arg(plat::sqlQuoted(month)), err, true)) {
        MsgErrBox(QStringLiteral("删除工资失败.\r\n") + err);
        return;
    }
    FillList();
}
