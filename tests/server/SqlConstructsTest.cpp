// T-SQL constructs the windows send, run by the real engine on the account-set
// schema: each case is a batch and the rows it must give, in the original
// database's meaning. Plus what the translator must refuse cleanly (a broken or
// absurdly nested text), a read-only WITH that must not take the write lock,
// and a work table whose rows each connection sees alone.
#include "WireClient.h"
#include "TestServer.h"

#include "Schema.h"
#include "sql/SqlEngine.h"
#include "sql/SqlTranslator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

using namespace zentor;
using namespace zentor::sql;

namespace {

// Seed rows shared by every case. Stock for G1 sits in '01' (qty 10, amount 100) and '0101' (qty
// 5, amount 50), and G2 sits in '01' (qty 3, amount 30). So G1 totals 15/150, G2 totals 3/30, and
// the table totals 18/180. G2's name begins with a literal '5%', G3's contains a literal 'a_b',
// and G4 is 'abc'; the LIKE cases rely on these. Because '0101' starts with '01', a prefix join on
// departments can meet the '0101' row twice.
const char *kRows = R"(
insert Depart(DepartId,CName,bStock) values('01',N'总仓',1)
insert Depart(DepartId,CName,bStock) values('0101',N'分仓',1)
insert Depart(DepartId,CName,bStock) values('02',N'办公室',0)
insert Goods(Goodsid,CName,Unit,Price) values('G1',N'水泥',N'吨',0)
insert Goods(Goodsid,CName,Unit,Price) values('G2',N'5%减水剂',N'桶',0)
insert Goods(Goodsid,CName,Unit,Price) values('G3',N'a_b接头',N'个',0)
insert Goods(Goodsid,CName,Unit,Price) values('G4',N'abc',N'个',0)
insert GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-11-02','01','G1',N'吨',10,10,100)
insert GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-11-03','0101','G1',N'吨',5,10,50)
insert GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-11-05','01','G2',N'桶',3,10,30)
)";

// Rows as "a|b;c|d", numbers in their shortest form.
QString rowsText(const ResultSet &r)
{
    // Joins each row's cells with '|' and the rows with ';', writing a null cell as the word null.
    // A result with no rows gives the empty string, which is what an expected "" means.
    QStringList rows;
    for (const plat::VariantList &row : r.rows) {
        QStringList cells;
        for (const plat::Variant &v : row)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

// One database file with the full schema and a few rows, shared by the cases;
// every case runs in a transaction that is rolled back after it.
class SqlConstructs : public ::testing::Test
{
protected:
    // Runs once for the whole suite, before any case. The schema files are applied in the order
    // Schema::schemaFiles returns them, then the seed rows are inserted.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        // The database is a real file in a temporary directory rather than an in-memory one, so a
        // second connection can open the same data through path().
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        engine = new SqlEngine(db);
        for (const QString &file : Schema::schemaFiles())
            engine->applySchema(Schema::text(file));
        // This runs before any begin() and is never rolled back, so the seed rows stay for every
        // case.
        engine->execute(QString::fromUtf8(kRows));
    }
    // The engine is deleted before the handle it was built on is closed. The directory goes last,
    // which removes the file.
    static void TearDownTestSuite()
    {
        delete engine;
        sqlite3_close(db);
        delete dir;
    }
    static QString path() { return dir->filePath(QStringLiteral("set.db")); }

    // The batch's rows, or "error: <message>".
    static QString run(const char *tsql)
    {
        // Each batch runs inside begin()/rollback(), so its updates, deletes and work tables never
        // reach the next case. Only SqlError is caught and turned into text; any other exception
        // leaves this function before the rollback.
        engine->begin();
        QString out;
        try {
            out = rowsText(engine->execute(QString::fromUtf8(tsql)));
        } catch (const SqlError &e) {
            out = QStringLiteral("error: ") + e.message();
        }
        engine->rollback();
        return out;
    }

    // These inline statics are shared by every test of the fixture and live from SetUpTestSuite to
    // TearDownTestSuite.
    static inline QTemporaryDir *dir = nullptr;
    static inline sqlite3 *db = nullptr;
    static inline SqlEngine *engine = nullptr;
};

// One batch and its expected rowsText output, or "error: " followed by the message.
struct Case
{
    const char *tsql;
    const char *rows;
};

// Takes run as a plain function pointer so the fixture's static member can be passed in. EXPECT_EQ
// lets the loop go on after a mismatch, and each failure is labelled with the batch text.
void expectRows(const Case *cases, size_t n, QString (*run)(const char *))
{
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(run(cases[i].tsql).toStdString(), std::string(cases[i].rows)) << cases[i].tsql;
}

} // namespace

