// The three main services and their companions: ICommon (the parent of every interface),
// IMainForm (the shell), ICommonFunction (the common functions), IHzSpell (pinyin) and
// IViewDetailBill (drill-down into a list or bill window).
//
// Methods are declared in the contract's order. Object arguments are plain pointers that
// the callee never frees; objects handed out are never freed by the caller. `var`
// arguments are non-const references.
#pragma once

#include "CommonDlg.h"
#include "IInterface.h"
#include "PlatformTypes.h"
#include "SharedTypes.h"

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>

// Parent of every interface: answered by every window derived from the root base window,
// by the common-function object and by the main window.
class INTERFACES_EXPORT ICommon : public virtual IInterface
{
public:
    static constexpr GUID Guid = GUID::fromText("{2294E25A-A02D-4B99-819D-3455425E2692}");

    virtual plat::Variant DoAnything(const plat::Variant &A, const plat::Variant &B, const plat::Variant &C) = 0;
    virtual QString GetClassNameEx() = 0;
    virtual int GetFlag() = 0;

protected:
    ~ICommon() override;
};

// Helper for implementers of QueryInterface: answers IInterface, ICommon and each
// interface listed.
//
//   bool QueryInterface(const IID &iid, void **out) override
//   { return QueryInterfaces<ICommonFunction, IHzSpell>(this, iid, out); }
template <class... Is, class Self>
bool QueryInterfaces(Self *self, const IID &iid, void **out)
{
    void *found = nullptr;
    if (iid == IInterface::Guid)
        found = static_cast<IInterface *>(self);
    else if (iid == ICommon::Guid)
        found = static_cast<ICommon *>(self);
    else
        (void)((iid == Is::Guid ? (found = static_cast<Is *>(self), true) : false) || ...);
    if (out)
        *out = found;
    return found != nullptr;
}

class IHzSpell;
class ICommonFunction;

