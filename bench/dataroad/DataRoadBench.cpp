// The road of one read: GetData of 1,000 / 10,000 / 100,000 rows of a
// 20-column table from the stand-in server, loaded into a data set (in parts,
// as the client reads), measured against the bare SQLite query of the same
// rows (every column of every row read) in the same run. Two roads: the local
// one (a client on the server's machine: loopback, packets as they are) and
// the remote one (the client connects to the machine's own non-loopback
// address, so the server compresses the packets as for a client on another
// machine). The stages of the client side are measured on their own too, to
// show where the time goes.
//
// Paired figures (BM_*Paired): every iteration runs the bare SQLite work and
// the end-to-end call one after the other, so both see the same machine state;
// the counters bare_ms, road_ms and ratio are per iteration. The read pair
// frees the data set inside the road's time (a window frees what it loaded);
// the write pairs are 1,000 edits saved from a window's data set and 10,000
// inserts through UpdateDataEx against the same changes as one bare
// transaction of prepared statements.
// BM_FirstReadFreshProcessPaired starts a fresh process for each side: the
// first read of a client program that has read nothing yet, against the bare
// query in a program of its own.
//
// BM_FetchDataPaired reads through TBaseFm::FetchData itself, the road every
// window reads by (with the shell's server calls); its third argument 1 takes
// the former road of the windows instead (the whole packet in one GetData,
// then decoded) for comparison. BM_ServerMemoryConcurrentReads runs the server
// program (zentor serve) and reads its memory after one and after three
// concurrent 100,000-row reads through the windows' road.
#include "ProgramStatus.h"
#include "DataFolder.h"
#include "Database.h"
#include "Packet.h"
#include "Server.h"
#include "TestServer.h"

#include "BaseFm.h"
#include "MainFormStub.h"
#include "interfaces/Application.h"

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "Memory.h"
#include "ReleasedRows.h"
#include "ServerCalls.h"
#include "ServerConnection.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <latch>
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

const char *const kChildPasswordVariable = "DATAROAD_BENCH_PASSWORD";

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

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One client: its connection and calls.
struct Client
{
    ServerConnection conn;
    NullSink sink;
    ServerCalls calls{conn, &sink};

    void connectTo(const QString &host, quint16 port)
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        conn.setHost(QStringLiteral("%1:%2").arg(host).arg(port));
        conn.setCredentials(zentor::TestServer::demoUser(), s.demoPasswordEnciphered());
        conn.setCallTimeout(0);
    }
};

enum Road { Local = 0, Remote = 1 };

struct Fixture
{
    Client local;
    Client remote;
    std::unique_ptr<zentor::ExtraServer> remoteServer;
    ServerConnection &conn = local.conn;
    ServerCalls &calls = local.calls;
    sqlite3 *db = nullptr;
    std::unique_ptr<zentor::Database> rawEngine;

    Fixture()
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        local.connectTo(s.host(), s.port());
        // The remote road: a server on the same data that treats its loopback clients as clients
        // on other machines (every packet compressed); the traffic never leaves loopback.
        remoteServer = s.startAnother([](zentor::ServerConfig &c) {
            c.port = 0;
            c.compressLoopback = true;
        });
        remote.connectTo(s.host(), remoteServer->port());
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
        // One untimed full read on each road first: these figures are for a program that has
        // run before (its memory and the database pages warm), as the bare query's are. The
        // first read of a fresh process is BM_FirstReadFreshProcessPaired.
        for (Client *c : {&local, &remote}) {
            ClientDataSet warm;
            if (!c->calls.getData(query(kRows), warm))
                throw std::runtime_error("warm-up read failed: " + c->sink.last.toStdString());
        }
        // The bare side runs the server's own functions and collations (the tables'
        // triggers and columns use them), as a connection of the server would.
        rawEngine = std::make_unique<zentor::Database>(s.accountPath());
        db = rawEngine->handle();
    }

    Client &client(Road road) { return road == Remote ? remote : local; }

    // What the benchmark's label says of a road.
    QString roadName(Road road) const
    {
        if (road == Local)
            return QStringLiteral("local road (loopback, packets as they are)");
        return QStringLiteral("remote road (loopback, every packet compressed)");
    }

    void exec(const QString &sql)
    {
        QString msg;
        if (!calls.execMySQL(sql, msg, true))
            throw std::runtime_error(QString(QStringLiteral("setup failed: ") + msg + local.sink.last).toStdString());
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
        if (bareRead(f.db, sql) != state.range(0))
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
}

