// The pay sheet's own column layout: widths and order of its columns kept per month kind in
// "wageLayout.ini" in the program folder, one section per sheet title.
#pragma once

#include <QString>

class ICommonFunction;
namespace plat {
class DataGrid;
}

namespace wage {

// The layout file: "wageLayout.ini" in the program folder the common functions name (the
// running program's folder without them).
QString sheetLayoutFile(ICommonFunction *cf);
void restoreSheetLayout(plat::DataGrid &grid, const QString &file, const QString &section);
// Throws plat::IniWriteError when the file cannot be written.
void saveSheetLayout(plat::DataGrid &grid, const QString &file, const QString &section);

} // namespace wage
