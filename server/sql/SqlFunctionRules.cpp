// SqlFunctionRules: the table (see SqlFunctionRules.h).
#include "SqlFunctionRules.h"

#include <QHash>

namespace zentor::sql {

namespace {

using F = CallForm;
using R = CallResult;

// One row per T-SQL function: its lower-case name, the name the call is written with for SQLite
// (nullptr keeps the T-SQL name), how the arguments are rewritten and what type the result takes.
// The zt_ names and the other functions registered in SqlFunctions.cpp must exist on the
// connection for a translated call to run. isnull and nchar are written as SQLite's ifnull and
// char. A repeated name would leave only its last row reachable, because the lookup map keeps one
// entry per name.
constexpr FunctionRule kRules[] = {
    // conversions
    {"convert", "zt_convert", F::Convert, R::Declared},
    {"cast", "zt_convert", F::Cast, R::Declared},
    // dates
    {"datepart", "zt_datepart", F::DatePart, R::Integer},
    {"datediff", "zt_datediff", F::DatePart, R::Integer},
    {"dateadd", "zt_dateadd", F::DatePart, R::DateTime},
    {"datename", "zt_datename", F::DatePart, R::Text},
    {"getdate", nullptr, F::Plain, R::DateTime},
    {"getutcdate", nullptr, F::Plain, R::DateTime},
    {"sysdatetime", nullptr, F::Plain, R::DateTime},
    {"year", nullptr, F::Plain, R::Integer},
    {"month", nullptr, F::Plain, R::Integer},
    {"day", nullptr, F::Plain, R::Integer},
    // null handling
    // isnull widens as coalesce does, so a decimal replacement of an integer is not cut
    {"isnull", "ifnull", F::Plain, R::Widest},
    {"ifnull", nullptr, F::Plain, R::Widest},
    {"coalesce", nullptr, F::Plain, R::Widest},
    {"nullif", nullptr, F::Plain, R::FirstArg},
    // texts
    {"left", "zt_left", F::Plain, R::Text},
    {"right", "zt_right", F::Plain, R::Text},
    {"str", "zt_str", F::Plain, R::Text},
    {"upper", nullptr, F::Plain, R::Text},
    {"lower", nullptr, F::Plain, R::Text},
    {"ltrim", nullptr, F::Plain, R::Text},
    {"rtrim", nullptr, F::Plain, R::Text},
    {"trim", nullptr, F::Plain, R::Text},
    {"substring", nullptr, F::Plain, R::Text},
    {"substr", nullptr, F::Plain, R::Text},
    {"replace", nullptr, F::Plain, R::Text},
    {"space", nullptr, F::Plain, R::Text},
    {"replicate", nullptr, F::Plain, R::Text},
    {"newid", nullptr, F::Plain, R::Text},
    {"char", nullptr, F::Plain, R::Text},
    {"nchar", "char", F::Plain, R::Text},
    {"stuff", nullptr, F::Plain, R::Text},
    {"reverse", nullptr, F::Plain, R::Text},
    {"quotename", nullptr, F::Plain, R::Text},
    {"concat", nullptr, F::Plain, R::Text},
    {"len", nullptr, F::Plain, R::Integer},
    {"datalength", nullptr, F::Plain, R::Integer},
    {"charindex", nullptr, F::Plain, R::Integer},
    {"patindex", nullptr, F::Plain, R::Integer},
    {"length", nullptr, F::Plain, R::Integer},
    {"instr", nullptr, F::Plain, R::Integer},
    {"unicode", nullptr, F::Plain, R::Integer},
    {"ascii", nullptr, F::Plain, R::Integer},
    // numbers and aggregates
    {"count", nullptr, F::Plain, R::Integer},
    {"count_big", nullptr, F::Plain, R::Integer},
    {"isnumeric", nullptr, F::Plain, R::Integer},
    {"object_id", nullptr, F::Plain, R::Integer},
    {"sign", nullptr, F::Plain, R::Integer},
    {"row_number", nullptr, F::Plain, R::Integer},
    {"rank", nullptr, F::Plain, R::Integer},
    {"sum", nullptr, F::Plain, R::FirstArg},
    {"max", nullptr, F::Plain, R::FirstArg},
    {"min", nullptr, F::Plain, R::FirstArg},
    {"abs", nullptr, F::Plain, R::FirstArg},
    {"round", nullptr, F::Plain, R::FirstArg},
    {"ceiling", nullptr, F::Plain, R::FirstArg},
    {"floor", nullptr, F::Plain, R::FirstArg},
    {"avg", nullptr, F::Plain, R::Average},
};

} // namespace

const FunctionRule *functionRule(const QString &name)
{
    // The map from each row's name to the row is built once, on the first call. Its pointers point
    // into kRules, which lives for the whole program, so callers may keep them.
    static const QHash<QString, const FunctionRule *> byName = [] {
        QHash<QString, const FunctionRule *> h;
        for (const FunctionRule &r : kRules)
            h.insert(QString::fromLatin1(r.name), &r);
        return h;
    }();
    // The name is lower-cased before the look-up, so "DateAdd" finds the "dateadd" row. A name
    // that is not in the table gives nullptr.
    return byName.value(name.toLower(), nullptr);
}

} // namespace zentor::sql
