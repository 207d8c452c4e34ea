// SqlPlanner: the plan stage of the translator. Turns each statement of a
// batch into a plan node: plain SQL (rewritten), `if` guards, blocks, `exec`,
// and the DDL the executor runs itself.
#include "SqlRewriter.h"

namespace zentor::sql {

namespace {

// Turns statement ranges of a padded token list into Nodes. statement() is the entry point, and it
// recurses for if and begin. Planner keeps references, so the tokens and the lookup must outlive
// it.
class Planner
{
public:
    Planner(const Tokens &t, const TableLookup &lookup) : t(t), lookup(lookup) {}

    // Translates the tokens [b, e) as an expression. It collects the tables named in range, lets a
    // Rewriter record its edits in the overlay, and then emits the tokens with those edits.
    QString expression(int b, int e)
    {
        Overlay o(b, e);
        Rewriter r(t, o, lookup);
        r.stmtEnd = e;
        r.collectTables(b, e);
        r.scan(b, e);
        return emit(t, o, b, e);
    }

    // Forms SQLite would only call a syntax error somewhere near them.
    void refuseUnsupported(int b, int e) const
    {
        // Any name starting with @@ and any "with rollup" or "with cube" are refused with a clear
        // message.
        for (int i = b; i < e; ++i) {
            const Token &k = t[i];
            if (k.kind == Tok::Name && k.text.startsWith(QLatin1String("@@")))
                throw SqlError(QStringLiteral("'%1' is not supported").arg(k.text));
            if (k.is("with") && i + 1 < e && (t[i + 1].is("rollup") || t[i + 1].is("cube")))
                throw SqlError(QStringLiteral("group by ... with %1 is not supported").arg(t[i + 1].text.toLower()));
        }
    }

    // Builds a Node::Sql for an ordinary statement. It adds the keywords that T-SQL lets a
    // statement omit, hands joined delete and update forms to their builders, and turns select ...
    // into into a SelectInto node.
    Node plain(int b, int e)
    {
        refuseUnsupported(b, e);
        Node n;
        n.kind = Node::Sql;
        Overlay o(b, e);
        Rewriter r(t, o, lookup);
        r.stmtEnd = e;
        r.collectTables(b, e);
        // with name [(columns)] as (query) [, ...] statement
        const int s = t[b].is("with") ? afterCommonTables(b, e) : b;
        const Token &first = t[s];
        // T-SQL takes "insert t values ..."; SQLite needs "insert into".
        if (first.is("insert") && s + 1 < e && !t[s + 1].is("into"))
            o.post(s) += QStringLiteral(" into");
        if (first.is("delete")) {
            // When the delete has a from clause of its own, the builder writes all of n.sql and
            // the node returns early. Otherwise "delete t" gains "from".
            if (joinedDelete(b, s, e, r, o, n.sql))
                return n;
            if (s + 1 < e && !t[s + 1].is("from"))
                o.post(s) += QStringLiteral(" from");
        }
        if (first.is("update")) {
            // If no joined rewrite applies, a from clause that repeats the target is folded into
            // it, and then the "a." qualifiers are stripped from the assignment targets.
            if (joinedUpdate(b, s, e, r, o, n.sql))
                return n;
            updateFrom(s, e, o);
            setTargets(s, e, o);
        }
        if (first.is("select")) {
            n.isQuery = true;
            // A top-level into makes the node a SelectInto that names the new table. The into
            // clause and the name are dropped from the emitted select.
            const int into = findTop(t, s, e, "into");
            if (into > 0 && into + 1 < e) {
                int j = into + 1;
                n.kind = Node::SelectInto;
                n.target = lastNamePart(t, j, e);
                if (n.target.isEmpty())
                    throw SqlError(QStringLiteral("Incorrect syntax near 'into'"));
                for (int x = into; x < j; ++x)
                    o.drop(x);
                n.isQuery = false;
                // Cleared so that a range left by an earlier select ... into is never applied
                // here.
                identityRange = {0, 0};
                identityItem(s, into, n);
            }
            // The scan records the select's items in n.items through nameItems.
            r.nameItems = &n.items;
            r.scan(b, e, &n.items);
            // The identity item is no column of the query. Its entry is removed from n.items, and
            // its tokens and one adjacent comma are blanked in the emitted text.
            if (n.identityAt >= 0) {
                if (n.identityAt < n.items.size())
                    n.items.removeAt(n.identityAt);
                for (int x = identityRange.first; x < identityRange.second; ++x)
                    o.at(x) = Overlay::Edit{QString(), QString(), QString(), true};
            }
        } else {
            r.scan(b, e);
        }
        n.sql = emit(t, o, b, e);
        return n;
    }

