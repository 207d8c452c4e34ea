// The stock-layer window's statements: the layers under the typed conditions in the
// order of the cost method, their sums per goods category of a level, and the direct
// corrections of one layer.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pellure {

struct LayerFilter
{
    QString deptId;     // equal (sub-warehouses not included)
    QString kindId;     // contained anywhere in the goods' category code
    QString goodsName;  // contained in the goods' name
    QString goodsCodes; // one code, or codes separated by commas
};

QString layerConditions(const LayerFilter &f);
// Ordered by warehouse, then date: newest first for price mode 1, oldest first otherwise.
QString layersSql(const LayerFilter &f, int priceMode);
// Per category name of level (3, 6, 9): Qty, Amount and price = Amount / Qty rounded to
// pointLen decimals (null when the quantity is 0).
QString layerCategorySql(const LayerFilter &f, int level, int pointLen);

QString layerDateSql(int stkno, const QDateTime &when);
// The price change of a layer, through the server, which books the change of value.
QString layerPriceSql(int stkno, double price);
QString reCalcSql(const QString &deptId, const QString &goodsId, const QString &unit);

} // namespace pellure
