// TCommFunction: the common-function service object of the whole client (ICommonFunction and
// IHzSpell). One instance, created by the shell by class name when Common.bpl is loaded; every
// module reaches it through IMainForm. It asks the application's main form for IMainForm at
// each call that needs the shell and keeps no other state.
//
// It is a (never shown) widget only because the class registry creates widgets; the shell
// owns and deletes it before the modules are unloaded.
#pragma once

#include "BillNumber.h"

#include "MainIntf.h"

#include <QWidget>

#include <functional>
#include <memory>

class TCommFunction : public QWidget, public ICommonFunction, public IHzSpell
{
    Q_OBJECT
public:
    explicit TCommFunction(QWidget* parent = nullptr);
    ~TCommFunction() override;

    // IInterface / ICommon
    bool QueryInterface(const IID& iid, void** out) override;
    plat::Variant DoAnything(const plat::Variant& A, const plat::Variant& B, const plat::Variant& C) override;
    QString GetClassNameEx() override;
    int GetFlag() override;

    // IHzSpell
    QString PyOfHz(const QString& S) override;
    QString PyHeadOfHz(const QString& S) override;

    // ICommonFunction
    void ShowHello(const QString& S) override;
    bool CheckckPriv(const QString& Name, const QString& List) override;
    bool CheckUserPriv(int ModuleId, int Right) override;
    plat::Variant iif(bool Cond, const plat::Variant& A, const plat::Variant& B) override;
    void VariantToStream(const plat::Variant& V, QIODevice* S) override;
    void StreamToVariant(QIODevice* S, plat::Variant& V) override;
    QString GetAppPath() override;
    bool EntryPasswd() override;
    QString GBtoBIG(const QString& S) override;
    QString BIGtoGB(const QString& S) override;
    QString HexToStr(const QString& S, int& Count) override;
    QString StrToHex(const QString& S) override;
    QString DecryptStr(const QString& S, const QString& Key) override;
    QString EncryptStr(const QString& S, const QString& Key) override;
    QString GetComputerName() override;
    QString GetDllPathName(quintptr Module) override;
    QString GetWeek(TDateTime D, cType Lang) override;
    void PrintGrid(plat::DataGrid* Grid, const QString& Title) override;
    void PrintDataSet(plat::ClientDataSet* DataSet, const QString& Title) override;
    void PrintDataSetReportPrint(const TDataSetList& DataSets, const QString& Text1, const QString& Text2,
                                 const QString& Text3, const QStringList& Vars) override;
    void PrintDataSetReportDesign(const TDataSetList& DataSets, const QString& Text1, const QString& Text2,
                                  const QString& Text3, const QStringList& Vars) override;
    void PrintReportFromFile(const TDataSetList& DataSets, const QString& Text1, const QString& Text2,
                             const QStringList& Vars) override;
    bool ExportData(const TDataSetList& DataSets, const QStringList& Titles) override;
    int ShowArnolt(QString& S) override;
    void SetLayout(const QString& FileName, const QString& Section, const TGridList& Grids,
                   const QString& Names) override;
    void LoadLayout(const QString& FileName, const QString& Section, const TGridList& Grids,
                    const QString& Names) override;
    QString GetBillNo(const QString& BillKey, const QString& Prefix) override;
    void loadFieldProperty(const QStringList& TableNames, const TDataSetList& DataSets, quint32 Lang) override;
    bool CheckField(plat::ClientDataSet* DataSet, QString& Msg) override;
    void CheckFieldUnique(plat::ClientDataSet* DataSet, QString& Msg) override;
    int Msgbox(const QString& Text, quint32 Lang, const QString& Caption, int Flags) override;
    int MsgErrBox(const QString& Text, quint32 Lang = 2052) override;
    int MsginfoBox(const QString& Text, quint32 Lang = 2052) override;
    int MsgokBox(const QString& Text, quint32 Lang = 2052) override;
    int MsgYesnoBox(const QString& Text, quint32 Lang = 2052) override;
    int MsgYesnoCancelBox(const QString& Text, quint32 Lang = 2052) override;
    bool SaveDataSet(plat::ClientDataSet* DataSet, const QString& TableName, QString& ErrMsg, bool DirectApply,
                     bool OnClone) override;
    bool GetVal(const QStringList& KeyFields, const QStringList& KeyValues, const QStringList& RetFields,
                TArrayString& Values, const QString& TableName, const QString& SQL) override;
    int GetFieldMaxVal(plat::ClientDataSet* DataSet, const QString& FieldName) override;
    bool SelectProvInfo(QString& ProvNo, QString& ProvName) override;
    bool SelectGoodsinfo(QString& Goodsid, QString& CName, QString& Unit, QString& Specs, QString& PdcAddr,
                         const QString& DeptId) override;
    bool SelectGoodsinfo(QString& Goodsid, QString& CName, QString& Unit, QString& Specs, QString& PdcAddr,
                         double& Price, double& Price1, bool& PausePur, bool& B2, const QString& DeptId) override;
    bool SelectGoodsinfo(QString& Goodsid, plat::ClientDataSet* DataSet) override;
    bool SelectGoodsinfo(QString& Goodsid, QString& CName, double& Period1, double& Period2,
                         double& Period3) override;
    bool SelectMainKinds(QString& KindId, QString& KindName) override;
    bool SelectDepartInfo(QString& DeptId, QString& DeptName) override;
    bool SelectDepartInfo(QString& DeptId, QString& DeptName, bool StockOnly) override;
    bool QueryData(plat::ClientDataSet* DataSet, const QString& Caption, const QString& SQL) override;
    void LockFrm() override;
    bool showAbout() override;
    void ChangePasswd() override;
    void AccountList() override;
    bool Logon(LogonInfo* Info) override;
    void ViewDetailData(const QString& ModuleFile, const QString& KeyFields, const QString& KeyValue,
                        const QString& Extra) override;
    bool SelectPicture(QString& FileName, bool FullPath) override;
    bool SelectDate(TDateTime& D, const QString& Caption, bool UseGiven) override;
    bool SelectColor(TColor& Color) override;
    bool SetColor(const QString& Section, const QString& Ident, TColor& Color) override;
    bool ReadColor(const QString& Section, const QString& Ident, TColor& Color) override;
    bool SaveRunInfo(const QString& Section, const QString& Ident, const QString& Value) override;
    bool ReadRunInfo(const QString& Section, const QString& Ident, QString& Value) override;
    bool InputQueryEx(const QString& Caption, const QString& Prompt, QString& Value, bool Password) override;
    bool InputQueryUntilAccepted(const QString& Caption, const QString& Prompt, QString& Value, bool Password,
                                 const std::function<bool(const QString& Typed)>& Check) override;
    TCardMgr* GetMcCard() override;
    bool selectProvBill(QString& BillNo, QString& DeptId, QString& DeptName, QString& ProvNo, QString& ProvName,
                        bool& AllItems, plat::ClientDataSet*& Detail, QStringList& ItemNos, double& Qty) override;
    void QryGoodsinout(const QString& GoodsId, const QString& DeptId) override;
    bool SelectContract(QString& BillNo, QString& CustNo, QString& CustName, QString& PrjName, QString& PrjAddr,
                        double& D1, double& D2, double& D3, double& D4, double& D5, double& D6) override;
    bool selectcar(QString& CarId, QString& CarNo, QString& Op1, QString& Op2, QString& Op3, QString& Op4,
                   QString& Op5, QString& Pumps) override;
    bool SelectIande(QString& ItemNo, QString& TypeName, int& IType) override;
    bool selectEmp(QString& EmpId, QString& EmpNo, QString& EmpName) override;
    bool selectCarType(QString& CtName) override;
    bool SelectCustomer(QString& CustNo, QString& CustName) override;
    void DoWage(const QString& Month, int Mode, bool Closed) override;
    void DoBank(const QString& Month, const QString& Caption, int N) override;
    bool CalcExp(QString& Expr, int Mode) override;

    // Methods of the object that are not in the interface.
    QString MakeRandNo();
    QString GetCommandText(plat::ClientDataSet* DataSet, const QString& Condition);
    void LoadLayoutEx(const QString& FileName, const QString& Section, const TGridList& Grids, const QString& Names);
    int TransChar(QChar C);

    // Test seams: the clock of the bill numbers (nullptr: the system clock).
    void setBillClock(BillClock* clock) { m_billClock = clock; }

private:
    IMainForm* shell();
    template <class I, class R, class Call>
    R dispatch(TCommonDlgType row, R failure, Call call, QObject* owner = nullptr, bool prepareSupplier = false);
    template <class I, class Call>
    void dispatchVoid(TCommonDlgType row, Call call, QObject* owner = nullptr);

    IMainForm* m_shell = nullptr;
    TCardMgr* m_card = nullptr;
    BillClock* m_billClock = nullptr;
};
