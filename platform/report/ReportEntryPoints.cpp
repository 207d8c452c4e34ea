// The printing library (bin/Report.dll, an ELF shared object under the name the
// program looks for, like the run-time modules). The program loads it by name for each
// print call (plat::report::callEntry) and calls one of these entry points.
//
// What each entry prints:
//   ssPrintGrid            the grid's visible columns and rows, titled by the title
//   ssPrintDataSet         every visible field of the data set
//   ssDataSetReportPrint   each data set in turn (its visible fields); the page
//                          layout is the report's section (text2) of
//                          "WageRep.ini" when there is one, else the defaults;
//                          the variables fill the header and footer texts
//   ssDataSetReportDesign  the same report, opened in the preview for review
//   ssDataSetReportPrintFromFile  as ssDataSetReportPrint with the page layout
//                          read from the file text1 (a profile file in the form
//                          of "WageRep.ini", section text2); a missing file is an error
// All of them show the preview, from which the user prints or saves a PDF.
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Environment.h"
#include "IniFile.h"
#include "Report.h"

#include <QFileInfo>
#include <QWidget>
#include <QHeaderView>

#include <stdexcept>

using namespace plat;

namespace {

QList<ReportColumn> fieldColumns(const ClientDataSet &ds)
{
    QList<ReportColumn> cols;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field &f = ds.field(i);
        if (!f.visible() || f.type() == FieldType::Binary)
            continue;
        cols.append({f.name(), f.displayLabel(), f.displayWidth() > 0 ? f.displayWidth() : 80});
    }
    return cols;
}

void previewDataSets(const PageLayout &layout, const QList<ClientDataSet *> &dataSets, const QStringList &vars,
                     const QString &title)
{
    ReportDocument all;
    for (ClientDataSet *ds : dataSets) {
        if (!ds || !ds->isActive())
            continue;
        const ReportDocument doc = paginate(buildGridReport(layout, fieldColumns(*ds), *ds, vars, title), *ds);
        if (all.pages.isEmpty())
            all = doc;
        else
            all.pages += doc.pages;
    }
    if (all.pages.isEmpty())
        return;
    all.title = title;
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
    QList<ReportColumn> cols;
    for (int c : grid->visibleColumns())
        cols.append({grid->column(c).fieldName,
                     grid->model()->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QString()),
                     grid->columnWidth(c)});
    PageLayout layout;
    layout.headerCenter = title;
    const ReportDocument doc = paginate(buildGridReport(layout, cols, *grid->dataSet(), {}, title), *grid->dataSet());
    previewDocument(doc);
}

Q_DECL_EXPORT void ssPrintDataSet(const QString *titleArg, ClientDataSet *ds)
{
    const QString title = titleArg ? *titleArg : QString();
    if (!ds)
        return;
    PageLayout layout;
    layout.headerCenter = title;
    previewDataSets(layout, {ds}, {}, title);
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
