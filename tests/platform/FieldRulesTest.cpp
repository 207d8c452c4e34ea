// Field rules of the client data set: validate and change handlers (order,
// refusal, re-entrancy), calculated fields (computed, never sent or saved),
// and descending local order.
#include "Abort.h"
#include "ClientDataSet.h"
#include "InputError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A bill line: key, quantity, price, amount, state.
DataPacket linesPacket()
{
    DataPacket p;
    p.fields = {
        {QStringLiteral("ItemNo"), FieldType::Integer, 4, 0, 0, true, false, true},
        {QStringLiteral("Qty"), FieldType::Decimal, 0, 18, 2},
        {QStringLiteral("Price"), FieldType::Decimal, 0, 18, 4},
        {QStringLiteral("Amount"), FieldType::Decimal, 0, 18, 2},
        {QStringLiteral("iStat"), FieldType::Integer, 4},
    };
    p.appendRow({Variant(1), Variant(2.0), Variant(3.5), Variant(7.0), Variant(0)});
    p.appendRow({Variant(2), Variant(1.0), Variant(10.0), Variant(10.0), Variant(1)});
    p.appendRow({Variant(3), Variant(4.0), Variant(0.5), Variant(2.0), Variant(2)});
    return p;
}

Variant statusText(const RowValues &row)
{
    if (row.isNull(QStringLiteral("iStat")))
        return Variant::null();
    switch (row.asInteger(QStringLiteral("iStat"))) {
    case 0: return Variant(QStringLiteral("预约状态"));
    case 1: return Variant(QStringLiteral("已确认"));
    default: return Variant(QStringLiteral("未确认"));
    }
}

void addStatus(ClientDataSet &ds)
{
    ds.addCalculatedField({QStringLiteral("StatDesc"), FieldType::Text, 10}, statusText);
}

QStringList column(const ClientDataSet &ds, const QString &field)
{
    QStringList out;
    const int c = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.valueAt(r, c).isEmptyOrNull() ? QStringLiteral("-") : ds.valueAt(r, c).toString());
    return out;
}

} // namespace

TEST(FieldRules, ValidateStoreCalculateChangeInThatOrder)
{
    ClientDataSet ds;
    addStatus(ds);
    QStringList log;
    ds.onFieldValidate(QStringLiteral("istat"), [&log](Field &f, Variant &v) {
        log << QStringLiteral("validate old=%1 new=%2").arg(f.asString(), v.toString());
    });
    ds.onFieldChange(QStringLiteral("iStat"), [&log, &ds](Field &f) {
        log << QStringLiteral("change %1 %2").arg(f.asString(), ds.fieldByName(QStringLiteral("StatDesc")).asString());
    });
    ds.onFieldChange(QStringLiteral("iStat"), [&log](Field &) { log << QStringLiteral("second change"); });
    ds.loadPacket(linesPacket()); // loading runs no handler
    EXPECT_TRUE(log.isEmpty());

    ds.edit();
    ds.fieldByName(QStringLiteral("iStat")).setValue(Variant(QStringLiteral("1"))); // text coerced first
    EXPECT_EQ(log, QStringList({QStringLiteral("validate old=0 new=1"), QStringLiteral("change 1 已确认"),
                                QStringLiteral("second change")}));

    // Handlers are kept across loads and run again for the same value.
    ds.cancel();
    ds.loadPacket(linesPacket());
    log.clear();
    ds.edit();
    ds.setValue(QStringLiteral("iStat"), Variant(0));
    EXPECT_EQ(log.size(), 3);
}

