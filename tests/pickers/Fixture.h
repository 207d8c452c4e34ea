// A fake shell whose server calls go to the in-process server, with a small stock,
// staff and rental fixture loaded once per test program.
#pragma once

#include "Fakes.h"
#include "Packets.h"
#include "ServerTesting.h"
#include "interfaces/Application.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Fixture that points a fake shell's data calls at the in-process server and loads the test data
// once per process.
class PickerTest : public ::testing::Test
{
protected:
    using Sink = RecordingErrorSink;
    // Every test shares one server connection.
    static plat::ServerConnection &conn() { return demoConnection(); }
    static void loadFixture(plat::ServerCalls &calls)
    {
        // The flag is set before the statements run, so the data is loaded once per process even
        // when a statement fails; any failure is reported in the first test that runs, and later
        // tests reuse the same rows.
        static bool done = false;
        if (done)
            return;
        done = true;
        // Every table is emptied first so that leftover rows cannot change the counts the tests
        // expect. The rows are chosen for edge cases: a name containing %, names with _ and ', an
        // inactive item, a movement kind 77 with no Inoutkinds row, and a department with no
        // goods.
        const char *const statements[] = {
            "delete from Depart", "delete from Mainkinds", "delete from Goods", "delete from GoodsInout",
            "delete from Inoutkinds", "delete from GoodsStock", "delete from employees", "delete from Contract",
            "delete from customer", "delete from car", "delete from carType", "delete from iandeType",
            "delete from provider", "delete from Purchase", "delete from PurchaseDtl", "delete from sfunction",
            "delete from sysFields",
            "insert into Depart(DepartId,CName,bStock,bSys) values('001','工程部',0,0)",
            "insert into Depart(DepartId,CName,bStock,bSys) values('001002','一号仓',1,0)",
            "insert into Depart(DepartId,CName,bStock,bSys) values('003','材料库',1,0)",
            "insert into Depart(DepartId,CName,bStock,bSys) values('003001','班组',0,0)",
            "insert into Depart(DepartId,CName,bStock,bSys) values('999','系统',1,1)",
            "insert into Mainkinds(KindId,KindName,bUse) values('001','配件',1)",
            "insert into Mainkinds(KindId,KindName,bUse) values('001001','管件',1)",
            "insert into Mainkinds(KindId,KindName,bUse) values('002001','油品',1)",
            "insert into Mainkinds(KindId,KindName,bUse) values('004','停用',0)",
            "insert into Goods(Goodsid,GoodsKind,CName,Pym,BarCode1,Barcode2,Specs,Unit,Deptid,Price,Price1,bPasuePur,Period1,Period2,Period3,bUse) "
            "values('G1','001','扳手50%','BS','690A','690B','S1','把',null,12.5,13,1,1,2,3,1)",
            "insert into Goods(Goodsid,GoodsKind,CName,Pym,BarCode1,Barcode2,Specs,Unit,Deptid,Price,Price1,bUse) "
            "values('G2','001001','扳手500','BS5','690A','','S2','把','001002',20,21,1)",
            "insert into Goods(Goodsid,GoodsKind,CName,Pym,BarCode1,Barcode2,Specs,Unit,Deptid,Price,Price1,bUse) "
            "values('G3','002001','机油','JY','777','690A','S3','桶','003',30,31,1)",
            "insert into Goods(Goodsid,GoodsKind,CName,Unit,bUse) values('G4','001','旧扳手','把',0)",
            "insert into Inoutkinds(Inoutid,Remark,iDir) values(4,'采购入库',1)",
            "insert into Inoutkinds(Inoutid,Remark,iDir) values(8,'部门退库',1)",
            "insert into Inoutkinds(Inoutid,Remark,iDir) values(29,'领用出库',-1)",
            "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,CostAmt) values('2026-01-05','G1','把','001002',4,10,10,100)",
            "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,CostAmt) values('2026-01-06','G1','把','003',8,2,10,20)",
            "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,CostAmt) values('2026-01-07','G1','把','001002',29,3,10.1666,30.5)",
            "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,CostAmt) values('2026-02-01','G1','把','003',77,1,1,1.333)",
            "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,CostAmt) values('2026-01-05','G2','把','001002',4,5,20,100)",
            "insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-05','001002','G1','把',7,10,70)",
            "insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-06','003','G1','把',2,10,20)",
            "insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,SFZH) values('E1','001','张三','001','在职','440300198001010011')",
            "insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB) values('E2','002','李四','001002','在职')",
            "insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB) values('E3','003','王五','003','离职')",
            "insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB) values('E4','O''Neil','O''Neil','003','在职')",
            "insert into Contract(billno,Fdate,custno,custname,prjName,prjAddr) values('HT001','2026-01-01','C1','甲公司','大桥','东路')",
            "insert into Contract(billno,Fdate,custno,custname,prjName,prjAddr) values('HT002','2026-01-02','C2','乙_公司','隧道','西路')",
            "insert into customer(custno,custName,Telno) values('C1','甲公司','111')",
            "insert into customer(custno,custName,Telno) values('C2','乙_公司','222')",
            "insert into car(carid,carno,pumps,op1,op2) values(7,'泵A','37米','张三','李四')",
            "insert into carType(ctno,ctname,ctnote) values('1','37米','长臂')",
            "insert into iandeType(ItemNo,TypeName,iType,Remark) values('01','泵送收入',0,'')",
            "insert into iandeType(ItemNo,TypeName,iType,Remark) values('02','油费',1,'')",
            "insert into provider(ProvNo,ProvCName) values('P1','供应甲')",
            "insert into provider(ProvNo,ProvCName) values('P2','供应乙')",
            "insert into Purchase(BillNo,ProvNo,Deptid,bTrans,iState,iPayState,GoodsQty,GoodsAmt,CreateTime) values('CG1','P1','003',1,0,0,6,60,'2026-01-03')",
            "insert into Purchase(BillNo,ProvNo,Deptid,bTrans,iState,iPayState,GoodsQty,GoodsAmt,CreateTime) values('CG2','P2','003',0,0,0,1,10,'2026-01-04')",
            "insert into Purchase(BillNo,ProvNo,Deptid,bTrans,iState,iPayState,GoodsQty,GoodsAmt,CreateTime) values('CG3','P1','003',1,1,0,1,10,'2026-01-05')",
            "insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('CG1',1,'G1','把',1,10,10)",
            "insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('CG1',2,'G2','把',2,10,20)",
            "insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('CG1',3,'G3','桶',3,10,30)",
            "insert into sfunction(id,funName,funExp,funCaption) values(1,'iif','iif(a,b,c)','条件取值')",
            "insert into sfunction(id,funName,funExp,funCaption) values(2,'round','round(x,n)','四舍五入')",
            "insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ItemType) values('Wage','工资','G01','基本工资','G')",
            "insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ItemType) values('employees','人事','ZJ','职级','R')",
            "insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ItemType) values('Wage','工资','G02','奖金','G')",
            "insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ItemType) values('Wage','工资','G03','夜班 补贴','G')",
            "insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ItemType) values('AttendMonth','考勤','qjts','缺勤天数','K')",
        };
        for (const char *s : statements) {
            QString msg;
            // Statements run one at a time with tran false; a failure is reported and the loop
            // carries on.
            if (!calls.execMySQL(QString::fromUtf8(s), msg, false))
                ADD_FAILURE() << s << ": " << msg.toStdString();
        }
    }

