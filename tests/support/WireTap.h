// WireTap: a relay on a loopback port between a client and a server, from its own thread,
// that passes every byte on unchanged and notes the frames: each call the client made and
// how many parts came ahead of its reply. Lets a test see how a real client talked to the
// real server.
#pragma once

#include "LoopbackListener.h"
#include "Wire.h"

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>

class WireTap
{
public:
    struct Call
    {
        std::uint32_t id = 0;
        QString method;
        QString firstArgument; // a text's (the statement of a read)
        int parts = 0;         // frames of parts before the reply
        bool replied = false;
        int connection = 0;    // the relayed connections in the order they came
    };

    explicit WireTap(quint16 serverPort)
        : m_serverPort(serverPort), m_listener([this](QTcpSocket *client) { relay(client); })
    {
    }

    quint16 port() const { return m_listener.port(); }
    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    void relay(QTcpSocket *client)
    {
        const int connection = ++m_connections;
        auto *server = new QTcpSocket(client);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        auto up = std::make_shared<plat::wire::FrameReader>();
        auto down = std::make_shared<plat::wire::FrameReader>();
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, server, up, connection] {
            const QByteArray bytes = client->readAll();
            server->write(bytes);
            up->append(bytes);
            QByteArray payload;
            while (up->next(payload)) {
                const plat::wire::Call c = plat::wire::decodeCall(payload);
                QMutexLocker lock(&m_mutex);
                m_calls.append({c.id, c.method, c.args.value(0).toString(), 0, false, connection});
            }
        });
        QObject::connect(server, &QTcpSocket::readyRead, client, [this, client, server, down, connection] {
            const QByteArray bytes = server->readAll();
            client->write(bytes);
            down->append(bytes);
            QByteArray payload;
            while (down->next(payload)) {
                std::uint32_t id = 0;
                const bool part = plat::wire::isPart(payload);
                if (part)
                    plat::wire::partBytes(payload, id);
                else
                    id = plat::wire::decodeReply(payload).id;
                QMutexLocker lock(&m_mutex);
                for (Call &c : m_calls)
                    if (c.connection == connection && c.id == id && !c.replied) {
                        c.parts += part ? 1 : 0;
                        c.replied = !part;
                    }
            }
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, [client, server] {
            server->disconnectFromHost();
            client->deleteLater();
        });
        QObject::connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    }

    quint16 m_serverPort;
    int m_connections = 0; // only the relay's thread counts
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    LoopbackListener m_listener; // last: it stops before what its connections use goes
};
