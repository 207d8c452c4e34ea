// Master-detail bill window.
#include "MdBillBaseFm.h"
#include "WindowRules.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"
#include "RefusedInput.h"
#include "Dialogs.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using keskar::DataOp;
using keskar::Mode;

namespace {
// Sets a flag for the duration of a scope.
struct FlagScope
{
    bool &flag;
    explicit FlagScope(bool &f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};
} // namespace

TMdFmBaseBill::TMdFmBaseBill(QWidget *parent)
    : TfmBillBasefm(parent)
{
    setWindowTitle(QStringLiteral("主从表单据基类"));
    resize(786, 572);
    // Header and lines are saved together by 保存: closing asks about both at once
    // (onCloseQuery), and a line is not posted on its own.
    // (A value a box or cell refused: a close says why once, then asks; TBaseFm.)
    setProperty("closeAsksAboutLines", true);
    auto mk = [this](const QString &text, const QString &hint, void (TMdFmBaseBill::*fn)()) {
        return addWindowAction(text, hint, [this, fn] { (this->*fn)(); });
    };
    ActNew->setText(QStringLiteral("&A新增"));
    ActNew->setToolTip(QStringLiteral("新增单据"));
    ActEdit->setToolTip(QStringLiteral("修改单据"));
    ActDelete->setToolTip(QStringLiteral("删除单据"));
    ActSearch->setToolTip(QStringLiteral("查找单据"));
    ActExportData->setToolTip(QStringLiteral("导出当前数据"));
    ActRefresh->setToolTip(QStringLiteral("刷新记录"));
    ActLayout->setToolTip(QStringLiteral("字段排列"));
    ActPrintFromFile->setToolTip(QStringLiteral("打印报表"));
    ActReportDesign->setToolTip(QStringLiteral("报表设计"));
    ActExit->setToolTip(QStringLiteral("退出"));
    ActSave = mk(QStringLiteral("&S保存"), QStringLiteral("保存当前数据"), &TMdFmBaseBill::ActSaveExecute);
    ActCancel = mk(QStringLiteral("&C取消"), QStringLiteral("取消"), &TMdFmBaseBill::ActCancelExecute);
    // 取消 drops what is typed, refused or not, after its question; X退出 is a close (TBaseFm),
    // which hands over what it can and asks: neither stops on a value first.
    plat::setCommitsTyping(ActCancel, false);
    ActFirst = mk(QStringLiteral("&F首条"), QStringLiteral("第一条单据"), nullptr);
    ActPri = mk(QStringLiteral("&U上条"), QStringLiteral("移到上一条单据"), nullptr);
    ActNext = mk(QStringLiteral("&N下条"), QStringLiteral("移到下一条单据"), nullptr);
    ActLast = mk(QStringLiteral("&L末条"), QStringLiteral("最后一条单据"), nullptr);
    ActFirst->setHandler([this] { OnMoveButton(0); });
    ActPri->setHandler([this] { OnMoveButton(1); });
    ActNext->setHandler([this] { OnMoveButton(2); });
    ActLast->setHandler([this] { OnMoveButton(3); });
    ActAudit = new TxAction(QStringLiteral("审核"), RightAudit, QStringLiteral("审核"), this);
    ActAudit->setToolTip(QStringLiteral("审核当前单据"));
    ActAudit->setHandler([this] { ActAuditExecute(); });
    ActAudit->setEnabled(false);
    ActUnAudit = new TxAction(QStringLiteral("反审核"), RightUnAudit | RightQuery | RightDelete, QString(), this);
    ActUnAudit->setToolTip(QStringLiteral("反审核当前单据"));
    ActUnAudit->setHandler([this] { ActUnAuditExecute(); });
    ActUnAudit->setEnabled(false);
    addAction(ActAudit);
    addAction(ActUnAudit);
    ActInsertSub = mk(QStringLiteral("&I增行"), QStringLiteral("插入明细项目"), &TMdFmBaseBill::ActInsertSubExecute);
    ActDeleteSub = mk(QStringLiteral("删除"), QStringLiteral("删除明细项目"), &TMdFmBaseBill::ActDeleteSubExecute);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    MdToolBar = new QToolBar(this);
    MdToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction *a : QList<QAction *>{ActOther, ActNew, ActDelete, ActEdit, ActSave, ActCancel, ActFirst, ActPri, ActNext,
                                       ActLast, ActInsertSub})
        MdToolBar->addAction(a);
    ActDeleteSub->setIconText(QStringLiteral("&M删行")); // the tool button's caption
    MdToolBar->addAction(ActDeleteSub);
    for (QAction *a : QList<QAction *>{ActAudit, ActUnAudit, ActSearch, ActPrintFromFile, ActExit, actActHelp})
        MdToolBar->addAction(a);
    MdPopMenuPrint = new QMenu(this);
    MdPopMenuPrint->addAction(ActPrintFromFile);
    MdPopMenuPrint->addAction(ActReportDesign);
    MdPopMenuOther = new QMenu(this);
    MdPopMenuOther->addAction(ActRefresh);
    MdPopMenuOther->addAction(ActExportData);
    MdPopMenuOther->addAction(ActLayout);
    lay->addWidget(MdToolBar);
    PanelMaster = new QWidget(this);
    PanelDetail = new QWidget(this);
    PanelFoot = new QWidget(this);
    lay->addWidget(PanelMaster);
    lay->addWidget(PanelDetail, 1);
    lay->addWidget(PanelFoot);
    MdStatuBar = new QStatusBar(this);
    MdStatuePanel1 = new QLabel(MdStatuBar);
    lblstatus = new QLabel(MdStatuBar);
    lblstatus->hide();
    MdStatuBar->addWidget(MdStatuePanel1);
    MdStatuBar->addWidget(lblstatus);
    lay->addWidget(MdStatuBar);

