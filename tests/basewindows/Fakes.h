// Fakes of the shell (IMainForm) and the common functions (ICommonFunction)
// for window tests: they record what a window asks of them (log entries,
// messages, edit modes, opened modules) and answer from what the test set up.
// Server calls go to a handler the test installs (a real server connection in
// the save tests).
#pragma once

#include "ReportLayout.h"
#include "ClientDataSet.h"
#include "DataPacket.h"
#include "IniFile.h"
#include "WindowRules.h"
#include "MainFormStub.h"
#include "Dialogs.h"
#include "interfaces/MainIntf.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>

using LogEntry = LogRow;

// One entry per OpenModule call, appended in call order; id is the module id exactly as the window
// passed it.
struct OpenCall
{
    QString package, className;
    int id;
};

class FakeCommonFunction : public QObject, public ICommonFunction
{
public:
    // module id -> Popedom of the user on it
    QMap<int, int> rights;
    // Joined to "RunInfo.ini" with no separator added, so it must end in a path separator for that
    // file to land inside the folder.
    QString appPath;
    // Besides the kinds noted, "ok:" comes from MsgokBox, "box:" from Msgbox, "ync:" from
    // MsgYesnoCancelBox and "query:" from QueryData, so lastMessage can also return a question or
    // a query.
    QStringList messages;             // "info:..." "err:..." "yesno:..."
    // The newest message, or "" when none was shown: a guard that fails silently must fail
    // its test, not crash the test program on an empty list.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }
    // One queue serves Msgbox, MsgYesnoBox and MsgYesnoCancelBox alike: with {6, 7}, the first
    // question gets 6, the second 7, and a third gets 7 with unexpected set.
    QList<int> yesNoAnswers;          // consumed in order; none left fails the call
    bool failOnUnexpectedQuestion = true;
    // Unset, CheckField returns false for every data set.
    std::function<bool(plat::ClientDataSet *, QString &)> checkField;
    // Each ExportData call is kept as its data sets and titles, and the call always reports
    // success.
    QList<QPair<TDataSetList, QStringList>> exports;
    // Each entry is "print:" or "design:" followed by the three strings joined by '|'; the data
    // sets and the last list are not kept.
    QStringList printCalls;
    // Both input prompts hand this back as the user's text; the default empty string is a valid
    // answer, not a cancel.
    QString inputAnswer;

    plat::Variant DoAnything(const plat::Variant &, const plat::Variant &, const plat::Variant &) override { return {}; }
    QString GetClassNameEx() override { return QStringLiteral("TCommFunction"); }
    int GetFlag() override { return 0; }
    bool QueryInterface(const IID &iid, void **out) override { return QueryInterfaces<ICommonFunction>(this, iid, out); }

