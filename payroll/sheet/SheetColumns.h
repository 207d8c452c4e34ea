// The pay sheet's columns as the item dictionary describes them: only entered items are
// typed in, number items have a sum in the footer, the name column counts the persons, and
// the first columns stay frozen; the maker of a row reads as the operator's name.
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

// The operators: user id and name.
QString operatorNamesSql();
// The row's maker (建立人, Creater: a user id) shows as the operator's name wherever the
// sheet shows it (the grid, its print, its export); an id no operator has shows as it is.
void showOperatorNames(plat::ClientDataSet &sheet, plat::ClientDataSet &operators);

} // namespace wage
