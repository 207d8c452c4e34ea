// The stand-in server over a real loopback socket: logon gate, the remote methods' results,
// change logs applied all or nothing, broken peers, many clients at once.
#include "WireClient.h"

#include "TestServer.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <atomic>
#include <thread>
#include <vector>

using namespace zentortest;
using plat::DataPacket;
using plat::FieldDef;
using plat::PacketError;
using plat::FieldType;
using plat::RowState;
using plat::Variant;
using plat::VariantList;
using plat::wire::Reply;

namespace {

// Every test in this file uses the one shared server and database, so rows one test writes stay
// for later tests. Tests that need a clean slate first delete their own key prefix, such as 'w%',
// 'v%', 'x%' or 'k%'.
zentor::TestServer &server()
{
    return zentor::TestServer::instance();
}

// Failures are recorded with EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value. A connection that failed to log on is still returned, and its later calls
// then fail in the test itself.
WireClient loggedOn()
{
    WireClient c(server().host(), server().port());
    EXPECT_TRUE(c.connected());
    EXPECT_TRUE(c.logonDemo());
    return c;
}

// Builds a text column definition of the given size; the key flag is off unless asked for.
FieldDef textField(const QString &name, int size, bool key = false)
{
    FieldDef f;
    f.name = name;
    f.type = FieldType::Text;
    f.size = size;
    f.key = key;
    return f;
}

// A change log on table customer with the fields custno (key), custName, Remark.
DataPacket customerDelta()
{
    // The field order custno, custName, Remark is the order every appendRow on this packet follows
    // below, three values per row.
    DataPacket d;
    d.fields = {textField(QStringLiteral("custno"), 10, true), textField(QStringLiteral("custName"), 100),
                textField(QStringLiteral("Remark"), 200)};
    return d;
}

// UpdateDataEx as the client sends it; returns {ErrCount, ErrMsg, Result}.
struct SaveResult
{
    // errCount and result start at -1, so a reply that was refused or carried too few arguments
    // stays distinguishable from a real 0.
    bool callOk = false;
    int errCount = -1;
    QString errMsg;
    int result = -1;
};

// Fills the call's eight arguments in order: packet bytes, -1, table, 0, empty text, 0, key field
// list, delete flag. Only the table, the keys and the delete flag vary in these tests.
SaveResult updateDataEx(WireClient &c, const DataPacket &delta, const QString &table, const QString &keys, bool isDelete = false)
{
    const Reply r = c.call(QStringLiteral("UpdateDataEx"),
                           {Variant(delta.toBinary()), Variant(-1), Variant(table), Variant(0), Variant(QString()),
                            Variant(0), Variant(keys), Variant(isDelete)});
    SaveResult s;
    s.callOk = r.ok;
    // The reply's arguments 3, 4 and 5 hold ErrCount, ErrMsg and Result. They are read only when
    // at least eight came back; otherwise the -1 defaults remain.
    if (r.ok && r.args.size() >= 8) {
        s.errCount = r.args[3].toInt();
        s.errMsg = r.args[4].toString();
        s.result = r.args[5].toInt();
    }
    return s;
}

int countOf(WireClient &c, const QString &sql)
{
    const DataPacket p = c.getData(sql);
    // Gives the first cell of the first row. A query that returned no row gives -1, so it cannot
    // be mistaken for a count of 0.
    return p.rowCount() > 0 ? p.cell(0, 0).toInt() : -1;
}

} // namespace

TEST(ServerLogon, EveryMethodButLogonIsRefusedUntilTheOperatorIsAccepted)
{
    WireClient c(server().host(), server().port());
    ASSERT_TRUE(c.connected());
    const QString sql = QStringLiteral("select custno from customer");
    // Each method is sent the same three arguments whatever it really takes, because before logon
    // the gate is expected to refuse the call, not to look at its arguments.
    for (const char *method : {"GetData", "RunSql", "RunSqlEx", "ExecMySQL", "UpdateDataEx", "AccountList"}) {
        const Reply r = c.call(QString::fromLatin1(method), {Variant(sql), Variant(0), Variant(false)});
        EXPECT_FALSE(r.ok) << method;
    }
    // Wrong password, wrong letter case of the user id or of the enciphered password: refused.
    const QString enc = server().demoPasswordEnciphered();
    // Both a password with "00" appended and an upper-cased user id must be refused; the GetData
    // that follows shows these failures did not open the gate.
    EXPECT_FALSE(c.logon(server().demoUser(), enc + QStringLiteral("00")));
    EXPECT_FALSE(c.logon(server().demoUser().toUpper(), enc));
    EXPECT_FALSE(c.call(QStringLiteral("GetData"), {Variant(sql)}).ok);

    // Logon is called directly here so its own result can be checked: 1 on success.
    const Reply ok = c.call(QStringLiteral("Logon"), {Variant(server().demoUser()), Variant(enc)});
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(ok.result.toInt64(), 1);
    // Customer '9999' comes from the demo data; the same row is used as a known-present row in
    // later tests.
    const DataPacket p = c.getData(QStringLiteral("select custno,custName from customer where custno='9999'"));
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(cell(p, 0, QStringLiteral("custName")).toString(), QStringLiteral("临时客户"));

    // The enciphered password is compared exactly, letter case included.
    server().adminSql(QStringLiteral("delete from Operator where userid='tcase'"));
    // The earlier delete lets this insert succeed on a database that already holds 'tcase'.
    // adminSql returns the rows changed, so 1 proves the row is there with the password stored as
    // 'A1B2C3'.
    EXPECT_EQ(server().adminSql(QStringLiteral("insert into Operator(userid,passwd,opername,bCkAcc) values ('tcase','A1B2C3','x',1)")), 1);
    // A lower-case copy and a copy with a trailing space are refused, and only the exact text logs
    // on.
    EXPECT_FALSE(c.logon(QStringLiteral("tcase"), QStringLiteral("a1b2c3")));
    EXPECT_FALSE(c.logon(QStringLiteral("tcase"), QStringLiteral("A1B2C3 ")));
    EXPECT_TRUE(c.logon(QStringLiteral("tcase"), QStringLiteral("A1B2C3")));

    // A later failed logon on the same connection closes the gate again.
    EXPECT_FALSE(c.logon(server().demoUser(), QStringLiteral("00")));
    // Even though 'tcase' was accepted just before, the failed logon leaves the connection
    // refusing calls again.
    EXPECT_FALSE(c.call(QStringLiteral("GetData"), {Variant(sql)}).ok);
}

