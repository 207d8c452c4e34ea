// List window, record edit window and the edit-mode protocol.
#include "BillBaseFm.h"
#include "MenuButton.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "RefusedInput.h"
#include "Dialogs.h"
#include "ServerCalls.h"

#include "interfaces/MainIntf.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using keskar::DataOp;
using keskar::Mode;

static_assert(int(Mode::Modify) == EmModify && int(Mode::Insert) == EmInsert && int(Mode::Post) == EmPost
              && int(Mode::Browse) == EmBrowse);

TfmBillBasefm::TfmBillBasefm(QWidget *parent)
    : TBaseFm(parent)
{
    ActOther->setToolTip(QStringLiteral("扩展功能"));
}

// ---- list window ----------------------------------------------------------------------

namespace {

// The list statement without its closing "order by", for narrowing to one row.
QString withoutOrder(const QString &sql)
{
    static const QRegularExpression order(QStringLiteral("\\border\\s+by\\b[^()']*$"), QRegularExpression::CaseInsensitiveOption);
    QString s = sql.trimmed();
    s.remove(order);
    return s;
}

} // namespace

TFmBillBaseFmEx::TFmBillBaseFmEx(QWidget *parent)
    : TfmBillBasefm(parent)
{
    resize(697, 480);
    // After the editor of New or Edit is closed, the row shows as the server saved it.
    ActNew->setHandler([this] {
        ActNewExecute();
        rereadCurrentRow();
    });
    ActEdit->setHandler([this] {
        ActEditExecute();
        rereadCurrentRow();
    });
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ToolBar1 = new QToolBar(QStringLiteral("工具条"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addAction(ActOther);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActNew);
    ToolBar1->addAction(ActEdit);
    ToolBar1->addAction(ActDelete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActSearch);
    MenuPrint = new QMenu(this);
    MenuPrint->addAction(ActPrintFromFile);
    MenuPrint->addAction(ActReportDesign);
    keskar::addMenuButton(ToolBar1, ActPrintFromFile, MenuPrint);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActExit);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actActHelp);
    lay->addWidget(ToolBar1);
    LabDisp = new QLabel(this);
    LabDisp->setObjectName(QStringLiteral("LabDisp"));
    LabDisp->setFixedHeight(30);
    {
        QFont f(QStringLiteral("宋体"));
        f.setPixelSize(14);
        LabDisp->setFont(f);
        QPalette p = LabDisp->palette();
        p.setColor(QPalette::WindowText, QColor(0, 128, 128));
        LabDisp->setPalette(p);
    }
    lay->addWidget(LabDisp);
    BodyLayout = new QVBoxLayout;
    lay->addLayout(BodyLayout, 1);
    MenuOther = new QMenu(this);
    MenuOther->addAction(ActRefresh);
    MenuOther->addAction(ActExportData);
    MenuOther->addAction(ActLayout);

    ActReportDesign->setToolTip(QStringLiteral("报表设计"));
    ActPrintFromFile->setToolTip(QStringLiteral("P.打印报表\rD.设计报表"));
    ActExit->setToolTip(QStringLiteral("退出"));
    ActNew->setToolTip(QStringLiteral("新增"));
    ActEdit->setToolTip(QStringLiteral("修改"));
    ActDelete->setToolTip(QStringLiteral("删除"));
    ActExportData->setToolTip(QStringLiteral("数据导出"));
    ActRefresh->setToolTip(QStringLiteral("刷新"));
    ActRefresh->setVisible(false);
    ActLayout->setToolTip(QStringLiteral("字段排列"));
    ActSearch->setToolTip(QStringLiteral("查询数据"));
    ActViewDetail->setToolTip(QStringLiteral("显示详细资料"));

    AdsMain = new plat::ClientDataSet(this);
    AdsMain->setObjectName(QStringLiteral("AdsMain"));
    AdsMain->hooks.beforeInsert = [this](plat::ClientDataSet &) { AdsMainBeforeInsert(); };
    AdsMain->hooks.beforeEdit = [this](plat::ClientDataSet &) { AdsMainBeforeEdit(); };
    AdsMain->hooks.beforePost = [this](plat::ClientDataSet &) { AdsMainBeforePost(); };
    AdsMain->hooks.beforeDelete = [this](plat::ClientDataSet &) { AdsMainBeforeDelete(); };
    AdsMain->hooks.onNewRecord = [this](plat::ClientDataSet &) { AdsMainNewRecord(); };
    // Closing asks about lines typed into the window's grids (onCloseQuery).
    setProperty("closeAsksAboutLines", true);
}

