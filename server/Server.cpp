#include "Server.h"

#include "Packet.h"
#include "Session.h"

#include "Wire.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <cstdio>

namespace zentor {

Server::Server(ServerConfig config, QObject *parent) : QTcpServer(parent), m_config(std::move(config)) {}

Server::~Server()
{
    stop();
}

bool Server::start(QString *error)
{
    QHostAddress addr;
    if (m_config.host.isEmpty() || m_config.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        addr = QHostAddress(QHostAddress::LocalHost);
    else if (m_config.host == QLatin1String("*") || m_config.host == QLatin1String("0.0.0.0"))
        addr = QHostAddress(QHostAddress::AnyIPv4);
    else if (!addr.setAddress(m_config.host)) {
        if (error)
            *error = QStringLiteral("not an IP address: %1").arg(m_config.host);
        return false;
    }
    if (!listen(addr, m_config.port)) {
        if (error)
            *error = errorString();
        return false;
    }
    return true;
}

void Server::stop()
{
    close();
    for (const QPointer<QThread> &t : std::as_const(m_threads)) {
        if (t) {
            t->quit();
            t->wait();
        }
    }
    for (const QPointer<QThread> &t : std::as_const(m_threads))
        delete t.data();
    m_threads.clear();
}

int Server::connectionCount() const
{
    int n = 0;
    for (const QPointer<QThread> &t : m_threads)
        if (t && t->isRunning())
            ++n;
    return n;
}

int Server::closedConnections() const
{
    QMutexLocker lock(&m_closedMutex);
    return m_closed;
}

bool Server::waitForClosedConnections(int atLeast, int timeoutMs)
{
    QMutexLocker lock(&m_closedMutex);
    QDeadlineTimer deadline(timeoutMs);
    while (m_closed < atLeast)
        if (!m_closedCond.wait(&m_closedMutex, deadline))
            return m_closed >= atLeast;
    return true;
}

bool Server::waitForPeerClosed(quint16 peerPort, int timeoutMs)
{
    QMutexLocker lock(&m_closedMutex);
    QDeadlineTimer deadline(timeoutMs);
    while (!m_closedPeers.contains(peerPort))
        if (!m_closedCond.wait(&m_closedMutex, deadline))
            return m_closedPeers.contains(peerPort);
    return true;
}

void Server::incomingConnection(qintptr socketDescriptor)
{
    // Drop the threads of connections that have ended.
    for (qsizetype i = m_threads.size() - 1; i >= 0; --i) {
        QThread *t = m_threads[i];
        if (!t || t->isFinished()) {
            delete t;
            m_threads.removeAt(i);
        }
    }
    auto *thread = new QThread;
    auto *conn = new Connection(socketDescriptor, m_config);
    conn->moveToThread(thread);
    connect(thread, &QThread::started, conn, &Connection::start);
    connect(conn, &Connection::finished, thread, &QThread::quit);
    connect(conn, &Connection::closed, this, [this](quint16 peerPort) {
        QMutexLocker lock(&m_closedMutex);
        ++m_closed;
        m_closedPeers.append(peerPort);
        m_closedCond.wakeAll();
    }, Qt::DirectConnection);
    connect(thread, &QThread::finished, conn, &QObject::deleteLater);
    m_threads.append(thread);
    thread->start();
}

struct Connection::State
{
    QTcpSocket *socket = nullptr;
    plat::wire::FrameReader reader;
    Session session;
    bool closing = false;
    QString peer;
    quint16 peerPort = 0;
    State(quint32 maxFrame, DataFolder folder) : reader(maxFrame), session(std::move(folder)) {}
};

Connection::Connection(qintptr socketDescriptor, ServerConfig config) : m_fd(socketDescriptor), m_config(std::move(config)) {}

Connection::~Connection()
{
    delete d;
}

void Connection::log(const QString &line) const
{
    if (m_config.quiet)
        return;
    std::fprintf(stderr, "zentor: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void Connection::start()
{
    d = new State(m_config.maxFrameBytes, DataFolder(m_config));
    d->socket = new QTcpSocket(this);
    if (!d->socket->setSocketDescriptor(m_fd)) {
        Q_EMIT finished();
        return;
    }
    d->peerPort = d->socket->peerPort();
    d->peer = d->socket->peerAddress().toString() + QLatin1Char(':') + QString::number(d->peerPort);
    log(QStringLiteral("connection from %1").arg(d->peer));
    connect(d->socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(d->socket, &QTcpSocket::disconnected, this, &Connection::shutdown);
    if (d->socket->bytesAvailable() > 0)
        onReadyRead();
}

void Connection::shutdown()
{
    if (!d || d->closing)
        return;
    d->closing = true;
    log(QStringLiteral("connection from %1 closed").arg(d->peer));
    const quint16 peerPort = d->peerPort;
    if (d->socket->state() != QAbstractSocket::UnconnectedState)
        d->socket->abort();
    Q_EMIT closed(peerPort);
    Q_EMIT finished();
}

void Connection::fail(const QString &message)
{
    // The peer broke the protocol: tell it why and close this connection only.
    log(QStringLiteral("connection from %1: %2").arg(d->peer, message));
    plat::wire::Reply r;
    r.id = 0;
    r.ok = false;
    r.error = message;
    d->socket->write(plat::wire::frame(plat::wire::encodeReply(r)));
    d->socket->flush();
    d->socket->waitForBytesWritten(1000);
    shutdown();
}

void Connection::onReadyRead()
{
    if (!d || d->closing)
        return;
    d->reader.append(d->socket->readAll());
    QByteArray payload;
    while (!d->closing) {
        plat::wire::Call call;
        try {
            if (!d->reader.next(payload))
                break;
            if (!plat::wire::isCall(payload))
                throw plat::wire::WireError(QStringLiteral("frame is not a call"));
            call = plat::wire::decodeCall(payload);
        } catch (const plat::wire::WireError &e) {
            fail(QStringLiteral("malformed frame: ") + e.message());
            return;
        } catch (const std::exception &e) {
            fail(QStringLiteral("malformed frame: ") + QString::fromUtf8(e.what()));
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const plat::wire::Reply reply = d->session.handle(call);
        if (!reply.ok)
            // Error texts can quote the statement; its literals may hold a password.
            log(QStringLiteral("%1 %2 failed: %3").arg(d->peer, call.method, maskLiterals(reply.error)));
        if (d->socket->state() != QAbstractSocket::ConnectedState) {
            shutdown();
            return;
        }
        d->socket->write(plat::wire::frame(plat::wire::encodeReply(reply)));
    }
}

} // namespace zentor
