/*
 * Implements the window shared by the stock documents: a master panel of labelled editors above a
 * grid of lines, shaped by the StockDocKind it is built with (tables, queries, fields, texts and
 * which checks apply). The constructor chains its own steps onto the data sets' hooks and field
 * events. As a result, a new master or line gets the base defaults and then NewMaster or NewLine,
 * a typed or picked goods code fills the line through fillLine, and a change of quantity or price
 * recomputes the amount. Two flags, FMasterLookup and FGoodsChanging, are raised while the window
 * writes fields itself, so the change handlers those writes trigger do not run again. Saving posts
 * the open line, checks the lines and then the master's warehouse and department codes for the
 * first refusal, and writes the totals before the base save runs.
 */
#include "StockBill.h"
#include "GridTotals.h"
#include "SaveChecks.h"

#include "goods/InputGoods.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "SqlQuote.h"
#include "Dialogs.h"
#include "EmployeePick.h"
#include "TruckPick.h"
#include "TypedCode.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Sets a guard for a scope and gives it back as it was, so a guarded step may run inside another.
struct FlagOn
{
    // The flag is held by reference, so the object must not outlive the flag it guards.
    bool &flag;
    const bool before;
    // The old value is saved before the flag is set. An inner guard therefore leaves the flag
    // raised for the outer guard when it ends, instead of clearing it.
    explicit FlagOn(bool &f) : flag(f), before(f) { flag = true; }
    ~FlagOn() { flag = before; }
};

QString goodsRowSql(const QString &goodsId)
{
    // sqlQuoted wraps the code for the statement, so a code that contains a quote does not end the
    // literal early.
    return QStringLiteral("Select * from Goods where Goodsid=%1").arg(plat::sqlQuoted(goodsId));
}
} // namespace