TEST(FieldRules, ARefusedValueKeepsTheOldOneAndRunsNoChangeHandler)
{
    ClientDataSet ds;
    int changes = 0;
    ds.onFieldValidate(QStringLiteral("Qty"), [](Field &, Variant &v) {
        if (v.toDouble() < 0)
            throw DataSetError(QStringLiteral("数量不能小于零!"));
    });
    ds.onFieldValidate(QStringLiteral("Price"), [](Field &, Variant &v) {
        if (v.toDouble() == 0)
            throw Abort();
        v = Variant(std::trunc(v.toDouble() * 100) / 100); // a rule may adjust the value
    });
    ds.onFieldChange(QStringLiteral("Qty;Price"), [&changes](Field &) { ++changes; });
    ds.loadPacket(linesPacket());

    ds.edit();
    Field &qty = ds.fieldByName(QStringLiteral("Qty"));
    try {
        qty.setValue(Variant(-1.0));
        FAIL() << "negative quantity accepted";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数量不能小于零!"));
    }
    EXPECT_DOUBLE_EQ(qty.asFloat(), 2.0);
    EXPECT_FALSE(ds.modified());
    EXPECT_THROW(ds.setValue(QStringLiteral("Price"), Variant(0)), Abort);
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("Price")).asFloat(), 3.5);
    EXPECT_EQ(changes, 0);

    ds.setValue(QStringLiteral("Price"), Variant(1.23456));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("Price")).asFloat(), 1.23);
    EXPECT_EQ(changes, 1);
    ds.post();
    EXPECT_EQ(ds.changeCount(), 1);
}

// A column's size comes with the packet (a decimal's precision and scale, an integer's byte
// width): a value it cannot hold is refused whatever road sets it, with the field keeping its
// value and no rule or change handler run; the save would only be refused for it later. A
// field of unknown size, a float and a text take anything.
TEST(FieldRules, AValueTheColumnCannotHoldIsRefusedByItsSize)
{
    ClientDataSet ds;
    int rulesRun = 0;
    ds.onFieldValidate(QStringLiteral("price;qty;tiny;small;free;ratio"), [&rulesRun](Field &, Variant &) { ++rulesRun; });
    ds.createDataSet({{QStringLiteral("price"), FieldType::Decimal, 0, 12, 2},
                      {QStringLiteral("qty"), FieldType::Integer, 4},
                      {QStringLiteral("tiny"), FieldType::Integer, 1},
                      {QStringLiteral("small"), FieldType::Integer, 2},
                      {QStringLiteral("free"), FieldType::Decimal, 0, 0, 0}, // a local field of no stated size
                      {QStringLiteral("ratio"), FieldType::Float}});
    ds.fieldByName(QStringLiteral("price")).setDisplayLabel(QStringLiteral("价格|方量"));
    ds.appendRecord({Variant(1.0), Variant(1), Variant(1), Variant(1), Variant(1.0), Variant(1.0)});
    const int ran = rulesRun;

    struct Case
    {
        const char *field;
        Variant value;
        const char *refusal; // empty: taken
    };
    const Case cases[] = {
        {"price", Variant(9999999999.99), ""},
        {"price", Variant(-9999999999.99), ""},
        {"price", Variant(99999999999.0), "[价格方量]的值99999999999太大,不能保存:该项目最多10位整数."},
        {"price", Variant(280012001800.0), "[价格方量]的值280012001800太大,不能保存:该项目最多10位整数."},
        {"price", Variant(-1e20), "[价格方量]的值-1e+20太大,不能保存:该项目最多10位整数."},
        {"price", Variant(9999999999.996), "[价格方量]的值9999999999.996太大,不能保存:该项目最多10位整数."}, // stored at its scale
        {"price", Variant(QStringLiteral("123456789012")), "[价格方量]的值123456789012太大,不能保存:该项目最多10位整数."},
        {"qty", Variant(qint64(2147483647)), ""},
        {"qty", Variant(qint64(2147483648LL)), "[qty]的值2147483648超出范围,不能保存:该项目只能是-2147483648到2147483647的整数."},
        {"tiny", Variant(255), ""},
        {"tiny", Variant(-1), "[tiny]的值-1超出范围,不能保存:该项目只能是0到255的整数."},
        {"small", Variant(-32768), ""},
        {"small", Variant(32768), "[small]的值32768超出范围,不能保存:该项目只能是-32768到32767的整数."},
        {"free", Variant(1e20), ""},
        {"ratio", Variant(1e300), ""},
    };
    for (const Case &c : cases) {
        const QString field = QLatin1String(c.field);
        SCOPED_TRACE(c.field + (" " + c.value.toString().toStdString()));
        ds.edit();
        const Variant before = ds.value(field);
        rulesRun = ran;
        if (*c.refusal) {
            try {
                ds.setValue(field, c.value);
                ADD_FAILURE() << "taken";
            } catch (const InputError &e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
            }
            EXPECT_EQ(ds.value(field), before) << "the field keeps its value";
            EXPECT_EQ(rulesRun, ran) << "no rule looked at a value the column cannot hold";
        } else {
            ds.setValue(field, c.value);
            EXPECT_EQ(ds.value(field).toDouble(), c.value.toDouble());
        }
        ds.cancel();
    }
}

