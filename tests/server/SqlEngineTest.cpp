// The T-SQL engine against a real SQLite database: each case proves one place
// where SQLite alone would silently give another answer than the original
// database (meaning, not just syntax), plus batches, transactions, procedures,
// DDL and the catalogue.
#include "sql/SqlEngine.h"
#include "sql/SqlFunctions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <thread>

#include <sqlite3.h>

using namespace zentor;

namespace {

// The T-SQL schema every fixture test starts from, given as one batch with no separators between
// the create statements. It covers numeric and money scales, bit, datetime, identity and a
// getdate() default, and the cases below depend on these. Cust.custno, Operator.userid and
// Bill.billno are the primary keys the duplicate-key cases collide on.
const char *kSchema = R"(
create table Cust (
  custno varchar(10) not null primary key,
  custname varchar(40),
  conAmt numeric(12,2) default 0,
  payAmt money default 0,
  Fdate datetime,
  bStop bit default 0,
  cnt int default 0
)
create table Operator (userid varchar(10) not null primary key, passwd varchar(100), opername varchar(20))
create table Bill (recno int identity(1,1) not null, billno varchar(20) not null primary key, custno varchar(10),
  A01 numeric(12,2), Fdate datetime default getdate())
create table wage (WageYm varchar(6), bDone bit default 0, empid varchar(10))
)";

// Each test gets a fresh in-memory SQLite connection wrapped by a SqlEngine, with the schema
// applied and the same seed rows inserted, so no test sees another's writes.
class SqlEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ":memory:" gives every test its own private database, which is discarded when the handle
        // closes in TearDown.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        engine = std::make_unique<SqlEngine>(db);
        engine->applySchema(QString::fromUtf8(kSchema));
        // Seed data that later expectations are traced from. Cust 001 has conAmt 10 and 002 has
        // 20, while 003 takes the default 0. Bills B1 (10) and B2 (5.5) belong to 001, so their
        // sum is 15.5, and B3 (7) belongs to 002. As the third identity row, B3 gets recno 3.
        run("insert Cust(custno,custname,conAmt) values('001','abc',10) "
            "insert Cust(custno,custname,conAmt) values('002',N'中文客户',20) "
            "insert Cust(custno,custname) values('003','third') "
            "insert Bill(billno,custno,A01) values('B1','001',10) "
            "insert Bill(billno,custno,A01) values('B2','001',5.5) "
            "insert Bill(billno,custno,A01) values('B3','002',7)");
    }
    void TearDown() override
    {
        // The engine is destroyed while the connection it was given is still open; closing the
        // handle first would leave the engine holding a closed connection.
        engine.reset();
        sqlite3_close(db);
    }
    // Runs a whole batch through the engine's T-SQL translation and returns its final ResultSet;
    // SqlError propagates to the test.
    ResultSet run(const char *tsql) { return engine->execute(QString::fromUtf8(tsql)); }
    // Returns the first cell of the batch's last result, or a null Variant when there are no rows.
    // A batch that yields no result set at all is recorded as a failure, and the SQL text is
    // attached to the message.
    plat::Variant one(const char *tsql)
    {
        const ResultSet r = run(tsql);
        EXPECT_TRUE(r.hasResult) << tsql;
        if (r.rows.isEmpty() || r.rows[0].isEmpty())
            return plat::Variant();
        return r.rows[0][0];
    }
    // The stored text of a value, read past the engine.
    QString raw(const char *sql)
    {
        // Uses the SQLite API directly, so the text comes back exactly as stored, without the
        // engine turning it into dates, decimals or booleans. Only the first row's first column is
        // read, and an empty QString is returned when there is no row.
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
        QString v;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return v;
    }

    sqlite3 *db = nullptr;
    std::unique_ptr<SqlEngine> engine;
};

} // namespace

TEST_F(SqlEngineTest, UpdateFromTouchesOnlyTheMatchedRow)
{
    // An UPDATE ... FROM with an alias. Only the row matched by the FROM's WHERE may change: 001
    // gets 10 + 5.5 = 15.5 from its two bills. The other rows must keep their values rather than
    // receive a null from the correlated subquery.
    const ResultSet r = run("update Cust set conAmt=(select sum(isnull(A01,0)) from Bill where custno=c.custno)  "
                            "from Cust c where c.custno='001'");
    EXPECT_EQ(r.rowsChanged, 1);
    EXPECT_DOUBLE_EQ(one("select conAmt from Cust where custno='001'").toDouble(), 15.5);
    EXPECT_DOUBLE_EQ(one("select conAmt from Cust where custno='002'").toDouble(), 20);  // untouched
    EXPECT_TRUE(one("select conAmt from Cust where custno='003'").toDouble() == 0);      // not set to null
}

TEST_F(SqlEngineTest, PlusOnTextConcatenates)
{
    // In T-SQL, + between texts concatenates. SQLite's + would instead turn both sides into
    // numbers and add them.
    EXPECT_EQ(one("select 'a'+'.'+'b'").toString(), QStringLiteral("a.b"));
    EXPECT_EQ(one("select custno+'-'+custname from Cust where custno='002'").toString(), QStringLiteral("002-中文客户"));
    // DATEPART returns numbers, so each one is converted to varchar before it is joined with text;
    // the result is '(abc)' + '3' + '.' + '5'.
    EXPECT_EQ(one("select '('+custname+')'+convert(varchar,DATEPART(month,'2024-3-5'))+'.'+convert(varchar,DATEPART(day,'2024-3-5')) "
                  "from Cust where custno='001'").toString(),
              QStringLiteral("(abc)3.5"));
    EXPECT_EQ(one("select custno+'|'+custname+'['+convert(varchar,isnull(cnt,0))+']' from Cust where custno='003'").toString(),
              QStringLiteral("003|third[0]"));
    EXPECT_EQ(one("select cnt+1 from Cust where custno='001'").toInt(), 1); // numbers still add
}

