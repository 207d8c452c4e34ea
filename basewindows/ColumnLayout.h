// Column layout of a report grid as kept in "BillPrinter.ini": per column,
// identified by its field name, its position, width, visibility and sort
// marker. The grid-report window writes it and the payroll report windows read
// it, both through these two functions.
#pragma once

#include "KeskarExport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace keskar {

struct GridColumnState
{
    QString field;
    QString title;
    int width = 64;
    bool visible = true;
    int sortMarker = 0; // 0 none, 1 ascending, 2 descending
};

// Keys and values to write into the report's section (other keys stay).
KESKAR_EXPORT QList<QPair<QString, QString>> columnLayoutEntries(const QList<GridColumnState> &columns);

// Applies what `read` finds (empty text: no key) to the columns: order by the
// saved positions (columns without one keep their place relative to the
// others), then widths, visibility and sort markers.
KESKAR_EXPORT QList<GridColumnState> applyColumnLayout(const QList<GridColumnState> &columns,
                                                       const std::function<QString(const QString &key)> &read);

} // namespace keskar
