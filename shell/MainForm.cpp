#include "MainForm.h"
#include "interfaces/ShellRequests.h"

#include "ErrorWindow.h"
#include "PrintLayouts.h"

#include "basewindows/BaseFm.h"
#include "basewindows/ModuleLookup.h"
#include "interfaces/Application.h"
#include "interfaces/CommonDlg.h"
#include "platform/core/Abort.h"
#include "platform/core/Environment.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Action.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/RefusedInput.h"
#include "platform/ui/ScrollingText.h"
#include "platform/ui/TxAction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProxyStyle>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace {

// The objects of a list, each behind a pointer that turns null when the object goes.
template <class T>
QList<QPointer<T>> guardedList(const QList<T *> &objects)
{
    return QList<QPointer<T>>(objects.begin(), objects.end());
}

// An icon that shows nothing: a window without an icon of its own carries it.
QIcon noIcon()
{
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

const char *const kProductCaption = "Quorvel泵车租赁管理系统 V2.6";

// The quick bar: tag, caption, module string (empty: close the main window).
struct QuickEntry
{
    int tag;
    const char *caption;
    const char *module;
};
const QuickEntry kQuick[] = {
    {1, "任 务", "Arnolt.bpl;TFmReminder"},   {2, "客 户", "Arnolt.bpl;TFmCustomer"},
    {3, "合 同", "Arnolt.bpl;TFmContract"},   {4, "预 约", "Arnolt.bpl;TFmAbill"},
    {5, "泵 送", "Arnolt.bpl;TFmAbillEx"},    {6, "入 库", "Pellure.bpl;TFmStockIn"},
    {7, "出 库", "Pellure.bpl;TFmStockOut"},  {8, "库 存", "Pellure.bpl;TFmGoodsStock"},
    {11, "车 辆", "Arnolt.bpl;TFmCar"},       {12, "工 资", "Wage.bpl;TFmBaseWage"},
    {9, "应 收", "Arnolt.bpl;TFmQAbillIncm"}, {10, "收 款", "Arnolt.bpl;TFmIncm"},
    {0, "退 出", ""},
};

// Navigation entries open with one click (and Enter), like links on a start page;
// a double click then does not open the window a second time.
class SingleClickActivation : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QString fieldText(plat::ClientDataSet &ds, const char *name)
{
    plat::Field *f = ds.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

QString classNameOf(QWidget *w)
{
    ICommon *c = nullptr;
    if (Supports(static_cast<QObject *>(w), c) && c)
        return c->GetClassNameEx();
    return QString::fromLatin1(w->metaObject()->className());
}

bool isPlainStyle(QWidget *w)
{
    return w->property("formStyle").toString().compare(QLatin1String("normal"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- creation and destruction -------------------------------------------------------------------

TfmMain::TfmMain(QStringList searchFolders, QWidget *parent)
    : QMainWindow(parent), m_calls(m_conn, this)
{
    setObjectName(QStringLiteral("fmMain"));
    m_productCaption = QString::fromUtf8(kProductCaption);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    resize(1070, 685);
    m_adsQry = new plat::ClientDataSet(this);
    buildUi();
    SetApplicationMainForm(this);

    // The modules find their libraries through their own run path; the search list
    // for module files is the package manager's.
    m_packages = std::make_unique<TPackageMgr>(std::move(searchFolders));
    QCoreApplication::processEvents();
    GetHzSpell();
    GetCommonFunction();
    QCoreApplication::processEvents();

    connect(plat::FormHub::instance(), &plat::FormHub::formActivated, this, &TfmMain::onFormActivated);
    connect(plat::FormHub::instance(), &plat::FormHub::formDestroyed, this, &TfmMain::onFormDestroyed);
    // A press on another window's tab leaves the window in front first (eventFilter).
    m_tabs->installEventFilter(this);
    // With maximised windows, the window that comes to the front when another one closes is
    // maximised as the others were.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub && m_theme.BMaxForm && sub->isVisible() && !sub->isMaximized())
            sub->showMaximized();
    });

    const plat::IniFile settings(appPath() + QStringLiteral("Tolvane.ini"));
    setPublicAddressPage(settings.readString(QStringLiteral("Network"), QStringLiteral("PublicAddressPage")));
}

TfmMain::~TfmMain()
{
    shutdown();
    if (ApplicationMainForm() == this)
        SetApplicationMainForm(nullptr);
}

void TfmMain::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Every object of a module goes before the module: the module windows (MDI
    // children and top-level windows), whatever was created with the application as
    // owner, and the common-function object; then the pending deletions and posted
    // events run, and only then are the modules unloaded.
    // A window may free others as it goes (a window it made, or another's frame), so each
    // list is held as guarded pointers and an entry already gone is passed over.
    for (const QPointer<QMdiSubWindow> &sub : guardedList(m_mdi->subWindowList())) {
        if (!sub)
            continue;
        QWidget *w = sub->widget();
        sub->setWidget(nullptr);
        delete w;
        delete sub.data();
    }
    for (const QPointer<QWidget> &w : guardedList(QApplication::topLevelWidgets()))
        if (w && w != this && !w->parent() && (qobject_cast<plat::Form *>(w) || w == m_commonObject.data()))
            delete w.data();
    if (qApp) {
        for (const QPointer<QObject> &o : guardedList(qApp->children()))
            if (o && o->isWidgetType())
                delete o.data();
    }
    delete m_commonObject.data();
    m_common = nullptr;
    m_hzSpell = nullptr;
    m_menuActions.clear();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_packages->unloadAll();
}

void TfmMain::buildUi()
{
    setWindowTitle(m_productCaption);

    m_quickBar = addToolBar(QStringLiteral("PanelTop"));
    m_quickBar->setObjectName(QStringLiteral("PanelTop"));
    m_quickBar->setMovable(false);
    m_quickBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buildQuickBar();

    m_center = new QStackedWidget(this);
    m_center->setObjectName(QStringLiteral("WorkArea")); // the start page or the windows
    m_startPage = new QWidget(m_center);
    auto *startLayout = new QVBoxLayout(m_startPage);
    startLayout->setContentsMargins(0, 0, 0, 0);
    m_pageMain = new QTabWidget(m_startPage);
    m_pageMain->setObjectName(QStringLiteral("PageMain"));
    // Created after the tab widget's own page stack, so it outlives the pages that use it.
    m_navigationStyle = new SingleClickActivation;
    m_navigationStyle->setParent(m_pageMain);
    m_panelMain = new QLabel(m_startPage);
    m_panelMain->setObjectName(QStringLiteral("PanelMain"));
    m_panelMain->setAlignment(Qt::AlignCenter);
    m_panelMain->hide();
    startLayout->addWidget(m_pageMain);
    startLayout->addWidget(m_panelMain);

    auto *work = new QWidget(m_center);
    auto *workLayout = new QVBoxLayout(work);
    workLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->setSpacing(0);
    m_mdi = new QMdiArea(work);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    workLayout->addWidget(m_mdi);
    m_center->addWidget(m_startPage);
    m_center->addWidget(work);

    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(m_center, 1);
    m_tabs = new QTabBar(central);
    m_tabs->setObjectName(QStringLiteral("MDITabSet"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->addTab(QStringLiteral("主页"));
    m_tabs->setTabData(0, QVariant::fromValue<qulonglong>(0));
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    centralLayout->addWidget(m_tabs);
    setCentralWidget(central);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { plat::guarded([&] { MDITabSetChange(i); }); });

    m_actClose = new plat::Action(QStringLiteral("&C.关闭"), this);
    m_actClose->setHandler([this] {
        const quintptr h = m_tabs->tabData(m_tabs->currentIndex()).toULongLong();
        for (plat::Form *f : mdiForms())
            if (f->handle() == h)
                f->close();
    });
    m_actCloseAll = new plat::Action(QStringLiteral("&A关闭所有窗口"), this);
    m_actCloseAll->setHandler([this] {
        ICommonFunction *cf = GetCommonFunction();
        if (cf && cf->MsgYesnoBox(QStringLiteral("是否关闭所有打开的窗口?继续吗?"), 2052) == plat::IdNo)
            return;
        const QList<plat::Form *> forms = mdiForms();
        for (auto it = forms.rbegin(); it != forms.rend(); ++it)
            (*it)->close();
    });
    connect(m_tabs, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_tabs->currentIndex() == 0)
            return; // no popup on the home tab
        QMenu menu(this);
        menu.addAction(m_actClose);
        menu.addAction(m_actCloseAll);
        menu.exec(m_tabs->mapToGlobal(pos));
    });

    // Status bar.
    QStatusBar *bar = statusBar();
    m_loginfo = new QLabel(QStringLiteral("[登录信息]"), bar);
    m_loginfo->setObjectName(QStringLiteral("Loginfo"));
    m_lbinfo2 = new QLabel(bar);
    m_lbinfo2->setObjectName(QStringLiteral("lbinfo2"));
    m_lbinfo2->setStyleSheet(QStringLiteral("color: red"));
    const plat::IniFile settings(appPath() + QStringLiteral("Tolvane.ini"));
    const auto contact = [&settings](const char *key, const char *def = "") {
        return settings.readString(QStringLiteral("Contacts"), QString::fromLatin1(key), QString::fromUtf8(def)).trimmed();
    };
    // The greeting scrolls in a box of its own; a click changes how it scrolls.
    m_statDisplay = new plat::ScrollingText(contact("Greeting"), bar);
    m_statDisplay->setObjectName(QStringLiteral("StatDisplay"));
    m_statDisplay->setFixedWidth(260);
    m_statDisplay->setVisible(!m_statDisplay->text().isEmpty());
    m_statWeek = new QLabel(bar);
    m_statWeek->setObjectName(QStringLiteral("StatWeek"));
    bar->addWidget(m_loginfo);
    bar->addWidget(m_lbinfo2, 1);
    bar->addWidget(m_statDisplay);
    bar->addPermanentWidget(m_statWeek);
    auto addButton = [&](const char *name, const QString &text, const QString &hint, std::function<void()> fn) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [fn] { plat::guarded(fn); });
        bar->addPermanentWidget(b);
        return b;
    };
    addButton("btnLock", QStringLiteral("锁定程序"), QStringLiteral("锁定程序"), [this] { btnLockClick(); });
    addButton("btnChangePasswd", QStringLiteral("更改密码"), QStringLiteral("更改密码"), [this] { btnChangePasswdClick(); });
    addButton("BtnLogon", QStringLiteral("重新登录"), QStringLiteral("重新登录"), [this] { BtnLogonClick(); });
    // The maker's contacts, as the settings give them: a contact button only where its
    // address is set, hinted with the contact's name; the maker's name, which opens the
    // web site when one is set.
    const auto open = [](const QString &link) { return [link] { QDesktopServices::openUrl(QUrl(link)); }; };
    const QString support = contact("SupportLink"), sales = contact("SalesLink"), web = contact("WebSite");
    if (!support.isEmpty())
        addButton("qq1", QStringLiteral("QQ"), contact("SupportHint", "技术支持"), open(support));
    if (!sales.isEmpty())
        addButton("qq2", QStringLiteral("QQ"), contact("SalesHint", "销售咨询"), open(sales));
    const QString maker = contact("Maker");
    if (!maker.isEmpty()) {
        QToolButton *labCm = addButton("LabCm", maker, web, web.isEmpty() ? std::function<void()>([] {}) : open(web));
        if (!web.isEmpty())
            labCm->setCursor(Qt::PointingHandCursor);
    }
}

