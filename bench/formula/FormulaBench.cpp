// Speed of payroll formulas: parse and evaluate formula texts as the pay run does for every
// row of a pay sheet (the employee's values already written in, the income-tax call already
// expanded). Each benchmark goes round a set of different texts; the figures are per formula.
#include "formula/ExprParser.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>

namespace {

// The formula items of a pay sheet; %1 to %9 are where the pay run writes an employee's
// values in: base pay, post pay, seniority pay, attendance days, transport, phone, taxable
// amount, tax, overtime hours.
const char *const kItems[] = {
    "round(%1+%2+%3+%4*15.50+iif(%4>=21,200.00,0)+%5+%6-%1*0.08-%1*0.02-%1*0.005-(Tax(%7,0.10)-105.00)-50.00,2)",
    "%1*0.08",
    "%1*0.02+%1*0.005",
    "round(%1/21.75*%4,2)",
    "iif(%4>=21,200.00,0)",
    "%4*15.50",
    "%1+%2+%3+%5+%6",
    "(Tax(%7,0.10)-105.00)",
    "iif(%7>5000,%7-5000,0)",
    "round(%1+%2-%1*0.105-%8,2)",
    "round(%9*%1/21.75/8*1.5,2)",
    "iif(%9>3,%9*20.00,0)",
    "round(iif(%4>=21,%1,%1/21.75*%4)+%2,2)",
    "abs(%2-%3)",
    "%1*0.12+%2*0.12",
    "round((%1+%2+%3)*0.01,2)",
};
constexpr int kEmployees = 64;

QString money(std::mt19937 &rng, int from, int to)
{
    return QString::number(from + int(rng() % unsigned(to - from)) + int(rng() % 100) / 100.0, 'f', 2);
}

// Every item with the values of each of 64 employees: 1,024 texts of 16 shapes, taken item
// by item for one employee after another, as the pay run takes them.
QStringList payRunTexts()
{
    std::mt19937 rng(2026);
    QStringList out;
    for (int e = 0; e < kEmployees; ++e) {
        const QStringList values = {money(rng, 3000, 12000), money(rng, 0, 2000),   money(rng, 0, 800),
                                    QString::number(15 + rng() % 9), money(rng, 0, 300), money(rng, 0, 200),
                                    money(rng, 0, 9000),     money(rng, 0, 600),     QString::number(rng() % 30)};
        for (const char *item : kItems) {
            QString text = QString::fromLatin1(item);
            for (int k = 0; k < values.size(); ++k)
                text.replace(QStringLiteral("%%1").arg(k + 1), values[k]);
            out << text;
        }
    }
    return out;
}

// The first item in 2,048 forms, each of a shape of its own (the signs of its eleven terms
// after the first vary), with one employee's values: a formula never parsed before.
QStringList newShapeTexts()
{
    const QString first = payRunTexts().first();
    QStringList terms; // the formula cut before each "+" or "-" at the top level of round(...)
    int depth = 0, from = 0;
    for (int i = 0; i < first.size(); ++i) {
        const QChar c = first[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 1 && (c == QLatin1Char('+') || c == QLatin1Char('-')) && i > 6) {
            terms << first.mid(from, i - from);
            from = i;
        }
    }
    terms << first.mid(from);
    QStringList out;
    for (int shape = 0; shape < 2048; ++shape) {
        QString text = terms.first();
        for (int k = 1; k < terms.size(); ++k)
            text += QLatin1Char(((shape >> ((k - 1) % 11)) & 1) ? '-' : '+') + terms[k].mid(1);
        out << text;
    }
    return out;
}

// A term of a random formula of the pay sheet's vocabulary: an amount, or, while depth is
// left, a bracket, iif with a comparison, round, abs or the tax call round a random formula.
QString randomFormula(std::mt19937 &rng, int depth);
QString randomTerm(std::mt19937 &rng, int depth)
{
    const unsigned kind = depth > 0 ? rng() % 9 : 0;
    switch (kind) {
    case 1: return QLatin1Char('(') + randomFormula(rng, depth - 1) + QLatin1Char(')');
    case 2: {
        static const char *const compare[] = {">=", "<=", ">", "<", "=", "<>"};
        return QStringLiteral("iif(%1%2%3,%4,%5)")
            .arg(randomTerm(rng, depth - 1), QLatin1String(compare[rng() % 6]), money(rng, 0, 5000),
                 randomFormula(rng, depth - 1), randomTerm(rng, depth - 1));
    }
    case 3: return QStringLiteral("round(%1,%2)").arg(randomFormula(rng, depth - 1)).arg(rng() % 3);
    case 4: return QStringLiteral("abs(%1)").arg(randomFormula(rng, depth - 1));
    case 5: return QStringLiteral("Tax(%1,0.10)").arg(randomTerm(rng, depth - 1));
    default: return rng() % 4 == 0 ? QString::number(rng() % 31) : money(rng, 0, 9000);
    }
}
QString randomFormula(std::mt19937 &rng, int depth)
{
    QString text = randomTerm(rng, depth);
    for (unsigned n = 1 + rng() % 5; n > 0; --n)
        text += QLatin1Char("+-*"[rng() % 3]) + randomTerm(rng, depth);
    return text;
}

// 2,048 formulas of random shapes (terms, nesting, calls and their order all vary), each of
// about the net pay's length: formulas never parsed before that are not the net pay's terms
// with other signs.
QStringList randomShapeTexts()
{
    std::mt19937 rng(59);
    QStringList out;
    while (out.size() < 2048) {
        const QString text = randomFormula(rng, 3);
        if (text.size() >= 60 && text.size() <= 160)
            out << text;
    }
    return out;
}

void parseAndCalc(benchmark::State &state, const QStringList &texts)
{
    TExprParser p;
    qsizetype i = 0;
    for (auto _ : state) {
        p.SetExpr(texts[i]);
        p.ParseExpr();
        benchmark::DoNotOptimize(p.CalcExpr());
        if (++i == texts.size())
            i = 0;
    }
    state.counters["texts"] = double(texts.size());
}

// The pay run: 16 items for each of 64 employees.
void BM_ParseAndCalc(benchmark::State &state)
{
    parseAndCalc(state, payRunTexts());
}
BENCHMARK(BM_ParseAndCalc);

// Only the longest item (the whole net pay) for each of the 64 employees.
void BM_ParseAndCalcNetPay(benchmark::State &state)
{
    QStringList texts;
    const QStringList all = payRunTexts();
    for (qsizetype i = 0; i < all.size(); i += std::size(kItems))
        texts << all[i];
    parseAndCalc(state, texts);
}
BENCHMARK(BM_ParseAndCalcNetPay);

// Formulas each of a shape not met before (the net pay with its signs varied).
void BM_ParseAndCalcNewShapes(benchmark::State &state)
{
    parseAndCalc(state, newShapeTexts());
}
BENCHMARK(BM_ParseAndCalcNewShapes);

// Formulas of random shapes, each met once in the round (a division by zero or a value out of
// range raises, as it would in a pay run, and is timed with the rest).
void BM_ParseAndCalcRandomShapes(benchmark::State &state)
{
    const QStringList texts = randomShapeTexts();
    TExprParser p;
    qsizetype i = 0, failed = 0, chars = 0;
    for (const QString &t : texts)
        chars += t.size();
    for (auto _ : state) {
        p.SetExpr(texts[i]);
        try {
            p.ParseExpr();
            benchmark::DoNotOptimize(p.CalcExpr());
        } catch (const std::exception &) {
            ++failed;
        }
        if (++i == texts.size())
            i = 0;
    }
    state.counters["texts"] = double(texts.size());
    state.counters["chars_per_text"] = double(chars) / double(texts.size());
    state.counters["raised"] = double(failed);
}
BENCHMARK(BM_ParseAndCalcRandomShapes);

void BM_ParseOnly(benchmark::State &state)
{
    const QStringList texts = payRunTexts();
    TExprParser p;
    qsizetype i = 0;
    for (auto _ : state) {
        p.SetExpr(texts[i]);
        p.ParseExpr();
        benchmark::DoNotOptimize(p.Nodes().data());
        if (++i == texts.size())
            i = 0;
    }
}
BENCHMARK(BM_ParseOnly);

// Evaluation alone: the 16 items of one employee, each parsed once in a parser of its own.
void BM_CalcOnly(benchmark::State &state)
{
    const QStringList texts = payRunTexts().first(qsizetype(std::size(kItems)));
    std::vector<std::unique_ptr<TExprParser>> parsers;
    for (const QString &text : texts) {
        parsers.push_back(std::make_unique<TExprParser>());
        parsers.back()->SetExpr(text);
        parsers.back()->ParseExpr();
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parsers[i]->CalcExpr());
        if (++i == parsers.size())
            i = 0;
    }
}
BENCHMARK(BM_CalcOnly);

