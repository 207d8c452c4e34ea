#include "StockFinders.h"
#include "TruckPick.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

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
    auto *g = new QGridLayout(PanelBDS);
    int n = 0;
    auto place = [&](const QString &label, QWidget *w) {
        g->addWidget(new QLabel(label, PanelBDS), n / 3, (n % 3) * 2);
        g->addWidget(w, n / 3, (n % 3) * 2 + 1);
        ++n;
    };
    auto boxOf = [&](QLineEdit **code, QLineEdit **name, const std::function<void()> &pick) {
        auto *box = new QWidget(PanelBDS);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        *code = new QLineEdit(box);
        row->addWidget(*code, 1);
        auto *btn = new QToolButton(box);
        btn->setText(u"..."_s);
        row->addWidget(btn);
        if (name) {
            *name = new QLineEdit(box);
            (*name)->setReadOnly(true);
            row->addWidget(*name, 1);
            QLineEdit *c = *code, *nm = *name;
            connect(c, &QLineEdit::textChanged, this, [c, nm] { DoClearEdBtn(c, nm); });
        }
        connect(btn, &QToolButton::clicked, this, [pick] { plat::guarded(pick); });
        return box;
    };
    EdBillNo = new QLineEdit(PanelBDS);
    EdBillNo->setObjectName(u"EdBillNo"_s);
    place(u"单据号："_s, EdBillNo);
    auto *dates = new QWidget(PanelBDS);
    auto *dr = new QHBoxLayout(dates);
    dr->setContentsMargins(0, 0, 0, 0);
    CkFrom = new QCheckBox(dates);
    EdFrom = new QDateEdit(dates);
    CkTo = new QCheckBox(u"到"_s, dates);
    EdTo = new QDateEdit(dates);
    for (QDateEdit *d : {EdFrom, EdTo}) {
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
        d->setCalendarPopup(true);
    }
    CkFrom->setChecked(true);
    CkTo->setChecked(true);
    dr->addWidget(CkFrom);
    dr->addWidget(EdFrom);
    dr->addWidget(CkTo);
    dr->addWidget(EdTo);
    place(u"日期："_s, dates);
    for (const pellure::FinderCode &code : Kind.codes) {
        QLineEdit *c = nullptr, *nm = nullptr;
        if (code.picker == FinderPicker::None) {
            c = new QLineEdit(PanelBDS);
            place(code.label, c);
        } else {
            const FinderPicker picker = code.picker;
            QLineEdit **cp = &c, **np = &nm;
            QWidget *box = boxOf(cp, picker == FinderPicker::Car ? nullptr : np, [this, field = code.field, picker] {
                ICommonFunction *cf = CommonFunction();
                if (!cf)
                    return;
                QString id, name, other;
                bool ok = false;
                switch (picker) {
                case FinderPicker::Warehouse: ok = cf->SelectDepartInfo(id, name, true); break;
                case FinderPicker::Depart: ok = cf->SelectDepartInfo(id, name); break;
                case FinderPicker::Provider: ok = cf->SelectProvInfo(id, name); break;
                case FinderPicker::Employee: ok = cf->selectEmp(other, id, name); break;
                case FinderPicker::Car:
                    if (const auto truck = keskar::pickTruck(cf)) {
                        ok = true;
                        id = truck->carNo;
                    }
                    break;
                case FinderPicker::None: break;
                }
                if (!ok)
                    return;
                CodeEdits.value(field)->setText(id);
                if (QLineEdit *ne = NameEdits.value(field))
                    ne->setText(name);
            });
            place(code.label, box);
        }
        c->setObjectName(u"Ed"_s + code.field);
        CodeEdits.insert(code.field, c);
        if (nm)
            NameEdits.insert(code.field, nm);
    }
    if (Kind.goodsKind) {
        place(u"物品分类："_s, boxOf(&EdKind, &EdKindName, [this] {
                  QString id, name;
                  if (ICommonFunction *cf = CommonFunction())
                      if (cf->SelectMainKinds(id, name)) {
                          EdKind->setText(id);
                          EdKindName->setText(name);
                      }
              }));
    }
    if (Kind.orderPrefix) {
        EdOrderNo = new QLineEdit(PanelBDS);
        place(u"采购单号："_s, EdOrderNo);
    }
    if (Kind.goodsCodes) {
        QWidget *box = boxOf(&EdGoods, nullptr, [this] {
            QString id, name, unit, specs, addr;
            if (ICommonFunction *cf = CommonFunction())
                if (cf->SelectGoodsinfo(id, name, unit, specs, addr, QString()))
                    EdGoods->setText(EdGoods->text() + u","_s + id);
        });
        EdGoods->setObjectName(u"EdGoods"_s);
        place(u"物品编号："_s, box);
    }
    if (Kind.goodsName) {
        EdGoodsName = new QLineEdit(PanelBDS);
        place(u"物品名称："_s, EdGoodsName);
    }
    if (Kind.purchaseState) {
        CbState = new QComboBox(PanelBDS);
        CbState->addItems({QString(), u"0=采购"_s, u"1=完成"_s, u"2=未完成"_s, u"3=作废"_s});
        place(u"定单状态："_s, CbState);
    }
    if (Kind.auditState) {
        auto *box = new QWidget(PanelBDS);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        GrpAudit = new QButtonGroup(box);
        const QStringList items{u"所有"_s, u"已审"_s, u"未审"_s};
        for (int i = 0; i < items.size(); ++i) {
            auto *rb = new QRadioButton(items[i], box);
            GrpAudit->addButton(rb, i);
            row->addWidget(rb);
        }
        GrpAudit->button(0)->setChecked(true);
        place(u"单据状态"_s, box);
    }

    DbgResult = addResultGrid();
}

void TFmStockFinder::onShow()
{
    TBaseQueryFrm::onShow();
    const QDate today = QDate::currentDate();
    EdFrom->setDate(QDate(today.year(), today.month(), 1));
    EdTo->setDate(today);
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
    c.auditState = GrpAudit ? GrpAudit->checkedId() : 0;
    if (EdKind) {
        c.goodsKind = EdKind->text();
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
    if (!FetchData(AdsQueryData, pellure::finderSql(Kind, criteria())))
        AdsQueryData->close();
    if (!AdsQueryData->isActive())
        return;
    if (ICommonFunction *cf = CommonFunction())
        cf->loadFieldProperty({Kind.captionTable}, {AdsQueryData}, Logon() ? quint32(Logon()->Language) : 0);
    DbgResult->setDataSet(AdsQueryData);
    DbgResult->buildColumnsFromFields();
    setDbgrid({DbgResult}, {Kind.gridTitle});
    LoadFieldLayout(QString());
    if (!Kind.footerField.isEmpty())
        CalcTotalAmt(DbgResult, {Kind.footerField, u"GoodsQty"_s, u"GoodsAmt"_s}, {FooterStaticText, FooterSum, FooterSum});
    else if (Kind.className != u"TFmQryStockCheck"_s)
        CalcTotalAmt(DbgResult, {u"GoodsQty"_s, u"GoodsAmt"_s}, {FooterSum, FooterSum});
}

void TFmStockFinder::ActViewDetailExecute()
{
    TBaseQueryFrm::ActViewDetailExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ViewDetailData(Kind.viewModule, u"BillNo"_s, AdsQueryData->fieldByName(u"BillNo"_s).asString(), QString());
}
