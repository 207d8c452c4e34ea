// Client data set behaviour: navigation, edit states and hooks, the change log
// and its delta, filters, sort, locate, clones, view notifications, files.
#include "SqlLike.h"
#include "Abort.h"
#include "ClientDataSet.h"
#include "StoredRows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Goods: id (key), name, qty, price, date, flag.
DataPacket goodsPacket()
{
    // Six fields. Only Goodsid's initializer sets the trailing flags, and the delta check later
    // finds it marked as key.
    DataPacket p;
    p.fields = {
        {QStringLiteral("Goodsid"), FieldType::Text, 20, 0, 0, true, false, true},
        {QStringLiteral("cName"), FieldType::Text, 40},
        {QStringLiteral("Qty"), FieldType::Integer, 4},
        {QStringLiteral("Price"), FieldType::Decimal, 0, 18, 2},
        {QStringLiteral("Fdate"), FieldType::DateTime},
        {QStringLiteral("bStop"), FieldType::Boolean},
    };
    auto d = [](int y, int m, int day) { return Variant::fromDate(QDate(y, m, day)); };
    // The rows cover the cases the filters and sorts need: upper and lower case, a non-ASCII name,
    // an apostrophe, a negative Qty, a null Price on 003, a null date on 010, and one stopped row,
    // 002.
    p.appendRow({Variant("001"), Variant("Pump hose"), Variant(5), Variant(12.5), d(2024, 3, 1), Variant(false)});
    p.appendRow({Variant("002"), Variant("泵管"), Variant(0), Variant(3.0), d(2024, 3, 5), Variant(true)});
    p.appendRow({Variant("003"), Variant("O'Ring"), Variant(12), Variant::null(), d(2024, 2, 28), Variant(false)});
    p.appendRow({Variant("010"), Variant("pump SEAL"), Variant(-2), Variant(7.25), Variant::null(), Variant(false)});
    return p;
}

QStringList keys(ClientDataSet &ds)
{
    QStringList out;
    // Keeps the cursor so the helper can be called mid-test. valueAt reads rows in the order the
    // current filter and sort present them.
    const Bookmark b = ds.bookmark();
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.valueAt(r, 0).toString());
    // The bookmark is restored only if it still names a row, so an empty set or a deleted row is
    // skipped.
    if (b.isValid() && ds.bookmarkValid(b))
        ds.gotoBookmark(b);
    return out;
}

} // namespace

TEST(ClientDataSet, NavigationBofEofRecNoAndBookmarks)
{
    ClientDataSet ds;
    // A new data set is inactive until something is loaded.
    EXPECT_FALSE(ds.isActive());
    ds.loadPacket(goodsPacket());
    ASSERT_EQ(ds.recordCount(), 4);
    // After a load the cursor is on the first row, where bof is true. recNo counts from 1.
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 1);
    QStringList seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen.append(ds.fieldByName(QStringLiteral("goodsid")).asString());
    EXPECT_EQ(seen, QStringList({"001", "002", "003", "010"}));
    // Moving past the last row sets eof but leaves the cursor on row 4.
    EXPECT_EQ(ds.recNo(), 4);
    ds.prior();
    EXPECT_EQ(ds.recNo(), 3);
    const Bookmark b = ds.bookmark();
    ds.first();
    // prior on the first row sets bof without moving.
    ds.prior();
    EXPECT_TRUE(ds.bof());
    ds.gotoBookmark(b);
    // Field names match whatever their case: goodsid, GOODSID and cname all resolve.
    EXPECT_EQ(ds.value(QStringLiteral("GOODSID")).toString(), QStringLiteral("003"));
    ds.setRecNo(2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("cname")).asString(), QStringLiteral("泵管"));
    // findField returns null for an unknown name, where fieldByName throws DataSetError.
    EXPECT_EQ(ds.findField(QStringLiteral("nope")), nullptr);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("nope")), DataSetError);

    ClientDataSet empty;
    // Fields alone give an active, empty set with bof and eof both true and recNo 0.
    empty.createDataSet(goodsPacket().fields);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recNo(), 0);
}

TEST(ClientDataSet, EditInsertDeleteAndTheChangeLog)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    // setValue outside edit or insert throws.
    EXPECT_THROW(ds.setValue(QStringLiteral("Qty"), 1), DataSetError); // browse state

    ds.locate(QStringLiteral("Goodsid"), Variant("002"));
    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    // The text "7" is converted to the Integer field's type by post. oldValue keeps the value as
    // loaded.
    ds.setValue(QStringLiteral("Qty"), Variant("7")); // text converts to the field type
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Qty")).oldValue().toInt(), 0);
    ds.post();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Qty")).value().type(), Variant::Type::Int32);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);

    ds.append();
    ds.setValue(QStringLiteral("Goodsid"), "020");
    ds.setValue(QStringLiteral("cName"), "新品");
    ds.post();
    EXPECT_EQ(ds.recordCount(), 5);

    ds.locate(QStringLiteral("Goodsid"), Variant("003"));
    ds.remove();
    EXPECT_EQ(ds.recordCount(), 4);
    // Three changes are logged: the edit, the insert and the delete.
    EXPECT_EQ(ds.changeCount(), 3);

    // A modified row is sent as two rows, its Original then its Modified. The insert and the
    // delete follow, giving 4 delta rows for 3 changes.
    const DataPacket d = ds.delta();
    ASSERT_EQ(d.rowCount(), 4);
    EXPECT_EQ(d.state(0), RowState::Original);
    EXPECT_EQ(d.cell(0, 2).toInt(), 0);
    EXPECT_EQ(d.state(1), RowState::Modified);
    EXPECT_EQ(d.cell(1, 2).toInt(), 7);
    EXPECT_EQ(d.state(2), RowState::Inserted);
    EXPECT_EQ(d.cell(2, 1).toString(), QStringLiteral("新品"));
    EXPECT_EQ(d.state(3), RowState::Deleted);
    EXPECT_EQ(d.cell(3, 0).toString(), QStringLiteral("003"));
    // The key flag travels with the delta's fields.
    EXPECT_TRUE(d.fields[0].key);

    ClientDataSet copy;
    // dataWithChanges carries the rows together with the pending log. A copy loaded from it has
    // the same 3 changes and the same delta.
    copy.loadPacket(ds.dataWithChanges());
    EXPECT_EQ(copy.changeCount(), 3);
    EXPECT_EQ(copy.delta().rowCount(), 4);
    EXPECT_TRUE(copy.dataWithChanges() == ds.dataWithChanges());

    // Merging makes the current rows the new originals: the log and delta are empty and 003 is
    // gone for good.
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.delta().rowCount(), 0);
    EXPECT_EQ(keys(ds), QStringList({"001", "002", "010", "020"}));
    ds.cancelUpdates(); // nothing pending: nothing changes
    EXPECT_EQ(keys(ds), QStringList({"001", "002", "010", "020"}));
}