TEST_F(SqlConstructs, SelectIntoWithAnIdentityColumnNumbersTheRowsInOrder)
{
    // First case: ordering by Goodsid desc numbers G4 as 1 through G1 as 4. Second case: the
    // filter keeps G1 and G2 (1 and 2), and the later insert of X takes 3. The last two show the
    // limits: an identity column with nothing beside it, and a seed other than 1, are refused.
    const Case cases[] = {
        {"select identity(int,1,1) as n, Goodsid into #t from Goods order by Goodsid desc "
         "select n, Goodsid from #t order by n",
         "1|G4;2|G3;3|G2;4|G1"},
        // the alias = form, the identity in the middle, and numbering going on after the select
        {"select Goodsid, n = identity(int,1,1), CName into #t2 from Goods where Goodsid<'G3' order by Goodsid "
         "insert #t2(Goodsid, CName) values('X', 'x') select Goodsid, n, CName from #t2 order by n",
         "G1|1|水泥;G2|2|5%减水剂;X|3|x"},
        {"select identity(int,1,1) as n into #t3 from Goods", "error: select ... into needs a column beside the identity column"},
        {"select identity(int,5,1) as n, Goodsid into #t3 from Goods",
         "error: select ... into supports identity(type, 1, 1) only"},
    };
    expectRows(cases, std::size(cases), run);
}

TEST_F(SqlConstructs, UpdateAndDeleteThroughJoins)
{
    // Inner join: G1 gets 100+50=150 and G2 gets 30, while G3 and G4 have no stock row and keep
    // price 0. Prefix case: departments with bStock=1 are '01' and '0101'. The '0101' row matches
    // both '01%' and '0101%', yet its Qty goes 5→6, not 7. The '01' rows match only '01%'.
    const Case cases[] = {
        // a joined derived table: every goods with stock gets its amount; the others keep theirs
        {"update Goods set Price = x.amt from Goods g join (select Goodsid, sum(Amount) amt from GoodsStock group by Goodsid) x "
         "on x.Goodsid = g.Goodsid  select Goodsid, Price from Goods order by Goodsid",
         "G1|150;G2|30;G3|0;G4|0"},
        // a left join reaches every row of the target, the unmatched ones with nulls
        {"update g set g.Price = isnull(x.amt, -1) from Goods g left join (select Goodsid, sum(Amount) amt from GoodsStock "
         "group by Goodsid) x on x.Goodsid = g.Goodsid select Goodsid, Price from Goods order by Goodsid",
         "G1|150;G2|30;G3|-1;G4|-1"},
        // the target named by its table, joined second; a row met twice is updated once
        {"update GoodsStock set Qty = Qty + 1 from Depart d join GoodsStock on GoodsStock.Deptid like d.DepartId + '%' "
         "where d.bStock = 1 select Goodsid, Deptid, Qty from GoodsStock order by stkno",
         "G1|01|11;G1|0101|6;G2|01|4"},
        // two columns at once, one of them from the joined table
        {"update s set Qty = 0, Unit = g.CName from GoodsStock s inner join Goods g on g.Goodsid = s.Goodsid where s.Deptid = '01' "
         "select Goodsid, Deptid, Qty, Unit from GoodsStock order by stkno",
         "G1|01|0|水泥;G1|0101|5|吨;G2|01|0|5%减水剂"},
        {"delete s from GoodsStock s join Depart d on d.DepartId = s.Deptid where d.CName = N'分仓' "
         "select Goodsid, Deptid from GoodsStock order by stkno",
         "G1|01;G2|01"},
        {"delete from GoodsStock from GoodsStock s left join Goods g on g.Goodsid = s.Goodsid where g.CName like '5%' "
         "select Goodsid, Deptid from GoodsStock order by stkno",
         "G1|01;G1|0101"},
        // the target only in the where: joined implicitly
        {"delete GoodsStock from Depart d where d.DepartId = GoodsStock.Deptid and d.CName = N'总仓' "
         "select Goodsid, Deptid from GoodsStock order by stkno",
         "G1|0101"},
    };
    // The delete cases all start from the seed rows again, because run rolls back the updates
    // above.
    expectRows(cases, std::size(cases), run);
}