TEST_F(SqlEngineTest, DecimalColumnsDivideAndRoundAsDecimals)
{
    // A decimal column divided by an integer keeps the fraction: 10 / 3 is about 3.3333, where
    // SQLite's integer division could truncate it to 3.
    EXPECT_NEAR(one("select A01/3 from Bill where billno='B1'").toDouble(), 10.0 / 3, 1e-9);
    // Values are written with more places than the column's scale and rounded half away from zero.
    // 1.005 and -1.005 at scale 2 become 1.01 and -1.01, and the text '0.285' becomes 0.29. The
    // money column keeps four places, so 2.00005 becomes 2.0001.
    run("update Cust set conAmt=1.005, payAmt=2.00005 where custno='001' update Cust set conAmt=-1.005 where custno='002' "
        "update Cust set conAmt='0.285' where custno='003'");
    EXPECT_DOUBLE_EQ(one("select conAmt from Cust where custno='001'").toDouble(), 1.01);
    EXPECT_DOUBLE_EQ(one("select payAmt from Cust where custno='001'").toDouble(), 2.0001);
    EXPECT_DOUBLE_EQ(one("select conAmt from Cust where custno='002'").toDouble(), -1.01);
    EXPECT_DOUBLE_EQ(one("select conAmt from Cust where custno='003'").toDouble(), 0.29);
    // Text that is not a number is refused instead of being stored as text, and the failed
    // statement leaves the earlier value 1.01 in place.
    EXPECT_THROW(run("update Cust set conAmt='abc' where custno='001'"), SqlError);
    EXPECT_DOUBLE_EQ(one("select conAmt from Cust where custno='001'").toDouble(), 1.01);
}

TEST_F(SqlEngineTest, TextComparesIgnoringCaseAndTrailingBlanksExceptPasswords)
{
    // 'ABC ' matches the stored 'abc' because text compares without regard to case or trailing
    // blanks; SQLite's default BINARY comparison would find no row.
    EXPECT_EQ(one("select count(*) from Cust where custname='ABC '").toInt(), 1);
    EXPECT_EQ(one("select count(*) from Cust where custno='001  '").toInt(), 1);
    // The same comparison applies to keys: 'ABC' and 'abc ' count as one value, so the second
    // insert breaks the primary key and the batch throws.
    EXPECT_THROW(run("insert Cust(custno) values('ABC') insert Cust(custno) values('abc ')"), SqlError); // one key
    run("insert Operator(userid,passwd) values('Admin','7A3F')");
    // userid matches 'admin' without regard to case, but passwd compares exactly, so '7A3F'
    // matches and '7a3f' does not.
    EXPECT_EQ(one("select count(*) from Operator where userid='admin' and passwd='7A3F'").toInt(), 1);
    EXPECT_EQ(one("select count(*) from Operator where userid='admin' and passwd='7a3f'").toInt(), 0);
}

TEST_F(SqlEngineTest, DateTimesCompareAsInstantsWhateverTheLiteral)
{
    // Three different literal forms are all stored in one canonical text form, as the raw reads
    // show, so they sort and compare as instants.
    run("update Cust set Fdate='2024-3-5' where custno='001' update Cust set Fdate='2024/3/01 8:05' where custno='002' "
        "update Cust set Fdate='2024-02-29 23:59:59' where custno='003'");
    EXPECT_EQ(raw("select Fdate from Cust where custno='001'"), QStringLiteral("2024-03-05 00:00:00.000"));
    EXPECT_EQ(raw("select Fdate from Cust where custno='002'"), QStringLiteral("2024-03-01 08:05:00.000"));
    // 001 is at 03-05 00:00 and 002 at 03-01 08:05, so both are at or after 2024-03-01 00:00,
    // while 003 at 02-29 23:59:59 is not: 2 rows.
    EXPECT_EQ(one("select count(*) from Cust where Fdate>='2024/3/01'").toInt(), 2);
    EXPECT_EQ(one("select count(*) from Cust where Fdate='2024-03-05'").toInt(), 1);
    // BETWEEN runs from 02-29 00:00 up to 03-01 00:00 inclusive. Only 003 (02-29 23:59:59) lies in
    // that range, since 002 at 08:05 is past the upper bound.
    EXPECT_EQ(one("select count(*) from Cust where Fdate between '2024-2-29' and '20240301'").toInt(), 1);
    EXPECT_EQ(one("select custno from Cust where Fdate is not null order by Fdate desc").toString(), QStringLiteral("001"));
    const plat::Variant d = one("select Fdate from Cust where custno='002'");
    EXPECT_EQ(d.type(), plat::Variant::Type::DateTime);
    EXPECT_EQ(d.toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 5)));
    EXPECT_THROW(run("update Cust set Fdate='not a date' where custno='001'"), SqlError);
    // 2024-03-05 is 45354 days after 1900-01-01. dayCount in the DayCount test counts from
    // 1899-12-30, which gives 45356 for the same date.
    EXPECT_EQ(one("select convert(int, Fdate) from Cust where custno='001'").toInt(), 45354); // days since 1900-01-01
}

TEST_F(SqlEngineTest, BitColumnsComeBackAsBooleans)
{
    // A bit column accepts the text 'True' as well as 1. Row 003 keeps the default 0 and so reads
    // back false.
    run("update Cust set bStop=1 where custno='001' update Cust set bStop='True' where custno='002'");
    const ResultSet r = run("select bStop from Cust order by custno");
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.columns[0].type, ColumnType::Boolean);
    EXPECT_EQ(r.rows[0][0], plat::Variant(true));
    EXPECT_EQ(r.rows[1][0], plat::Variant(true));
    EXPECT_EQ(r.rows[2][0], plat::Variant(false));
}

TEST_F(SqlEngineTest, IfGuardsOnlyTheNextStatement)
{
    // The condition is false, so only the delete right after the IF is skipped, and the insert
    // still runs; 001 and 009 both exist afterwards, giving 2.
    run("if exists(select * from Cust where custno='zzz') delete from Cust where custno='001' insert Cust(custno) values('009')");
    EXPECT_EQ(one("select count(*) from Cust where custno in ('001','009')").toInt(), 2);
    // Now the condition is true: 009 is deleted, and the following insert of 010 runs as well.
    run("if exists(select * from Cust where custno='009') delete from Cust where custno='009' insert Cust(custno) values('010')");
    EXPECT_EQ(one("select count(*) from Cust where custno='009'").toInt(), 0);
    EXPECT_EQ(one("select count(*) from Cust where custno='010'").toInt(), 1);
    // temporary tables: dropping what is there and skipping what is not
    run("create table #tt (a int) insert #tt(a) values(1)");
    // object_id with the tempdb.. prefix finds a temporary table. The second IF keeps the drop of
    // the table that was never created from running.
    run("if object_id('tempdb..#tt') is not null drop table #tt  if object_id('tempdb..#tt2') is not null drop table #tt2 ");
    EXPECT_TRUE(one("select object_id('tempdb..#tt')").isNull());
    EXPECT_THROW(run("select * from #tt"), SqlError);
}

