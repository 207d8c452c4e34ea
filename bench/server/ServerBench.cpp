// The stand-in server's own roads, against the in-process test server's demo account set:
//  - BM_GetBillNoPaired/N/B: the next goods number (`exec Proc_GetBillNo 'BGOODS','',''`, as the
//    quick goods entry asks for it) with N goods codes in use and B 13-digit barcodes beside
//    them in the same column (codes of another length inside the prefix's range, above the
//    highest goods code) and no stored maximum (the first number under a head, an older set),
//    paired in every iteration with the same call over a stored maximum (the everyday road);
//  - BM_FirstBillNoFreshServerProcess: the first goods number taken in a `zentor serve` process
//    just started on the set of 100,000 goods codes and 100,000 barcodes whose code-length
//    index an earlier server never made (what the first clerk waits for); with the process's
//    start and the logon before it;
//  - BM_FirstLogonFreshServerProcess: the first logon of a `zentor serve` process just started
//    on a data folder whose account set is current (what a clerk waits for after the server
//    was restarted). ZENTOR_BENCH_SERVER replaces the server's command line (another build of
//    the program, or the program under valgrind's callgrind), e.g.
//    ZENTOR_BENCH_SERVER="valgrind --tool=callgrind --toggle-collect=zentor::Session::logon* bin/zentor"
//  - BM_FirstLogonBesideAnOlderLargeSet: the same logon to a current set while the fresh server
//    process prepares another set of the folder, one an earlier server left with 200,000 codes
//    in each numbered table and none of their indexes (the working set's clerk should not
//    wait for it).
#include "DataFolder.h"
#include "Database.h"
#include "Schema.h"
#include "ProgramStatus.h"
#include "TestServer.h"

#include "ServerCalls.h"
#include "ServerConnection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace plat;

namespace {

struct ThrowingSink : ErrorSink
{
    void showErrorText(const QString &t) override { throw std::runtime_error(t.toStdString()); }
    void showErrorBox(const QString &t) override { throw std::runtime_error(t.toStdString()); }
};

// A client of the in-process server, logged on as the demo operator.
struct Client
{
    ServerConnection conn;
    ThrowingSink sink;
    ServerCalls calls{conn, &sink};

    explicit Client(quint16 port)
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        conn.setHost(QStringLiteral("%1:%2").arg(s.host()).arg(port));
        conn.setCredentials(zentor::TestServer::demoUser(), s.demoPasswordEnciphered());
        conn.setCallTimeout(0);
    }
    QString billNo()
    {
        ClientDataSet ds;
        if (!calls.getData(QStringLiteral("exec Proc_GetBillNo 'BGOODS','',''"), ds) || ds.isEmpty())
            throw std::runtime_error("no bill number");
        ds.first();
        return ds.fieldByName(QStringLiteral("BillNo")).asString();
    }
};

// Codes filled+1 up to n of a run (codeOf(i)) as goods of the demo set, written straight.
template<typename CodeOf>
void fillCodes(int &filled, int n, CodeOf codeOf)
{
    if (n <= filled)
        return;
    zentor::Database db(zentor::TestServer::instance().accountPath());
    sqlite3 *h = db.handle();
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "insert into Goods(Goodsid,cName,Unit,bUse) values(?1,?2,'个',1)", -1, &st, nullptr);
    for (int i = filled + 1; i <= n; ++i) {
        const QByteArray code = codeOf(i).toUtf8();
        const QByteArray name = QStringLiteral("物品%1").arg(QString::fromUtf8(code)).toUtf8();
        sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    filled = n;
}

// Goods codes 000001 up to n in the demo set (its own twelve goods first), written straight.
void fillGoods(int n)
{
    static int filled = 12;
    fillCodes(filled, n, [](int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); });
}

