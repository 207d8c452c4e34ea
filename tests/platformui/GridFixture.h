// A small data set shared by the grid, export and report tests.
#pragma once

#include "ClientDataSet.h"

#include <QDate>

namespace gridtest {

// Fields: code (text), name (text), qty (integer), amount (decimal), day (date), paid (boolean)
inline void fill(plat::ClientDataSet &ds)
{
    using plat::FieldDef;
    using plat::FieldType;
    using plat::Variant;
    // The rows below give values in this field order, so a new field must be added here and in
    // each appendRecord list at the same position.
    FieldDef code{QStringLiteral("code"), FieldType::Text, 10};
    FieldDef name{QStringLiteral("name"), FieldType::Text, 20};
    FieldDef qty{QStringLiteral("qty"), FieldType::Integer, 4};
    FieldDef amount{QStringLiteral("amount"), FieldType::Decimal, 0, 12, 2};
    FieldDef day{QStringLiteral("day"), FieldType::Date};
    FieldDef paid{QStringLiteral("paid"), FieldType::Boolean};
    ds.createDataSet({code, name, qty, amount, day, paid});
    ds.fieldByName(QStringLiteral("code")).setDisplayLabel(QStringLiteral("工号"));
    ds.fieldByName(QStringLiteral("name")).setDisplayLabel(QStringLiteral("姓名"));
    ds.fieldByName(QStringLiteral("qty")).setDisplayLabel(QStringLiteral("数量"));
    ds.fieldByName(QStringLiteral("amount")).setDisplayLabel(QStringLiteral("金额|(元)"));
    // Codes go in as 007, 002, 010, an order that sorting by code, qty or day always changes, so
    // sort tests can see the rows move; by day the null date comes first: 002, 010 (Jan 31), 007
    // (Mar 5).
    ds.appendRecord({Variant(QStringLiteral("007")), Variant(QStringLiteral("张三")), Variant(3), Variant(10.5),
                     Variant::fromDate(QDate(2024, 3, 5)), Variant(true)});
    // A double quote inside the name and a null day give export and sort tests an awkward text and
    // an empty date.
    ds.appendRecord({Variant(QStringLiteral("002")), Variant(QStringLiteral("李\"四")), Variant(1), Variant(2.25),
                     Variant::null(), Variant(false)});
    ds.appendRecord({Variant(QStringLiteral("010")), Variant(QStringLiteral("王五")), Variant(5), Variant::null(),
                     Variant::fromDate(QDate(2024, 1, 31)), Variant(false)});
    ds.mergeChangeLog();
    // Tests read the current record as 007 straight after filling, for example qty 3 and name 张三.
    ds.first();
}

} // namespace gridtest

namespace gridtest {

// A wide pay sheet: 编号 (an integer), 工号, 姓名, then `amounts` money columns with display
// format "#,##0.00" and values in the millions; `rows` rows.
inline void fillWide(plat::ClientDataSet &ds, int amounts = 18, int rows = 3)
{
    using plat::FieldDef;
    using plat::FieldType;
    using plat::Variant;
    QList<FieldDef> defs{{QStringLiteral("no"), FieldType::Integer, 4},
                         {QStringLiteral("code"), FieldType::Text, 10},
                         {QStringLiteral("name"), FieldType::Text, 20}};
    // Money fields follow the three fixed ones, so a%1 is field 3 + i, which is the index the
    // display-format loop below relies on.
    for (int i = 0; i < amounts; ++i)
        defs.append(FieldDef{QStringLiteral("a%1").arg(i), FieldType::Decimal, 0, 18, 2});
    ds.createDataSet(defs);
    ds.fieldByName(QStringLiteral("no")).setDisplayLabel(QStringLiteral("编号"));
    ds.fieldByName(QStringLiteral("code")).setDisplayLabel(QStringLiteral("工号"));
    ds.fieldByName(QStringLiteral("name")).setDisplayLabel(QStringLiteral("姓名"));
    for (int i = 0; i < amounts; ++i)
        ds.field(3 + i).setDisplayFormat(QStringLiteral("#,##0.00"));
    for (int r = 0; r < rows; ++r) {
        // The number field is 60 + r, and the code is r + 1 padded to three digits: r = 0 gives 60
        // and "A001".
        QList<Variant> row{Variant(60 + r), Variant(QStringLiteral("A%1").arg(r + 1, 3, 10, QLatin1Char('0'))),
                           Variant(QStringLiteral("员工%1").arg(r + 1))};
        // Each money cell of row r holds 8888888.88 + r; row 2, for example, holds 8888890.88 in
        // every column.
        for (int i = 0; i < amounts; ++i)
            row.append(Variant(8888888.88 + r));
        ds.appendRecord(row);
    }
    ds.mergeChangeLog();
    ds.first();
}

} // namespace gridtest
