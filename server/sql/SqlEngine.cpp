// SqlEngine: batch executor over one SQLite connection (see SqlEngine.h).
//
// Declared T-SQL types live in the metadata table zt_columns (one row per
// column of every table created through the engine); the catalogue views
// sysobjects/syscolumns read it. Write-side canonicalisation (date-times,
// decimals, bits, identity values) is done by per-table triggers generated
// from the declared types (zt_ins_<table>, zt_upd_<table>).
#include "SqlEngine.h"

#include "SqlFunctions.h"
#include "SqlTranslator.h"

#include <QHash>
#include <QMutex>
#include <QElapsedTimer>
#include <QReadWriteLock>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <memory>

namespace zentor {

using namespace sql;

// ------------------------------------------------------------------ registries

namespace {

// Process-wide settings shared by every SqlEngine. Readers copy what they need under a read lock,
// so no lock is held while SQL runs.
struct Registry
{
    QReadWriteLock lock;
    QHash<QString, Procedure> procs;
    // "Table.Column" names, compared case-insensitively, whose text columns get BINARY collation
    // instead of TCI. It is read only when a table is created (see collationFor).
    QStringList exact = {QStringLiteral("Operator.Passwd")};
    // Tables that each connection reads and writes through its own temporary copy (see
    // shadowConnectionTables).
    QStringList connectionTables = {QStringLiteral("GoodsInoutSum")};
    // Called before a restricted operator's top-level exec (see run); an empty gate checks
    // nothing.
    ProcedureGate gate;
    QList<WriteGuard> guards;
};

Registry &registry()
{
    // A function-local static: built on first use, with initialisation that is thread-safe in
    // C++11.
    static Registry r;
    return r;
}

QString quoteName(const QString &name)
{
    QString s = name;
    // Embedded double quotes are doubled. Example: a"b becomes "a""b".
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

QString quoteText(const QString &text)
{
    QString s = text;
    // Embedded single quotes are doubled. Example: O'Neil becomes 'O''Neil'.
    s.replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

} // namespace

int TableDef::columnIndex(const QString &name) const
{
    // A linear, case-insensitive search. It returns -1 when no column matches.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TableDef::keyColumns() const
{
    QStringList keys;
    for (const ColumnDef &c : columns)
        if (c.key)
            keys << c.name;
    return keys;
}

QString canonicalDateTime(const QString &text)
{
    const QByteArray u = text.toUtf8();
    DateParts p;
    // Blank text and text parseDateTime rejects both give an empty string. Callers such as dateArg
    // treat that as "not a date".
    if (text.trimmed().isEmpty() || !parseDateTime(u.constData(), int(u.size()), p))
        return {};
    return QString::fromLatin1(formatDateTime(p));
}

// ------------------------------------------------------------------ Impl

struct SqlEngine::Impl
{
    // The connection is not owned: nothing in Impl closes it.
    sqlite3 *db = nullptr;
    // Keys are lower-case, so lookup() is case-insensitive. TableDef::name keeps the declared
    // spelling.
    QHash<QString, TableDef> tables;   // main tables by lower-case name
    // Keys keep their leading '#'. A shadow copy of a connection table is stored under its plain
    // name.
    QHash<QString, TableDef> temps;    // this connection's #tables
    // Set to -1 so the first refresh() always loads the metadata.
    int schemaVersion = -1;
    int tempVersion = 0;
    // The key compared in plan() is schemaVersion*1000 + tempVersion. Starting at -2 makes the
    // first plan() clear the cache and record the key.
    int planVersion = -2;
    // Translated plans, keyed by the caller's T-SQL text.
    QHash<QString, std::shared_ptr<const Plan>> plans;
    // Prepared statements keyed by their SQLite text; they are finalized in ~Impl or by
    // dropCachedStatements.
    QHash<QString, sqlite3_stmt *> stmts;
    sqlite3_stmt *versionStmt = nullptr;

    // Rights (see AccessPolicy): absent = nothing restricted.
    std::unique_ptr<AccessPolicy> policy;
    // sessionUser's user data points at this member, so the member must live as long as
    // zt_session_user is registered.
    QByteArray policyUser;   // UTF-8 of policy->userId, for zt_session_user()
    // A counter rather than a flag, so TrustedScope and Trusted can nest.
    int trusted = 0;         // > 0: the engine's or the server's own statements
    QString refusal;         // why the authorizer refused the last statement
    int procedureDepth = 0;  // > 0: a stored procedure runs (the write guards are lifted)
    // Set to -2, a value schemaVersion never takes, to make ensureGuards rebuild the guards on its
    // next call.
    int guardsAt = -2;       // schema version the write guards were made for
    bool guardedAlways = false; // the write guards hold without an operator too (the tools)

    // RAII for `trusted`: engine work inside the scope passes the authorizer and lifts the write
    // guards, and the count drops again even on an exception.
    struct TrustedScope
    {
        Impl *impl;
        explicit TrustedScope(Impl *i) : impl(i) { ++impl->trusted; }
        ~TrustedScope() { --impl->trusted; }
    };

    // Null-safe: a missing name never matches.
    static bool named(const char *s, const char *name) { return s && sqlite3_stricmp(s, name) == 0; }

    // Keeps the reason so fail(), exec() and errorText() report it in place of SQLite's generic
    // "not authorized".
    int deny(const QString &why)
    {
        refusal = why;
        return SQLITE_DENY;
    }

    // A static trampoline for sqlite3_set_authorizer. An exception must not cross SQLite's C
    // frames, so any throw becomes a denial.
    static int authorize(void *self, int action, const char *a3, const char *a4, const char *db, const char *trigger)
    {
        auto *impl = static_cast<Impl *>(self);
        try {
            return impl->decide(action, a3, a4, db, trigger);
        } catch (...) {
            return SQLITE_DENY;
        }
    }

    int decide(int action, const char *a3, const char *a4, const char *, const char *trigger)
    {
        // With no policy, or during the engine's own work, everything passes. The `trigger`
        // argument names the innermost trigger running, so writes done by the engine's zt_
        // triggers pass below even where the window itself could not write.
        if (!policy || trusted > 0)
            return SQLITE_OK;
        // The engine's own canonicalising and checking triggers do what they were made for.
        if (trigger && sqlite3_strnicmp(trigger, "zt_", 3) == 0)
            return SQLITE_OK;
        const QString noRight = QStringLiteral("没有权限:");
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_INDEX:
            return SQLITE_OK;
        // SQLITE_IGNORE reads the column as NULL instead of failing, so `select * from Operator`
        // still works without the password.
        case SQLITE_READ:
            // Nobody reads a password (the server checks them at logon).
            if (named(a3, "Operator") && named(a4, "passwd"))
                return SQLITE_IGNORE;
            return SQLITE_OK;
        case SQLITE_PRAGMA:
            // Only the read-only catalogue questions the engine itself asks.
            if (!a4 && (named(a3, "schema_version") || named(a3, "table_info") || named(a3, "table_xinfo")))
                return SQLITE_OK;
            return deny(noRight + QStringLiteral("不允许执行 pragma"));
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE: {
            // A write with no table name is refused.
            if (!a3)
                return deny(noRight + QStringLiteral("不允许修改"));
            // Temporary tables record themselves in the temporary schema: harmless.
            if (named(a3, "sqlite_temp_master") || named(a3, "sqlite_temp_schema"))
                return SQLITE_OK;
            // Checked after the temporary schema tables, so creating a temporary table still
            // records itself. Every other sqlite_ table and every zt_ table (zt_columns among
            // them) is engine-only.
            if (sqlite3_strnicmp(a3, "sqlite_", 7) == 0 || sqlite3_strnicmp(a3, "zt_", 3) == 0)
                return deny(noRight + QStringLiteral("不允许修改系统表[%1]").arg(QString::fromUtf8(a3)));
            if (named(a3, "UserPriv") || named(a3, "ModuleList"))
                return deny(noRight + QStringLiteral("不允许修改表[%1]").arg(QString::fromUtf8(a3)));
            // SQLite authorizes an UPDATE column by column, so an update that sets passwd together
            // with any other Operator column fails on the other column.
            if (named(a3, "Operator")) {
                // An operator changes its own password (a temporary trigger holds it to its
                // own row); nothing else of the table.
                if (action == SQLITE_UPDATE && named(a4, "passwd"))
                    return SQLITE_OK;
                return deny(noRight + QStringLiteral("不允许修改操作员表"));
            }
            // The log is append-only for everyone; deleting also needs mayClearLog.
            if (named(a3, "LogFile")) {
                if (action == SQLITE_INSERT)
                    return SQLITE_OK;
                if (action == SQLITE_DELETE && policy->mayClearLog)
                    return SQLITE_OK;
                return deny(noRight + QStringLiteral("不允许修改或删除系统日志"));
            }
            // Any other table passes here; row-level limits come from the write-guard triggers.
            return SQLITE_OK;
        }
        // Every remaining action code (attach, create or drop of views, triggers, indexes and main
        // tables, alter, virtual tables) is denied to a restricted operator.
        default:
            // Attach, views, triggers, indexes, tables, alter, virtual tables: none sent by
            // a window outside the statements the engine checks itself.
            return deny(noRight + QStringLiteral("不允许修改数据库结构"));
        }
    }

    // A statement a window sends that changes the schema: temporary tables always; the
    // wage-item columns for the operator with that right; nothing else.
    void checkSchemaChange(const Node &n)
    {
        if (!policy || trusted > 0)
            return;
        auto temp = [](const QString &name) { return name.startsWith(u'#'); };
        auto wage = [](const QString &name) { return name.compare(QLatin1String("Wage"), Qt::CaseInsensitive) == 0; };
        bool allowed = true;
        switch (n.kind) {
        // CREATE TABLE is allowed only for a temporary table: either declared temp or named with
        // '#'.
        case Node::CreateTable: allowed = n.table.temp || temp(n.table.name); break;
        case Node::SelectInto: allowed = temp(n.target); break;
        case Node::DropTable:
            // Each dropped name must be temporary or unknown among the main tables. An unknown
            // name is left for DROP to fail on, or to skip under IF EXISTS.
            for (const QString &name : n.names)
                allowed = allowed && (temp(name) || !tables.contains(name.toLower()));
            break;
        case Node::AlterAdd:
        case Node::AlterColumn:
        // Altering is allowed on '#' tables, and on Wage for an operator with mayAlterWage.
        case Node::AlterDrop: allowed = temp(n.target) || (wage(n.target) && policy->mayAlterWage); break;
        default: break;
        }
        // The message names the table(s) the statement aimed at; for DROP, all listed names joined
        // with commas.
        if (!allowed)
            throw SqlError(QStringLiteral("没有权限:不允许修改数据表[%1]的结构")
                               .arg(n.kind == Node::CreateTable ? n.table.name : n.kind == Node::DropTable ? n.names.join(u',') : n.target));
    }

    void checkRename(const plat::VariantList &args)
    {
        if (!policy || trusted > 0)
            return;
        const QStringList parts = args.isEmpty() ? QStringList() : args[0].toString().split(u'.');
        // The third argument "column" (any case) marks a column rename.
        const bool column = args.size() > 2 && args[2].toString().compare(QLatin1String("column"), Qt::CaseInsensitive) == 0;
        // The table is the part before the column. Example: "dbo.Wage.Bonus" gives Wage and Bonus.
        const bool wageColumn = column && parts.size() >= 2
            && parts[parts.size() - 2].compare(QLatin1String("Wage"), Qt::CaseInsensitive) == 0;
        // Allowed cases: a column rename on Wage with mayAlterWage, or any rename whose last part
        // starts with '#'. Renaming the Wage table itself is refused.
        if (!(wageColumn && policy->mayAlterWage) && !(parts.size() && parts.last().startsWith(u'#')))
            throw SqlError(QStringLiteral("没有权限:不允许改名[%1]").arg(args.isEmpty() ? QString() : args[0].toString()));
    }

    // Execution limits (see SqlEngine::setLimits).
    int budgetMs = 0;
    // Polled from progress(); returning true stops the running statement.
    std::function<bool()> cancelled;
    // Started by startBudget(). Until then it is invalid, and no time budget applies.
    QElapsedTimer callTimer;
    // The reason for the last stop made by progress(), which fail() and errorText() report in
    // place of "interrupted".
    QString interruption;

    // SQLite's progress callback: non-zero stops the running statement.
    static int progress(void *self)
    {
        auto *impl = static_cast<Impl *>(self);
        // Example: a budget of 30000 ms and 30001 ms elapsed gives a message naming 30 seconds,
        // and returning 1 makes the statement fail with SQLITE_INTERRUPT.
        if (impl->budgetMs > 0 && impl->callTimer.isValid() && impl->callTimer.elapsed() > impl->budgetMs) {
            impl->interruption = QStringLiteral("语句执行超过%1秒,已中止").arg(impl->budgetMs / 1000.0);
            return 1;
        }
        if (impl->cancelled) {
            bool stop = false;
            // An exception cannot pass through SQLite, so a throwing callback counts as a request
            // to stop.
            try {
                stop = impl->cancelled();
            } catch (...) {
                stop = true;
            }
            if (stop) {
                impl->interruption = QStringLiteral("连接已断开或服务器正在停止,语句已中止");
                return 1;
            }
        }
        return 0;
    }

    ~Impl()
    {
        // Only the statements Impl prepared are finalized; the connection stays open.
        for (sqlite3_stmt *s : std::as_const(stmts))
            sqlite3_finalize(s);
        if (versionStmt)
            sqlite3_finalize(versionStmt);
    }

    [[noreturn]] void fail() const
    {
        // Masking with 0xff reduces an extended result code to its primary code. The engine's own
        // reasons (interruption first, then refusal) win over SQLite's text.
        if ((sqlite3_errcode(db) & 0xff) == SQLITE_INTERRUPT && !interruption.isEmpty())
            throw SqlError(interruption);
        if ((sqlite3_errcode(db) & 0xff) == SQLITE_AUTH && !refusal.isEmpty())
            throw SqlError(refusal);
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(db)));
    }

