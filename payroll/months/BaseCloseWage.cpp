/*
 * The month-end window adds three actions to the shared month list: it closes a month after
 * calculating it, reopens a month, and deletes a month. Closing and reopening go through the
 * server procedure Proc_CloseWageMonth. A calculation runs the payroll engine against callbacks
 * that read through this window, check rows and save them to table wage, and load captions. After
 * each change the list is refilled.
 */
#include "BaseCloseWage.h"

#include "engine/PayrollEngine.h"

#include "ClientDataSet.h"
#include "formula/ExprParser.h"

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
// Every distinct month and closed flag, newest first, not only the latest twelve.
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

bool TFmBaseCloseWage::calculateMonth(const QString &month)
{
    const StatusShown status(FMainForm, QStringLiteral("正在计算[%1]月工资,请稍候...").arg(month));
    wage::PayrollServer server;
    // The engine reaches the database only through these callbacks. save reports false without
    // writing when wage::valuesFitColumns rejects a value, and its message is left in err.
    server.fetch = [this](const QString &sql, plat::ClientDataSet &into) { return FetchData(&into, sql); };
    server.save = [this](plat::ClientDataSet &rows, QString &err) {
        bool ok = false;
        if (wage::valuesFitColumns(rows, err))
            FMainForm->UpdateDataEx(&rows, QStringLiteral("wage"), err, ok, QStringLiteral("wageno"), false);
        return ok;
    };
    server.describe = [this](plat::ClientDataSet &rows) {
        loadCaptions({QStringLiteral("Wage"), QStringLiteral("Employees")}, {&rows, &rows});
    };
    TExprParser *parser = FMainForm->GetExprParser();
    // When there is a parser, it is pointed at this month before the engine is built.
    if (parser)
        parser->SetCurrentPeriod(month);
    wage::PayrollEngine engine(server, parser, month);
    engine.setErrorSink([this](const QString &m) { MsgErrBox(m); });
    plat::ClientDataSet rows;
    const wage::PayrollEngine::Result r = engine.runMonth(rows);
    // Only a saved month with no formula errors counts. Example: 3 failed formulas give the
    // message with "(3个公式出错)" after the month, followed by the engine's error text when it has
    // one.
    if (r.saved && r.formulaErrors == 0)
        return true;
    MsgErrBox(QStringLiteral("[%1]月工资未能全部计算%2,不能封帐;请在工资管理中改正后计算工资.")
                  .arg(month, r.formulaErrors > 0 ? QStringLiteral("(%1个公式出错)").arg(r.formulaErrors) : QString())
              + (r.error.isEmpty() ? QString() : QStringLiteral("\r\n") + r.error));
    return false;
}

void TFmBaseCloseWage::setClosed(bool closed)
{
    const QString month = currentMonth();
    // Nothing happens without a selected month, when the month already has the asked state, or
    // without the main form. Reopening never recalculates.
    if (month.isEmpty() || currentClosed() == closed || !FMainForm)
        return;
    // A month closes over the pay its entries give: what changed since its last calculation
    // (a batch fetch, an added person) is calculated first, and a month that cannot be
    // calculated whole is not closed.
    if (closed && !calculateMonth(month))
        return;
    // A closed month's rows are changed by the server's closing procedure only.
    QString err;
    if (!FMainForm->ExecMySQL(QStringLiteral("exec Proc_CloseWageMonth %1,%2").arg(plat::sqlQuoted(month)).arg(closed ? 1 : 0), err, false)) {
        MsgErrBox(QStringLiteral("错误:\r\n") + err);
        return;
    }
    // Refilled so the list shows the month's new closed flag.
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
    // A closed month asks twice and an open one once; declining either question leaves the month
    // as it is.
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
    // The refill drops the deleted month from the list.
    FillList();
}
