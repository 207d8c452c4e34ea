#include "SheetPrint.h"

#include "DataGrid.h"
#include "Environment.h"
#include "ReportGridPrinter.h"
#include "ReportLayout.h"
#include "interfaces/SharedTypes.h"

plat::ReportDocument wage::sheetPrintDocument(const plat::DataGrid &grid, IMainForm *mainForm, const LogonInfo *logon,
                                              const QString &title, const QString &heading)
{
    plat::GridPrinter printer;
    printer.page = keskar::loadPageLayout(mainForm, title);
    plat::PageLayout &page = printer.page;
    page.marLeft = page.marTop = page.marRight = page.marBottom = 2;
    page.headerLeft = heading;
    page.headerCenter = QStringLiteral("公司:") + (logon ? logon->cCmpName : QString());
    page.headerRight = QStringLiteral("单位:元");
    page.footerLeft = QStringLiteral("制单:") + (logon ? logon->UserName : QString());
    page.footerCenter = QStringLiteral("审核:        ");
    page.footerRight = QStringLiteral("报表日期:") + plat::Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    printer.options |= plat::GridPrinter::FitToPageWidth;
    return printer.layout(grid, title);
}
