// SqlParser: statement boundaries of a batch (see SqlParser.h).
#include "SqlParser.h"

namespace zentor::sql {

// Decides whether the name token at i opens a new statement. cur is the lowered first word of the
// current statement, and selectSeen tells whether its select or values part has appeared yet.
// splitStatements calls it only at paren depth 0 with no case open.
static bool isStarter(const Tokens &t, int i, const QString &cur, int firstOfStmt, bool selectSeen)
{
    const Token &k = t[i];
    if (k.kind != Tok::Name)
        return false;
    const Token *next = i + 1 < t.size() ? &t[i + 1] : nullptr;
    const Token *prev = i > firstOfStmt ? &t[i - 1] : nullptr;
    // In "insert into t select ..." the select is the insert's source, so it does not split. Once
    // values or a select has been seen, a further select starts a new statement.
    if (k.is("select")) {
        if (!prev)
            return true;
        if (prev->is("union") || prev->is("all") || prev->is("except") || prev->is("intersect") || prev->isOp("("))
            return false;
        if ((cur == "insert" || cur == "with") && !selectSeen)
            return false;
        if (cur == "create" && prev->is("as"))
            return false;
        return true;
    }
    if (k.is("insert") || k.is("update") || k.is("delete") || k.is("exec") || k.is("execute") || k.is("truncate")
        || k.is("if") || k.is("else") || k.is("create") || k.is("commit") || k.is("declare") || k.is("print")
        || k.is("return") || k.is("go") || k.is("while"))
        return true;
    if (k.is("rollback"))
        return true;
    // "alter table t drop column c" and "drop constraint k" keep the drop inside the alter
    // statement.
    if (k.is("drop") || k.is("alter"))
        return !(next && (next->is("column") || next->is("constraint")));
    if (k.is("begin"))
        return true;
    if (k.is("end"))
        return true; // only called when no case is open
    // set starts a statement only for the listed session options or a variable assignment; after
    // update it is the set clause.
    if (k.is("set"))
        return cur != "update" && next
            && (next->is("nocount") || next->is("xact_abort") || next->is("ansi_nulls") || next->is("quoted_identifier")
                || next->is("identity_insert") || next->is("rowcount") || next->is("dateformat")
                || next->text.startsWith(u'@'));
    // with opens a statement only at the start of a range or right after ';'.
    if (k.is("with"))
        return !prev || prev->isOp(";");
    return false;
}

// Returns one [begin, end) token range per statement, in batch order, with no empty ranges.
QList<QPair<int, int>> splitStatements(const Tokens &t)
{
    QList<QPair<int, int>> out;
    int start = 0, depth = 0, caseDepth = 0;
    QString cur;
    bool selectSeen = false;
    // Ends the current range at `at` when it is not empty, resets the per-statement state, and
    // lets the next statement start at `at`.
    auto close = [&](int at) {
        if (at > start)
            out.append({start, at});
        start = at;
        cur.clear();
        selectSeen = false;
    };
    for (int i = 0; i < t.size(); ++i) {
        const Token &k = t[i];
        if (k.kind == Tok::Op) {
            if (k.text == QLatin1String("("))
                ++depth;
            else if (k.text == QLatin1String(")"))
                depth = qMax(0, depth - 1);
            else if (k.text == QLatin1String(";") && depth == 0) {
                close(i);
                // close set start to the ';', so this moves past it; the ';' belongs to neither
                // statement.
                start = i + 1;
            }
            continue;
        }
        // Tokens inside parentheses never split, so a subquery stays in its statement.
        if (depth > 0 || k.kind != Tok::Name)
            continue;
        if (k.is("case")) {
            ++caseDepth;
            continue;
        }
        if (k.is("end") && caseDepth > 0) {
            --caseDepth;
            continue;
        }
        // In "with x as (...) delete from ...", the first DML word is the statement that the
        // common tables serve, so it does not split.
        if (cur == "with" && !selectSeen && (k.is("insert") || k.is("update") || k.is("delete"))) {
            selectSeen = true; // the statement that the common tables serve
            continue;
        }
        if (i > start && caseDepth == 0 && isStarter(t, i, cur, start, selectSeen)) {
            close(i);
        }
        if (i == start) {
            cur = k.text.toLower();
            if (cur == "execute")
                cur = "exec";
        } else if (k.is("select") || k.is("values")) {
            selectSeen = true;
        }
        // begin/else/end stand alone: what follows is a statement of its own.
        if (i == start && (k.is("else") || k.is("end") || (k.is("begin") && !(i + 1 < t.size() && (t[i + 1].is("tran") || t[i + 1].is("transaction")))))) {
            close(i + 1);
        }
        if (k.is("go") && i == start) {
            close(i + 1);
        }
    }
    // Closes the last statement. An empty batch yields an empty list.
    close(int(t.size()));
    return out;
}

int findTop(const Tokens &t, int b, int e, const char *kw)
{
    int depth = 0;
    for (int i = b; i < e; ++i) {
        if (t[i].isOp("("))
            ++depth;
        else if (t[i].isOp(")"))
            --depth;
        else if (depth == 0 && t[i].isWord(kw))
            return i;
    }
    return -1;
}

QString lastNamePart(const Tokens &t, int &i, int e)
{
    QString name;
    if (i < e && t[i].isName())
        name = t[i++].text;
    // "tempdb..#x": the second dot skips the empty owner part. With tokens tempdb . . #x the name
    // is first tempdb, then #x.
    while (i + 1 < e && t[i].isOp(".")) {
        if (t[i + 1].isOp(".")) {
            ++i;
            continue;
        }
        if (!t[i + 1].isName())
            break;
        name = t[i + 1].text;
        i += 2;
    }
    return name;
}

void padWithSentinels(Tokens &t)
{
    // The sentinels carry the last real token's position, or 0 for an empty list.
    const int pos = t.isEmpty() ? 0 : t.last().pos;
    for (int i = 0; i < 4; ++i) {
        Token k;
        k.kind = Tok::Op;
        k.pos = pos;
        t.append(k);
    }
}

void throwTooDeep()
{
    throw SqlError(QStringLiteral("The statement is nested too deeply (more than %1 levels of parentheses, "
                                  "CASE, BEGIN ... END or IF); simplify it or split it into several statements")
                       .arg(kMaxNesting));
}

void checkNesting(const Tokens &t)
{
    int depth = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const Token &k = t[i];
        // "begin tran" opens no block, so it adds no depth, as in splitStatements and the planner.
        const bool transaction = i + 1 < t.size() && (t[i + 1].is("tran") || t[i + 1].is("transaction"));
        if (k.isOp("(") || k.is("case") || (k.is("begin") && !transaction))
            ++depth;
        else if (k.isOp(")") || k.is("end"))
            depth = qMax(0, depth - 1);
        if (depth > kMaxNesting)
            throwTooDeep();
    }
}

namespace {
// One counter per thread, so translations running on different threads count separately.
thread_local int tl_depth = 0;
}

// The increment is undone before throwing because a destructor never runs for an object whose
// constructor threw.
NestingGuard::NestingGuard(int limit) : m_depth(tl_depth)
{
    if (++m_depth > limit) {
        --m_depth;
        throwTooDeep();
    }
}

NestingGuard::~NestingGuard()
{
    --m_depth;
}

} // namespace zentor::sql
