// A stand-in for the shell's main form in the common functions' tests: the IMainForm server
// calls go to the in-process stand-in server over a real loopback socket; the dialog registry
// rows resolve through the class registry (tests register the dialog classes they need);
// load errors and opened modules are recorded.
#pragma once

#include "MainIntf.h"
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

class FakeMainForm : public QObject, public IMainForm
{
public:
    FakeMainForm()
        : calls(conn)
    {
        zentor::TestServer& srv = zentor::TestServer::instance();
        conn.setHost(srv.host() + QLatin1Char(':') + QString::number(srv.port()));
        conn.setCredentials(zentor::TestServer::demoUser(), srv.demoPasswordEnciphered());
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
    QString scalar(const QString& sql)
    {
        plat::ClientDataSet ds;
        if (!calls.getData(sql, ds) || ds.isEmpty())
            return QString();
        ds.first();
        return ds.field(0).asString();
    }

    plat::ServerConnection conn;
    plat::ServerCalls calls;
    plat::ClientDataSet adsQry;
    LogonInfo info;
    int mcCardType = 0;
    bool openModal = false;   // OpenModule runs the window modally and hands back nothing
    QStringList loadErrors;   // rows asked for that have no class
    QStringList openedModules;
    QStringList getDataLog;   // every statement fetched through GetData

    bool QueryInterface(const IID& iid, void** out) override { return QueryInterfaces<IMainForm>(this, iid, out); }
    plat::Variant DoAnything(const plat::Variant&, const plat::Variant&, const plat::Variant&) override { return {}; }
    QString GetClassNameEx() override { return QStringLiteral("TfmMain"); }
    int GetFlag() override { return 0; }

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
    int RegUserInfo(const QString&, const QString&, int) override { return 0; }
    bool ExecMySQL(const QString& SQL, QString& Msg, bool InTran) override { return calls.execMySQL(SQL, Msg, InTran); }
    void UpdateDataEx(plat::ClientDataSet* DataSet, const QString& TableName, QString& ErrMsg, bool& Ok,
                      const QString& KeyFields, bool IsDelete) override
    {
        calls.updateDataEx(*DataSet, TableName, ErrMsg, Ok, KeyFields, IsDelete);
    }
    int Reserved() override { return 0; }
    LogonInfo* GetLogonInfo() override { return &info; }
    TEditModes GetEditMode() override { return EmBrowse; }
    TArrayModes GetAllowedModes() override { return {}; }
    IHzSpell* GetHzSpell() override { return nullptr; }
    ICommonFunction* GetCommonFunction() override { return nullptr; }
    plat::ClientDataSet* GetAdsQry() override { return &adsQry; }
    QWidget* GetHandle() override { return nullptr; }
    void SetEditMode(TEditModes) override {}
    void SetAllowedModes(const TArrayModes&) override {}
    bool FindMDIChild(const QString&, plat::Form*& Form) override
    {
        Form = nullptr;
        return false;
    }
    QString GetCommonDlgClassName(TCommonDlgType Dlg) override { return QString::fromLatin1(CommonDlgType[Dlg].ClassName); }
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
    void OpenCommonDlg(TCommonDlgType) override {}
    TComponentClass GetModuleClass(const QString&, const QString& ClassName, bool) override
    {
        return ClassRegistry::Find(ClassName);
    }
    TComponentClass GetCommonDlgClass(TCommonDlgType Dlg, bool) override
    {
        TComponentClass cls = ClassRegistry::Find(QString::fromLatin1(CommonDlgType[Dlg].ClassName));
        if (!cls)
            loadErrors << QString::fromLatin1(CommonDlgType[Dlg].ClassName);
        return cls;
    }
    void ShowStatus(const QString&) override {}
    void ClearStatus() override {}
    bool SaveControlCaptions(QWidget*) override { return false; }
    bool LoadControlCaptions(QWidget*) override { return false; }
    void NotifyChangeTheme() override {}
    void LoadTheme(QObject*) override {}
    Theme* GetTheme() override { return nullptr; }
    void BuildMenus() override {}
    void WriteLog(const QString&, const QString&, int) override {}
    void LoadSysSetting() override {}
    bool LoadGridPrintSetup(const QString&, const QString&, RptInfo&, QStringList&) override { return false; }
    void ApplyGridPrintSetup(RptInfo&, plat::GridPrinter*) override {}
    bool LoadPrintLayout(const QString&, RptInfoEx&) override { return true; }
    void SavePrintLayout(const QString&, const RptInfoEx&) override {}
    void DeletePrintLayout(const QString&) override {}
    TExprNodes* GetExprNodes() override { return nullptr; }
    TExprParser* GetExprParser() override { return nullptr; }
    void SetExprNodes(const TExprNodes&) override {}
    bool CheckDateTimeFormat(bool& Changed) override
    {
        Changed = false;
        return true;
    }
};