bool TFmBillBaseFmEx::QueryInterface(const IID &iid, void **out)
{
    return QueryInterfaces<IViewDetailBill>(this, iid, out);
}

Mode TfmBillBasefm::editMode() const
{
    return FMainForm ? Mode(FMainForm->GetEditMode()) : Mode::Browse;
}

void TfmBillBasefm::setEditMode(Mode m)
{
    if (FMainForm)
        FMainForm->SetEditMode(TEditModes(int(m)));
}

void TFmBillBaseFmEx::AdsMainBeforeInsert()
{
    if (!keskar::listAllows(DataOp::Insert, editMode(), focusInGrid(), ActEdit->isEnabled()))
        plat::abortSilently();
}

void TFmBillBaseFmEx::AdsMainBeforeEdit()
{
    if (!keskar::listAllows(DataOp::Edit, editMode(), focusInGrid(), ActEdit->isEnabled()))
        plat::abortSilently();
}

void TFmBillBaseFmEx::AdsMainBeforePost()
{
    if (!keskar::listAllows(DataOp::Post, editMode(), focusInGrid(), ActEdit->isEnabled()))
        plat::abortSilently();
}

void TFmBillBaseFmEx::AdsMainBeforeDelete()
{
    if (!keskar::listAllows(DataOp::Delete, editMode(), focusInGrid(), ActEdit->isEnabled()))
        plat::abortSilently();
}