TEST(ServerMethods, ResultsTheClientReliesOn)
{
    WireClient c = loggedOn();
    // GetData: a statement without rows gives null; a batch gives its last result set; an
    // error is an error of the call with the database's text.
    Reply r = c.call(QStringLiteral("GetData"), {Variant(QStringLiteral("update customer set Remark=Remark where 1=0"))});
    // An update that touches no row still succeeds as a call, and its result is null rather than
    // an empty packet.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.result.isNull());
    // Two selects separated only by spaces form one batch. A single field named custno shows that
    // only the last result set came back; the name is lower-cased so the check does not depend on
    // the letter case the database reports.
    DataPacket p = c.getData(QStringLiteral("select 1 as a  select custno from customer where custno='9999'"));
    ASSERT_EQ(p.fieldCount(), 1);
    EXPECT_EQ(p.fields[0].name.toLower(), QStringLiteral("custno"));
    // An empty result still carries its fields and their types.
    p = c.getData(QStringLiteral("select custno, payAmt, createdate from customer where 1=0"));
    // With zero rows the packet still lists three fields, typed Text, Decimal and DateTime.
    ASSERT_EQ(p.fieldCount(), 3);
    EXPECT_EQ(p.rowCount(), 0);
    EXPECT_EQ(p.fields[0].type, FieldType::Text);
    EXPECT_EQ(p.fields[1].type, FieldType::Decimal);
    EXPECT_EQ(p.fields[2].type, FieldType::DateTime);
    // A statement error makes the call itself fail, with non-empty error text.
    r = c.call(QStringLiteral("GetData"), {Variant(QStringLiteral("select nosuchcolumn from customer"))});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());

    // RunSql: 99 on failure, something else on success.
    r = c.call(QStringLiteral("RunSql"), {Variant(QStringLiteral("update nosuchtable set a=1"))});
    // Unlike GetData, RunSql reports a failed statement as result 99 inside a successful call.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.result.toInt(), 99);
    r = c.call(QStringLiteral("RunSql"), {Variant(QStringLiteral("update customer set Remark=N'走读' where custno='9999'"))});
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.result.toInt(), 99);

    // RunSqlEx: N is the number of rows changed.
    EXPECT_EQ(c.runSqlEx(QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values ('m1','甲',0)")), 1);
    // After m1 and m2 are inserted, the like 'm%' update counting 2 assumes iandeType holds no
    // other ItemNo beginning with m.
    EXPECT_EQ(c.runSqlEx(QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values ('m2','乙',0)")), 1);
    EXPECT_EQ(c.runSqlEx(QStringLiteral("update iandeType set Remark='x' where ItemNo like 'm%'")), 2);
    EXPECT_EQ(c.runSqlEx(QStringLiteral("update iandeType set Remark='x' where ItemNo='none'")), 0);

    // ExecMySQL: all or nothing in a transaction; false and the reason otherwise.
    r = c.call(QStringLiteral("ExecMySQL"),
               {Variant(QStringLiteral("delete from iandeType where ItemNo='m1'  insert into nosuchtable values (1)")),
                Variant(QString()), Variant(true)});
    // ExecMySQL's call succeeds, but its result is false and args[1] carries the reason. The count
    // of m1 staying 1 shows the delete before the failing insert was undone.
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.result.toBool());
    EXPECT_FALSE(r.args[1].toString().isEmpty());
    EXPECT_EQ(countOf(c, QStringLiteral("select count(*) from iandeType where ItemNo='m1'")), 1);
    // Leading, trailing and doubled spaces are kept, so a batch in this form goes through. One T1
    // row afterwards means any earlier T1 row whose MaxVal was three characters was replaced.
    r = c.call(QStringLiteral("ExecMySQL"),
               {Variant(QStringLiteral(" delete  from MaxBillNo where BillType='T1' and len(MaxVal)=3  insert MaxBillNo(BillType,MaxVal) Values('T1','001') ")),
                Variant(QString()), Variant(true)});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.result.toBool()) << r.args[1].toString().toStdString();
    EXPECT_EQ(countOf(c, QStringLiteral("select count(*) from MaxBillNo where BillType='T1'")), 1);

    // RunSQLInTran: one transaction.
    r = c.call(QStringLiteral("RunSQLInTran"),
               {Variant(QStringLiteral("delete from iandeType where ItemNo='m2'  insert into nosuchtable values (1)")), Variant(0)});
    // Unlike ExecMySQL, RunSQLInTran reports a failed batch as a failed call; m2 is still there
    // afterwards.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(countOf(c, QStringLiteral("select count(*) from iandeType where ItemNo='m2'")), 1);

    // The goods price procedure: the layer price of the warehouse, else the purchase price.
    p = c.getData(QStringLiteral("exec Proc_GetGoodsPrice '000001',2,'002001', 0"));
    // The expected prices 150 and 860 are whatever the demo data holds for these goods; each call
    // must return exactly one row.
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_DOUBLE_EQ(p.cell(0, 0).toDouble(), 150.0);
    p = c.getData(QStringLiteral("exec Proc_GetGoodsPrice '000003',0,'', 0"));
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_DOUBLE_EQ(p.cell(0, 0).toDouble(), 860.0);

    // An unknown method name is a failed call, not a silent success.
    EXPECT_FALSE(c.call(QStringLiteral("NoSuchMethod")).ok);
}

TEST(ServerUpdateDataEx, AppliesInsertsEditsAndDeletesInOneGo)
{
    WireClient c = loggedOn();
    // u1 is edited and u2 is deleted by the change log below; u3 does not exist yet and is
    // inserted by it.
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into customer(custno,custName,Remark) values ('u1','旧名','r1')")), 1);
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into customer(custno,custName,Remark) values ('u2','删我','r2')")), 1);

    DataPacket d = customerDelta();
    // The apostrophe in the name must be stored as sent, so values reach the statement without
    // breaking its quoting. A null Remark is inserted as missing.
    d.appendRow({Variant("u3"), Variant("新客户 O'Neil"), Variant::null()}, RowState::Inserted);
    // An edit is two rows: Original with the values as loaded, then Modified with the new ones;
    // here only custName differs.
    d.appendRow({Variant("u1"), Variant("旧名"), Variant("r1")}, RowState::Original);
    d.appendRow({Variant("u1"), Variant("新名"), Variant("r1")}, RowState::Modified);
    d.appendRow({Variant("u2"), Variant("删我"), Variant("r2")}, RowState::Deleted);
    const SaveResult s = updateDataEx(c, d, QStringLiteral("customer"), QStringLiteral("custno"));
    ASSERT_TRUE(s.callOk);
    EXPECT_EQ(s.errCount, 0) << s.errMsg.toStdString();
    // Result 1 means the whole change log was applied.
    EXPECT_EQ(s.result, 1);

    const DataPacket p = c.getData(QStringLiteral("select custno,custName,Remark from customer where custno in ('u1','u2','u3') order by custno"));
    // Two rows come back, u1 and u3 in custno order, because u2 was deleted.
    ASSERT_EQ(p.rowCount(), 2);
    EXPECT_EQ(cell(p, 0, QStringLiteral("custName")).toString(), QStringLiteral("新名"));
    EXPECT_EQ(cell(p, 0, QStringLiteral("Remark")).toString(), QStringLiteral("r1"));
    EXPECT_EQ(cell(p, 1, QStringLiteral("custno")).toString(), QStringLiteral("u3"));
    EXPECT_EQ(cell(p, 1, QStringLiteral("custName")).toString(), QStringLiteral("新客户 O'Neil"));
    // A field the window left out of updates is not written.
    DataPacket ro = customerDelta();
    // Remark is marked readOnly while both the edit and the insert of u4 carry Remark values. u1
    // keeps 'r1' and u4's Remark stays empty or null, while custName is still written.
    ro.fields[2].readOnly = true;
    ro.appendRow({Variant("u1"), Variant("新名"), Variant("r1")}, RowState::Original);
    ro.appendRow({Variant("u1"), Variant("新名2"), Variant("changed")}, RowState::Modified);
    ro.appendRow({Variant("u4"), Variant("只读"), Variant("not written")}, RowState::Inserted);
    const SaveResult s2 = updateDataEx(c, ro, QStringLiteral("customer"), QStringLiteral("custno"));
    EXPECT_EQ(s2.errCount, 0) << s2.errMsg.toStdString();
    const DataPacket p2 = c.getData(QStringLiteral("select custno,custName,Remark from customer where custno in ('u1','u4') order by custno"));
    ASSERT_EQ(p2.rowCount(), 2);
    EXPECT_EQ(cell(p2, 0, QStringLiteral("custName")).toString(), QStringLiteral("新名2"));
    EXPECT_EQ(cell(p2, 0, QStringLiteral("Remark")).toString(), QStringLiteral("r1"));
    EXPECT_TRUE(cell(p2, 1, QStringLiteral("Remark")).isEmptyOrNull());

    // A field left empty on insert takes the column's default.
    EXPECT_DOUBLE_EQ(c.getData(QStringLiteral("select payAmt from customer where custno='u3'")).cell(0, 0).toDouble(), 0.0);
}

// One connection saves the same table by different key fields (two windows of one clerk):
// an edit of the same columns must find its row by the key fields it was sent with.
TEST(ServerUpdateDataEx, EditsOfOneShapeFollowTheKeyFieldsOfTheirSave)
{
    WireClient c = loggedOn();
    c.runSqlEx(QStringLiteral("delete from customer where custno like 'w%'"));
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into customer(custno,custName,Remark) values ('w1','名一','a')")), 1);
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into customer(custno,custName,Remark) values ('w2','名二','a')")), 1);
    // Every packet from this lambda has the same shape: only Remark differs between its Original
    // and Modified rows.
    auto remarkEdit = [](const char *no, const char *name, const char *to) {
        DataPacket d = customerDelta();
        d.appendRow({Variant(no), Variant(name), Variant("a")}, RowState::Original);
        d.appendRow({Variant(no), Variant(name), Variant(to)}, RowState::Modified);
        return d;
    };
    // The first save finds w1 by custno.
    SaveResult s = updateDataEx(c, remarkEdit("w1", "名一", "b"), QStringLiteral("customer"), QStringLiteral("custno"));
    ASSERT_EQ(s.errCount, 0) << s.errMsg.toStdString();
    // The second save has the same shape but finds w2 by custName; since w1 and w2 have distinct
    // names, each key matches one row. A save that kept using custno from the first call would
    // look for a custno equal to a name.
    s = updateDataEx(c, remarkEdit("w2", "名二", "c"), QStringLiteral("customer"), QStringLiteral("custName"));
    EXPECT_EQ(s.errCount, 0) << s.errMsg.toStdString();
    EXPECT_EQ(s.result, 1);
    const DataPacket p = c.getData(QStringLiteral("select custno,Remark from customer where custno like 'w%' order by custno"));
    ASSERT_EQ(p.rowCount(), 2);
    // w1 carries the first save's 'b' and w2 the second save's 'c', so each edit landed on its own
    // row.
    EXPECT_EQ(cell(p, 0, QStringLiteral("Remark")).toString(), QStringLiteral("b"));
    EXPECT_EQ(cell(p, 1, QStringLiteral("Remark")).toString(), QStringLiteral("c"));
}

TEST(ServerUpdateDataEx, RefusesTheWholeChangeLogWhenOneChangeFails)
{
    WireClient a = loggedOn();
    WireClient b = loggedOn();
    // s1 is the row both connections load. It is also the existing key used below for the
    // duplicate-key cases.
    ASSERT_EQ(a.runSqlEx(QStringLiteral("insert into customer(custno,custName,Remark) values ('s1','甲','')")), 1);

    // A and B loaded the row; B saves first; A's edit of the same field is stale.
    ASSERT_EQ(b.runSqlEx(QStringLiteral("update customer set custName=N'乙' where custno='s1'")), 1);
    // The change log opens with a valid insert of s2, so its absence afterwards proves the log was
    // refused as a whole, not just the stale edit.
    DataPacket d = customerDelta();
    d.appendRow({Variant("s2"), Variant("同批新增"), Variant::null()}, RowState::Inserted);
    d.appendRow({Variant("s1"), Variant("甲"), Variant("")}, RowState::Original);
    d.appendRow({Variant("s1"), Variant("丙"), Variant("")}, RowState::Modified);
    SaveResult s = updateDataEx(a, d, QStringLiteral("customer"), QStringLiteral("custno"));
    ASSERT_TRUE(s.callOk);
    // One failing change gives ErrCount 1 and Result 0.
    EXPECT_EQ(s.errCount, 1);
    EXPECT_EQ(s.result, 0);
    EXPECT_FALSE(s.errMsg.trimmed().isEmpty());
    // s1 still holds B's value, not A's stale edit.
    EXPECT_EQ(a.getData(QStringLiteral("select custName from customer where custno='s1'")).cell(0, 0).toString(), QStringLiteral("乙"));
    EXPECT_EQ(countOf(a, QStringLiteral("select count(*) from customer where custno='s2'")), 0);

    // Each refusal in one table of cases: nothing applied, a reason, Result 0.
    struct Case
    {
        const char *what;
        QString table;
        QString keys;
        DataPacket delta;
        // Marks the cases where the database refuses the clerk's value; for these ErrCount stays 0
        // though Result is 0 and a message is given.
        bool valueRefused = false; // the clerk's value refused, not a failed call (no program-error window)
    };
    // The Deleted row names a custno with no matching row, so the delete finds nothing.
    DataPacket missing = customerDelta();
    missing.appendRow({Variant("nobody"), Variant("x"), Variant("")}, RowState::Deleted);
    DataPacket missingEdit = customerDelta();
    missingEdit.appendRow({Variant("nobody"), Variant("x"), Variant("")}, RowState::Original);
    missingEdit.appendRow({Variant("nobody"), Variant("y"), Variant("")}, RowState::Modified);
    DataPacket dupInsert = customerDelta();
    dupInsert.appendRow({Variant("s3"), Variant("x"), Variant("")}, RowState::Inserted);
    // The insert of s3 comes first, and the insert of s1 that follows collides with the row made
    // above.
    dupInsert.appendRow({Variant("s1"), Variant("dup"), Variant("")}, RowState::Inserted);
    DataPacket dupEdit = customerDelta();
    // s3 is inserted, then edited so that its key becomes s1, which already exists.
    dupEdit.appendRow({Variant("s3"), Variant("x"), Variant("")}, RowState::Inserted);
    dupEdit.appendRow({Variant("s3"), Variant("x"), Variant("")}, RowState::Original);
    dupEdit.appendRow({Variant("s1"), Variant("x"), Variant("")}, RowState::Modified);
    DataPacket plain = customerDelta();
    // A single valid insert of s3, sent with a bad table or bad key field list.
    plain.appendRow({Variant("s3"), Variant("x"), Variant("")}, RowState::Inserted);
    const std::vector<Case> cases = {
        {"delete of a missing row", QStringLiteral("customer"), QStringLiteral("custno"), missing},
        {"edit of a missing row", QStringLiteral("customer"), QStringLiteral("custno"), missingEdit},
        {"duplicate key", QStringLiteral("customer"), QStringLiteral("custno"), dupInsert, true},
        {"a key changed to one that exists", QStringLiteral("customer"), QStringLiteral("custno"), dupEdit, true},
        {"unknown table", QStringLiteral("nosuchtable"), QStringLiteral("custno"), plain},
        {"table name carrying SQL", QStringLiteral("customer; delete from customer"), QStringLiteral("custno"), plain},
        {"key field not in the table", QStringLiteral("customer"), QStringLiteral("custno;x' or '1'='1"), plain},
    };
    for (const Case &cs : cases) {
        s = updateDataEx(a, cs.delta, cs.table, cs.keys);
        ASSERT_TRUE(s.callOk) << cs.what;
        if (cs.valueRefused)
            EXPECT_EQ(s.errCount, 0) << cs.what;
        else
            EXPECT_GE(s.errCount, 1) << cs.what;
        EXPECT_EQ(s.result, 0) << cs.what;
        EXPECT_FALSE(s.errMsg.isEmpty()) << cs.what;
        // After every case s3 is absent, including the cases whose own change log inserted s3
        // before the failing change.
        EXPECT_EQ(countOf(a, QStringLiteral("select count(*) from customer where custno='s3'")), 0) << cs.what;
    }
    // s1 survived, including the case whose table name carried a delete statement.
    EXPECT_EQ(countOf(a, QStringLiteral("select count(*) from customer where custno='s1'")), 1);
}

// Edits one after the other that differ in the fields they change, in nulls (a value set,
// a value cleared: a guard for null) and in texts changed or left alone, each write their
// own fields; a row changed by another user amid rows of one shape is still refused.
TEST(ServerUpdateDataEx, EditsOfDifferentShapesEachWriteTheirFields)
{
    WireClient a = loggedOn();
    WireClient b = loggedOn();
    a.runSqlEx(QStringLiteral("delete from customer where custno like 'v%'"));
    // Rows v1 to v6: odd numbers get Remark 'r<i>', even numbers null. This gives v1 'r1', v2
    // null, v3 'r3', v4 null, v5 'r5' and v6 null, matching the Original remarks in the edits
    // below.
    for (int i = 1; i <= 6; ++i)
        ASSERT_EQ(a.runSqlEx(QStringLiteral("insert into customer(custno,custName,Remark) values ('v%1','名%1',%2)")
                                 .arg(i)
                                 .arg(i % 2 ? QStringLiteral("'r%1'").arg(i) : QStringLiteral("null"))),
                  1);
    struct Edit
    {
        const char *no;
        Variant name, remark, newName, newRemark;
    };
    // Each edit's Original values match what was just inserted, so none of these edits is stale.
    const Edit edits[] = {
        {"v1", Variant("名1"), Variant("r1"), Variant("名1"), Variant("s1")},         // a text (as long), the other left alone
        {"v2", Variant("名2"), Variant::null(), Variant("名2"), Variant("填上")},      // null to a value
        {"v3", Variant("名3"), Variant("r3"), Variant("名三"), Variant("r3")},         // the other text
        {"v4", Variant("名4"), Variant::null(), Variant("名四"), Variant("r4")},       // both
        {"v5", Variant("名5"), Variant("r5"), Variant("名5"), Variant::null()},       // a value to null
        {"v6", Variant("名6"), Variant::null(), Variant("名6"), Variant::null()},      // nothing changed
    };
    // All twelve rows, one Original and one Modified per edit, travel in a single change log.
    DataPacket d = customerDelta();
    for (const Edit &e : edits) {
        d.appendRow({Variant(e.no), e.name, e.remark}, RowState::Original);
        d.appendRow({Variant(e.no), e.newName, e.newRemark}, RowState::Modified);
    }
    SaveResult s = updateDataEx(a, d, QStringLiteral("customer"), QStringLiteral("custno"));
    ASSERT_EQ(s.errCount, 0) << s.errMsg.toStdString();
    EXPECT_EQ(s.result, 1);
    DataPacket p = a.getData(QStringLiteral("select custno,custName,Remark from customer where custno like 'v%' order by custno"));
    ASSERT_EQ(p.rowCount(), 6);
    // Ordering by custno matches the edits' order v1 to v6, so row i is compared with edits[i].
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cell(p, i, QStringLiteral("custName")).toString(), edits[i].newName.toString()) << edits[i].no;
        // Both null-ness and text are compared: for v5 and v6 the expected remark is null, whose
        // text is empty.
        EXPECT_EQ(cell(p, i, QStringLiteral("Remark")).isEmptyOrNull(), edits[i].newRemark.isEmptyOrNull()) << edits[i].no;
        EXPECT_EQ(cell(p, i, QStringLiteral("Remark")).toString(), edits[i].newRemark.toString()) << edits[i].no;
    }

    // Four edits of one shape (the remark); another user changed the third row's remark, and
    // in a second save cleared the fourth's: each save is refused whole.
    auto remarks = [](const QStringList &from, const QString &to) {
        // The name is null in both rows, so only the remark differs, giving one shape for all four
        // edits.
        DataPacket d = customerDelta();
        for (int i = 0; i < from.size(); ++i) {
            const Variant no(QStringLiteral("v%1").arg(i + 1));
            // A null QString in the list stands for a remark that was null when loaded.
            const Variant was = from[i].isNull() ? Variant::null() : Variant(from[i]);
            d.appendRow({no, Variant::null(), was}, RowState::Original);
            d.appendRow({no, Variant::null(), Variant(to)}, RowState::Modified);
        }
        return d;
    };
    // The remarks v1 to v4 hold after the first save: 's1', '填上', 'r3' and 'r4'.
    const QStringList now = {QStringLiteral("s1"), QStringLiteral("填上"), QStringLiteral("r3"), QStringLiteral("r4")};
    // Another user changes v3's remark, so v3's Original 'r3' no longer matches the database.
    ASSERT_EQ(b.runSqlEx(QStringLiteral("update customer set Remark='其他人' where custno='v3'")), 1);
    s = updateDataEx(a, remarks(now, QStringLiteral("z")), QStringLiteral("customer"), QStringLiteral("custno"));
    EXPECT_EQ(s.result, 0);
    // The refusal message names the failing row by key and value, 'custno=v3'.
    EXPECT_TRUE(s.errMsg.contains(QStringLiteral("custno=v3"))) << s.errMsg.toStdString();
    // v3 is restored and v4's remark cleared, so now only v4's Original 'r4' is stale, against a
    // null.
    ASSERT_EQ(b.runSqlEx(QStringLiteral("update customer set Remark='r3' where custno='v3'")), 1);
    ASSERT_EQ(b.runSqlEx(QStringLiteral("update customer set Remark=null where custno='v4'")), 1);
    s = updateDataEx(a, remarks(now, QStringLiteral("z")), QStringLiteral("customer"), QStringLiteral("custno"));
    EXPECT_EQ(s.result, 0);
    EXPECT_TRUE(s.errMsg.contains(QStringLiteral("custno=v4"))) << s.errMsg.toStdString();
    // Neither refused save left any 'z' behind.
    EXPECT_EQ(countOf(a, QStringLiteral("select count(*) from customer where Remark='z'")), 0);
    // Started from what the database holds, the same save goes through.
    s = updateDataEx(a, remarks({QStringLiteral("s1"), QStringLiteral("填上"), QStringLiteral("r3"), QString()}, QStringLiteral("z")),
                     QStringLiteral("customer"), QStringLiteral("custno"));
    // With v4's Original given as null, all four rows match and all four get 'z'.
    EXPECT_EQ(s.result, 1) << s.errMsg.toStdString();
    EXPECT_EQ(countOf(a, QStringLiteral("select count(*) from customer where Remark='z'")), 4);
}

