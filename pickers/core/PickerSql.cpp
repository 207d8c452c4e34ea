/*
 * Builds the picker windows' SQL text: selects for goods, departments, kinds, contracts, cars,
 * customers, income and expense types, employees, providers, purchases, the stock ledger and the
 * formula editor. Filters are appended as " and ..." pieces after a where clause that already
 * holds a first condition. Each piece starts from trimmed text, and blank text adds nothing, so an
 * empty conditions struct gives the unfiltered query. Typed values go in through plat::sqlQuoted
 * or plat::likePattern. LedgerBalance sums ledger rows into inbound and outbound totals for a
 * status text.
 */
#include "PickerSql.h"

#include "platform/core/SqlLike.h"

#include <QStringList>
#include <QVariant>

namespace ormalt {

QString quoted(const QString &text)
{
    return plat::sqlQuoted(text);
}

QString likeCondition(const QString &column, const QString &text, Match how)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // E.g. column "g.Specs" and text " M8 " give " and g.Specs like " followed by likePattern of
    // "M8" with the requested match.
    return QStringLiteral(" and ") + column + QStringLiteral(" like ") + plat::likePattern(t, how);
}

QString equalCondition(const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    return QStringLiteral(" and ") + column + QLatin1Char('=') + quoted(t);
}

// ---- goods -----------------------------------------------------------------------------------

QString goodsConditions(const GoodsConditions &c)
{
    QString s;
    s += equalCondition(QStringLiteral("g.Goodsid"), c.goodsId);
    s += likeCondition(QStringLiteral("g.cName"), c.name);
    // The kind is matched as an ending rather than with the default match used by the other like
    // conditions.
    s += likeCondition(QStringLiteral("g.GoodsKind"), c.kind, Match::EndsWith);
    s += likeCondition(QStringLiteral("g.Pym"), c.pym);
    // The two barcode pieces are joined by and, so a barcode filter needs both barcode columns to
    // match.
    s += likeCondition(QStringLiteral("g.BarCode1"), c.barcode) + likeCondition(QStringLiteral("g.BarCode2"), c.barcode);
    s += likeCondition(QStringLiteral("g.Specs"), c.specs);
    s += likeCondition(QStringLiteral("g.PdcAddr"), c.place);
    s += likeCondition(QStringLiteral("g.MakeName"), c.brand);
    const QString d = c.deptId.trimmed();
    if (!d.isEmpty())
        s += QStringLiteral(" and (g.Deptid=") + quoted(d) + QStringLiteral(" or g.Deptid is null or g.Deptid='')");
    return s;
}

QString goodsSql(const GoodsConditions &c)
{
    return QStringLiteral(
               "select G.Goodsid,G.GoodsKind,M.kindName,G.CName,G.EName,G.Deptid,G.Pym,G.BarCode1,G.Barcode2,G.Specs,"
               "G.Pdcaddr,G.Unit,G.MaxPchPrice,G.MinSalePrice,  G.Price,G.Price1,G.Price2,G.Price3,G.MaxStock,G.MinStock,"
               "G.bPasuePur,G.MakeName,G.Remark,G.bUse,  G.CreateTime,G.Creater,G.period1,G.period2,G.period3 from Goods G "
               "left join Mainkinds M on G.Goodskind=M.Kindid where g.bUse=1")
           + goodsConditions(c);
}

QString goodsStockSql(const QString &goodsId)
{
    return QStringLiteral("select g.FDate,d.cName DeptName,g.Goodsid,G1.cName GoodsName,g.Unit  ,g.Price,g.Qty,g.Amount,"
                          "G1.period1,G1.period2,G1.period3 from GoodsStock g  join Goods g1 on g.Goodsid=g1.Goodsid  "
                          "left join Depart d on g.Deptid=d.DepartId  where g.Goodsid=%1 order by g.Deptid,g.FDate ")
        .arg(quoted(goodsId));
}

QString goodsPriceSql(const QString &goodsId)
{
    return QStringLiteral("select Price,Price1 from Goods where goodsid=%1").arg(quoted(goodsId));
}

QString goodsImageSql(const QString &goodsId)
{
    return QStringLiteral("select img from goods where goodsid=%1").arg(quoted(goodsId));
}

QString kindFilter(const QString &kindCode)
{
    // A local filter: the code comes from the tree, quoted all the same.
    return QStringLiteral("GoodsKind like ") + quoted(kindCode + QLatin1Char('%'));
}

// ---- departments / kinds -------------------------------------------------------------------------

QString departSql(bool stockOnly)
{
    // stockOnly adds bStock=1; ordering by code length and then by code lists parents before their
    // children.
    return stockOnly ? QStringLiteral("Select * from Depart where bSys=0 and bStock=1 order by len(Departid),Departid ")
                     : QStringLiteral("Select * from Depart where bSys=0 order by len(Departid),Departid ");
}

QString kindSql()
{
    return QStringLiteral(" select * from Mainkinds where bUse=1 order by len(Kindid),Kindid ");
}

