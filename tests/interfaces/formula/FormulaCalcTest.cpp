// Values of formulas: operators, functions, variables, errors, and a randomised check of
// arithmetic against a small reference evaluator.
#include "FormulaTestUtil.h"

#include "platform/core/VariantOps.h"

#include <gtest/gtest.h>

#include <QDate>

#include <random>

using namespace formulatest;
using plat::Variant;

namespace {

// A fixed clock for every parser here: "date", "now" and the EndofMonth fallbacks all resolve to
// 2026-12-14 09:30.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 30, 0));

std::unique_ptr<TExprParser> makeParser()
{
    auto p = std::make_unique<TExprParser>();
    // The first callable gives the date-time and the second the tick count. 4000000000 is above
    // the int32 range, so the tick case checks that it comes back as a 64-bit integer.
    p->SetClock([] { return kNow; }, [] { return quint32(4000000000u); });
    return p;
}

// Every call reuses the same parser object, so variables set by one formula stay visible to the
// next.
Variant calc(TExprParser &p, const QString &text)
{
    p.SetExpr(text);
    p.ParseExpr();
    return p.CalcExpr();
}

// Comparisons and true logic results come back in this Int8 kind, so expected values must use it
// too.
Variant i8(int v) { return Variant::fromInt(v, Variant::Type::Int8); }
Variant text(const char *utf8) { return Variant(QString::fromUtf8(utf8)); }

struct ValueCase
{
    const char *formula;
    Variant expected;
};

} // namespace

TEST(FormulaCalc, Values)
{
    const QString today = QStringLiteral("2026-12-14");
    const ValueCase cases[] = {
        {"", Variant()},
        {"   ", Variant()},
        {"1, 2", Variant(2)},
        {"1 2", Variant(1)},
        {"7 \\ 2", Variant(3)},
        {"7 % 2", Variant(1)},
        {"-7 % 2", Variant(-1)},
        {"7 / 2", Variant(3.5)},
        // a chain whose operands are products and function results stays in doubles
        {"round(1.25, 1) + 2.5 * 2 - 0.5", Variant(5.8)},
        {"3 > 2", i8(1)},
        {"3 > 2 > 1", i8(0)},
        {"2 >= 2 and 1 <= 1 and 1 <> 2 and 1 = 1 and 2 == 2 and 1 != 2 and 1 < 2", i8(1)},
        {"2 大于 1", i8(1)},
        {"!0", i8(1)},
        {"!5", i8(0)},
        {"IsNull unknown", i8(1)},
        {"IsNull 0", i8(0)},
        {"2 and 3", i8(1)},
        {"2 and 0", Variant(0)},
        {"1 or 0", i8(1)},
        {"0 or 0", Variant(0)},
        {"1 xor 0", i8(1)},
        {"1 xor 1", i8(0)},
        {"'a' || 1", text("a1")},
        {"'3' + 4", Variant(7)},
        {"'3' + '4'", text("34")},
        {"case(0:1, 2, 0:3)", Variant(2)},
        {"case(1>1:10, 1>0:5, 0)", Variant(5)},
        {"iif(0.4, 'y', 'n')", text("y")},
        {"ifthen(0, 'y', 'n')", text("n")},
        {"if(0, 'y')", Variant()},
        {"0.4 ? 'y' : 'n'", text("n")},
        {"1 ? 'y'", text("y")},
        {"round(2.345, 2)", Variant(2.35)},
        {"round(1.005, 2)", Variant(1.01)},
        {"round(0.285, 2)", Variant(0.29)},
        {"round(1.015, 2)", Variant(1.02)},
        {"round(0.125, 2)", Variant(0.13)},
        {"round(2.5, 0)", Variant(3.0)},
        {"round(-2.5, 0)", Variant(-3.0)},
        {"round(-1.26, 1)", Variant(-1.3)},
        {"round(-1.25, 1)", Variant(-1.3)},
        {"round(1.23456789, 9)", Variant(1.234568)},
        {"round(2.7, -1)", Variant(3.0)},
        {"round(1)", Variant()},
        {"tax(1000, 0.03)", Variant(30.0)},
        {"power(2, 10)", Variant(1024.0)},
        {"sum(1, 2, 3.5)", Variant(6.5)},
        {"sum(1, '2')", Variant(3.0)},
        {"int(-2.75)", Variant(-2.0)},
        {"frac(2.75)", Variant(0.75)},
        {"frac", Variant()},
        {"str", Variant()},
        {"str(12)", text("12")},
        {"abs(-3)", Variant(3.0)},
        {"copy('abcdef', 2, 3)", text("bcd")},
        {"copy('abcdef', 0, 2)", text("ab")},
        {"copy('abc', 2)", Variant()},
        {"copy('', 1, 2)", Variant()},
        {"copy('中文字', 3, 2)", text("文")},
        {"pos('c', 'abc')", Variant(3)},
        {"pos('文', '中文')", Variant(3)},
        {"pos('x', 'abc')", Variant(0)},
        {"length('中文')", Variant(4)},
        {"length(12.5)", Variant(4)},
        {"upcase('abc中')", text("ABC中")},
        {"lowcase('ABC中')", text("abc中")},
        {"trim('  a b  ')", text("a b")},
        {"strToint(' 42 ')", Variant(42)},
        {"strToint('$1F')", Variant(31)},
        {"$10", Variant(16)},
        {"1.2.3", Variant(0.0)},
        {"12345678901", Variant(qint64(12345678901))},
        {"1e-5", Variant(1e-5)},
        {".5", Variant(0.5)},
        {"2*+-5", Variant(-10)},
        {"+5", Variant(5)},
        {"-(-3)", Variant(3)},
        {"'it''s'", text("it's")},
        {"'a' #13#10 'b'", text("a")},
        {"#$41", text("A")},
        {"1 + (2", Variant(1)},
        {"1 + 2) * 3", Variant(9)},
        {"3 + * 4", Variant(12)},
        {"* 3", Variant(3)},
        {"1 +", Variant(1)},
        {"2^3", Variant(2)},
        {"2147483647 + 1", Variant(qint64(2147483648LL))},
        {"foo(1)", Variant()},
        {"unknown", Variant()},
        {"pi > 3.14 and pi < 3.15", i8(1)},
        {"EndofMonth('201202')", text("2012-02-29")},
        {"EndofMonth('201213')", Variant(today)},
        {"EndofMonth('')", Variant(today)},
        {"EndofMonth('2012-03-31')", Variant(today)},
        {"date", Variant(today)},
        {"year(date)", Variant(2026)},
        {"month('2012-03-31')", Variant(3)},
        {"day('2012/3/31')", Variant(31)},
        {"year('')", text("")},
        {"strtodate('2012-03-31')", Variant::fromDate(QDate(2012, 3, 31))},
        {"now", Variant::fromDateTime(kNow)},
        {"tick", Variant(qint64(4000000000u))},
        {"CurZQ", text("")},
        {"wageDays(1)", Variant()},
    };
    // One parser serves all cases; the catch turns a raising formula into a reported failure so
    // the remaining cases still run.
    auto p = makeParser();
    for (const ValueCase &c : cases) {
        try {
            // Formulas are decoded as UTF-8 because several contain Chinese.
            const Variant v = calc(*p, QString::fromUtf8(c.formula));
            EXPECT_EQ(v, c.expected) << c.formula << " gave " << v.debugString().toStdString() << ", expected "
                                     << c.expected.debugString().toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.formula << " raised " << e.what();
        }
    }
}

