// What the server itself enforces of the business rules, in one place:
//
//  - the right each stored procedure needs: the same right (module, bits) the window that
//    calls it checks, looked up for the operator the connection logged on as. A procedure
//    missing from the table is refused, so a new one cannot slip through unchecked;
//  - the guarded tables: a confirmed pumping bill, an audited stock document (header and
//    lines), a closed pay month (its sheet and its commissions) and a closed stock month's
//    balances are changed only by the procedures that book and unbook them; the stock layers and the system settings are written outside a procedure only
//    with the right of the window that writes them.
//
// docs/server.md lists both tables for the administrator; keep it in step.
#include "procs/Procedures.h"

#include "sql/SqlEngine.h"

#include "UserRights.h"

#include <QHash>

namespace zentor {

namespace {

// Rights bits of UserPriv.Popedom.
enum : qint64 { Browse = 1, New = 2, Edit = 4, Delete = 8, Audit = 512, UnAudit = 1048, Privileged = 4096 };

struct ProcedureRight
{
    const char *procedure;
    const char *module;  // nullptr: any operator who has logged on (reading, numbering)
    qint64 right;
    int modeArg = -1;    // the row holds only when argument modeArg equals mode
    int mode = 0;
};

// Several rows for one procedure are alternatives: any one that holds suffices.
const ProcedureRight kProcedureRights[] = {
    // rental: every money action (confirming, reversing, taking money in any window) needs
    // 泵送确认's edit right; a saved bill takes its walk-in money along under the right that
    // saved it, in 泵送确认 or in 出车预约
    {"Proc_ABillConfirm", "TFmAbillEx", Edit},
    {"Proc_ABillUnConfirm", "TFmAbillEx", Edit},
    {"Proc_ABincmSave", "TFmAbillEx", Edit},
    {"Proc_ABillTakeCollections", "TFmAbillEx", New},
    {"Proc_ABillTakeCollections", "TFmAbillEx", Edit},
    {"Proc_ABillTakeCollections", "TFmAbill", New},
    {"Proc_ABillTakeCollections", "TFmAbill", Edit},
    {"Proc_ABincmDelete", "TFmIncmExp", Delete},
    // stock documents: the bill windows' audit and unaudit rights
    {"Proc_AuditInStockBill", "TFmStockIn", Audit},
    {"Proc_unAuditInStockBill", "TFmStockIn", UnAudit},
    {"Proc_AuditStockOutBill", "TFmStockOut", Audit},
    {"Proc_unAuditOutStockBill", "TFmStockOut", UnAudit},
    {"Proc_AuditStockReturn", "TFmStockRtn", Audit},
    {"Proc_unAuditStockReturn", "TFmStockRtn", UnAudit},
    {"Proc_AuditStockBack", "TFmStockBack", Audit},
    {"Proc_unAuditStockBack", "TFmStockBack", UnAudit},
    {"Proc_AuditStockCheck", "TFmStockCheck", Audit},
    // stock maintenance: month-end (trial and real), recalculation and repair are privileged;
    // checking the stock (mode 0) is what the repair window shows to whoever opens it
    {"Proc_MonthFoot", "TFmMonthFoot", Privileged},
    {"proc_ReCalc", "TFmGoodsStock", Privileged},
    {"Proc_ChangeStockPrice", "TFmGoodsStock", Privileged},
    {"Proc_RepairStock", "TFmRepairDb", Browse, 0, 0},
    {"Proc_RepairStock", "TFmRepairDb", Privileged, 0, 1},
    // goods: the goods window's renaming of a code or unit, under the right that edits goods
    {"Proc_RenameGoods", "TFmGoods", Edit},
    // payroll
    {"Proc_GenWageTc", "TFmWageTc", Browse},
    {"Proc_CloseWageMonth", "TFmBaseCloseWage", Browse},
    // reading and numbering, for every window
    {"Proc_GetBillNo", nullptr, 0},
    {"Proc_GetGoodsPrice", nullptr, 0},
    {"Proc_QueryStock", nullptr, 0},
    {"Proc_GoodsInoutSum", nullptr, 0},
};

bool modeMatches(const ProcedureRight &r, const plat::VariantList &args)
{
    if (r.modeArg < 0)
        return true;
    const plat::Variant &v = r.modeArg < args.size() ? args[r.modeArg] : plat::Variant();
    bool ok = true;
    const qint64 mode = v.isEmptyOrNull() ? 0 : v.isText() ? v.toString().trimmed().toLongLong(&ok) : v.toInt64();
    return ok && mode == r.mode;
}

void checkProcedureRight(SqlEngine &engine, const QString &procedure, const plat::VariantList &args)
{
    const ProcedureRight *wanted = nullptr;
    for (const ProcedureRight &r : kProcedureRights) {
        if (procedure.compare(QLatin1String(r.procedure), Qt::CaseInsensitive) != 0 || !modeMatches(r, args))
            continue;
        if (!r.module || engine.holds(QLatin1String(r.module), r.right))
            return;
        if (!wanted)
            wanted = &r;
    }
    if (!wanted)
        throw SqlError(QStringLiteral("没有权限:存储过程[%1]没有登记所需的权限,拒绝调用").arg(procedure));
    throw SqlError(QStringLiteral("没有权限:操作员[%1]没有[%2]的%3权限,拒绝调用[%4]")
                       .arg(engine.operatorId(), engine.moduleCaption(QLatin1String(wanted->module)),
                            plat::rightName(wanted->right), procedure));
}

// The ledger guards: which rows are booked, and the refusal. %1 is the row.
QList<WriteGuard> writeGuards()
{
    QList<WriteGuard> guards;
    const QString bill = QStringLiteral("'泵送单[' || %1.abno || ']已确认,只能由反确认改动;请先反确认'");
    // The fittings lines of a bill carry no money (its 送管费 is a field of the bill): pipes taken
    // to a site and brought back are recorded after the job, confirmed or not.
    guards << WriteGuard{QStringLiteral("abill"), QStringLiteral("%1.istat = 1"), bill, {}, {}};
    const char *const documents[] = {"StockIn", "StockOut", "StockReturn", "StockBack", "StockCheck"};
    const QString audited = QStringLiteral("'单据[' || %1.BillNo || ']已审核,只能由反审核改动;请先反审核'");
    for (const char *doc : documents) {
        const QString header = QLatin1String(doc);
        const QString lines = header + QStringLiteral("Dtl");
        // The data-check tools rebuild the totals from the lines (an audited line keeps the
        // amount it was booked with). A goods renamed (its code, its unit) reaches the lines
        // through its own procedure, as it reaches the books.
        WriteGuard h{header, QStringLiteral("%1.bTrans = 1"), audited, {}, {}};
        WriteGuard l{lines, QStringLiteral("exists (select 1 from main.%1 h where h.BillNo = %2.BillNo and h.bTrans = 1)").arg(header, QStringLiteral("%1")),
                     audited, {}, {}};
        if (header != QLatin1String("StockCheck")) {
            h.derived = {{QStringLiteral("GoodsQty"), QStringLiteral("(select sum(d.Qty) from main.%1 d where d.BillNo = %2.BillNo)").arg(lines, QStringLiteral("%1"))},
                         {QStringLiteral("GoodsAmt"), QStringLiteral("(select sum(d.Amount) from main.%1 d where d.BillNo = %2.BillNo)").arg(lines, QStringLiteral("%1"))}};
        }
        guards << h << l;
    }
    guards << WriteGuard{QStringLiteral("wage"), QStringLiteral("%1.bDone = 1"),
                         QStringLiteral("'工资月份[' || %1.WageYm || ']已封帐,不能改动;请先在月底封帐中恢复'"), {}, {}};
    // A closed pay month's commissions are booked in its pay.
    guards << WriteGuard{QStringLiteral("wagetc"),
                         QStringLiteral("exists (select 1 from main.wage w where w.WageYm = %1.wageYm and w.bDone = 1)"),
                         QStringLiteral("'工资月份[' || %1.wageYm || ']已封帐,提成不能改动;请先在月底封帐中恢复'"), {}, {}};
    // A closed stock month's balances: written by the month-end procedure; the re-opening
    // (反月结 of 月结, which may write the settings) deletes the latest closed month's rows; a
    // goods renamed reaches them through its own procedure, as it reaches the books.
    guards << WriteGuard{QStringLiteral("MonthGoods"), QStringLiteral("%1.YearMth <= (select max(s.YearMth) from main.sysSetting s)"),
                         QStringLiteral("'库存月份[' || %1.YearMth || ']已月结,只能由月结或反月结改动'"), {},
                         QStringLiteral("%1.YearMth = (select max(s.YearMth) from main.sysSetting s) and zt_may('TFmMonthFoot', 4096) = 1")};
    // Written by windows with a privileged right, and by the procedures.
    guards << WriteGuard{QStringLiteral("GoodsStock"), QStringLiteral("zt_may('TFmGoodsStock', 4096) = 0"),
                         QStringLiteral("'没有权限:修改库存需要[商品库存表]的特权'"), {}, {}}
           << WriteGuard{QStringLiteral("sysSetting"), QStringLiteral("zt_may('TFmMonthFoot', 4096) = 0"),
                         QStringLiteral("'没有权限:修改系统设置需要[月结]的特权'"), {}, {}};
    return guards;
}

} // namespace

void registerServerRights()
{
    SqlEngine::setProcedureGate(checkProcedureRight);
    SqlEngine::setWriteGuards(writeGuards());
}

QStringList proceduresWithoutRight()
{
    QStringList missing;
    for (const QString &name : SqlEngine::procedureNames()) {
        bool listed = false;
        for (const ProcedureRight &r : kProcedureRights)
            listed = listed || name.compare(QLatin1String(r.procedure), Qt::CaseInsensitive) == 0;
        if (!listed)
            missing << name;
    }
    return missing;
}

} // namespace zentor
