// SqlFunctionRules: how each T-SQL function call is written for SQLite and
// what type its result has. One row per function; the rewriter looks the
// called name up here instead of testing names one by one.
#pragma once

#include <QString>

#include <cstdint>

namespace zentor::sql {

// How the arguments are written.
enum class CallForm : std::uint8_t {
    Plain,      // arguments as expressions
    Convert,    // convert(type, x [, style]): the type becomes a text argument
    Cast,       // cast(x as type)
    DatePart,   // f(part, ...): the date part keyword becomes a text argument
};

// What the result is.
enum class CallResult : std::uint8_t {
    Unknown,
    Integer,     // a 4-byte integer
    Text,
    DateTime,
    FirstArg,    // the first argument's type (sum of bits counts them)
    Average,     // the first argument's type, decimals widened
    Widest,      // the arguments' type of highest precedence (see widest())
    Declared,    // the type named in the call (convert, cast)
};

struct FunctionRule
{
    const char *name;         // T-SQL name, lower case
    const char *sqliteName;   // name registered with SQLite; nullptr: the same
    CallForm form;
    CallResult result;
};

// The rule of a function (name in any case); nullptr for a function we pass
// through unchanged with an unknown result (SQLite's own, or a user's).
const FunctionRule *functionRule(const QString &name);

} // namespace zentor::sql
