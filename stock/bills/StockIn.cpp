/*
 * The receipt of goods into a warehouse, built on the stock bill with pickers for warehouse,
 * provider and acceptor. Its import action replaces the lines with what a chosen purchase order
 * still lacks, and a goods item's last receipt into the warehouse is shown in the hint once the
 * goods is resolved. After a successful audit or unaudit, the order named in pBillNo follows.
 * RefreshOrderArrival books the arrival, MissingOfOrder weighs each order line against it, and the
 * order's state is written, possibly after asking.
 */
#include "StockIn.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "SqlQuote.h"
#include "Dialogs.h"

#include <QHash>
#include <QLabel>
#include <QToolBar>

#include <algorithm>

using namespace Qt::StringLiterals;

TFmStockIn::TFmStockIn(QWidget *parent)
    : TFmStockBill(pellure::stockInKind(), parent)
{
    addText(u"单据号:"_s, u"BillNo"_s, true);
    EdDate = addDate(u"入库日期:"_s, u"FDate"_s);
    addPicker(u"入库仓库:"_s, u"Deptid"_s, u"DeptName"_s, Picker::Warehouse);
    addPicker(u"供应商:"_s, u"ProvNo"_s, u"ProvCName"_s, Picker::Provider);
    addPicker(u"验收人:"_s, u"Accepter"_s, u"EmpcName"_s, Picker::Employee);
    addText(u"原始单号:"_s, u"OriginNo"_s);
    addText(u"发票号:"_s, u"InvoiceNo"_s);
    addText(u"采购单号:"_s, u"pBillNo"_s, true);
    addText(u"备注:"_s, u"Remark"_s);
    addText(u"制单人:"_s, u"CreaterName"_s, true);
    addText(u"审核人:"_s, u"TransferName"_s, true);
    setDetailColumns({{u"ItemNo"_s, u"项次"_s}, {u"Goodsid"_s, u"物品编号"_s}, {u"GoodsName"_s, u"物品名称"_s},
                      {u"Specs"_s, u"规格"_s}, {u"PdcAddr"_s, u"产地"_s}, {u"Unit"_s, u"单位"_s}, {u"Qty"_s, u"数量"_s},
                      {u"Price"_s, u"单价"_s}, {u"Amount"_s, u"金额"_s}, {u"Remark"_s, u"备注"_s}});

    ActImportPur = new TxAction(u"&R导入"_s, RightNew, u"新增"_s, this);
    ActImportPur->setToolTip(u"导入采购单"_s);
    ActImportPur->setHandler([this] { ActImportPurExecute(); });
    addAction(ActImportPur);
    // The import sits just before the audit action on the toolbar; Displayinfo enables it only
    // while a bill is inserted or modified and the user has the New right.
    MdToolBar->insertAction(ActAudit, ActImportPur);
}

void TFmStockIn::NewMaster(plat::ClientDataSet &m)
{
    TFmStockBill::NewMaster(m);
    // A new receipt starts with no order quantity, so a figure from an earlier import is not
    // carried over.
    FPurQty = 0;
}

void TFmStockIn::Displayinfo()
{
    TFmStockBill::Displayinfo();
    if (ActImportPur)
        ActImportPur->setEnabled((FBillState == EmModify || FBillState == EmInsert) && CheckUserPriv(RightNew, metaObject()->className()));
    // Clears any last-receipt hint that GoodsResolved wrote.
    if (LblHint)
        LblHint->clear();
}

void TFmStockIn::GoodsResolved(const QString &goodsId, plat::ClientDataSet &)
{
    // The newest matching movement by Fdate. The warehouse is matched as a prefix, so a master
    // Deptid of "01" also takes rows of "0101".
    const QString sql = QStringLiteral("select top 1 g.Fdate,g.Goodsid,g1.cname goodsname,d.cname deptname,g.price,g.Qty,g.Amount from "
                                       "goodsinout g  join depart d on g.deptid=d.departid  join goods  g1 on g.goodsid=g1.goodsid  "
                                       "where g.goodsid=%1 and g.inoutid=4  and g.deptid like %2 order by g.Fdate desc ")
                            .arg(plat::sqlQuoted(goodsId), plat::sqlQuoted(AdsMaster->fieldByName(u"Deptid"_s).asString() + u"%"_s));
    plat::ClientDataSet last;
    if (FetchData(&last, sql) && !last.isEmpty()) {
        // Each figure is shown with two decimals, whatever the company's decimals.
        auto num = [&](const char *f) { return QString::number(last.fieldByName(QLatin1String(f)).asFloat(), 'f', 2); };
        LblHint->setText(QStringLiteral("上次入库:%1][数量:%2][单价:%3][金额:%4][日期:%5]")
                             .arg(last.fieldByName(u"goodsname"_s).asString(), num("Qty"), num("price"), num("Amount"),
                                  last.fieldByName(u"Fdate"_s).asString()));
    } else {
        // No earlier receipt: the hint of the previous goods must not stay.
        LblHint->clear();
    }
}

