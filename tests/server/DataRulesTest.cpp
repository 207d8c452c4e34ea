// No lost or wrong data, over a real loopback socket: every change of a change log touches
// exactly one row, values a column cannot hold are refused with the column named, any
// text is saved as it is, a failed call inside a transaction leaves the next one working,
// and an account set in use cannot be dropped (names ignore letter case).
#include "WireClient.h"

#include "TestServer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zentortest;
using plat::DataPacket;
using plat::FieldDef;
using plat::FieldType;
using plat::RowState;
using plat::Variant;
using plat::wire::Reply;

namespace {

zentor::TestServer &server()
{
    return zentor::TestServer::instance();
}

// Logs on as the demo user; a failed logon is only recorded as a test failure, so the client is
// still returned and later calls fail on their own.
WireClient loggedOn()
{
    WireClient c(server().host(), server().port());
    EXPECT_TRUE(c.logonDemo());
    return c;
}

// Only Decimal fields get precision 12 and scale 2, the same as the numeric(12,2) column of #Typed
// below; every other type leaves both unset. The key flag is set only when asked.
FieldDef field(const QString &name, FieldType type, bool key = false)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.key = key;
    if (type == FieldType::Decimal) {
        f.precision = 12;
        f.scale = 2;
    }
    return f;
}

// A result of -1 means no answer was read: either the reply failed or it had fewer than six
// arguments.
struct Saved
{
    int result = -1;
    QString message;
};

// Sends the change log as binary through UpdateDataEx, with the table and the key column list
// (several keys joined by ';'). Of the reply it reads the sixth argument as the outcome (1 saved,
// 0 refused) and the fifth as the message.
Saved save(WireClient &c, const DataPacket &delta, const QString &table, const QString &keys)
{
    const Reply r = c.call(QStringLiteral("UpdateDataEx"), {Variant(delta.toBinary()), Variant(-1), Variant(table), Variant(0),
                                                            Variant(QString()), Variant(0), Variant(keys), Variant(false)});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    Saved s;
    if (r.ok && r.args.size() >= 6) {
        s.result = r.args[5].toInt();
        s.message = r.args[4].toString();
    }
    return s;
}

// -1 stands for no row at all, so it cannot be confused with a count of 0.
int count(WireClient &c, const QString &sql)
{
    const DataPacket p = c.getData(sql);
    return p.rowCount() ? p.cell(0, 0).toInt() : -1;
}

} // namespace

// dup1, dup2 and dup3 share TypeName '同名', so a change keyed on TypeName matches three rows. dup9
// is unique, so its own change would succeed if it stood alone.
TEST(ServerDataRules, EveryChangeTouchesExactlyOneRowOrTheWholeLogFails)
{
    WireClient c = loggedOn();
    c.runSqlEx(QStringLiteral("delete from iandeType where ItemNo like 'dup%'"));
    // Each insert must report exactly one row. Otherwise the count of 4 checked below would mean
    // nothing.
    for (const char *no : {"dup1", "dup2", "dup3"})
        ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values ('%1','同名',0)").arg(QLatin1String(no))), 1);
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values ('dup9','独一',0)")), 1);

    DataPacket d;
    d.fields = {field(QStringLiteral("ItemNo"), FieldType::Text), field(QStringLiteral("TypeName"), FieldType::Text)};
    // The first change is fine; the second names a key that matches three rows.
    d.appendRow({Variant("dup9"), Variant("独一")}, RowState::Deleted);
    d.appendRow({Variant("dup1"), Variant("同名")}, RowState::Deleted);
    // The same log is tried twice: once as two deletes, then as a rename of the ambiguous row.
    for (const char *kind : {"delete", "update"}) {
        DataPacket log = d;
        if (QLatin1String(kind) == QLatin1String("update")) {
            log = DataPacket();
            log.fields = d.fields;
            // An update is sent as a pair: the Original row finds the record and the Modified row
            // that follows carries the new values.
            log.appendRow({Variant("dup1"), Variant("同名")}, RowState::Original);
            log.appendRow({Variant("dup1"), Variant("改名")}, RowState::Modified);
        }
        const Saved s = save(c, log, QStringLiteral("iandeType"), QStringLiteral("TypeName"));
        EXPECT_EQ(s.result, 0) << kind;
        EXPECT_TRUE(s.message.contains(QStringLiteral("3条记录"))) << kind << ": " << s.message.toStdString();
        // 4 is dup1–dup3 plus dup9, all unchanged. So the valid delete of dup9 was rolled back
        // together with the failing second change.
        EXPECT_EQ(count(c, QStringLiteral("select count(*) from iandeType where ItemNo like 'dup%' and TypeName in ('同名','独一')")), 4) << kind;
    }
}

