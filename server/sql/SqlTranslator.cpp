// SqlTranslator: T-SQL batch -> plan of SQLite statements (see SqlTranslator.h).
#include "SqlTranslator.h"

#include <QHash>
#include <QSet>

namespace zentor::sql {

// ------------------------------------------------------------------ keywords

// Words that end an expression or a table reference (never column names in
// the client's SQL).
static bool isReserved(const Token &t)
{
    // Reads the token's own reserved flag; every keyword test in this file that decides whether a
    // word can be a name goes through here.
    return t.reserved;
}

// ------------------------------------------------------------------ types

TypeSpec parseType(const QString &text)
{
    // Lower-casing and removing every blank make "NVarChar ( 50 )" and "nvarchar(50)" parse alike,
    // and t.tsql keeps this compacted form.
    QString s = text.toLower();
    s.remove(u' ');
    QString base = s;
    int a1 = -1, a2 = -1;
    bool isMax = false;
    const qsizetype p = s.indexOf(u'(');
    if (p >= 0) {
        base = s.left(p);
        // The arguments are what lies between the first '(' and the last character, taken to be
        // ')': "decimal(10,2)" gives base "decimal" and args "10" and "2".
        const QStringList args = s.mid(p + 1, s.size() - p - 2).split(u',');
        // "max" sets isMax and leaves a1 at -1; an argument that is not a number converts to 0, so
        // the defaults below apply to it.
        if (args.value(0) == QLatin1String("max"))
            isMax = true;
        else
            a1 = args.value(0).toInt();
        // Only numeric and decimal use the second argument, as their scale.
        if (args.size() > 1)
            a2 = args[1].toInt();
    }
    TypeSpec t;
    t.tsql = s;
    if (base == "varchar" || base == "nvarchar" || base == "char" || base == "nchar" || base == "sysname"
        || base == "uniqueidentifier") {
        t.type = isMax ? ColumnType::Memo : ColumnType::Text;
        // Traces: sysname is always 128 and uniqueidentifier 36; "nvarchar(40)" gives 40,
        // "varchar" with no length gives 1, and "varchar(max)" gives 0 with type Memo.
        t.size = base == "sysname" ? 128 : base == "uniqueidentifier" ? 36 : (a1 > 0 ? a1 : (isMax ? 0 : 1));
        // A declared type containing "CHAR" has TEXT affinity in SQLite, so VARCHAR(n) stores text
        // while still carrying the size.
        t.sqliteDecl = isMax ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(%1)").arg(t.size);
        t.isText = true;
    } else if (base == "sql_variant") {
        // No sqliteDecl is set in this branch, unlike every other known type.
        t.type = ColumnType::Text; // no affinity: values keep their own kind
        t.isText = false;
    } else if (base == "text" || base == "ntext") {
        t.type = ColumnType::Memo;
        t.sqliteDecl = QStringLiteral("TEXT");
        t.isText = true;
    } else if (base == "int" || base == "integer") {
        t.type = ColumnType::Integer;
        // For the integer family the size is the width in bytes: int 4, smallint 2, tinyint 1,
        // bigint 8.
        t.size = 4;
        t.sqliteDecl = QStringLiteral("INT");
    } else if (base == "smallint") {
        t.type = ColumnType::Integer;
        t.size = 2;
        t.sqliteDecl = QStringLiteral("SMALLINT");
    } else if (base == "tinyint") {
        t.type = ColumnType::Integer;
        t.size = 1;
        t.sqliteDecl = QStringLiteral("TINYINT");
    } else if (base == "bigint") {
        t.type = ColumnType::Integer;
        t.size = 8;
        t.sqliteDecl = QStringLiteral("BIGINT");
    } else if (base == "bit") {
        t.type = ColumnType::Boolean;
        // "BIT" contains none of SQLite's affinity keywords, so the column gets NUMERIC affinity.
        t.sqliteDecl = QStringLiteral("BIT");
        t.isBit = true;
    } else if (base == "numeric" || base == "decimal" || base == "money" || base == "smallmoney") {
        t.type = ColumnType::Decimal;
        // money is fixed at 19,4 and smallmoney at 10,4; a bare "decimal" becomes 18,0, and
        // "decimal(10,2)" keeps 10 and 2.
        if (base == "money") {
            t.precision = 19;
            t.scale = 4;
        } else if (base == "smallmoney") {
            t.precision = 10;
            t.scale = 4;
        } else {
            t.precision = a1 > 0 ? a1 : 18;
            // Only a positive second argument sets the scale, so "numeric(10)" and "numeric(10,0)"
            // both give scale 0.
            t.scale = a2 > 0 ? a2 : 0;
        }
        // REAL affinity: the values keep their decimals and division is not integer division.
        t.sqliteDecl = QStringLiteral("REALDEC(%1,%2)").arg(t.precision).arg(t.scale);
        t.isDecimal = true;
    } else if (base == "float" || base == "real" || base == "double") {
        t.type = ColumnType::Float;
        t.sqliteDecl = QStringLiteral("FLOAT");
    } else if (base == "datetime" || base == "smalldatetime" || base == "date" || base == "datetime2" || base == "time") {
        t.type = ColumnType::DateTime;
        // "DATETEXT" contains "TEXT", so dates are stored with TEXT affinity.
        t.sqliteDecl = QStringLiteral("DATETEXT");
        t.isDate = true;
    } else if (base == "image" || base == "varbinary" || base == "binary" || base == "timestamp") {
        // timestamp is handled as binary data here, like image and varbinary.
        t.type = ColumnType::Binary;
        t.sqliteDecl = QStringLiteral("BLOB");
    } else {
        // Any other base name aborts the whole translation; the message shows the type text as the
        // client wrote it.
        throw SqlError(QStringLiteral("Unknown data type '%1'").arg(text));
    }
    return t;
}

TypeGuess guessOf(const ColumnDef &c)
{
    // Maps a stored column type onto the expression type used for guessing: text and memo both
    // become Text, and only size (text, integer) or precision and scale (decimal) are carried
    // over.
    TypeGuess g;
    switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Memo: g.type = ExprType::Text; g.size = c.size; break;
    case ColumnType::Integer: g.type = ExprType::Integer; g.size = c.size; break;
    case ColumnType::Float: g.type = ExprType::Float; break;
    case ColumnType::Decimal: g.type = ExprType::Decimal; g.precision = c.precision; g.scale = c.scale; break;
    case ColumnType::Boolean: g.type = ExprType::Boolean; break;
    case ColumnType::DateTime: g.type = ExprType::DateTime; break;
    case ColumnType::Binary: g.type = ExprType::Binary; break;
    }
    return g;
}

static TypeGuess guessOfSpec(const TypeSpec &s)
{
    // A throwaway ColumnDef lets a parsed type reuse the same mapping as a real column.
    ColumnDef c;
    c.type = s.type;
    c.size = s.size;
    c.precision = s.precision;
    c.scale = s.scale;
    return guessOf(c);
}

static bool isNumber(ExprType t)
{
    // Boolean counts as a number, so a bit added to text is arithmetic rather than concatenation,
    // and a date-time plus a bit is date arithmetic.
    return t == ExprType::Integer || t == ExprType::Float || t == ExprType::Decimal || t == ExprType::Boolean;
}

// ------------------------------------------------------------------ splitter