// What the server stored for a save's new rows (their numbers, the defaults it filled in)
// goes onto those rows in the order the change log sent them, whatever their places in the
// list, and leaves nothing pending.
TEST(ClientDataSet, RowsTheServerStoredGoOntoTheNewRowsInTheChangeLogsOrder)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    // Adds a row either at the end or before the first row, with a placeholder key that the server
    // replaces.
    const auto newRow = [&ds](bool atTheEnd, const char *name) {
        if (atTheEnd) {
            ds.append();
        } else {
            ds.first();
            ds.insert();
        }
        ds.setValue(QStringLiteral("Goodsid"), "new"); // the server numbers it
        ds.setValue(QStringLiteral("cName"), name);
        ds.post();
    };
    newRow(true, "甲");
    // This row is first in the list but second in the log.
    newRow(false, "乙"); // before the first row
    newRow(true, "丙");
    // All three rows are Inserted and listed in log order, so delta row 1 is 乙 although it shows
    // first.
    const DataPacket sent = ds.delta();
    ASSERT_EQ(sent.rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        ASSERT_EQ(sent.state(r), RowState::Inserted);
    EXPECT_EQ(sent.cell(1, 1).toString(), QStringLiteral("乙"));

    // The server's reply has the same fields and one row per inserted row in log order, carrying
    // the new keys and the defaults it filled in.
    DataPacket stored; // as the server gives the inserted rows back, in the log's order
    stored.fields = goodsPacket().fields;
    const auto d = Variant::fromDate(QDate(2024, 4, 1));
    stored.appendRow({Variant("101"), Variant("甲"), Variant(0), Variant(1.5), d, Variant(false)});
    stored.appendRow({Variant("102"), Variant("乙"), Variant(0), Variant(2.5), d, Variant(false)});
    stored.appendRow({Variant("103"), Variant("丙"), Variant(0), Variant(3.5), d, Variant(false)});
    // Every placeholder key is "new", so the reply's rows can match the inserted rows only by log
    // position. Their values go onto those rows and the log is cleared.
    mergeAccepted(ds, Variant(stored.toBinary()));

    EXPECT_EQ(ds.changeCount(), 0);
    // Rows keep their places in the list: 102 stays first, and 101 and 103 come after the loaded
    // rows.
    EXPECT_EQ(keys(ds), QStringList({"102", "001", "002", "003", "010", "101", "103"}));
    QStringList rows;
    for (const char *name : {"甲", "乙", "丙"}) {
        ASSERT_TRUE(ds.locate(QStringLiteral("cName"), Variant(name)));
        rows << ds.fieldByName(QStringLiteral("Goodsid")).asString() + u'|' + ds.fieldByName(QStringLiteral("Price")).asString()
                    + u'|' + ds.fieldByName(QStringLiteral("Qty")).asString();
    }
    // Each name carries what the server gave its log slot: 乙 got 102 and price 2.5.
    EXPECT_EQ(rows, QStringList({"101|1.5|0", "102|2.5|0", "103|3.5|0"}));
}

TEST(ClientDataSet, CancelUpdatesAndRevertRecordRestoreTheLoadedRows)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    ds.edit();
    ds.setValue(QStringLiteral("cName"), "changed");
    ds.post();
    // Cancelling restores the rows from the copies kept on post: without them it has nothing
    // to restore, so they are checked before anything is cancelled.
    ASSERT_EQ(ds.fieldByName(QStringLiteral("cName")).oldValue().toString(), QStringLiteral("Pump hose"));
    ds.edit();
    ds.setValue(QStringLiteral("cName"), "changed twice");
    ds.post();
    // A second edit keeps the first old value, since old values are the row as loaded, not as last
    // posted.
    ASSERT_EQ(ds.fieldByName(QStringLiteral("cName")).oldValue().toString(), QStringLiteral("Pump hose"));
    ds.next();
    ds.remove();
    ds.append();
    ds.setValue(QStringLiteral("Goodsid"), "099");
    ds.post();
    // Three changes: the edit of 001, the delete of 002 and the insert of 099.
    EXPECT_EQ(ds.changeCount(), 3);
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    // cancelUpdates drops the insert, brings 002 back in place and restores 001's name.
    EXPECT_EQ(keys(ds), QStringList({"001", "002", "003", "010"}));
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("cName")).toString(), QStringLiteral("Pump hose"));

    // Revert touches the current row only.
    ds.edit();
    ds.setValue(QStringLiteral("Qty"), 100);
    ds.post();
    ds.last();
    ds.edit();
    ds.setValue(QStringLiteral("Qty"), 200);
    ds.post();
    // The last row, 010, was loaded with Qty -2.
    ASSERT_EQ(ds.fieldByName(QStringLiteral("Qty")).oldValue().toInt(), -2);
    // revertRecord restores the current row from its kept copy and drops only its log entry, so
    // 001's edit remains as the single change.
    ds.revertRecord();
    EXPECT_EQ(ds.value(QStringLiteral("Qty")).toInt(), -2);
    EXPECT_EQ(ds.changeCount(), 1);
    ds.append();
    ds.setValue(QStringLiteral("Goodsid"), "777");
    ds.post();
    // Reverting an inserted row removes the row, leaving 4 rows and still only 001's edit.
    ds.revertRecord();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST(ClientDataSet, RestoreDeletedBringsBackOneRowAndKeepsTheOtherChanges)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    ds.edit(); // 001: a pending edit that must survive
    ds.setValue(QStringLiteral("Qty"), 50);
    ds.post();
    ds.next(); // 002: deleted untouched
    // Bookmarks taken before removing identify the deleted rows for restoreDeleted.
    const Bookmark plain = ds.bookmark();
    ds.remove();
    // Once 002 is gone, record 2 is 003.
    ds.setRecNo(2); // 003: edited, then deleted
    ds.edit();
    ds.setValue(QStringLiteral("cName"), "edited ring");
    ds.post();
    const Bookmark edited = ds.bookmark();
    ds.remove();
    ASSERT_EQ(ds.changeCount(), 3);

    // Restoring an untouched row brings it back Unmodified and puts the cursor on it.
    EXPECT_TRUE(ds.restoreDeleted(plain));
    EXPECT_EQ(ds.value(QStringLiteral("Goodsid")).toString(), QStringLiteral("002"));
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
    // A row edited before its deletion comes back with the edit, and as Modified.
    EXPECT_TRUE(ds.restoreDeleted(edited));
    EXPECT_EQ(ds.value(QStringLiteral("cName")).toString(), QStringLiteral("edited ring"));
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(keys(ds), QStringList({"001", "002", "003", "010"}));
    // Two changes remain: the edits of 001 and 003.
    EXPECT_EQ(ds.changeCount(), 2);
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("Qty")).toInt(), 50);

    // only a row deleted and not yet merged comes back
    EXPECT_FALSE(ds.restoreDeleted(plain)); // already back
    ds.last();
    const Bookmark merged = ds.bookmark();
    ds.remove();
    ds.mergeChangeLog();
    // A deletion that has been merged is final, so restoreDeleted refuses it.
    EXPECT_FALSE(ds.restoreDeleted(merged));
    EXPECT_EQ(keys(ds), QStringList({"001", "002", "003"}));
}