// The 16 items with the values left as named variables, as a formula reads before they are
// written in.
void BM_ParseAndCalcWithVariables(benchmark::State &state)
{
    const QStringList names = {QStringLiteral("基本工资"), QStringLiteral("岗位工资"), QStringLiteral("工龄工资"),
                               QStringLiteral("出勤天数"), QStringLiteral("交通补贴"), QStringLiteral("通讯补贴"),
                               QStringLiteral("应税额"),   QStringLiteral("个税"),     QStringLiteral("加班小时")};
    const double values[] = {4200, 800, 350, 22, 120, 60, 1325, 27.5, 6};
    TExprParser p;
    QStringList texts;
    for (const char *item : kItems) {
        QString text = QString::fromLatin1(item);
        for (int k = 0; k < names.size(); ++k)
            text.replace(QStringLiteral("%%1").arg(k + 1), names[k]);
        texts << text;
    }
    for (int k = 0; k < names.size(); ++k)
        p.SetVar(names[k], values[k]);
    qsizetype i = 0;
    for (auto _ : state) {
        p.SetExpr(texts[i]);
        p.ParseExpr();
        benchmark::DoNotOptimize(p.CalcExpr());
        if (++i == texts.size())
            i = 0;
    }
}
BENCHMARK(BM_ParseAndCalcWithVariables);

} // namespace

BENCHMARK_MAIN();
