// Every SQL text the client sends, as its windows build it: each template
// is filled with sample values (a doubled quote and Chinese text in the quoted
// values, names and conditions where the template splices them in) and run
// against the full account-set schema, each in a transaction rolled back after
// it so that the texts do not depend on one another.
#include "procs/Procedures.h"
#include "Schema.h"
#include "sql/SqlEngine.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace zentor;

namespace {

// One client SQL text as the windows hold it, plus how to turn it into runnable SQL and what rows
// it needs. Entries are grouped in kTemplates and run one by one, each inside its own transaction.
struct Template
{
    const char *text;   // as quoted
    // When this is set, fill returns it verbatim and text is used only by the check that exec
    // templates containing a % have a realistic fill. So a filled text must stand on its own as
    // the full statement the window would send.
    const char *filled; // nullptr: quoted %s -> a''b中, %d -> 1, %f -> 1.5
    // Executed as one text before the template's SQL and rolled back with it, so rows created here
    // never reach the next entry.
    const char *setup = nullptr; // run first in the same transaction (rows a procedure works on)
};

// Procedures the client calls that are not written yet. A template calling one is skipped;
// once it is registered it must leave this list and its templates need a realistic fill.
const QList<const char *> kPendingProcedures;

// Rows the stock procedures work on: the company settings, a receipt of goods 000001 into
// warehouse 002001 and the documents that take from it.
#define STOCK_SETTINGS "insert into sysSetting(CodeNo,pointlen,PriceMode,StartDate,ChkOutDay) values('0001',2,0,'2024-02-01',0) "
// Inserts one receipt header and one detail line for goods 000001 into warehouse 002001, in the
// client's own dialect: insert without into, and the two statements separated only by a space. The
// detail keeps Amount equal to Qty times Price (20 × 150 = 3000). The trailing space matters,
// because these macros are joined by literal concatenation, and without it the next statement
// would run into the closing parenthesis.
#define STOCK_IN \
    "insert StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,bTrans) values('RK2402001','2024-02-03 09:30',4,'002001','P001',0)" \
    " insert StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('RK2402001',1,'000001','根',20,150,3000) "
// Appends the audit call to the raw receipt, so that templates working on stock the receipt
// brought in start from an audited bill rather than a draft.
#define STOCK_IN_AUDITED STOCK_IN "Exec Proc_AuditInStockBill 'RK2402001','admin' "
// An issue of 4 units of the same goods at 150 from warehouse 002001 to 003001, with Amount 600 =
// 4 × 150. The out-bill templates place STOCK_IN_AUDITED before it, so the warehouse has the 20
// received units to take from.
#define STOCK_OUT \
    "insert StockOut(BillNo,FDate,Deptid,AccDeptid,inoutkind,bTrans) values('CK2402001','2024-02-05','002001','003001',29,0)" \
    " insert StockOutDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('CK2402001',1,'000001','根',4,150,600) "
// A return of 1 unit at 150 to provider P001, from the same warehouse the receipt filled (Amount
// 150 = 1 × 150).
#define STOCK_RETURN \
    "insert StockReturn(BillNo,Fdate,Deptid,inoutkind,ProvNo,bTrans) values('TH2402001','2024-02-06','002001',32,'P001',0)" \
    " insert StockReturnDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TH2402001',1,'000001','根',1,150,150) "
// A transfer-back bill of 2 units at 150 between warehouse 002001 and 003001, with Amount 300 = 2
// × 150. Unlike the other documents, its templates use it without an audited receipt before it.
#define STOCK_BACK \
    "insert StockBack(BillNo,Fdate,Deptid,backdeptid,inoutid,bTrans) values('TR2402001','2024-02-07','002001','003001',8,0)" \
    " insert StockBackDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('TR2402001',1,'000001','根',2,150,300) "
// A stock count with book quantity 20 and counted quantity 18, giving LoQty -2 and loAmt -300 (-2
// × 150). Its detail is an insert…select that takes stkno from GoodsStock rows of warehouse
// 002001, so it inserts one line per such row and nothing when there are none. That is why the
// count's template puts STOCK_IN_AUDITED in front of it.
#define STOCK_CHECK \
    "insert StockCheck(BillNo,FDate,DeptId,bTrans) values('PD2402001','2024-02-08','002001',0)" \
    " insert StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,stkno)" \
    " select 'PD2402001',1,'000001','根',20,150,3000,18,150,-2,-300,stkno from GoodsStock where Deptid='002001' "

// Each entry's text is a raw string with the ~( )~ delimiter, so quotes, percent signs and
// backslashes stay exactly as the client has them. An entry left with nullptr relies on fill's
// substitutions alone, so it may hold only quoted %s and %d, %f or %10.4f. Any %s that splices in
// a table, column, condition or clause needs an explicit filled text, otherwise the
// unfilled-marker assertion stops the test. Fragments that are not whole statements, such as
// "Select * from " or a bare " and BillNo in (...)" clause, are completed in their filled text
// into a statement the engine can run.
const Template kTemplates[] = {
    {R"~(Alter table %s add %s %s)~", R"~(Alter table Goods add F_Test numeric(12,2))~"},
    {R"~(Alter table %s alter column %s %s)~", R"~(Alter table Goods alter column Remark varchar(300))~"},
    {R"~(Delete from %s where %s='%s')~", R"~(Delete from Goods where Goodsid='a''b中')~"},
    {R"~(Delete from LogFile)~", nullptr},
    {R"~(EXECUTE sp_rename N'dbo.%s.%s', N'%s', 'COLUMN')~", R"~(EXECUTE sp_rename N'dbo.Goods.Remark', N'Remark2', 'COLUMN')~"},
    {R"~(Exec Proc_AuditInStockBill '%s','%s')~", "Exec Proc_AuditInStockBill 'RK2402001','admin'", STOCK_IN},
    {R"~(Exec Proc_AuditStockBack '%s','%s')~", "Exec Proc_AuditStockBack 'TR2402001','admin'", STOCK_BACK},
    {R"~(Exec Proc_AuditStockCheck '%s','%s')~", "Exec Proc_AuditStockCheck 'PD2402001','admin'", STOCK_IN_AUDITED STOCK_CHECK},
    {R"~(Exec Proc_AuditStockOutBill '%s','%s')~", "Exec Proc_AuditStockOutBill 'CK2402001','admin'", STOCK_IN_AUDITED STOCK_OUT},
    {R"~(Exec Proc_AuditStockReturn '%s','%s')~", "Exec Proc_AuditStockReturn 'TH2402001','admin'", STOCK_IN_AUDITED STOCK_RETURN},
    {R"~(Exec Proc_unAuditStockBack '%s','%s')~", "Exec Proc_unAuditStockBack 'TR2402001','admin'",
     STOCK_BACK "Exec Proc_AuditStockBack 'TR2402001','admin'"},
    {R"~(Exec Proc_unAuditStockReturn '%s','%s')~", "Exec Proc_unAuditStockReturn 'TH2402001','admin'",
     STOCK_IN_AUDITED STOCK_RETURN "Exec Proc_AuditStockReturn 'TH2402001','admin'"},
    {R"~(Select * from )~", R"~(Select * from Goods)~"},
    {R"~(Select * from Depart where bSys=0 and bStock=1 order by len(Departid),Departid )~", nullptr},
    {R"~(Select * from Depart where bSys=0 order by len(Departid),Departid )~", nullptr},
    {R"~(Select * from Depart where bSys=0 order by len(departid),departid )~", nullptr},
    {R"~(Select * from Goods where %s)~", R"~(Select * from Goods where cName like '%中%' or Goodsid='a''b中')~"},
    {R"~(Select * from Provider where 1=1)~", nullptr},
    {R"~(Select * from TablesProperty where tableName='%s')~", nullptr},
    {R"~(Select * from UserPriv where Moduleid=%d and Userid='%s')~", nullptr},
    {R"~(Select * from UserPriv where Userid='%s')~", nullptr},
    {R"~(Select Departid,cName from Depart where bsys=0 order by DepartId )~", nullptr},
    {R"~(Update purchase set iState=%d where BillNo='%s')~", nullptr},
    {R"~(alter table %s drop column %s delete from tablesProperty where tablename='%s' and fieldName='%s')~", R"~(alter table Goods drop column Remark delete from tablesProperty where tablename='Goods' and fieldName='Remark')~"},
    {R"~(delete from AbillInfo where pabno='%s' and custno='%s' update abill set inAmt=0 where abno='%s' update abill set ovamt=isnull(amount,0)-isnull(inAmt,0) where abno='%s')~", nullptr},
    {R"~(delete from Contractdtl where BillNo='%s')~", nullptr},
    {R"~(delete from MonthGoods where YearMth='%s'  update sysSetting set YearMth=(select Max(YearMth) from MonthGoods where YearMth<'%s'))~", nullptr},
    {R"~(delete from MonthGoods where YearMth>(select YearMth from SysSetting)  select Max(YearMth) from MonthGoods where YearMth>'%s' )~", nullptr},
    {R"~(delete from goods where goodsid='%s')~", nullptr},
    {R"~(delete from monthgoods where yearmth>(select yearmth from syssetting) )~", nullptr},
    {R"~(delete from tablesProperty where tablename='%s' and fieldName='%s'insert tablesProperty(tablename,FieldName,cName,bNull,sFormat) values('%s','%s','%s',%d,'%s') )~", nullptr},
    {R"~(delete from wage where empid='%s' delete from wageemp where empid='%s')~", nullptr},
    {R"~(delete from wage where wageym='%s' )~", nullptr},
    {R"~(exec Proc_GetGoodsPrice '%s',%d,'%s', 0)~", "exec Proc_GetGoodsPrice '000001',2,'002001', 0", STOCK_IN_AUDITED},
    {R"~(exec Proc_GoodsInoutSum '%s','%s','%s')~",
     "exec Proc_GoodsInoutSum '2024-02-01','2024-02-29','1=1  and m.Deptid like ''002%'' and m.Goodsid in (''000001'',''0''''2'')'",
     STOCK_IN_AUDITED},
    {R"~(exec Proc_QueryStock '%s','%s','%s',%d)~",
     "exec Proc_QueryStock '2024-02-01','2024-02-29','1=1  and m.Kindid like ''%001%'' and s.Deptid=''002001'' and s.Goodsid<>''0''''1''',1",
     STOCK_IN_AUDITED},
    {R"~(exec Proc_RepairStock 0,0)~", nullptr},
    {R"~(exec Proc_RepairStock 0,1)~", nullptr},
    {R"~(exec Proc_RepairStock 0,2)~", nullptr},
    {R"~(exec Proc_RepairStock 1,0)~", nullptr},
    {R"~(exec Proc_RepairStock 1,1)~", nullptr},
    {R"~(exec Proc_RepairStock 1,2)~", nullptr},
    {R"~(exec Proc_unAuditInStockBill '%s','%s')~", "exec Proc_unAuditInStockBill 'RK2402001','admin'", STOCK_IN_AUDITED},
    {R"~(exec Proc_unAuditOutStockBill '%s','%s')~", "exec Proc_unAuditOutStockBill 'CK2402001','admin'",
     STOCK_IN_AUDITED STOCK_OUT "Exec Proc_AuditStockOutBill 'CK2402001','admin'"},
    {R"~(exec proc_ReCalc '%s','%s','%s')~", "exec proc_ReCalc '002001','000001','根'", STOCK_IN_AUDITED},
    {R"~(if object_id('tempdb..#tt') is not null drop table #tt  if object_id('tempdb..#tt2') is not null drop table #tt2 )~", nullptr},
    {R"~(if object_id('tempdb..#tt3') is not null drop table #tt3 )~", nullptr},
    {R"~(insert AbillInfo(carno,pabno,custno,pbillno,custname,Fdate,Amt,remark,creater)  values('%s','%s','%s','%s','%s',getdate(),%f,'%s','%s') )~", nullptr},
    {R"~(insert Goods(Goodsid,cName,specs,Unit,Pym,Deptid,GoodsKind,bUse) values  ('%s','%s','%s','%s','%s','%s','%s',1) )~", nullptr},
    {R"~(insert StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt))~", R"~(insert StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt) values('a''b中',1,'g1','个',1.5,2.25,3.375))~"},
    {R"~(insert tablesProperty(tablename,FieldName,cName,bNull,sFormat) values('%s','%s','%s',%d,'%s') )~", nullptr},
    {R"~(insert wage(Empid,deptid,empno,empcname,WageYm) select Empid,deptid,empno,empcname,'%s' from employees where rylb='在职' and bsys=0 )~", nullptr},
    {R"~(insert wage(Empid,wageym) values('%s','%s'))~", nullptr},
    {R"~(select  empcName,empNo from employees where empNo='%s' )~", nullptr},
    {R"~(select %s from %s where %s is not null )~", R"~(select Goodsid from Goods where Goodsid is not null )~"},
    {R"~(select * from (select distinct(WageYm),bDone from wage ) a order by wageym Desc )~", nullptr},
    {R"~(select * from ABill where istat=1 %s order by custname,Fdate,carno )~", R"~(select * from ABill where istat=1  and custno='a''b中' and Fdate>='2024/3/01' order by custname,Fdate,carno )~"},
    {R"~(select * from ABill where istat=1 %s order by custname,fdate )~", R"~(select * from ABill where istat=1  and custno='a''b中' and Fdate>='2024/3/01' order by custname,fdate )~"},
    {R"~(select * from ABillDtl where abno='%s')~", nullptr},
    {R"~(select * from Attendmonth where kqzq='%s' order by empid)~", nullptr},
    {R"~(select * from BillSetting where BillNo like '%s')~", nullptr},
    {R"~(select * from CarAnalyse where 1=0 order by itemno)~", nullptr},
    {R"~(select * from Contract where custno='%s')~", nullptr},
    {R"~(select * from ContractDtl where billno='%s' order by itemno)~", nullptr},
    {R"~(select * from Depart where bSys=0 and Departid like '%s' order by Departid)~", nullptr},
    {R"~(select * from Depart where bSys=0 order by Departid )~", nullptr},
    {R"~(select * from Mainkinds )~", nullptr},
    {R"~(select * from Mainkinds where kindid like '%s' order by kindid)~", nullptr},
    {R"~(select * from Tbgjinfo order by tbno )~", nullptr},
    {R"~(select * from abill  order by abno )~", nullptr},
    {R"~(select * from abill where 1=1 %s order by abno)~", R"~(select * from abill where 1=1  and custno='a''b中' and Fdate>='2024/3/01' order by abno)~"},
    {R"~(select * from abill where 1=1 and custno='%s' and custname like '%s' order by abno)~", nullptr},
    {R"~(select * from abill where 1=1 order by abno)~", nullptr},
    {R"~(select * from abill where abno='%s')~", nullptr},
    {R"~(select * from abill where istat=0 %s order by abno)~", R"~(select * from abill where istat=0  and custno='a''b中' and Fdate>='2024/3/01' order by abno)~"},
    {R"~(select * from abill where istat=0 and custno='%s' and custname like '%s' order by abno)~", nullptr},
    {R"~(select * from abill where istat=0 order by abno )~", nullptr},
    {R"~(select * from abill where istat=0 order by abno)~", nullptr},
    {R"~(select * from abillinfo where carno='%s' order by abno)~", nullptr},
    {R"~(select * from abillinfo where custno='%s' order by abno)~", nullptr},
    {R"~(select * from bxlst where 1=0)~", nullptr},
    {R"~(select * from car order by carno )~", nullptr},
    {R"~(select * from car where 1=1 %s order by carno )~", R"~(select * from car where 1=1  and carno like '%中%' order by carno )~"},
    {R"~(select * from car where carno='%s' and carid<>%d)~", nullptr},
    {R"~(select * from car where carno='%s')~", nullptr},
    {R"~(select * from carAnalyse2 where 1=0 order by itemno)~", nullptr},
    {R"~(select * from carRepair order by recno desc)~", nullptr},
    {R"~(select * from carRepair where 1=1 %s order by recno desc)~", R"~(select * from carRepair where 1=1  and RDate>='2024-3-1' and carno='a''b中' order by recno desc)~"},
    {R"~(select * from carRepair where carno='%s' order by recno desc)~", nullptr},
    {R"~(select * from carType order by ctname)~", nullptr},
    {R"~(select * from carcheck order by Fdate desc)~", nullptr},
    {R"~(select * from carcheck where 1=1 %s  order by Fdate desc)~", R"~(select * from carcheck where 1=1  and Fdate<='2024-3-31 23:59:59' and carno='a''b中'  order by Fdate desc)~"},
    {R"~(select * from carcheck where carno='%s' order by Fdate desc)~", nullptr},
    {R"~(select * from carmt order by recno desc)~", nullptr},
    {R"~(select * from carmt where 1=1 %s order by recno desc)~", R"~(select * from carmt where 1=1  and carno='a''b中' order by recno desc)~"},
    {R"~(select * from carmt where carno='%s' order by recno desc)~", nullptr},
    {R"~(select * from carpec order by recno desc)~", nullptr},
    {R"~(select * from carpec where 1=1 %s order by recno desc)~", R"~(select * from carpec where 1=1  and carno='a''b中' order by recno desc)~"},
    {R"~(select * from carpec where carno='%s' order by recno desc)~", nullptr},
    {R"~(select * from contract order by billno )~", nullptr},
    {R"~(select * from contract where 1=1 %s order by billno )~", R"~(select * from contract where 1=1  and custname like '%中%' and Fdate>='2024-3-1' order by billno )~"},
    {R"~(select * from customer order by custno)~", nullptr},
    {R"~(select * from customer where 1=1 %s order by custno )~", R"~(select * from customer where 1=1  and custname like '%a''b%' order by custno )~"},
    {R"~(select * from customer where custno='%s')~", nullptr},
    {R"~(select * from employees order by empid )~", nullptr},
    {R"~(select * from employees where Empid='%s')~", nullptr},
    {R"~(select * from iandeType)~", nullptr},
    {R"~(select * from sfunction order by id)~", nullptr},
    {R"~(select * from sysFields where ItemType='G'  order by ItemType,DispEqno)~", nullptr},
    {R"~(select * from taxrate order by rid)~", nullptr},
    {R"~(select * from tbPjaz  where 1=1 %s order by Fdate )~", R"~(select * from tbPjaz  where 1=1  and carno='a''b中' and Fdate>='2024/3/1' order by Fdate )~"},
    {R"~(select * from tbPjaz order by Fdate )~", nullptr},
    {R"~(select * from tbPjaz where carno='%s' order by Fdate )~", nullptr},
    {R"~(select * from tbPjaz where carno='%s' order by Fdate)~", nullptr},
    {R"~(select * from wageTc  where 1=1 %s  order by custno )~", R"~(select * from wageTc  where 1=1  and wageYm='202403' and custname like '%中%'  order by custno )~"},
    {R"~(select * from wagetc  where 1=1 %s order by pabno )~", R"~(select * from wagetc  where 1=1  and wageYm='202403' and custname like '%中%' order by pabno )~"},
    {R"~(select * from wagetc where 1=1 %s order by empno )~", R"~(select * from wagetc where 1=1  and wageYm='202403' and empno='a''b中' order by empno )~"},
    {R"~(select BillNo from StockCheck where bTrans=0 )~", nullptr},
    {R"~(select ChkOutDay from sysSetting )~", nullptr},
    {R"~(select ColumnCName from sysfields where tableename='Wage' and GzAccid=%d and ColumnCName='%s')~", nullptr},
    {R"~(select ColumnCName from sysfields where tableename='wage')~", nullptr},
    {R"~(select ColumneName from sysfields where tableename='Wage' and ColumneName='%s')~", nullptr},
    {R"~(select ColumneName from sysfields where tableename='Wage' and bClear=1 )~", nullptr},
    {R"~(select ColumneName,Express  from sysFields where tableeName='Wage' and InputType=1  order by calcEqNo )~", nullptr},
    {R"~(select Departid,cName from Depart where Departid like '%s' or cName like '%s')~", nullptr},
    {R"~(select Distinct(MenucName) from ModuleList where MenucName<>''   and MenucName<>'-' and ModuleBpl<>'' and bVisable=1 order by MenucName )~", nullptr},
    {R"~(select Distinct(Unit) from Goods)~", nullptr},
    {R"~(select Distinct(YearMth) from MonthGoods  where YearMth<=(select YearMth from sysSetting) order by YearMth Desc )~", nullptr},
    {R"~(select Distinct(unit) from Goods)~", nullptr},
    {R"~(select EmpNo,EmpcName from employees where empno like '%s' or EmpcName like '%s' or EmpeName like '%s')~", nullptr},
    {R"~(select EmpcName,EmpNo,Sfzh,rylb from Employees where EmpNo='%s' and rylb='%s')~", nullptr},
    {R"~(select EmpcName,EmpNo,Sfzh,rylb from Employees where EmpNo='%s')~", nullptr},
    {R"~(select EmpcName,hth from employees where hth='%s')~", nullptr},
    {R"~(select EmpcName,sfzh from employees where sfzh='%s')~", nullptr},
    {R"~(select EmpcName,yhzh from employees where yhzh='%s')~", nullptr},
    {R"~(select Empno,Empcname from employees where bsys=0 and rylb='在职')~", nullptr},
    {R"~(select Empno,Empcname from employees where rylb='在职')~", nullptr},
    {R"~(select Express from sysFields where columneName='%s')~", nullptr},
    {R"~(select Express from sysfields where tableename='wage' and columneName='%s' and InputType=1 and (Express<>'' or Express is not null))~", nullptr},
    {R"~(select Fdate, carno,sum(amount) Amount from Abill where istat=1 %s group by Fdate,carno )~", R"~(select Fdate, carno,sum(amount) Amount from Abill where istat=1  and custno='a''b中' and Fdate>='2024-3-1' and Fdate<='2024-3-31 23:59:59' group by Fdate,carno )~"},
    {R"~(select Fdate,carno,sum(Amount) Amount from tbpjaz where bYH=1 %s group by Fdate,carno )~", R"~(select Fdate,carno,sum(Amount) Amount from tbpjaz where bYH=1  and carno='a''b中' and Fdate>='2024/3/1' group by Fdate,carno )~"},
    {R"~(select G.Goodsid,G.GoodsKind,M.kindName,G.CName,G.EName,G.Deptid,G.Pym,G.BarCode1,G.Barcode2,G.Specs,G.Pdcaddr,G.Unit,G.MaxPchPrice,G.MinSalePrice,  G.Price,G.Price1,G.Price2,G.Price3,G.MaxStock,G.MinStock,G.bPasuePur,G.MakeName,G.Remark,G.bUse,  G.CreateTime,G.Creater,G.period1,G.period2,G.period3 from Goods G left join Mainkinds M on G.Goodskind=M.Kindid where g.bUse=1)~", nullptr},
    {R"~(select G.Goodsid,G.GoodsKind,M.kindName,G.CName,G.EName,G.Pym,G.BarCode1,G.Barcode2,G.Specs,G.Pdcaddr,G.Unit,G.MaxPchPrice,G.MinSalePrice,  G.Price,G.Price1,G.Price2,G.Price3,G.MaxStock,G.MinStock,G.bPasuePur,G.MakeName,G.Remark,G.bUse,  G.CreateTime,G.Creater from Goods G left join Mainkinds M on G.Goodskind=M.Kindid where 1=1)~", nullptr},
    {R"~(select Goodsid,cName from Goods where cName='%s')~", nullptr},
    {R"~(select Itemno,TypeName,Remark from iandeType where iType=0 order by itemno)~", nullptr},
    {R"~(select Itemno,TypeName,Remark,iType from iandeType order by itemno )~", nullptr},
    {R"~(select Itemno,TypeName,Remark,iType from iandeType where iType=%d order by itemno )~", nullptr},
    {R"~(select ModuleId from ModuleList where ModuleBpl='%s' and ModuleName like '%s')~", nullptr},
    {R"~(select Price,Price1 from Goods where goodsid='%s')~", nullptr},
    {R"~(select ProvNo,ProvcName from Provider order by ProvNo )~", nullptr},
    {R"~(select Rdate Fdate,carno,sum(charge) Amount from carRepair where 1=1 %s group by RDate,carno)~", R"~(select Rdate Fdate,carno,sum(charge) Amount from carRepair where 1=1  and RDate>='2024-3-1' and carno='a''b中' group by RDate,carno)~"},
    {R"~(select StartDate,YearMth from sysSetting)~", nullptr},
    {R"~(select StartDate,YearMth,chkoutDate from sysSetting)~", nullptr},
    {R"~(select YearMth from sysSetting where YearMth is not null )~", nullptr},
    {R"~(select a.pbillno,a.custname,a.Fdate,a.Amt,a.Payee,a.itemno,i.TypeName,a.remark,a.creater,a.createdatetime  from Abincm a left join iandeType i on a.itemno=i.itemno where 1=1 %s order by recno )~", R"~(select a.pbillno,a.custname,a.Fdate,a.Amt,a.Payee,a.itemno,i.TypeName,a.remark,a.creater,a.createdatetime  from Abincm a left join iandeType i on a.itemno=i.itemno where 1=1  and a.Fdate>='2024-3-1' and a.custno='a''b中' order by recno )~"},
    {R"~(select a.recno,Fdate,a.pabno,a.pBillno,a.custno,a.custname,a.Amt,a.Payee,a.drawer,e.empcname,a.iFlag,a.itemno, i.TypeName,i.iType,a.remark,a.creater,a.createdatetime from ABincm a  left join iandeType i on a.itemno=i.itemno  left join employees e on a.drawer=e.empno where 1=1 %s order by a.Fdate desc )~", R"~(select a.recno,Fdate,a.pabno,a.pBillno,a.custno,a.custname,a.Amt,a.Payee,a.drawer,e.empcname,a.iFlag,a.itemno, i.TypeName,i.iType,a.remark,a.creater,a.createdatetime from ABincm a  left join iandeType i on a.itemno=i.itemno  left join employees e on a.drawer=e.empno where 1=1  and a.Fdate>='2024-3-1' and a.custno='a''b中' order by a.Fdate desc )~"},
    {R"~(select a.recno,a.pabno,a.pbillno,a.CustNo,a.custname,a.Fdate,a.Amt,a.Payee,a.drawer,a.iFlag,a.itemno,i.TypeName,i.iType,a.remark,a.creater,a.createdatetime  from Abincm a left join iandeType i on a.itemno=i.itemno where 1=0  )~", nullptr},
    {R"~(select abno,ovamt from abill where ovAmt>0 and custno='%s' and abno='%s'  order by abno)~", nullptr},
    {R"~(select abno,ovamt from abill where ovAmt>0 and custno='%s' and istat=1 and abno='%s' order by abno)~", nullptr},
    {R"~(select abno,ovamt from abill where ovAmt>0 and custno='%s' and istat=1 order by abno)~", nullptr},
    {R"~(select bClose from attendperiod where apzq='%s')~", nullptr},
    {R"~(select billno,Fdate,custno,custname,prjname,prjAddr,Fdate1,Fdate2,remark from contract where 1=1 %s order by billno )~", R"~(select billno,Fdate,custno,custname,prjname,prjAddr,Fdate1,Fdate2,remark from contract where 1=1  and custname like '%中%' and Fdate>='2024-3-1' order by billno )~"},
    {R"~(select cFlag from gzAcclst where GzAccid=%d)~", nullptr},
    {R"~(select carid,carno,pumps from Car order by carno)~", nullptr},
    {R"~(select carid,carno,pumps,carcard,carcert,remark,op1,op2,op3,op4,op5 from car order by carno)~", nullptr},
    {R"~(select carno,count(*) iTims from carmt where 1=1 %s group by carno )~", R"~(select carno,count(*) iTims from carmt where 1=1  and carno='a''b中' group by carno )~"},
    {R"~(select carno,count(*) iTims from carpec where 1=1 %s group by carno )~", R"~(select carno,count(*) iTims from carpec where 1=1  and carno='a''b中' group by carno )~"},
    {R"~(select carno,count(*) iTims,sum(charge) Amount from carRepair where 1=1 %s group by carno )~", R"~(select carno,count(*) iTims,sum(charge) Amount from carRepair where 1=1  and RDate>='2024-3-1' and carno='a''b中' group by carno )~"},
    {R"~(select columnEName from sysFields where ItemType='G' order by dispEQNo )~", nullptr},
    {R"~(select columnEName,ColumncName from sysFields where tableEName='wage'  and inputType=0 and columnType='N')~", nullptr},
    {R"~(select columnVals from sysFields where tableeName='%s' and columnEName='%s' and columnType='C')~", nullptr},
    {R"~(select columncName from sysfields where columncName<>'%s' and columncName like '%s')~", nullptr},
    {R"~(select columneName,InputType,columnType from sysFields where tableEName='Wage'  )~", nullptr},
    {R"~(select columnename+'|'+ColumncName +'['+convert(varchar,isNull(CalcEQno,0))+']'  from sysFields where  (Express is not null and Express<>'' ) and ItemType='G' and tableename='Wage' and GzAccid=%d order by CalcEQno)~", nullptr},
    {R"~(select columnename+'|'+ColumncName+'['+convert(varchar,isnull(dispeqno,0))+']' from sysfields where tableename='wage' and gzaccid=%d order by dispeqno )~", nullptr},
    {R"~(select convert(varchar,GzAccid)+'|'+GzAccName zt from GzAcclst order by GzAccid)~", nullptr},
    {R"~(select count(%s) from %s where %s='%s')~", R"~(select count(Goodsid) from Goods where Goodsid='a''b中')~"},
    {R"~(select count(*) from  ABill where carno='%s')~", nullptr},
    {R"~(select count(*) from  Abincm where ItemNo='%s')~", nullptr},
    {R"~(select count(*) from  car where pumps='%s')~", nullptr},
    {R"~(select count(*) from ABill where carno='%s')~", nullptr},
    {R"~(select count(*) from AbillInfo where custno='%s')~", nullptr},
    {R"~(select count(*) from Contract where custno='%s')~", nullptr},
    {R"~(select count(*) from Employees )~", nullptr},
    {R"~(select count(*) from StockOut where carno='%s')~", nullptr},
    {R"~(select count(*) from abill where custno='%s')~", nullptr},
    {R"~(select count(*) from abincm where ItemNo='%s')~", nullptr},
    {R"~(select count(*) from abincm where custno='%s')~", nullptr},
    {R"~(select count(*) from bxlst where carno='%s')~", nullptr},
    {R"~(select count(*) from car where pumps='%s')~", nullptr},
    {R"~(select count(*) from carRepair where carno='%s')~", nullptr},
    {R"~(select count(*) from carcheck where carno='%s')~", nullptr},
    {R"~(select count(*) from carmt where carno='%s')~", nullptr},
    {R"~(select count(*) from carpec where carno='%s')~", nullptr},
    {R"~(select count(*) from mainkinds where kindid like '%s' and kindid<>'%s')~", nullptr},
    {R"~(select count(*) from monthgoods where yearmth>(select yearmth from syssetting) )~", nullptr},
    {R"~(select count(*) from wage where empid='%s')~", nullptr},
    {R"~(select count(*) from wage where wageym='%s' )~", nullptr},
    {R"~(select count(*))~", R"~(select count(*) from Goods)~"},
    {R"~(select ctname from cartype order by ctname)~", nullptr},
    {R"~(select custno,custName from customer order by custno)~", nullptr},
    {R"~(select d.cName DeptName,e.empno,e.empcName,e.xb,e.zwzw,e.pyrq,e.lzrq,e.rylb,e.empid from Employees e  left join Depart d on e.Deptid=d.departid where %s and e.bsys=0 and e.empid not in (select empid from wage where wageym='%s' ))~", R"~(select d.cName DeptName,e.empno,e.empcName,e.xb,e.zwzw,e.pyrq,e.lzrq,e.rylb,e.empid from Employees e  left join Depart d on e.Deptid=d.departid where e.empcname like '%中%' and e.bsys=0 and e.empid not in (select empid from wage where wageym='a''b中' ))~"},
    {R"~(select d.cName DeptName,w.wageNo,w.Empid,e.EmpNo,e.EmpcName,e.zwzw,w.WageYm,w.bDone,w.bPause,w.CreateDate,w.Creater,e.zj,e.rylb,e.pyrq,e.lzrq %s from wage w  left join Employees e on w.Empid=e.Empid  left join Depart    d on e.deptid=d.departid where 1=1)~", R"~(select d.cName DeptName,w.wageNo,w.Empid,e.EmpNo,e.EmpcName,e.zwzw,w.WageYm,w.bDone,w.bPause,w.CreateDate,w.Creater,e.zj,e.rylb,e.pyrq,e.lzrq ,w.deptid from wage w  left join Employees e on w.Empid=e.Empid  left join Depart    d on e.deptid=d.departid where 1=1)~"},
    {R"~(select d.cName deptname,e.empid,e.empno,e.empcname,e.xb,e.zj,e.zwzw,e.sfzh,e.jg,e.hyzk,e.whcd,e.byxx,e.lxdh,e.yhzh,e.rylb from employees e left join depart d on e.deptid=d.departid  where 1=1 %s  order by e.empid,e.empno,d.cname )~", R"~(select d.cName deptname,e.empid,e.empno,e.empcname,e.xb,e.zj,e.zwzw,e.sfzh,e.jg,e.hyzk,e.whcd,e.byxx,e.lxdh,e.yhzh,e.rylb from employees e left join depart d on e.deptid=d.departid  where 1=1  and e.empcname like '%中%'  order by e.empid,e.empno,d.cname )~"},
    {R"~(select distinct(ctname) from cartype order by ctname)~", nullptr},
    {R"~(select distinct(custname) from abill where ctype=1 order by custname )~", nullptr},
    {R"~(select distinct(point) from abill order by point )~", nullptr},
    {R"~(select distinct(pp),price,convert(int,fdate) fdate from ( select top 1000  g.Fdate, '('+p.provcname+')'+convert(varchar,DATEPART(month,g.Fdate))  +'.'+convert(varchar,DATEPART(day,g.Fdate)) pp ,g.price  from Goodsinout g  join provider p on g.provno=p.provno  where g.inoutid=4  and g.goodsid='%s'  and (g.provno<>'' or g.provno is not null) and g.qty>=0 ) a order by fdate desc )~", nullptr},
    {R"~(select distinct(wageym) from wagetc order by wageym desc )~", nullptr},
    {R"~(select empid+'-'+EmpcName from employees where bsys=0 %s)~", R"~(select empid+'-'+EmpcName from employees where bsys=0  and deptid like '001%')~"},
    {R"~(select empno,empcname from employees where bsys=0 order by empno)~", nullptr},
    {R"~(select g.FDate,d.cName DeptName,g.Goodsid,G1.cName GoodsName,g.Unit  ,g.Price,g.Qty,g.Amount,G1.period1,G1.period2,G1.period3 from GoodsStock g  join Goods g1 on g.Goodsid=g1.Goodsid  left join Depart d on g.Deptid=d.DepartId  where g.Goodsid='%s' order by g.Deptid,g.FDate )~", nullptr},
    {R"~(select g.Fdate,g.Goodsid,g1.cName goodsName,g1.specs,g.unit,g.deptid,d.cName deptName,  g.inoutid,i.iDir,i.Remark inoutkindName,g.Qty hQty,g.price hPrice,g.costAmt hAmount,g.pBillNo,g.provNo,p.provcName from  Goodsinout g  left join Goods g1  on g1.Goodsid=g.goodsid  left join Depart d on g.Deptid=d.departid  left join inoutkinds i on g.inoutid=i.inoutid  left join provider   p on g.provNo=p.ProvNo  where 1=1 %s order by g.Fdate)~", R"~(select g.Fdate,g.Goodsid,g1.cName goodsName,g1.specs,g.unit,g.deptid,d.cName deptName,  g.inoutid,i.iDir,i.Remark inoutkindName,g.Qty hQty,g.price hPrice,g.costAmt hAmount,g.pBillNo,g.provNo,p.provcName from  Goodsinout g  left join Goods g1  on g1.Goodsid=g.goodsid  left join Depart d on g.Deptid=d.departid  left join inoutkinds i on g.inoutid=i.inoutid  left join provider   p on g.provNo=p.ProvNo  where 1=1  and g.Fdate>='2024-3-1' and g.goodsid='a''b中' order by g.Fdate)~"},
    {R"~(select goodsid from(select Goodsid,deptid,unit,price,sum(Qty) Qty from GoodsStock  where Deptid='%s' and Goodsid='%s' and unit='%s' and price=%10.4f group by Goodsid,deptid,unit,price) a  where a.Qty>=%f and price=%10.4f and goodsid='%s' and deptid='%s' and unit='%s')~", nullptr},
    {R"~(select iFlag,Amt,insAgent,Fdate, remark from bxlst where iFlag=0 and Carid=%d order by Fdate desc)~", nullptr},
    {R"~(select img from goods where goodsid='%s')~", nullptr},
    {R"~(select isnull(maxPchPrice,0) from Goods where Goodsid='%s')~", nullptr},
    {R"~(select istat from ABill where abno='%s')~", nullptr},
    {R"~(select lower(s.Name) from syscolumns s   join sysobjects s1 on s.id=s1.id  where lower(s1.Name)='%s'  and lower(s.name)= '%s')~", nullptr},
    {R"~(select ltrim(tablecName+'.'+ColumncName) columncName,columneName from sysFields where tableeName='Wage'  )~", nullptr},
    {R"~(select ltrim(tablecName+'.'+columncName) columncName,columneName,columntype from sysfields where tableeName='Employees')~", nullptr},
    {R"~(select m.*,u.Userid from modulelist m  join UserPriv u on m.Moduleid=u.Moduleid  where u.Userid='%s' order by m.moduleid )~", nullptr},
    {R"~(select max(wageYm) from wage where  WageYm<='%s')~", nullptr},
    {R"~(select max(wageym) from wagetc )~", nullptr},
    {R"~(select nckDate,nfAmt,ccfAmt,remark from bxlst where iFlag=2 and Carid=%d order by nckDate desc)~", nullptr},
    {R"~(select o.userid,o.passwd,o.bCkAcc,o.ckAcclst,o.opername  from Operator o  where o.userid='%s' and o.Passwd='%s')~", nullptr},
    {R"~(select ovAmt from Abill where abno='%s')~", nullptr},
    {R"~(select p.*  from provider p  where 1=1 )~", nullptr},
    {R"~(select p.BillNO,p.ItemNo,p.Goodsid,g.cName GoodsName,g.Specs,g.pdcaddr,p.unit,p.Qty,p.Price,p.Amount,p.Remark from purchaseDtl p  left join Goods g on p.Goodsid=g.Goodsid where BillNo='%s')~", nullptr},
    {R"~(select pBillno,custno,custname,sum(bsfl)bsfl,sum(bstb) bstb,sum(yfamt) yfamt,sum(sgamt) sgamt,sum(glamt) glamt,sum(amount) amount,sum(inAmt) inAmt,sum(ovAmt) ovAmt,sum(otAmt) otAmt from Abill  where istat=1 %s group by pBillno,custno,custname order by pBillno )~", R"~(select pBillno,custno,custname,sum(bsfl)bsfl,sum(bstb) bstb,sum(yfamt) yfamt,sum(sgamt) sgamt,sum(glamt) glamt,sum(amount) amount,sum(inAmt) inAmt,sum(ovAmt) ovAmt,sum(otAmt) otAmt from Abill  where istat=1  and custname like '%中%' and Fdate>='2024/3/01' group by pBillno,custno,custname order by pBillno )~"},
    {R"~(select priceFl,priceTB from contractdtl where ctname='%s' and billno='%s')~", nullptr},
    {R"~(select priceFl,priceTB,priceTB2 from contractdtl where ctname='%s' and billno='%s')~", nullptr},
    {R"~(select provNo,ProvcName from provider where provno like '%s' or provcName like '%s')~", nullptr},
    {R"~(select s.BillNo,s.FDate,s.InoutId,s.Deptid,d.cName DeptName,s.ProvNo,p.ProvCName,s.OriginNo,s.InvoiceNo,s.Accepter,e.EmpcName,s.bTrans,  s.Transfer,s.GoodsQty,s.GoodsAmt,s.Creater,s.CreateTime,s.Remark  from StockIn S  left join Depart    d on s.Deptid=d.Departid  left join Provider  p on s.ProvNo=p.ProvNo  left join Employees e on s.Accepter=e.EmpNo where 1=1 %s )~", R"~(select s.BillNo,s.FDate,s.InoutId,s.Deptid,d.cName DeptName,s.ProvNo,p.ProvCName,s.OriginNo,s.InvoiceNo,s.Accepter,e.EmpcName,s.bTrans,  s.Transfer,s.GoodsQty,s.GoodsAmt,s.Creater,s.CreateTime,s.Remark  from StockIn S  left join Depart    d on s.Deptid=d.Departid  left join Provider  p on s.ProvNo=p.ProvNo  left join Employees e on s.Accepter=e.EmpNo where 1=1  and s.FDate between '2024-3-1' and '2024-3-31' )~"},
    {R"~(select sum(qty) from goodsstock where goodsid='%s')~", nullptr},
    {R"~(select tablecName,columncName from sysFields where (ItemType='G' or ItemType='R' )  order by itemType)~", nullptr},
    {R"~(select tbname,price from Tbgjinfo  order by tbno)~", nullptr},
    {R"~(select tolAmt from customer where custno='%s')~", nullptr},
    {R"~(select top 1 Rate,Deduct from TaxRate where %f>uLimit and %f<=lLimit)~", nullptr},
    {R"~(select top 1 g.Fdate,g.Goodsid,g1.cname goodsname,d.cname deptname,g.price,g.Qty,g.Amount from goodsinout g  join depart d on g.deptid=d.departid  join goods  g1 on g.goodsid=g1.goodsid  where g.goodsid='%s' and g.inoutid=4  and g.deptid like '%s' order by g.Fdate desc )~", nullptr},
    {R"~(select top 12 * from (select distinct(WageYm),bDone from wage ) a order by wageym Desc )~", nullptr},
    {R"~(select unit,bboy,byh from goods where goodsid='%s')~", nullptr},
    {R"~(update  abill set inAmt=%f where abno='%s')~", nullptr},
    {R"~(update  abill set inAmt=isnull(inAmt,0)+%f where abno='%s')~", nullptr},
    {R"~(update Abill set ovAmt=isnull(Amount,0)-isnull(inAmt,0) where abno='%s')~", nullptr},
    {R"~(update Customer set conAmt=(select sum(isnull(Amt,0)) from AbillInfo where custno=c.custno)  from Customer c where c.custno='%s')~", nullptr},
    {R"~(update Customer set payAmt=(select sum(isnull(Amt,0)) from Abincm where iFlag=1 and custno=c.custno)  from Customer c where c.custno='%s')~", nullptr},
    {R"~(update Employees set EmpcName='%s' where Empid='%s')~", nullptr},
    {R"~(update Employees set Empno='%s' where Empid='%s')~", nullptr},
    {R"~(update Employees set lzrq='%s' where Empid='%s')~", nullptr},
    {R"~(update Employees set rylb='%s' where Empid='%s')~", nullptr},
    {R"~(update Goods set goodsid='%s' where Goodsid='%s')~", nullptr},
    {R"~(update Leavelst set DisDate='%s',bDis=1 where leno=%d)~", nullptr},
    {R"~(update SysFields set ColumnVals='%s' where tableeName='%s' and columnEName='%s' and columnType='C')~", nullptr},
    {R"~(update car set bjx=1,jxAmt=%f,insAgent1='%s',jxFdate='%s' where carid=%d)~", nullptr},
    {R"~(update car set bsfl=isnull(bsfl,0)+%f,bstb=isnull(bstb,0)+%f where carno='%s')~", nullptr},
    {R"~(update car set bsfl=isnull(bsfl,0)-%f,bstb=isnull(bstb,0)-%f where carno='%s')~", nullptr},
    {R"~(update car set bsx=1,sxAmt=%f,insAgent2='%s',sxFdate='%s' where carid=%d)~", nullptr},
    {R"~(update car set nfAmt=%f,ccfAmt=%f,nckDate='%s' where carid=%d)~", nullptr},
    {R"~(update employees set gzfs='%s',yhmc='%s',yhzh='%s' where empid='%s')~", nullptr},
    {R"~(update employees set modidate=getdate(),zzrq='%s',modier='%s',zzf=1 where empid='%s')~", nullptr},
    {R"~(update goodsstock set Amount=Qty*price where isnull(Amount,0)<>(qty*price) and (Amount<>0 or Qty<>0))~", nullptr},
    {R"~(update goodsstock set Fdate='%s' where stkno=%d)~", nullptr},
    {R"~(update operator set passwd='%s' where Userid='%s')~", nullptr},
    {R"~(update purchase set bTrans=0,Transfer='%s' where billNo='%s')~", nullptr},
    {R"~(update purchase set bTrans=1,Transfer='%s' where billNo='%s')~", nullptr},
    {R"~(update purchase set iState=%d where BillNo='%s')~", nullptr},
    {R"~(update stockoutDtl set Amount=Qty*Price where BillNo='%s' update stockout set GoodsAmt=(select sum(Amount) from stockoutDtl where billNo=s.billNo),  goodsQty=(select sum(Qty) from stockoutDtl where billNo=s.billNo) from Stockout s where s.billNo='%s')~", nullptr},
    {R"~(update stockoutDtl set price=%f,Amount=%f*Qty where BillNo='%s' and goodsid='%s' and itemNo=%d )~", nullptr},
    {R"~(update stockoutDtl set price=%f,Amount=%f*Qty where BillNo='%s' and goodsid='%s' and itemNo=%d)~", nullptr},
    {R"~(update sysfields set %s where tableename='wage' and gzAccid=%d and columneName='%s' )~", R"~(update sysfields set Express='F1+F2*1.5', CalcEQno=2 where tableename='wage' and gzAccid=1 and columneName='a''b中' )~"},
    {R"~(update tablesProperty set FieldName='%s',cName='%s',bNull=%d,sFormat='%s' from tablesProperty where tableName='%s' and FieldName='%s')~", nullptr},
    {R"~(update tablesProperty set cName='%s',bNull=%d,sFormat='%s' where tableName='%s' and FieldName='%s' )~", nullptr},
    {R"~(update tbpjaz set Fls=isnull(FLs,0)+%f where carno='%s' and Fdate>='%s')~", nullptr},
    {R"~(update tbpjaz set Fls=isnull(FLs,0)-%f where carno='%s' and Fdate>='%s')~", nullptr},
    {R"~(update wage set %s=%s  where  wageym='%s' and empid='%s')~", R"~(update wage set bPause=bDone  where  wageym='202403' and empid='a''b中')~"},
    {R"~(update wage set %s=(select %s from wage where empid=w.empid and wageym='%s') from wage w where w.wageym='%s' )~", R"~(update wage set bPause=(select bPause from wage where empid=w.empid and wageym='202402') from wage w where w.wageym='202403' )~"},
    {R"~(update wage set bDone=0 where WageYm='%s' )~", nullptr},
    {R"~(update wage set bDone=1 where WageYm='%s' )~", nullptr},
    {R"~(  select p.BillNo,p.ProvNo,p1.ProvcName ProvName,p.EmpNo,e.EmpcName,p.Fdate,p.Deptid,d.cName DeptName,p.bTrans,p.iState,p.GoodsQty,p.GoodsAmt,p.PurQty,p.purAmt,  p.iPayState,p.Remark,p.Creater,p.CreateTime,p.Transfer from PurChase p  left join Employees e on p.EmpNo=e.EmpNo  left join Depart    d on p.Deptid=d.Departid  left join Provider p1 on p.ProvNo=p1.ProvNo  where p.bTrans=%d and iPayState in (0,2) and iState in (0,2) %s order by p.CreateTime desc )~", R"~(  select p.BillNo,p.ProvNo,p1.ProvcName ProvName,p.EmpNo,e.EmpcName,p.Fdate,p.Deptid,d.cName DeptName,p.bTrans,p.iState,p.GoodsQty,p.GoodsAmt,p.PurQty,p.purAmt,  p.iPayState,p.Remark,p.Creater,p.CreateTime,p.Transfer from PurChase p  left join Employees e on p.EmpNo=e.EmpNo  left join Depart    d on p.Deptid=d.Departid  left join Provider p1 on p.ProvNo=p1.ProvNo  where p.bTrans=1 and iPayState in (0,2) and iState in (0,2)  and p.Fdate>='2024-3-1' order by p.CreateTime desc )~"},
    {R"~( Exec Proc_MonthFoot '%s',%d)~", " Exec Proc_MonthFoot '202402',1", STOCK_SETTINGS STOCK_IN_AUDITED},
    {R"~( Select * from )~", R"~( Select * from Customer)~"},
    {R"~( Select * from ModuleList where bVisable=1  and Moduleid in (  select ModuleId from UserPriv where Userid='%s' and (PopeDom & 1)=1) or MenucName='-' union all  select * from ModuleList where Parentid=0  and Moduleid in (select Parentid from ModuleList where bVisable=1 and Parentid<>0 and ModuleId in    (select Moduleid from UserPriv where Userid='%s' and (PopeDom & 1)=1)) order by Parentid, EqNo)~", nullptr},
    {R"~( and BillNo in (select BillNo from StockInDtl s1 left join Goods g on s1.Goodsid=g.Goodsid where 1=1 %s) )~", R"~(select * from StockIn where 1=1 and BillNo in (select BillNo from StockInDtl s1 left join Goods g on s1.Goodsid=g.Goodsid where 1=1 and g.cName like '%中%') )~"},
    {R"~( delete  from MaxBillNo where BillType='%s' and len(MaxVal)=%d  insert MaxBillNo(BillType,MaxVal) Values('%s','%s') )~", nullptr},
    {R"~( exec Proc_GenWageTc '%s','%s',%d)~", " exec Proc_GenWageTc '202403','PB001',0",
     "insert into abill(abno,custno,custname,Fdate,carno,pumps,bsfl,bstbtim,op1,op2,istat) values"
     " ('PB001','C001','客户','2024-03-05','A1','37米',30,2,'B001','B002',1) "},
    {R"~( if Exists(select * from tablesProperty where tableName='Wage' and FieldName='%s')  delete from tablesProperty where tableName='Wage' and FieldName='%s'  insert tablesProperty(TableName,FieldName,cName,sFormat) values('Wage','%s','%s','%s') )~", nullptr},
    {R"~( insert logFile(Date,Operator,Descs,iFlag,ModuleClass,ModuleName)  select '%s','%s','%s',%d,'%s',(select top 1 MenucName from ModuleList where ModuleName='%s') )~",
     R"~( insert logFile(Date,Operator,Descs,iFlag,ModuleClass,ModuleName)  select '2024-03-05 10:11:12','a''b中','a''b中',1,'a''b中',(select top 1 MenucName from ModuleList where ModuleName='a''b中') )~"},
    {R"~( insert sysFields(TableeName,TableCName,ColumneName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,ColumnVals,DispEQNo,Formats,CalcEqno,InputType,ItemType,  Express,bClear,bSys,beInput,CreateTime,GzAccid)  select TableEName,TableCName,'%s',ColumncName,ColumnType,ColumnLen,ColumnPoint,ColumnVals,DispEqNo,Formats,CalcEqNo,InputType,ItemType,  Express,bClear,bSys,beInput,getDate(),%d from sysFields where Fieldid=%d )~", nullptr},
    {R"~( select  Fieldid,ColumnCName,ColumnType,ColumnLen,ColumnPoint,Formats from sysfields where GzAccid=%d order by dispeqNo )~", nullptr},
    {R"~( select * from Mainkinds where bUse=1 order by len(Kindid),Kindid )~", nullptr},
    {R"~( select Goodsid,cName from Goods where (cName ='%s' or cName like '%s'))~", nullptr},
    {R"~( select Goodsid,cName from Goods where goodsid='%s')~", nullptr},
    {R"~( select MaxVal from MaxBillNo where substring(MaxVal,1,%d)='%s' and Len(MaxVal)=%d and BillType like '%s')~", nullptr},
    {R"~( select top 1 cCmpName,* from sysSetting )~", nullptr},
    {R"~( update purchase set PurQty=%f,purAmt=%f where BillNo='%s')~", nullptr},
};

// Turns a template into the SQL to run. An explicit filled text wins outright. Otherwise
// printf-style placeholders are replaced by fixed sample values with plain string replacement, not
// by formatting, so the result is the same on every run. For example, "select * from UserPriv
// where Moduleid=%d and Userid='%s'" becomes "select * from UserPriv where Moduleid=1 and
// Userid='a''b中'".
QString fill(const Template &t)
{
    // No substitution is applied to an explicit fill, so literal patterns such as like '%中%'
    // inside it are left alone.
    if (t.filled)
        return QString::fromUtf8(t.filled);
    // The replacement is done on a QString built from UTF-8 so the Chinese sample text and Chinese
    // literals already in a template survive as characters rather than bytes.
    QString s = QString::fromUtf8(t.text);
    // Only %s wrapped in single quotes is replaced, because there the value is a string literal
    // and the doubled quote is the SQL escape: the engine must read the value a'b中, exercising
    // both quote handling and non-ASCII text. A %s without quotes sits where a name or condition
    // goes, where this value would not parse, so it is left in place for the marker check to
    // catch.
    s.replace(QStringLiteral("'%s'"), QStringLiteral("'a''b中'"));
    // The width-and-precision form that one GoodsStock query uses gets the digits printf would
    // give for 1.5 with four decimals, without the leading padding to width 10. "price=%10.4f"
    // becomes "price=1.5000".
    s.replace(QStringLiteral("%10.4f"), QStringLiteral("1.5000"));
    // Plain %f values, such as amounts and quantities, become 1.5, so "a.Qty>=%f" becomes
    // "a.Qty>=1.5" and "Amount=%f*Qty" becomes "Amount=1.5*Qty".
    s.replace(QStringLiteral("%f"), QStringLiteral("1.5"));
    // Every %d, whether an id, a flag or a length as in "len(MaxVal)=%d", becomes 1.
    s.replace(QStringLiteral("%d"), QStringLiteral("1"));
    // Any placeholder form not handled above stays in the string, and the caller asserts that none
    // of %s, %d, %f or %10 is left.
    return s;
}

// The procedure an "exec" text calls, or empty.
QString procedureOf(const QString &sql)
{
    // Built once because it is static. It is anchored at the start of the text with optional
    // leading whitespace, so " Exec Proc_MonthFoot …" matches while a text that only contains exec
    // later, after if or delete, returns empty. It is case-insensitive so Exec, exec and EXECUTE
    // all match. The name may contain dots, so a schema-qualified name is captured whole.
    static const QRegularExpression re(QStringLiteral("^\\s*exec(?:ute)?\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Only the template's own SQL is passed here, so procedures called inside a setup text are
    // never checked by name.
    const QRegularExpressionMatch m = re.match(sql);
    // Capture 1 is the bare procedure name, so "Exec Proc_AuditStockBack 'TR2402001','admin'"
    // yields "Proc_AuditStockBack".
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// Builds a fresh database from the full schema, registers the server procedures, then runs every
// template after classifying exec texts by whether their procedure is registered, pending or
// lacking a realistic fill. Engine errors are collected rather than asserted one by one, so a
// single run lists every failing text.
TEST(SqlTemplates, EveryQuotedTemplateRunsAgainstTheSchema)
{
    // The database file lives in a temporary directory that is removed when dir goes out of scope,
    // so each run starts from an empty file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sqlite3 *db = nullptr;
    // The path is passed as UTF-8 bytes, which is what sqlite3_open expects.
    ASSERT_EQ(sqlite3_open(dir.filePath(QStringLiteral("t.db")).toUtf8().constData(), &db), SQLITE_OK);
    {
        // The engine is created in an inner block so that it is destroyed before sqlite3_close
        // runs on the handle it wraps.
        SqlEngine engine(db);
        // Schema files are applied in the order Schema::schemaFiles returns them. The file name is
        // streamed into the failure message so a broken schema file is identified, and the
        // assertion stops the test, because no template can be judged without the schema.
        for (const QString &file : Schema::schemaFiles())
            ASSERT_NO_THROW(engine.applySchema(Schema::text(file))) << file.toStdString();
        // Must run before the loop, because each exec template asks SqlEngine::hasProcedure
        // whether its procedure exists.
        registerServerProcedures();

        // failures gathers one message per failing template or misclassified procedure. pending
        // gathers names of procedures still on the pending list, which are reported but do not
        // fail the test.
        QStringList failures, pending;
        // Counts only templates whose SQL ran without error, not those skipped or failed.
        int ran = 0;
        // Compares names case-insensitively, matching how procedureOf captures names and how the
        // texts mix Exec and exec. With kPendingProcedures empty as declared, it returns false for
        // every name.
        auto isPending = [](const QString &proc) {
            for (const char *p : kPendingProcedures)
                if (proc.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // Templates run in table order, but the rollback after each makes the order irrelevant to
        // the outcome.
        for (const Template &t : kTemplates) {
            const QString sql = fill(t);
            // An unfilled marker is a fault in the table, not in the engine, so it stops the whole
            // test with the offending text rather than being collected. "%10" catches a
            // width-qualified float that fill did not handle.
            for (const char *marker : {"%s", "%d", "%f", "%10"})
                ASSERT_FALSE(sql.contains(QLatin1String(marker))) << "unfilled: " << sql.toStdString();
            const QString proc = procedureOf(sql);
            // sp_rename is exempt from the registration checks. Its template still runs through
            // the engine below like any non-exec text.
            if (!proc.isEmpty() && proc.compare(QLatin1String("sp_rename"), Qt::CaseInsensitive) != 0) {
                const bool registered = SqlEngine::hasProcedure(proc);
                // A pending procedure is never executed. If it has meanwhile been registered, the
                // entry is reported as a failure so the list and the fills get updated.
                if (isPending(proc)) {
                    if (registered)
                        failures << proc + QStringLiteral(" is registered: take it off the pending list and give its templates a realistic fill");
                    else
                        pending << proc;
                    // Skips the run, so pending templates add nothing to ran.
                    continue;
                }
                // An exec of a name the engine does not know and that is not pending fails
                // outright instead of running and failing with an engine error.
                if (!registered) {
                    failures << proc + QStringLiteral(" is neither registered nor on the pending list");
                    continue;
                }
                // Placeholders filled with a'b中 say nothing of a procedure: it needs real arguments.
                if (!t.filled && QString::fromUtf8(t.text).contains(u'%')) {
                    failures << proc + QStringLiteral(" is registered without a realistic fill: ") + QString::fromUtf8(t.text);
                    continue;
                }
            }
            // Each template gets its own transaction, so its setup rows and any changes it makes
            // are undone before the next one starts.
            engine.begin();
            try {
                // If the setup itself throws, the template's SQL is not run, and the error is
                // reported under the template's text.
                if (t.setup)
                    engine.execute(QString::fromUtf8(t.setup));
                // A statement that returns rows counts as success once it executes. The rows
                // themselves are not inspected.
                engine.execute(sql);
                ++ran;
            } catch (const SqlError &e) {
                // Each failure shows the SQL on one line and the engine's message indented on the
                // next, so the joined report reads as pairs.
                failures << sql + QStringLiteral("\n    -> ") + e.message();
            }
            // Runs after a caught error as well as after success, so a failing template leaves
            // nothing behind for the ones after it.
            engine.rollback();
        }
        // All collected messages are joined into one report, so every failing text is visible in a
        // single run.
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n")).toStdString();
        // A floor on successful runs, so a change that sends most templates down the skip paths or
        // empties the table still fails even when failures stays empty.
        EXPECT_GT(ran, 250);
        // Several templates can call the same pending procedure, so names are deduplicated before
        // being reported.
        pending.removeDuplicates();
        if (!pending.isEmpty())
            RecordProperty("procedures_not_yet_registered", pending.join(u' ').toStdString());
    }
    // Reached after the engine's block has ended and the engine has been destroyed, so the
    // connection is closed last.
    sqlite3_close(db);
}