TEST(ClientDataSet, CancelInsertAndDeleteOfAnInsertLeaveNoTrace)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    ds.setRecNo(2);
    // insert adds a blank row at the cursor before any post, so recNo stays 2 and the count is
    // already 5.
    ds.insert();
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_TRUE(ds.value(QStringLiteral("Goodsid")).isNull());
    // Cancelling an insert removes the row and logs nothing.
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.changeCount(), 0);
    ds.append();
    ds.setValue(QStringLiteral("Goodsid"), "5");
    ds.post();
    // Deleting a row that was inserted and never saved removes it from the log entirely.
    ds.remove();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.delta().rowCount(), 0);
    // An edit that changes nothing logs nothing.
    ds.first();
    ds.edit();
    // 001 already has Qty 5.
    ds.setValue(QStringLiteral("Qty"), 5);
    ds.post();
    EXPECT_EQ(ds.changeCount(), 0);
    // Editing an empty data set inserts.
    ClientDataSet empty;
    empty.createDataSet(goodsPacket().fields);
    // edit on an empty set switches to Insert.
    empty.edit();
    EXPECT_EQ(empty.state(), DataSetState::Insert);
}

TEST(ClientDataSet, HooksCanRefuseAndLeaveTheDataSetAsItWas)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    QStringList calls;
    // Rejects a negative Qty by throwing from beforePost.
    ds.hooks.beforePost = [&](ClientDataSet &d) {
        calls << "beforePost";
        if (d.fieldByName(QStringLiteral("Qty")).asInteger() < 0)
            throw DataSetError(QStringLiteral("数量不能为负"));
    };
    ds.hooks.afterPost = [&](ClientDataSet &) { calls << "afterPost"; };
    // abortSilently throws Abort, which reaches the caller of remove.
    ds.hooks.beforeDelete = [&](ClientDataSet &) { calls << "beforeDelete"; abortSilently(); };
    // onNewRecord supplies defaults for each new row.
    ds.hooks.onNewRecord = [&](ClientDataSet &d) { d.setValue(QStringLiteral("Qty"), 1); };
    // Refuses to edit a stopped row.
    ds.hooks.beforeEdit = [&](ClientDataSet &d) {
        if (d.value(QStringLiteral("bStop")).toBool())
            throw Abort();
    };

    ds.edit();
    ds.setValue(QStringLiteral("Qty"), -1);
    // The hook's exception reaches the caller, the set stays in Edit, and the value can be
    // corrected and posted again.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Edit); // still editing, nothing logged
    EXPECT_EQ(ds.changeCount(), 0);
    ds.setValue(QStringLiteral("Qty"), 3);
    ds.post();
    // beforePost ran for both attempts, afterPost only for the one that succeeded.
    EXPECT_EQ(calls, QStringList({"beforePost", "beforePost", "afterPost"}));

    EXPECT_THROW(ds.remove(), Abort);
    EXPECT_EQ(ds.recordCount(), 4);

    ds.next(); // 002 is stopped
    // An Abort from beforeEdit leaves the state at Browse.
    EXPECT_THROW(ds.edit(), Abort);
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    ds.append();
    // A value set by onNewRecord does not count as a user change, so modified() stays false.
    EXPECT_EQ(ds.value(QStringLiteral("Qty")).toInt(), 1); // default from the hook
    EXPECT_FALSE(ds.modified());
    // Goodsid is required.
    EXPECT_THROW(ds.post(), DataSetError);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 4);
}

// The local filter reads LIKE patterns as the server does, so the program's one LIKE rule
// (plat::likePattern) finds typed "%", "_" and "[" as themselves on loaded rows too.
TEST(ClientDataSet, FilterLikeReadsTheProgramsPatternRule)
{
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Text, 4}, {QStringLiteral("t"), FieldType::Text, 20}};
    // Values that contain the pattern characters themselves.
    const char *rows[][2] = {{"1", "50%"}, {"2", "500"}, {"3", "A_B"}, {"4", "AxB"}, {"5", "[x]"}, {"6", "x"}, {"7", "a]b"}};
    for (const auto &r : rows)
        p.appendRow({Variant(r[0]), Variant(r[1])});
    ClientDataSet ds;
    ds.loadPacket(p);
    ds.setFiltered(true);
    struct Case { QString filter; QStringList want; };
    // likePattern makes typed %, _ and [ match literally. StartsWith and EndsWith match at one end
    // only: "B" at the end matches A_B, AxB and a]b, the last because case is ignored by default.
    const Case cases[] = {
        {QStringLiteral("t like ") + likePattern(QStringLiteral("50%")), {"1"}},
        {QStringLiteral("t like ") + likePattern(QStringLiteral("A_B")), {"3"}},
        {QStringLiteral("t like ") + likePattern(QStringLiteral("[x]")), {"5"}},
        {QStringLiteral("t like ") + likePattern(QStringLiteral("x"), LikeMatch::StartsWith), {"6"}},
        {QStringLiteral("t like ") + likePattern(QStringLiteral("B"), LikeMatch::EndsWith), {"3", "4", "7"}},
        // the server's own pattern forms: sets, ranges, negation, an unclosed bracket
        {QStringLiteral("t like '[0-5]%'"), {"1", "2"}},
        {QStringLiteral("t like '50[^0]'"), {"1"}},
        {QStringLiteral("t like 'A[_x]B'"), {"3", "4"}},
        {QStringLiteral("t like '%]%'"), {"5", "7"}},
        {QStringLiteral("t like '[x'"), {}},
    };
    // In the server forms, [0-5]% matches 50% and 500, a ] outside brackets is literal, and an
    // unclosed [x matches nothing.
    for (const Case &c : cases) {
        // Filtering is already on, so each setFilter applies at once.
        ds.setFilter(c.filter);
        EXPECT_EQ(keys(ds), c.want) << c.filter.toStdString();
    }
}

