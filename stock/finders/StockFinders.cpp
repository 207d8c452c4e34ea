/*
 * Builds a finder window from one FinderKind: the constructor lays out the criteria fields the
 * kind asks for, criteria reads them back into a FinderCriteria, and ActQueryDataExecute passes
 * that to finderSql and shows the result. Code edits and their name edits are kept in CodeEdits
 * and NameEdits, keyed by master field, so the pick buttons and criteria find them by field. The
 * first show sets the date range and runs the query once, and viewing details opens the chosen
 * bill by its number.
 */
#include "StockFinders.h"
#include "EmployeePick.h"
#include "TruckPick.h"

#include "FieldGrid.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DateRange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using pellure::FinderPicker;

TFmStockFinder::TFmStockFinder(const pellure::FinderKind &kind, QWidget *parent)
    : TBaseQueryFrm(parent), Kind(kind)
{
    setWindowTitle(Kind.caption);
    ActViewDetail->FModuleFile = Kind.viewModule;
    keskar::FieldGrid fields(PanelBDS, new QGridLayout(PanelBDS), 3);
    // A code box with its "..." button running pick and, when name is given, the picked
    // name shown beside it (cleared with the code).
    auto boxOf = [&](QLineEdit **code, QLineEdit **name, const QString &field, const std::function<void()> &pick) {
        const QString edit = u"Ed"_s + field;
        *code = fields.make<QLineEdit>(edit);
        QToolButton *btn = nullptr;
        QWidget *box = fields.withButton(*code, btn, QString(u"Btn"_s + field));
        if (name) {
            *name = fields.shownBeside(box, QString(edit + u"Name"_s));
            QLineEdit *c = *code, *nm = *name;
            connect(c, &QLineEdit::textChanged, this, [c, nm] { DoClearEdBtn(c, nm); });
        }
        connect(btn, &QToolButton::clicked, this, [pick] { plat::guarded(pick); });
        return box;
    };
    EdBillNo = fields.add(u"单据号："_s, fields.make<QLineEdit>("EdBillNo"));
    const plat::DateRangeControls range = fields.dateRange(u"日期："_s);
    CkFrom = range.tick1;
    EdFrom = range.date1;
    CkTo = range.tick2;
    EdTo = range.date2;
    // Both boxes start ticked. criteria uses the dates only while both are ticked, so unticking
    // either one drops the date range completely.
    CkFrom->setChecked(true);
    CkTo->setChecked(true);
    for (const pellure::FinderCode &code : Kind.codes) {
        QLineEdit *c = nullptr, *nm = nullptr;
        if (code.picker == FinderPicker::None) {
            c = fields.add(code.label, fields.make<QLineEdit>(QString(u"Ed"_s + code.field)));
        } else {
            const FinderPicker picker = code.picker;
            QLineEdit **cp = &c, **np = &nm;
            // Trucks get no name box, so NameEdits has no entry for them and a pick writes only
            // the code. The pick finds the edits by field when clicked, because they enter
            // CodeEdits only after boxOf returns.
            QWidget *box = boxOf(cp, picker == FinderPicker::Car ? nullptr : np, code.field, [this, field = code.field, picker] {
                ICommonFunction *cf = CommonFunction();
                if (!cf)
                    return;
                QString id, name;
                bool ok = false;
                switch (picker) {
                // Warehouse and Depart use the same selector; the warehouse one passes true.
                case FinderPicker::Warehouse: ok = cf->SelectDepartInfo(id, name, true); break;
                case FinderPicker::Depart: ok = cf->SelectDepartInfo(id, name); break;
                case FinderPicker::Provider: ok = cf->SelectProvInfo(id, name); break;
                case FinderPicker::Employee:
                    // The employee picker is given the code already in the box.
                    if (const auto person = keskar::pickEmployee(cf, CodeEdits.value(field)->text())) {
                        ok = true;
                        id = person->workNo;
                        name = person->name;
                    }
                    break;
                case FinderPicker::Car:
                    if (const auto truck = keskar::pickTruck(cf)) {
                        ok = true;
                        id = truck->carNo;
                    }
                    break;
                case FinderPicker::None: break;
                }
                // A cancelled pick leaves both boxes unchanged.
                if (!ok)
                    return;
                CodeEdits.value(field)->setText(id);
                if (QLineEdit *ne = NameEdits.value(field))
                    ne->setText(name);
            });
            fields.add(code.label, box);
        }
        CodeEdits.insert(code.field, c);
        if (nm)
            NameEdits.insert(code.field, nm);
    }
    if (Kind.goodsKind) {
        fields.add(u"物品分类："_s, boxOf(&EdKind, &EdKindName, u"Kind"_s, [this] {
                       QString id, name;
                       if (ICommonFunction *cf = CommonFunction())
                           if (cf->SelectMainKinds(id, name)) {
                               EdKind->setText(id);
                               EdKindName->setText(name);
                           }
                   }));
    }
    if (Kind.orderPrefix)
        EdOrderNo = fields.add(u"采购单号："_s, fields.make<QLineEdit>("EdOrderNo"));
    if (Kind.goodsCodes) {
        fields.add(u"物品编号："_s, boxOf(&EdGoods, nullptr, u"Goods"_s, [this] {
                       QString id, name, unit, specs, addr;
                       if (ICommonFunction *cf = CommonFunction())
                           if (cf->SelectGoodsinfo(id, name, unit, specs, addr, QString()))
                               EdGoods->setText(EdGoods->text() + u","_s + id);
                   }));
    }
    if (Kind.goodsName)
        EdGoodsName = fields.add(u"物品名称："_s, fields.make<QLineEdit>("EdGoodsName"));
    if (Kind.purchaseState) {
        CbState = fields.add(u"定单状态："_s, fields.make<QComboBox>("CbState"));
        // The empty first item means no state filter; finderSql uses only the digit before "=".
        CbState->addItems({QString(), u"0=采购"_s, u"1=完成"_s, u"2=未完成"_s, u"3=作废"_s});
    }
    if (Kind.auditState) {
        const auto cell = fields.cellRow();
        GrpAudit = new QButtonGroup(cell.box);
        const QStringList items{u"所有"_s, u"已审"_s, u"未审"_s};
        // Button ids 0, 1 and 2 are the auditState values finderSql reads: all, audited and not
        // audited.
        for (int i = 0; i < items.size(); ++i) {
            auto *rb = new QRadioButton(items[i], cell.box);
            GrpAudit->addButton(rb, i);
            cell.row->addWidget(rb);
        }
        GrpAudit->button(0)->setChecked(true);
        fields.add(u"单据状态"_s, cell.box);
    }

    DbgResult = addResultGrid();
}

