// TBaseFm: the root of every window a module shows.
//
// It binds the window to the shell (IMainForm, taken when the window is
// created), applies the user's rights to its permission-carrying actions when
// the module id arrives, applies the colour theme, writes the standard
// operation-log entries, and offers the helpers every module window uses:
// report variables, opening another module by module string, rights checks by
// class name, server statements, rounding, goods look-ups.
//
// Descendants override the hooks of plat::Form (onCreate, onShow, ...) and the
// virtual action handlers below; an override calls the base first (the close
// hook calls it last).
#pragma once

#include "DataHelpers.h"
#include "KeskarExport.h"
#include "ReportVars.h"

#include "Form.h"
#include "TxAction.h"
#include "interfaces/MainIntf.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace keskar {
struct SaveRefusal;
}

namespace plat {
class ClientDataSet;
class DataGrid;
}

// One stock layer picked by GetGoodsStock: quantity and unit price.
struct GoodsStockLayer
{
    double Qty = 0;
    double Price = 0;
};


class KESKAR_EXPORT TBaseFm : public plat::Form, public virtual ICommon
{
    Q_OBJECT
public:
    explicit TBaseFm(QWidget *parent = nullptr);
    ~TBaseFm() override;

    // ICommon
    plat::Variant DoAnything(const plat::Variant &A, const plat::Variant &B, const plat::Variant &C) override;
    QString GetClassNameEx() override;
    int GetFlag() override { return Tag; }
    bool QueryInterface(const IID &iid, void **out) override;

    // ---- fields that module windows set or read --------------------------------
    int Tag = 0;
    int FModuleId = 0;
    bool FCheckDept = false;
    QString FDeptField;
    IMainForm *FMainForm = nullptr;
    bool FPickMode = false;
    QString FKeyField;
    QString FTableName;
    QString FBaseSql;
    plat::ClientDataSet *FAdsTemp1 = nullptr;
    plat::ClientDataSet *FAdsTemp2 = nullptr;
    plat::ClientDataSet *FAdsTemp3 = nullptr;
    // The window is shown modally: Esc cancels it (plat::Form's dialog mode).
    bool dialogModeFlag() const { return dialogMode(); }

    // ---- the standard actions ---------------------------------------------------
    TxAction *ActPrintDgrid = nullptr;
    TxAction *ActPrintDataSet = nullptr;
    TxAction *ActReportDesign = nullptr;
    TxAction *ActPrintFromFile = nullptr;
    plat::Action *ActExit = nullptr;
    TxAction *ActNew = nullptr;
    TxAction *ActEdit = nullptr;
    TxAction *ActDelete = nullptr;
    TxAction *ActExportData = nullptr;
    plat::Action *ActRefresh = nullptr;
    plat::Action *ActOther = nullptr;
    TxAction *ActLayout = nullptr;
    TxAction *ActSearch = nullptr;
    TxAction *ActViewDetail = nullptr;
    plat::Action *actActHelp = nullptr;
    TxAction *ActClearIcCardid = nullptr;

    // ---- shell and common functions ----------------------------------------------
    ICommonFunction *CommonFunction() const;
    LogonInfo *Logon() const;

    // ---- captions ---------------------------------------------------------------------
    // Captions always in Chinese, for the windows that show no other language.
    static constexpr quint32 ChineseCaptions = 2052;
    // The language captions are shown in: the logged-on user's (Chinese without a logon).
    quint32 captionLanguage() const;
    // Gives each data set the captions, required flags and display formats recorded for the
    // table at the same position (TablesProperty), in captionLanguage() or the language
    // given. A load that makes new fields needs its captions again.
    void loadCaptions(const QStringList &Tables, const TDataSetList &DataSets);
    void loadCaptions(const QStringList &Tables, const TDataSetList &DataSets, quint32 Language);

    // ---- rights -----------------------------------------------------------------------
    // Enables every visible TxAction of the window exactly when the user holds all
    // bits of its mask on FModuleId; plain and invisible actions are left alone.
    void SetxActionState();
    // The privileged right (4096) on the module of that class (own class when empty).
    bool CheckUserPriv(const QString &ModuleName = QString());
    // Every bit of Right plus the run right, asked of the server.
    bool CheckUserPriv(int Right, const QString &ModuleName);

    // ---- opening another window ----------------------------------------------------
    // Opens "Package;ClassName". The module id is looked up (cache, then server,
    // exact class name); without an id or without the run right nothing opens.
    // Silent only suppresses the two messages.
    void RunBpl(const QString &ModuleString, bool Silent);

    // ---- report variables ---------------------------------------------------------------
    void AddMyVarList();
    void AddVarList(const QString &Name, const QString &Value);
    QStringList ReturnVarList() const { return FVarList.lines(); }
    keskar::ReportVars &VarList() { return FVarList; }

