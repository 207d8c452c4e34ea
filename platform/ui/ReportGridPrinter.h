// The grid printer: prints what a grid shows - its visible columns in grid
// order at the grid's widths, its rows, and one totals line made of the grid's
// footers (a sum only under a column whose footer is a sum) - with title lines,
// a text before and after the grid, and the page header and footer texts of a
// print layout. Any of these texts may name report variables in square
// brackets ("[单位名称]", "[报表日期]", "[PAGE#]", "[TOTALPAGES]").
//
// layout() is the plain step: it places every text on its page in report units
// (18/5 to the millimetre) without painting, so the rows per page, the widths,
// the totals and the filled variables can be checked as data. preview(),
// writePdf() and print() render its result with the report renderer.
#pragma once

#include "PlatformUiExport.h"

#include "DataGrid.h"
#include "PrintColumns.h"
#include "Report.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

namespace plat {

// One printed column.
struct GridPrintColumn {
    QString fieldName;
    QString title;
    int width = 64; // grid pixels, printed as report units
    FooterKind footer = FooterKind::None;
    QString footerText; // the footer text as the grid shows it (sums and counts are recomputed)
    QList<TotalsCell> lowerFooters; // the grid's further footer rows, each a totals line more
    bool key = false;   // a column repeated first on the further pages of a wide print
};

// The columns as the grid shows them now: visible ones in grid order, their
// titles on one line, their widths and their footers. This is the one place
// that reads the grid. The key columns are the grid's frozen columns, else
// those keyColumnCount() picks from the titles.
PLATFORMUI_EXPORT QList<GridPrintColumn> gridPrintColumns(const DataGrid &grid);

class PLATFORMUI_EXPORT GridPrinter
{
public:
    // Option bits (a grid-print scheme adds them, see ApplyGridPrintSetup).
    enum Option {
        FitToPageWidth = 1,
        Colored = 2,
        RowAutoStretch = 4,
        FitByColumnWidths = 8,
        OptimalColumnWidths = 16,
    };

    // Paper, orientation, margins (millimetres), fonts, rules, and the page
    // header and footer texts.
    PageLayout page;
    QStringList titleLines;  // printed centred above the grid on the first page
    QString beforeGridText;  // printed under the title lines (lines split on line breaks)
    QString afterGridText;   // printed under the totals line
    int options = 0;
    QMap<QString, QString> variables;

    // Takes name=value lines (a report variable list); empty values define nothing.
    void setVariables(const QStringList &lines);
    // The face name of every font of the print.
    void setFontName(const QString &name);

    ReportDocument layout(const QList<GridPrintColumn> &columns, const ClientDataSet &ds,
                          const QString &title = QString()) const;
    ReportDocument layout(const DataGrid &grid, const QString &title = QString()) const;

    // Several tables printed one after the other as one document: one orientation for all
    // (landscape when any of them needs it) and the pages numbered through.
    struct Part {
        QList<GridPrintColumn> columns;
        const ClientDataSet *dataSet = nullptr;
    };
    ReportDocument layout(const QList<Part> &parts, const QString &title = QString()) const;

    // Preview (modal, through the dialog seam), PDF file, printer. They throw
    // std::runtime_error when the grid has no data set.
    void preview(const DataGrid &grid, const QString &title = QString(), QWidget *parent = nullptr) const;
    void writePdf(const DataGrid &grid, const QString &path, const QString &title = QString()) const;
    bool print(const DataGrid &grid, const QString &title = QString()) const;

private:
    // The pages with their page-number and variable texts still to fill in.
    ReportDocument layoutPages(const QList<GridPrintColumn> &columns, const ClientDataSet &ds,
                               const QString &title) const;
    // Fills the variables, page numbers and page count into every page's texts.
    void fillPageTexts(ReportDocument &doc) const;
};

} // namespace plat
