// "导出Excel" of a report window's grid: the save dialog (the folder chosen last, the window's
// title as the name), the workbook as the export window writes it (numbers as numbers, dates
// as dates, the totals under the rows), then a message saying where it went, or why it failed.
#pragma once

#include "KeskarExport.h"

#include <QString>

class TBaseFm;
namespace plat {
class DataGrid;
}

namespace keskar {

// Returns the file written; empty when nothing was written (cancelled, no rows, an error shown).
KESKAR_EXPORT QString exportGridWithDialog(TBaseFm *window, plat::DataGrid *grid);

} // namespace keskar
