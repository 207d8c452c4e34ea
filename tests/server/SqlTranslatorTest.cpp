// The T-SQL translator stage by stage: tokens, statement boundaries, and the
// SQLite text each rewrite produces (tables of input -> expected output).
#include "sql/SqlTranslator.h"

#include <gtest/gtest.h>

using namespace zentor;
using namespace zentor::sql;

namespace {

// A two-table schema for the typing decisions ('+' on text, convert scales).
const TableDef *fixtureTable(const QString &name)
{
    // The tables are built once, on the first call, by an immediately invoked lambda; because the
    // list is static, the pointer returned below stays valid after the call returns.
    static const QList<TableDef> tables = [] {
        // col fills one ColumnDef. Size, precision and scale default to 0, so col("Fdate",
        // ColumnType::DateTime) leaves all three at 0, and only the decimal columns pass a
        // precision and scale, as in conAmt at 12,2.
        auto col = [](const char *n, ColumnType t, int size = 0, int p = 0, int s = 0) {
            ColumnDef c;
            c.name = QString::fromLatin1(n);
            c.type = t;
            c.size = size;
            c.precision = p;
            c.scale = s;
            return c;
        };
        TableDef cust;
        cust.name = QStringLiteral("Cust");
        cust.columns = {col("custno", ColumnType::Text, 10), col("custname", ColumnType::Text, 40),
                        col("conAmt", ColumnType::Decimal, 0, 12, 2), col("Fdate", ColumnType::DateTime),
                        col("cnt", ColumnType::Integer, 4)};
        TableDef bill;
        bill.name = QStringLiteral("Bill");
        bill.columns = {col("billno", ColumnType::Text, 20), col("custno", ColumnType::Text, 10),
                        col("A01", ColumnType::Decimal, 0, 12, 2)};
        return QList<TableDef>{cust, bill};
    }();
    // The match ignores case, so "cust" and "CUST" both find Cust; any other name, such as a #temp
    // table, yields nullptr.
    for (const TableDef &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Renders one plan node as a single line: statement nodes as their SQLite text, and control or DDL
// nodes as a keyword followed by their key fields, so that a whole plan can be compared as plain
// text.
QString nodeText(const Node &n)
{
    switch (n.kind) {
    case Node::Sql:
    // A select ... into node prints only its sql, so the expected text in the tests shows the
    // select without its into clause.
    case Node::SelectInto: return n.sql;
    case Node::If: return QStringLiteral("IF ") + n.sql;
    // Arguments are joined with '|', so a call with three arguments prints as the procedure name
    // followed by a|b|c.
    case Node::Exec: return QStringLiteral("EXEC ") + n.proc + u' ' + n.args.join(u'|');
    case Node::Block: return QStringLiteral("BLOCK");
    case Node::CreateTable: return QStringLiteral("CREATE ") + n.table.name;
    case Node::DropTable: return QStringLiteral("DROP ") + n.names.join(u',');
    case Node::AlterAdd: return QStringLiteral("ADD ") + n.target + u'.' + n.column.name + u' ' + n.column.type.tsql;
    case Node::AlterColumn: return QStringLiteral("ALTER ") + n.target + u'.' + n.column.name + u' ' + n.column.type.tsql;
    case Node::AlterDrop: return QStringLiteral("DROPCOL ") + n.target + u'.' + n.names.join(u',');
    case Node::Noop: return QStringLiteral("NOOP");
    }
    // Reached only for a kind that no case lists; such a node prints as an empty line.
    return {};
}

// Depth-first: each node is printed before its children, and every level is indented two more
// spaces, so an IF with one child prints "IF ..." followed by "  delete ...".
void walk(const Node &n, const QString &indent, QStringList &out)
{
    out << indent + nodeText(n);
    for (const Node &c : n.children)
        walk(c, indent + QStringLiteral("  "), out);
}

// Translates one batch against the fixture schema and flattens every top-level node, with its
// children, into lines in plan order.
QStringList planSql(const QString &tsql)
{
    const Plan p = buildPlan(tsql, fixtureTable);
    QStringList out;
    for (const Node &n : p.nodes)
        walk(n, QString(), out);
    return out;
}

} // namespace

// Each token is dumped as a kind letter, an asterisk for an N'' string, a colon and the token
// text. The cases show that brackets and double quotes are stripped from names, doubled quotes
// collapse, comments vanish, 0x is dropped from blobs, and tempdb..#x becomes a name, two dots and
// a name.
TEST(SqlTokenizer, TokensOfTheClientsForms)
{
    struct Case { const char *sql; const char *dump; };
    const Case cases[] = {
        {"select [a b],\"c\" from #tt", "N:select Q:a b O:, Q:c N:from N:#tt"},
        {"N'中文''x' + 'it''s'", "S*:中文'x O:+ S:it's"},
        {"'%s'insert", "S:%s N:insert"},
        {"a<>b!=c<=d>=e", "N:a O:<> N:b O:!= N:c O:<= N:d O:>= N:e"},
        {"1.50 2e3 .5 0x0aFF", "#:1.50 #:2e3 #:.5 B:0aFF"},
        {"x -- note\n/* block */ y", "N:x N:y"},
        {"@@rowcount @p tempdb..#x", "N:@@rowcount N:@p N:tempdb O:. O:. N:#x"},
    };
    for (const Case &c : cases) {
        QStringList dump;
        for (const Token &t : tokenize(QString::fromUtf8(c.sql))) {
            // N is a name, Q a quoted name, S a string, # a number and B a blob; everything else,
            // operators and punctuation alike, prints as O.
            const char *k = t.kind == Tok::Name ? "N" : t.kind == Tok::QuotedName ? "Q" : t.kind == Tok::String ? "S"
                : t.kind == Tok::Number ? "#" : t.kind == Tok::Blob ? "B" : "O";
            dump << QString::fromLatin1(k) + (t.national ? QStringLiteral("*") : QString()) + u':' + t.text;
        }
        // The input is streamed after the assertion so that a failure names the case that broke.
        EXPECT_EQ(dump.join(u' ').toStdString(), std::string(c.dump)) << c.sql;
    }
}

// A string, a bracketed name or a block comment still open at the end of the input must raise
// SqlError instead of yielding a token.
TEST(SqlTokenizer, UnterminatedTextIsAnError)
{
    EXPECT_THROW(tokenize(QStringLiteral("select 'abc")), SqlError);
    EXPECT_THROW(tokenize(QStringLiteral("select [abc")), SqlError);
    EXPECT_THROW(tokenize(QStringLiteral("select /* abc")), SqlError);
}

// Statements may follow each other with no separator at all, so the splitter must find each
// boundary from keywords alone. A union, case ... end and a subquery's select stay inside one
// statement, while if, begin, end and else each open a range of their own.
TEST(SqlSplitter, StatementsWithoutSeparators)
{
    struct Case { const char *sql; const char *firsts; };
    const Case cases[] = {
        {"delete from T where a='1'insert T(a) values('2')", "delete|insert"},
        {"insert wage(a,b) select a,b from e where x=1 select 1", "insert|select"},
        {"select a from x union all select b from y", "select"},
        {"alter table T drop column c delete from P where t='T'", "alter|delete"},
        {"alter table T alter column c int", "alter"},
        {"if object_id('tempdb..#tt') is not null drop table #tt  if object_id('tempdb..#tt2') is not null drop table #tt2 ",
         "if|drop|if|drop"},
        {"select case when a=1 then 'x' else 'y' end from T", "select"},
        {"update T set a=1 where b=2; update T set a=2", "update|update"},
        {"if exists(select * from T) begin delete from T select 1 end else select 2", "if|begin|delete|select|end|else|select"},
        {"exec Proc_A 'x',1 exec Proc_B", "exec|exec"},
    };
    for (const Case &c : cases) {
        const Tokens t = tokenize(QString::fromUtf8(c.sql));
        QStringList firsts;
        // r.first is the index of a statement's first token in t; its lowercased text is used to
        // identify the statement.
        for (const auto &r : splitStatements(t))
            firsts << t[r.first].text.toLower();
        EXPECT_EQ(firsts.join(u'|').toStdString(), std::string(c.firsts)) << c.sql;
    }
}

// Each case must plan to exactly one node, and its SQLite text is compared verbatim, including the
// spaces and parentheses the rewriter emits, so any change to output spacing fails these rows.
TEST(SqlRewriter, SqliteTextOfEachRewrite)
{
    struct Case { const char *tsql; const char *sqlite; };
    const Case cases[] = {
        // top N, also in a subquery, goes to a limit at the end of its own select
        {"select top 5 custno from Cust order by custno desc", "select custno from Cust order by custno desc limit 5"},
        {"select * from (select top 3 custno from Cust order by conAmt desc) x",
         "select * from(select custno from Cust order by conAmt desc limit 3 ) x"},
        // isnull is a keyword in SQLite
        {"select isnull(conAmt,0) a from Cust", "select ifnull (conAmt, 0) a from Cust"},
        // '+' between texts concatenates; between numbers it adds
        {"select custno+'-'+custname t, cnt+1 n from Cust",
         "select (((custno) || ('-')) || (custname)) t, cnt + 1 n from Cust"},
        {"select 'a'+convert(varchar,cnt) x from Cust", "select (('a') || (zt_convert ( 'varchar' , cnt))) x from Cust"},
        // convert of a decimal column to text keeps its scale
        {"select convert(varchar,conAmt) x from Cust", "select zt_convert ( 'varchar' , conAmt , null, 2 ) x from Cust"},
        // N'..' and [names]
        {"select N'中文' x from [Cust]", "select '中文' x from \"Cust\""},
        // insert/delete without into/from
        {"insert Cust(custno) values('1')", "insert into Cust(custno) values('1')"},
        {"delete Cust where custno='1'", "delete from Cust where custno = '1'"},
        // update ... from the same table with an alias: a plain correlated update
        {"update Cust set conAmt=(select sum(A01) from Bill where custno=c.custno) from Cust c where c.custno='001'",
         "update Cust as c set conAmt = (select sum(A01) from Bill where custno = c.custno) where c.custno = '001'"},
        {"update Cust set cnt=1 from Cust where custno='1'", "update Cust set cnt = 1 where custno = '1'"},
        // ... and with a joined table: the join runs once, carrying the target row and the new values
        {"update Cust set cnt=1 from Cust c join Bill b on b.custno=c.custno where b.A01>0",
         "update Cust AS zt_u set cnt = zt_f.zt_c0 from (select c.rowid AS zt_rid, 1 AS zt_c0 from Cust c join Bill b "
         "on b.custno = c.custno where b.A01 > 0) AS zt_f where zt_u.rowid = zt_f.zt_rid"},
        // date parts, conversions, left/right (keywords in SQLite), table hints
        {"select DATEPART(month,Fdate) m from Cust", "select zt_datepart ( 'month' , Fdate) m from Cust"},
        {"select convert(int,Fdate) d, cast(cnt as varchar(10)) c from Cust",
         "select zt_convert ( 'int' , Fdate) d, zt_convert ( 'varchar(10)', cnt) c from Cust"},
        {"select left(custname,2) l from Cust with (nolock)", "select zt_left (custname, 2) l from Cust"},
        // an unnamed computed column is named by its text
        {"select count(*), custno from Cust", "select count(*) AS \"count(*)\" , custno from Cust"},
        {"select distinct(custno) from Cust", "select distinct(custno) AS \"custno\" from Cust"},
        // #temp names
        {"select * from #tt", "select * from \"#tt\""},
        // alias = expression, and qualified set targets
        {"select n = cnt + 1 from Cust", "select cnt + 1 AS n from Cust"},
        {"update c set c.cnt=1 from Cust c join Bill b on b.custno=c.custno",
         "update Cust AS zt_u set cnt = zt_f.zt_c0 from (select c.rowid AS zt_rid, 1 AS zt_c0 from Cust c join Bill b "
         "on b.custno = c.custno) AS zt_f where zt_u.rowid = zt_f.zt_rid"},
    };
    for (const Case &c : cases) {
        const QStringList got = planSql(QString::fromUtf8(c.tsql));
        // ASSERT stops the test at the first case that yields zero nodes or several, so got[0] is
        // never read out of range.
        ASSERT_EQ(got.size(), 1) << c.tsql;
        EXPECT_EQ(got[0].toStdString(), std::string(c.sqlite)) << c.tsql;
    }
}

// Here the whole indented plan is compared. An if becomes a select that yields 1 or 0, with its
// single statement indented beneath it, and the statement after that stays at the top level. Exec
// arguments lose their N prefix, and the ALTER and DROP forms become nodes of their own.
TEST(SqlRewriter, PlanNodesOfControlAndDdl)
{
    struct Case { const char *tsql; const char *plan; };
    const Case cases[] = {
        {"if exists(select * from Cust where custno='x') delete from Cust where custno='x' insert Cust(custno) values('x')",
         "IF select case when exists(select * from Cust where custno = 'x') then 1 else 0 end"
         "\n  delete from Cust where custno = 'x'\ninsert into Cust(custno) values('x')"},
        {"if object_id('tempdb..#tt') is not null drop table #tt",
         "IF select case when object_id('tempdb..#tt') is not null then 1 else 0 end\n  DROP #tt"},
        {"EXECUTE sp_rename N'dbo.Cust.cnt', N'cnt2', 'COLUMN'", "EXEC sp_rename 'dbo.Cust.cnt'|'cnt2'|'COLUMN'"},
        {"exec Proc_GetGoodsPrice 'a''b',1,'x', 0", "EXEC Proc_GetGoodsPrice 'a''b'|1|'x'|0"},
        {"Alter table Cust add F1 numeric(12,2)", "ADD Cust.F1 numeric(12,2)"},
        {"Alter table Cust alter column F1 varchar(20)", "ALTER Cust.F1 varchar(20)"},
        {"alter table Cust drop column F1 delete from Bill where billno='F1'", "DROPCOL Cust.F1\ndelete from Bill where billno = 'F1'"},
        {"create table #x (a int, b varchar(5))", "CREATE #x"},
        {"select custno into #c from Cust where 1=0", "select custno from Cust where 1 = 0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(planSql(QString::fromUtf8(c.tsql)).join(u'\n').toStdString(), std::string(c.plan)) << c.tsql;
}

// Checks the static type the planner derives for each select item from the fixture schema. For
// example, cnt/2 stays Integer because cnt is an Integer column, while A01/3 is a Decimal.
TEST(SqlRewriter, StaticTypesOfSelectItems)
{
    const Plan p = buildPlan(QStringLiteral(
                                 "select custno, sum(conAmt) s, count(*) n, custname+'-' t, getdate() g, conAmt*2 m, "
                                 "cnt/2 i, A01/3 d, convert(int,Fdate) c, len(custname) l, isnull(conAmt,0) z, c.* "
                                 "from Cust c join Bill b on b.custno=c.custno where 1=0"),
                             fixtureTable);
    ASSERT_EQ(p.nodes.size(), 1);
    const QList<SelectItem> &items = p.nodes[0].items;
    // The twelve items are eleven expressions plus c.*, which stays a single star item rather than
    // being expanded into columns.
    ASSERT_EQ(items.size(), 12);
    const ExprType expected[] = {ExprType::Text, ExprType::Decimal, ExprType::Integer, ExprType::Text, ExprType::DateTime,
                                 ExprType::Decimal, ExprType::Integer, ExprType::Decimal, ExprType::Integer,
                                 ExprType::Integer, ExprType::Decimal};
    // Only the first eleven items carry a type to check; the twelfth is the star item, which is
    // checked below.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(int(items[i].type.type), int(expected[i])) << i;
    EXPECT_EQ(items[1].type.scale, 2);   // sum keeps the column's scale
    EXPECT_EQ(items[5].type.scale, 2);   // times an integer
    EXPECT_EQ(items[7].type.scale, -1);  // a quotient has no fixed scale
    EXPECT_TRUE(items[11].star);
}

// Each batch is either a form with no rewrite (top ... percent, an unknown column type) or
// incomplete (an if with no statement after it, a case without end), and must throw SqlError
// rather than produce a plan.
TEST(SqlRewriter, RefusesWhatItCannotRun)
{
    EXPECT_THROW(buildPlan(QStringLiteral("select top 10 percent * from Cust"), fixtureTable), SqlError);
    EXPECT_THROW(buildPlan(QStringLiteral("create table T (a widget)"), fixtureTable), SqlError);
    EXPECT_THROW(buildPlan(QStringLiteral("if exists(select 1)"), fixtureTable), SqlError);
    EXPECT_THROW(buildPlan(QStringLiteral("select case when 1=1 then 2 from Cust"), fixtureTable), SqlError);
}
