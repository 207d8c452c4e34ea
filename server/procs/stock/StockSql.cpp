/*
 * Wraps the SQLite C interface for the stock procedures, which run on the engine's connection.
 * Statement owns one prepared statement: bind parameters, step through rows, read columns, then
 * reset it before binding again. Any SQLite failure becomes a SqlError carrying the connection's
 * message. ProcedureScope and TriggersOff are scope guards that a procedure opens first and lets
 * close on exit, around its own writes. The free functions read `exec` arguments, handle "YYYYMM"
 * month texts and canonical dates, check a client's condition text, and read the two company
 * settings.
 */
#include "StockSql.h"

#include "sql/SqlTokenizer.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

namespace zentor::stock {

namespace {

// Marked noreturn, so Statement::step can end on this call with no return after it.
[[noreturn]] void failDb(sqlite3 *db)
{
    throw SqlError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

Statement::Statement(sqlite3 *db, const char *sql) : m_db(db)
{
    // A length of -1 reads up to the terminating NUL. The tail pointer is dropped, so only the
    // first statement in the text is prepared. On failure the constructor throws and no object
    // exists to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
        failDb(db);
}

Statement::~Statement()
{
    sqlite3_finalize(m_st);
}

Statement &Statement::bind(int i, const QString &text)
{
    const QByteArray u = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes. That copy is required because `u` is destroyed
    // when this function returns.
    sqlite3_bind_text(m_st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement &Statement::bindUtf8(int i, const QByteArray &utf8)
{
    // SQLITE_STATIC binds without a copy, which is why the caller must keep `utf8` unchanged until
    // reset.
    sqlite3_bind_text(m_st, i, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    return *this;
}

Statement &Statement::bind(int i, qint64 value)
{
    sqlite3_bind_int64(m_st, i, value);
    return *this;
}

Statement &Statement::bind(int i, double value)
{
    sqlite3_bind_double(m_st, i, value);
    return *this;
}

Statement &Statement::bindNull(int i)
{
    sqlite3_bind_null(m_st, i);
    return *this;
}

bool Statement::step()
{
    // Every code other than ROW or DONE (busy, constraint, trigger abort) throws.
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is reset before throwing so it can be bound and stepped again.
    sqlite3_reset(m_st);
    failDb(m_db);
}

void Statement::run()
{
    while (step()) {
    }
    // The reset also clears the bindings, which ends what bindUtf8 required of the caller's bytes.
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_st);
    // Clearing sets every parameter to NULL, so a value left unbound on the next run is NULL
    // rather than the previous run's value.
    sqlite3_clear_bindings(m_st);
}

bool Statement::isNull(int col) const
{
    return sqlite3_column_type(m_st, col) == SQLITE_NULL;
}

QString Statement::text(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, col));
    // A NULL column gives a null pointer and so a null QString. The byte count is read after the
    // text pointer, as SQLite requires, so embedded NULs are kept.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_st, col)) : QString();
}

QByteArray Statement::utf8(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, col));
    return p ? QByteArray(p, sqlite3_column_bytes(m_st, col)) : QByteArray();
}

qint64 Statement::integer(int col) const
{
    // A NULL column reads as 0; use isNull to tell the two apart.
    return sqlite3_column_int64(m_st, col);
}

double Statement::real(int col) const
{
    return sqlite3_column_double(m_st, col);
}

void execRaw(sqlite3 *db, const char *sql)
{
    // Unlike Statement, sqlite3_exec runs every statement in the text, one after another.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        failDb(db);
}

ProcedureScope::ProcedureScope(sqlite3 *db) : m_db(db)
{
    // With no transaction open, SQLite makes this savepoint start one, and release() then commits
    // it.
    execRaw(db, "SAVEPOINT zt_stock_proc");
}

ProcedureScope::~ProcedureScope()
{
    if (m_open) {
        // ROLLBACK TO undoes the writes but leaves the savepoint on the stack, so RELEASE must
        // follow to pop it. Results are ignored because this may run while an exception unwinds.
        sqlite3_exec(m_db, "ROLLBACK TO zt_stock_proc", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE zt_stock_proc", nullptr, nullptr, nullptr);
    }
}

void ProcedureScope::release()
{
    // If RELEASE fails, execRaw throws before m_open is cleared, so the destructor still rolls
    // back.
    execRaw(m_db, "RELEASE zt_stock_proc");
    m_open = false;
}

TriggersOff::TriggersOff(sqlite3 *db) : m_db(db)
{
    // The value -1 only queries the current setting into m_was without changing it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &m_was);
    if (m_was)
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
}

TriggersOff::~TriggersOff()
{
    // Triggers are re-enabled only if they were on at entry, so an inner scope inside an outer one
    // leaves them off.
    if (m_was)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
}

QString textArg(const plat::VariantList &args, int i)
{
    // An index past the end, or an empty or null value, gives a null QString.
    return i < args.size() && !args[i].isEmptyOrNull() ? args[i].toString() : QString();
}

int intArg(const plat::VariantList &args, int i, int fallback)
{
    if (i >= args.size() || args[i].isEmptyOrNull())
        return fallback;
    bool ok = false;
    const int v = args[i].toString().trimmed().toInt(&ok);
    return ok ? v : int(args[i].toDouble());
}

bool isMonthText(const QString &ym)
{
    // Example: "202413" passes the length and digit checks but is refused on month 13. "2024-1" is
    // refused on its dash.
    if (ym.size() != 6)
        return false;
    for (const QChar c : ym)
        if (!c.isDigit())
            return false;
    const int m = ym.mid(4, 2).toInt();
    return m >= 1 && m <= 12;
}

QString monthOf(const QString &canonicalDate)
{
    // Expects the canonical "yyyy-MM-dd ..." form. Example: "2024-03-15 10:00:00.000" becomes
    // "202403".
    return canonicalDate.left(4) + canonicalDate.mid(5, 2);
}

QString nextMonth(const QString &ym)
{
    int y = ym.left(4).toInt();
    // Example: "202412" becomes year 2025, month 1, formatted as "202501".
    int m = ym.mid(4, 2).toInt() + 1;
    if (m > 12) {
        m = 1;
        ++y;
    }
    return QStringLiteral("%1%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

QString monthStart(const QString &ym)
{
    // Example: "202403" becomes "2024-03-01 00:00:00.000".
    return ym.left(4) + u'-' + ym.mid(4, 2) + QStringLiteral("-01 00:00:00.000");
}

QString dateArg(const plat::VariantList &args, int i, const QString &what)
{
    const QString raw = textArg(args, i).trimmed();
    // canonicalDateTime returns an empty string for blank or unparseable text, which is the only
    // case refused here.
    const QString canon = canonicalDateTime(raw);
    if (canon.isEmpty())
        throw SqlError(QStringLiteral("%1[%2]不是有效的日期!").arg(what, raw));
    return canon;
}

QString dayAfter(const QString &canonicalDate)
{
    // The time part is dropped, so the result is the exclusive end of the given day. Example:
    // "2024-02-28 17:00:00.000" gives "2024-02-29 00:00:00.000".
    const QDate d = QDate::fromString(canonicalDate.left(10), QStringLiteral("yyyy-MM-dd")).addDays(1);
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
}

QString checkedCondition(const QString &condition)
{
    if (condition.trimmed().isEmpty())
        return QString();
    // The lambda always throws. Its QString return type only lets `return refuse()` compile in
    // this function.
    const auto refuse = [&]() -> QString {
        throw SqlError(QStringLiteral("查询条件不正确,只能是一个条件表达式: %1").arg(condition));
    };
    sql::Tokens t;
    try {
        // Text the tokenizer rejects gets the same refusal as a malformed condition.
        t = sql::tokenize(condition);
    } catch (const SqlError &) {
        return refuse();
    }
    // These words are refused only at depth 0, so a subquery such as `Goodsid in (select ...)`
    // stays allowed inside parentheses.
    static const char *const statementWords[] = {"select", "insert", "update", "delete", "drop", "create", "alter",
                                                 "exec", "execute", "truncate", "union", "go", "begin", "declare",
                                                 "set", "if", "while", "return", "into", "order", "group",
                                                 "having", "from", "where"};
    int depth = 0;
    for (const sql::Token &tok : t) {
        if (tok.isOp(";"))
            return refuse();
        if (tok.isOp("(")) {
            ++depth;
        } else if (tok.isOp(")")) {
            // A ")" with no matching "(" would close a parenthesis the procedure wrapped around
            // the condition.
            if (--depth < 0)
                return refuse();
        } else if (depth == 0 && tok.kind == sql::Tok::Name) {
            for (const char *w : statementWords)
                if (tok.isWord(w))
                    return refuse();
        }
    }
    // A "(" left open would swallow the rest of the procedure's statement.
    if (depth != 0)
        return refuse();
    return condition;
}

int costMethod(sqlite3 *db)
{
    Statement st(db, "select PriceMode from sysSetting limit 1");
    // No settings row, or a NULL PriceMode, counts as 0. So does any value other than 1 or 2, e.g.
    // 3 gives 0.
    const int mode = st.step() && !st.isNull(0) ? int(st.integer(0)) : 0;
    return mode == 1 || mode == 2 ? mode : 0;
}

QString closedMonth(sqlite3 *db)
{
    Statement st(db, "select YearMth from sysSetting limit 1");
    // With no settings row, the result is an empty string.
    return st.step() ? st.text(0).trimmed() : QString();
}

} // namespace zentor::stock