    // ---- data helpers ---------------------------------------------------------------------
    // Fetches sql into ds (index cleared, command text set); false when the server
    // gave no data.
    bool FetchData(plat::ClientDataSet *ds, const QString &sql);
    // FetchData as a function, for the shared helpers that read rows (the department
    // tree, the pay item columns).
    std::function<bool(plat::ClientDataSet &, const QString &)> rowFetch();
    bool ExecMySql(const QString &Sql, QString &Err, bool InTran);
    bool DeleteTable(const QString &TableName, const QString &KeyField, const QString &KeyValue);
    static QString CutStr(const QString &S) { return keskar::cutStr(S); }
    // Two decimals, by the one rounding rule (halves away from zero for both signs).
    static double RoundEx(double X) { return keskar::roundEx(X, 2); }
    static double RoundEx(double X, int Digits) { return keskar::roundEx(X, Digits); }
    static double GetMyVal(double X, int Digits) { return keskar::getMyVal(X, Digits); }
    static int GetEndDayofMonth(int Year, int Month) { return keskar::getEndDayOfMonth(Year, Month); }
    static int GetDateTimeLong(const QDateTime &A, const QDateTime &B) { return keskar::getDateTimeLong(A, B); }
    bool GetapzqStatus(const QString &Period);
    double GetGoodsPrice(const QString &GoodsId, int Kind, const QString &Party);
    double GetInGoodsPrice(const QString &GoodsId);
    bool QueryGoods(const QString &Text, QString &GoodsId);
    GoodsStockLayer GetGoodsStock(const QString &GoodsId, const QString &DeptId);
    // The price check of an issue before its audit: a line answered 是 takes the proposed price
    // and the amount LineAmount(quantity, price) gives it; no other line changes.
    bool CheckDetail(TBillType BillType, const QString &BillNo, const QString &DeptId,
                     plat::ClientDataSet *Detail, int &Declined, int &Updated,
                     const std::function<double(double Qty, double Price)> &LineAmount);

    // ---- grid services ----------------------------------------------------------------------
    QList<plat::DataGrid *> FGrids;
    QStringList FGridTitles;
    plat::DataGrid *FActGrid = nullptr;
    // Theme look for the grids (font 10, alternating row colours, title colour, lines,
    // sorting by title click) and registration of grids and titles.
    virtual void setDbgrid(const QList<plat::DataGrid *> &Grids, const QStringList &Titles);
    void SetDbgridTitleColor(plat::DataGrid *Grid);
    static QString GetDbgrdName(const QList<plat::DataGrid *> &Grids);
    void LoadFieldLayout(const QString &Suffix);
    void setLayout(const QString &Suffix);
    // One footer row: kinds 5 "合计:", 1 sum, 3 count; other kinds leave the footer as it was.
    void CalcTotalAmt(plat::DataGrid *Grid, const QStringList &Fields, const QList<TFooterValueType> &Kinds);
    // Spreadsheet export of the grid's visible columns (file written and opened).
    // Returns the file written, empty when nothing was exported.
    QString ExportGrid(plat::DataGrid *Grid);
    void setActGrid(plat::DataGrid *Grid) { FActGrid = Grid; }

    // ---- theme ------------------------------------------------------------------------------
    void doChangeTheme();
    // Gives every button below Container (push and tool buttons, check boxes and radio
    // buttons, at any depth; a button's own children are not walked) the theme's window
    // colour, and with Flag the flat look: a push button without its frame, a tool button
    // raised only under the mouse. Offered to descendants that place buttons of their own.
    void SetTheme(bool Flag, QWidget *Container);

    // ---- virtual steps ------------------------------------------------------------------------
    virtual void onNoitify() {}
    virtual void onNoitifyEx() {}
    virtual void ViewBill() {}
    virtual bool Query(plat::ClientDataSet *DataSet);

    // ---- action handlers (descendants call the base first) ------------------------------------
    virtual void ActExitExecute();
    virtual void ActNewExecute();
    virtual void ActEditExecute();
    virtual void ActDeleteExecute() {}
    virtual void ActExportDataExecute();
    virtual void ActReportDesignExecute();
    virtual void ActLayoutExecute();
    virtual void ActPrintFromFileExecute();
    virtual void ActRefreshExecute() {}
    virtual void ActSearchExecute();
    virtual void ActPrintDataSetExecute() {}
    virtual void ActPrintDgridExecute() {}
    virtual void actActHelpExecute() {}
    virtual void ActOtherExecute() {}
    virtual void ActViewDetailExecute() {}
    virtual void ActClearIcCardidExecute();

    // Operation-log entry with the window's class name.
    void WriteLog(const QString &Text, int Code);

    // The card-clearing password setting (file and key), for installers and tests.
    static QString cardSettingsFile();

protected:
    // A window action with a hint, in the window's own action list, its shortcut
    // working only while the window is active.
    plat::Action *addWindowAction(const QString &text, const QString &hint, std::function<void()> handler);
    void onCreate() override;
    // Fills the pick lists (FillLists), then the rest of the show.
    void onShow() override;
    void onActivate() override;
    void onModuleId(int moduleId) override;
    void onThemeChanged() override;
    void onDestroy() override;

