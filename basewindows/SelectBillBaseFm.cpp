// Picker base window.
#include "SelectBillBaseFm.h"

#include "Abort.h"
#include "Dialogs.h"
#include "RefusedInput.h"

#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using keskar::DataOp;
using keskar::Mode;

// Builds the picker: a toolbar with other, search and choose, two pop-up menus, and AdsMain, whose
// hooks stop any data change the current edit mode does not allow.
TSelectFmBillBaseFm::TSelectFmBillBaseFm(QWidget *parent)
    : TfmBillBasefm(parent)
{
    // Not an MDI child: the shell shows it modally.
    setProperty("formStyle", QStringLiteral("normal"));
    setWindowTitle(QStringLiteral("SelectBillBaseFm"));
    resize(559, 479);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addAction(ActOther);
    ToolBar1->addAction(ActSearch);
    ToolBar1->addAction(ActExit);
    lay->addWidget(ToolBar1);
    // The body gets stretch 1, so it grows with the window while the toolbar keeps its height.
    BodyLayout = new QVBoxLayout;
    lay->addLayout(BodyLayout, 1);
    ActExit->setText(QStringLiteral("&X选择"));
    // X选择 chooses the current row under the conditions typed: a command that takes what is
    // typed first (a refused condition stops it, said once, with the keys kept in its box), not
    // a close that asks about leaving it. Esc is the picker's way out without a choice.
    plat::setCommitsTyping(ActExit, true);
    MenuOther = new QMenu(this);
    MenuOther->addAction(ActRefresh);
    MenuOther->addAction(ActExportData);
    MenuOther->addAction(ActLayout);
    MenuPrint = new QMenu(this);
    MenuPrint->addAction(ActPrintFromFile);
    MenuPrint->addAction(ActReportDesign);
    ActPrintFromFile->setToolTip(QStringLiteral("P.打印报表\rD.设计报表"));

    AdsMain = new plat::ClientDataSet(this);
    AdsMain->setObjectName(QStringLiteral("AdsMain"));
    // Makes one hook per operation. pickerAllows judges the operation against the edit mode at the
    // moment the hook runs, and a refusal aborts it without a message.
    auto guard = [this](DataOp op) {
        return [this, op](plat::ClientDataSet &) {
            if (!keskar::pickerAllows(op, editMode()))
                plat::abortSilently();
        };
    };
    AdsMain->hooks.beforeInsert = guard(DataOp::Insert);
    AdsMain->hooks.beforeEdit = guard(DataOp::Edit);
    AdsMain->hooks.beforePost = guard(DataOp::Post);
    AdsMain->hooks.beforeDelete = guard(DataOp::Delete);
    // New rows get a creator, a creation time and bUse = true, but only where the data set has
    // those fields. Without a logon the creator is an empty string.
    AdsMain->hooks.onNewRecord = [this](plat::ClientDataSet &ds) {
        if (plat::Field *f = ds.findField(QStringLiteral("Creater")))
            f->setValue(plat::Variant(Logon() ? Logon()->UserId : QString()));
        if (plat::Field *f = ds.findField(QStringLiteral("CreateTime")))
            f->setValue(plat::Variant::fromDateTime(QDateTime::currentDateTime()));
        if (plat::Field *f = ds.findField(QStringLiteral("bUse")))
            f->setValue(plat::Variant(true));
    };
}

void TSelectFmBillBaseFm::onShow()
{
    TfmBillBasefm::onShow();
    // The field layout is loaded after the base class's onShow, with an empty name.
    LoadFieldLayout(QString());
}

void TSelectFmBillBaseFm::ReSetUniqueTable()
{
    // With no table name, the unique table is left unchanged.
    if (!FTableName.isEmpty())
        SetsUniqueTable(FTableName);
}

bool TSelectFmBillBaseFm::Query(plat::ClientDataSet *DataSet)
{
    ICommonFunction *cf = CommonFunction();
    // Without common functions this returns false. The query title is the window title followed by
    // "[查询]".
    return cf && cf->QueryData(DataSet, windowTitle() + QStringLiteral("[查询]"), QString());
}

void TSelectFmBillBaseFm::ActOtherExecute()
{
    // Pops the menu at the toolbar's left edge, one pixel below its bottom.
    MenuOther->popup(ToolBar1->mapToGlobal(QPoint(0, ToolBar1->height() + 1)));
}

void TSelectFmBillBaseFm::ActSearchExecute()
{
    TfmBillBasefm::ActSearchExecute();
    Query(AdsMain);
}

void TSelectFmBillBaseFm::ActRefreshExecute()
{
    const StatusShown status(FMainForm, QStringLiteral("正在刷新数据..."));
    // Data is refetched only when AdsMain has a command text. The layout, the unique table and the
    // grids are reset either way.
    if (!AdsMain->commandText().isEmpty())
        FetchData(AdsMain, AdsMain->commandText());
    LoadFieldLayout(QString());
    ReSetUniqueTable();
    setDbgrid(FGrids, FGridTitles);
}

void TSelectFmBillBaseFm::ActExportDataExecute()
{
    TfmBillBasefm::ActExportDataExecute();
    ExportGrid(FActGrid);
}

// The printed report is named by the window title, while the design command below uses objectName.
void TSelectFmBillBaseFm::ActPrintFromFileExecute()
{
    TfmBillBasefm::ActPrintFromFileExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsMain}, windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TSelectFmBillBaseFm::ActReportDesignExecute()
{
    TfmBillBasefm::ActReportDesignExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsMain}, objectName(), windowTitle(), QString(), ReturnVarList());
}

void TSelectFmBillBaseFm::ActNewExecute()
{
    TfmBillBasefm::ActNewExecute();
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在启动编辑界面..."));
    setEditMode(Mode::Insert);
    // The mode becomes Insert even when the data set is closed. The insert itself runs only on an
    // active data set, where the beforeInsert guard judges it against that mode.
    if (AdsMain->isActive())
        plat::guarded([this] { AdsMain->insert(); });
    if (FMainForm)
        FMainForm->ClearStatus();
}

void TSelectFmBillBaseFm::ActEditExecute()
{
    TfmBillBasefm::ActEditExecute();
    // With nothing to edit, the mode is left unchanged and no status is shown.
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        MsginfoBox(QStringLiteral("没有资料可编辑!"));
        return;
    }
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在启动编辑界面..."));
    setEditMode(Mode::Modify);
    plat::guarded([this] { AdsMain->edit(); });
    if (FMainForm)
        FMainForm->ClearStatus();
}

void TSelectFmBillBaseFm::ActDeleteExecute()
{
    // The mode is Modify during the delete, so the beforeDelete guard judges it in that mode. An
    // exception restores the earlier mode.
    const Mode before = editMode();
    setEditMode(Mode::Modify);
    try {
        // Removes the row from the shown list only; nothing goes to the server.
        if (AdsMain->isActive() && !AdsMain->isEmpty()
            && askDeleteCurrent())
            AdsMain->remove();
        // Browse is set even when the user declines or there is no row to remove.
        setEditMode(Mode::Browse);
    } catch (const std::exception &e) {
        setEditMode(before);
        MsgErrBox(QStringLiteral("删除记录出错\r") + QString::fromUtf8(e.what()));
    }
}

void TSelectFmBillBaseFm::ActExitExecute()
{
    // Leaving by this action means choosing the current row.
    setModalResult(plat::mrOk);
    // Outside a modal show, the window is closed directly.
    if (!isShownModally())
        close();
}
