// A stand-in for the shell's main form in the common functions' tests: the IMainForm server
// calls go to the in-process stand-in server over a real loopback socket; the dialog registry
// rows resolve through the class registry (tests register the dialog classes they need);
// load errors and opened modules are recorded.
#pragma once

#include "MainFormStub.h"
#include "TestReading.h"
#include "Application.h"
#include "ClassRegistry.h"

#include "platform/core/ClientDataSet.h"
#include "platform/core/ServerCalls.h"
#include "platform/core/ServerConnection.h"
#include "platform/core/Cipher.h"

#include "server/testing/TestServer.h"

#include "Form.h"

#include <QApplication>
#include <QObject>

// The QApplication of the test program (offscreen), made before the server starts.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "test_common";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

class FakeMainForm : public QObject, public MainFormStub
{
public:
    FakeMainForm()
        : calls(conn)
    {
        zentor::TestServer& srv = zentor::TestServer::instance();
        conn.setHost(srv.host() + QLatin1Char(':') + QString::number(srv.port()));
        conn.setCredentials(zentor::TestServer::demoUser(), srv.demoPasswordEnciphered());
        conn.setCallTimeout(zentor::TestServer::callTimeoutMs);
        info.UserId = zentor::TestServer::demoUser();
        info.Passwd = srv.demoPasswordEnciphered();
        SetApplicationMainForm(this);
    }
    ~FakeMainForm() override { SetApplicationMainForm(nullptr); }

    // Runs a statement on the server; fails the test on error.
    void exec(const QString& sql)
    {
        QString msg;
        if (!calls.execMySQL(sql, msg, true))
            throw std::runtime_error(QString(QStringLiteral("statement failed: ") + sql + QStringLiteral(" / ") + msg).toStdString());
    }
    // First column of the first row of a query, as text.
    QString scalar(const QString& sql) { return testsupport::scalar(calls, sql, QString()); }

    plat::ServerConnection conn;
    plat::ServerCalls calls;
    LogonInfo& info = logon;
    int mcCardType = 0;
    bool openModal = false;   // OpenModule runs the window modally and hands back nothing
    QStringList loadErrors;   // rows asked for that have no class
    QStringList openedModules;
    QStringList getDataLog;   // every statement fetched through GetData

    plat::ServerConnection* GetConnection() override { return &conn; }
    plat::Variant GetData(const QString& SQL) override
    {
        getDataLog << SQL;
        return calls.getData(SQL);
    }
    int RunSQL(const QString& SQL) override { return calls.runSQL(SQL); }
    int RunSQLEx(const QString& SQL, int& N) override { return calls.runSQLEx(SQL, N); }
    int RunSQLInTran(const QString& SQL, int N) override { return calls.runSQLInTran(SQL, N); }
    void UpdateData(plat::ClientDataSet* DataSet, const QString& TableName) override { calls.updateData(*DataSet, TableName); }
    bool ExecMySQL(const QString& SQL, QString& Msg, bool InTran) override { return calls.execMySQL(SQL, Msg, InTran); }
    void UpdateDataEx(plat::ClientDataSet* DataSet, const QString& TableName, QString& ErrMsg, bool& Ok,
                      const QString& KeyFields, bool IsDelete) override
    {
        calls.updateDataEx(*DataSet, TableName, ErrMsg, Ok, KeyFields, IsDelete);
    }
    int GetMcCardType() override { return mcCardType; }
    plat::Form* OpenModule(const QString& Package, const QString& ClassName, int ModuleId, bool) override
    {
        openedModules << QStringLiteral("%1;%2;%3").arg(Package, ClassName).arg(ModuleId);
        TComponentClass cls = ClassRegistry::Find(ClassName);
        if (!cls)
            return nullptr;
        auto* form = qobject_cast<plat::Form*>(cls->createInstance(qApp));
        if (form && openModal) {
            form->showModal();  // closed again when this returns
            return nullptr;
        }
        if (form)
            form->show();
        return form;
    }
    TComponentClass GetCommonDlgClass(TCommonDlgType Dlg, bool Keep) override
    {
        TComponentClass cls = MainFormStub::GetCommonDlgClass(Dlg, Keep);
        if (!cls)
            loadErrors << QString::fromLatin1(CommonDlgType[Dlg].ClassName);
        return cls;
    }
    // No captions kept, no theme, and a print layout is always found.
    bool SaveControlCaptions(QWidget*) override { return false; }
    bool LoadControlCaptions(QWidget*) override { return false; }
    Theme* GetTheme() override { return nullptr; }
    bool LoadPrintLayout(const QString&, RptInfoEx&) override { return true; }
};