// A damaged change log is refused before any of its rows is applied, with the error the
// packet decoder gives for it.
TEST(ServerUpdateDataEx, DamagedChangeLogsAreRefusedAsTheDecoderRefusesThem)
{
    WireClient c = loggedOn();
    c.runSqlEx(QStringLiteral("delete from customer where custno like 'x%'"));
    // Two inserts of x1 and x2 make the undamaged log whose bytes are altered below.
    DataPacket d = customerDelta();
    d.appendRow({Variant("x1"), Variant("一"), Variant::null()}, RowState::Inserted);
    d.appendRow({Variant("x2"), Variant("二"), Variant("r")}, RowState::Inserted);
    const QByteArray good = d.toBinary();
    // Returns a copy of the good bytes with one byte overwritten; the good bytes themselves stay
    // unchanged for the next variant.
    auto withByte = [&good](qsizetype at, char b) {
        QByteArray out = good;
        out[at] = b;
        return out;
    };
    // Offsets below are taken from this length: firstRow is where the first row begins, and
    // firstRow - 1 is the header's last byte, which the cases treat as the row count.
    const qsizetype firstRow = customerDelta().toBinary().size(); // the header is as long
    // Thirteen variants: truncations, a trailing extra byte, unrelated bytes, and single bytes
    // changed in the header, the first row, a field type (the byte just after the six letters of
    // "custno") and the row count.
    const QList<QByteArray> damaged = {good.left(good.size() - 1), good.left(good.size() / 2), good.left(3), good + "x",
                                       QByteArray("junk"), withByte(4, 9), withByte(firstRow, 7), withByte(firstRow + 1, 5),
                                       // a row state there is none of: refused, never skipped
                                       withByte(firstRow, 5),
                                       // a field type there is none of
                                       withByte(good.indexOf("custno") + 6, 0), withByte(good.indexOf("custno") + 6, 11),
                                       // a row count beyond the rows, and one beyond the bytes
                                       withByte(firstRow - 1, 3), withByte(firstRow - 1, 127)};
    // The expected message is built from the decoder's own error with the server's prefix, so the
    // server must refuse exactly as DataPacket::fromBinary does.
    for (const QByteArray &bytes : damaged) {
        QString expected;
        try {
            DataPacket::fromBinary(bytes);
        } catch (const PacketError &e) {
            expected = QStringLiteral("数据包错误: ") + e.message();
        }
        // Each variant must first be refused by the decoder here; a variant the decoder accepted
        // would leave expected empty and stop the test.
        ASSERT_FALSE(expected.isEmpty()) << bytes.toHex().toStdString();
        const Reply r = c.call(QStringLiteral("UpdateDataEx"), {Variant(bytes), Variant(-1), Variant(QStringLiteral("customer")), Variant(0),
                                                                Variant(QString()), Variant(0), Variant(QStringLiteral("custno")), Variant(false)});
        // Damage is reported inside a successful call: ErrCount 1, the message in args[4] and
        // Result 0.
        ASSERT_TRUE(r.ok);
        ASSERT_GE(r.args.size(), 6);
        EXPECT_EQ(r.args[3].toInt(), 1);
        EXPECT_EQ(r.args[4].toString(), expected) << bytes.toHex().toStdString();
        EXPECT_EQ(r.args[5].toInt(), 0);
    }
    // None of the thirteen attempts inserted x1 or x2.
    EXPECT_EQ(countOf(c, QStringLiteral("select count(*) from customer where custno like 'x%'")), 0);
}

