// The money road of pumping bills against the running server: confirmation, collections and
// reversal through the rental procedures, with the books checked after every step. Each test
// builds its own small company corner (a contract customer, a truck with two fitted parts, bills)
// under fresh numbers in the shared demo database, so the tests do not see each other's rows.
#include "WireClient.h"

#include "TestServer.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QStringList>

#include <cmath>
#include <thread>

using zentortest::cell;
using zentortest::WireClient;

namespace {

// Counts the confirmed walk-in bills whose received amount is not what was collected against
// them: walk-in money stays with its bill, all of it.
QString walkInBillsOffTheirCollections()
{
    return QStringLiteral("select count(*) from abill b where custno='9999' and istat=1 and inAmt<>"
                          "(select isnull(sum(Amt),0) from ABincm r where r.custno='9999' and r.iFlag=1 and r.pabno=b.abno)");
}

// The walk-in customer's balance as its bills tell it: the open amounts of its confirmed bills,
// less the money collected against its bills that are not confirmed (reversed to be mended).
QString walkInBalanceByItsBills()
{
    return QStringLiteral("select (select isnull(sum(ovAmt),0) from abill where custno='9999' and istat=1)"
                          " - (select isnull(sum(r.Amt),0) from ABincm r join abill b on b.abno=r.pabno"
                          " where r.custno='9999' and r.iFlag=1 and b.istat<>1)");
}

// Counts the bills not confirmed that do not show the money they hold: a walk-in bill the
// walk-in collections taken against it, any other bill none.
QString billsNotShowingTheirMoney()
{
    return QStringLiteral("select count(*) from abill b where istat<>1 and inAmt<>(case when custno='9999' then"
                          " (select isnull(sum(Amt),0) from ABincm r where r.custno='9999' and r.iFlag=1 and r.pabno=b.abno)"
                          " else 0 end)");
}

// Counts the walk-in register rows that name no walk-in bill: money nothing can ever use.
QString strandedWalkInMoney()
{
    return QStringLiteral("select count(*) from ABincm r where r.custno='9999' and "
                          "not exists (select 1 from abill b where b.abno=r.pabno and b.custno='9999')");
}

qint64 cents(const plat::Variant &v)
{
    return v.isEmptyOrNull() ? 0 : std::llround(v.toDouble() * 100.0);
}

QString q(const QString &s)
{
    QString t = s;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Runs statements on the account-set file beside the server (a fault planted for one test).
void onDatabaseFile(const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(zentor::TestServer::instance().accountPath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

class RentalMoney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.logonDemo());
        c.runSqlEx(QStringLiteral("update sysSetting set FlRat=2"));
        newCorner();
    }

    // A fresh customer with a contract, a truck and its two parts, under new numbers.
    void newCorner()
    {
        static int serial = 0;
        ++serial;
        tag = QStringLiteral("M%1").arg(serial, 2, 10, QLatin1Char('0'));
        cust = tag;
        car = tag;
        contract = QStringLiteral("HT") + tag;
        c.runSqlEx(QStringLiteral("insert into customer(custno,custName,payAmt,conAmt,cType) values (%1,%2,0,0,0)")
                       .arg(q(cust), q(QStringLiteral("客户") + tag)));
        c.runSqlEx(QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName) values (%1,'2024-03-01',%2,%3,N'工程')")
                       .arg(q(contract), q(cust), q(QStringLiteral("客户") + tag)));
        c.runSqlEx(QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values (%1,N'37米',20,800,300,0)")
                       .arg(q(contract)));
        c.runSqlEx(QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values (%1,N'37米',0,0)").arg(q(car)));
        // One part on the truck before the jobs, one fitted after them.
        c.runSqlEx(QStringLiteral("insert into tbPjaz(tbno,Fdate,CName,carno,FLS,iStat) values (%1,'2024-03-01 09:00',N'眼镜板',%2,0,0)")
                       .arg(q(tag + QStringLiteral("P1")), q(car)));
        c.runSqlEx(QStringLiteral("insert into tbPjaz(tbno,Fdate,CName,carno,FLS,iStat) values (%1,'2024-06-01 09:00',N'切割环',%2,0,0)")
                       .arg(q(tag + QStringLiteral("P2")), q(car)));
        // And one fitted in the afternoon of the jobs' day (the jobs start at 08:00).
        c.runSqlEx(QStringLiteral("insert into tbPjaz(tbno,Fdate,CName,carno,FLS,iStat) values (%1,'2024-05-10 17:00',N'S阀',%2,0,0)")
                       .arg(q(tag + QStringLiteral("P3")), q(car)));
    }

    // An unconfirmed pumping bill of the fixture's customer on 2024-05-10: volume 30 and 4 hours
    // (0.5 shifts), so it wears each part by 30 + 2 * 0.5 = 31.
    QString addBill(double amount, const QString &custno = QString(), const QString &date = QStringLiteral("2024-05-10 08:00"))
    {
        const QString abno = QStringLiteral("%1-%2").arg(tag).arg(++bills, 2, 10, QLatin1Char('0'));
        const QString who = custno.isEmpty() ? cust : custno;
        c.runSqlEx(QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,carno,pumps,bsfl,bstbtim,bstb,amount,inAmt,ovAmt,istat,cType)"
                                  " values (%1,%2,%3,N'客户',%4,%5,N'37米',30,4,0.5,%6,0,%6,2,%7)")
                       .arg(q(abno), q(who == cust ? contract : QString()), q(who), q(date), q(car))
                       .arg(amount, 0, 'f', 2)
                       .arg(who == QLatin1String("9999") ? 1 : 0));
        return abno;
    }

    // ExecMySQL in a transaction, as the windows call the procedures; the refusal text or "".
    QString exec(const QString &sql, WireClient *client = nullptr)
    {
        WireClient &w = client ? *client : c;
        const plat::wire::Reply r = w.call(QStringLiteral("ExecMySQL"), {plat::Variant(sql), plat::Variant(QString()), plat::Variant(true)});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (r.result.toBool())
            return QString();
        const QString msg = r.args.size() > 1 ? r.args[1].toString() : QStringLiteral("?");
        return msg.isEmpty() ? QStringLiteral("?") : msg;
    }
    QString confirm(const QString &abno) { return exec(QStringLiteral("exec Proc_ABillConfirm %1,'admin'").arg(q(abno))); }
    QString reverse(const QString &abno) { return exec(QStringLiteral("exec Proc_ABillUnConfirm %1").arg(q(abno))); }
    QString collect(const QString &abno, double amount, const QString &custno = QString(), const QString &remark = QString(),
                    const QString &itemno = QStringLiteral("101"))
    {
        lastRecno = QStringLiteral("%1-SK%2").arg(tag).arg(++receipts);
        // The amount as the windows write it: two decimals of a double.
        return exec(QStringLiteral("exec Proc_ABincmSave %1,%2,'',%3,N'客户','2024-05-20 10:00',%4,'admin',%5,%6,'admin'")
                        .arg(q(lastRecno), q(abno), q(custno.isEmpty() ? cust : custno))
                        .arg(QString::number(amount, 'f', 2), q(itemno), q(remark)));
    }
    QString deleteEntry(const QString &recno) { return exec(QStringLiteral("exec Proc_ABincmDelete %1").arg(q(recno))); }
    // A walk-in job of `amount`, paid `paid` on site (the collection in lastRecno) and then
    // reversed to be mended.
    QString reversedPaidWalkInJob(double amount, double paid, const QString &remark)
    {
        const QString w = addBill(amount, QStringLiteral("9999"));
        EXPECT_EQ(confirm(w), QString());
        EXPECT_EQ(collect(w, paid, QStringLiteral("9999"), remark), QString());
        EXPECT_EQ(reverse(w), QString());
        return w;
    }

    qint64 billCents(const QString &abno, const char *field)
    {
        return cents(cell(c.getData(QStringLiteral("select * from abill where abno=%1").arg(q(abno))), 0, QString::fromLatin1(field)));
    }
    int state(const QString &abno)
    {
        return cell(c.getData(QStringLiteral("select istat from abill where abno=%1").arg(q(abno))), 0, QStringLiteral("istat")).toInt();
    }
    qint64 balance(const QString &custno = QString())
    {
        return cents(cell(c.getData(QStringLiteral("select tolAmt from customer where custno=%1").arg(q(custno.isEmpty() ? cust : custno))),
                          0, QStringLiteral("tolAmt")));
    }
    qint64 sumOf(const QString &sql) { return cents(c.getData(sql).cells.value(0)); }
    int count(const QString &sql) { return c.getData(sql).cells.value(0).toInt(); }
    qint64 wear(int part)
    {
        return sumOf(QStringLiteral("select FLS from tbPjaz where tbno=%1").arg(q(tag + QStringLiteral("P%1").arg(part))));
    }

    // The books of one customer and of the fixture's truck and parts.
    void expectBooksBalance(const QString &custno = QString())
    {
        const QString cn = q(custno.isEmpty() ? cust : custno);
        SCOPED_TRACE(QString(QStringLiteral("customer ") + cn).toStdString());
        const plat::DataPacket cu = c.getData(QStringLiteral("select conAmt,payAmt,tolAmt from customer where custno=%1").arg(cn));
        ASSERT_EQ(cu.rowCount(), 1);
        const qint64 con = cents(cell(cu, 0, "conAmt")), pay = cents(cell(cu, 0, "payAmt")), tol = cents(cell(cu, 0, "tolAmt"));
        EXPECT_EQ(con, sumOf(QStringLiteral("select isnull(sum(Amt),0) from AbillInfo where custno=%1").arg(cn)));
        EXPECT_EQ(pay, sumOf(QStringLiteral("select isnull(sum(Amt),0) from ABincm where iFlag=1 and custno=%1").arg(cn)));
        EXPECT_EQ(tol, con - pay);
        const plat::DataPacket bs = c.getData(QStringLiteral("select abno,istat,amount,inAmt,ovAmt from abill where custno=%1").arg(cn));
        qint64 open = 0;
        for (int r = 0; r < bs.rowCount(); ++r) {
            SCOPED_TRACE(cell(bs, r, "abno").toString().toStdString());
            const qint64 amount = cents(cell(bs, r, "amount")), in = cents(cell(bs, r, "inAmt")), ov = cents(cell(bs, r, "ovAmt"));
            EXPECT_EQ(ov, amount - in);
            if (cell(bs, r, "istat").toInt() == 1) {
                EXPECT_GE(in, 0);
                EXPECT_LE(in, amount);
                open += ov;
            }
        }
        // A bill not confirmed shows the money it holds.
        EXPECT_EQ(count(billsNotShowingTheirMoney()), 0);
        if (cn != QLatin1String("'9999'")) {
            EXPECT_EQ(open, std::max<qint64>(tol, 0));
        } else {
            // Walk-in money pools nothing: each confirmed walk-in bill holds what was collected
            // against it, up to its amount.
            EXPECT_EQ(count(walkInBillsOffTheirCollections()), 0);
            EXPECT_EQ(count(strandedWalkInMoney()), 0);
            EXPECT_EQ(tol, sumOf(walkInBalanceByItsBills()));
        }
        // What the register rows paid is what the bills received.
        EXPECT_EQ(sumOf(QStringLiteral("select isnull(sum(inAmt),0) from abill where custno=%1 and istat=1").arg(cn)),
                  sumOf(QStringLiteral("select isnull(sum(x.Amt),0) from ABincmAlloc x join ABincm r on r.recno=x.recno where r.custno=%1").arg(cn)));
        // The truck carries exactly its confirmed jobs, the parts exactly the wear booked on them.
        const QString cr = q(car);
        EXPECT_EQ(sumOf(QStringLiteral("select BSFL from car where carno=%1").arg(cr)),
                  sumOf(QStringLiteral("select isnull(sum(bsfl),0) from abill where istat=1 and carno=%1").arg(cr)));
        EXPECT_EQ(sumOf(QStringLiteral("select BSTB from car where carno=%1").arg(cr)),
                  sumOf(QStringLiteral("select isnull(sum(bstb),0) from abill where istat=1 and carno=%1").arg(cr)));
        for (int p = 1; p <= 3; ++p)
            EXPECT_EQ(wear(p), sumOf(QStringLiteral("select isnull(sum(Fls),0) from ABillWear where tbno=%1")
                                         .arg(q(tag + QStringLiteral("P%1").arg(p)))));
    }

    // Every row the money steps write, as text, to show that a failed step changed nothing.
    QString snapshot()
    {
        QStringList out;
        const QString cn = q(cust), cr = q(car);
        for (const QString &sql : {QStringLiteral("select conAmt,payAmt from customer where custno=%1").arg(cn),
                                   QStringLiteral("select abno,istat,inAmt,ovAmt from abill where custno=%1 order by abno").arg(cn),
                                   QStringLiteral("select count(*) from AbillInfo where custno=%1").arg(cn),
                                   QStringLiteral("select count(*) from ABincm where custno=%1").arg(cn),
                                   QStringLiteral("select BSFL,BSTB from car where carno=%1").arg(cr),
                                   QStringLiteral("select tbno,FLS from tbPjaz where carno=%1 order by tbno").arg(cr),
                                   QStringLiteral("select count(*) from ABillWear where tbno like %1").arg(q(tag + QStringLiteral("P%"))) }) {
            const plat::DataPacket p = c.getData(sql);
            for (const plat::Variant &v : p.cells)
                out << v.toString();
            out << QStringLiteral("|");
        }
        return out.join(u',');
    }

    WireClient c{zentor::TestServer::instance().host(), zentor::TestServer::instance().port()};
    QString tag, cust, car, contract;
    QString lastRecno;
    int bills = 0, receipts = 0;
};

