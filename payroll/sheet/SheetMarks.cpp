/*
 * Collects bookmarks for the grid's selected rows: it gathers the distinct selected row numbers,
 * sorts them, moves the data set to each one to take its bookmark, then returns the cursor to
 * where it started.
 */
#include "SheetMarks.h"

#include "DataGrid.h"

#include <QItemSelectionModel>

#include <algorithm>

QList<plat::Bookmark> wage::markedRows(const plat::DataGrid &grid, plat::ClientDataSet &rows)
{
    QList<int> marked;
    if (const QItemSelectionModel *sel = grid.selectionModel())
        for (const QModelIndex &i : sel->selectedIndexes())
            if (!marked.contains(i.row()))
                marked << i.row();
    std::sort(marked.begin(), marked.end());
    QList<plat::Bookmark> marks;
    if (marked.size() < 2)
        return marks;
    const plat::Bookmark here = rows.bookmark();
    for (int r : std::as_const(marked))
        if (r < rows.recordCount()) {
            // Record numbers count from one, so grid row 0 is record 1.
            rows.setRecNo(r + 1);
            marks << rows.bookmark();
        }
    if (rows.bookmarkValid(here))
        rows.gotoBookmark(here);
    return marks;
}