    // Index of the statement that follows the common table expressions of a
    // "with" at b.
    int afterCommonTables(int b, int e) const
    {
        // Steps over each "name [(columns)] as (query)", separated by commas, and throws on
        // anything else. For "with a as (select 1), b(x) as (select 2) select ..." it returns the
        // index of the final select.
        int i = b + 1;
        for (;;) {
            if (i >= e || !t[i].isName())
                throw SqlError(QStringLiteral("Incorrect syntax near 'with'"));
            ++i;
            if (i < e && t[i].isOp("(")) {
                i = matchParen(t, i, e);
                if (i < 0)
                    throw SqlError(QStringLiteral("Incorrect syntax: unbalanced parentheses after 'with'"));
                ++i;
            }
            if (i >= e || !t[i].is("as") || i + 1 >= e || !t[i + 1].isOp("("))
                throw SqlError(QStringLiteral("Incorrect syntax near 'with': expected name as (query)"));
            i = matchParen(t, i + 1, e);
            if (i < 0)
                throw SqlError(QStringLiteral("Incorrect syntax: unbalanced parentheses after 'with'"));
            ++i;
            if (i < e && t[i].isOp(",")) {
                ++i;
                continue;
            }
            if (i >= e || !(t[i].is("select") || t[i].is("insert") || t[i].is("update") || t[i].is("delete")))
                throw SqlError(QStringLiteral("Incorrect syntax near 'with': no statement follows it"));
            return i;
        }
    }

    // "identity(int, 1, 1) [as] n" or "n = identity(int, 1, 1)" among the
    // items of a select ... into: the new table gets an identity column n
    // numbering the rows in the order they are inserted; the item leaves the
    // select (identityRange: its tokens and a comma beside it).
    QPair<int, int> identityRange;
    // Finds at most one identity item. position counts the items before it, so identityAt can
    // index n.items.
    void identityItem(int s, int into, Node &n)
    {
        int i = s + 1;
        // Skips distinct/all and "top n" or "top (n)". For "top 5", i moves from top to 5 and then
        // to the first item.
        if (i < into && (t[i].is("distinct") || t[i].is("all")))
            ++i;
        if (i < into && t[i].is("top")) {
            ++i;
            if (i < into && t[i].isOp("("))
                i = matchParen(t, i, into);
            ++i;
        }
        int position = 0;
        while (i < into) {
            int end = i, depth = 0;
            // An item ends at the next top-level comma or at into.
            for (; end < into; ++end) {
                if (t[end].isOp("("))
                    ++depth;
                else if (t[end].isOp(")"))
                    --depth;
                else if (depth == 0 && t[end].isOp(","))
                    break;
            }
            int f = i;
            QString name;
            if (f + 2 < end && t[f].isName() && t[f + 1].isOp("=") && t[f + 2].is("identity")) {
                name = t[f].text;
                f += 2;
            }
            if (t[f].is("identity") && f + 1 < end && t[f + 1].isOp("(")) {
                const int close = matchParen(t, f + 1, end);
                if (close < 0)
                    throw SqlError(QStringLiteral("Incorrect syntax near 'identity'"));
                QStringList args;
                for (int x = f + 2; x < close; ++x)
                    args << t[x].text;
                // The argument tokens are joined and split on commas, so "int , 1 , 1" gives
                // "int", "1" and "1". Only seed 1 with increment 1 is accepted; "identity(int)"
                // yields one part and passes the check.
                const QStringList parts = args.join(QString()).split(u',');
                int a = close + 1;
                if (a < end && t[a].is("as"))
                    ++a;
                if (name.isEmpty() && a < end && t[a].isName())
                    name = t[a++].text;
                if (name.isEmpty() || a != end)
                    throw SqlError(QStringLiteral("The identity column of select ... into needs a name"));
                if (parts.size() == 3 && (parts[1] != QLatin1String("1") || parts[2] != QLatin1String("1")))
                    throw SqlError(QStringLiteral("select ... into supports identity(type, 1, 1) only"));
                n.column.name = name;
                n.column.type = parseType(parts.value(0));
                if (n.column.type.type != ColumnType::Integer)
                    throw SqlError(QStringLiteral("The identity column '%1' must have an integer type").arg(name));
                n.column.identity = true;
                n.identityAt = position;
                // the item and one comma beside it leave the select
                const int from = end < into ? i : (i > s + 1 && t[i - 1].isOp(",") ? i - 1 : i);
                const int to = end < into ? end + 1 : end;
                identityRange = {from, to};
                if (from == i && to == end)
                    throw SqlError(QStringLiteral("select ... into needs a column beside the identity column"));
                return;
            }
            ++position;
            i = end + 1;
        }
    }