TEST(ClientDataSet, FilterExpressions)
{
    struct Case { const char *filter; QStringList want; };
    // The cases cover comparisons, and/or/not with parentheses, like, doubled quotes, dates in
    // several spellings, null tests, a bare boolean field and a bracketed field name. An empty
    // filter passes every row.
    const Case cases[] = {
        {"Qty=0", {"002"}},
        {"Qty<>0", {"001", "003", "010"}},
        {"Qty > 0 and Price < 13", {"001"}},
        {"Qty>=12 or Qty<=-2", {"003", "010"}},
        {"cName like '%hose%'", {"001"}},
        {"cName like 'pump%'", {"001", "010"}},      // letter case ignored by default
        {"cName = 'PUMP SEAL'", {"010"}},
        {"cName = 'O''Ring'", {"003"}},
        {"cName = '泵管'", {"002"}},
        {"Fdate >= '2024/3/01'", {"001", "002"}},
        {"Fdate = '2024-03-05'", {"002"}},
        {"Fdate < '2024-3-1'", {"003"}},
        {"Price is null", {"003"}},
        {"Price is not null and not (Qty < 0)", {"001", "002"}},
        {"Fdate = null", {"010"}},
        {"bStop", {"002"}},
        {"bStop = false and Goodsid <> '001'", {"003", "010"}},
        {"[Goodsid] = '010'", {"010"}},
        {"(Qty=5 or Qty=12) and Price>10", {"001"}},
        {"Qty = -2", {"010"}},
        {"Price = 7.25", {"010"}},
        {"", {"001", "002", "003", "010"}},
    };
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    ds.setFiltered(true);
    for (const Case &c : cases) {
        ds.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(keys(ds), c.want) << c.filter;
    }
    // With case-sensitive filtering, 'pump%' matches only pump SEAL and no longer Pump hose.
    ds.setFilterCaseInsensitive(false);
    ds.setFilter(QStringLiteral("cName like 'pump%'"));
    EXPECT_EQ(keys(ds), QStringList({"010"}));
    // filterQuoted doubles the apostrophe, so O'Ring compares as text.
    ds.setFilter(QStringLiteral("cName = ") + filterQuoted(QStringLiteral("O'Ring")));
    EXPECT_EQ(keys(ds), QStringList({"003"}));
    // With filtering off all 4 rows show, although a filter text is still set.
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 4);

    // Each of these throws from setFilter: an incomplete expression, an unknown field, an unclosed
    // quote or parenthesis, text for a number, an impossible date, an unknown operator.
    const char *bad[] = {"Qty =", "nosuch = 1", "cName = 'open", "Qty = 1 and", "(Qty = 1", "Qty = 'abc'",
                         "Fdate = '2024-13-45'", "Qty ~ 1"};
    for (const char *b : bad)
        EXPECT_THROW(ds.setFilter(QString::fromUtf8(b)), DataSetError) << b;
    QString err;
    // checkFilterText checks against a list of field names without a data set. It returns false
    // and fills err.
    EXPECT_FALSE(checkFilterText(QStringLiteral("a = "), {QStringLiteral("a")}, &err));
    EXPECT_FALSE(err.isEmpty());
}

TEST(ClientDataSet, FilteredRowsFollowEditsAndFunctionFilters)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    ds.setFilter(QStringLiteral("Qty <> 0"));
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 3);
    ds.first();
    ds.edit();
    ds.setValue(QStringLiteral("Qty"), 0);
    // Rows are filtered again on post: 001 now has Qty 0 and drops out.
    ds.post(); // the row no longer passes
    EXPECT_EQ(keys(ds), QStringList({"003", "010"}));
    // A row must pass both the function and the text filter, so 010 goes and only 003 is left.
    ds.setFilterFunction([](const ClientDataSet &d, const QList<Variant> &row) {
        return row[d.fieldIndex(QStringLiteral("Goodsid"))].toString() != QStringLiteral("010");
    });
    EXPECT_EQ(keys(ds), QStringList({"003"}));
}

TEST(ClientDataSet, SortLocateAndLookup)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    // Ascending by Qty: -2 (010), 0 (002), 5 (001), 12 (003).
    ds.setIndexFieldNames(QStringLiteral("Qty"));
    EXPECT_EQ(keys(ds), QStringList({"010", "002", "001", "003"}));
    // Fields are separated by ';'. false sorts before true, and within that Price puts null first:
    // 003 (null), 010 (7.25), 001 (12.5), then the stopped 002.
    ds.setIndexFieldNames(QStringLiteral("bStop;Price"));
    EXPECT_EQ(keys(ds), QStringList({"003", "010", "001", "002"})); // nulls first
    // Ignoring case gives O'Ring, Pump hose, pump SEAL, then 泵管.
    ds.setIndexFieldNames(QStringLiteral("cName")); // ignoring case
    EXPECT_EQ(keys(ds), QStringList({"003", "001", "010", "002"}));
    EXPECT_THROW(ds.setIndexFieldNames(QStringLiteral("nosuch")), DataSetError);
    // An empty index brings back the load order.
    ds.setIndexFieldNames(QString());
    EXPECT_EQ(keys(ds), QStringList({"001", "002", "003", "010"}));

    ds.first();
    // A whole-value search for "PUMP" finds nothing and the cursor stays on record 1.
    EXPECT_FALSE(ds.locate(QStringLiteral("cName"), Variant("PUMP")));
    EXPECT_EQ(ds.recNo(), 1);
    // {true, true} ignores case and accepts a prefix, so "PUMP s" finds pump SEAL.
    EXPECT_TRUE(ds.locate(QStringLiteral("cName"), Variant("PUMP s"), {true, true}));
    EXPECT_EQ(ds.value(QStringLiteral("Goodsid")).toString(), QStringLiteral("010"));
    // Several fields take a list of values, each converted from text to its field's type.
    EXPECT_TRUE(ds.locate(QStringLiteral("Qty;Fdate"), {Variant("12"), Variant("2024-02-28")}));
    EXPECT_EQ(ds.value(QStringLiteral("Goodsid")).toString(), QStringLiteral("003"));
    // A null value finds a null field: 003 has no price.
    EXPECT_TRUE(ds.locate(QStringLiteral("Price"), Variant::null()));
    EXPECT_EQ(ds.value(QStringLiteral("Goodsid")).toString(), QStringLiteral("003"));
    // Text that cannot convert to Integer finds nothing instead of throwing.
    EXPECT_FALSE(ds.locate(QStringLiteral("Qty"), Variant("abc")));

    ds.first();
    // lookup returns the result field without moving the cursor, which is still on record 1 at the
    // end.
    EXPECT_EQ(ds.lookup(QStringLiteral("Goodsid"), {Variant("002")}, QStringLiteral("cName")).toString(),
              QStringLiteral("泵管"));
    // Several result fields come back as an array in the order named.
    const VariantList two = ds.lookup(QStringLiteral("Goodsid"), {Variant("001")}, QStringLiteral("Qty;Price")).toArray();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].toInt(), 5);
    // No match gives null.
    EXPECT_TRUE(ds.lookup(QStringLiteral("Goodsid"), {Variant("999")}, QStringLiteral("cName")).isNull());
    EXPECT_EQ(ds.recNo(), 1);
}

