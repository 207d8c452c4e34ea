// Procedures of the rental business: confirming a pumping bill, reversing the confirmation and
// saving a collection, each one unit of work inside the caller's batch (see RentalLedger).
//
//   exec Proc_ABillConfirm 'abno', 'userid'
//   exec Proc_ABillUnConfirm 'abno'
//   exec Proc_ABincmSave 'recno','pabno','pbillno','custno','custname','fdate',amt,'payee','itemno','remark','creater'
//   exec Proc_ABincmDelete 'recno'
//   exec Proc_ABillTakeCollections 'abno'   (after a bill is saved: see RentalLedger)
//
// The confirmer and the creator recorded are the connection's operator; the user ids in the
// call count only where no operator has logged on (the tools, the demo data).
#include "procs/Procedures.h"
#include "procs/rental/RentalLedger.h"

#include "platform/core/Rounding.h"
#include "sql/SqlEngine.h"

#include <cmath>

namespace zentor {

namespace {

QString text(const plat::VariantList &args, int i)
{
    return i < args.size() && !args[i].isEmptyOrNull() ? args[i].toString() : QString();
}

QString required(const plat::VariantList &args, int i, const QString &what)
{
    const QString v = text(args, i).trimmed();
    if (v.isEmpty())
        throw SqlError(QStringLiteral("%1不能为空").arg(what));
    return v;
}

ResultSet confirmBill(SqlEngine &e, const plat::VariantList &args)
{
    RentalLedger(e).confirm(required(args, 0, QStringLiteral("泵送单号")), e.recordedOperator(text(args, 1)));
    return {};
}

ResultSet reverseBill(SqlEngine &e, const plat::VariantList &args)
{
    RentalLedger(e).reverse(required(args, 0, QStringLiteral("泵送单号")));
    return {};
}

ResultSet saveCollection(SqlEngine &e, const plat::VariantList &args)
{
    CollectionEntry c;
    c.recno = text(args, 0);
    c.pabno = text(args, 1);
    c.pbillno = text(args, 2);
    c.custno = text(args, 3);
    c.custname = text(args, 4);
    c.fdate = text(args, 5);
    if (args.size() > 6 && !args[6].isEmptyOrNull()) {
        bool ok = true;
        const double amt = args[6].isText() ? args[6].toString().trimmed().toDouble(&ok) : args[6].toDouble();
        if (!ok)
            throw SqlError(QStringLiteral("收款金额[%1]无效").arg(args[6].toString()));
        c.amountCents = std::llround(plat::roundHalfAway(amt, 2) * 100.0);
    }
    c.payee = text(args, 7);
    c.itemno = text(args, 8);
    c.remark = text(args, 9);
    c.creater = e.recordedOperator(text(args, 10));
    RentalLedger(e).collect(c);
    return {};
}

ResultSet deleteEntry(SqlEngine &e, const plat::VariantList &args)
{
    RentalLedger(e).deleteEntry(required(args, 0, QStringLiteral("收支单号")));
    return {};
}

ResultSet takeCollectionsAlong(SqlEngine &e, const plat::VariantList &args)
{
    RentalLedger(e).takeCollectionsAlong(required(args, 0, QStringLiteral("泵送单号")));
    return {};
}

} // namespace

void registerRentalProcedures()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_ABillConfirm"), confirmBill);
    SqlEngine::registerProcedure(QStringLiteral("Proc_ABillUnConfirm"), reverseBill);
    SqlEngine::registerProcedure(QStringLiteral("Proc_ABincmSave"), saveCollection);
    SqlEngine::registerProcedure(QStringLiteral("Proc_ABincmDelete"), deleteEntry);
    SqlEngine::registerProcedure(QStringLiteral("Proc_ABillTakeCollections"), takeCollectionsAlong);
}

} // namespace zentor
