// A small shell for the logon-window tests: the real common functions, a program folder
// in a temporary directory (with the server's cipher settings), and server calls that go
// to the in-process stand-in server over loopback, logged on as the demo operator.
#pragma once

#include "TestShellBase.h"

#include "ClassRegistry.h"
#include "ClientDataSet.h"
#include "CommonDlg.h"
#include "Environment.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "ServerTesting.h"
#include "interfaces/Application.h"
#include "interfaces/MainIntf.h"
#include "Abort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Layout checks on shown windows: the order Tab visits controls in, and where they sit.
namespace look {
// The names of the given widgets in the order the focus chain visits them, starting at from.
inline QStringList tabOrder(QWidget *from, const QList<QWidget *> &among)
{
    QStringList out;
    QWidget *w = from;
    do {
        if (among.contains(w) && (w->focusPolicy() & Qt::TabFocus))
            out << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != from);
    return out;
}
inline QRect inWindow(QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}
// No two visible widgets of the list cover one another.
inline void expectApart(const QList<QWidget *> &widgets)
{
    for (int i = 0; i < widgets.size(); ++i)
        for (int j = i + 1; j < widgets.size(); ++j) {
            QWidget *a = widgets[i], *b = widgets[j];
            if (!a->isVisible() || !b->isVisible())
                continue;
            EXPECT_FALSE(inWindow(a).intersects(inWindow(b)))
                << a->metaObject()->className() << ' ' << a->objectName().toStdString() << " / "
                << b->metaObject()->className() << ' ' << b->objectName().toStdString();
        }
}
} // namespace look

// The shared stand-in main window, with its server calls going to the stand-in server.
class TestShell : public TestShellBase
{
public:
    plat::ServerCalls *calls = nullptr;

    plat::ServerConnection *GetConnection() override { return calls ? &calls->connection() : nullptr; }
    // The compressed packet, as the shell hands it on.
    plat::Variant GetData(const QString &SQL) override
    {
        return calls ? calls->connection().call(QStringLiteral("GetData"), {plat::Variant(SQL)}).value : plat::Variant();
    }
    int RunSQL(const QString &SQL) override { return calls ? calls->runSQL(SQL) : 0; }
    int RunSQLEx(const QString &SQL, int &N) override { return calls ? calls->runSQLEx(SQL, N) : 0; }
    int RunSQLInTran(const QString &SQL, int N) override { return calls ? calls->runSQLInTran(SQL, N) : 0; }
    bool ExecMySQL(const QString &SQL, QString &Msg, bool InTran) override
    {
        return calls && calls->execMySQL(SQL, Msg, InTran);
    }
    void WriteLog(const QString &Descs, const QString &ModuleClass, int Flag) override
    {
        TestShellBase::WriteLog(Descs, ModuleClass, Flag);
        if (calls) {
            QString msg;
            calls->execMySQL(QStringLiteral("insert into LogFile(Date,Operator,Descs,iFlag,ModuleClass,ModuleName) values(getdate(),'%1','%2',%3,'%4','')")
                                 .arg(logon.UserId, QString(Descs).replace(QLatin1Char('\''), QStringLiteral("''")))
                                 .arg(Flag)
                                 .arg(ModuleClass),
                             msg, false);
        }
    }
};

// Each test: a fresh program folder and shell; the dialogs answered from a script.
class LogonFixture : public ::testing::Test
{
protected:
    using Sink = RecordingErrorSink;

    static zentor::TestServer &server() { return zentor::TestServer::instance(); }
    static QString serverAddress() { return QStringLiteral("%1:%2").arg(server().host()).arg(server().port()); }

    // A connection logged on as the demo operator, for the shell's calls and checks.
    static plat::ServerConnection &adminConnection() { return demoConnection(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        plat::setProgramFolder(folder);
        ASSERT_TRUE(QFile::copy(server().cipherFile(), folder + QStringLiteral("Cipher.ini")));
        QDir(folder).mkpath(QStringLiteral("xml")); // the field-caption cache of the common functions
        calls = std::make_unique<plat::ServerCalls>(adminConnection(), &sink);
        shell = new TestShell;
        shell->calls = calls.get();
        shell->logon.UserId = zentor::TestServer::demoUser();
        shell->logon.Passwd = server().demoPasswordEnciphered();
        SetApplicationMainForm(shell);
        oldErrors = plat::setErrorHandler([this](std::exception_ptr e) { errors << plat::exceptionText(e); });
    }
    void TearDown() override
    {
        plat::setErrorHandler(oldErrors);
        pump();
        SetApplicationMainForm(nullptr);
        delete shell;
    }
    static void pump()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // One value of the demo account set, read behind the windows' backs.
    QString scalar(const QString &sql)
    {
        plat::ClientDataSet ds;
        if (!calls->getData(sql, ds) || ds.isEmpty())
            return QStringLiteral("<none>");
        return ds.field(0).asString();
    }
    void exec(const QString &sql)
    {
        QString msg;
        ASSERT_TRUE(calls->execMySQL(sql, msg, false)) << msg.toStdString();
    }

    QTemporaryDir dir;
    QString folder;
    Sink sink;
    std::unique_ptr<plat::ServerCalls> calls;
    TestShell *shell = nullptr;
    QStringList errors;
    plat::ErrorHandler oldErrors;
    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
};