// ---- business records ------------------------------------------------------------------------------

QString contractSql(const ContractConditions &c)
{
    QString s;
    s += likeCondition(QStringLiteral("billno"), c.billNo);
    s += likeCondition(QStringLiteral("custname"), c.custName);
    s += likeCondition(QStringLiteral("prjName"), c.prjName);
    s += likeCondition(QStringLiteral("prjAddr"), c.prjAddr);
    s += likeCondition(QStringLiteral("linkman"), c.linkMan);
    s += likeCondition(QStringLiteral("linktel"), c.linkTel);
    s += likeCondition(QStringLiteral("linkaddr"), c.linkAddr);
    // %1 may be empty; "where 1=1" lets every piece begin with " and".
    return QStringLiteral("select billno,Fdate,custno,custname,prjname,prjAddr,Fdate1,Fdate2,remark from contract where 1=1 %1 order by billno ")
        .arg(s);
}

QString carSql()
{
    return QStringLiteral("select carid,carno,pumps,carcard,carcert,remark,op1,op2,op3,op4,op5 from car order by carno");
}

QString carTypeSql()
{
    return QStringLiteral("select * from carType order by ctname");
}

QString customerSql(const CustomerConditions &c)
{
    const QString s = likeCondition(QStringLiteral("custno"), c.custNo) + likeCondition(QStringLiteral("custname"), c.custName)
                      + likeCondition(QStringLiteral("telno"), c.telNo);
    return QStringLiteral("select * from customer where 1=1 %1 order by custno ").arg(s);
}

QString iandeSql(int iType)
{
    // 2 takes both kinds; any other number filters iType on that value, and iandeCaption gives the
    // combined caption to everything but 0 and 1.
    if (iType == 2)
        return QStringLiteral("select Itemno,TypeName,Remark,iType from iandeType order by itemno ");
    return QStringLiteral("select Itemno,TypeName,Remark,iType from iandeType where iType=%1 order by itemno ").arg(iType);
}

QString iandeCaption(int iType)
{
    switch (iType) {
    case 0: return QStringLiteral("选择收入类别...");
    case 1: return QStringLiteral("选择支出类别...");
    default: return QStringLiteral("选择收入/支出类别...");
    }
}

QString employeeConditions(const EmployeeConditions &c)
{
    QString s;
    const QString n = c.name.trimmed();
    if (!n.isEmpty()) {
        // One pattern serves both the Chinese and English name, wrapped in parentheses so the or
        // does not break the chain of and conditions.
        const QString p = plat::likePattern(n);
        s += QStringLiteral(" and (e.EmpcName like ") + p + QStringLiteral(" or e.EmpeName like ") + p + QLatin1Char(')');
    }
    s += likeCondition(QStringLiteral("e.zwzw"), c.duty);
    s += likeCondition(QStringLiteral("e.ygxz"), c.kind);
    s += likeCondition(QStringLiteral("e.zj"), c.rank);
    s += equalCondition(QStringLiteral("e.empNo"), c.empNo);
    s += equalCondition(QStringLiteral("e.sfzh"), c.idCardNo);
    s += equalCondition(QStringLiteral("e.rylb"), c.status);
    return s;
}

QString employeeDeptCondition(const QString &deptId, bool exact, bool root)
{
    // root wins over everything and adds a condition that is always true; otherwise an empty id
    // adds nothing, exact compares the id, and the starts-with pattern includes the
    // sub-departments.
    if (root)
        return QStringLiteral(" and 1=1");
    if (deptId.isEmpty())
        return {};
    if (exact)
        return QStringLiteral(" and e.deptid=") + quoted(deptId);
    return likeCondition(QStringLiteral("e.deptid"), deptId, Match::StartsWith);
}

QString employeeSql(const QString &conditions)
{
    return QStringLiteral("select d.cName deptname,e.empid,e.empno,e.empcname,e.xb,e.zj,e.zwzw,e.sfzh,e.jg,e.hyzk,e.whcd,"
                          "e.byxx,e.lxdh,e.yhzh,e.rylb from employees e left join depart d on e.deptid=d.departid  where 1=1 %1  "
                          "order by e.empid,e.empno,d.cname ")
        .arg(conditions);
}

QString providerSql()
{
    return QStringLiteral("select ProvNo,ProvcName from Provider order by ProvNo ");
}

