// Schema: the T-SQL schema of an account set and its seed rows, embedded in the program so
// that an installed server needs no source tree, and the building of new account-set files.
#pragma once

#include "Cipher.h"

#include <QString>
#include <QStringList>

namespace zentor {

class Database;

// The demo operator: every right on every module. Its password is kept here only in the
// enciphered form computed at build time of the account set; the clear text is documented
// for the user as the demo logon.
struct DemoLogon
{
    static QString userId() { return QStringLiteral("admin"); }
    static QString password() { return QStringLiteral("admin"); }
    static QString userName() { return QStringLiteral("系统管理员"); }
};

// Every right bit of the system (run, new, edit, delete, query, print, report design,
// export, field layout, audit, unaudit part, privileged).
constexpr int AllRights = 8191;

class Schema
{
public:
    // Resource names of the schema files in the order they are applied.
    static QStringList schemaFiles();
    // Resource names of the rules the T-SQL cannot state (SQLite triggers), applied after them.
    static QStringList ruleFiles();
    static QString text(const QString &resourceName); // raises std::runtime_error

    // Creates every table with its indexes and rules, no rows.
    static void buildStructure(Database &db);

    // Creates every table, then the system rows (module list, settings, kinds, ...) and the
    // administrator with its rights; with demo also the demo data set.
    static void build(Database &db, const plat::CipherSettings &cipher, bool demo);

    // Writes a fresh account-set file at path (replacing nothing: fails when it exists).
    static void buildFile(const QString &path, const plat::CipherSettings &cipher, bool demo);
};

} // namespace zentor