TFmStockBill::TFmStockBill(const pellure::StockDocKind &kind, QWidget *parent)
    : TMdFmBaseBill(parent), Kind(kind)
{
    setWindowTitle(Kind.caption);
    FTableName = Kind.masterTable;
    setLinkMainField(u"BillNo"_s);
    SetMasterTableName(Kind.masterTable);
    SetDetailUniqueTable(Kind.detailTable);
    SetMasterDesc(Kind.masterDesc);
    FDetailKey = u"BillNo;ItemNo"_s;
    FCheckMonth = true;
    AdsMaster->setCommandText(Kind.masterSql);
    AdsDetail->setCommandText(Kind.detailSql);
    ActSearch->FModuleFile = Kind.finderModule;
    // Kinds without an unaudit template get no unaudit action, and UnAudit below refuses them as
    // well.
    if (Kind.unAuditTemplate.isEmpty())
        ActUnAudit->setVisible(false);

    MasterLayout = new QGridLayout(PanelMaster);
    auto *detailLay = new QVBoxLayout(PanelDetail);
    detailLay->setContentsMargins(0, 0, 0, 0);
    DbgDetail = new plat::DataGrid(PanelDetail);
    DbgDetail->setObjectName(u"DbgDetail"_s);
    detailLay->addWidget(DbgDetail);
    LblHint = new QLabel(MdStatuBar);
    QPalette p = LblHint->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    LblHint->setPalette(p);
    MdStatuBar->addWidget(LblHint, 1);

    FDetailTables = {Kind.detailTable};
    FDetailSets = {AdsDetail};
    FDetailGrids = {DbgDetail};
    FDetailTitles = {Kind.detailDesc};
    FGrids = {DbgDetail};
    FGridTitles = {Kind.detailDesc};

    // New masters and lines: the base's defaults first, then the document's.
    auto baseNewMaster = AdsMaster->hooks.onNewRecord;
    // Each hook saves the one that was installed before it and calls it first, so the base
    // window's defaults come before the document's.
    AdsMaster->hooks.onNewRecord = [this, baseNewMaster](plat::ClientDataSet &ds) {
        if (baseNewMaster)
            baseNewMaster(ds);
        NewMaster(ds);
    };
    auto baseBeforeLine = AdsDetail->hooks.beforeInsert;
    AdsDetail->hooks.beforeInsert = [this, baseBeforeLine](plat::ClientDataSet &ds) {
        if (baseBeforeLine)
            baseBeforeLine(ds);
        // Only kinds with a no-warehouse text check this, and only once a master is shown.
        // Aborting the insert means no empty line is ever added.
        if (!Kind.noWarehouseText.isEmpty() && AdsMaster->isActive() && !AdsMaster->isEmpty()
            && AdsMaster->fieldByName(Kind.warehouseField).asString().trimmed().isEmpty()) {
            // The line waits for its warehouse: the keys go to the box it is chosen in.
            refuseSave(*AdsMaster, {Kind.noWarehouseText, Kind.warehouseField});
            plat::abortSilently();
        }
    };
    auto baseNewLine = AdsDetail->hooks.onNewRecord;
    AdsDetail->hooks.onNewRecord = [this, baseNewLine](plat::ClientDataSet &ds) {
        if (baseNewLine)
            baseNewLine(ds);
        NewLine(ds);
    };

    AdsDetail->onFieldValidate(u"Goodsid"_s, [this](plat::Field &, plat::Variant &value) { resolveTypedGoods(value); });
    AdsDetail->onFieldChange(u"Goodsid"_s, [this](plat::Field &f) { goodsChanged(f); });
    AdsDetail->onFieldValidate(Kind.quantityField, [this](plat::Field &, plat::Variant &value) {
        // The check is skipped for kinds without the text, while browsing, and for an emptied
        // cell. Otherwise the typed quantity is refused when lineAmount, taken with it at price 1,
        // comes out negative.
        if (Kind.negativeEntryText.isEmpty() || browsing() || value.isNull())
            return;
        if (pellure::lineAmount(value.toDouble(), 1, 2, false) < 0) {
            MsgErrBox(Kind.negativeEntryText);
            plat::abortSilently();
        }
    });
    // The audit refuses a negative price on every document; refused as it is typed, before
    // any other check reads it.
    AdsDetail->onFieldValidate(u"Price"_s, [this](plat::Field &, plat::Variant &value) {
        if (browsing() || value.isNull() || value.toDouble() >= 0)
            return;
        MsgErrBox(u"单价不能小于零"_s);
        plat::abortSilently();
    });
    // A stock line's amount is what its audit books, into stock or out of it: the audit refuses
    // a negative one, so the cell does as it is left, before any figure is summed from it.
    AdsDetail->onFieldValidate(u"Amount"_s, [this](plat::Field &, plat::Variant &value) {
        if (!Kind.refuseNegativeAtSave || browsing() || value.isNull() || value.toDouble() >= 0)
            return;
        MsgErrBox(u"金额不能小于零"_s);
        plat::abortSilently();
    });
    AdsDetail->onFieldChange(u"Qty;Price"_s, [this](plat::Field &) { lineValuesChanged(); });
    for (const pellure::MasterLookup &l : Kind.lookups) {
        // Codes are resolved only while the clerk is editing. The FMasterLookup test keeps the
        // window's own writes, from a picker or from a lookup, from being looked up a second time.
        keskar::lookUpTypedCode(*this, AdsMaster, l.field, [this] { return !browsing() && !FMasterLookup; },
                                [this, l](QString &code) { return resolveMasterCode(l, code); });
        // An erased code takes its name along.
        AdsMaster->onFieldChange(l.field, [this, l](plat::Field &f) {
            // Codes blanked by writeMaster or by a lookup are skipped here, because those set
            // FMasterLookup.
            if (!browsing() && !FMasterLookup && !l.nameField.isEmpty() && f.asString().trimmed().isEmpty())
                writeMaster(l.nameField, QString());
        });
    }

    connect(DbgDetail, &QAbstractItemView::doubleClicked, this, [this] {
        plat::guarded([this] {
            // A double click on an empty grid, or on a line without goods, does nothing. Otherwise
            // the goods in/out query opens for that goods item and the master's warehouse.
            if (!AdsDetail->isActive() || AdsDetail->isEmpty())
                return;
            const QString goods = AdsDetail->fieldByName(u"Goodsid"_s).asString();
            if (!goods.isEmpty())
                if (ICommonFunction *cf = CommonFunction())
                    cf->QryGoodsinout(goods, AdsMaster->fieldByName(Kind.warehouseField).asString());
        });
    });
}

int TFmStockBill::pointLen() const
{
    LogonInfo *li = Logon();
    // Falls back to 2 decimals when no one is logged on.
    return li ? li->pointlen : 2;
}

double TFmStockBill::lineAmount(double qty, double price) const
{
    return pellure::lineAmount(qty, price, pointLen(), Kind.cutPrice);
}

