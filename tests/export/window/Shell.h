// A small stand-in for the main window: the real common functions (message
// boxes, dialog dispatch through the class registry), no server.
#pragma once

#include "CommFunction.h"

#include "ClassRegistry.h"
#include "ClientDataSet.h"
#include "CommonDlg.h"
#include "interfaces/Application.h"
#include "interfaces/MainIntf.h"

#include <QWidget>

struct LogRow
{
    QString text, cls;
    int code;
};

class TestShell : public QWidget, public IMainForm
{
public:
    TCommFunction cf;
    LogonInfo logon;
    Theme theme;
    QStringList statuses;
    QList<LogRow> logs;
    plat::ClientDataSet adsQry;
    bool dateFormatOk = true;
    bool dateFormatChanged = false;

    plat::Variant DoAnything(const plat::Variant &, const plat::Variant &, const plat::Variant &) override { return {}; }
    QString GetClassNameEx() override { return QStringLiteral("TfmMain"); }
    int GetFlag() override { return 0; }
    bool QueryInterface(const IID &iid, void **out) override { return QueryInterfaces<IMainForm>(this, iid, out); }

    plat::ServerConnection *GetConnection() override { return nullptr; }
    plat::Variant GetData(const QString &) override { return {}; }
    int RunSQL(const QString &) override { return 0; }
    int RunSQLEx(const QString &, int &) override { return 0; }
    int RunSQLInTran(const QString &, int) override { return 0; }
    void UpdateData(plat::ClientDataSet *, const QString &) override {}
    int RegUserInfo(const QString &, const QString &, int) override { return 0; }
    bool ExecMySQL(const QString &, QString &, bool) override { return false; }
    void UpdateDataEx(plat::ClientDataSet *, const QString &, QString &, bool &Ok, const QString &, bool) override { Ok = false; }
    int Reserved() override { return 0; }
    LogonInfo *GetLogonInfo() override { return &logon; }
    TEditModes GetEditMode() override { return EmBrowse; }
    TArrayModes GetAllowedModes() override { return {}; }
    IHzSpell *GetHzSpell() override { return nullptr; }
    ICommonFunction *GetCommonFunction() override { return &cf; }
    plat::ClientDataSet *GetAdsQry() override { return &adsQry; }
    QWidget *GetHandle() override { return this; }
    void SetEditMode(TEditModes) override {}
    void SetAllowedModes(const TArrayModes &) override {}
    bool FindMDIChild(const QString &, plat::Form *&Form) override
    {
        Form = nullptr;
        return false;
    }
    QString GetCommonDlgClassName(TCommonDlgType t) override { return QString::fromLatin1(CommonDlgType[t].ClassName); }
    int GetMcCardType() override { return 0; }
    plat::Form *OpenModule(const QString &, const QString &, int, bool) override { return nullptr; }
    void OpenCommonDlg(TCommonDlgType) override {}
    TComponentClass GetModuleClass(const QString &, const QString &ClassName, bool) override { return ClassRegistry::Find(ClassName); }
    TComponentClass GetCommonDlgClass(TCommonDlgType t, bool) override
    {
        return ClassRegistry::Find(QString::fromLatin1(CommonDlgType[t].ClassName));
    }
    void ShowStatus(const QString &Text) override { statuses << Text; }
    void ClearStatus() override { statuses << QString(); }
    bool SaveControlCaptions(QWidget *) override { return true; }
    bool LoadControlCaptions(QWidget *) override { return true; }
    void NotifyChangeTheme() override {}
    void LoadTheme(QObject *) override {}
    Theme *GetTheme() override { return &theme; }
    void BuildMenus() override {}
    void WriteLog(const QString &Descs, const QString &ModuleClass, int Flag) override { logs << LogRow{Descs, ModuleClass, Flag}; }
    void LoadSysSetting() override {}
    bool LoadGridPrintSetup(const QString &, const QString &, RptInfo &, QStringList &) override { return false; }
    void ApplyGridPrintSetup(RptInfo &, plat::GridPrinter *) override {}
    bool LoadPrintLayout(const QString &, RptInfoEx &) override { return false; }
    void SavePrintLayout(const QString &, const RptInfoEx &) override {}
    void DeletePrintLayout(const QString &) override {}
    TExprNodes *GetExprNodes() override { return nullptr; }
    TExprParser *GetExprParser() override { return nullptr; }
    void SetExprNodes(const TExprNodes &) override {}
    bool CheckDateTimeFormat(bool &Changed) override
    {
        Changed = dateFormatChanged;
        return dateFormatOk;
    }
};

