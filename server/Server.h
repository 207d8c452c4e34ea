// Server: the TCP listener. Every accepted connection gets its own thread with its own
// session (and so its own SQLite connection); a malformed or oversized frame closes that
// connection only. Connections are capped in all and per client address, must log on in
// time, and are closed when they stall in the middle of a frame or stay silent too long.
#pragma once

#include "DataFolder.h"
#include "SetPreparation.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <QPointer>
#include <QTcpServer>
#include <QThread>

#include <atomic>
#include <memory>

namespace zentor {

// Failed logons per client address: after a few in a row, each further attempt from that
// address waits (the connection answers later; no thread sleeps). Shared by the server's
// connections.
class LogonThrottle
{
public:
    explicit LogonThrottle(std::function<int(int failures)> delayMs);
    // How long a logon from this address waits before it is checked.
    int delayFor(const QString &address);
    void failed(const QString &address);
    void succeeded(const QString &address);

    static constexpr int FreeFailures = 5;

private:
    std::function<int(int)> m_delayMs;
    QMutex m_mutex;
    QHash<QString, int> m_failures;
};

// What the server's connections share with it: the stop flag and the throttles of failed
// logons and of failed account-set management passwords (counted apart, so that a good
// logon does not wipe out a run of wrong management passwords), and the preparation of the
// account sets that their connections wait for.
struct ServerShared
{
    std::atomic<bool> stopping{false};
    std::unique_ptr<LogonThrottle> throttle;
    std::unique_ptr<LogonThrottle> accountAuthThrottle;
    std::unique_ptr<SetPreparation> preparation;
};

class Server : public QTcpServer
{
    Q_OBJECT
public:
    explicit Server(ServerConfig config, QObject *parent = nullptr);
    ~Server() override;

    // Listens on the configured host and port (port 0: any free port). False and a
    // message when it cannot.
    bool start(QString *error = nullptr);
    // Brings these account sets up to date (an older set's upgrade, the indexes of its bill
    // numbers) on a thread of their own while the server listens: a connection to a set not
    // ready yet waits for it instead of being refused. The server's log says each step. Once.
    void prepareAccountSets(const QStringList &names);
    SetPreparation &preparation() { return *m_shared->preparation; }
    // Stops listening and ends every connection: running statements are interrupted and
    // calls get the configured grace to end. False when some connection thread was still
    // running when the grace ran out (the caller should then end the process).
    bool stop();

    const ServerConfig &config() const { return m_config; }
    int connectionCount() const;
    // Connections that have ended since the start, and a wait for that number to reach a
    // value (a connection ends after the call it was running).
    int closedConnections() const;
    bool waitForClosedConnections(int atLeast, int timeoutMs);
    // Waits until the connection from the given client port has ended.
    bool waitForPeerClosed(quint16 peerPort, int timeoutMs);
    // Connections refused because of the caps.
    int refusedConnections() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor, const QString &address, const QString &why);

    ServerConfig m_config;
    std::shared_ptr<ServerShared> m_shared;
    QList<QPointer<QThread>> m_threads;
    mutable QMutex m_closedMutex;
    QWaitCondition m_closedCond;
    int m_closed = 0;
    int m_refused = 0;
    int m_active = 0;
    QHash<QString, int> m_perPeer;
    QList<quint16> m_closedPeers;
};

// One client connection, living in its own thread.
class Connection : public QObject
{
    Q_OBJECT
public:
    Connection(qintptr socketDescriptor, ServerConfig config, std::shared_ptr<ServerShared> shared);
    ~Connection() override;

public Q_SLOTS:
    void start();
    void shutdown();

Q_SIGNALS:
    void finished();
    void closed(quint16 peerPort);

private:
    void onReadyRead();
    void processFrames();
    void answer(const QByteArray &payload);
    void armTimers();
    bool peerGone() const;
    void fail(const QString &message);
    void log(const QString &line) const;

    qintptr m_fd;
    ServerConfig m_config;
    std::shared_ptr<ServerShared> m_shared;
    struct State;
    State *d = nullptr;
};

// A text for a log line: control characters (line breaks above all) written as escapes,
// so that what a client sends cannot forge lines.
QString escapeForLog(const QString &text);

} // namespace zentor