    void exec(const QString &sql)
    {
        char *err = nullptr;
        // sqlite3_exec runs every statement in the text. Its error string is allocated by SQLite
        // and freed below after it is copied.
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
            sqlite3_free(err);
            if ((sqlite3_errcode(db) & 0xff) == SQLITE_INTERRUPT && !interruption.isEmpty())
                msg = interruption;
            else if ((sqlite3_errcode(db) & 0xff) == SQLITE_AUTH && !refusal.isEmpty())
                msg = refusal;
            throw SqlError(msg);
        }
    }

    // A prepared statement kept for reuse; reset before it is handed out.
    sqlite3_stmt *prepare(const QString &sql)
    {
        // On a hit, the same handle is reset and handed out again. A caller must therefore finish
        // with a statement before the same text is prepared again.
        auto it = stmts.find(sql);
        if (it != stmts.end()) {
            sqlite3_reset(*it);
            sqlite3_clear_bindings(*it);
            return *it;
        }
        const QByteArray u = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        const char *tail = nullptr;
        // SQLITE_PREPARE_PERSISTENT marks the statement as long-lived. The tail is ignored, so
        // only the first statement of the text is prepared.
        if (sqlite3_prepare_v3(db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail) != SQLITE_OK)
            fail();
        // Text of blanks or comments prepares to no statement. That is not an error, and nothing
        // is cached.
        if (!st)
            return nullptr; // only blanks
        // Past 200 entries the whole cache is finalized at once, including handles given out
        // earlier. So no handle from prepare() may be kept across another prepare().
        if (stmts.size() > 200) {
            for (sqlite3_stmt *s : std::as_const(stmts))
                sqlite3_finalize(s);
            stmts.clear();
        }
        stmts.insert(sql, st);
        return st;
    }

    // Called after any schema, temporary-table or rights change, so later statements prepare again
    // against the new state.
    void dropCachedStatements()
    {
        for (sqlite3_stmt *s : std::as_const(stmts))
            sqlite3_finalize(s);
        stmts.clear();
    }

    int currentSchemaVersion()
    {
        // Prepared once and kept until ~Impl, because refresh() asks before every plan.
        if (!versionStmt && sqlite3_prepare_v2(db, "pragma schema_version", -1, &versionStmt, nullptr) != SQLITE_OK)
            fail();
        int v = -1;
        // With no row the result is -1, which differs from every version SQLite reports.
        if (sqlite3_step(versionStmt) == SQLITE_ROW)
            v = sqlite3_column_int(versionStmt, 0);
        sqlite3_reset(versionStmt);
        return v;
    }

    // SQLite's schema cookie changes on any schema change by any connection. So a table created
    // elsewhere reloads the metadata here, and the guards are then checked against the new
    // version.
    void refresh()
    {
        const int v = currentSchemaVersion();
        if (v != schemaVersion) {
            schemaVersion = v;
            loadMetadata();
        }
        ensureGuards();
    }