void TfmMain::buildQuickBar()
{
    for (const QuickEntry &e : kQuick) {
        if (e.tag == 11 || e.tag == 6 || e.tag == 4 || e.tag == 0)
            m_quickBar->addSeparator();
        auto *a = new QAction(QString::fromUtf8(e.caption), m_quickBar);
        a->setObjectName(QStringLiteral("sp%1").arg(e.tag));
        const int tag = e.tag;
        connect(a, &QAction::triggered, this, [this, tag] { plat::guarded([&] { sp1Click(tag); }); });
        m_quickBar->addAction(a);
    }
}

QString TfmMain::quickModule(int tag)
{
    for (const QuickEntry &e : kQuick)
        if (e.tag == tag)
            return QString::fromUtf8(e.module);
    return QString();
}

void TfmMain::sp1Click(int tag)
{
    if (tag == 0) {
        close();
        return;
    }
    const QString module = quickModule(tag);
    if (!module.isEmpty())
        OpenModuleByFile(module);
}

QString TfmMain::appPath() const
{
    return plat::programFolder();
}

void TfmMain::setPublicAddressPage(const QString &url)
{
    if (url.trimmed().isEmpty()) {
        m_calls.setPublicPageFetcher({});
        return;
    }
    const QUrl address(url.trimmed());
    m_calls.setPublicPageFetcher([address]() -> QString {
        QNetworkAccessManager net;
        QNetworkRequest req(address);
        req.setTransferTimeout(3000);
        QNetworkReply *reply = net.get(req);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        QString page;
        if (reply->error() == QNetworkReply::NoError)
            page = QString::fromUtf8(reply->read(4096));
        reply->deleteLater();
        // The answer is used only when it is a plain host name or address.
        const QString found = plat::ServerCalls::publicAddressFromPage(page);
        return shell::isPlainHostOrAddress(found) ? QLatin1Char('[') + found + QLatin1Char(']') : QString();
    });
}

// ---- ICommon -----------------------------------------------------------------------------------------

plat::Variant TfmMain::DoAnything(const plat::Variant &A, const plat::Variant &, const plat::Variant &)
{
    if (A.toString() == QLatin1String(kStockPeriodChanged))
        m_statWeek->setText(StockPeriodText());
    return plat::Variant();
}

// ---- common functions ------------------------------------------------------------------------------

