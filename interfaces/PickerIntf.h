// Interfaces of the picker dialogs (goods, departments, kinds, purchase bills, contracts,
// trucks, truck types, customers, income/expense types, employees, suppliers, dates,
// colours, pictures), the movement-ledger query and the formula editor.
// A picker writes its out-arguments only when the user confirms a current row.
#pragma once

#include "MainIntf.h"

// Declares the dialog interfaces that let a user pick a record or a value. Each one is a
// pure-virtual class that derives virtually from ICommon, carries a GUID constant built at compile
// time from its text, and has a protected destructor. The pick methods return bool and hand
// results back through their non-const reference parameters, while const parameters are inputs
// only. The movement-ledger query is the one method here that returns nothing and has no reference
// parameter to write, so it gives no result back to its caller.
class INTERFACES_EXPORT ISelectGoods : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{7BD490E0-2997-49F7-AE1C-6FFF7AC2D41E}");
    // The four overloads differ in what they return. This one gives back identity and description
    // text for a good, and DeptId is an input only.
    virtual bool SelectGoodsinfo(QString &Goodsid, QString &CName, QString &Unit, QString &Specs, QString &PdcAddr,
                                 const QString &DeptId) = 0;
    // Adds two prices and two flags to the fields of the shorter overload; like the others, these
    // are plain reference out-arguments.
    virtual bool SelectGoodsinfo(QString &Goodsid, QString &CName, QString &Unit, QString &Specs, QString &PdcAddr,
                                 double &Price, double &Price1, bool &PausePur, bool &B2, const QString &DeptId) = 0;
    // DataSet is passed by value, so the call cannot make the caller's pointer point elsewhere; it
    // can only use the object it points to.
    virtual bool SelectGoodsinfo(QString &Goodsid, plat::ClientDataSet *DataSet) = 0;
    // The only overload with no department argument. It returns three double periods beside the id
    // and name.
    virtual bool SelectGoodsinfo(QString &Goodsid, QString &CName, double &Period1, double &Period2,
                                 double &Period3) = 0;

protected:
    // Protected and virtual inheritance together mean that code holding only an interface pointer
    // cannot delete the object through it.
    ~ISelectGoods() override;
};

class INTERFACES_EXPORT ISelectDepart : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{55FF32E0-EC8F-4A6F-8FF9-D2502BAF2D75}");
    virtual bool SelectDepartInfo(QString &DeptId, QString &DeptName) = 0;
    // Differs from the two-argument overload only by the StockOnly input flag.
    virtual bool SelectDepartInfo(QString &DeptId, QString &DeptName, bool StockOnly) = 0;

protected:
    ~ISelectDepart() override;
};

class INTERFACES_EXPORT ISelectMainKinds : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{9F83277F-71EA-4789-9B7A-51AF4C46534F}");
    virtual bool SelectMainKinds(QString &KindId, QString &KindName) = 0;

protected:
    ~ISelectMainKinds() override;
};

class INTERFACES_EXPORT ISelectPurBill : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{480BB620-51BB-417F-A363-AE491C376ADE}");
    // Detail is a pointer passed by reference, so the call can set the caller's pointer itself.
    // AllItems, ItemNos and Qty are out-arguments as well.
    virtual bool selectProvBill(QString &BillNo, QString &DeptId, QString &DeptName, QString &ProvNo,
                                QString &ProvName, bool &AllItems, plat::ClientDataSet *&Detail,
                                QStringList &ItemNos, double &Qty) = 0;

protected:
    ~ISelectPurBill() override;
};

class INTERFACES_EXPORT ISelectContract : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{4A0BE12B-D6F9-4E23-B302-0B1B6A2CFCF0}");
    // D1 to D6 are six double out-arguments that sit beside the text fields of the chosen
    // contract.
    virtual bool SelectContract(QString &BillNo, QString &CustNo, QString &CustName, QString &PrjName,
                                QString &PrjAddr, double &D1, double &D2, double &D3, double &D4, double &D5,
                                double &D6) = 0;