void TFmBillBaseFmEx::AdsMainNewRecord()
{
    if (plat::Field *f = AdsMain->findField(QStringLiteral("Creater")))
        f->setValue(plat::Variant(Logon() ? Logon()->UserId : QString()));
    if (plat::Field *f = AdsMain->findField(QStringLiteral("CreateTime")))
        f->setValue(plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    if (plat::Field *f = AdsMain->findField(QStringLiteral("bUse")))
        f->setValue(plat::Variant(true));
}

void TFmBillBaseFmEx::onShow()
{
    TfmBillBasefm::onShow();
    FConfirmDelete = true;
    LabDisp->setText(windowTitle());
    LoadFieldLayout(QString());
    if (FPickMode)
        setActionVisable();
}

void TFmBillBaseFmEx::setActionVisable()
{
    ActExit->setText(QStringLiteral("&G选择"));
    for (QAction *a : {static_cast<QAction *>(ActNew), static_cast<QAction *>(ActEdit),
                       static_cast<QAction *>(ActDelete), static_cast<QAction *>(ActPrintFromFile),
                       static_cast<QAction *>(ActSearch)})
        a->setVisible(false);
    ActSearch->setEnabled(true);
    ActExportData->setEnabled(true);
    ActLayout->setEnabled(true);
}

void TFmBillBaseFmEx::ReSetUniqueTable()
{
    if (!FUniqueTable.isEmpty())
        SetsUniqueTable(FUniqueTable);
}

bool TFmBillBaseFmEx::Query(plat::ClientDataSet *DataSet)
{
    ICommonFunction *cf = CommonFunction();
    return cf && cf->QueryData(DataSet, windowTitle() + QStringLiteral("[查询]"), FBaseSql);
}

void TFmBillBaseFmEx::onNoitifyEx()
{
    if (!FMainForm)
        return;
    FMainForm->SetAllowedModes({});
    TArrayModes modes;
    for (Mode m : keskar::allowedModes(ActEdit->isEnabled(), ActNew->isEnabled()))
        modes << TEditModes(int(m));
    FMainForm->SetAllowedModes(modes);
}

void TFmBillBaseFmEx::ViewDetailData(const QString &, const QString &KeyFields, const QString &KeyValue,
                                     const QString &)
{
    if (KeyFields.isEmpty())
        return;
    FetchData(AdsMain, AdsMain->commandText());
    if (AdsMain->isActive())
        AdsMain->locate(KeyFields, plat::Variant(KeyValue));
}

bool TFmBillBaseFmEx::rereadCurrentRow()
{
    if (!AdsMain || !AdsMain->isActive() || AdsMain->isEmpty() || AdsMain->state() != plat::DataSetState::Browse
        || AdsMain->changeCount() != 0 || FKeyField.isEmpty() || FKeyField.contains(QLatin1Char(';')))
        return false;
    const QString sql = withoutOrder(AdsMain->commandText());
    const plat::Field *key = AdsMain->findField(FKeyField);
    plat::ServerConnection *conn = FMainForm ? FMainForm->GetConnection() : nullptr;
    if (sql.isEmpty() || !key || key->isNull() || !conn)
        return false;
    QString value = key->asString();
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    // Quietly: a list statement that cannot be narrowed leaves the row as it is.
    plat::ClientDataSet row;
    try {
        const QString narrowed = QStringLiteral("select * from (%1) zt_saved where zt_saved.%2='%3'").arg(sql, FKeyField, value);
        if (!plat::ServerCalls::readInParts(*conn, narrowed, row) || row.isEmpty())
            return false;
    } catch (const std::exception &) {
        return false;
    }
    return AdsMain->refreshRecord(row);
}

void TFmBillBaseFmEx::onActivate()
{
    TfmBillBasefm::onActivate();
    if (!FRereadOnActivate || !AdsMain || !AdsMain->isActive() || AdsMain->state() != plat::DataSetState::Browse
        || AdsMain->changeCount() != 0)
        return;
    const QString keep = !AdsMain->isEmpty() && !FKeyField.isEmpty() ? AdsMain->fieldByName(FKeyField).asString() : QString();
    ActRefreshExecute();
    if (!keep.isEmpty() && AdsMain->isActive())
        AdsMain->locate(FKeyField, plat::Variant(keep));
}

void TFmBillBaseFmEx::ActNewExecute()
{
    TfmBillBasefm::ActNewExecute();
    // The modes are this window's own: an editor it opened before cleared them when it was
    // left, and the next one must see them whole.
    onNoitifyEx();
    const StatusShown status(FMainForm, QStringLiteral("正在启动编辑界面..."));
    setEditMode(Mode::Insert);
    if (AdsMain->isActive())
        AdsMain->insert();
    keysToRecord();
}

void TFmBillBaseFmEx::keysToRecord()
{
    // A record the window changes in place (no editor of its own, or one still editing it once
    // the command is done) has the keys in its grid's row, at its first cell that takes typing;
    // a record changed in an editor that closed has nothing more to take.
    QWidget *part = this;
    for (plat::DataGrid *grid : findChildren<plat::DataGrid *>())
        if (grid->dataSet() == AdsMain && grid->isVisible()) {
            part = grid;
            break;
        }
    plat::keysToFirstBoxOnceDone(part, [this] {
        return (editMode() == Mode::Insert || editMode() == Mode::Modify) && AdsMain->state() != plat::DataSetState::Browse;
    });
}

void TFmBillBaseFmEx::ActEditExecute()
{
    TfmBillBasefm::ActEditExecute();
    onNoitifyEx();
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        MsginfoBox(QStringLiteral("没有资料可编辑!"));
        plat::abortSilently();
    }
    const StatusShown status(FMainForm, QStringLiteral("正在启动编辑界面..."));
    setEditMode(Mode::Modify);
    AdsMain->edit();
    keysToRecord();
}