static QString isoDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString purchaseSql(const PurchaseConditions &c)
{
    QString s;
    if (c.useDates)
        s += QStringLiteral(" and p.CreateTime>='") + isoDate(c.from) + QStringLiteral("' and p.CreateTime<'")
             + isoDate(c.to.addDays(1)) + QLatin1Char('\'');
    if (!c.provNo.isEmpty())
        s += QStringLiteral(" and p.ProvNo=") + quoted(c.provNo);
    return QStringLiteral(
               "  select p.BillNo,p.ProvNo,p1.ProvcName ProvName,p.EmpNo,e.EmpcName,p.Fdate,p.Deptid,d.cName DeptName,p.bTrans,"
               "p.iState,p.GoodsQty,p.GoodsAmt,p.PurQty,p.purAmt,  p.iPayState,p.Remark,p.Creater,p.CreateTime,p.Transfer from "
               "PurChase p  left join Employees e on p.EmpNo=e.EmpNo  left join Depart    d on p.Deptid=d.Departid  left join "
               "Provider p1 on p.ProvNo=p1.ProvNo  where p.bTrans=%1 and iPayState in (0,2) and iState in (0,2) %2 order by "
               "p.CreateTime desc ")
        .arg(c.audited ? 1 : 0)
        .arg(s);
}

QString purchaseLinesSql(const QString &billNo)
{
    return QStringLiteral("select p.BillNO,p.ItemNo,p.Goodsid,g.cName GoodsName,g.Specs,g.pdcaddr,p.unit,p.Qty,p.Price,"
                          "p.Amount,p.Remark from purchaseDtl p  left join Goods g on p.Goodsid=g.Goodsid where BillNo=%1")
        .arg(quoted(billNo));
}

// ---- ledger -------------------------------------------------------------------------------------------

QString ledgerConditions(const LedgerConditions &c)
{
    QString s;
    if (c.useDates)
        s += QStringLiteral(" and G.Fdate>='") + isoDate(c.from) + QStringLiteral("' and G.Fdate<'") + isoDate(c.to.addDays(1))
             + QLatin1Char('\'');
    // Unlike the department, the goods condition is always added, whatever c.goodsId holds.
    s += QStringLiteral(" and G.Goodsid=") + quoted(c.goodsId);
    // By the kind's direction, as the balance counts it (a return from a department is inbound).
    if (c.direction == Direction::In)
        s += QStringLiteral(" and i.iDir>0 ");
    else if (c.direction == Direction::Out)
        s += QStringLiteral(" and (i.iDir is null or i.iDir<=0) ");
    if (!c.deptId.isEmpty())
        s += QStringLiteral(" and g.Deptid=") + quoted(c.deptId);
    return s;
}

QString ledgerSql(const LedgerConditions &c)
{
    return QStringLiteral(
               "select g.Fdate,g.Goodsid,g1.cName goodsName,g1.specs,g.unit,g.deptid,d.cName deptName,  g.inoutid,i.iDir,"
               "i.Remark inoutkindName,g.Qty hQty,g.price hPrice,g.costAmt hAmount,g.pBillNo,g.provNo,p.provcName from  "
               "Goodsinout g  left join Goods g1  on g1.Goodsid=g.goodsid  left join Depart d on g.Deptid=d.departid  left "
               "join inoutkinds i on g.inoutid=i.inoutid  left join provider   p on g.provNo=p.ProvNo  where 1=1 %1 order by "
               "g.Fdate")
        .arg(ledgerConditions(c));
}

void LedgerBalance::add(const QVariant &iDir, double qty, double amount)
{
    bool ok = false;
    // A null iDir, an unreadable one, or one of zero or below counts as outbound, the same split
    // the Out filter uses; e.g. iDir 1 with qty 5 adds one inbound row and 5 to inQty.
    const double d = iDir.isNull() ? 0 : iDir.toDouble(&ok);
    if (ok && d > 0) {
        ++inRows;
        inQty += qty;
        inAmt += amount;
    } else {
        ++outRows;
        outQty += qty;
        outAmt += amount;
    }
}

QString LedgerBalance::text() const
{
    auto f = [](double v) { return QString::number(v, 'f', 2); };
    // Every quantity and amount is shown with two decimals, and the last line is inbound minus
    // outbound, e.g. 10 in and 4 out give "入库-出库:6.00".
    return QStringLiteral("入库数:%1,金额:%2,[笔数:%3]\r\n出库数:%4,金额:%5,[笔数:%6]\r\n入库-出库:%7,金额%8")
        .arg(f(inQty), f(inAmt), QString::number(inRows), f(outQty), f(outAmt), QString::number(outRows),
             f(inQty - outQty), f(inAmt - outAmt));
}

// ---- formula editor ---------------------------------------------------------------------------------------

QString functionListSql()
{
    return QStringLiteral("select * from sfunction order by id");
}

QString formulaItemSql()
{
    return QStringLiteral("select tablecName,columncName from sysFields where (ItemType='G' or ItemType='R' )  order by itemType");
}

QString formulaNameSql()
{
    // Each name is the table caption and the column caption joined by a dot, with leading blanks
    // trimmed, for the three tables listed.
    return QStringLiteral("select ltrim(tablecName+'.'+columncName) columncName,columneName,tableeName from sysFields "
                          "where tableeName in ('Wage','Employees','AttendMonth')");
}

QString itemFilter(const QString &tableCaption)
{
    // A local filter on the rows of formulaItemSql, keeping the items of one table caption.
    return QStringLiteral("tablecName=") + quoted(tableCaption);
}

} // namespace ormalt