TEST_F(SqlConstructs, TextAndWindowFunctions)
{
    // str pads to the width, 10 by default with no decimals, so str(2.5) rounds to 3. str(-1.25,
    // 5, 1) gives -1.3. A number wider than the width prints as '*' repeated width times. Decimals
    // are cut to fit, so 1234.5678 in width 6 becomes 1234.6. patindex is 1-based with 0 for no
    // match, and '水%' is anchored at the start, so G2 gives 0.
    const Case cases[] = {
        {"select str(123.456, 8, 2), str(2.5), str(12345, 3), str(-1.25, 5, 1), str(1234.5678, 6, 2)",
         "  123.46|         3|***| -1.3|1234.6"},
        {"select str(null)", "null"},
        {"select patindex('%减水%', CName), patindex('水%', CName), patindex('5%', CName) from Goods where Goodsid = 'G2'",
         "3|0|1"},
        {"select patindex('%[0-9]%', 'ab3c'), patindex('%B_%', 'abcd'), patindex('%z%', 'abc')", "3|2|0"},
        {"select datename(month, '2024-03-05'), datename(weekday, '2024-03-05'), datename(year, '2024-03-05'), "
         "datename(dd, '2024-03-05 10:00')",
         "03|星期二|2024|5"},
        {"select datename(month, FDate) + '月' from GoodsStock where stkno = 1", "11月"},
        {"select ascii('a'), ascii(N'中'), stuff('abcdef', 2, 3, 'X'), stuff('ab', 5, 1, 'X'), reverse(N'中文ab'), "
         "quotename('a]b')",
         "97|214|aXef|null|ba文中|[a]]b]"},
        {"select replace('aXbX', 'x', 'y'), replace(N'中文', N'文', 'x'), replace('ab', '', 'z')", "ayby|中x|ab"},
        // a month added to a month's end stays in the month it lands in
        {"select convert(varchar(10), dateadd(month, 1, '2024-01-31'), 120), convert(varchar(10), dateadd(month, 1, '2023-01-31'), 120), "
         "convert(varchar(10), dateadd(mm, -1, '2024-03-31'), 120), convert(varchar(10), dateadd(year, 1, '2024-02-29'), 120), "
         "convert(varchar(10), dateadd(quarter, 1, '2024-11-30'), 120), convert(varchar(10), dateadd(month, 1, '2024-04-30'), 120)",
         "2024-02-29|2023-02-28|2024-02-29|2025-02-28|2025-02-28|2024-05-30"},
        // datediff counts the boundaries from the first date to the second: negative when the
        // second is earlier
        {"select datediff(day, '2024-03-05', '2024-03-01'), datediff(dd, '2024-03-01', '2024-03-05 23:59'), "
         "datediff(month, '2024-01-31', '2024-02-01'), datediff(month, '2024-03-01', '2024-01-31'), "
         "datediff(year, '2025-01-01', '2024-12-31'), datediff(hour, '2024-03-05 10:59', '2024-03-05 08:00'), "
         "datediff(minute, '2024-03-05 10:00', '2024-03-04 23:59:59')",
         "-4|4|1|-2|-1|-2|-601"},
        // '+' with a text literal concatenates even where the left side's type is not known
        {"select x.Goodsid + '-X', y.Deptid + '-X' from (select Goodsid from Goods where Goodsid = 'G1') x, "
         "(select Deptid from GoodsStock where stkno = 1) y",
         "G1-X|01-X"},
        {"select Deptid + '-X', n + '-X' from (select Deptid, max(Deptid) n from GoodsStock where stkno = 1 group by Deptid) t",
         "01-X|01-X"},
        {"select (select Deptid from GoodsStock where stkno = 1) + '-X'", "01-X"},
        {"select row_number() over (order by Goodsid desc, stkno) n, Goodsid, sum(Qty) over (partition by Goodsid) q "
         "from GoodsStock order by stkno",
         "2|G1|15;3|G1|15;1|G2|3"},
    };
    // Dates: adding to a month's end lands on the last day when the target month is shorter
    // (2024-01-31 becomes 2024-02-29), otherwise it keeps the day (04-30 becomes 05-30). datediff
    // counts crossed boundaries: 01-31 to 02-01 is 1 month, and 10:00 back to 23:59:59 the day
    // before is -601 minutes.
    expectRows(cases, std::size(cases), run);
}

