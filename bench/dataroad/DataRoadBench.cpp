// The road of one read: GetData of 1,000 / 10,000 / 100,000 rows of a
// 20-column table from the stand-in server on a loopback socket, loaded into a
// data set (in parts, as the client reads), measured against the bare SQLite query of the same
// rows (every column of every row read) in the same run. The stages of the
// client side are measured on their own too, to show where the time goes.
//
// Paired figures (BM_*Paired): every iteration runs the bare SQLite work and
// the end-to-end call one after the other, so both see the same machine state;
// the counters bare_ms, road_ms and ratio are per iteration. The read pair
// frees the data set inside the road's time (a window frees what it loaded);
// the write pairs are 1,000 edits and 10,000 inserts through UpdateDataEx
// against the same changes as one bare transaction of prepared statements.
#include "Database.h"
#include "Packet.h"
#include "TestServer.h"

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "Memory.h"
#include "ServerCalls.h"
#include "ServerConnection.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace plat;

namespace {

constexpr int kRows = 100000;
constexpr int kEdits = 1000;
constexpr int kInserts = 10000;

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
    std::unique_ptr<zentor::Database> rawEngine;
    qint64 coldMs = 0;

    Fixture()
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        conn.setHost(QStringLiteral("%1:%2").arg(s.host()).arg(s.port()));
        conn.setCredentials(zentor::TestServer::demoUser(), s.demoPasswordEnciphered());
        conn.setCallTimeout(0);
        // Operators make no tables: the fixture makes them directly.
        s.adminSql(QStringLiteral(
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
        s.adminSql(batch);
        for (int n = 100; n < kRows; n *= 2)
            s.adminSql(QStringLiteral("insert BenchRows select id + %1, Code, cName, Spec, Unit, Memo, Qty, Qty2, Kind, Flag, "
                                "Price, Amt, Rate, Cost, Tax, Fdate, Edate, Cdate, Opr, Dept from BenchRows")
                     .arg(n));
        s.adminSql(QStringLiteral("delete from BenchRows where id > %1").arg(kRows));
        for (const char *table : {"BenchEdit", "BenchEditBare", "BenchIns", "BenchInsBare"})
            s.adminSql(QStringLiteral("create table %1 (id int not null primary key, Code varchar(20), cName varchar(60), "
                                      "Qty int, Price numeric(12,2), Fdate datetime)")
                           .arg(QLatin1String(table)));
        for (const char *table : {"BenchEdit", "BenchEditBare"})
            s.adminSql(QStringLiteral("insert %1 select id, Code, cName, Qty, Price, Fdate from BenchRows where id <= %2")
                           .arg(QLatin1String(table))
                           .arg(kEdits));
        // One untimed full read first: the figures are for a program that has
        // run before (its memory and the database pages warm), as the bare
        // query's are. The first read of a fresh process is reported apart.
        QElapsedTimer cold;
        cold.start();
        ClientDataSet warm;
        if (!calls.getData(query(kRows), warm))
            throw std::runtime_error("warm-up read failed");
        coldMs = cold.elapsed();
        if (sqlite3_open_v2(s.accountPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the account database");
        // The bare side runs the server's own functions and collations (the tables'
        // triggers and columns use them), as a connection of the server would.
        rawEngine = std::make_unique<zentor::Database>(s.accountPath());
        sqlite3_close(db);
        db = rawEngine->handle();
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

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Bare read of the rows: prepare, step, every column read as its type.
qint64 bareRead(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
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
    return rows;
}

struct Pair
{
    double bare = 0, road = 0, extra = 0;
    void report(benchmark::State &state, const char *extraName = nullptr)
    {
        const double n = double(state.iterations());
        state.counters["bare_ms"] = bare / n;
        state.counters["road_ms"] = road / n;
        state.counters["ratio"] = bare > 0 ? road / bare : 0;
        if (extraName)
            state.counters[extraName] = extra / n;
    }
};

// GetData paired with the bare query, the data set freed inside the road's time.
void BM_GetDataPaired(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const int rows = int(state.range(0));
    const QString sql = query(rows);
    const QByteArray bareSql = sql.toUtf8();
    Pair pair;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (bareRead(f.db, bareSql) != rows)
            state.SkipWithError("wrong row count");
        pair.bare += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        double freeMs = 0;
        {
            auto ds = std::make_unique<ClientDataSet>();
            if (!f.calls.getData(sql, *ds) || ds->recordCount() != rows) {
                state.SkipWithError("GetData failed");
                break;
            }
            const auto t1 = std::chrono::steady_clock::now();
            ds.reset();
            freeMs = msSince(t1);
        }
        pair.road += msSince(t0);
        pair.extra += freeMs;
    }
    pair.report(state, "free_ms");
}

// Where the road's time goes, stage by stage, on the same machine state: the server's
// query writing the packet (in this thread, on the bare side's connection), compressing
// it, the whole call over the socket (query, packet, transfer), inflating what came back
// (nothing when the server sent the packet as it is) and loading the data set.
void BM_GetDataStages(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const int rows = int(state.range(0));
    const QString sql = query(rows);
    double queryPack = 0, compress = 0, call = 0, inflate = 0, load = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        zentor::PacketSink sink;
        f.rawEngine->engine().execute(sql, sink);
        const QByteArray packet = sink.finish();
        queryPack += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(zlibCompress(packet).size());
        compress += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        const CallResult r = f.conn.call(QStringLiteral("GetData"), {Variant(sql)});
        call += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        Variant raw;
        ServerCalls::decompressDataPacket(r.value, raw);
        inflate += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        {
            ClientDataSet ds;
            ds.loadBinary(raw.toBytes());
            if (ds.recordCount() != rows)
                state.SkipWithError("wrong row count");
            load += msSince(t0);
        }
    }
    const double n = double(state.iterations());
    state.counters["query_pack_ms"] = queryPack / n;
    state.counters["compress_ms"] = compress / n;
    state.counters["call_ms"] = call / n;
    state.counters["inflate_ms"] = inflate / n;
    state.counters["load_ms"] = load / n;
}

DataPacket editDelta(int generation)
{
    DataPacket d;
    FieldDef id;
    id.name = QStringLiteral("id");
    id.type = FieldType::Integer;
    id.size = 4;
    id.key = true;
    FieldDef qty = id;
    qty.name = QStringLiteral("Qty");
    qty.key = false;
    FieldDef price;
    price.name = QStringLiteral("Price");
    price.type = FieldType::Decimal;
    price.precision = 12;
    price.scale = 2;
    d.fields = {id, qty, price};
    for (int i = 1; i <= kEdits; ++i) {
        const int before = generation, after = generation + 1;
        d.appendRow({Variant(i), Variant(before), Variant(before + 0.5)}, RowState::Original);
        d.appendRow({Variant(i), Variant(after), Variant(after + 0.5)}, RowState::Modified);
    }
    return d;
}

DataPacket insertDelta()
{
    DataPacket d;
    FieldDef id;
    id.name = QStringLiteral("id");
    id.type = FieldType::Integer;
    id.size = 4;
    id.key = true;
    FieldDef code;
    code.name = QStringLiteral("Code");
    code.size = 20;
    FieldDef name = code;
    name.name = QStringLiteral("cName");
    name.size = 60;
    FieldDef qty = id;
    qty.name = QStringLiteral("Qty");
    qty.key = false;
    FieldDef price;
    price.name = QStringLiteral("Price");
    price.type = FieldType::Decimal;
    price.precision = 12;
    price.scale = 2;
    FieldDef day;
    day.name = QStringLiteral("Fdate");
    day.type = FieldType::DateTime;
    d.fields = {id, code, name, qty, price, day};
    for (int i = 1; i <= kInserts; ++i)
        d.appendRow({Variant(i), Variant(QStringLiteral("G%1").arg(i)), Variant(QStringLiteral("混凝土泵车配件 %1号").arg(i)), Variant(i % 97),
                     Variant(12.5 + i % 100), Variant::fromDateTime(45356.35 + i % 30)},
                    RowState::Inserted);
    return d;
}

bool saveDelta(Fixture &f, const DataPacket &delta, const QString &table)
{
    const CallResult r = f.conn.call(QStringLiteral("UpdateDataEx"), {Variant(delta.toBinary()), Variant(-1), Variant(table), Variant(0),
                                                                      Variant(QString()), Variant(0), Variant(QStringLiteral("id")),
                                                                      Variant(false)});
    return r.args.size() > 5 && r.args[5].toInt() == 1;
}

void bareExec(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// 1,000 edits: UpdateDataEx against one bare transaction of the same updates.
void BM_UpdateEditsPaired(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    f.exec(QStringLiteral("update BenchEdit set Qty=0, Price=0.5"));
    int generation = 0;
    Pair pair;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bareExec(f.db, "BEGIN IMMEDIATE");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(f.db, "update BenchEditBare set Qty=?1, Price=?2 where id=?3", -1, &st, nullptr);
        for (int i = 1; i <= kEdits; ++i) {
            sqlite3_bind_int(st, 1, generation + 1);
            sqlite3_bind_double(st, 2, generation + 1.5);
            sqlite3_bind_int(st, 3, i);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        bareExec(f.db, "COMMIT");
        pair.bare += msSince(t0);

        state.PauseTiming();
        const DataPacket delta = editDelta(generation);
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        if (!saveDelta(f, delta, QStringLiteral("BenchEdit"))) {
            state.SkipWithError("UpdateDataEx failed");
            break;
        }
        pair.road += msSince(t0);
        ++generation;
    }
    pair.report(state);
}

// 10,000 inserts: UpdateDataEx against one bare transaction of the same inserts.
void BM_UpdateInsertsPaired(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const DataPacket delta = insertDelta();
    Pair pair;
    for (auto _ : state) {
        state.PauseTiming();
        bareExec(f.db, "delete from BenchInsBare");
        f.exec(QStringLiteral("delete from BenchIns"));
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        bareExec(f.db, "BEGIN IMMEDIATE");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(f.db, "insert into BenchInsBare(id,Code,cName,Qty,Price,Fdate) values (?1,?2,?3,?4,?5,?6)", -1, &st, nullptr);
        for (int i = 1; i <= kInserts; ++i) {
            const QByteArray code = QStringLiteral("G%1").arg(i).toUtf8(), name = QStringLiteral("混凝土泵车配件 %1号").arg(i).toUtf8();
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 4, i % 97);
            sqlite3_bind_double(st, 5, 12.5 + i % 100);
            sqlite3_bind_text(st, 6, "2024-03-05 08:24:00.000", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        bareExec(f.db, "COMMIT");
        pair.bare += msSince(t0);

        t0 = std::chrono::steady_clock::now();
        if (!saveDelta(f, delta, QStringLiteral("BenchIns"))) {
            state.SkipWithError("UpdateDataEx failed");
            break;
        }
        pair.road += msSince(t0);
    }
    pair.report(state);
}

} // namespace

BENCHMARK(BM_GetDataPaired)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDataStages)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateEditsPaired)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateInsertsPaired)->Iterations(5)->Unit(benchmark::kMillisecond);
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