// A locate without the partial-key option matches whole values only: a code that begins
// another code, or a name that begins another name, finds nothing, and the cursor stays.
TEST(ClientDataSet, FullKeyLocateNeverMatchesAPrefix)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    struct Case { const char *field; const char *value; LocateOptions opts; const char *found; };
    const Case cases[] = {
        {"Goodsid", "01", {}, nullptr},           // "010" begins with it
        {"Goodsid", "00", {}, nullptr},
        {"Goodsid", "010", {}, "010"},
        {"cName", "泵", {}, nullptr},               // "泵管"
        {"cName", "pump", {true, false}, nullptr}, // "Pump hose", "pump SEAL", whatever the case
        {"cName", "PUMP SEAL", {true, false}, "010"},
        {"cName", "pump", {true, true}, "001"},     // a prefix only when asked for
        {"Goodsid;cName", "01|pump SEAL", {}, nullptr},
    };
    for (const Case &c : cases) {
        // Each case starts on 003, so a failed locate shows that the cursor did not move.
        ds.setRecNo(3);
        VariantList values;
        // '|' separates the values for a case with several fields.
        for (const QString &v : QString::fromUtf8(c.value).split(u'|'))
            values << Variant(v);
        const bool found = ds.locate(QString::fromLatin1(c.field), values, c.opts);
        EXPECT_EQ(found, c.found != nullptr) << c.field << "=" << c.value;
        EXPECT_EQ(ds.value(QStringLiteral("Goodsid")).toString(),
                  c.found ? QString::fromLatin1(c.found) : QStringLiteral("003"))
            << c.field << "=" << c.value;
    }
}

TEST(ClientDataSet, ClonesShareRowsButNotTheirCursor)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    ClientDataSet clone;
    // The clone shares the rows and the change log but keeps its own cursor and filter.
    clone.cloneCursor(ds);
    clone.setFilter(QStringLiteral("Qty > 0"));
    clone.setFiltered(true);
    EXPECT_EQ(clone.recordCount(), 2);
    EXPECT_EQ(ds.recordCount(), 4);

    // The clone's last filtered row is 003.
    clone.last();
    clone.edit();
    clone.setValue(QStringLiteral("cName"), "via clone");
    clone.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("Goodsid"), Variant("003")));
    EXPECT_EQ(ds.value(QStringLiteral("cName")).toString(), QStringLiteral("via clone"));
    // The clone's edit goes into the shared log, so ds counts it.
    EXPECT_EQ(ds.changeCount(), 1);

    ds.first();
    ds.remove(); // 001 goes for both
    // The delete shows in the clone, which leaves only 003 passing Qty > 0.
    EXPECT_EQ(keys(clone), QStringList({"003"}));
    ds.append();
    ds.setValue(QStringLiteral("Goodsid"), "050");
    ds.setValue(QStringLiteral("Qty"), 9);
    ds.post();
    // A row appended through ds with Qty 9 passes the clone's filter and shows there.
    EXPECT_EQ(keys(clone), QStringList({"003", "050"}));
    // Closing the original leaves the clone's rows in place.
    ds.close(); // the clone keeps the rows
    EXPECT_EQ(clone.recordCount(), 2);
}

TEST(ClientDataSet, NotificationsAndDisabledControls)
{
    ClientDataSet ds;
    int resets = 0, changed = 0, inserted = 0, removed = 0;
    QObject::connect(&ds, &ClientDataSet::modelReset, [&] { ++resets; });
    QObject::connect(&ds, &ClientDataSet::rowChanged, [&](int) { ++changed; });
    QObject::connect(&ds, &ClientDataSet::rowInserted, [&](int) { ++inserted; });
    QObject::connect(&ds, &ClientDataSet::rowRemoved, [&](int) { ++removed; });
    ds.loadPacket(goodsPacket());
    EXPECT_EQ(resets, 1);
    ds.edit();
    ds.setValue(QStringLiteral("Qty"), 8);
    // For the current row, valueAt reads the unposted edit buffer.
    EXPECT_EQ(ds.valueAt(0, 2).toInt(), 8); // views see the edit buffer
    ds.post();
    // At least two rowChanged signals across edit and post. The exact number is left open.
    EXPECT_GE(changed, 2);
    ds.append();
    // append emits rowInserted at once, and cancelling it emits rowRemoved.
    EXPECT_EQ(inserted, 1);
    ds.cancel();
    EXPECT_EQ(removed, 1);

    // Calls nest: two disables need two enables.
    ds.disableControls();
    ds.disableControls();
    const int before = changed + inserted + removed + resets;
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.setValue(QStringLiteral("Qty"), 1);
        ds.post();
    }
    // No signal of any kind is emitted while disabled, however many rows change.
    EXPECT_EQ(changed + inserted + removed + resets, before);
    ds.enableControls();
    // The first enable leaves controls disabled. The second emits a single modelReset in place of
    // the suppressed signals.
    EXPECT_EQ(resets, 1);
    ds.enableControls();
    EXPECT_EQ(resets, 2); // one reset once fully enabled
    EXPECT_FALSE(ds.controlsDisabled());
}

