// The income-tax windows: the calculator TFmCalcTaxRate (DoCalcTaxRate), which taxes one
// pay with the payroll's duty rule and the shared evaluator, and the bracket editor
// TFmTaxRate over table TaxRate.
#pragma once

#include "BaseFm.h"

class QLineEdit;
class QPushButton;
namespace plat {
class Action;
class DataGrid;
}

class TFmCalcTaxRate : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmCalcTaxRate(QWidget *parent = nullptr);

    QLineEdit *edWage = nullptr; // "缴税工资:"
    QLineEdit *edRate = nullptr; // "个税起征点:"
    QLineEdit *edTax = nullptr;  // "应缴税金:"
    QPushButton *BtnCalc = nullptr;
    QPushButton *BtnExit = nullptr;

    void BtnCalcClick();
    // The threshold the pay sheet's tax formula uses, when one names it; else 3500 stays.
    void startFromSheetThreshold();
};

// Shows the calculator modally.
void DoCalcTaxRate();

class TFmTaxRate : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmTaxRate(QWidget *parent = nullptr);

    plat::DataGrid *DbgRate = nullptr;
    plat::ClientDataSet *AdsRate = nullptr;
    QPushButton *btnok = nullptr;
    QPushButton *BtnPrint = nullptr;
    // first, prior, next, last, new, delete, edit, save, cancel, refresh
    QList<plat::Action *> navigator;

    void btnokClick();

protected:
    void onShow() override;
    // Brackets added, changed or deleted and not yet saved: every close asks about them.
    bool holdsPendingChanges() const override;
    bool storePendingChanges() override;

private:
    void load();
};
