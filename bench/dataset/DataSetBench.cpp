// A data set of three columns and 100,000 rows loaded from its packet with one calculated
// field (the amount, quantity times price, as a window adds it), against the same load
// without it, paired in each iteration so both see the same machine state.
#include "ClientDataSet.h"
#include "DataPacket.h"
#include "ReleasedRows.h"

#include "../RetainedMemoryMain.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace plat;

namespace {

constexpr int kRows = 100000;

QByteArray threeColumnPacket()
{
    DataPacket d;
    FieldDef id{QStringLiteral("Itemno"), FieldType::Integer, 4};
    FieldDef qty{QStringLiteral("Qty"), FieldType::Decimal, 0};
    qty.precision = 12;
    qty.scale = 2;
    FieldDef price = qty;
    price.name = QStringLiteral("Price");
    d.fields = {id, qty, price};
    for (int i = 1; i <= kRows; ++i)
        d.appendRow({Variant(i), Variant(double(i % 9 + 1)), Variant(12.5 + i % 100)}, RowState::Unchanged);
    return d.toBinary();
}

void addAmount(ClientDataSet &ds)
{
    ds.addCalculatedField({QStringLiteral("Amount"), FieldType::Float, 0}, [](const RowValues &row) {
        return Variant(row.asFloat(QStringLiteral("Qty")) * row.asFloat(QStringLiteral("Price")));
    });
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The plain load and the load with a calculated field, one after the other in every
// iteration, the order alternating; each data set's rows are freed (on the background
// thread) before the next load starts, outside the time.
void BM_LoadCalculatedFieldPaired(benchmark::State &state)
{
    const QByteArray packet = threeColumnPacket();
    double plain = 0, calculated = 0;
    int iteration = 0;
    auto load = [&](bool withField) {
        ClientDataSet ds;
        if (withField)
            addAmount(ds);
        const auto t0 = std::chrono::steady_clock::now();
        ds.loadBinary(packet);
        (withField ? calculated : plain) += msSince(t0);
        ds.last();
        if (ds.recordCount() != kRows || (withField && ds.fieldByName(QStringLiteral("Amount")).asFloat() <= 0))
            state.SkipWithError("the rows or the amounts were not loaded");
    };
    for (auto _ : state) {
        state.PauseTiming();
        waitForReleasedRows();
        state.ResumeTiming();
        const bool plainFirst = iteration++ % 2 == 0;
        load(!plainFirst);
        state.PauseTiming();
        waitForReleasedRows();
        state.ResumeTiming();
        load(plainFirst);
    }
    const double n = double(state.iterations());
    state.counters["plain_ms"] = plain / n;
    state.counters["calculated_ms"] = calculated / n;
    state.counters["ratio"] = plain > 0 ? calculated / plain : 0;
}
BENCHMARK(BM_LoadCalculatedFieldPaired)->Unit(benchmark::kMillisecond);

} // namespace

// Measured with the memory policy of the client program, where windows load their data sets.
int main(int argc, char **argv)
{
    return runBenchmarksRetainingMemory(argc, argv);
}
