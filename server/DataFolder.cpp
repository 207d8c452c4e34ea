/*
 * Manages the server's data folder: its zentor.ini settings, the location of the cipher settings,
 * and the account-set files named "<name>.db" inside it. ServerConfig::load reads the [Server]
 * settings and keeps them within bounds. DataFolder then uses those settings to map set names to
 * files, list sets, create sets from a backup or a fresh schema, and drop them. init prepares a
 * new folder once: it writes the settings, builds the default set with the demo flag, and limits
 * file permissions to the owner.
 */
#include "DataFolder.h"

#include "Database.h"
#include "DataPacket.h"
#include "Schema.h"
#include "procs/common/BillNumberIndexes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <stdexcept>

namespace zentor {

static QString settingsPath(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("zentor.ini"));
}

ServerConfig ServerConfig::load(const QString &dataDir)
{
    // Throws when the folder is missing. Each setting then keeps the value already in c when its
    // key is absent or does not parse.
    if (!QFileInfo(dataDir).isDir())
        throw std::runtime_error("data folder does not exist: " + dataDir.toStdString());
    ServerConfig c;
    c.dataDir = QFileInfo(dataDir).absoluteFilePath();
    QSettings ini(settingsPath(c.dataDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Server"));
    c.host = ini.value(QStringLiteral("Host"), c.host).toString();
    bool ok = false;
    const int port = ini.value(QStringLiteral("Port"), c.port).toString().toInt(&ok);
    // A port out of range keeps the default instead of being clamped, unlike the counts and
    // timeouts below.
    if (ok && port >= 0 && port <= 65535)
        c.port = quint16(port);
    const qint64 maxFrame = ini.value(QStringLiteral("MaxFrameBytes"), c.maxFrameBytes).toString().toLongLong(&ok);
    // The frame limit must be above 1 KiB and at most 1 GiB. The result limit must be between 1
    // KiB and plat::MaxPacketBytes.
    if (ok && maxFrame > 1024 && maxFrame <= 1024LL * 1024 * 1024)
        c.maxFrameBytes = quint32(maxFrame);
    const qint64 maxResult = ini.value(QStringLiteral("MaxResultBytes"), c.maxResultBytes).toString().toLongLong(&ok);
    if (ok && maxResult >= 1024 && maxResult <= plat::MaxPacketBytes)
        c.maxResultBytes = maxResult;
    // Reads the key as an integer and clamps it into [lowest, highest]; text that does not parse
    // leaves value unchanged. For example, MaxConnections=9000 becomes 4000 and 0 becomes 1.
    auto number = [&](const char *key, int &value, int lowest, int highest) {
        bool good = false;
        const qint64 v = ini.value(QLatin1String(key), value).toString().toLongLong(&good);
        if (good)
            value = int(qBound(qint64(lowest), v, qint64(highest)));
    };
    number("MaxConnections", c.maxConnections, 1, 4000);
    number("MaxConnectionsPerPeer", c.maxConnectionsPerPeer, 1, 4000);
    // Timeouts are written in seconds but held in milliseconds. The default is divided down first,
    // so a default of 1500 ms would come back as 1000 ms.
    int logonSeconds = c.logonTimeoutMs / 1000;
    number("LogonTimeoutSeconds", logonSeconds, 1, 3600);
    c.logonTimeoutMs = logonSeconds * 1000;
    int idleSeconds = c.idleTimeoutMs / 1000, stallSeconds = c.frameStallMs / 1000, statementSeconds = c.statementTimeoutMs / 1000;
    // The idle timeout ranges from 10 seconds to one week.
    number("IdleTimeoutSeconds", idleSeconds, 10, 7 * 24 * 3600);
    number("FrameStallSeconds", stallSeconds, 1, 3600);
    number("StatementTimeoutSeconds", statementSeconds, 1, 24 * 3600);
    c.idleTimeoutMs = idleSeconds * 1000;
    c.frameStallMs = stallSeconds * 1000;
    c.statementTimeoutMs = statementSeconds * 1000;
    const QString acc = ini.value(QStringLiteral("DefaultAccount"), c.defaultAccount).toString();
    // An empty DefaultAccount keeps the built-in name.
    if (!acc.isEmpty())
        c.defaultAccount = acc;
    c.backupDir = ini.value(QStringLiteral("BackupDir")).toString();
    c.cipherFile = ini.value(QStringLiteral("CipherFile")).toString();
    return c;
}

void ServerConfig::save() const
{
    // Only the host, port, frame limit and default account are written, plus the backup and cipher
    // paths when they are set. Other keys already in the file are kept, so limits and timeouts
    // edited by hand survive.
    QSettings ini(settingsPath(dataDir), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Server"));
    ini.setValue(QStringLiteral("Host"), host);
    ini.setValue(QStringLiteral("Port"), port);
    ini.setValue(QStringLiteral("MaxFrameBytes"), maxFrameBytes);
    ini.setValue(QStringLiteral("DefaultAccount"), defaultAccount);
    if (!backupDir.isEmpty())
        ini.setValue(QStringLiteral("BackupDir"), backupDir);
    if (!cipherFile.isEmpty())
        ini.setValue(QStringLiteral("CipherFile"), cipherFile);
    ini.sync();
}

plat::CipherSettings ServerConfig::cipher() const
{
    // An explicit cipherFile takes precedence over the search. loadCipher throws when neither one
    // yields a file.
    return loadCipher(cipherFile.isEmpty() ? locateCipherFile(dataDir) : cipherFile);
}

// Searches the data folder, then the program folder, then its parent, and returns the absolute
// path of the first file that exists.
QString locateCipherFile(const QString &dataDir)
{
    QStringList candidates;
    if (!dataDir.isEmpty())
        candidates << QDir(dataDir).filePath(QStringLiteral("Cipher.ini"));
    if (QCoreApplication::instance()) {
        const QDir app(QCoreApplication::applicationDirPath());
        candidates << app.filePath(QStringLiteral("Cipher.ini")) << app.filePath(QStringLiteral("../Cipher.ini"));
    }
    for (const QString &c : candidates)
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    return {};
}

plat::CipherSettings loadCipher(const QString &path)
{
    if (path.isEmpty())
        throw std::runtime_error("cipher settings file Cipher.ini not found (data folder, program folder)");
    plat::CipherSettings s = plat::CipherSettings::load(path);
    // Settings that load but are not valid throw, with the path and the reason.
    if (!s.valid)
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, s.error).toStdString());
    return s;
}

QString DataFolder::checkName(const QString &name)
{
    // The trimmed name must start with a letter, digit or underscore, followed by up to 63
    // letters, digits, underscores or hyphens. That gives 1 to 64 characters with no path
    // separators or dots.
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}\\p{N}_][\\p{L}\\p{N}_-]{0,63}$"));
    const QString n = name.trimmed();
    if (!plain.match(n).hasMatch())
        throw std::runtime_error(QStringLiteral("帐套名称[%1]不合法:只能使用字母、数字、下划线和减号").arg(name).toStdString());
    return n;
}