void TFmBillBaseFmEx::ActDeleteExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        MsginfoBox(QStringLiteral("没有资料!!"));
        plat::abortSilently();
    }
    const Mode before = editMode();
    try {
        if (FConfirmDelete && !askDeleteCurrent()) {
            setEditMode(Mode::Browse);
            setEditMode(before);
            return;
        }
        const QString logText = QStringLiteral("模块名：[") + windowTitle() + QStringLiteral("]删除单据");
        setEditMode(Mode::Modify);
        const plat::Bookmark where = AdsMain->bookmark();
        AdsMain->remove();
        QString err;
        bool ok = false;
        try {
            FMainForm->UpdateDataEx(AdsMain, FUniqueTable, err, ok, FKeyField, true);
        } catch (...) {
            // A refused delete must not stay pending: the row comes back and is never sent
            // again, while the other pending changes of the list stay to be saved.
            AdsMain->restoreDeleted(where);
            throw;
        }
        if (ok) {
            try {
                WriteLog(logText, 4);
            } catch (...) {
            }
        } else {
            AdsMain->restoreDeleted(where);
        }
    } catch (const plat::Abort &) {
        setEditMode(Mode::Browse);
        setEditMode(before);
        throw;
    } catch (const std::exception &e) {
        MsgErrBox(QStringLiteral("删除记录出错\r") + QString::fromUtf8(e.what()));
    }
    setEditMode(Mode::Browse);
    setEditMode(before);
}

void TFmBillBaseFmEx::ActRefreshExecute()
{
    if (!AdsMain->isActive())
        return;
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在刷新数据..."));
    const plat::Bookmark b = AdsMain->bookmark();
    if (b.isValid()) {
        ReSetUniqueTable();
        setDbgrid(FGrids, FGridTitles);
        LoadFieldLayout(QString());
        if (AdsMain->bookmarkValid(b) && !AdsMain->isEmpty())
            AdsMain->gotoBookmark(b);
    }
    if (FMainForm)
        FMainForm->ClearStatus();
}

void TFmBillBaseFmEx::ActSearchExecute()
{
    if (!ActSearch->FModuleFile.isEmpty())
        TfmBillBasefm::ActSearchExecute();
    else
        WriteLog(QStringLiteral("模块名：[") + windowTitle() + QStringLiteral("]查询数据"), 10);
}

void TFmBillBaseFmEx::ActExportDataExecute()
{
    TfmBillBasefm::ActExportDataExecute();
    ActExportExecute();
}

void TFmBillBaseFmEx::ActExportExecute()
{
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData({AdsMain}, {windowTitle()});
}

void TFmBillBaseFmEx::ActPrintFromFileExecute()
{
    TfmBillBasefm::ActPrintFromFileExecute();
    ControlsDisabled off(AdsMain);
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsMain}, windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TFmBillBaseFmEx::ActReportDesignExecute()
{
    TfmBillBasefm::ActReportDesignExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsMain}, objectName(), windowTitle(), QString(), ReturnVarList());
}

bool TFmBillBaseFmEx::onCloseQuery()
{
    if (!TfmBillBasefm::onCloseQuery())
        return false;
    // A value a box or cell refused is typed work not saved, as a changed line is.
    bool pending = closingOverRefusedText();
    for (const plat::DataGrid *g : findChildren<plat::DataGrid *>()) {
        const plat::ClientDataSet *ds = g->dataSet();
        pending = pending
                  || (!FCloseStoresLines && ds && ds->isActive() && !g->isReadOnly()
                      && ((ds->state() != plat::DataSetState::Browse && ds->modified()) || ds->changeCount() > 0));
    }
    return !pending || MsgYesnoBox(QStringLiteral("正在编辑资料中,是否要退出?")) == plat::IdYes;
}

void TFmBillBaseFmEx::ActExitExecute()
{
    if (dialogMode())
        setModalResult(plat::mrOk);
    else
        close();
}

bool TFmBillBaseFmEx::deleteCurrentThroughServer(const std::function<QString()> &statement, bool ask)
{
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        MsginfoBox(QStringLiteral("没有资料!!"));
        plat::abortSilently();
    }
    if (ask && !askDeleteCurrent())
        return false;
    QString err;
    if (!ExecMySql(statement(), err, true)) {
        MsgErrBox(QStringLiteral("删除记录出错\r") + err);
        return false;
    }
    WriteLog(QStringLiteral("模块名：[") + windowTitle() + QStringLiteral("]删除单据"), 4);
    const keskar::Mode before = editMode();
    setEditMode(keskar::Mode::Modify);
    AdsMain->remove();
    AdsMain->mergeChangeLog();
    setEditMode(before);
    return true;
}

void TFmBillBaseFmEx::ActOtherExecute()
{
    MenuOther->popup(ToolBar1->mapToGlobal(QPoint(0, ToolBar1->height() + 1)));
}