ICommonFunction *TfmMain::GetCommonFunction()
{
    if (!m_common && !m_shutDown) {
        TComponentClass cls = m_packages->LoadModule(QStringLiteral("Common.bpl"), QStringLiteral("TCommFunction"), false);
        if (cls) {
            // Created with no owner: the shell deletes it before the modules go.
            QWidget *w = cls->createInstance(nullptr);
            if (w) {
                m_commonObject = w;
                Supports(static_cast<QObject *>(w), m_common);
                Supports(static_cast<QObject *>(w), m_hzSpell);
            }
        }
    }
    return m_common;
}

IHzSpell *TfmMain::GetHzSpell()
{
    if (!m_hzSpell)
        GetCommonFunction();
    return m_hzSpell;
}

// ---- server calls (the shared server-call layer does the work) ----------------------------------------

plat::Variant TfmMain::GetData(const QString &SQL)
{
    return m_calls.getData(SQL);
}

bool TfmMain::GetDataInto(const QString &SQL, plat::ClientDataSet &DataSet)
{
    return m_calls.getData(SQL, DataSet);
}

int TfmMain::RunSQL(const QString &SQL)
{
    return m_calls.runSQL(SQL);
}

int TfmMain::RunSQLEx(const QString &SQL, int &N)
{
    return m_calls.runSQLEx(SQL, N);
}

int TfmMain::RunSQLInTran(const QString &SQL, int N)
{
    return m_calls.runSQLInTran(SQL, N);
}

void TfmMain::UpdateData(plat::ClientDataSet *DataSet, const QString &TableName)
{
    if (DataSet)
        m_calls.updateData(*DataSet, TableName);
}

int TfmMain::RegUserInfo(const QString &UserId, const QString &UserName, int Kind)
{
    return m_calls.regUserInfo(UserId, UserName, Kind, m_logon.ClientIP, m_logon.HostName);
}

bool TfmMain::ExecMySQL(const QString &SQL, QString &Msg, bool InTran)
{
    return m_calls.execMySQL(SQL, Msg, InTran);
}

void TfmMain::UpdateDataEx(plat::ClientDataSet *DataSet, const QString &TableName, QString &ErrMsg, bool &Ok,
                           const QString &KeyFields, bool IsDelete)
{
    if (!DataSet)
        throw std::runtime_error("UpdateDataEx: no data set");
    m_calls.updateDataEx(*DataSet, TableName, ErrMsg, Ok, KeyFields, IsDelete);
}

void TfmMain::UpdateDataSets(const TDataSetList &DataSets, const QStringList &TableNames, const QStringList &KeyFields,
                             QString &ErrMsg, bool &Ok, int &Failed)
{
    m_calls.updateDataSets(plat::tableDeltas(DataSets, TableNames, KeyFields), ErrMsg, Ok, Failed);
}

bool TfmMain::UpdateDataSetThen(plat::ClientDataSet *DataSet, const QString &TableName, const QString &KeyFields,
                                const QString &ThenSql, QString &ErrMsg)
{
    return m_calls.updateDataSetThen({DataSet, TableName, KeyFields}, ThenSql, ErrMsg);
}

void TfmMain::showErrorText(const QString &text)
{
    ShowErrorMsg(m_calls.mask(text));
}

void TfmMain::showErrorBox(const QString &text)
{
    const QString t = m_calls.mask(text);
    if (ICommonFunction *cf = GetCommonFunction())
        cf->MsgErrBox(t, 2052);
    else
        plat::messageBox(t, QStringLiteral("错误"), plat::MbOk | plat::MbIconError, this);
}

void TfmMain::showStatus(const QString &text)
{
    if (text.isEmpty())
        ClearStatus();
    else
        ShowStatus(text);
}

void TfmMain::connectToServer()
{
    m_conn.close();
    m_conn.setHost(m_logon.SvrHost.isEmpty() ? QStringLiteral("127.0.0.1") : m_logon.SvrHost);
    m_conn.setCredentials(m_logon.UserId, m_logon.Passwd);
    m_calls.setSecrets(m_logon.Passwd.isEmpty() ? QStringList() : QStringList{m_logon.Passwd});
    m_conn.open();
}

// ---- status line -----------------------------------------------------------------------------------

void TfmMain::ShowStatus(const QString &Text)
{
    m_lbinfo2->setText(QStringLiteral("==>") + Text);
    // Painted at once, without running other pending events here: callers are often in
    // the middle of a window's own handler (the logon dialog closing itself), and a
    // pending deletion run from inside it would free the window under its caller.
    m_lbinfo2->repaint();
}

void TfmMain::ClearStatus()
{
    m_lbinfo2->clear();
    m_lbinfo2->repaint();
}

QString TfmMain::statusText() const
{
    return m_lbinfo2->text();
}

QString TfmMain::periodText() const
{
    return m_statWeek->text();
}

// ---- logon road ----------------------------------------------------------------------------------------

void TfmMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (e->spontaneous() || m_inFormShow)
        return;
    // The logon runs once the window is on screen, from the event loop.
    QTimer::singleShot(0, this, [this] {
        bool ok = false;
        const bool finished = plat::guarded([&] { ok = FormShow(); });
        // After the logon the program is on the screen. Shown again for 重新登录 after it went down
        // and came back with a window run modally (the pay sheet), the desk may bring it up
        // minimised, as it was last asked to be.
        if (isVisible() && isMinimized())
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        if (!m_everLoggedOn) {
            if (finished && !ok)
                close(); // the user gave up the logon: the program has nothing to show
            else if (!finished)
                // The logon failed (no server, say): the window stays, the user logs on again.
                ShowStatus(QStringLiteral("未登录: 请点击\"重新登录\"再次登录"));
        }
    });
}