QString DataFolder::pathOf(const QString &name) const
{
    // Names ignore letter case: an existing file answers for every spelling of its name.
    const QString file = checkName(name) + QStringLiteral(".db");
    const QDir dir(m_config.dataDir);
    // The folder is scanned only when the exact spelling is missing; "Demo" with demo.db present
    // gives the path of demo.db. With no match, the exact path is returned, for a set that does
    // not exist yet.
    if (!QFileInfo::exists(dir.filePath(file))) {
        const QStringList files = dir.entryList({QStringLiteral("*.db")}, QDir::Files);
        for (const QString &f : files)
            if (f.compare(file, Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
    }
    return dir.filePath(file);
}

QStringList DataFolder::accountSets() const
{
    QStringList names;
    const QStringList files = QDir(m_config.dataDir).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        names << f.left(f.size() - 3);
    return names;
}

bool DataFolder::exists(const QString &name) const
{
    return QFileInfo::exists(pathOf(name));
}

QString DataFolder::backupPath(bool demo) const
{
    // The demo flag picks the demo backup. The configured backup folder is tried before the
    // program folder, and the result is empty when neither holds the file.
    const QString file = demo ? QStringLiteral("TazuDemo.bak") : QStringLiteral("Tazu.bak");
    QStringList dirs;
    if (!m_config.backupDir.isEmpty())
        dirs << m_config.backupDir;
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath();
    for (const QString &d : dirs) {
        const QString p = QDir(d).filePath(file);
        if (QFileInfo::exists(p))
            return p;
    }
    return {};
}

void DataFolder::create(const QString &name, bool demo) const
{
    const QString path = pathOf(name);
    if (QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("数据库已经存在，请更换其它数据库名!").toStdString());
    const QString backup = backupPath(demo);
    if (!backup.isEmpty()) {
        // Copying to a side name and then renaming means the set appears only once it is complete.
        // A leftover side file is removed first because QFile::copy does not overwrite, and it is
        // removed again on failure.
        const QString tmp = path + QStringLiteral(".restoring");
        QFile::remove(tmp);
        if (!QFile::copy(backup, tmp) || !QFile::rename(tmp, path)) {
            QFile::remove(tmp);
            throw std::runtime_error(QStringLiteral("安装数据库失败:无法复制 %1").arg(QFileInfo(backup).fileName()).toStdString());
        }
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return;
    }
    // With no backup file the schema is built from scratch. That needs the cipher settings, so a
    // missing Cipher.ini throws here.
    Schema::buildFile(path, m_config.cipher(), demo);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void DataFolder::drop(const QString &name) const
{
    const QString n = checkName(name);
    // The default set is matched without regard to letter case and can never be dropped.
    if (n.compare(m_config.defaultAccount, Qt::CaseInsensitive) == 0)
        throw std::runtime_error(QStringLiteral("默认帐套[%1]不能删除").arg(n).toStdString());
    const QString path = pathOf(n);
    if (!QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("帐套[%1]不存在").arg(n).toStdString());
    bool removed = false;
    // A false result from removeIfUnused gives the in-use error. removed, set by the callback,
    // tells whether the main file was deleted; the -wal and -shm side files are deleted only after
    // it is.
    const bool unused = Database::removeIfUnused(path, [&] {
        removed = QFile::remove(path);
        if (removed) {
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        }
    });
    if (!unused)
        throw std::runtime_error(QStringLiteral("帐套[%1]正在被其他连接使用,不能删除").arg(n).toStdString());
    if (!removed)
        throw std::runtime_error(QStringLiteral("删除帐套[%1]失败").arg(n).toStdString());
    // A set made later under the same name is prepared afresh.
    BillNumberIndexes::forget(path);
}

void DataFolder::restrictToOwner() const
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The folder also gets owner execute permission so the owner can enter it; the files get owner
    // read and write only.
    QFile::setPermissions(m_config.dataDir, ownerOnly | QFileDevice::ExeOwner);
    const QDir dir(m_config.dataDir);
    const QStringList files = dir.entryList({QStringLiteral("*.db"), QStringLiteral("*.db-wal"), QStringLiteral("*.db-shm"),
                                             QStringLiteral("zentor.ini"), QStringLiteral("Cipher.ini")},
                                            QDir::Files);
    for (const QString &f : files)
        QFile::setPermissions(dir.filePath(f), ownerOnly);
    // The cipher file may lie outside the folder, so its permissions are set separately.
    const QString cipher = m_config.cipherFile.isEmpty() ? locateCipherFile(m_config.dataDir) : m_config.cipherFile;
    if (!cipher.isEmpty() && QFileInfo(cipher).isFile())
        QFile::setPermissions(cipher, ownerOnly);
}

void DataFolder::init(const QString &dataDir, const QString &cipherFile)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dataDir))
        throw std::runtime_error("cannot create data folder " + dataDir.toStdString());
    ServerConfig c = ServerConfig::load(dataDir);
    if (!cipherFile.isEmpty())
        c.cipherFile = QFileInfo(cipherFile).absoluteFilePath();
    // The settings are written only when there is no zentor.ini yet or a cipher file was given;
    // otherwise an existing file is left untouched.
    if (!QFileInfo::exists(settingsPath(c.dataDir)) || !cipherFile.isEmpty())
        c.save();
    DataFolder folder(c);
    const QString path = folder.pathOf(c.defaultAccount);
    // An existing default set throws before anything is built, so init runs only once per folder.
    if (QFileInfo::exists(path))
        throw std::runtime_error("data folder is initialised already: " + path.toStdString());
    Schema::buildFile(path, c.cipher(), true);
    // Permissions are tightened after the build so that the new set is included.
    folder.restrictToOwner();
}

} // namespace zentor