    // The write guards of this connection: temporary triggers on the guarded tables, made
    // again whenever the schema changed or a transaction that may have made them was undone.
    void ensureGuards()
    {
        // Rebuilt only on a guarded connection, and only when the schema moved or guardsAt was
        // reset to -2 (after a rollback or a rights change).
        if (!guarded() || guardsAt == schemaVersion)
            return;
        // Trusted, so the authorizer lets the engine drop and create its temporary triggers.
        TrustedScope own(this);
        QList<WriteGuard> guards;
        {
            // Copied under the read lock, so the lock is not held while triggers are made.
            QReadLocker l(&registry().lock);
            guards = registry().guards;
        }
        for (const WriteGuard &g : std::as_const(guards)) {
            const QString name = QStringLiteral("zt_guard_") + g.table.toLower();
            for (const char *op : {"_i", "_u", "_d"})
                exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + quoteName(name + QLatin1String(op)));
            auto it = tables.constFind(g.table.toLower());
            if (it == tables.constEnd())
                continue;
            QStringList changed;
            // For each column, decide whether an UPDATE that changes it counts as a change to a
            // locked row.
            for (const ColumnDef &c : it->columns) {
                QString rule;
                bool free = false;
                // A derived entry with an empty rule makes the column free to change. A non-empty
                // rule, with %1 standing for the row, tolerates a new value equal to what the rule
                // computes. When several keys match, the last one wins.
                for (auto d = g.derived.constBegin(); d != g.derived.constEnd(); ++d)
                    if (d.key().compare(c.name, Qt::CaseInsensitive) == 0) {
                        rule = QString(d.value()).replace(QLatin1String("%1"), QLatin1String("NEW"));
                        free = rule.isEmpty();
                    }
                const QString col = quoteName(c.name);
                if (free)
                    continue;
                // Example: a rule "%1.Qty*%1.Price" becomes NEW.Qty*NEW.Price. Setting Amount to
                // 10.00004 where the rule gives 10 is not counted, but 10.0001 is.
                if (rule.isEmpty())
                    changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(col);
                else // set to its rule's value, give or take the rounding of the stored scale
                    changed << QStringLiteral("(OLD.%1 IS NOT NEW.%1 AND ((NEW.%1 IS NULL) <> ((%2) IS NULL) OR abs(NEW.%1 - (%2)) > 0.00005))")
                                   .arg(col, rule);
            }
            // When every column is free the condition is "0", so the update trigger never fires.
            if (changed.isEmpty())
                changed << QStringLiteral("0");
            const QString table = QStringLiteral("main.") + quoteName(it->name);
            // zt_guard_lifted() is evaluated at run time. It returns 1 during trusted work, inside
            // a stored procedure, or on an unguarded connection, and that disarms all three
            // triggers.
            const QString open = QStringLiteral("zt_guard_lifted()=0");
            auto locked = [&](const char *row) -> QString { return u'(' + QString(g.lockedWhen).replace(QLatin1String("%1"), QLatin1String(row)) + u')'; };
            // zt_refuse raises the guard's refusal expression, evaluated on the row, as the
            // statement's error.
            auto refuse = [&](const char *row) -> QString {
                return QStringLiteral(" BEGIN SELECT zt_refuse(") + QString(g.refusal).replace(QLatin1String("%1"), QLatin1String(row)) + QStringLiteral("); END");
            };
            try {
                exec(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE INSERT ON %2 WHEN %3 AND %4%5")
                         .arg(quoteName(name + QLatin1String("_i")), table, open, locked("NEW"), refuse("NEW")));
                // An update is refused when the row is locked before or after it (so rows can
                // neither be unlocked nor locked in passing), and when a counted column changes.
                exec(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE UPDATE ON %2 WHEN %3 AND (%4 OR %5) AND (%6)%7")
                         .arg(quoteName(name + QLatin1String("_u")), table, open, locked("OLD"), locked("NEW"),
                              changed.join(QLatin1String(" OR ")), refuse("OLD")));
                // Rows matching deletableWhen may be deleted even while locked.
                const QString deletable = g.deletableWhen.isEmpty()
                    ? QString()
                    : QStringLiteral(" AND NOT (") + QString(g.deletableWhen).replace(QLatin1String("%1"), QLatin1String("OLD")) + u')';
                exec(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE DELETE ON %2 WHEN %3 AND %4%5%6")
                         .arg(quoteName(name + QLatin1String("_d")), table, open, locked("OLD"), deletable, refuse("OLD")));
            } catch (const SqlError &) {
                // A table of another shape (an older account set) keeps its rows unguarded
                // rather than failing every statement of the connection.
            }
        }
        // Recorded even when a table's triggers failed, so the failure is not retried on every
        // statement.
        guardsAt = schemaVersion;
    }

    bool guarded() const { return policy || guardedAlways; }
    bool guardLifted() const { return !guarded() || trusted > 0 || procedureDepth > 0; }

    // Whether the operator holds every bit of a right and the browse bit on a module.
    bool holds(const QString &module, qint64 right) const
    {
        if (!policy || trusted > 0)
            return true;
        // Bit 1 is the browse bit and is always required. Example: right 4 needs 5; held 7 passes,
        // held 4 fails.
        const qint64 need = right | 1;
        // A module absent from the policy holds 0, so every check against it fails.
        return (policy->rights.value(module.toLower(), 0) & need) == need;
    }

    void loadMetadata()
    {
        tables.clear();
        sqlite3_stmt *st = nullptr;
        // Rows come sorted by table and ord, so columns are appended in declared order. The
        // temporary tables in `temps` are left as they are.
        if (sqlite3_prepare_v2(db, "select tbl, col, tsqltype, required, ident, pk, expr is not null from zt_columns order by tbl, ord",
                               -1, &st, nullptr) != SQLITE_OK)
            fail();
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString tbl = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            // The first row of each table fixes the TableDef's display name.
            TableDef &td = tables[tbl.toLower()];
            if (td.name.isEmpty())
                td.name = tbl;
            ColumnDef c;
            c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            c.tsqlType = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
            // A type text parseType rejects leaves the column's type fields at their defaults
            // instead of failing the whole load.
            try {
                const TypeSpec ts = parseType(c.tsqlType);
                c.type = ts.type;
                c.size = ts.size;
                c.precision = ts.precision;
                c.scale = ts.scale;
            } catch (const SqlError &) {
            }
            c.required = sqlite3_column_int(st, 3) != 0;
            c.autoIncrement = sqlite3_column_int(st, 4) != 0;
            c.key = sqlite3_column_int(st, 5) != 0;
            // A column with a stored expression is computed, so it is read-only.
            c.readOnly = sqlite3_column_int(st, 6) != 0;
            c.table = td.name;
            td.columns.append(c);
        }
        sqlite3_finalize(st);
    }

    const TableDef *lookup(const QString &name)
    {
        const QString key = name.toLower();
        // A '#' name is looked up only among temporary tables. Any other name is looked up in the
        // main tables first, which is how a shadowed connection table resolves to its main
        // definition.
        if (key.startsWith(u'#')) {
            auto it = temps.constFind(key);
            return it == temps.constEnd() ? nullptr : &*it;
        }
        auto it = tables.constFind(key);
        if (it != tables.constEnd())
            return &*it;
        auto t = temps.constFind(key);
        return t == temps.constEnd() ? nullptr : &*t;
    }

    std::shared_ptr<const Plan> plan(const QString &tsql)
    {
        refresh();
        shadowConnectionTables(tsql);
        // Example: schema 42 and temp version 3 give 42003. shadowConnectionTables runs first
        // because it may raise tempVersion.
        const int version = schemaVersion * 1000 + tempVersion;
        if (version != planVersion) {
            plans.clear();
            planVersion = version;
        }
        auto it = plans.constFind(tsql);
        if (it != plans.constEnd())
            return *it;
        // buildPlan resolves table names through lookup(), so a plan depends on the schema and
        // temp versions checked above.
        auto p = std::make_shared<const Plan>(buildPlan(tsql, [this](const QString &n) { return lookup(n); }));
        // Plans are shared_ptrs, so clearing the cache does not free a plan a running batch still
        // holds.
        if (plans.size() > 2000)
            plans.clear();
        plans.insert(tsql, p);
        return p;
    }

    // ---------------------------------------------------------- DDL

    static bool exactColumn(const QString &table, const QString &column)
    {
        QReadLocker l(&registry().lock);
        const QString key = table + u'.' + column;
        // Example: the entry "Operator.Passwd" matches table "operator" with column "PASSWD".
        for (const QString &e : std::as_const(registry().exact))
            if (e.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    static QString collationFor(const QString &table, const ColumnDecl &c)
    {
        // Dates get TDT whether or not a collation was declared.
        if (c.type.isDate)
            return QStringLiteral("TDT");
        if (!c.type.isText)
            return {};
        if (!c.collate.isEmpty()) {
            const QString k = c.collate.toLower();
            // Example: a declared Chinese_PRC_CS_AS contains "_cs" and gets BINARY, while
            // Chinese_PRC_CI_AS gets TCI.
            if (k == "binary" || k.contains("_cs") || k.endsWith("_bin") || k.endsWith("_bin2"))
                return QStringLiteral("BINARY");
            return QStringLiteral("TCI");
        }
        // With no declared collation, columns listed in the registry's `exact` compare byte for
        // byte.
        return exactColumn(table, c.name) ? QStringLiteral("BINARY") : QStringLiteral("TCI");
    }

    // Single integer identity key: SQLite's own row id does the numbering.
    static bool rowidKey(const TableDecl &td, const ColumnDecl &c)
    {
        // This is the only key when the column itself is marked primary and no table-level key
        // exists, or when the table key is exactly this column.
        const bool onlyKey = (c.primaryKey && td.primaryKey.isEmpty())
            || (td.primaryKey.size() == 1 && td.primaryKey[0].compare(c.name, Qt::CaseInsensitive) == 0);
        return onlyKey && c.identity && c.type.type == ColumnType::Integer;
    }

    // A NOT NULL column gets the constraint unless it is an identity. On ADD COLUMN it gets it
    // only with a default, because SQLite cannot add a NOT NULL column without a non-null default.
    static QString columnSql(const TableDecl &td, const ColumnDecl &c, bool forAdd)
    {
        // Never for ADD COLUMN, because SQLite cannot add a primary key to an existing table.
        if (rowidKey(td, c) && !forAdd)
            return quoteName(c.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        QString s = quoteName(c.name) + u' ' + c.type.sqliteDecl;
        // A computed column is VIRTUAL and takes no collation, NOT NULL or default.
        if (!c.computedSql.isEmpty())
            return s + QStringLiteral(" GENERATED ALWAYS AS ") + c.computedSql + QStringLiteral(" VIRTUAL");
        const QString coll = collationFor(td.name, c);
        if (!coll.isEmpty())
            s += QStringLiteral(" COLLATE ") + coll;
        // Identity values are filled in after the insert, so the column may be null for a moment.
        if (c.notNull && !c.identity && (!forAdd || !c.defaultSql.isEmpty()))
            s += QStringLiteral(" NOT NULL");
        if (!c.defaultSql.isEmpty())
            s += QStringLiteral(" DEFAULT ") + c.defaultSql;
        return s;
    }

    static QString createSql(const TableDecl &td, const QString &sqliteName)
    {
        QStringList parts;
        // Column-level primary keys are collected only when no table-level key is declared. The
        // rowid column is excluded, because it is its own key.
        QStringList pk = td.primaryKey;
        bool rowid = false;
        for (const ColumnDecl &c : td.columns) {
            parts << columnSql(td, c, false);
            if (rowidKey(td, c))
                rowid = true;
            else if (c.primaryKey && td.primaryKey.isEmpty())
                pk << c.name;
        }
        if (!rowid && !pk.isEmpty()) {
            QStringList q;
            for (const QString &k : std::as_const(pk))
                q << quoteName(k);
            parts << QStringLiteral("PRIMARY KEY (") + q.join(u',') + u')';
        }
        // Unique constraints are appended as the SQL text they were declared with.
        parts << td.uniques;
        return QStringLiteral("CREATE ") + (td.temp ? QStringLiteral("TEMP ") : QString()) + QStringLiteral("TABLE ")
            + quoteName(sqliteName) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    }

    void dropTriggers(const QString &table, bool temp)
    {
        const QString schema = temp ? QStringLiteral("temp.") : QString();
        // Only the canonicalising and checking triggers of the table; the temporary zt_guard_
        // triggers are left alone.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + schema + quoteName(QStringLiteral("zt_ins_") + table));
        exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + schema + quoteName(QStringLiteral("zt_upd_") + table));
        exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + schema + quoteName(QStringLiteral("zt_chki_") + table));
        exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + schema + quoteName(QStringLiteral("zt_chku_") + table));
    }

    // A value the column's declared type cannot hold is a conversion error, as on the
    // original database, naming the column: a condition on NEW that is true for such a
    // value (empty when the type takes anything).
    static QString badValueCondition(const QString &table, const ColumnDecl &c, QString &message)
    {
        // Each condition is written against NEW, for use in a trigger's WHEN and in its RAISE.
        const QString v = QStringLiteral("NEW.") + quoteName(c.name);
        QString cond;
        if (c.type.type == ColumnType::Integer && !c.type.isBit) {
            cond = QStringLiteral("typeof(%1) NOT IN ('integer','null')").arg(v);
            // Size 1 is tinyint (0..255), 2 is smallint, 4 is int. Size 8 only checks that the
            // value is an integer.
            if (c.type.size == 1)
                cond += QStringLiteral(" OR %1 NOT BETWEEN 0 AND 255").arg(v);
            else if (c.type.size == 2)
                cond += QStringLiteral(" OR %1 NOT BETWEEN -32768 AND 32767").arg(v);
            else if (c.type.size == 4)
                cond += QStringLiteral(" OR %1 NOT BETWEEN -2147483648 AND 2147483647").arg(v);
        } else if (c.type.isDecimal) {
            // Not "NOT IN ('real','integer','null')": a list of three builds a lookup table
            // each time a trigger runs, that is for every row written.
            const int digits = qMax(0, c.type.precision - c.type.scale);
            cond = QStringLiteral("typeof(%1) IN ('text','blob') OR abs(%1) >= 1e%2").arg(v).arg(digits);
        } else if (c.type.type == ColumnType::Float) {
            // This value is the largest finite double, so only an infinity trips the test.
            cond = QStringLiteral("typeof(%1) IN ('text','blob') OR abs(%1) > 1.7976931348623157e308").arg(v);
        } else if (c.type.isDate) {
            cond = QStringLiteral("%1 IS NOT NULL AND NOT zt_valid_dt(%1)").arg(v);
        } else {
            return {};
        }
        // Single quotes are doubled because the message is placed inside a single-quoted RAISE
        // literal.
        QString name = table + u'.' + c.name;
        name.replace(u'\'', QLatin1String("''"));
        QString tt = c.type.tsql;
        tt.replace(u'\'', QLatin1String("''"));
        message = QStringLiteral("字段[%1]的值无法转换为 %2 或超出范围").arg(name, tt);
        return cond;
    }

    void createCheckTriggers(const TableDecl &td)
    {
        QStringList whens, bodies, cols;
        for (const ColumnDecl &c : td.columns) {
            // Computed columns are not stored, and a rowid identity must already be an integer, so
            // both are skipped.
            if (!c.computedSql.isEmpty() || (c.identity && rowidKey(td, c)))
                continue;
            QString message;
            const QString cond = badValueCondition(td.name, c, message);
            if (cond.isEmpty())
                continue;
            // The OR of all conditions guards the whole trigger, so rows with good values run no
            // body at all.
            whens << u'(' + cond + u')';
            // Each column raises its own message. The first bad column in declared order names the
            // error.
            bodies << QStringLiteral("SELECT RAISE(ABORT, '%1') WHERE %2;").arg(message, cond);
            cols << quoteName(c.name);
        }
        if (whens.isEmpty())
            return;
        const QString temp = td.temp ? QStringLiteral("TEMP ") : QString();
        const QString t = quoteName(td.name);
        const QString when = whens.join(QStringLiteral(" OR "));
        const QString body = bodies.join(u' ');
        // Both triggers run AFTER the canonicalising trigger is created, and on a temp table they
        // are TEMP as well.
        exec(QStringLiteral("CREATE %1TRIGGER %2 AFTER INSERT ON %3 WHEN %4 BEGIN %5 END")
                 .arg(temp, quoteName(QStringLiteral("zt_chki_") + td.name), t, when, body));
        // UPDATE OF limits the check to updates that set one of the checked columns.
        exec(QStringLiteral("CREATE %1TRIGGER %2 AFTER UPDATE OF %3 ON %4 WHEN %5 BEGIN %6 END")
                 .arg(temp, quoteName(QStringLiteral("zt_chku_") + td.name), cols.join(u','), t, when, body));
    }

    // Account sets made before the value checks were written without a three-value list
    // ("NOT IN ('real','integer','null')", a lookup table built for every row written)
    // get their checking triggers made again, once, when a connection opens them.
    void renewSlowCheckTriggers()
    {
        // The escape makes '_' literal, so only zt_chk triggers whose SQL holds the three-value
        // list are found.
        static const char *const findSlow =
            "select distinct tbl_name from sqlite_master where type='trigger' and name like 'zt\\_chk%' escape '\\'"
            " and sql like '%NOT IN (''real'',''integer'',''null'')%'";
        auto slowTables = [this] {
            QStringList names;
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, findSlow, -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            return names;
        };
        // Nothing to do, or a read-only main database: leave the old triggers.
        if (slowTables().isEmpty() || sqlite3_db_readonly(db, "main") == 1)
            return;
        TrustedScope own(this);
        try {
            // BEGIN IMMEDIATE takes the write lock. The list is read again inside it, so two
            // connections opening at once do not both rebuild.
            exec(QStringLiteral("BEGIN IMMEDIATE"));
            for (const QString &name : slowTables()) { // again, inside the write lock
                // Triggers are rebuilt from the declaration in zt_columns, through the same path
                // as a new table.
                const TableDecl td = declOf(name);
                if (td.columns.isEmpty())
                    continue;
                exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteName(QStringLiteral("zt_chki_") + td.name));
                exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteName(QStringLiteral("zt_chku_") + td.name));
                createCheckTriggers(td);
            }
            exec(QStringLiteral("COMMIT"));
        } catch (const SqlError &) {
            // Busy or read-only: the old triggers keep working, only slower.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    // Triggers that canonicalise what is written (date-times, decimals, bits, identities)
    // and refuse values the declared types cannot hold.
    void createTriggers(const TableDecl &td)
    {
        // The order matters only by name: both sets can later be dropped together by dropTriggers.
        createCanonicalTriggers(td);
        createCheckTriggers(td);
    }

    // An AFTER trigger rewrites the row with canonical values. Because its WHEN compares NEW with
    // the canonical form, the nested update it performs finds nothing more to change and stops.
    void createCanonicalTriggers(const TableDecl &td)
    {
        QStringList sets, whens, cols;
        for (const ColumnDecl &c : td.columns) {
            const QString q = quoteName(c.name);
            QString canon;
            if (!c.computedSql.isEmpty())
                continue;
            // Date-times go through zt_dt, decimals through zt_round at their declared scale, and
            // bits through zt_bit; other types are stored as given.
            if (c.type.isDate)
                canon = QStringLiteral("zt_dt(%1)").arg(q);
            else if (c.type.isDecimal)
                canon = QStringLiteral("zt_round(%1,%2)").arg(q).arg(c.type.scale);
            else if (c.type.isBit)
                canon = QStringLiteral("zt_bit(%1)").arg(q);
            if (!canon.isEmpty()) {
                sets << q + u'=' + canon;
                QString n = canon;
                // Example: zt_round("Qty",2) becomes zt_round(NEW."Qty",2) for the WHEN test.
                n.replace(q, QStringLiteral("NEW.") + q);
                // COLLATE BINARY keeps TDT collation from treating two spellings of the same date
                // as equal, so a non-canonical spelling still fires the trigger.
                whens << QStringLiteral("NEW.%1 COLLATE BINARY IS NOT %2").arg(q, n);
                cols << q;
            }
        }
        QStringList insSets = sets, insWhens = whens;
        for (const ColumnDecl &c : td.columns) {
            // Only an identity that is not the rowid is numbered here. It is filled only when the
            // insert left it NULL.
            if (c.identity && !rowidKey(td, c)) {
                const QString q = quoteName(c.name);
                // Example: with a current maximum of 7 the new row gets 8; on an empty table it
                // gets 1. The index below keeps max() cheap.
                insSets << QStringLiteral("%1=ifnull(%1,(select ifnull(max(%1),0)+1 from %2))").arg(q, quoteName(td.name));
                insWhens << QStringLiteral("NEW.%1 IS NULL").arg(q);
                exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1%2 ON %3(%4)")
                         .arg(td.temp ? QStringLiteral("temp.") : QString(),
                              quoteName(QStringLiteral("zt_ix_") + td.name + u'_' + c.name), quoteName(td.name), q));
            }
        }
        const QString t = quoteName(td.name);
        // Inserts also number identities; updates only canonicalise the typed columns they set.
        if (!insSets.isEmpty())
            exec(QStringLiteral("CREATE %1TRIGGER %2 AFTER INSERT ON %3 WHEN %4 BEGIN UPDATE %3 SET %5 WHERE rowid=NEW.rowid; END")
                     .arg(td.temp ? QStringLiteral("TEMP ") : QString(), quoteName(QStringLiteral("zt_ins_") + td.name), t,
                          insWhens.join(QStringLiteral(" OR ")), insSets.join(u',')));
        if (!sets.isEmpty())
            exec(QStringLiteral("CREATE %1TRIGGER %2 AFTER UPDATE OF %3 ON %4 WHEN %5 BEGIN UPDATE %4 SET %6 WHERE rowid=NEW.rowid; END")
                     .arg(td.temp ? QStringLiteral("TEMP ") : QString(), quoteName(QStringLiteral("zt_upd_") + td.name),
                          cols.join(u','), t, whens.join(QStringLiteral(" OR ")), sets.join(u',')));
    }

    // Mirrors the mapping writeMetadata stores and loadMetadata reads back, so a temporary table
    // and a main one describe alike.
    static TableDef tableDefOf(const TableDecl &td)
    {
        TableDef def;
        def.name = td.name;
        for (const ColumnDecl &c : td.columns) {
            ColumnDef d;
            d.name = c.name;
            d.type = c.type.type;
            d.size = c.type.size;
            d.precision = c.type.precision;
            d.scale = c.type.scale;
            d.required = c.notNull || c.primaryKey;
            d.autoIncrement = c.identity;
            d.readOnly = !c.computedSql.isEmpty();
            d.key = c.primaryKey || td.primaryKey.contains(c.name, Qt::CaseInsensitive);
            d.table = td.name;
            d.tsqlType = c.type.tsql;
            def.columns.append(d);
        }
        return def;
    }

    void writeMetadata(const TableDecl &td)
    {
        // Existing rows for the table are replaced wholesale, so a dropped column leaves no row
        // behind.
        exec(QStringLiteral("DELETE FROM zt_columns WHERE tbl=") + quoteText(td.name));
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "insert into zt_columns(tbl,col,ord,tsqltype,required,ident,pk,dflt,coll,expr) values(?,?,?,?,?,?,?,?,?,?)",
                               -1, &st, nullptr) != SQLITE_OK)
            fail();
        int ord = 0;
        for (const ColumnDecl &c : td.columns) {
            const QByteArray tbl = td.name.toUtf8(), col = c.name.toUtf8(), ty = c.type.tsql.toUtf8(),
                             df = c.defaultTsql.toUtf8(), co = c.collate.toUtf8();
            sqlite3_bind_text(st, 1, tbl.constData(), int(tbl.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, col.constData(), int(col.size()), SQLITE_TRANSIENT);
            // `ord` counts from 1 in declared order, which loadMetadata and declOf sort by.
            sqlite3_bind_int(st, 3, ++ord);
            sqlite3_bind_text(st, 4, ty.constData(), int(ty.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 5, c.notNull || c.primaryKey ? 1 : 0);
            sqlite3_bind_int(st, 6, c.identity ? 1 : 0);
            sqlite3_bind_int(st, 7, c.primaryKey || td.primaryKey.contains(c.name, Qt::CaseInsensitive) ? 1 : 0);
            // An empty default, collation or expression is stored as NULL.
            if (c.defaultTsql.isEmpty())
                sqlite3_bind_null(st, 8);
            else
                sqlite3_bind_text(st, 8, df.constData(), int(df.size()), SQLITE_TRANSIENT);
            if (c.collate.isEmpty())
                sqlite3_bind_null(st, 9);
            else
                sqlite3_bind_text(st, 9, co.constData(), int(co.size()), SQLITE_TRANSIENT);
            const QByteArray ex = c.computedTsql.toUtf8();
            if (c.computedTsql.isEmpty())
                sqlite3_bind_null(st, 10);
            else
                sqlite3_bind_text(st, 10, ex.constData(), int(ex.size()), SQLITE_TRANSIENT);
            // On failure the statement is finalized before fail() throws, so it is not leaked.
            if (sqlite3_step(st) != SQLITE_DONE) {
                sqlite3_finalize(st);
                fail();
            }
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }

    // The declaration of an existing table, rebuilt from the metadata.
    TableDecl declOf(const QString &name)
    {
        refresh();
        TableDecl td;
        // A name without '#' counts as temporary only if it is not a main table but has a
        // temporary declaration; this covers shadow copies.
        const bool temp = name.startsWith(u'#') || (!tables.contains(name.toLower()) && tempDecls.contains(name.toLower()));
        if (temp) {
            if (!tempDecls.contains(name.toLower()))
                throw SqlError(QStringLiteral("Invalid object name '%1'.").arg(name));
            return tempDecls.value(name.toLower());
        }
        sqlite3_stmt *st = nullptr;
        // The match ignores case, so any spelling of the name finds the table.
        if (sqlite3_prepare_v2(db, "select tbl,col,tsqltype,required,ident,pk,dflt,coll,expr from zt_columns where tbl=?1 collate nocase order by ord",
                               -1, &st, nullptr) != SQLITE_OK)
            fail();
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        QStringList pk;
        auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))); };
        while (sqlite3_step(st) == SQLITE_ROW) {
            td.name = text(0);
            ColumnDecl c;
            c.name = text(1);
            // Here an unparseable stored type throws, unlike in loadMetadata.
            c.type = parseType(text(2));
            c.notNull = sqlite3_column_int(st, 3) != 0;
            c.identity = sqlite3_column_int(st, 4) != 0;
            if (sqlite3_column_int(st, 5))
                pk << c.name;
            // A NULL column becomes an empty string, which elsewhere means "no default", "no
            // collation" or "not computed".
            c.defaultTsql = text(6);
            c.collate = text(7);
            c.computedTsql = text(8);
            td.columns.append(c);
        }
        sqlite3_finalize(st);
        // With no metadata rows, the table is reported as unknown, in SQL Server's wording.
        if (td.columns.isEmpty())
            throw SqlError(QStringLiteral("Invalid object name '%1'.").arg(name));
        td.primaryKey = pk;
        // defaults back to SQLite form
        for (ColumnDecl &c : td.columns) {
            // Defaults and computed expressions are stored as T-SQL and translated back to SQLite
            // form here.
            if (!c.defaultTsql.isEmpty())
                c.defaultSql = defaultSqlOf(c.defaultTsql);
            if (!c.computedTsql.isEmpty())
                c.computedSql = translateExpression(c.computedTsql, [this](const QString &x) { return lookup(x); });
        }
        return td;
    }

    QString defaultSqlOf(const QString &tsql)
    {
        QString compact = tsql.toLower();
        compact.remove(u' ');
        compact.remove(u'(');
        compact.remove(u')');
        // Spaces and parentheses are removed first, so "( getdate ( ) )" also matches. It becomes
        // local time with milliseconds.
        if (compact == "getdate")
            return QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
        return u'(' + translateExpression(tsql, [this](const QString &x) { return lookup(x); }) + u')';
    }

    // The full declarations of this connection's temporary tables, needed to alter or rebuild
    // them, since zt_columns holds main tables only.
    QHash<QString, TableDecl> tempDecls;

    // A batch that names a connection table gets this connection's own copy
    // of it first: a temporary table of the same name, which SQLite finds
    // before the shared one, so the connection sees its own rows only.
    void shadowConnectionTables(const QString &tsql)
    {
        QStringList names;
        {
            QReadLocker l(&registry().lock);
            names = registry().connectionTables;
        }
        for (const QString &name : std::as_const(names)) {
            // A plain substring test: any mention of the name, even inside a string or comment,
            // makes the copy, and only for a table that exists in main.
            if (!tsql.contains(name, Qt::CaseInsensitive) || !tables.contains(name.toLower()))
                continue;
            sqlite3_stmt *st = nullptr;
            // An existing temporary table of that name is reused, so each connection makes its
            // copy only once.
            if (sqlite3_prepare_v2(db, "select 1 from sqlite_temp_master where type='table' and name=?1 collate nocase", -1, &st,
                                   nullptr) != SQLITE_OK)
                fail();
            const QByteArray n = name.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            const bool exists = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            if (exists)
                continue;
            TableDecl td = declOf(name);
            td.temp = true;
            // The authorizer would otherwise refuse the temporary triggers, which fall under its
            // default case.
            TrustedScope own(this); // the engine's own copy, not the caller's schema change
            exec(createSql(td, td.name));
            createTriggers(td);
            temps.insert(td.name.toLower(), tableDefOf(td));
            tempDecls.insert(td.name.toLower(), td);
            // The plan key and the statement cache change, so both are built again and now resolve
            // the name to the temporary copy.
            ++tempVersion;
            dropCachedStatements();
        }
    }

    void createTable(TableDecl td)
    {
        // A temp table always gets a '#' name, which then is also its name inside SQLite.
        if (td.temp && !td.name.startsWith(u'#'))
            td.name.prepend(u'#');
        exec(createSql(td, td.name));
        createTriggers(td);
        if (td.temp) {
            temps.insert(td.name.toLower(), tableDefOf(td));
            tempDecls.insert(td.name.toLower(), td);
            ++tempVersion;
        } else {
            // Only main tables are recorded in zt_columns; temporary declarations stay in memory.
            writeMetadata(td);
        }
    }

    void dropTable(const QString &name, bool ifExists)
    {
        // The '#' prefix alone decides the schema.
        const bool temp = name.startsWith(u'#');
        exec(QStringLiteral("DROP TABLE ") + (ifExists ? QStringLiteral("IF EXISTS ") : QString())
             + (temp ? QStringLiteral("temp.") : QString()) + quoteName(name));
        if (temp) {
            temps.remove(name.toLower());
            tempDecls.remove(name.toLower());
            ++tempVersion;
        } else {
            // Metadata rows are removed in any case of the name.
            exec(QStringLiteral("DELETE FROM zt_columns WHERE tbl=") + quoteText(name) + QStringLiteral(" collate nocase"));
        }
    }

    // Rebuilds a table to a new declaration, copying the columns both share.
    void rebuild(const TableDecl &from, TableDecl to)
    {
        // SQLite cannot change a column's type or drop a constrained column in place, so the table
        // is copied into a new one and renamed back. Name and temp flag always stay those of the
        // old table.
        to.name = from.name;
        to.temp = from.temp;
        const QString schema = from.temp ? QStringLiteral("temp") : QStringLiteral("main");
        // user indexes to re-create
        QStringList indexSql;
        {
            sqlite3_stmt *st = nullptr;
            // User indexes are kept by their SQL. Indexes SQLite makes itself have NULL sql, and
            // the zt_ indexes come back through createTriggers.
            const QString q = QStringLiteral("select sql from %1.sqlite_master where type='index' and sql is not null and tbl_name=?1 collate nocase and name not like 'zt\\_%' escape '\\'").arg(schema);
            if (sqlite3_prepare_v2(db, q.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
                fail();
            const QByteArray n = from.name.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                indexSql << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        dropTriggers(from.name, from.temp);
        // A working table named zt_rebuild_<table>, in the same schema as the old one.
        const QString tmp = QStringLiteral("zt_rebuild_") + from.name;
        TableDecl tmpDecl = to;
        exec(createSql(tmpDecl, tmp));
        QStringList dst, src;
        for (const ColumnDecl &c : to.columns) {
            bool found = false;
            if (!c.computedSql.isEmpty())
                continue;
            for (const ColumnDecl &o : from.columns)
                if (o.name.compare(c.name, Qt::CaseInsensitive) == 0)
                    found = true;
            // Columns only in the new declaration take their defaults. Columns only in the old one
            // are dropped.
            if (!found)
                continue;
            const QString q = quoteName(c.name);
            dst << q;
            // Values pass through the new type's canonical function. Example: a varchar column
            // altered to numeric(10,2) holding "3.456" is stored rounded to scale 2.
            if (c.type.isDate)
                src << QStringLiteral("zt_dt(%1)").arg(q);
            else if (c.type.isDecimal)
                src << QStringLiteral("zt_round(%1,%2)").arg(q).arg(c.type.scale);
            else if (c.type.isBit)
                src << QStringLiteral("zt_bit(%1)").arg(q);
            else
                src << q;
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4.%5")
                 .arg(quoteName(tmp), dst.join(u','), src.join(u','), schema, quoteName(from.name)));
        exec(QStringLiteral("DROP TABLE %1.%2").arg(schema, quoteName(from.name)));
        // With legacy_alter_table on, the rename does not rewrite references in views and
        // triggers. Views naming the old table still find it by name once the rename completes.
        exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
        try {
            exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(schema, quoteName(tmp), quoteName(from.name)));
        } catch (...) {
            exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
            throw;
        }
        exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        // An index that names a dropped column fails to re-create and is left out.
        for (const QString &s : std::as_const(indexSql)) {
            try {
                exec(s);
            } catch (const SqlError &) {
                // an index on a dropped column goes with it
            }
        }
        // The checking and canonicalising triggers are made for the new declaration.
        createTriggers(to);
        if (to.temp) {
            temps.insert(to.name.toLower(), tableDefOf(to));
            tempDecls.insert(to.name.toLower(), to);
            ++tempVersion;
        } else {
            writeMetadata(to);
        }
        dropCachedStatements();
    }

    void alterAdd(const QString &table, const ColumnDecl &c)
    {
        TableDecl td = declOf(table);
        // A duplicate name, compared ignoring case, fails before anything changes.
        if (td.columns.size() && [&] {
                for (const ColumnDecl &o : td.columns)
                    if (o.name.compare(c.name, Qt::CaseInsensitive) == 0)
                        return true;
                return false;
            }())
            throw SqlError(QStringLiteral("Column names in each table must be unique. Column name '%1' in table '%2' is specified more than once.").arg(c.name, table));
        td.columns.append(c);
        exec(QStringLiteral("ALTER TABLE %1%2 ADD COLUMN %3")
                 .arg(td.temp ? QStringLiteral("temp.") : QString(), quoteName(td.name), columnSql(td, c, true)));
        // The triggers are rebuilt from the new declaration, so they cover the new column.
        dropTriggers(td.name, td.temp);
        createTriggers(td);
        // ALTER ADD fills existing rows with the raw default. Setting the column to itself fires
        // the update trigger, which stores the canonical form.
        if (c.type.isDate || c.type.isDecimal || c.type.isBit)
            if (!c.defaultSql.isEmpty())
                exec(QStringLiteral("UPDATE %1 SET %2=%2").arg(quoteName(td.name), quoteName(c.name)));
        if (td.temp) {
            temps.insert(td.name.toLower(), tableDefOf(td));
            tempDecls.insert(td.name.toLower(), td);
            ++tempVersion;
        } else {
            writeMetadata(td);
        }
        dropCachedStatements();
    }

    void alterColumn(const QString &table, const ColumnDecl &c)
    {
        const TableDecl from = declOf(table);
        TableDecl to = from;
        bool found = false;
        for (ColumnDecl &o : to.columns) {
            if (o.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                // T-SQL ALTER COLUMN does not touch the default or identity, so they are carried
                // over from the old declaration.
                const QString keepDefault = o.defaultTsql, keepSql = o.defaultSql;
                const bool keepIdentity = o.identity;
                o = c;
                o.defaultTsql = keepDefault;
                o.defaultSql = keepSql;
                o.identity = keepIdentity;
                // A key column stays NOT NULL whatever the new declaration says.
                if (to.primaryKey.contains(o.name, Qt::CaseInsensitive))
                    o.notNull = true;
                found = true;
            }
        }
        if (!found)
            throw SqlError(QStringLiteral("Invalid column name '%1'.").arg(c.name));
        rebuild(from, to);
    }

    void alterDrop(const QString &table, const QStringList &names)
    {
        const TableDecl from = declOf(table);
        TableDecl to = from;
        // Every name must exist. The first missing one throws before any change is made.
        for (const QString &n : names) {
            bool found = false;
            for (int i = 0; i < to.columns.size(); ++i)
                if (to.columns[i].name.compare(n, Qt::CaseInsensitive) == 0) {
                    to.columns.removeAt(i);
                    found = true;
                    break;
                }
            if (!found)
                throw SqlError(QStringLiteral("ALTER TABLE DROP COLUMN failed because column '%1' does not exist in table '%2'.").arg(n, table));
        }
        rebuild(from, to);
    }

    void renameColumn(const QString &table, const QString &from, const QString &to)
    {
        TableDecl td = declOf(table);
        bool found = false;
        // Matching ignores case. The new name is taken exactly as given.
        for (ColumnDecl &c : td.columns)
            if (c.name.compare(from, Qt::CaseInsensitive) == 0) {
                c.name = to;
                found = true;
            }
        if (!found)
            throw SqlError(QStringLiteral("Either the parameter @objname is ambiguous or the claimed @objtype (COLUMN) is wrong."));
        // The key list is updated too, so the recreated triggers and metadata use the new name.
        for (QString &k : td.primaryKey)
            if (k.compare(from, Qt::CaseInsensitive) == 0)
                k = to;
        // The triggers' bodies name the old column, so they are dropped before the rename and
        // rebuilt after it.
        dropTriggers(td.name, td.temp);
        exec(QStringLiteral("ALTER TABLE %1%2 RENAME COLUMN %3 TO %4")
                 .arg(td.temp ? QStringLiteral("temp.") : QString(), quoteName(td.name), quoteName(from), quoteName(to)));
        createTriggers(td);
        if (td.temp) {
            temps.insert(td.name.toLower(), tableDefOf(td));
            tempDecls.insert(td.name.toLower(), td);
            ++tempVersion;
        } else {
            writeMetadata(td);
        }
        dropCachedStatements();
    }

    // ---------------------------------------------------------- running

    plat::Variant value(sqlite3_stmt *st, int i, const ColumnDef &c, bool computed)
    {
        // The declared type chooses the conversion; what SQLite actually stored is handled for
        // each case.
        const int vt = sqlite3_column_type(st, i);
        if (vt == SQLITE_NULL)
            return plat::Variant::null();
        auto text = [&] {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        };
        switch (c.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            // A blob in a text column is handed over as bytes, not decoded.
            if (vt == SQLITE_BLOB)
                return plat::Variant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
            return plat::Variant(text());
        case ColumnType::Integer: {
            if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) {
                // A float stored in an integer column is truncated toward zero: 3.9 becomes 3.
                const qint64 v = vt == SQLITE_INTEGER ? sqlite3_column_int64(st, i) : qint64(sqlite3_column_double(st, i));
                // Width: size 1 is Int8 and size 2 Int16. Size 8, or a value outside 32 bits, is
                // Int64; the rest is Int32. Example: an int column holding 5000000000 gives Int64.
                const plat::Variant::Type w = c.size == 1 ? plat::Variant::Type::Int8
                    : c.size == 2                         ? plat::Variant::Type::Int16
                    : c.size == 8 || v > INT32_MAX || v < INT32_MIN ? plat::Variant::Type::Int64
                                                                    : plat::Variant::Type::Int32;
                return plat::Variant::fromInt(v, w);
            }
            return plat::Variant(text());
        }
        case ColumnType::Float:
        case ColumnType::Decimal: {
            if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) {
                double d = sqlite3_column_double(st, i);
                // Computed and read-only decimals were never canonicalised by a trigger, so they
                // are rounded half away from zero to their scale here.
                if ((computed || c.readOnly) && c.type == ColumnType::Decimal && c.scale >= 0)
                    d = roundHalfAway(d, c.scale);
                return plat::Variant(d);
            }
            return plat::Variant(text());
        }
        case ColumnType::Boolean:
            if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT)
                return plat::Variant(sqlite3_column_double(st, i) != 0);
            {
                // Text in a bit column: "true" or "1" and "false" or "0" (any case, trimmed)
                // become booleans, and anything else stays text.
                const QString s = text().trimmed().toLower();
                if (s == "true" || s == "1")
                    return plat::Variant(true);
                if (s == "false" || s == "0")
                    return plat::Variant(false);
                return plat::Variant(text());
            }
        case ColumnType::DateTime: {
            if (vt == SQLITE_TEXT) {
                DateParts p;
                const char *s = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                // Parseable text becomes a day-count date-time; other text is returned as it is.
                if (parseDateTime(s, sqlite3_column_bytes(st, i), p))
                    return plat::Variant::fromDateTime(dayCount(p));
                return plat::Variant(text());
            }
            // A number in a date-time column is already a day count.
            if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT)
                return plat::Variant::fromDateTime(sqlite3_column_double(st, i));
            return plat::Variant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
        }
        case ColumnType::Binary:
            if (vt == SQLITE_BLOB)
                return plat::Variant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
            // Text in a binary column is handed over as its UTF-8 bytes.
            return plat::Variant(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
        }
        return plat::Variant(text());
    }

    static ColumnDef defOfGuess(const TypeGuess &g, bool &known)
    {
        ColumnDef c;
        known = true;
        switch (g.type) {
        case ExprType::Text: c.type = ColumnType::Text; c.size = g.size; break;
        case ExprType::Integer: c.type = ColumnType::Integer; c.size = g.size ? g.size : 4; break;
        case ExprType::Float: c.type = ColumnType::Float; break;
        // A decimal with no known scale is typed as float. Otherwise precision defaults to 18.
        case ExprType::Decimal:
            if (g.scale < 0) {
                c.type = ColumnType::Float;
            } else {
                c.type = ColumnType::Decimal;
                c.precision = g.precision ? g.precision : 18;
                c.scale = g.scale;
            }
            break;
        // A boolean expression is reported as a 4-byte integer.
        case ExprType::Boolean: c.type = ColumnType::Integer; c.size = 4; break;
        case ExprType::DateTime: c.type = ColumnType::DateTime; break;
        case ExprType::Binary: c.type = ColumnType::Binary; break;
        // An expression of NULL type is typed as text.
        case ExprType::Null: c.type = ColumnType::Text; break;
        case ExprType::Unknown: known = false; break;
        }
        return c;
    }

    // Runs one plain statement; a query replaces `last`.
    void runSql(const Node &n, ResultSet &last, qint64 &changes, RowSink *sink = nullptr)
    {
        // With no statement (only blanks) nothing runs and `last` is kept.
        sqlite3_stmt *st = prepare(n.sql);
        if (!st)
            return;
        const int ncols = sqlite3_column_count(st);
        // No result columns means not a query: it runs once and adds its changes.
        if (ncols == 0) {
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                sqlite3_reset(st);
                fail();
            }
            sqlite3_reset(st);
            // Only statements starting with insert, update or delete add to `changes`. For
            // example, a CREATE adds nothing even though SQLite's count still holds an earlier
            // value.
            const QString head = n.sql.left(7).toLower();
            if (head.startsWith("insert") || head.startsWith("update") || head.startsWith("delete"))
                changes += sqlite3_changes64(db);
            return;
        }
        ResultSet rs;
        rs.hasResult = true;
        QList<bool> known(ncols, true), computed(ncols, false);
        // static types of the select list, lined up with the result columns
        QList<TypeGuess> guesses(ncols);
        {
            // Static select-list types are matched to result columns. At most one `*` is allowed,
            // and it spans the surplus. Example: items [a, *, b] with 6 columns give fixed 2, so
            // the star covers 4, a is column 0 and b is column 5. With two stars, or fewer columns
            // than items, there are no static types.
            int stars = 0;
            for (const SelectItem &it : n.items)
                stars += it.star ? 1 : 0;
            const int fixed = int(n.items.size()) - stars;
            if (stars <= 1 && ncols >= fixed) {
                int col = 0;
                for (const SelectItem &it : n.items) {
                    if (it.star) {
                        col += ncols - fixed;
                        continue;
                    }
                    if (col < ncols)
                        guesses[col] = it.type;
                    ++col;
                }
            }
        }
        for (int i = 0; i < ncols; ++i) {
            ColumnDef c;
            // Both names are non-null only when the result column is a plain table column.
            const char *tbl = sqlite3_column_table_name(st, i);
            const char *orig = sqlite3_column_origin_name(st, i);
            const TableDef *td = tbl ? lookup(QString::fromUtf8(tbl)) : nullptr;
            const int ci = td && orig ? td->columnIndex(QString::fromUtf8(orig)) : -1;
            // A column declared without a type is typed by its values, as an expression is.
            const bool variant = ci >= 0 && guessOf(td->columns[ci]).type == ExprType::Unknown;
            // A typed table column keeps its declaration. Anything else is typed by its static
            // guess, and marked computed.
            if (ci >= 0 && !variant) {
                c = td->columns[ci];
            } else {
                bool k = false;
                c = defOfGuess(guesses[i], k);
                known[i] = k;
                computed[i] = true;
            }
            // The result name is SQLite's, so an alias in the select wins.
            c.name = QString::fromUtf8(sqlite3_column_name(st, i));
            rs.columns.append(c);
        }
        int rc;
        bool first = true;
        QVarLengthArray<plat::Variant, 32> buffer(ncols);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Columns still untyped take the storage class of their first row. A NULL leaves the
            // column undecided.
            if (first) {
                for (int i = 0; i < ncols; ++i) {
                    if (known[i])
                        continue;
                    switch (sqlite3_column_type(st, i)) {
                    case SQLITE_INTEGER: rs.columns[i].type = ColumnType::Integer; rs.columns[i].size = 4; break;
                    case SQLITE_FLOAT: rs.columns[i].type = ColumnType::Float; break;
                    case SQLITE_BLOB: rs.columns[i].type = ColumnType::Binary; break;
                    case SQLITE_NULL: continue; // decided by a later row
                    default: rs.columns[i].type = ColumnType::Text; break;
                    }
                    known[i] = true;
                }
                first = false;
                // A sink needs all column types before its first row, so any column still
                // undecided is fixed as text here.
                if (sink) {
                    for (int i = 0; i < ncols; ++i)
                        if (!known[i]) {
                            rs.columns[i].type = ColumnType::Text; // null in the first row: text
                            known[i] = true;
                        }
                    sink->begin(rs.columns);
                }
            }
            if (sink) {
                // rawRow lets the sink read the statement directly. Returning true means the row
                // is handled and no Variants are built.
                if (sink->rawRow(st, computed.constData()))
                    continue;
                for (int i = 0; i < ncols; ++i)
                    buffer[i] = value(st, i, rs.columns[i], computed[i]);
                sink->row(buffer.constData(), ncols);
                continue;
            }
            plat::VariantList row;
            row.reserve(ncols);
            for (int i = 0; i < ncols; ++i) {
                // Without a sink, a column undecided so far takes the type of its first non-null
                // value. Earlier values were NULL, so none needs converting.
                if (!known[i] && sqlite3_column_type(st, i) != SQLITE_NULL) {
                    const int t = sqlite3_column_type(st, i);
                    rs.columns[i].type = t == SQLITE_INTEGER ? ColumnType::Integer
                        : t == SQLITE_FLOAT                  ? ColumnType::Float
                        : t == SQLITE_BLOB                   ? ColumnType::Binary
                                                             : ColumnType::Text;
                    if (t == SQLITE_INTEGER)
                        rs.columns[i].size = 4;
                    known[i] = true;
                    // earlier rows of this column were null: nothing to convert
                }
                row.append(value(st, i, rs.columns[i], computed[i]));
            }
            rs.rows.append(std::move(row));
        }
        // The statement is reset before any throw, so the cached handle stays usable after a
        // failed batch.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            fail();
        // A column that was NULL in every row is reported as text.
        for (int i = 0; i < ncols; ++i)
            if (!known[i])
                rs.columns[i].type = ColumnType::Text;
        // A sink still learns the columns when the query returned no rows.
        if (sink && first)
            sink->begin(rs.columns);
        last = std::move(rs);
    }

    plat::VariantList evalArgs(const QStringList &args)
    {
        plat::VariantList out;
        if (args.isEmpty())
            return out;
        // All argument expressions are evaluated in one SELECT. Example: `exec P 1, 'a'` runs
        // `select 1, 'a'` and gives an integer 1 and the text "a".
        sqlite3_stmt *st = prepare(QStringLiteral("select ") + args.join(QStringLiteral(", ")));
        // A SELECT with no FROM always gives one row, so anything else is a failure.
        if (sqlite3_step(st) != SQLITE_ROW) {
            sqlite3_reset(st);
            fail();
        }
        for (int i = 0; i < args.size(); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: out.append(plat::Variant(qint64(sqlite3_column_int64(st, i)))); break;
            case SQLITE_FLOAT: out.append(plat::Variant(sqlite3_column_double(st, i))); break;
            case SQLITE_NULL: out.append(plat::Variant::null()); break;
            case SQLITE_BLOB:
                out.append(plat::Variant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i))));
                break;
            default:
                out.append(plat::Variant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                                           sqlite3_column_bytes(st, i))));
            }
        }
        sqlite3_reset(st);
        return out;
    }

    bool evalCondition(const QString &sql)
    {
        sqlite3_stmt *st = prepare(sql);
        if (sqlite3_step(st) != SQLITE_ROW) {
            sqlite3_reset(st);
            fail();
        }
        // The condition is the first column of a prepared statement. NULL reads as 0, so it counts
        // as false.
        const bool v = sqlite3_column_int(st, 0) != 0;
        sqlite3_reset(st);
        return v;
    }

    void selectInto(const Node &n, qint64 &changes)
    {
        // Column types of the new table: the result description of the select's
        // first row, else the static types of its items.
        TableDecl td;
        td.name = n.target;
        td.temp = n.target.startsWith(u'#');
        ResultSet shape;
        {
            qint64 dummy = 0;
            Node q = n;
            // The select runs wrapped in LIMIT 1 to learn column types from at most one row.
            // Static types are cleared here and applied below.
            q.sql = QStringLiteral("select * from (") + n.sql + QStringLiteral(") limit 1");
            q.items.clear(); // typed by the first row here; the static types follow below
            runSql(q, shape, dummy);
            // no rows: fall back to the static types of the items
            QList<TypeGuess> guesses;
            for (const SelectItem &it : n.items)
                guesses.append(it.type);
            // Groups types into kinds: numbers are 1, texts are 2, every other type is its own
            // kind.
            const auto kind = [](ColumnType t) {
                switch (t) {
                case ColumnType::Integer:
                case ColumnType::Float:
                case ColumnType::Decimal: return 1;
                case ColumnType::Text:
                case ColumnType::Memo: return 2;
                default: return 3 + int(t);
                }
            };
            for (int i = 0; i < shape.columns.size(); ++i) {
                ColumnDef &c = shape.columns[i];
                // Only columns that are not plain table columns (no `table`) take the static type.
                if (i < guesses.size() && c.table.isEmpty() && guesses[i].type != ExprType::Unknown) {
                    bool k;
                    const ColumnDef g = defOfGuess(guesses[i], k);
                    // A first row of another kind wins: the static type was read with the batch,
                    // possibly from a table of the same name that an earlier statement dropped.
                    const bool rowSays = !shape.rows.isEmpty() && i < shape.rows[0].size() && !shape.rows[0][i].isNull();
                    // Example: the static guess says text but the first row holds an integer, so
                    // the column stays numeric.
                    if (rowSays && kind(g.type) != kind(c.type))
                        continue;
                    c.type = g.type;
                    c.size = g.size;
                    c.precision = g.precision;
                    c.scale = g.scale;
                }
            }
        }
        for (const ColumnDef &c : std::as_const(shape.columns)) {
            ColumnDecl d;
            const int at = int(td.columns.size());
            d.name = c.name;
            QString tt;
            // With no table column, no rows and no static type, nothing tells the type, so the
            // column becomes sql_variant.
            const bool untyped = c.table.isEmpty() && shape.rows.isEmpty()
                && (at >= n.items.size() || n.items[at].type.type == ExprType::Unknown);
            if (untyped) {
                // nothing tells the type: the column takes values as they come
                d.type = parseType(QStringLiteral("sql_variant"));
                td.columns.append(d);
                continue;
            }
            switch (c.type) {
            // Text of unknown length becomes varchar(8000).
            case ColumnType::Text: tt = c.size > 0 ? QStringLiteral("varchar(%1)").arg(c.size) : QStringLiteral("varchar(8000)"); break;
            case ColumnType::Memo: tt = QStringLiteral("text"); break;
            case ColumnType::Integer: tt = c.size == 8 ? QStringLiteral("bigint") : QStringLiteral("int"); break;
            case ColumnType::Float: tt = QStringLiteral("float"); break;
            case ColumnType::Decimal: tt = QStringLiteral("numeric(%1,%2)").arg(c.precision).arg(c.scale); break;
            case ColumnType::Boolean: tt = QStringLiteral("bit"); break;
            case ColumnType::DateTime: tt = QStringLiteral("datetime"); break;
            case ColumnType::Binary: tt = QStringLiteral("image"); break;
            }
            d.type = parseType(tt);
            td.columns.append(d);
        }
        QString columns; // with an identity column: the others, which the select fills
        // The identity column is not in the select's output. The other columns are named for the
        // INSERT so the select fills them and the identity trigger numbers the rest.
        if (n.identityAt >= 0) {
            QStringList names;
            for (const ColumnDecl &c : std::as_const(td.columns))
                names << quoteName(c.name);
            columns = u'(' + names.join(u',') + QStringLiteral(") ");
            // qMin keeps an identity position past the end at the end.
            td.columns.insert(qMin(n.identityAt, int(td.columns.size())), n.column);
        }
        {
            // Only creating the table is trusted. The INSERT below runs under the caller's rights.
            TrustedScope own(this);
            createTable(td);
        }
        QString name = td.name;
        if (td.temp && !name.startsWith(u'#'))
            name.prepend(u'#');
        // The target is always quoted by its '#' name for a temporary table.
        exec(QStringLiteral("INSERT INTO ") + quoteName(name) + u' ' + columns + n.sql);
        changes += sqlite3_changes64(db);
    }

    void run(SqlEngine &engine, const Node &n, ResultSet &last, qint64 &changes, RowSink *sink = nullptr)
    {
        switch (n.kind) {
        case Node::Noop:
            return;
        case Node::Sql:
            runSql(n, last, changes, sink);
            return;
        // The first child is the THEN branch, the optional second the ELSE. Like Block, it passes
        // no sink down.
        case Node::If:
            if (evalCondition(n.sql))
                run(engine, n.children[0], last, changes);
            else if (n.children.size() > 1)
                run(engine, n.children[1], last, changes);
            return;
        case Node::Block:
            for (const Node &c : n.children)
                run(engine, c, last, changes);
            return;
        case Node::Exec: {
            const plat::VariantList args = evalArgs(n.args);
            // sp_rename is handled here rather than through the registry. It is checked against
            // the caller's rights first, then done as the engine's own work.
            if (n.proc.compare(QLatin1String("sp_rename"), Qt::CaseInsensitive) == 0) {
                checkRename(args);
                TrustedScope own(this);
                spRename(args);
                return;
            }
            Procedure proc;
            {
                QReadLocker l(&registry().lock);
                proc = registry().procs.value(n.proc.toLower());
            }
            if (!proc)
                throw SqlError(QStringLiteral("Could not find stored procedure '%1'.").arg(n.proc));
            // The gate sees only a restricted operator's top-level calls. Procedures called from
            // inside a procedure pass unchecked.
            if (policy && trusted == 0 && procedureDepth == 0) {
                ProcedureGate gate;
                {
                    QReadLocker l(&registry().lock);
                    gate = registry().gate;
                }
                if (gate)
                    gate(engine, n.proc, args);
            }
            // procedureDepth above 0 lifts the write guards while the procedure runs, and the
            // destructor restores it even when the procedure throws.
            struct Depth
            {
                int &depth;
                explicit Depth(int &d) : depth(d) { ++depth; }
                ~Depth() { --depth; }
            } inProcedure(procedureDepth);
            ResultSet r = proc(engine, args);
            changes += r.rowsChanged;
            // Only a procedure that returns a result set replaces `last`. Its rowsChanged is
            // zeroed because it is already counted in `changes`.
            if (r.hasResult) {
                r.rowsChanged = 0;
                last = std::move(r);
            }
            return;
        }
        case Node::CreateTable: {
            // Checked before the TrustedScope is opened, so the check sees the caller's rights.
            checkSchemaChange(n);
            TrustedScope own(this);
            createTable(n.table);
            return;
        }
        case Node::AlterAdd: {
            checkSchemaChange(n);
            TrustedScope own(this);
            alterAdd(n.target, n.column);
            return;
        }
        case Node::AlterColumn: {
            checkSchemaChange(n);
            TrustedScope own(this);
            alterColumn(n.target, n.column);
            return;
        }
        case Node::AlterDrop: {
            checkSchemaChange(n);
            TrustedScope own(this);
            alterDrop(n.target, n.names);
            return;
        }
        case Node::DropTable: {
            checkSchemaChange(n);
            TrustedScope own(this);
            // A non-empty target is passed to dropTable as IF EXISTS, for each name.
            for (const QString &name : n.names)
                dropTable(name, !n.target.isEmpty());
            return;
        }
        case Node::SelectInto:
            // The select is the client's and runs under its rights; only making the
            // table is the engine's own work.
            checkSchemaChange(n);
            selectInto(n, changes);
            return;
        }
    }

    void spRename(const plat::VariantList &args)
    {
        // At least an object name and a new name are required.
        if (args.size() < 2)
            throw SqlError(QStringLiteral("sp_rename expects an object name and a new name"));
        const QStringList parts = args[0].toString().split(u'.');
        const QString newName = args[1].toString();
        const QString kind = args.size() > 2 ? args[2].toString().toLower() : QString();
        if (kind == "column") {
            if (parts.size() < 2)
                throw SqlError(QStringLiteral("Either the parameter @objname is ambiguous or the claimed @objtype (COLUMN) is wrong."));
            // Example: "dbo.Wage.Bonus" renames column Bonus of table Wage.
            renameColumn(parts[parts.size() - 2], parts.last(), newName);
            return;
        }
        // A table is named by the last part of the object name. Its triggers are dropped, it is
        // renamed, and its metadata rows are replaced under the new name.
        TableDecl td = declOf(parts.last());
        dropTriggers(td.name, td.temp);
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(td.name), quoteName(newName)));
        exec(QStringLiteral("DELETE FROM zt_columns WHERE tbl=") + quoteText(td.name));
        td.name = newName;
        createTriggers(td);
        writeMetadata(td);
        dropCachedStatements();
    }
};