TEST(FieldRules, HandlersThatSetOtherFieldsChainButNeverLoop)
{
    ClientDataSet ds;
    QStringList order;
    // Amount := Qty x Price; the amount then gives the state; the state (a
    // rule that is wrong on purpose) writes Qty back, which must not restart the chain.
    ds.onFieldChange(QStringLiteral("Qty;Price"), [&](Field &f) {
        order << f.name();
        ds.setValue(QStringLiteral("Amount"), Variant(ds.fieldByName(QStringLiteral("Qty")).asFloat()
                                                      * ds.fieldByName(QStringLiteral("Price")).asFloat()));
    });
    ds.onFieldChange(QStringLiteral("Amount"), [&](Field &f) {
        order << f.name();
        ds.setValue(QStringLiteral("iStat"), Variant(f.asFloat() > 10 ? 1 : 2));
    });
    ds.onFieldChange(QStringLiteral("iStat"), [&](Field &f) {
        order << f.name();
        ds.setValue(QStringLiteral("Qty"), Variant(ds.fieldByName(QStringLiteral("Qty")).asFloat() + 1));
    });
    // A handler that rewrites its own field (normalising a value) runs once.
    int normalised = 0;
    ds.onFieldChange(QStringLiteral("ItemNo"), [&](Field &f) {
        ++normalised;
        f.setValue(Variant(f.asInteger() * 10));
    });
    ds.loadPacket(linesPacket());
    ds.edit();
    ds.setValue(QStringLiteral("Qty"), Variant(3.0));
    EXPECT_EQ(order, QStringList({"Qty", "Amount", "iStat"}));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("Qty")).asFloat(), 4.0); // written back once
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("Amount")).asFloat(), 10.5);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("iStat")).asInteger(), 1);

    ds.setValue(QStringLiteral("ItemNo"), Variant(7));
    EXPECT_EQ(normalised, 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ItemNo")).asInteger(), 70);

    // A failing handler leaves the guard clear for the next change.
    ds.onFieldChange(QStringLiteral("Price"), [](Field &) { throw Abort(); });
    EXPECT_THROW(ds.setValue(QStringLiteral("Price"), Variant(1.0)), Abort);
    order.clear();
    ds.setValue(QStringLiteral("Qty"), Variant(1.0));
    EXPECT_EQ(order, QStringList({"Qty", "Amount", "iStat"}));
}

TEST(FieldRules, CalculatedFieldsFollowTheRowAndStayOutOfDeltasAndFiles)
{
    ClientDataSet ds;
    addStatus(ds);
    ds.addCalculatedField({QStringLiteral("Broken"), FieldType::Integer}, [](const RowValues &r) {
        return Variant(r.asInteger(QStringLiteral("NoSuchField")));
    });
    ds.loadPacket(linesPacket());
    ASSERT_EQ(ds.fieldCount(), 7);
    Field &desc = ds.fieldByName(QStringLiteral("statdesc"));
    EXPECT_TRUE(desc.isCalculated());
    EXPECT_TRUE(desc.readOnly());
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("iStat")).isCalculated());
    EXPECT_EQ(column(ds, QStringLiteral("StatDesc")), QStringList({"预约状态", "已确认", "未确认"}));
    EXPECT_EQ(column(ds, QStringLiteral("Broken")), QStringList({"-", "-", "-"}));

    // Edits recompute at once; cancel and revert bring the old text back.
    ds.edit();
    ds.setValue(QStringLiteral("iStat"), Variant(1));
    EXPECT_EQ(desc.asString(), QStringLiteral("已确认"));
    ds.cancel();
    EXPECT_EQ(desc.asString(), QStringLiteral("预约状态"));
    ds.edit();
    ds.setValue(QStringLiteral("iStat"), Variant(2));
    ds.post();
    EXPECT_EQ(column(ds, QStringLiteral("StatDesc")).first(), QStringLiteral("未确认"));
    ds.edit();
    EXPECT_THROW(desc.setValue(Variant(QStringLiteral("x"))), DataSetError);
    ds.cancel();

    // The delta, data() and files carry the data fields only.
    ds.append();
    EXPECT_TRUE(desc.isNull());
    ds.setValue(QStringLiteral("ItemNo"), Variant(4));
    ds.setValue(QStringLiteral("iStat"), Variant(0));
    EXPECT_EQ(desc.asString(), QStringLiteral("预约状态"));
    ds.post();
    const DataPacket delta = ds.delta();
    ASSERT_EQ(delta.fieldCount(), 5);
    EXPECT_EQ(delta.rowCount(), 3); // original + modified of row 1, the insert
    EXPECT_EQ(ds.data().fieldCount(), 5);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.xml"));
    ds.saveToFile(path, true);
    ClientDataSet reread;
    addStatus(reread);
    reread.loadFromFile(path);
    EXPECT_EQ(reread.fieldCount(), 6);
    EXPECT_EQ(reread.changeCount(), 2);
    EXPECT_EQ(column(reread, QStringLiteral("StatDesc")), QStringList({"未确认", "已确认", "未确认", "预约状态"}));

    ds.cancelUpdates();
    EXPECT_EQ(column(ds, QStringLiteral("StatDesc")), QStringList({"预约状态", "已确认", "未确认"}));

    // Filters and the local order see calculated values.
    ds.setFilter(QStringLiteral("StatDesc = '已确认'"));
    ds.setFiltered(true);
    EXPECT_EQ(column(ds, QStringLiteral("ItemNo")), QStringList({"2"}));
    ds.setFiltered(false);
    ds.setIndexFieldNames(QStringLiteral("StatDesc"));
    EXPECT_EQ(column(ds, QStringLiteral("ItemNo")), QStringList({"2", "3", "1"}));
}