void TFmStockIn::ActImportPurExecute()
{
    if (browsing())
        return;
    ICommonFunction *cf = CommonFunction();
    if (!cf)
        return;
    QString orderNo, deptId, deptName, provNo, provName;
    bool all = false;
    plat::ClientDataSet lines;
    plat::ClientDataSet *linesPtr = &lines;
    QStringList items;
    double qty = 0;
    // A cancelled selection leaves the bill untouched; otherwise it gives the order, its warehouse
    // and provider, whether every line is wanted or only the listed item numbers, and the order
    // quantity.
    if (!cf->selectProvBill(orderNo, deptId, deptName, provNo, provName, all, linesPtr, items, qty))
        return;
    ImportPurchase(orderNo, deptId, deptName, provNo, provName, all, lines, items, qty);
}

void TFmStockIn::ImportPurchase(const QString &orderNo, const QString &deptId, const QString &deptName, const QString &provNo,
                                const QString &provName, bool all, plat::ClientDataSet &orderLines, const QStringList &itemNos,
                                double orderQty)
{
    // The order's warehouse and provider overwrite whatever the master held.
    if (AdsMaster->state() == plat::DataSetState::Browse)
        AdsMaster->edit();
    AdsMaster->fieldByName(u"pBillNo"_s).setAsString(orderNo);
    AdsMaster->fieldByName(u"Deptid"_s).setAsString(deptId);
    AdsMaster->fieldByName(u"DeptName"_s).setAsString(deptName);
    AdsMaster->fieldByName(u"ProvNo"_s).setAsString(provNo);
    AdsMaster->fieldByName(u"ProvCName"_s).setAsString(provName);
    FPurQty = orderQty;

    // A pending line edit is dropped before every existing line is removed, so the receipt ends
    // with only the order's lines.
    if (AdsDetail->state() != plat::DataSetState::Browse)
        AdsDetail->cancel();
    while (!AdsDetail->isEmpty()) {
        AdsDetail->first();
        AdsDetail->remove();
    }
    StatusShown status(FMainForm, u"正在导入明细,请稍候..."_s);
    // The order's line columns from Goodsid on match the receipt's by position.
    static const char *const target[] = {"Goodsid", "GoodsName", "Specs", "PdcAddr", "Unit", "Qty", "Price", "Amount", "Remark"};
    if (!orderLines.isActive())
        return;
    // What earlier receipts of the order brought is not proposed again; the part proposed
    // completes its line, so it takes what is left of the line's amount.
    QList<pellure::OrderLine> ordered;
    // missing comes back in the same order as ordered, so position i pairs them; keying by item
    // number lets the order's lines find their own figures.
    const QList<pellure::Missing> missing = MissingOfOrder(orderNo, &ordered);
    QHash<int, pellure::Missing> missingOf;
    for (int i = 0; i < ordered.size(); ++i)
        missingOf.insert(ordered[i].itemNo, missing.value(i));
    for (orderLines.first(); !orderLines.eof(); orderLines.next()) {
        const int itemNo = int(orderLines.fieldByName(u"ItemNo"_s).asInteger());
        if (!all && !itemNos.contains(QString::number(itemNo)))
            continue;
        // An item number with no figures falls back to the order line's whole quantity and amount.
        const pellure::Missing left = missingOf.value(
            itemNo, {orderLines.fieldByName(u"Qty"_s).asFloat(), orderLines.fieldByName(u"Amount"_s).asFloat()});
        // A line already fully received is not proposed again.
        if (left.qty <= 0)
            continue;
        AdsDetail->append();
        // Copies by position from the order's third column on, up to nine columns; a shorter row
        // stops the copy early.
        for (int i = 0; i < 9 && i + 2 < orderLines.fieldCount(); ++i)
            AdsDetail->fieldByName(QLatin1String(target[i])).setValue(orderLines.field(i + 2).value());
        // Only a partly received line is cut down. A line of 10 with 6 already in is proposed at
        // 4, with the amount missingPerLine leaves it rather than 4 times the price.
        if (left.qty < AdsDetail->fieldByName(u"Qty"_s).asFloat()) {
            AdsDetail->fieldByName(u"Qty"_s).setValue(plat::Variant(left.qty));
            AdsDetail->fieldByName(u"Amount"_s).setValue(plat::Variant(left.amount));
        }
        AdsDetail->post();
    }
    AdsDetail->first();
}

