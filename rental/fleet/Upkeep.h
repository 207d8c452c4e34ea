// The upkeep registers of the trucks: one list window, editor and query dialog, each
// driven by the register's description (UpkeepKinds.h), and one thin class per register so
// that each is known by its own class name. The list shows the truck tree; choosing a truck
// shows its records. Dates are kept without time.
#pragma once

#include "BillBaseFm.h"
#include "BaseQuery.h"
#include "UpkeepKinds.h"

#include <QHash>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTreeWidget;
namespace plat {
class DataGrid;
}

class TFmCarUpkeep : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    TFmCarUpkeep(const arnolt::UpkeepKind &kind, QWidget *parent = nullptr);

    const arnolt::UpkeepKind &kind() const { return m_kind; }
    QTreeWidget *tvCars = nullptr;
    plat::DataGrid *DbgMain = nullptr;

    void FillCars();
    // The records of one truck, or of all trucks for an empty number.
    void opendb(const QString &CarNo = QString());
    void tvCarsClick();

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActSearchExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    void load(const QString &sql);
    QString userAsStaff();

    const arnolt::UpkeepKind &m_kind;
    bool m_gridSetUp = false;
};

class TFmCarUpkeepEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    TFmCarUpkeepEd(const arnolt::UpkeepKind &kind, QWidget *parent = nullptr);

    // Editors by column name, lower case.
    QHash<QString, QWidget *> editors;

    void bindFields();
    // What the truck picker hands over: the truck, and its operators where the register
    // records them (empty ones too).
    void applyTruck(const QString &carId, const QString &carNo, const QStringList &operators);
    // What the goods picker hands over: the goods' name.
    void applyGoods(const QString &field, const QString &name);
    bool DoSave(QString &Err) override;

protected:
    void onShow() override;

private:
    void fillOperators();
    void pickTruck();
    void pickGoods(const QString &field);

    const arnolt::UpkeepKind &m_kind;
};

class TFmCarUpkeepQ : public TFmBaseQueryEx
{
    Q_OBJECT
public:
    TFmCarUpkeepQ(const arnolt::UpkeepKind &kind, QWidget *parent = nullptr);

    // The controls of each condition, by its field.
    QHash<QString, QLineEdit *> texts;
    QHash<QString, QCheckBox *> ticks;   // date ticks ("field" and "field2") and flag boxes
    QHash<QString, QDateEdit *> dates;   // "field" and "field2" for the second date of a range

    QString fragment;
    QString conditions() const;
    void ActQueryExExecute() override;

protected:
    bool onKeyDown(QKeyEvent *event) override;

private:
    const arnolt::UpkeepKind &m_kind;
};

// The registers, each under its own class name (written out: the meta-object compiler
// does not expand macros).

class TFmCarRepair : public TFmCarUpkeep
{
    Q_OBJECT
public:
    explicit TFmCarRepair(QWidget *parent = nullptr) : TFmCarUpkeep(arnolt::repairKind(), parent) {}
};

class TFmCarRepairEd : public TFmCarUpkeepEd
{
    Q_OBJECT
public:
    explicit TFmCarRepairEd(QWidget *parent = nullptr) : TFmCarUpkeepEd(arnolt::repairKind(), parent) {}
};

class TFmCarRepairQ : public TFmCarUpkeepQ
{
    Q_OBJECT
public:
    explicit TFmCarRepairQ(QWidget *parent = nullptr) : TFmCarUpkeepQ(arnolt::repairKind(), parent) {}
};

class TFmCarPec : public TFmCarUpkeep
{
    Q_OBJECT
public:
    explicit TFmCarPec(QWidget *parent = nullptr) : TFmCarUpkeep(arnolt::violationKind(), parent) {}
};

class TFmCarpecEd : public TFmCarUpkeepEd
{
    Q_OBJECT
public:
    explicit TFmCarpecEd(QWidget *parent = nullptr) : TFmCarUpkeepEd(arnolt::violationKind(), parent) {}
};

class TFmCarPecQ : public TFmCarUpkeepQ
{
    Q_OBJECT
public:
    explicit TFmCarPecQ(QWidget *parent = nullptr) : TFmCarUpkeepQ(arnolt::violationKind(), parent) {}
};

class TFmCarCheck : public TFmCarUpkeep
{
    Q_OBJECT
public:
    explicit TFmCarCheck(QWidget *parent = nullptr) : TFmCarUpkeep(arnolt::safetyCheckKind(), parent) {}
};

class TFmCarCheckEd : public TFmCarUpkeepEd
{
    Q_OBJECT
public:
    explicit TFmCarCheckEd(QWidget *parent = nullptr) : TFmCarUpkeepEd(arnolt::safetyCheckKind(), parent) {}
};

class TFmCarCheckQ : public TFmCarUpkeepQ
{
    Q_OBJECT
public:
    explicit TFmCarCheckQ(QWidget *parent = nullptr) : TFmCarUpkeepQ(arnolt::safetyCheckKind(), parent) {}
};

class TFmCarmt : public TFmCarUpkeep
{
    Q_OBJECT
public:
    explicit TFmCarmt(QWidget *parent = nullptr) : TFmCarUpkeep(arnolt::maintenanceKind(), parent) {}
};

class TFmcarmtEd : public TFmCarUpkeepEd
{
    Q_OBJECT
public:
    explicit TFmcarmtEd(QWidget *parent = nullptr) : TFmCarUpkeepEd(arnolt::maintenanceKind(), parent) {}
};

class TFmCarmtQ : public TFmCarUpkeepQ
{
    Q_OBJECT
public:
    explicit TFmCarmtQ(QWidget *parent = nullptr) : TFmCarUpkeepQ(arnolt::maintenanceKind(), parent) {}
};

// The register's editor on the list's data set, shown modally; true when it closed with OK.
bool upkeepEdit(const arnolt::UpkeepKind &kind, plat::ClientDataSet *DataSet);
// The register's query dialog; true and the condition text when the user ran the query.
bool upkeepSearch(const arnolt::UpkeepKind &kind, QString &Where);
