// Reading back what a grid shows: the painted text of one column, row by row.
#pragma once

#include "platform/ui/DataGrid.h"

#include <QStringList>

namespace testsupport {

inline QStringList shownColumn(plat::DataGrid *grid, const QString &field)
{
    QStringList out;
    const int column = grid->columnOfField(field);
    if (column < 0)
        return out;
    for (int row = 0; row < grid->dataModel()->rowCount(); ++row)
        out << grid->dataModel()->cellText(row, column);
    return out;
}

} // namespace testsupport