static bool isStarter(const Tokens &t, int i, const QString &cur, int firstOfStmt, bool selectSeen)
{
    // Decides whether token i opens a new statement when the client wrote no semicolon; cur is the
    // first word of the statement being built, which begins at firstOfStmt.
    const Token &k = t[i];
    if (k.kind != Tok::Name)
        return false;
    const Token *next = i + 1 < t.size() ? &t[i + 1] : nullptr;
    // prev is null at the statement's first token, so a select there always starts a statement.
    const Token *prev = i > firstOfStmt ? &t[i - 1] : nullptr;
    if (k.is("select")) {
        if (!prev)
            return true;
        // After a set operator or '(' the select belongs to the same query, as in "a union select
        // b" or "in (select ...)".
        if (prev->is("union") || prev->is("all") || prev->is("except") || prev->is("intersect") || prev->isOp("("))
            return false;
        // "insert into T select ..." and "with x as (...) select ..." keep their select until a
        // select or values has been seen; "insert into T values (1) select 1" splits before the
        // second select.
        if ((cur == "insert" || cur == "with") && !selectSeen)
            return false;
        // Keeps the body of "create view v as select ..." inside the create statement.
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
    if (k.is("drop") || k.is("alter"))
        return !(next && (next->is("column") || next->is("constraint")));
    if (k.is("begin"))
        return true;
    if (k.is("end"))
        return true; // only called when no case is open
    if (k.is("set"))
        return cur != "update" && next
            && (next->is("nocount") || next->is("xact_abort") || next->is("ansi_nulls") || next->is("quoted_identifier")
                || next->is("identity_insert") || next->is("rowcount") || next->is("dateformat")
                || next->text.startsWith(u'@'));
    if (k.is("with"))
        return !prev || prev->isOp(";");
    return false;
}

QList<QPair<int, int>> splitStatements(const Tokens &t)
{
    // Returns half-open token ranges [first, last) per statement; depth keeps keywords inside
    // parentheses from splitting, and caseDepth keeps case...end from being read as a block end.
    QList<QPair<int, int>> out;
    int start = 0, depth = 0, caseDepth = 0;
    QString cur;
    bool selectSeen = false;
    auto close = [&](int at) {
        // Empty ranges, as from ";;", are skipped, and the per-statement state is reset for the
        // next one.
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
                // Moving start past the ';' keeps the separator out of both neighbouring ranges.
                start = i + 1;
            }
            continue;
        }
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
        // i > start keeps a statement's own first word from closing it.
        if (i > start && caseDepth == 0 && isStarter(t, i, cur, start, selectSeen)) {
            close(i);
        }
        if (i == start) {
            // Stores the first word so isStarter can tell update, insert, with and create apart;
            // execute is stored as exec.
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
            // go likewise becomes a range of its own.
            close(i + 1);
        }
    }
    // Flushes the last statement, which needs no terminator.
    close(int(t.size()));
    return out;
}

// ------------------------------------------------------------------ rewriter

namespace {

// Edits over the tokens of one statement [base, base + n): text before and
// after a token, or a replacement for it. Sized by the statement, not the batch.
struct Overlay
{
    // pre and post are glued around the token; when replaced is set, repl takes the token's place,
    // and an empty repl removes it.
    struct Edit { QString pre, post, repl; bool replaced = false; };
    int base = 0;
    QList<Edit> edits;
    // Writes to an index outside the statement land in spare, which is cleared on every such call,
    // so they never reach the output.
    Edit spare;
    // One edit per token of [from, to), so the overlay is indexed relative to base.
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
        // Reads outside the range give null, which emit and replaced() treat as an untouched
        // token.
        const int k = i - base;
        return k < 0 || k >= edits.size() ? nullptr : &edits[k];
    }
    QString &pre(int i) { return at(i).pre; }
    QString &post(int i) { return at(i).post; }
    bool replaced(int i) const { const Edit *e = find(i); return e && e->replaced; }
    void drop(int i) { Edit &e = at(i); e.replaced = true; e.repl.clear(); }
    void set(int i, const QString &s) { Edit &e = at(i); e.replaced = true; e.repl = s; }
};