TEST_F(RentalMoney, ConfirmationAppliesTheCustomersCredit)
{
    struct Case { double prepaid; qint64 inAmt, ovAmt, balance; };
    for (const Case &k : {Case{300, 30000, 20000, 20000}, Case{800, 50000, 0, -30000}, Case{0, 0, 50000, 50000}}) {
        newCorner();
        SCOPED_TRACE(k.prepaid);
        if (k.prepaid > 0) {
            ASSERT_EQ(collect(QString(), k.prepaid), QString()); // a prepayment: no bill
            expectBooksBalance();
            EXPECT_EQ(balance(), -qint64(k.prepaid * 100));
        }
        const QString a = addBill(500);
        ASSERT_EQ(confirm(a), QString());
        EXPECT_EQ(state(a), 1);
        EXPECT_EQ(billCents(a, "inAmt"), k.inAmt);
        EXPECT_EQ(billCents(a, "ovAmt"), k.ovAmt);
        EXPECT_EQ(balance(), k.balance);
        expectBooksBalance();
    }
}

TEST_F(RentalMoney, ConfirmationBooksTruckAndWearOnPartsFittedByTheJobsDay)
{
    const QString a = addBill(500);
    ASSERT_EQ(confirm(a), QString());
    EXPECT_EQ(sumOf(QStringLiteral("select BSFL from car where carno=%1").arg(q(car))), 3000);
    EXPECT_EQ(sumOf(QStringLiteral("select BSTB from car where carno=%1").arg(q(car))), 50);
    EXPECT_EQ(wear(1), 3100); // fitted before the job: 30 + 2 * 0.5
    EXPECT_EQ(wear(2), 0);    // fitted after the job
    EXPECT_EQ(wear(3), 3100); // fitted later on the job's own day
    const plat::DataPacket led = c.getData(QStringLiteral("select pabno,custno,pBillno,Amt,creater,Fdate from AbillInfo where pabno=%1").arg(q(a)));
    ASSERT_EQ(led.rowCount(), 1);
    EXPECT_EQ(cents(cell(led, 0, "Amt")), 50000);
    EXPECT_EQ(cell(led, 0, "pBillno").toString(), contract);
    EXPECT_EQ(cell(led, 0, "creater").toString(), QStringLiteral("admin"));
    EXPECT_FALSE(cell(led, 0, "Fdate").isEmptyOrNull());
    expectBooksBalance();
}

