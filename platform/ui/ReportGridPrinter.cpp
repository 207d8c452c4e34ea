/*
 * Turns grid columns and a data set into a ReportDocument whose pages hold every text in report
 * units, without painting anything. layoutPages builds the pages one column band at a time and
 * breaks a page when the next line would reach the footer. fillPageTexts then fills in the
 * variables and page numbers, which can only happen once the page count is known. The multi-part
 * layout runs layoutPages on each part, gives every part one orientation and joins the pages. The
 * grid entry points read the grid through gridPrintColumns and pass the finished document to the
 * preview, PDF or printer renderer.
 */
#include "ReportGridPrinter.h"

#include "PrintColumns.h"

#include <QFontMetricsF>
#include <QSet>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace plat {

namespace {
// Millimetres to report units: 10 mm is 36 units.
constexpr double UnitsPerMm = 18.0 / 5.0;

// Truncates toward zero, so 3.9 becomes 3 and -3.9 becomes -3.
long cut(double v) { return long(std::trunc(v)); }

// Keeps only 1 and 2; any other value, such as 5 or -1, becomes 0.
int alignOf(int a) { return a == 1 || a == 2 ? a : 0; }

// Header and footer slots are one line high, so line breaks are dropped and the pieces joined:
// "a\r\nb" becomes "ab".
QString oneLine(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

// Empty text yields no lines rather than one empty line, and a trailing break keeps an empty last
// line: "a\r\nb\n" becomes "a", "b", "".
QStringList textLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.remove(QLatin1Char('\r'));
    return t.split(QLatin1Char('\n'));
}

// The text of a totals cell of a column, as its footer asks for it.
QString footerCellText(const GridPrintColumn &c, const ClientDataSet &ds, int line = 0)
{
    // `line` picks which totals line of the column is shown; the text is worked out from the data
    // set.
    return totalsText(totalsCellOf(c, line), ds, c.fieldName);
}
// Each column's widest text: its title, its values, its totals cells.
QList<double> neededWidths(const QList<GridPrintColumn> &columns, const ClientDataSet &ds, int rows,
                           const std::function<QString(int, int)> &valueText, const ReportFont &titleFont,
                           const ReportFont &rowFont)
{
    QList<double> need;
    const int lines = totalsLineCount(columns);
    for (int i = 0; i < columns.size(); ++i) {
        // The set is per column, so each distinct value text is measured once however many rows
        // repeat it.
        QSet<QString> seen;
        double w = printedTextWidth(columns[i].title, titleFont);
        for (int line = 0; line < lines; ++line)
            w = qMax(w, printedTextWidth(footerCellText(columns[i], ds, line), rowFont));
        for (int r = 0; r < rows; ++r) {
            const QString t = valueText(r, i);
            if (!seen.contains(t)) {
                seen.insert(t);
                w = qMax(w, printedTextWidth(t, rowFont));
            }
        }
        need.append(w);
    }
    return need;
}

} // namespace

// A column whose grid totals list is empty gets a default-constructed first footer from
// QList::value, and no lower footers.
QList<GridPrintColumn> gridPrintColumns(const DataGrid &grid)
{
    QList<GridPrintColumn> out;
    for (int c : grid.visibleColumns()) {
        const GridColumn &col = grid.column(c);
        GridPrintColumn p;
        p.fieldName = col.fieldName;
        p.title = grid.model()->headerData(c, Qt::Horizontal).toString().remove(QLatin1Char('\n'));
        p.width = grid.columnWidth(c);
        const QList<TotalsCell> totals = gridTotals(grid, c);
        p.footer = totals.value(0).kind;
        p.footerText = totals.value(0).text;
        p.lowerFooters = totals.mid(1);
        out.append(p);
    }
    QStringList titles;
    for (const auto &p : std::as_const(out))
        titles << p.title;
    const int keys = printedKeyColumns(grid, titles);
    // Marks the first `keys` printed columns as key columns, never more than there are columns.
    for (int i = 0; i < keys && i < out.size(); ++i)
        out[i].key = true;
    return out;
}