// A zero divisor and a text that is no number are errors, as in T-SQL, not SQLite's null;
// a write that meets one changes nothing.
TEST_F(SqlConstructs, DivisionByZeroAndNonNumbersAreErrors)
{
    // 7/2 is integer division, giving 3, and -8/(1+1)*3 runs left to right as -4*3=-12. A null
    // divisor yields null, not an error. With where 1 = 0 no row is evaluated, so 1/0 never runs
    // and the result is empty. ' 1e3' with a leading space still converts.
    const Case cases[] = {
        {"select 1/0", "error: Divide by zero error encountered."},
        {"select 1.0/0", "error: Divide by zero error encountered."},
        {"select 10 % 0", "error: Divide by zero error encountered."},
        {"select 1/0.0, 2", "error: Divide by zero error encountered."},
        {"select Qty / (Qty - Qty) from GoodsStock", "error: Divide by zero error encountered."},
        {"select 1 / '0'", "error: Divide by zero error encountered."},
        {"select 7/2, 7.0/2, 10 % 3, 5/null, -8/(1+1)*3", "3|3.5|1|null|-12"},
        {"select Amount/Qty from GoodsStock where Qty <> 0 order by stkno", "10;10;10"},
        {"select 1/0 from GoodsStock where 1 = 0", ""},
        {"select cast('nan' as float)", "error: Error converting data type varchar to float: 'nan'"},
        {"select convert(float, 'inf')", "error: Error converting data type varchar to float: 'inf'"},
        {"select cast('1e999' as float)", "error: Error converting data type varchar to float: '1e999'"},
        {"select cast(' 1e3' as float), isnumeric('nan'), isnumeric('12.5')", "1000|0|1"},
    };
    expectRows(cases, std::size(cases), run);

    // In the second batch, stkno 1 first gets Qty 1, then 10 % (1-1) fails on it. The sums 180|18
    // (10+5+3) show that the failed batch and the whole-table update left nothing behind,
    // including the earlier statement of the same batch.
    engine->begin();
    EXPECT_THROW(engine->execute(QStringLiteral("update GoodsStock set Amount = Amount / 0")), SqlError);
    EXPECT_THROW(engine->execute(QStringLiteral("update GoodsStock set Qty = 1 where stkno = 1  update GoodsStock set Amount = 10 % (Qty - 1)")),
                 SqlError);
    EXPECT_EQ(rowsText(engine->execute(QStringLiteral("select sum(Amount), sum(Qty) from GoodsStock"))).toStdString(), "180|18");
    engine->rollback();
}

