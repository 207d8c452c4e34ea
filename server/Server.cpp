#include "Server.h"

#include "Packet.h"
#include "Session.h"

#include "Memory.h"
#include "Wire.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zentor {

QString escapeForLog(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x{%1}").arg(unsigned(u), 0, 16);
        else
            out += c;
    }
    return out;
}

namespace {

// How long a logged-on connection is silent before it rests (Session::rest).
constexpr int kRestMs = 2000;

int defaultLogonDelay(int failures)
{
    // 0.5 s after the free attempts, doubling up to 8 s.
    const int extra = failures - LogonThrottle::FreeFailures;
    if (extra < 0)
        return 0;
    return 500 << qMin(extra, 4);
}

// The client address and port of an accepted socket ("" and 0 when they cannot be told).
struct PeerOf
{
    QString address;
    quint16 port = 0;
};

PeerOf peerOf(qintptr fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&ss), &len) != 0)
        return {};
    const QHostAddress host(reinterpret_cast<const sockaddr *>(&ss));
    quint16 port = 0;
    if (ss.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in *>(&ss)->sin_port);
    else if (ss.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6 *>(&ss)->sin6_port);
    return {host.toString(), port};
}

bool isLogonMethod(const QString &method)
{
    return method.compare(QLatin1String("Logon"), Qt::CaseInsensitive) == 0;
}

bool isAccountAuthMethod(const QString &method)
{
    return method.compare(QLatin1String("AccountAuth"), Qt::CaseInsensitive) == 0;
}

