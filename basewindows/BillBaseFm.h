// The list window and the record edit window of the master-data and payroll
// modules, and the edit-mode protocol that ties them together.
//
// TFmBillBaseFmEx shows the rows of one table in AdsMain. Its data-set guards
// refuse insert, edit, post and delete unless the shell's shared edit mode says
// so; the actions set the mode just before they act, so rows change only
// through the actions the user's rights enable.
//
// TFmBillBaseEd edits the current row of the list's AdsMain in place, modally,
// and saves it through the shell. A record whose save the server refused never
// stays pending: Cancel and closing revert it.
#pragma once

#include <functional>

#include "BaseFm.h"
#include "WindowRules.h"

#include "ClientDataSet.h"

#include <QPointer>

class QLabel;
class QMenu;
class QToolBar;
class QStatusBar;
class QVBoxLayout;

// The intermediate class of the list, edit, bill and picker windows.
class KESKAR_EXPORT TfmBillBasefm : public TBaseFm
{
    Q_OBJECT
public:
    explicit TfmBillBasefm(QWidget *parent = nullptr);

protected:
    // The edit mode lives in the main window, shared by its list and bill windows.
    keskar::Mode editMode() const;
    void setEditMode(keskar::Mode m);
};

class KESKAR_EXPORT TFmBillBaseFmEx : public TfmBillBasefm, public virtual IViewDetailBill
{
    Q_OBJECT
public:
    explicit TFmBillBaseFmEx(QWidget *parent = nullptr);

    bool QueryInterface(const IID &iid, void **out) override;

    plat::ClientDataSet *AdsMain = nullptr;
    QString FUniqueTable;
    bool FConfirmDelete = false;

    QLabel *LabDisp = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QMenu *MenuOther = nullptr;
    QMenu *MenuPrint = nullptr;
    // Where descendants put their grids and controls, below the tool bar.
    QVBoxLayout *BodyLayout = nullptr;

    // A window showing money kept elsewhere (balances, paid amounts) reads its rows again when
    // it is brought to the front, so a change made in another window shows at once.
    bool FRereadOnActivate = false;
    // A window whose close stores the lines typed into its grids itself (the pay sheet
    // calculates and saves them as it closes): its close asks only over a value a box or cell
    // refused, not about those lines.
    bool FCloseStoresLines = false;

    void SetsUniqueTable(const QString &Table) { FUniqueTable = Table; }
    // Reads the current row again as the server has it (its list statement narrowed to the
    // row's key), without a change-log entry: figures the server works out (a word for a
    // number, a joined name) show as soon as the row is saved. False when nothing was read.
    bool rereadCurrentRow();
    void ReSetUniqueTable();
    void setActionVisable();
    bool Query(plat::ClientDataSet *DataSet) override;
    void onNoitifyEx() override;

    // IViewDetailBill
    void ViewDetailData(const QString &ModuleFile, const QString &KeyFields, const QString &KeyValue,
                        const QString &Extra) override;

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;
    void ActSearchExecute() override;
    void ActExportDataExecute() override;
    void ActExportExecute();
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
    void ActExitExecute() override;
    void ActOtherExecute() override;

protected:
    void onShow() override;
    // Lines typed into an editable grid of the window and not yet saved (unless the window's
    // close stores them, FCloseStoresLines), or a value a box or cell refused: closing asks
    // first ("正在编辑资料中,是否要退出?"); No keeps the window and what was typed.
    bool onCloseQuery() override;
    void onActivate() override;
    // Deletes the current row with one server statement run in one transaction (for rows
    // whose delete must change other tables with them), after the usual checks and
    // question; then logs and takes the row out of the list without a change log entry.
    // False when nothing was deleted (refused, declined or failed, with the message shown).
    // `statement` builds the text from the current row once the row is known to exist.
    // `ask` false: the window asked the delete question already (with questions of its own
    // after it), so it is not asked twice.
    bool deleteCurrentThroughServer(const std::function<QString()> &statement, bool ask = true);
    // Data-set hooks; descendants may replace one by assigning AdsMain->hooks.
    virtual void AdsMainBeforeInsert();
    virtual void AdsMainBeforeEdit();
    virtual void AdsMainBeforePost();
    virtual void AdsMainBeforeDelete();
    virtual void AdsMainNewRecord();

private:
    // The window has begun a new record or an edit: the keys go to it (keysToFirstBoxOnceDone).
    void keysToRecord();
};

