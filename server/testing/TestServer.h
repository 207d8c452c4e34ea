// TestServer: an in-process zentor for tests. One per test program, shared by its cases:
// a temporary data folder initialised with the schema and the demo data, and a server on an
// ephemeral loopback port running in its own thread (so test code may block on sockets).
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace zentor {

struct ServerConfig;
class Server;

// A second server over the same data folder with settings of its own (limits, timeouts),
// running in its own thread until destroyed.
class ExtraServer
{
public:
    ~ExtraServer();
    quint16 port() const;
    Server &server();
    struct Impl;
    std::unique_ptr<Impl> d;
};

class TestServer
{
public:
    // The program's shared instance, started on first use (creates a QCoreApplication when
    // the program has none). Stopped and its folder removed at program exit.
    static TestServer &instance();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const;
    QString dataDir() const;
    QString accountPath() const;        // the demo account set's database file
    QString cipherFile() const;         // the cipher settings the server used
    // How long a test's call to a server may take: far beyond any call a test makes, and well
    // within the test program's time limit, so that a call that never ends fails its test,
    // naming the method (a connection's own limit is ten minutes).
    static constexpr int callTimeoutMs = 60000;

    // Connections that have ended, and a wait until at least n have (false on timeout).
    int closedConnections() const;
    bool waitForClosedConnections(int n, int timeoutMs = 30000) const;
    // Waits until the server has ended the connection of the client at this local port.
    bool waitForPeerClosed(quint16 clientPort, int timeoutMs = 30000) const;

    // Starts another server on this folder; adjust changes its settings first.
    std::unique_ptr<ExtraServer> startAnother(const std::function<void(ServerConfig &)> &adjust) const;
    // Runs T-SQL on the demo account set directly, without any operator's rights (test
    // fixtures: operators, rights). Returns the rows changed. A failure is never passed over:
    // it raises std::runtime_error with the statement in front of the database's message, so
    // that no test runs on rows its fixture did not make.
    qint64 adminSql(const QString &tsql) const;
    // Runs each statement in turn, as adminSql does, over one connection (a fixture's many
    // rows cost one open of the account set, not one each). Returns the rows changed in all;
    // raises at the first failure (the statements after it are not run).
    qint64 adminSql(const QStringList &statements) const;
    // The first cell of the last result of such a text, as text (empty when none).
    QString adminValue(const QString &tsql) const;
    // Puts the demo account set back as it was when the server started, so that no test
    // sees what an earlier one left (the fixtures call it before each window test).
    void restoreDemoData() const;

    static QString demoUser();
    static QString demoPassword();      // clear text (what a user types)
    QString demoPasswordEnciphered() const; // what the client sends to Logon
    // A management password enciphered as the client sends it to AccountAuth (the
    // initial one of the cipher settings when none is given).
    QString managementPasswordEnciphered(const QString &plain = {}) const;


    ~TestServer();
    struct Impl;

private:
    TestServer();
    std::unique_ptr<Impl> d;
};

} // namespace zentor