bool allowedBeforeLogon(const QString &method)
{
    return isLogonMethod(method) || method.compare(QLatin1String("OpenAccount"), Qt::CaseInsensitive) == 0
        || method.compare(QLatin1String("Logoff"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ------------------------------------------------------------------ LogonThrottle

LogonThrottle::LogonThrottle(std::function<int(int)> delayMs) : m_delayMs(std::move(delayMs))
{
    if (!m_delayMs)
        m_delayMs = defaultLogonDelay;
}

int LogonThrottle::delayFor(const QString &address)
{
    int failures;
    {
        QMutexLocker lock(&m_mutex);
        failures = m_failures.value(address);
    }
    return failures >= FreeFailures ? qMax(0, m_delayMs(failures)) : 0;
}

void LogonThrottle::failed(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    // Bounded memory under a flood from many addresses: forget the oldest picture.
    if (m_failures.size() > 10000 && !m_failures.contains(address))
        m_failures.clear();
    ++m_failures[address];
}

void LogonThrottle::succeeded(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_failures.remove(address);
}

// ------------------------------------------------------------------ Server

Server::Server(ServerConfig config, QObject *parent)
    : QTcpServer(parent), m_config(std::move(config)), m_shared(std::make_shared<ServerShared>())
{
    m_shared->throttle = std::make_unique<LogonThrottle>(m_config.failedLogonDelayMs);
    m_shared->accountAuthThrottle = std::make_unique<LogonThrottle>(m_config.failedLogonDelayMs);
    m_shared->preparation = std::make_unique<SetPreparation>(DataFolder(m_config));
}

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
    // Connections beyond the cap are accepted only to be closed; the backlog stays small.
    setMaxPendingConnections(qMax(30, m_config.maxConnections));
    if (!listen(addr, m_config.port)) {
        if (error)
            *error = errorString();
        return false;
    }
    return true;
}

void Server::prepareAccountSets(const QStringList &names)
{
    m_shared->preparation->start(names);
}

bool Server::stop()
{
    close();
    m_shared->stopping = true;
    // Connections waiting for a set go on (and end); the set being prepared stops.
    m_shared->preparation->stop();
    for (const QPointer<QThread> &t : std::as_const(m_threads))
        if (t)
            t->quit();
    QDeadlineTimer deadline(qMax(0, m_config.stopGraceMs));
    bool allEnded = true;
    for (const QPointer<QThread> &t : std::as_const(m_threads))
        if (t && !t->wait(deadline))
            allEnded = false;
    if (!allEnded)
        return false; // threads still inside a call keep their objects; the process ends
    for (const QPointer<QThread> &t : std::as_const(m_threads))
        delete t.data();
    m_threads.clear();
    return true;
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

int Server::refusedConnections() const
{
    QMutexLocker lock(&m_closedMutex);
    return m_refused;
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

void Server::refuse(qintptr socketDescriptor, const QString &address, const QString &why)
{
    {
        QMutexLocker lock(&m_closedMutex);
        ++m_refused;
    }
    if (!m_config.quiet) {
        std::fprintf(stderr, "zentor: connection from %s refused: %s\n", escapeForLog(address).toLocal8Bit().constData(),
                     why.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    // A reply the client can show, sent without waiting; then the socket goes.
    plat::wire::Reply r;
    r.ok = false;
    r.error = why;
    const QByteArray bytes = plat::wire::frame(plat::wire::encodeReply(r));
    [[maybe_unused]] const auto sent = ::send(int(socketDescriptor), bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(int(socketDescriptor));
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
    const PeerOf peer = peerOf(socketDescriptor);
    const QString &address = peer.address;
    {
        QMutexLocker lock(&m_closedMutex);
        // Client ports come round again: a close seen on this port belongs to an earlier
        // connection, and waiting for this one's close must not find it.
        m_closedPeers.removeAll(peer.port);
        QString why;
        if (m_active >= m_config.maxConnections)
            why = QStringLiteral("服务器连接数已满(%1),请稍后再试").arg(m_config.maxConnections);
        else if (m_perPeer.value(address) >= m_config.maxConnectionsPerPeer)
            why = QStringLiteral("来自同一地址的连接过多(%1)").arg(m_config.maxConnectionsPerPeer);
        if (!why.isEmpty()) {
            lock.unlock();
            refuse(socketDescriptor, address, why);
            return;
        }
        ++m_active;
        ++m_perPeer[address];
    }
    auto *thread = new QThread;
    auto *conn = new Connection(socketDescriptor, m_config, m_shared);
    conn->moveToThread(thread);
    connect(thread, &QThread::started, conn, &Connection::start);
    connect(conn, &Connection::finished, thread, &QThread::quit);
    // Counted as ended once, whichever way it ends (closed by either side, or never started).
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto release = [this, address, released] {
        if (released->exchange(true))
            return false;
        QMutexLocker lock(&m_closedMutex);
        --m_active;
        if (--m_perPeer[address] <= 0)
            m_perPeer.remove(address);
        return true;
    };
    connect(conn, &Connection::closed, this, [this, release](quint16 peerPort) {
        release();
        QMutexLocker lock(&m_closedMutex);
        ++m_closed;
        m_closedPeers.append(peerPort);
        if (m_closedPeers.size() > 4096)
            m_closedPeers.remove(0, 2048);
        m_closedCond.wakeAll();
    }, Qt::DirectConnection);
    connect(thread, &QThread::finished, this, [release] { release(); }, Qt::DirectConnection);
    connect(thread, &QThread::finished, conn, &QObject::deleteLater);
    m_threads.append(thread);
    thread->start();
}

// ------------------------------------------------------------------ Connection

struct Connection::State
{
    QTcpSocket *socket = nullptr;
    plat::wire::FrameReader reader;
    Session session;
    bool closing = false;
    bool waiting = false;      // a delayed logon is pending: no frame is read meanwhile
    bool draining = false;     // a call waits for the client to take its parts: frames wait too
    bool answering = false;    // a call is being answered (its statement may be running)
    bool closed = false;       // the database closed and the end announced
    QString peer;              // address:port, for the log
    QString address;           // address only, for the logon throttle
    quint16 peerPort = 0;
    quint32 callId = 0;        // the call being answered (its parts carry the id)
    QTimer *logonTimer = nullptr;
    QTimer *idleTimer = nullptr;
    QTimer *stallTimer = nullptr;
    QTimer *restTimer = nullptr;
    mutable QElapsedTimer lastPeerCheck;
    mutable bool peerWasGone = false;
    State(quint32 maxFrame, DataFolder folder) : reader(maxFrame), session(std::move(folder)) {}
};

Connection::Connection(qintptr socketDescriptor, ServerConfig config, std::shared_ptr<ServerShared> shared)
    : m_fd(socketDescriptor), m_config(std::move(config)), m_shared(std::move(shared))
{
}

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
    d = new State(m_config.preLogonMaxFrameBytes, DataFolder(m_config));
    d->socket = new QTcpSocket(this);
    if (!d->socket->setSocketDescriptor(m_fd)) {
        ::close(int(m_fd));
        Q_EMIT finished();
        return;
    }
    d->peerPort = d->socket->peerPort();
    d->address = d->socket->peerAddress().toString();
    d->peer = d->address + QLatin1Char(':') + QString::number(d->peerPort);
    // Every frame goes out at once: an answer's small last frame must not wait for the
    // client's delayed acknowledgement of the one before (a stall of tens of milliseconds).
    d->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    d->session.setCompressPackets(m_config.compressLoopback || !d->socket->peerAddress().isLoopback());
    d->session.setPartWriter(
        [this](const QByteArray &part) {
            if (d->closing)
                throw std::runtime_error("the client has gone");
            d->socket->write(plat::wire::frame(plat::wire::encodePart(d->callId, part)));
            d->socket->flush(); // out now: the client loads it while the statement goes on
            // A client that reads slower than the statement: wait for it rather than queue the
            // whole result in memory (three readers at once would hold three results).
            const qint64 queued = 2 * m_config.packetPartBytes;
            QElapsedTimer waited;
            waited.start();
            const bool wasDraining = d->draining;
            d->draining = true; // a frame arriving meanwhile is read after this call
            const auto done = qScopeGuard([this, wasDraining] { d->draining = wasDraining; });
            while (d->socket->bytesToWrite() > queued && d->socket->state() == QAbstractSocket::ConnectedState) {
                if (d->socket->waitForBytesWritten(100))
                    continue;
                if (m_shared->stopping.load() || peerGone() || waited.elapsed() > m_config.frameStallMs)
                    throw std::runtime_error("the client stopped reading the result");
            }
        },
        m_config.packetPartBytes);
    log(QStringLiteral("connection from %1").arg(d->peer));

    // Statements stop when the server stops, the peer goes or the call runs too long.
    d->session.setStatementLimits(m_config.statementTimeoutMs, [this] { return m_shared->stopping.load() || peerGone(); });
    // A set the server has not yet prepared since its start: the call prepares it or waits
    // for it (its client told so, when it shows such words), rather than being refused.
    d->session.setPreparationWait([this](const QString &account, const std::function<void(const QString &)> &tell) {
        const auto waiting = [&](const QString &word) {
            log(QStringLiteral("connection from %1 waits for account set %2 being prepared").arg(d->peer, account));
            if (tell)
                tell(word);
        };
        if (!m_shared->preparation->waitFor(account, waiting, [this] { return m_shared->stopping.load() || peerGone(); }))
            throw std::runtime_error(QStringLiteral("帐套[%1]没有准备好:连接已断开或服务器正在停止").arg(account).toStdString());
    });

    d->logonTimer = new QTimer(this);
    d->logonTimer->setSingleShot(true);
    connect(d->logonTimer, &QTimer::timeout, this, [this] {
        if (!d->session.loggedOn())
            fail(QStringLiteral("没有在规定时间内登录,连接已关闭"));
    });
    d->idleTimer = new QTimer(this);
    d->idleTimer->setSingleShot(true);
    connect(d->idleTimer, &QTimer::timeout, this, [this] { fail(QStringLiteral("连接空闲过久,已关闭")); });
    d->stallTimer = new QTimer(this);
    d->stallTimer->setSingleShot(true);
    connect(d->stallTimer, &QTimer::timeout, this, [this] { fail(QStringLiteral("数据帧未在规定时间内收完,连接已关闭")); });
    // A connection silent for a while is a clerk between calls: it gives back what its
    // calls freed (a 100,000-row read leaves about 10 MB), so connected clients cost the
    // server their database connections, not their largest read. Calls close together
    // keep their memory and their speed.
    d->restTimer = new QTimer(this);
    d->restTimer->setSingleShot(true);
    connect(d->restTimer, &QTimer::timeout, this, [this] {
        if (d && !d->closing)
            d->session.rest();
    });
    d->logonTimer->start(m_config.logonTimeoutMs);
    armTimers();

    connect(d->socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(d->socket, &QTcpSocket::disconnected, this, &Connection::shutdown);
    if (d->socket->bytesAvailable() > 0)
        onReadyRead();
}

void Connection::armTimers()
{
    if (!d || d->closing)
        return;
    if (d->session.loggedOn()) {
        d->idleTimer->start(m_config.idleTimeoutMs);
        d->restTimer->start(kRestMs);
    } else {
        d->idleTimer->stop(); // the logon deadline covers a connection that has not logged on
    }
    // A frame begun (bytes buffered) must be completed in time; the timer runs from the
    // frame's first bytes and is not pushed back by a trickle.
    if (d->reader.buffered() > 0) {
        if (!d->stallTimer->isActive())
            d->stallTimer->start(m_config.frameStallMs);
    } else {
        d->stallTimer->stop();
    }
}

bool Connection::peerGone() const
{
    // Asked from inside long statements; looks at the socket at most every 100 ms.
    if (!d || d->peerWasGone)
        return d == nullptr || d->peerWasGone;
    if (d->lastPeerCheck.isValid() && d->lastPeerCheck.elapsed() < 100)
        return false;
    d->lastPeerCheck.start();
    char c;
    const auto n = ::recv(int(d->socket->socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        d->peerWasGone = true;
    return d->peerWasGone;
}

void Connection::shutdown()
{
    if (!d)
        return;
    if (!d->closing) {
        d->closing = true;
        d->peerWasGone = true; // a statement under way stops at its next check
        log(QStringLiteral("connection from %1 closed").arg(d->peer));
        if (d->socket->state() != QAbstractSocket::UnconnectedState)
            d->socket->abort();
    }
    // A client that goes while its call runs (a write of a part fails, and the socket closes
    // inside it): the call's statement still uses the database, so the rest waits until the
    // call has returned.
    if (d->answering || d->closed)
        return;
    d->closed = true;
    const quint16 peerPort = d->peerPort;
    d->session.close();
    // What the connection's database and its calls held goes back to the system: this
    // thread's heap would keep it for good (the next connection's thread takes it over), so
    // a server would stay at the size of its busiest moment.
    plat::releaseThreadFreedMemory();
    Q_EMIT closed(peerPort);
    Q_EMIT finished();
}

void Connection::fail(const QString &message)
{
    // The peer broke the protocol or a limit: tell it why and close this connection only.
    if (!d || d->closing)
        return;
    log(QStringLiteral("connection from %1: %2").arg(d->peer, message));
    // A peer that has gone already (its end not yet seen) is told nothing.
    if (d->socket->state() == QAbstractSocket::ConnectedState) {
        plat::wire::Reply r;
        r.id = 0;
        r.ok = false;
        r.error = message;
        d->socket->write(plat::wire::frame(plat::wire::encodeReply(r)));
        d->socket->flush();
        d->socket->waitForBytesWritten(200);
    }
    shutdown();
}

void Connection::onReadyRead()
{
    if (!d || d->closing)
        return;
    d->reader.append(d->socket->readAll());
    processFrames();
}

void Connection::processFrames()
{
    QByteArray payload;
    while (d && !d->closing && !d->waiting && !d->draining) {
        try {
            if (!d->reader.next(payload))
                break;
        } catch (const std::exception &e) {
            fail(QStringLiteral("malformed frame: ") + QString::fromUtf8(e.what()));
            return;
        }
        // A logon or a management password from an address with many failures behind it is
        // answered later.
        {
            plat::wire::Call head;
            try {
                head = plat::wire::decodeCallHead(payload);
            } catch (const std::exception &e) {
                fail(QStringLiteral("malformed frame: ") + QString::fromUtf8(e.what()));
                return;
            }
            int delay = 0;
            if (!d->session.loggedOn() && isLogonMethod(head.method))
                delay = m_shared->throttle->delayFor(d->address);
            else if (d->session.loggedOn() && isAccountAuthMethod(head.method))
                delay = m_shared->accountAuthThrottle->delayFor(d->address);
            if (delay > 0) {
                d->waiting = true;
                QTimer::singleShot(delay, this, [this, payload] {
                    if (!d || d->closing)
                        return;
                    d->waiting = false;
                    answer(payload);
                    processFrames();
                });
                break;
            }
        }
        answer(payload);
    }
    armTimers();
}

void Connection::answer(const QByteArray &payload)
{
    plat::wire::Reply reply;
    plat::wire::Call call;
    const bool wasLoggedOn = d->session.loggedOn();
    try {
        if (!plat::wire::isCall(payload))
            throw plat::wire::WireError(QStringLiteral("frame is not a call"));
        call = plat::wire::decodeCallHead(payload);
        // Before logon only Logon's and OpenAccount's arguments are decoded.
        if (!wasLoggedOn && !allowedBeforeLogon(call.method)) {
            reply.id = call.id;
            reply.ok = false;
            reply.error = QStringLiteral("没有登录,拒绝调用[%1]").arg(call.method.left(64));
            log(QStringLiteral("%1 %2 refused: not logged on").arg(d->peer, escapeForLog(call.method.left(64))));
            d->socket->write(plat::wire::frame(plat::wire::encodeReply(reply)));
            return;
        }
        call = plat::wire::decodeCall(payload);
    } catch (const std::exception &e) {
        fail(QStringLiteral("malformed frame: ") + QString::fromUtf8(e.what()));
        return;
    }
    d->callId = call.id;
    d->answering = true;
    reply = d->session.handle(call);
    d->answering = false;
    if (d->closing) { // the client went during the call
        shutdown();
        return;
    }
    if (isLogonMethod(call.method)) {
        if (d->session.loggedOn()) {
            m_shared->throttle->succeeded(d->address);
        } else {
            m_shared->throttle->failed(d->address);
            const QString user = call.args.isEmpty() ? QString() : call.args[0].toString().left(64);
            log(QStringLiteral("logon of [%1] from %2 failed").arg(escapeForLog(user), d->peer));
        }
    } else if (isAccountAuthMethod(call.method)) {
        if (reply.ok) {
            m_shared->accountAuthThrottle->succeeded(d->address);
        } else {
            m_shared->accountAuthThrottle->failed(d->address);
            log(QStringLiteral("account-set management password of [%1] from %2 refused")
                    .arg(escapeForLog(d->session.userId().left(64)), d->peer));
        }
    }
    if (!reply.ok)
        // Error texts can quote the statement; its literals may hold a password.
        log(QStringLiteral("%1 %2 failed: %3").arg(d->peer, escapeForLog(call.method.left(64)), escapeForLog(maskLiterals(reply.error))));
    if (d->session.loggedOn() != wasLoggedOn) {
        d->reader.setMaxFrame(d->session.loggedOn() ? m_config.maxFrameBytes : m_config.preLogonMaxFrameBytes);
        if (d->session.loggedOn())
            d->logonTimer->stop();
        else
            d->logonTimer->start(m_config.logonTimeoutMs);
    }
    if (d->socket->state() != QAbstractSocket::ConnectedState) {
        shutdown();
        return;
    }
    d->socket->write(plat::wire::frame(plat::wire::encodeReply(reply)));
    d->socket->flush(); // the answer leaves now, not after the next turn of the event loop
}

} // namespace zentor