TEST(ClientDataSet, AggregatesAndDisplayFormats)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    // 12.5 + 3.0 + 7.25 = 22.75, with the null price skipped.
    EXPECT_DOUBLE_EQ(ds.sum(QStringLiteral("Price")), 22.75);
    // count skips nulls: 3 prices but 4 ids.
    EXPECT_EQ(ds.count(QStringLiteral("Price")), 3);
    EXPECT_EQ(ds.count(QStringLiteral("Goodsid")), 4);
    ds.setFilter(QStringLiteral("Qty > 0"));
    ds.setFiltered(true);
    // Only the filtered rows are summed: 5 + 12 = 17, leaving out 0 and -2.
    EXPECT_DOUBLE_EQ(ds.sum(QStringLiteral("Qty")), 17);

    Field &price = ds.fieldByName(QStringLiteral("Price"));
    struct Case { const char *fmt; double v; const char *want; };
    // ',' groups thousands, '0' forces a digit and '#' shows one only when needed. The expected
    // texts round 1.005 to 1.01 and -2.5 to -3. An empty format gives the shortest form.
    const Case cases[] = {{"#,##0.00", 1234567.5, "1,234,567.50"}, {"0.00", 1.005, "1.01"},
                          {"0.##", 2.5, "2.5"}, {"0", -2.5, "-3"}, {"", 0.1, "0.1"}, {"", 3.0, "3"}};
    for (const Case &c : cases) {
        price.setDisplayFormat(QString::fromUtf8(c.fmt));
        EXPECT_EQ(price.formatValue(Variant(c.v)), QString::fromUtf8(c.want)) << c.fmt;
    }
    Field &date = ds.fieldByName(QStringLiteral("Fdate"));
    const Variant dt = Variant::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 0)));
    // With no format a date-time shows date and time, while a date-only value shows the date
    // alone.
    EXPECT_EQ(date.formatValue(dt), QStringLiteral("2024-03-05 08:07:00"));
    EXPECT_EQ(date.formatValue(Variant::fromDate(QDate(2024, 3, 5))), QStringLiteral("2024-03-05"));
    // In this format mm reads as month after yyyy and as minutes after hh, giving 2024-03-05
    // 08:07.
    date.setDisplayFormat(QStringLiteral("yyyy-mm-dd hh:mm"));
    EXPECT_EQ(date.formatValue(dt), QStringLiteral("2024-03-05 08:07"));
    price.setDisplayFormat(QStringLiteral("#,##0.00"));
    ds.first();
    // asString ignores the display format, while displayText applies it.
    EXPECT_EQ(price.asString(), QStringLiteral("12.5")); // display formats are for display only
    EXPECT_EQ(price.displayText(), QStringLiteral("12.50"));
    date.setDisplayLabel(QStringLiteral("日期"));
    EXPECT_EQ(date.displayLabel(), QStringLiteral("日期"));
    // Without a label, displayLabel falls back to the field name.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Qty")).displayLabel(), QStringLiteral("Qty"));
}

// A window sets captions, formats and rules on its fields once, as it opens; a refresh, or the
// lines of the next bill, loads the same fields again and must not take them away.
TEST(ClientDataSet, FieldSettingsOutliveAReloadOfTheSameFields)
{
    ClientDataSet ds;
    ds.loadPacket(goodsPacket());
    Field &price = ds.fieldByName(QStringLiteral("Price"));
    price.setDisplayFormat(QStringLiteral("#,##0.00"));
    price.setDisplayLabel(QStringLiteral("单价"));
    price.setRequired(true);
    ds.fieldByName(QStringLiteral("Goodsid")).setInKey(false); // the packet's key, taken off by the window
    ds.fieldByName(QStringLiteral("cName")).setVisible(false);
    ds.fieldByName(QStringLiteral("Fdate")).setDisplayFormat(QStringLiteral("yyyy-mm-dd"));

    DataPacket next = goodsPacket();
    // Fdate comes back with a different type, so only its settings are dropped.
    next.fields[4].type = FieldType::Text; // Fdate comes back as another type: starts anew
    ds.close();
    // The settings survive a close followed by a binary load.
    ds.loadBinary(next.toBinary());
    ds.first();
    const Field &again = ds.fieldByName(QStringLiteral("Price"));
    EXPECT_EQ(again.displayText(), QStringLiteral("12.50"));
    EXPECT_EQ(again.displayLabel(), QStringLiteral("单价"));
    EXPECT_TRUE(again.required());
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("Goodsid")).inKey());
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("cName")).visible());
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("Qty")).visible());
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("Fdate")).displayFormat().isEmpty());

    // What the window left alone follows the packet: a key the new packet drops is dropped.
    DataPacket unkeyed = goodsPacket();
    // The new packet moves the key to Qty. The window never set Qty's key, so Qty follows the
    // packet.
    unkeyed.fields[0].key = false;
    unkeyed.fields[2].key = true;
    ds.loadPacket(unkeyed);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("Qty")).inKey());
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("Goodsid")).inKey());
}

TEST(ClientDataSet, LoadBinaryEqualsLoadPacketAndRefusesDamage)
{
    ClientDataSet a, b;
    a.loadPacket(goodsPacket());
    a.edit();
    a.setValue(QStringLiteral("Qty"), 99);
    a.post();
    // The bytes hold the rows and the pending change.
    const QByteArray bytes = a.dataWithChanges().toBinary();
    b.loadBinary(bytes);
    EXPECT_TRUE(b.dataWithChanges() == a.dataWithChanges());
    EXPECT_EQ(b.changeCount(), 1);
    // A byte string cut short throws PacketError.
    EXPECT_THROW(b.loadBinary(bytes.left(bytes.size() - 2)), PacketError);
    // An empty variant or an empty byte array returns false without throwing.
    EXPECT_FALSE(b.loadData(Variant()));
    EXPECT_FALSE(b.loadData(Variant(QByteArray())));
    EXPECT_THROW(b.loadData(Variant(QByteArray("junk"))), PacketError);
    // After the failed loads the rows and the one change are still there.
    EXPECT_EQ(b.recordCount(), 4); // untouched by the failed load
    EXPECT_EQ(b.changeCount(), 1);
}

// Equal texts of a column share one string when loaded: the neighbours of a shared
// text, of an empty one and of a null must still read back exactly, and an edit of one
// row must leave the rows that shared its text alone.
TEST(ClientDataSet, RepeatedTextsLoadExactlyAndEditApart)
{
    DataPacket p;
    p.fields = {{QStringLiteral("Unit"), FieldType::Text, 20}, {QStringLiteral("Memo"), FieldType::Memo}};
    // Repeats, empty strings beside a null, the reversed pair ab/ba, and a repeated text with a
    // character outside the Basic Multilingual Plane.
    const QList<Variant> units = {Variant("根"), Variant("根"), Variant(""), Variant(""), Variant::null(),
                                  Variant(""), Variant("ab"), Variant("ba"), Variant("ba"),
                                  Variant(QStringLiteral("\U0001F600泵")), Variant(QStringLiteral("\U0001F600泵"))};
    for (const Variant &u : units)
        p.appendRow({u, Variant::null()});
    ClientDataSet ds;
    ds.loadBinary(p.toBinary());
    ASSERT_EQ(ds.recordCount(), int(units.size()));
    for (int r = 0; r < units.size(); ++r) {
        // The type is compared too, so an empty text must stay empty and the null must stay null.
        EXPECT_EQ(ds.valueAt(r, 0).type(), units[r].type()) << r;
        EXPECT_EQ(ds.valueAt(r, 0), units[r]) << r;
        EXPECT_TRUE(ds.valueAt(r, 1).isNull()) << r;
    }
    ds.first();
    ds.edit();
    // Edits row 0, which shared "根" with row 1.
    ds.setValue(QStringLiteral("Unit"), Variant("米"));
    ds.post();
    EXPECT_EQ(ds.valueAt(0, 0).toString(), QStringLiteral("米"));
    EXPECT_EQ(ds.valueAt(1, 0).toString(), QStringLiteral("根"));
}

