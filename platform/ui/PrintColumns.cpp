/*
 * Turns grid columns and their data into print measurements: text widths in report units, column
 * widths fitted to the paper, and bands of columns that run across pages. planPrintedColumns picks
 * the orientation and printable room, widens each column to its needed text, lets fitWidths share
 * the room proportionally, then fills bands left to right, each later band opening with the key
 * columns. The totals helpers read a grid's footer rows and refigure sums, averages and counts
 * from the data set, so printed lines match the grid.
 */
#include "PrintColumns.h"

#include "DataGrid.h"

#include <QApplication>
#include <QFontMetricsF>

#include <cmath>

namespace plat {

namespace {
// Millimetres to report units: a 210 mm page is 756 units wide.
constexpr double UnitsPerMm = 18.0 / 5.0;

// Narrows the widths proportionally toward `room`, each no narrower than its needed width.
void fitWidths(QList<double> &widths, const QList<double> &needed, double room)
{
    // A column whose share falls below its needed width is pinned there and its width is taken out
    // of the room. Room 100, widths 80 and 40, needed 10 and 35: f = 100/120 gives 33 < 35, so the
    // second is pinned at 35; the next pass gives the first 65/80 of its width, which is 65.
    QList<bool> fixed(widths.size(), false);
    for (bool again = true; again;) {
        again = false;
        double free = room, flexible = 0;
        for (int i = 0; i < widths.size(); ++i) {
            if (fixed[i])
                free -= needed[i];
            else
                flexible += widths[i];
        }
        // All columns pinned, or the pinned ones alone overflow: the last loop still keeps each
        // column at its needed width, so the total may exceed the room.
        if (flexible <= 0 || free <= 0)
            break;
        // With fitToWidth on a table narrower than the room, f exceeds 1 and the columns widen.
        const double f = free / flexible;
        for (int i = 0; i < widths.size(); ++i) {
            if (fixed[i])
                continue;
            const double w = std::floor(widths[i] * f);
            if (w < needed[i]) {
                fixed[i] = again = true; // this one stops at its values; share the rest again
                widths[i] = needed[i];
            }
        }
        if (!again)
            for (int i = 0; i < widths.size(); ++i)
                if (!fixed[i])
                    widths[i] = std::floor(widths[i] * f);
    }
    for (int i = 0; i < widths.size(); ++i)
        widths[i] = qMax(widths[i], needed[i]);
}
} // namespace

QString booleanText(bool value)
{
    return value ? QStringLiteral("是") : QStringLiteral("否");
}

QString printedText(const Field &field, const Variant &value)
{
    // Checked before the type, so an empty yes/no value prints nothing, not a word.
    if (value.isEmptyOrNull())
        return QString();
    if (field.type() == FieldType::Boolean)
        return booleanText(value.toBool());
    return field.formatValue(value);
}

double printedTextWidth(const QString &text, const ReportFont &font)
{
    if (text.isEmpty())
        return 0;
    // Measured large and scaled down: one point of a font drawn at 72 dots per inch is one dot.
    constexpr int zoom = 20;
    QFont f = font.toQFont();
    // An advance of 1440 px at zoom 20 is 72 points, which is 25.4 mm, 91.44 units, rounded up to
    // 92, plus 4 gives 96.
    f.setPixelSize((font.size > 0 ? font.size : 9) * zoom);
    const double points = QFontMetricsF(f).horizontalAdvance(text) / zoom;
    return std::ceil(points * 25.4 / 72.0 * UnitsPerMm) + 4;
}

int keyColumnCount(const QStringList &titles)
{
    if (titles.isEmpty())
        return 0;
    // A match at index 1 makes columns 0 and 1 the keys; with no match among the first six, only
    // column 0 is a key.
    for (int i = 0; i < titles.size() && i < 6; ++i)
        if (titles[i].contains(QStringLiteral("名")))
            return i + 1;
    return 1;
}

int printedKeyColumns(const DataGrid &grid, const QStringList &titles)
{
    int frozen = 0;
    // Only frozen columns that are visible count.
    for (int c : grid.visibleColumns())
        if (c < grid.frozenColumns())
            ++frozen;
    return frozen > 0 ? frozen : keyColumnCount(titles);
}

const DataGrid *gridShowing(const ClientDataSet *ds, const DataGrid *except)
{
    const DataGrid *hidden = nullptr;
    // A visible grid ends the search at once; a hidden one is kept only as the fallback.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *g = qobject_cast<DataGrid *>(w); g && g != except && g->dataSet() == ds) {
            if (g->isVisible())
                return g;
            if (!hidden)
                hidden = g;
        }
    return hidden;
}

std::optional<double> footerFigure(FooterKind kind, const ClientDataSet &ds, const QString &fieldName)
{
    const int rows = ds.isActive() ? ds.recordCount() : 0;
    if (kind == FooterKind::Count)
        return double(rows);
    if (kind != FooterKind::Sum && kind != FooterKind::Average)
        return std::nullopt;
    const int fi = ds.isActive() ? ds.fieldIndex(fieldName) : -1;
    if (fi < 0 || !isNumericType(ds.field(fi).type()))
        return std::nullopt;
    double sum = 0;
    int n = 0;
    // Empty values are left out of both the sum and the divisor: 4, empty, 8 gives sum 12 and
    // average 6; with no values the average is 0.
    for (int r = 0; r < rows; ++r) {
        const Variant &v = ds.valueAt(r, fi);
        if (v.isEmptyOrNull())
            continue;
        sum += v.toDouble();
        ++n;
    }
    if (kind == FooterKind::Sum)
        return sum;
    return n ? sum / n : 0.0;
}