// A key change and the rows of other tables that follow it: the batch after the change logs
// runs in their transaction, and a failing statement of it undoes the logs too.
TEST(ServerApplyDeltas, TheBatchAfterTheChangeLogsSharesTheirTransaction)
{
    WireClient a = loggedOn();
    a.runSqlEx(QStringLiteral("delete from customer where custno like 'k%'"));
    // k1 is the row whose key the change log renames.
    ASSERT_EQ(a.runSqlEx(QStringLiteral("insert into customer(custno,custName) values ('k1','甲')")), 1);
    // An ApplyDeltas entry is a three-element list: packet bytes, table name and key fields. Here
    // the edit changes the key itself, from k1 to the given value.
    auto renameTo = [](const char *to) {
        DataPacket d = customerDelta();
        d.appendRow({Variant("k1"), Variant("甲"), Variant::null()}, RowState::Original);
        d.appendRow({Variant(to), Variant("甲"), Variant::null()}, RowState::Modified);
        return Variant(VariantList{Variant(d.toBinary()), Variant(QStringLiteral("customer")), Variant(QStringLiteral("custno"))});
    };
    struct Case
    {
        const char *what;
        const char *to;
        QString batch;
        bool applied;
    };
    // Both cases rename k1 to k2. The first fails and leaves k1 in place, which is what lets the
    // second rename the same row.
    const Case cases[] = {
        {"a failing statement", "k2", QStringLiteral("update customer set Remark='x' where custno='k2';\nupdate nosuchtable set x=1"), false},
        {"a sound batch", "k2", QStringLiteral("update customer set Remark='跟随' where custno='k2'"), true},
    };
    for (const Case &c : cases) {
        // Arguments: the list of entries, empty text, -1 and the batch that runs after the change
        // logs.
        const Reply r = a.call(QStringLiteral("ApplyDeltas"),
                               {Variant(VariantList{renameTo(c.to)}), Variant(QString()), Variant(-1), Variant(c.batch)});
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.result.toBool(), c.applied) << c.what;
        if (!c.applied) {
            // On failure args[1] holds the reason and args[2] is -1 when the fault lay in the
            // batch, not in a change log.
            EXPECT_FALSE(r.args[1].toString().isEmpty()) << c.what;
            EXPECT_EQ(r.args[2].toInt(), -1) << "no change log was at fault";
        }
        // After the failing batch k1 still exists, so the rename was undone with it; after the
        // sound one it is gone.
        EXPECT_EQ(countOf(a, QStringLiteral("select count(*) from customer where custno='k1'")), c.applied ? 0 : 1) << c.what;
    }
    // The remark written by the sound batch is on k2, so the batch ran after the rename within the
    // same save.
    EXPECT_EQ(a.getData(QStringLiteral("select Remark from customer where custno='k2'")).cell(0, 0).toString(), QStringLiteral("跟随"));
}

