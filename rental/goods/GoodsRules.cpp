#include "GoodsRules.h"

#include "SqlText.h"

namespace arnolt {

const QStringList &goodsIdTables()
{
    static const QStringList tables{
        QStringLiteral("PurchaseDtl"),  QStringLiteral("StockInDtl"),    QStringLiteral("StockOutDtl"),
        QStringLiteral("StockReturnDtl"), QStringLiteral("StockBackDtl"), QStringLiteral("StockCheckDtl"),
        QStringLiteral("StockRtnDtl"),  QStringLiteral("StockQumDtl"),   QStringLiteral("StockMoveDtl"),
        QStringLiteral("FMenuDtl"),     QStringLiteral("GoodsStock"),    QStringLiteral("GoodsInout"),
        QStringLiteral("StockAuditLog"), QStringLiteral("MonthGoods"),   QStringLiteral("GoodsInoutSum"),
        QStringLiteral("tbPjaz"),
    };
    return tables;
}

const QStringList &goodsUnitTables()
{
    static const QStringList tables{
        QStringLiteral("GoodsStock"),   QStringLiteral("GoodsInout"),    QStringLiteral("StockInDtl"),
        QStringLiteral("StockOutDtl"),  QStringLiteral("StockMoveDtl"),  QStringLiteral("StockCheckDtl"),
        QStringLiteral("MonthGoods"),   QStringLiteral("FMenuDtl"),      QStringLiteral("GoodsInoutSum"),
        QStringLiteral("PurchaseDtl"),  QStringLiteral("StockQumDtl"),   QStringLiteral("StockReturnDtl"),
        QStringLiteral("StockRtnDtl"),
    };
    return tables;
}

QString sameIdSql(const QString &goodsId)
{
    return QStringLiteral(" select Goodsid,cName from Goods where goodsid=%1").arg(QuotedStr(goodsId));
}

QString similarNameSql(const QString &name)
{
    // The name may hold LIKE's pattern characters: escape them so they match themselves.
    QString escaped;
    for (QChar c : name) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            escaped += QLatin1Char('[') + c + QLatin1Char(']');
        else
            escaped += c;
    }
    return QStringLiteral(" select Goodsid,cName from Goods where (cName =%1 or cName like %2)")
        .arg(QuotedStr(name), QuotedStr(QLatin1Char('%') + escaped));
}

QString changeBatchSql(const QString &oldId, const QString &newId, bool setUnit, const QString &newUnit)
{
    QStringList sql;
    if (setUnit)
        for (const QString &t : goodsUnitTables())
            sql << QStringLiteral("update %1 set Unit=%2 where Goodsid=%3").arg(t, QuotedStr(newUnit), QuotedStr(oldId));
    if (!newId.isEmpty() && newId != oldId) {
        for (const QString &t : goodsIdTables())
            sql << QStringLiteral("update %1 set Goodsid=%2 where Goodsid=%3").arg(t, QuotedStr(newId), QuotedStr(oldId));
        sql << QStringLiteral("update Goods set Goodsid=%1 where Goodsid=%2").arg(QuotedStr(newId), QuotedStr(oldId));
    }
    return sql.join(QStringLiteral(";\n"));
}

QString listedGoodsText(const QString &heading, const QStringList &ids, const QStringList &names)
{
    QString text = heading + QLatin1Char('\r') + QString(25, QLatin1Char('-')) + QLatin1Char('\r');
    for (qsizetype i = 0; i < ids.size(); ++i)
        text += QStringLiteral("编号:") + ids.at(i) + QStringLiteral("  名称:") + names.value(i) + QLatin1Char('\r');
    return text;
}

} // namespace arnolt