// The shell's service interface, implemented by the main window.
class INTERFACES_EXPORT IMainForm : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{39454E04-D800-4A82-8E34-4A0C2698B2B8}");

    virtual plat::ServerConnection *GetConnection() = 0;
    virtual plat::Variant GetData(const QString &SQL) = 0;
    virtual int RunSQL(const QString &SQL) = 0;
    virtual int RunSQLEx(const QString &SQL, int &N) = 0;
    virtual int RunSQLInTran(const QString &SQL, int N) = 0;
    virtual void UpdateData(plat::ClientDataSet *DataSet, const QString &TableName) = 0;
    virtual int RegUserInfo(const QString &UserId, const QString &UserName, int Kind) = 0;
    virtual bool ExecMySQL(const QString &SQL, QString &Msg, bool InTran) = 0;
    virtual void UpdateDataEx(plat::ClientDataSet *DataSet, const QString &TableName, QString &ErrMsg, bool &Ok,
                              const QString &KeyFields, bool IsDelete) = 0;
    virtual int Reserved() = 0;
    virtual LogonInfo *GetLogonInfo() = 0;
    virtual TEditModes GetEditMode() = 0;
    virtual TArrayModes GetAllowedModes() = 0;
    virtual IHzSpell *GetHzSpell() = 0;
    virtual ICommonFunction *GetCommonFunction() = 0;
    virtual plat::ClientDataSet *GetAdsQry() = 0;
    // Methods 17 to 19 of the contract repeat DoAnything, GetClassNameEx and GetFlag:
    // in C++ they are the inherited ICommon methods (same operations).
    virtual QWidget *GetHandle() = 0; // the main window; module windows post their messages to it
    virtual void SetEditMode(TEditModes Value) = 0;
    virtual void SetAllowedModes(const TArrayModes &Value) = 0;
    virtual bool FindMDIChild(const QString &ClassName, plat::Form *&Form) = 0;
    virtual QString GetCommonDlgClassName(TCommonDlgType Dlg) = 0;
    virtual int GetMcCardType() = 0;
    virtual plat::Form *OpenModule(const QString &Package, const QString &ClassName, int ModuleId, bool Keep) = 0;
    virtual void OpenCommonDlg(TCommonDlgType Dlg) = 0;
    virtual TComponentClass GetModuleClass(const QString &Package, const QString &ClassName, bool Keep) = 0;
    virtual TComponentClass GetCommonDlgClass(TCommonDlgType Dlg, bool Keep) = 0;
    virtual void ShowStatus(const QString &Text) = 0;
    virtual void ClearStatus() = 0;
    virtual bool SaveControlCaptions(QWidget *Control) = 0;
    virtual bool LoadControlCaptions(QWidget *Control) = 0;
    virtual void NotifyChangeTheme() = 0;
    virtual void LoadTheme(QObject *Target) = 0;
    virtual Theme *GetTheme() = 0;
    virtual void BuildMenus() = 0;
    virtual void WriteLog(const QString &Descs, const QString &ModuleClass, int Flag) = 0;
    virtual void LoadSysSetting() = 0;
    virtual bool LoadGridPrintSetup(const QString &Report, const QString &Scheme, RptInfo &Info,
                                    QStringList &Schemes) = 0;
    virtual void ApplyGridPrintSetup(RptInfo &Info, plat::GridPrinter *Grid) = 0;
    virtual bool LoadPrintLayout(const QString &Report, RptInfoEx &Info) = 0;
    virtual void SavePrintLayout(const QString &Report, const RptInfoEx &Info) = 0;
    virtual void DeletePrintLayout(const QString &Report) = 0;
    virtual TExprNodes *GetExprNodes() = 0;
    virtual TExprParser *GetExprParser() = 0;
    virtual void SetExprNodes(const TExprNodes &Value) = 0;
    virtual bool CheckDateTimeFormat(bool &Changed) = 0;
    // Saves the pending changes of several data sets in one server transaction (a bill's
    // header and its lines), each for its table with its key fields (the lists run in
    // parallel). Ok: every change is saved and merged. Otherwise nothing changed on the
    // server, every change stays pending, ErrMsg holds the reason (shown as UpdateDataEx
    // shows it) and Failed the index of the refused data set (-1 when it was none's fault).
    virtual void UpdateDataSets(const TDataSetList &DataSets, const QStringList &TableNames,
                                const QStringList &KeyFields, QString &ErrMsg, bool &Ok, int &Failed) = 0;
    // Saves DataSet's pending changes for TableName (key fields KeyFields) and then runs ThenSql,
    // in one server transaction: both land or neither does (plat::ServerCalls::updateDataSetThen).
    // False: nothing saved, the changes stay pending, ErrMsg holds the reason. This default (for
    // a main form without calls of its own) goes over GetConnection() with no secrets to mask.
    virtual bool UpdateDataSetThen(plat::ClientDataSet *DataSet, const QString &TableName, const QString &KeyFields,
                                   const QString &ThenSql, QString &ErrMsg);
    // Reads SQL's rows into DataSet, the road every window reads by: the rows arrive in parts
    // while the server still reads and each part is loaded as it comes, so no whole packet is
    // ever held in one piece on either side. False, the data set untouched, when the server
    // gave no rows (the failure is shown as GetData shows it). This default (for a main form
    // without a server connection of its own) loads GetData's packet in one piece.
    virtual bool GetDataInto(const QString &SQL, plat::ClientDataSet &DataSet);

protected:
    ~IMainForm() override;
};

