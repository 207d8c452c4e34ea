// TfmMain: the program's main window and the IMainForm service every module
// window and the common functions reach.
//
// It owns the package manager, the logon record, the colour theme, the edit mode,
// the scratch data set, the server connection with its calls, and the shared
// formula parser. It logs the user on each time it is shown, builds the menus and
// the quick bar, opens module windows by module string (tabbed MDI children, or
// modal windows), writes the operation log and reports errors (error window for
// failed server calls, error box and "ErrLog.Log" for everything else).
#pragma once

#include "PackageMgr.h"
#include "ShellRules.h"

#include "interfaces/MainIntf.h"
#include "interfaces/formula/ExprParser.h"
#include "platform/core/ClientDataSet.h"
#include "platform/core/ServerCalls.h"
#include "platform/core/ServerConnection.h"

#include <QMainWindow>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class TxAction;

namespace plat {
class Action;
class Form;
class ScrollingText;
}

class TfmMain : public QMainWindow, public IMainForm, public plat::ErrorSink
{
    Q_OBJECT
public:
    // searchFolders: where the package manager looks for modules (default: the
    // program folder, Lib/, bin/).
    explicit TfmMain(QStringList searchFolders = TPackageMgr::defaultSearchFolders(), QWidget *parent = nullptr);
    ~TfmMain() override;

    // ---- ICommon ---------------------------------------------------------------------------
    plat::Variant DoAnything(const plat::Variant &A, const plat::Variant &B, const plat::Variant &C) override;
    QString GetClassNameEx() override { return QStringLiteral("TfmMain"); }
    int GetFlag() override { return 0; }
    bool QueryInterface(const IID &iid, void **out) override { return QueryInterfaces<IMainForm>(this, iid, out); }

    // ---- IMainForm ---------------------------------------------------------------------------
    plat::ServerConnection *GetConnection() override { return &m_conn; }
    plat::Variant GetData(const QString &SQL) override;
    bool GetDataInto(const QString &SQL, plat::ClientDataSet &DataSet) override;
    int RunSQL(const QString &SQL) override;
    int RunSQLEx(const QString &SQL, int &N) override;
    int RunSQLInTran(const QString &SQL, int N) override;
    void UpdateData(plat::ClientDataSet *DataSet, const QString &TableName) override;
    int RegUserInfo(const QString &UserId, const QString &UserName, int Kind) override;
    bool ExecMySQL(const QString &SQL, QString &Msg, bool InTran) override;
    void UpdateDataEx(plat::ClientDataSet *DataSet, const QString &TableName, QString &ErrMsg, bool &Ok,
                      const QString &KeyFields, bool IsDelete) override;
    void UpdateDataSets(const TDataSetList &DataSets, const QStringList &TableNames, const QStringList &KeyFields,
                        QString &ErrMsg, bool &Ok, int &Failed) override;
    bool UpdateDataSetThen(plat::ClientDataSet *DataSet, const QString &TableName, const QString &KeyFields,
                           const QString &ThenSql, QString &ErrMsg) override;
    int Reserved() override { return 0; }
    LogonInfo *GetLogonInfo() override { return &m_logon; }
    TEditModes GetEditMode() override { return m_editMode; }
    TArrayModes GetAllowedModes() override { return m_allowedModes; }
    IHzSpell *GetHzSpell() override;
    ICommonFunction *GetCommonFunction() override;
    plat::ClientDataSet *GetAdsQry() override { return m_adsQry; }
    QWidget *GetHandle() override { return this; }
    void SetEditMode(TEditModes Value) override { m_editMode = Value; }
    void SetAllowedModes(const TArrayModes &Value) override { m_allowedModes = Value; }
    bool FindMDIChild(const QString &ClassName, plat::Form *&Form) override;
    QString GetCommonDlgClassName(TCommonDlgType Dlg) override;
    int GetMcCardType() override { return 0; }
    plat::Form *OpenModule(const QString &Package, const QString &ClassName, int ModuleId, bool Keep) override;
    void OpenCommonDlg(TCommonDlgType Dlg) override;
    TComponentClass GetModuleClass(const QString &Package, const QString &ClassName, bool Keep) override;
    TComponentClass GetCommonDlgClass(TCommonDlgType Dlg, bool Keep) override;
    void ShowStatus(const QString &Text) override;
    void ClearStatus() override;
    bool SaveControlCaptions(QWidget *) override { return false; }
    bool LoadControlCaptions(QWidget *) override { return false; }
    void NotifyChangeTheme() override;
    void LoadTheme(QObject *Target) override;
    Theme *GetTheme() override { return &m_theme; }
    void BuildMenus() override;
    void WriteLog(const QString &Descs, const QString &ModuleClass, int Flag) override;
    void LoadSysSetting() override;
    bool LoadGridPrintSetup(const QString &Report, const QString &Scheme, RptInfo &Info,
                            QStringList &Schemes) override;
    void ApplyGridPrintSetup(RptInfo &Info, plat::GridPrinter *Grid) override;
    bool LoadPrintLayout(const QString &Report, RptInfoEx &Info) override;
    void SavePrintLayout(const QString &Report, const RptInfoEx &Info) override;
    void DeletePrintLayout(const QString &Report) override;
    TExprNodes *GetExprNodes() override { return &m_exprNodes; }
    TExprParser *GetExprParser() override;
    void SetExprNodes(const TExprNodes &Value) override { m_exprNodes = Value; }
    bool CheckDateTimeFormat(bool &Changed) override;

    // ---- ErrorSink (the server calls report here) --------------------------------------------
    void showErrorText(const QString &text) override;
    void showErrorBox(const QString &text) override;
    void showStatus(const QString &text) override;

