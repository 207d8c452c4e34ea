// The payroll engine over the fixture's month on the stand-in server: the whole month run,
// saved and read back; calculation order, self-reference, failing formulas and the look-ups.
#include "PayrollFixture.h"

#include "interfaces/formula/FunctionNameCases.h"

#include <gtest/gtest.h>

namespace {

// Fixture that adds helpers for building engines, setting item formulas in sysFields and running
// A08 against a known starting value.
class PayrollEngineTest : public PayrollFixture
{
protected:
    // A fresh engine over the fixture's month is built for each call. Tests that need to change
    // the server, as in the refused-save test, construct their own instead.
    wage::PayrollEngine engine() { return wage::PayrollEngine(server(), &parser, QString::fromLatin1(kMonth)); }
    void setExpress(const char *col, const char *express)
    {
        // Single quotes in the formula are doubled so that the SQL string literal stays valid.
        exec(QStringLiteral("update sysFields set Express='%1' where TableEName='Wage' and ColumnEName='%2'")
                 .arg(QString::fromUtf8(express).replace(QLatin1Char('\''), QStringLiteral("''")), QLatin1String(col)));
    }
    // A08's formula set and its values reset to 7, then a run from T01's row; the messages.
    QStringList runA08(const char *express, bool allRows, wage::PayrollEngine::Result &result)
    {
        // Every row's A08 is set to 7 first, so an item left alone by a failing formula shows up
        // as 7.00 afterwards.
        exec(QStringLiteral("update wage set A08=7"));
        setExpress("A08", express);
        plat::ClientDataSet sheet;
        loadSheet(sheet);
        // The cursor is put on T01 because a run with allRows false calculates only the current
        // row.
        EXPECT_TRUE(sheet.locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
        wage::PayrollEngine e = engine();
        QStringList messages;
        e.setErrorSink([&](const QString &m) { messages << m; });
        result = e.run(sheet, allRows);
        return messages;
    }
};

// Runs all rows in one go and checks the saved values. It then reloads the sheet to prove that
// they reached the server.
TEST_F(PayrollEngineTest, WholeMonthIsCalculatedInOrderSavedAndReadBack)
{
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    ASSERT_EQ(sheet.recordCount(), 3);
    wage::PayrollEngine e = engine();
    QStringList messages;
    e.setErrorSink([&](const QString &m) { messages << m; });
    int rowsDone = 0;
    // Reports progress after each row. The last call must report 3 of 3.
    e.setRowDone([&](int done, int total) {
        rowsDone = done;
        EXPECT_EQ(total, 3);
    });
    const wage::PayrollEngine::Result r = e.run(sheet, true);
    EXPECT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_EQ(r.formulaErrors, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(rowsDone, 3);
    // No pending changes remain after a successful save.
    EXPECT_EQ(sheet.changeCount(), 0);
    // basic+bonus+allowance, absence*100, taxable, bracket tax, net, daily rate
    EXPECT_EQ(stored(QStringLiteral("T01")), QStringLiteral("6300.00|200.00|6100.00|155.00|5945.00|229.89"));
    EXPECT_EQ(stored(QStringLiteral("T02")), QStringLiteral("3200.00|0.00|3200.00|0.00|3200.00|137.93"));
    // no attendance row: no absence
    EXPECT_EQ(stored(QStringLiteral("T03")), QStringLiteral("10500.00|0.00|10500.00|845.00|9655.00|367.82"));

    // A second sheet loaded from the server, rather than the one that was calculated, shows that
    // the results were stored.
    plat::ClientDataSet again;
    loadSheet(again);
    ASSERT_TRUE(again.locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
    EXPECT_DOUBLE_EQ(again.fieldByName(QStringLiteral("A07")).asFloat(), 5945.0);
}

TEST_F(PayrollEngineTest, EmployeeAndAttendanceNumbersAddAsNumbers)
{
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    ASSERT_TRUE(sheet.locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
    wage::PayrollEngine e = engine();
    // Each looked-up value is substituted into the formula as a plain number, so the evaluator
    // adds them instead of joining text.
    EXPECT_EQ(e.expressionFor(sheet, QStringLiteral("A03")), QStringLiteral("5000+1000+300"));
    EXPECT_EQ(e.expressionFor(sheet, QStringLiteral("A04")), QStringLiteral("2*100"));
}

TEST_F(PayrollEngineTest, OnlyTheCurrentRowRunsAndLaterItemsGiveTheirOldValue)
{
    // The gross pay now runs last: the items before it see its value from before the run.
    exec(QStringLiteral("update sysFields set CalcEqNo=10 where TableEName='Wage' and ColumnEName='A03'"));
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    ASSERT_TRUE(sheet.locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
    // The engine runs on T01 only. T02 and T03 must stay untouched.
    const wage::PayrollEngine::Result r = engine().run(sheet, false);
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(sheet.fieldByName(QStringLiteral("Empid")).asString(), QStringLiteral("T01")); // back on its row
    // taxable = 0 - 200 (a negative value substitutes as one), no bracket below 0
    EXPECT_EQ(stored(QStringLiteral("T01")), QStringLiteral("6300.00|200.00|-200.00|0.00|-200.00|229.89"));
    // Rows outside the run are never written.
    EXPECT_EQ(stored(QStringLiteral("T02")), QStringLiteral("null|null|null|null|null|null"));
}

TEST_F(PayrollEngineTest, AFormulaOverItsOwnItemStartsFromTheValueBeforeTheRun)
{
    setExpress("A08", "工资.日薪+1");
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    wage::PayrollEngine e = engine();
    // Each run adds one to what A08 held before that run. Two runs therefore give 2.00, not a
    // value fed back within a single run.
    e.run(sheet, true);
    e.run(sheet, true);
    EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A08")), QStringLiteral("2.00"));
}

TEST_F(PayrollEngineTest, AFailingFormulaIsReportedAndKeepsItsItem)
{
    struct Case
    {
        const char *express;
        const char *message; // the start of the one message
    };
    const Case cases[] = {
        {"工资.基本工资/0", "公式计算错误:\r\n公式=a08=工资.基本工资/0\r\n\r\n出错信息如下:\r\n"},
        {"duty(工资.基本工资,3500", "请检查计税公式是否正确,该公式可能少一个右括号"},
        {"duty 工资.基本工资", "请检查计税公式是否正确,该公式可能少一个左括号"},
        {"工资.基本工资-duty", "请检查计税公式是否正确,该公式可能少一个左括号"},
        {"duty(工资.基本工资+1,3500)", "'5000+1' 不是有效的数值\r\n计算所得税有误,公式:duty(5000+1,3500)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.express);
        wage::PayrollEngine::Result r;
        // Each case runs on T01 only, starting from A08 = 7.
        const QStringList messages = runA08(c.express, false, r);
        EXPECT_EQ(r.formulaErrors, 1);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith(QString::fromUtf8(c.message))) << messages.first().toStdString();
        // the other formulas ran, the failing one left its item alone
        EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A07,A08")), QStringLiteral("5945.00|7.00"));
    }
}

TEST_F(PayrollEngineTest, CaptionsMatchWhateverTheirLetterCaseAndMissingEmployeesCountAsZero)
{
    // Renaming A02's caption to 'Bonus' lets the formula refer to it by that caption.
    exec(QStringLiteral("update sysFields set ColumnCName='Bonus' where TableEName='Wage' and ColumnEName='A02'"));
    setExpress("A03", "工资.基本工资+工资.Bonus+人事.津贴");
    // Moves T03's wage row to an employee id that has no personnel record.
    exec(QStringLiteral("update wage set Empid='T99' where Empid='T03'")); // no such employee
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    QStringList messages;
    wage::PayrollEngine e = engine();
    e.setErrorSink([&](const QString &m) { messages << m; });
    e.run(sheet, true);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A03")), QStringLiteral("6300.00"));
    // T99 gets 10000 where T03 had 10500. The missing employee's 人事 value counts as 0 instead of
    // failing the formula.
    EXPECT_EQ(stored(QStringLiteral("T99"), QStringLiteral("A03")), QStringLiteral("10000.00"));
}

TEST_F(PayrollEngineTest, ARefusedSaveKeepsTheResultsPending)
{
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    wage::PayrollServer s = server();
    // The save hook fails with an error text. The engine must pass this text back in the result.
    s.save = [](plat::ClientDataSet &, QString &err) {
        err = QStringLiteral("拒绝");
        return false;
    };
    wage::PayrollEngine e(s, &parser, QString::fromLatin1(kMonth));
    const wage::PayrollEngine::Result r = e.run(sheet, true);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.error, QStringLiteral("拒绝"));
    // All three calculated rows stay as pending changes, so the results are not lost.
    EXPECT_EQ(sheet.changeCount(), 3);
}

} // namespace

namespace {

// Groups the whole-run tests under their own name while reusing the engine fixture.
class PayrollEngineRunTest : public PayrollEngineTest
{
};

TEST_F(PayrollEngineRunTest, AFullRunCalculatesEveryRowWhateverTheSheetsSortAndFilter)
{
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    // Sorted on a formula column the run changes, and filtered to one employee.
    sheet.setIndexFieldNames(QStringLiteral("A07"), QStringLiteral("A07"));
    sheet.setFilter(QStringLiteral("Empid='T02'"));
    sheet.setFiltered(true);
    ASSERT_EQ(sheet.recordCount(), 1);
    wage::PayrollEngine e = engine();
    const wage::PayrollEngine::Result r = e.run(sheet, true);
    EXPECT_TRUE(r.saved) << r.error.toStdString();
    // All three rows are calculated even though the filter shows only one.
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A07")), QStringLiteral("5945.00"));
    EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A07")), QStringLiteral("3200.00"));
    EXPECT_EQ(stored(QStringLiteral("T03"), QStringLiteral("A07")), QStringLiteral("9655.00"));
    // The user's view comes back as it was.
    EXPECT_TRUE(sheet.filtered());
    EXPECT_EQ(sheet.recordCount(), 1);
    EXPECT_EQ(sheet.indexFieldNames(), QStringLiteral("A07"));
    EXPECT_EQ(sheet.fieldByName(QStringLiteral("Empid")).asString(), QStringLiteral("T02"));
}

TEST_F(PayrollEngineRunTest, AFormulaThatCannotRunIsReportedOnceNamingWhyAndKeepsItsItem)
{
    struct Case
    {
        const char *express;
        const char *reason; // what the one message says after the formula
    };
    const Case cases[] = {
        {"工资.基本工资*工资.检察", "未知的项目名称:工资.检察"},
        {"工资.基本工资*(0.1+", "公式语法错误:缺少右括号"},
        {"工资.基本工资*0.1+", "公式语法错误:公式不完整:“+”后缺少运算对象"},
        {"工资.基本工资 0.1", "公式语法错误:“工资.基本工资”和“0.1”之间缺少运算符"},
        {"工资.基本工资*1.1@", "公式语法错误:无法识别的字符“@”"}, // a stray character at the very end
        // names that name nothing would compute as empty values
        {"roud(工资.基本工资*0.1,2)", "未知的函数:roud"},
        {"a99*2+5", "未知的项目名称:a99"},
        {"工资.基本工资+xyz", "未知的项目名称:xyz"},
        {"工资.基本工资/21.75 {日薪} + 日薪", "未知的项目名称:日薪"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.express);
        wage::PayrollEngine::Result r;
        // Each case runs over all rows, so every row hits the same failing formula, yet exactly
        // one message is expected.
        const QStringList messages = runA08(c.express, true, r);
        // A formula error does not block the save of the other items.
        EXPECT_TRUE(r.saved);
        EXPECT_EQ(r.formulaErrors, 1);
        ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
        // The message is built from a fixed frame: the formula as written, then the reason, then
        // the closing request to check formula and data.
        EXPECT_EQ(messages.first(), QStringLiteral("公式计算错误:\r\n公式=a08=") + QString::fromUtf8(c.express)
                                        + QStringLiteral("\r\n\r\n出错信息如下:\r\n") + QString::fromUtf8(c.reason)
                                        + QStringLiteral("\r\n请检查公式和数据的合法性!"));
        // Each row keeps its A08 of 7.
        for (const char *id : {"T01", "T02", "T03"})
            EXPECT_EQ(stored(QLatin1String(id), QStringLiteral("A08")), QStringLiteral("7.00"));
        EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A07")), QStringLiteral("5945.00"));
    }
}

TEST_F(PayrollEngineRunTest, AFunctionNamedWithoutItsArgumentsIsRefusedAsTheEditorRefusesIt)
{
    for (const formulatest::FunctionNameCase &c : formulatest::kFunctionNameCases) {
        SCOPED_TRACE(c.formula);
        wage::PayrollEngine::Result r;
        const QStringList messages = runA08(c.formula, true, r);
        EXPECT_TRUE(r.saved) << r.error.toStdString();
        // An empty refusal marks a formula the editor accepts. That formula must compute the
        // listed value with no message.
        if (*c.refusal) {
            EXPECT_EQ(r.formulaErrors, 1);
            EXPECT_EQ(messages, QStringList{QStringLiteral("公式计算错误:\r\n公式=a08=") + QString::fromUtf8(c.formula)
                                            + QStringLiteral("\r\n\r\n出错信息如下:\r\n") + QString::fromUtf8(c.refusal)
                                            + QStringLiteral("\r\n请检查公式和数据的合法性!")});
            EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A08")), QStringLiteral("7.00")) << "the item keeps its value";
        } else {
            EXPECT_EQ(r.formulaErrors, 0);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A08")), QString::fromUtf8(c.stored));
        }
    }
}

TEST_F(PayrollEngineRunTest, OnlyWholeCaptionsMatchAndTheLongestWins)
{
    // Items whose captions begin others': "基本" ends where a letter goes on; "社保" and "夜班"
    // end before a bracket or a blank that belongs to the longer caption.
    for (int i = 9; i <= 12; ++i) {
        QString msg;
        // The columns are added with the i-th number zero-padded to two digits, for example 9
        // becomes A09. The returned message is ignored.
        calls->execMySQL(QStringLiteral("alter table wage add A%1 numeric(12,2)").arg(i, 2, 10, QLatin1Char('0')), msg, false);
    }
    // The captions are chosen so that one begins another's: 基本 is a prefix of 基本工资, 社保 of 社保(个人),
    // and 夜班 补贴 contains a blank.
    execAll({item("A09", "基本", 0, 9, 0, ""), item("A10", "社保", 0, 10, 0, ""), item("A11", "社保(个人)", 0, 11, 0, ""),
             item("A12", "夜班 补贴", 0, 12, 0, ""),
             QStringLiteral("update wage set A09=1,A10=2,A11=400,A12=30 where Empid='T01'")});
    struct Case
    {
        const char *express;
        const char *expression; // for T01
    };
    // Each case must resolve to the longest whole caption. For example, 工资.社保(个人) gives 400, not
    // 社保's 2 followed by "(个人)".
    const Case cases[] = {
        {"工资.基本工资/21.75", "5000/21.75"},
        {"工资.社保(个人)/21.75", "400/21.75"},
        {"工资.社保+工资.社保(个人)", "2+400"},
        {"工资.夜班 补贴*2", "30*2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.express);
        setExpress("A08", c.express);
        plat::ClientDataSet sheet;
        loadSheet(sheet);
        ASSERT_TRUE(sheet.locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
        wage::PayrollEngine e = engine();
        QString error;
        EXPECT_EQ(e.expressionFor(sheet, QStringLiteral("A08"), &error), QString::fromUtf8(c.expression));
        EXPECT_EQ(error, QString());
    }
    // The longer item renamed away: its old caption is unknown, not "基本" followed by "工资".
    setExpress("A08", "工资.基本工资/21.75");
    // After A01 is renamed, 基本工资 names no item, so the lookup must not fall back to the shorter
    // 基本.
    exec(QStringLiteral("update sysFields set ColumnCName='底薪' where TableEName='Wage' and ColumnEName='A01'"));
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    wage::PayrollEngine e = engine();
    QString error;
    // An unresolvable name gives an empty expression and sets the error text.
    EXPECT_TRUE(e.expressionFor(sheet, QStringLiteral("A08"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("未知的项目名称:工资.基本工资"));
}

TEST_F(PayrollEngineRunTest, CommentsAndTextsAreNoNamesAndColumnsNameTheirItems)
{
    // Every formula reduces to 5000/21.75 for T01. This holds with the trailing name inside a
    // comment, the name inside a text, the bare column a01, or an assignment to x.
    const char *const formulas[] = {
        "工资.基本工资/21.75 {日薪}",
        "工资.基本工资/21.75 // 日薪",
        "/* 日薪 */ 工资.基本工资/21.75",
        "a01/21.75",
        "iif(trim(\"工资.检察 xyz\")=\"工资.检察 xyz\",工资.基本工资/21.75,0)",
        "x := 工资.基本工资/21.75",
    };
    for (const char *express : formulas) {
        SCOPED_TRACE(express);
        wage::PayrollEngine::Result r;
        const QStringList messages = runA08(express, true, r);
        EXPECT_EQ(r.formulaErrors, 0);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_EQ(stored(QStringLiteral("T01"), QStringLiteral("A08")), QStringLiteral("229.89"));
    }
}

TEST_F(PayrollEngineRunTest, ResultsAreKeptAtTheColumnsScaleHalvesAwayFromZero)
{
    struct Case
    {
        const char *column;
        const char *express;
        double kept;
    };
    // A13 keeps no decimals, A14 three.
    QString msg;
    calls->execMySQL(QStringLiteral("alter table wage add A13 numeric(12,0)"), msg, false);
    calls->execMySQL(QStringLiteral("alter table wage add A14 numeric(12,3)"), msg, false);
    execAll({item("A13", "日薪整", 1, 13, 7, ""), item("A14", "日薪精", 1, 14, 8, "")});
    const Case cases[] = {
        {"A08", "0.125", 0.13},   {"A08", "-0.125", -0.13}, {"A08", "1.005", 1.01}, {"A08", "399.9+0.00000000000003", 399.9},
        {"A08", "工资.基本工资/21.75", 229.89}, {"A13", "5000/21.75", 230}, {"A14", "5000/21.75", 229.885},
        {"A13", "-2.5", -3},      {"A14", "0.0005", 0.001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.express);
        setExpress(c.column, c.express);
        plat::ClientDataSet sheet;
        loadSheet(sheet);
        ASSERT_TRUE(sheet.locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
        wage::PayrollEngine e = engine();
        // The engine calculates the current row only, without saving, and the rounded value is
        // read straight from the sheet.
        e.calculate(sheet, false);
        EXPECT_EQ(sheet.fieldByName(QLatin1String(c.column)).asFloat(), c.kept) << c.column;
    }
    // A second run over saved results has nothing to send.
    plat::ClientDataSet sheet;
    loadSheet(sheet);
    EXPECT_TRUE(engine().run(sheet, true).saved);
    plat::ClientDataSet again;
    loadSheet(again);
    // Recalculating values that are already saved and rounded must produce identical values, so no
    // changes are recorded.
    engine().calculate(again, true);
    EXPECT_EQ(again.changeCount(), 0);
}

} // namespace