// The rows one save inserts come back as the database stored them, in the order of the change
// log, by either road: each with its own identity number and, where it sent no value, its
// column's default.
TEST(ServerApplyDeltas, NewRowsComeBackAsStoredEachWithItsOwnValues)
{
    WireClient c = loggedOn();
    c.runSqlEx(QStringLiteral("delete from carRepair where Remark like 'nr%'"));
    FieldDef charge;
    charge.name = QStringLiteral("Charge");
    charge.type = FieldType::Decimal;
    charge.precision = 12;
    charge.scale = 2;
    FieldDef recno; // the key: the database numbers the new rows
    recno.name = QStringLiteral("recno");
    recno.type = FieldType::Integer;
    recno.key = true;
    // The same three inserts are sent once through each method; SCOPED_TRACE tags any failure with
    // the method.
    for (const char *road : {"UpdateDataEx", "ApplyDeltas"}) {
        SCOPED_TRACE(road);
        // The tag is 'nr' plus the method's first letter ('nrU' or 'nrA'), so the two passes' rows
        // stay apart. The pattern tag followed by '_' matches the tag plus one more character.
        const QString tag = QStringLiteral("nr%1").arg(QLatin1Char(road[0]));
        DataPacket d;
        d.fields = {recno, textField(QStringLiteral("Remark"), 50), charge};
        // recno is null in every row so the database numbers them; only the second row sends a
        // Charge.
        d.appendRow({Variant::null(), Variant(tag + u'1'), Variant::null()}, RowState::Inserted);
        d.appendRow({Variant::null(), Variant(tag + u'2'), Variant(12.5)}, RowState::Inserted);
        d.appendRow({Variant::null(), Variant(tag + u'3'), Variant::null()}, RowState::Inserted);
        Reply r;
        QByteArray stored;
        if (QLatin1String(road) == QLatin1String("UpdateDataEx")) {
            r = c.call(QStringLiteral("UpdateDataEx"), {Variant(d.toBinary()), Variant(-1), Variant(QStringLiteral("carRepair")),
                                                        Variant(0), Variant(QString()), Variant(0), Variant(QStringLiteral("recno")),
                                                        Variant(false)});
            // UpdateDataEx returns the stored rows as packet bytes in its result once ErrCount is
            // 0.
            ASSERT_TRUE(r.ok);
            ASSERT_EQ(r.args.value(3).toInt(), 0) << r.args.value(4).toString().toStdString() << r.error.toStdString();
            stored = r.result.toBytes();
        } else {
            const Variant entry(VariantList{Variant(d.toBinary()), Variant(QStringLiteral("carRepair")), Variant(QStringLiteral("recno"))});
            // This call sends a fifth, null argument. The stored rows come back in args[4] as an
            // array, one packet per entry, so element 0 belongs to the only entry.
            r = c.call(QStringLiteral("ApplyDeltas"), {Variant(VariantList{entry}), Variant(QString()), Variant(-1),
                                                       Variant::null(), Variant::null()});
            ASSERT_TRUE(r.ok);
            ASSERT_TRUE(r.result.toBool()) << r.args.value(1).toString().toStdString();
            stored = r.args.value(4).toArray().value(0).toBytes();
        }
        const DataPacket rows = DataPacket::fromBinary(stored);
        // Columns are looked up by name, since the returned packet's field order is not assumed to
        // match the change log's.
        const int remark = rows.fieldIndex(QStringLiteral("Remark")), number = rows.fieldIndex(QStringLiteral("recno")),
                  amount = rows.fieldIndex(QStringLiteral("Charge"));
        ASSERT_EQ(rows.rowCount(), 3);
        ASSERT_TRUE(remark >= 0 && number >= 0 && amount >= 0);
        const DataPacket saved =
            c.getData(QStringLiteral("select Remark,recno,Charge from carRepair where Remark like '%1_' order by Remark").arg(tag));
        ASSERT_EQ(saved.rowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Row i must be the i-th insert with the database's own recno for it, and Charge must
            // be 0 where none was sent. Only row 1 carries 12.5.
            EXPECT_EQ(rows.cell(i, remark).toString(), tag + QString::number(i + 1)) << "in the change log's order";
            EXPECT_EQ(rows.cell(i, number).toInt(), saved.cell(i, 1).toInt()) << "its own identity number";
            EXPECT_DOUBLE_EQ(rows.cell(i, amount).toDouble(), i == 1 ? 12.5 : 0.0) << "the default where none was sent";
        }
        // The identity numbers rise in the change log's order.
        EXPECT_LT(saved.cell(0, 1).toInt(), saved.cell(1, 1).toInt());
        EXPECT_LT(saved.cell(1, 1).toInt(), saved.cell(2, 1).toInt());
    }
}

