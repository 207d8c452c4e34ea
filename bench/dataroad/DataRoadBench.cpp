// The road of one read: GetData of 1,000 / 10,000 / 100,000 rows of a
// 20-column table from the stand-in server on a loopback socket, inflated and
// loaded into a data set, measured against the bare SQLite query of the same
// rows (every column of every row read) in the same run. The stages of the
// client side are measured on their own too, to show where the time goes.
#include "TestServer.h"

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "Memory.h"
#include "ServerCalls.h"
#include "ServerConnection.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <stdexcept>
#include <vector>

using namespace plat;

namespace {

constexpr int kRows = 100000;

QString query(int rows)
{
    return QStringLiteral("select * from BenchRows where id <= %1").arg(rows);
}

struct NullSink : ErrorSink
{
    QString last;
    void showErrorText(const QString &t) override { last = t; }
    void showErrorBox(const QString &t) override { last = t; }
};

struct Fixture
{
    ServerConnection conn;
    NullSink sink;
    ServerCalls calls{conn, &sink};
    sqlite3 *db = nullptr;
    qint64 coldMs = 0;

    Fixture()
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        conn.setHost(QStringLiteral("%1:%2").arg(s.host()).arg(s.port()));
        conn.setCredentials(zentor::TestServer::demoUser(), s.demoPasswordEnciphered());
        conn.setCallTimeout(0);
        exec(QStringLiteral(
            "create table BenchRows (id int not null primary key, Code varchar(20), cName varchar(60), "
            "Spec varchar(40), Unit varchar(10), Memo varchar(100), Qty int, Qty2 int, Kind int, Flag bit, "
            "Price numeric(12,2), Amt numeric(14,2), Rate numeric(8,4), Cost numeric(14,4), Tax numeric(12,2), "
            "Fdate datetime, Edate datetime, Cdate datetime, Opr varchar(20), Dept varchar(20))"));
        // 100 rows by statement, then doubled by insert-select to past 100,000.
        QString batch;
        for (int i = 1; i <= 100; ++i) {
            batch += QStringLiteral("insert BenchRows values(%1, 'G%1', '混凝土泵车配件 %1号', 'Φ125×3000', '根', "
                                    "'备注 O''Brien %1', %2, %3, %4, %5, %6, %7, 0.1300, %8, %9, "
                                    "'2024-03-%10 08:30:00', '2024-04-01', '2024-02-28 17:45:12', 'admin', '001002')\n")
                         .arg(i)
                         .arg(i % 97)
                         .arg(i * 3)
                         .arg(i % 7)
                         .arg(i % 2)
                         .arg(12.5 + i % 100, 0, 'f', 2)
                         .arg(1234.56 + i, 0, 'f', 2)
                         .arg(3.1416 * i, 0, 'f', 4)
                         .arg(1.05 * (i % 50), 0, 'f', 2)
                         .arg(1 + i % 28);
        }
        exec(batch);
        for (int n = 100; n < kRows; n *= 2)
            exec(QStringLiteral("insert BenchRows select id + %1, Code, cName, Spec, Unit, Memo, Qty, Qty2, Kind, Flag, "
                                "Price, Amt, Rate, Cost, Tax, Fdate, Edate, Cdate, Opr, Dept from BenchRows")
                     .arg(n));
        exec(QStringLiteral("delete from BenchRows where id > %1").arg(kRows));
        // One untimed full read first: the figures are for a program that has
        // run before (its memory and the database pages warm), as the bare
        // query's are. The first read of a fresh process is reported apart.
        QElapsedTimer cold;
        cold.start();
        ClientDataSet warm;
        if (!calls.getData(query(kRows), warm))
            throw std::runtime_error("warm-up read failed");
        coldMs = cold.elapsed();
        if (sqlite3_open_v2(s.accountPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the account database");
    }

    void exec(const QString &sql)
    {
        QString msg;
        if (!calls.execMySQL(sql, msg, true))
            throw std::runtime_error(QString(QStringLiteral("setup failed: ") + msg + sink.last).toStdString());
    }

    static Fixture &get()
    {
        static Fixture f;
        return f;
    }
};


// The bare query: prepare, step every row, read every column as its type.
void BM_BareSqlite(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const QByteArray sql = query(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(f.db, sql.constData(), -1, &st, nullptr);
        const int cols = sqlite3_column_count(st);
        qint64 rows = 0, sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(st, c); break;
                case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT: sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0); break;
                default: break;
                }
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sink);
        if (rows != state.range(0))
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole road: GetData over the socket into a data set.
void BM_GetDataEndToEnd(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const QString sql = query(int(state.range(0)));
    for (auto _ : state) {
        ClientDataSet ds;
        if (!f.calls.getData(sql, ds) || ds.recordCount() != state.range(0)) {
            state.SkipWithError("GetData failed");
            break;
        }
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["first_read_100k_ms"] = double(f.coldMs);
}

// Client stages on their own: inflate, decode, load.
void BM_ClientInflateDecodeLoad(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const CallResult r = f.conn.call(QStringLiteral("GetData"), {Variant(query(int(state.range(0))))});
    const QByteArray compressed = r.value.toBytes();
    state.counters["compressed_kB"] = double(compressed.size()) / 1024;
    for (auto _ : state) {
        const QByteArray raw = zlibInflate(compressed);
        ClientDataSet ds;
        ds.loadBinary(raw);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ClientDecodeOnly(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const CallResult r = f.conn.call(QStringLiteral("GetData"), {Variant(query(int(state.range(0))))});
    const QByteArray raw = zlibInflate(r.value.toBytes());
    state.counters["packet_kB"] = double(raw.size()) / 1024;
    for (auto _ : state) {
        DataPacket p = DataPacket::fromBinary(raw);
        benchmark::DoNotOptimize(p.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_BareSqlite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDataEndToEnd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDataEndToEnd)->Arg(100000)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientInflateDecodeLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientDecodeOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

// --retain-memory: run with the memory policy the client and server programs
// use (plat::retainFreedMemory); without it, the C library's defaults.
int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--retain-memory") == 0)
            plat::retainFreedMemory();
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