    AdsMaster = new plat::ClientDataSet(this);
    AdsMaster->setObjectName(QStringLiteral("AdsMaster"));
    AdsDetail = new plat::ClientDataSet(this);
    AdsDetail->setObjectName(QStringLiteral("AdsDetail"));
    FAdsMasterTable = AdsMaster;
    auto header = [this](DataOp op) {
        return [this, op](plat::ClientDataSet &) {
            if (!keskar::billHeaderAllows(op, Mode(int(FBillState))))
                plat::abortSilently();
        };
    };
    AdsMaster->hooks.beforeInsert = header(DataOp::Insert);
    AdsMaster->hooks.beforeEdit = header(DataOp::Edit);
    AdsMaster->hooks.beforePost = header(DataOp::Post);
    AdsMaster->hooks.beforeDelete = header(DataOp::Delete);
    AdsMaster->hooks.onNewRecord = [this](plat::ClientDataSet &ds) {
        if (plat::Field *f = ds.findField(QStringLiteral("Creater")))
            f->setValue(plat::Variant(Logon() ? Logon()->UserId : QString()));
        // The maker's name, which a read joins in, shows from the start.
        if (plat::Field *f = ds.findField(QStringLiteral("CreaterName")))
            f->setValue(plat::Variant(Logon() ? Logon()->UserName : QString()));
        if (plat::Field *f = ds.findField(QStringLiteral("CreateTime")))
            f->setValue(plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    };
    AdsMaster->hooks.afterScroll = [this](plat::ClientDataSet &) { masterScrolled(); };
    AdsMaster->hooks.afterOpen = [this](plat::ClientDataSet &) { masterScrolled(); };
    // A new header starts with its own (empty) lines, never the lines of the bill shown before.
    AdsMaster->hooks.afterInsert = [this](plat::ClientDataSet &) { RefreshDetail(); };
    auto item = [this](DataOp op) {
        return [this, op](plat::ClientDataSet &) {
            if (!keskar::billItemAllows(op, Mode(int(FBillState))))
                plat::abortSilently();
        };
    };
    AdsDetail->hooks.beforeInsert = item(DataOp::Insert);
    AdsDetail->hooks.beforeEdit = item(DataOp::Edit);
    AdsDetail->hooks.beforeDelete = item(DataOp::Delete);
    // A line with a required field left empty is refused as it is stored: said once, the keys
    // in that field's cell on the line, which stays being typed.
    AdsDetail->hooks.beforePost = [this](plat::ClientDataSet &ds) {
        if (refuseRequiredLeftEmpty(ds, RefusalBox::Notice))
            plat::abortSilently();
    };
    AdsDetail->hooks.onNewRecord = [this](plat::ClientDataSet &ds) {
        if (FLinkMainField.isEmpty())
            return;
        const QString link = AdsMaster->isActive() && AdsMaster->findField(FLinkMainField)
                                 ? AdsMaster->fieldByName(FLinkMainField).asString()
                                 : QString();
        if (link.isEmpty()) {
            MsgErrBox(QStringLiteral("请先录入主表信息!"));
            plat::abortSilently();
        }
        ds.fieldByName(FLinkMainField).setValue(plat::Variant(link));
    };
    AdsDetail->hooks.afterOpen = [this](plat::ClientDataSet &) { setDbgrid(FGrids, FGridTitles); };
}

bool TMdFmBaseBill::QueryInterface(const IID &iid, void **out)
{
    return QueryInterfaces<IViewDetailBill>(this, iid, out);
}

bool TMdFmBaseBill::headerEditing() const
{
    const bool dsEditing = AdsMaster->isActive()
                           && (AdsMaster->state() == plat::DataSetState::Edit
                               || AdsMaster->state() == plat::DataSetState::Insert);
    // A bill stays in its edit session after a failed save even though the
    // header was posted on the way, so Save and Cancel stay available.
    return dsEditing || FBillState == EmModify || FBillState == EmInsert;
}

void TMdFmBaseBill::RefreshDetail()
{
    if (FLinkMainField.isEmpty() || !AdsMaster->isActive())
        return;
    const QString value = AdsMaster->isEmpty() ? QString() : AdsMaster->fieldByName(FLinkMainField).asString();
    const QString command = AdsDetail->commandText();
    FetchData(AdsDetail, keskar::detailSql(command, FLinkMainField, value));
    AdsDetail->setCommandText(command); // the stored text keeps its placeholder
}

void TMdFmBaseBill::masterScrolled()
{
    SetAuditButton();
    if (FBillState != EmPost)
        RefreshDetail();
    if (AdsMaster->isActive())
        Displayinfo();
}

void TMdFmBaseBill::onShow()
{
    TfmBillBasefm::onShow();
    LoadFieldLayout(QString());
    LoadDbgridProperty();
    if (!FShowKeyFields.isEmpty() && AdsMaster->isActive())
        AdsMaster->locate(FShowKeyFields, plat::Variant(FShowKeyValue));
    FShowKeyFields.clear();
    FShownOnce = true;
    SetButtonStatus();
}

void TMdFmBaseBill::onActivate()
{
    TfmBillBasefm::onActivate();
    if (!FShownOnce || hasUnsavedChanges() || !AdsMaster->isActive())
        return;
    SetLocateValue();
    ReopenDataSet();
    SetButtonStatus();
}

void TMdFmBaseBill::LoadDbgridProperty()
{
    setDbgrid(FDetailGrids, FDetailTitles);
    loadCaptions({FMasterTable}, {FAdsMasterTable});
    loadCaptions(FDetailTables, FDetailSets);
}

void TMdFmBaseBill::onNoitify()
{
    SetOldPriv();
    SetButtonStatus();
}

void TMdFmBaseBill::SetOldPriv()
{
    FOldNew = ActNew->isEnabled();
    FOldEdit = ActEdit->isEnabled();
    FOldDelete = ActDelete->isEnabled();
    FOldSearch = ActSearch->isEnabled();
    FOldExport = ActExportData->isEnabled();
    FOldPrintFromFile = ActPrintFromFile->isEnabled();
    FOldAudit = ActAudit->isEnabled();
    FOldUnAudit = ActUnAudit->isEnabled();
}

static keskar::BillInput billInput(const TMdFmBaseBill *w, bool editing)
{
    keskar::BillInput in;
    const plat::ClientDataSet *m = w->AdsMaster;
    in.masterOpen = m->isActive();
    in.masterEditing = editing;
    in.billState = Mode(int(w->FBillState));
    in.bof = m->bof();
    in.eof = m->eof();
    in.headerCount = m->isActive() ? m->recordCount() : 0;
    in.oldNew = w->FOldNew;
    in.oldEdit = w->FOldEdit;
    in.oldDelete = w->FOldDelete;
    in.oldSearch = w->FOldSearch;
    in.oldExport = w->FOldExport;
    in.oldPrint = w->FOldPrintFromFile;
    in.oldAudit = w->FOldAudit;
    in.oldUnAudit = w->FOldUnAudit;
    in.auditVisible = w->ActAudit->isVisible();
    in.unAuditVisible = w->ActUnAudit->isVisible();
    const plat::Field *t = m->isActive() ? m->findField(QStringLiteral("bTrans")) : nullptr;
    in.hasTrans = t != nullptr && !m->isEmpty();
    in.trans = in.hasTrans && t->asBoolean();
    in.auditEnabled = w->ActAudit->isEnabled();
    in.unAuditEnabled = w->ActUnAudit->isEnabled();
    return in;
}

static void applyAudit(TMdFmBaseBill *w, const keskar::BillButtons &b)
{
    w->ActAudit->setEnabled(b.audit);
    w->ActUnAudit->setEnabled(b.unAudit);
    w->lblstatus->setVisible(b.auditLabelVisible);
    if (b.auditLabelVisible) {
        w->lblstatus->setText(b.auditLabel);
        QPalette p = w->lblstatus->palette();
        p.setColor(QPalette::WindowText, b.auditLabelBlue ? Qt::blue : Qt::red);
        w->lblstatus->setPalette(p);
    }
}

void TMdFmBaseBill::SetButtonStatus()
{
    const keskar::BillButtons b = keskar::billButtons(billInput(this, headerEditing()));
    MdToolBar->setEnabled(b.toolbar);
    ActFirst->setEnabled(b.first);
    ActPri->setEnabled(b.prior);
    ActNext->setEnabled(b.next);
    ActLast->setEnabled(b.last);
    ActNew->setEnabled(b.newBill);
    ActEdit->setEnabled(b.edit);
    ActDelete->setEnabled(b.del);
    ActSearch->setEnabled(b.search);
    ActPrintFromFile->setEnabled(b.print);
    ActExportData->setEnabled(b.exportData);
    ActRefresh->setEnabled(b.refresh);
    ActSave->setEnabled(b.save);
    ActCancel->setEnabled(b.cancel);
    ActInsertSub->setEnabled(b.insertSub);
    ActDeleteSub->setEnabled(b.deleteSub);
    applyAudit(this, b);
    MdStatuePanel1->setText(b.stateText);
    QPalette p = MdStatuePanel1->palette();
    p.setColor(QPalette::WindowText, b.stateRed ? Qt::red : Qt::black);
    MdStatuePanel1->setPalette(p);
    typingRuleChanged();
    Displayinfo();
}

bool TMdFmBaseBill::takesTyping(const plat::ClientDataSet *ds) const
{
    // A first row is appended, any other is edited: the same rules the data sets' guards apply.
    const DataOp op = ds->isEmpty() ? DataOp::Insert : DataOp::Edit;
    if (ds == AdsDetail)
        return keskar::billItemAllows(op, Mode(int(FBillState)));
    if (ds == AdsMaster)
        return keskar::billHeaderAllows(op, Mode(int(FBillState)));
    return true;
}

void TMdFmBaseBill::SetAuditButton()
{
    applyAudit(this, keskar::billButtons(billInput(this, headerEditing())));
}

bool TMdFmBaseBill::CheckStatus() const
{
    const plat::Field *t = AdsMaster->isActive() ? AdsMaster->findField(QStringLiteral("bTrans")) : nullptr;
    return t && !AdsMaster->isEmpty() && t->asBoolean();
}

bool TMdFmBaseBill::Checkday()
{
    std::optional<int> closed;
    if (FetchData(FAdsTemp1, keskar::closedMonthSql()) && !FAdsTemp1->isEmpty()) {
        bool ok = false;
        const int v = FAdsTemp1->field(0).asString().trimmed().toInt(&ok);
        if (ok)
            closed = v;
    }
    std::optional<QDate> billDate;
    if (FCheckBillDate && AdsMaster->isActive() && !AdsMaster->isEmpty())
        billDate = AdsMaster->fieldByName(QStringLiteral("FDate")).asDateTime().date();
    return keskar::checkday(closed, QDate::currentDate(), billDate);
}

bool TMdFmBaseBill::DoSave(QString &Err, plat::ClientDataSet *DataSet, const QString &Table)
{
    return DoSave(Err, DataSet, Table, FLinkMainField);
}

bool TMdFmBaseBill::DoSave(QString &Err, plat::ClientDataSet *DataSet, const QString &Table, const QString &KeyFields)
{
    if (FSaveBatch) {
        if (DataSet && DataSet->isActive()) {
            FSaveBatch->sets << DataSet;
            FSaveBatch->tables << Table;
            FSaveBatch->keys << KeyFields;
        }
        return true;
    }
    bool ok = false;
    FMainForm->UpdateDataEx(DataSet, Table, Err, ok, KeyFields, false);
    return ok;
}

bool TMdFmBaseBill::DoSaveOther(QString &Err)
{
    if (!FOtherSet || !FOtherSet->isActive())
        return true;
    FOtherSet->checkBrowseMode();
    return DoSave(Err, FOtherSet, FOtherTable);
}

bool TMdFmBaseBill::UpdateAndSave(QString &Err)
{
    if (!AdsMaster->isActive())
        return false;
    // A required header field left empty: said by the one refusal step, the keys in its box.
    if (refuseRequiredLeftEmpty(*AdsMaster, RefusalBox::Error))
        return false;
    if (AdsDetail->isActive()
        && (AdsDetail->state() == plat::DataSetState::Edit || AdsDetail->state() == plat::DataSetState::Insert))
        AdsDetail->post();
    const TEditModes before = FBillState;
    FBillState = EmPost;
    // Header, items and the third set travel together and the server applies them in one
    // transaction: a refusal leaves the bill on the server as it was and every change pending.
    // The steps hand their data sets over; a step that refuses stops the save before anything
    // is sent.
    FSaveBatch.emplace();
    auto refused = [&](const QString &what) {
        FSaveBatch.reset();
        Err = what + Err;
        FBillState = before;
        return false;
    };
    try {
        if (!DoSave(Err, AdsMaster, FTableName))
            return refused(QStringLiteral("主单据出错\r"));
        if (!DoSave(Err, AdsDetail, FDetailTable, FDetailKey))
            return refused(QStringLiteral("明细单据出错\r"));
        if (!DoSaveOther(Err))
            return refused(QString());
    } catch (...) {
        FSaveBatch.reset();
        FBillState = before;
        throw;
    }
    const SaveBatch batch = std::move(*FSaveBatch);
    FSaveBatch.reset();
    const TDataSetList &sets = batch.sets;
    bool ok = sets.isEmpty();
    int failed = -1;
    try {
        if (!sets.isEmpty())
            FMainForm->UpdateDataSets(sets, batch.tables, batch.keys, Err, ok, failed);
    } catch (...) {
        FBillState = before;
        throw;
    }
    if (!ok) {
        if (failed >= 0 && sets[failed] == AdsMaster)
            Err = QStringLiteral("主单据出错\r") + Err;
        else if (failed >= 0 && sets[failed] == AdsDetail)
            Err = QStringLiteral("明细单据出错\r") + Err;
        FBillState = before;
        return false;
    }
    FBillState = EmBrowse;
    return true;
}

void TMdFmBaseBill::ActSaveExecute()
{
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在保存数据,请稍候..."));
    // A value the clerk typed that its field or cell refused has been named already and stops
    // the save: the bill is not stored without what is still shown in its editor.
    if (!plat::commitEditors(this)) {
        if (FMainForm)
            FMainForm->ClearStatus();
        SetButtonStatus();
        return;
    }
    QString err;
    bool ok = false;
    try {
        ok = UpdateAndSave(err);
    } catch (...) {
        if (FMainForm)
            FMainForm->ClearStatus();
        SetButtonStatus();
        throw;
    }
    if (FMainForm)
        FMainForm->ClearStatus();
    if (!ok && !err.isEmpty()) // a refusal said by the refusal step leaves no text here
        MsgErrBox(err);
    SetButtonStatus();
}

void TMdFmBaseBill::ActCancelExecute()
{
    if (MsgYesnoBox(QStringLiteral("正在编辑中,确定取消吗?")) != plat::IdYes)
        return;
    plat::dropEditors(this);
    dropPendingChanges();
    SetButtonStatus();
}

void TMdFmBaseBill::dropPendingChanges()
{
    // Items: the open edit and every pending change.
    if (AdsDetail->isActive())
        AdsDetail->cancelUpdates();
    if (FOtherSet && FOtherSet->isActive())
        FOtherSet->cancelUpdates();
    // Header: the open edit, and a change a refused save left pending.
    bool newHeader = false;
    if (AdsMaster->isActive()) {
        newHeader = AdsMaster->state() == plat::DataSetState::Insert;
        AdsMaster->cancel();
        if (!AdsMaster->isEmpty() && AdsMaster->updateStatus() != plat::UpdateStatus::Unmodified) {
            newHeader = newHeader || AdsMaster->updateStatus() == plat::UpdateStatus::Inserted;
            AdsMaster->revertRecord();
        }
    }
    FBillState = EmBrowse;
    // A dropped new header leaves the bill shown before it current again, without a scroll:
    // its lines, totals and audit state are shown as on any move to it.
    if (newHeader)
        masterScrolled();
}

bool TMdFmBaseBill::hasUnsavedChanges() const
{
    // Header and lines change only while the bill is being added or changed: their guards
    // refuse every insert and edit under a browsing bill, Delete is disabled while editing, and
    // a save either merges every set and returns to browse or leaves the bill in its state. So
    // the bill's state alone tells whether changes are pending, posted lines included; an open
    // edit or a pending change under a browsing bill cannot occur, and no term looks for one.
    return FBillState != EmBrowse;
}

bool TMdFmBaseBill::confirmLeavingUnsaved()
{
    return !hasUnsavedChanges() || MsgYesnoBox(QStringLiteral("正在编辑资料中,是否要退出?")) == plat::IdYes;
}

bool TMdFmBaseBill::onCloseQuery()
{
    return TfmBillBasefm::onCloseQuery() && confirmLeavingUnsaved();
}

void TMdFmBaseBill::ActNewExecute()
{
    TfmBillBasefm::ActNewExecute();
    LogonInfo *li = Logon();
    if (!li || !li->bStart) {
        MsgErrBox(QStringLiteral("请在系统设置里设好相应系统参数并启用系统!"));
        return;
    }
    if (FCheckMonth && !Checkday()) {
        MsgErrBox(QStringLiteral("当前月份已作月结或单据日期已过月结日期!不能新增单据!"));
        return;
    }
    FBillState = EmInsert;
    if (AdsMaster->isActive())
        AdsMaster->insert();
    SetButtonStatus();
    keysToFirstBox();
}

void TMdFmBaseBill::ActEditExecute()
{
    TfmBillBasefm::ActEditExecute();
    {
        FlagScope scope(FCheckBillDate);
        if (CheckStatus()) {
            MsgErrBox(QStringLiteral("当前记录已审核,不能修改当前记录!"));
            return;
        }
        if (FCheckMonth && !Checkday()) {
            MsgErrBox(QStringLiteral("当前月份已作月结或单据日期已过月结日期!不能修改单据!"));
            return;
        }
    }
    FBillState = EmModify;
    if (AdsMaster->isActive() && !AdsMaster->isEmpty())
        AdsMaster->edit();
    SetButtonStatus();
    keysToFirstBox();
}

void TMdFmBaseBill::keysToFirstBox()
{
    // What the clerk types next belongs to the bill: the first box of its header that takes
    // typing has the keys once the command is done (a descendant's own additions made),
    // whatever held them while browsing (its lines, by Tab); a box the clerk clicked keeps them.
    plat::keysToFirstBoxOnceDone(PanelMaster, [this] { return FBillState == EmInsert || FBillState == EmModify; });
}

void TMdFmBaseBill::ActDeleteExecute()
{
    FlagScope scope(FCheckBillDate);
    if (CheckStatus()) {
        MsgErrBox(QStringLiteral("当前记录已审核,不能删除当前记录!"));
        return;
    }
    if (FCheckMonth && !Checkday()) {
        MsgErrBox(QStringLiteral("当前月份已作月结或单据日期已过月结日期!不删除单据!"));
        return;
    }
    if (!askDeleteCurrent())
        return;
    const TEditModes before = FBillState;
    FBillState = EmModify;
    try {
        const plat::Bookmark where = AdsMaster->bookmark();
        AdsMaster->remove();
        QString err;
        bool ok = false;
        try {
            FMainForm->UpdateDataEx(AdsMaster, FTableName, err, ok, FLinkMainField, true);
        } catch (...) {
            AdsMaster->cancelUpdates();
            throw;
        }
        if (!ok) {
            // A refused delete must not stay pending: the bill comes back as it was.
            AdsMaster->cancelUpdates();
            if (AdsMaster->bookmarkValid(where))
                AdsMaster->gotoBookmark(where);
            if (!err.isEmpty())
                MsgErrBox(err);
        }
        FBillState = EmBrowse;
        if (ok) {
            try {
                WriteLog(QStringLiteral("模块名：[") + windowTitle() + QStringLiteral("]删除单据"), 4);
            } catch (...) {
            }
        }
    } catch (const plat::Abort &) {
        FBillState = before;
        SetButtonStatus();
        throw;
    } catch (const std::exception &e) {
        FBillState = before;
        MsgErrBox(QStringLiteral("删除记录出错!,错误信息如下\r") + QString::fromUtf8(e.what()));
        plat::guarded([this] { ActRefreshExecute(); });
    }
    SetButtonStatus();
}

void TMdFmBaseBill::ActRefreshExecute()
{
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在刷新数据..."));
    const plat::Bookmark b = AdsMaster->isActive() ? AdsMaster->bookmark() : plat::Bookmark();
    QString key;
    if (AdsMaster->isActive() && !AdsMaster->isEmpty() && !FLinkMainField.isEmpty()
        && AdsMaster->findField(FLinkMainField))
        key = AdsMaster->fieldByName(FLinkMainField).asString();
    struct Finally
    {
        TMdFmBaseBill *w;
        ~Finally()
        {
            w->SetButtonStatus();
            if (w->FMainForm)
                w->FMainForm->ClearStatus();
        }
    } fin{this};
    FetchData(AdsMaster, AdsMaster->commandText());
    LoadFieldLayout(QString());
    setDbgrid(FGrids, FGridTitles);
    // Rows are new objects after a fetch: find the bill again by its key.
    if (!key.isEmpty() && !AdsMaster->isEmpty())
        AdsMaster->locate(FLinkMainField, plat::Variant(key));
    else if (b.isValid() && AdsMaster->bookmarkValid(b) && !AdsMaster->isEmpty())
        AdsMaster->gotoBookmark(b);
}

void TMdFmBaseBill::OnMoveButton(int direction)
{
    if (FBillState == EmInsert || FBillState == EmModify) {
        const QString s = FBillState == EmInsert ? QStringLiteral("新增") : QStringLiteral("修改");
        if (MsgYesnoBox(QStringLiteral("正在%1状态中,取消%1记录吗").arg(s)) != plat::IdYes)
            return;
    }
    if (AdsMaster->state() == plat::DataSetState::Edit || AdsMaster->state() == plat::DataSetState::Insert)
        AdsMaster->cancel();
    switch (direction) {
    case 0: AdsMaster->first(); break;
    case 1: AdsMaster->prior(); break;
    case 2: AdsMaster->next(); break;
    default: AdsMaster->last(); break;
    }
    SetButtonStatus();
}

void TMdFmBaseBill::ActExitExecute()
{
    // Closing asks about unsaved changes (onCloseQuery), whatever closes the window.
    TfmBillBasefm::ActExitExecute();
}

void TMdFmBaseBill::ActOtherExecute()
{
    MdPopMenuOther->popup(MdToolBar->mapToGlobal(QPoint(0, MdToolBar->height() + 1)));
}

void TMdFmBaseBill::ActInsertSubExecute()
{
    if (FBillState == EmPost || FBillState == EmBrowse)
        plat::abortSilently();
    // What the clerk types next belongs to the new line: its grid gives it the keys, in its
    // first cell that takes typing (DataGrid).
    AdsDetail->append();
}

void TMdFmBaseBill::ActDeleteSubExecute()
{
    if (FBillState == EmPost || FBillState == EmBrowse || !AdsDetail->isActive() || AdsDetail->isEmpty())
        plat::abortSilently();
    AdsDetail->remove();
}

void TMdFmBaseBill::SetLocateValue()
{
    FLocateFields.clear();
    FLocateValues.clear();
    if (!AdsMaster->isActive() || AdsMaster->isEmpty())
        return;
    QStringList names;
    for (int i = 0; i < AdsMaster->fieldCount(); ++i) {
        const plat::Field &f = AdsMaster->field(i);
        if (f.inKey()) {
            names << f.name();
            FLocateValues << f.value();
        }
    }
    // A packet without key flags: the link field is the header's key.
    if (names.isEmpty() && !FLinkMainField.isEmpty() && AdsMaster->findField(FLinkMainField)) {
        names << FLinkMainField;
        FLocateValues << AdsMaster->fieldByName(FLinkMainField).value();
    }
    FLocateFields = names.join(QLatin1Char(';'));
}

void TMdFmBaseBill::ReopenDataSet()
{
    ControlsDisabled off(AdsDetail);
    FetchData(AdsMaster, AdsMaster->commandText());
    if (!FLocateFields.isEmpty())
        AdsMaster->locate(FLocateFields, FLocateValues);
}

bool TMdFmBaseBill::Audit(const QString &Sql, QString &Err)
{
    if (Sql.isEmpty())
        return false;
    QString err;
    const bool ok = ExecMySql(Sql, err, true);
    if (!ok) {
        Err = QStringLiteral("审核出错!\r") + err;
        FAuditErr = Err;
    }
    return ok;
}

bool TMdFmBaseBill::UnAudit(const QString &Sql, QString &Err)
{
    if (Sql.isEmpty())
        return false;
    QString err;
    const bool ok = ExecMySql(Sql, err, true);
    if (!ok) {
        Err = QStringLiteral("反审核出错!\r") + err;
        FAuditErr = Err;
    }
    return ok;
}

void TMdFmBaseBill::auditFlow(bool audit)
{
    if (!AdsMaster->isActive() || AdsMaster->isEmpty())
        return; // no bill to decide on
    if (audit) {
        if (MsgYesnoBox(QStringLiteral("审核后当前单据不能删除修改,是否审核当前单据?")) != plat::IdYes)
            return;
        FAuditErr.clear();
    }
    FlagScope scope(FCheckBillDate);
    if (FCheckMonth && !Checkday()) {
        MsgErrBox(audit ? QStringLiteral("当前月份已作月结或单据日期已过月结日期!不能审核单据!")
                        : QStringLiteral("当前月份已作月结或单据日期已过月结日期!不能反审核!"));
        return;
    }
    SetLocateValue();
    if (!(audit ? Audit(QString(), FAuditErr) : UnAudit(QString(), FAuditErr))) {
        if (!FAuditErr.isEmpty()) // a refusal that said nothing shows no empty box
            MsgErrBox(FAuditErr);
        return;
    }
    ReopenDataSet();
    MsginfoBox(audit ? QStringLiteral("审核成功!") : QStringLiteral("反审核成功!"));
}

void TMdFmBaseBill::ActAuditExecute()
{
    auditFlow(true);
    SetButtonStatus();
}

void TMdFmBaseBill::ActUnAuditExecute()
{
    auditFlow(false);
    SetButtonStatus();
}

void TMdFmBaseBill::ActExportDataExecute()
{
    TfmBillBasefm::ActExportDataExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData(FDetailSets, FDetailTitles);
}

void TMdFmBaseBill::ActPrintFromFileExecute()
{
    TfmBillBasefm::ActPrintFromFileExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsMaster, AdsDetail}, windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TMdFmBaseBill::ActReportDesignExecute()
{
    TfmBillBasefm::ActReportDesignExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsMaster, AdsDetail}, objectName(), windowTitle(), QString(), ReturnVarList());
}

void TMdFmBaseBill::ViewDetailData(const QString &, const QString &KeyFields, const QString &KeyValue, const QString &)
{
    if (KeyFields.isEmpty())
        return;
    if (!FShownOnce) {
        FShowKeyFields = KeyFields;
        FShowKeyValue = KeyValue;
    }
    FetchData(AdsMaster, AdsMaster->commandText());
    if (AdsMaster->isActive())
        AdsMaster->locate(KeyFields, plat::Variant(KeyValue));
    SetButtonStatus();
}