// ------------------------------------------------------------------ engine

namespace {
// zt_valid_dt(x): 1 when x is a date-time a datetime column can hold.
void validDateTime(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // Validates a date-time value for a datetime column: NULL is valid.
    bool ok = false;
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL: ok = true; break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double days = sqlite3_value_double(a[0]);
        // A number is a day count, valid strictly between -657435 and 2958466.
        ok = days > -657435 && days < 2958466;
        break;
    }
    case SQLITE_TEXT: {
        DateParts p;
        // Text must parse, with a year from 1 to 9999.
        ok = parseDateTime(reinterpret_cast<const char *>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]), p) && p.y >= 1
            && p.y <= 9999;
        break;
    }
    default: break;
    }
    sqlite3_result_int(ctx, ok ? 1 : 0);
}
} // namespace

SqlEngine::SqlEngine(sqlite3 *db) : m_db(db), d(std::make_unique<Impl>())
{
    d->db = db;
    // Every function the generated triggers call must exist on the connection before any table is
    // used, so a registration failure fails the constructor.
    if (!registerSqlFunctions(db)
        || sqlite3_create_function_v2(db, "zt_valid_dt", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      validDateTime, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Waits up to 10 seconds on another connection's lock before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    // IF NOT EXISTS makes opening an existing account set change nothing. sysobjects hides
    // SQLite's, the engine's and its own catalogue objects.
    d->exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS zt_columns (tbl TEXT NOT NULL COLLATE NOCASE, col TEXT NOT NULL COLLATE NOCASE,"
        " ord INTEGER, tsqltype TEXT, required INTEGER, ident INTEGER, pk INTEGER, dflt TEXT, coll TEXT, expr TEXT,"
        " PRIMARY KEY (tbl, col));"
        "CREATE VIEW IF NOT EXISTS sysobjects AS SELECT m.rowid AS id, m.name AS name,"
        " CASE m.type WHEN 'table' THEN 'U' ELSE 'V' END AS xtype, CASE m.type WHEN 'table' THEN 'U' ELSE 'V' END AS type"
        " FROM sqlite_master m WHERE m.type IN ('table','view') AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
        " AND m.name NOT LIKE 'zt\\_%' ESCAPE '\\' AND m.name NOT IN ('sysobjects','syscolumns');"
        "CREATE VIEW IF NOT EXISTS syscolumns AS SELECT m.rowid AS id, c.col AS name, c.ord AS colid,"
        " c.tsqltype AS typename, 1 - c.required AS isnullable"
        " FROM zt_columns c JOIN sqlite_master m ON m.type = 'table' AND m.name = c.tbl COLLATE NOCASE;"));
    // Metadata written before computed columns existed lacks their column.
    sqlite3_stmt *st = nullptr;
    bool hasExpr = false;
    if (sqlite3_prepare_v2(db, "select 1 from pragma_table_info('zt_columns') where name='expr'", -1, &st, nullptr) == SQLITE_OK)
        hasExpr = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!hasExpr)
        d->exec(QStringLiteral("ALTER TABLE zt_columns ADD COLUMN expr TEXT"));
    // Runs last, once the metadata table has all its columns.
    d->renewSlowCheckTriggers();
}

