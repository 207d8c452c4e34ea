/*
 * Sets up a program folder, the main window, the dialog seam and a watch on the server's database
 * file for each test, then drives the sweep over a program's menu branches, the logon, the lock
 * and the dialogs opened from one host window. SetUp copies the installed settings into a
 * temporary folder, builds the seam before the main window, routes caught errors to the main
 * window's handler and waits until the menu is filled. sweepBranches asks the server which window
 * classes lie under a program's branches and sweeps each one not left out. The logon and lock
 * sweeps arm the seam for their modal dialog before triggering the menu entry, and run every probe
 * from inside that handler while the dialog is up. Each entry point collects all its failures and
 * checks them in one expectation at the end.
 */
#include "SweepFixture.h"

#include "Widgets.h"

#include "MainForm.h"
#include "MainWindowTesting.h"

#include "platform/core/Abort.h"
#include "platform/core/ClientDataSet.h"
#include "platform/core/Environment.h"
#include "platform/ui/TxAction.h"
#include "interfaces/MainIntf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <cstdio>

namespace sweep {

void SweepFixture::SetUp()
{
    // If the temporary folder could not be made, the assertion ends SetUp here, with main still
    // null; TearDown checks for that before shutting it down.
    ASSERT_TRUE(m_dir.isValid());
    // The program folder as installed: its settings files, an empty local cache.
    QDir(m_dir.path()).mkpath(QStringLiteral("xml"));
    const QDir bin(QStringLiteral(PR_BIN_DIR));
    for (const QString &ini : bin.entryList({QStringLiteral("*.ini")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(bin.filePath(ini), QDir(m_dir.path()).filePath(ini))) << ini.toStdString();
    // The settings files are copied first and the folder is set afterwards, so the main window
    // built below finds them there.
    plat::setProgramFolder(m_dir.path());
    seam = std::make_unique<Seam>();
    main = std::make_unique<TfmMain>(QStringList{QStringLiteral(PR_BIN_DIR "/Lib/")});
    // Errors the platform catches go to the main window's own exception handler; TearDown sets an
    // empty handler again once main is gone.
    plat::setErrorHandler([this](std::exception_ptr e) { main->AppException(e); });
    main->setLogonHandler(demoLogon);
    seam->home = main.get();
    main->resize(1280, 900);
    main->show();
    // The menu is only filled once the demo logon has gone through, so this waits up to 20 s for a
    // session before any sweep runs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->menuActions().isEmpty(); }, 20000));
    store = std::make_unique<StoreWatch>(zentor::TestServer::instance().accountPath());
    // Messages raised while the program started are dropped, so the first road's checks see only
    // what that road raised.
    seam->clear();
}

void SweepFixture::TearDown()
{
    // main is shut down and destroyed before the seam and the store watch it was given, so they
    // are still there while it closes.
    if (main)
        main->shutdown();
    main.reset();
    plat::setErrorHandler({});
    seam.reset();
    store.reset();
    plat::setProgramFolder(QString());
}

const QList<SweepFixture::Program> &SweepFixture::programs()
{
    // Each program name maps to the top menu titles (branches) it sweeps; the list is built once,
    // and branchesNoProgramSweeps checks it against the menu.
    static const QList<Program> list = {
        {"rental", {QStringLiteral("租赁业务")}},
        {"fleet", {QStringLiteral("车辆管理"), QStringLiteral("人事管理"), QStringLiteral("基础资料")}},
        {"stock", {QStringLiteral("库存管理")}},
        {"payroll", {QStringLiteral("工资管理")}},
        {"reports", {QStringLiteral("统计报表"), QStringLiteral("工资报表")}},
        {"system", {QStringLiteral("系统管理")}},
    };
    return list;
}

QStringList SweepFixture::branchesNoProgramSweeps() const
{
    QStringList swept;
    for (const Program &p : programs())
        swept << p.branches;
    QStringList missing;
    for (QAction *title : main->menuBar()->actions()) {
        if (!title->menu() || !title->isVisible())
            continue;
        // Titles are compared without their '&' marks, so a title "&库存管理" counts as the branch
        // "库存管理".
        const QString caption = title->text().remove(QLatin1Char('&')).trimmed();
        if (!swept.contains(caption))
            missing << caption;
    }
    return missing;
}

void SweepFixture::sweepBranches(const char *program, const QList<WindowExtras> &extras, const QList<LeftOut> &leftOut)
{
    QStringList branches;
    // An unknown program name leaves branches empty, and the assertion below stops the test.
    for (const Program &p : programs())
        if (qstrcmp(p.name, program) == 0)
            branches = p.branches;
    ASSERT_FALSE(branches.isEmpty()) << "no branches for the program " << program;
    // The entries of those branches, as the server's module list gives them.
    plat::ClientDataSet rows;
    QStringList quotedBranches;
    for (const QString &b : branches)
        quotedBranches << QLatin1Char('\'') + b + QLatin1Char('\'');
    // Takes the visible, non-separator ('-') entries whose parent's caption is one of the
    // branches, in the parents' then the entries' EqNo order, so windows are swept in menu order;
    // for the branches 车辆管理 and 人事管理 the list reads '车辆管理','人事管理'.
    ASSERT_TRUE(main->serverCalls().getData(
        QStringLiteral("select m.ModuleName from ModuleList m join ModuleList p on p.ModuleID=m.ParentID "
                       "where m.bVisable=1 and m.MenuCName<>'-' and p.MenuCName in (%1) order by p.EqNo, m.EqNo")
            .arg(quotedBranches.join(QLatin1Char(','))),
        rows));
    QStringList classes;
    for (rows.first(); !rows.eof(); rows.next())
        classes << rows.field(0).asString();
    ASSERT_FALSE(classes.isEmpty()) << "no menu entry under " << branches.join(QLatin1Char(',')).toStdString();

    Sweep sweep(*main, *seam, *store, extras);
    QStringList failures;
    QSet<QString> out;
    // Left-out classes are matched without regard to case; one that no entry of these branches
    // opens is itself a failure, so the left-out list cannot name windows that are gone.
    for (const LeftOut &l : leftOut) {
        out.insert(QString::fromLatin1(l.cls).toLower());
        if (!classes.contains(QString::fromLatin1(l.cls), Qt::CaseInsensitive))
            failures << QString::fromLatin1(l.cls) + QStringLiteral(": left out, but no entry of these branches opens it");
    }
    QStringList timings;
    for (const QString &cls : std::as_const(classes)) {
        if (out.contains(cls.toLower()))
            continue;
        // SWEEP_ONLY=TFmA,TFmB narrows a run to those windows while a failure is chased.
        if (const QString only = qEnvironmentVariable("SWEEP_ONLY"); !only.isEmpty() && !only.split(QLatin1Char(',')).contains(cls, Qt::CaseInsensitive))
            continue;
        QElapsedTimer clock;
        clock.start();
        // The window the quick bar brings forward is another one than the window swept.
        sweep.setNeighbour(cls.compare(QLatin1String("TFmCustomer"), Qt::CaseInsensitive) == 0 ? QStringLiteral("TFmCar")
                                                                                                : QStringLiteral("TFmCustomer"));
        plat::guarded([&] { sweep.sweepMenuWindow(cls); });
        flushEvents();
        // A road that ends the session (a relogon or the exit answered 是) leaves the main window
        // hidden or its menu empty; the next window is only swept once a logon has come back.
        if (!main->isVisible() || main->menuActions().isEmpty())
            sweep.waitForLogon();
        timings << QStringLiteral("%1 %2 ms").arg(cls).arg(clock.elapsed());
    }
    failures << sweep.failures;
    // Identical failure lines are kept once.
    failures.removeDuplicates();
    std::printf("Swept:\n  %s\nFound:\n  %s\nNothing that refuses text, and why:\n  %s\nNot there when their turn came (not run):\n  %s\nTimes:\n  %s\n",
                qPrintable(sweep.swept.join(QStringLiteral("\n  "))), qPrintable(sweep.notes.join(QStringLiteral("\n  "))),
                qPrintable(sweep.nothingRefuses.join(QStringLiteral("\n  "))), qPrintable(sweep.notThere.join(QStringLiteral("\n  "))),
                qPrintable(timings.join(QStringLiteral("\n  "))));
    std::fflush(stdout);
    // A single expectation after the loop, so every window is swept before the test reports all
    // its failures together.
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures (window | box | road | what went wrong):\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

void SweepFixture::sweepTheLogon()
{
    ICommonFunction *cf = main->GetCommonFunction();
    ASSERT_TRUE(cf);
    zentor::TestServer &server = zentor::TestServer::instance();
    const QString address = server.host() + QLatin1Char(':') + QString::number(server.port());
    // As the last logon on this desk left it.
    cf->SaveRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("LastUser"), zentor::TestServer::demoUser());
    // The remembered user and server address are written as run info first, so the logon opens
    // offering them, as the desk last left it.
    cf->SaveRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("IPSvr"), address);
    Sweep sweep(*main, *seam, *store, {});
    ASSERT_TRUE(sweep.menuEntry(QStringLiteral("$RELOGON")));
    QStringList problems;
    // The demo administrator logs on, whatever the probe left in the boxes.
    const auto logOnAnyway = [&](QWidget *dialog) {
        if (auto *server = dialog->findChild<QComboBox *>(QStringLiteral("EdAccName")))
            server->setEditText(address);
        if (auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("edUser")))
            user->setText(zentor::TestServer::demoUser());
        if (auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("edPasswd")))
            password->setText(zentor::TestServer::demoPassword());
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("BtnOk")))
            ok->click();
    };
    // One showing of the logon as 重新登录 shows it (a showing of its own counts the tries that
    // reach the server anew): `job` runs on it, then the administrator logs on if it is still up.
    const auto showing = [&](const QString &what, const std::function<void(QWidget *)> &job) {
        bool shown = false;
        // During a showing, logons go through the common function's real Logon, so wrong names and
        // passwords reach the server; the demo logon handler is put back afterwards.
        main->setLogonHandler([cf](LogonInfo *info) { return cf->Logon(info); });
        seam->armModal(QStringLiteral("TfmUserLogon"), [&](QWidget *dialog) {
            shown = true;
            const QPointer<QWidget> alive(dialog);
            job(dialog);
            // The seam is cleared after the job, so what it says next comes from the fallback
            // logon alone.
            seam->clear();
            if (alive && alive->isVisible())
                logOnAnyway(alive);
        });
        seam->shellGoesOn = true;
        // The menu is made anew at each logon: its entry found again.
        if (TxAction *relogon = sweep.menuEntry(QStringLiteral("$RELOGON")))
            plat::guarded([&] { relogon->trigger(); });
        flushEvents();
        seam->disarm();
        seam->shellGoesOn = false;
        main->setLogonHandler(demoLogon);
        // Checked in turn: the dialog showed at all, a session came back, and the main window is
        // not left minimised.
        if (!shown)
            problems << what + QStringLiteral(": 重新登录 showed no logon dialog");
        else if (!sweep.waitForLogon())
            problems << what + QStringLiteral(": the logon dialog did not log on again (said: ") + seam->texts().join(QStringLiteral(" / ")) + QLatin1Char(')');
        else if (main->isMinimized())
            problems << what + QStringLiteral(": after the logon the main window stays minimised");
    };
    // It opens offering the remembered name selected; its 确定 is pressed over what a clerk gets
    // wrong, each in a showing of its own.
    QList<Sweep::ConfirmProbe> probes;
    showing(QStringLiteral("opening"), [&](QWidget *dialog) {
        problems << sweep.lookAtOpening(dialog, QStringLiteral("重新登录"));
        probes = sweep.confirmProbes(dialog);
    });
    EXPECT_FALSE(probes.isEmpty()) << "the logon dialog offers no 确定 over boxes to type into";
    for (const Sweep::ConfirmProbe &probe : std::as_const(probes))
        showing(probe.road, [&](QWidget *dialog) {
            // A wrong name or password sends the clerk back to the name (用户名 is its 用户编号).
            sweep.alsoNamed = {dialog->findChild<QLineEdit *>(QStringLiteral("edUser"))};
            for (const QString &p : probe.run(dialog))
                problems << probe.road + QStringLiteral(" | ") + p;
        });
    // Then the clerk logs on as a clerk does: the name typed over the one offered, Tab, the
    // password, Enter.
    showing(QStringLiteral("the logon typed"), [&](QWidget *dialog) {
        const QPointer<QWidget> alive(dialog);
        // As the desk gives a window that comes up the keys.
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        flushEvents();
        keysInto(QApplication::focusWidget(), zentor::TestServer::demoUser());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("edPasswd"));
        // Tab from the name must land in the password box; otherwise the password typed next goes
        // elsewhere, and the box the keys reached is reported.
        if (QApplication::focusWidget() != password)
            problems << QStringLiteral("the logon typed | Tab from the name goes to ") + describe(QApplication::focusWidget());
        // Cleared before the password, so the messages reported after Enter are only the ones this
        // logon raised.
        seam->clear();
        keysInto(QApplication::focusWidget(), zentor::TestServer::demoPassword());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        flushEvents();
        // A dialog still showing after Enter means the typed logon did not get through; what the
        // seam recorded is quoted.
        if (alive && alive->isVisible())
            problems << QStringLiteral("the logon typed | it does not log on (said: %1)").arg(seam->texts().join(QStringLiteral(" / ")));
    });
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " failures (用户登录 [TfmUserLogon] | road | what went wrong):\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

