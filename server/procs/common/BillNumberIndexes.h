// BillNumberIndexes: the code-length indexes the bill numbers read (CodeLengthIndexSql), one
// for each table and column that a numbering kind's setting (BillSetting) names. Making one
// reads the whole table and holds the set's write lock meanwhile (a second or two at 200,000
// codes), so they are made when the server opens an account set - at its start, or when a
// connection first opens a set the process has not prepared - where a wait is expected and
// the log says it, never inside the number a clerk takes. The process remembers which exist,
// so taking a number asks nothing of the schema.
//
// A kind whose setting is written later gets its index after the call that wrote it (the
// server watches the settings table on its connections), and a number of a kind the process
// has not met yet (a setting written by another program) looks once and, if need be, makes it.
#pragma once

#include <QList>
#include <QString>

struct sqlite3;

namespace zentor {

class SqlEngine;

class BillNumberIndexes
{
public:
    // An index made, and how long it took.
    struct Made
    {
        QString table, field;
        qint64 ms = 0;
        QString error; // why it could not be made (numbers of the kind are then read without it)
    };

    // Makes the indexes the set open on `engine` lacks for the kinds of its BillSetting (kinds
    // whose table or column does not exist are passed over) and remembers, for the set's file,
    // the ones that are there. Returns the ones it made or tried to. Raises SqlError when the
    // schema cannot be read.
    static QList<Made> prepare(SqlEngine &engine);
    // Whether the set open on db has the index of every kind whose table and column exist
    // (it reads the schema and the settings, and makes nothing; any connection to the file
    // will do).
    static bool complete(sqlite3 *db);
    // The same for a set being built, without remembering it (its file is renamed once built).
    static void makeFor(SqlEngine &engine);
    // Whether the set's file was prepared in this process.
    static bool prepared(const QString &path);
    // The index of a kind's table and column, for a number of the kind: remembered, else looked
    // up once and, when missing, made (then `made` tells how long it took). False when the
    // table or column does not exist.
    static bool ensure(SqlEngine &engine, const QString &table, const QString &field, Made *made = nullptr);
    // Forgets what the process knows of a set's file (the set was dropped).
    static void forget(const QString &path);
};

} // namespace zentor
