// Server: the TCP listener. Every accepted connection gets its own thread with its own
// session (and so its own SQLite connection); a malformed or oversized frame closes that
// connection only.
#pragma once

#include "DataFolder.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <QPointer>
#include <QTcpServer>
#include <QThread>

namespace zentor {

class Server : public QTcpServer
{
    Q_OBJECT
public:
    explicit Server(ServerConfig config, QObject *parent = nullptr);
    ~Server() override;

    // Listens on the configured host and port (port 0: any free port). False and a
    // message when it cannot.
    bool start(QString *error = nullptr);
    // Stops listening and ends every connection (waits for calls in progress).
    void stop();

    const ServerConfig &config() const { return m_config; }
    int connectionCount() const;
    // Connections that have ended since the start, and a wait for that number to reach a
    // value (a connection ends after the call it was running).
    int closedConnections() const;
    bool waitForClosedConnections(int atLeast, int timeoutMs);
    // Waits until the connection from the given client port has ended.
    bool waitForPeerClosed(quint16 peerPort, int timeoutMs);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    ServerConfig m_config;
    QList<QPointer<QThread>> m_threads;
    mutable QMutex m_closedMutex;
    QWaitCondition m_closedCond;
    int m_closed = 0;
    QList<quint16> m_closedPeers;
};

// One client connection, living in its own thread.
class Connection : public QObject
{
    Q_OBJECT
public:
    Connection(qintptr socketDescriptor, ServerConfig config);
    ~Connection() override;

public Q_SLOTS:
    void start();
    void shutdown();

Q_SIGNALS:
    void finished();
    void closed(quint16 peerPort);

private:
    void onReadyRead();
    void fail(const QString &message);
    void log(const QString &line) const;

    qintptr m_fd;
    ServerConfig m_config;
    struct State;
    State *d = nullptr;
};

} // namespace zentor