// "A=b=c" defines A as "b=c". A line with no '=', a line starting with '=', or an empty value is
// skipped, so an earlier value for that name stays. A repeated name takes the later value.
void GridPrinter::setVariables(const QStringList &lines)
{
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString value = line.mid(eq + 1);
        if (!value.isEmpty())
            variables.insert(line.left(eq), value);
    }
}

void GridPrinter::setFontName(const QString &name)
{
    for (ReportFont *f : {&page.titleFont, &page.rowFont, &page.headerLeftFont, &page.headerCenterFont,
                          &page.headerRightFont, &page.footerLeftFont, &page.footerCenterFont, &page.footerRightFont,
                          &page.mmFont, &page.mjFont})
        f->name = name;
}

// Pages first, then texts: the page count that the variables need exists only after every page is
// placed.
ReportDocument GridPrinter::layout(const QList<GridPrintColumn> &columns, const ClientDataSet &ds,
                                   const QString &title) const
{
    ReportDocument doc = layoutPages(columns, ds, title);
    fillPageTexts(doc);
    return doc;
}

// Parts without a data set are skipped. The finished document takes its paper, orientation and
// printer from the first part and its pages from every part in order, so the page numbers run
// through the whole print.
ReportDocument GridPrinter::layout(const QList<Part> &parts, const QString &title) const
{
    const auto pagesOf = [&](const GridPrinter &printer) {
        QList<ReportDocument> docs;
        for (const Part &part : parts)
            if (part.dataSet)
                docs.append(printer.layoutPages(part.columns, *part.dataSet, title));
        return docs;
    };
    QList<ReportDocument> docs = pagesOf(*this);
    bool anyLandscape = false, allLandscape = true;
    for (const ReportDocument &d : std::as_const(docs)) {
        anyLandscape = anyLandscape || d.landscape;
        allLandscape = allLandscape && d.landscape;
    }
    // When the parts disagree on orientation, every part is laid out again with a copy forced to
    // landscape; this object is left unchanged.
    if (anyLandscape && !allLandscape) {
        // A table laid out for portrait would be cut on a landscape sheet's shorter side.
        GridPrinter landscape = *this;
        landscape.page.orient = 1;
        docs = pagesOf(landscape);
    }
    ReportDocument all;
    for (const ReportDocument &d : std::as_const(docs)) {
        if (all.pages.isEmpty())
            all = d;
        else
            all.pages += d.pages;
    }
    all.title = title;
    fillPageTexts(all);
    return all;
}