QString TFmStockBill::userId() const
{
    LogonInfo *li = Logon();
    return li ? li->UserId : QString();
}

// ---- master panel -------------------------------------------------------------------------

static void placeCell(QGridLayout *lay, int &cells, QWidget *parent, const QString &label, QWidget *editor)
{
    // Three label and editor pairs go on each row. For example, the fifth call (cells 4) uses row
    // 1, with the label in column 2 and the editor in column 3.
    const int row = cells / 3, col = (cells % 3) * 2;
    lay->addWidget(new QLabel(label, parent), row, col);
    lay->addWidget(editor, row, col + 1);
    ++cells;
}

plat::DbEdit *TFmStockBill::addText(const QString &label, const QString &field, bool readOnly)
{
    auto *e = new plat::DbEdit(PanelMaster);
    e->setObjectName(u"Ed"_s + field);
    e->setDataField(AdsMaster, field);
    e->setReadOnly(readOnly);
    placeCell(MasterLayout, FMasterCells, PanelMaster, label, e);
    // Keyed in lower case, so later lookups by field name do not depend on the case the kind
    // spells it in.
    MasterEditors.insert(field.toLower(), e);
    return e;
}

plat::DbComboBox *TFmStockBill::addReadOnlyList(const QString &label, const QString &field, const QStringList &captions)
{
    auto *e = new plat::DbComboBox(PanelMaster);
    e->setObjectName(u"Cb"_s + field);
    for (int i = 0; i < captions.size(); ++i)
        e->addItem(captions[i], i);
    e->setDataField(AdsMaster, field);
    // Shown, never chosen: no focus, no clicks (its data link keeps it enabled).
    e->setFocusPolicy(Qt::NoFocus);
    e->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeCell(MasterLayout, FMasterCells, PanelMaster, label, e);
    return e;
}

plat::DbDateTimeEdit *TFmStockBill::addDate(const QString &label, const QString &field)
{
    auto *e = new plat::DbDateTimeEdit(PanelMaster);
    e->setObjectName(u"Ed"_s + field);
    e->setDataField(AdsMaster, field);
    placeCell(MasterLayout, FMasterCells, PanelMaster, label, e);
    MasterEditors.insert(field.toLower(), e);
    return e;
}

plat::DbButtonEdit *TFmStockBill::addPicker(const QString &label, const QString &field, const QString &nameField, Picker picker)
{
    auto *e = new plat::DbButtonEdit(PanelMaster);
    e->setObjectName(u"Ed"_s + field);
    e->setDataField(AdsMaster, field);
    auto *box = new QWidget(PanelMaster);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(e, 1);
    MasterEditors.insert(field.toLower(), e);
    PickerEdits.insert(field.toLower(), e);
    if (!nameField.isEmpty()) {
        auto *name = new plat::DbEdit(PanelMaster);
        name->setObjectName(u"Ed"_s + nameField);
        name->setDataField(AdsMaster, nameField);
        name->setReadOnly(true);
        row->addWidget(name, 2);
        MasterEditors.insert(nameField.toLower(), name);
    }
    placeCell(MasterLayout, FMasterCells, PanelMaster, label, box);
    // While browsing, or without common functions, the button does nothing.
    e->setButtonHandler([this, field, nameField, picker](plat::ClientDataSet &) {
        if (browsing())
            return;
        ICommonFunction *cf = CommonFunction();
        if (!cf)
            return;
        QString code, text;
        switch (picker) {
        case Picker::Warehouse:
        case Picker::Depart:
            // Warehouse and Depart use the same picker. For Warehouse the last argument is true.
            if (!cf->SelectDepartInfo(code, text, picker == Picker::Warehouse))
                return;
            break;
        case Picker::Provider:
            if (!cf->SelectProvInfo(code, text))
                return;
            break;
        case Picker::Employee: {
            const auto person = keskar::pickEmployee(cf, AdsMaster->fieldByName(field).asString());
            if (!person)
                return;
            code = person->workNo;
            text = person->name;
            break;
        }
        // A truck writes two fields, pcarid and the picker's own field (with the car number). It
        // then returns, so no name field is written for it.
        case Picker::Car: {
            const auto truck = keskar::pickTruck(cf);
            if (!truck)
                return;
            writeMaster(u"pcarid"_s, truck->carId);
            writeMaster(field, truck->carNo);
            return;
        }
        }
        writeMaster(field, code);
        // The picked name goes where a typed code's name goes, in a box of its own or not.
        QString names = nameField;
        // When the picker has no name box, the first lookup whose field matches this one, ignoring
        // case, supplies the name field.
        for (const pellure::MasterLookup &l : Kind.lookups)
            if (names.isEmpty() && l.field.compare(field, Qt::CaseInsensitive) == 0)
                names = l.nameField;
        if (!names.isEmpty())
            writeMaster(names, text);
    });
    return e;
}

