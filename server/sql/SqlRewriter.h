// SqlRewriter: the rewrite stage of the translator. Walks the tokens of one
// statement and records, in an overlay, the edits that turn T-SQL into SQLite
// text (top N, isnull, convert, datepart, '+' on texts, [names], #temp, ...),
// while it guesses the static type of every expression it meets.
#pragma once

#include "SqlParser.h"

#include <QHash>

namespace zentor::sql {

bool isNumber(ExprType t);
TypeGuess guessOfSpec(const TypeSpec &s);
// The type of a CASE or COALESCE over branches of types a and b: the one of higher
// precedence (decimal over integer, whichever comes first); a number beside a branch of
// unknown type is a number of unknown decimals. Null adds nothing.
TypeGuess widest(const TypeGuess &a, const TypeGuess &b);


// Edits over the tokens of one statement [base, base + n): text before and
// after a token, or a replacement for it. Sized by the statement, not the batch.
struct Overlay
{
    struct Edit { QString pre, post, repl; bool replaced = false; };
    int base = 0;
    QList<Edit> edits;
    Edit spare;
    Overlay(int from, int to) : base(from), edits(qMax(0, to - from)) {}
    Edit &at(int i)
    {
        const int k = i - base;
        if (k < 0 || k >= edits.size()) {
            spare = Edit();
            return spare;
        }
        return edits[k];
    }
    const Edit *find(int i) const
    {
        const int k = i - base;
        return k < 0 || k >= edits.size() ? nullptr : &edits[k];
    }
    QString &pre(int i) { return at(i).pre; }
    QString &post(int i) { return at(i).post; }
    bool replaced(int i) const { const Edit *e = find(i); return e && e->replaced; }
    void drop(int i) { Edit &e = at(i); e.replaced = true; e.repl.clear(); }
    void set(int i, const QString &s) { Edit &e = at(i); e.replaced = true; e.repl = s; }
};

// The tokens [b, e) with the overlay's edits applied.
QString emit(const Tokens &t, const Overlay &o, int b, int e);

class Rewriter
{
public:
    Rewriter(const Tokens &t, Overlay &o, const TableLookup &lookup) : t(t), o(o), lookup(lookup) {}
    Rewriter(const Rewriter &) = delete;
    Rewriter &operator=(const Rewriter &) = delete;

    // Collects table names and aliases of [b, e) (all nesting levels).
    void collectTables(int b, int e);

    // One table reference at i; returns the index after it.
    int tableRef(int i, int e);

    TypeGuess column(const QString &qualifier, const QString &name);

    // Walks [b, e): rewrites every expression it meets; returns the select
    // list of the first select met at this level when wanted.
    void scan(int b, int e, QList<SelectItem> *items = nullptr);

    static bool isComparison(const Token &k);

    // A bare column reference (name or qualifier.name) carries its column's collation.
    bool plainRef(int b, int e) const;

    bool startsPrimary(int i, int e) const;

    // select [distinct|all] [top N] items [into T] ...; returns index after the items.
    int selectList(int s, int e, QList<SelectItem> *items);

    // top N [percent] / top (N): dropped, "limit N" added at the end of the select's scope.
    int topClause(int i, int e, int selectAt = -1);

    // term (+|- term)*; rewrites '+' between texts to '||'.
    int chain(int i, int e, TypeGuess &type);

    static TypeGuess arith(const TypeGuess &a, const TypeGuess &b, char op);

    // factor ((*|/|%) factor)*
    int term(int i, int e, TypeGuess &type);

    int factor(int i, int e, TypeGuess &type);

    int primary(int i, int e, TypeGuess &type);

    int caseExpr(int i, int e, TypeGuess &type);

    // Type text of tokens [b, e) as one string ("varchar(20)").
    QString typeText(int b, int e) const;

    // f(args) [over (...)]
    int call(int i, int e, TypeGuess &type);
    int callArguments(int i, int e, TypeGuess &type);

    struct Scope { QStringList tables; QHash<QString, QString> aliases; QHash<QString, QList<SelectItem>> derived; };
    Scope enterScope() { return {tables, aliases, derivedTables}; }
    void leaveScope(const Scope &s) { tables = s.tables; aliases = s.aliases; derivedTables = s.derived; }

    const Tokens &t;
    Overlay &o;
    const TableLookup &lookup;
    QStringList tables;
    QHash<QString, QString> aliases;
    QHash<QString, QList<SelectItem>> derivedTables; // alias -> the derived table's select list
    QHash<int, QList<SelectItem>> ownDerivedCache;    // a derived table's select list by its '(' token
    QHash<int, QList<SelectItem>> *derivedCache = &ownDerivedCache;
    int stmtEnd = 0;
    QList<SelectItem> *nameItems = nullptr; // the statement's own select list
};

} // namespace zentor::sql