// Arithmetic faults are told apart by Kind; every other failure is a VariantError that must carry
// a message.
TEST(FormulaCalc, ErrorsByKind)
{
    using K = plat::ArithmeticError::Kind;
    struct ErrorCase
    {
        const char *formula;
        bool arithmetic;
        // Left empty where arithmetic is false; the kind is compared only when an ArithmeticError
        // is caught.
        K kind;
    };
    // A zero divisor raises for doubles as well as integers. A sum of two finite products that
    // passes the double range raises Overflow. round with text or fractional places, bad dates and
    // numbers, and a text used as a condition all raise conversion errors instead.
    const ErrorCase cases[] = {
        {"1 / 0", true, K::DivisionByZero},
        {"1 \\ 0", true, K::DivisionByZero},
        {"1 % 0", true, K::DivisionByZero},
        {"1.5 / (2 - 2)", true, K::DivisionByZero},
        {"power(-8, 0.5)", true, K::InvalidOperation},
        {"power(10, 400)", true, K::Overflow},
        {"power(10, 308) * 1.5 + power(10, 308) * 1.5", true, K::Overflow},
        {"round(1.5, 'x')", false, {}},
        {"round(1.5, 2.5)", false, {}},
        {"copy('abc', 'a', 1)", false, {}},
        {"year('abc')", false, {}},
        {"strtodate('2012-13-01')", false, {}},
        {"strToint('1.5')", false, {}},
        {"'abc' + 1", false, {}},
        {"'abc' ? 1 : 2", false, {}},
        {"iif('abc', 1, 2)", false, {}},
    };
    auto p = makeParser();
    for (const ErrorCase &c : cases) {
        try {
            const Variant v = calc(*p, QString::fromUtf8(c.formula));
            // Reaching this line means the formula gave a value where an error was expected.
            ADD_FAILURE() << c.formula << " gave " << v.debugString().toStdString();
        } catch (const plat::ArithmeticError &e) {
            EXPECT_TRUE(c.arithmetic) << c.formula << ": " << e.what();
            // The kinds are compared as ints so that gtest can print them.
            EXPECT_EQ(int(e.kind()), int(c.kind)) << c.formula;
        } catch (const plat::VariantError &e) {
            EXPECT_FALSE(c.arithmetic) << c.formula << ": " << e.what();
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

TEST(FormulaCalc, ConversionErrorsNameTheText)
{
    auto p = makeParser();
    try {
        calc(*p, QStringLiteral("'工资' * 2"));
        ADD_FAILURE();
    } catch (const plat::VariantError &e) {
        // The message must quote the text that failed to convert.
        EXPECT_TRUE(e.message().contains(QStringLiteral("工资"))) << e.what();
    }
}

TEST(FormulaCalc, VariablesPersistAndShadowFunctions)
{
    auto p = makeParser();
    // An assignment gives the assigned value.
    EXPECT_EQ(calc(*p, QStringLiteral("x := 5")), Variant(5));
    EXPECT_EQ(calc(*p, QStringLiteral("x + 1")), Variant(6));
    EXPECT_EQ(calc(*p, QStringLiteral("X + 1")), Variant(6)) << "names ignore letter case";
    // Lookup trims the name and ignores letter case.
    EXPECT_EQ(p->GetVar(QStringLiteral(" x ")), Variant(5));

    // Variables are found before functions, so assigning "now" hides the clock function.
    EXPECT_EQ(calc(*p, QStringLiteral("now := 1")), Variant(1));
    EXPECT_EQ(calc(*p, QStringLiteral("now")), Variant(1)) << "a variable hides the function";

    // A quoted text on the left names the variable, here ABC.
    EXPECT_EQ(calc(*p, QStringLiteral("'abc' := 7")), Variant(7));
    EXPECT_EQ(p->GetVar(QStringLiteral("ABC")), Variant(7));

    p->SetVar(QStringLiteral("ptr"), QStringLiteral("abc"));
    // Reading "[name]" reads the variable itself; "[expression]" reads the variable named by
    // the value; assigning to "[name]" assigns the variable named by its value.
    EXPECT_EQ(calc(*p, QStringLiteral("[ptr]")), text("abc"));
    // 'ab' || 'c' is "abc", the variable set to 7 above.
    EXPECT_EQ(calc(*p, QStringLiteral("['ab' || 'c']")), Variant(7));
    // ptr holds "abc", so this stores 8 in abc.
    EXPECT_EQ(calc(*p, QStringLiteral("[ptr] := 8")), Variant(8));
    EXPECT_EQ(p->GetVar(QStringLiteral("abc")), Variant(8));

    EXPECT_EQ(calc(*p, QStringLiteral("s := 'abc'")), text("abc"));
    // Text indexes count from 1, so s[2] is "b". Indexing past the end, or indexing a number,
    // gives an empty value.
    EXPECT_EQ(calc(*p, QStringLiteral("s[2]")), text("b"));
    EXPECT_EQ(calc(*p, QStringLiteral("s[4]")), Variant());
    p->SetVar(QStringLiteral("s"), 5);
    EXPECT_EQ(calc(*p, QStringLiteral("s[2]")), Variant());
    p->SetVar(QStringLiteral("arr"), Variant(plat::VariantList{10, plat::VariantList{20, 30}}));
    // List indexes count from 0: arr is {10, {20, 30}}, arr[1] is {20, 30}, and its element 1 is
    // 30. arr[2] is past the end.
    EXPECT_EQ(calc(*p, QStringLiteral("arr[1, 1]")), Variant(30));
    EXPECT_EQ(calc(*p, QStringLiteral("arr[2]")), Variant());

    // A database null: arithmetic keeps it, comparisons are false, "str" falls back.
    p->SetVar(QStringLiteral("nul"), Variant::null());
    EXPECT_EQ(calc(*p, QStringLiteral("nul + 1")), Variant::null());
    // Null compared with anything, itself included, is false.
    EXPECT_EQ(calc(*p, QStringLiteral("nul = nul")), i8(0));
    EXPECT_EQ(calc(*p, QStringLiteral("nul ? 1 : 2")), Variant(2));
    EXPECT_EQ(calc(*p, QStringLiteral("iif(nul, 1, 2)")), Variant(2));
    EXPECT_EQ(calc(*p, QStringLiteral("IsNull nul")), i8(1));
    // The second argument of str stands in for a null.
    EXPECT_EQ(calc(*p, QStringLiteral("str(nul, 'none')")), text("none"));
    // Concatenation treats null as empty text.
    EXPECT_EQ(calc(*p, QStringLiteral("nul || 'a'")), text("a"));

    p->SetVar(QStringLiteral("工资"), 3000);
    // Variable names may be Chinese.
    EXPECT_EQ(calc(*p, QStringLiteral("工资 * 2")), Variant(6000));

    // "x := c ? 1 : 2" assigns c to x and then chooses.
    p->SetVar(QStringLiteral("c"), 0);
    EXPECT_EQ(calc(*p, QStringLiteral("x := c ? 1 : 2")), Variant(2));
    EXPECT_EQ(p->GetVar(QStringLiteral("x")), Variant(0));
    p->SetVar(QStringLiteral("c"), 0.4);
    // The two conditionals differ on 0.4: "?" takes it as false, iif as true.
    EXPECT_EQ(calc(*p, QStringLiteral("c ? 'y' : 'n'")), text("n"));
    EXPECT_EQ(calc(*p, QStringLiteral("iif(c, 'y', 'n')")), text("y"));
}

TEST(FormulaCalc, AssignmentsBeforeAnErrorKeepTheirValues)
{
    auto p = makeParser();
    // Assignments run left to right and are not undone: a keeps 5, b never receives a value, and c
    // is never reached.
    EXPECT_THROW(calc(*p, QStringLiteral("a := 5, b := 1 / 0, c := 2")), plat::ArithmeticError);
    EXPECT_EQ(p->GetVar(QStringLiteral("a")), Variant(5));
    EXPECT_EQ(p->GetVar(QStringLiteral("b")), Variant());
    EXPECT_EQ(p->GetVar(QStringLiteral("c")), Variant());
}

TEST(FormulaCalc, CurrentPeriodAndIdentifiers)
{
    auto p = makeParser();
    p->SetCurrentPeriod(QStringLiteral("202603"));
    // CurZQ returns the text SetCurrentPeriod stored, and EndofMonth of that text gives the
    // month's last day, 2026-03-31.
    EXPECT_EQ(calc(*p, QStringLiteral("CurZQ")), text("202603"));
    EXPECT_EQ(calc(*p, QStringLiteral("EndofMonth(curzq())")), text("2026-03-31"));
    // Setting a new formula leaves the period in place.
    p->SetExpr(QStringLiteral("1"));
    EXPECT_EQ(p->CurrentPeriod(), QStringLiteral("202603")) << "kept across formulas";

    int id = -1;
    // The name is trimmed and its case ignored; the kind is returned and its number written to id.
    EXPECT_EQ(p->IdenType(QStringLiteral(" ifThen "), id), itFun);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(p->IdenType(QStringLiteral("and"), id), itOper);
    EXPECT_EQ(id, int(otAnd));
    // An empty name gives itNone and still writes 0 to id.
    EXPECT_EQ(p->IdenType(QStringLiteral(""), id), itNone);
    EXPECT_EQ(id, 0);
    // Removing an unknown name throws rather than passing silently.
    EXPECT_THROW(p->UnRegisterIden(QStringLiteral("nothing")), EHashFindError);

    // An operator word is registered under an existing operator code, so plus2 adds.
    p->RegisterIden(QStringLiteral("plus2"), itOper, otAdd);
    EXPECT_EQ(calc(*p, QStringLiteral("1 plus2 2")), Variant(3));
    // Removal also ignores letter case.
    p->UnRegisterIden(QStringLiteral("PLUS2"));
    // ClearIdens removes the built-in names as well; abs then becomes an unknown name and yields
    // an empty value.
    p->ClearIdens();
    EXPECT_EQ(calc(*p, QStringLiteral("abs(-1)")), Variant()) << "no function names after ClearIdens";
    EXPECT_EQ(parse(*p, QStringLiteral("a and b")), QStringLiteral("b")) << "and no operator words";
}

// What a parse learnt of names and numbers serves the evaluation only while it is still true:
// identifiers changed after the parse, a qualified call name, nodes from another formula.
TEST(FormulaCalc, ParsedFormulaFollowsLaterChanges)
{
    auto p = makeParser();
    p->SetExpr(QStringLiteral("abs(-2) + round(1.26, 1)"));
    p->ParseExpr();
    // abs(-2) is 2 and round(1.26, 1) is 1.3, giving 3.3.
    EXPECT_EQ(p->CalcExpr(), Variant(3.3));
    p->RegisterIden(QStringLiteral("abs"), itFun, 5); // now "int"
    // Function 5 is int, so the parsed abs call now computes int(-2) + 1.3 = -0.7 without parsing
    // again.
    EXPECT_EQ(p->CalcExpr(), Variant(-0.7)) << "a function renumbered after the parse";
    p->UnRegisterIden(QStringLiteral("round"));
    // With round gone, its call gives an empty value, and -2 plus that empty value gives the
    // double -2.0.
    EXPECT_EQ(p->CalcExpr(), Variant(-2.0)) << "a function removed after the parse gives nothing";

    // The name before :: does not turn this into a call of abs.
    EXPECT_EQ(calc(*p, QStringLiteral("abs::x(-3)")), Variant()) << "the qualified name is no built-in function";

    TExprParser q;
    q.SetExpr(QStringLiteral("1.5 + 2"));
    q.ParseExpr();
    TExprParser r;
    r.SetExpr(QStringLiteral("2.5 + 3"));
    r.SetNds(q.Nodes());
    // r never parses its own text, yet the sum is 2.5 + 3 read from r's text, not 1.5 + 2 from
    // q's.
    EXPECT_EQ(r.CalcExpr(), Variant(5.5)) << "installed nodes read the numbers of this parser's text";
}

TEST(FormulaCalc, FunctionLibrariesAreAskedLastRegisteredFirst)
{
    struct Lib : TFunLib
    {
        int factor;
        // The identifier value packs the kind into bit 24 and above and the function number, 1,
        // into the low bits.
        explicit Lib(int f) : factor(f) { Idens.SetItem("TWICE", itFun << 24 | 1); }
        plat::Variant DoFunction(TExprParser &Parser, TExprNodes &Nodes, int, const TCalcParams &Args,
                                 int Count) override
        {
            // Evaluates the first argument node through the parser and scales it; a call with no
            // arguments gives an empty value.
            return Count > 0 ? plat::ops::multiply(Parser.DoCalcNode(Nodes, Args[0]), factor) : plat::Variant();
        }
    };
    auto p = makeParser();
    // Before any library manager exists, the name is unknown.
    EXPECT_EQ(calc(*p, QStringLiteral("twice(4)")), Variant());
    {
        TLibMgr mgr;
        // Constructing the manager installs it as the global LibMgrInstance; leaving this block
        // clears it again.
        ASSERT_EQ(LibMgrInstance, &mgr);
        Lib two(2), three(3);
        mgr.RegisterFunctionLib(&two);
        EXPECT_EQ(calc(*p, QStringLiteral("twice(4)")), Variant(8));
        mgr.RegisterFunctionLib(&three);
        // The library registered last answers first: 4 × 3 = 12.
        EXPECT_EQ(calc(*p, QStringLiteral("twice(4)")), Variant(12));
        mgr.UnRegisterFunctionLib(&three);
        // Once three is removed, two answers again, whatever the letter case of the call.
        EXPECT_EQ(calc(*p, QStringLiteral("Twice(4)")), Variant(8));
    }
    EXPECT_EQ(LibMgrInstance, nullptr);
}

TEST(FormulaCalc, LiteralFoldingKeepsTheValue)
{
    auto p = makeParser();
    p->SetExpr(QStringLiteral("1 + 2.5 * x || 'a'"));
    p->ParseExpr();
    p->SetVar(QStringLiteral("x"), 2);
    const Variant before = p->CalcExpr();
    // MergeConst returns a count of folds, and folding must not change the value: 2.5 × 2 = 5.0, 1
    // + 5.0 = 6.0, and 6.0 joined to 'a' gives "6a".
    EXPECT_EQ(p->MergeConst(), 3);
    EXPECT_EQ(p->MergeConst(), 0) << "folded nodes are not folded again";
    EXPECT_EQ(p->CalcExpr(), before);
    EXPECT_EQ(before, text("6a"));
}

TEST(FormulaCalc, DeepNestingFailsCleanly)
{
    auto p = makeParser();
    QString f(5000, QLatin1Char('('));
    f += QLatin1Char('1');
    f += QString(5000, QLatin1Char(')'));
    // Five thousand brackets raise a VariantError, while two hundred still evaluate to 1.
    EXPECT_THROW(calc(*p, f), plat::VariantError);
    QString ok(200, QLatin1Char('('));
    ok += QStringLiteral("1");
    ok += QString(200, QLatin1Char(')'));
    EXPECT_EQ(calc(*p, ok), Variant(1));
}

namespace {

// Reference arithmetic: + - * with the usual precedence, left-associative, unary minus.
struct RefEval
{
    // Borrows the formula text, so the evaluator must not outlive it; i is the read position.
    const QString &s;
    int i = 0;
    void skip()
    {
        while (i < s.size() && s[i] == QLatin1Char(' '))
            ++i;
    }
    // A minus applies to the next primary only, so "-3 + 4" is 1; an opening bracket recurses into
    // sum.
    qint64 primary()
    {
        skip();
        if (s[i] == QLatin1Char('-')) {
            ++i;
            return -primary();
        }
        if (s[i] == QLatin1Char('(')) {
            ++i;
            const qint64 v = sum();
            skip();
            // The closing bracket is stepped over without a check; generate always closes what it
            // opens.
            ++i; // ')'
            return v;
        }
        qint64 v = 0;
        while (i < s.size() && s[i].isDigit())
            v = v * 10 + (s[i++].unicode() - '0');
        return v;
    }
    qint64 product()
    {
        qint64 v = primary();
        // Products bind tighter than sums because sum calls product for each of its operands.
        for (skip(); i < s.size() && s[i] == QLatin1Char('*'); skip()) {
            ++i;
            v *= primary();
        }
        return v;
    }
    qint64 sum()
    {
        qint64 v = product();
        for (skip(); i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')); skip()) {
            const bool plus = s[i++] == QLatin1Char('+');
            const qint64 r = product();
            // Evaluation runs left to right: "8 - 3 - 2" is (8 - 3) - 2 = 3.
            v = plus ? v + r : v - r;
        }
        return v;
    }
};

QString generate(std::mt19937 &rng, int depth)
{
    // Picks 0 to 2 give a number from 0 to 99, 3 a negation, 4 a bracket, and 5 to 9 a binary
    // operation; depth 0 always gives a number.
    const int pick = int(rng() % 10);
    if (depth <= 0 || pick < 3)
        return QString::number(int(rng() % 100));
    if (pick == 3)
        return QStringLiteral("-") + generate(rng, depth - 1);
    if (pick == 4)
        return QStringLiteral("(") + generate(rng, depth - 1) + QStringLiteral(")");
    static const char ops[] = {'+', '-', '*'};
    return generate(rng, depth - 1) + QLatin1Char(' ') + QLatin1Char(ops[rng() % 3]) + QLatin1Char(' ')
        + generate(rng, depth - 1);
}


// Products first, then sums and differences, left to right, in the variant arithmetic itself.
Variant variantFold(const QList<Variant> &terms, const QList<QChar> &ops)
{
    // The first pass folds each '*' into the running term, and the second applies + and - left to
    // right. Example: terms 1, 2, 3 with '+', '*' give sums {1, 6}, then 7.
    QList<Variant> sums{terms[0]};
    QList<QChar> sumOps;
    for (qsizetype k = 0; k < ops.size(); ++k) {
        if (ops[k] == QLatin1Char('*')) {
            sums.last() = plat::ops::multiply(sums.last(), terms[k + 1]);
        } else {
            sums << terms[k + 1];
            sumOps << ops[k];
        }
    }
    Variant v = sums[0];
    for (qsizetype k = 0; k < sumOps.size(); ++k)
        v = sumOps[k] == QLatin1Char('+') ? plat::ops::add(v, sums[k + 1]) : plat::ops::subtract(v, sums[k + 1]);
    return v;
}

} // namespace

// Decimal literals take a shortcut through runs of "+", "-" and "*", and so do values that are
// doubles or integers met with doubles; the same formula with the numbers held in variables,
// and the variant arithmetic applied term by term, must agree exactly.
TEST(FormulaCalc, DecimalLiteralsAgreeWithTheGeneralRoad)
{
    // A fixed seed keeps every run on the same formulas.
    std::mt19937 rng(77);
    auto p = makeParser();
    static const char ops[] = {'+', '-', '*'};
    for (int n = 0; n < 500; ++n) {
        QString literal, named;
        QList<Variant> terms;
        QList<QChar> termOps;
        // Each formula has 2 to 13 terms.
        const int termCount = 2 + int(rng() % 12);
        for (int k = 0; k < termCount; ++k) {
            if (k > 0) {
                const QChar op = QLatin1Char(ops[rng() % 3]);
                literal += op;
                named += op;
                termOps << op;
            }
            // One term in five is an integer from 0 to 999; the others have two decimals, padded
            // so that 5 becomes ".05".
            const bool whole = rng() % 5 == 0; // an integer now and then
            const QString number = whole ? QString::number(int(rng() % 1000))
                                         : QString::number(int(rng() % 100000)) + QLatin1Char('.')
                                               + QString::number(int(rng() % 100)).rightJustified(2, QLatin1Char('0'));
            // The value is converted from the very text placed in the formula, so the literal and
            // the variable hold the same double.
            const Variant value = whole ? Variant(number.toInt()) : Variant(number.toDouble());
            terms << value;
            // The names v0, v1 and so on are set again on every round; names beyond the current
            // term count are left over but never read.
            const QString var = QStringLiteral("v%1").arg(k);
            p->SetVar(var, value);
            // A bracket round a single term leaves the precedence unchanged.
            if (rng() % 4 == 0) { // a bracket now and then
                literal += QStringLiteral("(") + number + QStringLiteral(")");
                named += QStringLiteral("(") + var + QStringLiteral(")");
            } else {
                literal += number;
                named += var;
            }
        }
        const Variant a = calc(*p, literal);
        const Variant b = calc(*p, named);
        const Variant expected = variantFold(terms, termOps);
        ASSERT_EQ(a, expected) << literal.toStdString() << " gave " << a.debugString().toStdString();
        // Types are checked too, so a right value of the wrong kind fails.
        ASSERT_EQ(a.type(), expected.type()) << literal.toStdString();
        ASSERT_EQ(b, expected) << named.toStdString() << " gave " << b.debugString().toStdString();
        ASSERT_EQ(b.type(), expected.type()) << named.toStdString();
    }
    EXPECT_EQ(calc(*p, QStringLiteral("1.5 + 2 + 0.25")), Variant(3.75)) << "an integer inside a decimal run";
    EXPECT_EQ(calc(*p, QStringLiteral("2 * 1.5")), Variant(3.0));
    // 22 × 15.50 = 341.0, and adding 1 gives the double 342.0.
    EXPECT_EQ(calc(*p, QStringLiteral("22 * 15.50 + 1")), Variant(342.0));
    EXPECT_EQ(calc(*p, QStringLiteral("2 * 3 + 1")), Variant(7)) << "integers alone stay integers";
    // Products that leave the double range raise an error on this road as well.
    EXPECT_THROW(calc(*p, QStringLiteral("1e300 * 1e300 * 1.0")), plat::ArithmeticError);
    EXPECT_THROW(calc(*p, QStringLiteral("2 * 1e308 * 1e308")), plat::ArithmeticError);
}

TEST(FormulaCalc, RandomArithmeticMatchesAReferenceEvaluator)
{
    std::mt19937 rng(1214);
    auto p = makeParser();
    for (int n = 0; n < 2000; ++n) {
        const QString f = generate(rng, 5);
        RefEval ref{f};
        // The reference computes in 64-bit integers.
        const qint64 expected = ref.sum();
        const Variant v = calc(*p, f);
        // Integer inputs combined with + - * must keep an integer kind.
        ASSERT_TRUE(v.isInteger()) << f.toStdString() << " gave " << v.debugString().toStdString();
        // On failure, the parse tree is printed next to the formula.
        ASSERT_EQ(v.toInt64(), expected) << f.toStdString() << "\n" << dumpTree(*p).toStdString();
    }
}

namespace {

// A parser with functions of its own: it takes the general road with every formula.
class GeneralRoadParser : public TExprParser
{
};

// What a formula gives: its value with its kind (doubles to the last bit), or the error.
std::string outcome(TExprParser &p, const QByteArray &text)
{
    try {
        // Raw bytes go in, so both parsers see identical text.
        p.SetExprBytes(text);
        p.ParseExpr();
        const Variant v = p.CalcExpr();
        // Doubles are printed with 17 significant digits so that a difference in the last bit
        // shows; other kinds use debugString.
        const QString value = v.type() == Variant::Type::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                 : v.debugString();
        // The kind name comes first, so 3 and 3.0 give different outcomes.
        return std::string(Variant::typeName(v.type())) + " " + value.toStdString();
    } catch (const plat::VariantError &e) {
        // Errors are compared by message, so both roads must fail with the same text.
        return "error: " + e.message().toStdString();
    }
}

// Formulas over numbers of every kind, with what the numbers road hands over mixed in: texts,
// nulls, dates, unknown names, division, signs, calls it does not know.
QByteArray numberFormula(std::mt19937 &rng, int depth)
{
    // The leaves mix integers near int32 and past it, decimals, 1e308 for overflow, each preset
    // variable, an unknown name and a quoted number.
    static const char *const leaves[] = {
        "7", "0", "22", "100000", "2147483647", "9999999999", "4200.00", "0.005", "15.50", "2.5", "1e308",
        "v8", "v16", "v32", "v64", "vd", "vbig", "vt", "vn", "vdt", "nosuch", "'3'",
    };
    // A quarter of the inner nodes, and every node at depth 0, become leaves.
    if (depth <= 0 || rng() % 4 == 0)
        return leaves[rng() % std::size(leaves)];
    const auto sub = [&] { return numberFormula(rng, depth - 1); };
    static const char *const ops[] = {"+", "-", "*", "/", ">", ">=", "<", "<=", "=", "<>"};
    switch (rng() % 10) {
    case 0: return "(" + sub() + ")";
    case 1: return "-" + sub();
    // Both iif forms appear, with and without the else branch.
    case 2: return "iif(" + sub() + "," + sub() + "," + sub() + ")";
    case 3: return "iif(" + sub() + "," + sub() + ")";
    case 4: return "round(" + sub() + "," + sub() + ")";
    case 5:
        if (rng() % 2)
            return "abs(" + sub() + ")";
        return "Tax(" + sub() + "," + sub() + ")";
    // A four-term chain mixing +, - and * drives the shortcut through runs of operators.
    case 6: return sub() + "+" + sub() + "-" + sub() + "*" + sub();
    default: return sub() + ops[rng() % std::size(ops)] + sub();
    }
}

void setNumberVariables(TExprParser &p)
{
    // One variable per kind: Int8, Int16, int, 64-bit, double, a huge double, text, null and a
    // date-time.
    p.SetVar(QStringLiteral("v8"), Variant::fromInt(1, Variant::Type::Int8));
    p.SetVar(QStringLiteral("v16"), Variant::fromInt(-300, Variant::Type::Int16));
    // 40000 squared still fits in int32, but the fifth power, about 1.0e23, passes even the 64-bit
    // range, so v32*v32*v32*v32*v32 crosses both limits.
    p.SetVar(QStringLiteral("v32"), Variant(40000));
    p.SetVar(QStringLiteral("v64"), Variant(qint64(5000000000)));
    p.SetVar(QStringLiteral("vd"), Variant(2.345));
    p.SetVar(QStringLiteral("vbig"), Variant(1e300));
    p.SetVar(QStringLiteral("vt"), text("3"));
    p.SetVar(QStringLiteral("vn"), Variant::null());
    p.SetVar(QStringLiteral("vdt"), Variant::fromDateTime(45000.5));
}

} // namespace

// A formula over numbers is worked out on a road of its own; a parser with functions of its
// own takes the general road. The two must agree on every value, its kind and every error.
TEST(FormulaCalc, NumbersRoadAgreesWithTheGeneralRoad)
{
    // fast is a plain parser and takes the numbers road; general differs from it only in its type.
    auto fast = makeParser();
    GeneralRoadParser general;
    // Both parsers get the same clock, so date functions give the same values on each.
    general.SetClock([] { return kNow; }, [] { return quint32(4000000000u); });
    setNumberVariables(*fast);
    setNumberVariables(general);

    // Hand-picked rows: a long chain of decimal literals with iif and Tax inside round, integer
    // results past int32, mixed Int8 and Int16, rounding edge cases, overflow, null and date-time
    // operands, an assignment, and chains where decimal literals meet integers, variables or null.
    const char *const cases[] = {
        "round(4200.00+800.00+350.00+22*15.50+iif(22>=21,200.00,0)+120.00+60.00-4200.00*0.08-4200.00*0.02"
        "-4200.00*0.005-(Tax(1325.00,0.10)-105.00)-50.00,2)",
        "100000*100000", "2147483647+1", "v64*2", "v8+v16", "v8", "7>3", "2.5>=2.5", "v32*v32*v32*v32*v32",
        "iif(0.4,1,2)", "iif(0,1)", "iif(1,2.5,nosuch)", "round(2.345,2.5)", "round(2.345,v64)", "round(vd,2.0)",
        "round(2.5,-1)", "round(0.125,2)", "abs(-7)", "Tax(1000,0.03)", "Tax(vt,2)", "1e308*10", "vbig*vbig",
        "1e308*10>1", "(1,2.5)", "1+vn", "vdt+1", "7/2", "x := 2.5", "1;2", "2*3+1", "22*15.50+1", "2*3*1.5-1",
        "1.5+2*3",
        // Decimal literals onto a double in a chain (its own step), and the terms it leaves to
        // the general step: an integer start, integer terms, variables, a product that is no
        // longer finite.
        "1.5+2.25-0.75*1.0", "1.5+2-3.25", "2+1.5-0.5", "vd*1.5-0.25", "0.1+0.2-0.3", "1.5*vd*2.0", "1.5-vn",
        "4200.00-4200.00*0.08-4200.00*0.02+120.00",
    };
    for (const char *text : cases)
        EXPECT_EQ(outcome(*fast, text), outcome(general, text)) << text;
    // 99999999999999.9 is just under 1e14, so 22 factors give about 1.5e308, still finite, and the
    // 23rd passes the double range; both sides of that edge are compared.
    QByteArray product("1.5");
    for (int k = 0; k < 24; ++k) {
        product += "*99999999999999.9";
        ASSERT_EQ(outcome(*fast, product), outcome(general, product)) << k + 1 << " factors";
    }

    // Nesting round the limit: the numbers road must hand over what the general road refuses,
    // whatever kind of node stands deepest.
    for (const char *deepest : {"1*2.5", "abs(-7)", "round(2.345,2)", "iif(1,2,3)", "7>3", "v8"}) {
        // Depths 1990 to 2002 are tried around each kind of innermost node; at each depth both
        // parsers must give the same value or the same error.
        for (int depth = 1990; depth <= 2002; ++depth) {
            const QByteArray text = QByteArray(depth, '(') + deepest + QByteArray(depth, ')');
            ASSERT_EQ(outcome(*fast, text), outcome(general, text)) << depth << " brackets round " << deepest;
        }
    }

    // 4000 random formulas of depth 4 are drawn from a fixed seed.
    std::mt19937 rng(2612);
    for (int n = 0; n < 4000; ++n) {
        const QByteArray text = numberFormula(rng, 4);
        ASSERT_EQ(outcome(*fast, text), outcome(general, text)) << text.toStdString();
    }
}
