// The main window against the stand-in server: the logon road, menus from the module
// list, module strings resolved to ids and rights, tabs of open windows, the modal
// plain-style window, the operation log, the error handler and the error window.
#include "ShellFixture.h"
#include "TestReading.h"
#include "interfaces/ShellRequests.h"

#include "ErrorWindow.h"

#include "platform/core/Abort.h"
#include "platform/core/InputError.h"
#include "platform/core/IniFile.h"

#include "interfaces/Application.h"
#include "platform/ui/ScrollingText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/TxAction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QToolButton>
#include <QUrl>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

QList<int> receivedIds(QWidget *w)
{
    QList<int> ids;
    for (const QVariant &v : w->property("receivedIds").toList())
        ids << v.toInt();
    return ids;
}

QStringList topMenus(QMainWindow *w)
{
    QStringList names;
    for (QAction *a : w->menuBar()->actions())
        if (!a->isSeparator())
            names << a->text();
    return names;
}

} // namespace

TEST_F(ShellFixture, LogonBuildsMenusCachesCaptionAndLogEntry)
{
    ASSERT_TRUE(main->FormShow()); // its speed: bench/logon

    const QStringList menus = topMenus(main.get());
    EXPECT_TRUE(menus.contains(QStringLiteral("系统管理"))) << menus.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(menus.contains(QStringLiteral("租赁业务")));
    EXPECT_FALSE(main->menuActions().isEmpty());
    // The system commands of the shipped menu are runnable entries, not empty submenus.
    QStringList commands;
    for (TxAction *a : main->menuActions())
        if (a->property("Flag").toString() == QStringLiteral("$"))
            commands << a->FModuleFile.section(QLatin1Char(';'), 2);
    commands.sort();
    EXPECT_EQ(commands.join(QLatin1Char(',')), QStringLiteral("$ACCOUNTMGR,$CHANGEPASSWD,$EXITSYSTEM,$LOCKSYSTEM,$RELOGON,$SHOWABOUT"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("xml/UserPriv"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("xml/modulelist"))));
    EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("Quorvel泵车租赁管理系统 V2.6  - [")));
    EXPECT_TRUE(main->periodText().startsWith(QStringLiteral("库存帐期:(")));
    EXPECT_EQ(main->GetLogonInfo()->UserId, QStringLiteral("admin"));
    EXPECT_TRUE(main->statusText().isEmpty());
    // No theme file in this program folder: the menus keep the platform's colours.
    EXPECT_TRUE(main->menuBar()->styleSheet().isEmpty());
    EXPECT_TRUE(main->GetTheme()->BUseSysMenuColor);

    auto log = query(QStringLiteral("select Descs, ModuleClass, iFlag from LogFile where Operator='admin' and "
                                    "Descs='登录系统'"));
    EXPECT_GE(log->recordCount(), 1);

    // A second logon: one company suffix, not two.
    ASSERT_TRUE(main->FormShow());
    EXPECT_EQ(main->windowTitle().count(QStringLiteral("  - [")), 1);
}

TEST_F(ShellFixture, WriteLogKeepsQuotesAndSkipsAnEmptyClass)
{
    ASSERT_TRUE(main->FormShow());
    main->WriteLog(QStringLiteral("it's \"quoted\"; --"), QStringLiteral("TFmCustomer"), 3);
    auto rows = query(QStringLiteral("select Descs, ModuleName, iFlag from LogFile where ModuleClass='TFmCustomer' "
                                     "order by Logid desc"));
    ASSERT_GE(rows->recordCount(), 1);
    rows->first();
    EXPECT_EQ(rows->fieldByName(QStringLiteral("Descs")).asString(), QStringLiteral("it's \"quoted\"; --"));
    EXPECT_EQ(rows->fieldByName(QStringLiteral("ModuleName")).asString(), QStringLiteral("客户管理"));
    EXPECT_EQ(rows->fieldByName(QStringLiteral("iFlag")).asInteger(), 3);

    auto before = query(QStringLiteral("select count(*) from LogFile"));
    main->WriteLog(QStringLiteral("nothing"), QString(), 0);
    auto after = query(QStringLiteral("select count(*) from LogFile"));
    EXPECT_EQ(before->field(0).asInteger(), after->field(0).asInteger());
}