TEST(ClientDataSet, FilesKeepRowsAndPendingChangesInBothForms)
{
    QTemporaryDir dir;
    // Binary first, then XML.
    for (bool xml : {false, true}) {
        ClientDataSet ds;
        ds.loadPacket(goodsPacket());
        ds.edit();
        // Non-ASCII text, a space and apostrophes, to round-trip through both file forms.
        ds.setValue(QStringLiteral("cName"), "改过的 'x'");
        ds.post();
        ds.last();
        ds.remove();
        const QString path = dir.filePath(xml ? QStringLiteral("g.xml") : QStringLiteral("g.bin"));
        ds.saveToFile(path, xml);

        ClientDataSet back;
        back.loadFromFile(path);
        EXPECT_EQ(back.recordCount(), 3) << xml;
        // The edit and the delete are still pending, and the old name came through as well.
        EXPECT_EQ(back.changeCount(), 2) << xml;
        EXPECT_EQ(back.value(QStringLiteral("cName")).toString(), QStringLiteral("改过的 'x'"));
        EXPECT_EQ(back.fieldByName(QStringLiteral("cName")).oldValue().toString(), QStringLiteral("Pump hose"));
        EXPECT_TRUE(back.delta() == ds.delta()) << xml;
        // Cancelling after the load brings back the deleted row, so the originals were saved in
        // the file.
        back.cancelUpdates();
        EXPECT_EQ(back.recordCount(), 4);
    }
}

// Random edits against the rule that defines the change log: applying the
// delta to the rows as last saved gives the rows as they are now, and
// cancelling all changes gives the rows as last saved.
TEST(ClientDataSet, RandomEditsKeepTheDeltaConsistent)
{
    using Rows = QMap<qint64, QString>; // key -> name
    auto rowsOf = [](const DataPacket &p) {
        Rows out;
        for (int r = 0; r < p.rowCount(); ++r)
            out.insert(p.cell(r, 0).toInt64(), p.cell(r, 1).toString());
        return out;
    };
    // Replays a delta onto a copy of the saved rows. Original must equal the saved name, Modified
    // replaces it, Inserted adds a new key, and Deleted removes a key whose saved name matches.
    auto applyDelta = [](Rows rows, const DataPacket &d) {
        for (int r = 0; r < d.rowCount(); ++r) {
            const qint64 k = d.cell(r, 0).toInt64();
            switch (d.state(r)) {
            case RowState::Inserted:
                EXPECT_FALSE(rows.contains(k));
                rows.insert(k, d.cell(r, 1).toString());
                break;
            case RowState::Original:
                EXPECT_EQ(rows.value(k), d.cell(r, 1).toString()); // the original is what was saved
                break;
            case RowState::Modified:
                EXPECT_TRUE(rows.contains(k));
                rows.insert(k, d.cell(r, 1).toString());
                break;
            case RowState::Deleted:
                EXPECT_EQ(rows.value(k), d.cell(r, 1).toString());
                rows.remove(k);
                break;
            default:
                ADD_FAILURE() << "unexpected row state in a delta";
            }
        }
        return rows;
    };

    DataPacket start;
    start.fields = {{QStringLiteral("k"), FieldType::Integer, 8, 0, 0, true, false, true},
                    {QStringLiteral("name"), FieldType::Text, 20}};
    for (int i = 1; i <= 20; ++i)
        start.appendRow({Variant::fromInt(i, Variant::Type::Int64), Variant(QStringLiteral("n%1").arg(i))});
    ClientDataSet ds;
    ds.loadPacket(start);
    Rows saved = rowsOf(start);
    // New keys start at 100, above the loaded ones, so inserts never collide.
    qint64 nextKey = 100;
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run makes the same 3000 steps.
    // It uses the bits from 16 up.
    auto rnd = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % std::uint32_t(n));
    };
    for (int step = 0; step < 3000; ++step) {
        // Weights out of 100: 25 insert, 30 edit, 20 delete, 5 revert, 3 cancel all, 5 check and
        // merge, and 12 do nothing. On an empty set, ops 25 to 82 fall through to cancel all.
        const int op = rnd(100);
        if (!ds.isEmpty())
            ds.setRecNo(1 + rnd(ds.recordCount()));
        if (op < 25) {
            // When rnd(5) gives 0, about one time in five, the row is cancelled instead of posted.
            rnd(2) ? ds.append() : ds.insert();
            ds.setValue(QStringLiteral("k"), Variant::fromInt(nextKey++, Variant::Type::Int64));
            ds.setValue(QStringLiteral("name"), QStringLiteral("i%1").arg(step));
            rnd(5) ? ds.post() : ds.cancel();
        } else if (op < 55 && !ds.isEmpty()) {
            ds.edit();
            ds.setValue(QStringLiteral("name"), QStringLiteral("e%1").arg(step));
            rnd(5) ? ds.post() : ds.cancel();
        } else if (op < 75 && !ds.isEmpty()) {
            ds.remove();
        } else if (op < 80 && !ds.isEmpty()) {
            ds.revertRecord();
        } else if (op < 83) {
            ds.cancelUpdates();
            EXPECT_EQ(rowsOf(ds.data()), saved) << step;
        } else if (op < 88) {
            // Before merging, the delta applied to the saved rows must give the current rows.
            // After merging, the current rows become the saved ones.
            EXPECT_EQ(applyDelta(saved, ds.delta()), rowsOf(ds.data())) << step;
            ds.mergeChangeLog();
            saved = rowsOf(ds.data());
            EXPECT_EQ(ds.changeCount(), 0);
        }
        // The change-log rule is checked after every step, whatever the operation.
        ASSERT_EQ(applyDelta(saved, ds.delta()), rowsOf(ds.data())) << "step " << step << " op " << op;
        // The bytes deltaBinary writes must equal the delta packet's bytes exactly.
        ASSERT_EQ(ds.deltaBinary(), ds.delta().toBinary()) << "step " << step << " op " << op;
        ASSERT_EQ(ds.recordCount(), rowsOf(ds.data()).size());
    }
}