// The first n of a fixed run of distinct 13-digit barcodes ("69" and eleven digits spread over
// their whole range, as the makers' numbers are), as goods codes.
void fillBarcodes(int n)
{
    static int filled = 0;
    fillCodes(filled, n, [](int i) {
        constexpr qint64 spread = 9876543217; // prime to 10: distinct remainders for distinct i
        return QStringLiteral("69%1").arg(qint64(i) * spread % 100000000000, 11, 10, QLatin1Char('0'));
    });
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void reportMedians(benchmark::State &state, std::vector<double> road, std::vector<double> bare)
{
    std::sort(road.begin(), road.end());
    std::sort(bare.begin(), bare.end());
    const double r = road[road.size() / 2], b = bare[bare.size() / 2];
    state.counters["road_median_ms"] = r;
    state.counters["road_slowest_ms"] = road.back();
    state.counters["stored_median_ms"] = b;
    state.counters["ratio"] = b > 0 ? r / b : 0;
}

void BM_GetBillNoPaired(benchmark::State &state)
{
    const int codes = int(state.range(0));
    fillGoods(codes);
    fillBarcodes(int(state.range(1)));
    const QString highest = QStringLiteral("%1").arg(codes, 6, 10, QLatin1Char('0'));
    const QString next = QStringLiteral("%1").arg(codes + 1, 6, 10, QLatin1Char('0'));
    Client c(zentor::TestServer::instance().port());
    std::vector<double> road, stored;
    bool roadFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool isRoad = (side == 0) == roadFirst;
            state.PauseTiming();
            c.calls.runSQL(isRoad ? QStringLiteral("delete from MaxBillNo where BillType='BGOODS'")
                                  : QStringLiteral("delete from MaxBillNo where BillType='BGOODS'"
                                                   " insert MaxBillNo(BillType,MaxVal) values('BGOODS','%1')").arg(highest));
            state.ResumeTiming();
            QElapsedTimer t;
            t.start();
            const QString no = c.billNo();
            (isRoad ? road : stored).push_back(msSince(t));
            if (no != next)
                state.SkipWithError(QString(QStringLiteral("unexpected number ") + no).toStdString().c_str());
        }
        roadFirst = !roadFirst;
    }
    c.calls.runSQL(QStringLiteral("delete from MaxBillNo where BillType='BGOODS'"
                                  " insert MaxBillNo(BillType,MaxVal) values('BGOODS','000012')"));
    reportMedians(state, road, stored);
}
// The barcodes stay once written: the runs with them come last.
BENCHMARK(BM_GetBillNoPaired)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The server program as an administrator starts it (or as ZENTOR_BENCH_SERVER says), on the
// test server's data folder or another; killed when done.
struct ServerProcess
{
    QProcess process;
    quint16 port = 0;
    QString said;

