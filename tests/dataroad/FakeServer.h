// A scripted server for connection tests: speaks the wire codec on an
// ephemeral loopback port from its own thread, so the test thread may block.
// Every method but Logon is refused until the connection has logged on.
#pragma once

#include "Wire.h"
#include "support/LoopbackListener.h"

#include <QHash>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>

// What a handler wants done with the call.
struct FakeAnswer
{
    // Reply sends the encoded reply and Hang sends nothing, so the client times out. Drop aborts
    // the socket, Garbage sends a fixed frame that the client reports as a protocol error, and Raw
    // frames raw as given.
    enum Kind { Reply, Hang, Drop, Garbage, Raw } kind = Reply;
    plat::wire::Reply reply;
    QByteArray raw; // Raw: this payload goes out as the reply frame, as it stands
};

class FakeServer
{
public:
    using Handler = std::function<FakeAnswer(const plat::wire::Call &)>;

    // The listener hands each accepted socket to serve; all further work on that socket happens in
    // its signal handlers.
    FakeServer() : m_listener([this](QTcpSocket *s) { serve(s); }) {}

    quint16 port() const { return m_listener.port(); }
    void on(const QString &method, Handler h)
    {
        QMutexLocker lock(&m_mutex);
        m_handlers.insert(method, std::move(h));
    }
    int logons() const { return m_logons; }
    int connections() const { return m_connections; }
    QString lastLogonPassword() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastPassword;
    }

    // Without explicit args the call's own arguments are echoed, so a handler lists args only when
    // it changes a by-reference one. An explicitly empty list also echoes.
    static FakeAnswer reply(const plat::wire::Call &c, plat::Variant result, plat::VariantList args = {})
    {
        FakeAnswer a;
        a.reply.id = c.id;
        a.reply.result = std::move(result);
        a.reply.args = args.isEmpty() ? c.args : args;
        return a;
    }
    static FakeAnswer error(const plat::wire::Call &c, const QString &text)
    {
        FakeAnswer a;
        a.reply.id = c.id;
        a.reply.ok = false;
        a.reply.error = text;
        return a;
    }

private:
    // State for each connection lives in shared pointers captured by the readyRead lambda. The
    // frame reader buffers partial input across reads, and the logged-on flag means every
    // connection must log on for itself.
    void serve(QTcpSocket *s)
    {
        ++m_connections;
        auto reader = std::make_shared<plat::wire::FrameReader>();
        auto loggedOn = std::make_shared<bool>(false);
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, reader, loggedOn] {
            reader->append(s->readAll());
            QByteArray payload;
            // The loop stops answering buffered frames once the socket leaves the connected state.
            while (s->state() == QAbstractSocket::ConnectedState && reader->next(payload)) {
                const plat::wire::Call c = plat::wire::decodeCall(payload);
                FakeAnswer a;
                if (c.method == QLatin1String("Logon")) {
                    ++m_logons;
                    {
                        QMutexLocker lock(&m_mutex);
                        // The password is the second Logon argument. Only the literal "wrong" is
                        // refused; any other value, including an empty one, logs on.
                        m_lastPassword = c.args.value(1).toString();
                    }
                    const bool ok = c.args.value(1).toString() != QLatin1String("wrong");
                    *loggedOn = ok;
                    a = reply(c, plat::Variant(ok ? 1 : 0));
                } else if (!*loggedOn) {
                    a = error(c, QStringLiteral("请先登录"));
                } else {
                    // The handler is copied under the mutex and called outside it, so the test
                    // thread can register handlers with on while a call runs. An unknown method
                    // gets an error reply.
                    Handler h;
                    {
                        QMutexLocker lock(&m_mutex);
                        h = m_handlers.value(c.method);
                    }
                    a = h ? h(c) : error(c, QStringLiteral("未知的方法 ") + c.method);
                }
                switch (a.kind) {
                case FakeAnswer::Reply:
                    s->write(plat::wire::frame(plat::wire::encodeReply(a.reply)));
                    break;
                case FakeAnswer::Hang:
                    break;
                case FakeAnswer::Drop:
                    s->abort();
                    // return, not break: after abort the socket must not be read from or written
                    // to again.
                    return;
                case FakeAnswer::Garbage:
                    s->write(plat::wire::frame("R\x00\x00"));
                    break;
                case FakeAnswer::Raw:
                    s->write(plat::wire::frame(a.raw));
                    break;
                }
            }
        });
    }

    // These counters are atomic because the serving side increments them while the test thread
    // reads them.
    std::atomic<int> m_logons{0};
    std::atomic<int> m_connections{0};
    mutable QMutex m_mutex;
    QHash<QString, Handler> m_handlers;
    QString m_lastPassword;
    LoopbackListener m_listener; // last: it stops before what its connections use goes
};
