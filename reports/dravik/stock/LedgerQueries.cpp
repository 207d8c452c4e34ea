/*
 * Builds the SQL text for the stock ledger and summary windows and decides where a journal row
 * drills to. Receipts and issues share one column list and one join set over GoodsInout, and
 * differ only in column aliases, the direction filter and the extra stock-out joins. The balance
 * and summary statements call server procedures and pass their condition as one quoted text
 * argument. summaryProcSql fills the GoodsInoutSum table, so summaryRowsSql and summaryCategorySql
 * only have rows to read after it has run.
 */
#include "LedgerQueries.h"

#include "common/StockConditions.h"

#include "SqlQuote.h"
#include "WhereFragment.h"

namespace dravik {

namespace {

// Formats a date as yyyy-MM-dd. The procedure calls below put the result between single quotes
// themselves.
QString day(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The journal rows with their goods, warehouse, kind and supplier names.
QString journalFrom()
{
    return QStringLiteral(" from GoodsInout i left join Goods g on g.Goodsid=i.Goodsid"
                          " left join Depart d on d.DepartId=i.Deptid left join Inoutkinds k on k.Inoutid=i.InoutId"
                          " left join Provider p on p.ProvNo=i.ProvNo");
}

// The three arguments rename Qty, Price and Amount, for example inQty/inprice/inAmt on receipts.
// The windows' footers sum fields by these aliases, so a renamed alias must also be renamed there.
QString journalColumns(const QString &qty, const QString &price, const QString &amount)
{
    return QStringLiteral("select i.FDate,i.Goodsid,g.CName GoodsName,g.Specs,g.Pdcaddr,i.Unit,i.Deptid,"
                          "d.CName DeptName,i.InoutId,k.Remark,i.Qty %1,i.Price %2,i.Amount %3,i.pBillNo,i.ProvNo,"
                          "p.ProvCName ProvName")
        .arg(qty, price, amount);
}

} // namespace

// Conditions are added in a fixed order: date, supplier, category, warehouse, kind, goods.
QString ledgerConditions(const LedgerFilter &f)
{
    keskar::WhereFragment w;
    w.dateRange(QStringLiteral("i.FDate"), f.from, f.to)
        .equals(QStringLiteral("i.ProvNo"), f.supplier)
        .contains(QStringLiteral("g.GoodsKind"), f.category);
    // With includeBelow the warehouse code is matched as a prefix of i.Deptid instead of being
    // compared for equality.
    if (f.includeBelow)
        w.startsWith(QStringLiteral("i.Deptid"), f.warehouse);
    else
        w.equals(QStringLiteral("i.Deptid"), f.warehouse);
    // Only text that parses as an integer filters by kind. "29" adds InoutId 29, while empty or
    // non-numeric text adds no kind condition.
    bool isNumber = false;
    const int kind = f.kind.toInt(&isNumber);
    if (isNumber)
        w.number(QStringLiteral("i.InoutId"), kind);
    w.oneOf(QStringLiteral("i.Goodsid"), f.goods);
    return w.text();
}

QString receiptsSql(const LedgerFilter &f)
{
    // k.iDir=1 keeps receipts. Because this test is in the where clause, a row whose InoutId has
    // no Inoutkinds row is dropped even though the join is a left join.
    return journalColumns(QStringLiteral("inQty"), QStringLiteral("inprice"), QStringLiteral("inAmt")) + journalFrom()
           + QStringLiteral(" where k.iDir=1 %1 order by i.FDate,i.Deptid,i.InoutId").arg(ledgerConditions(f));
}

QString issuesSql(const LedgerFilter &f, bool onlyCostDiffers)
{
    // The stock-out is the document of that number *and* kind: numbers are unique per kind only.
    return journalColumns(QStringLiteral("outQty"), QStringLiteral("outprice"), QStringLiteral("outAmt"))
           + QStringLiteral(",o.AccDeptid,a.CName AccDeptName,o.EmpNo,e.EmpcName,i.CostPrice,i.CostAmt outCostAmt")
           + journalFrom()
           + QStringLiteral(" left join StockOut o on o.BillNo=i.pBillNo and o.inoutkind=i.InoutId"
                            " left join Depart a on a.DepartId=o.AccDeptid left join Employees e on e.EmpNo=o.EmpNo"
                            " where k.iDir=-1 %1%2 order by i.FDate,i.Deptid,i.InoutId")
                 .arg(ledgerConditions(f), onlyCostDiffers ? QStringLiteral(" and i.Amount<>i.CostAmt") : QString());
}

QString balanceSql(const LedgerFilter &f, bool hideZero)
{
    keskar::WhereFragment w;
    w.contains(QStringLiteral("m.Kindid"), f.category)
        .equals(QStringLiteral("s.Deptid"), f.warehouse)
        .oneOf(QStringLiteral("s.Goodsid"), f.goods);
    // "1=1 " heads the fragment so that its " and ..." terms still form a valid predicate, even
    // when it has no terms. The aliases m and s are the procedure's own, not this file's.
    return QStringLiteral("exec Proc_QueryStock '%1','%2',%3,%4")
        .arg(day(f.from), day(f.to), plat::sqlQuoted(QStringLiteral("1=1 ") + w.text()))
        .arg(hideZero ? 1 : 0);
}

bool isValueChange(int kind)
{
    // True only for kinds 9 and 24. drillDown tests it before documentWindow, so these rows get
    // their own message.
    return kind == 9 || kind == 24;
}

QString documentWindow(LedgerPage page, int kind)
{
    // The windows of the documents whose audit books each kind. No document of this system
    // books the others (moves, the other receipts and issues of the module the kind numbers
    // come from): a window would show another document than the row's.
    if (page == LedgerPage::Receipts) {
        // The same number means different kinds on the two pages. For example, 29 on Receipts
        // falls to default and returns empty.
        switch (kind) {
        case 2: return QStringLiteral("Pellure.bpl;TFmStockCheck");
        case 4: return QStringLiteral("Pellure.bpl;TFmStockIn");
        case 8: return QStringLiteral("Pellure.bpl;TFmStockBack");
        default: return QString();
        }
    }
    switch (kind) {
    case 21: return QStringLiteral("Pellure.bpl;TFmStockCheck");
    case 29: return QStringLiteral("Pellure.bpl;TFmStockOut");
    case 32: return QStringLiteral("Pellure.bpl;TFmStockRtn");
    default: return QString();
    }
}

QString summaryProcSql(const SummaryFilter &f)
{
    keskar::WhereFragment w;
    w.oneOf(QStringLiteral("m.Goodsid"), f.goods);
    if (f.includeBelow)
        w.startsWith(QStringLiteral("m.Deptid"), f.warehouse);
    else
        w.equals(QStringLiteral("m.Deptid"), f.warehouse);
    // Unlike balanceSql, the summary honours includeBelow for the warehouse.
    return QStringLiteral("exec Proc_GoodsInoutSum '%1','%2',%3")
        .arg(day(f.from), day(f.to), plat::sqlQuoted(QStringLiteral("1=1 ") + w.text()));
}

QString summaryRowsSql()
{
    // Reads the GoodsInoutSum work table filled by the last Proc_GoodsInoutSum call, sorted by
    // goods and then unit.
    return QStringLiteral("select s.Goodsid,s.Unit,g.CName GoodsName,g.Specs,g.Pdcaddr,s.QcQty,s.QcAmount,s.InQty,"
                          "s.InAmount,s.OutQty,s.OutAmount,s.QmQty,s.QmAmount,s.Price from GoodsInoutSum s"
                          " left join Goods g on g.Goodsid=s.Goodsid order by s.Goodsid,s.Unit");
}

QString summaryCategorySql(int level)
{
    // categoryJoin supplies the join that defines k at the given level. Rows without a category
    // name are grouped together under an empty name.
    return QStringLiteral("select isnull(k.KindName,'') kindName,sum(s.QcQty) QcQty,sum(s.QcAmount) QcAmount,"
                          "sum(s.InQty) inQty,sum(s.InAmount) inAmount,sum(s.OutQty) outQty,sum(s.OutAmount) outAmount,"
                          "sum(s.QmQty) QmQty,sum(s.QmAmount) QmAmount from GoodsInoutSum s"
                          " left join Goods g on g.Goodsid=s.Goodsid%1 group by isnull(k.KindName,'') order by 1")
        .arg(categoryJoin(QStringLiteral("g.GoodsKind"), level));
}

} // namespace dravik