TEST(ServerUpdateDataEx, DeletingABillHeaderDeletesItsItems)
{
    WireClient c = loggedOn();
    // The header CK-T1 has two items. The item of CK-T2 has no header and must survive.
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into StockOut(BillNo,FDate,Deptid,inoutkind) values ('CK-T1','2024-05-02','002001',29)")), 1);
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into StockOutDtl(BillNo,ItemNo,Goodsid,Qty) values ('CK-T1',1,'000001',2)")), 1);
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into StockOutDtl(BillNo,ItemNo,Goodsid,Qty) values ('CK-T1',2,'000002',3)")), 1);
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into StockOutDtl(BillNo,ItemNo,Goodsid,Qty) values ('CK-T2',1,'000002',3)")), 1);
    DataPacket d;
    d.fields = {textField(QStringLiteral("BillNo"), 20, true), textField(QStringLiteral("Deptid"), 10)};
    d.appendRow({Variant("CK-T1"), Variant("002001")}, RowState::Deleted);
    // isDelete is true for this save of a single Deleted header row.
    const SaveResult s = updateDataEx(c, d, QStringLiteral("StockOut"), QStringLiteral("BillNo"), true);
    ASSERT_TRUE(s.callOk);
    EXPECT_EQ(s.errCount, 0) << s.errMsg.toStdString();
    EXPECT_EQ(s.result, 1);
    // Both CK-T1 items are gone while the CK-T2 item remains, so only items with the deleted
    // header's BillNo were removed.
    EXPECT_EQ(countOf(c, QStringLiteral("select count(*) from StockOutDtl where BillNo='CK-T1'")), 0);
    EXPECT_EQ(countOf(c, QStringLiteral("select count(*) from StockOutDtl where BillNo='CK-T2'")), 1);
}