QList<TotalsCell> gridTotals(const DataGrid &grid, int column)
{
    QList<TotalsCell> out;
    if (column < 0 || column >= grid.columnCount())
        return out;
    const GridColumn &col = grid.column(column);
    for (int row = 0; row < grid.footerRowCount(); ++row) {
        // Row 0 comes from the column's own footer fields, and row r from lowerFooters[r - 1];
        // value() yields a default cell where that list is shorter.
        const FooterCell cell = row == 0 ? FooterCell{col.footer, col.footerText, col.footerFormula, col.footerColor}
                                         : col.lowerFooters.value(row - 1);
        // Static text keeps its stored words; every other kind takes what the grid displays.
        out.append(TotalsCell{cell.kind, cell.kind == FooterKind::StaticText ? cell.text : grid.footerText(column, row)});
    }
    return out;
}

QString totalsText(const TotalsCell &cell, const ClientDataSet &ds, const QString &fieldName)
{
    switch (cell.kind) {
    case FooterKind::None:
        return QString();
    case FooterKind::Count:
        return QString::number(qint64(footerFigure(cell.kind, ds, fieldName).value_or(0)));
    case FooterKind::Sum:
    case FooterKind::Average: {
        const std::optional<double> figure = footerFigure(cell.kind, ds, fieldName);
        // Reached with a figure only when footerFigure found the field, so the index looked up
        // again is valid.
        return figure ? ds.field(ds.fieldIndex(fieldName)).formatValue(Variant(*figure)) : QString();
    }
    default:
        return cell.text;
    }
}

bool adoptFooters(DataGrid &grid)
{
    const DataGrid *shown = gridShowing(grid.dataSet(), &grid);
    if (!shown || !grid.dataSet())
        return false;
    for (int c = 0; c < shown->columnCount(); ++c) {
        const GridColumn &col = shown->column(c);
        // Columns are matched by field name, not position; fields this grid lacks are skipped.
        const int to = grid.columnOfField(col.fieldName);
        if (to < 0)
            continue;
        QList<FooterCell> cells{FooterCell{col.footer, col.footerText, col.footerFormula, col.footerColor}};
        cells += col.lowerFooters;
        for (int row = 0; row < cells.size(); ++row) {
            const FooterCell &cell = cells[row];
            // A computed footer is copied as its formula, so it is figured on this grid; None rows
            // leave this grid's footer as it was.
            if (cell.kind == FooterKind::Computed && cell.formula)
                grid.setFooterFormula(to, cell.formula, row);
            else if (cell.kind != FooterKind::None)
                grid.setFooter(to, cell.kind, cell.text, row);
        }
    }
    return true;
}

QList<int> leadingColumns(int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out << i;
    return out;
}

ColumnPlan planPrintedColumns(const QList<double> &gridWidths, const QList<double> &needed, const QList<int> &keys,
                              const PaperRoom &paper)
{
    ColumnPlan plan;
    double neededTotal = 0;
    for (double w : needed)
        neededTotal += w;
    const double margins = paper.marginLeft + paper.marginRight;
    // For A4 with 36-unit margins, portrait room is 684 units; landscape uses the paper height,
    // 1069.2 − 72 = 997.2.
    plan.landscape = paper.landscape || neededTotal > qMax(1.0, paper.paperWidthMm * UnitsPerMm - margins);
    plan.room = qMax(1.0, (plan.landscape ? paper.paperHeightMm : paper.paperWidthMm) * UnitsPerMm - margins);

    double total = 0;
    for (int i = 0; i < gridWidths.size(); ++i) {
        plan.widths.append(qMax(qMax(1.0, gridWidths[i]), needed.value(i)));
        total += plan.widths.last();
    }
    if (total > 0 && (total > plan.room || paper.fitToWidth))
        fitWidths(plan.widths, needed, plan.room);

    // Key columns are repeated only where they leave room for at least half the page.
    QList<int> keyColumns;
    double keyWidth = 0;
    for (int k : keys)
        if (k >= 0 && k < plan.widths.size() && !keyColumns.contains(k)) {
            keyColumns << k;
            keyWidth += plan.widths[k];
        }
    if (keyWidth > plan.room / 2)
        keyColumns.clear();

    plan.bands = {{}};
    double used = 0;
    for (int i = 0; i < plan.widths.size(); ++i) {
        const bool further = plan.bands.size() > 1;
        if (further && keyColumns.contains(i))
            continue; // it leads this band already
        // A band holding only the keys takes the next column even if it overflows, so every band
        // gains a column and the loop always advances.
        const bool onlyKeys = further && plan.bands.last().size() == keyColumns.size();
        if (!plan.bands.last().isEmpty() && !onlyKeys && used + plan.widths[i] > plan.room + 0.5) {
            plan.bands.append(keyColumns);
            used = keyWidth;
            // A key column that overflows the first band already leads the new band, so it is not
            // added a second time.
            if (keyColumns.contains(i))
                continue;
        }
        plan.bands.last().append(i);
        used += plan.widths[i];
    }
    return plan;
}

bool namesPageNumber(const QStringList &texts, const QMap<QString, QString> &variables)
{
    static const QString page = QStringLiteral("[PAGE#]");
    for (const QString &t : texts) {
        if (t.contains(page, Qt::CaseInsensitive))
            return true;
        // A variable counts only when its bracketed name appears in the text; that name is matched
        // case-sensitively.
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            if (it.value().contains(page, Qt::CaseInsensitive)
                && t.contains(QLatin1Char('[') + it.key() + QLatin1Char(']')))
                return true;
    }
    return false;
}

QString withPageNumber(const QString &text)
{
    const QString number = QStringLiteral("第[PAGE#]页");
    return text.trimmed().isEmpty() ? number : text + QStringLiteral("  ") + number;
}

} // namespace plat
