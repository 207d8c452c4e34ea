// A list window over 100,000 rows: what the grid adds on top of the data.
//
//   BM_DecodePacket    binary packet -> DataPacket -> ClientDataSet (what a GetData costs on the client)
//   BM_GridLoad        binding the loaded data set to a DataGrid (model reset, columns, first paint's data)
//   BM_GridScrollPage  fetching the display texts of one screen (30 rows x 20 columns)
//   BM_GridSort        a title click: local sort of the data set and the grid following it
#include "../OffscreenBenchMain.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace plat;

namespace {

QByteArray makePacket(int rows)
{
    DataPacket p;
    for (int c = 0; c < 20; ++c) {
        FieldDef f;
        f.name = QStringLiteral("f%1").arg(c);
        f.type = c % 4 == 0 ? FieldType::Integer : c % 4 == 1 ? FieldType::Decimal : c % 4 == 2 ? FieldType::Date : FieldType::Text;
        f.size = f.type == FieldType::Text ? 20 : 4;
        f.precision = 12;
        f.scale = 2;
        p.fields.append(f);
    }
    p.cells.reserve(qsizetype(rows) * 20);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 20; ++c) {
            switch (c % 4) {
            case 0: p.cells.append(Variant((r * 7919 + c) % 100000)); break;
            case 1: p.cells.append(Variant(r * 1.25 + c)); break;
            case 2: p.cells.append(Variant::fromDate(QDate(2024, 1, 1).addDays(r % 365))); break;
            default: p.cells.append(Variant(QStringLiteral("客户%1-%2").arg(r).arg(c))); break;
            }
        }
    return p.toBinary();
}

const QByteArray &packet()
{
    static const QByteArray bytes = makePacket(100000);
    return bytes;
}

void BM_DecodePacket(benchmark::State &state)
{
    const QByteArray &bytes = packet();
    for (auto _ : state) {
        ClientDataSet ds;
        ds.loadPacket(DataPacket::fromBinary(bytes));
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

void BM_GridLoad(benchmark::State &state)
{
    ClientDataSet ds;
    ds.loadPacket(DataPacket::fromBinary(packet()));
    for (auto _ : state) {
        DataGrid grid;
        grid.resize(1000, 700);
        grid.setDataSet(&ds);
        grid.setFooter(0, FooterKind::Count);
        grid.setFooter(1, FooterKind::Sum);
        benchmark::DoNotOptimize(grid.footerText(1));
        benchmark::DoNotOptimize(grid.model()->rowCount());
    }
}

void BM_GridScrollPage(benchmark::State &state)
{
    ClientDataSet ds;
    ds.loadPacket(DataPacket::fromBinary(packet()));
    DataGrid grid;
    grid.setDataSet(&ds);
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + 30; ++r)
            for (int c = 0; c < 20; ++c)
                benchmark::DoNotOptimize(grid.model()->index(r, c).data(Qt::DisplayRole));
        top = (top + 30) % 99000;
    }
}

void BM_GridSort(benchmark::State &state)
{
    ClientDataSet ds;
    ds.loadPacket(DataPacket::fromBinary(packet()));
    DataGrid grid;
    grid.setDataSet(&ds);
    int col = 0;
    for (auto _ : state) {
        grid.sortByColumn(col, Qt::AscendingOrder);
        col = col == 0 ? 3 : 0; // integer, then text
    }
}

} // namespace

BENCHMARK(BM_DecodePacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridSort)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarksOffscreen(argc, argv);
}