TEST_F(SqlConstructs, LikeTakesBracketSetsAndEscapes)
{
    // '[%]' and '[_]' match a literal character. 'a_b%' matches G3 but not 'abc', whose third
    // character is c. Matching is case-insensitive ('ABC' finds G4). A null pattern matches no
    // row. An unclosed '[' is taken literally, and '[]]' matches ']'.
    const Case cases[] = {
        {"select Goodsid from Goods where CName like '%5[%]%'", "G2"},
        {"select Goodsid from Goods where CName like '%a[_]b%'", "G3"},
        {"select Goodsid from Goods where CName like 'a_b%' order by Goodsid", "G3"},
        {"select Goodsid from Goods where CName like '[a-b]%' order by Goodsid", "G3;G4"},
        {"select Goodsid from Goods where CName like '[^a]%' order by Goodsid", "G1;G2"},
        {"select Goodsid from Goods where CName not like '%[%_]%' order by Goodsid", "G1;G4"},
        {"select Goodsid from Goods where CName like 'ABC'", "G4"},
        {"select Goodsid from Goods where CName like '%5\\%%' escape '\\'", "G2"},
        {"select Goodsid from Goods where CName like N'%水%' order by Goodsid", "G1;G2"},
        {"select count(*) from Goods where CName like null", "0"},
        {"select case when '[x' like '[x' then 1 else 0 end, case when ']' like '[]]' then 1 else 0 end", "1|1"},
    };
    expectRows(cases, std::size(cases), run);
}

TEST_F(SqlConstructs, CommonTableExpressions)
{
    // In the second case q > 5 keeps G1 (15) and drops G2 (3). The third case sets G1 to 150 and
    // G2 to 30 through the CTE, and the select after it sees those prices.
    const Case cases[] = {
        {"with s as (select Goodsid, sum(Qty) q from GoodsStock group by Goodsid) select Goodsid, q from s order by Goodsid",
         "G1|15;G2|3"},
        {"with s(g, q) as (select Goodsid, sum(Qty) from GoodsStock group by Goodsid), t as (select g from s where q > 5) "
         "select g from t",
         "G1"},
        // a with serving an update is a write; the statement after it is one of its own
        {"with s as (select Goodsid, sum(Amount) a from GoodsStock group by Goodsid) "
         "update Goods set Price = (select a from s where s.Goodsid = Goods.Goodsid) where Goodsid in (select Goodsid from s) "
         "select Goodsid, Price from Goods where Price > 0 order by Goodsid",
         "G1|150;G2|30"},
    };
    expectRows(cases, std::size(cases), run);
    // A lookup that knows no table: the plan's writes flag must come from the statement's shape
    // alone. It is false for a WITH feeding a select and true for one feeding a delete.
    const TableLookup none = [](const QString &) -> const TableDef * { return nullptr; };
    EXPECT_FALSE(sql::buildPlan(QStringLiteral("with s as (select 1 a) select a from s"), none).writes);
    EXPECT_TRUE(sql::buildPlan(QStringLiteral("with s as (select 1 a) delete from Goods where 1 in (select a from s)"), none).writes);
}

// Another connection holds the write lock: a read-only WITH still reads.
TEST_F(SqlConstructs, AReadOnlyWithTakesNoWriteLock)
{
    // A second connection on the same file opens a transaction and updates Goods, and that
    // transaction stays open while the main engine reads.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    {
        SqlEngine writer(other);
        writer.begin();
        writer.execute(QStringLiteral("update Goods set Price = 1 where Goodsid = 'G1'"));
        // No begin() is called here, so the read runs outside the fixture's transaction.
        sqlite3_busy_timeout(db, 0); // a write lock would fail at once instead of waiting
        try {
            const ResultSet r = engine->execute(
                QStringLiteral("with s as (select Goodsid from Goods where Goodsid like 'G%') select count(*) from s"));
            EXPECT_EQ(rowsText(r).toStdString(), "4");
        } catch (const SqlError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        // The timeout is restored before the writer rolls back, so later cases wait for locks
        // again.
        sqlite3_busy_timeout(db, 10000);
        writer.rollback();
    }
    sqlite3_close(other);
}

