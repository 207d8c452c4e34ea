// Proc_GetGoodsPrice: the price the stock bills propose for a goods item.
#include "procs/Procedures.h"

#include "Packet.h"
#include "sql/SqlEngine.h"

namespace zentor {

namespace {

QString text(const plat::VariantList &args, int i)
{
    return i < args.size() && !args[i].isEmptyOrNull() ? args[i].toString() : QString();
}

double firstNumber(SqlEngine &e, const QString &sql, bool *found)
{
    const ResultSet rs = e.execute(sql);
    *found = !rs.rows.isEmpty() && !rs.rows.first().isEmpty() && !rs.rows.first().first().isEmptyOrNull();
    return *found ? rs.rows.first().first().toDouble() : 0.0;
}

// Proc_GetGoodsPrice goodsid, kind, party, 0: the proposed price of a goods item.
//  kind 0 (purchase): the latest receipt price, else the goods' purchase price;
//  kind 1 and 2 (transfer, issue from warehouse `party`): the price of the stock layer the
//  company's cost method selects (0 oldest, 1 newest, 2 any priced layer) among the layers
//  with quantity above zero, else the latest receipt price, else the purchase price.
// One row, one column "Price".
ResultSet getGoodsPrice(SqlEngine &e, const plat::VariantList &args)
{
    const QString goods = sqlLiteral(plat::Variant(text(args, 0)), ColumnType::Text);
    const int kind = args.size() > 1 ? args[1].toInt() : 0;
    const QString party = text(args, 2);
    bool found = false;
    double price = 0;
    if (kind == 1 || kind == 2) {
        bool hasMode = false;
        const int mode = int(firstNumber(e, QStringLiteral("select top 1 PriceMode from sysSetting"), &hasMode));
        QString cond = QStringLiteral("Goodsid=%1 and Qty>0 and Amount is not null").arg(goods);
        if (!party.isEmpty())
            cond += QStringLiteral(" and Deptid=%1").arg(sqlLiteral(plat::Variant(party), ColumnType::Text));
        QString sql;
        if (mode == 1)
            sql = QStringLiteral("select top 1 Price from GoodsStock where %1 order by FDate desc, stkno desc").arg(cond);
        else if (mode == 2)
            sql = QStringLiteral("select top 1 Price from GoodsStock where %1 and Price is not null and Price<>0").arg(cond);
        else
            sql = QStringLiteral("select top 1 Price from GoodsStock where %1 order by FDate, stkno").arg(cond);
        price = firstNumber(e, sql, &found);
    }
    if (!found)
        price = firstNumber(e, QStringLiteral("select top 1 Price from GoodsInout where Goodsid=%1 and InoutId=4 order by FDate desc").arg(goods), &found);
    if (!found)
        price = firstNumber(e, QStringLiteral("select MaxPchPrice from Goods where Goodsid=%1").arg(goods), &found);
    ResultSet rs;
    rs.hasResult = true;
    ColumnDef c;
    c.name = QStringLiteral("Price");
    c.type = ColumnType::Decimal;
    c.precision = 12;
    c.scale = 4;
    rs.columns << c;
    rs.rows << plat::VariantList{plat::Variant(found ? price : 0.0)};
    return rs;
}

} // namespace

void registerStockProcedures()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_GetGoodsPrice"), getGoodsPrice);
}

} // namespace zentor