// The packet as the local road delivers it (not compressed).
QByteArray rawPacket(Fixture &f, int rows)
{
    const CallResult r = f.conn.call(QStringLiteral("GetData"), {Variant(query(rows))});
    Variant raw;
    ServerCalls::decompressDataPacket(r.value, raw);
    return raw.toBytes();
}

// Client stages on their own: the remote road's inflate, decode and load (the packet
// compressed as a server compresses it for a client on another machine).
void BM_ClientInflateDecodeLoad(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const QByteArray compressed = zlibCompress(rawPacket(f, int(state.range(0))));
    state.counters["compressed_kB"] = double(compressed.size()) / 1024;
    for (auto _ : state) {
        Variant raw;
        ServerCalls::decompressDataPacket(Variant(compressed), raw);
        ClientDataSet ds;
        ds.loadBinary(raw.toBytes());
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The local road's client stage: decode and load the packet as it came.
void BM_ClientDecodeLoad(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const QByteArray raw = rawPacket(f, int(state.range(0)));
    state.counters["packet_kB"] = double(raw.size()) / 1024;
    for (auto _ : state) {
        ClientDataSet ds;
        ds.loadBinary(raw);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ClientDecodeOnly(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const QByteArray raw = rawPacket(f, int(state.range(0)));
    state.counters["packet_kB"] = double(raw.size()) / 1024;
    for (auto _ : state) {
        DataPacket p = DataPacket::fromBinary(raw);
        benchmark::DoNotOptimize(p.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct Pair
{
    double bare = 0, road = 0, extra = 0;
    std::vector<double> roadCalls; // each iteration's road time
    void addRoad(double ms)
    {
        road += ms;
        roadCalls.push_back(ms);
    }
    void report(benchmark::State &state, const char *extraName = nullptr)
    {
        const double n = double(state.iterations());
        state.counters["bare_ms"] = bare / n;
        state.counters["road_ms"] = road / n;
        state.counters["ratio"] = bare > 0 ? road / bare : 0;
        if (extraName)
            state.counters[extraName] = extra / n;
        if (!roadCalls.empty()) {
            // A stalled call (a delayed acknowledgement, a lost core) shows as a slowest call
            // far above the median one.
            std::sort(roadCalls.begin(), roadCalls.end());
            state.counters["road_median_ms"] = roadCalls[roadCalls.size() / 2];
            state.counters["road_slowest_ms"] = roadCalls.back();
        }
    }
};

// Reads the rows by read(sql, data set) paired with the bare query in every iteration, the
// data set let go inside the road's time (a window frees what it loaded). Large row sets are
// freed on a background thread after that: the road's time leaves that free out, and
// background_free_ms is how long the next iteration still waited for it.
void pairedReads(benchmark::State &state, int rows, const std::function<bool(const QString &, ClientDataSet &)> &read)
{
    Fixture &f = Fixture::get();
    const QString sql = query(rows);
    const QByteArray bareSql = sql.toUtf8();
    Pair pair;
    double backgroundFree = 0;
    for (auto _ : state) {
        // The last read's rows are freed in the background: not while the bare query runs.
        const auto freeing = std::chrono::steady_clock::now();
        plat::waitForReleasedRows();
        backgroundFree += msSince(freeing);
        auto t0 = std::chrono::steady_clock::now();
        if (bareRead(f.db, bareSql) != rows)
            state.SkipWithError("wrong row count");
        pair.bare += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        double freeMs = 0;
        {
            auto ds = std::make_unique<ClientDataSet>();
            if (!read(sql, *ds) || ds->recordCount() != rows) {
                state.SkipWithError("the read failed");
                break;
            }
            const auto t1 = std::chrono::steady_clock::now();
            ds.reset();
            freeMs = msSince(t1);
        }
        pair.addRoad(msSince(t0));
        pair.extra += freeMs;
    }
    pair.report(state, "free_ms");
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["road_us_per_row"] = pair.road / n * 1000.0 / rows;
    state.counters["background_free_ms"] = backgroundFree / n;
}

// GetData paired with the bare query. Arguments: rows, road.
void BM_GetDataPaired(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const Road road = Road(state.range(1));
    ServerCalls &calls = f.client(road).calls;
    state.SetLabel(f.roadName(road).toStdString());
    pairedReads(state, int(state.range(0)), [&calls](const QString &sql, ClientDataSet &ds) { return calls.getData(sql, ds); });
}


// The main window as the shell is to the windows: their reads go through its server calls.
class BenchShell : public QObject, public MainFormStub
{
public:
    ServerCalls *calls = nullptr;
    bool onePiece = false; // the former road: GetData's whole packet, decoded after it came
    ServerConnection *GetConnection() override { return calls ? &calls->connection() : nullptr; }
    Variant GetData(const QString &sql) override { return calls ? calls->getData(sql) : Variant(); }
    bool GetDataInto(const QString &sql, ClientDataSet &ds) override
    {
        if (onePiece)
            return IMainForm::GetDataInto(sql, ds);
        return calls && calls->getData(sql, ds);
    }
};

class TFmBenchReader : public TBaseFm
{
public:
    using TBaseFm::TBaseFm;
};

// One window of the benchmark, over the bench's shell.
struct WindowRoad
{
    BenchShell shell;
    TFmBenchReader *window = nullptr;
    WindowRoad()
    {
        SetApplicationMainForm(&shell);
        window = new TFmBenchReader;
        window->initialize();
    }
    static WindowRoad &get()
    {
        static WindowRoad w;
        return w;
    }
};

// TBaseFm::FetchData paired with the bare query. Arguments: rows, road, and 1 for the former
// road of the windows (one piece).
void BM_FetchDataPaired(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    WindowRoad &w = WindowRoad::get();
    const Road road = Road(state.range(1));
    w.shell.calls = &f.client(road).calls;
    w.shell.onePiece = state.range(2) != 0;
    const QString label = QStringLiteral("TBaseFm::FetchData, ")
        + (w.shell.onePiece ? QStringLiteral("former one-piece road, ") : QStringLiteral("in parts, ")) + f.roadName(road);
    state.SetLabel(label.toStdString());
    pairedReads(state, int(state.range(0)), [&w](const QString &sql, ClientDataSet &ds) { return w.window->FetchData(&ds, sql); });
    w.shell.onePiece = false;
}

// A clerk's read: the rows through TBaseFm::FetchData after a pause of 300 ms (the client
// and the server's connection thread idle meanwhile, as between a clerk's reads), paired with
// the bare query after a pause of its own; which of the two goes first alternates. Arguments:
// rows, road.
void BM_ReadAfterPausePaired(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    WindowRoad &w = WindowRoad::get();
    const Road road = Road(state.range(1));
    w.shell.calls = &f.client(road).calls;
    w.shell.onePiece = false;
    state.SetLabel(QString(QStringLiteral("TBaseFm::FetchData after 300 ms, ") + f.roadName(road)).toStdString());
    const int rows = int(state.range(0));
    const QString sql = query(rows);
    const QByteArray bareSql = sql.toUtf8();
    Pair pair;
    bool roadFirst = false;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            plat::waitForReleasedRows(); // the pause is a pause for both sides
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const auto t0 = std::chrono::steady_clock::now();
            if ((side == 0) == roadFirst) {
                auto ds = std::make_unique<ClientDataSet>();
                if (!w.window->FetchData(ds.get(), sql) || ds->recordCount() != rows) {
                    state.SkipWithError("the read failed");
                    return;
                }
                ds.reset();
                pair.addRoad(msSince(t0));
            } else {
                if (bareRead(f.db, bareSql) != rows)
                    state.SkipWithError("wrong row count");
                pair.bare += msSince(t0);
            }
        }
        roadFirst = !roadFirst;
    }
    pair.report(state);
}

// The server program itself (`zentor serve`, as an administrator starts it) on the bench's
// data: its memory is read from the system, as an administrator sees it.
struct ServerChild
{
    QProcess process;
    quint16 port = 0;
    QString error;
    int idleThreads = 0;
    ServerChild()
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        // The benchmark programs sit in bin/bench, the server in bin.
        process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../zentor")),
                      {QStringLiteral("serve"), s.dataDir(), QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--host"), s.host()});
        QString said;
        port = zentor::testing::listeningPort(process, said);
        if (port == 0)
            error = QStringLiteral("the server did not start: ") + said;
        idleThreads = threads();
    }
    ~ServerChild()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    int threads() const { return zentor::testing::threadCount(process.processId()); }
    // Waits until the connections of the reads have ended (their threads gone): the memory
    // after the reads, not of reads still closing.
    bool settled() const { return zentor::testing::waitForThreadsAtMost(process.processId(), idleThreads); }
    // Resident memory of the program now, in MB.
    double residentMb() const { return zentor::testing::residentMb(process.processId()); }
};

// readers clients read the 100,000 rows at the same time through the windows' road (each in a
// thread of its own); true when every one got every row. whileOpen runs once every client has
// its rows, before any of them disconnects.
bool concurrentReads(quint16 port, int readers, int rows = kRows, const std::function<void()> &whileOpen = {})
{
    zentor::TestServer &s = zentor::TestServer::instance();
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    std::latch read(readers), release(1);
    for (int i = 0; i < readers; ++i)
        threads.emplace_back([&] {
            Client c;
            c.connectTo(s.host(), port);
            ClientDataSet ds;
            try {
                if (c.calls.getData(query(rows), ds) && ds.recordCount() == rows)
                    ++good;
            } catch (...) {
            }
            read.count_down();
            release.wait();
        });
    read.wait();
    if (whileOpen)
        whileOpen();
    release.count_down();
    for (std::thread &t : threads)
        t.join();
    return good == readers;
}

// The server's resident memory after one 100,000-row read, and in a fresh server after three
// concurrent ones: while the clients stay connected, as the desk's clients do, once their
// connections rest (goal: three within 1.5 times one), and once they disconnected.
void BM_ServerMemoryConcurrentReads(benchmark::State &state)
{
    Fixture::get();
    // A connection rests 2 s after its last call (the server's Session::rest); the memory of
    // connected clients is read after twice that.
    constexpr int kRestedMs = 4000;
    double one = 0, three = 0, idle = 0, threeSmall = 0, oneOpen = 0, threeOpen = 0, oneRested = 0, threeRested = 0;
    for (auto _ : state) {
        ServerChild a, b, c;
        if (!a.error.isEmpty() || !b.error.isEmpty() || !c.error.isEmpty()) {
            state.SkipWithError(QString(a.error + b.error + c.error).toStdString().c_str());
            break;
        }
        idle += a.residentMb();
        // Each connected figure right after the reads and again once the connections rested;
        // then after the reads' connections ended; and three connections that read one row
        // each (what connections cost without a large read).
        auto connected = [](ServerChild &server, double &justRead, double &rested) {
            return [&server, &justRead, &rested] {
                justRead += server.residentMb();
                QThread::msleep(kRestedMs);
                rested += server.residentMb();
            };
        };
        if (!concurrentReads(a.port, 1, kRows, connected(a, oneOpen, oneRested))
            || !concurrentReads(b.port, 3, kRows, connected(b, threeOpen, threeRested)) || !concurrentReads(c.port, 3, 1)) {
            state.SkipWithError("a read failed");
            break;
        }
        if (!a.settled() || !b.settled() || !c.settled()) {
            state.SkipWithError("the server's connections did not end");
            break;
        }
        one += a.residentMb();
        three += b.residentMb();
        threeSmall += c.residentMb();
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["idle_mb"] = idle / n;
    state.counters["three_one_row_reads_mb"] = threeSmall / n;
    state.counters["one_read_mb"] = one / n;
    state.counters["three_reads_mb"] = three / n;
    state.counters["ratio"] = one > 0 ? three / one : 0;
    state.counters["one_read_still_connected_mb"] = oneOpen / n;
    state.counters["three_reads_still_connected_mb"] = threeOpen / n;
    state.counters["one_read_connected_at_rest_mb"] = oneRested / n;
    state.counters["three_reads_connected_at_rest_mb"] = threeRested / n;
    state.counters["ratio_connected_at_rest"] = oneRested > 0 ? threeRested / oneRested : 0;
}

// Where the road's time goes, stage by stage, on the same machine state: the bare query,
// the server's query writing the packet (in this thread, on the bare side's connection),
// on the remote road compressing it, the whole call over the socket (query, packet,
// transfer), on the remote road inflating what came back, loading the data set and freeing
// it. Arguments: rows, road.
void BM_GetDataStages(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const int rows = int(state.range(0));
    const Road road = Road(state.range(1));
    ServerConnection &conn = f.client(road).conn;
    state.SetLabel(f.roadName(road).toStdString());
    const QString sql = query(rows);
    const QByteArray bareSql = sql.toUtf8();
    double bare = 0, queryPack = 0, compress = 0, call = 0, inflate = 0, load = 0, freeing = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bareRead(f.db, bareSql);
        bare += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        zentor::PacketSink sink;
        f.rawEngine->engine().execute(sql, sink);
        const QByteArray packet = sink.finish();
        queryPack += msSince(t0);
        if (road == Remote) {
            t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(zlibCompress(packet).size());
            compress += msSince(t0);
        }
        t0 = std::chrono::steady_clock::now();
        const CallResult r = conn.call(QStringLiteral("GetData"), {Variant(sql)});
        call += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        Variant raw;
        ServerCalls::decompressDataPacket(r.value, raw);
        inflate += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        {
            auto ds = std::make_unique<ClientDataSet>();
            ds->loadBinary(raw.toBytes());
            if (ds->recordCount() != rows)
                state.SkipWithError("wrong row count");
            load += msSince(t0);
            t0 = std::chrono::steady_clock::now();
            ds.reset();
            freeing += msSince(t0);
        }
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = bare / n;
    state.counters["query_pack_ms"] = queryPack / n;
    if (road == Remote) {
        state.counters["compress_ms"] = compress / n;
        state.counters["inflate_ms"] = inflate / n;
    }
    state.counters["call_ms"] = call / n;
    state.counters["load_ms"] = load / n;
    state.counters["free_ms"] = freeing / n;
}

// ---- the first read of a fresh process ----------------------------------------------

struct ChildResult
{
    double ms = 0;
    double faults = 0;
    QString error;
};

// Runs this program as a child doing one first read; it prints "<ms> <page faults>".
ChildResult runChild(const QStringList &args, const QString &password = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        env.insert(QLatin1String(kChildPasswordVariable), password);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--first-read-child")} + args);
    ChildResult r;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.error = QStringLiteral("child failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (out.size() < 2) {
        r.error = QStringLiteral("child printed no figures");
        return r;
    }
    r.ms = out[0].toDouble();
    r.faults = out[1].toDouble();
    return r;
}

// 100,000 rows read once by a fresh client program over the local road, against the bare
// query in a fresh program of its own; the order alternates between iterations.
void BM_FirstReadFreshProcessPaired(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    zentor::TestServer &s = zentor::TestServer::instance();
    const QStringList bareArgs{QStringLiteral("bare"), s.accountPath()};
    const QStringList roadArgs{QStringLiteral("road"), QStringLiteral("%1:%2").arg(s.host()).arg(s.port()),
                               zentor::TestServer::demoUser()};
    Pair pair;
    double bareFaults = 0, roadFaults = 0;
    bool roadFirst = false;
    for (auto _ : state) {
        ChildResult bare, road;
        if (roadFirst)
            road = runChild(roadArgs, s.demoPasswordEnciphered());
        bare = runChild(bareArgs);
        if (!roadFirst)
            road = runChild(roadArgs, s.demoPasswordEnciphered());
        roadFirst = !roadFirst;
        if (!bare.error.isEmpty() || !road.error.isEmpty()) {
            state.SkipWithError(QString(bare.error + road.error).toStdString().c_str());
            break;
        }
        pair.bare += bare.ms;
        pair.addRoad(road.ms);
        bareFaults += bare.faults;
        roadFaults += road.faults;
    }
    pair.report(state);
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["bare_faults"] = bareFaults / n;
    state.counters["road_faults"] = roadFaults / n;
    benchmark::DoNotOptimize(f.db);
}

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The child's side: "bare <database>" or "road <host:port> <user>" (the password in the
// environment). Prints the time of the one read and the page faults it took.
int firstReadChild(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    double ms = 0;
    long faults = 0;
    if (mode == QLatin1String("bare")) {
        zentor::Database database(QString::fromLocal8Bit(argv[3]));
        const QByteArray sql = query(kRows).toUtf8();
        faults = minorFaults();
        const auto t0 = std::chrono::steady_clock::now();
        if (bareRead(database.handle(), sql) != kRows)
            return 3;
        ms = msSince(t0);
        faults = minorFaults() - faults;
    } else if (mode == QLatin1String("road") && argc >= 5) {
        plat::retainFreedMemory(); // as the client program does at its start
        ServerConnection conn;
        conn.setHost(QString::fromLocal8Bit(argv[3]));
        conn.setCredentials(QString::fromLocal8Bit(argv[4]), qEnvironmentVariable(kChildPasswordVariable));
        conn.setCallTimeout(0);
        conn.open();
        NullSink sink;
        ServerCalls calls(conn, &sink);
        ClientDataSet ds;
        faults = minorFaults();
        const auto t0 = std::chrono::steady_clock::now();
        if (!calls.getData(query(kRows), ds) || ds.recordCount() != kRows) {
            std::fprintf(stderr, "%s\n", sink.last.toLocal8Bit().constData());
            return 3;
        }
        ms = msSince(t0);
        faults = minorFaults() - faults;
    } else {
        return 2;
    }
    std::printf("%.3f %ld\n", ms, faults);
    return 0;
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

// 1,000 edits saved as a window saves them, against one bare transaction of the same
// updates. The window's data set holds the rows it read, each edited (the user's typing,
// untimed); the save is ServerCalls::updateDataEx, the call under IMainForm::UpdateDataEx:
// building the change log's packet, the call, and merging the changes into the data set.
void BM_UpdateEditsPaired(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    f.exec(QStringLiteral("update BenchEdit set Qty=0, Price=0.5"));
    ClientDataSet window;
    if (!f.calls.getData(QStringLiteral("select * from BenchEdit order by id"), window) || window.recordCount() != kEdits) {
        state.SkipWithError("reading the edited rows failed");
        return;
    }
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
        for (window.first(); !window.eof(); window.next()) {
            window.edit();
            window.setValue(QStringLiteral("Qty"), Variant(generation + 1));
            window.setValue(QStringLiteral("Price"), Variant(generation + 1.5));
            window.post();
        }
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        QString error;
        bool ok = false;
        f.calls.updateDataEx(window, QStringLiteral("BenchEdit"), error, ok, QStringLiteral("id"), false);
        if (!ok || window.changeCount() != 0) {
            state.SkipWithError(QString(QStringLiteral("the save failed: ") + error).toStdString().c_str());
            break;
        }
        pair.addRoad(msSince(t0));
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

BENCHMARK(BM_GetDataPaired)
    ->Args({1000, Local})
    ->Args({10000, Local})
    ->Args({1000, Remote})
    ->Args({10000, Remote})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDataPaired)->Args({100000, Local})->Args({100000, Remote})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchDataPaired)
    ->Args({1000, Local, 0})
    ->Args({10000, Local, 0})
    ->Args({1000, Local, 1})
    ->Args({10000, Local, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchDataPaired)
    ->Args({100000, Local, 0})
    ->Args({100000, Local, 1})
    ->Args({100000, Remote, 0})
    ->Args({100000, Remote, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAfterPausePaired)->Args({1000, Local})->Args({1000, Remote})->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerMemoryConcurrentReads)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstReadFreshProcessPaired)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDataStages)->Args({1000, Local})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDataStages)->Args({100000, Local})->Args({100000, Remote})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateEditsPaired)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateInsertsPaired)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDataEndToEnd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDataEndToEnd)->Arg(100000)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientDecodeLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientInflateDecodeLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientDecodeOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

// --retain-memory: run with the memory policy the client and server programs
// use (plat::retainFreedMemory); without it, the C library's defaults.
// --first-read-child: the child of BM_FirstReadFreshProcessPaired.
int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--first-read-child") == 0)
        return firstReadChild(argc, argv);
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--retain-memory") == 0)
            plat::retainFreedMemory();
        else
            args.push_back(argv[i]);
    }
    // The windows of BM_FetchDataPaired are widgets; they are never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
