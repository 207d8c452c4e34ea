// Statistics base window.
#include "BillBaseFmStat.h"
#include "MenuButton.h"

#include "ClientDataSet.h"

#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

// Builds a tool bar with Other, a print button whose menu also holds report design, and Exit.
// Below it is BodyLayout, which takes all the stretch. MenuOther holds refresh, export and field
// layout and opens from Other. AdsStat starts empty; the window fills it itself.
TFmBillBaseFmStat::TFmBillBaseFmStat(QWidget *parent)
    : TfmBillBasefm(parent)
{
    setWindowTitle(QStringLiteral("FmBillBaseFmStat"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    StatToolbar = new QToolBar(this);
    StatToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    MenuPrint = new QMenu(this);
    MenuPrint->addAction(ActPrintFromFile);
    MenuPrint->addAction(ActReportDesign);
    StatToolbar->addAction(ActOther);
    keskar::addMenuButton(StatToolbar, ActPrintFromFile, MenuPrint);
    StatToolbar->addAction(ActExit);
    lay->addWidget(StatToolbar);
    BodyLayout = new QVBoxLayout;
    lay->addLayout(BodyLayout, 1);
    MenuOther = new QMenu(this);
    MenuOther->addAction(ActRefresh);
    MenuOther->addAction(ActExportData);
    MenuOther->addAction(ActLayout);
    AdsStat = new plat::ClientDataSet(this);
    AdsStat->setObjectName(QStringLiteral("AdsStat"));
}

void TFmBillBaseFmStat::ActOtherExecute()
{
    // Opens MenuOther under the tool bar's left edge, one pixel below its bottom.
    MenuOther->popup(StatToolbar->mapToGlobal(QPoint(0, StatToolbar->height() + 1)));
}

void TFmBillBaseFmStat::ActRefreshExecute()
{
    const StatusShown status(FMainForm, QStringLiteral("正在刷新数据..."));
    // Closing and opening again keeps the rows the window gave the data set.
    if (AdsStat->isActive()) {
        // No server query runs here; when AdsStat is not active, only the grids and the field
        // layout are set up again.
        const plat::DataPacket p = AdsStat->data();
        AdsStat->close();
        AdsStat->loadPacket(p);
    }
    // After the reload, the grids get their columns and titles again and the saved field layout is
    // applied.
    setDbgrid(FGrids, FGridTitles);
    LoadFieldLayout(QString());
}

void TFmBillBaseFmStat::ActExportDataExecute()
{
    // The base export runs first, then AdsStat is exported under the window title. Nothing more
    // happens when no common-function object is available.
    TfmBillBasefm::ActExportDataExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData({AdsStat}, {windowTitle()});
}

void TFmBillBaseFmStat::ActPrintFromFileExecute()
{
    TfmBillBasefm::ActPrintFromFileExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsStat}, windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TFmBillBaseFmStat::ActReportDesignExecute()
{
    // The report design is keyed by objectName, while printing uses the window title as both
    // names.
    TfmBillBasefm::ActReportDesignExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsStat}, objectName(), windowTitle(), QString(), ReturnVarList());
}