// A save sends the change log's bytes written straight from the rows, a text the edit left
// alone copied from the row as loaded: they must be the bytes of the change log's packet for
// every kind of change and field (a calculated field and a field left out of updates too).
TEST(ClientDataSet, ChangeLogBytesAreThoseOfItsPacket)
{
    DataPacket p;
    p.fields = {{QStringLiteral("Goodsid"), FieldType::Text, 20, 0, 0, true, false, true},
                {QStringLiteral("cName"), FieldType::Text, 40},
                {QStringLiteral("Memo"), FieldType::Memo},
                {QStringLiteral("Qty"), FieldType::Integer, 4},
                {QStringLiteral("Price"), FieldType::Decimal, 0, 18, 2},
                {QStringLiteral("Fdate"), FieldType::DateTime},
                {QStringLiteral("bStop"), FieldType::Boolean},
                {QStringLiteral("Pic"), FieldType::Binary}};
    for (int i = 0; i < 8; ++i)
        p.appendRow({Variant(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))), Variant(QStringLiteral("泵管 %1").arg(i)),
                     i % 3 ? Variant(QStringLiteral("备注\U0001F600 %1").arg(i)) : Variant::null(), Variant(i), Variant(2.5 * i),
                     Variant::fromDateTime(45356.25 + i), Variant(i % 2 == 0), Variant(QByteArray("\0\1pic", 5))});
    ClientDataSet ds;
    ds.loadBinary(p.toBinary());
    // Amt is calculated from Price, so it must not upset the change-log bytes.
    ds.addCalculatedField({QStringLiteral("Amt"), FieldType::Float}, [](const RowValues &r) { return Variant(r.asFloat(QStringLiteral("Price")) * 2); });
    // Pic is left out of updates.
    ds.fieldByName(QStringLiteral("Pic")).setInUpdate(false);
    EXPECT_EQ(ds.deltaBinary(), ds.delta().toBinary()); // no changes

    struct Change
    {
        const char *what;
        int row;
        std::function<void(ClientDataSet &)> make;
    };
    const Change changes[] = {
        {"a number only (every text copied)", 1, [](ClientDataSet &d) { d.setValue(QStringLiteral("Qty"), Variant(77)); }},
        {"a text changed, a memo emptied to null", 2,
         [](ClientDataSet &d) {
             d.setValue(QStringLiteral("cName"), Variant(QStringLiteral("新名")));
             d.setValue(QStringLiteral("Memo"), Variant::null());
         }},
        {"a null memo filled, a text set to an equal string of its own", 3,
         [](ClientDataSet &d) {
             d.setValue(QStringLiteral("Memo"), Variant(QStringLiteral("填上")));
             d.setValue(QStringLiteral("cName"), Variant(QStringLiteral("泵管 %1").arg(3)));
         }},
        {"a text emptied, the key changed", 4,
         [](ClientDataSet &d) {
             d.setValue(QStringLiteral("cName"), Variant(QString()));
             d.setValue(QStringLiteral("Goodsid"), Variant(QStringLiteral("104")));
         }},
        {"edited, then edited again", 5,
         [](ClientDataSet &d) {
             d.setValue(QStringLiteral("Price"), Variant::null());
             d.post();
             d.edit();
             d.setValue(QStringLiteral("bStop"), Variant(true));
         }},
    };
    for (const Change &c : changes) {
        // c.row counts from 0 and recNo from 1.
        ds.setRecNo(c.row + 1);
        ds.edit();
        c.make(ds);
        ds.post();
        ASSERT_EQ(ds.deltaBinary(), ds.delta().toBinary()) << c.what;
    }
    ds.setRecNo(2); // edited above, then deleted: the row as loaded goes
    ds.remove();
    // Record 7 is row 6, which was never edited.
    ds.setRecNo(7);
    ds.remove();
    ds.append();
    ds.setValue(QStringLiteral("Goodsid"), Variant(QStringLiteral("900")));
    ds.setValue(QStringLiteral("Qty"), Variant(1));
    ds.post();
    const QByteArray bytes = ds.deltaBinary();
    EXPECT_EQ(bytes, ds.delta().toBinary());
    EXPECT_TRUE(DataPacket::fromBinary(bytes) == ds.delta());
    // Rows 2 to 5 are still edited, each sent as Original plus Modified (8). Two deletions (2) and
    // one insert (1) make 11. Row 5's two edits count as one.
    EXPECT_EQ(DataPacket::fromBinary(bytes).rowCount(), 4 * 2 + 2 + 1);
    ds.mergeChangeLog();
    EXPECT_EQ(ds.deltaBinary(), ds.delta().toBinary());
}

// Large row sets are freed away from the caller once nobody reads them: a clone still
// holding them keeps every value, and loading again right after letting go is intact.
TEST(ClientDataSet, LargeRowSetsOutliveAClosedCursorAndReloadWhole)
{
    // 30000 rows make a large row set.
    auto bigPacket = [](const QString &tag) {
        DataPacket p;
        p.fields = {{QStringLiteral("id"), FieldType::Integer, 4}, {QStringLiteral("name"), FieldType::Text, 40}};
        for (int i = 0; i < 30000; ++i)
            p.appendRow({Variant(i), Variant(tag + QString::number(i))});
        return p;
    };
    ClientDataSet ds;
    ds.loadPacket(bigPacket(QStringLiteral("甲")));
    ClientDataSet clone;
    clone.cloneCursor(ds);
    // Closing the original does not free the rows the clone still reads.
    ds.close(); // the clone still reads these rows
    ASSERT_EQ(clone.recordCount(), 30000);
    EXPECT_EQ(clone.valueAt(29999, 1).toString(), QStringLiteral("甲29999"));
    for (int round = 0; round < 3; ++round) {
        const QString tag = QStringLiteral("乙%1-").arg(round);
        // Each round replaces the rows, and the new ones must read back whole at both ends.
        clone.loadPacket(bigPacket(tag)); // the old rows go to the background
        ASSERT_EQ(clone.recordCount(), 30000);
        EXPECT_EQ(clone.valueAt(0, 1).toString(), tag + QStringLiteral("0"));
        EXPECT_EQ(clone.valueAt(29999, 1).toString(), tag + QStringLiteral("29999"));
    }
}