void TFmStockBill::writeMaster(const QString &field, const QString &value)
{
    // The guard keeps the master's change handlers from treating this write as typed input. The
    // master is put into edit so that a write made while browsing is accepted.
    FlagOn guard(FMasterLookup);
    if (AdsMaster->state() == plat::DataSetState::Browse)
        AdsMaster->edit();
    AdsMaster->fieldByName(field).setAsString(value);
}

void TFmStockBill::setDetailColumns(const QList<QPair<QString, QString>> &columns)
{
    QList<plat::GridColumn> cols;
    for (const auto &[field, title] : columns) {
        plat::GridColumn c;
        c.fieldName = field;
        c.title = title;
        // GoodsName gets 140 pixels and every other column 80. The four joined columns come from
        // the goods row or the numbering, so the grid does not let them be typed.
        c.width = field.compare(u"GoodsName"_s, Qt::CaseInsensitive) == 0 ? 140 : 80;
        const bool joined = field.compare(u"GoodsName"_s, Qt::CaseInsensitive) == 0 || field.compare(u"Specs"_s, Qt::CaseInsensitive) == 0
                            || field.compare(u"PdcAddr"_s, Qt::CaseInsensitive) == 0 || field.compare(u"ItemNo"_s, Qt::CaseInsensitive) == 0;
        c.readOnly = joined;
        cols << c;
    }
    DbgDetail->setDataSet(AdsDetail);
    DbgDetail->setColumns(cols);
    const int goods = DbgDetail->columnOfField(u"Goodsid"_s);
    if (goods >= 0)
        DbgDetail->setColumnButton(goods, [this](plat::ClientDataSet &) { openGoodsPicker(); });
    // For kinds whose price needs a right, the price cell's read-only state is worked out again
    // each time the cursor enters the price column, from CheckUserPriv for this window's class
    // name.
    if (Kind.priceNeedsRight) {
        connect(DbgDetail->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
                [this](const QModelIndex &current) {
                    const int price = DbgDetail->columnOfField(u"Price"_s);
                    if (current.column() == price && price >= 0)
                        plat::guarded([&] { DbgDetail->setColumnReadOnly(price, !CheckUserPriv(metaObject()->className())); });
                });
    }
}

// ---- showing ----------------------------------------------------------------------------------

void TFmStockBill::loadMasters()
{
    StatusShown status(FMainForm, Kind.loadingText);
    FetchData(AdsMaster, Kind.masterSql);
}

void TFmStockBill::onShow()
{
    // Read when the window opens. Shown again (its tab chosen, the start page put away), it
    // keeps the document it shows: a finder may just have brought it to that document.
    if (!shownOnce())
        loadMasters();
    TMdFmBaseBill::onShow();
    // Both guards start each showing lowered.
    FGoodsChanging = false;
    FMasterLookup = false;
    // The footer totals are only set up when the grid has a GoodsName column.
    if (DbgDetail->columnOfField(u"GoodsName"_s) >= 0)
        keskar::setTotals(DbgDetail, {u"GoodsName"_s, {}, Kind.footerSums});
}

void TFmStockBill::Displayinfo()
{
    // The date box can only be edited while a bill is being modified or inserted.
    if (EdDate)
        EdDate->setEnabled(FBillState == EmModify || FBillState == EmInsert);
}

// ---- new master and line -----------------------------------------------------------------------

