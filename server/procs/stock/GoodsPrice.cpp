// Proc_GetGoodsPrice goods, kind, party, 0: the price the stock bills propose for a goods item.
//  kind 0 (purchase): the latest receipt price, else the goods' highest purchase price;
//  kind 1 and 2 (transfer, issue from warehouse `party`, all warehouses when empty): the price
//    of the layer the company's cost method takes first among the layers holding stock with a
//    value (0 the oldest, 1 the newest, 2 the oldest with a price), else as kind 0.
// One row, one column "Price".
#include "StockProcedures.h"

#include "StockSql.h"

namespace zentor::stock {

namespace {

bool firstPrice(sqlite3 *db, const char *sql, const QStringList &params, double *price)
{
    Statement st(db, sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    if (!st.step() || st.isNull(0))
        return false;
    *price = st.real(0);
    return true;
}

ResultSet getGoodsPrice(SqlEngine &e, const plat::VariantList &args)
{
    sqlite3 *db = e.db();
    const QString goods = textArg(args, 0).trimmed();
    const int kind = intArg(args, 1);
    const QString party = textArg(args, 2).trimmed();
    double price = 0;
    bool found = false;
    if (kind == 1 || kind == 2) {
        static const char *const kLayer[] = {
            "select Price from GoodsStock where Goodsid=?1 and (?2='' or Deptid=?2) and Qty>0 and Amount is not null"
            " order by FDate, stkno limit 1",
            "select Price from GoodsStock where Goodsid=?1 and (?2='' or Deptid=?2) and Qty>0 and Amount is not null"
            " order by FDate desc, stkno desc limit 1",
            "select Price from GoodsStock where Goodsid=?1 and (?2='' or Deptid=?2) and Qty>0 and Amount is not null"
            " and Price is not null and Price<>0 order by FDate, stkno limit 1",
        };
        found = firstPrice(db, kLayer[costMethod(db)], {goods, party}, &price);
    }
    if (!found)
        found = firstPrice(db, "select Price from GoodsInout where Goodsid=?1 and InoutId=4 order by FDate desc, recno desc limit 1",
                           {goods}, &price);
    if (!found)
        found = firstPrice(db, "select MaxPchPrice from Goods where Goodsid=?1", {goods}, &price);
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

void registerGoodsPriceProcedure()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_GetGoodsPrice"), getGoodsPrice);
}

} // namespace zentor::stock