bool TfmMain::FormShow()
{
    m_inFormShow = true;
    struct Reset { bool &b; ~Reset() { b = false; } } reset{m_inFormShow};
    // The title bar shows a title with the display name after it: the name goes first, and the
    // title is given again (an unchanged title is not passed on), or the bar keeps both names.
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(QString());
    setWindowTitle(m_productCaption);
    m_logAttempts = 0;
    bool ok = false;
    if (m_logonHandler) {
        ok = m_logonHandler(&m_logon);
    } else {
        ICommonFunction *cf = GetCommonFunction();
        if (!cf)
            throw std::runtime_error("没有公共函数模块 Common.bpl, 无法登录");
        ok = cf->Logon(&m_logon);
    }
    if (!ok)
        return false;
    EnterSystem();
    m_everLoggedOn = true;
    m_loginfo->setText(QStringLiteral("[登录用户:") + m_logon.UserName);
    LoadSysSetting();
    WriteLog(QStringLiteral("登录系统"), QStringLiteral("TfmMain"), 0);
    QCoreApplication::processEvents();
    if (ICommonFunction *cf = GetCommonFunction()) {
        QString start;
        cf->ReadRunInfo(QStringLiteral("TFmReminder"), QStringLiteral("Start"), start);
        if (start == QLatin1String("1")) {
            // The reminder's module id is whatever the module list gives its class.
            const int id = moduleIdOf(QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmReminder"));
            if (id > 0 && cf->CheckUserPriv(id, RightRun))
                OpenModuleByFile(QStringLiteral("Arnolt.bpl;TFmReminder"));
        }
    }
    return true;
}

void TfmMain::EnterSystem()
{
    const StatusShown status(this, QStringLiteral("正在进入系统..."));
    LoadTheme(this);
    resetNavigation();
    connectToServer();
    ShowStatus(QStringLiteral("正在创建菜单..."));
    BuildMenus();
    applyMenuColours();
    RegUserInfo(m_logon.UserId, m_logon.UserName, 1);
}

void TfmMain::BtnLogonClick()
{
    ICommonFunction *cf = GetCommonFunction();
    if (cf && cf->MsgYesnoBox(QStringLiteral("请确保数据已保存再重新登录!,确定重新登录吗?"), 2052) == plat::IdNo)
        plat::abortSilently();
    // The session's windows go before the logon is shown: a window kept open by its own
    // question keeps the session as it is.
    if (!CloseAllChildren())
        plat::abortSilently();
    hide();
    show();
}

bool TfmMain::CloseAllChildren()
{
    // One at a time, in the order they were opened, each brought to the front first so that
    // its own question (unsaved edits) is asked in front of it and answered before the next.
    // Bringing a window forward here leaves none: each reads what it holds in its own close.
    m_closingWindows = true;
    struct Reset { bool &b; ~Reset() { b = false; } } reset{m_closingWindows};
    for (const QPointer<plat::Form> &f : guardedList(mdiForms())) {
        QMdiSubWindow *sub = f ? subWindowOf(f) : nullptr;
        if (!sub || sub->isHidden())
            continue; // gone, or closing already
        const QPointer<QMdiSubWindow> frame(sub);
        bringToFront(f);
        if (!f->close())
            return false;
        // Freed at once, the window before its frame: the next window asks in front of a window
        // area and a tab bar that no longer show this one, and the logon that may follow finds
        // no trace of it (a maximised window's buttons in the menu bar).
        if (f)
            QCoreApplication::sendPostedEvents(f, QEvent::DeferredDelete);
        if (frame)
            QCoreApplication::sendPostedEvents(frame, QEvent::DeferredDelete);
    }
    return true;
}

namespace {
// While the program is locked the windows behind the lock box show no data: the window area
// (and the start page) and the tab bar naming the open windows are hidden until the password
// was given again. What is hidden keeps its place, so nothing else moves into the middle.
void lockHidingWindows(ICommonFunction *cf, const QList<QWidget *> &hide)
{
    if (!cf)
        return;
    // Once the windows show again, the keys are back in the box the clerk was typing in, its
    // text selected: hiding the window area took them away from it.
    const plat::KeysComeBack keys;
    struct Restore {
        QList<QPointer<QWidget>> widgets;
        QList<bool> shown;
        ~Restore()
        {
            for (qsizetype i = 0; i < widgets.size(); ++i)
                if (widgets[i]) {
                    widgets[i]->setVisible(shown[i]);
                    QSizePolicy p = widgets[i]->sizePolicy();
                    p.setRetainSizeWhenHidden(false);
                    widgets[i]->setSizePolicy(p);
                }
        }
    } restore;
    for (QWidget *w : hide) {
        if (!w)
            continue;
        restore.widgets << w;
        restore.shown << w->isVisible();
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
        w->setVisible(false);
    }
    cf->LockFrm();
}
} // namespace

void TfmMain::btnLockClick()
{
    lockHidingWindows(GetCommonFunction(), {m_center, m_tabs});
}

void TfmMain::btnChangePasswdClick()
{
    if (ICommonFunction *cf = GetCommonFunction())
        cf->ChangePasswd();
    WriteLog(QStringLiteral("更改密码"), QStringLiteral("TfmMain"), 0);
}

void TfmMain::closeEvent(QCloseEvent *e)
{
    if (m_everLoggedOn) {
        ICommonFunction *cf = GetCommonFunction();
        if (cf && cf->MsgYesnoBox(QStringLiteral("您确定退出系统吗?"), 2052) != plat::IdYes) {
            e->ignore();
            return;
        }
        // The windows go first, each by its own close step, as at a relogon: what a window holds
        // is asked about in front of it, and a window kept open keeps the program running.
        bool closed = false;
        plat::guarded([&] { closed = CloseAllChildren(); });
        if (!closed) {
            e->ignore();
            return;
        }
        try {
            RegUserInfo(m_logon.UserId, QString(), 2);
        } catch (...) {
        }
        plat::guarded([&] { WriteLog(QStringLiteral("退出系统"), QStringLiteral("TfmMain"), 0); });
    }
    e->accept();
    QMainWindow::closeEvent(e);
}

void TfmMain::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // The main window is maximised whenever it becomes the active window.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !isMaximized())
        setWindowState(windowState() | Qt::WindowMaximized);
}

// ---- operation log and settings ------------------------------------------------------------------------

void TfmMain::WriteLog(const QString &Descs, const QString &ModuleClass, int Flag)
{
    if (!m_conn.isOpen()) {
        ++m_logAttempts;
        QCoreApplication::processEvents();
        ShowStatus(QStringLiteral("正在第%1次尝试连接数据库服务器,请稍候...").arg(m_logAttempts));
        try {
            m_conn.reconnect();
        } catch (const std::exception &e) {
            showErrorBox(QStringLiteral("连接数据库失败,原因如下:\r") + QString::fromUtf8(e.what()));
        }
        ClearStatus();
    }
    m_logAttempts = 0;
    if (ModuleClass.isEmpty())
        return;
    const QString now = plat::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString sql = QStringLiteral(" insert logFile(Date,Operator,Descs,iFlag,ModuleClass,ModuleName)  select "
                                       "%1,%2,%3,%4,%5,(select top 1 MenucName from ModuleList where ModuleName=%6) ")
                            .arg(keskar::sqlLiteral(now), keskar::sqlLiteral(m_logon.UserId),
                                 keskar::sqlLiteral(Descs), QString::number(Flag), keskar::sqlLiteral(ModuleClass),
                                 keskar::sqlLiteral(ModuleClass));
    try {
        RunSQL(sql);
    } catch (const std::exception &e) {
        m_conn.close();
        showErrorBox(QStringLiteral("写入日志文件失败,原因如下：\r") + QString::fromUtf8(e.what()));
    }
}