TEST_F(RentalMoney, CollectionPaysTheChosenBillFirstThenTheOthersByNumber)
{
    const QString b1 = addBill(200), b2 = addBill(300), chosen = addBill(500);
    for (const QString &b : {b1, b2, chosen})
        ASSERT_EQ(confirm(b), QString());
    expectBooksBalance();
    ASSERT_EQ(collect(chosen, 800), QString());
    EXPECT_EQ(billCents(chosen, "inAmt"), 50000);
    EXPECT_EQ(billCents(b1, "inAmt"), 20000);
    EXPECT_EQ(billCents(b2, "inAmt"), 10000);
    EXPECT_EQ(billCents(b2, "ovAmt"), 20000);
    EXPECT_EQ(balance(), 20000);
    expectBooksBalance();
}

TEST_F(RentalMoney, ThreeThirdsCloseABillExactly)
{
    const QString a = addBill(100);
    ASSERT_EQ(confirm(a), QString());
    for (double part : {33.33, 33.33, 33.34}) {
        ASSERT_EQ(collect(a, part), QString());
        expectBooksBalance();
    }
    EXPECT_EQ(billCents(a, "inAmt"), 10000);
    EXPECT_EQ(billCents(a, "ovAmt"), 0);
    EXPECT_EQ(balance(), 0);
}

