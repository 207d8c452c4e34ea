// SqlRewriter: T-SQL expressions to SQLite text (see SqlRewriter.h).
#include "SqlRewriter.h"

#include "SqlFunctionRules.h"

#include <QSet>

namespace zentor::sql {

// Frames of expression recursion per thread; parentheses and CASE are bounded
// before (checkNesting), this bounds what nests without them ("- - - 1").
static constexpr int kRecursionLimit = 8 * kMaxNesting;

// Builds output text for tokens b to e-1 by applying the overlay to each one: its pre text, then
// either its replacement or its own text, then its post text. A token that is dropped and has no
// added text gives an empty piece and is skipped, so it leaves no extra blank.
QString emit(const Tokens &t, const Overlay &o, int b, int e)
{
    QString out;
    int prev = -1;
    // Tokens with no overlay entry use this shared empty edit. It is static so the lambda can
    // return a reference that stays valid after the call.
    static const Overlay::Edit none;
    auto edit = [&](int i) -> const Overlay::Edit & { const Overlay::Edit *x = o.find(i); return x ? *x : none; };
    for (int i = b; i < e; ++i) {
        const Overlay::Edit &ed = edit(i);
        QString piece = ed.pre;
        piece += ed.replaced ? ed.repl : tokenText(t[i]);
        piece += ed.post;
        if (piece.isEmpty())
            continue;
        // The first piece never gets a leading blank. Later pieces follow the original spacing,
        // except where overlay text touches the boundary. For example, a '+' replaced by '||'
        // between a and b gives "a || b", even if the source was written as "a+b".
        if (!out.isEmpty()) {
            // blanks follow the original tokens unless the overlay added text at the seam
            const bool seam = !ed.pre.isEmpty() || (prev >= 0 && !edit(prev).post.isEmpty()) || ed.replaced
                || (prev >= 0 && edit(prev).replaced);
            if (seam || prev < 0 || blankBetween(t[prev], t[i]))
                out += u' ';
        }
        out += piece;
        prev = i;
    }
    return out;
}

// Records every table reference in the range into tables and aliases so that column() can resolve
// names. A reference starts after from, join, update or into. It also starts after insert or
// delete when the next token is a non-reserved name, as in "delete t".
void Rewriter::collectTables(int b, int e)
{
    for (int i = b; i < e; ++i) {
        const Token &k = t[i];
        bool ref = false;
        if (k.is("from") || k.is("join") || k.is("update") || k.is("into"))
            ref = true;
        else if ((k.is("insert") || k.is("delete")) && i + 1 < e && t[i + 1].isName() && !isReserved(t[i + 1]))
            ref = true;
        if (!ref)
            continue;
        int j = i + 1;
        for (;;) {
            j = tableRef(j, e);
            // Only a FROM clause takes a comma-separated list of references. After join, update or
            // into, reading stops at the first reference.
            if (j < e && t[j].isOp(",") && (k.is("from")))
                ++j;
            else
                break;
        }
    }
}

// Reads one table reference starting at i, plus its optional alias and any "with (...)" hint. It
// returns the index after them. A token that starts neither a parenthesised group nor a name is
// stepped over as i + 1. An unbalanced parenthesis returns e, which ends the caller's list.
int Rewriter::tableRef(int i, int e)
{
    if (i >= e)
        return i;
    QString table;
    int j = i;
    QList<SelectItem> derivedItems;
    bool derived = false;
    if (t[j].isOp("(")) {
        const int c = matchParen(t, j, e);
        if (c < 0)
            return e;
        if (j + 1 < c && t[j + 1].is("select")) {
            // A derived table: its columns keep the types of its select list. Read here
            // on a scratch overlay, as the outer select list that uses them comes first.
            derived = true;
            // The cache is keyed by the index of the opening parenthesis and shared with every
            // inner rewriter. Without it, each level of nested derived tables would be read again
            // by every reader above it.
            if (const auto known = derivedCache->constFind(j); known != derivedCache->cend()) {
                derivedItems = *known; // read once, however deep the nesting
            } else {
                // Edits made while reading the derived select land on this scratch overlay and are
                // discarded with it. Only its select-list types are kept.
                Overlay scratch(j + 1, c);
                Rewriter inner(t, scratch, lookup);
                inner.derivedCache = derivedCache;
                // Setting stmtEnd to the closing parenthesis keeps a TOP inside the derived table
                // from placing its limit beyond the parentheses.
                inner.stmtEnd = c;
                inner.collectTables(j + 1, c);
                inner.scan(j + 1, c, &derivedItems);
                derivedCache->insert(j, derivedItems);
            }
        }
        j = c + 1;
    } else if (t[j].isName() && !isReserved(t[j])) {
        table = t[j].text;
        ++j;
        // The last part of a dotted name is kept as the table. For "db.dbo.t" that is t. For
        // "tempdb..#x", the empty middle part is skipped and #x is kept.
        while (j + 1 < e && t[j].isOp(".") && (t[j + 1].isName() || t[j + 1].isOp("."))) {
            if (t[j + 1].isOp(".")) { // tempdb..#x
                ++j;
                continue;
            }
            table = t[j + 1].text;
            j += 2;
        }
        // A derived table adds nothing to tables. Its alias maps to an empty table name, which
        // column() never looks up, and its select items go into derivedTables instead.
        tables.append(table);
    } else {
        return i + 1;
    }
    if (j < e && t[j].is("as"))
        ++j;
    if (j < e && t[j].isName() && !isReserved(t[j])) {
        aliases.insert(t[j].text.toLower(), table);
        if (derived)
            derivedTables.insert(t[j].text.toLower(), derivedItems);
        ++j;
    }
    // Table hints: with (nolock)
    if (j < e && t[j].is("with") && j + 1 < e && t[j + 1].isOp("(")) {
        // The hint is dropped from "with" through its closing parenthesis. If the parentheses do
        // not match, the hint is left as written.
        const int c = matchParen(t, j + 1, e);
        if (c > 0) {
            for (int x = j; x <= c; ++x)
                o.drop(x);
            j = c + 1;
        }
    }
    return j;
}

// Finds a column's type in a fixed order. For a qualified name it tries the derived table with
// that alias, then the table that the alias names (or the qualifier itself taken as a table name).
// Then, for any name, it searches every table in tables. Last, for an unqualified name only, it
// searches every derived table's items. If nothing matches, it returns an empty guess.
TypeGuess Rewriter::column(const QString &qualifier, const QString &name)
{
    // Compares names without regard to case. Star items carry no name, so they never match.
    const auto fromDerived = [&](const QList<SelectItem> &items, TypeGuess &g) {
        for (const SelectItem &it : items)
            if (!it.star && it.name.compare(name, Qt::CaseInsensitive) == 0) {
                g = it.type;
                return true;
            }
        return false;
    };
    if (!qualifier.isEmpty()) {
        const QString q = qualifier.toLower();
        TypeGuess g;
        if (const auto d = derivedTables.constFind(q); d != derivedTables.cend() && fromDerived(*d, g))
            return g;
        QString table = aliases.contains(q) ? aliases.value(q) : qualifier;
        if (!table.isEmpty())
            if (const TableDef *td = lookup(table)) {
                const int c = td->columnIndex(name);
                if (c >= 0)
                    return guessOf(td->columns[c]);
            }
    }
    for (const QString &tn : std::as_const(tables)) {
        if (const TableDef *td = lookup(tn)) {
            const int c = td->columnIndex(name);
            if (c >= 0)
                return guessOf(td->columns[c]);
        }
    }
    if (qualifier.isEmpty())
        for (const QList<SelectItem> &items : std::as_const(derivedTables)) {
            TypeGuess g;
            if (fromDerived(items, g))
                return g;
        }
    return {};
}

// Walks the range, rewriting the expressions it meets. A select is handed to selectList.
// Parenthesised lists after in, values or a comma are scanned recursively. TOP is rewritten.
// Expressions are read through chain(). Any other token is stepped over one at a time.
void Rewriter::scan(int b, int e, QList<SelectItem> *items)
{
    // Counts this frame against kRecursionLimit, as chain() and factor() also do. This bounds
    // recursion across the mutual calls.
    const NestingGuard guard(kRecursionLimit);
    int i = b;
    while (i < e) {
        const Token &k = t[i];
        if (k.is("select")) {
            i = selectList(i, e, items);
            // Only the first select in the range fills items. In "select a union select b", only a
            // is recorded.
            items = nullptr;
            continue;
        }
        if (k.isOp("(") && i > b && (t[i - 1].is("in") || t[i - 1].is("values") || t[i - 1].isOp(",") )) {
            // list in parentheses
            const int c = matchParen(t, i, e);
            if (c < 0)
                return;
            scan(i + 1, c);
            i = c + 1;
            continue;
        }
        if (k.is("top")) {
            i = topClause(i, e);
            continue;
        }
        if (startsPrimary(i, e)) {
            TypeGuess g;
            const int n = chain(i, e, g);
            // The left side of a comparison has already been read, so the right side is read here
            // too. That way the pair can be compared as a whole.
            if (n > i && n + 1 < e && isComparison(t[n]) && startsPrimary(n + 1, e)) {
                // Two texts of which neither is a column (whose collation would
                // decide) compare as the original does: ignoring case and trailing blanks.
                TypeGuess g2;
                const int m = chain(n + 1, e, g2);
                // 'abc' = 'ABC ' gets " COLLATE TCI" after the right side. price = 'x' does not,
                // because price is a plain name or dotted reference. Neither does 'a' = 1, because
                // its right side is not text.
                if (m > n + 1 && g.type == ExprType::Text && g2.type == ExprType::Text && !plainRef(i, n)
                    && !plainRef(n + 1, m))
                    o.post(m - 1) += QStringLiteral(" COLLATE TCI");
                // Moving past the right side stops it from being read again as the left side of
                // another comparison.
                i = m > n + 1 ? m : n + 1;
                continue;
            }
            // If nothing was consumed, step one token forward so the loop always progresses.
            i = n > i ? n : i + 1;
            continue;
        }
        ++i;
    }
}

bool Rewriter::isComparison(const Token &k)
{
    return k.kind == Tok::Op
        && (k.text == QLatin1String("=") || k.text == QLatin1String("<>") || k.text == QLatin1String("!=")
            || k.text == QLatin1String("<") || k.text == QLatin1String(">") || k.text == QLatin1String("<=")
            || k.text == QLatin1String(">="));
}

// True when the range holds only names and dots, such as t.col. An empty range also gives true,
// but callers pass only non-empty ranges.
bool Rewriter::plainRef(int b, int e) const
{
    for (int x = b; x < e; ++x)
        if (!(t[x].isName() || t[x].isOp(".")))
            return false;
    return true;
}

// Decides whether an expression may begin at i. '*' is accepted so that a bare star can be read as
// a select item. left and right count only when followed by '(', so the join keywords are not
// taken for function calls.
bool Rewriter::startsPrimary(int i, int e) const
{
    const Token &k = t[i];
    switch (k.kind) {
    case Tok::String:
    case Tok::Number:
    case Tok::Blob:
    case Tok::QuotedName:
        return true;
    case Tok::Name:
        if (k.is("case") || k.is("null") || k.is("exists"))
            return true;
        if ((k.is("left") || k.is("right")) && i + 1 < e && t[i + 1].isOp("("))
            return true;
        return !isReserved(k);
    case Tok::Op:
        return k.isOp("(") || k.isOp("-") || k.isOp("+") || k.isOp("~") || k.isOp("*");
    }
    return false;
}

// Reads the select list that follows the select keyword at s, and returns the index where the list
// ends (usually at from). Each item is a star, a qualified star, "alias = expression", or an
// expression with an optional alias. Reading stops at the first item that is not followed by a
// comma.
int Rewriter::selectList(int s, int e, QList<SelectItem> *items)
{
    int i = s + 1;
    // the end of this select: the closing paren of its level or e
    int scopeEnd = e;
    // When the select sits directly inside parentheses, its list cannot run past the matching ')'.
    // Otherwise it can run to e.
    if (s > 0 && t[s - 1].isOp("(")) {
        const int c = matchParen(t, s - 1, int(t.size()));
        if (c > 0 && c <= e)
            scopeEnd = c;
    }
    if (i < scopeEnd && (t[i].is("distinct") || t[i].is("all")))
        ++i;
    if (i < scopeEnd && t[i].is("top"))
        i = topClause(i, scopeEnd, s);
    while (i < scopeEnd) {
        SelectItem item;
        if (t[i].isOp("*")) {
            item.star = true;
            ++i;
        } else if (i + 2 < scopeEnd && t[i].isName() && t[i + 1].isOp(".") && t[i + 2].isOp("*")) {
            item.star = true;
            i += 3;
        } else if (i + 1 < scopeEnd && t[i].isName() && !isReserved(t[i]) && t[i + 1].isOp("=")
                   && !(i > 0 && t[i - 1].isOp("."))) {
            // alias = expression  ->  expression as alias
            const int aliasAt = i;
            TypeGuess g;
            const int n = chain(i + 2, scopeEnd, g);
            item.type = g;
            item.name = t[aliasAt].text;
            if (n > i + 2) {
                // "total = a + b" becomes "a + b AS total". If no expression follows the '=', the
                // tokens are left as written.
                o.drop(aliasAt);
                o.drop(aliasAt + 1);
                o.post(n - 1) += QStringLiteral(" AS ") + tokenText(t[aliasAt]);
            }
            i = n > i + 2 ? n : i + 2;
        } else {
            TypeGuess g;
            const int n = chain(i, scopeEnd, g);
            item.type = g;
            const int from = i;
            i = n > i ? n : i + 1;
            // An unnamed computed column is named by its text as written.
            const bool aliased = i < scopeEnd
                && (t[i].is("as") || t[i].kind == Tok::QuotedName || t[i].kind == Tok::String
                    || (t[i].isName() && !isReserved(t[i])));
            bool plainColumn = true, parens = false;
            QString lastName;
            // Classifies the item's tokens. plainColumn stays true when the tokens are only names,
            // dots and parentheses. lastName is the last non-reserved name. So "t.price" gives
            // price, while "price * 2" is not plain.
            for (int x = from; x < i; ++x) {
                if (t[x].isOp("(") || t[x].isOp(")"))
                    parens = true;
                else if (t[x].isName() && !isReserved(t[x]))
                    lastName = t[x].text;
                else if (!t[x].isOp("."))
                    plainColumn = false;
            }
            if (plainColumn)
                item.name = lastName;
            // This applies only when items is the list whose names are needed (nameItems). An
            // unaliased computed item such as "a + 1" gets " AS" with a quoted name that
            // generate() builds from its tokens. "(price)" gets the quoted name price.
            if (items && items == nameItems && !aliased && (!plainColumn || parens)) {
                // "(col)" keeps the column's name, as on the original
                Token name;
                name.kind = Tok::QuotedName;
                name.text = plainColumn ? lastName : generate(t, from, i);
                o.post(i - 1) += QStringLiteral(" AS ") + tokenText(name);
            }
        }
        // alias
        if (i < scopeEnd && t[i].is("as"))
            ++i;
        // An alias can be a bare non-reserved name, a quoted name, or a string, with or without a
        // preceding as.
        if (i < scopeEnd && (t[i].kind == Tok::QuotedName || t[i].kind == Tok::String || (t[i].isName() && !isReserved(t[i])))) {
            item.name = t[i].text;
            ++i;
        }
        if (items)
            items->append(item);
        if (i < scopeEnd && t[i].isOp(",")) {
            ++i;
            continue;
        }
        break;
    }
    return i;
}

// Rewrites "top n" or "top (expr)" into a SQLite limit and returns the index after the count. If
// neither form follows top, the tokens are left as written and top + 1 is returned. "top ...
// percent" raises an SqlError.
int Rewriter::topClause(int i, int e, int selectAt)
{
    int j = i + 1;
    QString n;
    if (j < e && t[j].isOp("(")) {
        const int c = matchParen(t, j, e);
        if (c < 0)
            return j;
        // The count is taken from the overlay before its tokens are dropped, so any edits already
        // made inside the parentheses are carried into the limit.
        n = emit(t, o, j + 1, c);
        for (int x = i; x <= c; ++x)
            o.drop(x);
        j = c + 1;
    } else if (j < e && t[j].kind == Tok::Number) {
        n = t[j].text;
        o.drop(i);
        o.drop(j);
        ++j;
    } else {
        return j;
    }
    if (j < e && t[j].is("percent"))
        throw SqlError(QStringLiteral("top ... percent is not supported"));
    // By default, the limit goes at the end of the statement. When a select position above 0 is
    // given and that select sits in parentheses, the limit goes at its closing parenthesis
    // instead.
    int scopeEnd = stmtEnd;
    if (selectAt > 0 && t[selectAt - 1].isOp("(")) {
        const int c = matchParen(t, selectAt - 1, int(t.size()));
        if (c > 0)
            scopeEnd = c;
    }
    // If the scope ends with a ')' inside the statement, "limit n" is put before that parenthesis,
    // ahead of any text already there. Otherwise it is appended after the statement's last token,
    // so "select top 5 a from t" becomes "select a from t limit 5".
    if (scopeEnd < int(t.size()) && scopeEnd < stmtEnd + 1 && t[scopeEnd].isOp(")"))
        o.pre(scopeEnd) = QStringLiteral("limit ") + n + u' ' + o.pre(scopeEnd);
    else
        o.post(stmtEnd - 1) += QStringLiteral(" limit ") + n;
    return j;
}

// Reads an additive expression as terms joined by + and -, then folds their types left to right to
// choose each operator's rewrite: date arithmetic, concatenation or plain arithmetic. It returns
// i, with type untouched, when no term starts at i.
int Rewriter::chain(int i, int e, TypeGuess &type)
{
    const NestingGuard guard(kRecursionLimit);
    struct Term { int b, e; TypeGuess g; };
    QList<Term> terms;
    QList<int> ops;
    TypeGuess g;
    int j = term(i, e, g);
    if (j == i)
        return i;
    terms.append({i, j, g});
    while (j < e && (t[j].isOp("+") || t[j].isOp("-")) && j + 1 < e && startsPrimary(j + 1, e)) {
        const int opAt = j;
        TypeGuess g2;
        const int k = term(j + 1, e, g2);
        if (k == j + 1)
            break;
        ops.append(opAt);
        terms.append({j + 1, k, g2});
        j = k;
    }
    // Fold left to right as the original does.
    TypeGuess acc = terms[0].g;
    bool anyConcat = false;
    QList<bool> concat;
    QSet<int> dateOp; // date-time plus days: already rewritten, and always before any concatenation
    for (int x = 0; x < ops.size(); ++x) {
        const TypeGuess &r = terms[x + 1].g;
        const bool plus = t[ops[x]].isOp("+");
        // The accumulated left side is a date-time, so the whole left side becomes the first
        // argument. "d + 1" becomes "zt_dtadd(d, 1)" and "d - 2" becomes "zt_dtadd(d, -(2))". acc
        // stays DateTime for the next operator.
        if (acc.type == ExprType::DateTime && isNumber(r.type)) {
            // date-time plus or minus a number of days
            o.pre(terms[0].b) = QStringLiteral("zt_dtadd(") + o.pre(terms[0].b);
            o.set(ops[x], plus ? QStringLiteral(",") : QStringLiteral(", -("));
            o.post(terms[x + 1].e - 1) += plus ? QStringLiteral(")") : QStringLiteral("))");
            concat.append(false);
            dateOp.insert(x);
            continue;
        }
        // '+' concatenates when one side is text and the other is neither a number nor a
        // date-time. 'a' + name (an unknown type) concatenates, while 'a' + 1 folds as arithmetic
        // to Float.
        const bool c = plus && ((acc.type == ExprType::Text && !isNumber(r.type) && r.type != ExprType::DateTime)
                                || (r.type == ExprType::Text && !isNumber(acc.type) && acc.type != ExprType::DateTime));
        concat.append(c);
        if (c) {
            anyConcat = true;
            TypeGuess txt = TypeGuess::of(ExprType::Text);
            // The result size is the sum of the text sizes. With a left side of size 3 and a right
            // side of size 4, the result is 7. A side that is not text adds 0.
            txt.size = (acc.type == ExprType::Text ? acc.size : 0) + (r.type == ExprType::Text ? r.size : 0);
            acc = txt;
        } else {
            acc = arith(acc, r, '+');
        }
    }
    if (anyConcat) {
        // '||' binds tighter than '*' in SQLite: bracket every step.
        for (int x = 0; x < ops.size(); ++x) {
            if (dateOp.contains(x))
                continue;
            // Each step wraps the result so far and the next term. For a + b + c, both
            // concatenated, this gives "(((a) || (b)) || (c))". Steps that are not concatenations
            // keep their operator but are bracketed the same way.
            o.pre(terms[0].b) = u'(' + o.pre(terms[0].b);
            const Term &r = terms[x + 1];
            if (concat[x])
                o.set(ops[x], QStringLiteral("||"));
            o.pre(r.b) = u'(' + o.pre(r.b);
            o.post(r.e - 1) += QStringLiteral("))");
        }
        o.pre(terms[0].b) += u'('; // innermost: right before the first term
        o.post(terms[0].e - 1) += u')';
    }
    type = acc;
    return j;
}

// Chooses the type of a binary arithmetic result. Unknown wins, unless the other side is a
// date-time. Null yields the other side. date - date gives Float. Any float or text gives Float.
// Decimals have precision 18; 1.25 * 0.5 gets scale 2 + 1 = 3, addition keeps the larger scale,
// and division leaves the scale unknown (-1). Integers take the larger size, at least 4.
TypeGuess Rewriter::arith(const TypeGuess &a, const TypeGuess &b, char op)
{
    if (a.type == ExprType::Unknown || b.type == ExprType::Unknown) {
        // A value of unknown type (a variable, an untyped column) may carry decimals: an
        // integer on the other side does not make the result an integer.
        const TypeGuess &known = a.type == ExprType::Unknown ? b : a;
        return known.type == ExprType::DateTime ? known : TypeGuess();
    }
    if (a.type == ExprType::Null)
        return b;
    if (b.type == ExprType::Null)
        return a;
    if (a.type == ExprType::DateTime || b.type == ExprType::DateTime)
        return TypeGuess::of(op == '-' && a.type == b.type ? ExprType::Float : ExprType::DateTime);
    if (a.type == ExprType::Float || b.type == ExprType::Float || a.type == ExprType::Text || b.type == ExprType::Text)
        return TypeGuess::of(ExprType::Float);
    if (a.type == ExprType::Decimal || b.type == ExprType::Decimal) {
        TypeGuess g = TypeGuess::of(ExprType::Decimal);
        g.precision = 18;
        const int sa = a.type == ExprType::Decimal ? a.scale : 0;
        const int sb = b.type == ExprType::Decimal ? b.scale : 0;
        if (sa < 0 || sb < 0 || op == '/')
            g.scale = -1;
        else if (op == '*')
            g.scale = sa + sb;
        else
            g.scale = qMax(sa, sb);
        return g;
    }
    TypeGuess g = TypeGuess::of(ExprType::Integer);
    g.size = qMax(qMax(a.size, b.size), 4);
    return g;
}

// Reads a multiplicative expression of factors joined by *, / and %. A '*' that is followed by
// another '*' is not taken as multiplication.
int Rewriter::term(int i, int e, TypeGuess &type)
{
    int j = factor(i, e, type);
    if (j == i)
        return i;
    while (j < e && (t[j].isOp("*") || t[j].isOp("/") || t[j].isOp("%")) && j + 1 < e && startsPrimary(j + 1, e)
           && !t[j + 1].isOp("*")) {
        const char op = t[j].text.at(0).toLatin1();
        TypeGuess g2;
        const int k = factor(j + 1, e, g2);
        if (k == j + 1)
            break;
        // "a / b" becomes "a / zt_divisor(b)". The same applies to %.
        if (op != '*') {
            // A zero divisor is an error, as in T-SQL, not SQLite's null.
            o.pre(j + 1) = QStringLiteral("zt_divisor(") + o.pre(j + 1);
            o.post(k - 1) += u')';
        }
        type = arith(type, g2, op);
        j = k;
    }
    return j;
}

// Unary +, - and ~ recurse onto their operand. If no operand follows, i is returned so that a lone
// sign is consumed as nothing. A trailing "collate name" is stepped over and leaves the type
// unchanged.
int Rewriter::factor(int i, int e, TypeGuess &type)
{
    const NestingGuard guard(kRecursionLimit);
    if (i < e && (t[i].isOp("-") || t[i].isOp("+") || t[i].isOp("~"))) {
        const int j = factor(i + 1, e, type);
        return j == i + 1 ? i : j;
    }
    int j = primary(i, e, type);
    // postfix: collate X
    if (j < e && j > i && t[j].is("collate") && j + 1 < e)
        j += 2;
    return j;
}

int Rewriter::primary(int i, int e, TypeGuess &type)
{
    if (i >= e)
        return i;
    const Token &k = t[i];
    switch (k.kind) {
    case Tok::String:
        type = TypeGuess::of(ExprType::Text);
        type.size = int(k.text.size());
        return i + 1;
    case Tok::Number:
        // The decimal point is checked before the exponent. "12.50" is Decimal with scale 2. "1e3"
        // is Float. An integer longer than 9 characters, such as "1234567890", gets size 8, and
        // shorter ones get size 4.
        if (k.text.contains(u'.')) {
            type = TypeGuess::of(ExprType::Decimal);
            type.precision = 18;
            type.scale = int(k.text.size() - k.text.indexOf(u'.') - 1);
        } else if (k.text.contains(u'e') || k.text.contains(u'E')) {
            type = TypeGuess::of(ExprType::Float);
        } else {
            type = TypeGuess::of(ExprType::Integer);
            type.size = k.text.size() > 9 ? 8 : 4;
        }
        return i + 1;
    case Tok::Blob:
        type = TypeGuess::of(ExprType::Binary);
        return i + 1;
    case Tok::Op:
        if (k.isOp("(")) {
            const int c = matchParen(t, i, e);
            if (c < 0)
                throw SqlError(QStringLiteral("Incorrect syntax: unbalanced parentheses"));
            // A subquery reads its own tables inside a fresh scope, so its names do not leak into
            // the outer scope. Its type is that of its first column, or unknown when it has none
            // or starts with a star.
            if (i + 1 < c && t[i + 1].is("select")) {
                QList<SelectItem> sub;
                const Scope saved = enterScope();
                collectTables(i + 1, c);
                scan(i + 1, c, &sub);
                leaveScope(saved);
                type = sub.isEmpty() || sub[0].star ? TypeGuess() : sub[0].type;
                return c + 1;
            }
            TypeGuess g;
            // A group such as "(a = b)" or "(1, 2)" has more than one expression. The rest of the
            // group is scanned so it still gets rewritten.
            const int n = chain(i + 1, c, g);
            if (n < c)
                scan(n, c);
            type = g;
            return c + 1;
        }
        // Operators other than '(' do not start a primary here, so nothing is consumed.
        return i;
    case Tok::QuotedName:
    case Tok::Name:
        break;
    }
    if (k.is("null")) {
        type = TypeGuess::of(ExprType::Null);
        return i + 1;
    }
    if (k.is("case"))
        return caseExpr(i, e, type);
    // "exists (...)" reads its subquery through the parenthesis case and is typed Boolean.
    if (k.is("exists") && i + 1 < e && t[i + 1].isOp("(")) {
        TypeGuess g;
        const int n = primary(i + 1, e, g);
        type = TypeGuess::of(ExprType::Boolean);
        return n;
    }
    if (k.kind == Tok::Name && i + 1 < e && t[i + 1].isOp("("))
        return call(i, e, type);
    if (k.kind == Tok::Name && isReserved(k))
        return i;
    // name(.name)*
    QString qualifier, name = k.text;
    int j = i + 1;
    // In "a.b.c", the qualifier becomes b and the name becomes c. Variables (names starting with
    // @) have an unknown type, and everything else is resolved through column().
    while (j + 1 < e && t[j].isOp(".") && (t[j + 1].isName())) {
        qualifier = name;
        name = t[j + 1].text;
        j += 2;
    }
    if (name.startsWith(u'@'))
        type = TypeGuess();
    else
        type = column(qualifier, name);
    return j;
}

// Finds the matching end by counting nested case keywords, and raises an SqlError if there is
// none. The result type is the first then or else branch's type, widened by each later branch. The
// operand and the when conditions are read only so that they get rewritten.
int Rewriter::caseExpr(int i, int e, TypeGuess &type)
{
    int depth = 0, endAt = -1;
    for (int j = i; j < e; ++j) {
        if (t[j].is("case"))
            ++depth;
        else if (t[j].is("end") && --depth == 0) {
            endAt = j;
            break;
        }
    }
    if (endAt < 0)
        throw SqlError(QStringLiteral("Incorrect syntax: case without end"));
    TypeGuess result;
    bool firstBranch = true;
    int j = i + 1;
    while (j < endAt) {
        if (t[j].is("then") || t[j].is("else")) {
            TypeGuess g;
            // A nested case inside a branch is consumed whole by chain(), so its then and else
            // never reach this loop.
            const int n = chain(j + 1, endAt, g);
            result = firstBranch ? g : widest(result, g);
            firstBranch = false;
            j = n > j + 1 ? n : j + 1;
            continue;
        }
        if (t[j].is("when")) {
            ++j;
            continue;
        }
        if (startsPrimary(j, endAt)) {
            TypeGuess g;
            const int n = chain(j, endAt, g);
            j = n > j ? n : j + 1;
            continue;
        }
        ++j;
    }
    type = result;
    return endAt + 1;
}

// Joins the token texts without blanks, so "varchar ( 10 )" becomes "varchar(10)".
QString Rewriter::typeText(int b, int e) const
{
    QString s;
    for (int x = b; x < e; ++x)
        s += t[x].text;
    return s;
}

// After the arguments, an optional "over (...)" window is scanned for its partition by and order
// by expressions. Its contents are not typed.
int Rewriter::call(int i, int e, TypeGuess &type)
{
    const int j = callArguments(i, e, type);
    // a window: f(...) over ([partition by ...] [order by ...])
    if (j + 1 < e && t[j].is("over") && t[j + 1].isOp("(")) {
        const int c = matchParen(t, j + 1, e);
        if (c < 0)
            throw SqlError(QStringLiteral("Incorrect syntax: unbalanced parentheses after 'over'"));
        scan(j + 2, c);
        return c + 1;
    }
    return j;
}

// Splits the arguments at commas outside nested parentheses, then rewrites the call according to
// its function rule and sets the result type. "f()" yields no arguments. An unknown function keeps
// its name, has each argument scanned, and returns an unknown type.
int Rewriter::callArguments(int i, int e, TypeGuess &type)
{
    const QString fn = t[i].text.toLower();
    const int open = i + 1;
    const int c = matchParen(t, open, e);
    if (c < 0)
        throw SqlError(QStringLiteral("Incorrect syntax: unbalanced parentheses after ") + t[i].text);
    // argument ranges
    QList<QPair<int, int>> args;
    {
        int depth = 0, s = open + 1;
        for (int x = open + 1; x < c; ++x) {
            if (t[x].isOp("("))
                ++depth;
            else if (t[x].isOp(")"))
                --depth;
            else if (t[x].isOp(",") && depth == 0) {
                args.append({s, x});
                s = x + 1;
            }
        }
        if (s < c)
            args.append({s, c});
    }
    // Reads argument n for its rewrites and type. Any tokens left over, such as "a = b", are
    // scanned. An index past the last argument gives an empty guess.
    auto argType = [&](int n) {
        TypeGuess g;
        if (n < args.size()) {
            const int end = chain(args[n].first, args[n].second, g);
            if (end < args[n].second)
                scan(end, args[n].second);
        }
        return g;
    };
    auto scanRest = [&](int from) {
        for (int n = from; n < args.size(); ++n)
            argType(n);
    };
    const FunctionRule *rule = functionRule(fn);
    if (!rule) {
        for (int n = 0; n < args.size(); ++n)
            argType(n);
        type = TypeGuess();
        return c + 1;
    }
    if (rule->sqliteName)
        o.set(i, QString::fromLatin1(rule->sqliteName));
    switch (rule->form) {
    case CallForm::Convert: {
        if (args.size() < 2)
            throw SqlError(QStringLiteral("convert needs a type and a value"));
        const QString tt = typeText(args[0].first, args[0].second);
        const TypeSpec spec = parseType(tt);
        // "convert(varchar(10), x)" becomes "<name>('varchar(10)', x)". The type turns into one
        // quoted string, and its remaining tokens are dropped.
        o.set(args[0].first, u'\'' + tt + u'\'');
        for (int x = args[0].first + 1; x < args[0].second; ++x)
            o.drop(x);
        const TypeGuess src = argType(1);
        scanRest(2);
        // A decimal source with scale above 0 converted to text gets that scale added before ')'.
        // With a third argument it is ", 2". Without one it is ", null, 2", so the scale stays the
        // fourth argument.
        if (spec.isText && src.type == ExprType::Decimal && src.scale > 0)
            o.pre(c) += (args.size() > 2 ? QStringLiteral(", ") : QStringLiteral(", null, ")) + QString::number(src.scale) + u' ';
        type = guessOfSpec(spec);
        // A text type with no length given is sized 30.
        if (spec.isText && !tt.contains(u'('))
            type.size = 30;
        return c + 1;
    }
    case CallForm::Cast: {
        // cast(x as type) -> zt_convert('type', x)
        int asAt = -1, depth = 0;
        // asAt keeps the last "as" at depth 0. A missing "as", an empty value, or an empty type is
        // an error.
        for (int x = open + 1; x < c; ++x) {
            if (t[x].isOp("("))
                ++depth;
            else if (t[x].isOp(")"))
                --depth;
            else if (depth == 0 && t[x].is("as"))
                asAt = x;
        }
        if (asAt < 0 || asAt == open + 1 || asAt + 1 >= c)
            throw SqlError(QStringLiteral("Incorrect syntax near cast"));
        const QString tt = typeText(asAt + 1, c);
        const TypeSpec spec = parseType(tt);
        // The quoted type with its comma is put before the value, and "as type" is dropped.
        o.pre(open + 1) = u'\'' + tt + QStringLiteral("', ") + o.pre(open + 1);
        for (int x = asAt; x < c; ++x)
            o.drop(x);
        TypeGuess g;
        const int n = chain(open + 1, asAt, g);
        if (n < asAt)
            scan(n, asAt);
        type = guessOfSpec(spec);
        return c + 1;
    }
    case CallForm::DatePart: {
        if (args.isEmpty() || !t[args[0].first].isName())
            throw SqlError(QStringLiteral("%1 needs a date part (year, month, day, ...)").arg(t[i].text));
        const int p = args[0].first;
        // "datepart(Year, d)" becomes "('year', d)". Any other tokens in the first argument are
        // dropped.
        o.set(p, u'\'' + t[p].text.toLower() + u'\'');
        for (int x = p + 1; x < args[0].second; ++x)
            o.drop(x);
        scanRest(1);
        break;
    }
    case CallForm::Plain:
        break;
    }
    // Argument types are read only for the Plain form. DatePart leaves types empty, so the
    // first-argument result kinds see an unknown type, and Widest stays Null.
    QList<TypeGuess> types;
    if (rule->form == CallForm::Plain)
        for (int n = 0; n < args.size(); ++n)
            types.append(argType(n));
    const TypeGuess first = types.isEmpty() ? TypeGuess() : types[0];
    switch (rule->result) {
    case CallResult::Integer:
        type = TypeGuess::of(ExprType::Integer);
        type.size = 4;
        break;
    case CallResult::Text: type = TypeGuess::of(ExprType::Text); break;
    case CallResult::DateTime: type = TypeGuess::of(ExprType::DateTime); break;
    case CallResult::FirstArg:
        type = first;
        // sum over a Boolean counts, so its type is Integer.
        if (fn == "sum" && type.type == ExprType::Boolean)
            type = TypeGuess::of(ExprType::Integer);
        break;
    case CallResult::Average:
        type = first;
        if (type.type == ExprType::Decimal)
            type.scale = 6;
        break;
    case CallResult::Widest:
        // isnull keeps a first argument that is no number (a text stays a text)
        if ((fn == "isnull" || fn == "ifnull") && first.type != ExprType::Unknown && first.type != ExprType::Null
            && !isNumber(first.type)) {
            type = first;
            break;
        }
        type = TypeGuess::of(ExprType::Null);
        for (const TypeGuess &g : std::as_const(types))
            type = widest(type, g);
        if (type.type == ExprType::Null && !types.isEmpty())
            type = TypeGuess();
        break;
    case CallResult::Unknown:
    case CallResult::Declared: type = TypeGuess(); break;
    }
    return c + 1;
}

} // namespace zentor::sql
