// ServerConnection: the client's TCP connection to the application server.
// Calls are synchronous (one user-interface thread): a call frame goes out, the
// reply frame comes back, by-reference arguments are written back into the
// result, and an error raised by the server is raised here as ServerError.
// Connection failures raise ConnectionError with a kind the shell classifies
// (refused and timed out are told apart by kind, never by message text).
//
// Whenever the connection opens (first call, open(), reconnect) it logs on
// again with the credentials it was given, so a server that restarted or a
// connection that was dropped never serves an anonymous client.
#pragma once

#include "PlatformExport.h"
#include "Variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QDeadlineTimer;
class QTcpSocket;

namespace plat {

class PLATFORM_EXPORT ConnectionError : public std::runtime_error
{
public:
    enum class Kind {
        Refused,      // nobody listens at the address
        TimedOut,     // no connection or no answer in time
        HostNotFound, // the host name does not resolve
        Lost,         // the server closed the connection during a call
        Protocol,     // the server's bytes are not a valid reply
        Other,
    };
    ConnectionError(Kind kind, const QString &message);
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};

// An error the server raised for one call (the database's text).
class PLATFORM_EXPORT ServerError : public std::runtime_error
{
public:
    explicit ServerError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

struct PLATFORM_EXPORT CallResult
{
    Variant value;     // the method's result
    VariantList args;  // every argument as the server left it
};

class PLATFORM_EXPORT ServerConnection
{
public:
    static constexpr quint16 DefaultPort = 4455;

    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // "host" or "host:port" (a port in the text wins over port()).
    void setHost(const QString &hostAndPort);
    QString host() const { return m_host; }
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    // Clamped to 0.1 s .. 10 minutes (a setting read from a file can hold anything).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms < 100 ? 100 : ms > 600000 ? 600000 : ms; }
    void setCallTimeout(int ms) { m_callTimeoutMs = ms; } // <= 0: wait without limit
    int callTimeout() const { return m_callTimeoutMs; }

    // Credentials the connection logs on with after every open. An empty user
    // logs on with nothing (the logon dialog's own connection calls Logon itself).
    void setCredentials(const QString &userId, const QString &encipheredPassword);
    void clearCredentials();
    // Called after each successful open, after the logon; may throw to refuse.
    void setAfterOpen(std::function<void(ServerConnection &)> hook) { m_afterOpen = std::move(hook); }

    void open();    // raises ConnectionError, or ServerError when the logon is refused
    // Logs off and closes: when it returns, the server has let go of the connection's
    // account set (a server that does not answer in the connect time is closed on).
    void close();
    void reconnect() { close(); open(); }
    bool isOpen() const;

    // Calls a remote method. Opens the connection first when it is closed.
    CallResult call(const QString &method, const VariantList &args = {});
    // The same for a method that sends parts of its reply ahead (GetDataInParts): onPart
    // gets each as it arrives, before the call returns; the bytes it is given are valid only
    // during that call (the next part is read into the same buffer). When onPart throws, the
    // connection is closed (the rest of the reply is not read) and the error goes on.
    CallResult call(const QString &method, const VariantList &args, const std::function<void(const QByteArray &part)> &onPart);

private:
    void logOn();
    // Closes the socket at once, saying nothing (a broken connection, a reply left unread).
    void drop();
    // Reads the next frame's payload into m_frame, straight from the socket.
    void receiveFrame(const QString &method, const QDeadlineTimer &deadline);
    void receive(char *to, qsizetype n, const QString &method, const QDeadlineTimer &deadline);
    bool bytesWaiting() const;
    void releaseLargeFrame();
    [[noreturn]] void fail(ConnectionError::Kind kind, const QString &message);

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = DefaultPort;
    int m_connectTimeoutMs = 5000;
    int m_callTimeoutMs = 600000; // stored procedures may run for minutes
    quint32 m_nextId = 1;
    QString m_user;
    QString m_password;
    bool m_loggingOn = false;
    std::function<void(ServerConnection &)> m_afterOpen;
    // The frame being read; kept between calls up to this size (a part is at most 512 KB).
    static constexpr qsizetype kKeptFrameBytes = 4 * 1024 * 1024;
    QByteArray m_frame;
};

// Replaces the quoted literal written to a password column ("Passwd='...'",
// "set passwd='...'", "pwd = N'...'") and every occurrence of a known secret by
// "******". Error texts pass through this before anyone shows or logs them:
// an enciphered password works as the password.
PLATFORM_EXPORT QString maskSecrets(const QString &text, const QStringList &knownSecrets = {});

} // namespace plat