void SweepFixture::sweepTheLock()
{
    Sweep sweep(*main, *seam, *store, {});
    TxAction *lock = sweep.menuEntry(QStringLiteral("$LOCKSYSTEM"));
    ASSERT_TRUE(lock);
    QStringList problems;
    bool shown = false;
    // Every probe runs inside the seam's handler, while the lock is up modally; the dialog is only
    // unlocked by typing at the end.
    seam->armModal(QStringLiteral("TFmLock"), [&](QWidget *dialog) {
        shown = true;
        problems << sweep.lookAtOpening(dialog, QStringLiteral("锁定程序"));
        const QList<Sweep::ConfirmProbe> probes = sweep.confirmProbes(dialog);
        if (probes.isEmpty())
            problems << QStringLiteral("the lock offers no 确定 over a box to type into");
        for (const Sweep::ConfirmProbe &probe : probes)
            for (const QString &p : probe.run(dialog))
                problems << probe.road + QStringLiteral(" | ") + p;
        seam->clear();
        // When typing the password and pressing Enter leaves it locked, unlock unlocks it by hand
        // and this counts as a failure, so the program is never left locked.
        if (!Sweep::unlock(dialog))
            problems << QStringLiteral("the password typed where the keys are and Enter leave it locked (said: %1)").arg(seam->texts().join(QStringLiteral(" / ")));
    });
    plat::guarded([&] { lock->trigger(); });
    flushEvents();
    seam->disarm();
    // With no lock shown, the handler never ran, and this is the only failure reported.
    EXPECT_TRUE(shown) << "锁定程序 showed no lock";
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " failures (锁定程序 [TFmLock] | road | what went wrong):\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

void SweepFixture::sweepOpenedFrom(const QString &host, const QList<WindowExtras::Opener> &openers, const QList<WindowExtras> &extras)
{
    Sweep sweep(*main, *seam, *store, extras);
    // The same gathering as sweepBranches, for the dialogs the openers bring up from one host
    // window; it prints no timings and no windows where nothing refuses text.
    sweep.sweepOpenedFrom(host, openers);
    QStringList failures = sweep.failures;
    failures.removeDuplicates();
    std::printf("Swept:\n  %s\nFound:\n  %s\nNot there when their turn came (not run):\n  %s\n", qPrintable(sweep.swept.join(QStringLiteral("\n  "))),
                qPrintable(sweep.notes.join(QStringLiteral("\n  "))), qPrintable(sweep.notThere.join(QStringLiteral("\n  "))));
    std::fflush(stdout);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures (window | box | road | what went wrong):\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace sweep
