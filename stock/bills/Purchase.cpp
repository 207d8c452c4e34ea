/*
 * Builds the purchase order window on the shared stock bill window, with its own master fields,
 * line columns and a state label whose text and colour follow the order's iState. The label is
 * refreshed after every scroll and open of the master and when a new order starts. The "<<" button
 * asks for a state, writes it with an SQL statement and then refreshes the window. Choosing a
 * goods item fills the line's stock limits, the summed stock on hand and up to three recent
 * prices. Audit and unaudit first refuse an order that is already in the state asked for.
 */
#include "Purchase.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"
#include "SqlQuote.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

QString shortPrice(double price)
{
    // Example: 880.1250 loses its trailing zero and becomes 880.125, while 155.0000 loses all four
    // zeros and then the point, leaving 155. The point test stops the loop from chopping the zeros
    // of a whole number such as 100.
    QString s = QString::number(price, 'f', 4);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s;
}

TFmPurchase::TFmPurchase(QWidget *parent)
    : TFmStockBill(pellure::purchaseKind(), parent)
{
    addText(u"单据号:"_s, u"BillNo"_s, true);
    addDate(u"采购日期:"_s, u"Fdate"_s);
    addPicker(u"供应商:"_s, u"ProvNo"_s, u"ProvName"_s, Picker::Provider);
    addPicker(u"仓库:"_s, u"Deptid"_s, u"DeptName"_s, Picker::Depart);
    addPicker(u"申请部门:"_s, u"reqDeptid"_s, u"reqdeptname"_s, Picker::Depart);
    addPicker(u"采购员:"_s, u"EmpNo"_s, u"EmpcName"_s, Picker::Employee);
    addText(u"采购数量:"_s, u"GoodsQty"_s, true);
    addText(u"采购金额:"_s, u"GoodsAmt"_s, true);
    addText(u"到货数量:"_s, u"PurQty"_s, true);
    addText(u"到货金额:"_s, u"purAmt"_s, true);
    addDate(u"制单日期:"_s, u"CreateTime"_s);
    addText(u"备注:"_s, u"Remark"_s);
    CbState = addReadOnlyList(u"状态:"_s, u"iState"_s, {u"采购"_s, u"完成"_s, u"未完成"_s, u"作废"_s});
    LblState = new QLabel(PanelMaster);
    LblState->setObjectName(u"LblState"_s);
    BtnState = new QToolButton(PanelMaster);
    BtnState->setText(u"<<"_s);
    BtnState->setToolTip(u"更改采购单状态"_s);
    MasterLayout->addWidget(LblState, MasterLayout->rowCount(), 1);
    MasterLayout->addWidget(BtnState, MasterLayout->rowCount() - 1, 2);
    connect(BtnState, &QToolButton::clicked, this, [this] { plat::guarded([this] { ChangeState(); }); });
    setDetailColumns({{u"ItemNo"_s, u"项次"_s}, {u"Goodsid"_s, u"物品编号"_s}, {u"GoodsName"_s, u"物品名称"_s},
                      {u"Specs"_s, u"规格"_s}, {u"PdcAddr"_s, u"产地"_s}, {u"unit"_s, u"单位"_s}, {u"Qty"_s, u"数量"_s},
                      {u"Price"_s, u"单价"_s}, {u"Amount"_s, u"金额"_s}, {u"minqty"_s, u"最低库存"_s}, {u"maxqty"_s, u"最高库存"_s},
                      {u"curQty"_s, u"当前库存"_s}, {u"price1"_s, u"最近价格1"_s}, {u"price2"_s, u"最近价格2"_s},
                      {u"price3"_s, u"最近价格3"_s}, {u"Remark"_s, u"备注"_s}});

    // Wraps a hook that is already installed so that it still runs first and ShowState runs after
    // it; a null hook is skipped.
    auto chain = [this](plat::DataSetHooks::Hook base) {
        return [this, base](plat::ClientDataSet &ds) {
            if (base)
                base(ds);
            ShowState();
        };
    };
    AdsMaster->hooks.afterScroll = chain(AdsMaster->hooks.afterScroll);
    AdsMaster->hooks.afterOpen = chain(AdsMaster->hooks.afterOpen);
    // A stored line's price follows its amount: the amount is the order's figure, typed or
    // computed, and stays as it is (3 at 10.00 keeps 10.00 and gets 3.33); a receipt imported
    // from the order takes that amount.
    AdsDetail->hooks.beforePost = [this, base = AdsDetail->hooks.beforePost](plat::ClientDataSet &ds) {
        if (base)
            base(ds);
        const double qty = ds.fieldByName(u"Qty"_s).asFloat();
        // A zero quantity leaves the price as typed, which also keeps the division below from
        // dividing by zero.
        if (qty == 0)
            return;
        const plat::Variant amount = ds.fieldByName(u"Amount"_s).value();
        ds.fieldByName(u"Price"_s).setValue(plat::Variant(keskar::roundEx(ds.fieldByName(u"Amount"_s).asFloat() / qty, pointLen())));
        // Writing Price fires the Qty;Price change handler, which recomputes Amount from the
        // quantity and the new rounded price. Writing the saved amount back undoes that change.
        ds.fieldByName(u"Amount"_s).setValue(amount);
    };
}

