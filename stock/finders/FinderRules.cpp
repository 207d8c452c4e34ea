/*
 * Holds the six stock bill finders as a table built once, and turns one kind plus the user's
 * criteria into a single select statement. makeKinds fills the table, finderKinds keeps it for the
 * program's life, and finderKind looks an entry up by its window class name. finderSql adds the
 * master conditions to the kind's select, then the order-number prefix, then the line conditions
 * as a sub-select over the kind's detail table, and finally the kind's order clause.
 */
#include "FinderRules.h"

#include "DataHelpers.h"
#include "SqlQuote.h"
#include "WhereFragment.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pellure {

namespace {

// Each entry starts from FinderKind's defaults (alias s, with audit state, goods kind and goods
// codes on) and sets only what differs from them, so any field left unset here keeps its default.
// The entries appear in finderKinds in the order they are added here.
QList<FinderKind> makeKinds()
{
    QList<FinderKind> out;
    FinderKind in;
    in.className = u"TFmQryStockIn"_s;
    in.caption = u"入库单查询"_s;
    in.select = u"select s.BillNo,s.FDate,s.InoutId,s.Deptid,d.cName DeptName,s.ProvNo,p.ProvCName,s.OriginNo,s.InvoiceNo,s.Accepter,"
                "e.EmpcName,s.bTrans,  s.Transfer,s.GoodsQty,s.GoodsAmt,s.Creater,s.CreateTime,s.Remark,s.pBillNo  from StockIn S  "
                "left join Depart    d on s.Deptid=d.Departid  left join Provider  p on s.ProvNo=p.ProvNo  left join Employees e on "
                "s.Accepter=e.EmpNo where 1=1 "_s;
    in.detailTable = u"StockInDtl"_s;
    in.dateField = u"FDate"_s;
    in.order = u" order by s.FDate desc "_s;
    in.gridTitle = u"入库单记录"_s;
    in.captionTable = u"StockIn"_s;
    in.loadingText = u"正在进入库单查询系统..."_s;
    in.viewModule = u"Pellure.bpl;TFmStockIn"_s;
    // The picker given to each code decides which "..." button the finder window makes for it; a
    // code without one gets a plain edit. Only stock receipts look their warehouse up among
    // warehouses alone.
    in.codes = {{u"Deptid"_s, u"入库仓库："_s, FinderPicker::Warehouse}, {u"OriginNo"_s, u"原始单号："_s},
                {u"InvoiceNo"_s, u"发票号："_s},                         {u"ProvNo"_s, u"供应商："_s, FinderPicker::Provider},
                {u"Accepter"_s, u"验收人："_s, FinderPicker::Employee},  {u"Creater"_s, u"制单人："_s, FinderPicker::Employee},
                {u"Transfer"_s, u"审核人："_s, FinderPicker::Employee}};
    // Only stock receipts filter on the purchase order they came from. finderSql compares
    // s.pBillNo with the typed prefix, and that s. alias is right because this kind keeps the
    // default alias.
    in.orderPrefix = true;
    out << in;

    FinderKind o;
    o.className = u"TFmQryStockOut"_s;
    o.caption = u"出库单查询"_s;
    o.select = u"select s.*,d.cName DeptName,e.EmpcName EmpName,a.cName AccDeptName,k.Remark InoutKindName from StockOut s "
               "left join Depart d on s.Deptid=d.Departid left join Employees e on s.EmpNo=e.EmpNo left join Depart a on "
               "s.AccDeptid=a.Departid join Inoutkinds k on s.inoutkind=k.Inoutid where 1=1 "_s;
    o.detailTable = u"StockOutDtl"_s;
    o.dateField = u"FDate"_s;
    o.order = u" order by s.FDate desc "_s;
    o.gridTitle = u"出库单记录"_s;
    o.captionTable = u"StockOut"_s;
    o.loadingText = u"正在进出库单查询系统..."_s;
    o.viewModule = u"Pellure.bpl;TFmStockOut"_s;
    o.codes = {{u"Deptid"_s, u"出货仓库："_s, FinderPicker::Depart}, {u"OriginNo"_s, u"原始单号："_s},
               {u"Carno"_s, u"车号："_s, FinderPicker::Car},          {u"EmpNo"_s, u"领用人："_s, FinderPicker::Employee},
               {u"AccDeptid"_s, u"领用部门："_s, FinderPicker::Depart}};
    o.footerField = u"FDate"_s;
    out << o;

    FinderKind p;
    p.className = u"TFmQryPurchase"_s;
    p.caption = u"采购单查询"_s;
    // Only purchases use alias p. finderSql puts it before the bill number, date and code columns,
    // and the order-state filter writes p.iState directly.
    p.alias = u"p"_s;
    p.select = u"select p.*,v.ProvCName ProvName,e.EmpcName,d.cName DeptName from PurChase p left join Employees e on "
               "p.EmpNo=e.EmpNo left join Depart d on p.Deptid=d.Departid left join Provider v on p.ProvNo=v.ProvNo where 1=1 "_s;
    p.detailTable = u"PurChaseDtl"_s;
    p.dateField = u"CreateTime"_s;
    p.order = u" order by p.CreateTime desc "_s;
    p.gridTitle = u"采购单记录"_s;
    p.captionTable = u"purchase"_s;
    p.loadingText = u"正在进入采购单查询系统..."_s;
    p.viewModule = u"Pellure.bpl;TFmPurchase"_s;
    p.codes = {{u"Deptid"_s, u"仓库："_s, FinderPicker::Depart}, {u"EmpNo"_s, u"采购员："_s, FinderPicker::Employee},
               {u"ProvNo"_s, u"供应商："_s, FinderPicker::Provider}, {u"reqDeptid"_s, u"申请部门："_s, FinderPicker::Depart}};
    // Purchases search by goods name instead of goods kind and offer the order state; their footer
    // label goes under BillNo.
    p.goodsKind = false;
    p.purchaseState = true;
    p.goodsName = true;
    p.footerField = u"BillNo"_s;
    out << p;

    FinderKind r;
    r.className = u"TfmQryStockReturn"_s;
    r.caption = u"退货单查询"_s;
    r.select = u"select s.*,d.cName DeptName,e.EmpcName EmpName,p.ProvCName ProvName,k.Remark InoutKindName from StockReturn s "
               "left join Depart d on s.Deptid=d.Departid left join Employees e on s.EmpNo=e.EmpNo left join Provider p on "
               "s.ProvNo=p.ProvNo join Inoutkinds k on s.inoutkind=k.Inoutid where 1=1 "_s;
    r.detailTable = u"StockReturnDtl"_s;
    r.dateField = u"Fdate"_s;
    r.order = u" order by s.Fdate desc "_s;
    r.gridTitle = u"退货单记录"_s;
    r.captionTable = u"StockReturn"_s;
    r.loadingText = u"正在进入退货单查询系统..."_s;
    r.viewModule = u"Pellure.bpl;TFmStockRtn"_s;
    r.codes = {{u"Deptid"_s, u"退货仓库："_s, FinderPicker::Depart}, {u"ProvNo"_s, u"供应商："_s, FinderPicker::Provider},
               {u"originNo"_s, u"原始单号："_s}};
    // For returns the audit column is written bare, as bTrans rather than s.bTrans.
    r.auditUnqualified = true;
    r.footerField = u"Fdate"_s;
    out << r;

    FinderKind b;
    b.className = u"TfmQryStockBack"_s;
    b.caption = u"领用退回单查询"_s;
    b.select = u"select s.*,d.cName DeptName,e.EmpcName,bd.cName backdeptname,k.Remark InoutKindName from StockBack s "
               "left join Depart d on s.Deptid=d.Departid left join Employees e on s.Accepter=e.EmpNo left join Depart bd on "
               "s.backdeptid=bd.Departid join Inoutkinds k on s.inoutid=k.Inoutid where 1=1 "_s;
    b.detailTable = u"StockBackDtl"_s;
    b.dateField = u"Fdate"_s;
    b.order = u" order by s.Fdate desc "_s;
    b.gridTitle = u"退货单记录"_s;
    b.captionTable = u"StockBack"_s;
    b.loadingText = u"正在进入领用退回单查询系统..."_s;
    b.viewModule = u"Pellure.bpl;TFmStockBack"_s;
    b.codes = {{u"Deptid"_s, u"退回仓库："_s, FinderPicker::Depart}, {u"backdeptid"_s, u"退回部门："_s, FinderPicker::Depart}};
    b.footerField = u"Fdate"_s;
    out << b;

    FinderKind c;
    c.className = u"TFmQryStockCheck"_s;
    c.caption = u"盘点单查询"_s;
    c.select = u"select s.*,d.cName DeptName from StockCheck s left join Depart d on s.DeptId=d.Departid where 1=1 "_s;
    c.detailTable = u"StockCheckDtl"_s;
    c.dateField = u"FDate"_s;
    c.order = u" order by s.FDate desc "_s;
    c.gridTitle = u"盘点单记录"_s;
    c.captionTable = u"StockCheck"_s;
    c.loadingText = u"正在进盘点单查询系统..."_s;
    c.viewModule = u"Pellure.bpl;TFmStockCheck"_s;
    c.codes = {{u"DeptId"_s, u"盘点仓库："_s, FinderPicker::Depart}, {u"Creater"_s, u"制单人："_s, FinderPicker::Employee},
               {u"Transfer"_s, u"审核人："_s, FinderPicker::Employee}};
    // Counts use neither goods kind nor goods codes and set no footerField, so the finder window
    // shows no footer sums for them.
    c.goodsKind = false;
    c.goodsCodes = false;
    out << c;
    return out;
}

} // namespace

