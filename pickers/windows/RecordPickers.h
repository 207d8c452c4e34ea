// The business-record pickers: contract, pump truck, truck type, customer,
// income/expense type, employee and purchase order. Each serves one call: OK with a
// current row sets the out-arguments and returns true; cancelling, or confirming an
// empty list, returns false and leaves them unchanged.
#pragma once

#include "SelectBillBaseFm.h"
#include "interfaces/PickerIntf.h"

#include <QColor>
#include <QMap>

#include <initializer_list>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}

class TFmSelectRecordBase : public TSelectFmBillBaseFm
{
    Q_OBJECT
public:
    explicit TFmSelectRecordBase(QWidget *parent = nullptr);
    plat::DataGrid *DBGridEh1 = nullptr;
    QWidget *PanelCond = nullptr;
    // Condition fields by caption (e.g. "合同号").
    QMap<QString, QLineEdit *> Conds;

    QString cond(const QString &caption) const;

protected:
    QLineEdit *addCond(const QString &caption);
    // Places a condition control with its caption in the condition panel.
    void addCondWidget(const QString &caption, QWidget *field);
    // Fills AdsMain; every load sets the field captions, the first one also sets the grid
    // up (title, footers, saved field layout).
    void load(const QString &sql);
    virtual void setCaptions() {}
    virtual void setupGrid() {}
    // Modal run: true when OK and a row is current.
    bool runChoose();
    static void setLabels(plat::ClientDataSet *ds, std::initializer_list<std::pair<const char *, const char *>> labels);
    bool m_gridReady = false;
    bool m_keepFocusOnEnter = false;  // Enter in a condition field queries and stays there
    int m_condColumns = 3;            // condition fields per row
    int m_condCount = 0;
};

class TFmSelectContract : public TFmSelectRecordBase, public ISelectContract
{
    Q_OBJECT
public:
    explicit TFmSelectContract(QWidget *parent = nullptr);
    bool SelectContract(QString &BillNo, QString &CustNo, QString &CustName, QString &PrjName, QString &PrjAddr,
                        double &D1, double &D2, double &D3, double &D4, double &D5, double &D6) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectContract>(this, iid, out) || TFmSelectRecordBase::QueryInterface(iid, out);
    }
    void ActSearchExecute() override;

protected:
    void setCaptions() override;
    void setupGrid() override;
};

class TFmSelectCar : public TFmSelectRecordBase, public ISelectCar
{
    Q_OBJECT
public:
    explicit TFmSelectCar(QWidget *parent = nullptr);
    bool selectcar(QString &CarId, QString &CarNo, QString &Op1, QString &Op2, QString &Op3, QString &Op4, QString &Op5,
                   QString &Pumps) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectCar>(this, iid, out) || TFmSelectRecordBase::QueryInterface(iid, out);
    }

protected:
    void setCaptions() override;
    void setupGrid() override;
};

class TFmSelectCarType : public TFmSelectRecordBase, public ISelectCarType
{
    Q_OBJECT
public:
    explicit TFmSelectCarType(QWidget *parent = nullptr);
    bool selectCarType(QString &CtName) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectCarType>(this, iid, out) || TFmSelectRecordBase::QueryInterface(iid, out);
    }

protected:
    void setCaptions() override;
    void setupGrid() override;
};

class TFmSelectCustomer : public TFmSelectRecordBase, public ISelectCustomer
{
    Q_OBJECT
public:
    explicit TFmSelectCustomer(QWidget *parent = nullptr);
    bool SelectCustomer(QString &CustNo, QString &CustName) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectCustomer>(this, iid, out) || TFmSelectRecordBase::QueryInterface(iid, out);
    }
    void ActSearchExecute() override;

protected:
    void onShow() override;
    void setCaptions() override;
    void setupGrid() override;
};

class TFmSelectiande : public TFmSelectRecordBase, public ISelectiande
{
    Q_OBJECT
public:
    explicit TFmSelectiande(QWidget *parent = nullptr);
    bool SelectIande(QString &ItemNo, QString &TypeName, int &IType) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectiande>(this, iid, out) || TFmSelectRecordBase::QueryInterface(iid, out);
    }
    QWidget *RgKind = nullptr;      // "类别": 收入 / 支出 / 全部
    QButtonGroup *RgKindGroup = nullptr;

protected:
    void setCaptions() override;
    void setupGrid() override;
};

class TFmSelectEmp : public TFmSelectRecordBase, public ISelectEmp
{
    Q_OBJECT
public:
    explicit TFmSelectEmp(QWidget *parent = nullptr);
    bool selectEmp(QString &EmpId, QString &EmpNo, QString &EmpName) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectEmp>(this, iid, out) || TFmSelectRecordBase::QueryInterface(iid, out);
    }
    QTreeWidget *TreeDept = nullptr;
    QComboBox *CbStatus = nullptr;  // "人员类型:"
    QLineEdit *EdQuick = nullptr;
    void ActSearchExecute() override;
    void treeClicked(QTreeWidgetItem *item, bool exact);
    // The font colour of a row by its status ("在职" blue, ...).
    QColor statusColour(const plat::ClientDataSet &ds, int row) const;

protected:
    void onCreate() override;
    void onShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setCaptions() override;
    void setupGrid() override;

private:
    QString conditionFields() const;
    QString m_dept;  // last department chosen in the tree (empty: none)
    QString m_openOn; // the work number the calling box holds: the list opens on it
};

class TFmSelectProvBill : public TFmSelectRecordBase, public ISelectPurBill
{
    Q_OBJECT
public:
    explicit TFmSelectProvBill(QWidget *parent = nullptr);
    bool selectProvBill(QString &BillNo, QString &DeptId, QString &DeptName, QString &ProvNo, QString &ProvName,
                        bool &AllItems, plat::ClientDataSet *&Detail, QStringList &ItemNos, double &Qty) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectPurBill>(this, iid, out) || TFmSelectRecordBase::QueryInterface(iid, out);
    }
    QTreeWidget *TreeProv = nullptr;
    QDateEdit *Dt1 = nullptr, *Dt2 = nullptr;
    QCheckBox *CkDt1 = nullptr, *CkDt2 = nullptr;
    QCheckBox *CkAudited = nullptr;  // "已审核采购单"
    QLabel *LbProv = nullptr;
    plat::ClientDataSet *AdsDetail = nullptr;
    plat::DataGrid *DBGridEh2 = nullptr;
    void ActSearchExecute() override;
    void loadLines();

protected:
    void onShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setCaptions() override;
    void setupGrid() override;

private:
    bool m_linesReady = false;
    bool m_linesLoaded = false; // the lines shown belong to m_linesBill
    QString m_linesBill;
};