TEST_F(RentalMoney, ReversalReallocatesTheFreedMoneyAndReconfirmationUsesTheCredit)
{
    const QString x = addBill(500), y = addBill(300);
    ASSERT_EQ(confirm(x), QString());
    ASSERT_EQ(confirm(y), QString());
    ASSERT_EQ(collect(x, 600), QString());
    EXPECT_EQ(billCents(x, "inAmt"), 50000);
    EXPECT_EQ(billCents(y, "inAmt"), 10000);
    expectBooksBalance();

    ASSERT_EQ(reverse(x), QString());
    EXPECT_EQ(state(x), 2);
    EXPECT_EQ(billCents(x, "inAmt"), 0);
    EXPECT_EQ(billCents(x, "ovAmt"), 50000);
    EXPECT_EQ(billCents(y, "inAmt"), 30000); // the freed 500 pays the rest of y
    EXPECT_EQ(balance(), -30000);
    EXPECT_EQ(wear(1), 3100); // y's wear stays, x's is gone
    EXPECT_EQ(count(QStringLiteral("select count(*) from ABincm where custno=%1").arg(q(cust))), 1); // the register keeps its row
    expectBooksBalance();

    ASSERT_EQ(confirm(x), QString());
    EXPECT_EQ(billCents(x, "inAmt"), 30000);
    EXPECT_EQ(billCents(x, "ovAmt"), 20000);
    EXPECT_EQ(balance(), 20000);
    EXPECT_EQ(wear(1), 6200);
    expectBooksBalance();
}

TEST_F(RentalMoney, RefusalsChangeNothing)
{
    const QString a = addBill(500);
    ASSERT_EQ(confirm(a), QString());
    const QString before = snapshot();
    EXPECT_EQ(confirm(a), QStringLiteral("当前泵送单已确认!"));
    const QString b = addBill(200);
    const QString withB = snapshot();
    EXPECT_EQ(reverse(b), QStringLiteral("当前泵送单已反确认!"));
    EXPECT_EQ(confirm(tag + QStringLiteral("-none")), QStringLiteral("无单!"));
    EXPECT_EQ(collect(a, 0), QStringLiteral("收款金额不能为零"));
    EXPECT_EQ(snapshot(), withB);
    EXPECT_NE(before, withB);
    EXPECT_EQ(count(QStringLiteral("select count(*) from AbillInfo where pabno=%1").arg(q(a))), 1);
    expectBooksBalance();
}