TEST(ServerPeers, AGarbageOrOversizedFrameClosesThatConnectionOnly)
{
    WireClient good = loggedOn();

    WireClient garbage(server().host(), server().port());
    ASSERT_TRUE(garbage.connected());
    // 64 random bytes, with the first forced to 'Z', form a frame body the server cannot treat as
    // a call or a reply.
    QByteArray junk(64, '\0');
    for (char &ch : junk)
        ch = char(QRandomGenerator::global()->bounded(256));
    junk[0] = 'Z'; // neither a call nor a reply
    ASSERT_TRUE(garbage.sendRaw(plat::wire::frame(junk)));
    Reply r;
    // The server answers with a failed reply before closing, so the peer learns why it was cut
    // off.
    ASSERT_TRUE(garbage.readReply(r));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(garbage.waitClosed());

    WireClient huge(server().host(), server().port());
    ASSERT_TRUE(huge.connected());
    // Sent raw, not through frame(): the four leading bytes announce a frame far beyond any limit
    // and only 16 bytes follow, yet the connection is closed without waiting for the rest.
    ASSERT_TRUE(huge.sendRaw(QByteArray::fromHex("7fffffff") + QByteArray(16, 'x')));
    EXPECT_TRUE(huge.waitClosed());

    // The logged-on neighbour goes on working.
    EXPECT_EQ(countOf(good, QStringLiteral("select count(*) from customer where custno='9999'")), 1);
}

