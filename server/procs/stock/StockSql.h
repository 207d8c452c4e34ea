// Small helpers the stock procedures share: prepared SQLite statements on the engine's
// connection, a savepoint that undoes a failed procedure, argument reading, month texts and
// the check of a condition text a client passes in.
#pragma once

#include "sql/SqlEngine.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace zentor::stock {

// One prepared statement; parameters are 1-based. Raises SqlError with the database's text.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int i, const QString &text);
    // Text already in UTF-8, bound without a copy: the bytes must stay as they are until the
    // statement is reset (run() resets it).
    Statement &bindUtf8(int i, const QByteArray &utf8);
    Statement &bind(int i, qint64 value);
    Statement &bind(int i, int value) { return bind(i, qint64(value)); }
    Statement &bind(int i, double value);
    Statement &bindNull(int i);

    bool step();     // true while a row is there
    void run();      // steps to the end and resets
    void reset();    // ready for new bindings

    bool isNull(int col) const;
    QString text(int col) const;
    QByteArray utf8(int col) const; // the text as stored, UTF-8
    qint64 integer(int col) const;
    double real(int col) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

void execRaw(sqlite3 *db, const char *sql);

// A savepoint around one procedure: what the procedure wrote is undone unless release() is
// reached, so a refusal changes nothing whatever the caller does with its transaction.
class ProcedureScope
{
public:
    explicit ProcedureScope(sqlite3 *db);
    ~ProcedureScope();
    void release();

private:
    sqlite3 *m_db;
    bool m_open = true;
};

// A scope in which the statements prepared on the connection carry none of the tables'
// triggers: for a procedure that writes only rows it computed itself, in the form the tables'
// rules store (canonical dates, decimals at their column's scale and range), with the write
// guards lifted as for every procedure. Without its triggers a single-row write also needs no
// statement journal (a copy of every page it changes), which is most of what a stock audit's
// rows cost. Turning the triggers off and on again expires the connection's prepared
// statements; they prepare again on their next use.
class TriggersOff
{
public:
    explicit TriggersOff(sqlite3 *db);
    ~TriggersOff();
    TriggersOff(const TriggersOff &) = delete;
    TriggersOff &operator=(const TriggersOff &) = delete;

private:
    sqlite3 *m_db;
    int m_was = 1;
};

// Arguments of `exec name a, b, ...`.
QString textArg(const plat::VariantList &args, int i);
int intArg(const plat::VariantList &args, int i, int fallback = 0);

// "YYYYMM" texts: validity, the month of a canonical date, the month after, the first
// instant of a month as canonical date text.
bool isMonthText(const QString &ym);
QString monthOf(const QString &canonicalDate);
QString nextMonth(const QString &ym);
QString monthStart(const QString &ym);

// A date argument in canonical form, or SqlError with a text naming the argument.
QString dateArg(const plat::VariantList &args, int i, const QString &what);
// The canonical date a day after a canonical date.
QString dayAfter(const QString &canonicalDate);

// A condition text passed to a procedure must be one search condition: no statement after it,
// no parenthesis closing what the procedure opened. Empty when the text is blank.
// Raises SqlError ("查询条件不正确...") otherwise; returns the text unchanged.
QString checkedCondition(const QString &condition);

// The direction of a journal row g joined as k to its kind: +1 into stock, -1 out of it. A kind
// missing from Inoutkinds counts by its number (below 20 in, from 20 on out).
#define STOCK_KIND_JOIN " left join Inoutkinds k on k.Inoutid=g.InoutId "
#define STOCK_DIRECTION "coalesce(k.iDir, case when g.InoutId<20 then 1 else -1 end)"

// The company's cost method (sysSetting.PriceMode): 0 oldest first, 1 newest first, 2 oldest
// first with the first priced layer as the proposed price. Other values count as 0.
int costMethod(sqlite3 *db);
// The last closed stock month (sysSetting.YearMth), empty when none.
QString closedMonth(sqlite3 *db);

} // namespace zentor::stock
