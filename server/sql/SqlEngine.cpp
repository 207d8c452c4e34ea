// SqlEngine: batch executor over one SQLite connection (see SqlEngine.h).
#include "SqlEngine.h"

#include <sqlite3.h>

namespace zentor {

struct SqlEngine::Impl
{
};

int TableDef::columnIndex(const QString &name) const
{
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

SqlEngine::SqlEngine(sqlite3 *db) : m_db(db), d(std::make_unique<Impl>()) {}
SqlEngine::~SqlEngine() = default;

ResultSet SqlEngine::execute(const QString &) { throw SqlError(QStringLiteral("not ready")); }
void SqlEngine::begin() {}
void SqlEngine::commit() {}
void SqlEngine::rollback() {}
bool SqlEngine::inTransaction() const { return !sqlite3_get_autocommit(m_db); }
void SqlEngine::applySchema(const QString &) {}
QString SqlEngine::translateCondition(const QString &t) { return t; }
QStringList SqlEngine::translate(const QString &t) { return {t}; }
const TableDef *SqlEngine::table(const QString &) { return nullptr; }
void SqlEngine::registerProcedure(const QString &, Procedure) {}
bool SqlEngine::hasProcedure(const QString &) { return false; }
void SqlEngine::setExactTextColumns(const QStringList &) {}
QStringList SqlEngine::exactTextColumns() { return {}; }
QString canonicalDateTime(const QString &) { return {}; }

} // namespace zentor
