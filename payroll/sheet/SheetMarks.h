// The rows marked in the pay sheet's grid, for actions that run once per marked row.
#pragma once

#include "ClientDataSet.h"

#include <QList>

namespace plat {
class DataGrid;
}

namespace wage {

// Bookmarks of the marked rows in grid order; none when fewer than two rows are marked (the
// action then runs on the current row). The current row stays where it was.
QList<plat::Bookmark> markedRows(const plat::DataGrid &grid, plat::ClientDataSet &rows);

} // namespace wage
