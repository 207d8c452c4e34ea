// Speed of the stock procedures on a real database with the server's connection settings:
//  - the audit of a 500-line stock-out against 10,000 stock layers (goal: below 100 ms) and,
//    in the same iterations, of a 5,000-line one against 100,000 layers (goal: below 1 s): an
//    audit's cost grows with its lines, not with their square;
//  - the same stock-outs over layers that receipts booked through their audit, each line's
//    amount not dividing by its quantity, so that every receipt line books two layers (goal:
//    the 5,000-line stock-out below 1 s, and linear);
//  - month-end closing of a year whose journal holds 100,000 rows, all twelve months (goal:
//    below 1 s).
#include "StockBooks.h"


#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>

using stocktest::Doc;
using stocktest::Line;
using stocktest::StockBooks;

namespace {

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

QString goodsCode(int g)
{
    return QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0'));
}

// `goods` goods with 20 layers each in warehouse 002 (written straight, with their journal
// rows), and a stock-out of one line per goods that takes one and a half layers of each.
void fillLayers(StockBooks &books, int goods)
{
    sqlite3 *db = books.db();
    exec(db, "begin");
    sqlite3_stmt *layer = nullptr, *journal = nullptr;
    sqlite3_prepare_v2(db, "insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values(?1,'002',?2,'个',10,?3,?4)", -1, &layer, nullptr);
    sqlite3_prepare_v2(db, "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,pBillNo)"
                           " values(?1,?2,'个','002',4,10,?3,?4,?3,?4,'SEED')", -1, &journal, nullptr);
    for (int g = 0; g < goods; ++g) {
        const QByteArray code = goodsCode(g).toUtf8();
        for (int l = 0; l < 20; ++l) {
            const QByteArray date = QStringLiteral("2024-01-%1 08:00:00.000").arg(1 + l, 2, 10, QLatin1Char('0')).toUtf8();
            const double price = 10 + l * 0.25;
            for (sqlite3_stmt *st : {layer, journal}) {
                sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 3, price);
                sqlite3_bind_double(st, 4, price * 10);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
        }
    }
    sqlite3_finalize(layer);
    sqlite3_finalize(journal);
    exec(db, "commit");
    QList<Line> lines;
    for (int g = 0; g < goods; ++g)
        lines << Line{goodsCode(g), 15, 10, QStringLiteral("个"), std::nullopt};
    books.add(Doc::StockOut, QStringLiteral("CK"), QStringLiteral("2024-02-01"), QStringLiteral("002"), lines);
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// `goods` goods received in warehouse 002 by ten receipts of one line per goods, each audited
// as the client audits it: 3 at 10.00, which does not divide, books two layers a line (2 at
// 3.3333 and 1 at 3.3334), twenty layers a goods in all; and a stock-out of one line per goods
// that takes one and a half receipts of each (the two layers of the first, half of the
// second's first). receiptMs: the receipts' audits, wall time, one after the other.
void fillSplitReceipts(StockBooks &books, int goods, QList<double> &receiptMs)
{
    for (int r = 0; r < 10; ++r) {
        QList<Line> lines;
        for (int g = 0; g < goods; ++g)
            lines << Line{goodsCode(g), 3, 3.3333, QStringLiteral("个"), 10.00};
        const QString bill = QStringLiteral("RK%1").arg(r);
        books.add(Doc::StockIn, bill, QStringLiteral("2024-01-%1").arg(1 + r, 2, 10, QLatin1Char('0')), QStringLiteral("002"), lines);
        const auto t0 = std::chrono::steady_clock::now();
        const QString error = books.audit(Doc::StockIn, bill);
        receiptMs << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    }
    // The row measures split receipts only while the audit splits them.
    const QString layers = books.scalar(QStringLiteral("select count(*) from GoodsStock"));
    if (layers.toInt() != 20 * goods)
        throw std::runtime_error(QStringLiteral("the receipts booked %1 layers, not two a line").arg(layers).toStdString());
    QList<Line> lines;
    for (int g = 0; g < goods; ++g)
        lines << Line{goodsCode(g), 4.5, 3.3333, QStringLiteral("个"), std::nullopt};
    books.add(Doc::StockOut, QStringLiteral("CK"), QStringLiteral("2024-02-01"), QStringLiteral("002"), lines);
}

// How the layers under a stock-out came to be.
enum class Layers { Written, SplitReceipts };

// Books of one size with their stock-out; audit() times one audit and undoes it untimed.
struct AuditCase
{
    AuditCase(int lines, Layers layers)
    {
        if (layers == Layers::Written)
            fillLayers(books, lines);
        else
            fillSplitReceipts(books, lines, receiptMs);
    }
    // Milliseconds of the audit, wall time (cpuMs: its thread's processor time); negative
    // (with the text in error) when it or its unaudit failed.
    double audit(QString &error, double &cpuMs)
    {
        const double c0 = threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        error = books.audit(Doc::StockOut, QStringLiteral("CK"));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        cpuMs = threadCpuMs() - c0;
        if (error.isEmpty())
            error = books.unaudit(Doc::StockOut, QStringLiteral("CK"));
        return error.isEmpty() ? ms : -1;
    }
    StockBooks books;
    QList<double> receiptMs; // the receipts' audits that made the layers, if any
};

// The audit of 500 lines against 10,000 layers and of 5,000 lines against 100,000 layers, one
// after the other in every iteration (the order alternating), so both see the same machine.
// The benchmark's time is both audits; lines_500_ms and lines_5000_ms are each one's wall time
// (goals: below 100 ms and below 1 s), ..._cpu_ms its processor time (what a loaded machine
// does not stretch), per_line_ratio the larger's time per line over the smaller's (1 when the
// cost grows linearly with the lines).
void auditStockOutsPaired(benchmark::State &state, Layers layers)
{
    std::unique_ptr<AuditCase> smallCase, largeCase;
    try {
        smallCase = std::make_unique<AuditCase>(500, layers);
        largeCase = std::make_unique<AuditCase>(5000, layers);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    AuditCase &small = *smallCase, &large = *largeCase;
    double smallMs = 0, largeMs = 0, smallWorst = 0, largeWorst = 0, smallCpu = 0, largeCpu = 0;
    int iteration = 0;
    for (auto _ : state) {
        QString error;
        double s = 0, l = 0, sc = 0, lc = 0;
        if (iteration++ % 2 == 0) {
            s = small.audit(error, sc);
            if (s >= 0)
                l = large.audit(error, lc);
        } else {
            l = large.audit(error, lc);
            if (l >= 0)
                s = small.audit(error, sc);
        }
        if (s < 0 || l < 0) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        state.SetIterationTime((s + l) / 1000);
        smallMs += s;
        largeMs += l;
        smallCpu += sc;
        largeCpu += lc;
        smallWorst = std::max(smallWorst, s);
        largeWorst = std::max(largeWorst, l);
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["lines_500_ms"] = smallMs / n;
    state.counters["lines_5000_ms"] = largeMs / n;
    state.counters["lines_500_slowest_ms"] = smallWorst;
    state.counters["lines_5000_slowest_ms"] = largeWorst;
    state.counters["lines_500_cpu_ms"] = smallCpu / n;
    state.counters["lines_5000_cpu_ms"] = largeCpu / n;
    state.counters["per_line_ratio"] = smallMs > 0 ? (largeMs / 5000) / (smallMs / 500) : 0;
    // The receipts' audits (set-up, once): the slowest of each size's ten.
    if (!large.receiptMs.isEmpty()) {
        state.counters["receipt_500_slowest_ms"] = *std::max_element(small.receiptMs.begin(), small.receiptMs.end());
        state.counters["receipt_5000_slowest_ms"] = *std::max_element(large.receiptMs.begin(), large.receiptMs.end());
    }
}

// Layers written straight, one per batch of 10 at one price.
void BM_AuditStockOutPaired(benchmark::State &state)
{
    auditStockOutsPaired(state, Layers::Written);
}
BENCHMARK(BM_AuditStockOutPaired)->UseManualTime()->Unit(benchmark::kMillisecond);

// Layers booked by receipts whose amounts split, through the receipts' own audit.
void BM_AuditStockOutOverSplitReceiptsPaired(benchmark::State &state)
{
    auditStockOutsPaired(state, Layers::SplitReceipts);
}
BENCHMARK(BM_AuditStockOutOverSplitReceiptsPaired)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100,000 journal rows over 2023: 500 goods in two warehouses, receipts and issues every day.
void fillYear(StockBooks &books)
{
    sqlite3 *db = books.db();
    exec(db, "update sysSetting set StartDate='2023-01-01', YearMth=null");
    exec(db, "begin");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,pBillNo)"
                           " values(?1,?2,'个',?3,?4,?5,12.5,?6,12.5,?6,?7)", -1, &st, nullptr);
    const QDate first(2023, 1, 1);
    for (int i = 0; i < 100000; ++i) {
        const QByteArray date = first.addDays(i * 365 / 100000).toString(QStringLiteral("yyyy-MM-dd 10:00:00.000")).toUtf8();
        const QByteArray goods = QStringLiteral("G%1").arg(i % 500, 4, 10, QLatin1Char('0')).toUtf8();
        const bool in = (i / 500) % 3 != 2;
        const double qty = in ? 3 : 4;
        const QByteArray bill = QStringLiteral("B%1").arg(i / 50).toUtf8();
        sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, goods.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, (i / 500) % 2 ? "002" : "002001", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 4, in ? 4 : 29);
        sqlite3_bind_double(st, 5, qty);
        sqlite3_bind_double(st, 6, qty * 12.5);
        sqlite3_bind_text(st, 7, bill.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "commit");
}

void BM_MonthEndOfAYear(benchmark::State &state)
{
    StockBooks books;
    fillYear(books);
    for (auto _ : state) {
        for (int m = 1; m <= 12; ++m) {
            const QString err = books.tryRun(QStringLiteral(" Exec Proc_MonthFoot '2023%1',1").arg(m, 2, 10, QLatin1Char('0')));
            if (!err.isEmpty()) {
                state.SkipWithError(err.toStdString().c_str());
                return;
            }
        }
        state.PauseTiming();
        books.run(QStringLiteral("delete from MonthGoods update sysSetting set YearMth=null"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MonthEndOfAYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