// The common-function service, implemented by the common-function object of Common.bpl.
class INTERFACES_EXPORT ICommonFunction : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{558EC606-CF70-4475-8371-65D1FF5F14DF}");

    virtual void ShowHello(const QString &S) = 0;
    virtual bool CheckckPriv(const QString &Name, const QString &List) = 0;
    virtual bool CheckUserPriv(int ModuleId, int Right) = 0;
    virtual plat::Variant iif(bool Cond, const plat::Variant &A, const plat::Variant &B) = 0;
    virtual void VariantToStream(const plat::Variant &V, QIODevice *S) = 0;
    virtual void StreamToVariant(QIODevice *S, plat::Variant &V) = 0;
    virtual QString GetAppPath() = 0;
    virtual bool EntryPasswd() = 0;
    virtual QString GBtoBIG(const QString &S) = 0;
    virtual QString BIGtoGB(const QString &S) = 0;
    virtual QString HexToStr(const QString &S, int &Count) = 0;
    virtual QString StrToHex(const QString &S) = 0;
    virtual QString DecryptStr(const QString &S, const QString &Key) = 0;
    virtual QString EncryptStr(const QString &S, const QString &Key) = 0;
    virtual QString GetComputerName() = 0;
    virtual QString GetDllPathName(quintptr Module) = 0;
    virtual QString GetWeek(TDateTime D, cType Lang) = 0;
    virtual void PrintGrid(plat::DataGrid *Grid, const QString &Title) = 0;
    virtual void PrintDataSet(plat::ClientDataSet *DataSet, const QString &Title) = 0;
    virtual void PrintDataSetReportPrint(const TDataSetList &DataSets, const QString &Text1, const QString &Text2,
                                         const QString &Text3, const QStringList &Vars) = 0;
    virtual void PrintDataSetReportDesign(const TDataSetList &DataSets, const QString &Text1, const QString &Text2,
                                          const QString &Text3, const QStringList &Vars) = 0;
    virtual void PrintReportFromFile(const TDataSetList &DataSets, const QString &Text1, const QString &Text2,
                                     const QStringList &Vars) = 0;
    virtual bool ExportData(const TDataSetList &DataSets, const QStringList &Titles) = 0;
    virtual int ShowArnolt(QString &S) = 0;
    virtual void SetLayout(const QString &FileName, const QString &Section, const TGridList &Grids,
                           const QString &Names) = 0;
    virtual void LoadLayout(const QString &FileName, const QString &Section, const TGridList &Grids,
                            const QString &Names) = 0;
    virtual QString GetBillNo(const QString &BillKey, const QString &Prefix) = 0;
    virtual void loadFieldProperty(const QStringList &TableNames, const TDataSetList &DataSets, quint32 Lang) = 0;
    virtual bool CheckField(plat::ClientDataSet *DataSet, QString &Msg) = 0;
    virtual void CheckFieldUnique(plat::ClientDataSet *DataSet, QString &Msg) = 0;
    virtual int Msgbox(const QString &Text, quint32 Lang, const QString &Caption, int Flags) = 0;
    virtual int MsgErrBox(const QString &Text, quint32 Lang = 2052) = 0;
    virtual int MsginfoBox(const QString &Text, quint32 Lang = 2052) = 0;
    virtual int MsgokBox(const QString &Text, quint32 Lang = 2052) = 0;
    virtual int MsgYesnoBox(const QString &Text, quint32 Lang = 2052) = 0; // 6 yes, 7 no
    virtual int MsgYesnoCancelBox(const QString &Text, quint32 Lang = 2052) = 0;
    virtual bool SaveDataSet(plat::ClientDataSet *DataSet, const QString &TableName, QString &ErrMsg,
                             bool DirectApply, bool OnClone) = 0;
    virtual bool GetVal(const QStringList &KeyFields, const QStringList &KeyValues, const QStringList &RetFields,
                        TArrayString &Values, const QString &TableName, const QString &SQL) = 0;
    virtual int GetFieldMaxVal(plat::ClientDataSet *DataSet, const QString &FieldName) = 0;
    virtual bool SelectProvInfo(QString &ProvNo, QString &ProvName) = 0;
    virtual bool SelectGoodsinfo(QString &Goodsid, QString &CName, QString &Unit, QString &Specs, QString &PdcAddr,
                                 const QString &DeptId) = 0;
    virtual bool SelectGoodsinfo(QString &Goodsid, QString &CName, QString &Unit, QString &Specs, QString &PdcAddr,
                                 double &Price, double &Price1, bool &PausePur, bool &B2, const QString &DeptId) = 0;
    virtual bool SelectGoodsinfo(QString &Goodsid, plat::ClientDataSet *DataSet) = 0;
    virtual bool SelectGoodsinfo(QString &Goodsid, QString &CName, double &Period1, double &Period2,
                                 double &Period3) = 0;
    virtual bool SelectMainKinds(QString &KindId, QString &KindName) = 0;
    virtual bool SelectDepartInfo(QString &DeptId, QString &DeptName) = 0;
    virtual bool SelectDepartInfo(QString &DeptId, QString &DeptName, bool StockOnly) = 0;
    virtual bool QueryData(plat::ClientDataSet *DataSet, const QString &Caption, const QString &SQL) = 0;
    virtual void LockFrm() = 0;
    virtual bool showAbout() = 0;
    virtual void ChangePasswd() = 0;
    virtual void AccountList() = 0;
    virtual bool Logon(LogonInfo *Info) = 0;
    virtual void ViewDetailData(const QString &ModuleFile, const QString &KeyFields, const QString &KeyValue,
                                const QString &Extra) = 0;
    virtual bool SelectPicture(QString &FileName, bool FullPath) = 0;
    virtual bool SelectDate(TDateTime &D, const QString &Caption, bool UseGiven) = 0;
    virtual bool SelectColor(TColor &Color) = 0;
    virtual bool SetColor(const QString &Section, const QString &Ident, TColor &Color) = 0;
    virtual bool ReadColor(const QString &Section, const QString &Ident, TColor &Color) = 0;
    virtual bool SaveRunInfo(const QString &Section, const QString &Ident, const QString &Value) = 0;
    virtual bool ReadRunInfo(const QString &Section, const QString &Ident, QString &Value) = 0;
    virtual bool InputQueryEx(const QString &Caption, const QString &Prompt, QString &Value, bool Password) = 0;
    // The prompt of InputQueryEx, whose 确定 first asks `Check` about the text typed: a text Check
    // refuses (having said why, in its own message) stays in the prompt, selected, to be mended,
    // until the clerk gives one Check takes or cancels. True with the text taken in Value; false
    // on cancel, Value as given.
    virtual bool InputQueryUntilAccepted(const QString &Caption, const QString &Prompt, QString &Value, bool Password,
                                         const std::function<bool(const QString &Typed)> &Check) = 0;
    virtual TCardMgr *GetMcCard() = 0;
    virtual bool selectProvBill(QString &BillNo, QString &DeptId, QString &DeptName, QString &ProvNo,
                                QString &ProvName, bool &AllItems, plat::ClientDataSet *&Detail,
                                QStringList &ItemNos, double &Qty) = 0;
    virtual void QryGoodsinout(const QString &GoodsId, const QString &DeptId) = 0;
    virtual bool SelectContract(QString &BillNo, QString &CustNo, QString &CustName, QString &PrjName,
                                QString &PrjAddr, double &D1, double &D2, double &D3, double &D4, double &D5,
                                double &D6) = 0;
    virtual bool selectcar(QString &CarId, QString &CarNo, QString &Op1, QString &Op2, QString &Op3, QString &Op4,
                           QString &Op5, QString &Pumps) = 0;
    virtual bool SelectIande(QString &ItemNo, QString &TypeName, int &IType) = 0;
    virtual bool selectEmp(QString &EmpId, QString &EmpNo, QString &EmpName) = 0;
    virtual bool selectCarType(QString &CtName) = 0;
    virtual bool SelectCustomer(QString &CustNo, QString &CustName) = 0;
    virtual void DoWage(const QString &Month, int Mode, bool Closed) = 0;
    virtual void DoBank(const QString &Month, const QString &Caption, int N) = 0;
    virtual bool CalcExp(QString &Expr, int Mode) = 0;

protected:
    ~ICommonFunction() override;
};

// Pinyin of Chinese text, served by the common-function object.
class INTERFACES_EXPORT IHzSpell : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{7DB12A7F-83EA-4A61-A584-7E907A21E93C}");

    virtual QString PyOfHz(const QString &S) = 0;     // full pinyin, upper case, one blank between syllables
    virtual QString PyHeadOfHz(const QString &S) = 0; // initials, upper case

protected:
    ~IHzSpell() override;
};

// Shows one record in a list or bill window opened by module string.
class INTERFACES_EXPORT IViewDetailBill : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{5BB20152-A7F9-4448-9DD6-3BD4BB964626}");

    virtual void ViewDetailData(const QString &ModuleFile, const QString &KeyFields, const QString &KeyValue,
                                const QString &Extra) = 0;

protected:
    ~IViewDetailBill() override;
};
