// The duty rule: bracket look-up, the expansion into the evaluator's Tax term and its value.
#include "engine/TaxBrackets.h"
#include "formula/ExprParser.h"

#include <gtest/gtest.h>

namespace {

wage::TaxBrackets fixtureBrackets()
{
    wage::TaxBrackets b;
    b.setBrackets({{1, 0, 1500, 0.03, 0}, {2, 1500, 4500, 0.10, 105}, {3, 4500, 9000, 0.20, 555},
                   // overlaps bracket 2; the lower rid wins
                   {4, 1000, 5000, 0.5, 0}});
    return b;
}

double evaluate(const QString &expr)
{
    TExprParser p;
    p.SetExpr(expr);
    p.ParseExpr();
    return p.CalcExpr().toDouble();
}

TEST(TaxBrackets, DutyCallsBecomeTheTaxOfTheirBracket)
{
    struct Case
    {
        const char *formula;
        double tax;
    };
    const Case cases[] = {
        {"duty(5000,3500)", 45},             // 1500 at 3 %
        {"duty(5000.004,3500)", 45},         // X taken with two decimals
        {"duty(6100,3500)", 155},            // 2600 * 0.10 - 105
        {"duty(3500,3500)", 0},              // nothing above the threshold
        {"duty(20000,3500)", 0},             // above every bracket
        {"duty((-200),3500)", 0},            // a negative value as substituted
        {"duty(6100,3500)*2+1", 311},        // the call stays one term
        {"duty(5000,3500)+duty(6100,3500)", 200},
    };
    const wage::TaxBrackets b = fixtureBrackets();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        QString err;
        const std::optional<QString> e = b.expand(QString::fromLatin1(c.formula), &err);
        ASSERT_TRUE(e) << err.toStdString();
        EXPECT_NEAR(evaluate(*e), c.tax, 1e-9) << e->toStdString();
    }
}

TEST(TaxBrackets, ABoundBelongsToTheBracketBelowIt)
{
    // Brackets whose taxes differ at the bound (the fixture's agree there, 45 and 345 on
    // either side, and would not tell the sides apart).
    wage::TaxBrackets b;
    b.setBrackets({{1, 0, 1000, 0.10, 0}, {2, 1000, 2000, 0.20, 0}});
    const struct
    {
        const char *formula;
        double tax;
    } cases[] = {
        {"duty(4500,3500)", 100},      // X = 1000: the upper bound is inclusive
        {"duty(4500.01,3500)", 200.002}, // just above: the next bracket
        {"duty(3500.01,3500)", 0.001},   // just above the lower bound 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.formula);
        const std::optional<QString> e = b.expand(QString::fromLatin1(c.formula), nullptr);
        ASSERT_TRUE(e);
        EXPECT_NEAR(evaluate(*e), c.tax, 1e-9) << e->toStdString();
    }
}

TEST(TaxBrackets, TheRateKeepsAllItsDecimals)
{
    wage::TaxBrackets b;
    b.setBrackets({{1, 0, 10000, 0.035, 0}});
    const std::optional<QString> e = b.expand(QStringLiteral("duty(4500,3500)"), nullptr);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, QStringLiteral("(Tax(1000.00,0.035)-0.00)"));
    EXPECT_NEAR(evaluate(*e), 35, 1e-9);
}

} // namespace
