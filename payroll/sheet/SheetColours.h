// The pay sheet's text colours: a row's person type, and whether the person joined or left
// within the last 30 days, colour the name and work-number columns and the entered items.
#pragma once

#include <QColor>
#include <QDate>
#include <QString>

namespace plat {
class DataGrid;
}

namespace wage {

struct SheetCell
{
    QString column;     // field name of the grid column
    bool readOnly = false;
    QString personType; // rylb
    QDate hired;        // pyrq (invalid when empty)
    QDate left;         // lzrq (invalid when empty)
};

// The text colour of a cell of the pay sheet on `today`; an invalid colour keeps the grid's.
QColor sheetCellColour(const SheetCell &cell, const QDate &today);

// Colours the grid's cells by their rows' person type and dates, as of the day they are drawn.
void installSheetColours(plat::DataGrid &grid);

} // namespace wage
