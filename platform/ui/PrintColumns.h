// How printed columns are sized and spread over pages. Every print road (the
// run-time grid report, the grid printer and the export window's PDF) takes
// its column widths, its orientation and its column bands from here, so a
// value prints whole whichever road prints it:
// - a printed column is never narrower than its widest text (title, values,
//   totals cell); the grid's width is kept where it is wider;
// - a table too wide for a portrait page prints landscape;
// - a table wider than the printable width is narrowed toward it, each column
//   only down to its widest text; what still does not fit goes onto further
//   pages, a band of columns at a time;
// - every band after the first starts with the key columns (the columns that
//   say whose row it is, such as number and name, wherever they stand) so its
//   figures can be matched to their rows.
// Widths are report units (18/5 to the millimetre).
#pragma once

#include "PlatformUiExport.h"

#include "ClientDataSet.h"
#include "Report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace plat {

class DataGrid;

// The words prints and exports show for a yes/no value: "是" and "否".
PLATFORMUI_EXPORT QString booleanText(bool value);
// The text a printed or exported cell shows for a value of a field: what the grid shows (the
// field's display format applied), a yes/no value in words; empty for no value.
PLATFORMUI_EXPORT QString printedText(const Field &field, const Variant &value);

// The figure a totals cell of that footer kind carries over the rows of the data set, as the
// grid's footer computes it: the sum or the average of a number column, the number of rows;
// none for a text footer or a column that holds no numbers. Prints and exports take their
// totals lines from here, so they match what the grid shows.
PLATFORMUI_EXPORT std::optional<double> footerFigure(FooterKind kind, const ClientDataSet &ds, const QString &fieldName);

// One cell of a totals line: the kind of the grid's footer cell and the text the grid shows in
// it (a window's own footer, computed from its figures, is that text).
struct TotalsCell {
    FooterKind kind = FooterKind::None;
    QString text;
};
// The footer cells of a grid's column, one per footer row of the grid (the first row first).
PLATFORMUI_EXPORT QList<TotalsCell> gridTotals(const DataGrid &grid, int column);
// The text a totals cell prints over the rows of the data set: a sum or an average in the
// field's format, a count as a whole number (figured from the rows, footerFigure), any other
// cell the text the grid shows.
PLATFORMUI_EXPORT QString totalsText(const TotalsCell &cell, const ClientDataSet &ds, const QString &fieldName);

// Totals lines of printed or exported columns that carry the grid's first footer row as
// `footer` and `footerText` and its further rows as `lowerFooters`: the cell of a line (0: the
// first), and the number of lines down to the last that holds a cell (0: no totals).
template <class Column>
TotalsCell totalsCellOf(const Column &c, int line)
{
    return line == 0 ? TotalsCell{c.footer, c.footerText} : c.lowerFooters.value(line - 1);
}
template <class Column>
int totalsLineCount(const QList<Column> &columns)
{
    int lines = 0;
    for (const Column &c : columns) {
        if (c.footer != FooterKind::None)
            lines = qMax(lines, 1);
        for (int i = 0; i < c.lowerFooters.size(); ++i)
            if (c.lowerFooters[i].kind != FooterKind::None)
                lines = qMax(lines, i + 2);
    }
    return lines;
}

// The width a text takes when printed in a font, with the cell's inner margins.
PLATFORMUI_EXPORT double printedTextWidth(const QString &text, const ReportFont &font);

// The number of leading columns repeated on further bands, from the column titles:
// the columns up to and including the first one that names (a title with "名", such as
// "姓名" or "客户名称") among the first six, else the first column alone.
PLATFORMUI_EXPORT int keyColumnCount(const QStringList &titles);
// The key columns of a grid's print (its visible columns titled `titles`): the visible
// frozen columns when it has any, else keyColumnCount(titles).
PLATFORMUI_EXPORT int printedKeyColumns(const DataGrid &grid, const QStringList &titles);

struct PaperRoom {
    double paperWidthMm = 210, paperHeightMm = 297; // portrait size
    double marginLeft = 36, marginRight = 36;       // report units
    bool landscape = false;                         // asked for by the layout
    bool fitToWidth = false;                        // narrow toward the printable width even when it fits
};

struct ColumnPlan {
    QList<double> widths;    // printed width of each column
    bool landscape = false;  // the layout asked for it, or the values do not fit across a portrait page
    double room = 0;         // the printable width
    QList<QList<int>> bands; // the columns of each run of pages, in order (key columns first after the first)
};

// `gridWidths`: the widths the columns have on screen; `needed`: each column's widest text;
// `keys`: the key columns (indexes, none for none). A further band starts with them in
// their order, then goes on with the columns not printed yet.
PLATFORMUI_EXPORT ColumnPlan planPrintedColumns(const QList<double> &gridWidths, const QList<double> &needed,
                                                const QList<int> &keys, const PaperRoom &paper);
// The first `count` columns: 0, 1, ... count - 1.
PLATFORMUI_EXPORT QList<int> leadingColumns(int count);

// The grid that shows a data set, other than `except`: a visible one first, else a hidden one
// (the payroll reports keep their report grid hidden). Null when none does.
PLATFORMUI_EXPORT const DataGrid *gridShowing(const ClientDataSet *ds, const DataGrid *except = nullptr);

// Gives `grid` the footers of the grid that shows its data set elsewhere (the calling window's):
// every footer row, the texts a window computes for itself too, so a window that prints or
// exports those rows carries their totals lines. Returns whether one was found.
PLATFORMUI_EXPORT bool adoptFooters(DataGrid &grid);

// Whether a page's texts name the page number (directly, or through a variable that stands for it).
PLATFORMUI_EXPORT bool namesPageNumber(const QStringList &texts, const QMap<QString, QString> &variables);
// The text with the page number added ("第[PAGE#]页" after it): for a footer that carries none.
PLATFORMUI_EXPORT QString withPageNumber(const QString &text);

} // namespace plat