// ---- record edit window --------------------------------------------------------------------

TFmBillBaseEd::TFmBillBaseEd(QWidget *parent)
    : TfmBillBasefm(parent)
{
    // Not an MDI child: the shell shows it modally.
    setProperty("formStyle", QStringLiteral("normal"));
    resize(504, 396);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto mk = [this](const QString &text, const QString &hint, void (TFmBillBaseEd::*fn)()) {
        return addWindowAction(text, hint, [this, fn] { (this->*fn)(); });
    };
    ActPre = mk(QStringLiteral("&U上条"), QString(), &TFmBillBaseEd::ActPreExecute);
    ActNext = mk(QStringLiteral("&N下条"), QString(), &TFmBillBaseEd::ActNextExecute);
    ActOk = mk(QStringLiteral("&O确定"), QStringLiteral("保存记录并退出"), &TFmBillBaseEd::ActOkExecute);
    ActCancel = mk(QStringLiteral("&C取消"), QString(), &TFmBillBaseEd::ActCancelExecute);
    ActSaveAndInsert = mk(QStringLiteral("&S新增"), QStringLiteral("保存记录并新增一条记录"),
                          &TFmBillBaseEd::ActSaveAndInsertExecute);
    for (QAction *a : {static_cast<QAction *>(ActOk), static_cast<QAction *>(ActPre), static_cast<QAction *>(ActNext),
                       static_cast<QAction *>(ActCancel), static_cast<QAction *>(ActExit),
                       static_cast<QAction *>(ActSaveAndInsert)})
        RzToolbar1->addAction(a);
    lay->addWidget(RzToolbar1);
    BodyLayout = new QVBoxLayout;
    lay->addLayout(BodyLayout, 1);
    RzStatusEd = new QStatusBar(this);
    RzStatusPanel = new QLabel(RzStatusEd);
    RzStatusPanel->setMinimumWidth(138);
    RzStatusPane1 = new QLabel(QStringLiteral("提示：按Shift+Enter回跳,按Enter跳下一编辑框"), RzStatusEd);
    RzStatusPane1->setMinimumWidth(292);
    RzStatusPane1->hide();
    RzStatusEd->addWidget(RzStatusPanel);
    RzStatusEd->addWidget(RzStatusPane1);
    lay->addWidget(RzStatusEd);
    // Esc leaves the editor as its close button does: pending work is asked about first
    // (never the cancel command, which would drop it without a word).
    setProperty("escapeCommand", QVariant::fromValue<QObject *>(ActExit));
    // Closing asks about the record; a line typed into a grid of the editor is the
    // editor's to save or drop, and so is a value a box refused (TBaseFm).
    setProperty("closeAsksAboutLines", true);
    // 取消 drops what is typed, refused or not, after its question, and X退出 (Esc with it) is
    // a close (TBaseFm), which hands over what it can and asks: neither stops on a value first.
    plat::setCommitsTyping(ActCancel, false);
}

void TFmBillBaseEd::setDataSet(plat::ClientDataSet *ds)
{
    if (m_stateConn)
        disconnect(m_stateConn);
    m_ds = ds;
    if (ds)
        m_stateConn = connect(ds, &plat::ClientDataSet::stateChanged, this, [this] { DisplayState(); });
}

bool TFmBillBaseEd::CanEdit() const
{
    return FMainForm && FMainForm->GetAllowedModes().contains(EmModify);
}

bool TFmBillBaseEd::CanInsert() const
{
    return FMainForm && FMainForm->GetAllowedModes().contains(EmInsert);
}

static keskar::DsState dsState(const plat::ClientDataSet *ds)
{
    if (!ds || !ds->isActive())
        return keskar::DsState::Inactive;
    switch (ds->state()) {
    case plat::DataSetState::Edit: return keskar::DsState::Edit;
    case plat::DataSetState::Insert: return keskar::DsState::Insert;
    case plat::DataSetState::Inactive: return keskar::DsState::Inactive;
    default: return keskar::DsState::Browse;
    }
}

static bool changing(const plat::ClientDataSet *ds)
{
    return ds && ds->isActive()
           && (ds->state() == plat::DataSetState::Edit || ds->state() == plat::DataSetState::Insert);
}

