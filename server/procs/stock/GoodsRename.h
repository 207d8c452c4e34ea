// The rows that name a goods item besides its own: what the goods window's renaming of a goods
// code or unit (Proc_RenameGoods) carries the change into.
#pragma once

#include <QStringList>

namespace zentor::stock {

// Every table besides Goods whose rows name a goods item by Goodsid.
const QStringList &goodsIdTables();
// The tables whose rows carry the goods' unit alongside its id.
const QStringList &goodsUnitTables();

} // namespace zentor::stock