void TFmStockBill::NewMaster(plat::ClientDataSet &m)
{
    if (ICommonFunction *cf = CommonFunction())
        m.fieldByName(u"BillNo"_s).setAsString(cf->GetBillNo(Kind.numberingKey, QString()));
    // The date is the full current date and time. Purchase replaces this with midnight.
    m.fieldByName(Kind.dateField).setValue(plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    if (!Kind.kindField.isEmpty())
        m.fieldByName(Kind.kindField).setValue(plat::Variant(Kind.kindValue));
}

void TFmStockBill::NewLine(plat::ClientDataSet &lines)
{
    int largest = 0;
    if (ICommonFunction *cf = CommonFunction())
        largest = cf->GetFieldMaxVal(AdsDetail, u"ItemNo"_s);
    // ItemNo is one past the largest so far; with no lines, or no common functions, it is 1. Qty
    // starts at 0.
    lines.fieldByName(u"ItemNo"_s).setValue(plat::Variant(largest + 1));
    lines.fieldByName(u"Qty"_s).setValue(plat::Variant(0));
}

// ---- typed codes ---------------------------------------------------------------------------------

QString TFmStockBill::resolveMasterCode(const pellure::MasterLookup &lookup, QString &code)
{
    // Raised for the whole lookup, so writing the name field below does not set off the
    // name-erasing handler or another lookup.
    FlagOn guard(FMasterLookup);
    const QString sql = lookup.nameOnly ? pellure::exactLookupSql(lookup.table, code) : pellure::prefixLookupSql(lookup.table, code);
    if (!FetchData(FAdsTemp1, sql) || FAdsTemp1->isEmpty())
        return pellure::unknownCodeText(lookup.table, code);
    FAdsTemp1->first();
    // The first row's code replaces what was typed. With a prefix lookup, typed text that begins a
    // code becomes that full code.
    code = FAdsTemp1->field(0).asString();
    if (!lookup.nameField.isEmpty())
        AdsMaster->fieldByName(lookup.nameField).setAsString(FAdsTemp1->field(1).asString());
    return QString();
}

double TFmStockBill::ProposedPrice(const QString &goodsId)
{
    const QString dept = AdsMaster->fieldByName(Kind.warehouseField).asString();
    switch (Kind.price) {
    case pellure::PriceProposal::HighestPurchase: return GetInGoodsPrice(goodsId);
    case pellure::PriceProposal::Issue: return GetGoodsPrice(goodsId, 2, dept);
    case pellure::PriceProposal::Purchase: return GetGoodsPrice(goodsId, 0, dept);
    }
    // Reached only if Kind.price holds none of the three proposals, in which case the proposed
    // price is 0.
    return 0;
}

void TFmStockBill::GoodsResolved(const QString &, plat::ClientDataSet &) {}

void TFmStockBill::resolveTypedGoods(plat::Variant &value)
{
    // Blank text, browsing, or a write made by the window itself (FGoodsChanging) passes the value
    // through unchanged.
    const QString text = value.isEmptyOrNull() ? QString() : value.toString().trimmed();
    if (browsing() || FGoodsChanging || text.isEmpty())
        return;
    QString code;
    // Typed text is tried first through QueryGoods and then as a goods code as it stands. The
    // dialogs below only open when both fail.
    if (QueryGoods(text, code) && goodsKnown(code)) {
        value = plat::Variant(code);
        return;
    }
    if (goodsKnown(text))
        return;
    // A code that names nothing: 否 keeps it out of the line, in its cell to be mended.
    if (Kind.goodsMissing == pellure::GoodsMissing::QuickEntry) {
        // Answering 否 aborts the edit, so the typed text never reaches the line.
        if (MsgYesnoBox(u"没有找到["_s + text + u"]资料,是否输入该物品资料"_s) != plat::IdYes)
            plat::abortSilently();
        QString created;
        // If the quick-entry dialog is cancelled or creates no known goods, the typed text stays
        // as it is.
        if (InputGoodsInfo(text, created) && goodsKnown(created))
            value = plat::Variant(created);
        return;
    }
    if (MsgYesnoBox(u"没有找到["_s + text + u"]资料,是否调出选择资料框?"_s) != plat::IdYes)
        plat::abortSilently();
    // Cancelled, the line keeps the text as typed (the save refuses it while it names no goods).
    if (const std::optional<QString> picked = pickGoods())
        value = plat::Variant(*picked);
}

void TFmStockBill::goodsChanged(plat::Field &field)
{
    if (browsing())
        return;
    // The line goes into edit before the empty-code test. Even a cleared code leaves the line
    // being edited.
    if (AdsDetail->state() == plat::DataSetState::Browse)
        AdsDetail->edit();
    const QString code = field.asString().trimmed();
    if (FGoodsChanging || code.isEmpty())
        return;
    // fillLine writes Goodsid again. The raised guard makes that write return early here instead
    // of clearing and refilling the line a second time.
    FlagOn guard(FGoodsChanging);
    // Nothing of the goods the line named before stays: a code that ends up naming no goods
    // (the picker its question offered was cancelled) leaves the line without a unit, and the
    // save refuses it by name.
    clearGoods();
    plat::ClientDataSet goods;
    if (!FetchData(&goods, goodsRowSql(code)) || goods.isEmpty())
        return;
    // A goods item paused for purchase leaves the line cleared by clearGoods, with no unit, so the
    // save refuses it.
    if (Kind.pausedCheck && goods.fieldByName(u"bPasuePur"_s).asBoolean()) {
        MsginfoBox(u"物品暂停采购!"_s);
        return;
    }
    fillLine(goods);
}

bool TFmStockBill::fillGoods(const QString &goodsId)
{
    plat::ClientDataSet goods;
    if (!FetchData(&goods, goodsRowSql(goodsId)) || goods.isEmpty())
        return false;
    // The guard keeps goodsChanged from acting on the Goodsid that fillLine writes.
    FlagOn guard(FGoodsChanging);
    fillLine(goods);
    return true;
}

bool TFmStockBill::goodsKnown(const QString &goodsId)
{
    plat::ClientDataSet goods;
    return !goodsId.trimmed().isEmpty() && FetchData(&goods, goodsRowSql(goodsId.trimmed())) && !goods.isEmpty();
}

void TFmStockBill::clearGoods()
{
    // Price, Qty and Amount are left as they were; only the fields taken from the goods row are
    // cleared.
    for (const QString &f : {u"GoodsName"_s, u"Unit"_s, u"Specs"_s, u"PdcAddr"_s})
        AdsDetail->fieldByName(f).setAsString(QString());
}

void TFmStockBill::fillLine(plat::ClientDataSet &goods)
{
    AdsDetail->fieldByName(u"Goodsid"_s).setAsString(goods.fieldByName(u"Goodsid"_s).asString());
    AdsDetail->fieldByName(u"GoodsName"_s).setAsString(goods.fieldByName(u"cName"_s).asString());
    AdsDetail->fieldByName(u"Unit"_s).setAsString(goods.fieldByName(u"Unit"_s).asString());
    AdsDetail->fieldByName(u"Specs"_s).setAsString(goods.fieldByName(u"Specs"_s).asString());
    AdsDetail->fieldByName(u"PdcAddr"_s).setAsString(goods.fieldByName(u"PdcAddr"_s).asString());
    const QString id = goods.fieldByName(u"Goodsid"_s).asString();
    AdsDetail->fieldByName(u"Price"_s).setValue(plat::Variant(ProposedPrice(id)));
    // Called last, so a document's override sees the line already filled and priced.
    GoodsResolved(id, goods);
}

std::optional<QString> TFmStockBill::pickGoods()
{
    ICommonFunction *cf = CommonFunction();
    if (!cf)
        return std::nullopt;
    QString id, name, unit, specs, addr;
    const QString dept = AdsMaster->fieldByName(Kind.warehouseField).asString();
    // Kinds that check for paused goods use the longer overload, which also reports the paused
    // flag. A paused pick is refused with its code and name.
    if (Kind.pausedCheck) {
        double price = 0, price1 = 0;
        bool paused = false, b2 = false;
        if (!cf->SelectGoodsinfo(id, name, unit, specs, addr, price, price1, paused, b2, dept))
            return std::nullopt;
        if (paused) {
            MsginfoBox(u"["_s + id + u"]"_s + name + u"暂停采购!~"_s);
            return std::nullopt;
        }
    } else if (!cf->SelectGoodsinfo(id, name, unit, specs, addr, dept)) {
        return std::nullopt;
    }
    return id;
}

void TFmStockBill::openGoodsPicker()
{
    if (browsing() || !CommonFunction())
        return;
    // With no lines, a new line is appended for the pick to fill. Otherwise the current line is
    // edited.
    if (AdsDetail->state() == plat::DataSetState::Browse) {
        if (AdsDetail->isEmpty())
            AdsDetail->append();
        else
            AdsDetail->edit();
    }
    if (const std::optional<QString> picked = pickGoods())
        fillGoods(*picked);
}

void TFmStockBill::lineValuesChanged()
{
    if (browsing())
        return;
    // Rounding to the logon's decimals and the kind's cutPrice setting are left to
    // pellure::lineAmount.
    const double amount = lineAmount(AdsDetail->fieldByName(u"Qty"_s).asFloat(), AdsDetail->fieldByName(u"Price"_s).asFloat());
    AdsDetail->fieldByName(u"Amount"_s).setValue(plat::Variant(amount));
    AmountChanged();
}

// ---- save ---------------------------------------------------------------------------------------------

keskar::SaveRefusal TFmStockBill::departmentRefusal()
{
    LogonInfo *li = Logon();
    const QString wh = AdsMaster->fieldByName(Kind.warehouseField).asString().trimmed();
    // A blank warehouse skips these checks. The checks run in order: the code must exist, it must
    // be a stock department when the kind accepts warehouses only, and the user must have the
    // right to it unless the logon's bCkAcc is set.
    if (!wh.isEmpty()) {
        plat::ClientDataSet d;
        const bool found = FetchData(&d, QStringLiteral("select bStock from Depart where DepartId=%1").arg(plat::sqlQuoted(wh))) && !d.isEmpty();
        if (!found)
            return {u"没有找到["_s + wh + u"]仓库资料!"_s, Kind.warehouseField};
        if (Kind.warehouseOnly && !d.field(0).asBoolean())
            return {u"["_s + wh + u"]不是仓库,请选择仓库!"_s, Kind.warehouseField};
        ICommonFunction *cf = CommonFunction();
        if (li && !li->bCkAcc && cf && !cf->CheckckPriv(wh, li->ckAcclst))
            return {u"请确定您对["_s + wh + u"-仓库]有访问权限!"_s, Kind.warehouseField};
    }
    // Each filled department field must name a Depart row. The first one that does not is refused
    // and points at its own field.
    for (const QString &f : Kind.departFields) {
        const QString code = AdsMaster->fieldByName(f).asString().trimmed();
        if (code.isEmpty())
            continue;
        plat::ClientDataSet d;
        if (!FetchData(&d, QStringLiteral("select DepartId from Depart where DepartId=%1").arg(plat::sqlQuoted(code))) || d.isEmpty())
            return {u"没有找到["_s + code + u"]部门资料!"_s, f};
    }
    // The default refusal means nothing is refused.
    return {};
}

keskar::SaveRefusal TFmStockBill::lineRefusal(double &qty, double &amount)
{
    // The cursor is left on the first line that is refused, so refuseSave can point at that line's
    // cell. After a walk with no refusal it ends past the last line.
    ControlsDisabled off(AdsDetail);
    for (AdsDetail->first(); !AdsDetail->eof(); AdsDetail->next()) {
        // A line reaches the books only with its goods and the goods' unit: a layer without
        // a unit matches no other and can never be issued. The refusal stands on that line.
        const int item = int(AdsDetail->fieldByName(u"ItemNo"_s).asInteger());
        const QString goods = AdsDetail->fieldByName(u"Goodsid"_s).asString().trimmed();
        if (goods.isEmpty())
            return {QStringLiteral("第%1项没有物品,不能保存!").arg(item), u"Goodsid"_s};
        if (AdsDetail->fieldByName(u"Unit"_s).asString().trimmed().isEmpty())
            return {QStringLiteral("第%1项物品[%2]没有单位,不能保存!").arg(item).arg(goods), u"Goodsid"_s};
        const double q = AdsDetail->fieldByName(u"Qty"_s).asFloat();
        if (Kind.refuseNegativeAtSave && q < 0)
            return negativeQuantityRefusal(item);
        const double a = AdsDetail->fieldByName(u"Amount"_s).asFloat();
        if (Kind.refuseNegativeAtSave && a < 0)
            return {QStringLiteral("第%1项金额小于零!!!").arg(item), u"Amount"_s};
        // Only lines that pass are summed. For example, quantities 3 and 5 with amounts 30 and
        // 40.5 give 8 and 70.5.
        qty += q;
        amount += a;
    }
    return {};
}

keskar::SaveRefusal TFmStockBill::negativeQuantityRefusal(int itemNo) const
{
    return {QStringLiteral("第%1项数量小于零!!!").arg(itemNo), Kind.quantityField};
}

bool TFmStockBill::PrepareSave()
{
    // With nothing being edited, or no master shown, there is nothing to check, and the save goes
    // on.
    if (browsing() || !AdsMaster->isActive() || AdsMaster->isEmpty())
        return true;
    // An open line is posted first so that the walk below sees it. Lines are checked before the
    // master's codes.
    if (AdsDetail->isActive() && AdsDetail->state() != plat::DataSetState::Browse)
        AdsDetail->post();
    // Every refusal goes through the one refusal step: said once, the keys in the box or the
    // line's cell the clerk must mend, its text selected.
    double qty = 0, amount = 0;
    if (AdsDetail->isActive())
        if (const keskar::SaveRefusal r = lineRefusal(qty, amount); r.refused()) {
            refuseSave(*AdsDetail, r);
            return false;
        }
    if (const keskar::SaveRefusal r = departmentRefusal(); r.refused()) {
        refuseSave(*AdsMaster, r);
        return false;
    }
    if (AdsMaster->state() == plat::DataSetState::Browse)
        AdsMaster->edit();
    if (AdsMaster->findField(u"GoodsQty"_s)) {
        // The quantity is rounded to 2 decimals and the amount to 4, and only on masters that have
        // the total fields.
        AdsMaster->fieldByName(u"GoodsQty"_s).setValue(plat::Variant(keskar::roundEx(qty, 2)));
        AdsMaster->fieldByName(u"GoodsAmt"_s).setValue(plat::Variant(keskar::roundEx(amount, 4)));
    }
    return true;
}

void TFmStockBill::ActSaveExecute()
{
    // A typed value refused (and named) stops the save before the lines are walked.
    if (!plat::commitEditors(this) || !PrepareSave())
        return;
    TMdFmBaseBill::ActSaveExecute();
}

// ---- audit ---------------------------------------------------------------------------------------------

bool TFmStockBill::Audit(const QString &, QString &Err)
{
    if (!AdsMaster->isActive() || AdsMaster->isEmpty())
        return false;
    FBillDate = AdsMaster->fieldByName(Kind.dateField).asDateTime();
    if (!TMdFmBaseBill::Audit(pellure::auditStatement(Kind.auditTemplate, AdsMaster->fieldByName(u"BillNo"_s).asString(), userId()), Err))
        return false;
    // Only kinds with a costed-document name compare the booked cost against the bill amount.
    if (!Kind.costedDocument.isEmpty())
        TellCostDifference();
    return true;
}

void TFmStockBill::TellCostDifference()
{
    // The cost is taken layer by layer in the order of the cost method; the line prices were
    // only a proposal.
    const QString billNo = AdsMaster->fieldByName(u"BillNo"_s).asString();
    plat::ClientDataSet d;
    if (!FetchData(&d, QStringLiteral("select sum(CostAmt) from GoodsInout where pBillNo=%1 and InoutId=%2")
                           .arg(plat::sqlQuoted(billNo))
                           .arg(Kind.kindValue))
        || d.isEmpty() || d.field(0).isNull())
        return;
    const int decimals = pointLen();
    const double cost = keskar::roundEx(d.field(0).asFloat(), decimals);
    const double amount = keskar::roundEx(AdsMaster->fieldByName(u"GoodsAmt"_s).asFloat(), decimals);
    // The two figures are shown once they differ by half a unit of the last decimal. With 2
    // decimals that is 0.005, so a cost of 100.00 against an amount of 99.99 is reported as a
    // difference of 0.01.
    if (qAbs(cost - amount) >= 0.5 * std::pow(10.0, -decimals))
        MsginfoBox(QStringLiteral("%1[%2]按库存批次计算的%3成本为%4,单据金额为%5,相差%6.\r"
                                  "%3成本按系统的计价方法逐批取库存单价,单据上的单价只是建议单价.")
                       .arg(Kind.costedDocument, billNo, Kind.costedMovement, QString::number(cost, 'f', decimals),
                            QString::number(amount, 'f', decimals), QString::number(cost - amount, 'f', decimals)));
}

bool TFmStockBill::UnAudit(const QString &, QString &Err)
{
    // Also refused for a kind without an unaudit template, even if the hidden action is triggered
    // some other way.
    if (!AdsMaster->isActive() || AdsMaster->isEmpty() || Kind.unAuditTemplate.isEmpty())
        return false;
    FBillDate = AdsMaster->fieldByName(Kind.dateField).asDateTime();
    return TMdFmBaseBill::UnAudit(pellure::auditStatement(Kind.unAuditTemplate, AdsMaster->fieldByName(u"BillNo"_s).asString(), userId()), Err);
}
