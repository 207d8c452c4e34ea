// SqlTranslator: T-SQL batch -> plan of SQLite statements.
//
// Stages (each usable and tested on its own), one file each:
//   tokenize()        SqlTokenizer  tokens
//   splitStatements() SqlParser     token ranges of the statements of a batch;
//                                   T-SQL needs no ';' between them
//                                   ("... '%s'insert ..." is two)
//   Rewriter          SqlRewriter   per statement: top N, isnull, convert,
//                                   datepart, `+` on text, [names], #temp, the
//                                   function rules (SqlFunctionRules), and the
//                                   static type of every column of the
//                                   statement's select list
//   buildPlan()       SqlPlanner    nodes: plain SQL, `if` guards, `exec`, DDL,
//                                   update/delete with joins, select into
//   types             SqlTypes      declared T-SQL types and type guesses
#pragma once

#include "SqlEngine.h"
#include "SqlTokenizer.h"

#include <QList>
#include <QString>

#include <functional>

namespace zentor::sql {

// A static guess of an expression's type.
enum class ExprType : std::uint8_t { Unknown, Null, Text, Integer, Float, Decimal, Boolean, DateTime, Binary };

struct TypeGuess
{
    ExprType type = ExprType::Unknown;
    int size = 0;        // text width, integer byte width
    int precision = 0;
    int scale = -1;      // decimals; -1 unknown
    static TypeGuess of(ExprType t) { TypeGuess g; g.type = t; return g; }
};

// A T-SQL type as declared, with what it means here.
struct TypeSpec
{
    ColumnType type = ColumnType::Text;
    int size = 0, precision = 0, scale = 0;
    QString tsql;        // normalised declared text, e.g. "numeric(12,2)"
    QString sqliteDecl;  // declared type given to SQLite (sets the affinity)
    bool isDate = false, isDecimal = false, isBit = false, isText = false;
};
// Raises SqlError for a type we do not know.
TypeSpec parseType(const QString &tsqlType);
TypeGuess guessOf(const ColumnDef &c);

struct ColumnDecl
{
    QString name;
    TypeSpec type;
    bool identity = false;
    bool notNull = false;
    bool primaryKey = false;
    QString defaultSql;   // SQLite expression text, empty when none
    QString defaultTsql;  // as written
    QString collate;      // explicit collation, empty when none
    QString computedTsql; // "c as (expr)": the expression as written
    QString computedSql;  // ... and in SQLite form
};

struct TableDecl
{
    QString name;
    bool temp = false;
    QList<ColumnDecl> columns;
    QStringList primaryKey;       // table-level key
    QStringList uniques;          // "unique (a,b)" texts in SQLite form
};

struct SelectItem
{
    bool star = false;     // * or t.*
    TypeGuess type;
    QString name;          // its alias, or the name of a plain column; empty otherwise
};

struct Node
{
    enum Kind : std::uint8_t {
        Sql,          // sql: one SQLite statement
        If,           // sql: "select (condition)"; children[0] then, children[1] else (optional)
        Block,        // begin ... end: children in order
        Exec,         // proc name; args as SQLite expressions
        CreateTable,  // table
        AlterAdd,     // target, column
        AlterColumn,  // target, column
        AlterDrop,    // target, names
        DropTable,    // target (sql holds the statement)
        SelectInto,   // target; sql: the select
        Noop,
    };
    Kind kind = Noop;
    QString sql;
    bool isQuery = false;           // a select that returns rows
    QList<SelectItem> items;        // select list types (Sql queries, SelectInto)
    QString target;
    QString proc;
    QStringList args;               // SQLite expression texts
    TableDecl table;
    ColumnDecl column;              // AlterAdd/AlterColumn; SelectInto: the identity column
    int identityAt = -1;            // SelectInto: where the identity column goes, -1 none
    QStringList names;
    QList<Node> children;
};

struct Plan
{
    QList<Node> nodes;
    bool writes = false;            // anything but plain selects
};

// Resolves table names for typing; may return nullptr.
using TableLookup = std::function<const TableDef *(const QString &name)>;

// Statement token ranges [first, second).
QList<QPair<int, int>> splitStatements(const Tokens &t);

// Raises SqlError on text it cannot translate.
Plan buildPlan(const QString &tsql, const TableLookup &lookup);

// A search condition or expression alone.
QString translateExpression(const QString &tsql, const TableLookup &lookup);

} // namespace zentor::sql