// tokenize gives each token's start offset. Cutting the text just before token n, for n from 1,
// yields every proper prefix, from the first token up to all but the last. The complete statement
// is never run here.
TEST_F(SqlConstructs, ABrokenStatementGetsAClearError)
{
    // Every prefix of real statements: it runs or it is refused with a message; nothing else.
    const char *statements[] = {
        "alter table Wage add F_Test numeric(12,2) default 0",
        "update g set g.Price = isnull(x.amt, -1) from Goods g left join (select Goodsid, sum(Amount) amt from GoodsStock "
        "group by Goodsid) x on x.Goodsid = g.Goodsid where g.Goodsid in ('G1','G2')",
        "select identity(int,1,1) as n, Goodsid, convert(varchar(10), FDate, 120) d into #t from GoodsStock order by FDate",
        "delete s from GoodsStock s join Depart d on d.DepartId = s.Deptid",
        "with s(g) as (select Goodsid from Goods) select top 2 g, case when g like '[G]%' then 1 else 0 end from s",
        "if exists(select 1 from Goods) begin update Goods set Price = cast(Price as int) end else select datename(month, getdate())",
        "create table #x (a int identity(1,1) not null primary key, b varchar(10) default '')",
        "exec sp_rename N'Goods.Remark', N'Remark2', 'COLUMN'",
    };
    for (const char *statement : statements) {
        const Tokens all = sql::tokenize(QString::fromUtf8(statement));
        for (int n = 1; n < all.size(); ++n) {
            const QString prefix = QString::fromUtf8(statement).left(all[n].pos);
            engine->begin();
            try {
                engine->execute(prefix);
            } catch (const SqlError &e) {
                // A refusal passes only if it carries a non-blank message. Any other
                // std::exception counts as a failure.
                EXPECT_FALSE(e.message().trimmed().isEmpty()) << prefix.toStdString();
            } catch (const std::exception &e) {
                ADD_FAILURE() << prefix.toStdString() << " -> " << e.what();
            }
            engine->rollback();
        }
    }
    // Each of these is turned away with its own message instead of running partly.
    const Case refused[] = {
        {"alter table Wage add", "error: Incorrect syntax near 'add': a column name and type are missing"},
        {"select Goodsid, sum(Qty) from GoodsStock group by Goodsid with rollup", "error: group by ... with rollup is not supported"},
        {"update Goods set Price = 1 where 1 = 0 select @@rowcount", "error: '@@rowcount' is not supported"},
        {"with s as (select 1 a)", "error: Incorrect syntax near 'with': no statement follows it"},
    };
    expectRows(refused, std::size(refused), run);
}

TEST_F(SqlConstructs, NestingBeyondTheLimitIsRefusedAndModerateNestingRuns)
{
    // Each text is nested 10000 levels deep through a different construct: parentheses, case,
    // subqueries, function calls, if, begin/end and unary minus. Each must be refused with the
    // nesting error.
    auto repeat = [](const char *s, int n) { return QString::fromUtf8(s).repeated(n); };
    const int deep = 10000;
    const QString texts[] = {
        QStringLiteral("select ") + repeat("(", deep) + u'1' + repeat(")", deep),
        QStringLiteral("select ") + repeat("case when 1=1 then ", deep) + u'1' + repeat(" end", deep),
        QStringLiteral("select ") + repeat("(select ", deep) + u'1' + repeat(")", deep),
        QStringLiteral("select ") + repeat("isnull(", deep) + u'1' + repeat(",0)", deep),
        repeat("if 1=1 ", deep) + QStringLiteral("select 1"),
        repeat("begin ", deep) + QStringLiteral("select 1") + repeat(" end", deep),
        QStringLiteral("select ") + repeat("- ", deep) + u'1',
    };
    for (const QString &text : texts) {
        const QString got = run(text.toUtf8().constData());
        EXPECT_TRUE(got.startsWith(QLatin1String("error: The statement is nested too deeply"))) << got.left(200).toStdString();
    }
    // Twenty levels of isnull, and of if/begin, stay within the limit and return their value.
    const int fine = 20;
    EXPECT_EQ(run((QStringLiteral("select ") + repeat("isnull(", fine) + u'1' + repeat(",0)", fine)).toUtf8().constData())
                  .toStdString(),
              "1");
    EXPECT_EQ(run((repeat("if 1=1 begin ", fine) + QStringLiteral("select 2") + repeat(" end", fine)).toUtf8().constData())
                  .toStdString(),
              "2");
}

