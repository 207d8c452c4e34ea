/*
 * Builds the SQL text of the stock document statistics from a DocumentFilter. It covers supplier
 * pages over stock-ins and returns to suppliers, and draw pages over issues and returns from
 * departments. It also covers stock-in and stock-out groupings and supply totals by supplier or
 * warehouse. Private helpers add the shared conditions to a WhereFragment, join a document head s1
 * to its lines s2 and goods g, and build signed line sets. The public statements group those sets
 * and join names to them.
 */
#include "DocumentQueries.h"

#include "common/StockConditions.h"

#include "WhereFragment.h"

namespace dravik {

namespace {

void period(keskar::WhereFragment &w, const DocumentFilter &f, const QString &field)
{
    if (f.usePeriod)
        w.dateRange(field, f.from, f.to);
}

// With includeBelow the department code is matched by its start; honourInclude false forces an
// exact match, which the draw lines use.
void dept(keskar::WhereFragment &w, const DocumentFilter &f, const QString &field, bool honourInclude = true)
{
    if (honourInclude && f.includeBelow)
        w.startsWith(field, f.dept);
    else
        w.equals(field, f.dept);
}

void kind(keskar::WhereFragment &w, const DocumentFilter &f, const QString &field)
{
    // A kind that does not parse as an integer, such as an empty one, adds no condition.
    bool isNumber = false;
    const int n = f.kind.toInt(&isNumber);
    if (isNumber)
        w.number(field, n);
}

// Audited documents of the supplier statistics (stock-in or return to supplier).
QString supplierConditions(const DocumentFilter &f)
{
    keskar::WhereFragment w;
    w.number(QStringLiteral("s1.bTrans"), 1);
    period(w, f, QStringLiteral("s1.Fdate"));
    w.equals(QStringLiteral("s1.ProvNo"), f.supplier).startsWith(QStringLiteral("g.GoodsKind"), f.category);
    w.oneOf(QStringLiteral("s2.Goodsid"), f.goods);
    return w.text();
}

QString linesOf(const QString &master)
{
    // The master name gives both tables: StockIn yields StockIn s1 joined to StockInDtl s2 on
    // BillNo. Goods is left-joined as g, so a line without a goods row is kept.
    return QStringLiteral(" from %1 s1 join %1Dtl s2 on s2.BillNo=s1.BillNo left join Goods g on g.Goodsid=s2.Goodsid")
        .arg(master);
}

QString returnSign()
{
    // Supplies k.iDir, the factor the supplier summary applies to return lines.
    return QStringLiteral(" left join Inoutkinds k on k.Inoutid=s1.inoutkind");
}

} // namespace

QString supplierSummarySql(const DocumentFilter &f)
{
    const QString c = supplierConditions(f);
    // Both halves take the same conditions c. Stock-in lines count as they are, and return lines
    // are multiplied by their kind's iDir before the per-supplier sums.
    return QStringLiteral("select x.ProvNo,p.ProvCName ProvName,sum(x.Qty) Qty,sum(x.Amount) Amount from ("
                          "select s1.ProvNo,isnull(s2.Qty,0) Qty,isnull(s2.Amount,0) Amount%1 where 1=1 %3"
                          " union all select s1.ProvNo,isnull(s2.Qty,0)*k.iDir,isnull(s2.Amount,0)*k.iDir%2 where 1=1 %3"
                          ") x left join provider p on p.ProvNo=x.ProvNo group by x.ProvNo,p.ProvCName order by x.ProvNo")
        .arg(linesOf(QStringLiteral("StockIn")), linesOf(QStringLiteral("StockReturn")) + returnSign(), c);
}

QString supplierDetailSql(const DocumentFilter &f)
{
    const QString c = supplierConditions(f);
    // The %1 before Qty and Amount is the sign: it is empty for stock-ins and "-" for returns, so
    // "%1s2.Qty" becomes "-s2.Qty Qty" in the return half.
    const QString columns = QStringLiteral(
        "s1.BillNo,s1.Fdate,s2.Goodsid,g.CName GoodsName,s2.Unit,%1s2.Qty Qty,g.Pdcaddr,g.Specs,s2.Price,%1s2.Amount Amount,"
        "s2.Remark,s1.ProvNo,p.ProvCName ProvcName");
    const QString provider = QStringLiteral(" left join provider p on p.ProvNo=s1.ProvNo");
    // part orders stock-ins (inoutid '4') ahead of returns ('32'), then by day and bill.
    return QStringLiteral("select inoutid,BillNo,Fdate,Goodsid,GoodsName,Unit,Qty,Pdcaddr,Specs,Price,Amount,Remark,ProvNo,"
                          "ProvcName from (select 0 part,'4' inoutid,%1%2 where 1=1 %5 union all "
                          "select 1,'32',%3%4 where 1=1 %5) x order by part,Fdate,BillNo")
        .arg(columns.arg(QString()), linesOf(QStringLiteral("StockIn")) + provider, columns.arg(QStringLiteral("-")),
             linesOf(QStringLiteral("StockReturn")) + provider, c);
}

QString supplierCategorySql(const DocumentFilter &f, int level)
{
    const QString c = supplierConditions(f);
    const QString join = categoryJoin(QStringLiteral("g.GoodsKind"), level);
    // Returns are negated in their own grouped rows rather than netted, so one supplier and
    // category can show two rows. Ordering by part puts the return row second. A goods item with
    // no category row gets an empty kindName.
    return QStringLiteral(
               "select provNo,ProvName,kindName,Qty,Amount from ("
               "select 0 part,s1.ProvNo provNo,p.ProvCName ProvName,isnull(k.KindName,'') kindName,sum(isnull(s2.Qty,0)) Qty,"
               "sum(isnull(s2.Amount,0)) Amount%1 left join provider p on p.ProvNo=s1.ProvNo%3 where 1=1 %4"
               " group by s1.ProvNo,p.ProvCName,isnull(k.KindName,'') union all "
               "select 1,s1.ProvNo,p.ProvCName,isnull(k.KindName,''),-sum(isnull(s2.Qty,0)),-sum(isnull(s2.Amount,0))%2"
               " left join provider p on p.ProvNo=s1.ProvNo%3 where 1=1 %4 group by s1.ProvNo,p.ProvCName,isnull(k.KindName,'')"
               ") x order by provNo,kindName,part")
        .arg(linesOf(QStringLiteral("StockIn")), linesOf(QStringLiteral("StockReturn")), join, c);
}

namespace {

// Issues of kind 29 and returns from departments as signed lines with their day,
// department, person, goods and category at `level` (0: none).
QString drawLines(const DocumentFilter &f, int level)
{
    // Issues take kind 29 and test the accepting department AccDeptid and the person EmpNo.
    // Returns test backdeptid and accepter. Both match the department exactly.
    keskar::WhereFragment issue;
    issue.number(QStringLiteral("s1.bTrans"), 1).number(QStringLiteral("s1.inoutkind"), 29);
    period(issue, f, QStringLiteral("s1.FDate"));
    dept(issue, f, QStringLiteral("s1.AccDeptid"), false);
    issue.equals(QStringLiteral("s1.EmpNo"), f.person).oneOf(QStringLiteral("s2.Goodsid"), f.goods);
    keskar::WhereFragment back;
    back.number(QStringLiteral("s1.bTrans"), 1);
    period(back, f, QStringLiteral("s1.Fdate"));
    dept(back, f, QStringLiteral("s1.backdeptid"), false);
    back.equals(QStringLiteral("s1.accepter"), f.person).oneOf(QStringLiteral("s2.Goodsid"), f.goods);
    // Without a level no category join is made, and every kindName is the empty text.
    const QString category = level > 0 ? categoryJoin(QStringLiteral("g.GoodsKind"), level) : QString();
    const QString kindName = level > 0 ? QStringLiteral("isnull(k.KindName,'')") : QStringLiteral("''");
    // The placeholders are part, department column, person column, sign and kindName. The day is
    // cut to yyyy-mm-dd text, so lines group per day; returns take part 1 and a "-" sign.
    const QString columns = QStringLiteral("%1 part,convert(varchar(10),s1.FDate,120) FDate,s1.%2 Deptid,s1.%3 EmpNo,"
                                           "s2.Goodsid,s2.Unit,%4isnull(s2.Qty,0) Qty,%4isnull(s2.Amount,0) Amount,%5 kindName");
    // The category join %3 is shared by both halves; each half reads its own StockOut or StockBack
    // tables.
    return QStringLiteral("select %1%2%3 where 1=1 %4 union all select %5%6%3 where 1=1 %7")
        .arg(columns.arg(QStringLiteral("0"), QStringLiteral("AccDeptid"), QStringLiteral("EmpNo"), QString(), kindName),
             linesOf(QStringLiteral("StockOut")), category, issue.text(),
             columns.arg(QStringLiteral("1"), QStringLiteral("backdeptid"), QStringLiteral("accepter"), QStringLiteral("-"),
                         kindName),
             linesOf(QStringLiteral("StockBack")), back.text());
}

QString namesOfDraw()
{
    return QStringLiteral(" left join Depart d on d.DepartId=x.Deptid left join Employees e on e.EmpNo=x.EmpNo"
                          " left join Goods g on g.Goodsid=x.Goodsid");
}

} // namespace

QString drawDetailSql(const DocumentFilter &f)
{
    // Grouping also by part keeps a day's issues and returns of the same goods as separate rows,
    // with issues first within a department.
    return QStringLiteral("select x.FDate,x.Deptid,d.CName DeptName,x.EmpNo,e.EmpcName,x.Goodsid,g.CName GoodsName,x.Unit,"
                          "sum(x.Qty) Qty,sum(x.Amount) Amount from (%1) x%2 group by x.part,x.FDate,x.Deptid,d.CName,"
                          "x.EmpNo,e.EmpcName,x.Goodsid,g.CName,x.Unit order by x.Deptid,x.part,x.FDate,x.Goodsid")
        .arg(drawLines(f, 0), namesOfDraw());
}

QString drawSummarySql(const DocumentFilter &f)
{
    // With part left out of the grouping, returns net against issues per department and person.
    return QStringLiteral("select x.Deptid deptid,d.CName deptname,x.EmpNo empno,e.EmpcName empcname,sum(x.Qty) qty,"
                          "sum(x.Amount) amount from (%1) x%2 group by x.Deptid,d.CName,x.EmpNo,e.EmpcName"
                          " order by x.Deptid,x.EmpNo")
        .arg(drawLines(f, 0), namesOfDraw());
}

QString drawCategorySql(const DocumentFilter &f, int level)
{
    return QStringLiteral("select x.Deptid deptid,d.CName deptname,x.kindName,sum(x.Qty) qty,sum(x.Amount) amount"
                          " from (%1) x left join Depart d on d.DepartId=x.Deptid group by x.Deptid,d.CName,x.kindName"
                          " order by x.Deptid,x.kindName")
        .arg(drawLines(f, level));
}

namespace {

QString stockinConditions(const DocumentFilter &f)
{
    keskar::WhereFragment w;
    w.number(QStringLiteral("s1.bTrans"), 1);
    period(w, f, QStringLiteral("s1.FDate"));
    w.equals(QStringLiteral("s1.ProvNo"), f.supplier);
    // Here the department honours includeBelow, unlike in the draw lines, and the kind is tested
    // against InoutId.
    dept(w, f, QStringLiteral("s1.Deptid"));
    kind(w, f, QStringLiteral("s1.InoutId"));
    w.oneOf(QStringLiteral("s2.Goodsid"), f.goods);
    return w.text();
}

// The stock-out rows summed: the document lines, or the journal rows the issue wrote
// (same number and kind) with the cost they took.
QString stockoutRows(const DocumentFilter &f, bool atCost, int level)
{
    keskar::WhereFragment w;
    w.number(QStringLiteral("s1.bTrans"), 1);
    period(w, f, QStringLiteral("s1.FDate"));
    kind(w, f, QStringLiteral("s1.inoutkind"));
    dept(w, f, QStringLiteral("s1.Deptid"));
    w.oneOf(QStringLiteral("s2.Goodsid"), f.goods);
    // At cost, the rows come from GoodsInout, matched to the issue by pBillNo and InoutId, and
    // Amount takes their CostAmt. Both sources keep goods as g, which GoodsName and the category
    // join read.
    const QString from = atCost ? QStringLiteral(" from StockOut s1 join GoodsInout s2 on s2.pBillNo=s1.BillNo"
                                                 " and s2.InoutId=s1.inoutkind left join Goods g on g.Goodsid=s2.Goodsid")
                                : linesOf(QStringLiteral("StockOut"));
    const QString category = level > 0 ? categoryJoin(QStringLiteral("g.GoodsKind"), level) : QString();
    return QStringLiteral("select s1.Deptid,s1.inoutkind,s1.EmpNo,s1.AccDeptid,s2.Goodsid,g.CName GoodsName,s2.Unit,"
                          "isnull(s2.Qty,0) Qty,isnull(s2.%1,0) Amount,%2 kindName%3%4 where 1=1 %5")
        .arg(atCost ? QStringLiteral("CostAmt") : QStringLiteral("Amount"),
             level > 0 ? QStringLiteral("isnull(k.KindName,'')") : QStringLiteral("''"), from, category, w.text());
}

} // namespace

QString stockinGroupsSql(const DocumentFilter &f)
{
    // iCount counts the lines in each group, and the document kind shows as its Inoutkinds Remark.
    return QStringLiteral("select s1.ProvNo,p.ProvCName ProvName,k.Remark inoutkind,s1.Deptid,d.CName DeptName,s2.Goodsid,"
                          "g.CName GoodsName,s2.Unit,sum(isnull(s2.Qty,0)) Qty,sum(isnull(s2.Amount,0)) Amount,count(*) iCount"
                          "%1 left join provider p on p.ProvNo=s1.ProvNo left join Inoutkinds k on k.Inoutid=s1.InoutId"
                          " left join Depart d on d.DepartId=s1.Deptid where 1=1 %2 group by s1.ProvNo,p.ProvCName,k.Remark,"
                          "s1.Deptid,d.CName,s2.Goodsid,g.CName,s2.Unit order by s1.ProvNo,s1.Deptid,s2.Goodsid")
        .arg(linesOf(QStringLiteral("StockIn")), stockinConditions(f));
}

QString stockinCategorySql(const DocumentFilter &f, int level)
{
    // "order by s1.ProvNo,3" sorts within a supplier by the third column, kindName.
    return QStringLiteral("select s1.ProvNo,p.ProvCName ProvName,isnull(k.KindName,'') kindName,sum(isnull(s2.Qty,0)) Qty,"
                          "sum(isnull(s2.Amount,0)) Amount%1 left join provider p on p.ProvNo=s1.ProvNo%2 where 1=1 %3"
                          " group by s1.ProvNo,p.ProvCName,isnull(k.KindName,'') order by s1.ProvNo,3")
        .arg(linesOf(QStringLiteral("StockIn")), categoryJoin(QStringLiteral("g.GoodsKind"), level), stockinConditions(f));
}

QString stockoutGroupsSql(const DocumentFilter &f, bool atCost)
{
    // Depart is joined twice: d names the issuing department x.Deptid, and a names the accepting
    // one x.AccDeptid.
    return QStringLiteral("select x.Deptid,d.CName DeptName,k.Remark inoutkind,x.EmpNo empno,e.EmpcName empcName,"
                          "a.CName AccDeptName,x.Goodsid,x.GoodsName,x.Unit,sum(x.Qty) Qty,sum(x.Amount) Amount,count(*) iCount"
                          " from (%1) x left join Depart d on d.DepartId=x.Deptid left join Inoutkinds k on k.Inoutid=x.inoutkind"
                          " left join Employees e on e.EmpNo=x.EmpNo left join Depart a on a.DepartId=x.AccDeptid"
                          " group by x.Deptid,d.CName,k.Remark,x.EmpNo,e.EmpcName,a.CName,x.Goodsid,x.GoodsName,x.Unit"
                          " order by x.Deptid,x.Goodsid")
        .arg(stockoutRows(f, atCost, 0));
}

QString stockoutCategorySql(const DocumentFilter &f, int level, bool atCost)
{
    return QStringLiteral("select x.Deptid,d.CName DeptName,x.kindName,sum(x.Qty) Qty,sum(x.Amount) Amount from (%1) x"
                          " left join Depart d on d.DepartId=x.Deptid group by x.Deptid,d.CName,x.kindName"
                          " order by x.Deptid,x.kindName")
        .arg(stockoutRows(f, atCost, level));
}

QString supplyAmountsSql(const DocumentFilter &f, bool byWarehouse)
{
    keskar::WhereFragment w;
    w.number(QStringLiteral("s1.bTrans"), 1);
    period(w, f, QStringLiteral("s1.Fdate"));
    dept(w, f, QStringLiteral("s1.Deptid"));
    w.equals(QStringLiteral("s1.ProvNo"), f.supplier);
    // One flag picks the key, temp table, name join and column names, so both groupings return the
    // same layout.
    const QString key = byWarehouse ? QStringLiteral("s1.Deptid") : QStringLiteral("s1.ProvNo");
    const QString table = byWarehouse ? QStringLiteral("#SupplyByDept") : QStringLiteral("#SupplyByProv");
    const QString names = byWarehouse ? QStringLiteral("left join Depart n on n.DepartId=x.code")
                                      : QStringLiteral("left join provider n on n.ProvNo=x.code");
    const QString name = byWarehouse ? QStringLiteral("n.CName") : QStringLiteral("n.ProvCName");
    const QString codeCol = byWarehouse ? QStringLiteral("deptid") : QStringLiteral("provNo");
    const QString nameCol = byWarehouse ? QStringLiteral("deptname") : QStringLiteral("provName");
    // The temp table is dropped first so select into can recreate it on the same connection. Flag
    // 1 rows sum the heads' GoodsQty and GoodsAmt of stock-ins per code, and flag 3 rows sum
    // returns. c adds parts a and b, and e subtracts d; isnull counts a missing part as zero.
    // Example: stock-in 100 with returns 30 gives eAmt 100+0-30=70.
    return QStringLiteral(
               "if object_id('tempdb..%1') is not null drop table %1\n"
               "select 1 flag,%2 code,sum(isnull(s1.GoodsQty,0)) qty,sum(isnull(s1.GoodsAmt,0)) amt into %1 from StockIn s1"
               " where 1=1 %3 group by %2\n"
               "insert into %1(flag,code,qty,amt) select 3,%2,sum(isnull(s1.GoodsQty,0)),sum(isnull(s1.GoodsAmt,0))"
               " from StockReturn s1 where 1=1 %3 group by %2\n"
               "select row_number() over (order by x.code) id,x.code %4,%5 %6,a.qty aQty,a.amt aAmt,"
               "b.qty bQty,b.amt bAmt,isnull(a.qty,0)+isnull(b.qty,0) cQty,isnull(a.amt,0)+isnull(b.amt,0) cAmt,"
               "d.qty dQty,d.amt dAmt,isnull(a.qty,0)+isnull(b.qty,0)-isnull(d.qty,0) eQty,"
               "isnull(a.amt,0)+isnull(b.amt,0)-isnull(d.amt,0) eAmt"
               " from (select distinct code from %1) x left join %1 a on a.flag=1 and a.code=x.code"
               " left join %1 b on b.flag=2 and b.code=x.code left join %1 d on d.flag=3 and d.code=x.code %7"
               " order by x.code")
        .arg(table, key, w.text(), codeCol, name, nameCol, names);
}

} // namespace dravik