QString emit(const Tokens &t, const Overlay &o, int b, int e)
{
    QString out;
    int prev = -1;
    static const Overlay::Edit none;
    // Tokens with no edit are read through one shared empty Edit.
    auto edit = [&](int i) -> const Overlay::Edit & { const Overlay::Edit *x = o.find(i); return x ? *x : none; };
    for (int i = b; i < e; ++i) {
        const Overlay::Edit &ed = edit(i);
        QString piece = ed.pre;
        piece += ed.replaced ? ed.repl : tokenText(t[i]);
        piece += ed.post;
        // A dropped token with no text around it is skipped entirely and never becomes prev, so
        // spacing is decided against the last token really written.
        if (piece.isEmpty())
            continue;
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

// Rewrites the expressions of one statement into the shared Overlay while guessing their types;
// collectTables fills tables and aliases first so column() can type names, then scan walks the
// tokens through chain, term, factor and primary in order of precedence, and the caller sets
// stmtEnd and nameItems before scanning.
class Rewriter
{
public:
    Rewriter(const Tokens &t, Overlay &o, const TableLookup &lookup) : t(t), o(o), lookup(lookup) {}

    // Collects table names and aliases of [b, e) (all nesting levels).
    void collectTables(int b, int e)
    {
        // Visits every token, including those inside parentheses, so the from lists of subqueries
        // are collected too.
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
                // Only a from list continues over commas; after join, update or into a single
                // reference is read.
                if (j < e && t[j].isOp(",") && (k.is("from")))
                    ++j;
                else
                    break;
            }
        }
    }

    // One table reference at i; returns the index after it.
    int tableRef(int i, int e)
    {
        // Past the end nothing is consumed, and a reserved word or other token consumes just
        // itself.
        if (i >= e)
            return i;
        QString table;
        int j = i;
        // A derived table is skipped whole; its own from is still collected because collectTables
        // walks its tokens as well.
        if (t[j].isOp("(")) {
            const int c = matchParen(t, j, e);
            if (c < 0)
                return e;
            j = c + 1;
        } else if (t[j].isName() && !isReserved(t[j])) {
            table = t[j].text;
            ++j;
            // Multipart names keep only their last part: "db.dbo.T" gives "T" and "tempdb..#x"
            // gives "#x".
            while (j + 1 < e && t[j].isOp(".") && (t[j + 1].isName() || t[j + 1].isOp("."))) {
                if (t[j + 1].isOp(".")) { // tempdb..#x
                    ++j;
                    continue;
                }
                table = t[j + 1].text;
                j += 2;
            }
            tables.append(table);
        } else {
            return i + 1;
        }
        if (j < e && t[j].is("as"))
            ++j;
        if (j < e && t[j].isName() && !isReserved(t[j])) {
            // Alias keys are lower case; a derived table's alias maps to an empty table name.
            aliases.insert(t[j].text.toLower(), table);
            ++j;
        }
        // Table hints: with (nolock)
        if (j < e && t[j].is("with") && j + 1 < e && t[j + 1].isOp("(")) {
            const int c = matchParen(t, j + 1, e);
            if (c > 0) {
                // The whole hint, "with" included, is dropped from the output, as SQLite has no
                // table hints.
                for (int x = j; x <= c; ++x)
                    o.drop(x);
                j = c + 1;
            }
        }
        return j;
    }

    TypeGuess column(const QString &qualifier, const QString &name)
    {
        // A qualifier is resolved as an alias first and otherwise as a table name; an alias of a
        // derived table maps to empty and falls through to the search below.
        if (!qualifier.isEmpty()) {
            const QString q = qualifier.toLower();
            QString table = aliases.contains(q) ? aliases.value(q) : qualifier;
            if (!table.isEmpty())
                if (const TableDef *td = lookup(table)) {
                    const int c = td->columnIndex(name);
                    if (c >= 0)
                        return guessOf(td->columns[c]);
                }
        }
        // Without a usable qualifier the first collected table, in order of appearance, that has
        // the column decides; no match leaves the type Unknown.
        for (const QString &tn : std::as_const(tables)) {
            if (const TableDef *td = lookup(tn)) {
                const int c = td->columnIndex(name);
                if (c >= 0)
                    return guessOf(td->columns[c]);
            }
        }
        return {};
    }

    // Walks [b, e): rewrites every expression it meets; returns the select
    // list of the first select met at this level when wanted.
    void scan(int b, int e, QList<SelectItem> *items = nullptr)
    {
        // Only the first select met at this level fills items; items is cleared after it so later
        // selects, such as those after union, add nothing.
        int i = b;
        while (i < e) {
            const Token &k = t[i];
            if (k.is("select")) {
                i = selectList(i, e, items);
                items = nullptr;
                continue;
            }
            // A list after in, values or a comma is scanned as a range of its own, so each element
            // is rewritten as an expression.
            if (k.isOp("(") && i > b && (t[i - 1].is("in") || t[i - 1].is("values") || t[i - 1].isOp(",") )) {
                // list in parentheses
                const int c = matchParen(t, i, e);
                if (c < 0)
                    return;
                scan(i + 1, c);
                i = c + 1;
                continue;
            }
            // Handles a top that is not right after select.
            if (k.is("top")) {
                i = topClause(i, e);
                continue;
            }
            if (startsPrimary(i, e)) {
                TypeGuess g;
                const int n = chain(i, e, g);
                // Trace: "'abc' = 'ABC '" has text on both sides and neither is a bare column, so
                // " COLLATE TCI" follows the right side; "name = 'x'" is left alone because name
                // is a plain reference.
                if (n > i && n + 1 < e && isComparison(t[n]) && startsPrimary(n + 1, e)) {
                    // Two texts of which neither is a column (whose collation would
                    // decide) compare as the original does: ignoring case and trailing blanks.
                    TypeGuess g2;
                    const int m = chain(n + 1, e, g2);
                    if (m > n + 1 && g.type == ExprType::Text && g2.type == ExprType::Text && !plainRef(i, n)
                        && !plainRef(n + 1, m))
                        o.post(m - 1) += QStringLiteral(" COLLATE TCI");
                    // Continues after the right side, or after the operator when the right side
                    // made no progress.
                    i = m > n + 1 ? m : n + 1;
                    continue;
                }
                i = n > i ? n : i + 1;
                continue;
            }
            ++i;
        }
    }

    static bool isComparison(const Token &k)
    {
        return k.kind == Tok::Op
            && (k.text == QLatin1String("=") || k.text == QLatin1String("<>") || k.text == QLatin1String("!=")
                || k.text == QLatin1String("<") || k.text == QLatin1String(">") || k.text == QLatin1String("<=")
                || k.text == QLatin1String(">="));
    }

    // A bare column reference (name or qualifier.name) carries its column's collation.
    bool plainRef(int b, int e) const
    {
        // Any literal, operator or parenthesis makes the range a computed value, whose collation
        // the column can no longer supply.
        for (int x = b; x < e; ++x)
            if (!(t[x].isName() || t[x].isOp(".")))
                return false;
        return true;
    }

    bool startsPrimary(int i, int e) const
    {
        // Says whether an expression can begin at i; primary() still decides how much it consumes.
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
            // left and right count only as function calls, since otherwise they are join words.
            if ((k.is("left") || k.is("right")) && i + 1 < e && t[i + 1].isOp("("))
                return true;
            return !isReserved(k);
        case Tok::Op:
            // '*' is accepted so that "select *" and arguments like "count(*)" enter the
            // expression parser.
            return k.isOp("(") || k.isOp("-") || k.isOp("+") || k.isOp("~") || k.isOp("*");
        }
        return false;
    }

    // select [distinct|all] [top N] items [into T] ...; returns index after the items.
    int selectList(int s, int e, QList<SelectItem> *items)
    {
        int i = s + 1;
        // the end of this select: the closing paren of its level or e
        int scopeEnd = e;
        // A select opened by '(' ends at the matching ')', when that lies within e; otherwise it
        // runs to e.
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
                // Trace: "total = a + b" becomes "a + b AS total"; when no expression follows the
                // '=', nothing is rewritten and both tokens are skipped.
                if (n > i + 2) {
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
                // Parentheses set parens, plain names set lastName, and any other token except '.'
                // marks the item as computed.
                for (int x = from; x < i; ++x) {
                    if (t[x].isOp("(") || t[x].isOp(")"))
                        parens = true;
                    else if (t[x].isName() && !isReserved(t[x]))
                        lastName = t[x].text;
                    else if (!t[x].isOp("."))
                        plainColumn = false;
                }
                // Only the statement's own select list gets names, and only for unaliased computed
                // items: "(price)" is named price, while "qty*2" is named by the text generate
                // produces for it.
                if (items && items == nameItems && !aliased && (!plainColumn || parens)) {
                    // "(col)" keeps the column's name, as on the original
                    Token name;
                    name.kind = Tok::QuotedName;
                    name.text = plainColumn ? lastName : generate(t, from, i);
                    o.post(i - 1) += QStringLiteral(" AS ") + tokenText(name);
                }
            }
            if (items)
                items->append(item);
            // alias
            if (i < scopeEnd && t[i].is("as"))
                ++i;
            if (i < scopeEnd && (t[i].kind == Tok::QuotedName || t[i].kind == Tok::String || (t[i].isName() && !isReserved(t[i]))))
                ++i;
            // A comma continues the list; anything else, such as from or into, ends it and is left
            // for scan.
            if (i < scopeEnd && t[i].isOp(",")) {
                ++i;
                continue;
            }
            break;
        }
        return i;
    }

    // top N [percent] / top (N): dropped, "limit N" added at the end of the select's scope.
    int topClause(int i, int e, int selectAt = -1)
    {
        // "top (@n)" takes the rewritten text inside the parentheses and "top 10" takes "10", and
        // both drop their tokens; any other form is left as written.
        int j = i + 1;
        QString n;
        if (j < e && t[j].isOp("(")) {
            const int c = matchParen(t, j, e);
            if (c < 0)
                return j;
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
        // Trace: "select top 5 * from T order by x" becomes "select * from T order by x limit 5",
        // while "(select top 1 a from T)" gets "limit 1" written just before its closing
        // parenthesis.
        int scopeEnd = stmtEnd;
        if (selectAt > 0 && t[selectAt - 1].isOp("(")) {
            const int c = matchParen(t, selectAt - 1, int(t.size()));
            if (c > 0)
                scopeEnd = c;
        }
        if (scopeEnd < int(t.size()) && scopeEnd < stmtEnd + 1 && t[scopeEnd].isOp(")"))
            o.pre(scopeEnd) = QStringLiteral("limit ") + n + u' ' + o.pre(scopeEnd);
        else
            o.post(stmtEnd - 1) += QStringLiteral(" limit ") + n;
        return j;
    }

    // term (+|- term)*; rewrites '+' between texts to '||'.
    int chain(int i, int e, TypeGuess &type)
    {
        struct Term { int b, e; TypeGuess g; };
        QList<Term> terms;
        QList<int> ops;
        TypeGuess g;
        // Returns the index after the sum; a start that is no term returns i unchanged, which
        // callers treat as no progress.
        int j = term(i, e, g);
        if (j == i)
            return i;
        terms.append({i, j, g});
        // A '+' or '-' only continues the sum when an expression can follow it.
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
            // Trace with d a date-time: "d + 1 - 2" becomes "zt_dtadd(zt_dtadd(d , 1), -(2))"; acc
            // stays DateTime, so each further number wraps the whole sum again from the left.
            if (acc.type == ExprType::DateTime && isNumber(r.type)) {
                // date-time plus or minus a number of days
                o.pre(terms[0].b) = QStringLiteral("zt_dtadd(") + o.pre(terms[0].b);
                o.set(ops[x], plus ? QStringLiteral(",") : QStringLiteral(", -("));
                o.post(terms[x + 1].e - 1) += plus ? QStringLiteral(")") : QStringLiteral("))");
                concat.append(false);
                dateOp.insert(x);
                continue;
            }
            // '+' is concatenation when one side is text and the other is neither a number nor a
            // date-time: 'a' + name and 'a' + @v concatenate, while 'a' + 1 stays arithmetic and
            // is typed Float.
            const bool c = plus && ((acc.type == ExprType::Text && !isNumber(r.type) && r.type != ExprType::DateTime)
                                    || (r.type == ExprType::Text && !isNumber(acc.type) && acc.type != ExprType::DateTime));
            concat.append(c);
            if (c) {
                anyConcat = true;
                TypeGuess txt = TypeGuess::of(ExprType::Text);
                // The length of a concatenation is the sum of the text lengths: varchar(10) + 'ab'
                // gives 12, and a side that is not text adds 0.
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

    static TypeGuess arith(const TypeGuess &a, const TypeGuess &b, char op)
    {
        // An Unknown or Null side takes the other side's type, so @v + 1 is Integer.
        if (a.type == ExprType::Unknown || b.type == ExprType::Unknown)
            return a.type == ExprType::Unknown ? b : a;
        if (a.type == ExprType::Null)
            return b;
        if (b.type == ExprType::Null)
            return a;
        // A date-time minus a date-time gives Float when op is '-'; any other mix with a date-time
        // stays DateTime.
        if (a.type == ExprType::DateTime || b.type == ExprType::DateTime)
            return TypeGuess::of(op == '-' && a.type == b.type ? ExprType::Float : ExprType::DateTime);
        // Any Float or Text side makes the result Float.
        if (a.type == ExprType::Float || b.type == ExprType::Float || a.type == ExprType::Text || b.type == ExprType::Text)
            return TypeGuess::of(ExprType::Float);
        // Decimal always gets precision 18; scales add for '*' (decimal(10,2) * decimal(5,3) gives
        // scale 5), take the larger for '+' and '-', and become -1, meaning unknown, for '/' or an
        // unknown input scale.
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
        // Integers widen to at least 4 bytes: tinyint + smallint gives 4, and bigint + int gives
        // 8.
        TypeGuess g = TypeGuess::of(ExprType::Integer);
        g.size = qMax(qMax(a.size, b.size), 4);
        return g;
    }

    // factor ((*|/|%) factor)*
    int term(int i, int e, TypeGuess &type)
    {
        int j = factor(i, e, type);
        if (j == i)
            return i;
        // A '*' right after an operator is not taken as a factor, which keeps forms like "* *"
        // from being read as multiplication.
        while (j < e && (t[j].isOp("*") || t[j].isOp("/") || t[j].isOp("%")) && j + 1 < e && startsPrimary(j + 1, e)
               && !t[j + 1].isOp("*")) {
            const char op = t[j].text.at(0).toLatin1();
            TypeGuess g2;
            const int k = factor(j + 1, e, g2);
            if (k == j + 1)
                break;
            type = arith(type, g2, op);
            j = k;
        }
        return j;
    }

    int factor(int i, int e, TypeGuess &type)
    {
        // Unary signs and '~' keep the operand's type; without an operand the call consumes
        // nothing.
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

    int primary(int i, int e, TypeGuess &type)
    {
        if (i >= e)
            return i;
        const Token &k = t[i];
        switch (k.kind) {
        case Tok::String:
            type = TypeGuess::of(ExprType::Text);
            // A string's size is taken as the length of its token text.
            type.size = int(k.text.size());
            return i + 1;
        case Tok::Number:
            // "12.50" gives Decimal with scale 2, "1e5" gives Float, and digits alone give
            // Integer, 8 bytes long when over nine characters ("1234567890") and 4 otherwise.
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
                if (i + 1 < c && t[i + 1].is("select")) {
                    QList<SelectItem> sub;
                    // The subquery's tables and aliases are collected into a saved scope and
                    // thrown away afterwards, so they never resolve names outside it; its type is
                    // its first item's, unless that is a star.
                    const Scope saved = enterScope();
                    collectTables(i + 1, c);
                    scan(i + 1, c, &sub);
                    leaveScope(saved);
                    type = sub.isEmpty() || sub[0].star ? TypeGuess() : sub[0].type;
                    return c + 1;
                }
                TypeGuess g;
                const int n = chain(i + 1, c, g);
                // Whatever the sum leaves inside the parentheses, such as "and" or a comparison,
                // is still scanned and rewritten.
                if (n < c)
                    scan(n, c);
                type = g;
                return c + 1;
            }
            // Any other operator starts no primary, so nothing is consumed.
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
        // "exists (select ...)" rewrites its subquery through primary and is typed Boolean.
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
        // Trace: "a.b.c" leaves qualifier "b" and name "c".
        while (j + 1 < e && t[j].isOp(".") && (t[j + 1].isName())) {
            qualifier = name;
            name = t[j + 1].text;
            j += 2;
        }
        // Variables carry no declared type here, so they stay Unknown.
        if (name.startsWith(u'@'))
            type = TypeGuess();
        else
            type = column(qualifier, name);
        return j;
    }

    int caseExpr(int i, int e, TypeGuess &type)
    {
        // The matching end is found first, counting nested case expressions, so inner branches
        // stay inside the bounds.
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
        int j = i + 1;
        while (j < endAt) {
            if (t[j].is("then") || t[j].is("else")) {
                TypeGuess g;
                const int n = chain(j + 1, endAt, g);
                // The result takes the first branch whose type is neither Unknown nor Null: "case
                // when x then null else 1.5 end" is Decimal with scale 1.
                if (result.type == ExprType::Unknown || result.type == ExprType::Null)
                    result = g;
                j = n > j + 1 ? n : j + 1;
                continue;
            }
            if (t[j].is("when")) {
                ++j;
                continue;
            }
            // The operand and when conditions are rewritten too, but their types are not kept.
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

    // Type text of tokens [b, e) as one string ("varchar(20)").
    QString typeText(int b, int e) const
    {
        QString s;
        for (int x = b; x < e; ++x)
            s += t[x].text;
        return s;
    }

    int call(int i, int e, TypeGuess &type)
    {
        // fn is lower case, so every name test below ignores the client's casing.
        const QString fn = t[i].text.toLower();
        const int open = i + 1;
        const int c = matchParen(t, open, e);
        if (c < 0)
            throw SqlError(QStringLiteral("Incorrect syntax: unbalanced parentheses after ") + t[i].text);
        // argument ranges
        QList<QPair<int, int>> args;
        {
            // Arguments are split at commas of depth 0; "f()" yields no arguments, because nothing
            // lies between the parentheses.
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
        auto argType = [&](int n) {
            TypeGuess g;
            if (n < args.size()) {
                // Rewrites argument n and returns its type; what the sum does not consume is
                // scanned as well.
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
        // Trace: "convert(varchar(20), x, 3)" becomes "zt_convert('varchar(20)', x, 3)"; the first
        // type token is replaced by the quoted type text and the rest of the type tokens are
        // dropped.
        if (fn == "convert" && args.size() >= 2) {
            const QString tt = typeText(args[0].first, args[0].second);
            const TypeSpec spec = parseType(tt);
            o.set(i, QStringLiteral("zt_convert"));
            o.set(args[0].first, u'\'' + tt + u'\'');
            for (int x = args[0].first + 1; x < args[0].second; ++x)
                o.drop(x);
            const TypeGuess src = argType(1);
            scanRest(2);
            // Converting a decimal of known scale to text passes the scale as one more argument:
            // with price decimal(10,2), "convert(varchar(20), price)" gains ", null, 2" before its
            // closing parenthesis.
            if (spec.isText && src.type == ExprType::Decimal && src.scale > 0)
                o.pre(c) += (args.size() > 2 ? QStringLiteral(", ") : QStringLiteral(", null, ")) + QString::number(src.scale) + u' ';
            type = guessOfSpec(spec);
            // A text type with no length, as in "convert(varchar, x)", is typed with size 30.
            if (spec.isText && !tt.contains(u'('))
                type.size = 30;
            return c + 1;
        }
        if (fn == "cast" && !args.isEmpty()) {
            // cast(x as type) -> zt_convert('type', x)
            int asAt = -1, depth = 0;
            // asAt ends at the last as of depth 0.
            for (int x = open + 1; x < c; ++x) {
                if (t[x].isOp("("))
                    ++depth;
                else if (t[x].isOp(")"))
                    --depth;
                else if (depth == 0 && t[x].is("as"))
                    asAt = x;
            }
            if (asAt < 0)
                throw SqlError(QStringLiteral("Incorrect syntax near cast"));
            const QString tt = typeText(asAt + 1, c);
            const TypeSpec spec = parseType(tt);
            // Trace: "cast(x as int)" becomes "zt_convert('int', x )", with the tokens from as
            // onward dropped.
            o.set(i, QStringLiteral("zt_convert"));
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
        if ((fn == "datepart" || fn == "dateadd" || fn == "datediff") && !args.isEmpty()) {
            o.set(i, QStringLiteral("zt_") + fn);
            const int p = args[0].first;
            // Trace: "dateadd(Day, 1, d)" becomes "zt_dateadd('day', 1, d)"; only the first token
            // of the date part is kept, quoted and in lower case.
            o.set(p, u'\'' + t[p].text.toLower() + u'\'');
            for (int x = p + 1; x < args[0].second; ++x)
                o.drop(x);
            scanRest(1);
            type = TypeGuess::of(fn == "dateadd" ? ExprType::DateTime : ExprType::Integer);
            if (type.type == ExprType::Integer)
                type.size = 4;
            return c + 1;
        }
        // isnull takes SQLite's name, and left and right become zt_ functions; all three are still
        // typed by the general rules below.
        if (fn == "isnull")
            o.set(i, QStringLiteral("ifnull"));
        else if (fn == "left" || fn == "right")
            o.set(i, QStringLiteral("zt_") + fn);
        QList<TypeGuess> types;
        for (int n = 0; n < args.size(); ++n)
            types.append(argType(n));
        auto first = [&]() { return types.isEmpty() ? TypeGuess() : types[0]; };
        // These functions have a fixed result type whatever their arguments.
        static const QSet<QString> intFns = {"count", "count_big", "len", "datalength", "charindex", "year", "month",
                                             "day", "isnumeric", "object_id", "length", "instr", "unicode", "ascii",
                                             "sign", "patindex", "row_number", "rank"};
        static const QSet<QString> textFns = {"upper", "lower", "ltrim", "rtrim", "trim", "substring", "left", "right",
                                              "replace", "space", "replicate", "str", "newid", "char", "nchar",
                                              "stuff", "reverse", "substr", "quotename", "concat"};
        if (intFns.contains(fn)) {
            type = TypeGuess::of(ExprType::Integer);
            type.size = 4;
        } else if (textFns.contains(fn)) {
            type = TypeGuess::of(ExprType::Text);
        } else if (fn == "getdate" || fn == "getutcdate" || fn == "sysdatetime") {
            type = TypeGuess::of(ExprType::DateTime);
        } else if (fn == "sum" || fn == "max" || fn == "min" || fn == "abs" || fn == "round" || fn == "ceiling"
                   || fn == "floor") {
            type = first();
            // Summing a bit column yields a count, so its type becomes Integer.
            if (fn == "sum" && type.type == ExprType::Boolean)
                type = TypeGuess::of(ExprType::Integer);
        } else if (fn == "avg") {
            type = first();
            // avg of a decimal is given scale 6.
            if (type.type == ExprType::Decimal)
                type.scale = 6;
        } else if (fn == "isnull" || fn == "ifnull" || fn == "coalesce" || fn == "nullif") {
            type = TypeGuess();
            // The coalescing functions take the first argument whose type is known and not Null.
            for (const TypeGuess &g : types)
                if (g.type != ExprType::Unknown && g.type != ExprType::Null) {
                    type = g;
                    break;
                }
        } else {
            type = TypeGuess();
        }
        return c + 1;
    }

    // Copies of tables and aliases, restored after a subquery so its names do not leak out.
    struct Scope { QStringList tables; QHash<QString, QString> aliases; };
    Scope enterScope() { return {tables, aliases}; }
    void leaveScope(const Scope &s) { tables = s.tables; aliases = s.aliases; }

    const Tokens &t;
    Overlay &o;
    const TableLookup &lookup;
    QStringList tables;
    QHash<QString, QString> aliases;
    // Index just after the statement's last token; topClause appends the limit there.
    int stmtEnd = 0;
    // Compared by address with the items being filled, so that only the top-level list gets names
    // for computed columns.
    QList<SelectItem> *nameItems = nullptr; // the statement's own select list
};

// Index of the first token of [b, e) at paren depth 0 that is the keyword.
int findTop(const Tokens &t, int b, int e, const char *kw)
{
    // Nested parentheses are skipped, so a from inside a subquery is never returned; -1 means not
    // found.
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
    // Advances i past a dotted name and returns its last part: "dbo.T" gives "T" and "tempdb..#t"
    // gives "#t"; no name at i leaves the result empty.
    QString name;
    if (i < e && t[i].isName())
        name = t[i++].text;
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

// --------------------------------------------------------------- statements

class Planner
{
public:
    // Turns statement ranges into plan Nodes; expression and plain run a Rewriter over one range,
    // and the create/alter helpers read column declarations.
    Planner(const Tokens &t, const TableLookup &lookup) : t(t), lookup(lookup) {}

    QString expression(int b, int e)
    {
        // Translates one range as a standalone expression, used for if conditions, exec arguments
        // and column defaults.
        Overlay o(b, e);
        Rewriter r(t, o, lookup);
        r.stmtEnd = e;
        r.collectTables(b, e);
        r.scan(b, e);
        return emit(t, o, b, e);
    }

    Node plain(int b, int e)
    {
        Node n;
        n.kind = Node::Sql;
        Overlay o(b, e);
        Rewriter r(t, o, lookup);
        r.stmtEnd = e;
        r.collectTables(b, e);
        const Token &first = t[b];
        // SQLite needs the into and from that T-SQL lets one leave out: "delete T where k = 1"
        // becomes "delete from T where k = 1".
        if (first.is("insert") && b + 1 < e && !t[b + 1].is("into"))
            o.post(b) += QStringLiteral(" into");
        if (first.is("delete") && b + 1 < e && !t[b + 1].is("from"))
            o.post(b) += QStringLiteral(" from");
        if (first.is("update")) {
            // updateFrom runs before setTargets; both write into the same overlay that emit reads
            // at the end.
            updateFrom(b, e, o);
            setTargets(b, e, o);
        }
        if (first.is("select")) {
            n.isQuery = true;
            const int into = findTop(t, b, e, "into");
            // Trace: "select a into #t from T" becomes a SelectInto node with target "#t" and sql
            // "select a from T", and is no longer a query.
            if (into > 0 && into + 1 < e) {
                int j = into + 1;
                n.kind = Node::SelectInto;
                n.target = lastNamePart(t, j, e);
                for (int x = into; x < j; ++x)
                    o.drop(x);
                n.isQuery = false;
            }
            // Lets the top-level select list name its computed columns.
            r.nameItems = &n.items;
            r.scan(b, e, &n.items);
        } else {
            r.scan(b, e);
        }
        n.sql = emit(t, o, b, e);
        return n;
    }

    // "set a.col = ..." names the column only (SQLite takes no qualifier there).
    void setTargets(int b, int e, Overlay &o)
    {
        // Trace: "update T set a.x = 1, y = 2" becomes "set x = 1, y = 2"; only a qualified name
        // right after set or a depth-0 comma and followed by '=' is shortened.
        const int set = findTop(t, b, e, "set");
        if (set < 0)
            return;
        int depth = 0;
        bool atTarget = true;
        for (int i = set + 1; i < e; ++i) {
            if (t[i].isOp("("))
                ++depth;
            else if (t[i].isOp(")"))
                --depth;
            if (depth != 0)
                continue;
            // The assignment list ends at from or where.
            if (t[i].is("from") || t[i].is("where"))
                return;
            if (t[i].isOp(",")) {
                atTarget = true;
                continue;
            }
            if (atTarget && i + 3 < e && t[i].isName() && t[i + 1].isOp(".") && t[i + 2].isName() && t[i + 3].isOp("=")) {
                o.drop(i);
                o.drop(i + 1);
            }
            atTarget = false;
        }
    }

    // update T set ... from T a where ...  ->  update T as a set ... where ...
    void updateFrom(int b, int e, Overlay &o)
    {
        // Applies only when the first from table is the target itself or the target is that
        // table's alias; any other from is left for SQLite's own update ... from.
        const int from = findTop(t, b, e, "from");
        if (from < 0)
            return;
        int j = b + 1;
        const int targetAt = j;
        const QString target = lastNamePart(t, j, e);
        if (target.isEmpty())
            return;
        const int targetEnd = j;
        int k = from + 1;
        const QString first = lastNamePart(t, k, e);
        QString alias;
        if (k < e && t[k].is("as"))
            ++k;
        if (k < e && t[k].isName() && !isReserved(t[k]))
            alias = t[k++].text;
        // Trace: "update a set x = 1 from T a where a.id = 2" has target "a", first table "T" and
        // alias "a", and becomes "update T as a set x = 1 where a.id = 2".
        const bool sameTable = first.compare(target, Qt::CaseInsensitive) == 0;
        const bool targetIsAlias = !alias.isEmpty() && alias.compare(target, Qt::CaseInsensitive) == 0;
        if (!sameTable && !targetIsAlias)
            return; // a real second table: SQLite's update ... from means the same
        // The target becomes "first as alias"; the first from item goes away.
        o.set(targetAt, tokenText(t[from + 1 + (k - from - 1 > 0 ? 0 : 0)]));
        for (int x = targetAt + 1; x < targetEnd; ++x)
            o.drop(x);
        {
            Token tn;
            tn.kind = Tok::Name;
            tn.text = first;
            // The target token gets the first from table's name plus " as " and the alias token,
            // and the rest of a dotted target is dropped.
            o.set(targetAt, tokenText(tn) + (alias.isEmpty() ? QString() : QStringLiteral(" as ") + tokenText(t[k - 1])));
        }
        // what follows the first table
        if (k < e && t[k].isOp(",")) {
            o.drop(from + 0); // keep "from" for the rest: re-add below
            for (int x = from; x <= k; ++x)
                o.drop(x);
            o.pre(k + 1) = QStringLiteral("from ") + o.pre(k + 1);
            return;
        }
        int joinAt = k;
        if (joinAt < e && t[joinAt].is("inner"))
            ++joinAt;
        // Trace: "from T a join U u on a.id = u.id where a.k = 1" becomes "from U u where (a.id =
        // u.id) and (a.k = 1)".
        if (joinAt < e && t[joinAt].is("join")) {
            // from T a join U u on c [joins] where w -> from U u [joins] where (c) and (w)
            for (int x = from; x <= joinAt; ++x)
                o.drop(x);
            int m = joinAt + 1;
            lastNamePart(t, m, e);
            if (m < e && t[m].is("as"))
                ++m;
            if (m < e && t[m].isName() && !isReserved(t[m]))
                ++m;
            o.pre(joinAt + 1) = QStringLiteral("from ") + o.pre(joinAt + 1);
            // A join without on keeps only the "from U u" form.
            if (m >= e || !t[m].is("on"))
                return;
            // The on condition ends at depth 0 at where or at the next join keyword.
            int condEnd = m + 1, depth = 0;
            for (; condEnd < e; ++condEnd) {
                if (t[condEnd].isOp("("))
                    ++depth;
                else if (t[condEnd].isOp(")"))
                    --depth;
                else if (depth == 0 && (t[condEnd].is("where") || t[condEnd].is("join") || t[condEnd].is("left")
                                        || t[condEnd].is("inner") || t[condEnd].is("right")))
                    break;
            }
            Rewriter r(t, o, lookup);
            r.collectTables(b, e);
            // The condition is rewritten and emitted as text before its tokens are dropped, then
            // added again after where, or as a where of its own when none exists.
            r.scan(m + 1, condEnd);
            const QString cond = emit(t, o, m + 1, condEnd);
            for (int x = m; x < condEnd; ++x)
                o.drop(x);
            const int where = findTop(t, condEnd, e, "where");
            if (where >= 0) {
                o.post(where) += QStringLiteral(" (") + cond + QStringLiteral(") and (");
                o.post(e - 1) += u')';
            } else {
                o.post(e - 1) += QStringLiteral(" where ") + cond;
            }
            return;
        }
        // Otherwise "from T a" is just removed, and a where clause stays as written.
        for (int x = from; x < k; ++x)
            o.drop(x);
    }

    TableDecl createTable(int b, int e)
    {
        TableDecl td;
        // b + 2 skips "create table"; for "create temp table" the caller passes b shifted by one
        // so the name is still at b + 2.
        int i = b + 2;
        td.name = lastNamePart(t, i, e);
        if (td.name.isEmpty())
            throw SqlError(QStringLiteral("Incorrect syntax near create table"));
        td.temp = td.name.startsWith(u'#') || t[b + 1].is("temp") || t[b + 1].is("temporary");
        if (i >= e || !t[i].isOp("("))
            throw SqlError(QStringLiteral("Incorrect syntax near '%1'").arg(td.name));
        const int close = matchParen(t, i, e);
        if (close < 0)
            throw SqlError(QStringLiteral("Incorrect syntax: unbalanced parentheses in create table %1").arg(td.name));
        // The column list is split at commas of depth 0, so "decimal(10,2)" stays inside one part.
        int s = i + 1, depth = 0;
        QList<QPair<int, int>> parts;
        for (int x = i + 1; x < close; ++x) {
            if (t[x].isOp("("))
                ++depth;
            else if (t[x].isOp(")"))
                --depth;
            else if (t[x].isOp(",") && depth == 0) {
                parts.append({s, x});
                s = x + 1;
            }
        }
        if (s < close)
            parts.append({s, close});
        for (const auto &p : parts) {
            int x = p.first;
            const int pe = p.second;
            if (x >= pe)
                continue;
            // "constraint name" is skipped so the constraint's kind is tested next.
            if (t[x].is("constraint"))
                x += 2;
            if (x < pe && t[x].is("primary")) {
                const int op = findParen(x, pe);
                // A table-level primary key gives the list of its columns, and a unique one is
                // kept as SQL text such as "unique (a,b)".
                if (op >= 0)
                    td.primaryKey = nameList(op, pe);
                continue;
            }
            if (x < pe && t[x].is("unique")) {
                const int op = findParen(x, pe);
                if (op >= 0)
                    td.uniques << QStringLiteral("unique (") + nameList(op, pe).join(u',') + u')';
                continue;
            }
            // check, foreign key and index entries are left out of the declaration.
            if (x < pe && (t[x].is("check") || t[x].is("foreign") || t[x].is("index")))
                continue;
            // building holds the columns declared so far, so a computed column can refer only to
            // the columns before it.
            building = td;
            td.columns.append(columnDecl(x, pe));
        }
        return td;
    }

    int findParen(int b, int e) const
    {
        // Returns the first '(' in [b, e), or -1.
        for (int x = b; x < e; ++x)
            if (t[x].isOp("("))
                return x;
        return -1;
    }

    QStringList nameList(int open, int e) const
    {
        QStringList names;
        const int c = matchParen(t, open, e);
        for (int x = open + 1; x < c; ++x)
            if (t[x].isName() && !t[x].is("asc") && !t[x].is("desc"))
                names << t[x].text;
        return names;
    }

    ColumnDecl columnDecl(int x, int pe)
    {
        ColumnDecl c;
        // A part must start with the column name; anything else aborts with the offending token.
        if (!t[x].isName())
            throw SqlError(QStringLiteral("Incorrect syntax near '%1'").arg(t[x].text));
        c.name = t[x++].text;
        if (x >= pe)
            throw SqlError(QStringLiteral("Column '%1' has no data type").arg(c.name));
        if (t[x].is("as")) {
            // computed column: typed by its expression over the columns declared so far
            int es = x + 1, ee = pe;
            c.computedTsql = generate(t, es, ee);
            Overlay o(es, ee);
            TableDef self;
            self.name = building.name;
            for (const ColumnDecl &d : std::as_const(building.columns)) {
                ColumnDef cd;
                cd.name = d.name;
                cd.type = d.type.type;
                cd.size = d.type.size;
                cd.precision = d.type.precision;
                cd.scale = d.type.scale;
                self.columns.append(cd);
            }
            // The table's own name resolves to a TableDef built from the columns declared so far;
            // any other name goes to the outer lookup.
            const TableLookup selfLookup = [&](const QString &n) -> const TableDef * {
                if (n.compare(self.name, Qt::CaseInsensitive) == 0)
                    return &self;
                return lookup(n);
            };
            Rewriter r(t, o, selfLookup);
            r.stmtEnd = ee;
            // Adding the table itself lets unqualified names in the expression resolve.
            r.tables << self.name;
            TypeGuess g;
            const int n = r.chain(es, ee, g);
            if (n < ee)
                r.scan(n, ee);
            c.computedSql = emit(t, o, es, ee);
            QString tt;
            // The guess becomes T-SQL type text, parsed like a declared type: a int and b int make
            // "a*b" int; text of unknown size becomes varchar(8000); a decimal(10,2) result
            // becomes numeric(18,2), as precision is at least 18; a decimal of unknown scale and
            // anything unknown become float.
            switch (g.type) {
            case ExprType::Text: tt = QStringLiteral("varchar(%1)").arg(g.size > 0 ? g.size : 8000); break;
            case ExprType::Integer: tt = g.size == 8 ? QStringLiteral("bigint") : QStringLiteral("int"); break;
            case ExprType::Decimal:
                tt = g.scale >= 0 ? QStringLiteral("numeric(%1,%2)").arg(qMax(g.precision, 18)).arg(g.scale) : QStringLiteral("float");
                break;
            case ExprType::Boolean: tt = QStringLiteral("bit"); break;
            case ExprType::DateTime: tt = QStringLiteral("datetime"); break;
            case ExprType::Binary: tt = QStringLiteral("image"); break;
            default: tt = QStringLiteral("float"); break;
            }
            c.type = parseType(tt);
            return c;
        }
        int ts = x++;
        // The type is its name plus an optional parenthesised argument list, joined as text:
        // "decimal ( 10 , 2 )" gives "decimal(10,2)".
        if (x < pe && t[x].isOp("(")) {
            const int cp = matchParen(t, x, pe);
            x = cp + 1;
        }
        QString tt;
        for (int y = ts; y < x; ++y)
            tt += t[y].text;
        c.type = parseType(tt);
        // Column options are read until the end of the part; any option not listed below aborts
        // the translation.
        while (x < pe) {
            const Token &k = t[x];
            if (k.is("identity")) {
                c.identity = true;
                ++x;
                // Seed and increment of identity(1,1) are skipped.
                if (x < pe && t[x].isOp("("))
                    x = matchParen(t, x, pe) + 1;
            } else if (k.is("not") && x + 1 < pe && t[x + 1].is("null")) {
                c.notNull = true;
                x += 2;
            } else if (k.is("null")) {
                ++x;
            } else if (k.is("primary")) {
                c.primaryKey = true;
                // Skips "primary key"; clustered or nonclustered may follow.
                x += 2;
                if (x < pe && (t[x].is("clustered") || t[x].is("nonclustered")))
                    ++x;
            } else if (k.is("unique")) {
                ++x;
                if (x < pe && (t[x].is("clustered") || t[x].is("nonclustered")))
                    ++x;
            } else if (k.is("constraint")) {
                // Skips "constraint name"; the constraint's kind is handled on the next pass.
                x += 2;
            } else if (k.is("collate") && x + 1 < pe) {
                c.collate = t[x + 1].text;
                x += 2;
            } else if (k.is("default")) {
                // The default is an optional sign followed by a parenthesised expression, a
                // function call or one token: "default (0)", "default -1", "default getdate()".
                int ds = x + 1, de = ds;
                if (de < pe && (t[de].isOp("-") || t[de].isOp("+")))
                    ++de;
                if (de < pe && t[de].isOp("("))
                    de = matchParen(t, de, pe) + 1;
                else if (de + 1 < pe && t[de].kind == Tok::Name && t[de + 1].isOp("("))
                    de = matchParen(t, de + 1, pe) + 1;
                else
                    ++de;
                c.defaultTsql = generate(t, ds, de);
                QString compact = c.defaultTsql.toLower();
                compact.remove(u' ');
                compact.remove(u'(');
                compact.remove(u')');
                // getdate in any spelling, "(getdate())" included, becomes SQLite's local time
                // with fractional seconds.
                if (compact == "getdate")
                    c.defaultSql = QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
                else if (de - ds == 1 || (de - ds == 2 && t[ds + 1].kind == Tok::Number))
                    c.defaultSql = generate(t, ds, de);
                else
                    c.defaultSql = u'(' + expression(ds, de) + u')';
                x = de;
            } else if (k.is("references") || k.is("check")) {
                ++x;
                // references T(col) and check(...) are skipped up to the closing parenthesis of
                // their first parenthesised part.
                while (x < pe && !t[x].isOp("("))
                    ++x;
                if (x < pe)
                    x = matchParen(t, x, pe) + 1;
            } else {
                throw SqlError(QStringLiteral("Incorrect syntax near '%1' in column %2").arg(k.text, c.name));
            }
        }
        return c;
    }

    QList<Node> alterTable(int b, int e)
    {
        QList<Node> out;
        int i = b + 2;
        // i is left just after the table name.
        const QString table = lastNamePart(t, i, e);
        if (i >= e)
            throw SqlError(QStringLiteral("Incorrect syntax near alter table"));
        // "add [column] a int, b int" gives one AlterAdd node per column; constraint, primary and
        // unique parts are skipped.
        if (t[i].is("add")) {
            ++i;
            if (i < e && t[i].is("column"))
                ++i;
            int s = i, depth = 0;
            QList<QPair<int, int>> parts;
            for (int x = i; x < e; ++x) {
                if (t[x].isOp("("))
                    ++depth;
                else if (t[x].isOp(")"))
                    --depth;
                else if (t[x].isOp(",") && depth == 0) {
                    parts.append({s, x});
                    s = x + 1;
                }
            }
            parts.append({s, e});
            for (const auto &p : parts) {
                if (t[p.first].is("constraint") || t[p.first].is("primary") || t[p.first].is("unique"))
                    continue;
                Node n;
                n.kind = Node::AlterAdd;
                n.target = table;
                n.column = columnDecl(p.first, p.second);
                out.append(n);
            }
            return out;
        }
        // alter column carries the complete new declaration of the column.
        if (t[i].is("alter") && i + 1 < e && t[i + 1].is("column")) {
            Node n;
            n.kind = Node::AlterColumn;
            n.target = table;
            n.column = columnDecl(i + 2, e);
            out.append(n);
            return out;
        }
        if (t[i].is("drop") && i + 1 < e && t[i + 1].is("column")) {
            Node n;
            n.kind = Node::AlterDrop;
            n.target = table;
            // Every name after "drop column" is taken, so "drop column a, b" drops a and b.
            for (int x = i + 2; x < e; ++x)
                if (t[x].isName())
                    n.names << t[x].text;
            out.append(n);
            return out;
        }
        // Dropping a constraint yields a default Node.
        if (t[i].is("drop") && i + 1 < e && t[i + 1].is("constraint")) {
            out.append(Node());
            return out;
        }
        // Other alter forms abort with the statement text.
        throw SqlError(QStringLiteral("alter table form not supported: ") + generate(t, b, e));
    }

    Node exec(int b, int e)
    {
        Node n;
        n.kind = Node::Exec;
        int i = b + 1;
        // A return-value assignment such as "exec @rc = proc" is skipped before the procedure
        // name.
        if (i + 1 < e && t[i].text.startsWith(u'@') && t[i + 1].isOp("="))
            i += 2;
        n.proc = lastNamePart(t, i, e);
        if (n.proc.isEmpty())
            throw SqlError(QStringLiteral("Incorrect syntax near exec"));
        int s = i, depth = 0;
        // The loop runs up to x == e so the last argument is flushed; a "@p =" prefix is dropped
        // and values are kept in order: "exec p 1, @x = 'a'" gives proc "p" and the translations
        // of 1 and 'a'.
        for (int x = i; x <= e; ++x) {
            if (x < e && t[x].isOp("("))
                ++depth;
            else if (x < e && t[x].isOp(")"))
                --depth;
            else if (x == e || (t[x].isOp(",") && depth == 0)) {
                int a = s;
                if (a + 1 < x && t[a].text.startsWith(u'@') && t[a + 1].isOp("="))
                    a += 2;
                if (a < x)
                    n.args << expression(a, x);
                s = x + 1;
            }
        }
        return n;
    }

    Node statement(const QList<QPair<int, int>> &stmts, int &idx)
    {
        // Consumes one range and, for if and begin, the ranges of its children too, advancing idx
        // past all of them.
        const auto [b, e] = stmts[idx++];
        const Token &k = t[b];
        if (k.is("if")) {
            Node n;
            n.kind = Node::If;
            // Trace: "if @a = 1" becomes "select case when @a = 1 then 1 else 0 end".
            n.sql = QStringLiteral("select case when ") + expression(b + 1, e) + QStringLiteral(" then 1 else 0 end");
            if (idx >= stmts.size())
                throw SqlError(QStringLiteral("Incorrect syntax: if without a statement"));
            n.children.append(statement(stmts, idx));
            // else is looked for only right after the first child, so "if ... else ..." pairs as
            // written.
            if (idx < stmts.size() && t[stmts[idx].first].is("else")) {
                ++idx;
                if (idx >= stmts.size())
                    throw SqlError(QStringLiteral("Incorrect syntax: else without a statement"));
                n.children.append(statement(stmts, idx));
            }
            return n;
        }
        if (k.is("begin") && !(b + 1 < e && (t[b + 1].is("tran") || t[b + 1].is("transaction")))) {
            Node n;
            n.kind = Node::Block;
            // A block takes statements up to its matching end range, which is consumed; nested
            // blocks take their own end first.
            while (idx < stmts.size() && !t[stmts[idx].first].is("end"))
                n.children.append(statement(stmts, idx));
            if (idx >= stmts.size())
                throw SqlError(QStringLiteral("Incorrect syntax: begin without end"));
            ++idx;
            return n;
        }
        // Transaction control, go, set and print produce a default Node, except rollback, which
        // aborts.
        if (k.is("begin") || k.is("commit") || k.is("rollback") || k.is("go") || k.is("set") || k.is("print")) {
            if (k.is("rollback"))
                throw SqlError(QStringLiteral("rollback inside a batch is not supported"));
            return Node();
        }
        // An else or end that no if or begin took is a syntax error.
        if (k.is("else") || k.is("end"))
            throw SqlError(QStringLiteral("Incorrect syntax near '%1'").arg(k.text));
        if (k.is("exec") || k.is("execute"))
            return exec(b, e);
        if (k.is("create") && b + 1 < e) {
            int x = b + 1;
            if (t[x].is("table") || ((t[x].is("temp") || t[x].is("temporary")) && x + 1 < e && t[x + 1].is("table"))) {
                Node n;
                n.kind = Node::CreateTable;
                // For temp tables b is shifted by one so createTable finds the name at the same
                // offset.
                n.table = createTable(b + (t[x].is("table") ? 0 : 1), e);
                if (!t[x].is("table"))
                    n.table.temp = true;
                return n;
            }
            // create [unique] [clustered|nonclustered] index ...
            Overlay o(b, e);
            for (int y = b; y < e; ++y)
                if (t[y].is("clustered") || t[y].is("nonclustered"))
                    o.drop(y);
            Node n;
            n.kind = Node::Sql;
            n.sql = emit(t, o, b, e);
            return n;
        }
        if (k.is("alter") && b + 1 < e && t[b + 1].is("table")) {
            QList<Node> parts = alterTable(b, e);
            // A single part is returned as is; several, from "add a int, b int", are wrapped in a
            // Block.
            if (parts.size() == 1)
                return parts[0];
            Node n;
            n.kind = Node::Block;
            n.children = parts;
            return n;
        }
        if (k.is("drop") && b + 1 < e && t[b + 1].is("table")) {
            Node n;
            n.kind = Node::DropTable;
            int x = b + 2;
            bool ifExists = false;
            if (x + 1 < e && t[x].is("if") && t[x + 1].is("exists")) {
                ifExists = true;
                x += 2;
            }
            // Names are collected over commas; a token that is neither name nor comma is skipped
            // so the loop always advances.
            while (x < e) {
                const QString name = lastNamePart(t, x, e);
                if (!name.isEmpty())
                    n.names << name;
                if (x < e && t[x].isOp(","))
                    ++x;
                else if (name.isEmpty())
                    ++x;
            }
            // The target field carries the "if exists" marker rather than a table name.
            n.target = ifExists ? QStringLiteral("if exists") : QString();
            return n;
        }
        if (k.is("truncate") && b + 2 < e && t[b + 1].is("table")) {
            Node n;
            n.kind = Node::Sql;
            int x = b + 2;
            Token tn;
            tn.kind = Tok::Name;
            tn.text = lastNamePart(t, x, e);
            // "truncate table T" becomes "delete from T".
            n.sql = QStringLiteral("delete from ") + tokenText(tn);
            return n;
        }
        if (k.is("declare") || k.is("return") || k.is("while"))
            throw SqlError(QStringLiteral("'%1' is not supported in a batch").arg(k.text));
        // Every other statement, select, insert, update and delete included, is rewritten by
        // plain.
        return plain(b, e);
    }

    const Tokens &t;
    const TableLookup &lookup;
    // Copied from createTable before each column so computed columns can see their predecessors.
    TableDecl building; // the table being declared (for computed columns)
};

bool nodeWrites(const Node &n)
{
    // An Sql node writes unless it is a query, a Noop never writes, and every other kind, such as
    // If, Block, Exec or DDL, counts as writing whatever its children do.
    if (n.kind == Node::Sql)
        return !n.isQuery;
    if (n.kind == Node::Noop)
        return false;
    return true;
}

} // namespace

Plan buildPlan(const QString &tsql, const TableLookup &lookup)
{
    // The batch is tokenized, split into statement ranges and planned statement by statement in
    // order; plan.writes is set as soon as one top-level node writes.
    const Tokens t = tokenize(tsql);
    const QList<QPair<int, int>> stmts = splitStatements(t);
    Planner p(t, lookup);
    Plan plan;
    int idx = 0;
    while (idx < stmts.size()) {
        Node n = p.statement(stmts, idx);
        if (nodeWrites(n))
            plan.writes = true;
        plan.nodes.append(std::move(n));
    }
    return plan;
}

QString translateExpression(const QString &tsql, const TableLookup &lookup)
{
    // The whole text is translated as a single expression, without splitting into statements.
    const Tokens t = tokenize(tsql);
    Planner p(t, lookup);
    return p.expression(0, int(t.size()));
}

} // namespace zentor::sql
