#include "SheetColumns.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

QString wage::sheetColumnsSql()
{
    return QStringLiteral("select columneName,InputType,columnType from sysFields where tableEName='Wage'  ");
}

void wage::applySheetColumns(plat::DataGrid &grid, plat::ClientDataSet &items, int frozenColumns)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnReadOnly(c, true);
    if (!items.isActive() || items.isEmpty())
        return;
    for (items.first(); !items.eof(); items.next()) {
        const int c = grid.columnOfField(items.field(0).asString().trimmed());
        if (c < 0)
            continue;
        grid.setColumnReadOnly(c, items.field(1).asString().trimmed() == u"1");
        if (items.field(2).asString().trimmed().compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0)
            grid.setFooter(c, plat::FooterKind::Sum);
    }
    const int name = grid.columnOfField(QStringLiteral("EmpcName"));
    if (name >= 0)
        grid.setFooter(name, plat::FooterKind::Count);
    const int empid = grid.columnOfField(QStringLiteral("Empid"));
    if (empid >= 0)
        grid.setFooter(empid, plat::FooterKind::StaticText, QStringLiteral("合计:"));
    if (frozenColumns <= grid.columnCount())
        grid.setFrozenColumns(frozenColumns);
}
