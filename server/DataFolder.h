// DataFolder: the server's data folder. It holds the settings file "zentor.ini" and one
// SQLite database per account set ("<name>.db"). Account-set names are confined to the
// folder: a name is a plain word (letters, digits, '_' and '-'), never a path.
#pragma once

#include "Cipher.h" // plat::CipherSettings (libplatform)

#include <QString>
#include <QStringList>

namespace zentor {

struct ServerConfig
{
    QString dataDir;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 4455;
    quint32 maxFrameBytes = 64u * 1024u * 1024u;
    QString defaultAccount = QStringLiteral("TazuDemo");
    QString backupDir;   // where "Tazu.bak" and "TazuDemo.bak" are looked for; empty: program folder
    QString cipherFile;  // empty: looked for (data folder, program folder, its parent)
    bool quiet = false;  // no connection log lines (tests)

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
    // Removes the set's files. Refused for the default set.
    void drop(const QString &name) const;

    // Creates the folder, its settings file and the default account set with the demo data.
    // Refused when the default set exists already.
    static void init(const QString &dataDir, const QString &cipherFile = {});

private:
    QString backupPath(bool demo) const;
    ServerConfig m_config;
};

} // namespace zentor
