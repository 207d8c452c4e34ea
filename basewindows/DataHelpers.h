// Small data helpers every window uses: rounding and cutting of amounts, the
// last day of a month, comma trimming, quoted SQL literals and the SQL texts
// the base windows send with values in them.
#pragma once

#include "KeskarExport.h"
#include "ModuleLookup.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace keskar {

// X rounded to Digits decimals, halves away from zero for both signs. The
// rounding works on the shortest decimal text of X, so 1.005 gives 1.01 as a
// person reading the number expects.
KESKAR_EXPORT double roundEx(double x, int digits);
// Cuts X toward zero to Digits decimals (at most four) after rounding it to
// four decimals; 0 stays 0, Digits <= 0 returns X.
KESKAR_EXPORT double getMyVal(double x, int digits);
KESKAR_EXPORT int getEndDayOfMonth(int year, int month);
// Whole minutes of A - B, seconds dropped.
KESKAR_EXPORT int getDateTimeLong(const QDateTime &a, const QDateTime &b);
// Removes commas at both ends, repeatedly.
KESKAR_EXPORT QString cutStr(const QString &s);

// Month-end guard: true when the closed month (yyyymm) is before the current
// month and, when the bill's month is asked for, before the bill's month too.
// No closed month: true.
KESKAR_EXPORT bool checkday(std::optional<int> closedYearMonth, const QDate &today,
                            std::optional<QDate> billDate);

// The items' command text with every ":" + link field (exact case) replaced by
// the header's link value as a quoted literal.
KESKAR_EXPORT QString detailSql(const QString &commandText, const QString &linkField,
                                const QString &linkValue);

// The statements of the root window's helpers, with their values quoted.
KESKAR_EXPORT QString deleteTableSql(const QString &table, const QString &keyField,
                                     const QString &keyValue);
KESKAR_EXPORT QString goodsPriceSql(const QString &goodsId, int kind, const QString &party);
KESKAR_EXPORT QString inGoodsPriceSql(const QString &goodsId);
KESKAR_EXPORT QString periodClosedSql(const QString &period);
KESKAR_EXPORT QString queryGoodsSql(const QString &text);
// Empty for a price mode without a defined query.
KESKAR_EXPORT QString goodsStockSql(const QString &goodsId, const QString &deptId, int priceMode);
KESKAR_EXPORT QString closedMonthSql();
KESKAR_EXPORT QString userPrivSql(const QString &userId, const QString &moduleName, int right);

} // namespace keskar
