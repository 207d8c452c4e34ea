// SqlParser: the statement stage of the translator. Finds where the
// statements of a batch begin and end (T-SQL needs no ';' between them), and
// the small token-range helpers the later stages share.
#pragma once

#include "SqlTranslator.h"

namespace zentor::sql {

// Words that end an expression or a table reference (never column names in
// the client's SQL).
inline bool isReserved(const Token &t)
{
    return t.reserved;
}

// Appends a few empty tokens past the end, which no stage takes for anything,
// so that looking a token or two past the end of a cut-off statement finds a
// blank rather than memory that is not there.
void padWithSentinels(Tokens &t);

// Index of the first token of [b, e) at paren depth 0 that is the keyword; -1 when none.
int findTop(const Tokens &t, int b, int e, const char *kw);

// A dotted name at i (db.owner.name, tempdb..#x): its last part; i moves past it.
QString lastNamePart(const Tokens &t, int &i, int e);

// How deep parentheses, CASE ... END, BEGIN ... END and IF may nest in one
// batch. The translator recurses along the nesting, so a text nested
// thousands deep must be refused before it exhausts the stack.
constexpr int kMaxNesting = 100;

// Raises SqlError when parentheses, CASE and BEGIN nest deeper than kMaxNesting.
void checkNesting(const Tokens &t);

[[noreturn]] void throwTooDeep();

// Counts one level of the translator's recursion on this thread for as long
// as it lives; raises SqlError past `limit` levels.
class NestingGuard
{
public:
    explicit NestingGuard(int limit);
    ~NestingGuard();
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    int &m_depth;
};

} // namespace zentor::sql
