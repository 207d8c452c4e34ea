// The pay sheet's columns as the item dictionary describes them: only entered items are
// typed in, number items have a sum in the footer, the name column counts the persons, and
// the first columns stay frozen.
#pragma once

#include <QString>

namespace plat {
class ClientDataSet;
class DataGrid;
}

namespace wage {

// The dictionary rows of the pay sheet: column name, input type ("1": entered), column type
// ("N": number).
QString sheetColumnsSql();
// Sets every column read-only, then applies the dictionary rows (none: nothing more).
void applySheetColumns(plat::DataGrid &grid, plat::ClientDataSet &items, int frozenColumns);

} // namespace wage
