// The statements the goods windows send: the look-ups for same and similar goods, the
// batch that carries a goods id or unit change into every table that holds the goods'
// id, and the text that lists the goods found.
#pragma once

#include <QString>
#include <QStringList>

namespace arnolt {

// Every table besides Goods whose rows name a goods item by Goodsid.
const QStringList &goodsIdTables();
// The tables whose rows carry the goods' unit alongside its id.
const QStringList &goodsUnitTables();

// Goods with exactly this id.
QString sameIdSql(const QString &goodsId);
// Goods named exactly so, or whose name ends with it.
QString similarNameSql(const QString &name);

// The batch for one transaction: when setUnit, every row of the goods gets newUnit first;
// with a different non-empty newId, every referencing row and then the goods row itself
// move to it. Empty when there is nothing to do.
QString changeBatchSql(const QString &oldId, const QString &newId, bool setUnit, const QString &newUnit);

// "编号:id  名称:name" lines (each ended by a carriage return) under a heading and a rule.
QString listedGoodsText(const QString &heading, const QStringList &ids, const QStringList &names);

} // namespace arnolt