class KESKAR_EXPORT TFmBillBaseEd : public TfmBillBasefm
{
    Q_OBJECT
public:
    explicit TFmBillBaseEd(QWidget *parent = nullptr);

    plat::Action *ActPre = nullptr;
    plat::Action *ActNext = nullptr;
    plat::Action *ActOk = nullptr;
    plat::Action *ActCancel = nullptr;
    plat::Action *ActSaveAndInsert = nullptr;
    int saveAndInsertTag = 200; // 100 save, 200 new
    // The save button only saves and never starts a new record: "&S保存" in every state,
    // disabled while nothing is being changed (the row input of a sheet).
    bool saveOnly = false;
    // Cancel asks before it drops a record that holds changes ("正在编辑中,确定取消吗?");
    // No keeps the window and what was typed.
    bool cancelAsks = false;
    QToolBar *RzToolbar1 = nullptr;
    QStatusBar *RzStatusEd = nullptr;
    QLabel *RzStatusPanel = nullptr;
    QLabel *RzStatusPane1 = nullptr;
    QVBoxLayout *BodyLayout = nullptr;
    keskar::Mode FEdState = keskar::Mode::Browse;

    // The data set being edited (the list window's AdsMain).
    void setDataSet(plat::ClientDataSet *ds);
    plat::ClientDataSet *dataSet() const { return m_ds; }

    virtual void DisplayInfo() {}
    // Saves the record; descendants do their own checks first, then call this.
    virtual bool DoSave(QString &Err);
    // True when the record breaks a uniqueness rule, which stops the save (reason in Err).
    virtual bool CheckUnique(QString &Err);

    bool UpdateAndSave(QString &Err);
    void DisplayState();
    void SetEditFocus();
    bool CanEdit() const;
    bool CanInsert() const;
    void DoEdit();

    virtual void ActOkExecute();
    virtual void ActSaveAndInsertExecute();
    virtual void ActPreExecute();
    virtual void ActNextExecute();
    virtual void ActCancelExecute();
    void ActExitExecute() override;

    // A record shown in 浏览 turns to 修改 with the first key typed into any of the editor's
    // controls, its lines' grid included (a typed box does so through the record's own
    // guard); without the right to change it, the editor takes no typing.
    bool beginsChange(plat::ClientDataSet *ds) override;
    bool takesTyping(const plat::ClientDataSet *ds) const override;

protected:
    void onShow() override;
    bool onCloseQuery() override;
    void onClose(plat::CloseAction &action) override;
    bool onKeyDown(QKeyEvent *event) override;

private:
    // Gives the tool buttons whose captions follow the record's state the width of their
    // widest caption, so that no button moves under the mouse when editing starts or ends.
    void keepButtonPlaces();
    // A change of `ds` (the editor's lines) while the record is browsed turns the record to 修改
    // first, which needs the right to change it.
    bool turnsToModify(const plat::ClientDataSet *ds) const;
    // The current record holds something typed or changed that is not saved.
    bool recordChanged();
    // Drops what the current record holds unsaved: the open edit, and a change
    // that a refused save left pending.
    void dropPendingRecord();
    // The server refused the last save of the current record after it was posted: the record
    // is still the clerk's unsaved work (shown as being changed, saved again by OK and S保存,
    // asked about on close, dropped by Cancel), never taken as saved.
    bool refusedRecordPending() const;
    // The grids of the editor over data sets of their own (a contract's price lines): the ones
    // holding a line typed or posted but not yet saved.
    QList<plat::ClientDataSet *> pendingLineSets() const;

    QPointer<plat::ClientDataSet> m_ds;
    QMetaObject::Connection m_stateConn;
    bool m_saveRefused = false;
};
