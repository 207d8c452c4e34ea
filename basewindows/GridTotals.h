// The totals footer of a grid: a label ("合计:") under one column, the row count under some,
// the column sums under others. Columns the grid does not show are passed over; setting a
// footer shows the footer row. TBaseFm::CalcTotalAmt is the same rule for a list of fields and
// kinds, with the window's colour on the footer.
#pragma once

#include "KeskarExport.h"

#include <QString>
#include <QStringList>

namespace plat {
class DataGrid;
}

namespace keskar {

struct GridTotals
{
    QString labelField;   // none: no label
    QStringList counts;   // row count
    QStringList sums;     // column sum
    QString label = QStringLiteral("合计:");
};

KESKAR_EXPORT void setTotals(plat::DataGrid *grid, const GridTotals &totals);

} // namespace keskar
