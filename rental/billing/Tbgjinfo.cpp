/*
 * Keeps the fittings price list (table Tbgjinfo, key tbno) in a grid where rows are typed
 * directly. The constructor adds the grid and the save and drop-row actions, and ties their
 * enabling to the data set's state. onCreate sets the table and key, loads the rows sorted by
 * tbno, and makes each row's Amount follow its price and Qty. SaveRows posts the row being typed
 * and sends the changes through the main form, then reads the list again.
 */
#include "Tbgjinfo.h"
#include "GridTotals.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "RefusedInput.h"

#include "platform/core/Rounding.h"

#include <QToolBar>
#include <QVBoxLayout>

TFmTbgjinfo::TFmTbgjinfo(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmTbgjinfo"));
    setWindowTitle(QStringLiteral("砼泵管件"));
    DbgTbgj = new plat::DataGrid(this);
    DbgTbgj->setObjectName(QStringLiteral("DbgTbgj"));
    BodyLayout->addWidget(DbgTbgj);
    ActSave = addWindowAction(QStringLiteral("&S存盘"), QStringLiteral("保存修改"), [this] { SaveRows(); });
    ActCancelRow = addWindowAction(QStringLiteral("&R放弃"), QStringLiteral("放弃正在编辑的行"), [this] {
        plat::dropEditors(this);
        if (AdsMain->state() != plat::DataSetState::Browse)
            AdsMain->cancel();
    });
    plat::setCommitsTyping(ActCancelRow, false); // it drops what is typed, refused or not
    ActSave->setObjectName(QStringLiteral("ActSave"));
    ActCancelRow->setObjectName(QStringLiteral("ActCancelRow"));
    ToolBar1->insertAction(ActExit, ActSave);
    ToolBar1->insertAction(ActExit, ActCancelRow);
    connect(AdsMain, &plat::ClientDataSet::stateChanged, this, [this] { updateSaveActions(); });
}

void TFmTbgjinfo::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FTableName = QStringLiteral("Tbgjinfo");
    FKeyField = QStringLiteral("tbno");
    // Either field changing recomputes Amount, rounded half away from zero to two places; e.g.
    // price 0.333 with Qty 3 gives 0.999, stored as 1.00.
    AdsMain->onFieldChange(QStringLiteral("price;Qty"), [this](plat::Field &) {
        const double amount = AdsMain->fieldByName(QStringLiteral("price")).asFloat() * AdsMain->fieldByName(QStringLiteral("Qty")).asFloat();
        AdsMain->fieldByName(QStringLiteral("Amount")).setValue(plat::Variant(plat::roundHalfAway(amount, 2)));
    });
    FetchData(AdsMain, QStringLiteral("select * from Tbgjinfo order by tbno "));
    DbgTbgj->setDataSet(AdsMain);
    setDbgrid({DbgTbgj}, {QStringLiteral("砼泵管件")});
    keskar::setTotals(DbgTbgj, {QStringLiteral("tbno"), {QStringLiteral("tbname")}, {QStringLiteral("Amount")}});
    // A tbno column is made read-only only when the grid shows one; a negative index means it is
    // not there.
    const int tbno = DbgTbgj->columnOfField(QStringLiteral("tbno"));
    if (tbno >= 0)
        DbgTbgj->setColumnReadOnly(tbno, true);
    updateSaveActions();
}

void TFmTbgjinfo::onShow()
{
    TFmBillBaseFmEx::onShow();
    loadCaptions({QStringLiteral("Tbgjinfo")}, {AdsMain}, ChineseCaptions);
    LoadFieldLayout(QString());
}

void TFmTbgjinfo::updateSaveActions()
{
    // Save stays enabled while posted rows are still unsent, not only while a row is open;
    // dropping applies only to the open row.
    const bool editing = AdsMain->isActive() && AdsMain->state() != plat::DataSetState::Browse;
    ActSave->setEnabled(editing || AdsMain->changeCount() > 0);
    ActCancelRow->setEnabled(editing);
}

bool TFmTbgjinfo::SaveRows()
{
    // The open row is posted first so its typing counts among the changes; with no changes, or no
    // main form, there is nothing to send and this counts as success.
    if (AdsMain->state() != plat::DataSetState::Browse)
        AdsMain->post();
    if (AdsMain->changeCount() == 0 || !FMainForm)
        return true;
    QString err;
    bool ok = false;
    FMainForm->UpdateDataEx(AdsMain, FTableName, err, ok, FKeyField, false);
    if (!ok) {
        // A failure with no text shows nothing but still returns false.
        if (!err.isEmpty())
            MsgErrBox(err);
        return false;
    }
    // The rows are read again after a save so the grid shows them as stored, sorted by tbno.
    FetchData(AdsMain, QStringLiteral("select * from Tbgjinfo order by tbno "));
    updateSaveActions();
    return true;
}

void TFmTbgjinfo::ActNewExecute()
{
    if (AdsMain->isActive())
        AdsMain->append(); // the grid gives the keys to the new line's first cell
}

void TFmTbgjinfo::ActEditExecute()
{
    // Editing needs a current row; the grid takes focus either way.
    if (AdsMain->isActive() && !AdsMain->isEmpty())
        AdsMain->edit();
    DbgTbgj->setFocus();
}