// Three lines share BillNo 'RKTWOKEY' and differ only in ItemNo, with Qty equal to ItemNo. Keying
// on BillNo alone would touch all three lines.
TEST(ServerDataRules, ALineOfATwoKeyBillIsSavedAndDeletedAlone)
{
    WireClient c = loggedOn();
    c.runSqlEx(QStringLiteral("delete from StockInDtl where BillNo='RKTWOKEY'"));
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty) values ('RKTWOKEY',%1,'000001',%1)").arg(i)), 1);
    DataPacket d;
    d.fields = {field(QStringLiteral("BillNo"), FieldType::Text, true), field(QStringLiteral("ItemNo"), FieldType::Integer, true),
                field(QStringLiteral("Qty"), FieldType::Decimal)};
    d.appendRow({Variant("RKTWOKEY"), Variant(2), Variant(2.0)}, RowState::Original);
    d.appendRow({Variant("RKTWOKEY"), Variant(2), Variant(7.5)}, RowState::Modified);
    d.appendRow({Variant("RKTWOKEY"), Variant(3), Variant(3.0)}, RowState::Deleted);
    const Saved s = save(c, d, QStringLiteral("StockInDtl"), QStringLiteral("BillNo;ItemNo"));
    ASSERT_EQ(s.result, 1) << s.message.toStdString();
    const DataPacket rows = c.getData(QStringLiteral("select ItemNo, Qty from StockInDtl where BillNo='RKTWOKEY' order by ItemNo"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.cell(0, 0).toInt(), 1);
    EXPECT_DOUBLE_EQ(rows.cell(0, 1).toDouble(), 1.0);
    EXPECT_EQ(rows.cell(1, 0).toInt(), 2);
    EXPECT_DOUBLE_EQ(rows.cell(1, 1).toDouble(), 7.5);
}

TEST(ServerDataRules, ValuesAColumnCannotHoldAreRefusedNamingTheColumn)
{
    WireClient c = loggedOn();
    // #Typed is a temporary table, so it lives only on this connection. Its creation is not
    // checked, because a leftover table is just as good.
    c.runSqlEx(QStringLiteral("create table #Typed(id int not null primary key, small smallint, amount numeric(12,2), day datetime)"));
    ASSERT_EQ(c.runSqlEx(QStringLiteral("insert into #Typed(id,small,amount,day) values (1, 7, 1.25, '2024-03-05')")), 1);
    struct Case
    {
        const char *column;
        QString sql;
    };
    // Each statement puts one value its column cannot hold: text or 2^63-1 into a smallint, 1e308
    // into numeric(12,2), 'abc' into the amount, and 1e300 as a datetime. The error must name that
    // column.
    const Case statements[] = {
        {"small", QStringLiteral("insert into #Typed(id,small) values (2,'abc')")},
        {"small", QStringLiteral("insert into #Typed(id,small) values (2,9223372036854775807)")},
        {"amount", QStringLiteral("update #Typed set amount=1e308 where id=1")},
        {"amount", QStringLiteral("insert into #Typed(id,amount) values (2,'abc')")},
        {"day", QStringLiteral("insert into #Typed(id,day) values (2,1e300)")},
    };
    for (const Case &k : statements) {
        const Reply r = c.call(QStringLiteral("RunSqlEx"), {Variant(k.sql), Variant(0)});
        EXPECT_FALSE(r.ok) << k.sql.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(k.column))) << k.sql.toStdString() << ": " << r.error.toStdString();
    }
    // The same through a change log: the whole log fails and names the column.
    DataPacket d;
    d.fields = {field(QStringLiteral("id"), FieldType::Integer, true), field(QStringLiteral("small"), FieldType::Integer),
                field(QStringLiteral("amount"), FieldType::Decimal), field(QStringLiteral("day"), FieldType::DateTime)};
    // Each row is bad in exactly one column. NaN and 1e300 as a date are two distinct ways to
    // fail.
    const struct
    {
        const char *column;
        Variant small, amount, day;
    } rows[] = {
        {"small", Variant(std::numeric_limits<qint64>::max()), Variant::null(), Variant::null()},
        {"amount", Variant::null(), Variant(1e308), Variant::null()},
        {"day", Variant::null(), Variant::null(), Variant::fromDateTime(std::numeric_limits<double>::quiet_NaN())},
        {"day", Variant::null(), Variant::null(), Variant::fromDateTime(1e300)},
    };
    for (const auto &row : rows) {
        DataPacket log = d;
        // A valid row (id 3) goes first, so the refusal must also undo a row that on its own would
        // have been written.
        log.appendRow({Variant(3), Variant(1), Variant(2.5), Variant::null()}, RowState::Inserted);
        log.appendRow({Variant(4), row.small, row.amount, row.day}, RowState::Inserted);
        const Saved s = save(c, log, QStringLiteral("#Typed"), QStringLiteral("id"));
        EXPECT_EQ(s.result, 0) << row.column;
        EXPECT_TRUE(s.message.contains(QLatin1String(row.column))) << row.column << ": " << s.message.toStdString();
    }
    // Nothing of it was written, and the table still reads.
    const DataPacket all = c.getData(QStringLiteral("select id, small, amount, day from #Typed"));
    // Only the row with id 1 from the direct insert remains. No id 2, 3 or 4 was written by any
    // statement or log, and its small value of 7 was not altered.
    ASSERT_EQ(all.rowCount(), 1);
    EXPECT_EQ(all.cell(0, 1).toInt(), 7);
}

