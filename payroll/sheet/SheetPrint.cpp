/*
 * Builds the pay sheet's print document: a grid printer takes the page layout saved for the title,
 * fixed margins, header and footer texts, and fitting to page width. With no data set, it lays out
 * the grid alone.
 */
#include "SheetPrint.h"

#include "DataGrid.h"
#include "Environment.h"
#include "ReportGridPrinter.h"
#include "ReportLayout.h"
#include "interfaces/SharedTypes.h"

#include <algorithm>

plat::ReportDocument wage::sheetPrintDocument(const plat::DataGrid &grid, IMainForm *mainForm, const LogonInfo *logon,
                                              const QString &title, const QString &heading)
{
    plat::GridPrinter printer;
    printer.page = keskar::loadPageLayout(mainForm, title);
    plat::PageLayout &page = printer.page;
    // The saved layout's margins are overridden each time.
    page.marLeft = page.marTop = page.marRight = page.marBottom = 2;
    page.headerLeft = heading;
    // A null logon leaves the company and the maker blank after their labels.
    page.headerCenter = QStringLiteral("公司:") + (logon ? logon->cCmpName : QString());
    page.headerRight = QStringLiteral("单位:元");
    page.footerLeft = QStringLiteral("制单:") + (logon ? logon->UserName : QString());
    page.footerCenter = QStringLiteral("审核:        ");
    page.footerRight = QStringLiteral("报表日期:") + plat::Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    printer.options |= plat::GridPrinter::FitToPageWidth;
    if (!grid.dataSet())
        return printer.layout(grid, title);
    // The further pages of a wide sheet start with whose figures they are: the department
    // and the name (not the locked columns, which may be the sheet's internal number).
    QList<plat::GridPrintColumn> columns = plat::gridPrintColumns(grid);
    const auto isName = [](const plat::GridPrintColumn &c) { return c.fieldName.compare(QLatin1String("EmpcName"), Qt::CaseInsensitive) == 0; };
    // Key flags are reset only when a name column exists: the name and department columns become
    // the key columns, and every other column, locked ones included, loses its key flag.
    if (std::any_of(columns.cbegin(), columns.cend(), isName))
        for (plat::GridPrintColumn &c : columns)
            c.key = isName(c) || c.fieldName.compare(QLatin1String("DeptName"), Qt::CaseInsensitive) == 0;
    return printer.layout(columns, *grid.dataSet(), title);
}