void TfmMain::LoadSysSetting()
{
    if (!m_conn.isOpen())
        return;
    m_logon.pointlen = 2;
    if (!m_calls.getData(QStringLiteral(" select top 1 cCmpName,* from sysSetting "), *m_adsQry) || m_adsQry->isEmpty())
        return;
    plat::ClientDataSet &q = *m_adsQry;
    q.first();
    m_logon.CodeNo = fieldText(q, "CodeNo");
    m_logon.cCmpName = fieldText(q, "cCmpName");
    m_logon.AreaName = fieldText(q, "AreaName");
    m_logon.Address = fieldText(q, "Address");
    m_logon.PostCode = fieldText(q, "PostCode");
    m_logon.Tel = fieldText(q, "Tel");
    m_logon.Fax = fieldText(q, "Fax");
    m_logon.Web = fieldText(q, "Web");
    m_logon.LinkMan = fieldText(q, "LinkMan");
    m_logon.EMail = fieldText(q, "EMail");
    m_logon.Tel2 = fieldText(q, "Tel2");
    m_logon.AccNam = fieldText(q, "AccNam");
    m_logon.AccNo = fieldText(q, "AccNo");
    if (plat::Field *f = q.findField(QStringLiteral("SysDate")))
        m_logon.SysDate = f->isNull() ? 0 : f->value().toDateTimeValue();
    if (plat::Field *f = q.findField(QStringLiteral("pointlen")))
        m_logon.pointlen = int(f->asInteger());
    if (plat::Field *f = q.findField(QStringLiteral("FlRat")))
        m_logon.FlRat = f->asFloat();
    if (plat::Field *f = q.findField(QStringLiteral("bStart")))
        m_logon.bStart = f->asBoolean();
    if (plat::Field *f = q.findField(QStringLiteral("PriceMode")))
        m_logon.PriceMode = int(f->asInteger());
    const QString company = q.fieldCount() > 0 ? q.field(0).asString().trimmed() : QString();
    setWindowTitle(windowTitle() + QStringLiteral("  - [") + company + QLatin1Char(']'));
    m_statWeek->setText(StockPeriodText());

    const QString user = keskar::sqlLiteral(m_logon.UserId);
    if (m_calls.getData(QStringLiteral("Select * from UserPriv where Userid=%1").arg(user), *m_adsQry))
        m_adsQry->saveToFile(appPath() + QStringLiteral("xml/UserPriv"), true);
    if (m_calls.getData(QStringLiteral("select m.*,u.Userid from modulelist m  join UserPriv u on m.Moduleid=u.Moduleid "
                                       " where u.Userid=%1 order by m.moduleid ")
                            .arg(user),
                        *m_adsQry))
        m_adsQry->saveToFile(appPath() + QStringLiteral("xml/modulelist"), true);
}

QString TfmMain::StockPeriodText()
{
    plat::ClientDataSet &q = *m_adsQry;
    if (!m_calls.getData(QStringLiteral("select StartDate,YearMth,chkoutDate from sysSetting"), q) || q.isEmpty())
        return QString();
    q.first();
    const QDateTime start = q.fieldByName(QStringLiteral("StartDate")).asDateTime();
    const QString text = shell::stockPeriodText(q.fieldByName(QStringLiteral("YearMth")).value(), start.date());
    plat::Field &chk = q.fieldByName(QStringLiteral("chkoutDate"));
    m_logon.chkoutDate = chk.isNull() ? 0 : chk.value().toDateTimeValue();
    const plat::Variant sv = q.fieldByName(QStringLiteral("StartDate")).value();
    m_logon.StartDate = sv.isEmptyOrNull() ? 0 : double(qint64(sv.toDateTimeValue()));
    return text;
}

// ---- errors -----------------------------------------------------------------------------------------------

void TfmMain::AppException(std::exception_ptr error)
{
    QString text;
    const shell::ErrorAction action = shell::classifyError(error, &text);
    text = m_calls.mask(text);
    switch (action) {
    case shell::ErrorAction::ConnectionMessage:
        showErrorBox(shell::connectionFailedText());
        return;
    case shell::ErrorAction::LogOnly:
        WriteErrLog(shell::errLogLine(text, m_logon.UserId, m_logon.AccName));
        return;
    case shell::ErrorAction::InputMessage:
        if (ICommonFunction *cf = GetCommonFunction())
            cf->MsginfoBox(text, 2052);
        else
            plat::messageBox(text, QStringLiteral("提示"), plat::MbOk | plat::MbIconWarning, this);
        return;
    case shell::ErrorAction::ShowAndLog:
        showErrorBox(shell::errorBoxText(text));
        WriteErrLog(shell::errLogLine(text, m_logon.UserId, m_logon.AccName));
        return;
    }
}

void TfmMain::WriteErrLog(const QString &line)
{
    shell::writeErrLog(appPath() + QStringLiteral("ErrLog.Log"), plat::Clock::now(), line);
}

// ---- theme -------------------------------------------------------------------------------------------------

void TfmMain::LoadTheme(QObject *Target)
{
    shell::FrameSettings frame;
    if (auto *w = qobject_cast<QWidget *>(Target))
        frame.FrameSides = w->property("frameSides").toInt();
    if (!shell::readTheme(appPath() + QStringLiteral("ThemeConfig.ini"), &frame, &m_theme))
        return;
    if (Target == this)
        m_frame = frame;
    if (auto *w = qobject_cast<QWidget *>(Target)) {
        w->setProperty("frameSides", frame.FrameSides);
        applyFrameSettings(w, frame);
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, plat::colorFromValue(m_theme.FormColor));
    setPalette(p);
    m_mdi->setBackground(plat::colorFromValue(m_theme.FormColor));
}

void TfmMain::applyFrameSettings(QWidget *target, const shell::FrameSettings &frame)
{
    // Edit controls of the window: background, focus and disabled colours, and the
    // frame when the theme shows frames.
    const QString edits = QStringLiteral("QLineEdit, QComboBox, QDateEdit, QSpinBox, QDoubleSpinBox, QPlainTextEdit, QTextEdit");
    auto sel = [&](const QString &suffix) {
        QStringList parts;
        for (const QString &e : edits.split(QStringLiteral(", ")))
            parts << e + suffix;
        return parts.join(QStringLiteral(", "));
    };
    QString css = sel(QString()) + QStringLiteral(" { background-color: %1; }").arg(plat::colorFromValue(frame.EdBackColor).name());
    css += sel(QStringLiteral(":focus")) + QStringLiteral(" { background-color: %1; }").arg(plat::colorFromValue(frame.EdFocusColor).name());
    css += sel(QStringLiteral(":disabled"))
        + QStringLiteral(" { background-color: %1; }").arg(plat::colorFromValue(frame.EdDisableColor).name());
    // A box that shows only (a name beside a code, a computed value, 建立人) looks like one
    // that is off, focused or not; a pick-only list is no such box.
    css += QStringLiteral("QLineEdit:read-only, QLineEdit:read-only:focus { background-color: %1; }")
               .arg(plat::colorFromValue(frame.EdDisableColor).name());
    if (frame.BShowFrame) {
        auto side = [&](int bit, const char *name) {
            return (frame.FrameSides & bit) ? QStringLiteral("border-%1: 1px solid %2;")
                                                  .arg(QString::fromLatin1(name), plat::colorFromValue(frame.FrameColor).name())
                                            : QString();
        };
        css += sel(QString()) + QStringLiteral(" { ") + side(shell::FrameSettings::Top, "top")
            + side(shell::FrameSettings::Left, "left") + side(shell::FrameSettings::Right, "right")
            + side(shell::FrameSettings::Bottom, "bottom") + QStringLiteral(" }");
        if (frame.BTrackHotFrame)
            css += sel(QStringLiteral(":hover"))
                + QStringLiteral(" { border-color: %1; }").arg(plat::colorFromValue(frame.HotFrameColor).name());
    }
    if (target == this) {
        // The shell's own edit controls only (status bar and start page).
        m_startPage->setStyleSheet(css);
        statusBar()->setStyleSheet(css);
    } else {
        target->setStyleSheet(css);
    }
}

