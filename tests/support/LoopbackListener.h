// LoopbackListener: listens on an ephemeral loopback port from a thread of its own, so a test's
// stand-in peer answers while the test's thread waits in a blocking call. Each connection is
// handed, on the listener's thread, to the function given; its sockets are the listener's
// children and go with it.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>

class LoopbackListener
{
public:
    explicit LoopbackListener(std::function<void(QTcpSocket *)> onConnection)
        : m_onConnection(std::move(onConnection))
    {
        m_server = new QTcpServer;
        m_server->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                    while (QTcpSocket *s = m_server->nextPendingConnection())
                        m_onConnection(s);
                });
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~LoopbackListener()
    {
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    quint16 port() const { return m_port; }

private:
    std::function<void(QTcpSocket *)> m_onConnection;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    std::atomic<quint16> m_port{0};
};
