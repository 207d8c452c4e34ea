// SchemaUpgrade: brings an account set written by an earlier server up to the schema this
// server builds, when the server first opens it. What is missing is added (tables with their
// rules and indexes, columns of existing tables, indexes and rules); nothing is ever dropped or
// changed, so a user's rows and the wage-item columns a pay setup added stay as they are.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace zentor {

class Database;

class SchemaUpgrade
{
public:
    // On opening a set: a set not yet brought up to this server's schema is upgraded (in one
    // transaction) and marked current, said in the server's log (ServerLog) with the set, the
    // version it had, this server's, the time it took and what was added, or why it failed. Raises SqlError when the upgrade fails (the set is
    // left as it was, and the next opening tries again).
    static void ensureCurrent(Database &db);
    // Whether the set open on db is marked with this server's schema (one read; any
    // connection to the file will do).
    static bool isCurrent(sqlite3 *db);

    // Adds what the set lacks and marks it current; returns what was added ("table X",
    // "column X.Y", ...).
    static QStringList bringUpToDate(Database &db);
    // Marks a set this server has just built as current.
    static void markCurrent(Database &db);

    // One text the schema is built from: its resource name and what it holds.
    struct SchemaText
    {
        QString name, text;
    };
    // Every text the schema this server builds comes from: the schema files, then the rules
    // (triggers) applied after them.
    static QList<SchemaText> schemaTexts();
    // The version a set built from `texts` is marked with: a fingerprint of each text with
    // its name, and of the build revision. Positive and never 0, the version of a file no
    // server has looked at yet.
    static int versionOf(const QList<SchemaText> &texts);
};

} // namespace zentor
