// The three money steps of a pumping bill, each one server call (ExecMySQL in a transaction),
// over a customer who already has 1,000 open confirmed bills and a truck with fitted parts.
#include "TestServer.h"

#include "ServerCalls.h"
#include "ServerConnection.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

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

} // namespace

BENCHMARK(BM_ConfirmBill)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ReverseBill)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Collect)->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