bool TFmBillBaseEd::refusedRecordPending() const
{
    return m_saveRefused && m_ds && m_ds->isActive() && !changing(m_ds) && !m_ds->isEmpty()
           && m_ds->updateStatus() != plat::UpdateStatus::Unmodified;
}

void TFmBillBaseEd::DisplayState()
{
    keskar::EditorInput in;
    in.state = dsState(m_ds);
    if (in.state == keskar::DsState::Inactive)
        return;
    if (refusedRecordPending())
        in.state = m_ds->updateStatus() == plat::UpdateStatus::Inserted ? keskar::DsState::Insert
                                                                          : keskar::DsState::Edit;
    in.bof = m_ds->bof();
    in.eof = m_ds->eof();
    in.recNo = m_ds->recNo();
    in.recordCount = m_ds->recordCount();
    in.canEdit = CanEdit();
    in.canInsert = CanInsert();
    in.saveInsertTag = saveAndInsertTag;
    in.saveOnly = saveOnly;
    const keskar::EditorView v = keskar::editorView(in);
    FEdState = v.edState;
    QPalette p = RzStatusPanel->palette();
    p.setColor(QPalette::WindowText, v.stateRed ? Qt::red : Qt::black);
    RzStatusPanel->setPalette(p);
    RzStatusPanel->setText(v.panelText);
    // A record whose save was refused stays pending after the post: Cancel drops it.
    const bool refusedPending = !m_ds->isEmpty() && m_ds->updateStatus() != plat::UpdateStatus::Unmodified;
    ActCancel->setEnabled(v.cancelEnabled || refusedPending);
    ActOk->setText(v.okCaption);
    ActOk->setToolTip(v.okHint);
    ActSaveAndInsert->setText(v.saveInsertCaption);
    ActSaveAndInsert->setToolTip(v.saveInsertHint);
    saveAndInsertTag = v.saveInsertTag;
    // Disabled, never hidden: a button appearing or vanishing would move the others.
    ActSaveAndInsert->setVisible(true);
    ActSaveAndInsert->setEnabled(v.saveInsertEnabled);
    ActPre->setEnabled(v.preEnabled);
    ActNext->setEnabled(v.nextEnabled);
    ActCancel->setToolTip(v.cancelHint);
    ActExit->setToolTip(v.exitHint);
    typingRuleChanged();
}

void TFmBillBaseEd::onShow()
{
    TfmBillBasefm::onShow();
    DisplayInfo();
    keepButtonPlaces();
    DisplayState();
}

void TFmBillBaseEd::keepButtonPlaces()
{
    // The captions each button takes: those of browsing and those of changing a record.
    keskar::EditorInput browsing;
    browsing.saveOnly = saveOnly;
    browsing.canInsert = true;
    keskar::EditorInput changing = browsing;
    changing.state = keskar::DsState::Edit;
    const keskar::EditorView a = keskar::editorView(browsing), b = keskar::editorView(changing);
    const QList<QPair<QAction *, QStringList>> captions{
        {ActOk, {a.okCaption, b.okCaption, ActOk->text()}},
        {ActSaveAndInsert, {a.saveInsertCaption, b.saveInsertCaption, ActSaveAndInsert->text()}}};
    for (const auto &[action, texts] : captions) {
        auto *button = qobject_cast<QToolButton *>(RzToolbar1->widgetForAction(action));
        if (!button)
            continue;
        const QString shown = button->text();
        int width = 0;
        for (const QString &caption : texts) {
            button->setText(QAction(caption).iconText()); // as the button shows it: no "&"
            width = std::max(width, button->sizeHint().width());
        }
        button->setText(shown);
        button->setMinimumWidth(width);
    }
}

bool TFmBillBaseEd::recordChanged()
{
    return m_ds && m_ds->isActive()
           && ((changing(m_ds) && m_ds->modified()) || plat::editorsPending(this) || refusedRecordPending());
}

bool TFmBillBaseEd::CheckUnique(QString &)
{
    return false;
}

bool TFmBillBaseEd::DoSave(QString &Err)
{
    bool ok = false;
    FMainForm->UpdateDataEx(m_ds, FTableName, Err, ok, FKeyField, false);
    return ok;
}

