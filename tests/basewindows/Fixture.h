// A fake shell installed as the application's main form for one test.
#pragma once

#include "Fakes.h"
#include "Packets.h"
#include "interfaces/Application.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell = new FakeMainForm;
        shell->cf.appPath = dir.path() + QLatin1Char('/');
        shell->logon.UserId = QStringLiteral("admin");
        SetApplicationMainForm(shell);
    }
    void TearDown() override
    {
        SetApplicationMainForm(nullptr);
        delete shell;
    }
    // Lets the windows settle as the program's event loop would, freeing what closed.
    static void pump()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QTemporaryDir dir;
    FakeMainForm *shell = nullptr;
};


#include "ServerTesting.h"
#include "TestReading.h"

// The fake shell's server calls go to the shared in-process server over loopback.
class ServerShellTest : public ShellTest
{
protected:
    using Sink = RecordingErrorSink;
    static plat::ServerConnection &conn() { return demoConnection(); }
    void SetUp() override
    {
        ShellTest::SetUp();
        calls = std::make_unique<plat::ServerCalls>(conn(), &sink);
        shell->getData = [this](const QString &sql) { return calls->getData(sql); };
        shell->getDataInto = [this](const QString &sql, plat::ClientDataSet &ds) { return calls->getData(sql, ds); };
        shell->execMySql = [this](const QString &sql, QString &msg, bool tran) { return calls->execMySQL(sql, msg, tran); };
        shell->updateDataEx = [this](plat::ClientDataSet *ds, const QString &t, QString &e, bool &ok, const QString &k,
                                     bool del) { calls->updateDataEx(*ds, t, e, ok, k, del); };
        shell->updateDataSets = [this](const TDataSetList &sets, const QStringList &tables, const QStringList &keys,
                                       QString &e, bool &ok, int &failed) {
            calls->updateDataSets(plat::tableDeltas(sets, tables, keys), e, ok, failed);
        };
        shell->runSqlEx = [this](const QString &sql, int &n) { return calls->runSQLEx(sql, n); };
    }
    // Runs statements directly on the account set (behind the windows' backs), so fixtures
    // may also put rows the server guards (audited documents and the like).
    void exec(const QString &sql)
    {
        try {
            zentor::TestServer::instance().adminSql(sql);
        } catch (const std::exception &e) {
            FAIL() << sql.toStdString() << ": " << e.what();
        }
    }
    QString scalar(const QString &sql) { return testsupport::scalar(*calls, sql); }
    Sink sink;
    std::unique_ptr<plat::ServerCalls> calls;
};