void TfmMain::applyMenuColours()
{
    if (m_theme.BUseSysMenuColor) {
        menuBar()->setStyleSheet(QString());
        return;
    }
    menuBar()->setStyleSheet(QStringLiteral("QMenuBar { background-color: %1; } QMenu { background-color: %2; color: %3; }"
                                            " QMenu::icon { background-color: %4; }")
                                 .arg(plat::colorFromValue(m_theme.FormColor).name(), plat::colorFromValue(m_theme.MenuColor).name(),
                                      plat::colorFromValue(m_theme.MenuFontColor).name(), plat::colorFromValue(m_theme.MenuIconColor).name()));
}

void TfmMain::NotifyChangeTheme()
{
    for (plat::Form *f : mdiForms())
        f->postThemeChanged();
}

// ---- menus ----------------------------------------------------------------------------------------------------

void TfmMain::resetNavigation()
{
    m_pageMain->show();
    while (m_pageMain->count() > 0) {
        QWidget *page = m_pageMain->widget(0);
        m_pageMain->removeTab(0);
        delete page;
    }
}

void TfmMain::BuildMenus()
{
    // The navigation pages point at the menu actions: they go with them.
    resetNavigation();
    menuBar()->clear();
    for (TxAction *a : std::as_const(m_menuActions))
        delete a;
    m_menuActions.clear();
    if (m_theme.BShowNav) {
        m_pageMain->show();
        m_panelMain->hide();
    }
    const QString user = keskar::sqlLiteral(m_logon.UserId);
    const QString sql =
        QStringLiteral(" Select * from ModuleList where bVisable=1  and Moduleid in (  select ModuleId from UserPriv where "
                       "Userid=%1 and (PopeDom & 1)=1) or MenucName='-' union all  select * from ModuleList where Parentid=0 "
                       " and Moduleid in (select Parentid from ModuleList where bVisable=1 and Parentid<>0 and ModuleId in  "
                       "  (select Moduleid from UserPriv where Userid=%1 and (PopeDom & 1)=1)) order by Parentid, EqNo")
            .arg(user);
    plat::ClientDataSet ds;
    QList<shell::MenuRow> rows;
    if (m_calls.getData(sql, ds)) {
        plat::Field *fIcon = ds.findField(QStringLiteral("Icon"));
        plat::Field *fShort = ds.findField(QStringLiteral("ShortCut"));
        for (ds.first(); !ds.eof(); ds.next()) {
            shell::MenuRow r;
            r.moduleId = int(ds.fieldByName(QStringLiteral("ModuleID")).asInteger());
            r.parentId = int(ds.fieldByName(QStringLiteral("ParentID")).asInteger());
            r.cName = fieldText(ds, "MenuCName");
            r.eName = fieldText(ds, "MenuEName");
            r.tName = fieldText(ds, "MenuTName");
            r.moduleBpl = fieldText(ds, "ModuleBpl");
            r.moduleName = fieldText(ds, "ModuleName");
            r.flag = fieldText(ds, "Flag");
            r.shortCut = fShort ? int(fShort->asInteger()) : 0;
            if (fIcon && !fIcon->isNull())
                r.icon = fIcon->value().toBytes();
            rows.append(r);
        }
    }
    addMenuNodes(shell::buildMenuTree(rows, m_logon.Language), nullptr, nullptr);

    m_panelMain->clear();
    if (!m_theme.BShowNav) {
        m_pageMain->hide();
        m_panelMain->show();
        const QString pic = appPath() + m_theme.PictureName;
        if (!m_theme.PictureName.isEmpty() && QFileInfo::exists(pic)) {
            QPixmap px(pic);
            if (!px.isNull()) {
                m_panelMain->setPixmap(px);
                m_panelMain->setScaledContents(m_theme.BPictureExpland);
            }
        }
    }
    m_tabs->setVisible(!m_theme.BModalForm);
    if (m_pageMain->count() > 0)
        m_pageMain->setCurrentIndex(0);
}

void TfmMain::addMenuNodes(const QList<shell::MenuNode> &nodes, QMenu *parent, QListWidget *navList)
{
    for (const shell::MenuNode &n : nodes) {
        QListWidget *list = navList;
        if (!parent && m_theme.BShowNav) {
            // Every top-level row gets a navigation page, separators included.
            auto *page = new QListWidget;
            page->setViewMode(QListView::IconMode);
            page->setResizeMode(QListView::Adjust);
            page->setFrameShape(QFrame::NoFrame);
            page->setIconSize(QSize(32, 32));
            page->setStyle(m_navigationStyle);
            page->setEditTriggers(QAbstractItemView::NoEditTriggers);
            connect(page, &QListWidget::itemActivated, this, [this, page](QListWidgetItem *item) {
                page->clearSelection();
                auto *a = reinterpret_cast<TxAction *>(item->data(Qt::UserRole).value<quintptr>());
                if (a && m_menuActions.contains(a)) {
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    plat::guarded([&] { a->trigger(); });
                    QApplication::restoreOverrideCursor();
                }
            });
            m_pageMain->addTab(page, n.caption);
            list = page;
        }
        QIcon icon;
        if (!n.row.icon.isEmpty()) {
            QPixmap px;
            if (px.loadFromData(n.row.icon))
                icon = QIcon(px);
        }
        switch (n.kind) {
        case shell::MenuNode::Separator:
            if (parent)
                parent->addSeparator();
            else
                menuBar()->addSeparator();
            break;
        case shell::MenuNode::Action: {
            auto *a = new TxAction(n.caption, this);
            a->FActionId = n.row.moduleId;
            a->FModuleFile = n.moduleText();
            a->setProperty("Flag", n.row.flag);
            a->setIcon(icon);
            a->setShortcut(shell::menuShortCut(n.row.shortCut));
            a->setHandler([this, a] { ExecuteModuleAction(a); });
            m_menuActions.append(a);
            if (parent)
                parent->addAction(a);
            else
                menuBar()->addAction(a);
            if (list) {
                auto *item = new QListWidgetItem(icon, n.caption, list);
                item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(a)));
            }
            break;
        }
        case shell::MenuNode::Submenu: {
            QMenu *sub = parent ? parent->addMenu(icon, n.caption) : menuBar()->addMenu(icon, n.caption);
            sub->setProperty("moduleId", n.row.moduleId);
            addMenuNodes(n.children, sub, list);
            break;
        }
        }
    }
}