bool TFmBillBaseEd::UpdateAndSave(QString &Err)
{
    if (!changing(m_ds) && !refusedRecordPending())
        return true;
    // Let the control being typed in hand its text to the field; a typed value the field
    // refused has been named to the user already and stops the save.
    if (!plat::commitEditors(this))
        return false;
    const TEditModes before = FMainForm->GetEditMode();
    // A required field left empty is refused by the one refusal step (its information box, the
    // keys in its box): said there, so Err stays empty.
    if (refuseRequiredLeftEmpty(*m_ds, RefusalBox::Notice))
        return false;
    if (CheckUnique(Err))
        return false;
    FMainForm->SetEditMode(EmPost);
    bool ok = false;
    try {
        ok = DoSave(Err);
    } catch (...) {
        FMainForm->SetEditMode(before);
        m_saveRefused = true;
        throw;
    }
    FMainForm->SetEditMode(ok ? EmBrowse : before);
    m_saveRefused = !ok;
    // Refused for a code that exists: the code is what to mend.
    if (!ok)
        keysToKeyThatExists(*m_ds, FTableName, FKeyField, Err);
    return ok;
}

void TFmBillBaseEd::ActOkExecute()
{
    const bool editing = m_ds && m_ds->isActive() && m_ds->state() == plat::DataSetState::Edit;
    const plat::Bookmark b = editing ? m_ds->bookmark() : plat::Bookmark();
    QString err;
    if (UpdateAndSave(err)) {
        setModalResult(plat::mrOk);
        if (b.isValid() && m_ds && m_ds->bookmarkValid(b))
            m_ds->gotoBookmark(b);
    } else {
        if (!err.isEmpty())
            MsginfoBox(err);
        DisplayState();
    }
}

void TFmBillBaseEd::ActSaveAndInsertExecute()
{
    if (saveAndInsertTag == 100) {
        QString err;
        if (!UpdateAndSave(err)) {
            // A refusal that explained itself (a check's own message) leaves no text here.
            if (!err.isEmpty())
                MsginfoBox(err);
            DisplayState(); // still to be saved: "S保存" stays for the next try
            plat::abortSilently();
        }
        DisplayState();
    } else if (saveAndInsertTag == 200 && ActSaveAndInsert->text().contains(QStringLiteral("新增"))) {
        SetEditFocus();
        FMainForm->SetEditMode(EmInsert);
        m_ds->insert();
    }
}

void TFmBillBaseEd::ActPreExecute()
{
    if (m_ds && m_ds->isActive() && !m_ds->bof()) {
        m_ds->prior();
        DisplayState();
    }
    DisplayInfo();
}

void TFmBillBaseEd::ActNextExecute()
{
    if (m_ds && m_ds->isActive() && !m_ds->eof()) {
        m_ds->next();
        DisplayState();
    }
    DisplayInfo();
}

void TFmBillBaseEd::dropPendingRecord()
{
    const bool refused = m_saveRefused;
    m_saveRefused = false;
    if (!m_ds || !m_ds->isActive())
        return;
    if (changing(m_ds))
        m_ds->cancel();
    // A save the server refused leaves the posted record pending; it must not be sent with
    // a later save of another record. Changes the record held before this window took it
    // (a value typed into a grid and posted) are not this window's to drop.
    if (refused && !m_ds->isEmpty() && m_ds->updateStatus() != plat::UpdateStatus::Unmodified)
        m_ds->revertRecord();
}

void TFmBillBaseEd::ActCancelExecute()
{
    if (cancelAsks && recordChanged() && MsgYesnoBox(QStringLiteral("正在编辑中,确定取消吗?")) != plat::IdYes)
        return;
    plat::dropEditors(this);
    dropPendingRecord();
    DisplayState();
    DisplayInfo(); // the record shown again is painted whole, as after a move to it
}

QList<plat::ClientDataSet *> TFmBillBaseEd::pendingLineSets() const
{
    QList<plat::ClientDataSet *> sets;
    for (const plat::DataGrid *g : findChildren<plat::DataGrid *>()) {
        plat::ClientDataSet *ds = g->dataSet();
        if (ds && ds != m_ds && ds->isActive() && !g->isReadOnly() && !sets.contains(ds)
            && ((changing(ds) && ds->modified()) || ds->changeCount() > 0))
            sets << ds;
    }
    return sets;
}

