#include "ServerConnection.h"

#include "Wire.h"

#include <QDeadlineTimer>
#include <QtEndian>
#include <QRegularExpression>
#include <QTcpSocket>

#include <cerrno>
#include <climits>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>

namespace plat {

ConnectionError::ConnectionError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind)
{
}

ServerError::ServerError(const QString &message) : std::runtime_error(message.toStdString()) {}

ServerConnection::ServerConnection() = default;

ServerConnection::~ServerConnection()
{
    close();
}

void ServerConnection::setHost(const QString &hostAndPort)
{
    const QString t = hostAndPort.trimmed();
    const qsizetype colon = t.lastIndexOf(QLatin1Char(':'));
    // One colon: host:port. More (an IPv6 address) or none: the host alone.
    if (colon > 0 && t.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const uint p = t.mid(colon + 1).toUInt(&ok);
        if (ok && p > 0 && p < 65536) {
            m_host = t.left(colon);
            m_port = quint16(p);
            return;
        }
    }
    m_host = t;
}

void ServerConnection::setCredentials(const QString &userId, const QString &encipheredPassword)
{
    m_user = userId;
    m_password = encipheredPassword;
}

void ServerConnection::clearCredentials()
{
    m_user.clear();
    m_password.clear();
}

bool ServerConnection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ServerConnection::close()
{
    if (!m_socket)
        return;
    // A connection in good order logs off before it goes, and the server answers once it has
    // let go of the connection's account set: whatever the client asks next on another
    // connection (dropping that set) finds it free, however soon. A server that does not
    // answer within the time a connection may take is not waited for longer.
    if (isOpen() && !m_loggingOn) {
        const int callTimeout = m_callTimeoutMs;
        m_callTimeoutMs = m_connectTimeoutMs;
        try {
            call(QStringLiteral("Logoff"));
        } catch (const std::exception &) {
            // gone, or a server that keeps no log-off: closed all the same
        }
        m_callTimeoutMs = callTimeout;
    }
    drop();
}

void ServerConnection::drop()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
}

void ServerConnection::fail(ConnectionError::Kind kind, const QString &message)
{
    drop();
    throw ConnectionError(kind, message);
}

void ServerConnection::open()
{
    close();
    if (m_host.isEmpty())
        throw ConnectionError(ConnectionError::Kind::HostNotFound, QStringLiteral("没有指定服务器地址"));
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(m_host, m_port);
    if (!m_socket->waitForConnected(m_connectTimeoutMs)) {
        const auto err = m_socket->error();
        const QString where = QStringLiteral("%1:%2").arg(m_host).arg(m_port);
        switch (err) {
        case QAbstractSocket::ConnectionRefusedError:
            fail(ConnectionError::Kind::Refused, QStringLiteral("连接服务器 %1 被拒绝").arg(where));
        case QAbstractSocket::HostNotFoundError:
            fail(ConnectionError::Kind::HostNotFound, QStringLiteral("找不到服务器 %1").arg(where));
        case QAbstractSocket::SocketTimeoutError:
            fail(ConnectionError::Kind::TimedOut, QStringLiteral("连接服务器 %1 超时").arg(where));
        default:
            fail(ConnectionError::Kind::Other,
                 QStringLiteral("连接服务器 %1 失败: %2").arg(where, m_socket->errorString()));
        }
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    try {
        logOn();
        if (m_afterOpen)
            m_afterOpen(*this);
    } catch (...) {
        close();
        throw;
    }
}

void ServerConnection::logOn()
{
    if (m_user.isEmpty())
        return;
    m_loggingOn = true;
    CallResult r;
    try {
        r = call(QStringLiteral("Logon"), {Variant(m_user), Variant(m_password)});
    } catch (...) {
        m_loggingOn = false;
        throw;
    }
    m_loggingOn = false;
    if (r.value.isEmptyOrNull() || r.value.toInt64() <= 0)
        throw ServerError(QStringLiteral("服务器拒绝了用户 %1 的登录").arg(m_user));
}

CallResult ServerConnection::call(const QString &method, const VariantList &args)
{
    return call(method, args, {});
}

CallResult ServerConnection::call(const QString &method, const VariantList &args,
                                  const std::function<void(const QByteArray &part)> &onPart)
{
    if (!isOpen() && !m_loggingOn)
        open();
    if (!isOpen())
        fail(ConnectionError::Kind::Lost, QStringLiteral("与服务器的连接已断开"));

    wire::Call c;
    c.id = m_nextId++;
    c.method = method;
    c.args = args;
    const QByteArray out = wire::frame(wire::encodeCall(c));
    m_socket->write(out);
    m_socket->flush(); // a call of a few bytes leaves now; only what the socket refused is waited for

    QDeadlineTimer deadline = m_callTimeoutMs > 0 ? QDeadlineTimer(m_callTimeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(std::min<qint64>(deadline.remainingTime(), INT_MAX)))) {
            if (m_socket->error() == QAbstractSocket::SocketTimeoutError && deadline.hasExpired())
                fail(ConnectionError::Kind::TimedOut, QStringLiteral("调用 %1 超时").arg(method));
            fail(ConnectionError::Kind::Lost, QStringLiteral("与服务器的连接已断开: %1").arg(m_socket->errorString()));
        }
    }

    // Every frame is read from the socket straight into the buffer it is decoded from: the
    // parts of a large read (each up to half a megabyte) pass through no other buffer, and
    // the buffer is the same for every part of every call.
    while (true) {
        receiveFrame(method, deadline);
        if (!wire::isPart(m_frame))
            break;
        std::uint32_t id = 0;
        QByteArray part;
        try {
            part = wire::partBytes(m_frame, id);
        } catch (const wire::WireError &e) {
            fail(ConnectionError::Kind::Protocol, e.message());
        }
        if (id != c.id || !onPart)
            fail(ConnectionError::Kind::Protocol, QStringLiteral("服务器应答与请求不符"));
        try {
            onPart(part);
        } catch (...) {
            drop(); // the rest of the reply is still on its way
            throw;
        }
    }
    const QByteArray payload = m_frame;
    releaseLargeFrame();
    wire::Reply reply;
    try {
        reply = wire::decodeReply(payload);
    } catch (const wire::WireError &e) {
        fail(ConnectionError::Kind::Protocol, e.message());
    }
    if (reply.id != c.id)
        fail(ConnectionError::Kind::Protocol, QStringLiteral("服务器应答与请求不符"));
    if (bytesWaiting())
        fail(ConnectionError::Kind::Protocol, QStringLiteral("服务器发送了多余的数据"));
    if (!reply.ok) // the text may quote the statement, password literal included
        throw ServerError(maskSecrets(reply.error, m_password.isEmpty() ? QStringList() : QStringList{m_password}));
    return CallResult{reply.result, reply.args};
}

