#include "StockCheck.h"

#include "NewStockCheck.h"

#include "SaveChecks.h"
#include "DataHelpers.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "SqlLike.h"
#include "Dialogs.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

QString newCheckDtlSql(const QString &billNo, const QString &deptId, bool allGoods)
{
    const QString b = plat::sqlQuoted(billNo), d = plat::sqlQuoted(deptId);
    QString rows = QStringLiteral("select 0 k,s.stkno n,s.Goodsid,s.Unit,isnull(s.Qty,0) AcQty,isnull(s.Price,0) AcPrice,"
                                  "isnull(s.Qty,0)*isnull(s.Price,0) AcAmt from GoodsStock s where s.Deptid=%1")
                       .arg(d);
    if (allGoods)
        rows += QStringLiteral(" union all select 1 k,null n,g.Goodsid,g.Unit,0,0,0 from Goods g where g.bUse=1 and not exists "
                               "(select 1 from GoodsStock s2 where s2.Deptid=%1 and s2.Goodsid=g.Goodsid)")
                    .arg(d);
    // Counted quantity and difference stay empty until counted: a line the storekeeper never
    // reached must not look counted as zero. Each line keeps its layer: the audit books the
    // line's loss against it.
    return QStringLiteral("insert StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,stkno) "
                          "select %1,row_number() over (order by a.k,a.Goodsid,a.n),a.Goodsid,a.Unit,a.AcQty,a.AcPrice,a.AcAmt,"
                          "null,null,null,null,a.n from (%2) a")
        .arg(b, rows);
}

TFmStockCheck::TFmStockCheck(QWidget *parent)
    : TFmStockBill(pellure::stockCheckKind(), parent)
{
    addText(u"单据号:"_s, u"BillNo"_s, true);
    EdDate = addDate(u"盘点日期:"_s, u"FDate"_s);
    addText(u"盘点仓库:"_s, u"DeptId"_s, true);
    addText(u"仓库名称:"_s, u"DeptName"_s, true);
    addPicker(u"盘点人:"_s, u"EmpNo"_s, u"EmpcName"_s, Picker::Employee);
    addText(u"备注:"_s, u"Remark"_s);
    addText(u"制单人:"_s, u"CreaterName"_s, true);
    addText(u"审核人:"_s, u"TransferName"_s, true);
    EdSearch = new QLineEdit(PanelMaster);
    EdSearch->setObjectName(u"EdSearch"_s);
    EdSearch->setPlaceholderText(u"输入物品编号、名称。"_s);
    EdSearch->setToolTip(u"输入物品编号、名称。"_s);
    MasterLayout->addWidget(new QLabel(u"查找:"_s, PanelMaster), MasterLayout->rowCount(), 0);
    MasterLayout->addWidget(EdSearch, MasterLayout->rowCount() - 1, 1);
    EdSearch->installEventFilter(this);
    connect(EdSearch, &QLineEdit::textEdited, this, [this](const QString &t) { plat::guarded([&] { SearchTyped(t); }); });
    connect(EdSearch, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { SearchEntered(); }); });
    ActInsertSub->setVisible(false);
    setDetailColumns({{u"ItemNo"_s, u"项次"_s}, {u"Goodsid"_s, u"物品编号"_s}, {u"GoodsName"_s, u"物品名称"_s},
                      {u"Specs"_s, u"规格"_s}, {u"Unit"_s, u"单位"_s}, {u"AcQty"_s, u"帐面数量"_s}, {u"AcPrice"_s, u"帐面单价"_s},
                      {u"AcAmt"_s, u"帐面金额"_s}, {u"FactQty"_s, u"实盘数量"_s}, {u"FactPrice"_s, u"实盘单价"_s},
                      {u"LoQty"_s, u"盈亏数量"_s}, {u"loAmt"_s, u"盈亏金额"_s}, {u"Remark"_s, u"备注"_s}});
    for (const char *ro : {"Goodsid", "Unit", "AcQty", "AcPrice", "AcAmt", "LoQty", "loAmt"})
        DbgDetail->setColumnReadOnly(DbgDetail->columnOfField(QLatin1String(ro)), true);
    DbgDetail->setRowStyleRule([](const plat::ClientDataSet &ds, int row) {
        plat::RowStyle s;
        // An uncounted line has no difference yet: it paints as none.
        const plat::Field *f = ds.findField(u"LoQty"_s);
        const plat::Variant v = f ? ds.valueAt(row, f->index()) : plat::Variant();
        const double lo = v.isNull() ? 0 : v.toDouble();
        s.foreground = lo < 0 ? QColor(Qt::red) : lo > 0 ? QColor(Qt::blue) : QColor(Qt::gray);
        return s;
    });
    // A loss is counted at its layer's price: a counted price or quantity that would make the
    // line a loss at another price is refused as its cell is left, so no difference is painted
    // from a price the save and the audit refuse.
    AdsDetail->onFieldValidate(u"FactQty"_s, [this](plat::Field &, plat::Variant &value) {
        if (!browsing() && !value.isNull() && !AdsDetail->fieldByName(u"FactPrice"_s).isNull())
            refuseLossPrice(value.toDouble(), AdsDetail->fieldByName(u"FactPrice"_s).asFloat());
    });
    AdsDetail->onFieldValidate(u"FactPrice"_s, [this](plat::Field &, plat::Variant &value) {
        if (!browsing() && !value.isNull() && !AdsDetail->fieldByName(u"FactQty"_s).isNull())
            refuseLossPrice(AdsDetail->fieldByName(u"FactQty"_s).asFloat(), value.toDouble());
    });
    AdsDetail->onFieldChange(u"FactQty"_s, [this](plat::Field &) { countChanged(true); });
    AdsDetail->onFieldChange(u"FactPrice"_s, [this](plat::Field &) { countChanged(false); });
}

