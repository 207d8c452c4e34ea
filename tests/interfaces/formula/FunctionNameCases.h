// Formulas that name the evaluator's functions with and without their arguments, over the
// item "工资.基本工资" (5000 for the payroll fixture's first employee): the formula editor and the
// pay run must refuse and accept the same ones.
#pragma once

namespace formulatest {

struct FunctionNameCase
{
    const char *formula;
    const char *refusal; // empty: accepted
    const char *stored;  // what the run stores for the first employee ("" when refused)
};

inline constexpr FunctionNameCase kFunctionNameCases[] = {
    // functions that take arguments, named without them
    {"工资.基本工资*round", "函数缺少参数:round", ""},
    {"abs+工资.基本工资", "函数缺少参数:abs", ""},
    {"iif(工资.基本工资>0,sum,1)", "函数缺少参数:sum", ""},
    // the same functions called, and the functions that take no arguments named alone
    {"工资.基本工资*round(0.1,2)", "", "500.00"},
    {"abs(0-工资.基本工资)", "", "5000.00"},
    {"工资.基本工资+pi*0", "", "5000.00"},
    {"iif(curzq='202403',工资.基本工资,0)", "", "5000.00"},
    {"工资.基本工资+length(date)*0", "", "5000.00"},
};

} // namespace formulatest