TEST(FieldRules, CalculatedFieldsAddedLaterOrShadowedByARealColumn)
{
    ClientDataSet ds;
    ds.loadPacket(linesPacket());
    ClientDataSet clone;
    clone.cloneCursor(ds);
    int resets = 0;
    QObject::connect(&ds, &ClientDataSet::modelReset, [&resets] { ++resets; });
    addStatus(ds); // while open: every row and every cursor gets the column
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(column(ds, QStringLiteral("StatDesc")), QStringList({"预约状态", "已确认", "未确认"}));
    ASSERT_NE(clone.findField(QStringLiteral("StatDesc")), nullptr);
    clone.last();
    clone.edit();
    clone.setValue(QStringLiteral("iStat"), Variant(1));
    clone.post();
    EXPECT_EQ(column(ds, QStringLiteral("StatDesc")).last(), QStringLiteral("已确认"));
    EXPECT_EQ(ds.delta().fieldCount(), 5);

    // A query that returns a column of that name keeps its own values.
    DataPacket p = linesPacket();
    p.fields.append({QStringLiteral("statdesc"), FieldType::Text, 10});
    for (int r = 0; r < 3; ++r)
        p.cells.insert((r + 1) * 6 - 1, Variant(QStringLiteral("server")));
    ds.loadPacket(p);
    EXPECT_EQ(ds.fieldCount(), 6);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("StatDesc")).isCalculated());
    EXPECT_EQ(column(ds, QStringLiteral("StatDesc")), QStringList({"server", "server", "server"}));
}

