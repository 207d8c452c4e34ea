// What the personnel windows share on screen: marked rows, and the question before an
// employee's pay rows are deleted.
#pragma once

#include <QString>
#include <QStringList>

class TBaseFm;
namespace plat {
class DataGrid;
}

namespace arnolt {

// Lets the user mark several rows of the grid (Ctrl/Shift clicks).
void allowMarkedRows(plat::DataGrid *grid);
// The field's values of the rows marked in the grid, in grid order; empty when one row or
// none is marked (the current row is meant then).
QStringList markedValues(const plat::DataGrid *grid, const QString &field);

// When the employee has pay rows, asks whether they may be deleted with the employee;
// false when the user says No. True at once when there are none.
bool confirmPayRowsGo(TBaseFm *window, const QString &empId);

} // namespace arnolt