// Over the wire: the server answers a nesting bomb with an error and goes on
// serving; and the in/out work table holds each connection's own rows.
TEST(SqlConstructsServer, NestingBombIsAnErrorAndWorkTableRowsStayWithTheirConnection)
{
    using namespace zentortest;
    // All clients use the one shared server. a and b log on as separate connections.
    TestServer &server = TestServer::instance();
    WireClient a(server.host(), server.port()), b(server.host(), server.port());
    ASSERT_TRUE(a.logonDemo());
    ASSERT_TRUE(b.logonDemo());

    // 100000 parentheses over the wire. The call fails with the nesting message, and the same
    // connection then answers select 1, so the connection is still served.
    const QString bomb = QStringLiteral("select ") + QStringLiteral("(").repeated(100000) + u'1' + QStringLiteral(")").repeated(100000);
    const plat::wire::Reply r = a.call(QStringLiteral("GetData"), {plat::Variant(bomb)});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("nested too deeply"))) << r.error.toStdString();
    EXPECT_EQ(cell(a.getData(QStringLiteral("select 1 as one")), 0, QStringLiteral("one")).toInt(), 1);

    // Each connection clears and fills the work table. b's delete runs after a's insert, yet a
    // still finds A1 alone, and b finds its two rows, with B2 second by order.
    a.runSqlEx(QStringLiteral("delete from GoodsInoutSum insert GoodsInoutSum(Goodsid, Unit, QmQty) values('A1', 'x', 1)"));
    b.runSqlEx(QStringLiteral("delete from GoodsInoutSum insert GoodsInoutSum(Goodsid, Unit, QmQty) values('B1', 'x', 2) "
                              "insert GoodsInoutSum(Goodsid, Unit, QmQty) values('B2', 'x', 3)"));
    const plat::DataPacket ofA = a.getData(QStringLiteral("select Goodsid, QmQty from GoodsInoutSum"));
    ASSERT_EQ(ofA.rowCount(), 1);
    EXPECT_EQ(cell(ofA, 0, QStringLiteral("Goodsid")).toString(), QStringLiteral("A1"));
    const plat::DataPacket ofB = b.getData(QStringLiteral("select Goodsid from GoodsInoutSum order by Goodsid"));
    ASSERT_EQ(ofB.rowCount(), 2);
    EXPECT_EQ(cell(ofB, 1, QStringLiteral("Goodsid")).toString(), QStringLiteral("B2"));
    // a connection that never filled it sees none of the others' rows
    WireClient c(server.host(), server.port());
    ASSERT_TRUE(c.logonDemo());
    EXPECT_EQ(c.getData(QStringLiteral("select * from GoodsInoutSum")).rowCount(), 0);
    // the reader's join with the shared goods table still types its columns
    const plat::DataPacket joined = a.getData(
        QStringLiteral("select s.Goodsid, g.CName GoodsName, s.QmQty from GoodsInoutSum s left join Goods g on g.Goodsid = s.Goodsid"));
    ASSERT_EQ(joined.rowCount(), 1);
    // The third column, QmQty, keeps its Decimal type when the work table is left-joined with
    // Goods.
    EXPECT_EQ(joined.fields[2].type, plat::FieldType::Decimal);
}