    // calls must exist before loadFixture and before the lambdas, which route the shell's getData
    // and execMySql through it. The user id holds a quote, so any statement built from it must
    // escape it.
    void SetUp() override
    {
        shell = new FakeMainForm;
        // The app path ends with '/', matching what code joining file names onto it expects.
        shell->cf.appPath = dir.path() + QLatin1Char('/');
        shell->logon.UserId = QStringLiteral("O'Brien");
        shell->logon.bCkAcc = true;
        SetApplicationMainForm(shell);
        calls = std::make_unique<plat::ServerCalls>(conn(), &sink);
        loadFixture(*calls);
        shell->getData = [this](const QString &sql) { return calls->getData(sql); };
        shell->execMySql = [this](const QString &sql, QString &msg, bool tran) { return calls->execMySQL(sql, msg, tran); };
    }
    void TearDown() override
    {
        // The shell is unregistered before it is deleted, so the global main form never points at
        // a freed object.
        SetApplicationMainForm(nullptr);
        delete shell;
    }
    // Rows of a statement as "a|b|c" lines.
    QStringList rows(const QString &sql, const QStringList &fields)
    {
        plat::ClientDataSet ds;
        // On failure, the message shows the statement together with the errors the sink recorded.
        EXPECT_TRUE(calls->getData(sql, ds)) << sql.toStdString() << sink.texts.join(QLatin1Char('\n')).toStdString();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList r;
            for (const QString &f : fields)
                r << ds.fieldByName(f).asString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    static void pump()
    {
        // Three rounds, so that events posted while an earlier round was being handled are also
        // processed.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Serves as the program folder and is removed together with the fixture.
    QTemporaryDir dir;
    FakeMainForm *shell = nullptr;
    Sink sink;
    // Created in SetUp, because it needs the sink and the shared connection.
    std::unique_ptr<plat::ServerCalls> calls;
};

// The out-arguments of the purchase-order picker, and the call that fills them, made
// on the picker window itself or through the common functions.
struct ProvBillPick
{
    plat::ClientDataSet detail;
    // Passed to the picker so it fills the detail owned by this struct, not a data set owned by
    // the window.
    plat::ClientDataSet *detailPtr = &detail;
    QString bill, dept, deptName, prov, provName;
    bool all = false;
    QStringList items;
    double qty = 0;

    // Picker may be the picker window or ICommonFunction, since both take the same selectProvBill
    // arguments.
    template <class Picker>
    bool run(Picker *picker)
    {
        return picker->selectProvBill(bill, dept, deptName, prov, provName, all, detailPtr, items, qty);
    }
};

