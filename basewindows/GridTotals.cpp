#include "GridTotals.h"

#include "DataGrid.h"

namespace keskar {

void setTotals(plat::DataGrid *grid, const GridTotals &totals)
{
    if (!grid)
        return;
    // setFooter passes over a column of -1: a field the grid does not show.
    if (!totals.labelField.isEmpty())
        grid->setFooter(grid->columnOfField(totals.labelField), plat::FooterKind::StaticText, totals.label);
    for (const QString &f : totals.counts)
        grid->setFooter(grid->columnOfField(f), plat::FooterKind::Count);
    for (const QString &f : totals.sums)
        grid->setFooter(grid->columnOfField(f), plat::FooterKind::Sum);
}

} // namespace keskar
