// The statements the goods windows send: the look-ups for same and similar goods, the
// call that carries a goods id or unit change into every row that names the goods, and the
// text that lists the goods found.
#pragma once

#include <QString>
#include <QStringList>

namespace arnolt {

// Goods with exactly this id.
QString sameIdSql(const QString &goodsId);
// Goods named exactly so, or whose name ends with it.
QString similarNameSql(const QString &name);

// The call that follows a saved change of the goods row, in its transaction: with a newId
// other than oldId every row that names the goods moves to it (the goods row itself moves
// with its own change), and with carryUnit every row of the goods takes the goods' unit. The
// server's procedure does it: audited documents, the journal and the layers among those
// rows take no plain write. Empty when there is nothing to do.
QString renameGoodsSql(const QString &oldId, const QString &newId, bool carryUnit);

// "编号:id  名称:name" lines (each ended by a carriage return) under a heading and a rule.
QString listedGoodsText(const QString &heading, const QStringList &ids, const QStringList &names);

} // namespace arnolt
