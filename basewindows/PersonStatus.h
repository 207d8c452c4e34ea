// The colour in which personnel and payroll grids draw a person's row: one rule for every
// window that lists people with their status (employees.RYLB).
#pragma once

#include "KeskarExport.h"

#include <QColor>
#include <QString>

namespace plat {
class DataGrid;
}

namespace keskar {

// The text colour of a row in that status; invalid (the grid's own) for any other status.
KESKAR_EXPORT QColor personStatusColor(const QString &status);

// Draws each row of the grid in the colour of the status its field holds (field name found
// case-insensitively); rows of a data set without that field keep the grid's colours.
KESKAR_EXPORT void colourRowsByStatus(plat::DataGrid *grid, const QString &statusField = QStringLiteral("RYLB"));

} // namespace keskar