bool ServerConnection::bytesWaiting() const
{
    char c;
    return m_socket->bytesAvailable() > 0
        || ::recv(int(m_socket->socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void ServerConnection::releaseLargeFrame()
{
    // A one-piece reply may be tens of megabytes; the parts' buffer stays for the next read.
    if (m_frame.capacity() > kKeptFrameBytes)
        m_frame = QByteArray();
}

void ServerConnection::receive(char *to, qsizetype n, const QString &method, const QDeadlineTimer &deadline)
{
    // What the socket object buffered itself (while it waited to write a large call) first.
    if (const qint64 held = std::min<qint64>(m_socket->bytesAvailable(), n); held > 0) {
        const qint64 got = m_socket->read(to, held);
        if (got > 0) {
            to += got;
            n -= got;
        }
    }
    const int fd = int(m_socket->socketDescriptor());
    while (n > 0) {
        const ssize_t got = ::recv(fd, to, size_t(n), MSG_DONTWAIT);
        if (got > 0) {
            to += got;
            n -= got;
            continue;
        }
        if (got == 0)
            fail(ConnectionError::Kind::Lost, QStringLiteral("与服务器的连接已断开"));
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            fail(ConnectionError::Kind::Lost, QStringLiteral("与服务器的连接已断开: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        // Nothing yet: the thread sleeps in the system until the bytes arrive (no timer
        // of ours wakes it before).
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            fail(ConnectionError::Kind::TimedOut, QStringLiteral("等待服务器应答 %1 超时").arg(method));
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)));
        if (rc < 0 && errno != EINTR)
            fail(ConnectionError::Kind::Lost, QStringLiteral("与服务器的连接已断开: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (rc == 0 && deadline.hasExpired())
            fail(ConnectionError::Kind::TimedOut, QStringLiteral("等待服务器应答 %1 超时").arg(method));
    }
}

void ServerConnection::receiveFrame(const QString &method, const QDeadlineTimer &deadline)
{
    char head[4];
    receive(head, 4, method, deadline);
    const std::uint32_t len = qFromBigEndian<std::uint32_t>(head);
    if (len > wire::DefaultMaxFrame)
        fail(ConnectionError::Kind::Protocol, QStringLiteral("通讯数据帧过大 (%1 字节)").arg(len));
    m_frame.resize(qsizetype(len)); // keeps its capacity: no fresh memory for the next part
    receive(m_frame.data(), qsizetype(len), method, deadline);
}

QString maskSecrets(const QString &text, const QStringList &knownSecrets)
{
    static const QRegularExpression assignment(
        QStringLiteral("((?:\\b|\\[)[\\w.\\[\\]]*(?:passw|pwd)[\\w\\]]*\\s*(?:=|<>|!=|\\blike\\b)\\s*N?)'(?:[^']|'')*'"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.replace(assignment, QStringLiteral("\\1'******'"));
    // insert [into] T (a, Passwd, ...) values ('x', 'secret', ...)
    static const QRegularExpression insert(
        QStringLiteral("\\binsert\\s+(?:into\\s+)?[\\w.\\[\\]]+\\s*\\(([^)]*)\\)\\s*values\\s*\\("),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch m = insert.match(out, from);
        if (!m.hasMatch())
            break;
        from = m.capturedEnd(0);
        const QStringList cols = m.captured(1).split(QLatin1Char(','));
        QList<int> secretCols;
        for (int i = 0; i < cols.size(); ++i) {
            const QString c = cols[i].trimmed().toLower();
            if (c.contains(QLatin1String("passw")) || c.contains(QLatin1String("pwd")))
                secretCols.append(i);
        }
        if (secretCols.isEmpty())
            continue;
        // Walk the value list, masking the quoted literals at the secret positions.
        int col = 0;
        qsizetype i = from;
        while (i < out.size() && out[i] != QLatin1Char(')')) {
            if (out[i] == QLatin1Char('\'')) {
                qsizetype j = i + 1;
                while (j < out.size()) {
                    if (out[j] == QLatin1Char('\'')) {
                        if (j + 1 < out.size() && out[j + 1] == QLatin1Char('\'')) {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                if (secretCols.contains(col)) {
                    const QString mask = QStringLiteral("'******'");
                    out.replace(i, j - i + 1, mask);
                    i += mask.size();
                } else {
                    i = j + 1;
                }
                continue;
            }
            if (out[i] == QLatin1Char(','))
                ++col;
            ++i;
        }
    }
    for (const QString &s : knownSecrets) {
        if (s.size() >= 4) // a short secret would mask ordinary words
            out.replace(s, QStringLiteral("******"));
    }
    return out;
}

} // namespace plat