    // The tables of a from clause at `from`: each table or derived table with its alias.
    struct FromItem
    {
        QString table;   // empty for a derived table
        QString alias;
        int at = 0;      // first token
    };
    // Collects the from items from the token after `from` up to a clause keyword. After each item,
    // tokens are skipped until a comma or join, so on-conditions and join types are passed over.
    QList<FromItem> fromItems(int from, int e) const
    {
        QList<FromItem> items;
        bool expectItem = true;
        int i = from + 1;
        while (i < e) {
            const Token &k = t[i];
            if (k.is("where") || k.is("group") || k.is("order") || k.is("having") || k.is("option") || k.is("union"))
                break;
            if (expectItem) {
                FromItem it;
                it.at = i;
                // A derived table is skipped whole and leaves table empty.
                if (k.isOp("(")) {
                    const int c = matchParen(t, i, e);
                    if (c < 0)
                        throw SqlError(QStringLiteral("Incorrect syntax: unbalanced parentheses in the from clause"));
                    i = c + 1;
                } else if (k.isName() && !isReserved(k)) {
                    it.table = lastNamePart(t, i, e);
                } else {
                    throw SqlError(QStringLiteral("Incorrect syntax near '%1'").arg(k.text));
                }
                if (i < e && t[i].is("as"))
                    ++i;
                // A quoted name can be an alias even if it spells a reserved word.
                if (i < e && (t[i].kind == Tok::QuotedName || (t[i].isName() && !isReserved(t[i]))))
                    it.alias = t[i++].text;
                items.append(it);
                expectItem = false;
                continue;
            }
            if (k.isOp("(")) {
                const int c = matchParen(t, i, e);
                // An unbalanced parenthesis after the first item ends the scan here instead of
                // throwing.
                i = c < 0 ? e : c + 1;
                continue;
            }
            if (k.isOp(",") || k.is("join"))
                expectItem = true;
            ++i;
        }
        return items;
    }

    // The item that a target name means: its alias, else the table under no other alias.
    static int targetItem(const QList<FromItem> &items, const QString &target)
    {
        for (int x = 0; x < items.size(); ++x)
            if (items[x].alias.compare(target, Qt::CaseInsensitive) == 0)
                return x;
        for (int x = 0; x < items.size(); ++x)
            if (items[x].table.compare(target, Qt::CaseInsensitive) == 0)
                return x;
        return -1;
    }

    // Renders a bare name the way tokenText renders a name token.
    QString quotedName(const QString &name) const
    {
        Token k;
        k.kind = Tok::Name;
        k.text = name;
        return tokenText(k);
    }