TEST_F(RentalMoney, TwoUsersConfirmingAtOnceBookTheBillOnce)
{
    const QString a = addBill(500);
    QString first, second;
    auto run = [&](QString *out) {
        WireClient w(zentor::TestServer::instance().host(), zentor::TestServer::instance().port());
        if (!w.logonDemo()) {
            *out = QStringLiteral("logon");
            return;
        }
        *out = exec(QStringLiteral("exec Proc_ABillConfirm %1,'admin'").arg(q(a)), &w);
    };
    std::thread t1(run, &first), t2(run, &second);
    t1.join();
    t2.join();
    QStringList results{first, second};
    results.sort();
    EXPECT_EQ(results, (QStringList{QString(), QStringLiteral("当前泵送单已确认!")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from AbillInfo where pabno=%1").arg(q(a))), 1);
    expectBooksBalance();
}

TEST_F(RentalMoney, AFailureInsideConfirmOrCollectChangesNothing)
{
    const QString a = addBill(500), b = addBill(300);
    ASSERT_EQ(confirm(b), QString());
    ASSERT_EQ(collect(QString(), 100), QString()); // credit, so the failed confirm would apply some
    const QString before = snapshot();

    // The wear step comes after the ledger row, the customer figures and the truck totals.
    const QString trigger = QStringLiteral("test_fail_") + tag;
    onDatabaseFile(QStringLiteral("create trigger %1 before update on tbPjaz when new.carno=%2 begin select raise(abort,'forced failure'); end")
                       .arg(trigger, q(car)));
    EXPECT_TRUE(confirm(a).contains(QStringLiteral("forced failure")));
    EXPECT_EQ(snapshot(), before);
    onDatabaseFile(QStringLiteral("drop trigger %1").arg(trigger));

    // The customer figures are recomputed last, after the register row and the allocation.
    onDatabaseFile(QStringLiteral("create trigger %1 before update on customer when new.custno=%2 begin select raise(abort,'forced failure'); end")
                       .arg(trigger, q(cust)));
    EXPECT_TRUE(collect(b, 100).contains(QStringLiteral("forced failure")));
    EXPECT_EQ(snapshot(), before);
    onDatabaseFile(QStringLiteral("drop trigger %1").arg(trigger));

    ASSERT_EQ(confirm(a), QString());
    EXPECT_EQ(billCents(a, "inAmt"), 0); // the credit of 100 already went to b
    expectBooksBalance();
}

TEST_F(RentalMoney, WalkInMoneyPaysOnlyTheChosenBill)
{
    const QString w1 = addBill(400, QStringLiteral("9999")), w2 = addBill(100, QStringLiteral("9999"));
    ASSERT_EQ(confirm(w1), QString());
    ASSERT_EQ(confirm(w2), QString());
    EXPECT_EQ(collect(w1, 500, QStringLiteral("9999")), QStringLiteral("请在备注里面说明款项客户，用于识别."));
    EXPECT_EQ(collect(QString(), 50, QStringLiteral("9999"), QStringLiteral("张三")), QStringLiteral("临时客户不能预收款."));
    // Every walk-in bill of the company, the demo's open ones included: only w1 may change.
    const QString walkInBills = QStringLiteral("select abno,inAmt from abill where custno='9999' and abno<>%1 order by abno").arg(q(w1));
    auto walkInRows = [&] {
        QStringList out;
        const plat::DataPacket p = c.getData(walkInBills);
        for (int r = 0; r < p.rowCount(); ++r)
            out << cell(p, r, "abno").toString() + QLatin1Char('=') + QString::number(cents(cell(p, r, "inAmt")));
        return out;
    };
    const QStringList othersBefore = walkInRows();
    ASSERT_GE(othersBefore.size(), 2) << "other open walk-in bills exist beside this test's";
    ASSERT_EQ(collect(w1, 400, QStringLiteral("9999"), QStringLiteral("张三")), QString());
    EXPECT_EQ(billCents(w1, "inAmt"), 40000);
    EXPECT_EQ(walkInRows(), othersBefore) << "one walk-in customer's money paid another's bill";
    const QString w3 = addBill(50, QStringLiteral("9999"));
    ASSERT_EQ(confirm(w3), QString());
    EXPECT_EQ(billCents(w3, "inAmt"), 0); // and the pool is no credit
    expectBooksBalance(QStringLiteral("9999"));
}

TEST_F(RentalMoney, WalkInMoneyStaysWithItsBillThroughReversalAndReconfirmation)
{
    const QString w = addBill(400, QStringLiteral("9999")), other = addBill(300, QStringLiteral("9999"));
    ASSERT_EQ(confirm(other), QString());
    ASSERT_EQ(confirm(w), QString());
    ASSERT_EQ(collect(w, 400, QStringLiteral("9999"), QStringLiteral("李四现场付清")), QString());
    expectBooksBalance(QStringLiteral("9999"));

    ASSERT_EQ(reverse(w), QString());
    EXPECT_EQ(billCents(w, "inAmt"), 40000) << "the bill shows the money it holds";
    EXPECT_EQ(billCents(other, "inAmt"), 0) << "the freed walk-in money paid another walk-in job";
    expectBooksBalance(QStringLiteral("9999"));

    // Corrected (the editor keeps 应收金额 its amount less what it holds) and confirmed again:
    // paid as before, not owed.
    c.runSqlEx(QStringLiteral("update abill set amount=450,ovAmt=450-inAmt where abno=%1").arg(q(w)));
    ASSERT_EQ(confirm(w), QString());
    EXPECT_EQ(billCents(w, "inAmt"), 40000);
    EXPECT_EQ(billCents(w, "ovAmt"), 5000);
    EXPECT_EQ(count(QStringLiteral("select count(*) from abill where abno=%1 and istat=1 and ovAmt>0").arg(q(w))), 1);
    expectBooksBalance(QStringLiteral("9999"));
}

// Walk-in money pays only its own bill, so no road leaves any of it on no bill: a collection
// above what the bill still lacks is refused, naming both amounts, and so is confirming a bill
// mended below what was collected against it. After every step, refused or not, the walk-in
// customer's balance is what its bills say.
TEST_F(RentalMoney, WalkInMoneyNeverExceedsItsBillOnAnyRoad)
{
    enum Road { Confirm, Collect, Reverse, Change, DeleteCollection };
    struct Step
    {
        Road road;
        double amount;       // collected, or the bill's new amount
        const char *refusal; // "" when the step goes through; %1 is the bill
    };
    const QString above = QStringLiteral("临时客户的收款只付本单:收款金额%2大于泵送单[%1]的未收金额%3,不能收款.");
    const QString overHeld = QStringLiteral("泵送单[%1]已收临时客户的款%2,多于总金额%3,不能确认;请先在收支管理中删除多收的收款.");
    const struct
    {
        const char *name;
        double bill;
        std::vector<Step> steps;
        qint64 inAmt; // the bill's received amount at the end
    } cases[] = {
        {"more than the bill", 200, {{Confirm, 0, ""}, {Collect, 300, "300.00|200.00"}, {Collect, 200, ""}, {Collect, 0.01, "0.01|0.00"}}, 20000},
        {"more than the rest of the bill", 200, {{Confirm, 0, ""}, {Collect, 150, ""}, {Collect, 100, "100.00|50.00"}, {Collect, 50, ""}}, 20000},
        {"before the confirmation", 200, {{Collect, 250, "250.00|200.00"}, {Collect, 200, ""}, {Confirm, 0, ""}, {Collect, 1, "1.00|0.00"}}, 20000},
        {"reversed, lowered and confirmed again", 400,
         {{Confirm, 0, ""}, {Collect, 400, ""}, {Reverse, 0, ""}, {Change, 300, ""}, {Confirm, 0, "!400.00|300.00"},
          {DeleteCollection, 0, ""}, {Confirm, 0, ""}, {Collect, 300, ""}}, 30000},
        {"reversed, raised and confirmed again", 400,
         {{Confirm, 0, ""}, {Collect, 400, ""}, {Reverse, 0, ""}, {Change, 450, ""}, {Confirm, 0, ""}, {Collect, 60, "60.00|50.00"},
          {Collect, 50, ""}}, 45000},
        {"paid and its money deleted", 200, {{Confirm, 0, ""}, {Collect, 200, ""}, {DeleteCollection, 0, ""}, {Collect, 200, ""}}, 20000},
        {"money handed back", 200, {{Confirm, 0, ""}, {Collect, 200, ""}, {Collect, -50, "-"}}, 20000},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const QString w = addBill(k.bill, QStringLiteral("9999"));
        for (const Step &step : k.steps) {
            const char *const roads[] = {"confirm", "collect", "reverse", "change the amount", "delete the collection"};
            SCOPED_TRACE(std::string(roads[step.road]) + " " + std::to_string(step.amount));
            QString got;
            switch (step.road) {
            case Confirm: got = confirm(w); break;
            case Collect: got = collect(w, step.amount, QStringLiteral("9999"), QStringLiteral("现场付款")); break;
            case Reverse: got = reverse(w); break;
            case Change:
                // As the editor saves it: 应收金额 is the amount less what the bill holds.
                got = exec(QStringLiteral("update abill set amount=%1,ovAmt=%1-inAmt where abno=%2").arg(step.amount).arg(q(w)));
                break;
            case DeleteCollection: got = deleteEntry(lastRecno); break;
            }
            const QString refusal = QString::fromUtf8(step.refusal);
            QString expected;
            if (refusal == QLatin1String("-"))
                expected = QStringLiteral("临时客户的收款金额不能为负数;退款请在收支管理中删除原收款.");
            else if (refusal.startsWith(u'!'))
                expected = overHeld.arg(w, refusal.mid(1).section(u'|', 0, 0), refusal.section(u'|', 1));
            else if (!refusal.isEmpty())
                expected = above.arg(w, refusal.section(u'|', 0, 0), refusal.section(u'|', 1));
            EXPECT_EQ(got, expected);
            expectBooksBalance(QStringLiteral("9999"));
        }
        EXPECT_EQ(billCents(w, "inAmt"), k.inAmt);
    }
    // Walk-in money goes to a walk-in bill only: a contract customer's bill pays none of it.
    const QString contractBill = addBill(300);
    ASSERT_EQ(confirm(contractBill), QString());
    EXPECT_EQ(collect(contractBill, 100, QStringLiteral("9999"), QStringLiteral("现场付款")),
              QStringLiteral("泵送单[%1]不是临时客户的泵送单,临时客户的收款只付本单.").arg(contractBill));
    EXPECT_EQ(billCents(contractBill, "inAmt"), 0);
    expectBooksBalance(QStringLiteral("9999"));
}

// A paid walk-in job reversed to be mended: its bill cannot be deleted while its money names it,
// and when a contract is picked on it the money goes with it to the contract customer.
TEST_F(RentalMoney, WalkInMoneyNeverStrandsWhenItsBillIsDeletedOrMoved)
{
    const QString w = reversedPaidWalkInJob(400, 400, QStringLiteral("王五现场付清"));
    const QString paid = lastRecno;

    EXPECT_TRUE(exec(QStringLiteral("delete from abill where abno=%1").arg(q(w))).contains(QStringLiteral("临时客户的收款")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from abill where abno=%1").arg(q(w))), 1);
    expectBooksBalance(QStringLiteral("9999"));

    // The contract customer owes 300 on a confirmed bill; the editor saves the picked contract
    // and carries the money along in one transaction.
    const QString y = addBill(300);
    ASSERT_EQ(confirm(y), QString());
    ASSERT_EQ(exec(QStringLiteral("update abill set custno=%1,custname=N'客户',pBillno=%2,cType=0 where abno=%3 "
                                  "exec Proc_ABillTakeCollections %3")
                       .arg(q(cust), q(contract), q(w))),
              QString());
    EXPECT_EQ(cell(c.getData(QStringLiteral("select custno from ABincm where recno=%1").arg(q(paid))), 0, QStringLiteral("custno")).toString(), cust);
    EXPECT_EQ(billCents(y, "inAmt"), 30000) << "the money is the contract customer's credit";
    expectBooksBalance(QStringLiteral("9999"));
    expectBooksBalance();

    ASSERT_EQ(confirm(w), QString());
    EXPECT_EQ(billCents(w, "inAmt"), 10000);
    EXPECT_EQ(balance(), 30000);
    expectBooksBalance();
    expectBooksBalance(QStringLiteral("9999"));
}

// A bill moved off the walk-in customer by a road that carries no money along (a plain
// update): its confirmation takes the walk-in money collected against it to the customer
// first, so the bill is paid from it.
TEST_F(RentalMoney, ConfirmingABillMovedOffTheWalkInCustomerTakesItsMoneyAlong)
{
    const QString w = reversedPaidWalkInJob(400, 250, QStringLiteral("赵六现场付"));
    const QString paid = lastRecno;
    ASSERT_EQ(exec(QStringLiteral("update abill set custno=%1,custname=N'客户',pBillno=%2,cType=0 where abno=%3")
                       .arg(q(cust), q(contract), q(w))),
              QString());
    const QString owner = QStringLiteral("select custno from ABincm where recno=%1").arg(q(paid));
    ASSERT_EQ(cell(c.getData(owner), 0, QStringLiteral("custno")).toString(), QStringLiteral("9999")) << "the update moved no money";

    ASSERT_EQ(confirm(w), QString());
    EXPECT_EQ(cell(c.getData(owner), 0, QStringLiteral("custno")).toString(), cust);
    EXPECT_EQ(billCents(w, "inAmt"), 25000) << "paid from the money taken against it";
    EXPECT_EQ(balance(), 15000);
    expectBooksBalance();
    expectBooksBalance(QStringLiteral("9999"));
}

TEST_F(RentalMoney, DeletingACollectionLetsTheRemainingCreditPayTheReopenedBills)
{
    const QString x = addBill(500), y = addBill(300);
    ASSERT_EQ(confirm(x), QString());
    ASSERT_EQ(confirm(y), QString());
    ASSERT_EQ(collect(x, 500), QString());
    const QString paidX = lastRecno;
    ASSERT_EQ(collect(y, 600), QString()); // 300 on y, 300 left as credit
    const QString paidYAndCredit = lastRecno;
    EXPECT_EQ(balance(), -30000);
    expectBooksBalance();

    ASSERT_EQ(deleteEntry(paidX), QString());
    EXPECT_EQ(balance(), 20000);
    EXPECT_EQ(billCents(x, "inAmt"), 30000) << "the credit of 300 pays the reopened bill";
    EXPECT_EQ(billCents(x, "ovAmt"), 20000);
    EXPECT_EQ(sumOf(QStringLiteral("select isnull(sum(Amt),0) from ABincmAlloc where recno=%1").arg(q(paidYAndCredit))), 60000);
    expectBooksBalance();

    EXPECT_EQ(deleteEntry(paidX), QStringLiteral("收支记录[%1]不存在或已被删除!").arg(paidX));
}

TEST_F(RentalMoney, TheServerRefusesWhatNoWindowSends)
{
    const QString a = addBill(500), negative = addBill(-100);
    ASSERT_EQ(confirm(a), QString());
    const QString before = snapshot();
    EXPECT_EQ(collect(a, 100, tag + QStringLiteral("X")), QStringLiteral("客户[%1X]不存在,不能收款.").arg(tag));
    EXPECT_EQ(collect(a, 100, QString(), QString(), QStringLiteral("201")), QStringLiteral("收款类别[201]不是收入类,不能收款."));
    EXPECT_EQ(collect(a, 100, QString(), QString(), QStringLiteral("9Z9")), QStringLiteral("收款类别[9Z9]不存在,不能收款."));
    EXPECT_EQ(confirm(negative), QStringLiteral("泵送单[%1]的总金额为负数,不能确认!").arg(negative));
    EXPECT_EQ(state(negative), 2);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ABincm where custno like %1").arg(q(tag + QLatin1Char('%')))), 0);
    c.runSqlEx(QStringLiteral("delete from abill where abno=%1").arg(q(negative))); // no window makes one
}

TEST_F(RentalMoney, AmountsAreStoredToTheRightCent)
{
    // Neither 0.29 nor 4.35 is exact in binary: times 100 they fall just below the cent.
    const QString a = addBill(10);
    ASSERT_EQ(confirm(a), QString());
    for (double amount : {0.29, 4.35}) {
        SCOPED_TRACE(amount);
        ASSERT_EQ(collect(a, amount), QString());
        EXPECT_EQ(sumOf(QStringLiteral("select Amt from ABincm where recno=%1").arg(q(lastRecno))), std::llround(amount * 100));
        EXPECT_EQ(sumOf(QStringLiteral("select Amt from ABincmAlloc where recno=%1").arg(q(lastRecno))), std::llround(amount * 100));
    }
    EXPECT_EQ(billCents(a, "inAmt"), 464);
    EXPECT_EQ(billCents(a, "ovAmt"), 536);
    EXPECT_EQ(balance(), 536);
    expectBooksBalance();
}

} // namespace

namespace {

// The demo company's books: every customer's figures follow its ledger and register, every
// bill's open amount its money, every truck its confirmed jobs and every part its booked wear.
TEST(RentalDemoBooks, Balance)
{
    WireClient c(zentor::TestServer::instance().host(), zentor::TestServer::instance().port());
    ASSERT_TRUE(c.logonDemo());
    auto scalar = [&](const QString &sql) { return c.getData(sql).cells.value(0); };
    const plat::DataPacket cu = c.getData(QStringLiteral(
        "select custno,conAmt,payAmt,tolAmt,"
        "(select isnull(sum(Amt),0) from AbillInfo a where a.custno=c.custno) led,"
        "(select isnull(sum(Amt),0) from ABincm r where r.custno=c.custno and r.iFlag=1) reg,"
        "(select isnull(sum(ovAmt),0) from abill b where b.custno=c.custno and b.istat=1) open "
        "from customer c where c.custno in ('0001','0002','0003','0004','9999')"));
    ASSERT_EQ(cu.rowCount(), 5);
    for (int r = 0; r < cu.rowCount(); ++r) {
        const QString no = cell(cu, r, "custno").toString();
        SCOPED_TRACE(no.toStdString());
        EXPECT_EQ(cents(cell(cu, r, "conAmt")), cents(cell(cu, r, "led")));
        EXPECT_EQ(cents(cell(cu, r, "payAmt")), cents(cell(cu, r, "reg")));
        EXPECT_EQ(cents(cell(cu, r, "tolAmt")), cents(cell(cu, r, "conAmt")) - cents(cell(cu, r, "payAmt")));
        if (no != QLatin1String("9999")) {
            EXPECT_EQ(cents(cell(cu, r, "open")), std::max<qint64>(cents(cell(cu, r, "tolAmt")), 0));
        } else {
            EXPECT_EQ(scalar(walkInBillsOffTheirCollections()).toInt(), 0);
            EXPECT_EQ(scalar(strandedWalkInMoney()).toInt(), 0);
            EXPECT_EQ(cents(cell(cu, r, "tolAmt")), cents(scalar(walkInBalanceByItsBills())));
        }
        EXPECT_GT(cents(cell(cu, r, "conAmt")), 0) << "every demo customer has confirmed work";
    }
    EXPECT_LT(cents(scalar(QStringLiteral("select tolAmt from customer where custno='0004'"))), 0) << "the prepayment is credit";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from abill where ovAmt<>amount-inAmt or inAmt<0 or inAmt>amount")).toInt(), 0);
    EXPECT_EQ(scalar(billsNotShowingTheirMoney()).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from car c where carno in ('01','02','03') and ("
                                    "BSFL<>(select isnull(sum(bsfl),0) from abill b where b.carno=c.carno and b.istat=1) or "
                                    "BSTB<>(select isnull(sum(bstb),0) from abill b where b.carno=c.carno and b.istat=1))")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tbPjaz p where tbno like 'PJ24%' and "
                                    "FLS<>(select isnull(sum(Fls),0) from ABillWear w where w.tbno=p.tbno)")).toInt(), 0);
    for (int state : {0, 1, 2})
        EXPECT_GT(scalar(QStringLiteral("select count(*) from abill where istat=%1").arg(state)).toInt(), 0) << state;
}

} // namespace
