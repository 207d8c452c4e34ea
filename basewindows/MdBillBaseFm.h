// TMdFmBaseBill: the master-detail bill window (one header, many items) of the
// stock documents. It owns a bill's life on screen: browsing, adding and
// changing header and items, saving both in one step, deleting, audit and
// unaudit, the closed-month guard and the enabling of every action by state,
// audit flag and rights. Descendants give the SQL of both data sets, the
// table and key names and the audit statements.
//
// Header, items and an optional third set are saved in one server transaction:
// a refused save leaves the server's bill as it was and every change pending on
// screen; Cancel drops them. Closing the window in any way (Exit, the close
// button, the tab, Esc in a dialog, the program's exit) with unsaved changes
// asks first.
#pragma once

#include "BillBaseFm.h"
#include "DataHelpers.h"

#include <optional>

class QToolBar;
class QLabel;
class QStatusBar;
class QMenu;
class QWidget;

class KESKAR_EXPORT TMdFmBaseBill : public TfmBillBasefm, public virtual IViewDetailBill
{
    Q_OBJECT
public:
    explicit TMdFmBaseBill(QWidget *parent = nullptr);

    bool QueryInterface(const IID &iid, void **out) override;

    plat::ClientDataSet *AdsMaster = nullptr;
    plat::ClientDataSet *AdsDetail = nullptr;
    QWidget *PanelMaster = nullptr;
    QWidget *PanelDetail = nullptr;
    QWidget *PanelFoot = nullptr;
    QToolBar *MdToolBar = nullptr;
    QStatusBar *MdStatuBar = nullptr;
    QLabel *MdStatuePanel1 = nullptr;
    QLabel *lblstatus = nullptr;
    QMenu *MdPopMenuOther = nullptr;
    QMenu *MdPopMenuPrint = nullptr;

    plat::Action *ActSave = nullptr;
    plat::Action *ActCancel = nullptr;
    plat::Action *ActFirst = nullptr;
    plat::Action *ActPri = nullptr;
    plat::Action *ActNext = nullptr;
    plat::Action *ActLast = nullptr;
    TxAction *ActAudit = nullptr;
    TxAction *ActUnAudit = nullptr;
    plat::Action *ActInsertSub = nullptr;
    plat::Action *ActDeleteSub = nullptr;

    // ---- state and configuration -------------------------------------------------------
    TEditModes FBillState = EmBrowse;
    bool FCheckMonth = false;
    bool FCheckBillDate = false;
    bool FOldNew = false, FOldEdit = false, FOldDelete = false, FOldSearch = false, FOldExport = false,
         FOldPrintFromFile = false, FOldAudit = false, FOldUnAudit = false;
    QString FLinkMainField;
    QString FDetailTable;
    QString FDetailKey;
    QString FMasterTable;
    plat::ClientDataSet *FAdsMasterTable = nullptr;
    QStringList FDetailTables;
    QList<plat::ClientDataSet *> FDetailSets;
    QList<plat::DataGrid *> FDetailGrids;
    QStringList FDetailTitles;
    QString FMasterDesc;
    QDateTime FBillDate;
    plat::ClientDataSet *FOtherSet = nullptr;
    QString FOtherTable;
    QString FAuditErr;
    QString FLocateFields;
    plat::VariantList FLocateValues;

    void setLinkMainField(const QString &Name) { FLinkMainField = Name; }
    void SetDetailUniqueTable(const QString &Table) { FDetailTable = Table; }
    void SetMasterTableName(const QString &Table) { FMasterTable = Table; }
    void SetMasterDesc(const QString &Text) { FMasterDesc = Text; }
    void setAdsMasterTable(plat::ClientDataSet *DataSet) { FAdsMasterTable = DataSet; }

    // ---- virtual steps -------------------------------------------------------------------------
    virtual bool Checkday();
    // The save's steps, in order: the header, the items, the third set. During a save
    // (UpdateAndSave) a data set handed to DoSave joins the bill's one server transaction;
    // outside it, its changes are sent at once. An override may prepare its data set or
    // refuse the save (false with Err): then nothing is sent and every change stays pending.
    virtual bool DoSave(QString &Err, plat::ClientDataSet *DataSet, const QString &Table);
    virtual bool DoSave(QString &Err, plat::ClientDataSet *DataSet, const QString &Table, const QString &KeyFields);
    virtual bool DoSaveOther(QString &Err);
    virtual void Displayinfo() {}
    virtual void LoadDbgridProperty();
    virtual bool Audit(const QString &Sql, QString &Err);
    virtual bool UnAudit(const QString &Sql, QString &Err);
    void onNoitify() override;

    // ---- operations ---------------------------------------------------------------------------------
    void SetButtonStatus();
    void SetAuditButton();
    bool CheckStatus() const;
    void SetOldPriv();
    bool UpdateAndSave(QString &Err);
    void SetLocateValue();
    void ReopenDataSet();
    // Reads the items of the current header (the link placeholder replaced by its quoted value).
    void RefreshDetail();

    // IViewDetailBill
    void ViewDetailData(const QString &ModuleFile, const QString &KeyFields, const QString &KeyValue,
                        const QString &Extra) override;

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;
    void ActExportDataExecute() override;
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
    void ActExitExecute() override;
    void ActOtherExecute() override;
    virtual void ActSaveExecute();
    virtual void ActCancelExecute();
    virtual void ActAuditExecute();
    virtual void ActUnAuditExecute();
    virtual void ActInsertSubExecute();
    virtual void ActDeleteSubExecute();
    void OnMoveButton(int direction); // 0 first, 1 prior, 2 next, 3 last

    // A bill being added or changed, or changes a refused save left pending.
    bool hasUnsavedChanges() const;
    // The header and the lines take typing only as the bill's state lets them change (新增 or
    // 修改 first): a line's "…" button shows only then.
    bool takesTyping(const plat::ClientDataSet *ds) const override;

protected:
    void onShow() override;
    // Brought to the front, a browsing window reads its bills again and stays on the bill it
    // shows, so what another window did to it (an audit that booked against it) shows at once.
    void onActivate() override;
    // Whether the window has been shown before: what it reads on opening is read once.
    bool shownOnce() const { return FShownOnce; }
    bool onCloseQuery() override;

private:
    // A record asked for before the window was shown: its own first read on showing would
    // otherwise land on the newest bill, so it is looked up again then.
    QString FShowKeyFields, FShowKeyValue;
    bool FShownOnce = false;
    // The data sets the save's steps handed over, sent together once every step agreed.
    struct SaveBatch
    {
        TDataSetList sets;
        QStringList tables, keys;
    };
    std::optional<SaveBatch> FSaveBatch;
    void masterScrolled();
    // The bill has begun 新增 or 修改: the keys go to its first box that takes typing.
    void keysToFirstBox();
    bool headerEditing() const;
    void auditFlow(bool audit);
    // True when nothing is unsaved or the user agrees to leave it.
    bool confirmLeavingUnsaved();
    void dropPendingChanges();
};
