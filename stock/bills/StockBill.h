// TFmStockBill: the bill window of every stock document. One StockDocKind says what the
// document is (tables, numbering, movement kind, audit statements, pricing and checks);
// this class gives each of them the same mechanics on top of the master-detail bill base:
// the masters newest first with their joined names, new masters numbered and dated, new
// lines numbered after the largest, typed master codes resolved as the box is left, typed goods
// codes resolved to a goods item with its proposed price, line amounts, master totals and
// the warehouse checks before the atomic save, audit through the document's statement,
// the goods ledger on a double click and the finder on the search action.
#pragma once

#include "MdBillBaseFm.h"
#include "SaveChecks.h"
#include "StockRules.h"

#include <QHash>

#include <optional>

class QGridLayout;
class QLabel;

namespace plat {
class DataGrid;
class DbButtonEdit;
class DbComboBox;
class DbDateTimeEdit;
class DbEdit;
}

class TFmStockBill : public TMdFmBaseBill
{
    Q_OBJECT
public:
    TFmStockBill(const pellure::StockDocKind &kind, QWidget *parent = nullptr);

    const pellure::StockDocKind &Kind;
    plat::DataGrid *DbgDetail = nullptr;
    QLabel *LblHint = nullptr; // the blue hint in the status bar
    plat::DbDateTimeEdit *EdDate = nullptr;
    QHash<QString, QWidget *> MasterEditors; // by field name, lower case
    QHash<QString, plat::DbButtonEdit *> PickerEdits; // by field name, lower case

    // A master editor by field name (any letter case).
    QWidget *masterEditor(const QString &field) const { return MasterEditors.value(field.toLower()); }
    plat::DbButtonEdit *pickerEdit(const QString &field) const { return PickerEdits.value(field.toLower()); }

    bool Audit(const QString &Sql, QString &Err) override;
    bool UnAudit(const QString &Sql, QString &Err) override;
    // After the audit of a document costed layer by layer: says so when the cost taken
    // differs from the document's amount.
    void TellCostDifference();
    void ActSaveExecute() override;
    void Displayinfo() override;

    // Line totals into the master and the checks before a save; false refuses the save
    // (the user was told why).
    virtual bool PrepareSave();

    // The company's decimals for amounts.
    int pointLen() const;
    // The amount of a line of this document at a quantity and a price.
    double lineAmount(double qty, double price) const;
    bool browsing() const { return FBillState != EmInsert && FBillState != EmModify; }
    QString userId() const;

protected:
    // ---- building the master panel --------------------------------------------------
    enum class Picker { Warehouse, Depart, Provider, Employee, Car };
    plat::DbEdit *addText(const QString &label, const QString &field, bool readOnly = false);
    plat::DbButtonEdit *addPicker(const QString &label, const QString &field, const QString &nameField, Picker picker);
    plat::DbDateTimeEdit *addDate(const QString &label, const QString &field);
    // A read-only list showing the caption of the field's value (item i holds value i).
    plat::DbComboBox *addReadOnlyList(const QString &label, const QString &field, const QStringList &captions);
    // The detail columns: field and title.
    void setDetailColumns(const QList<QPair<QString, QString>> &columns);

    // ---- steps a document adds to -----------------------------------------------------
    virtual void NewMaster(plat::ClientDataSet &master);
    virtual void NewLine(plat::ClientDataSet &lines);
    // After the goods columns and the proposed price were written.
    virtual void GoodsResolved(const QString &goodsId, plat::ClientDataSet &goodsRow);
    // After a line amount was computed from a changed quantity or price.
    virtual void AmountChanged() {}
    virtual double ProposedPrice(const QString &goodsId);
    // Writes picked values into the master without starting the prefix look-up.
    void writeMaster(const QString &field, const QString &value);

    void onShow() override;
    void loadMasters();
    // A goods code typed or pasted into a line, before the line takes it: resolved to one goods
    // item (several open the picker), or, when none matches, quick entry or the picker as the
    // document offers. Declined, the code is refused: it stays in its cell for correction and
    // the line keeps what it named before.
    void resolveTypedGoods(plat::Variant &value);
    // The line takes the goods its code names.
    void goodsChanged(plat::Field &field);
    // The one fill step of a line's goods, whatever road brought the code (typed, pasted, the
    // cell's picker, the picker of the "not found" question, quick entry): the goods row read
    // by its code fills the line. False when no goods has the code.
    bool fillGoods(const QString &goodsId);
    // Fills the current line from a Goods row: code, name, unit, specification, origin, price.
    void fillLine(plat::ClientDataSet &goods);
    // Empties what the current line shows of its goods (name, unit, specification, origin).
    void clearGoods();
    // Whether a goods item has this code.
    bool goodsKnown(const QString &goodsId);
    // The goods picker for the current line: the picked code, none when cancelled (or paused
    // for purchase, which is said).
    std::optional<QString> pickGoods();
    void openGoodsPicker();
    void lineValuesChanged();
    // The look-up of a code typed into a master box: empty when found (the code and its name
    // written), else the refusal.
    QString resolveMasterCode(const pellure::MasterLookup &lookup, QString &code);
    // The first refusal of the master's warehouse and departments (unknown, not a warehouse, not
    // one the operator may use), naming the field; none when they pass.
    keskar::SaveRefusal departmentRefusal();
    // The first refusal of the lines (no goods, no unit, a negative quantity or amount), the
    // refused line current; none when they pass, with their quantity and amount summed.
    keskar::SaveRefusal lineRefusal(double &qty, double &amount);
    // The save's refusal of a line whose typed quantity is below zero, standing on it.
    keskar::SaveRefusal negativeQuantityRefusal(int itemNo) const;

    bool FGoodsChanging = false;
    bool FMasterLookup = false;
    QGridLayout *MasterLayout = nullptr;
    int FMasterCells = 0;
};