TEST_F(SqlEngineTest, StatementsRunTogetherWithoutBlanks)
{
    // The literal's closing quote runs straight into the next keyword; the batch still splits into
    // two statements, and their counts add to 2 (1 deleted plus 1 inserted).
    const ResultSet r = run("delete from Cust where custno='003'insert Cust(custno,custname) values('011','x')");
    EXPECT_EQ(r.rowsChanged, 2);
    EXPECT_EQ(one("select count(*) from Cust where custno='003'").toInt(), 0);
    EXPECT_EQ(one("select custname from Cust where custno='011'").toString(), QStringLiteral("x"));
}

TEST_F(SqlEngineTest, TopWithOrderByDescending)
{
    // Inserts WageYm 202301 through 202315, zero-padded by arg(m, 2, 10, '0'), each with bDone 0,
    // so every value is distinct.
    for (int m = 1; m <= 15; ++m)
        engine->execute(QStringLiteral("insert wage(WageYm,bDone) values('2023%1',0)").arg(m, 2, 10, QLatin1Char('0')));
    // TOP 12 is applied after the descending order. Going down from 202315 it keeps 12 rows,
    // ending at 202304 (15 - 12 + 1 = 4).
    const ResultSet r = run("select top 12 * from (select distinct(WageYm),bDone from wage ) a order by wageym Desc ");
    ASSERT_EQ(r.rows.size(), 12);
    EXPECT_EQ(r.rows.first()[0].toString(), QStringLiteral("202315"));
    EXPECT_EQ(r.rows.last()[0].toString(), QStringLiteral("202304"));
    // The column keeps the name as written in the derived table, WageYm, not the lower-case
    // spelling used in ORDER BY.
    EXPECT_EQ(r.columns[0].name, QStringLiteral("WageYm"));
    EXPECT_EQ(one("select count(*) from (select top 2 custno from Cust order by custno) x").toInt(), 2);
}

TEST_F(SqlEngineTest, RowsChangedAndTheLastResultSet)
{
    struct Case { const char *sql; qint64 changed; bool hasResult; const char *firstColumn; };
    // rowsChanged adds up over the whole batch, and only the last result set is kept. The first
    // case is 2 updated rows (001 and 002 sort below '003'), plus 1 deleted bill, plus 1 inserted
    // wage row, which makes 4. When a write follows a select, the select's rows are still
    // returned, along with the write's count.
    const Case cases[] = {
        {"update Cust set cnt=cnt+1 where custno<'003' delete from Bill where billno='B3' insert wage(WageYm) values('202401')",
         4, false, ""},
        {"select * from Cust", 0, true, "custno"},
        {"select 1 a select 'x' b, 2 c", 0, true, "b"},
        {"select custno k from Cust update Cust set cnt=0", 3, true, "k"},  // a later write keeps the last rows
        {"update Cust set Fdate='2024-1-1'", 3, false, ""},                // trigger work is not counted
        {"update Cust set cnt=1 where 1=0", 0, false, ""},
    };
    for (const Case &c : cases) {
        const ResultSet r = run(c.sql);
        EXPECT_EQ(r.rowsChanged, c.changed) << c.sql;
        EXPECT_EQ(r.hasResult, c.hasResult) << c.sql;
        if (c.hasResult) {
            EXPECT_EQ(r.columns.value(0).name.toStdString(), std::string(c.firstColumn)) << c.sql;
        }
    }
}