class ModuleStrings : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(main->FormShow());
        // The menu and rights are set up behind the server's back: no operator may change them.
        zentor::TestServer::instance().adminSql(QStringLiteral("delete from ModuleList where ModuleID>=9000 and ModuleID<9100; "
                            "delete from UserPriv where Moduleid>=9000 and Moduleid<9100; "
                            "insert into ModuleList(ModuleID,ParentID,MenuCName,ModuleBpl,ModuleName,ShortCut,bVisable,EqNo) "
                            "values (9001,2,'甲窗口','ShellAlpha.bpl','TFmAlpha',16500,1,90); " // Ctrl+F5

                            "insert into ModuleList(ModuleID,ParentID,MenuCName,ModuleBpl,ModuleName,bVisable,EqNo) "
                            "values (9003,2,'乙窗口','ShellAlpha.bpl','TFmAlphaEx',1,91); "
                            "insert into UserPriv(Moduleid,Userid,Popedom) values (9001,'admin',1); "
                            "insert into UserPriv(Moduleid,Userid,Popedom) values (9002,'admin',1)"));
        main->LoadSysSetting(); // the rights cache now holds 9001 and 9002
    }

    void writeModuleCache(const QList<testsupport::ModuleCacheRow> &rows)
    {
        testsupport::writeModuleCache(dir.path() + QLatin1Char('/'), rows);
    }

    QWidget *openedAlpha()
    {
        flushEvents();
        plat::Form *f = nullptr;
        return main->FindMDIChild(QStringLiteral("TFmAlpha"), f) ? f : nullptr;
    }

    void closeAll()
    {
        for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
            s->widget()->close();
        flushEvents();
    }
};