bool TFmBillBaseEd::turnsToModify(const plat::ClientDataSet *ds) const
{
    return ds != m_ds && m_ds && m_ds->isActive() && !m_ds->isEmpty() && !changing(m_ds);
}

bool TFmBillBaseEd::beginsChange(plat::ClientDataSet *ds)
{
    if (!turnsToModify(ds))
        return true;
    if (!CanEdit())
        return false;
    // As the list's 修改 does: the mode first, then the record (its guard reads the mode).
    const TEditModes before = FMainForm->GetEditMode();
    FMainForm->SetEditMode(EmModify);
    if (!plat::guarded([this] { m_ds->edit(); }) || !changing(m_ds)) {
        FMainForm->SetEditMode(before);
        return false;
    }
    return true;
}

bool TFmBillBaseEd::takesTyping(const plat::ClientDataSet *ds) const
{
    return !turnsToModify(ds) || CanEdit();
}

bool TFmBillBaseEd::onCloseQuery()
{
    if (!m_ds || !m_ds->isActive())
        return true;
    // A record opened for editing and left as it was closes without a question; a line typed
    // into the record's lines is a change of the record.
    const QList<plat::ClientDataSet *> lines = pendingLineSets();
    const bool changed = m_ds->modified() || plat::editorsPending(this) || !lines.isEmpty() || closingOverRefusedText();
    const bool refused = refusedRecordPending();
    bool leave = true;
    if ((m_ds->state() == plat::DataSetState::Edit && changed)
        || (refused && m_ds->updateStatus() != plat::UpdateStatus::Inserted))
        leave = MsgYesnoBox(QStringLiteral("正在修改记录，你要退出吗？")) == plat::IdYes;
    else if (m_ds->state() == plat::DataSetState::Insert || refused)
        leave = MsgYesnoBox(QStringLiteral("正在新增记录，你要退出吗？")) == plat::IdYes;
    else
        return true;
    // Yes leaves, and what was not saved goes: the lines as well as the record.
    if (leave)
        for (plat::ClientDataSet *ds : lines) {
            if (changing(ds))
                ds->cancel();
            ds->cancelUpdates();
        }
    return leave;
}

void TFmBillBaseEd::onClose(plat::CloseAction &action)
{
    ActCancel->setToolTip(QStringLiteral("退出"));
    dropPendingRecord();
    TfmBillBasefm::onClose(action);
    // Whatever road leaves the editor (X退出, Esc, the title bar, O确定), the list behind it is
    // back in 浏览 and keeps none of the editor's modes (it publishes its own again): a 修改
    // left behind would let the list's grid take typing without 修改 pressed.
    if (action != plat::CloseAction::None && FMainForm) {
        FMainForm->SetEditMode(EmBrowse);
        FMainForm->SetAllowedModes({});
    }
}

void TFmBillBaseEd::ActExitExecute()
{
    // A close the user declined ("否" to the question) leaves the editor as it was, with the
    // modes its actions follow: "&S保存" stays for the next try.
    close();
}

bool TFmBillBaseEd::onKeyDown(QKeyEvent *event)
{
    QWidget *f = QApplication::focusWidget();
    const bool editor = f && f != this && !qobject_cast<QAbstractItemView *>(f) && f->focusPolicy() != Qt::NoFocus;
    RzStatusPane1->setText(editor ? QStringLiteral("提示：按Shift+Enter回跳,按Enter跳下一编辑框 ")
                                  : QStringLiteral("Quorvel软件有限公司"));
    return TfmBillBasefm::onKeyDown(event);
}

void TFmBillBaseEd::SetEditFocus()
{
    if (QWidget *f = focusWidget()) {
        f->setFocus();
        return;
    }
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->isEnabled()) {
            w->setFocus();
            return;
        }
    }
}

void TFmBillBaseEd::DoEdit()
{
    if (m_ds && m_ds->isActive() && m_ds->state() == plat::DataSetState::Browse)
        m_ds->edit();
}
