// Rounding, cutting, dates and the SQL texts of the root window's helpers.
#include "DataHelpers.h"

#include "Rounding.h"
#include "SqlLike.h"

#include <cmath>
#include <cstdlib>

namespace keskar {

double roundEx(double x, int digits)
{
    // One rounding rule for the whole program (formulas, prices, amounts).
    return plat::roundHalfAway(x, digits);
}

double getMyVal(double x, int digits)
{
    // Zero stays zero; digits of 0 or less return x unchanged; more than 4 digits are cut to 4.
    if (x == 0.0)
        return 0.0;
    if (digits <= 0)
        return x;
    if (digits > 4)
        digits = 4;
    // The value is rounded to 4 places, then the text is cut after `digits` decimals, so the
    // result truncates rather than rounds. Example: 2.34567 with 2 digits gives 2.3457, then
    // "2.34", so 2.34; -2.34567 gives -2.34.
    const double r = roundEx(x, 4);
    QString text = QString::number(std::fabs(r), 'f', 4);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    text.truncate(dot + 1 + digits);
    const double v = text.toDouble();
    return r < 0 ? -v : v;
}

int getEndDayOfMonth(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    // A year divisible by 400, or by 4 and not by 100, has a 29-day February. Any month outside 1
    // to 12 falls to the default of 30.
    case 2: return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default: return 30;
    }
}

int getDateTimeLong(const QDateTime &a, const QDateTime &b)
{
    // Minutes from b to a, negative when a is earlier. Integer division drops part minutes toward
    // zero, so 90 seconds gives 1 and -90 gives -1.
    return int(b.secsTo(a) / 60);
}

QString cutStr(const QString &s)
{
    // Only leading and trailing commas go; inner ones stay. ",,a,b," gives "a,b", and a text of
    // only commas gives an empty string.
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == QLatin1Char(','))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(','))
        --to;
    return s.mid(from, to - from);
}

bool checkday(std::optional<int> closed, const QDate &today, std::optional<QDate> billDate)
{
    // With no closed month, every date passes.
    if (!closed)
        return true;
    // Months compare as year*100+month. A closed month equal to today's month fails, and when a
    // bill date is given, that month must also be later than the closed one.
    bool ok = *closed < today.year() * 100 + today.month();
    if (billDate)
        ok = ok && *closed < billDate->year() * 100 + billDate->month();
    return ok;
}

QString detailSql(const QString &commandText, const QString &linkField, const QString &linkValue)
{
    QString s = commandText;
    // Every ":linkField" in the text, matched case-sensitively, is replaced by the quoted value.
    s.replace(QLatin1Char(':') + linkField, sqlLiteral(linkValue), Qt::CaseSensitive);
    return s;
}

QString deleteTableSql(const QString &table, const QString &keyField, const QString &keyValue)
{
    // The key value goes through sqlLiteral; the table and field names are inserted as given.
    return QStringLiteral("Delete from %1 where %2=%3").arg(table, keyField, sqlLiteral(keyValue));
}

QString goodsPriceSql(const QString &goodsId, int kind, const QString &party)
{
    // The kind is inserted as a number, and the fourth argument is always 0.
    return QStringLiteral("exec Proc_GetGoodsPrice %1,%2,%3, 0")
        .arg(sqlLiteral(goodsId), QString::number(kind), sqlLiteral(party));
}

QString inGoodsPriceSql(const QString &goodsId)
{
    return QStringLiteral("select isnull(maxPchPrice,0) from Goods where Goodsid=%1").arg(sqlLiteral(goodsId));
}

QString periodClosedSql(const QString &period)
{
    return QStringLiteral("select bClose from attendperiod where apzq=%1").arg(sqlLiteral(period));
}

QString queryGoodsSql(const QString &text)
{
    // One pattern is built and used for all six searched columns.
    const QString p = plat::likePattern(text);
    return QStringLiteral(
               "select g.Goodsid,g.GoodsKind,k.kindName,g.CName,g.EName,g.Pym,g.BarCode1,g.Barcode2,"
               "g.Specs,g.Pdcaddr,g.Unit,g.MaxPchPrice,g.MinSalePrice,g.Price,g.Price1,g.Price2,g.Price3,"
               "g.MaxStock,g.MinStock,g.bPasuePur,g.MakeName,g.Remark,g.bUse,g.CreateTime,g.Creater "
               "from Goods g left join Mainkinds k on g.Goodskind=k.Kindid "
               "where g.Goodsid like %1 or g.CName like %1 or g.EName like %1 or g.BarCode1 like %1 "
               "or g.BarCode2 like %1 or g.PYM like %1 order by g.Goodsid")
        .arg(p);
}

QString goodsStockSql(const QString &goodsId, const QString &deptId, int priceMode)
{
    const QString base = QStringLiteral(
                             "select top 1 Qty,Price from GoodsStock where Goodsid=%1 and Deptid=%2 "
                             "and Amount is not null and Qty>0")
                             .arg(sqlLiteral(goodsId), sqlLiteral(deptId));
    // Mode 0 takes the oldest stock layer with quantity, mode 1 the newest, and mode 2 the oldest
    // with a non-zero price. Any other mode returns an empty string.
    switch (priceMode) {
    case 0: return base + QStringLiteral(" order by FDate,stkno");
    case 1: return base + QStringLiteral(" order by FDate desc,stkno desc");
    // The first priced layer in the order the audit takes them, so the hint, the proposed
    // price and the cost agree also after a layer's date was adjusted.
    case 2: return base + QStringLiteral(" and Price is not null and Price<>0 order by FDate,stkno");
    default: return QString();
    }
}

QString closedMonthSql()
{
    return QStringLiteral("select YearMth from sysSetting where YearMth is not null ");
}

QString userPrivSql(const QString &userId, const QString &moduleName, int right)
{
    // Popedom is a bit mask: a row matches only when all bits of `right` are set and bit 1 is set
    // too. For example, right 4 needs both the 4 and the 1 bit.
    return QStringLiteral("select u.Popedom from UserPriv u join ModuleList m on u.Moduleid=m.Moduleid "
                          "where u.Userid=%1 and m.ModuleName=%2 and (u.Popedom & %3)=%3 and (u.Popedom & 1)=1")
        .arg(sqlLiteral(userId), sqlLiteral(moduleName), QString::number(right));
}

} // namespace keskar
