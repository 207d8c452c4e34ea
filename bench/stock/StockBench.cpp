// Speed of the stock procedures on a real database with the server's connection settings:
//  - the audit of a 500-line stock-out against 10,000 stock layers (goal: below 100 ms);
//  - month-end closing of a year whose journal holds 100,000 rows, all twelve months (goal:
//    below 1 s).
#include "StockBooks.h"

#include "Database.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

using stocktest::Doc;
using stocktest::Line;
using stocktest::StockBooks;

namespace {

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The books on a database that commits as the server's connections do (WAL journal,
// synchronous=NORMAL), not with the library's defaults (a rollback journal and a wait for
// the disk at every commit).
struct ServerBooks : StockBooks
{
    ServerBooks() { zentor::Database::applyServerSettings(db()); }
};

// 500 goods with 20 layers each in warehouse 002 (written straight, with their journal rows),
// and a stock-out of 500 lines that takes one and a half layers of every goods.
void fillLayers(StockBooks &books)
{
    sqlite3 *db = books.db();
    exec(db, "begin");
    sqlite3_stmt *layer = nullptr, *journal = nullptr;
    sqlite3_prepare_v2(db, "insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values(?1,'002',?2,'个',10,?3,?4)", -1, &layer, nullptr);
    sqlite3_prepare_v2(db, "insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,pBillNo)"
                           " values(?1,?2,'个','002',4,10,?3,?4,?3,?4,'SEED')", -1, &journal, nullptr);
    for (int g = 0; g < 500; ++g) {
        const QByteArray goods = QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0')).toUtf8();
        for (int l = 0; l < 20; ++l) {
            const QByteArray date = QStringLiteral("2024-01-%1 08:00:00.000").arg(1 + l, 2, 10, QLatin1Char('0')).toUtf8();
            const double price = 10 + l * 0.25;
            for (sqlite3_stmt *st : {layer, journal}) {
                sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, goods.constData(), -1, SQLITE_TRANSIENT);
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
    for (int g = 0; g < 500; ++g)
        lines << Line{QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0')), 15, 10};
    books.add(Doc::StockOut, QStringLiteral("CK500"), QStringLiteral("2024-02-01"), QStringLiteral("002"), lines);
}

void BM_AuditStockOut500Lines(benchmark::State &state)
{
    ServerBooks books;
    fillLayers(books);
    for (auto _ : state) {
        const QString err = books.audit(Doc::StockOut, QStringLiteral("CK500"));
        state.PauseTiming();
        if (!err.isEmpty() || !books.unaudit(Doc::StockOut, QStringLiteral("CK500")).isEmpty()) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AuditStockOut500Lines)->Unit(benchmark::kMillisecond);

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
    ServerBooks books;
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
