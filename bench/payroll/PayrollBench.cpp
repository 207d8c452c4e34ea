// The payroll engine over a month of 10,000 employees and 50 wage items (25 entered, 25
// formulas reading the items before them, one of them a tax call): calculate every row and
// save the sheet in one call, as the pay sheet's full run does. calc_ms and save_ms split the
// time of the run.
#include "TestServer.h"
#include "../RetainedMemoryMain.h"

#include "engine/PayrollEngine.h"
#include "sheet/WageSql.h"

#include "ClientDataSet.h"
#include "ServerCalls.h"
#include "ServerConnection.h"
#include "formula/ExprParser.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <stdexcept>

using namespace plat;

namespace {

constexpr int kEmployees = 10000;
constexpr int kEntered = 25;
constexpr int kFormulas = 25;
const QString kMonth = QStringLiteral("202406");

struct ThrowingSink : ErrorSink
{
    void showErrorText(const QString &t) override { throw std::runtime_error(t.toStdString()); }
    void showErrorBox(const QString &t) override { throw std::runtime_error(t.toStdString()); }
};

QString column(int i) { return QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')); }

struct Fixture
{
    ServerConnection conn;
    ThrowingSink sink;
    ServerCalls calls{conn, &sink};
    QStringList columns;

    Fixture()
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        conn.setHost(QStringLiteral("%1:%2").arg(s.host()).arg(s.port()));
        conn.setCredentials(zentor::TestServer::demoUser(), s.demoPasswordEnciphered());
        conn.setCallTimeout(0);
        // Sets up on any account set: the bench's items replace the wage items, a column that
        // exists already (the demo's B01-B03) is used as it is, and only the bench month's rows
        // are replaced.
        const QStringList existing = wageColumns();
        run(QStringLiteral("delete from sysFields where TableEName='Wage'"));
        run(QStringLiteral("delete from wage where WageYm='%1'").arg(kMonth));
        run(QStringLiteral("delete from TaxRate where rid=101"));
        run(QStringLiteral("insert into TaxRate(rid,uLimit,lLimit,Rate,Deduct) values (101,0,1500,0.03,0)"));
        for (int i = 1; i <= kEntered + kFormulas; ++i) {
            columns << column(i);
            if (!existing.contains(column(i), Qt::CaseInsensitive))
                run(QStringLiteral("alter table wage add %1 numeric(12,2)").arg(column(i)));
            QString express;
            if (i > kEntered)
                express = i == kEntered + kFormulas ? QStringLiteral("duty(工资.项目%1,3500)").arg(i - 1)
                                                    : QStringLiteral("工资.项目%1+工资.项目%2*1.1").arg(i - 1).arg(i - kEntered);
            run(QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,DispEQNo,CalcEqNo,"
                               "InputType,ItemType,Express,gzAccid) values ('Wage','工资','%1','项目%2','N',%2,%2,'%3','G','%4',0)")
                    .arg(column(i))
                    .arg(i)
                    .arg(i > kEntered ? 1 : 0)
                    .arg(express));
        }
        // The month's rows in one statement: employee n (0 to 9,999) has 100 + (n + i) % 50
        // in entered item i.
        static_assert(kEmployees == 10000, "the rows are numbered with four digits");
        QString batch = QStringLiteral("create table #d (d int)\n");
        for (int d = 0; d < 10; ++d)
            batch += QStringLiteral("insert into #d values (%1)\n").arg(d);
        QString values;
        for (int i = 1; i <= kEntered; ++i)
            values += QStringLiteral(",100+(n+%1)%50").arg(i);
        const QString id = QStringLiteral("'BE'+right('0000'+cast(n as varchar(10)),4)");
        batch += QStringLiteral("insert into wage(Empid,empno,WageYm,%1) select %2,%2,'%3'%4 from"
                                " (select a.d*1000+b.d*100+c.d*10+e.d n from #d a, #d b, #d c, #d e) x\ndrop table #d")
                     .arg(columns.mid(0, kEntered).join(u','), id, kMonth, values);
        run(batch);
    }

    void run(const QString &sql) { calls.runSQL(sql); }

    QStringList wageColumns()
    {
        ClientDataSet ds;
        if (!calls.getData(QStringLiteral("select * from wage where 1=0"), ds))
            throw std::runtime_error("cannot read the wage table");
        return ds.fieldNames();
    }
};

void BM_FullPayRun(benchmark::State &state)
{
    static Fixture f;
    TExprParser parser;
    wage::PayrollServer server;
    server.fetch = [&](const QString &sql, ClientDataSet &into) { return f.calls.getData(sql, into); };
    server.save = [&](ClientDataSet &sheet, QString &err) {
        bool ok = false;
        f.calls.updateDataEx(sheet, QStringLiteral("wage"), err, ok, QStringLiteral("wageno"), false);
        return ok;
    };
    wage::SheetFilter filter;
    filter.month = kMonth;
    const QString sql = wage::sheetSql(wage::itemList(f.columns), filter);
    double calcMs = 0, saveMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.run(QStringLiteral("update wage set B01=B01+1 where WageYm='%1'").arg(kMonth));
        ClientDataSet sheet;
        if (!f.calls.getData(sql, sheet) || sheet.recordCount() != kEmployees)
            state.SkipWithError("sheet not loaded");
        wage::PayrollEngine engine(server, &parser, filter.month);
        int errors = 0;
        engine.setErrorSink([&](const QString &) { ++errors; });
        state.ResumeTiming();
        // PayrollEngine::run's two steps, timed apart: every row calculated, then the sheet
        // saved.
        QElapsedTimer clock;
        clock.start();
        engine.calculate(sheet, true);
        calcMs += double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        QString error;
        const bool saved = server.save(sheet, error);
        saveMs += double(clock.nsecsElapsed()) / 1e6;
        if (!saved || errors || engine.rowsCalculated() != kEmployees)
            state.SkipWithError("run failed");
    }
    state.counters["calc_ms"] = benchmark::Counter(calcMs / double(state.iterations()));
    state.counters["save_ms"] = benchmark::Counter(saveMs / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kEmployees * kFormulas);
}
BENCHMARK(BM_FullPayRun)->Unit(benchmark::kMillisecond);

} // namespace

// Both the client and the server program keep freed memory for reuse (plat::retainFreedMemory);
// the run is measured with that policy, as the pay clerk's client and the server have it.
int main(int argc, char **argv)
{
    return runBenchmarksRetainingMemory(argc, argv);
}
