#include "BillPicks.h"

#include "BaseFm.h"
#include "TruckPick.h"

#include "SqlText.h"

#include "ClientDataSet.h"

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

bool pickTruckIntoBill(TBaseFm &window, plat::ClientDataSet *bill, ContractPrices prices)
{
    const std::optional<keskar::PickedTruck> truck = keskar::pickTruck(startPick(window, bill));
    if (!truck)
        return false;
    set(*bill, QStringLiteral("carno"), plat::Variant(truck->carNo));
    for (int i = 0; i < 5; ++i)
        set(*bill, QStringLiteral("op%1").arg(i + 1), plat::Variant(truck->operators[i]));
    set(*bill, QStringLiteral("pumps"), plat::Variant(truck->pumps));
    const QString contract = bill->fieldByName(QStringLiteral("pBillno")).asString();
    if (contract.trimmed().isEmpty())
        return true;
    const bool shortJob = prices == ContractPrices::WithShortJob;
    plat::ClientDataSet line;
    const bool found = window.FetchData(&line, QStringLiteral("select priceFl,priceTB%1 from contractdtl where ctname=%2 and billno=%3")
                                                   .arg(shortJob ? QStringLiteral(",priceTB2") : QString(),
                                                        QuotedStr(truck->pumps), QuotedStr(contract)))
                       && !line.isEmpty();
    auto price = [&](const char *field) {
        return plat::Variant(found ? line.fieldByName(QLatin1String(field)).asFloat() : 0.0);
    };
    // The volume price before the shift price: a reservation reprices when the shift price
    // changes, not the volume price.
    set(*bill, QStringLiteral("prfl"), price("priceFl"));
    set(*bill, QStringLiteral("prtb"), price("priceTB"));
    if (shortJob)
        set(*bill, QStringLiteral("prtb2"), price("priceTB2"));
    return true;
}

} // namespace arnolt