    // Fills the window's pick lists (employees, categories, ...) from the server. The base
    // runs it on every show, once the window is bound to the shell (a list read before that
    // comes back empty), and then shows every bound list its field's value again. A window
    // fills its lists here and nowhere else.
    virtual void FillLists() {}

    // Message boxes of the common functions (no box when there is none).
    int MsginfoBox(const QString &Text);
    int MsgErrBox(const QString &Text);
    int MsgYesnoBox(const QString &Text);
    // The delete question of every window ("你确定要删除当前记录吗?"): true on Yes.
    bool askDeleteCurrent();
    // How a refusal is said: an error box or, where the window words it as a notice, an
    // information box.
    enum class RefusalBox { Error, Notice };
    // The one refusal step of a window's own check. Says why a save of the record of `ds` is
    // refused (an error box unless told otherwise), then gives the keys to where the clerk types
    // the field the refusal names: its box (a line, a list, a date, a number; on a tab page not
    // shown, the page brought forward) or its column's cell in a grid over `ds`, the whole text
    // selected, so the next keys replace it. The save stops there; the window says nothing more.
    // A refusal that names no field refuses the whole record (a bill already confirmed): the
    // keys stay in the box they are in, its whole text selected.
    void refuseSave(const plat::ClientDataSet &ds, const keskar::SaveRefusal &refusal, RefusalBox kind = RefusalBox::Error);
    // The same step for a box bound to no field (a dialog's own value or choice, a calculator's
    // amount, a path): says why, then gives that box the keys, its text selected.
    void refuseSave(QWidget *box, const QString &message, RefusalBox kind = RefusalBox::Error);
    // A day for a record chosen on the date picker of the common functions (`caption`; on `day`
    // when `useGiven`), kept to the record's rules: a day `refusalOf` refuses is said once and the
    // picker comes up again on that day, to be mended or given up (取消: false, `day` as it was).
    // True with the chosen day in `day`. Every command that stores a picked day for a record with
    // an order (a leave closed, an employee leaving, a stock layer's day) goes through it.
    bool selectDateByRules(TDateTime &day, const QString &caption, bool useGiven,
                           const std::function<keskar::SaveRefusal(const plat::Variant &day)> &refusalOf);
    // The common functions' required-field check (CheckField) of the record of `ds`, taken by the
    // same step: its message lists every required field left empty, and the keys go to the box
    // or cell of the first one. True when it refused the record.
    bool refuseRequiredLeftEmpty(plat::ClientDataSet &ds, RefusalBox kind);
    // After the server refused to store the changes of `ds` into `table` and said why
    // (`refusal`): when a row is new, or its key changed, and its key (`keyFields`,
    // ";"-separated) names a row the table holds already or another row of `ds` has, makes that
    // row current and gives the keys to the key's box or cell, its text selected, for the code
    // to be mended there. Of several such rows, the one the refusal names ("记录[rid=7]", by the
    // key it had) wins, then the current one. True when it did.
    bool keysToKeyThatExists(plat::ClientDataSet &ds, const QString &table, const QString &keyFields,
                             const QString &refusal = QString());

    // Closing by any road (the title bar, Esc, the window's own 取消 or 退出) asks
    // "数据已修改,是否保存?" while the window holds changes it has not stored: 是 stores them
    // and closes (a refused store keeps the window), 否 closes without them, 取消 keeps the
    // window with everything typed. A window declares such changes in holdsPendingChanges()
    // and stores them in storePendingChanges(), as its own save command does.
    bool onCloseQuery() override;
    // A close over a value a box refused, where the window's close step asked nothing (a query
    // window's condition, a dialog's box): "是否退出?", 是 leaves without it, 否 keeps the window
    // with the keys in that box.
    bool onCloseOverRefusedText() override;
    virtual bool holdsPendingChanges() const { return false; }
    virtual bool storePendingChanges() { return true; }

    keskar::ReportVars FVarList;

private:
    // The theme's window colour; none while the theme names no colour of its own.
    std::optional<QColor> themeFormColor() const;
    void createActions();
    plat::ClientDataSet *moduleCache(const QString &fileName);
};

// RAII guard for a data set's disable/enableControls.
class KESKAR_EXPORT ControlsDisabled
{
public:
    explicit ControlsDisabled(plat::ClientDataSet *ds);
    ~ControlsDisabled();

private:
    plat::ClientDataSet *m_ds;
};

// Shows a status text in the main window while the guard lives (also when the
// work in between fails).
class KESKAR_EXPORT StatusShown
{
public:
    StatusShown(IMainForm *mainForm, const QString &text);
    ~StatusShown();
    StatusShown(const StatusShown &) = delete;
    StatusShown &operator=(const StatusShown &) = delete;

private:
    IMainForm *m_main;
};

// True when the widget with the focus is a grid (an item view or its editor).
KESKAR_EXPORT bool focusInGrid();