void TFmStockFinder::onShow()
{
    TBaseQueryFrm::onShow();
    // Queried when the finder opens; shown again, it keeps its result and the row chosen.
    if (FQueriedOnShow)
        return;
    FQueriedOnShow = true;
    const QDate today = QDate::currentDate();
    // The range defaults to the current month so far, from its first day to today.
    EdFrom->setDate(QDate(today.year(), today.month(), 1));
    EdTo->setDate(today);
    // The status object lives until onShow returns, so it covers the query.
    StatusShown status(FMainForm, Kind.loadingText);
    ActQueryDataExecute();
}

pellure::FinderCriteria TFmStockFinder::criteria() const
{
    pellure::FinderCriteria c;
    c.billNo = EdBillNo->text();
    c.useDates = CkFrom->isChecked() && CkTo->isChecked();
    c.from = EdFrom->date();
    c.to = EdTo->date();
    for (auto it = CodeEdits.cbegin(); it != CodeEdits.cend(); ++it)
        c.codes.insert(it.key(), it.value()->text());
    // Widgets a kind does not make stay null, and their criteria keep the defaults; without an
    // audit group the state is 0, meaning all.
    c.auditState = GrpAudit ? GrpAudit->checkedId() : 0;
    if (EdKind) {
        c.goodsKind = EdKind->text();
        // A disabled kind box leaves the goods kind out of the query, even when it holds text.
        c.goodsKindEnabled = EdKind->isEnabled();
    }
    if (EdOrderNo)
        c.orderPrefix = EdOrderNo->text();
    if (EdGoods)
        c.goodsCodes = EdGoods->text();
    if (CbState)
        c.purchaseState = CbState->currentText();
    if (EdGoodsName)
        c.goodsName = EdGoodsName->text();
    return c;
}

void TFmStockFinder::ActQueryDataExecute()
{
    // A failed fetch closes the dataset, and an inactive dataset ends the query here, leaving the
    // grid as it was.
    if (!FetchData(AdsQueryData, pellure::finderSql(Kind, criteria())))
        AdsQueryData->close();
    if (!AdsQueryData->isActive())
        return;
    loadCaptions({Kind.captionTable}, {AdsQueryData});
    DbgResult->setDataSet(AdsQueryData);
    DbgResult->buildColumnsFromFields();
    setDbgrid({DbgResult}, {Kind.gridTitle});
    LoadFieldLayout(QString());
    // With a footerField, 合计: goes under that field next to the GoodsQty and GoodsAmt sums.
    // Without one, stock receipts get plain sums, and counts, which set none, get no footer.
    if (!Kind.footerField.isEmpty())
        CalcTotalAmt(DbgResult, {Kind.footerField, u"GoodsQty"_s, u"GoodsAmt"_s}, {FooterStaticText, FooterSum, FooterSum});
    else if (Kind.className != u"TFmQryStockCheck"_s)
        CalcTotalAmt(DbgResult, {u"GoodsQty"_s, u"GoodsAmt"_s}, {FooterSum, FooterSum});
}

void TFmStockFinder::ActViewDetailExecute()
{
    // After the base action, the detail window named by viewModule opens on the current row's
    // BillNo.
    TBaseQueryFrm::ActViewDetailExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ViewDetailData(Kind.viewModule, u"BillNo"_s, AdsQueryData->fieldByName(u"BillNo"_s).asString(), QString());
}
