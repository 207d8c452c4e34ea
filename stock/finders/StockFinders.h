// The stock bill finders: a criteria panel above the masters it finds; a double click or
// the detail action opens the document's bill window on the chosen bill.
#pragma once

#include "BaseQuery.h"
#include "FinderRules.h"

#include <QHash>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace plat {
class DataGrid;
}

// Finder window driven by the FinderKind it is given: the kind is bound once in the constructor
// and held by reference for the window's life, and the panel's inputs below are what criteria()
// reads. ActQueryDataExecute and ActViewDetailExecute override the base query window's query and
// detail actions.
class TFmStockFinder : public TBaseQueryFrm
{
    Q_OBJECT
public:
    TFmStockFinder(const pellure::FinderKind &kind, QWidget *parent = nullptr);

    // A reference, not a copy: the FinderKind object passed to the constructor must outlive the
    // window.
    const pellure::FinderKind &Kind;
    plat::DataGrid *DbgResult = nullptr;
    QLineEdit *EdBillNo = nullptr;
    QCheckBox *CkFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdFrom = nullptr;
    QDateEdit *EdTo = nullptr;
    // Keyed by field name, so one finder kind can carry any number of code lookups, each with its
    // own name box in NameEdits under the same key.
    QHash<QString, QLineEdit *> CodeEdits; // by field
    QHash<QString, QLineEdit *> NameEdits; // by field
    QButtonGroup *GrpAudit = nullptr;
    QLineEdit *EdKind = nullptr;
    QLineEdit *EdKindName = nullptr;
    QLineEdit *EdOrderNo = nullptr;
    QLineEdit *EdGoods = nullptr;
    QComboBox *CbState = nullptr;
    QLineEdit *EdGoodsName = nullptr;

    pellure::FinderCriteria criteria() const;
    void ActQueryDataExecute() override;
    void ActViewDetailExecute() override;

protected:
    void onShow() override;

private:
    bool FQueriedOnShow = false;
};

class TFmQryStockIn : public TFmStockFinder
{
    Q_OBJECT
public:
    // Each subclass looks up its FinderKind by a key spelled exactly as its own class name and
    // dereferences the result, so the key must match what finderKind knows, case included.
    // TfmQryStockReturn and TfmQryStockBack use a lower-case f.
    explicit TFmQryStockIn(QWidget *parent = nullptr) : TFmStockFinder(*pellure::finderKind(QStringLiteral("TFmQryStockIn")), parent) {}
};

class TFmQryStockOut : public TFmStockFinder
{
    Q_OBJECT
public:
    explicit TFmQryStockOut(QWidget *parent = nullptr) : TFmStockFinder(*pellure::finderKind(QStringLiteral("TFmQryStockOut")), parent) {}
};

class TFmQryPurchase : public TFmStockFinder
{
    Q_OBJECT
public:
    explicit TFmQryPurchase(QWidget *parent = nullptr) : TFmStockFinder(*pellure::finderKind(QStringLiteral("TFmQryPurchase")), parent) {}
};

class TfmQryStockReturn : public TFmStockFinder
{
    Q_OBJECT
public:
    explicit TfmQryStockReturn(QWidget *parent = nullptr) : TFmStockFinder(*pellure::finderKind(QStringLiteral("TfmQryStockReturn")), parent) {}
};

class TfmQryStockBack : public TFmStockFinder
{
    Q_OBJECT
public:
    explicit TfmQryStockBack(QWidget *parent = nullptr) : TFmStockFinder(*pellure::finderKind(QStringLiteral("TfmQryStockBack")), parent) {}
};

class TFmQryStockCheck : public TFmStockFinder
{
    Q_OBJECT
public:
    explicit TFmQryStockCheck(QWidget *parent = nullptr) : TFmStockFinder(*pellure::finderKind(QStringLiteral("TFmQryStockCheck")), parent) {}
};
