// Export of a grid (or a data set) to a spreadsheet file (.xlsx).
//
// Row 1 holds the titles of the visible columns, rows 2 on the rows of the data
// set, and two rows below the last data row the totals lines of the columns that
// have a footer, one per footer row of the grid, as the grid's footer shows them
// (a fixed text such as "合计:", a text the window computes such as "收入=5500.00",
// and sums, averages and counts as numbers). The grid export writes every cell as
// text (so codes such as "007" keep their zeros); the export window writes
// numbers, dates and booleans with their types and text fields as text. Hidden
// columns are left out and the sheet's columns are numbered without gaps. The
// folder of the file is created when it is missing.
#pragma once

#include "PlatformUiExport.h"

#include "DataGrid.h"
#include "PrintColumns.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace plat {

class PLATFORMUI_EXPORT ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ExportColumn {
    QString fieldName;
    QString title;
    FooterKind footer = FooterKind::None; // the grid's first footer row
    QString footerText;
    QList<TotalsCell> lowerFooters;       // its further footer rows, as the grid shows them
};

// Called before each data row (1-based row, row count); returning false stops
// the export (the file is then not written).
using ExportProgress = std::function<bool(int row, int count)>;

// How the workbook looks: the grid export keeps the library's defaults; the
// export window names the sheet, sets a font and makes the caption row bold.
struct WorkbookStyle {
    QString sheetName;     // empty: the library's default name
    QString fontName;      // empty: the library's default font
    bool boldCaptions = false;
    bool typedCells = false; // numbers, dates and booleans keep their types
    // The totals line right under the rows (instead of two rows down).
    bool totalsUnderRows = false;
};

// Writes the workbook; throws ExportError when it cannot be written or was
// stopped. The data set's current row is left where it was.
PLATFORMUI_EXPORT void writeWorkbook(const QString &path, const ClientDataSet &ds, const QList<ExportColumn> &columns,
                                     const ExportProgress &progress = {}, const WorkbookStyle &style = {});

// The visible columns of a grid, in grid order, with titles and footers (every footer row).
PLATFORMUI_EXPORT QList<ExportColumn> exportColumns(const DataGrid &grid);

// The text a cell of the export holds for a value of a field: a number as its plain value,
// anything else as a print shows it (printedText: yes/no values as "是"/"否").
PLATFORMUI_EXPORT QString exportText(const Field &field, const Variant &value);

// Exports a grid to a new file in the export folder (named after `title` and
// the time) and opens it with the desktop's default program when opening is on
// and one exists. Returns the file path.
PLATFORMUI_EXPORT QString exportGridToSpreadsheet(const DataGrid &grid, const QString &title,
                                                  const ExportProgress &progress = {});

// "导出Excel" of a report: asks where to save (the folder chosen last, the title as the
// name; the name always ends in ".xlsx"), then writes the grid's visible columns as the export
// window does (numbers as numbers, dates as dates, bold captions) with its totals line under
// the rows. Returns the file written, empty when the user cancelled; throws ExportError.
PLATFORMUI_EXPORT QString saveGridAsWorkbook(const DataGrid &grid, const QString &title, QWidget *parent = nullptr,
                                             const ExportProgress &progress = {});

// Folder proposed by every file dialog: the one set with setExportFolder (tests),
// else the folder this user chose last when it still exists, else the user's
// documents folder when it exists, else the home folder. Whether files are opened after writing (tests turn it off).
PLATFORMUI_EXPORT QString exportFolder();
PLATFORMUI_EXPORT void setExportFolder(const QString &folder);
// Remembers the folder of a file chosen or exported for the next proposal, in the
// per-user settings file (which tests may point elsewhere).
PLATFORMUI_EXPORT void rememberExportFolder(const QString &exportedFile);
PLATFORMUI_EXPORT QString exportSettingsFile();
PLATFORMUI_EXPORT void setExportSettingsFile(const QString &path);
PLATFORMUI_EXPORT void setOpenExportedFiles(bool open);
PLATFORMUI_EXPORT bool openExportedFiles();

} // namespace plat
