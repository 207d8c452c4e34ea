// What the server's database holds, read straight from its file beside the server: a road that
// must store nothing is proven by the database itself, not by the window's data sets.
//
// Cheap while nothing is written: SQLite tells whether any other connection committed since the
// last look (PRAGMA data_version), and only then are the tables read and compared.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace sweep {

class StoreWatch
{
public:
    explicit StoreWatch(const QString &databaseFile);
    ~StoreWatch();
    StoreWatch(const StoreWatch &) = delete;
    StoreWatch &operator=(const StoreWatch &) = delete;

    // Remembers what every table holds now.
    void mark();
    // The tables whose rows differ from what mark() remembered; the operation log, which
    // opening a window writes by design, is left out.
    QStringList changedSinceMark();
    // The first column of the first row of a read, as text (empty when there is none).
    QString value(const QString &sql);
    // The first row of a read, by column name (lower case), as text.
    QHash<QString, QString> row(const QString &sql);

private:
    qint64 dataVersion();
    QHash<QString, quint64> digest();

    sqlite3 *m_db = nullptr;
    qint64 m_markVersion = -1;
    QHash<QString, quint64> m_marked;
    bool m_markedFresh = false; // m_marked read at m_markVersion
};

} // namespace sweep
