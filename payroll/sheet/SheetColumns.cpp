/*
 * Applies the item dictionary to the pay sheet grid and shows row makers by operator name. Every
 * column is first locked, then each dictionary row that names a grid column unlocks it for input
 * type 1 and adds its field to the footer sums for type N. showOperatorNames turns the operator
 * rows into a code-words display format on the Creater field.
 */
#include "SheetColumns.h"
#include "GridTotals.h"

#include "ClientDataSet.h"
#include "CodeWords.h"
#include "DataGrid.h"

QString wage::sheetColumnsSql()
{
    return QStringLiteral("select columneName,InputType,columnType from sysFields where tableEName='Wage'  ");
}

void wage::applySheetColumns(plat::DataGrid &grid, plat::ClientDataSet &items, int frozenColumns)
{
    // Locking first keeps any column the dictionary does not unlock read-only; with no dictionary
    // rows, no totals or frozen columns are set either.
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnReadOnly(c, true);
    if (!items.isActive() || items.isEmpty())
        return;
    keskar::GridTotals totals{QStringLiteral("Empid"), {QStringLiteral("EmpcName")}, {}};
    // The loop leaves the dictionary cursor at its end.
    for (items.first(); !items.eof(); items.next()) {
        const QString field = items.field(0).asString().trimmed();
        const int c = grid.columnOfField(field);
        if (c < 0)
            continue;
        grid.setColumnReadOnly(c, items.field(1).asString().trimmed() == u"1");
        if (items.field(2).asString().trimmed().compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0)
            totals.sums << field;
    }
    keskar::setTotals(&grid, totals);
    // A frozen count above the column count is ignored, keeping the grid's earlier setting.
    if (frozenColumns <= grid.columnCount())
        grid.setFrozenColumns(frozenColumns);
}

QString wage::operatorNamesSql()
{
    return QStringLiteral("select userid,opername from Operator");
}

void wage::showOperatorNames(plat::ClientDataSet &sheet, plat::ClientDataSet &operators)
{
    plat::Field *creator = sheet.findField(QStringLiteral("Creater"));
    if (!creator || !operators.isActive())
        return;
    QList<QPair<QString, QString>> names;
    for (operators.first(); !operators.eof(); operators.next()) {
        const QString id = operators.field(0).asString().trimmed();
        const QString name = operators.field(1).asString().trimmed();
        // A pair that does not fit the code-words format is dropped, so its id shows as stored.
        if (plat::fitsCodeWords(id) && plat::fitsCodeWords(name))
            names << qMakePair(id, name);
    }
    creator->setDisplayFormat(plat::codeWordsFormat(names));
}