    // ---- the shell's own operations -----------------------------------------------------------
    // The logon and everything after it; false when the logon was cancelled or failed.
    bool FormShow();
    void EnterSystem();
    // Opens a bare module string: module id (cache, then server), run right, window.
    // Aborts silently (plat::Abort) after its message when there is no id or no right.
    void OpenModuleByFile(const QString &moduleString);
    // The module id of a window class (the local module cache first, then the server); 0 when unknown.
    int moduleIdOf(const QString &file, const QString &cls);
    // A menu action: run right, then a system command or the window.
    void ExecuteModuleAction(TxAction *action);
    void DispatchModule(const QString &moduleText, const QString &flag, int moduleId);
    // The stock-period text; also stores chkoutDate and StartDate in the logon record.
    QString StockPeriodText();
    // The application-wide error handler.
    void AppException(std::exception_ptr error);
    void WriteErrLog(const QString &line);
    // Re-logon (asks first), lock and password buttons of the status bar.
    void BtnLogonClick();
    void btnLockClick();
    void btnChangePasswdClick();
    // Closes every module window, each through its own close handling; false (the rest left
    // open) as soon as one stays open. The program's exit and the relogon both end the session
    // this way.
    bool CloseAllChildren();
    // Leaving the window in front is leaving its box: hands over what is typed there before
    // another window comes forward. False when it was refused (said once, the box keeps the
    // keys): the window stays in front.
    bool leaveActiveWindow();
    // Destroys every module window and the common-function object, runs pending
    // deletions, then unloads the modules. Runs once (also from the destructor).
    void shutdown();

    // Quick-bar buttons by tag (0 closes the main window).
    void sp1Click(int tag);
    static QString quickModule(int tag);

    // Parts the tests look at.
    TPackageMgr &packageMgr() { return *m_packages; }
    plat::ServerCalls &serverCalls() { return m_calls; }
    QMdiArea *mdiArea() const { return m_mdi; }
    QTabBar *tabSet() const { return m_tabs; }
    QTabWidget *pageMain() const { return m_pageMain; }
    QToolBar *quickBar() const { return m_quickBar; }
    bool startPageVisible() const;
    QString statusText() const;
    QString periodText() const;
    QList<TxAction *> menuActions() const { return m_menuActions; }
    const shell::FrameSettings &frameSettings() const { return m_frame; }
    // Makes the logon step replaceable (tests log on without the dialog module).
    void setLogonHandler(std::function<bool(LogonInfo *)> handler) { m_logonHandler = std::move(handler); }
    // The public-address page (a setting; empty turns the look-up off).
    void setPublicAddressPage(const QString &url);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void buildUi();
    void buildQuickBar();
    void addMenuNodes(const QList<shell::MenuNode> &nodes, class QMenu *parent, QListWidget *navList);
    void resetNavigation();
    void AddWindowTab(plat::Form *form);
    void MDITabSetChange(int index);
    void onFormActivated(quintptr handle);
    void onFormDestroyed(quintptr handle);
    int tabOfHandle(quintptr handle) const;
    // Selects the window's tab and makes it the active window, restored when minimised. The
    // window in front is left first; a refusal there aborts silently.
    void bringToFront(plat::Form *form);
    // The module window in front of the window area (none while the start page shows).
    plat::Form *activeForm() const;
    void setStartPageVisible(bool visible);
    void applyMenuColours();
    void applyFrameSettings(QWidget *target, const shell::FrameSettings &frame);
    void runSystemCommand(const QString &command);
    // Writes the pending "entered module" log entry of DispatchModule, once.
    void logWindowOpened();
    QMdiSubWindow *subWindowOf(const plat::Form *form) const;
    QList<plat::Form *> mdiForms() const;
    QString appPath() const;
    void connectToServer();

    std::unique_ptr<TPackageMgr> m_packages;
    QPointer<QWidget> m_commonObject;
    ICommonFunction *m_common = nullptr;
    IHzSpell *m_hzSpell = nullptr;
    LogonInfo m_logon;
    Theme m_theme;
    shell::FrameSettings m_frame;
    TEditModes m_editMode = EmModify;
    TArrayModes m_allowedModes;
    plat::ClientDataSet *m_adsQry = nullptr;
    plat::ServerConnection m_conn;
    plat::ServerCalls m_calls;
    int m_logAttempts = 0;
    bool m_tabGuard = false;
    bool m_shutDown = false;
    bool m_everLoggedOn = false;
    bool m_inFormShow = false;
    // Set while the session's windows are brought forward one by one to be closed: each reads
    // what it holds in its own close step, none is left by the switch.
    bool m_closingWindows = false;
    std::unique_ptr<TExprParser> m_parser;
    TExprNodes m_exprNodes;
    std::function<bool(LogonInfo *)> m_logonHandler;
    QString m_productCaption;
    QString m_openLogClass;

    QStackedWidget *m_center = nullptr;
    QWidget *m_startPage = nullptr;
    QTabWidget *m_pageMain = nullptr;
    QStyle *m_navigationStyle = nullptr;
    QLabel *m_panelMain = nullptr;
    QMdiArea *m_mdi = nullptr;
    QTabBar *m_tabs = nullptr;
    QToolBar *m_quickBar = nullptr;
    QLabel *m_loginfo = nullptr;
    QLabel *m_lbinfo2 = nullptr;
    plat::ScrollingText *m_statDisplay = nullptr;
    QLabel *m_statWeek = nullptr;
    QList<TxAction *> m_menuActions;
    plat::Action *m_actClose = nullptr;
    plat::Action *m_actCloseAll = nullptr;
};