ReportDocument GridPrinter::layoutPages(const QList<GridPrintColumn> &columns, const ClientDataSet &ds,
                                        const QString &title) const
{
    ReportDocument doc;
    doc.title = title;
    // paperSizeMm may replace the custom size; a non-positive result falls back to 210 by 297 mm.
    double wMm = page.paperWidth, hMm = page.paperHeight;
    paperSizeMm(page.paperSize, &wMm, &hMm);
    if (wMm <= 0 || hMm <= 0) {
        wMm = 210;
        hMm = 297;
    }
    doc.paperWidthMm = wMm;
    doc.paperHeightMm = hMm;
    doc.printerName = page.printName;
    // Margins are rounded to whole units: 10 mm gives 36.
    const double left = std::lround(page.marLeft * UnitsPerMm);
    const double top = std::lround(page.marTop * UnitsPerMm);
    const double right = std::lround(page.marRight * UnitsPerMm);
    const double bottom = std::lround(page.marBottom * UnitsPerMm);

    // An inactive data set prints no rows but still prints the titles, totals and texts.
    const int rows = ds.isActive() ? ds.recordCount() : 0;
    QList<int> fields;
    for (const auto &c : columns)
        fields.append(ds.fieldIndex(c.fieldName));
    // A column whose field the data set lacks prints empty cells.
    const auto valueText = [&](int r, int i) {
        const int fi = fields[i];
        if (fi < 0)
            return QString();
        const Variant &v = ds.valueAt(r, fi);
        return printedText(ds.field(fi), v);
    };
    const QList<double> needed = neededWidths(columns, ds, rows, valueText, page.titleFont, page.rowFont);
    QList<double> gridWidths;
    // Key columns are given to the planner by their position in `columns`.
    QList<int> keys;
    for (const auto &c : columns) {
        if (c.key)
            keys << int(gridWidths.size());
        gridWidths.append(c.width);
    }
    PaperRoom paper;
    paper.paperWidthMm = wMm;
    paper.paperHeightMm = hMm;
    paper.marginLeft = left;
    paper.marginRight = right;
    paper.landscape = page.orient != 0;
    paper.fitToWidth = options & FitToPageWidth;
    const ColumnPlan plan = planPrintedColumns(gridWidths, needed, keys, paper);
    const QList<double> &widths = plan.widths;
    const QList<QList<int>> &bands = plan.bands;
    doc.landscape = plan.landscape;
    // In landscape the paper's height becomes the page width.
    doc.pageWidth = (doc.landscape ? hMm : wMm) * UnitsPerMm;
    doc.pageHeight = (doc.landscape ? wMm : hMm) * UnitsPerMm;
    const double width = plan.room;
    // A row is at least one unit high, so a zero row height cannot stall the page loop.
    const double rowH = qMax(1.0, double(cut(page.rowHeight * UnitsPerMm)));
    const double headerH = double(cut(page.headerHeight * 18.0 / 15.0));
    const double footerH = double(cut(page.footerHeight * 18.0 / 15.0));
    // Title lines are at least 8 mm (28.8 units) high, or a row high if that is taller.
    const double titleH = qMax(rowH, 8 * UnitsPerMm);

    const int totalsLines = totalsLineCount(columns);

    auto text = [](ReportPage &pg, QRectF r, const QString &s, const ReportFont &f, int align) {
        PlacedText t;
        t.rect = r;
        t.text = s;
        t.font = f;
        t.align = alignOf(align);
        pg.items.append(t);
    };
    // cellRow reads the band through this pointer, so rebinding it in the band loop makes the same
    // lambda lay out each band's columns, left to right from the margin.
    const QList<int> *band = &bands.first();
    auto cellRow = [&](ReportPage &pg, double y, const std::function<QString(int)> &cellText, const ReportFont &f,
                       int align) {
        double x = left;
        for (int i : *band) {
            PlacedText t;
            t.rect = QRectF(x, y, widths[i], rowH);
            t.text = cellText(i);
            t.font = f;
            t.align = alignOf(align);
            t.frameTop = t.frameBottom = page.hLine;
            t.frameLeft = t.frameRight = page.zLine;
            pg.items.append(t);
            x += widths[i];
        }
    };

    // Title lines use the header-centre font with style bit 1 added.
    ReportFont titleFont = page.headerCenterFont;
    titleFont.style |= 1;
    const QStringList before = textLines(beforeGridText);
    const QStringList after = textLines(afterGridText);
    // Top of the footer area, and the lowest point any grid line may reach.
    const double footerY = doc.pageHeight - bottom - footerH;
    // The header and footer each hold three equal slots across the printable width.
    const double third = width / 3;
    // Every printed page carries its number: a layout whose texts name none gets one in the footer.
    const QString footerRight =
        namesPageNumber({page.headerLeft, page.headerCenter, page.headerRight, page.footerLeft, page.footerCenter,
                         page.footerRight},
                        printVariables(variables))
            ? page.footerRight
            : withPageNumber(page.footerRight);

    // Each page gets the header slots and repeats the column titles. Only the first page of the
    // first band also gets the title lines and the text before the grid. Returns the page and the
    // y just below its title row.
    auto startPage = [&](bool first) {
        ReportPage pg;
        text(pg, {left, top, third, headerH}, oneLine(page.headerLeft), page.headerLeftFont, page.headerLeftAlign);
        text(pg, {left + third, top, third, headerH}, oneLine(page.headerCenter), page.headerCenterFont,
             page.headerCenterAlign);
        text(pg, {left + 2 * third, top, third, headerH}, oneLine(page.headerRight), page.headerRightFont,
             page.headerRightAlign);
        double y = top + headerH;
        if (first) {
            for (const QString &line : titleLines) {
                text(pg, {left, y, width, titleH}, line, titleFont, 2);
                y += titleH;
            }
            for (const QString &line : before) {
                text(pg, {left, y, width, rowH}, line, page.rowFont, 0);
                y += rowH;
            }
        }
        cellRow(pg, y, [&](int i) { return columns[i].title; }, page.titleFont, page.titleAlign);
        return std::make_pair(pg, y + rowH);
    };
    // Draws a one-unit rule at the footer's top, fills the three footer slots and appends the page
    // to the document.
    auto finishPage = [&](ReportPage &pg) {
        PlacedText rule;
        rule.isLine = true;
        rule.rect = QRectF(left, footerY, width, 1);
        pg.items.append(rule);
        text(pg, {left, footerY, third, footerH}, oneLine(page.footerLeft), page.footerLeftFont, page.footerLeftAlign);
        text(pg, {left + third, footerY, third, footerH}, oneLine(page.footerCenter), page.footerCenterFont,
             page.footerCenterAlign);
        text(pg, {left + 2 * third, footerY, third, footerH}, oneLine(footerRight), page.footerRightFont,
             page.footerRightAlign);
        doc.pages.append(pg);
    };

    ReportPage pg;
    double y = 0;
    int placed = 0; // lines under the column titles of the current page
    // A line that does not fit above the page footer starts a new page, unless
    // the page holds nothing yet (a line taller than the page prints anyway).
    auto room = [&](double h) {
        if (y + h <= footerY || placed == 0)
            return;
        finishPage(pg);
        std::tie(pg, y) = startPage(false);
        placed = 0;
    };
    // Each band prints all rows and the totals lines on fresh pages. The text after the grid
    // follows only the last band. pg.rows records which data rows each page holds.
    for (int b = 0; b < bands.size(); ++b) {
        band = &bands[b];
        std::tie(pg, y) = startPage(b == 0);
        placed = 0;
        for (int r = 0; r < rows; ++r) {
            room(rowH);
            cellRow(pg, y, [&](int i) { return valueText(r, i); }, page.rowFont, page.rowAlign);
            pg.rows.append(r);
            y += rowH;
            ++placed;
        }
        for (int line = 0; line < totalsLines; ++line) {
            room(rowH);
            cellRow(pg, y, [&](int i) { return footerCellText(columns[i], ds, line); }, page.rowFont, page.rowAlign);
            y += rowH;
            ++placed;
        }
        if (b + 1 == bands.size()) {
            for (const QString &line : after) {
                room(rowH);
                text(pg, {left, y, width, rowH}, line, page.rowFont, 0);
                y += rowH;
                ++placed;
            }
        }
        finishPage(pg);
    }

    return doc;
}