    // update T set c = x from T a join (...) u on ... [left join ...] where w:
    // SQLite cannot see the target's row id through a join, so the join runs
    // once as a derived table that carries the target's row id and the new
    // values, and the update matches on it:
    //   update T as zt_u set c = zt_f.zt_c0 from (select a.rowid as zt_rid,
    //   x as zt_c0 from T a join ... where w) as zt_f where zt_u.rowid = zt_f.zt_rid
    // A target row met by several joined rows is updated once, as on the original.
    bool joinedUpdate(int b, int s, int e, Rewriter &r, Overlay &o, QString &out)
    {
        int i = s + 1;
        const QString target = lastNamePart(t, i, e);
        const int set = findTop(t, s, e, "set");
        const int from = set < 0 ? -1 : findTop(t, set, e, "from");
        if (target.isEmpty() || from < 0)
            return false;
        const QList<FromItem> items = fromItems(from, e);
        const int hit = targetItem(items, target);
        if (items.size() < 2 || hit < 0 || items[hit].table.isEmpty())
            return false;
        // Scanning comes first, so the emitted values and from text carry the rewriter's edits.
        r.scan(b, e);
        QStringList sets, values;
        int a = set + 1, depth = 0;
        // Splits the set list at top-level commas, with x == from closing the last assignment. For
        // "set a.x = b.y + 1, z = 0", sets become "x = zt_f.zt_c0, z = zt_f.zt_c1" and values
        // become "b.y + 1 AS zt_c0, 0 AS zt_c1".
        for (int x = set + 1; x <= from; ++x) {
            if (x < from && t[x].isOp("("))
                ++depth;
            else if (x < from && t[x].isOp(")"))
                --depth;
            else if (x == from || (depth == 0 && t[x].isOp(","))) {
                int c = a;
                if (c + 2 < x && t[c].isName() && t[c + 1].isOp(".") && t[c + 2].isName())
                    c += 2;
                if (c + 1 >= x || !t[c].isName() || !t[c + 1].isOp("="))
                    throw SqlError(QStringLiteral("Incorrect syntax near 'set': expected column = value"));
                const QString alias = QStringLiteral("zt_c%1").arg(sets.size());
                sets << tokenText(t[c]) + QStringLiteral(" = zt_f.") + alias;
                values << emit(t, o, c + 2, x) + QStringLiteral(" AS ") + alias;
                a = x + 1;
            }
        }
        const FromItem &it = items[hit];
        // The row id is read through the alias when the item has one, because the joined query may
        // know the table only by that name.
        const QString ref = it.alias.isEmpty() ? quotedName(it.table) : quotedName(it.alias);
        // A with clause before the statement (s > b) stays in front of the update.
        out = (s > b ? emit(t, o, b, s) + u' ' : QString()) + QStringLiteral("update ") + quotedName(it.table)
            + QStringLiteral(" AS zt_u set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" from (select ") + ref
            + QStringLiteral(".rowid AS zt_rid, ") + values.join(QStringLiteral(", ")) + u' ' + emit(t, o, from, e)
            + QStringLiteral(") AS zt_f where zt_u.rowid = zt_f.zt_rid");
        return true;
    }

    // delete [from] T from T a join ... where w: the rows of T that the join meets.
    bool joinedDelete(int b, int s, int e, Rewriter &r, Overlay &o, QString &out)
    {
        // Handles both "delete T from ..." and "delete from T from ..."; without a second from it
        // returns false.
        int i = s + 1;
        if (i < e && t[i].is("from"))
            ++i;
        const QString target = lastNamePart(t, i, e);
        if (target.isEmpty() || i >= e || !t[i].is("from"))
            return false;
        const int from = i;
        const QList<FromItem> items = fromItems(from, e);
        const int hit = targetItem(items, target);
        r.scan(b, e);
        const QString prefix = s > b ? emit(t, o, b, s) + u' ' : QString();
        // For "delete T from U join V on ..." where T is not among the items, the result is
        // "delete from T where exists (select 1 from U join V on ...)".
        if (hit < 0) {
            // the target is joined implicitly: its rows for which the from clause finds a row
            out = prefix + QStringLiteral("delete from ") + quotedName(target) + QStringLiteral(" where exists (select 1 ")
                + emit(t, o, from, e) + u')';
            return true;
        }
        const FromItem &it = items[hit];
        if (it.table.isEmpty())
            throw SqlError(QStringLiteral("Cannot delete from the derived table '%1'").arg(target));
        const QString ref = it.alias.isEmpty() ? quotedName(it.table) : quotedName(it.alias);
        // For "delete a from T a join U u on u.id = a.id" the result is "delete from T where rowid
        // in (select a.rowid from T a join U u on u.id = a.id)".
        out = prefix + QStringLiteral("delete from ") + quotedName(it.table) + QStringLiteral(" where rowid in (select ")
            + ref + QStringLiteral(".rowid ") + emit(t, o, from, e) + u')';
        return true;
    }

    // "set a.col = ..." names the column only (SQLite takes no qualifier there).
    void setTargets(int b, int e, Overlay &o)
    {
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
        // For "update T set c = 1 from T a join U u on u.id = a.id where u.k = 2" the result is
        // "update T as a set c = 1 from U u where (u.id = a.id) and (u.k = 2)".
        if (joinAt < e && t[joinAt].is("join")) {
            // from T a join U u on c [joins] where w -> from U u [joins] where (c) and (w)
            for (int x = from; x <= joinAt; ++x)
                o.drop(x);
            // m steps past the joined table and its optional alias to reach on.
            int m = joinAt + 1;
            lastNamePart(t, m, e);
            if (m < e && t[m].is("as"))
                ++m;
            if (m < e && t[m].isName() && !isReserved(t[m]))
                ++m;
            o.pre(joinAt + 1) = QStringLiteral("from ") + o.pre(joinAt + 1);
            if (m >= e || !t[m].is("on"))
                return;
            // The condition ends at a top-level where or at the next join keyword.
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
            // The condition is scanned and emitted with its edits before its tokens are dropped
            // from their old place.
            Rewriter r(t, o, lookup);
            r.collectTables(b, e);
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
        // With nothing after the first item, the from keyword through the alias is dropped, and
        // the update keeps no from clause.
        for (int x = from; x < k; ++x)
            o.drop(x);
    }

    // Parses "create [temp] table name (...)". The caller shifts b past temp or temporary, so the
    // name is always at b + 2.
    TableDecl createTable(int b, int e)
    {
        TableDecl td;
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
        // Table elements are split at top-level commas.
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
            // A "constraint name" prefix is skipped, so the element's kind is read after it.
            if (t[x].is("constraint"))
                x += 2;
            if (x < pe && t[x].is("primary")) {
                const int op = findParen(x, pe);
                // Table-level primary key and unique keep their column lists; check, foreign key
                // and index elements are ignored.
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
            if (x < pe && (t[x].is("check") || t[x].is("foreign") || t[x].is("index")))
                continue;
            // building holds the columns declared so far, so a computed column can only refer to
            // columns declared before it.
            building = td;
            td.columns.append(columnDecl(x, pe));
        }
        return td;
    }

    int findParen(int b, int e) const
    {
        for (int x = b; x < e; ++x)
            if (t[x].isOp("("))
                return x;
        return -1;
    }

    // Returns the name tokens inside the parentheses at open, leaving out commas, asc and desc.
    QStringList nameList(int open, int e) const
    {
        QStringList names;
        const int c = matchParen(t, open, e);
        for (int x = open + 1; x < c; ++x)
            if (t[x].isName() && !t[x].is("asc") && !t[x].is("desc"))
                names << t[x].text;
        return names;
    }

    // Parses "name type [options]" or a computed "name as expr" into a ColumnDecl; an unknown
    // option throws.
    ColumnDecl columnDecl(int x, int pe)
    {
        ColumnDecl c;
        if (x >= pe)
            throw SqlError(QStringLiteral("Incorrect syntax: a column name and type are missing"));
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
            // The table being built resolves to its partial definition, and every other name goes
            // to the caller's lookup.
            const TableLookup selfLookup = [&](const QString &n) -> const TableDef * {
                if (n.compare(self.name, Qt::CaseInsensitive) == 0)
                    return &self;
                return lookup(n);
            };
            Rewriter r(t, o, selfLookup);
            r.stmtEnd = ee;
            r.tables << self.name;
            TypeGuess g;
            // chain parses the expression and guesses its type into g. Any tail it leaves is still
            // scanned so that it is rewritten too.
            const int n = r.chain(es, ee, g);
            if (n < ee)
                r.scan(n, ee);
            c.computedSql = emit(t, o, es, ee);
            QString tt;
            switch (g.type) {
            // Text of unknown size becomes varchar(8000) and 8-byte integers become bigint. A
            // decimal with known scale becomes numeric with precision at least 18; any other type
            // becomes float.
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
        // The type is the type word plus its parenthesised arguments joined without spaces, so
        // "numeric ( 10 , 2 )" becomes "numeric(10,2)".
        int ts = x++;
        if (x < pe && t[x].isOp("(")) {
            const int cp = matchParen(t, x, pe);
            x = cp + 1;
        }
        QString tt;
        for (int y = ts; y < x; ++y)
            tt += t[y].text;
        c.type = parseType(tt);
        while (x < pe) {
            const Token &k = t[x];
            // identity takes an optional "(seed, increment)", which is skipped.
            if (k.is("identity")) {
                c.identity = true;
                ++x;
                if (x < pe && t[x].isOp("("))
                    x = matchParen(t, x, pe) + 1;
            } else if (k.is("not") && x + 1 < pe && t[x + 1].is("null")) {
                c.notNull = true;
                x += 2;
            } else if (k.is("null")) {
                ++x;
            } else if (k.is("primary")) {
                c.primaryKey = true;
                // Takes "primary key" as two tokens, then an optional clustering word.
                x += 2;
                if (x < pe && (t[x].is("clustered") || t[x].is("nonclustered")))
                    ++x;
            } else if (k.is("unique")) {
                ++x;
                if (x < pe && (t[x].is("clustered") || t[x].is("nonclustered")))
                    ++x;
            } else if (k.is("constraint")) {
                x += 2;
            } else if (k.is("collate") && x + 1 < pe) {
                c.collate = t[x + 1].text;
                x += 2;
            } else if (k.is("default")) {
                // The default spans an optional sign and then a parenthesised expression, a
                // function call or one token. "default -1" covers "-" and "1"; "default getdate()"
                // covers the name and its parentheses.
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
                // getdate in any spacing or bracketing becomes SQLite's local time text with
                // milliseconds.
                if (compact == "getdate")
                    c.defaultSql = QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
                else if (de - ds == 1 || (de - ds == 2 && t[ds + 1].kind == Tok::Number))
                    c.defaultSql = generate(t, ds, de);
                else
                    c.defaultSql = u'(' + expression(ds, de) + u')';
                x = de;
            } else if (k.is("references") || k.is("check")) {
                ++x;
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

    // Turns "alter table name" with add, alter column, drop column or drop constraint into nodes;
    // any other form throws.
    QList<Node> alterTable(int b, int e)
    {
        QList<Node> out;
        int i = b + 2;
        const QString table = lastNamePart(t, i, e);
        if (i >= e)
            throw SqlError(QStringLiteral("Incorrect syntax near alter table"));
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
            // Each top-level comma-separated part becomes one AlterAdd node; constraint, primary
            // and unique parts add none.
            parts.append({s, e});
            for (const auto &p : parts) {
                if (p.first >= p.second)
                    throw SqlError(QStringLiteral("Incorrect syntax near 'add': a column name and type are missing"));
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
            // Every name after "drop column" is dropped, so "drop column a, b" gives a and b.
            for (int x = i + 2; x < e; ++x)
                if (t[x].isName())
                    n.names << t[x].text;
            out.append(n);
            return out;
        }
        if (t[i].is("drop") && i + 1 < e && t[i + 1].is("constraint")) {
            out.append(Node());
            return out;
        }
        throw SqlError(QStringLiteral("alter table form not supported: ") + generate(t, b, e));
    }

    // Parses "exec [@r =] proc args". Each argument loses any "@name =" prefix and is translated
    // as an expression, so n.args holds the arguments by position only.
    Node exec(int b, int e)
    {
        Node n;
        n.kind = Node::Exec;
        int i = b + 1;
        if (i + 1 < e && t[i].text.startsWith(u'@') && t[i + 1].isOp("="))
            i += 2;
        n.proc = lastNamePart(t, i, e);
        if (n.proc.isEmpty())
            throw SqlError(QStringLiteral("Incorrect syntax near exec"));
        int s = i, depth = 0;
        // x == e closes the last argument; an empty part adds nothing, so a call with no arguments
        // gives an empty list.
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

    // Plans the statement at idx and moves idx past it and every statement it owns. if and begin
    // recurse to take the following statements as children.
    Node statement(const QList<QPair<int, int>> &stmts, int &idx)
    {
        // Each nested if or begin level counts toward kMaxNesting on this thread.
        const NestingGuard guard(kMaxNesting);
        const auto [b, e] = stmts[idx++];
        const Token &k = t[b];
        if (k.is("if")) {
            Node n;
            n.kind = Node::If;
            // The condition becomes a query that yields 1 or 0.
            n.sql = QStringLiteral("select case when ") + expression(b + 1, e) + QStringLiteral(" then 1 else 0 end");
            if (idx >= stmts.size())
                throw SqlError(QStringLiteral("Incorrect syntax: if without a statement"));
            n.children.append(statement(stmts, idx));
            // else is a one-token statement from splitStatements, so it is skipped, and the next
            // statement is the else branch.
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
            // Children are taken up to a statement starting with end, and that end is consumed
            // after the loop.
            while (idx < stmts.size() && !t[stmts[idx].first].is("end"))
                n.children.append(statement(stmts, idx));
            if (idx >= stmts.size())
                throw SqlError(QStringLiteral("Incorrect syntax: begin without end"));
            ++idx;
            return n;
        }
        // Transaction control, go, set and print plan to an empty node, except rollback, which is
        // refused.
        if (k.is("begin") || k.is("commit") || k.is("rollback") || k.is("go") || k.is("set") || k.is("print")) {
            if (k.is("rollback"))
                throw SqlError(QStringLiteral("rollback inside a batch is not supported"));
            return Node();
        }
        if (k.is("else") || k.is("end"))
            throw SqlError(QStringLiteral("Incorrect syntax near '%1'").arg(k.text));
        if (k.is("exec") || k.is("execute"))
            return exec(b, e);
        if (k.is("create") && b + 1 < e) {
            int x = b + 1;
            // Covers "create table" and "create temp|temporary table"; b is shifted so createTable
            // finds the name at b + 2.
            if (t[x].is("table") || ((t[x].is("temp") || t[x].is("temporary")) && x + 1 < e && t[x + 1].is("table"))) {
                Node n;
                n.kind = Node::CreateTable;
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
            // One added column gives a single node; several are wrapped in a block.
            QList<Node> parts = alterTable(b, e);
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
            // "drop table if exists a, b" collects a and b, and the if-exists flag travels in
            // target.
            if (x + 1 < e && t[x].is("if") && t[x + 1].is("exists")) {
                ifExists = true;
                x += 2;
            }
            while (x < e) {
                const QString name = lastNamePart(t, x, e);
                if (!name.isEmpty())
                    n.names << name;
                // When no name was read, i still moves one token, so the loop always makes
                // progress.
                if (x < e && t[x].isOp(","))
                    ++x;
                else if (name.isEmpty())
                    ++x;
            }
            n.target = ifExists ? QStringLiteral("if exists") : QString();
            return n;
        }
        // truncate table becomes an unconditional delete, and any tokens after the name are
        // ignored.
        if (k.is("truncate") && b + 2 < e && t[b + 1].is("table")) {
            Node n;
            n.kind = Node::Sql;
            int x = b + 2;
            Token tn;
            tn.kind = Tok::Name;
            tn.text = lastNamePart(t, x, e);
            n.sql = QStringLiteral("delete from ") + tokenText(tn);
            return n;
        }
        if (k.is("declare") || k.is("return") || k.is("while"))
            throw SqlError(QStringLiteral("'%1' is not supported in a batch").arg(k.text));
        return plain(b, e);
    }

    const Tokens &t;
    const TableLookup &lookup;
    TableDecl building; // the table being declared (for computed columns)
};

// Every kind except a query or Noop counts as a write; blocks, if and exec count without their
// children being looked at.
bool nodeWrites(const Node &n)
{
    if (n.kind == Node::Sql)
        return !n.isQuery;
    if (n.kind == Node::Noop)
        return false;
    return true;
}

} // namespace

// Nesting is checked before any recursion. Statements are split before padding, so no range covers
// a sentinel. plan.writes becomes true when any top-level node writes.
Plan buildPlan(const QString &tsql, const TableLookup &lookup)
{
    Tokens t = tokenize(tsql);
    checkNesting(t);
    const QList<QPair<int, int>> stmts = splitStatements(t);
    padWithSentinels(t);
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

// Translates the whole text as one expression, without splitting; checkNesting still bounds the
// recursion.
QString translateExpression(const QString &tsql, const TableLookup &lookup)
{
    Tokens t = tokenize(tsql);
    checkNesting(t);
    const int n = int(t.size());
    padWithSentinels(t);
    Planner p(t, lookup);
    return p.expression(0, n);
}

} // namespace zentor::sql