TEST(ServerDataRules, AnyTextIsSavedAsItIs)
{
    WireClient c = loggedOn();
    c.runSqlEx(QStringLiteral("delete from customer where custno='nul1'"));
    // The text holds an embedded NUL, a quote followed by SQL and a comment marker, and a CJK
    // character. The check below expects it back equal, character for character.
    const QString text = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b'; drop table customer --\u4e2d");
    DataPacket d;
    d.fields = {field(QStringLiteral("custno"), FieldType::Text, true), field(QStringLiteral("custName"), FieldType::Text)};
    d.appendRow({Variant("nul1"), Variant(text)}, RowState::Inserted);
    const Saved s = save(c, d, QStringLiteral("customer"), QStringLiteral("custno"));
    ASSERT_EQ(s.result, 1) << s.message.toStdString();
    const DataPacket back = c.getData(QStringLiteral("select custName from customer where custno='nul1'"));
    ASSERT_EQ(back.rowCount(), 1);
    EXPECT_EQ(back.cell(0, 0).toString(), text);
}

TEST(ServerDataRules, AFailedCallInsideATransactionLeavesTheNextOneWorking)
{
    WireClient c = loggedOn();
    c.runSqlEx(QStringLiteral("delete from iandeType where ItemNo like 'tx%'"));
    // In bad, the first insert succeeds and the second fails on a missing table. If tx1 survived,
    // the transaction would have committed only part of the work.
    const QString bad = QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values ('tx1','a',0)  insert into nosuchtable values (1)");
    const QString good = QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values ('tx2','b',0)");
    struct Step
    {
        const char *method;
        plat::VariantList args;
    };
    const Step failing[] = {
        {"RunSQLInTran", {Variant(bad), Variant(0)}},
        {"ExecMySQL", {Variant(bad), Variant(QString()), Variant(true)}},
    };
    for (const Step &f : failing) {
        const Reply r = c.call(QString::fromLatin1(f.method), f.args);
        // A failure may come either as an error reply or as an ok reply with a false result.
        EXPECT_TRUE(!r.ok || !r.result.toBool()) << f.method;
        // The next transactional call opens its own transaction and commits.
        const Reply next = c.call(QStringLiteral("RunSQLInTran"), {Variant(good), Variant(0)});
        ASSERT_TRUE(next.ok) << f.method << ": " << next.error.toStdString();
        // A tx1 count of 0 shows that the first statement of the failed call was rolled back, not
        // committed by the next call.
        EXPECT_EQ(count(c, QStringLiteral("select count(*) from iandeType where ItemNo='tx1'")), 0) << f.method;
        // Deleting exactly one tx2 row proves the follow-up call committed. It also clears that
        // row for the second pass of the loop.
        EXPECT_EQ(c.runSqlEx(QStringLiteral("delete from iandeType where ItemNo='tx2'")), 1) << f.method;
    }
}

TEST(ServerDataRules, AnAccountSetInUseIsNotDroppedAndNamesIgnoreCase)
{
    WireClient admin = loggedOn();
    // Account-set calls are made only after this unlock succeeds.
    ASSERT_TRUE(admin.unlockAccountSets());
    // Its result is ignored: this only removes a set left over from an earlier run.
    admin.call(QStringLiteral("AccountDrop"), {Variant(QStringLiteral("DropMe"))});
    Reply r = admin.call(QStringLiteral("AccountCreate"), {Variant(QStringLiteral("dropme")), Variant(false)});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Another spelling is the same set.
    EXPECT_TRUE(admin.call(QStringLiteral("AccountExists"), {Variant(QStringLiteral("DROPME"))}).result.toBool());
    // Creating 'DropMe' fails because 'dropme' already exists under another case.
    EXPECT_FALSE(admin.call(QStringLiteral("AccountCreate"), {Variant(QStringLiteral("DropMe")), Variant(false)}).ok);

    {
        // A connection working on the set keeps it.
        WireClient user(server().host(), server().port());
        // The set is opened before logon, so this connection works inside 'DROPME'.
        ASSERT_TRUE(user.call(QStringLiteral("OpenAccount"), {Variant(QStringLiteral("DROPME"))}).ok);
        ASSERT_TRUE(user.logonDemo());
        r = admin.call(QStringLiteral("AccountDrop"), {Variant(QStringLiteral("dropMe"))});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("正在被其他连接使用"))) << r.error.toStdString();
        // The refused drop leaves the user's connection working. One row back means the read
        // succeeded.
        EXPECT_EQ(user.getData(QStringLiteral("select count(*) from Operator")).rowCount(), 1);
        // The port is taken before aborting. The test then waits until the server has seen this
        // peer close, because otherwise the drop below could still find the set in use.
        const quint16 port = user.localPort();
        user.abort();
        ASSERT_TRUE(server().waitForPeerClosed(port));
    }
    r = admin.call(QStringLiteral("AccountDrop"), {Variant(QStringLiteral("DROPME"))});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(admin.call(QStringLiteral("AccountExists"), {Variant(QStringLiteral("dropme"))}).result.toBool());
}
