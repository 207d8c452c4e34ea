// Rows a read loads (decoded from the packet's parts into the data set's own records)
// against the same rows made one by one by a window: every step a window takes on them
// (edits, inserts, deletes, undo, merge, sort, filter, clones, emptying, reloads) leaves
// both data sets alike, row for row and in their change logs.
#include "ClientDataSet.h"
#include "DataSetParts.h"
#include "ReleasedRows.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

QList<FieldDef> fields()
{
    return {{QStringLiteral("id"), FieldType::Integer, 4, 0, 0, true, false, true},
            {QStringLiteral("cName"), FieldType::Text, 40},
            {QStringLiteral("Unit"), FieldType::Text, 10},
            {QStringLiteral("Qty"), FieldType::Decimal, 0, 12, 2},
            {QStringLiteral("Fdate"), FieldType::DateTime}};
}

// 300 rows (past the first blocks of records), texts repeating and not, some nulls.
QList<Variant> row(int i)
{
    return {Variant(i), Variant(QStringLiteral("泵车配件 %1号").arg(i)), i % 3 ? Variant("根") : Variant::null(),
            Variant(i * 1.5), Variant::fromDateTime(45000.0 + i % 7)};
}
constexpr int kRows = 300;

// The rows as a read brings them: parts of 16, 50 and the rest.
void loadInParts(ClientDataSet &ds)
{
    const bool loaded = loadBinaryParts(ds, [](const std::function<void(const QByteArray &)> &add) {
        int from = 0;
        for (int size : {16, 50, kRows}) {
            PacketWriter w(fields());
            for (int i = from; i < std::min(kRows, from + size); ++i)
                w.addRow(row(i));
            add(w.finish());
            from += size;
        }
    });
    ASSERT_TRUE(loaded);
}

// The same rows put in by a window, then merged: records made one by one.
void makeByHand(ClientDataSet &ds)
{
    ds.createDataSet(fields());
    for (int i = 0; i < kRows; ++i)
        ds.appendRecord(row(i));
    ds.mergeChangeLog();
    ds.first(); // where a load leaves the cursor
}

void expectAlike(ClientDataSet &a, ClientDataSet &b, const char *step)
{
    ASSERT_EQ(a.recordCount(), b.recordCount()) << step;
    for (int r = 0; r < a.recordCount(); ++r)
        for (int c = 0; c < a.fieldCount(); ++c) {
            ASSERT_EQ(a.valueAt(r, c), b.valueAt(r, c)) << step << " row " << r << " column " << c;
            ASSERT_EQ(a.valueAt(r, c).type(), b.valueAt(r, c).type()) << step << " row " << r << " column " << c;
        }
    EXPECT_EQ(a.changeCount(), b.changeCount()) << step;
    EXPECT_TRUE(a.delta() == b.delta()) << step;
    EXPECT_TRUE(a.dataWithChanges() == b.dataWithChanges()) << step;
    EXPECT_EQ(a.recNo(), b.recNo()) << step;
}

} // namespace

TEST(DataSetLoad, LoadedRowsBehaveAsRowsMadeOneByOne)
{
    struct Step
    {
        const char *name;
        std::function<void(ClientDataSet &)> run;
    };
    const Step steps[] = {
        {"nothing", [](ClientDataSet &) {}},
        {"edit a row", [](ClientDataSet &ds) {
             ds.setRecNo(70);
             ds.edit();
             ds.setValue(QStringLiteral("cName"), Variant("改过"));
             ds.setValue(QStringLiteral("Unit"), Variant::null());
             ds.post();
         }},
        {"delete rows", [](ClientDataSet &ds) {
             for (int n : {1, 65, 200}) {
                 ds.setRecNo(n);
                 ds.remove();
             }
         }},
        {"insert a row", [](ClientDataSet &ds) {
             ds.setRecNo(130);
             ds.insert();
             ds.setValue(QStringLiteral("id"), 9999);
             ds.setValue(QStringLiteral("cName"), Variant("新"));
             ds.post();
         }},
        {"revert a row", [](ClientDataSet &ds) {
             ds.setRecNo(70);
             ds.revertRecord();
         }},
        {"sort", [](ClientDataSet &ds) { ds.setIndexFieldNames(QStringLiteral("Unit;cName"), QStringLiteral("cName")); }},
        {"filter", [](ClientDataSet &ds) {
             ds.setFilter(QStringLiteral("Unit = '根' and Qty > 100"));
             ds.setFiltered(true);
         }},
        {"unfilter and cancel", [](ClientDataSet &ds) {
             ds.setFiltered(false);
             ds.cancelUpdates();
         }},
        {"edit, delete, merge", [](ClientDataSet &ds) {
             ds.setRecNo(5);
             ds.edit();
             ds.setValue(QStringLiteral("Qty"), 1.25);
             ds.post();
             ds.setRecNo(6);
             ds.remove();
             ds.mergeChangeLog();
         }},
        {"a clone edits, the first cursor closes", [](ClientDataSet &ds) {
             ClientDataSet clone;
             clone.cloneCursor(ds);
             clone.setRecNo(10);
             clone.edit();
             clone.setValue(QStringLiteral("cName"), Variant("克隆改"));
             clone.post();
         }},
        {"empty", [](ClientDataSet &ds) { ds.emptyDataSet(); }},
    };
    ClientDataSet loaded, made;
    loadInParts(loaded);
    makeByHand(made);
    for (const Step &s : steps) {
        s.run(loaded);
        s.run(made);
        expectAlike(loaded, made, s.name);
    }
    // Loaded again over the emptied rows, and the loaded rows closed while a clone reads them.
    loadInParts(loaded);
    makeByHand(made);
    expectAlike(loaded, made, "reloaded");
    ClientDataSet clone;
    clone.cloneCursor(loaded);
    loaded.close();
    ASSERT_EQ(clone.recordCount(), kRows);
    EXPECT_EQ(clone.valueAt(kRows - 1, 1).toString(), QStringLiteral("泵车配件 299号"));
    clone.close();
    waitForReleasedRows();
}

// A large read's rows are freed on a background thread: loaded in parts and closed again
// and again, each load reads back whole.
TEST(DataSetLoad, LargeLoadsFreedInTheBackgroundReloadWhole)
{
    constexpr int kMany = 25000;
    ClientDataSet ds;
    for (int round = 0; round < 3; ++round) {
        const bool loaded = loadBinaryParts(ds, [round](const std::function<void(const QByteArray &)> &add) {
            PacketWriter w(fields());
            for (int i = 0; i < kMany; ++i) {
                w.addRow(row(i + round));
                if (i % 7000 == 6999)
                    add(w.finish());
            }
            add(w.finish());
        });
        ASSERT_TRUE(loaded);
        ASSERT_EQ(ds.recordCount(), kMany);
        EXPECT_EQ(ds.valueAt(0, 0).toInt(), round);
        EXPECT_EQ(ds.valueAt(kMany - 1, 1).toString(), QStringLiteral("泵车配件 %1号").arg(kMany - 1 + round));
    }
    ds.close();
    waitForReleasedRows();
}