TEST(ServerPeers, AConnectionKilledDuringACallLeavesTheServerServing)
{
    // The port is kept outside the block because the victim is gone by the time the server is
    // asked about it; the server identifies the connection by the client's local port.
    quint16 victimPort = 0;
    {
        WireClient victim = loggedOn();
        victimPort = victim.localPort();
        // A long batch in a transaction, and the client vanishes before the answer.
        QString batch = QStringLiteral("delete from Tbgjinfo where tbname like 'kill%' ");
        // One delete and 400 inserts make a batch long enough that the client is gone before it
        // ends.
        for (int i = 0; i < 400; ++i)
            batch += QStringLiteral(" insert into Tbgjinfo(tbname,price,Qty) values ('kill%1',1,1)").arg(i);
        // The call is built and sent by hand so no reply is awaited before the abort.
        plat::wire::Call call;
        call.id = 77;
        call.method = QStringLiteral("RunSQLInTran");
        call.args = {Variant(batch), Variant(0)};
        ASSERT_TRUE(victim.sendRaw(plat::wire::frame(plat::wire::encodeCall(call))));
        victim.abort();
    }
    // The server finishes the call, notices the peer is gone and ends that connection.
    ASSERT_TRUE(server().waitForPeerClosed(victimPort));
    // A fresh connection serving normally shows the server outlived the killed one.
    WireClient c = loggedOn();
    const int n = countOf(c, QStringLiteral("select count(*) from Tbgjinfo where tbname like 'kill%'"));
    // The batch ran as one transaction: all of it or none of it.
    EXPECT_TRUE(n == 0 || n == 400) << n;
    // The update's row count must equal n, which confirms the rows counted are real and writable.
    EXPECT_EQ(c.runSqlEx(QStringLiteral("update Tbgjinfo set Qty=2 where tbname like 'kill%'")), n);
}

TEST(ServerPeers, TwentyClientsReadingAndWritingAtOnceLoseNothing)
{
    // 20 clients each inserting 15 rows, so 300 rows of '并发' are expected at the end.
    constexpr int Clients = 20;
    constexpr int Rows = 15;
    // Threads do not assert; each problem increments this shared atomic counter, which is checked
    // once after every thread has joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Clients; ++t) {
        threads.emplace_back([t, &failures] {
            WireClient c(server().host(), server().port());
            if (!c.connected() || !c.logonDemo()) {
                ++failures;
                return;
            }
            for (int i = 0; i < Rows; ++i) {
                // Keys look like 'c03x12' for t = 3 and i = 12. The zero-padded thread number
                // keeps each thread's prefix distinct, and the key fits custno's 10 characters.
                const QString key = QStringLiteral("c%1x%2").arg(t, 2, 10, QLatin1Char('0')).arg(i);
                DataPacket d = customerDelta();
                d.appendRow({Variant(key), Variant(QStringLiteral("并发")), Variant(QString::number(i))}, RowState::Inserted);
                const SaveResult s = updateDataEx(c, d, QStringLiteral("customer"), QStringLiteral("custno"));
                if (!s.callOk || s.errCount != 0 || s.result != 1)
                    ++failures;
                // After its i-th insert a thread must see exactly i + 1 rows under its own prefix,
                // whatever the other threads are doing.
                const Reply r = c.call(QStringLiteral("GetData"),
                                       {Variant(QStringLiteral("select count(*) from customer where custno like 'c%1x%'").arg(t, 2, 10, QLatin1Char('0')))});
                if (!r.ok)
                    ++failures;
                else if (packetOf(r).cell(0, 0).toInt() != i + 1)
                    ++failures;
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    WireClient c = loggedOn();
    // The total counts by name, so it also catches inserts lost between threads.
    EXPECT_EQ(countOf(c, QStringLiteral("select count(*) from customer where custName=N'并发'")), Clients * Rows);
}

TEST(ServerAccountSets, CreateChooseAndDropAccountSetsInTheDataFolder)
{
    WireClient admin = loggedOn();
    // Account-set management calls are made only after this unlock.
    ASSERT_TRUE(admin.unlockAccountSets());
    Reply r = admin.call(QStringLiteral("AccountCreate"), {Variant(QStringLiteral("Empty_A")), Variant(false)});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A second create of the same name is refused even with the other flag.
    r = admin.call(QStringLiteral("AccountCreate"), {Variant(QStringLiteral("Empty_A")), Variant(true)});
    EXPECT_FALSE(r.ok); // exists already
    // Names carrying a path part, a root path or a space are refused by both creating and opening.
    for (const char *bad : {"../Empty_A", "/tmp/x", "a b"}) {
        EXPECT_FALSE(admin.call(QStringLiteral("AccountCreate"), {Variant(QString::fromLatin1(bad)), Variant(false)}).ok) << bad;
        EXPECT_FALSE(admin.call(QStringLiteral("OpenAccount"), {Variant(QString::fromLatin1(bad))}).ok) << bad;
    }
    r = admin.call(QStringLiteral("AccountList"));
    ASSERT_TRUE(r.ok);
    QStringList names;
    // AccountList's result is an array of set names.
    for (const Variant &v : r.result.toArray())
        names << v.toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Empty_A")));
    EXPECT_TRUE(names.contains(QStringLiteral("TazuDemo")));

    // Choosing a set starts the logon again; the set has the system rows, not the demo data.
    WireClient other(server().host(), server().port());
    // OpenAccount is accepted before logon, and choosing a set leaves the connection logged off,
    // as the refused GetData shows.
    ASSERT_TRUE(other.call(QStringLiteral("OpenAccount"), {Variant(QStringLiteral("Empty_A"))}).ok);
    EXPECT_FALSE(other.call(QStringLiteral("GetData"), {Variant(QStringLiteral("select 1"))}).ok);
    ASSERT_TRUE(other.logonDemo());
    ASSERT_TRUE(other.unlockAccountSets());
    // The new set holds one customer row and more than 50 ModuleList rows.
    EXPECT_EQ(countOf(other, QStringLiteral("select count(*) from customer")), 1);
    EXPECT_EQ(countOf(other, QStringLiteral("select count(*) from ModuleList")) > 50, true);
    // Not droppable while in use by this connection, nor the default set.
    EXPECT_FALSE(other.call(QStringLiteral("AccountDrop"), {Variant(QStringLiteral("Empty_A"))}).ok);
    EXPECT_FALSE(admin.call(QStringLiteral("AccountDrop"), {Variant(QStringLiteral("TazuDemo"))}).ok);
    // The drop is tried only once the server has seen this connection close, since until then the
    // set counts as in use.
    const quint16 otherPort = other.localPort();
    other.abort();
    ASSERT_TRUE(server().waitForPeerClosed(otherPort));
    r = admin.call(QStringLiteral("AccountDrop"), {Variant(QStringLiteral("Empty_A"))});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    r = admin.call(QStringLiteral("AccountExists"), {Variant(QStringLiteral("Empty_A"))});
    ASSERT_TRUE(r.ok);
    // AccountExists confirms the dropped set is gone.
    EXPECT_FALSE(r.result.toBool());
}
