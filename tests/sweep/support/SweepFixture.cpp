#include "SweepFixture.h"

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
#include <QTest>

#include <cstdio>

namespace sweep {

void SweepFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // The program folder as installed: its settings files, an empty local cache.
    QDir(m_dir.path()).mkpath(QStringLiteral("xml"));
    const QDir bin(QStringLiteral(PR_BIN_DIR));
    for (const QString &ini : bin.entryList({QStringLiteral("*.ini")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(bin.filePath(ini), QDir(m_dir.path()).filePath(ini))) << ini.toStdString();
    plat::setProgramFolder(m_dir.path());
    seam = std::make_unique<Seam>();
    main = std::make_unique<TfmMain>(QStringList{QStringLiteral(PR_BIN_DIR "/Lib/")});
    plat::setErrorHandler([this](std::exception_ptr e) { main->AppException(e); });
    main->setLogonHandler(demoLogon);
    seam->home = main.get();
    main->resize(1280, 900);
    main->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->menuActions().isEmpty(); }, 20000));
    store = std::make_unique<StoreWatch>(zentor::TestServer::instance().accountPath());
    seam->clear();
}

void SweepFixture::TearDown()
{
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
        const QString caption = title->text().remove(QLatin1Char('&')).trimmed();
        if (!swept.contains(caption))
            missing << caption;
    }
    return missing;
}

void SweepFixture::sweepBranches(const char *program, const QList<WindowExtras> &extras, const QList<LeftOut> &leftOut)
{
    QStringList branches;
    for (const Program &p : programs())
        if (qstrcmp(p.name, program) == 0)
            branches = p.branches;
    ASSERT_FALSE(branches.isEmpty()) << "no branches for the program " << program;
    // The entries of those branches, as the server's module list gives them.
    plat::ClientDataSet rows;
    QStringList quotedBranches;
    for (const QString &b : branches)
        quotedBranches << QLatin1Char('\'') + b + QLatin1Char('\'');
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
        if (!main->isVisible() || main->menuActions().isEmpty())
            sweep.waitForLogon();
        timings << QStringLiteral("%1 %2 ms").arg(cls).arg(clock.elapsed());
    }
    failures << sweep.failures;
    failures.removeDuplicates();
    std::printf("Swept:\n  %s\nFound:\n  %s\nTimes:\n  %s\n", qPrintable(sweep.swept.join(QStringLiteral("\n  "))),
                qPrintable(sweep.notes.join(QStringLiteral("\n  "))), qPrintable(timings.join(QStringLiteral("\n  "))));
    std::fflush(stdout);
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
    cf->SaveRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("IPSvr"), address);
    Sweep sweep(*main, *seam, *store, {});
    QStringList problems;
    bool shown = false;
    main->setLogonHandler([cf](LogonInfo *info) { return cf->Logon(info); });
    seam->armModal(QStringLiteral("TfmUserLogon"), [&](QWidget *dialog) {
        shown = true;
        problems << sweep.lookAtOpening(dialog, QStringLiteral("重新登录"));
        // Then the clerk logs on again: the password typed, 确定.
        if (auto *server = dialog->findChild<QComboBox *>(QStringLiteral("EdAccName")); server && server->currentText().isEmpty())
            server->setEditText(address);
        if (auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("edUser")))
            user->setText(zentor::TestServer::demoUser());
        if (auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("edPasswd")))
            password->setText(zentor::TestServer::demoPassword());
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("BtnOk")))
            ok->click();
    });
    seam->shellGoesOn = true;
    TxAction *relogon = sweep.menuEntry(QStringLiteral("$RELOGON"));
    ASSERT_TRUE(relogon);
    plat::guarded([&] { relogon->trigger(); });
    flushEvents();
    seam->disarm();
    seam->shellGoesOn = false;
    main->setLogonHandler(demoLogon);
    EXPECT_TRUE(sweep.waitForLogon()) << "the logon dialog did not log on again (said: " << seam->texts().join(QStringLiteral(" / ")).toStdString() << ")";
    EXPECT_TRUE(shown) << "重新登录 showed no logon dialog";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

void SweepFixture::sweepOpenedFrom(const QString &host, const QList<WindowExtras::Opener> &openers, const QList<WindowExtras> &extras)
{
    Sweep sweep(*main, *seam, *store, extras);
    sweep.sweepOpenedFrom(host, openers);
    QStringList failures = sweep.failures;
    failures.removeDuplicates();
    std::printf("Swept:\n  %s\nFound:\n  %s\n", qPrintable(sweep.swept.join(QStringLiteral("\n  "))),
                qPrintable(sweep.notes.join(QStringLiteral("\n  "))));
    std::fflush(stdout);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures (window | box | road | what went wrong):\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace sweep