// The fields a formula names are found once per load, not on every row: what it finds must
// still follow the name asked on each row (a row may ask other fields than the row before,
// in another order, in other letter case, by names made as it runs) and each load's own
// column order.
TEST(FieldRules, CalculatedFieldsFindTheFieldsTheyNameOnEveryRowAndEveryLoad)
{
    // Pick holds the name of the field the row's "Picked" value comes from.
    const auto packet = [](const QStringList &order) {
        const QList<FieldDef> defs = {{QStringLiteral("Pick"), FieldType::Text, 10},
                                      {QStringLiteral("Qty"), FieldType::Decimal, 0, 18, 2},
                                      {QStringLiteral("Tax"), FieldType::Decimal, 0, 18, 2},
                                      {QStringLiteral("Fee"), FieldType::Decimal, 0, 18, 2}};
        const QList<QList<Variant>> rows = {
            {Variant(QStringLiteral("Qty")), Variant(2.0), Variant(10.0), Variant(100.0)},
            {Variant(QStringLiteral("TAX")), Variant(3.0), Variant(20.0), Variant(200.0)},
            {Variant(QStringLiteral("fee")), Variant(4.0), Variant(30.0), Variant(300.0)},
            {Variant(QStringLiteral("Tax")), Variant(5.0), Variant(40.0), Variant(400.0)},
            {Variant(QStringLiteral("Nothing")), Variant(6.0), Variant(50.0), Variant(500.0)},
            {Variant(QStringLiteral("qty")), Variant(7.0), Variant(60.0), Variant(600.0)},
        };
        DataPacket p;
        for (const QString &name : order)
            p.fields.append(*std::find_if(defs.begin(), defs.end(), [&name](const FieldDef &d) { return d.name == name; }));
        for (const QList<Variant> &row : rows) {
            QList<Variant> cells;
            for (const QString &name : order)
                cells.append(row[std::find_if(defs.begin(), defs.end(), [&name](const FieldDef &d) {
                                      return d.name == name;
                                  }) - defs.begin()]);
            p.appendRow(cells);
        }
        return p;
    };
    ClientDataSet ds;
    ds.addCalculatedField({QStringLiteral("Picked"), FieldType::Float}, [](const RowValues &row) {
        return Variant(row.asFloat(row.asString(QStringLiteral("Pick")))); // a name made on every row
    });
    // Fields asked in another order on some rows, and a name with capitals that differ.
    ds.addCalculatedField({QStringLiteral("Mixed"), FieldType::Float}, [](const RowValues &row) {
        if (row.asFloat(QStringLiteral("Qty")) > 4)
            return Variant(row.asFloat(QStringLiteral("FEE")) - row.asFloat(QStringLiteral("Qty")));
        return Variant(row.asFloat(QStringLiteral("Tax")) * row.asFloat(QStringLiteral("qty")));
    });
    const QStringList picked = {"2", "20", "300", "40", "-", "7"};
    const QStringList mixed = {"20", "60", "120", "395", "494", "593"};

    ds.loadPacket(packet({"Pick", "Qty", "Tax", "Fee"}));
    EXPECT_EQ(column(ds, QStringLiteral("Picked")), picked);
    EXPECT_EQ(column(ds, QStringLiteral("Mixed")), mixed);

    // Another load with the columns in another order: the formulas follow the new layout.
    ds.loadPacket(packet({"Fee", "Tax", "Pick", "Qty"}));
    EXPECT_EQ(column(ds, QStringLiteral("Picked")), picked);
    EXPECT_EQ(column(ds, QStringLiteral("Mixed")), mixed);

    // A changed row is recalculated with the same names.
    ds.first();
    ds.edit();
    ds.setValue(QStringLiteral("Pick"), Variant(QStringLiteral("FEE")));
    ds.setValue(QStringLiteral("Qty"), Variant(5.0));
    ds.post();
    EXPECT_EQ(column(ds, QStringLiteral("Picked")).first(), QStringLiteral("100"));
    EXPECT_EQ(column(ds, QStringLiteral("Mixed")).first(), QStringLiteral("95"));
}

TEST(FieldRules, DescendingOrderAndItsKeepingAcrossLoads)
{
    ClientDataSet ds;
    ds.loadPacket(linesPacket());
    ds.setIndexFieldNames(QStringLiteral("Amount"), QStringLiteral("amount"));
    EXPECT_EQ(column(ds, QStringLiteral("ItemNo")), QStringList({"2", "1", "3"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ItemNo")).asInteger(), 1); // the current row stays
    // Mixed: state ascending, then quantity descending.
    ds.setIndexFieldNames(QStringLiteral("iStat;Qty"), QStringLiteral("Qty"));
    ds.edit();
    ds.setValue(QStringLiteral("iStat"), Variant(2));
    ds.post();
    EXPECT_EQ(column(ds, QStringLiteral("ItemNo")), QStringList({"2", "3", "1"}));
    ds.loadPacket(linesPacket()); // a new query keeps the order
    EXPECT_EQ(ds.indexFieldNames(), QStringLiteral("iStat;Qty"));
    EXPECT_EQ(column(ds, QStringLiteral("ItemNo")), QStringList({"1", "2", "3"}));
    EXPECT_THROW(ds.setIndexFieldNames(QStringLiteral("Qty"), QStringLiteral("Nope")), DataSetError);
    EXPECT_EQ(ds.indexFieldNames(), QStringLiteral("iStat;Qty"));
}
