// The printing library (bin/Report.dll, an ELF shared object under the name the
// program looks for, like the run-time modules). The program loads it by name for each
// print call (plat::report::callEntry) and calls one of these entry points.
//
// Every entry prints through the grid printer and shows its preview, from
// which the user prints or saves a PDF:
//   ssPrintGrid            the grid as it shows (visible columns, widths, footers)
//   ssPrintDataSet         the data set as the grid that shows it; a data set no
//                          grid shows prints its visible fields, without totals
//   ssDataSetReportPrint   each data set in turn, as ssPrintDataSet (one that only
//                          repeats rows of a set printed before it, as a filtered
//                          copy does, is left out); the page
//                          layout is the report's section (text2) of
//                          "WageRep.ini" (defaults when there is none), the
//                          title line is text1 and the variables fill the
//                          header and footer texts
//   ssDataSetReportDesign  the same report, opened in the preview for review
//   ssDataSetReportPrintFromFile  as ssDataSetReportPrint with the page layout
//                          read from the file text1 (a profile file in the form
//                          of "WageRep.ini", section text2); a missing file is an error
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Environment.h"
#include "IniFile.h"
#include "Report.h"
#include "PrintColumns.h"
#include "ReportGridPrinter.h"

#include <QApplication>
#include <QSet>

#include <algorithm>

#include <QFileInfo>
#include <QWidget>
#include <QHeaderView>

#include <stdexcept>

using namespace plat;

namespace {

// Visible fields at a width that fits their title and their usual values.
QList<GridPrintColumn> fieldColumns(const ClientDataSet &ds)
{
    DataGrid sizer;
    QList<GridPrintColumn> cols;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field &f = ds.field(i);
        if (!f.visible() || f.type() == FieldType::Binary)
            continue;
        GridPrintColumn c;
        c.fieldName = f.name();
        c.title = f.displayLabel().remove(QLatin1Char('|'));
        c.width = sizer.defaultColumnWidth(f);
        cols.append(c);
    }
    return cols;
}

// The rows of a data set as it shows them (its filter applied), each as one text, and its field names.
QStringList rowTexts(const ClientDataSet &ds)
{
    QStringList rows;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList values;
        for (int f = 0; f < ds.fieldCount(); ++f)
            values << ds.valueAt(r, f).toString();
        rows << values.join(QChar(0x1F));
    }
    return rows;
}

QStringList fieldNames(const ClientDataSet &ds)
{
    QStringList names;
    for (int f = 0; f < ds.fieldCount(); ++f)
        names << ds.field(f).name();
    return names;
}

// Whether a data set only repeats rows of one printed before it (a filtered copy of it, such as
// the current customer's part of an account statement of all customers).
bool repeatsEarlier(const ClientDataSet &ds, const QList<const ClientDataSet *> &earlier)
{
    const QStringList names = fieldNames(ds);
    const QStringList rows = rowTexts(ds);
    for (const ClientDataSet *e : earlier) {
        if (fieldNames(*e) != names)
            continue;
        const QStringList printed = rowTexts(*e);
        const QSet<QString> have(printed.begin(), printed.end());
        if (std::all_of(rows.begin(), rows.end(), [&](const QString &r) { return have.contains(r); }))
            return true;
    }
    return false;
}

void previewDataSets(const PageLayout &layout, const QList<ClientDataSet *> &dataSets, const QStringList &vars,
                     const QString &title)
{
    GridPrinter printer;
    printer.page = layout;
    printer.setVariables(vars);
    if (!title.isEmpty())
        printer.titleLines = {title};
    QList<GridPrinter::Part> parts;
    QList<const ClientDataSet *> printed;
    for (ClientDataSet *ds : dataSets) {
        if (!ds || !ds->isActive())
            continue;
        // The same rows are printed once.
        if (repeatsEarlier(*ds, printed))
            continue;
        printed.append(ds);
        const DataGrid *grid = gridShowing(ds);
        parts.append({grid ? gridPrintColumns(*grid) : fieldColumns(*ds), ds});
    }
    // One document, its pages numbered through (not each table from 第1页 again).
    const ReportDocument all = printer.layout(parts, title);
    if (all.pages.isEmpty())
        return;
    previewDocument(all);
}

PageLayout layoutFromFile(const QString &file, const QString &section)
{
    if (!QFileInfo::exists(file))
        return PageLayout();
    return readPageLayout(IniFile(file), section);
}

} // namespace

extern "C" {

Q_DECL_EXPORT void ssInitAppHandle(QWidget *) {}
Q_DECL_EXPORT void ssFreeAppHandle() {}

Q_DECL_EXPORT void ssPrintGrid(const QString *titleArg, DataGrid *grid)
{
    const QString title = titleArg ? *titleArg : QString();
    if (!grid || !grid->dataSet())
        return;
    GridPrinter printer;
    if (!title.isEmpty())
        printer.titleLines = {title};
    printer.preview(*grid, title);
}

Q_DECL_EXPORT void ssPrintDataSet(const QString *titleArg, ClientDataSet *ds)
{
    const QString title = titleArg ? *titleArg : QString();
    if (!ds)
        return;
    previewDataSets(PageLayout(), {ds}, {}, title);
}

Q_DECL_EXPORT void ssDataSetReportPrint(const QString *t1, const QString *t2, const QString *,
                                        const QList<ClientDataSet *> *sets, const QStringList *varList)
{
    const QString text1 = t1 ? *t1 : QString(), text2 = t2 ? *t2 : QString();
    const QList<ClientDataSet *> dataSets = sets ? *sets : QList<ClientDataSet *>();
    const QStringList vars = varList ? *varList : QStringList();
    previewDataSets(layoutFromFile(programFolder() + QStringLiteral("WageRep.ini"), text2), dataSets, vars, text1);
}

Q_DECL_EXPORT void ssDataSetReportDesign(const QString *, const QString *t2, const QString *,
                                         const QList<ClientDataSet *> *sets, const QStringList *varList)
{
    const QString text2 = t2 ? *t2 : QString();
    const QList<ClientDataSet *> dataSets = sets ? *sets : QList<ClientDataSet *>();
    const QStringList vars = varList ? *varList : QStringList();
    previewDataSets(layoutFromFile(programFolder() + QStringLiteral("WageRep.ini"), text2), dataSets, vars,
                    QStringLiteral("报表设计 - ") + text2);
}

Q_DECL_EXPORT void ssDataSetReportPrintFromFile(const QString *t1, const QString *t2,
                                                const QList<ClientDataSet *> *sets, const QStringList *varList)
{
    const QString text1 = t1 ? *t1 : QString(), text2 = t2 ? *t2 : QString();
    const QList<ClientDataSet *> dataSets = sets ? *sets : QList<ClientDataSet *>();
    const QStringList vars = varList ? *varList : QStringList();
    QString file = text1;
    if (QFileInfo(file).isRelative())
        file = programFolder() + file;
    if (!QFileInfo::exists(file))
        throw std::runtime_error(QStringLiteral("找不到报表文件: %1").arg(text1).toStdString());
    previewDataSets(readPageLayout(IniFile(file), text2), dataSets, vars, text2);
}

} // extern "C"
