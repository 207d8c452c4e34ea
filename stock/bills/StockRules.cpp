/*
 * Holds the per-document settings and the SQL and arithmetic shared by the stock documents. Each
 * kind (receipt, issue, return, return from use, purchase order, count) is built once by a make
 * function and handed out by reference from a function-local static. The free functions build
 * statements (audit calls, code lookups, order arrival and state updates, stock sufficiency) with
 * values passed through sqlQuoted. They also do the exact amount rounding, the split of arrivals
 * over order lines, the count differences and the amount display format.
 */
#include "StockRules.h"
#include "TypedCode.h"

#include "WhereFragment.h"
#include <QHash>

#include <algorithm>

#include "DataHelpers.h"
#include "SqlQuote.h"

#include <cmath>

namespace pellure {

namespace {

// Reads a document's lines with the goods' name, specs and origin; the left join keeps lines whose
// goods row is gone, and :BillNo stays a named parameter.
QString linesSql(const QString &table)
{
    return QStringLiteral("select d.*,g.cName GoodsName,g.Specs,g.PdcAddr from %1 d left join Goods g on d.Goodsid=g.Goodsid "
                          "where d.BillNo=:BillNo order by d.ItemNo")
        .arg(table);
}

// Names of the creating and auditing users, shown by every document.
const QLatin1String kUsers(" left join Operator o1 on s.Creater=o1.userid left join Operator o2 on s.Transfer=o2.userid ");
// It starts with a comma so it extends a select list; kUsers has spaces on both sides because each
// masterSql places it straight between the last join and "order by".
const QLatin1String kUserNames(",o1.opername CreaterName,o2.opername TransferName");

StockDocKind makeStockIn()
{
    StockDocKind k;
    k.className = QStringLiteral("TFmStockIn");
    k.caption = QStringLiteral("物品入库单");
    k.masterTable = QStringLiteral("StockIn");
    k.detailTable = QStringLiteral("StockInDtl");
    k.numberingKey = QStringLiteral("StockIn");
    k.dateField = QStringLiteral("FDate");
    k.kindField = QStringLiteral("InoutId");
    k.kindValue = 4;
    k.masterDesc = QStringLiteral("入库单主表");
    k.detailDesc = QStringLiteral("入库单明细记录");
    k.loadingText = QStringLiteral("正在进入入库系统...");
    // Each masterSql selects the master row with the display names its lookups fill, newest date
    // first and, within a date, the highest bill number first.
    k.masterSql = QStringLiteral("select s.*,d.cName DeptName,p.ProvCName,e.EmpcName") + kUserNames
                  + QStringLiteral(" from StockIn s left join Depart d on s.Deptid=d.DepartId left join provider p on s.ProvNo=p.ProvNo "
                                   "left join employees e on s.Accepter=e.EmpNo")
                  + kUsers + QStringLiteral("order by s.FDate desc,s.BillNo desc");
    k.detailSql = linesSql(k.detailTable);
    k.auditTemplate = QStringLiteral("Exec Proc_AuditInStockBill %1,%2");
    k.unAuditTemplate = QStringLiteral("exec Proc_unAuditInStockBill %1,%2");
    k.finderModule = QStringLiteral("Pellure.bpl;TFmQryStockIn");
    k.warehouseOnly = true;
    k.lookups = {{QStringLiteral("Deptid"), QStringLiteral("DeptName"), LookupTable::Depart},
                 {QStringLiteral("ProvNo"), QStringLiteral("ProvCName"), LookupTable::Provider},
                 {QStringLiteral("Accepter"), QStringLiteral("EmpcName"), LookupTable::Employee}};
    k.negativeEntryText = QStringLiteral("数量不能小于零!!!!!");
    // A negative quantity is refused with this text when typed and, by this flag, again at save.
    k.refuseNegativeAtSave = true;
    k.goodsMissing = GoodsMissing::QuickEntry;
    k.price = PriceProposal::HighestPurchase;
    k.pausedCheck = true;
    k.priceNeedsRight = true;
    return k;
}

StockDocKind makeStockOut()
{
    StockDocKind k;
    k.className = QStringLiteral("TFmStockOut");
    k.caption = QStringLiteral("物品出库");
    k.masterTable = QStringLiteral("StockOut");
    k.detailTable = QStringLiteral("StockOutDtl");
    k.numberingKey = QStringLiteral("StockOut");
    k.dateField = QStringLiteral("FDate");
    k.kindField = QStringLiteral("inoutkind");
    k.kindValue = 29;
    k.costedDocument = QStringLiteral("出库单");
    k.costedMovement = QStringLiteral("出库");
    k.masterDesc = QStringLiteral("出库单主表");
    k.detailDesc = QStringLiteral("出库单明细记录");
    k.loadingText = QStringLiteral("正在进入出库系统...");
    // The issue's car lookup fills pcarid from car's carid (see exactLookupSql), which the window
    // resets to 0 when the car number is cleared.
    k.masterSql = QStringLiteral("select s.*,d.cName DeptName,a.cName AccDeptName,e.EmpcName EmpName,k.Remark InoutKindName") + kUserNames
                  + QStringLiteral(" from StockOut s left join Depart d on s.Deptid=d.DepartId left join Depart a on s.AccDeptid=a.DepartId "
                                   "left join employees e on s.EmpNo=e.EmpNo left join Inoutkinds k on s.inoutkind=k.Inoutid")
                  + kUsers + QStringLiteral("order by s.FDate desc,s.BillNo desc");
    k.detailSql = linesSql(k.detailTable);
    k.auditTemplate = QStringLiteral("Exec Proc_AuditStockOutBill %1,%2");
    k.unAuditTemplate = QStringLiteral("exec Proc_unAuditOutStockBill %1,%2");
    k.finderModule = QStringLiteral("Pellure.bpl;TFmQryStockOut");
    k.warehouseOnly = true;
    k.departFields = {QStringLiteral("AccDeptid")};
    k.lookups = {{QStringLiteral("Deptid"), QStringLiteral("DeptName"), LookupTable::Depart},
                 {QStringLiteral("AccDeptid"), QStringLiteral("AccDeptName"), LookupTable::Depart},
                 {QStringLiteral("EmpNo"), QStringLiteral("EmpName"), LookupTable::Employee},
                 {QStringLiteral("carno"), QStringLiteral("pcarid"), LookupTable::Car, true}};
    // With cutPrice off, lineAmount uses the line's price as held instead of passing it through
    // getMyVal at 4 decimals.
    k.cutPrice = false;
    k.negativeEntryText = QStringLiteral("数量不能小于零!!!");
    k.refuseNegativeAtSave = true;
    k.noWarehouseText = QStringLiteral("请选择出货仓库!");
    k.priceNeedsRight = true;
    return k;
}

// The return to a supplier sets no warehouseOnly and no departFields; it keeps the issue's costing
// labels and uncut price.
StockDocKind makeStockReturn()
{
    StockDocKind k;
    k.className = QStringLiteral("TFmStockRtn");
    k.caption = QStringLiteral("物品退货");
    k.masterTable = QStringLiteral("StockReturn");
    k.detailTable = QStringLiteral("StockReturnDtl");
    k.numberingKey = QStringLiteral("StockReturn");
    k.dateField = QStringLiteral("Fdate");
    k.kindField = QStringLiteral("inoutkind");
    k.kindValue = 32;
    k.costedDocument = QStringLiteral("退货单");
    k.costedMovement = QStringLiteral("退货");
    k.masterDesc = QStringLiteral("退货单主表");
    k.detailDesc = QStringLiteral("退货单明细记录");
    k.loadingText = QStringLiteral("正在进退货系统...");
    k.masterSql = QStringLiteral("select s.*,d.cName DeptName,p.ProvCName ProvName,e.EmpcName EmpName,k.Remark InoutKindName") + kUserNames
                  + QStringLiteral(" from StockReturn s left join Depart d on s.Deptid=d.DepartId left join provider p on s.ProvNo=p.ProvNo "
                                   "left join employees e on s.EmpNo=e.EmpNo left join Inoutkinds k on s.inoutkind=k.Inoutid")
                  + kUsers + QStringLiteral("order by s.Fdate desc,s.BillNo desc");
    k.detailSql = linesSql(k.detailTable);
    k.auditTemplate = QStringLiteral("Exec Proc_AuditStockReturn %1,%2");
    k.unAuditTemplate = QStringLiteral("Exec Proc_unAuditStockReturn %1,%2");
    k.finderModule = QStringLiteral("Pellure.bpl;TfmQryStockReturn");
    k.lookups = {{QStringLiteral("Deptid"), QStringLiteral("DeptName"), LookupTable::Depart},
                 {QStringLiteral("ProvNo"), QStringLiteral("ProvName"), LookupTable::Provider},
                 {QStringLiteral("EmpNo"), QStringLiteral("EmpName"), LookupTable::Employee}};
    k.cutPrice = false;
    // Returns refuse negative quantities as their audit does: a negative return would book
    // stock the wrong way.
    k.negativeEntryText = QStringLiteral("数量不能小于零!!!");
    k.refuseNegativeAtSave = true;
    k.noWarehouseText = QStringLiteral("请选择退货仓库!");
    return k;
}

StockDocKind makeStockBack()
{
    // Starts from the return's settings and overrides what differs; the date field, the
    // negative-quantity rules and the no-warehouse text stay those of the return.
    StockDocKind k = makeStockReturn();
    k.className = QStringLiteral("TFmStockBack");
    k.caption = QStringLiteral("领用退回");
    k.masterTable = QStringLiteral("StockBack");
    k.detailTable = QStringLiteral("StockBackDtl");
    k.numberingKey = QStringLiteral("StockBack");
    k.kindField = QStringLiteral("inoutid");
    k.kindValue = 8;
    k.masterDesc = QStringLiteral("退回单主表");
    k.detailDesc = QStringLiteral("退回单明细记录");
    k.loadingText = QStringLiteral("正在进入领用退回系统...");
    k.masterSql = QStringLiteral("select s.*,d.cName DeptName,b.cName backdeptname,e.EmpcName,k.Remark InoutKindName") + kUserNames
                  + QStringLiteral(" from StockBack s left join Depart d on s.Deptid=d.DepartId left join Depart b on s.backdeptid=b.DepartId "
                                   "left join employees e on s.Accepter=e.EmpNo left join Inoutkinds k on s.inoutid=k.Inoutid")
                  + kUsers + QStringLiteral("order by s.Fdate desc,s.BillNo desc");
    k.detailSql = linesSql(k.detailTable);
    k.auditTemplate = QStringLiteral("Exec Proc_AuditStockBack %1,%2");
    k.unAuditTemplate = QStringLiteral("Exec Proc_unAuditStockBack %1,%2");
    k.finderModule = QStringLiteral("Pellure.bpl;TfmQryStockBack");
    // Goods come back at the line's price, as a receipt's do: the amount is that of the price
    // the line keeps (4 decimals), the one the audit books; nothing is costed from the layers.
    k.cutPrice = true;
    // Clearing these removes the costing labels inherited from the return.
    k.costedDocument.clear();
    k.costedMovement.clear();
    k.departFields = {QStringLiteral("backdeptid")};
    // All three codes carry the trailing true, which on the count marks an exact lookup of the
    // typed code.
    k.lookups = {{QStringLiteral("Deptid"), QStringLiteral("DeptName"), LookupTable::Depart, true},
                 {QStringLiteral("backdeptid"), QStringLiteral("backdeptname"), LookupTable::Depart, true},
                 {QStringLiteral("Accepter"), QStringLiteral("EmpcName"), LookupTable::Employee, true}};
    return k;
}

// The purchase order sets no kind field, lists orders by creation time, and audits and unaudits by
// plain updates of bTrans and Transfer instead of procedures.
StockDocKind makePurchase()
{
    StockDocKind k;
    k.className = QStringLiteral("TFmPurchase");
    k.caption = QStringLiteral("物品采购单");
    k.masterTable = QStringLiteral("Purchase");
    k.detailTable = QStringLiteral("PurchaseDtl");
    k.numberingKey = QStringLiteral("Purchase");
    k.dateField = QStringLiteral("Fdate");
    k.masterDesc = QStringLiteral("采购单主表");
    k.detailDesc = QStringLiteral("采购单明细记录");
    k.loadingText = QStringLiteral("正在进入采购系统...");
    k.masterSql = QStringLiteral("select s.*,p.ProvCName ProvName,e.EmpcName,d.cName DeptName,r.cName reqdeptname") + kUserNames
                  + QStringLiteral(" from Purchase s left join provider p on s.ProvNo=p.ProvNo left join employees e on s.EmpNo=e.EmpNo "
                                   "left join Depart d on s.Deptid=d.DepartId left join Depart r on s.reqDeptid=r.DepartId")
                  + kUsers + QStringLiteral("order by s.CreateTime desc,s.BillNo desc");
    // 当前库存 is the stock on hand whenever the lines are read, not what it was when the line
    // was entered: a receipt since then shows.
    k.detailSql = QStringLiteral("select d.BillNO,d.ItemNo,d.Goodsid,d.unit,d.Qty,d.Price,d.Amount,d.Remark,d.minqty,d.maxqty,"
                                 "isnull((select sum(qty) from goodsstock where goodsid=d.Goodsid),0) curQty,d.price1,d.price2,d.price3,"
                                 "g.cName GoodsName,g.Specs,g.PdcAddr from PurchaseDtl d left join Goods g on d.Goodsid=g.Goodsid "
                                 "where d.BillNO=:BillNo order by d.ItemNo");
    k.auditTemplate = QStringLiteral("update purchase set bTrans=1,Transfer=%2 where billNo=%1");
    k.unAuditTemplate = QStringLiteral("update purchase set bTrans=0,Transfer=%2 where billNo=%1");
    k.finderModule = QStringLiteral("Pellure.bpl;TFmQryPurchase");
    k.departFields = {QStringLiteral("reqDeptid")};
    k.lookups = {{QStringLiteral("Deptid"), QStringLiteral("DeptName"), LookupTable::Depart},
                 {QStringLiteral("reqDeptid"), QStringLiteral("reqdeptname"), LookupTable::Depart, true},
                 {QStringLiteral("ProvNo"), QStringLiteral("ProvName"), LookupTable::Provider},
                 {QStringLiteral("EmpNo"), QStringLiteral("EmpcName"), LookupTable::Employee}};
    k.goodsMissing = GoodsMissing::QuickEntry;
    k.price = PriceProposal::Purchase;
    k.pausedCheck = true;
    return k;
}

// The count sets no unaudit template, names its warehouse field DeptId and its quantity FactQty,
// and totals five columns in the footer.
StockDocKind makeStockCheck()
{
    StockDocKind k;
    k.className = QStringLiteral("TFmStockCheck");
    k.caption = QStringLiteral("物品盘点");
    k.masterTable = QStringLiteral("StockCheck");
    k.detailTable = QStringLiteral("StockCheckDtl");
    k.numberingKey = QStringLiteral("StockCheck");
    k.dateField = QStringLiteral("FDate");
    k.masterDesc = QStringLiteral("盘点单主表");
    k.detailDesc = QStringLiteral("盘点单明细记录");
    k.loadingText = QStringLiteral("正在进入盘点系统...");
    k.masterSql = QStringLiteral("select s.*,d.cName DeptName,e.EmpcName") + kUserNames
                  + QStringLiteral(" from StockCheck s left join Depart d on s.DeptId=d.DepartId left join employees e on s.EmpNo=e.EmpNo")
                  + kUsers + QStringLiteral("order by s.FDate desc,s.BillNo desc");
    k.detailSql = linesSql(k.detailTable);
    k.auditTemplate = QStringLiteral("Exec Proc_AuditStockCheck %1,%2");
    k.finderModule = QStringLiteral("Pellure.bpl;TFmQryStockCheck");
    k.warehouseField = QStringLiteral("DeptId");
    // A negative counted quantity is refused as the other documents refuse theirs: the audit
    // refuses it.
    k.quantityField = QStringLiteral("FactQty");
    k.negativeEntryText = QStringLiteral("数量不能小于零!!!");
    // The counter's work number is looked up exactly, as typed.
    k.lookups = {{QStringLiteral("EmpNo"), QStringLiteral("EmpcName"), LookupTable::Employee, true}};
    k.footerSums = {QStringLiteral("AcQty"), QStringLiteral("AcAmt"), QStringLiteral("FactQty"), QStringLiteral("LoQty"),
                    QStringLiteral("loAmt")};
    return k;
}

// Fixed-point text with the given decimals, used for the quantity in sufficiencySql.
QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

} // namespace

// Each kind is built on the first call and kept for the program's life, so the returned reference
// stays valid; C++ makes that first-call initialisation thread-safe.
const StockDocKind &stockInKind()
{
    static const StockDocKind k = makeStockIn();
    return k;
}
const StockDocKind &stockOutKind()
{
    static const StockDocKind k = makeStockOut();
    return k;
}
const StockDocKind &stockReturnKind()
{
    static const StockDocKind k = makeStockReturn();
    return k;
}
const StockDocKind &stockBackKind()
{
    static const StockDocKind k = makeStockBack();
    return k;
}
const StockDocKind &purchaseKind()
{
    static const StockDocKind k = makePurchase();
    return k;
}
const StockDocKind &stockCheckKind()
{
    static const StockDocKind k = makeStockCheck();
    return k;
}

// Rounds qty×price to pointLen decimals (clamped to 0..8), half away from zero, in integers: the
// quantity in hundredths, the price in units of 1e-8, the product in units of 1e-10.
double lineAmount(double qty, double price, int pointLen, bool cutPrice)
{
    // Worked in whole units of the last digit, so that the product is the decimal one:
    // 10.10 × 18.95 is 191.395, which rounds to 191.40 (as a double it reads 191.39499...).
    const qint64 hundredths = std::llround(keskar::getMyVal(qty, 2) * 100.0);
    // With cutPrice, the price first goes through getMyVal at 4 decimals; otherwise the raw price
    // is scaled.
    const qint64 priceUnits = std::llround((cutPrice ? keskar::getMyVal(price, 4) : price) * 1e8); // 1e-8
    // __int128 holds the product of two scaled 64-bit values, which a 64-bit integer could
    // overflow.
    const __int128 product = __int128(hundredths) * priceUnits;                                    // 1e-10
    const int decimals = std::clamp(pointLen, 0, 8);
    __int128 step = 1;
    // The step is 10^(10−decimals): 1e8 for 2 decimals, so 191.395, held as 1913950000000, divides
    // to 19139 with a remainder of 5e7.
    for (int i = decimals; i < 10; ++i)
        step *= 10;
    const __int128 magnitude = product < 0 ? -product : product;
    __int128 units = magnitude / step;
    // Rounding works on the magnitude: twice 5e7 equals the step, so 19139 becomes 19140, which is
    // 191.40, and −191.395 gives −191.40.
    if (2 * (magnitude % step) >= step)
        ++units;
    const double scale = std::pow(10.0, decimals);
    return double(product < 0 ? -units : units) / scale;
}

// Fills a kind's template with %1 as the quoted bill number and %2 as the quoted user id.
QString auditStatement(const QString &tpl, const QString &billNo, const QString &userId)
{
    return tpl.arg(plat::sqlQuoted(billNo), plat::sqlQuoted(userId));
}

// Builds a search for codes or names beginning with the typed text; "where 1=1" gives the
// fragment's conditions something to follow.
QString prefixLookupSql(LookupTable table, const QString &typed)
{
    // Blank text finds nothing (not the first row of all).
    const auto startsWith = [&typed](const QStringList &fields) {
        keskar::WhereFragment w;
        w.startsWithAny(fields, typed);
        return w.isEmpty() ? QStringLiteral(" and 1=0") : w.text();
    };
    switch (table) {
    case LookupTable::Depart:
        return QStringLiteral("select Departid,cName from Depart where 1=1") + startsWith({QStringLiteral("Departid"), QStringLiteral("cName")});
    case LookupTable::Provider:
        return QStringLiteral("select provNo,ProvcName from provider where 1=1")
               + startsWith({QStringLiteral("provno"), QStringLiteral("provcName")});
    case LookupTable::Employee:
        return QStringLiteral("select EmpNo,EmpcName from employees where 1=1")
               + startsWith({QStringLiteral("empno"), QStringLiteral("EmpcName"), QStringLiteral("EmpeName")});
    // Car numbers are never searched by prefix; they go to the exact lookup.
    case LookupTable::Car:
        return exactLookupSql(table, typed);
    }
    // This is reached only for a value outside the enumerators, which gets an empty statement.
    return {};
}

// Finds the row whose code equals the typed text exactly, quoted; for cars it also returns carid.
QString exactLookupSql(LookupTable table, const QString &typed)
{
    const QString v = plat::sqlQuoted(typed);
    switch (table) {
    case LookupTable::Depart: return QStringLiteral("select Departid,cName from Depart where Departid=%1").arg(v);
    case LookupTable::Provider: return QStringLiteral("select provNo,ProvcName from provider where provno=%1").arg(v);
    case LookupTable::Employee: return QStringLiteral("select EmpNo,EmpcName from employees where empno=%1").arg(v);
    case LookupTable::Car: return QStringLiteral("select carno,carid from car where carno=%1").arg(v);
    }
    return QString();
}

// Names the table's kind of code for the unknown-code message; a value outside the enumerators
// leaves the name empty.
QString unknownCodeText(LookupTable table, const QString &typed)
{
    const char *what = "";
    switch (table) {
    case LookupTable::Depart: what = "部门"; break;
    case LookupTable::Provider: what = "供应商"; break;
    case LookupTable::Employee: what = "员工"; break;
    case LookupTable::Car: what = "车号"; break;
    }
    return keskar::unknownCodeText(QString::fromUtf8(what), typed);
}

// Decides what a receipt's audit does to its order. With no order number it does nothing.
// Otherwise the arrival is written; when every line arrived, the user is asked to complete the
// order. Else, if some quantity arrived and the order is not cancelled, the state becomes 2; if
// nothing arrived, the state is left alone.
OrderUpdate orderUpdateAfterReceipt(const QString &orderNo, bool everyLineArrived, double arrivedQty, int currentState)
{
    OrderUpdate u;
    if (orderNo.isEmpty())
        return u;
    u.setArrival = true;
    if (everyLineArrived)
        u.askComplete = true;
    else if (arrivedQty > 0 && currentState != OrderCancelled)
        u.state = 2;
    return u;
}

// After an unaudit, the state is left alone when every line still arrived or the order is
// cancelled; otherwise it is 2 when some quantity has still arrived and 0 when none has.
std::optional<int> orderStateAfterUnaudit(bool everyLineArrived, double arrivedQty, int currentState)
{
    if (everyLineArrived || currentState == OrderCancelled)
        return std::nullopt;
    return arrivedQty > 0 ? 2 : 0;
}

// The state number goes in as it is; only the order number is quoted.
QString orderStateSql(int state, const QString &orderNo)
{
    return QStringLiteral("update purchase set iState=%1 where BillNo=%2").arg(state).arg(plat::sqlQuoted(orderNo));
}

// Reads a typed order state: trimmed, and only whole numbers from 0 to OrderCancelled count, so
// "1.5", "x" or "-1" give nullopt.
std::optional<int> orderStateOf(const QString &typed)
{
    bool whole = false;
    const int state = typed.trimmed().toInt(&whole);
    if (!whole || state < 0 || state > OrderCancelled)
        return std::nullopt;
    return state;
}

namespace {
// The FROM clause of the lines of audited (bTrans=1) receipts whose pBillNo is the order, shared
// by both arrival statements.
QString auditedReceiptLines(const QString &orderNo)
{
    return QStringLiteral("StockInDtl d join StockIn m on m.BillNo=d.BillNo where m.pBillNo=%1 and m.bTrans=1")
        .arg(plat::sqlQuoted(orderNo));
}
} // namespace

// The same FROM text fills both %1 places, so quantity and amount sum over the same lines; an
// order with no such lines gets 0, not null.
QString orderArrivalSql(const QString &orderNo)
{
    const QString from = auditedReceiptLines(orderNo);
    return QStringLiteral(" update purchase set PurQty=isnull((select sum(d.Qty) from %1),0),"
                          "purAmt=isnull((select sum(d.Amount) from %1),0) where BillNo=%2")
        .arg(from, plat::sqlQuoted(orderNo));
}

// Sums by goods and unit; a null unit groups with the empty one.
QString orderArrivedSql(const QString &orderNo)
{
    return QStringLiteral("select d.Goodsid,isnull(d.Unit,'') Unit,sum(d.Qty) Qty,sum(d.Amount) Amount from %1 "
                          "group by d.Goodsid,isnull(d.Unit,'')")
        .arg(auditedReceiptLines(orderNo));
}

// Splits what arrived over the order lines in their order. Arrivals are pooled by trimmed,
// upper-cased goods and unit, and each line takes up to its ordered quantity, so duplicate lines
// fill first to last. Example: lines A 10 (worth 100) and A 5 (worth 50), with A 12 arrived (120).
// The first line takes 10 and 100, missing 0; the second takes 2 and the remaining 20, missing 3
// and 30.
QList<Missing> missingPerLine(const QList<OrderLine> &lines, const QList<Arrived> &arrived)
{
    QHash<QString, Arrived> left;
    const auto key = [](const QString &goods, const QString &unit) -> QString {
        // The unit-separator character between goods and unit keeps two different pairs from
        // joining into the same key.
        return goods.trimmed().toUpper() + QLatin1Char('\x1f') + unit.trimmed().toUpper();
    };
    for (const Arrived &a : arrived) {
        Arrived &pool = left[key(a.goodsId, a.unit)];
        pool.qty += a.qty;
        pool.amount += a.amount;
    }
    QList<Missing> missing;
    for (const OrderLine &l : lines) {
        Arrived &pool = left[key(l.goodsId, l.unit)];
        // Negative ordered quantities and worths count as 0, so such lines take nothing from the
        // pool.
        const double ordered = std::max(l.qty, 0.0), worth = std::max(l.amount, 0.0);
        const double taken = std::clamp(pool.qty, 0.0, ordered);
        pool.qty -= taken;
        // A line arrived whole takes its own amount; one arrived in part what the arrivals hold.
        const double paid = std::clamp(taken < ordered ? pool.amount : std::min(pool.amount, worth), 0.0, worth);
        pool.amount -= paid;
        // The missing quantity is rounded to 2 decimals and the missing amount to 4.
        missing << Missing{keskar::roundEx(ordered - taken, 2), keskar::roundEx(worth - paid, 4)};
    }
    return missing;
}

CountDifference countDifference(double bookQty, double countedQty, double countedPrice, int pointLen)
{
    CountDifference d;
    // Counted minus book, rounded to 2 decimals: book 10 and counted 12 at price 5 give +2 with an
    // amount of 10.
    d.qty = keskar::roundEx(countedQty - bookQty, 2);
    // A gain enters stock worth the amount the line shows, at the company's decimals. A loss
    // leaves its layer at the layer's price and shows what the layer loses, to the four
    // decimals a line's amount holds: rounded to the company's decimals it would show one
    // figure and book another (1 at 3.3333 is 3.3333, not 3.33).
    d.amount = lineAmount(d.qty, countedPrice, d.qty < 0 ? kAmountDecimals : pointLen, true);
    return d;
}

// Widens a number format so it shows at least kAmountDecimals decimals, the extra ones optional
// ('#'); an empty format, or one with enough decimals, is returned unchanged.
QString withAmountDecimals(const QString &format)
{
    if (format.isEmpty())
        return format;
    qsizetype dot = format.indexOf(u'.');
    QString out = format;
    if (dot < 0) {
        // The digits end where the number's pattern does ("#,##0" of "#,##0元").
        qsizetype end = 0;
        // The last 0, # or comma ends the pattern: in "#,##0元" that is index 4, so the point is
        // inserted before 元.
        for (qsizetype i = 0; i < format.size(); ++i)
            if (format[i] == u'0' || format[i] == u'#' || format[i] == u',')
                end = i + 1;
        out.insert(end, u'.');
        dot = end;
    }
    qsizetype end = dot + 1;
    // Counts the digit places after the point: "0.00" has 2, so kAmountDecimals−2 '#' signs are
    // added after them.
    while (end < out.size() && (out[end] == u'0' || out[end] == u'#'))
        ++end;
    const qsizetype decimals = end - dot - 1;
    if (decimals < kAmountDecimals)
        out.insert(end, QString(kAmountDecimals - decimals, u'#'));
    return out;
}

QString countLossRefusal(int itemNo, const QString &goodsId, double difference, double countedPrice, double bookPrice,
                         CountLossRoad road)
{
    // There is no refusal for a gain, for no difference, or for a loss whose counted price equals
    // the book price at 4 decimals; 3.33 and 3.3333 differ (33300 against 33333) and are refused.
    if (difference >= 0 || std::llround(countedPrice * 10000.0) == std::llround(bookPrice * 10000.0))
        return QString();
    // On the save road the message ends with a cannot-save phrase; on other roads it ends with
    // just "!".
    return QStringLiteral("第%1项物品[%2]盘亏,实盘单价%3与帐面单价%4不同%5\r盘亏按库存批次的帐面单价计算,请把实盘单价改为%4.")
        .arg(itemNo)
        .arg(goodsId, QString::number(countedPrice, 'f', 4), QString::number(bookPrice, 'f', 4),
             road == CountLossRoad::Save ? QStringLiteral(",不能保存!") : QStringLiteral("!"));
}

QString sufficiencySql(const QString &deptId, const QString &goodsId, const QString &unit, double qty)
{
    // Returns the goods only when its layers with a positive quantity in that warehouse and unit
    // sum to at least qty, given to 2 decimals; layers at zero or below are ignored, so an empty
    // result means the stock is short.
    return QStringLiteral("select Goodsid from GoodsStock where Deptid=%1 and Goodsid=%2 and Unit=%3 and Qty>0 "
                          "group by Goodsid having sum(Qty)>=%4")
        .arg(plat::sqlQuoted(deptId), plat::sqlQuoted(goodsId), plat::sqlQuoted(unit), fixed(qty, 2));
}

} // namespace pellure