SqlEngine::~SqlEngine()
{
    // The handler's user data points into `d`, which is destroyed after this body, so SQLite must
    // stop calling it first.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void SqlEngine::setLimits(int timeBudgetMs, std::function<bool()> cancelled)
{
    d->budgetMs = timeBudgetMs;
    d->cancelled = std::move(cancelled);
    // SQLite calls progress() about every 2000 virtual-machine steps while a statement runs.
    sqlite3_progress_handler(m_db, 2000, &Impl::progress, d.get());
}

namespace {
// zt_session_user(): the operator the connection's rights are for.
void sessionUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The user data is &Impl::policyUser, as registered in setAccessPolicy.
    const auto *user = static_cast<const QByteArray *>(sqlite3_user_data(ctx));
    sqlite3_result_text(ctx, user->constData(), int(user->size()), SQLITE_TRANSIENT);
}

QString textValue(sqlite3_value *v)
{
    // A NULL argument gives a null QString.
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

// Functions of the write guards' triggers.
struct GuardFunctions
{
    static void lifted(sqlite3_context *ctx, int, sqlite3_value **)
    {
        // Read on every call, so the same trigger is armed or lifted by the connection's state at
        // that moment.
        sqlite3_result_int(ctx, static_cast<const SqlEngine::Impl *>(sqlite3_user_data(ctx))->guardLifted() ? 1 : 0);
    }
    static void may(sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        const auto *impl = static_cast<const SqlEngine::Impl *>(sqlite3_user_data(ctx));
        // zt_may(module, right) answers with holds(), so trusted work and unrestricted connections
        // always get 1.
        sqlite3_result_int(ctx, impl->holds(textValue(argv[0]), sqlite3_value_int64(argv[1])) ? 1 : 0);
    }
    static void refuse(sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        const QByteArray text = textValue(argv[0]).toUtf8();
        // Raising an error from inside the trigger makes the writing statement fail with the
        // refusal text.
        sqlite3_result_error(ctx, text.constData(), int(text.size()));
    }
};

void registerGuardFunctions(sqlite3 *db, SqlEngine::Impl *impl)
{
    // Each function gets Impl as user data, so it reads this connection's state.
    sqlite3_create_function_v2(db, "zt_guard_lifted", 0, SQLITE_UTF8, impl, GuardFunctions::lifted, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "zt_may", 2, SQLITE_UTF8, impl, GuardFunctions::may, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "zt_refuse", 1, SQLITE_UTF8, impl, GuardFunctions::refuse, nullptr, nullptr, nullptr);
}
} // namespace

void SqlEngine::guardBookedRows()
{
    // Trusted, so the refresh and the guard triggers are made as the engine's own work.
    Impl::TrustedScope own(d.get());
    d->refresh();
    registerGuardFunctions(m_db, d.get());
    // With no policy, guarded() is true from now on because of this flag.
    d->guardedAlways = true;
    // Forces ensureGuards to rebuild even at the current schema version.
    d->guardsAt = -2;
    d->ensureGuards();
}

void SqlEngine::setAccessPolicy(const AccessPolicy &policy)
{
    Impl::TrustedScope own(d.get());
    d->refresh();
    // A copy: the caller's policy object is not kept.
    d->policy = std::make_unique<AccessPolicy>(policy);
    d->policyUser = policy.userId.toUtf8();
    // Registered after policyUser is set; the user data pointer stays valid for as long as Impl
    // lives.
    sqlite3_create_function_v2(m_db, "zt_session_user", 0, SQLITE_UTF8, &d->policyUser, sessionUser, nullptr, nullptr, nullptr);
    // An operator changes no password but its own.
    d->exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.zt_own_passwd"));
    // An update of another operator's password aborts. This is made only when the Operator table
    // exists.
    if (d->lookup(QStringLiteral("Operator")))
        d->exec(QStringLiteral("CREATE TEMP TRIGGER zt_own_passwd BEFORE UPDATE OF passwd ON main.Operator"
                               " WHEN OLD.userid COLLATE BINARY IS NOT zt_session_user()"
                               " BEGIN SELECT RAISE(ABORT, '没有权限:只能修改自己的密码'); END"));
    // Guard functions are registered before ensureGuards makes the triggers that call them.
    registerGuardFunctions(m_db, d.get());
    d->guardsAt = -2;
    d->ensureGuards();
    // Installed last, so the setup statements above run without it.
    sqlite3_set_authorizer(m_db, &Impl::authorize, d.get());
    // Statements prepared under other rights are prepared again.
    d->dropCachedStatements();
    // SQLite authorizes when a statement is prepared, so statements and plans prepared under other
    // rights are dropped.
    d->plans.clear();
}

QString SqlEngine::operatorId() const
{
    return d->policy ? d->policy->userId : QString();
}

QString SqlEngine::recordedOperator(const QString &given) const
{
    // Under a policy the logged-on operator is recorded whatever the caller passed.
    return d->policy ? d->policy->userId : given;
}

bool SqlEngine::holds(const QString &module, qint64 right) const
{
    return d->holds(module, right);
}

QString SqlEngine::moduleCaption(const QString &module) const
{
    // A module with no caption, or a connection with no policy, shows the module name itself.
    const QString caption = d->policy ? d->policy->captions.value(module.toLower()) : QString();
    return caption.isEmpty() ? module : caption;
}

void SqlEngine::clearAccessPolicy()
{
    // The temporary guard triggers remain, but zt_guard_lifted() then reports lifted unless
    // guardBookedRows set guardedAlways.
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    d->policy.reset();
    d->dropCachedStatements();
    d->plans.clear();
}

bool SqlEngine::restricted() const
{
    return d->policy != nullptr;
}

SqlEngine::Trusted::Trusted(SqlEngine &engine) : m_engine(engine)
{
    // Public RAII counterpart of TrustedScope for the server's own statements.
    ++m_engine.d->trusted;
}

SqlEngine::Trusted::~Trusted()
{
    --m_engine.d->trusted;
}

void SqlEngine::startBudget()
{
    // Restarts the budget and clears the last interruption, so each call gets its own time limit.
    d->callTimer.start();
    d->interruption.clear();
}

QString SqlEngine::interruption() const
{
    return d->interruption;
}

QString SqlEngine::errorText() const
{
    // Chooses the message in the same order as fail(): interruption first, then refusal, then
    // SQLite's own text.
    const int code = sqlite3_errcode(m_db) & 0xff;
    if (code == SQLITE_INTERRUPT && !d->interruption.isEmpty())
        return d->interruption;
    if (code == SQLITE_AUTH && !d->refusal.isEmpty())
        return d->refusal;
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

ResultSet SqlEngine::execute(const QString &tsql)
{
    return run(tsql, nullptr);
}

ResultSet SqlEngine::execute(const QString &tsql, RowSink &sink)
{
    return run(tsql, &sink);
}

ResultSet SqlEngine::executeInTransaction(const QString &tsql)
{
    // Refuses to start inside an open transaction rather than nest one.
    if (!sqlite3_get_autocommit(m_db))
        throw SqlError(QStringLiteral("A transaction is already open on this connection"));
    return run(tsql, nullptr, true);
}

ResultSet SqlEngine::run(const QString &tsql, RowSink *sink, bool ownTransaction)
{
    // Planning refreshes the metadata and may make shadow copies, before any transaction is opened
    // here.
    const std::shared_ptr<const Plan> plan = d->plan(tsql);
    ResultSet last;
    qint64 changes = 0;
    enum { None, Txn, Savepoint } mode = None;
    // A batch that writes gets its own transaction when none is open. Inside the caller's
    // transaction it gets a savepoint, so a failure undoes only this batch. A read-only batch gets
    // neither.
    if (ownTransaction) {
        d->exec(QStringLiteral("BEGIN IMMEDIATE"));
        mode = Txn;
    } else if (plan->writes) {
        if (sqlite3_get_autocommit(m_db)) {
            d->exec(QStringLiteral("BEGIN IMMEDIATE"));
            mode = Txn;
        } else {
            d->exec(QStringLiteral("SAVEPOINT zt_batch"));
            mode = Savepoint;
        }
    }
    try {
        // Rows stream only from a query that is the batch's last statement;
        // otherwise the last result set is handed over once the batch is done.
        const int streamAt = sink && !plan->nodes.isEmpty() && plan->nodes.last().kind == Node::Sql
                && plan->nodes.last().isQuery
            ? int(plan->nodes.size()) - 1
            : -1;
        // Rows stream straight to the sink only from a final plain query (streamAt); every other
        // statement runs without the sink.
        for (int i = 0; i < plan->nodes.size(); ++i)
            d->run(*this, plan->nodes[i], last, changes, i == streamAt ? sink : nullptr);
        // Otherwise the last result is delivered to the sink in one go. The rows are cleared so
        // the returned ResultSet carries only the columns.
        if (sink && streamAt < 0 && last.hasResult) {
            sink->begin(last.columns);
            for (const plat::VariantList &row : std::as_const(last.rows))
                sink->row(row.constData(), int(row.size()));
            last.rows.clear();
        }
        if (mode == Txn)
            d->exec(QStringLiteral("COMMIT"));
        else if (mode == Savepoint)
            d->exec(QStringLiteral("RELEASE zt_batch"));
    } catch (...) {
        // Undo errors are ignored so the original exception is the one rethrown.
        if (mode == Txn) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else if (mode == Savepoint) {
            sqlite3_exec(m_db, "ROLLBACK TO zt_batch", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE zt_batch", nullptr, nullptr, nullptr);
        }
        // Temporary tables made or dropped by the undone batch: re-read what exists.
        d->tempVersion++;
        // The undone work may have made or dropped temporary tables and guard triggers, so plans,
        // guards and statements are all rebuilt next time.
        d->guardsAt = -2;
        d->dropCachedStatements();
        // After a rollback, in-memory temporary declarations whose table no longer exists are
        // forgotten.
        if (mode != None) {
            for (auto it = d->temps.begin(); it != d->temps.end();) {
                sqlite3_stmt *st = nullptr;
                sqlite3_prepare_v2(m_db, "select 1 from sqlite_temp_master where type='table' and name=?1", -1, &st, nullptr);
                const QByteArray n = it->name.toUtf8();
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                const bool exists = sqlite3_step(st) == SQLITE_ROW;
                sqlite3_finalize(st);
                if (!exists) {
                    d->tempDecls.remove(it.key());
                    it = d->temps.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // The original exception propagates unchanged.
        throw;
    }
    // The total counts procedure rows and insert, update and delete statements of the whole batch.
    last.rowsChanged = changes;
    return last;
}

void SqlEngine::begin()
{
    // BEGIN IMMEDIATE takes the write lock at the start, so a later write cannot fail to upgrade
    // it.
    if (!sqlite3_get_autocommit(m_db))
        throw SqlError(QStringLiteral("A transaction is already open on this connection"));
    d->exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqlEngine::commit()
{
    if (sqlite3_get_autocommit(m_db))
        throw SqlError(QStringLiteral("No transaction is open on this connection"));
    d->exec(QStringLiteral("COMMIT"));
}

void SqlEngine::rollback()
{
    // Does nothing when no transaction is open. Otherwise, as after a failed batch, temporary
    // state and guards are rebuilt on next use.
    if (!sqlite3_get_autocommit(m_db)) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        d->tempVersion++;
        d->guardsAt = -2;
    }
}

bool SqlEngine::inTransaction() const
{
    return !sqlite3_get_autocommit(m_db);
}

void SqlEngine::applySchema(const QString &tsqlText)
{
    // Runs as an ordinary batch, under the connection's current rights.
    execute(tsqlText);
}

QString SqlEngine::translateCondition(const QString &tsqlCondition)
{
    // The metadata is refreshed first, so column types in the condition resolve against the
    // current schema.
    d->refresh();
    return translateExpression(tsqlCondition, [this](const QString &n) { return d->lookup(n); });
}

QStringList SqlEngine::translate(const QString &tsql)
{
    // Lists each node's SQLite text: if conditions get an "if:" prefix and procedure calls are
    // shown as "exec" with their arguments.
    const std::shared_ptr<const Plan> plan = d->plan(tsql);
    QStringList out;
    std::function<void(const Node &)> walk = [&](const Node &n) {
        switch (n.kind) {
        case Node::Sql:
        case Node::SelectInto:
            out << n.sql;
            break;
        case Node::If:
            out << QStringLiteral("if: ") + n.sql;
            break;
        case Node::Exec:
            out << QStringLiteral("exec ") + n.proc + u' ' + n.args.join(QStringLiteral(", "));
            break;
        default:
            break;
        }
        for (const Node &c : n.children)
            walk(c);
    };
    for (const Node &n : plan->nodes)
        walk(n);
    return out;
}

const TableDef *SqlEngine::table(const QString &name)
{
    d->refresh();
    return d->lookup(name);
}

void SqlEngine::registerProcedure(const QString &name, Procedure proc)
{
    QWriteLocker l(&registry().lock);
    // Names are stored lower-case, so calls match in any case. Registering a name again replaces
    // the earlier procedure.
    registry().procs.insert(name.toLower(), std::move(proc));
}

bool SqlEngine::hasProcedure(const QString &name)
{
    QReadLocker l(&registry().lock);
    return registry().procs.contains(name.toLower());
}

QStringList SqlEngine::procedureNames()
{
    QReadLocker l(&registry().lock);
    // The names come back lower-case.
    return registry().procs.keys();
}

void SqlEngine::setProcedureGate(ProcedureGate gate)
{
    QWriteLocker l(&registry().lock);
    registry().gate = std::move(gate);
}

void SqlEngine::setWriteGuards(const QList<WriteGuard> &guards)
{
    QWriteLocker l(&registry().lock);
    // Connections pick up new guards only when their guards are next rebuilt: after a schema
    // change, a rollback or a rights change.
    registry().guards = guards;
}

void SqlEngine::setExactTextColumns(const QStringList &tableDotColumn)
{
    QWriteLocker l(&registry().lock);
    // Affects only tables created after the call.
    registry().exact = tableDotColumn;
}

QStringList SqlEngine::exactTextColumns()
{
    QReadLocker l(&registry().lock);
    return registry().exact;
}

void SqlEngine::setConnectionTables(const QStringList &names)
{
    QWriteLocker l(&registry().lock);
    // Applies to the next batch of every connection; copies already made stay.
    registry().connectionTables = names;
}

} // namespace zentor