// Replaces the base version entirely, so the kind field is not written here, and the order date is
// today at midnight rather than the current time.
void TFmPurchase::NewMaster(plat::ClientDataSet &m)
{
    if (ICommonFunction *cf = CommonFunction())
        m.fieldByName(u"BillNo"_s).setAsString(cf->GetBillNo(Kind.numberingKey, QString()));
    const plat::Variant today = plat::Variant::fromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    m.fieldByName(u"Fdate"_s).setValue(today);
    m.fieldByName(u"CreateTime"_s).setValue(today);
    // The table's own default, written so that the state list shows it before the first save.
    m.fieldByName(u"iState"_s).setValue(plat::Variant(0));
    ShowState(); // the new order's, not the previous order's
}

// Unlike the base version, Qty is left unset. ItemNo is one past the largest so far, so the first
// line gets 1 when there are no common functions.
void TFmPurchase::NewLine(plat::ClientDataSet &lines)
{
    int largest = 0;
    if (ICommonFunction *cf = CommonFunction())
        largest = cf->GetFieldMaxVal(AdsDetail, u"ItemNo"_s);
    lines.fieldByName(u"ItemNo"_s).setValue(plat::Variant(largest + 1));
}

void TFmPurchase::GoodsResolved(const QString &goodsId, plat::ClientDataSet &goods)
{
    AdsDetail->fieldByName(u"minqty"_s).setValue(plat::Variant(goods.fieldByName(u"minstock"_s).asFloat()));
    AdsDetail->fieldByName(u"maxqty"_s).setValue(plat::Variant(goods.fieldByName(u"maxStock"_s).asFloat()));
    plat::ClientDataSet d;
    const QString g = plat::sqlQuoted(goodsId);
    // The sum covers every goodsstock row of this goods item, whatever its warehouse. A failed
    // query leaves curQty untouched.
    if (FetchData(&d, QStringLiteral("select sum(qty) from goodsstock where goodsid=%1").arg(g)) && !d.isEmpty())
        AdsDetail->fieldByName(u"curQty"_s).setValue(plat::Variant(d.field(0).asFloat()));
    const QString latest = QStringLiteral(
        "select distinct(pp),price,convert(int,fdate) fdate from ( select top 1000  g.Fdate, "
        "'('+p.provcname+')'+convert(varchar,DATEPART(month,g.Fdate))  +'.'+convert(varchar,DATEPART(day,g.Fdate)) pp ,g.price  "
        "from Goodsinout g  join provider p on g.provno=p.provno  where g.inoutid=4  and g.goodsid=%1  and (g.provno<>'' or "
        "g.provno is not null) and g.qty>=0 ) a order by fdate desc ").arg(g);
    // Each row gives a label (the supplier name in brackets, then month.day) and a price, newest
    // first. The rows are limited to that goods item, to one inout id, to a supplier and to a
    // quantity that is not negative.
    plat::ClientDataSet prices;
    if (!FetchData(&prices, latest))
        return;
    int n = 1;
    // The loop stops at three rows or at the last row, whichever comes first. Each row fills
    // price1, price2 or price3 with "label /price", for example a price of 7.2000 is written as
    // 7.2.
    for (prices.first(); !prices.eof() && n <= 3; prices.next(), ++n)
        AdsDetail->fieldByName(u"price"_s + QString::number(n))
            .setAsString(prices.field(0).asString() + u" /"_s + shortPrice(prices.field(1).asFloat()));
}