TEST_F(ModuleStrings, IdFromCacheServerOrNeitherAndTheRunRight)
{
    const QString alpha = QStringLiteral("shellalpha.bpl;tfmalpha"); // letter case ignored everywhere

    // The current user's cache row: its id is the one the window gets.
    writeModuleCache({{9002, QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlpha"), QStringLiteral("admin")}});
    main->OpenModuleByFile(alpha);
    QWidget *w = openedAlpha();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(receivedIds(w), QList<int>{9002});
    closeAll();

    // Another user's row, and a longer class name with a smaller id: the server decides.
    writeModuleCache({{8000, QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlphaEx"), QStringLiteral("admin")},
                      {9002, QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlpha"), QStringLiteral("other")}});
    main->OpenModuleByFile(alpha);
    w = openedAlpha();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(receivedIds(w), QList<int>{9001});
    closeAll();

    // No cache at all: the server.
    QFile::remove(path(QStringLiteral("xml/modulelist")));
    main->OpenModuleByFile(alpha);
    w = openedAlpha();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(receivedIds(w), QList<int>{9001});
    closeAll();

    // No id anywhere: the message, then a silent abort.
    dialogs->expectMessage(QStringLiteral("模块列表[ModuleList]里不存在TFmNobody包的ShellAlpha.bpl文件!,请联系开发商"));
    EXPECT_THROW(main->OpenModuleByFile(QStringLiteral("ShellAlpha.bpl;TFmNobody")), plat::Abort);

    // An id without the run right.
    dialogs->expectMessage(QStringLiteral("[admin]没有被授权运行功能,请联系系统管理员!"));
    EXPECT_THROW(main->OpenModuleByFile(QStringLiteral("ShellAlpha.bpl;TFmAlphaEx")), plat::Abort);
    flushEvents();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_F(ModuleStrings, ClosingAMaximisedWindowLeavesTheNextOneMaximised)
{
    main->GetTheme()->BMaxForm = true;
    plat::Form *a = main->OpenModule(QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlpha"), 9001, false);
    plat::Form *b = main->OpenModule(QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlphaEx"), 9003, false);
    ASSERT_TRUE(a && b);
    flushEvents();
    b->close();
    flushEvents();
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(main->mdiArea()->subWindowList().first()->isMaximized());
    a->close();
    flushEvents();
}

TEST_F(ModuleStrings, OpenModuleActivatesAnOpenWindowAndTabsFollowTheWindows)
{
    plat::Form *a = main->OpenModule(QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlpha"), 9001, false);
    ASSERT_NE(a, nullptr);
    plat::Form *b = main->OpenModule(QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlphaEx"), 9003, false);
    ASSERT_NE(b, nullptr);
    flushEvents();
    EXPECT_EQ(main->tabSet()->count(), 3);
    EXPECT_FALSE(main->startPageVisible());

    plat::Form *again = main->OpenModule(QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFMALPHA"), 9001, false);
    EXPECT_EQ(again, a);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(main->tabSet()->tabText(main->tabSet()->currentIndex()), QStringLiteral("TFmAlpha"));
    flushEvents();
    EXPECT_EQ(receivedIds(a), QList<int>{9001}); // no second module id

    // Its tab goes with the window; with only the home tab left the start page shows.
    a->close();
    flushEvents();
    EXPECT_EQ(main->tabSet()->count(), 2);
    b->close();
    flushEvents();
    EXPECT_EQ(main->tabSet()->count(), 1);
    EXPECT_TRUE(main->startPageVisible());

    // A load failure opens nothing.
    dialogs->expectMessage(QStringLiteral("装载包 Missing.bpl 出错 !!! \r"));
    EXPECT_EQ(main->OpenModule(QStringLiteral("Missing.bpl"), QStringLiteral("TFmX"), 1, false), nullptr);
}

TEST_F(ModuleStrings, APlainStyleWindowRunsModallyWithItsIdBeforeTheModalLoop)
{
    QList<int> idsInsideLoop;
    bool shownBeforeLoop = false;
    dialogs->expectDialog(QString(), [&](QWidget *w) {
        shownBeforeLoop = w->isVisible();
        QCoreApplication::sendPostedEvents();
        idsInsideLoop = receivedIds(w);
        return 1;
    });
    plat::Form *f = main->OpenModule(QStringLiteral("ShellBeta.bpl"), QStringLiteral("TFmBeta"), 42, false);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(shownBeforeLoop);
    EXPECT_EQ(idsInsideLoop, (QList<int>{42, 42}));
    EXPECT_EQ(main->tabSet()->count(), 1); // no tab for a modal window
    plat::Form *none = nullptr;
    EXPECT_FALSE(main->FindMDIChild(QStringLiteral("TFmBeta"), none));
    flushEvents();
}

TEST_F(ModuleStrings, MenuActionChecksTheRightLogsAndOpens)
{
    main->BuildMenus();
    TxAction *entry = nullptr;
    for (TxAction *a : main->menuActions())
        if (a->FActionId == 9001)
            entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->FModuleFile, QStringLiteral("9001;ShellAlpha.bpl;TFmAlpha"));
    // The entry's shortcut, stored as the module list encodes keys, opens it.
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    main->show();
    QApplication::setActiveWindow(main.get());
    flushEvents();
    QTest::keyClick(main.get(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_NE(openedAlpha(), nullptr);
    auto log = query(QStringLiteral("select count(*) from LogFile where Descs='进入[TFmAlpha]模块'"));
    EXPECT_GE(log->field(0).asInteger(), 1);
    // A module the user may not run is not in the menu at all.
    for (TxAction *a : main->menuActions())
        EXPECT_NE(a->FActionId, 9003);
}

TEST_F(ModuleStrings, NavigationEntryOpensWithOneClick)
{
    main->show();
    flushEvents();
    main->GetTheme()->BShowNav = true;
    main->BuildMenus();
    QListWidget *list = nullptr;
    QListWidgetItem *item = nullptr;
    for (int p = 0; p < main->pageMain()->count() && !item; ++p)
        if (auto *l = qobject_cast<QListWidget *>(main->pageMain()->widget(p)))
            for (int i = 0; i < l->count(); ++i)
                if (l->item(i)->text() == QStringLiteral("甲窗口")) {
                    list = l;
                    item = l->item(i);
                }
    ASSERT_NE(item, nullptr);
    main->pageMain()->setCurrentWidget(list);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_NE(openedAlpha(), nullptr);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    closeAll();
    main->GetTheme()->BShowNav = false;
}

// 重新登录 closes the session's windows before the logon: one at a time, in the order they were
// opened, each in front while its own question about unsaved edits is asked. 否 there keeps
// that window and the session (no logon); with every window closed the logon follows, and the
// main title no longer names a closed window.
TEST_F(ModuleStrings, RelogonClosesTheWindowsFirstEachAskingInFront)
{
    main->show();
    flushEvents();
    int logons = 0;
    QStringList seenAtLogon; // what the window area still showed of the closed windows
    main->setLogonHandler([&](LogonInfo *info) {
        ++logons;
        QWidget *corner = main->menuBar()->cornerWidget(Qt::TopRightCorner);
        if (corner && corner->isVisible())
            seenAtLogon << QStringLiteral("a maximised window's buttons in the menu bar");
        if (!main->mdiArea()->subWindowList().isEmpty())
            seenAtLogon << QStringLiteral("a window frame");
        return demoLogon(info);
    });
    auto *relogon = main->findChild<QToolButton *>(QStringLiteral("BtnLogon"));
    ASSERT_NE(relogon, nullptr);
    const QString editing = QStringLiteral("正在编辑资料中,是否要退出?");
    struct Asked
    {
        QString text, front;
        int logons;
    };
    QList<Asked> asked;
    QList<int> answers;
    // Each question as a real box runs it: the event loop turns while it waits for the answer.
    const plat::ModalHandler previous = plat::setModalHandler([&](const plat::ModalRequest &r, QVariant *) {
        QCoreApplication::processEvents();
        QMdiSubWindow *active = main->mdiArea()->activeSubWindow();
        asked << Asked{r.text, active && active->isVisible() ? active->widget()->windowTitle() : QString(), logons};
        return answers.isEmpty() ? int(plat::IdCancel) : answers.takeFirst();
    });
    struct Restore
    {
        plat::ModalHandler h;
        ~Restore() { plat::setModalHandler(h); }
    } restore{previous};

    main->GetTheme()->BMaxForm = true;
    const int priceListId = main->moduleIdOf(QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmTbgjinfo"));
    ASSERT_GT(priceListId, 0);
    QPointer<plat::Form> priceList = main->OpenModule(QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmTbgjinfo"), priceListId, false);
    ASSERT_TRUE(priceList);
    QPointer<plat::Form> alpha = main->OpenModule(QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlpha"), 9001, false);
    ASSERT_TRUE(alpha);
    flushEvents();
    ASSERT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
    auto *grid = priceList->findChild<plat::DataGrid *>(QStringLiteral("DbgTbgj"));
    ASSERT_TRUE(grid && grid->dataSet() && !grid->dataSet()->isEmpty());
    plat::ClientDataSet *rows = grid->dataSet();
    rows->first();
    const double price = rows->fieldByName(QStringLiteral("price")).asFloat();
    rows->edit();
    rows->fieldByName(QStringLiteral("price")).setValue(plat::Variant(price + 1));
    rows->post();
    ASSERT_EQ(rows->changeCount(), 1);
    const QString titleBefore = main->windowTitle();
    ASSERT_TRUE(titleBefore.contains(QStringLiteral("[TFmAlpha]"))) << titleBefore.toStdString(); // the maximised window's name

    // 否 to the price list's question: the relogon stops there, both windows stay, no logon.
    answers = {plat::IdYes, plat::IdNo};
    QTest::mouseClick(relogon, Qt::LeftButton);
    flushEvents();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("确定重新登录吗")));
    EXPECT_EQ(asked[1].text, editing);
    EXPECT_EQ(asked[1].front, QStringLiteral("砼泵管件")); // asked in front of its own window
    EXPECT_EQ(asked[1].logons, 0);
    EXPECT_EQ(logons, 0);
    EXPECT_TRUE(main->isVisible());
    ASSERT_TRUE(priceList && alpha);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(rows->changeCount(), 1); // the edits are still there
    EXPECT_EQ(main->tabSet()->count(), 3);

    // 是: the price list goes, then the other window, and only then the logon.
    asked.clear();
    answers = {plat::IdYes, plat::IdYes};
    QTest::mouseClick(relogon, Qt::LeftButton);
    flushEvents();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, editing);
    EXPECT_EQ(asked[1].front, QStringLiteral("砼泵管件"));
    EXPECT_EQ(asked[1].logons, 0);
    EXPECT_EQ(logons, 1);
    EXPECT_TRUE(seenAtLogon.isEmpty()) << seenAtLogon.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(priceList);
    EXPECT_FALSE(alpha);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(main->tabSet()->count(), 1);
    EXPECT_TRUE(main->startPageVisible());
    EXPECT_FALSE(main->windowTitle().contains(QStringLiteral("[TFmAlpha]"))) << main->windowTitle().toStdString();
    EXPECT_FALSE(main->windowTitle().contains(QStringLiteral("[砼泵管件]"))) << main->windowTitle().toStdString();
    EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("Quorvel泵车租赁管理系统 V2.6  - ["))) << main->windowTitle().toStdString();
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(ShellFixture, ApplicationErrorsAreClassifiedShownAndLogged)
{
    ASSERT_TRUE(main->FormShow());
    const QString log = path(QStringLiteral("ErrLog.Log"));

    dialogs->expectMessage(QStringLiteral("连接服务器失败"));
    main->AppException(std::make_exception_ptr(plat::ConnectionError(plat::ConnectionError::Kind::Refused,
                                                                     QStringLiteral("refused"))));
    EXPECT_FALSE(QFile::exists(log));

    main->AppException(std::make_exception_ptr(std::runtime_error("书签无效")));
    ASSERT_TRUE(QFile::exists(log));

    dialogs->expectMessage(QStringLiteral("很抱歉的告诉您,发现一个错误!"));
    main->AppException(std::make_exception_ptr(
        std::runtime_error("update Operator set passwd='A1B2C3' where userid='x'\nfailed")));
    const plat::IniFile ini(log);
    QStringList values;
    for (const QString &s : ini.readSections())
        for (const QString &k : ini.readSection(s))
            values << ini.readString(s, k);
    ASSERT_EQ(values.size(), 2);
    EXPECT_TRUE(values[0].startsWith(QStringLiteral("书签无效 登录用户:admin 登录帐套:")));
    EXPECT_FALSE(values[1].contains(QStringLiteral("A1B2C3"))) << values[1].toStdString();
    EXPECT_TRUE(values[1].contains(QStringLiteral("\\nfailed")));
    EXPECT_FALSE(dialogs->messages().last().contains(QStringLiteral("A1B2C3")));

    // A typed value a field refused is the user's to mend: a plain message, nothing logged.
    dialogs->expectMessage(QStringLiteral("数量：“abc”不是有效的数值"));
    main->AppException(std::make_exception_ptr(plat::InputError(QStringLiteral("数量：“abc”不是有效的数值"))));
    EXPECT_FALSE(dialogs->messages().last().contains(QStringLiteral("很抱歉")));
    values.clear();
    for (const QString &s : plat::IniFile(log).readSections())
        for (const QString &k : plat::IniFile(log).readSection(s))
            values << k;
    EXPECT_EQ(values.size(), 2);
}

// While the program is locked, the windows behind the lock box show no data, and the tab
// bar naming them is hidden in its place (not drawn across the middle of the screen).
TEST_F(ShellFixture, LockingHidesTheWindowsUntilThePasswordIsGiven)
{
    ASSERT_TRUE(main->FormShow());
    main->show();
    flushEvents();
    QWidget *area = main->mdiArea()->parentWidget()->parentWidget(); // the windows and the start page
    ASSERT_TRUE(area->isVisible());
    auto *tabs = main->findChild<QTabBar *>(QStringLiteral("MDITabSet"));
    ASSERT_TRUE(tabs && tabs->isVisible());
    const QRect tabsAt = tabs->geometry();
    bool hiddenWhileLocked = false;
    dialogs->expectDialog(QStringLiteral("TFmLock"), [&](QWidget *lock) {
        flushEvents();
        hiddenWhileLocked = !area->isVisible() && !tabs->isVisible() && tabs->geometry() == tabsAt;
        if (auto *edit = lock->findChild<QLineEdit *>(QStringLiteral("EdPasswd")))
            edit->setText(zentor::TestServer::demoPassword());
        for (QPushButton *b : lock->findChildren<QPushButton *>())
            if (b->text().contains(QStringLiteral("确定")))
                b->click();
        return int(plat::mrOk);
    });
    main->btnLockClick();
    EXPECT_TRUE(hiddenWhileLocked);
    EXPECT_TRUE(area->isVisible()) << "shown again after the password";
    EXPECT_TRUE(tabs->isVisible());
    main->hide();
}

TEST_F(ShellFixture, FailedServerCallsGoToOneErrorWindowThatClosesItself)
{
    ASSERT_TRUE(main->FormShow());
    EXPECT_TRUE(main->GetData(QStringLiteral("select * from NoSuchTable")).isEmptyOrNull());
    int n = 5;
    EXPECT_EQ(main->RunSQLEx(QStringLiteral("update NoSuchTable set a=1"), n), 0);
    EXPECT_EQ(n, 5);
    TFmShowError *w = ErrorWindow();
    ASSERT_NE(w, nullptr);
    const QString text = w->mlst->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("[GetData]SQL语句获取数据失败！"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("select * from NoSuchTable")));
    EXPECT_TRUE(text.contains(QStringLiteral("[RunSQLEx]")));
    EXPECT_TRUE(w->testAttribute(Qt::WA_WState_Visible));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);

    // The connection was reopened: calls work again.
    EXPECT_FALSE(main->GetData(QStringLiteral("select 1 as one")).isEmptyOrNull());

    for (int i = 0; i < 9; ++i)
        w->Timer1Timer();
    EXPECT_EQ(w->lbTime->text(), QStringLiteral("1秒内，自动关闭"));
    EXPECT_EQ(ErrorWindow(), w);
    w->Timer1Timer();
    EXPECT_EQ(ErrorWindow(), nullptr);
    flushEvents();

    ShowErrorMsg(QStringLiteral("new"));
    ASSERT_NE(ErrorWindow(), nullptr);
    EXPECT_EQ(ErrorWindow()->mlst->toPlainText(), QStringLiteral("new"));
    CloseErrorWindow();
    flushEvents();
}

TEST_F(ShellFixture, SharedStateAndPrintLayoutsOfTheService)
{
    EXPECT_EQ(main->GetEditMode(), EmModify);
    main->SetEditMode(EmBrowse);
    EXPECT_EQ(main->GetEditMode(), EmBrowse);
    main->SetAllowedModes({EmInsert, EmPost});
    EXPECT_EQ(main->GetAllowedModes().size(), 2);
    EXPECT_EQ(main->GetExprParser(), main->GetExprParser());
    EXPECT_NE(main->GetCommonFunction(), nullptr);
    EXPECT_NE(main->GetHzSpell(), nullptr);
    EXPECT_EQ(ApplicationMainFormIntf(), static_cast<IMainForm *>(main.get()));
    bool changed = true;
    EXPECT_TRUE(main->CheckDateTimeFormat(changed));
    EXPECT_FALSE(changed);
    EXPECT_THROW(main->GetCommonDlgClassName(TCommonDlgType(99)), std::runtime_error);

    RptInfoEx layout;
    ASSERT_TRUE(main->LoadPrintLayout(QStringLiteral("月工资表"), layout));
    layout.iMarTop = 25;
    main->SavePrintLayout(QStringLiteral("月工资表"), layout);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("WageRep.ini"))));
    RptInfoEx back;
    main->LoadPrintLayout(QStringLiteral("月工资表"), back);
    EXPECT_EQ(back.iMarTop, 25);
}

TEST_F(ShellFixture, AFailedFirstLogonKeepsTheWindowForAnotherTry)
{
    const plat::ErrorHandler previous = plat::setErrorHandler([this](std::exception_ptr e) { main->AppException(e); });
    main->setLogonHandler([](LogonInfo *info) {
        demoLogon(info);
        info->SvrHost = QStringLiteral("127.0.0.1:1"); // nothing listens there
        return true;
    });
    dialogs->expectMessage(QStringLiteral("连接服务器失败"));
    main->show();
    flushEvents();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->statusText().contains(QStringLiteral("重新登录")));
    EXPECT_TRUE(main->menuActions().isEmpty());

    main->setLogonHandler(demoLogon);
    dialogs->expectMessage(QStringLiteral("确定重新登录吗"), plat::IdYes);
    main->BtnLogonClick();
    flushEvents();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->menuActions().isEmpty());
    plat::setErrorHandler(previous);
}

// 重新登录 shows the program on the screen once the logon is done, also when the desk brings it
// up minimised, as it was last asked to be after it went down and came back with a window run
// modally (the pay sheet).
TEST_F(ShellFixture, RelogonShowsTheProgramAfterItWentDownWithAModalWindow)
{
    main->show(); // logs on
    flushEvents();
    main->setWindowState(main->windowState() | Qt::WindowMinimized);
    flushEvents();
    dialogs->expectMessage(QStringLiteral("确定重新登录吗"), plat::IdYes);
    main->BtnLogonClick();
    flushEvents();
    EXPECT_TRUE(dialogs->done());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->isMinimized()) << "nothing on the screen after the logon";
    EXPECT_FALSE(main->menuActions().isEmpty()) << "logged on";
}

// "Start=1" opens the reminder after the logon, the real window of its module; its run right
// is looked up on the menu row of its class, whatever id the module list gives it.
TEST_F(ShellFixture, StartUpReminderIsLookedUpByItsClassName)
{
    plat::IniFile(path(QStringLiteral("RunInfo.ini")))
        .writeString(QStringLiteral("TFmReminder"), QStringLiteral("Start"), QStringLiteral("1"));
    main->show(); // logs on; any message (a module that cannot load) fails the test
    flushEvents();
    plat::Form *reminder = nullptr;
    ASSERT_TRUE(main->FindMDIChild(QStringLiteral("TFmReminder"), reminder));
    EXPECT_TRUE(reminder->isVisible());
    EXPECT_FALSE(main->startPageVisible());
    EXPECT_EQ(main->tabSet()->tabText(main->tabSet()->currentIndex()), reminder->windowTitle());
    reminder->close();
    flushEvents();

    // Without the run right on that row nothing is tried.
    auto right = query(QStringLiteral("select Popedom from UserPriv where Userid='admin' and Moduleid="
                                      "(select ModuleID from ModuleList where ModuleName='TFmReminder')"));
    ASSERT_EQ(right->recordCount(), 1);
    const qint64 popedom = right->field(0).asInteger();
    zentor::TestServer::instance().adminSql(QStringLiteral("delete from UserPriv where Userid='admin' and Moduleid=(select ModuleID from ModuleList where "
                        "ModuleName='TFmReminder')"));
    ASSERT_TRUE(main->FormShow());
    EXPECT_FALSE(main->FindMDIChild(QStringLiteral("TFmReminder"), reminder));
    zentor::TestServer::instance().adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) select ModuleID,'admin',%1 from ModuleList where "
                        "ModuleName='TFmReminder'")
             .arg(popedom));
}

TEST_F(ShellFixture, StockPeriodFollowsAClosingAWindowReports)
{
    ASSERT_TRUE(main->FormShow());
    const QString closed = query(QStringLiteral("select isnull(YearMth,'') from sysSetting"))->field(0).asString();
    exec(QStringLiteral("update sysSetting set YearMth='202412'"));
    main->DoAnything(plat::Variant(QString::fromLatin1(kStockPeriodChanged)), plat::Variant(), plat::Variant());
    EXPECT_EQ(main->periodText(), QStringLiteral("库存帐期:(2025年01月)"));
    exec(closed.isEmpty() ? QStringLiteral("update sysSetting set YearMth=null")
                          : QStringLiteral("update sysSetting set YearMth='%1'").arg(closed));
}

// Receives the addresses the program asks the desktop to open.
class OpenedLinks : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// The status bar as the shipped settings ask, with one contact address filled in: the
// greeting scrolls and a click changes how, the maker's name is shown, only the contact
// with an address has its button, hinted with the contact's name, and it opens that address.
TEST_F(ShellFixture, StatusBarGreetingMakerAndContactsFollowTheSettings)
{
    main.reset();
    QFile shipped(QStringLiteral(PR_BIN_DIR "/Tolvane.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray ini = shipped.readAll();
    ASSERT_TRUE(ini.contains("SupportLink=\n"));
    ini.replace("SupportLink=\n", "SupportLink=https://support.example/chat\n");
    QFile local(path(QStringLiteral("Tolvane.ini")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(ini);
    local.close();
    main = std::make_unique<TfmMain>(
        QStringList{QStringLiteral(PR_BIN_DIR "/Lib/"), QStringLiteral(PR_SHELL_MODULE_DIR "/")});
    main->setLogonHandler(demoLogon);
    main->show();
    flushEvents();

    auto *greeting = main->findChild<plat::ScrollingText *>(QStringLiteral("StatDisplay"));
    ASSERT_TRUE(greeting);
    EXPECT_TRUE(greeting->isVisible());
    EXPECT_EQ(greeting->text(), QStringLiteral("欢迎使用泵车租赁管理系统"));
    EXPECT_EQ(greeting->mode(), plat::ScrollingText::ScrollLeft);
    QTest::mouseClick(greeting, Qt::LeftButton);
    EXPECT_EQ(greeting->mode(), plat::ScrollingText::ScrollRight);

    auto *maker = main->findChild<QToolButton *>(QStringLiteral("LabCm"));
    ASSERT_TRUE(maker);
    EXPECT_TRUE(maker->isVisible());
    EXPECT_EQ(maker->text(), QStringLiteral("Quorvel软件有限公司"));
    EXPECT_FALSE(main->findChild<QToolButton *>(QStringLiteral("qq2"))) << "no sales address, no button";
    auto *support = main->findChild<QToolButton *>(QStringLiteral("qq1"));
    ASSERT_TRUE(support);
    EXPECT_TRUE(support->isVisible());
    EXPECT_EQ(support->toolTip(), QStringLiteral("技术支持"));

    OpenedLinks links;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    QTest::mouseClick(support, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(links.urls, QList<QUrl>{QUrl(QStringLiteral("https://support.example/chat"))});
}

namespace {
// A window that takes its partner along when it goes (as a window frees one it made): the
// partner is let go of first, so that it does not take this one in turn.
class TakesItsPartnerAlong : public plat::Form
{
public:
    QPointer<TakesItsPartnerAlong> partner;
    ~TakesItsPartnerAlong() override
    {
        TakesItsPartnerAlong *other = partner;
        if (!other)
            return;
        other->partner = nullptr;
        // The whole window as the user sees it: in the window area, its frame.
        auto *frame = qobject_cast<QMdiSubWindow *>(other->parentWidget());
        delete (frame ? static_cast<QWidget *>(frame) : static_cast<QWidget *>(other));
    }
};
} // namespace

// Ending the program frees every module window, the top-level ones and those of the window
// area, also when one of them frees another on its way out: whichever goes first, the other is
// not freed a second time.
TEST_F(ShellFixture, EndingFreesWindowsThatFreeEachOther)
{
    for (const bool inArea : {false, true}) {
        SCOPED_TRACE(inArea ? "in the window area" : "top-level windows");
        QPointer<TakesItsPartnerAlong> first = new TakesItsPartnerAlong, second = new TakesItsPartnerAlong;
        first->partner = second;
        second->partner = first;
        QPointer<QMdiSubWindow> frames[2];
        if (inArea) {
            frames[0] = main->mdiArea()->addSubWindow(first);
            frames[1] = main->mdiArea()->addSubWindow(second);
        }
        main->shutdown();
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_FALSE(frames[0] || frames[1]);
        main = std::make_unique<TfmMain>(
            QStringList{QStringLiteral(PR_BIN_DIR "/Lib/"), QStringLiteral(PR_SHELL_MODULE_DIR "/")});
    }
}

// The theme's edit colours: a box that shows only (read-only) looks like one that is off, with
// the focus or without; a box that takes typing keeps the typing colours, and a box made
// editable again takes them at once.
TEST_F(ShellFixture, AReadOnlyBoxLooksLikeADisabledOneUnderTheTheme)
{
    plat::IniFile ini(path(QStringLiteral("ThemeConfig.ini")));
    ini.writeString(QStringLiteral("$system"), QStringLiteral("DefaultTheme"), QStringLiteral("T"));
    ini.writeInteger(QStringLiteral("T"), QStringLiteral("EdBackColor"), 0xFFFFFF);    // white
    ini.writeInteger(QStringLiteral("T"), QStringLiteral("EdDisableColor"), 0xC0C0C0); // silver
    ini.writeInteger(QStringLiteral("T"), QStringLiteral("EdFocusColor"), 0xCCFFFF);   // pale yellow
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    auto *typed = new QLineEdit(&window);
    auto *shown = new QLineEdit(&window);
    auto *off = new QLineEdit(&window);
    shown->setReadOnly(true);
    off->setEnabled(false);
    for (QLineEdit *e : {typed, shown, off})
        lay->addWidget(e);
    main->LoadTheme(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto colourOf = [&](QLineEdit *e) {
        return window.grab().toImage().pixelColor(e->geometry().center()).name().toStdString();
    };
    const std::string silver = "#c0c0c0";
    shown->setFocus();
    EXPECT_EQ(colourOf(typed), "#ffffff");
    EXPECT_EQ(colourOf(off), silver);
    EXPECT_EQ(colourOf(shown), silver) << "the focus does not make it look as if it took typing";
    typed->setFocus();
    EXPECT_EQ(colourOf(shown), silver);
    shown->setFocus();
    shown->setReadOnly(false);
    EXPECT_EQ(colourOf(shown), "#ffffcc") << "editable again: the focus colour";
}

#include "MainFormTest.moc"
