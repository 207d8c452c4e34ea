// The three money steps of a pumping bill, each one server call (ExecMySQL in a transaction),
// over a customer who already has 1,000 open confirmed bills and a truck with fitted parts;
// and a walk-in collection beside a contract customer's, each customer with 100,000
// collections in the register (BM_CollectWalkInPaired).
#include "Database.h"
#include "TestServer.h"

#include "ServerCalls.h"
#include "ServerConnection.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace plat;

namespace {

constexpr int kOpenBills = 1000;

struct ThrowingSink : ErrorSink
{
    void showErrorText(const QString &t) override { throw std::runtime_error(t.toStdString()); }
    void showErrorBox(const QString &t) override { throw std::runtime_error(t.toStdString()); }
};

struct Fixture
{
    ServerConnection conn;
    ThrowingSink sink;
    ServerCalls calls{conn, &sink};
    int receipts = 0;

    Fixture()
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        conn.setHost(QStringLiteral("%1:%2").arg(s.host()).arg(s.port()));
        conn.setCredentials(zentor::TestServer::demoUser(), s.demoPasswordEnciphered());
        conn.setCallTimeout(0);
        run(QStringLiteral("insert into customer(custno,custName,payAmt,conAmt,cType) values ('B001',N'基准客户',0,0,0)"));
        run(QStringLiteral("insert into car(carno,pumps,BSFL,BSTB) values ('B1',N'37米',0,0)"));
        for (int p = 1; p <= 5; ++p)
            run(QStringLiteral("insert into tbPjaz(tbno,Fdate,CName,carno,FLS) values ('BP%1','2024-01-01',N'配件','B1',0)").arg(p));
        QString batch;
        for (int i = 0; i <= kOpenBills; ++i)
            batch += QStringLiteral("insert into abill(abno,custno,custname,Fdate,carno,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
                                    " values ('BB%1','B001',N'基准客户','2024-05-01','B1',30,0.5,500,0,500,2,0);\n")
                         .arg(i, 5, 10, QLatin1Char('0'));
        run(batch);
        // Bill BB00000 is the one the benchmarks confirm and reverse; the others stay open.
        for (int i = 1; i <= kOpenBills; ++i)
            step(QStringLiteral("exec Proc_ABillConfirm 'BB%1','admin'").arg(i, 5, 10, QLatin1Char('0')));
    }

    void run(const QString &sql) { calls.runSQL(sql); }
    void step(const QString &sql)
    {
        QString msg;
        if (!calls.execMySQL(sql, msg, true))
            throw std::runtime_error(msg.toStdString());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ConfirmBill(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.step(QStringLiteral("exec Proc_ABillConfirm 'BB00000','admin'"));
        state.PauseTiming();
        f.step(QStringLiteral("exec Proc_ABillUnConfirm 'BB00000'"));
        state.ResumeTiming();
    }
}

void BM_ReverseBill(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.step(QStringLiteral("exec Proc_ABillConfirm 'BB00000','admin'"));
        state.ResumeTiming();
        f.step(QStringLiteral("exec Proc_ABillUnConfirm 'BB00000'"));
    }
}

// A collection against the newest bill: the chosen bill is read by key, the rest walks the
// customer's open bills.
void BM_Collect(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const QString recno = QStringLiteral("BSK%1").arg(++f.receipts);
        f.step(QStringLiteral("exec Proc_ABincmSave '%1','BB%2','','B001',N'基准客户','2024-05-20',600,'admin','101','','admin'")
                   .arg(recno)
                   .arg(kOpenBills, 5, 10, QLatin1Char('0')));
    }
}

constexpr int kRegister = 100000;

// Rows written straight into the demo set: `count` rows of `sql` with the number i bound first.
void fillRows(const char *sql, int count)
{
    zentor::Database db(zentor::TestServer::instance().accountPath());
    sqlite3 *h = db.handle();
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_int(st, 1, i);
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
}

// 100,000 collections of the contract customer B001 and 100,000 of the walk-in customer over
// 1,000 paid walk-in bills, and the walk-in bill WB00000 (confirmed, 100,000 open) to collect on.
void fillRegister()
{
    static bool filled = false;
    if (filled)
        return;
    fixture();
    fillRows("insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,iFlag,itemno,remark,creater)"
             " values('BR'||substr('00000'||?1,-6),'BB'||substr('0000'||(?1%1000+1),-5),'','B001','基准客户',"
             "'2024-05-10',10,'admin',1,'101','','admin')",
             kRegister);
    fillRows("insert into abill(abno,custno,custname,Fdate,carno,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
             " values('WB'||substr('0000'||(?1+1),-5),'9999','临时客户','2024-05-01','B1',30,0.5,10000,10000,0,1,1)",
             1000);
    fillRows("insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,iFlag,itemno,remark,creater)"
             " values('WR'||substr('00000'||?1,-6),'WB'||substr('0000'||(?1%1000+1),-5),'','9999','临时客户',"
             "'2024-05-10',100,'admin',1,'101','散户','admin')",
             kRegister);
    fillRows("insert into abill(abno,custno,custname,Fdate,carno,bsfl,bstb,amount,inAmt,ovAmt,istat,cType)"
             " values('WB00000','9999','临时客户','2024-05-01','B1',30,0.5,100000,0,100000,1,1)",
             1);
    zentor::TestServer::instance().adminSql(QStringList{
        QStringLiteral("update customer set payAmt=isnull((select sum(Amt) from ABincm where iFlag=1 and custno=customer.custno),0)"
                       " where custno in ('B001','9999')")});
    filled = true;
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A walk-in collection against its own bill, paired in every iteration (the order
// alternating) with a contract customer's collection against its newest bill, each customer
// holding 100,000 collections.
void BM_CollectWalkInPaired(benchmark::State &state)
{
    Fixture &f = fixture();
    fillRegister();
    std::vector<double> walkIn, contract;
    bool walkInFirst = true;
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (int side = 0; side < 2; ++side) {
            const bool isWalkIn = (side == 0) == walkInFirst;
            QElapsedTimer t;
            t.start();
            if (isWalkIn)
                f.step(QStringLiteral("exec Proc_ABincmSave 'BWK%1','WB00000','','9999',N'临时客户','2024-05-20',100,'admin','101',"
                                      "N'散户甲','admin'")
                           .arg(n));
            else
                f.step(QStringLiteral("exec Proc_ABincmSave 'BCK%1','BB%2','','B001',N'基准客户','2024-05-20',600,'admin','101','','admin'")
                           .arg(n)
                           .arg(kOpenBills, 5, 10, QLatin1Char('0')));
            (isWalkIn ? walkIn : contract).push_back(msSince(t));
        }
        walkInFirst = !walkInFirst;
    }
    std::sort(walkIn.begin(), walkIn.end());
    std::sort(contract.begin(), contract.end());
    const double w = walkIn[walkIn.size() / 2], c = contract[contract.size() / 2];
    state.counters["walkin_median_ms"] = w;
    state.counters["contract_median_ms"] = c;
    state.counters["ratio"] = c > 0 ? w / c : 0;
}

} // namespace

BENCHMARK(BM_ConfirmBill)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ReverseBill)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Collect)->Unit(benchmark::kMillisecond)->Iterations(50);
// The register stays once written: this one comes last.
BENCHMARK(BM_CollectWalkInPaired)->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