void TFmPurchase::ShowState()
{
    // Returns early while the label does not exist yet or no order is shown, because the master
    // hooks can fire in either case.
    if (!LblState || !AdsMaster->isActive() || AdsMaster->isEmpty())
        return;
    static const struct { const char16_t *text; Qt::GlobalColor color; } states[] = {
        {u"***(采购)", Qt::black}, {u"***(完成)", Qt::blue}, {u"***(未完成)", Qt::green}, {u"***(作废)", Qt::red}};
    const qint64 s = AdsMaster->fieldByName(u"iState"_s).asInteger();
    // A state outside 0..3 leaves the label's text and colour as they were.
    if (s < 0 || s > 3)
        return;
    LblState->setText(QString::fromUtf16(states[s].text));
    QPalette p = LblState->palette();
    p.setColor(QPalette::WindowText, states[s].color);
    LblState->setPalette(p);
}

void TFmPurchase::ChangeState()
{
    if (!AdsMaster->isActive() || AdsMaster->isEmpty())
        return;
    ICommonFunction *cf = CommonFunction();
    if (!cf)
        return;
    QString text;
    // A text that is no state (0 to 3) is refused in the prompt, which stays to have it mended.
    const auto aState = [this](const QString &typed) {
        if (pellure::orderStateOf(typed))
            return true;
        MsgErrBox(u"输入不正确"_s);
        return false;
    };
    // The validator is passed the typed text on each attempt, and orderStateOf turns accepted text
    // into a state. ApplyState runs only after the prompt has been accepted.
    if (cf->InputQueryUntilAccepted(u"提示"_s, u"请输入采购单标志(0=采购,1=完成,2=未完成,3=作废)\r请输入(0..3)"_s, text, false, aState))
        ApplyState(*pellure::orderStateOf(text));
}

void TFmPurchase::ApplyState(int state)
{
    if (!AdsMaster->isActive() || AdsMaster->isEmpty())
        return;
    QString err;
    if (ExecMySql(pellure::orderStateSql(state, AdsMaster->fieldByName(u"BillNo"_s).asString()), err, true))
        ActRefreshExecute();
    else
        MsgErrBox(err);
}

bool TFmPurchase::Audit(const QString &Sql, QString &Err)
{
    if (!AdsMaster->isActive() || AdsMaster->isEmpty())
        plat::abortSilently();
    // CheckStatus being true means the order is already audited: the message is shown and the
    // audit stops without an error.
    if (CheckStatus()) {
        MsginfoBox(u"单据已经审!"_s);
        plat::abortSilently();
    }
    return TFmStockBill::Audit(Sql, Err);
}

bool TFmPurchase::UnAudit(const QString &Sql, QString &Err)
{
    if (!AdsMaster->isActive() || AdsMaster->isEmpty())
        plat::abortSilently();
    // The mirror of Audit: an order that is not audited cannot be unaudited.
    if (!CheckStatus()) {
        MsginfoBox(u"单据已反审!"_s);
        plat::abortSilently();
    }
    return TFmStockBill::UnAudit(Sql, Err);
}