void TFmStockCheck::refuseLossPrice(double countedQty, double countedPrice)
{
    const QString refusal = pellure::countLossRefusal(
        int(AdsDetail->fieldByName(u"ItemNo"_s).asInteger()), AdsDetail->fieldByName(u"Goodsid"_s).asString(),
        keskar::roundEx(countedQty - AdsDetail->fieldByName(u"AcQty"_s).asFloat(), 2), countedPrice,
        AdsDetail->fieldByName(u"AcPrice"_s).asFloat(), pellure::CountLossRoad::Cell);
    if (refusal.isEmpty())
        return;
    MsgErrBox(refusal);
    plat::abortSilently();
}

void TFmStockCheck::LoadDbgridProperty()
{
    TFmStockBill::LoadDbgridProperty();
    // A loss shows what its layer loses, to the four decimals a line's amount holds (1 at
    // 3.3333 shows -3.3333): the difference's format keeps the company's decimals and shows
    // the further digits a figure has.
    if (plat::Field *loss = AdsDetail->findField(u"loAmt"_s))
        loss->setDisplayFormat(pellure::withAmountDecimals(loss->displayFormat()));
}

void TFmStockCheck::countChanged(bool qtyChanged)
{
    if (browsing())
        return;
    if (AdsDetail->fieldByName(u"FactQty"_s).isNull()) {
        // Not counted (or the count taken back): no difference to book.
        AdsDetail->fieldByName(u"LoQty"_s).setValue(plat::Variant());
        AdsDetail->fieldByName(u"loAmt"_s).setValue(plat::Variant());
        return;
    }
    if (qtyChanged && AdsDetail->fieldByName(u"FactPrice"_s).isNull()) {
        AdsDetail->fieldByName(u"FactPrice"_s).setValue(AdsDetail->fieldByName(u"AcPrice"_s).value());
        return; // the price's own rule computes the difference
    }
    const pellure::CountDifference d = pellure::countDifference(AdsDetail->fieldByName(u"AcQty"_s).asFloat(),
                                                                AdsDetail->fieldByName(u"FactQty"_s).asFloat(),
                                                                AdsDetail->fieldByName(u"FactPrice"_s).asFloat(), pointLen());
    AdsDetail->fieldByName(u"LoQty"_s).setValue(plat::Variant(d.qty));
    AdsDetail->fieldByName(u"loAmt"_s).setValue(plat::Variant(d.amount));
}

