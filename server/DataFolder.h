// DataFolder: the server's data folder. It holds the settings file "zentor.ini" and one
// SQLite database per account set ("<name>.db"). Account-set names are confined to the
// folder: a name is a plain word (letters, digits, '_' and '-'), never a path, and names
// ignore letter case.
#pragma once

#include "Cipher.h" // plat::CipherSettings (libplatform)

#include <QString>
#include <QStringList>

#include <functional>

namespace zentor {

struct ServerConfig
{
    QString dataDir;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 4455;
    // Largest frame after logon. The largest real change logs (a payroll month of 1,000
    // employees x 60 items saved as edits, a 500-line stock bill) stay well below it.
    quint32 maxFrameBytes = 16u * 1024u * 1024u;
    // Largest frame before logon: Logon and OpenAccount carry a few short texts.
    quint32 preLogonMaxFrameBytes = 16u * 1024u;
    int maxConnections = 200;        // in all; the extras are refused
    int maxConnectionsPerPeer = 32;  // from one client address
    int logonTimeoutMs = 60 * 1000;  // a connection must log on within this
    int idleTimeoutMs = 4 * 3600 * 1000; // a logged-on connection silent this long is closed
    int frameStallMs = 60 * 1000;    // a frame begun must be complete within this
    int statementTimeoutMs = 5 * 60 * 1000; // one call's statements; then interrupted
    int stopGraceMs = 5000;          // on stop, how long running calls get to end
    // Failed logons from one client address: after a few, each further attempt waits this
    // long (the count of failures in a row is given). Tests replace it.
    std::function<int(int failures)> failedLogonDelayMs;
    QString defaultAccount = QStringLiteral("TazuDemo");
    QString backupDir;   // where "Tazu.bak" and "TazuDemo.bak" are looked for; empty: program folder
    QString cipherFile;  // empty: looked for (data folder, program folder, its parent)
    bool quiet = false;  // no connection log lines (tests)
    // GetDataInParts: bytes of rows of the largest part sent ahead while the statement still
    // reads (the first parts are smaller).
    qint64 packetPartBytes = 512 * 1024;
    // Largest result of one read, counted over all its parts: a larger one is refused with a
    // message asking for a narrower query.
    qint64 maxResultBytes = 256LL * 1024 * 1024;
    // Packets to loopback clients are compressed too, as for clients on other machines: lets a
    // benchmark measure the remote road without leaving the machine's loopback.
    bool compressLoopback = false;

    // Reads DIR/zentor.ini (missing keys keep their defaults); raises std::runtime_error
    // when the folder does not exist.
    static ServerConfig load(const QString &dataDir);
    // Writes the settings file (used by init).
    void save() const;
    plat::CipherSettings cipher() const; // raises std::runtime_error
};

// The cipher settings file "Cipher.ini": the first found in the data folder, the program
// folder and its parent; empty when none.
QString locateCipherFile(const QString &dataDir);
// Loads it; raises std::runtime_error with the reason when it is missing or invalid.
plat::CipherSettings loadCipher(const QString &path);

class DataFolder
{
public:
    explicit DataFolder(ServerConfig config) : m_config(std::move(config)) {}

    const ServerConfig &config() const { return m_config; }

    // A valid account-set name, or raises std::runtime_error with a message for the client.
    static QString checkName(const QString &name);
    QString pathOf(const QString &name) const; // name checked

    QStringList accountSets() const;           // names, sorted
    bool exists(const QString &name) const;
    // A new account set: a copy of the installed backup ("Tazu.bak", or "TazuDemo.bak" with
    // demo), or built from the embedded schema when no backup is installed. Refused when the
    // set exists.
    void create(const QString &name, bool demo) const;
    // Removes the set's files. Refused for the default set and for a set that a connection
    // has open.
    void drop(const QString &name) const;
    // The folder, its databases, its settings and the cipher settings the server uses are
    // made readable and writable by their owner only.
    void restrictToOwner() const;

    // Creates the folder, its settings file and the default account set with the demo data.
    // Refused when the default set exists already.
    static void init(const QString &dataDir, const QString &cipherFile = {});

private:
    QString backupPath(bool demo) const;
    ServerConfig m_config;
};

} // namespace zentor
