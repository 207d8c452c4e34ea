/*
 * Fills fleet rows from a picked truck or goods item, and ties the typed-code lookups of carno and
 * Goodsid to the same fills. g_filling is raised for the length of each fill, so the codes that a
 * fill writes are not looked up again and do not trip the rule that clears carno. A lookup returns
 * empty text on success, after filling the row and replacing the typed code with the stored one,
 * or the unknown-code message when nothing matches.
 */
#include "FleetPicks.h"

#include "BaseFm.h"
#include "TypedCode.h"

#include "SqlText.h"

#include "ClientDataSet.h"

#include <QScopedValueRollback>

namespace arnolt {

namespace {

// Set while a fill step writes a row: the codes it writes are no typed codes to look up.
bool g_filling = false;

} // namespace

void fillTruck(plat::ClientDataSet &row, const keskar::PickedTruck &truck, bool withOperators)
{
    // The rollback puts back the previous value on every exit, so a fill nested in another fill
    // leaves the flag raised.
    const QScopedValueRollback<bool> filling(g_filling, true);
    // A blank or all-space id is stored as null rather than as 0; "12" is stored as 12.
    row.setValue(QStringLiteral("pcarid"), truck.carId.trimmed().isEmpty() ? plat::Variant() : plat::Variant(truck.carId.toInt()));
    row.setValue(QStringLiteral("carno"), plat::Variant(truck.carNo));
    // operators[0] to operators[4] go into op1 to op5.
    if (withOperators)
        for (int i = 0; i < 5; ++i)
            row.setValue(QStringLiteral("op%1").arg(i + 1), plat::Variant(truck.operators[size_t(i)]));
}

void lookUpTypedTrucks(TBaseFm &window, plat::ClientDataSet *rows, bool withOperators)
{
    // The guard lambda makes the lookup skip the writes that a fill step makes itself.
    keskar::lookUpTypedCode(window, rows, QStringLiteral("carno"), [] { return !g_filling; },
                            [&window, rows, withOperators](QString &carNo) {
                                const std::optional<keskar::PickedTruck> truck = keskar::truckNumbered(window, carNo);
                                if (!truck)
                                    return keskar::unknownCodeText(QStringLiteral("车号"), carNo);
                                fillTruck(*rows, *truck, withOperators);
                                // The box is given the number as the found truck holds it.
                                carNo = truck->carNo;
                                return QString();
                            });
    // Erasing the number, which leaves it blank after trimming, also clears a non-null pcarid;
    // this is skipped during a fill because fillTruck sets both fields.
    rows->onFieldChange(QStringLiteral("carno"), [rows](plat::Field &f) {
        if (!g_filling && f.asString().trimmed().isEmpty() && !rows->fieldByName(QStringLiteral("pcarid")).isNull())
            rows->setValue(QStringLiteral("pcarid"), plat::Variant());
    });
}

std::optional<PartGoods> partGoodsNumbered(TBaseFm &window, const QString &goodsId)
{
    plat::ClientDataSet row;
    // A failed fetch and an empty result both give std::nullopt.
    if (!window.FetchData(&row, QStringLiteral("select Goodsid,CName,period2,period3 from goods where Goodsid=%1").arg(QuotedStr(goodsId)))
        || row.isEmpty())
        return std::nullopt;
    return PartGoods{row.field(0).asString(), row.field(1).asString(), row.field(2).asFloat(), row.field(3).asFloat()};
}

void fillPartGoods(TBaseFm &window, plat::ClientDataSet &part, const PartGoods &goods)
{
    const QScopedValueRollback<bool> filling(g_filling, true);
    part.setValue(QStringLiteral("Goodsid"), plat::Variant(goods.goodsId));
    part.setValue(QStringLiteral("CName"), plat::Variant(goods.name));
    part.setValue(QStringLiteral("period2"), plat::Variant(goods.dayLimit));
    part.setValue(QStringLiteral("period3"), plat::Variant(goods.volumeLimit));
    // A second read fetches the unit and the two flags; if it fails, the part keeps the id, name
    // and limits already written, and the unit, flags and price are left untouched.
    plat::ClientDataSet g;
    if (!window.FetchData(&g, QStringLiteral("select unit,bboy,byh from goods where goodsid=%1").arg(QuotedStr(goods.goodsId)))
        || g.isEmpty())
        return;
    part.setValue(QStringLiteral("Unit"), plat::Variant(g.field(0).asString()));
    // Only goods marked "no" make the part a non-maintained or non-fuel one; unmarked goods
    // count as both.
    auto flag = [](const plat::Field &f) { return f.isNull() || f.value().toBool(); };
    part.setValue(QStringLiteral("bBoy"), plat::Variant(flag(g.field(1))));
    part.setValue(QStringLiteral("bYH"), plat::Variant(flag(g.field(2))));
    // The part costs what the goods cost now; goods without a price leave the part's own.
    if (const double price = window.GetGoodsPrice(goods.goodsId, 2, QString()); price != 0)
        part.setValue(QStringLiteral("Price"), plat::Variant(price));
}

void lookUpTypedPartGoods(TBaseFm &window, plat::ClientDataSet *parts)
{
    keskar::lookUpTypedCode(window, parts, QStringLiteral("Goodsid"), [] { return !g_filling; },
                            [&window, parts](QString &goodsId) {
                                const std::optional<PartGoods> goods = partGoodsNumbered(window, goodsId);
                                if (!goods)
                                    return keskar::unknownCodeText(QStringLiteral("物品"), goodsId);
                                fillPartGoods(window, *parts, *goods);
                                // The typed id is replaced by the id exactly as the goods table
                                // holds it.
                                goodsId = goods->goodsId;
                                return QString();
                            });
}

} // namespace arnolt
