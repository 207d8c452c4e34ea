/*
 * Works out the text colour of each pay sheet cell. installSheetColours gives the grid a rule
 * that, for each cell it draws, reads the row's person type (rylb) and its hire and leave dates
 * (pyrq, lzrq) into a SheetCell. It then asks sheetCellColour for the colour as of the clock's
 * today. An invalid colour leaves the grid's own colour in place.
 */
#include "SheetColours.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Environment.h"

#include <QGuiApplication>
#include <QPalette>

namespace wage {

namespace {

const QColor kJoinedLately(0xFF, 0x00, 0x80);
const QColor kLeftLately(0xFF, 0x80, 0xC0);
const QColor kGray(0x80, 0x80, 0x80);
const QColor kGreen(0x00, 0x80, 0x00);

// From 30 days before today to today, whole days; an empty date is long ago.
bool recent(const QDate &d, const QDate &today)
{
    // Both ends count: a date exactly 30 days back is recent, 31 days back is not, and neither is
    // a date after today.
    return d.isValid() && d >= today.addDays(-30) && d <= today;
}

} // namespace

QColor sheetCellColour(const SheetCell &cell, const QDate &today)
{
    // The type is matched exactly; installSheetColours trims it first.
    const bool active = cell.personType == u"在职";
    // Of the read-only columns, only the name and number columns are coloured; every other
    // read-only column keeps the grid's colour.
    if (cell.readOnly) {
        const bool nameColumn = cell.column.compare(QLatin1String("EmpcName"), Qt::CaseInsensitive) == 0
                                || cell.column.compare(QLatin1String("EmpNo"), Qt::CaseInsensitive) == 0;
        if (!nameColumn)
            return {};
        if (active)
            return recent(cell.hired, today) ? kJoinedLately : QColor(Qt::black);
        // Any type other than 在职 lands here, including an empty one, so a recent leave date still
        // shows.
        return recent(cell.left, today) ? kLeftLately : kGray;
    }
    if (active)
        return recent(cell.hired, today) ? kJoinedLately : QColor(Qt::blue);
    // A type not listed below, an empty one included, returns an invalid colour.
    QColor usual;
    if (cell.personType == u"离职")
        usual = kGray;
    else if (cell.personType == u"退休")
        usual = kGreen;
    else if (cell.personType == u"离休")
        usual = QColor(Qt::yellow);
    else if (cell.personType == u"退养")
        usual = QColor(Qt::red);
    else if (cell.personType == u"待聘")
        usual = QGuiApplication::palette().color(QPalette::Button);
    else if (cell.personType == u"其他")
        usual = QColor(Qt::cyan);
    else
        return {};
    // A recent leave overrides the type's colour, so a 退休 row that left 10 days ago shows
    // kLeftLately, not green.
    return recent(cell.left, today) ? kLeftLately : usual;
}

} // namespace wage

void wage::installSheetColours(plat::DataGrid &grid)
{
    // The rule is called for each drawn cell, so the 30-day window moves with the clock without
    // reloading the data.
    grid.setCellStyleRule([&grid](const plat::ClientDataSet &ds, int row, int column) {
        plat::RowStyle style;
        const int type = ds.fieldIndex(QStringLiteral("rylb"));
        // Without a rylb field no cell is coloured.
        if (type < 0 || column < 0 || column >= grid.columnCount())
            return style;
        auto date = [&](const char *name) {
            const int f = ds.fieldIndex(QLatin1String(name));
            // A missing field or an empty value gives an invalid date, which recent treats as long
            // ago.
            const plat::Variant &v = f < 0 ? plat::Variant::null() : ds.valueAt(row, f);
            return v.isEmptyOrNull() ? QDate() : v.toDateTime().date();
        };
        SheetCell cell;
        cell.column = grid.column(column).fieldName;
        cell.readOnly = grid.column(column).readOnly;
        cell.personType = ds.valueAt(row, type).toString().trimmed();
        cell.hired = date("pyrq");
        cell.left = date("lzrq");
        style.foreground = sheetCellColour(cell, plat::Clock::today());
        return style;
    });
}