void TfmMain::ExecuteModuleAction(TxAction *action)
{
    if (!action)
        return;
    const int id = action->FActionId;
    const QString text = action->FModuleFile;
    const QString flag = action->property("Flag").toString();
    ICommonFunction *cf = GetCommonFunction();
    try {
        if (cf && !cf->CheckUserPriv(id, RightRun)) {
            cf->MsgErrBox(QStringLiteral("你没有权限运行当前模块,请联系系统管理员!"), 2052);
            return;
        }
    } catch (const plat::Abort &) {
        throw;
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), QStringLiteral("TfmMain"), 12);
        return;
    }
    DispatchModule(text, flag, id);
}

void TfmMain::DispatchModule(const QString &moduleText, const QString &flag, int moduleId)
{
    QString file;
    QString cls;
    shell::splitModuleText(moduleText, &file, &cls);
    if (flag == QLatin1String("$")) {
        runSystemCommand(cls);
        return;
    }
    // The entry is logged by OpenModule once the window is there: a module that fails
    // to load leaves no trace of a window that never opened.
    m_openLogClass = cls;
    struct Clear { QString &s; ~Clear() { s.clear(); } } clear{m_openLogClass};
    OpenModule(file, cls, moduleId, false);
}

void TfmMain::logWindowOpened()
{
    if (m_openLogClass.isEmpty())
        return;
    const QString cls = std::exchange(m_openLogClass, QString());
    WriteLog(QStringLiteral("进入[") + cls + QStringLiteral("]模块"), cls, 0);
}

void TfmMain::runSystemCommand(const QString &command)
{
    ICommonFunction *cf = GetCommonFunction();
    if (command == QLatin1String("$EXITSYSTEM")) {
        WriteLog(QStringLiteral("退出系统"), command, 1);
        close();
    } else if (command == QLatin1String("$RELOGON")) {
        BtnLogonClick();
    } else if (command == QLatin1String("$CHANGEPASSWD")) {
        WriteLog(QStringLiteral("更新密码"), command, 3);
        if (cf)
            cf->ChangePasswd();
    } else if (command == QLatin1String("$LOCKSYSTEM")) {
        WriteLog(QStringLiteral("锁定系统"), command, 0);
        lockHidingWindows(cf, {m_center, m_tabs});
    } else if (command == QLatin1String("$SHOWABOUT")) {
        if (cf)
            cf->showAbout();
    } else if (command == QLatin1String("$ACCOUNTMGR")) {
        if (cf && cf->EntryPasswd())
            cf->AccountList();
    }
}

// ---- opening windows ----------------------------------------------------------------------------------------

void TfmMain::OpenModuleByFile(const QString &moduleString)
{
    QString file;
    QString cls;
    if (!keskar::splitModuleString(moduleString, &file, &cls))
        return;
    if (!moduleString.contains(QLatin1Char(';'))) {
        cls = moduleString;
        file.clear();
    }
    const int id = moduleIdOf(file, cls);
    ICommonFunction *cf = GetCommonFunction();
    if (id < 1) {
        if (cf)
            cf->MsginfoBox(QStringLiteral("模块列表[ModuleList]里不存在") + cls + QStringLiteral("包的") + file
                               + QStringLiteral("文件!,请联系开发商"),
                           2052);
        plat::abortSilently();
    }
    if (!cf || !cf->CheckUserPriv(id, RightRun)) {
        if (cf)
            cf->MsgErrBox(QStringLiteral("[") + m_logon.UserId + QStringLiteral("]没有被授权运行功能,请联系系统管理员!"), 2052);
        plat::abortSilently();
    }
    OpenModule(file, cls, id, false);
}

int TfmMain::moduleIdOf(const QString &file, const QString &cls)
{
    int id = shell::moduleIdFromCache(appPath() + QStringLiteral("xml/modulelist"), file, cls, m_logon.UserId);
    if (id < 1) {
        plat::ClientDataSet q;
        if (m_calls.getData(keskar::moduleIdSql(file, cls), q) && !q.isEmpty() && q.fieldCount() > 0) {
            q.first();
            id = int(q.field(0).asInteger());
        }
    }
    return id;
}

plat::Form *TfmMain::OpenModule(const QString &Package, const QString &ClassName, int ModuleId, bool Keep)
{
    plat::Form *open = nullptr;
    if (FindMDIChild(ClassName, open)) {
        logWindowOpened();
        return open;
    }
    // The new window comes in front of the one the clerk is in: that one is left first.
    if (!leaveActiveWindow())
        plat::abortSilently();
    const bool modal = m_theme.BModalForm;
    const bool maximised = m_theme.BMaxForm;
    TComponentClass cls = m_packages->LoadModule(Package, ClassName, Keep);
    if (!cls)
        return nullptr;
    QWidget *w = cls->createInstance(qApp);
    auto *form = qobject_cast<plat::Form *>(w);
    if (!form) {
        delete w;
        throw std::runtime_error(QString(QStringLiteral("类 ") + ClassName + QStringLiteral(" 不是窗口")).toStdString());
    }
    form->postModuleId(ModuleId);
    const bool plain = isPlainStyle(form);
    if (modal || plain) {
        if (!plain)
            form->resize(size());
        form->hide();
        const QRect main = frameGeometry();
        form->move(main.center() - QPoint(form->width() / 2, form->height() / 2));
        form->postModuleId(ModuleId);
        QPointer<plat::Form> guard(form);
        logWindowOpened();
        form->showModal();
        return guard.data();
    }
    QMdiSubWindow *sub = m_mdi->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // A maximised window puts its icon at the left of the menu bar: a window without an icon
    // of its own shows none there, not the toolkit's logo.
    if (!form->testAttribute(Qt::WA_SetWindowIcon))
        sub->setWindowIcon(noIcon());
    // The MDI area may not be laid out yet while the start page is in front: the
    // stacked area it shares with the start page has its size.
    const QRect r = plat::Form::mainClientGeometry(m_center->size() + QSize(4, 91));
    sub->setGeometry(r);
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
    AddWindowTab(form);
    logWindowOpened();
    return form;
}

QList<plat::Form *> TfmMain::mdiForms() const
{
    QList<plat::Form *> forms;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (auto *f = qobject_cast<plat::Form *>(sub->widget()))
            forms.append(f);
    return forms;
}

QMdiSubWindow *TfmMain::subWindowOf(const plat::Form *form) const
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget() == form)
            return sub;
    return nullptr;
}

plat::Form *TfmMain::activeForm() const
{
    if (startPageVisible())
        return nullptr;
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    return sub && sub->isVisible() ? qobject_cast<plat::Form *>(sub->widget()) : nullptr;
}

bool TfmMain::leaveActiveWindow()
{
    if (m_closingWindows)
        return true;
    plat::Form *front = activeForm();
    return !front || plat::leaveWindow(front);
}

