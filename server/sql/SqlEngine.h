// SqlEngine: runs the T-SQL the client sends on one SQLite connection.
//
// One engine per connection (temporary #tables live per connection). A batch
// is translated (tokenizer -> statement splitter -> rewriter -> generator, see
// SqlTranslator.h) and executed statement by statement; `if` guards, `exec`
// of registered procedures and the catalogue/DDL statements are handled by the
// executor itself. Every batch is all-or-nothing: a failing statement leaves
// the database as it was before the batch (inside an explicit transaction the
// batch is undone to a savepoint and the transaction stays open for the
// caller to roll back).
//
// Meaning kept from the original database:
//  - text columns compare ignoring ASCII letter case and trailing blanks
//    (collation TCI), except the password columns (binary);
//  - date-time columns store one canonical text form "yyyy-MM-dd HH:mm:ss.zzz"
//    and compare as instants whatever literal form they are compared with
//    (collation TDT);
//  - numeric(p,s)/money columns have REAL affinity (no integer division) and
//    are rounded to their scale, half away from zero, on every write;
//  - bit columns come back as booleans;
//  - every result column carries a field type, also for computed columns and
//    for empty results.
#pragma once

#include "platform/core/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace zentor {

// Field types in the terms of the client's data packet (same values as the
// packet's field types, so a cast maps them).
enum class ColumnType : std::uint8_t {
    Text = 1,     // size = declared width (0: unbounded)
    Integer = 2,  // size = byte width 1, 2, 4 or 8
    Float = 3,
    Decimal = 4,  // precision, scale
    Boolean = 5,
    DateTime = 8,
    Binary = 9,
    Memo = 10,    // text / ntext
};

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool required = false;      // declared not null
    bool key = false;           // part of the primary key
    bool autoIncrement = false; // identity column
    bool readOnly = false;      // computed column ("c as (expr)"): never written
    QString table;              // base table when the column comes straight from one
    QString tsqlType;           // declared type as written, e.g. "numeric(12,2)"
};

// A table as declared (columns in order, key columns flagged).
struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    int columnIndex(const QString &name) const; // ignoring case; -1 when absent
    QStringList keyColumns() const;
};

struct ResultSet
{
    bool hasResult = false;     // false when no statement of the batch returned rows
    QList<ColumnDef> columns;
    QList<plat::VariantList> rows;
    qint64 rowsChanged = 0;     // rows inserted, updated and deleted by the whole batch
};

// A database error or a statement we cannot run; message() is the text the
// client shows (the database's own text where there is one).
class SqlError : public std::runtime_error
{
public:
    explicit SqlError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A write the table's own checks refuse (a value its column cannot hold, caught by the check
// triggers or as the value is bound): the client's input, not a failure of the call, so a
// save answers it as a refusal with its reason.
class ValueRefused : public SqlError
{
public:
    using SqlError::SqlError;
};

class SqlEngine;

// What the operator logged on to a connection may do beyond reading and writing the
// business tables. The client sends the statements of its windows; on the server a
// statement no window sends is refused: schema changes but for temporary tables and the
// wage-item columns, pragmas, attached files, views and triggers, writes to the rights and
// menu tables and to other operators, reading any password.
struct AccessPolicy
{
    QString userId;            // the operator (its own password it may change)
    bool mayClearLog = false;  // holds the log viewer's clearing right
    bool mayAlterWage = false; // holds the wage-item window's right
    QHash<QString, qint64> rights;    // module name (lower case) -> its Popedom bits
    QHash<QString, QString> captions; // module name (lower case) -> its menu caption
};

// A table whose rows may be written only by the stored procedures (and the server itself)
// while a condition holds: the ledgers whose effect is booked elsewhere (a confirmed
// pumping bill, an audited stock document, a closed pay month) and the tables that need a
// window's right to write. Any other write to such a row (insert, an update that changes a
// value, delete) is refused with the guard's text and changes nothing.
struct WriteGuard
{
    QString table;
    QString lockedWhen; // SQL condition over the row, written with %1 for it (NEW or OLD);
                        // zt_may('Module', bits) tells whether the operator holds a right
    QString refusal;    // SQL text expression over the row (%1): the message
    // Columns a write may still set on a locked row: to the value of their rule (SQL over
    // the row, %1; totals rebuilt from the lines), or to anything when the rule is empty
    // (a renamed goods id reaching every row that names it).
    QHash<QString, QString> derived;
    // A delete of a locked row that still goes through when this SQL condition over the row
    // (%1) holds (the re-opening of the latest closed stock month by the window that may);
    // empty: none.
    QString deletableWhen;
};

// A stored procedure: literal arguments as given in `exec name a, b, ...`
// (texts, integers, doubles, null). It runs inside the caller's batch
// transaction and may call engine.execute() with T-SQL of its own; what it
// returns (hasResult) becomes the batch's result set when it is the last one.
using Procedure = std::function<ResultSet(SqlEngine &engine, const plat::VariantList &args)>;

// Asked before a client's `exec` of a procedure on a connection under an operator's rights;
// raises SqlError (the refusal) when the operator may not run it with these arguments.
using ProcedureGate = std::function<void(SqlEngine &engine, const QString &procedure, const plat::VariantList &args)>;

// Receives the rows of a batch's last result set as they are read, so that a
// large result goes into a packet without being held as rows first.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Once, before the first row (also for an empty result).
    virtual void begin(const QList<ColumnDef> &columns) = 0;
    // One row; values[0 .. count) are valid during the call only.
    virtual void row(const plat::Variant *values, int count) = 0;
    // The same row straight from the statement, when the sink can take it so (computed
    // tells the columns that are not a table's); false: row() is called instead.
    virtual bool rawRow(sqlite3_stmt *, const bool * /*computed*/) { return false; }
};

