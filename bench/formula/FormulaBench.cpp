// Speed of payroll formulas: parse and evaluate one pay-sheet formula as the pay run does
// for every row (values already substituted, the income-tax call already expanded).
#include "formula/ExprParser.h"

#include <benchmark/benchmark.h>

namespace {

// A dozen pay items, attendance pay, one condition, deductions and the expanded tax call.
const QString kPayFormula = QStringLiteral(
    "round(4200.00+800.00+350.00+22*15.50+iif(22>=21,200.00,0)+120.00+60.00"
    "-4200.00*0.08-4200.00*0.02-4200.00*0.005-Tax(1325.00,0.10)-105.00-50.00,2)");

// The same with item names left as variables, as a formula reads before substitution.
const QString kVarFormula = QStringLiteral(
    "round(基本工资+岗位工资+工龄工资+出勤天数*餐补+iif(出勤天数>=21,全勤奖,0)+交通补贴+通讯补贴"
    "-基本工资*0.08-基本工资*0.02-基本工资*0.005-Tax(应税额,0.10)-速算扣除-其他扣款,2)");

void setVars(TExprParser &p)
{
    const std::pair<const char *, double> vars[] = {
        {"基本工资", 4200}, {"岗位工资", 800}, {"工龄工资", 350}, {"出勤天数", 22}, {"餐补", 15.5},
        {"全勤奖", 200},   {"交通补贴", 120}, {"通讯补贴", 60},  {"应税额", 1325}, {"速算扣除", 105},
        {"其他扣款", 50}};
    for (const auto &[name, value] : vars)
        p.SetVar(QString::fromUtf8(name), value);
}

void BM_ParseAndCalc(benchmark::State &state)
{
    TExprParser p;
    for (auto _ : state) {
        p.SetExpr(kPayFormula);
        p.ParseExpr();
        benchmark::DoNotOptimize(p.CalcExpr());
    }
}
BENCHMARK(BM_ParseAndCalc);

void BM_ParseOnly(benchmark::State &state)
{
    TExprParser p;
    for (auto _ : state) {
        p.SetExpr(kPayFormula);
        p.ParseExpr();
        benchmark::DoNotOptimize(p.Nodes().data());
    }
}
BENCHMARK(BM_ParseOnly);

void BM_CalcOnly(benchmark::State &state)
{
    TExprParser p;
    p.SetExpr(kPayFormula);
    p.ParseExpr();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.CalcExpr());
}
BENCHMARK(BM_CalcOnly);

void BM_ParseAndCalcWithVariables(benchmark::State &state)
{
    TExprParser p;
    setVars(p);
    for (auto _ : state) {
        p.SetExpr(kVarFormula);
        p.ParseExpr();
        benchmark::DoNotOptimize(p.CalcExpr());
    }
}
BENCHMARK(BM_ParseAndCalcWithVariables);

} // namespace

BENCHMARK_MAIN();