void TFmStockCheck::NewMaster(plat::ClientDataSet &m)
{
    if (ICommonFunction *cf = CommonFunction())
        m.fieldByName(u"BillNo"_s).setAsString(cf->GetBillNo(Kind.numberingKey, QString()));
    m.fieldByName(u"DeptId"_s).setAsString(FDeptId);
    m.fieldByName(u"FDate"_s).setValue(plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    // The counter is an employee: the operator when the operator's id is an employee's code,
    // shown with the employee's name; otherwise left for the picker (an operator code such as
    // "admin" names no employee).
    plat::ClientDataSet e;
    if (FetchData(&e, QStringLiteral("select EmpNo,EmpcName from Employees where EmpNo=%1").arg(plat::sqlQuoted(userId())))
        && !e.isEmpty()) {
        FMasterLookup = true; // known already, no look-up
        m.fieldByName(u"EmpNo"_s).setAsString(e.field(0).asString());
        m.fieldByName(u"EmpcName"_s).setAsString(e.field(1).asString());
        FMasterLookup = false;
    }
}

void TFmStockCheck::ActNewExecute()
{
    plat::ClientDataSet open;
    if (FetchData(&open, u"select BillNo from StockCheck where bTrans=0 "_s) && !open.isEmpty()
        && MsgYesnoBox(u"系统已经检测到存在没有完成的盘点单据,\r在这种情况下你创建盘点单据的话，会影响库存数据的准确性,\r\r======>继续吗?"_s) != plat::IdYes)
        return;
    QString dept;
    bool all = false;
    if (!NewCheck(dept, all))
        return;
    LogonInfo *li = Logon();
    ICommonFunction *cf = CommonFunction();
    if (li && !li->bCkAcc && cf && !cf->CheckckPriv(dept, li->ckAcclst)) {
        MsgErrBox(u"请确定您对["_s + dept + u"-仓库]有访问权限!"_s);
        return;
    }
    FDeptId = dept;
    FAllGoods = all;
    struct Forget
    {
        TFmStockCheck *w;
        ~Forget()
        {
            w->FDeptId.clear();
            w->FAllGoods = false;
        }
    } forget{this};
    TFmStockBill::ActNewExecute();
    if (FBillState != EmInsert)
        return;
    const QString billNo = AdsMaster->fieldByName(u"BillNo"_s).asString();
    ActSaveExecute();
    if (FBillState != EmBrowse)
        return;
    NewCheckDtl(billNo, dept, all);
    ActRefreshExecute();
}

bool TFmStockCheck::NewCheckDtl(const QString &billNo, const QString &deptId, bool allGoods)
{
    QString err;
    if (ExecMySql(newCheckDtlSql(billNo, deptId, allGoods), err, true))
        return true;
    MsgErrBox(err);
    return false;
}

bool TFmStockCheck::PrepareSave()
{
    // A count has no master totals; its warehouse was checked when it was created.
    if (browsing() || !AdsDetail->isActive())
        return true;
    if (AdsDetail->state() != plat::DataSetState::Browse)
        AdsDetail->post();
    // The save stops on the first line the audit would refuse, standing on the figure to mend:
    // a negative counted quantity, or a loss priced otherwise (on its counted price). A search
    // that hides lines is switched off first, so that every line is weighed.
    if (AdsDetail->filtered())
        AdsDetail->setFiltered(false);
    for (AdsDetail->first(); !AdsDetail->eof(); AdsDetail->next()) {
        const int item = int(AdsDetail->fieldByName(u"ItemNo"_s).asInteger());
        keskar::SaveRefusal refusal;
        if (!AdsDetail->fieldByName(u"FactQty"_s).isNull() && AdsDetail->fieldByName(u"FactQty"_s).asFloat() < 0)
            refusal = negativeQuantityRefusal(item);
        else
            refusal = {pellure::countLossRefusal(item, AdsDetail->fieldByName(u"Goodsid"_s).asString(),
                                                 AdsDetail->fieldByName(u"LoQty"_s).asFloat(),
                                                 AdsDetail->fieldByName(u"FactPrice"_s).asFloat(),
                                                 AdsDetail->fieldByName(u"AcPrice"_s).asFloat()),
                       u"FactPrice"_s};
        if (!refusal.refused())
            continue;
        const int column = DbgDetail->columnOfField(refusal.field);
        if (column >= 0)
            DbgDetail->setCurrentIndex(DbgDetail->model()->index(AdsDetail->recNo() - 1, column));
        refuseSave(*AdsDetail, refusal);
        return false;
    }
    return true;
}

void TFmStockCheck::SearchTyped(const QString &text)
{
    if (!AdsDetail->isActive())
        return;
    if (text.trimmed().isEmpty()) {
        AdsDetail->setFiltered(false);
        return;
    }
    plat::LocateOptions o;
    o.caseInsensitive = true;
    o.partialKey = true;
    if (!AdsDetail->locate(u"Goodsid"_s, plat::Variant(text), o))
        AdsDetail->locate(u"GoodsName"_s, plat::Variant(text), o);
}

void TFmStockCheck::SearchEntered()
{
    if (!AdsDetail->isActive())
        return;
    const QString p = plat::likePattern(EdSearch->text());
    AdsDetail->setFilter(QStringLiteral("Goodsid like %1 or Goodsname like %1").arg(p));
    AdsDetail->setFiltered(true);
    EdSearch->setFocus();
    EdSearch->selectAll();
}

bool TFmStockCheck::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdSearch && event->type() == QEvent::KeyPress && AdsDetail->isActive()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up) {
            AdsDetail->prior();
            return true;
        }
        if (key == Qt::Key_Down) {
            AdsDetail->next();
            return true;
        }
    }
    return TFmStockBill::eventFilter(watched, event);
}