// Page numbers start at 1. Items with no '[' are left untouched.
void GridPrinter::fillPageTexts(ReportDocument &doc) const
{
    // Page numbers and the page count are known now. The report date is today
    // unless the caller's variables say otherwise.
    const QMap<QString, QString> vars = printVariables(variables);
    const int count = int(doc.pages.size());
    for (int i = 0; i < count; ++i)
        for (auto &item : doc.pages[i].items)
            if (item.text.contains(QLatin1Char('['))) {
                // A variable may stand for a page number ("页码" is "[PAGE#]").
                item.text = expandReportText(item.text, vars, i + 1, count);
                if (item.text.contains(QLatin1Char('[')))
                    item.text = expandReportText(item.text, {}, i + 1, count);
            }
}

// Throws std::runtime_error when the grid has no data set, before any layout is done.
ReportDocument GridPrinter::layout(const DataGrid &grid, const QString &title) const
{
    if (!grid.dataSet())
        throw std::runtime_error("表格没有数据源, 不能打印.");
    return layout(gridPrintColumns(grid), *grid.dataSet(), title);
}

void GridPrinter::preview(const DataGrid &grid, const QString &title, QWidget *parent) const
{
    previewDocument(layout(grid, title), parent);
}

void GridPrinter::writePdf(const DataGrid &grid, const QString &path, const QString &title) const
{
    plat::writePdf(layout(grid, title), path);
}

// Prints on the printer named in the page layout and returns what printDocument reports.
bool GridPrinter::print(const DataGrid &grid, const QString &title) const
{
    return printDocument(layout(grid, title), page.printName);
}

} // namespace plat