const QList<FinderKind> &finderKinds()
{
    // A function-local static is built on the first call and initialised only once, even across
    // threads. finderKind returns pointers into it, and they stay valid because the list is never
    // changed.
    static const QList<FinderKind> k = makeKinds();
    return k;
}

const FinderKind *finderKind(const QString &className)
{
    // An unknown class name gives nullptr, which the caller has to check.
    for (const FinderKind &k : finderKinds())
        if (k.className == className)
            return &k;
    return nullptr;
}

QString finderSql(const FinderKind &kind, const FinderCriteria &c)
{
    // Every master column gets the kind's alias in front, for example s.BillNo, or p.BillNo for
    // purchases.
    const QString a = kind.alias + u'.';
    keskar::WhereFragment m;
    m.equals(a + u"BillNo"_s, c.billNo);
    if (c.useDates)
        m.dateRange(a + kind.dateField, c.from, c.to);
    // Every code field of the kind is passed, even one the criteria lack, because QMap::value then
    // returns an empty string.
    for (const FinderCode &code : kind.codes)
        m.equals(a + code.field, c.codes.value(code.field));
    QString master = m.text();
    // Audit state 0 adds nothing. State 1 asks for bTrans=1 and any other value asks for bTrans=0,
    // so a stock-out search for bills not yet audited gets " and s.bTrans=0 ".
    if (kind.auditState && c.auditState != 0) {
        const QString field = kind.auditUnqualified ? u"bTrans"_s : a + u"bTrans"_s;
        master += QStringLiteral(" and %1=%2 ").arg(field).arg(c.auditState == 1 ? 1 : 0);
    }
    // Only the first character of the chosen text is used: "2=未完成" becomes a quoted 2 compared
    // with p.iState. A blank choice adds no condition.
    if (kind.purchaseState && !c.purchaseState.trimmed().isEmpty())
        master += QStringLiteral(" and p.iState=%1").arg(plat::sqlQuoted(c.purchaseState.trimmed().left(1)));

    keskar::WhereFragment l;
    // Line conditions name the detail table s1 and the joined goods g, the names the sub-select
    // below gives them.
    if (kind.goodsKind && c.goodsKindEnabled)
        l.startsWith(u"g.GoodsKind"_s, c.goodsKind);
    if (kind.goodsName)
        l.contains(u"g.cname"_s, c.goodsName);
    QString lines = l.text();
    // For example, typed " A1, ,B2" splits into " A1", " " and "B2". The blank part is dropped and
    // the others are trimmed and quoted, giving an in-list of two codes; a single code gives an
    // equality instead, and no code adds nothing.
    if (kind.goodsCodes) {
        QStringList codes;
        for (const QString &s : c.goodsCodes.split(u',', Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty())
                codes << plat::sqlQuoted(s.trimmed());
        if (codes.size() == 1)
            lines += u" and s1.Goodsid="_s + codes.first();
        else if (codes.size() > 1)
            lines += u" and s1.goodsid in ("_s + codes.join(u',') + u')';
    }
    QString sql = kind.select + master;
    // The order-number prefix goes straight into the master conditions, not into the sub-select,
    // and comes after the audit and state conditions.
    if (kind.orderPrefix && !c.orderPrefix.trimmed().isEmpty()) {
        keskar::WhereFragment o;
        o.startsWith(u"s.pBillNo"_s, c.orderPrefix);
        sql += o.text();
    }
    // All line conditions become one membership test: the master's BillNo must belong to a bill in
    // the detail table with at least one matching line. With no line condition the sub-select is
    // left out.
    if (!lines.isEmpty())
        sql += QStringLiteral(" and %1BillNo in (select BillNo from %2 s1 left join Goods g on s1.Goodsid=g.Goodsid where 1=1 %3) ")
                   .arg(a, kind.detailTable, lines);
    // The kind's order clause has to come last, after every condition.
    return sql + kind.order;
}

} // namespace pellure
