// The server-routed test shell: a stand-in main window with the real common functions,
// whose server calls (data reads, statements, saves of pending changes) go to the
// in-process stand-in server over loopback, logged on as the demo operator, and whose
// edit modes stick as the real main window's do. ShellFixture gives each test a fresh
// program folder (with the server's cipher settings and the caption cache folder), this
// shell installed as the application's main window, and the dialogs answered from a script.
#pragma once

#include "TestShellBase.h"

#include "ClassRegistry.h"
#include "ClientDataSet.h"
#include "Form.h"
#include "CommonDlg.h"
#include "Environment.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "ServerTesting.h"
#include "TestReading.h"
#include "interfaces/Application.h"
#include "interfaces/MainIntf.h"
#include "formula/ExprParser.h"
#include "Abort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>


// The shared stand-in main window, with its server calls going to the stand-in server.
class TestShell : public TestShellBase
{
public:
    plat::ServerCalls *calls = nullptr;
    TEditModes mode = EmBrowse;
    TExprParser parser; // the shell's one formula evaluator

    TExprParser *GetExprParser() override { return &parser; }
    TArrayModes allowed;
    QStringList requests; // what windows asked through DoAnything, in order
    bool openWindows = false;           // OpenModule opens windows (otherwise it hands back none)
    QList<QPointer<plat::Form>> opened; // windows opened through OpenModule, freed with the shell

    ~TestShell() override
    {
        for (const QPointer<plat::Form> &w : std::as_const(opened))
            delete w.data();
    }

    // As the shell: a window of the class already open is brought back as it is; otherwise
    // one is created by its registered class, handed the module id and shown.
    // "package;class" of every window the shell was asked to open.
    QStringList openedModules;
    plat::Form *OpenModule(const QString &Package, const QString &ClassName, int ModuleId, bool) override
    {
        openedModules << Package + QLatin1Char(';') + ClassName;
        if (!openWindows)
            return nullptr;
        for (const QPointer<plat::Form> &w : std::as_const(opened))
            if (w && w->isVisible() && QString::fromLatin1(w->metaObject()->className()).compare(ClassName, Qt::CaseInsensitive) == 0)
                return w.data();
        TComponentClass cls = ClassRegistry::Find(ClassName);
        auto *form = cls ? qobject_cast<plat::Form *>(cls->createInstance(nullptr)) : nullptr;
        if (!form)
            return nullptr;
        opened << QPointer<plat::Form>(form);
        form->postModuleId(ModuleId);
        form->show();
        return form;
    }

    plat::Variant DoAnything(const plat::Variant &A, const plat::Variant &, const plat::Variant &) override
    {
        requests << A.toString();
        return {};
    }

    TEditModes GetEditMode() override { return mode; }
    void SetEditMode(TEditModes Value) override { mode = Value; }
    TArrayModes GetAllowedModes() override { return allowed; }
    void SetAllowedModes(const TArrayModes &Value) override { allowed = Value; }

    plat::ServerConnection *GetConnection() override { return calls ? &calls->connection() : nullptr; }
    // The compressed packet, as the shell hands it on.
    plat::Variant GetData(const QString &SQL) override
    {
        return calls ? calls->connection().call(QStringLiteral("GetData"), {plat::Variant(SQL)}).value : plat::Variant();
    }
    // The windows' road, as the shell reads: the rows in parts.
    bool GetDataInto(const QString &SQL, plat::ClientDataSet &DataSet) override
    {
        return calls && calls->getData(SQL, DataSet);
    }
    int RunSQL(const QString &SQL) override { return calls ? calls->runSQL(SQL) : 0; }
    int RunSQLEx(const QString &SQL, int &N) override { return calls ? calls->runSQLEx(SQL, N) : 0; }
    int RunSQLInTran(const QString &SQL, int N) override { return calls ? calls->runSQLInTran(SQL, N) : 0; }
    bool ExecMySQL(const QString &SQL, QString &Msg, bool InTran) override
    {
        return calls && calls->execMySQL(SQL, Msg, InTran);
    }
    void UpdateDataEx(plat::ClientDataSet *DataSet, const QString &TableName, QString &ErrMsg, bool &Ok,
                      const QString &KeyFields, bool IsDelete) override
    {
        Ok = false;
        if (calls)
            calls->updateDataEx(*DataSet, TableName, ErrMsg, Ok, KeyFields, IsDelete);
    }
    void UpdateDataSets(const TDataSetList &DataSets, const QStringList &TableNames, const QStringList &KeyFields,
                        QString &ErrMsg, bool &Ok, int &Failed) override
    {
        Ok = false;
        Failed = -1;
        if (calls)
            calls->updateDataSets(plat::tableDeltas(DataSets, TableNames, KeyFields), ErrMsg, Ok, Failed);
    }
    bool UpdateDataSetThen(plat::ClientDataSet *DataSet, const QString &TableName, const QString &KeyFields,
                           const QString &ThenSql, QString &ErrMsg) override
    {
        ErrMsg.clear();
        return calls && calls->updateDataSetThen({DataSet, TableName, KeyFields}, ThenSql, ErrMsg);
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
class ShellFixture : public ::testing::Test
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
        server().restoreDemoData();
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
    QString scalar(const QString &sql) { return testsupport::scalar(*calls, sql); }
    // Sets up rows behind the windows' backs, directly on the account set: fixtures may
    // put rows the server guards (confirmed bills, audited documents, closed pay months)
    // as they need them.
    void exec(const QString &sql)
    {
        try {
            server().adminSql(sql);
        } catch (const std::exception &e) {
            FAIL() << sql.toStdString() << ": " << e.what();
        }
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