    void ShowHello(const QString &) override {}
    // Splits List on ';' and matches Id ignoring case; empty pieces are skipped, so an empty Id
    // never matches, even in "a;;b".
    bool CheckckPriv(const QString &Id, const QString &List) override
    {
        for (const QString &p : List.split(QLatin1Char(';')))
            if (!p.isEmpty() && p.compare(Id, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    bool CheckUserPriv(int ModuleId, int Right) override
    {
        // A module missing from rights reads as 0, whose low bit is clear, so it is refused
        // whatever Right asks; a listed module also needs its value's low bit set.
        return keskar::holdsAllBits(rights.value(ModuleId, 0), Right) && (rights.value(ModuleId, 0) & 1);
    }
    plat::Variant iif(bool c, const plat::Variant &a, const plat::Variant &b) override { return c ? a : b; }
    void VariantToStream(const plat::Variant &, QIODevice *) override {}
    void StreamToVariant(QIODevice *, plat::Variant &) override {}
    QString GetAppPath() override { return appPath; }
    bool EntryPasswd() override { return false; }
    QString GBtoBIG(const QString &S) override { return S; }
    QString BIGtoGB(const QString &S) override { return S; }
    QString HexToStr(const QString &S, int &) override { return S; }
    QString StrToHex(const QString &S) override { return S; }
    QString DecryptStr(const QString &S, const QString &) override { return S; }
    QString EncryptStr(const QString &S, const QString &) override { return S; }
    QString GetComputerName() override { return QStringLiteral("test"); }
    QString GetDllPathName(quintptr) override { return {}; }
    QString GetWeek(TDateTime, cType) override { return {}; }
    void PrintGrid(plat::DataGrid *, const QString &) override {}
    void PrintDataSet(plat::ClientDataSet *, const QString &) override {}
    void PrintDataSetReportPrint(const TDataSetList &, const QString &a, const QString &b, const QString &c,
                                 const QStringList &) override
    {
        // Records the three names only, so a test can tell a print from a design call on the same
        // report.
        printCalls << QStringLiteral("print:") + a + QLatin1Char('|') + b + QLatin1Char('|') + c;
    }
    void PrintDataSetReportDesign(const TDataSetList &, const QString &a, const QString &b, const QString &c,
                                  const QStringList &) override
    {
        printCalls << QStringLiteral("design:") + a + QLatin1Char('|') + b + QLatin1Char('|') + c;
    }
    void PrintReportFromFile(const TDataSetList &, const QString &, const QString &, const QStringList &) override {}
    bool ExportData(const TDataSetList &d, const QStringList &t) override
    {
        exports << qMakePair(d, t);
        return true;
    }
    int ShowArnolt(QString &) override { return 0; }
    void SetLayout(const QString &, const QString &, const TGridList &, const QString &) override {}
    void LoadLayout(const QString &, const QString &, const TGridList &, const QString &) override {}
    QString GetBillNo(const QString &, const QString &) override { return {}; }
    void loadFieldProperty(const QStringList &, const TDataSetList &, quint32) override {}
    bool CheckField(plat::ClientDataSet *ds, QString &Msg) override { return checkField ? checkField(ds, Msg) : false; /* true: required fields empty */ }
    void CheckFieldUnique(plat::ClientDataSet *, QString &) override {}
    // The caller's own flags go to the seam as the style; the answer comes from yesNoAnswers,
    // while the caption and the quint32 are ignored.
    int Msgbox(const QString &Text, quint32, const QString &, int Flags) override
    {
        return shown(Text, unsigned(Flags), [&] { return answer(QStringLiteral("box:") + Text); });
    }
    int MsgErrBox(const QString &Text, quint32 = 2052) override
    {
        // Error, info and ok boxes log their text and answer 1 without touching yesNoAnswers, so
        // they never set unexpected.
        return shown(Text, plat::MbOk, [&] { return (messages << QStringLiteral("err:") + Text, 1); });
    }
    int MsginfoBox(const QString &Text, quint32 = 2052) override
    {
        return shown(Text, plat::MbOk, [&] { return (messages << QStringLiteral("info:") + Text, 1); });
    }
    int MsgokBox(const QString &Text, quint32 = 2052) override
    {
        return shown(Text, plat::MbOk, [&] { return (messages << QStringLiteral("ok:") + Text, 1); });
    }
    int MsgYesnoBox(const QString &Text, quint32 = 2052) override
    {
        // Yes/no and yes/no/cancel questions both draw from the same answer queue, logged under
        // different prefixes.
        return shown(Text, plat::MbYesNo, [&] { return answer(QStringLiteral("yesno:") + Text); });
    }
    int MsgYesnoCancelBox(const QString &Text, quint32 = 2052) override
    {
        return shown(Text, plat::MbYesNoCancel, [&] { return answer(QStringLiteral("ync:") + Text); });
    }
    bool SaveDataSet(plat::ClientDataSet *, const QString &, QString &, bool, bool) override { return false; }
    bool GetVal(const QStringList &, const QStringList &, const QStringList &, TArrayString &, const QString &,
                const QString &) override { return false; }
    int GetFieldMaxVal(plat::ClientDataSet *, const QString &) override { return 0; }
    bool SelectProvInfo(QString &, QString &) override { return false; }
    bool SelectGoodsinfo(QString &, QString &, QString &, QString &, QString &, const QString &) override { return false; }
    bool SelectGoodsinfo(QString &, QString &, QString &, QString &, QString &, double &, double &, bool &, bool &,
                         const QString &) override { return false; }
    bool SelectGoodsinfo(QString &, plat::ClientDataSet *) override { return false; }
    bool SelectGoodsinfo(QString &, QString &, double &, double &, double &) override { return false; }
    bool SelectMainKinds(QString &, QString &) override { return false; }
    bool SelectDepartInfo(QString &, QString &) override { return false; }
    bool SelectDepartInfo(QString &, QString &, bool) override { return false; }
    bool QueryData(plat::ClientDataSet *, const QString &Caption, const QString &SQL) override
    {
        // Logged into messages, not sqls, and no data is loaded since the call returns false.
        messages << QStringLiteral("query:") + Caption + QLatin1Char('|') + SQL;
        return false;
    }
    void LockFrm() override {}
    bool showAbout() override { return false; }
    void ChangePasswd() override {}
    void AccountList() override {}
    bool Logon(LogonInfo *) override { return false; }
    void ViewDetailData(const QString &, const QString &, const QString &, const QString &) override {}
    bool SelectPicture(QString &, bool) override { return false; }
    bool SelectDate(TDateTime &, const QString &, bool) override { return false; }
    bool SelectColor(TColor &) override { return false; }
    bool SetColor(const QString &, const QString &, TColor &) override { return false; }
    bool ReadColor(const QString &, const QString &, TColor &) override { return false; }
    // "RunInfo.ini" in the program folder, as the common functions keep it.
    bool SaveRunInfo(const QString &Section, const QString &Ident, const QString &Value) override
    {
        // Each call opens its own IniFile on the same path, so a saved value reaches ReadRunInfo
        // only through that file.
        plat::IniFile ini(appPath + QStringLiteral("RunInfo.ini"));
        ini.writeString(Section, Ident, Value);
        return true;
    }
    bool ReadRunInfo(const QString &Section, const QString &Ident, QString &Value) override
    {
        plat::IniFile ini(appPath + QStringLiteral("RunInfo.ini"));
        // A key never written reads as an empty string, and the call still returns true.
        Value = ini.readString(Section, Ident, QString());
        return true;
    }
    bool InputQueryEx(const QString &, const QString &, QString &Value, bool) override
    {
        Value = inputAnswer;
        return true;
    }
    // The one answer, refused or taken: a refused one ends the prompt as a cancel would.
    bool InputQueryUntilAccepted(const QString &, const QString &, QString &Value, bool,
                                 const std::function<bool(const QString &)> &Check) override
    {
        // An unset Check takes the answer; a refused answer leaves Value as the caller had it.
        if (Check && !Check(inputAnswer))
            return false;
        Value = inputAnswer;
        return true;
    }
    TCardMgr *card = nullptr;
    // Null unless the test sets card, and the window gets it as is.
    TCardMgr *GetMcCard() override { return card; }
    bool selectProvBill(QString &, QString &, QString &, QString &, QString &, bool &, plat::ClientDataSet *&,
                        QStringList &, double &) override { return false; }
    void QryGoodsinout(const QString &, const QString &) override {}
    bool SelectContract(QString &, QString &, QString &, QString &, QString &, double &, double &, double &, double &,
                        double &, double &) override { return false; }
    bool selectcar(QString &, QString &, QString &, QString &, QString &, QString &, QString &, QString &) override
    {
        return false;
    }
    bool SelectIande(QString &, QString &, int &) override { return false; }
    bool selectEmp(QString &, QString &, QString &) override { return false; }
    bool selectCarType(QString &) override { return false; }
    bool SelectCustomer(QString &, QString &) override { return false; }
    void DoWage(const QString &, int, bool) override {}
    void DoBank(const QString &, const QString &, int) override {}
    bool CalcExp(QString &, int) override { return false; }

    // Set by answer when the queue is empty and never cleared here, so a test that reuses the fake
    // must reset it.
    bool unexpected = false;

private:
    // The message passes the platform's seam, as the program's own do (the keys come back
    // after it, a question is counted), answered here rather than by the seam's handler.
    static int shown(const QString &text, unsigned style, const std::function<int()> &answered)
    {
        // The handler ignores the request and runs the fake's answer; the previous handler is kept
        // so it can be put back once the box returns.
        const plat::ModalHandler outer = plat::setModalHandler([&](const plat::ModalRequest &, QVariant *) { return answered(); });
        const int id = plat::messageBox(text, QString(), style);
        // Restored before returning, so a message box shown after this one goes to the handler
        // that was there before.
        plat::setModalHandler(outer);
        return id;
    }
    // Every question is logged before the queue is read, so even an unanswered one shows up in
    // messages.
    int answer(const QString &m)
    {
        messages << m;
        if (yesNoAnswers.isEmpty()) {
            unexpected = true;
            return 7;
        }
        return yesNoAnswers.takeFirst();
    }
};

// The shell: the neutral stand-in, plus edit modes that stick, opened modules and
// print layouts kept in memory, and server calls that are recorded and go to the
// handlers the test installs.
class FakeMainForm : public QWidget, public MainFormStub
{
public:
    // Held by value and returned by address from GetCommonFunction, so it lives exactly as long as
    // the form.
    FakeCommonFunction cf;
    // Starts in EmModify; SetEditMode overwrites it and GetEditMode reads it back unchanged.
    TEditModes mode = EmModify;
    TArrayModes allowed;
    QList<OpenCall> opened;
    // Gets the SQL of GetData, RunSQLEx (and so RunSQL and RunSQLInTran), ExecMySQL, and
    // GetDataInto only when getDataInto is set.
    QStringList sqls;
    QMap<QString, RptInfoEx> layouts;
    // Server: sql -> packet (nullopt: no data)
    std::function<plat::Variant(const QString &)> getData;
    // The windows' read road (GetDataInto); unset: the packet of getData, loaded in one piece.
    std::function<bool(const QString &, plat::ClientDataSet &)> getDataInto;
    // Counts every GetDataInto call, with or without a handler, so a test can tell the windows'
    // read path was used even when sqls shows nothing for it.
    int getDataIntoCalls = 0;
    std::function<bool(const QString &, QString &, bool)> execMySql;
    std::function<void(plat::ClientDataSet *, const QString &, QString &, bool &, const QString &, bool)> updateDataEx;
    std::function<void(const TDataSetList &, const QStringList &, const QStringList &, QString &, bool &, int &)>
        updateDataSets;
    std::function<int(const QString &, int &)> runSqlEx; // RunSQL, RunSQLEx and RunSQLInTran

    // Zlib-compresses the packet's binary form into a Variant, for getData handlers that must
    // answer like the server.
    static plat::Variant packetVariant(const plat::DataPacket &p)
    {
        return plat::Variant(plat::zlibCompress(p.toBinary()));
    }

    plat::Variant GetData(const QString &SQL) override
    {
        sqls << SQL;
        // With no handler, every query answers an empty Variant.
        return getData ? getData(SQL) : plat::Variant();
    }
    bool GetDataInto(const QString &SQL, plat::ClientDataSet &DataSet) override
    {
        ++getDataIntoCalls;
        // Falls back without logging to sqls here; the count above was still raised.
        if (!getDataInto)
            return MainFormStub::GetDataInto(SQL, DataSet);
        sqls << SQL;
        return getDataInto(SQL, DataSet);
    }
    int RunSQL(const QString &SQL) override
    {
        int n = 0;
        // The row count is dropped; only the result of RunSQLEx comes back.
        return RunSQLEx(SQL, n);
    }
    int RunSQLEx(const QString &SQL, int &N) override
    {
        sqls << SQL;
        // Reset first, so a handler that leaves N alone reports 0 rows.
        N = 0;
        return runSqlEx ? runSqlEx(SQL, N) : 0;
    }
    // N arrives by value, so whatever count RunSQLEx writes is lost to the caller.
    int RunSQLInTran(const QString &SQL, int N) override { return RunSQLEx(SQL, N); }
    bool ExecMySQL(const QString &SQL, QString &Msg, bool InTran) override
    {
        sqls << SQL;
        // With no handler the statement succeeds and Msg is left as passed.
        return execMySql ? execMySql(SQL, Msg, InTran) : true;
    }
    void UpdateDataEx(plat::ClientDataSet *DataSet, const QString &TableName, QString &ErrMsg, bool &Ok,
                      const QString &KeyFields, bool IsDelete) override
    {
        if (updateDataEx) {
            updateDataEx(DataSet, TableName, ErrMsg, Ok, KeyFields, IsDelete);
            return;
        }
        // Leaving edit mode before merging puts a pending edit into the change log, so it is
        // accepted along with the rest and the window sees a saved data set.
        DataSet->checkBrowseMode();
        DataSet->mergeChangeLog();
        Ok = true;
    }
    void UpdateDataSets(const TDataSetList &DataSets, const QStringList &TableNames, const QStringList &KeyFields,
                        QString &ErrMsg, bool &Ok, int &Failed) override
    {
        if (updateDataSets) {
            updateDataSets(DataSets, TableNames, KeyFields, ErrMsg, Ok, Failed);
            return;
        }
        for (plat::ClientDataSet *ds : DataSets) {
            ds->checkBrowseMode();
            ds->mergeChangeLog();
        }
        Ok = true;
        // Ok with Failed at -1: every data set took its changes, none named as failed.
        Failed = -1;
    }
    TEditModes GetEditMode() override { return mode; }
    TArrayModes GetAllowedModes() override { return allowed; }
    ICommonFunction *GetCommonFunction() override { return &cf; }
    void SetEditMode(TEditModes Value) override { mode = Value; }
    void SetAllowedModes(const TArrayModes &Value) override { allowed = Value; }
    plat::Form *OpenModule(const QString &Package, const QString &ClassName, int ModuleId, bool) override
    {
        // The module is only recorded; the window gets a null form back.
        opened << OpenCall{Package, ClassName, ModuleId};
        return nullptr;
    }
    bool LoadPrintLayout(const QString &Report, RptInfoEx &Info) override
    {
        // Info is written on a hit and on a miss, so a caller can use it whether or not the report
        // was ever saved.
        if (layouts.contains(Report)) {
            Info = layouts.value(Report);
            return true;
        }
        Info = defaultLayout();
        return false;
    }
    // Saving overwrites any earlier layout under the same name, and DeletePrintLayout drops it so
    // the next load falls back to the default.
    void SavePrintLayout(const QString &Report, const RptInfoEx &Info) override { layouts[Report] = Info; }
    void DeletePrintLayout(const QString &Report) override { layouts.remove(Report); }

    // A report never saved: the layout defaults of "WageRep.ini".
    static RptInfoEx defaultLayout() { return keskar::fromPageLayout(plat::PageLayout()); }
};