QList<pellure::Missing> TFmStockIn::MissingOfOrder(const QString &orderNo, QList<pellure::OrderLine> *lines)
{
    QList<pellure::OrderLine> ordered;
    QList<pellure::Arrived> arrived;
    plat::ClientDataSet ds;
    // The order's lines by item number, with a null unit read as empty.
    if (FetchData(&ds, QStringLiteral("select ItemNo,Goodsid,isnull(unit,'') unit,Qty,Amount from PurchaseDtl where BillNO=%1 "
                                      "order by ItemNo")
                           .arg(plat::sqlQuoted(orderNo))))
        for (ds.first(); !ds.eof(); ds.next())
            ordered << pellure::OrderLine{int(ds.field(0).asInteger()), ds.field(1).asString(), ds.field(2).asString(),
                                          ds.field(3).asFloat(), ds.field(4).asFloat()};
    if (FetchData(&ds, pellure::orderArrivedSql(orderNo)))
        for (ds.first(); !ds.eof(); ds.next())
            arrived << pellure::Arrived{ds.field(0).asString(), ds.field(1).asString(), ds.field(2).asFloat(), ds.field(3).asFloat()};
    // The caller gets the order lines in the same order as the returned figures.
    if (lines)
        *lines = ordered;
    return pellure::missingPerLine(ordered, arrived);
}

bool TFmStockIn::Audit(const QString &Sql, QString &Err)
{
    // The order follows only a successful audit; a refused audit leaves it as it was.
    const bool ok = TFmStockBill::Audit(Sql, Err);
    if (ok)
        OrderFollowsReceipt(true);
    return ok;
}

bool TFmStockIn::UnAudit(const QString &Sql, QString &Err)
{
    const bool ok = TFmStockBill::UnAudit(Sql, Err);
    if (ok)
        OrderFollowsReceipt(false);
    return ok;
}

void TFmStockIn::OrderFollowsReceipt(bool audited)
{
    // A receipt typed without an order touches no order.
    const QString order = AdsMaster->fieldByName(u"pBillNo"_s).asString();
    if (order.isEmpty())
        return;
    // The arrival first: what arrived has arrived, whatever the answer to the question below;
    // after an unaudit, what the receipt brought has not arrived any more.
    bool everyLine = false;
    double arrivedQty = 0;
    int current = 0;
    // A failed arrival update was already told to the user; the order's state is then left alone.
    if (!RefreshOrderArrival(order, arrivedQty, current, everyLine))
        return;
    // After an unaudit the state follows the receipts still audited, as the next import does.
    std::optional<int> state = pellure::orderStateAfterUnaudit(everyLine, arrivedQty, current);
    if (audited) {
        const pellure::OrderUpdate u = pellure::orderUpdateAfterReceipt(order, everyLine, arrivedQty, current);
        state = u.state;
        // The user decides: yes marks the order with state 1, and no leaves its state unchanged
        // rather than writing the computed one.
        if (u.askComplete)
            state = MsgYesnoBox(u"入库数量大于等于采购数量,是否标志采购单["_s + order + u"]为完成状态?"_s) == plat::IdYes
                        ? std::optional<int>(1)
                        : std::nullopt;
    }
    QString err;
    if (state && !ExecMySql(pellure::orderStateSql(*state, order), err, true))
        MsgErrBox(u"更新标志失败\r"_s + err);
}

bool TFmStockIn::RefreshOrderArrival(const QString &order, double &arrivedQty, int &state, bool &everyLineArrived)
{
    QString err;
    // The arrival is booked first, so the missing figures and PurQty read below already include
    // this receipt (or its removal).
    if (!ExecMySql(pellure::orderArrivalSql(order), err, true)) {
        MsgErrBox(u"更新采购到货数量与金额失败\r"_s + err);
        return false;
    }
    const QList<pellure::Missing> missing = MissingOfOrder(order, nullptr);
    // An order with no lines never counts as fully arrived.
    everyLineArrived = !missing.isEmpty() && std::all_of(missing.begin(), missing.end(), [](const pellure::Missing &m) { return m.qty <= 0; });
    plat::ClientDataSet arrived;
    const bool read = FetchData(&arrived, QStringLiteral("select PurQty,iState from Purchase where BillNo=%1").arg(plat::sqlQuoted(order)))
                      && !arrived.isEmpty();
    // An order row that cannot be read gives zero for both quantity and state, yet the update
    // still counts as done.
    arrivedQty = read ? arrived.field(0).asFloat() : 0;
    state = read ? arrived.field(1).asInteger() : 0;
    return true;
}