    explicit ServerProcess(const QString &dataDir = zentor::TestServer::instance().dataDir())
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        QStringList command = qEnvironmentVariable("ZENTOR_BENCH_SERVER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (command.isEmpty())
            // The benchmark programs sit in bin/bench, the server in bin.
            command << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../zentor"));
        const QString program = command.takeFirst();
        process.start(program, command << QStringLiteral("serve") << dataDir << QStringLiteral("--port")
                                       << QStringLiteral("0") << QStringLiteral("--host") << s.host());
        port = zentor::testing::listeningPort(process, said, 120000); // under callgrind it starts slowly
    }
    ~ServerProcess()
    {
        // A server under callgrind writes its figures when it ends: ask it to stop.
        process.terminate();
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// The set as a server before the code-length index left it: the goods number's index gone,
// no stored maximum of the goods numbers.
void asAnEarlierServerLeftIt()
{
    zentor::Database db(zentor::TestServer::instance().accountPath());
    db.exec("drop index if exists zt_codelen_goods_goodsid");
    db.exec("delete from MaxBillNo where BillType='BGOODS'");
}

void BM_FirstBillNoFreshServerProcess(benchmark::State &state)
{
    fillGoods(100000);
    fillBarcodes(100000);
    const QString next = QStringLiteral("100001");
    std::vector<double> starts, logons, numbers;
    for (auto _ : state) {
        state.PauseTiming();
        asAnEarlierServerLeftIt();
        QElapsedTimer t;
        t.start();
        auto server = std::make_unique<ServerProcess>();
        if (server->port == 0) {
            state.SkipWithError(QString(QStringLiteral("the server did not start: ") + server->said).toStdString().c_str());
            break;
        }
        starts.push_back(msSince(t));
        Client c(server->port);
        t.restart();
        c.conn.open();
        logons.push_back(msSince(t));
        state.ResumeTiming();
        t.restart();
        const QString no = c.billNo();
        numbers.push_back(msSince(t));
        state.PauseTiming();
        if (no != next)
            state.SkipWithError(QString(QStringLiteral("unexpected number ") + no).toStdString().c_str());
        c.conn.close();
        server.reset();
        state.ResumeTiming();
    }
    if (numbers.empty())
        return;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["number_median_ms"] = median(numbers);
    state.counters["number_slowest_ms"] = *std::max_element(numbers.begin(), numbers.end());
    state.counters["logon_median_ms"] = median(logons);
    state.counters["start_median_ms"] = median(starts);
    zentor::Database db(zentor::TestServer::instance().accountPath());
    db.exec("delete from MaxBillNo where BillType='BGOODS'");
    db.exec("insert into MaxBillNo(BillType,MaxVal) values('BGOODS','000012')");
}
BENCHMARK(BM_FirstBillNoFreshServerProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstLogonFreshServerProcess(benchmark::State &state)
{
    zentor::TestServer::instance();
    std::vector<double> logons;
    double residentMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<ServerProcess>();
        if (server->port == 0) {
            state.SkipWithError(QString(QStringLiteral("the server did not start: ") + server->said).toStdString().c_str());
            break;
        }
        Client c(server->port);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        c.conn.open();
        logons.push_back(msSince(t));
        state.PauseTiming();
        residentMb += zentor::testing::residentMb(server->process.processId());
        c.conn.close();
        server.reset();
        state.ResumeTiming();
    }
    if (logons.empty())
        return;
    std::sort(logons.begin(), logons.end());
    state.counters["logon_median_ms"] = logons[logons.size() / 2];
    state.counters["logon_fastest_ms"] = logons.front();
    state.counters["logon_slowest_ms"] = logons.back();
    // What the server program holds once the first clerk is logged on.
    state.counters["server_mb"] = residentMb / double(logons.size());
}
BENCHMARK(BM_FirstLogonFreshServerProcess)->Unit(benchmark::kMillisecond)->Iterations(7);

// A data folder of two sets: the working set "TazuDemo", current, and "Archive", which comes
// first in name order, with 200,000 codes in each table a numbering kind names.
struct FolderBesideAnOlderSet
{
    QTemporaryDir dir;
    QString archive;
    int filledTables = 0;

    FolderBesideAnOlderSet()
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        zentor::ServerConfig config = zentor::ServerConfig::load(dir.path());
        config.cipherFile = s.cipherFile();
        config.save();
        const zentor::DataFolder folder(config);
        const plat::CipherSettings cipher = plat::CipherSettings::load(s.cipherFile());
        zentor::Schema::buildFile(folder.pathOf(config.defaultAccount), cipher, false);
        archive = folder.pathOf(QStringLiteral("Archive"));
        zentor::Schema::buildFile(archive, cipher, false);
        zentor::Database db(archive);
        const zentor::ResultSet kinds = db.engine().execute(
            QStringLiteral("select distinct TableName, FieldName from BillSetting where isnull(TableName,'')<>''"));
        for (const plat::VariantList &k : kinds.rows) {
            const QString sql = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000)"
                                               " insert into [%1]([%2]) select printf('%06d', i) from n")
                                    .arg(k[0].toString(), k[1].toString());
            try {
                db.exec("begin");
                db.exec(sql.toUtf8().constData());
                db.exec("commit");
                ++filledTables;
            } catch (const zentor::SqlError &) {
                db.exec("rollback");
            }
        }
    }
    // As an earlier server left it: its schema not marked current, no code-length index.
    void olderAgain() const
    {
        zentor::Database db(archive);
        const zentor::ResultSet indexes = db.engine().execute(
            QStringLiteral("select name from sqlite_master where type='index' and name like 'zt_codelen_%'"));
        for (const plat::VariantList &r : indexes.rows)
            db.exec(QStringLiteral("drop index [%1]").arg(r[0].toString()).toUtf8().constData());
        db.exec("PRAGMA user_version=0");
    }
};

void BM_FirstLogonBesideAnOlderLargeSet(benchmark::State &state)
{
    static FolderBesideAnOlderSet folder;
    std::vector<double> logons;
    for (auto _ : state) {
        state.PauseTiming();
        folder.olderAgain();
        auto server = std::make_unique<ServerProcess>(folder.dir.path());
        if (server->port == 0) {
            state.SkipWithError(QString(QStringLiteral("the server did not start: ") + server->said).toStdString().c_str());
            break;
        }
        Client c(server->port);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        c.conn.open();
        logons.push_back(msSince(t));
        state.PauseTiming();
        c.conn.close();
        server.reset();
        state.ResumeTiming();
    }
    if (logons.empty())
        return;
    std::sort(logons.begin(), logons.end());
    state.counters["logon_median_ms"] = logons[logons.size() / 2];
    state.counters["logon_fastest_ms"] = logons.front();
    state.counters["logon_slowest_ms"] = logons.back();
    state.counters["filled_tables"] = folder.filledTables;
}
BENCHMARK(BM_FirstLogonBesideAnOlderLargeSet)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    zentor::TestServer::instance(); // makes the application object and the demo data first
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
