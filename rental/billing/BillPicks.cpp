#include "BillPicks.h"

#include "BaseFm.h"
#include "TruckPick.h"
#include "TypedCode.h"
#include "shared/KeyMove.h"

#include "SqlText.h"

#include "ClientDataSet.h"

#include <QScopedValueRollback>

namespace arnolt {

namespace {

// The bill row ready to take a pick: in edit state, with the common functions there.
ICommonFunction *startPick(TBaseFm &window, plat::ClientDataSet *bill)
{
    ICommonFunction *cf = window.CommonFunction();
    if (!bill || !cf)
        return nullptr;
    if (bill->state() == plat::DataSetState::Browse)
        bill->edit();
    return cf;
}

void set(plat::ClientDataSet &bill, const QString &field, const plat::Variant &value)
{
    bill.fieldByName(field).setValue(value);
}

} // namespace

bool pickContractIntoBill(TBaseFm &window, plat::ClientDataSet *bill)
{
    ICommonFunction *cf = startPick(window, bill);
    if (!cf)
        return false;
    QString billNo, custNo, custName, prjName, prjAddr;
    double d[6] = {};
    if (!cf->SelectContract(billNo, custNo, custName, prjName, prjAddr, d[0], d[1], d[2], d[3], d[4], d[5]))
        return false;
    set(*bill, QStringLiteral("pBillno"), plat::Variant(billNo));
    set(*bill, QStringLiteral("custno"), plat::Variant(custNo));
    set(*bill, QStringLiteral("custname"), plat::Variant(custName));
    set(*bill, QStringLiteral("prjName"), plat::Variant(prjName));
    set(*bill, QStringLiteral("prjAddr"), plat::Variant(prjAddr));
    // A bill saved once without a contract was marked a walk-in job; with a contract it is not.
    set(*bill, QStringLiteral("cType"), plat::Variant(0));
    return true;
}

namespace {

// Set while a truck goes into a bill: the number it writes is no typed number to look up.
bool g_takingTruck = false;

// A truck into the bill, picked or typed: its number, the operators' places that are empty or
// still hold the previous truck's man, its pump type and the contract's prices for that pump
// type. Read while the bill still names the previous truck.
void takeTruck(TBaseFm &window, ICommonFunction *cf, plat::ClientDataSet &bill, const keskar::PickedTruck &truck)
{
    const QScopedValueRollback<bool> taking(g_takingTruck, true);
    // The crew the truck still on the bill brought along, place by place: another truck
    // replaces them, never the people the clerk chose.
    QString previousCrew[5];
    const QString previousTruck = bill.fieldByName(QStringLiteral("carno")).asString().trimmed();
    plat::ClientDataSet crew;
    if (!previousTruck.isEmpty()
        && window.FetchData(&crew, QStringLiteral("select op1,op2,op3,op4,op5 from car where carno=%1").arg(QuotedStr(previousTruck)))
        && !crew.isEmpty())
        for (int i = 0; i < 5; ++i)
            previousCrew[i] = crew.field(i).asString().trimmed();
    set(bill, QStringLiteral("carno"), plat::Variant(truck.carNo));
    for (int i = 0; i < 5; ++i) {
        plat::Field &op = bill.fieldByName(QStringLiteral("op%1").arg(i + 1));
        const QString now = op.asString().trimmed();
        if (now.isEmpty() || (!previousCrew[i].isEmpty() && now.compare(previousCrew[i], Qt::CaseInsensitive) == 0))
            op.setValue(plat::Variant(truck.operators[size_t(i)]));
    }
    set(bill, QStringLiteral("pumps"), plat::Variant(truck.pumps));
    const QString contract = bill.fieldByName(QStringLiteral("pBillno")).asString();
    if (contract.trimmed().isEmpty())
        return;
    plat::ClientDataSet line;
    const bool found =
        window.FetchData(&line, QStringLiteral("select priceFl,priceTB,priceTB2,priceTB3 from contractdtl where ctname=%1 and billno=%2")
                                    .arg(QuotedStr(truck.pumps), QuotedStr(contract)))
        && !line.isEmpty();
    // The rule stands (no price line, every price 0), but the clerk is told where to look, so
    // that no bill is priced at 0 unnoticed.
    if (!found && cf)
        cf->MsginfoBox(QStringLiteral("合同[%1]没有泵式[%2]的价格,单价都为0,请检查合同或另选车辆!").arg(contract, truck.pumps));
    auto price = [&](const char *field) {
        return plat::Variant(found ? line.fieldByName(QLatin1String(field)).asFloat() : 0.0);
    };
    // The volume price before the shift price: a reservation reprices when the shift price
    // changes, not the volume price. A reservation keeps the flat prices too (it does not
    // price with them), so the bill it becomes has every price of the line.
    set(bill, QStringLiteral("prfl"), price("priceFl"));
    set(bill, QStringLiteral("prtb"), price("priceTB"));
    set(bill, QStringLiteral("prtb2"), price("priceTB2"));
    set(bill, QStringLiteral("prtb3"), price("priceTB3"));
}

} // namespace

bool pickTruckIntoBill(TBaseFm &window, plat::ClientDataSet *bill)
{
    ICommonFunction *cf = startPick(window, bill);
    if (!cf)
        return false;
    const std::optional<keskar::PickedTruck> truck = keskar::pickTruck(cf);
    if (!truck)
        return false;
    takeTruck(window, cf, *bill, *truck);
    return true;
}

namespace {

// The contract's customer into the bill (and its project where the bill names none), as a
// picked contract makes it; the refusal when no contract has that number. With `keepTaken`, a
// bill that is already that contract's customer's keeps the name typed over it since.
QString fillFromContract(TBaseFm &window, plat::ClientDataSet &bill, const QString &contract, bool keepTaken = false)
{
    plat::ClientDataSet row;
    if (!window.FetchData(&row, QStringLiteral("select custno,custname,prjName,prjAddr from contract where billno=%1").arg(QuotedStr(contract)))
        || row.isEmpty())
        return QStringLiteral("合同号[%1]不存在,请重新输入或选择合同!").arg(contract);
    if (keepTaken && bill.fieldByName(QStringLiteral("cType")).asInteger() == 0
        && bill.fieldByName(QStringLiteral("custno")).asString() == row.fieldByName(QStringLiteral("custno")).asString())
        return QString();
    set(bill, QStringLiteral("custno"), row.fieldByName(QStringLiteral("custno")).value());
    set(bill, QStringLiteral("custname"), row.fieldByName(QStringLiteral("custname")).value());
    for (const char *f : {"prjName", "prjAddr"})
        if (bill.fieldByName(QLatin1String(f)).asString().trimmed().isEmpty())
            set(bill, QLatin1String(f), row.fieldByName(QLatin1String(f)).value());
    set(bill, QStringLiteral("cType"), plat::Variant(0));
    return QString();
}

} // namespace

QString takeTypedContract(TBaseFm &window, plat::ClientDataSet *bill)
{
    if (!bill)
        return QString();
    const QString contract = bill->fieldByName(QStringLiteral("pBillno")).asString().trimmed();
    return contract.isEmpty() ? QString() : fillFromContract(window, *bill, contract, true);
}

void lookUpTypedCodes(TBaseFm &window, plat::ClientDataSet *bills)
{
    keskar::lookUpTypedCode(window, bills, QStringLiteral("pBillno"), {},
                            [&window, bills](QString &contract) { return fillFromContract(window, *bills, contract); });
    keskar::lookUpTypedCode(window, bills, QStringLiteral("carno"), [] { return !g_takingTruck; },
                            [&window, bills](QString &carNo) {
                                const std::optional<keskar::PickedTruck> truck = keskar::truckNumbered(window, carNo);
                                if (!truck)
                                    return keskar::unknownCodeText(QStringLiteral("车号"), carNo);
                                takeTruck(window, window.CommonFunction(), *bills, *truck);
                                carNo = truck->carNo;
                                return QString();
                            });
}

bool saveBill(TBaseFm &window, plat::ClientDataSet *bill, QString &err)
{
    // A walk-in job that became a contract customer's takes the money collected against it
    // along, in the save's own transaction, whichever editor saved it.
    const QString abno = bill ? bill->fieldByName(QStringLiteral("abno")).asString() : QString();
    return saveRecordThen(window.FMainForm, bill, window.FTableName, window.FKeyField,
                          QStringLiteral("exec Proc_ABillTakeCollections %1").arg(QuotedStr(abno)), err);
}

} // namespace arnolt
