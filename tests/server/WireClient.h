// WireClient: a bare blocking client of the wire protocol for server tests (one socket, the
// frames as the codec makes them, no reconnect or logon of its own).
#pragma once

#include "DataPacket.h"
#include "Wire.h"

#include <QTcpSocket>

#include <memory>

namespace zentortest {

class WireClient
{
public:
    WireClient(const QString &host, quint16 port);
    bool connected() const;

    plat::wire::Reply call(const QString &method, const plat::VariantList &args = {});
    // Sends raw bytes; returns the reply frame that comes back, if any, before the server
    // closes the connection or the timeout passes.
    bool sendRaw(const QByteArray &bytes);
    bool readReply(plat::wire::Reply &out, int timeoutMs = 10000);
    // True when the server closed the connection (waits up to the timeout).
    bool waitClosed(int timeoutMs = 10000);
    void abort();
    quint16 localPort() const;

    // Conveniences on top of call().
    bool logon(const QString &user, const QString &encPassword);
    bool logonDemo();
    // Gives the initial management password: the account-set methods are served.
    bool unlockAccountSets();
    plat::DataPacket getData(const QString &sql); // fails the test on an error reply
    int runSqlEx(const QString &sql);              // rows changed; fails the test on error

private:
    std::unique_ptr<QTcpSocket> m_socket;
    plat::wire::FrameReader m_reader;
    quint32 m_next = 1;
};

// The packet a GetData reply carries (compressed or not); empty for null.
plat::DataPacket packetOf(const plat::wire::Reply &r);

// The value of cell (row, field name) of a packet.
plat::Variant cell(const plat::DataPacket &p, int row, const QString &field);

} // namespace zentortest