bool TfmMain::eventFilter(QObject *watched, QEvent *e)
{
    // A press on another window's tab leaves the window in front before the tab bar moves: a
    // refused text there keeps the keys, and the tab bar stays on its window.
    if (watched == m_tabs && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        const int tab = m_tabs->tabAt(static_cast<QMouseEvent *>(e)->position().toPoint());
        if (tab >= 0 && tab != m_tabs->currentIndex() && !leaveActiveWindow())
            return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

bool TfmMain::FindMDIChild(const QString &ClassName, plat::Form *&Form)
{
    for (plat::Form *f : mdiForms()) {
        QMdiSubWindow *frame = subWindowOf(f);
        if (!frame || frame->isHidden())
            continue; // closing
        if (classNameOf(f).toLower() != ClassName.toLower())
            continue;
        bringToFront(f);
        Form = f;
        return true;
    }
    return false;
}

void TfmMain::bringToFront(plat::Form *form)
{
    if (form != activeForm() && !leaveActiveWindow())
        plat::abortSilently();
    const int tab = tabOfHandle(form->handle());
    if (tab >= 0)
        m_tabs->setCurrentIndex(tab);
    QMdiSubWindow *sub = subWindowOf(form);
    if (sub && sub->isMinimized())
        sub->showNormal();
    if (sub)
        m_mdi->setActiveSubWindow(sub);
}

QString TfmMain::GetCommonDlgClassName(TCommonDlgType Dlg)
{
    const auto row = CommonDlgRowOf(int(Dlg));
    if (!row)
        throw std::runtime_error("对话框为空");
    return QString::fromLatin1(row->ClassName);
}

void TfmMain::OpenCommonDlg(TCommonDlgType Dlg)
{
    const auto row = CommonDlgRowOf(int(Dlg));
    if (!row)
        throw std::runtime_error("对话框为空");
    OpenModule(QString::fromLatin1(row->ModuleFile), QString::fromLatin1(row->ClassName), 0, false);
}

TComponentClass TfmMain::GetModuleClass(const QString &Package, const QString &ClassName, bool Keep)
{
    return m_packages->LoadModule(Package, ClassName, Keep);
}

TComponentClass TfmMain::GetCommonDlgClass(TCommonDlgType Dlg, bool Keep)
{
    const auto row = CommonDlgRowOf(int(Dlg));
    if (!row)
        throw std::runtime_error("选择框为空");
    return GetModuleClass(QString::fromLatin1(row->ModuleFile), QString::fromLatin1(row->ClassName), Keep);
}

// ---- tabs ------------------------------------------------------------------------------------------------------

int TfmMain::tabOfHandle(quintptr handle) const
{
    for (int i = 1; i < m_tabs->count(); ++i)
        if (m_tabs->tabData(i).toULongLong() == handle)
            return i;
    return -1;
}

void TfmMain::AddWindowTab(plat::Form *form)
{
    const int existing = tabOfHandle(form->handle());
    if (existing >= 0) {
        m_tabs->setCurrentIndex(existing);
        return;
    }
    const int i = m_tabs->addTab(form->windowTitle());
    m_tabs->setTabData(i, QVariant::fromValue<qulonglong>(form->handle()));
    if (m_tabs->currentIndex() == i)
        MDITabSetChange(i);
    else
        m_tabs->setCurrentIndex(i);
}

void TfmMain::MDITabSetChange(int index)
{
    if (m_tabGuard || index < 0)
        return;
    const quintptr h = m_tabs->tabData(index).toULongLong();
    // Another tab chosen leaves the window in front; a refusal there keeps it, and its tab.
    if (plat::Form *front = activeForm(); front && front->handle() != h && !leaveActiveWindow()) {
        m_tabGuard = true;
        m_tabs->setCurrentIndex(tabOfHandle(front->handle()));
        m_tabGuard = false;
        return;
    }
    // The start page shows only when the tab names no open window ("主页"), and only once
    // there is a window to hide: it never flashes up while another window comes forward, which
    // would hide the windows and hand the keys of the one in front to its next box.
    const QList<plat::Form *> forms = mdiForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        if ((*it)->handle() == h && h != 0) {
            QMdiSubWindow *sub = subWindowOf(*it);
            setStartPageVisible(false);
            if (sub) {
                sub->show();
                m_mdi->setActiveSubWindow(sub);
            }
            return;
        }
    }
    if (!forms.isEmpty())
        setStartPageVisible(true);
}

void TfmMain::onFormActivated(quintptr handle)
{
    m_tabGuard = true;
    const int i = tabOfHandle(handle);
    if (i >= 0)
        m_tabs->setCurrentIndex(i);
    m_tabGuard = false;
}

void TfmMain::onFormDestroyed(quintptr handle)
{
    const int i = tabOfHandle(handle);
    if (i >= 0)
        m_tabs->removeTab(i);
    if (m_tabs->count() <= 1)
        setStartPageVisible(true);
}

void TfmMain::setStartPageVisible(bool visible)
{
    m_center->setCurrentIndex(visible ? 0 : 1);
}

bool TfmMain::startPageVisible() const
{
    return m_center->currentIndex() == 0;
}

void TfmMain::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    const QList<plat::Form *> forms = mdiForms();
    const QSize client = m_center->size() + QSize(4, 91);
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        (*it)->postMainResized(client);
}

// ---- print layouts ------------------------------------------------------------------------------------------------

bool TfmMain::LoadGridPrintSetup(const QString &Report, const QString &Scheme, RptInfo &Info, QStringList &Schemes)
{
    return shell::loadGridPrintSetup(appPath() + QStringLiteral("WageRep.ini"), Report, Scheme, Info, Schemes);
}

void TfmMain::ApplyGridPrintSetup(RptInfo &Info, plat::GridPrinter *Grid)
{
    if (Grid)
        shell::applyGridPrintSetup(Info, *Grid);
}

bool TfmMain::LoadPrintLayout(const QString &Report, RptInfoEx &Info)
{
    shell::loadPrintLayout(appPath() + QStringLiteral("WageRep.ini"), Report, Info);
    return true;
}

void TfmMain::SavePrintLayout(const QString &Report, const RptInfoEx &Info)
{
    shell::savePrintLayout(appPath() + QStringLiteral("WageRep.ini"), Report, Info);
}

void TfmMain::DeletePrintLayout(const QString &Report)
{
    shell::deletePrintLayout(appPath() + QStringLiteral("WageRep.ini"), Report);
}

// ---- small services ---------------------------------------------------------------------------------------------------

TExprParser *TfmMain::GetExprParser()
{
    if (!m_parser)
        m_parser = std::make_unique<TExprParser>();
    return m_parser.get();
}

bool TfmMain::CheckDateTimeFormat(bool &Changed)
{
    // The program writes dates and times into SQL and files with fixed formats
    // ("yyyy-MM-dd", "HH:mm:ss"), whatever the user's locale says.
    Changed = false;
    return true;
}