TEST_F(SqlEngineTest, EmptyResultsCarryFieldTypes)
{
    // The query matches no rows, yet each column still reports a type that is worked out from the
    // schema and the expression. An aggregate keeps its source's decimal scale, count gives an
    // integer, + on text gives text, and a decimal divided by an integer comes back as a float.
    const ResultSet r = run("select c.custno, conAmt, sum(conAmt) s, count(*) n, custname+'-' t, getdate() g, bStop, c.Fdate, "
                            "A01/3 q, convert(varchar,conAmt) v from Cust c join Bill b on b.custno=c.custno where 1=0 "
                            "group by c.custno, conAmt, custname, bStop, c.Fdate, A01");
    EXPECT_TRUE(r.hasResult);
    EXPECT_TRUE(r.rows.isEmpty());
    const ColumnType expected[] = {ColumnType::Text, ColumnType::Decimal, ColumnType::Decimal, ColumnType::Integer,
                                   ColumnType::Text, ColumnType::DateTime, ColumnType::Boolean, ColumnType::DateTime,
                                   ColumnType::Float, ColumnType::Text};
    ASSERT_EQ(r.columns.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(int(r.columns[i].type), int(expected[i])) << r.columns[i].name.toStdString();
    // Besides the type, the column's metadata carries the declared varchar(10) length, the
    // numeric(12,2) scale (sum(conAmt) included) and the primary-key flag.
    EXPECT_EQ(r.columns[0].size, 10);
    EXPECT_EQ(r.columns[1].scale, 2);
    EXPECT_EQ(r.columns[2].scale, 2);
    EXPECT_TRUE(r.columns[0].key);
    // SELECT * on the table lists all five declared columns. It marks the identity column as
    // auto-increment, and the getdate()-defaulted Fdate is typed as DateTime.
    const ResultSet star = run("select * from Bill where 1=0");
    ASSERT_EQ(star.columns.size(), 5);
    EXPECT_TRUE(star.columns[0].autoIncrement);
    EXPECT_EQ(star.columns[4].type, ColumnType::DateTime);
}

TEST_F(SqlEngineTest, SmallFunctions)
{
    // len ignores trailing blanks and counts characters, not bytes, so two Chinese characters
    // count as 2.
    EXPECT_EQ(one("select len('ab  ')").toInt(), 2);
    EXPECT_EQ(one("select len(N'中文')").toInt(), 2);
    EXPECT_EQ(one("select DATEPART(year,'2024/3/5 10:00')").toInt(), 2024);
    EXPECT_EQ(one("select convert(varchar(4),'abcdef')").toString(), QStringLiteral("abcd"));
    // Style 120 formats the date as yyyy-mm-dd hh:mi:ss, and varchar(10) keeps the first 10
    // characters.
    EXPECT_EQ(one("select convert(varchar(10), convert(datetime,'2024-3-5'), 120)").toString(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(one("select left('abcdef',2)+right('abcdef',1)").toString(), QStringLiteral("abf"));
    EXPECT_DOUBLE_EQ(one("select round(-1.26,1)").toDouble(), -1.3);
    EXPECT_EQ(one("select getdate()").type(), plat::Variant::Type::DateTime);
    EXPECT_EQ(one("select recno from Bill where billno='B3'").toInt(), 3); // identity numbering
}

TEST_F(SqlEngineTest, BatchesAreAllOrNothing)
{
    // The second insert duplicates key '001', so the whole batch is undone, including the insert
    // of '100' that ran before it.
    EXPECT_THROW(run("insert Cust(custno) values('100') insert Cust(custno) values('001')"), SqlError);
    EXPECT_EQ(one("select count(*) from Cust where custno='100'").toInt(), 0);
    try {
        run("select * from NoSuchTable");
        FAIL();
    } catch (const SqlError &e) {
        // The SQLite error text reaches the caller through SqlError::message.
        EXPECT_TRUE(e.message().contains(QLatin1String("no such table"))) << e.message().toStdString();
    }
    // Inside a transaction the caller opened, a failing batch undoes only its own work. '102'
    // disappears but '101' stays, and the transaction stays open until rollback removes '101' too.
    engine->begin();
    run("insert Cust(custno) values('101')");
    EXPECT_THROW(run("insert Cust(custno) values('102') insert Cust(custno) values('101')"), SqlError);
    EXPECT_TRUE(engine->inTransaction()); // the caller decides
    EXPECT_EQ(one("select count(*) from Cust where custno in ('101','102')").toInt(), 1);
    engine->rollback();
    EXPECT_EQ(one("select count(*) from Cust where custno='101'").toInt(), 0);
    engine->begin();
    run("insert Cust(custno) values('103')");
    engine->commit();
    EXPECT_EQ(one("select count(*) from Cust where custno='103'").toInt(), 1);

    // A batch as a transaction of its own (ExecMySQL with InTran): whole or not at all, and
    // no transaction left open either way; not inside a caller's transaction.
    EXPECT_THROW(engine->executeInTransaction(QStringLiteral("insert Cust(custno) values('104') insert Cust(custno) values('001')")),
                 SqlError);
    // executeInTransaction leaves no transaction open whether the batch fails or succeeds.
    EXPECT_FALSE(engine->inTransaction());
    EXPECT_EQ(one("select count(*) from Cust where custno='104'").toInt(), 0);
    EXPECT_EQ(engine->executeInTransaction(QStringLiteral("insert Cust(custno) values('104') insert Cust(custno) values('105')")).rowsChanged, 2);
    EXPECT_FALSE(engine->inTransaction());
    EXPECT_EQ(one("select count(*) from Cust where custno in ('104','105')").toInt(), 2);
    engine->begin();
    // executeInTransaction throws when called inside a transaction that is already open.
    EXPECT_THROW(engine->executeInTransaction(QStringLiteral("select 1")), SqlError);
    engine->rollback();
}

TEST_F(SqlEngineTest, ProceduresByNameWithLiteralArguments)
{
    // The procedure is registered by name through a static call. The lambda gets the engine and
    // the literal arguments already unquoted. Its handling of a negative second argument makes it
    // refuse, which gives the failure case, and it doubles quotes again before putting the text
    // back into SQL.
    SqlEngine::registerProcedure(QStringLiteral("Proc_EngineTest"), [](SqlEngine &e, const plat::VariantList &args) {
        if (args.value(1).toInt() < 0)
            throw SqlError(QStringLiteral("refused"));
        e.execute(QStringLiteral("insert Cust(custno,custname) values('200','%1')").arg(args.value(0).toString().replace(u'\'', QLatin1String("''"))));
        ResultSet r = e.execute(QStringLiteral("select custname, %1 n from Cust where custno='200'").arg(args.value(1).toInt()));
        r.rowsChanged = 1;
        return r;
    });
    // The name is matched without regard to case. 'it''s 中' arrives as it's 中, and the rowsChanged
    // the procedure sets on its result is the one the batch reports.
    const ResultSet r = run("EXEC proc_enginetest 'it''s 中', 2");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("it's 中"));
    EXPECT_EQ(r.rows[0][1].toInt(), 2);
    EXPECT_EQ(r.rowsChanged, 1);
    // a failing procedure undoes the whole batch
    EXPECT_THROW(run("delete from Cust where custno='200' exec Proc_EngineTest 'x', -1"), SqlError);
    EXPECT_EQ(one("select count(*) from Cust where custno='200'").toInt(), 1);
    EXPECT_THROW(run("exec Proc_NotThere 1"), SqlError);
    // a condition text a procedure receives goes through the same translator
    EXPECT_EQ(engine->translateCondition(QStringLiteral("isnull(custname,'')+'x'='abcx'")),
              QStringLiteral("((ifnull (custname, '')) || ('x')) = 'abcx' COLLATE TCI"));
}

TEST_F(SqlEngineTest, TemporaryTablesBelongToTheirConnection)
{
    // Two connections to one file. A temporary table made on one connection cannot be seen from
    // the other, and each engine still applies column scales and types to its own temporary
    // tables.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("t.db")).toUtf8();
    sqlite3 *a = nullptr, *b = nullptr;
    ASSERT_EQ(sqlite3_open(path.constData(), &a), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(path.constData(), &b), SQLITE_OK);
    {
        SqlEngine ea(a), eb(b);
        ea.applySchema(QStringLiteral("create table T (x varchar(5))"));
        ea.execute(QStringLiteral("create table #tt (a numeric(10,2), d datetime) insert #tt(a,d) values(1.005,'2024-3-5')"));
        const ResultSet r = ea.execute(QStringLiteral("select a, d from #tt"));
        EXPECT_DOUBLE_EQ(r.rows[0][0].toDouble(), 1.01);
        EXPECT_EQ(r.columns[1].type, ColumnType::DateTime);
        EXPECT_THROW(eb.execute(QStringLiteral("select * from #tt")), SqlError);
        // SELECT INTO with no matching rows still gives #mine a typed column, taken from the
        // source varchar column.
        eb.execute(QStringLiteral("select x into #mine from T where 1=0"));
        EXPECT_EQ(eb.execute(QStringLiteral("select * from #mine")).columns[0].type, ColumnType::Text);
    }
    sqlite3_close(a);
    sqlite3_close(b);
}

TEST_F(SqlEngineTest, AlterRenameAndTheCatalogue)
{
    // The column check queries the T-SQL catalogue views syscolumns and sysobjects, comparing
    // names in lower case, the way callers test for a column before they alter a table.
    const char *exists = "select lower(s.Name) from syscolumns s   join sysobjects s1 on s.id=s1.id  "
                         "where lower(s1.Name)='cust'  and lower(s.name)= '%1'";
    auto columnExists = [&](const char *c) {
        return !engine->execute(QString::fromLatin1(exists).arg(QLatin1String(c))).rows.isEmpty();
    };
    EXPECT_TRUE(columnExists("conamt"));
    EXPECT_FALSE(columnExists("f1"));
    // The added numeric(12,2) column rounds at once: 2.345 is stored as 2.35.
    run("Alter table Cust add F1 numeric(12,2)");
    run("update Cust set F1=2.345 where custno='001'");
    EXPECT_DOUBLE_EQ(one("select F1 from Cust where custno='001'").toDouble(), 2.35);
    EXPECT_TRUE(columnExists("f1"));
    // After ALTER COLUMN to varchar the value is kept as the text '2.35'.
    run("Alter table Cust alter column F1 varchar(20)");
    EXPECT_EQ(run("select F1 from Cust where 1=0").columns[0].type, ColumnType::Text);
    EXPECT_EQ(one("select count(*) from Cust where F1='2.35'").toInt(), 1); // data kept
    run("EXECUTE sp_rename N'dbo.Cust.F1', N'F2', 'COLUMN'");
    EXPECT_FALSE(columnExists("f1"));
    EXPECT_TRUE(columnExists("f2"));
    // DROP COLUMN and an unrelated delete run in one batch; both take effect, leaving Bill with 2
    // rows.
    run("alter table Cust drop column F2 delete from Bill where billno='B3'");
    EXPECT_FALSE(columnExists("f2"));
    EXPECT_EQ(one("select count(*) from Bill").toInt(), 2);
    // the table still canonicalises what is written after the rebuilds
    run("update Cust set conAmt=1.005, Fdate='2024/1/2' where custno='002'");
    EXPECT_DOUBLE_EQ(one("select conAmt from Cust where custno='002'").toDouble(), 1.01);
    EXPECT_EQ(raw("select Fdate from Cust where custno='002'"), QStringLiteral("2024-01-02 00:00:00.000"));
    EXPECT_EQ(one("select count(*) from Cust where custname='ABC'").toInt(), 1);
}

TEST(SqlFunctions, DateLiteralForms)
{
    struct Case { const char *in; const char *out; };
    // canonicalDateTime returns yyyy-MM-dd HH:mm:ss.zzz, or an empty string when the input is not
    // a real instant. So 2024-2-30, 2023-02-29 and 2100-02-29 fail (2100 is a century that is not
    // a leap year, 2000 is one), as do month 0 or 13, year 0000, hour 24, second 60 and a letter
    // inside a field. 01:02:03 PM becomes 13:02:03, and .5 seconds becomes .500.
    const Case cases[] = {
        {"2024-3-5", "2024-03-05 00:00:00.000"},
        {"2024/3/01", "2024-03-01 00:00:00.000"},
        {"2024/3/01 8:05", "2024-03-01 08:05:00.000"},
        {"20240305", "2024-03-05 00:00:00.000"},
        {"2024-03-05T10:11:12.5", "2024-03-05 10:11:12.500"},
        {"2024-03-05 01:02:03 PM", "2024-03-05 13:02:03.000"},
        {"2024.3.5", "2024-03-05 00:00:00.000"},
        {"2024-2-30", ""},
        {"abc", ""},
        // The stored form, read by position.
        {"2024-02-29 23:59:59.997", "2024-02-29 23:59:59.997"},
        {"2000-02-29", "2000-02-29 00:00:00.000"},
        {"2024-03-05T08:30:00", "2024-03-05 08:30:00.000"},
        {"2023-02-29", ""},
        {"2100-02-29 00:00:00", ""},
        {"2024-04-31", ""},
        {"2024-13-01", ""},
        {"2024-00-10", ""},
        {"0000-01-01", ""},
        {"2024-03-05 24:00:00", ""},
        {"2024-03-05 23:59:60.000", ""},
        {"2024-03-05 08:3a:00", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canonicalDateTime(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // roundHalfAway rounds a half away from zero at the given places, so 1.005 becomes 1.01 and
    // -1.005 becomes -1.01, while 1.004 goes down to 1.0.
    EXPECT_DOUBLE_EQ(roundHalfAway(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(roundHalfAway(-1.005, 2), -1.01);
    EXPECT_DOUBLE_EQ(roundHalfAway(0.285, 2), 0.29);
    EXPECT_DOUBLE_EQ(roundHalfAway(1.004, 2), 1.0);
}

namespace {
// Records what the engine streams: the columns and how many times begin was called, then each row
// copied out of the n values it was handed.
struct CollectingSink : RowSink
{
    QList<ColumnDef> columns;
    int begins = 0;
    QList<plat::VariantList> rows;
    void begin(const QList<ColumnDef> &c) override
    {
        columns = c;
        ++begins;
    }
    void row(const plat::Variant *v, int n) override { rows.append(plat::VariantList(v, v + n)); }
};
} // namespace

TEST_F(SqlEngineTest, RowsStreamToASink)
{
    struct Case { const char *sql; int rows; const char *firstColumn; };
    // When a sink is given, the rows go to it and not into the ResultSet, and begin is called once
    // per batch, only for the last result. A last result that is empty still sends its columns. An
    // IF-guarded select is handed over after the batch has finished.
    const Case cases[] = {
        {"select custno, conAmt from Cust order by custno", 3, "custno"},
        {"select 1 a select custname from Cust where 1=0", 0, "custname"},         // empty: columns still arrive
        {"select custno from Cust update Cust set cnt=2", 3, "custno"},           // last result before a write
        {"if 1=1 select billno from Bill", 3, "billno"},                           // handed over after the batch
    };
    for (const Case &c : cases) {
        CollectingSink sink;
        const ResultSet r = engine->execute(QString::fromUtf8(c.sql), sink);
        EXPECT_TRUE(r.hasResult) << c.sql;
        EXPECT_TRUE(r.rows.isEmpty()) << c.sql;
        EXPECT_EQ(sink.begins, 1) << c.sql;
        EXPECT_EQ(sink.rows.size(), c.rows) << c.sql;
        EXPECT_EQ(sink.columns.value(0).name, QString::fromUtf8(c.firstColumn)) << c.sql;
    }
    CollectingSink none;
    // A batch with no result never calls begin.
    EXPECT_FALSE(engine->execute(QStringLiteral("update Cust set cnt=3"), none).hasResult);
    EXPECT_EQ(none.begins, 0);
}

TEST_F(SqlEngineTest, LongBatchesTranslateInLinearTime)
{
    QString batch;
    // 3000 single-row inserts in one batch. Translation must not grow with the length of the
    // remaining batch for each statement.
    for (int i = 0; i < 3000; ++i)
        batch += QStringLiteral("insert wage(WageYm,empid) values('202401','%1') ").arg(i);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(engine->execute(batch).rowsChanged, 3000);
    EXPECT_LT(clock.elapsed(), 3000); // seconds were spent when each statement copied the whole batch
}

TEST_F(SqlEngineTest, TextsWithoutAColumnCompareAsTheOriginalDoes)
{
    struct Case { const char *sql; int expected; };
    // With no column involved, 'abc'='ABC ' holds without regard to case or blanks, so the
    // condition is true for all 3 Cust rows. The concatenation 'abcx' matches 'ABCX' only for 001.
    const Case cases[] = {
        {"select count(*) from Cust where 'abc'='ABC '", 3},
        {"select count(*) from Cust where isnull(custname,'')+'x'='ABCX' ", 1},
        {"select count(*) from Cust where custname='ABC'", 1},               // the column's own collation
        {"select count(*) from Cust where 'b'>'A'", 3},
        {"select count(*) from Operator where passwd='x'", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(one(c.sql).toInt(), c.expected) << c.sql;
}

TEST_F(SqlEngineTest, TemporaryTablesFilledBySelectInto)
{
    // Every seeded custname is non-empty, so iQty is 1.0 + 1 = 2.0 for each row. #tt2.s is then
    // conAmt / 2: 5 for 001, 10 for 002 and 0 for 003.
    run("if object_id('tempdb..#tt') is not null drop table #tt "
        "select custno, iQty = (case when isnull(custname,'')<>'' then 1.0 else 0 end) + 1, conAmt into #tt from Cust");
    run("select op = custno, sum(s) s into #tt2 from (select custno, conAmt/iQty s from #tt) x group by custno");
    const ResultSet r = run("select s from #tt2 where op='001'");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_DOUBLE_EQ(r.rows[0][0].toDouble(), 5.0);  // a number, not the text "5.0"
    EXPECT_NE(r.columns[0].type, ColumnType::Text);
    // Only 002 has s = 20 / 2 = 10, which is above 6, so only one row gets cnt 7. That requires s
    // to have been stored as a number; stored as text, the comparison would go differently.
    run("update c set c.cnt=7 from Cust c join #tt2 t on t.op=c.custno where t.s>6");
    EXPECT_EQ(one("select count(*) from Cust where cnt=7").toInt(), 1);   // only 002 (20/2)
    // SELECT INTO with no rows still gives x the int type of cnt, so the value inserted later
    // reads back as Int32.
    run("select custno, x = cnt into #empty from Cust where 1=0 insert #empty(custno, x) values('a', 5)");
    EXPECT_EQ(one("select x from #empty").type(), plat::Variant::Type::Int32);
}

TEST_F(SqlEngineTest, DateTimePlusDays)
{
    // Adding a number to a datetime adds days. 2024 is a leap year, so 02-28 10:00 + 2 is 03-01
    // 10:00. Fdate - 1 for B1 is 02-27 10:00, which is before 2024-02-28.
    run("update Bill set Fdate='2024-02-28 10:00' where billno='B1'");
    EXPECT_EQ(one("select Fdate+2 from Bill where billno='B1'").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    EXPECT_EQ(one("select count(*) from Bill where Fdate-1<'2024-2-28'").toInt(), 1);
    EXPECT_EQ(one("select A01+1 from Bill where billno='B1'").toDouble(), 11.0); // numbers still add
    // Fdate + 1 stays a datetime, so style 120 formats it as 2024-02-29 before it is joined with
    // the bill number.
    EXPECT_EQ(one("select convert(varchar(10), Fdate+1, 120)+'|'+billno from Bill where billno='B1'").toString(),
              QStringLiteral("2024-02-29|B1"));
}

TEST(SqlEngineConcurrency, WritersOnTwoConnectionsLoseNothing)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("c.db")).toUtf8();
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
        // WAL mode is set once on the file, so the later worker connections open it in that mode.
        sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
        {
            SqlEngine e(db);
            e.applySchema(QStringLiteral("create table Seq (id int not null primary key, who varchar(5))"));
            e.execute(QStringLiteral("insert Seq(id, who) values(0, 'x')"));
        }
        sqlite3_close(db);
    }
    // Each worker opens its own connection and engine and runs 150 batches, each reading max(id)
    // and inserting max(id)+1. If two batches read the same maximum, one insert would break the
    // primary key and be recorded as an error.
    auto worker = [&](const char *who, QStringList *errors) {
        sqlite3 *db = nullptr;
        sqlite3_open(path.constData(), &db);
        {
            SqlEngine e(db);
            for (int i = 0; i < 150; ++i) {
                try {
                    // read-modify-write in one batch: the batch holds the write lock throughout
                    e.execute(QStringLiteral("insert Seq(id, who) select max(id)+1, '%1' from Seq").arg(QLatin1String(who)));
                } catch (const SqlError &err) {
                    errors->append(err.message());
                }
            }
        }
        sqlite3_close(db);
    };
    QStringList errA, errB;
    std::thread a(worker, "a", &errA), b(worker, "b", &errB);
    a.join();
    b.join();
    EXPECT_TRUE(errA.isEmpty()) << errA.join(u'\n').toStdString();
    EXPECT_TRUE(errB.isEmpty()) << errB.join(u'\n').toStdString();
    sqlite3 *db = nullptr;
    sqlite3_open(path.constData(), &db);
    {
        SqlEngine e(db);
        const ResultSet r = e.execute(QStringLiteral("select count(*), max(id) from Seq"));
        // The seed row plus 2 × 150 inserts gives 301 rows, and with no id lost or repeated the
        // largest id is 300.
        EXPECT_EQ(r.rows[0][0].toInt(), 301);
        EXPECT_EQ(r.rows[0][1].toInt(), 300);
    }
    sqlite3_close(db);
}

// Date cells become day counts by arithmetic: it must agree with the calendar everywhere.
TEST(DayCount, AgreesWithTheCalendar)
{
    // dayCount counts days from 1899-12-30, the zero of this scale; each date is checked against
    // QDate::daysTo from that same date, including dates before it, which give negative counts.
    const QDate zero(1899, 12, 30);
    for (const QDate d : {QDate(1, 1, 1), QDate(1600, 2, 29), QDate(1899, 12, 30), QDate(1900, 2, 28), QDate(1900, 3, 1),
                          QDate(2000, 2, 29), QDate(2024, 2, 29), QDate(2024, 12, 31), QDate(9999, 12, 31)}) {
        zentor::DateParts p;
        p.y = d.year();
        p.mo = d.month();
        p.d = d.day();
        EXPECT_EQ(zentor::dayCount(p), double(zero.daysTo(d))) << d.toString(Qt::ISODate).toStdString();
    }
    // ...and back to the stored text, as a saved change log's date cells are written.
    struct Case { double days; const char *text; };
    // The fraction of a day maps to the time of day: 45351.5 is noon on 2024-02-29, and 45356 is
    // 2024-03-05 plus 30605.007 seconds out of 86400. The last case is the final millisecond of
    // 9999-12-31.
    const Case cases[] = {{0, "1899-12-30 00:00:00.000"},
                          {45351.5, "2024-02-29 12:00:00.000"},
                          {45356 + (8 * 3600 + 30 * 60 + 5.007) / 86400.0, "2024-03-05 08:30:05.007"},
                          {-693593, "0001-01-01 00:00:00.000"},
                          {2958465 + 86399999 / 86400000.0, "9999-12-31 23:59:59.999"}};
    for (const Case &c : cases)
        EXPECT_EQ(zentor::formatDateTime(zentor::fromDayCount(c.days)), QByteArray(c.text)) << c.days;
}

// A temporary table filled from a union of divided figures keeps them numbers, and so do their
// sums (the operator shares of the pumping statistics).
TEST_F(SqlEngineTest, SelectIntoFromAUnionKeepsNumbers)
{
    // Job holds up to two operators per job. In the batch, iQty counts the operators that are set,
    // and each one gets bsfl / iQty as its share.
    run("create table Job (jobno varchar(10) not null primary key, pumps varchar(20), bsfl numeric(12,2), "
        "op1 varchar(10), op2 varchar(10))");
    const char *batch =
        "if object_id('tempdb..#Src') is not null drop table #Src\n"
        "if object_id('tempdb..#Share') is not null drop table #Share\n"
        "select pumps,cast(isnull(bsfl,0) as float) bsfl,op1,op2,"
        "(case when isnull(op1,'')<>'' then 1 else 0 end)+(case when isnull(op2,'')<>'' then 1 else 0 end) iQty "
        "into #Src from Job\n"
        "select pumps,op,bsfl into #Share from (select pumps,op1 op,bsfl/iQty bsfl from #Src where iQty>0 and "
        "isnull(op1,'')<>'' union all select pumps,op2 op,bsfl/iQty bsfl from #Src where iQty>0 and isnull(op2,'')<>'') x\n"
        "select s.op,s.bsfl,s.bsfl*2+s.bsfl b from (select op,sum(bsfl) bsfl from #Share group by op) s "
        "left join Cust c on c.custno=s.op order by s.op";
    // The first run finds no rows; the second finds the first run's tables when it reads the
    // batch, before its own statements drop them.
    run(batch);
    // J1 has only P1, so iQty is 1 and P1 gets 10. J2 has both operators, so each gets 31 / 2 =
    // 15.5. P1 sorts first and totals 10 + 15.5 = 25.5.
    run("insert Job(jobno,pumps,bsfl,op1,op2) values('J1','37',10,'P1','') "
        "insert Job(jobno,pumps,bsfl,op1,op2) values('J2','37',31,'P1','P2')");
    const ResultSet r = run(batch);
    ASSERT_TRUE(r.hasResult);
    ASSERT_EQ(r.columns.size(), 3);
    EXPECT_NE(int(r.columns[1].type), int(ColumnType::Text)) << "sum(bsfl) comes back as text";
    EXPECT_NE(int(r.columns[2].type), int(ColumnType::Text));
    ASSERT_FALSE(r.rows.isEmpty());
    EXPECT_DOUBLE_EQ(r.rows[0][1].toDouble(), 25.5);
}

// The checks of the declared types refuse what they must with lists the database reads row by
// row; an account set whose checks were written the older, slow way gets them made again
// when a connection opens it, and they refuse the same values.
TEST(SqlEngineChecks, OldSlowChecksAreMadeAgainWhenTheSetIsOpened)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("t.db")).toUtf8();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    // Collects the SQL of every trigger whose name starts with zt_chk, ordered by name, one per
    // line.
    auto triggerSql = [db] {
        QString all;
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "select sql from sqlite_master where name like 'zt_chk%' order by name", -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            all += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + u'\n';
        sqlite3_finalize(st);
        return all;
    };
    const QString slow = QStringLiteral("NOT IN ('real','integer','null')");
    {
        SqlEngine e(db);
        e.applySchema(QStringLiteral("create table Pay (id int not null primary key, amt numeric(12,2), rate float, n smallint)"));
        // Written as older versions wrote them.
        QString older = triggerSql().replace(QStringLiteral("IN ('text','blob')"), slow);
        ASSERT_TRUE(older.contains(slow));
        ASSERT_EQ(sqlite3_exec(db, "drop trigger zt_chki_Pay; drop trigger zt_chku_Pay;", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, older.replace(u'\n', QStringLiteral(";\n")).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_TRUE(triggerSql().contains(slow));
    }
    // Opening a new engine on the connection must replace the older check triggers with the
    // current form.
    SqlEngine reopened(db);
    EXPECT_FALSE(triggerSql().contains(slow)) << triggerSql().toStdString();
    struct Case
    {
        const char *sql;
        bool refused;
    };
    // numeric(12,2) allows 10 digits before the point. So 9999999999.99 is accepted and 1e10, with
    // 11 digits, is refused. smallint refuses 70000. Non-numeric text is refused for every numeric
    // type, and nulls pass.
    const Case cases[] = {
        {"insert Pay(id,amt,rate,n) values(1,12.5,0.5,3)", false},
        {"update Pay set amt=9999999999.99 where id=1", false},
        {"update Pay set amt='abc' where id=1", true},
        {"update Pay set amt=1e10 where id=1", true},
        {"update Pay set rate='x' where id=1", true},
        {"update Pay set n=70000 where id=1", true},
        {"insert Pay(id,amt) values(2,'12x')", true},
        {"update Pay set amt=null, rate=null where id=1", false},
    };
    for (const Case &c : cases) {
        bool refused = false;
        try {
            reopened.execute(QString::fromLatin1(c.sql));
        } catch (const SqlError &) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.sql;
    }
    sqlite3_close(db);
}

// A CASE, ISNULL or COALESCE takes the highest-precedence type of all its branches, whichever
// comes first, and a derived table's columns keep their sources' types: no decimal comes back cut
// to an integer because an integer branch was the first whose type was known.
TEST_F(SqlEngineTest, MixedBranchesKeepTheirDecimals)
{
    // Stock G1 has Qty 1 + 1 = 2, Amount 5 + 10 = 15 and n 3 + 4 = 7, so Amount / Qty is 7.5. The
    // sql_variant column holds 15.0, so v/2 is 7.5 as well.
    run("create table Stock (goods varchar(10), Qty numeric(12,3), Amount numeric(12,2), n int) "
        "insert Stock(goods,Qty,Amount,n) values('G1',1,5,3) insert Stock(goods,Qty,Amount,n) values('G1',1,10,4) "
        "create table #V (v sql_variant) insert #V(v) values(15.0)");
    struct Case { const char *sql; double expected; };
    // Each expression must come back typed as non-integer, even where an integer branch or
    // argument comes first, or where the branch taken is 0. The last case is 2 × 100 + 15 / 4 =
    // 203.75, and isnull(n,0)+0.5 on the row with n = 4 gives 4.5.
    const Case cases[] = {
        {"select case when 1=0 then 0 else 7.5 end", 7.5},
        {"select case when 1=1 then 7.5 else 0 end", 7.5},
        {"select case when 1=0 then null when 1=0 then 2 else 7.25 end", 7.25},
        {"select case when s.q<>0 then round(s.a/s.q,4) else 0 end "
         "from (select sum(Qty) q, sum(Amount) a from Stock where goods='G1') s", 7.5},
        {"select case when q<>0 then a/q else 0 end from (select sum(Qty) as q, a=sum(Amount) from Stock) x", 7.5},
        {"select case when s.q=0 then 0 else s.a/s.q end from (select sum(Qty) q, sum(Amount) a from Stock) s", 7.5},
        {"select case when s.n>100 then s.n else s.a end from (select sum(n) n, sum(Amount)/2 a from Stock) s", 7.5},
        {"select isnull(null,0)+case when 1=0 then 0 else 2.5 end", 2.5},
        {"select coalesce(null,0,7.5) where 1=1", 0},
        {"select coalesce(s.a,0) from (select sum(Amount)/2 a from Stock) s", 7.5},
        {"select isnull(s.a/s.q,0) from (select sum(Qty) q, sum(Amount) a from Stock) s", 7.5},
        {"select isnull(case when 1=0 then 0 end, 7.5)", 7.5},
        {"select coalesce(case when 1=0 then 1 end, 0, 7.5)", 0},
        {"select isnull(n,0)+0.5 from Stock where Amount=10", 4.5},
        {"select v/2 from #V", 7.5}, // a column of no declared type
        // shifts times the volume of a shift, plus the volume (the pumping statistics)
        {"select s.q*100+s.a from (select sum(Qty) q, sum(Amount)/4 a from Stock) s", 203.75},
    };
    for (const Case &c : cases) {
        const ResultSet r = run(c.sql);
        ASSERT_TRUE(r.hasResult && !r.rows.isEmpty() && !r.columns.isEmpty()) << c.sql;
        EXPECT_DOUBLE_EQ(r.rows[0][0].toDouble(), c.expected) << c.sql;
        EXPECT_NE(int(r.columns[0].type), int(ColumnType::Integer)) << c.sql << ": typed as an integer";
    }
    // All-integer branches stay integers; a derived table's text column stays text.
    EXPECT_EQ(int(run("select case when 1=0 then 1 else 2 end").columns[0].type), int(ColumnType::Integer));
    EXPECT_EQ(int(run("select case when 1=0 then null else s.n end from (select sum(n) n from Stock) s").columns[0].type),
              int(ColumnType::Integer));
    const ResultSet txt = run("select s.g from (select max(goods) g from Stock) s where 1=0");
    ASSERT_EQ(txt.columns.size(), 1);
    EXPECT_EQ(int(txt.columns[0].type), int(ColumnType::Text));
}
