// The neutral main window (IMainForm) that the test stand-ins start from: no server (server
// calls answer 0, false or nothing), no modules, no common functions, no expression parser;
// a logon record, a theme and a query data set of its own; dialog and module classes found
// among the classes registered in the test program; and a record of the status texts and
// log entries the windows sent. A stand-in derives from a QObject or QWidget and from this,
// and overrides what its tests need to behave otherwise.
#pragma once

#include "ClientDataSet.h"
#include "interfaces/MainIntf.h"

#include <QList>
#include <QStringList>

struct LogRow
{
    QString text, cls;
    int code;
};

class MainFormStub : public IMainForm
{
public:
    LogonInfo logon;
    Theme theme;
    plat::ClientDataSet adsQry;
    QStringList statuses; // every status text in order; a cleared status is an empty entry
    QList<LogRow> logs;
    bool dateFormatOk = true;       // CheckDateTimeFormat's answer
    bool dateFormatChanged = false; // ... and its Changed flag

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
    void UpdateDataSets(const TDataSetList &, const QStringList &, const QStringList &, QString &, bool &Ok, int &Failed) override
    {
        Ok = false;
        Failed = -1;
    }
    int Reserved() override { return 0; }
    LogonInfo *GetLogonInfo() override { return &logon; }
    TEditModes GetEditMode() override { return EmBrowse; }
    TArrayModes GetAllowedModes() override { return {}; }
    IHzSpell *GetHzSpell() override { return nullptr; }
    ICommonFunction *GetCommonFunction() override { return nullptr; }
    plat::ClientDataSet *GetAdsQry() override { return &adsQry; }
    QWidget *GetHandle() override; // the stand-in itself when it is a widget
    void SetEditMode(TEditModes) override {}
    void SetAllowedModes(const TArrayModes &) override {}
    bool FindMDIChild(const QString &, plat::Form *&Form) override;
    QString GetCommonDlgClassName(TCommonDlgType Dlg) override;
    int GetMcCardType() override { return 0; }
    plat::Form *OpenModule(const QString &, const QString &, int, bool) override { return nullptr; }
    void OpenCommonDlg(TCommonDlgType) override {}
    TComponentClass GetModuleClass(const QString &Package, const QString &ClassName, bool Keep) override;
    TComponentClass GetCommonDlgClass(TCommonDlgType Dlg, bool Keep) override;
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