class SqlEngine
{
public:
    // The engine does not own the connection. It registers its functions and
    // collations on it and makes sure the metadata table and the catalogue
    // views exist.
    explicit SqlEngine(sqlite3 *db);
    ~SqlEngine();
    SqlEngine(const SqlEngine &) = delete;
    SqlEngine &operator=(const SqlEngine &) = delete;

    sqlite3 *db() const { return m_db; }

    // Runs a whole T-SQL batch; returns the last result set and the rows
    // changed by the batch. Raises SqlError; the batch is then undone.
    ResultSet execute(const QString &tsql);
    // The same, but the last result set's rows go to sink (the returned rows
    // stay empty; hasResult, columns and rowsChanged as above). On an error
    // the sink may have seen part of the rows: discard them.
    ResultSet execute(const QString &tsql, RowSink &sink);

    // Runs a batch as one transaction of its own, reads included (RunSQLInTran, ExecMySQL
    // with InTran): committed when it succeeds, rolled back whole when it fails. Raises
    // SqlError when a transaction is open already. Unlike begin(), execute(), commit() it
    // holds no savepoint over the batch: a savepoint keeps every page the batch changes in
    // the statement undo record, and each later statement's end then walks that record.
    ResultSet executeInTransaction(const QString &tsql);

    // Explicit transaction around several batches (UpdateDataEx, ApplyDeltas). A batch that
    // fails inside it is undone alone (a savepoint) and the caller decides on the rest.
    // rollback() is safe to call when none is open.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Creates tables (and runs whatever else the text holds) from T-SQL DDL;
    // `GO` lines are accepted. Same as execute() but returns nothing.
    void applySchema(const QString &tsqlText);

    // The SQLite text for a T-SQL search condition or expression (what a
    // procedure can splice after its own `where`); raises SqlError.
    QString translateCondition(const QString &tsqlCondition);
    // The SQLite statements of a batch, for diagnostics and tests.
    QStringList translate(const QString &tsql);

    // Declared tables (from the metadata table); nullptr when unknown.
    // Temporary #tables of this connection are included.
    const TableDef *table(const QString &name);

    // Limits of what runs on this connection: a call's time budget (<= 0: none) and a
    // check asked every little while as statements run (true: stop now, e.g. the peer
    // went or the server stops). A stopped statement fails like any other, and
    // interruption() tells why.
    void setLimits(int timeBudgetMs, std::function<bool()> cancelled);
    void startBudget();            // a call begins: its time budget starts now
    QString interruption() const;  // why the last statement was stopped, or empty
    // The text of the connection's last error: why a statement was stopped or refused,
    // else the database's own message.
    QString errorText() const;

    // Puts the connection under an operator's rights (see AccessPolicy); before the first
    // call, or after clearAccessPolicy(), nothing is restricted (schema building, tools).
    void setAccessPolicy(const AccessPolicy &policy);
    void clearAccessPolicy();
    bool restricted() const;
    // Holds the write guards (see WriteGuard) on this connection whether an operator logs on
    // or not: the administrator's tool changes booked rows only through their procedures, as
    // the clients do. Rights stay unrestricted without an operator.
    void guardBookedRows();
    // The operator the connection is logged on as; empty before logon and for the tools.
    QString operatorId() const;
    // The operator a procedure records (creator, auditor, confirmer): the connection's own,
    // or `given` on a connection without an operator (tools, seeding).
    QString recordedOperator(const QString &given) const;
    // Whether the operator holds every bit of `right` and the browse bit on a module (always
    // true without an operator); and the module's menu caption for a refusal text.
    bool holds(const QString &module, qint64 right) const;
    QString moduleCaption(const QString &module) const;

    // The server's own statements (the logon check, the rights look-up) while it lasts.
    class Trusted
    {
    public:
        explicit Trusted(SqlEngine &engine);
        ~Trusted();
        Trusted(const Trusted &) = delete;
        Trusted &operator=(const Trusted &) = delete;

    private:
        SqlEngine &m_engine;
    };

    // Process-wide procedure registry (names ignore case).
    static void registerProcedure(const QString &name, Procedure proc);
    static bool hasProcedure(const QString &name);
    static QStringList procedureNames(); // lower case
    // Process-wide: the rights check of procedures and the guarded tables (see above).
    static void setProcedureGate(ProcedureGate gate);
    static void setWriteGuards(const QList<WriteGuard> &guards);

    // Text columns compared exactly (not ignoring case), as "table.column"
    // ignoring case; default {"Operator.Passwd"}. Takes effect for tables
    // created afterwards.
    static void setExactTextColumns(const QStringList &tableDotColumn);
    static QStringList exactTextColumns();

    // Shared tables whose rows each connection keeps to itself (work tables a
    // procedure fills for the requesting connection); default {"GoodsInoutSum"}.
    // A batch naming one gets an empty private copy of it on its connection first.
    static void setConnectionTables(const QStringList &names);

    // Used by the translator and executor.
    struct Impl;

private:
    ResultSet run(const QString &tsql, RowSink *sink, bool ownTransaction = false);
    sqlite3 *m_db;
    std::unique_ptr<Impl> d;
};

// Canonical date-time text "yyyy-MM-dd HH:mm:ss.zzz" of a literal in any of
// the forms the client sends ("2024-3-5", "2024/3/01 8:05", "20240305", ISO
// with 'T'); an empty string when the text is no date.
QString canonicalDateTime(const QString &text);

} // namespace zentor
