// The printed pay sheet: the grid with the department and month, the company and the unit
// above, the maker, the checker and the date below, fitted to the page width; the further pages
// of a wide sheet start again with the department and the name.
#pragma once

#include "Report.h"

#include <QString>

class IMainForm;
struct LogonInfo;
namespace plat {
class DataGrid;
}

namespace wage {

// heading: the department and month text shown top left; title: the sheet's title, whose saved
// page layout is used; logon: the company and the maker (none: left blank).
plat::ReportDocument sheetPrintDocument(const plat::DataGrid &grid, IMainForm *mainForm, const LogonInfo *logon,
                                        const QString &title, const QString &heading);

} // namespace wage
