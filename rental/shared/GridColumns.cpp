/*
 * Builds a grid's column list from its data set and replaces the grid's columns with it.
 */
#include "GridColumns.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QStringList>

namespace arnolt {

void orderColumns(plat::DataGrid *grid, std::initializer_list<ColumnSpec> first, OtherFields others)
{
    plat::ClientDataSet *ds = grid->dataSet();
    // With no data set, or an inactive one, the grid's existing columns stay as they are.
    if (!ds || !ds->isActive())
        return;
    QList<plat::GridColumn> cols;
    QStringList seen;
    auto add = [&](const QString &name, const QString &title) {
        const plat::Field *f = ds->findField(name);
        // Unknown fields are skipped, and a name already added, compared in any letter case, is
        // not added again, so listed fields do not reappear when the others follow.
        if (!f || seen.contains(name, Qt::CaseInsensitive))
            return;
        plat::GridColumn c;
        c.fieldName = f->name();
        // The title falls back from the given one to the display label and then to the field name.
        c.title = !title.isEmpty() ? title : f->displayLabel().isEmpty() ? f->name() : f->displayLabel();
        c.width = grid->defaultColumnWidth(*f);
        seen << name;
        cols << c;
    };
    for (const ColumnSpec &c : first)
        add(QLatin1String(c.field), c.title);
    if (others == OtherFields::Follow)
        for (int i = 0; i < ds->fieldCount(); ++i)
            add(ds->field(i).name(), QString());
    grid->setColumns(cols);
}

} // namespace arnolt
