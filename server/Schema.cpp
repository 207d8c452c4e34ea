#include "Schema.h"

#include "Database.h"
#include "SchemaUpgrade.h"
#include "procs/common/BillNumberIndexes.h"
#include "WalCheckpointer.h"
#include "procs/Procedures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// The resources live in this library; make sure they are registered before the first use
// even when the linker would drop the initialiser of a static build.
static void initSchemaResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(zentor_schema);
        return true;
    }();
    (void)done;
}

namespace zentor {

QStringList Schema::schemaFiles()
{
    initSchemaResources();
    QStringList files = QDir(QStringLiteral(":/zentor/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString &f : files)
        f.prepend(QStringLiteral(":/zentor/schema/"));
    return files;
}

QStringList Schema::ruleFiles()
{
    initSchemaResources();
    const QString dir = QStringLiteral(":/zentor/schema/sqlite/");
    QStringList files = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString &f : files)
        f.prepend(dir);
    return files;
}

// Seed files of one kind ("system", "demo"): the kind's own file first, then each area's
// "<kind>_<area>.sql" in name order, so every business area keeps its rows in a file of its own.
static QStringList seedFiles(const QString &kind)
{
    initSchemaResources();
    QStringList files{QStringLiteral(":/zentor/seed/") + kind + QStringLiteral(".sql")};
    const QStringList areas = QDir(QStringLiteral(":/zentor/seed"))
                                  .entryList({kind + QStringLiteral("_*.sql")}, QDir::Files, QDir::Name);
    for (const QString &f : areas)
        files << QStringLiteral(":/zentor/seed/") + f;
    return files;
}

QString Schema::text(const QString &resourceName)
{
    initSchemaResources();
    QFile f(resourceName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("embedded schema file missing: " + resourceName.toStdString());
    return QString::fromUtf8(f.readAll());
}

static QString quoted(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1String("N'") + out + QLatin1Char('\'');
}

void Schema::buildStructure(Database &db)
{
    SqlEngine &e = db.engine();
    for (const QString &file : schemaFiles()) {
        try {
            e.applySchema(text(file));
        } catch (const SqlError &err) {
            throw SqlError(QFileInfo(file).fileName() + QStringLiteral(": ") + err.message());
        }
    }
    // Rules the T-SQL cannot state (triggers) are SQLite text of their own.
    for (const QString &file : ruleFiles())
        db.exec(text(file).toUtf8().constData());
}

void Schema::build(Database &db, const plat::CipherSettings &cipherSettings, bool demo)
{
    // The demo rows are partly written by the business procedures (confirmed bills, collections).
    registerServerProcedures();
    buildStructure(db);
    SqlEngine &e = db.engine();
    auto run = [&](const QString &name) {
        try {
            e.execute(text(name));
        } catch (const SqlError &err) {
            throw SqlError(QFileInfo(name).fileName() + QStringLiteral(": ") + err.message());
        }
    };
    e.begin();
    try {
        for (const QString &file : seedFiles(QStringLiteral("system")))
            run(file);
        const QString enc = plat::encryptStr(DemoLogon::password(), cipherSettings.operatorKey, cipherSettings.params);
        e.execute(QStringLiteral("insert into Operator(userid,passwd,opername,bCkAcc,ckAcclst) values (%1,%2,%3,1,N'')")
                      .arg(quoted(DemoLogon::userId()), quoted(enc), quoted(DemoLogon::userName())));
        e.execute(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) select ModuleID,%1,%2 from ModuleList")
                      .arg(quoted(DemoLogon::userId()))
                      .arg(AllRights));
        e.commit();
    } catch (...) {
        e.rollback();
        throw;
    }
    if (demo) {
        // The demo adds wage columns (data definition), so it runs outside the seed's
        // transaction.
        for (const QString &file : seedFiles(QStringLiteral("demo")))
            run(file);
    }
    // A new set comes with the indexes of its bill numbers.
    BillNumberIndexes::makeFor(e);
}

void Schema::buildFile(const QString &path, const plat::CipherSettings &cipher, bool demo)
{
    if (QFileInfo::exists(path))
        throw std::runtime_error("file exists already: " + path.toStdString());
    const QString tmp = path + QStringLiteral(".building");
    QFile::remove(tmp);
    try {
        {
            Database db(tmp, true);
            build(db, cipher, demo);
            SchemaUpgrade::markCurrent(db);
            // A self-contained file: no write-ahead log beside it (leaving the WAL journal
            // needs the only connection to the file).
            WalCheckpointer::instance().settle(tmp);
            db.exec("PRAGMA journal_mode=DELETE");
            db.exec("VACUUM");
        }
        if (!QFile::rename(tmp, path))
            throw std::runtime_error("cannot write " + path.toStdString());
    } catch (...) {
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-wal"));
        QFile::remove(tmp + QStringLiteral("-shm"));
        throw;
    }
}

} // namespace zentor
