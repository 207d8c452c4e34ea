#include "PickerGrid.h"

#include "DataGrid.h"

namespace ormalt {

int columnOf(plat::DataGrid *grid, const QString &field)
{
    return grid ? grid->columnOfField(field) : -1;
}

void hideColumns(plat::DataGrid *grid, const QStringList &fields)
{
    for (const QString &f : fields) {
        const int c = columnOf(grid, f);
        if (c >= 0)
            grid->setColumnVisible(c, false);
    }
}

void footerText(plat::DataGrid *grid, const QString &field, const QString &text)
{
    const int c = columnOf(grid, field);
    if (c >= 0)
        grid->setFooter(c, plat::FooterKind::StaticText, text);
}

} // namespace ormalt