protected:
    ~ISelectContract() override;
};

class INTERFACES_EXPORT ISelectCar : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{C8D4C6EE-319C-4817-9578-5CABC8B72B60}");
    // Op1 to Op5 and Pumps are all QString out-arguments, written together with CarId and CarNo.
    virtual bool selectcar(QString &CarId, QString &CarNo, QString &Op1, QString &Op2, QString &Op3, QString &Op4,
                           QString &Op5, QString &Pumps) = 0;

protected:
    ~ISelectCar() override;
};

class INTERFACES_EXPORT ISelectCarType : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{0369FBD6-3052-4F6A-92EB-304574CDA4F1}");
    virtual bool selectCarType(QString &CtName) = 0;

protected:
    ~ISelectCarType() override;
};

class INTERFACES_EXPORT ISelectCustomer : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{2A6474BE-B95D-4212-97FD-58F23A970E35}");
    virtual bool SelectCustomer(QString &CustNo, QString &CustName) = 0;

protected:
    ~ISelectCustomer() override;
};

class INTERFACES_EXPORT ISelectiande : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{632CD8D3-C02C-4B1C-92EE-C06BD9825ABE}");
    // IType returns an integer kind next to the item number and the type name.
    virtual bool SelectIande(QString &ItemNo, QString &TypeName, int &IType) = 0;

protected:
    ~ISelectiande() override;
};

class INTERFACES_EXPORT ISelectEmp : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{866C83F5-5860-413A-BB5D-F017300750ED}");
    virtual bool selectEmp(QString &EmpId, QString &EmpNo, QString &EmpName) = 0;

protected:
    ~ISelectEmp() override;
};

class INTERFACES_EXPORT ISelectProvider : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{7360330F-09BC-45E8-836A-BA3C12960BAD}");
    virtual bool SelectProvInfo(QString &ProvNo, QString &ProvName) = 0;

protected:
    ~ISelectProvider() override;
};

class INTERFACES_EXPORT IQryGoodsinout : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{43B8D521-667B-4D92-920A-91D425D69970}");
    // Returns void and takes only const inputs, so it gives nothing back to the caller.
    virtual void QryGoodsinout(const QString &GoodsId, const QString &DeptId) = 0;

protected:
    ~IQryGoodsinout() override;
};

class INTERFACES_EXPORT ISelectDate : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{0B85182A-223A-4D92-A9E1-890CF575B5C4}");
    // D is a non-const reference, so the call can both read it and write it; the value is a
    // TDateTime, that is, a count of days with the time of day as the fraction.
    virtual bool SelectDate(TDateTime &D, const QString &Caption, bool UseGiven) = 0;

protected:
    ~ISelectDate() override;
};

class INTERFACES_EXPORT ISelectColor : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{9F9E5E89-89F2-492D-9332-F4FCC155ABCC}");
    virtual bool SelectColor(TColor &Color) = 0;
    // Color is a non-const reference here too, and Section and Ident are inputs only. Both methods
    // return bool.
    virtual bool SetColor(const QString &Section, const QString &Ident, TColor &Color) = 0;

protected:
    ~ISelectColor() override;
};

class INTERFACES_EXPORT ISelectPictureDialog : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{2F38A588-24F5-4F33-BF6D-73C80BDBF51F}");
    // FullPath is an input flag given beside the FileName out-argument.
    virtual bool SelectPicture(QString &FileName, bool FullPath) = 0;

protected:
    ~ISelectPictureDialog() override;
};

class INTERFACES_EXPORT ICalcExpre : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{D65E7FF5-2988-406C-AB08-63D97B0C0B62}");
    // Expr is a non-const reference, so the call can replace the formula text that the caller
    // passed in.
    virtual bool CalcExp(QString &Expr, int Mode) = 0;

protected:
    ~ICalcExpre() override;
};
