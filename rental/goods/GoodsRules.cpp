/*
 * Builds the SQL text the goods windows send and the text that lists the goods found. Ids and
 * names go in through QuotedStr or likePattern, and the rename call is built only when it has work
 * to do.
 */
#include "GoodsRules.h"

#include "SqlLike.h"

#include "SqlText.h"

namespace arnolt {

QString sameIdSql(const QString &goodsId)
{
    return QStringLiteral(" select Goodsid,cName from Goods where goodsid=%1").arg(QuotedStr(goodsId));
}

QString similarNameSql(const QString &name)
{
    // The name may hold LIKE's pattern characters: they match themselves.
    return QStringLiteral(" select Goodsid,cName from Goods where (cName =%1 or cName like %2)")
        .arg(QuotedStr(name), plat::likePattern(name, plat::LikeMatch::EndsWith));
}

QString renameGoodsSql(const QString &oldId, const QString &newId, bool carryUnit)
{
    // Example: oldId "A1", newId "A1" and carryUnit false give an empty string, while carryUnit
    // true gives the call with a last argument of 1.
    if (newId.isEmpty() || (newId == oldId && !carryUnit))
        return QString();
    return QStringLiteral("exec Proc_RenameGoods %1,%2,%3").arg(QuotedStr(oldId), QuotedStr(newId)).arg(carryUnit ? 1 : 0);
}

QString listedGoodsText(const QString &heading, const QStringList &ids, const QStringList &names)
{
    QString text = heading + QLatin1Char('\r') + QString(25, QLatin1Char('-')) + QLatin1Char('\r');
    for (qsizetype i = 0; i < ids.size(); ++i)
        text += QStringLiteral("编号:") + ids.at(i) + QStringLiteral("  名称:") + names.value(i) + QLatin1Char('\r');
    return text;
}

} // namespace arnolt
