/*
 * Runs one blocking TCP connection to the server for tests. call() numbers each request, encodes
 * and frames it, then writes it with sendRaw. It waits in readReply, which feeds socket bytes into
 * the frame reader until one whole reply payload comes out. getData and runSqlEx wrap call() and
 * record a test failure on an error reply, and packetOf and cell unpack what GetData returns.
 */
#include "WireClient.h"

#include "TestServer.h"
#include "ServerCalls.h"

#include <gtest/gtest.h>

namespace zentortest {

WireClient::WireClient(const QString &host, quint16 port) : m_socket(std::make_unique<QTcpSocket>())
{
    m_socket->connectToHost(host, port);
    m_socket->waitForConnected(10000);
}

bool WireClient::connected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool WireClient::sendRaw(const QByteArray &bytes)
{
    if (m_socket->write(bytes) != bytes.size())
        return false;
    return m_socket->waitForBytesWritten(10000);
}

bool WireClient::readReply(plat::wire::Reply &out, int timeoutMs)
{
    QByteArray payload;
    // Bytes left over from an earlier read may already hold a full frame, so the reader is asked
    // first. The socket is waited on only when nothing is buffered, and a timeout gives false with
    // out untouched.
    while (!m_reader.next(payload)) {
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(timeoutMs))
            return false;
        m_reader.append(m_socket->readAll());
    }
    out = plat::wire::decodeReply(payload);
    return true;
}

bool WireClient::waitClosed(int timeoutMs)
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return true;
    // Drain whatever comes until the peer closes.
    while (m_socket->state() != QAbstractSocket::UnconnectedState) {
        // A timeout with no data still counts as closed if the socket has dropped meanwhile.
        if (!m_socket->waitForReadyRead(timeoutMs))
            return m_socket->state() == QAbstractSocket::UnconnectedState;
        m_socket->readAll();
    }
    return true;
}

quint16 WireClient::localPort() const
{
    return m_socket->localPort();
}

void WireClient::abort()
{
    m_socket->abort();
}

plat::wire::Reply WireClient::call(const QString &method, const plat::VariantList &args)
{
    plat::wire::Call c;
    // Ids rise by one per call on this client, starting at 1.
    c.id = m_next++;
    c.method = method;
    c.args = args;
    plat::wire::Reply r;
    // Preset as a failure so that a failed write returns "no reply" without reading.
    r.ok = false;
    r.error = QStringLiteral("no reply");
    if (!sendRaw(plat::wire::frame(plat::wire::encodeCall(c))))
        return r;
    if (!readReply(r, 60000)) {
        r.ok = false;
        r.error = QStringLiteral("no reply");
    }
    return r;
}

bool WireClient::logon(const QString &user, const QString &encPassword)
{
    const plat::wire::Reply r = call(QStringLiteral("Logon"), {plat::Variant(user), plat::Variant(encPassword)});
    // The logon counts only when the reply is ok and its result is a positive number.
    return r.ok && r.result.toInt64() > 0;
}

bool WireClient::logonDemo()
{
    auto &s = zentor::TestServer::instance();
    return logon(s.demoUser(), s.demoPasswordEnciphered());
}

bool WireClient::unlockAccountSets()
{
    const auto &s = zentor::TestServer::instance();
    return call(QStringLiteral("AccountAuth"), {plat::Variant(s.managementPasswordEnciphered())}).ok;
}

plat::DataPacket WireClient::getData(const QString &sql)
{
    const plat::wire::Reply r = call(QStringLiteral("GetData"), {plat::Variant(sql)});
    EXPECT_TRUE(r.ok) << sql.toStdString() << ": " << r.error.toStdString();
    if (!r.ok)
        return {};
    return packetOf(r);
}

plat::DataPacket packetOf(const plat::wire::Reply &r)
{
    // A null or empty result is an empty packet, for example a query with no data.
    if (r.result.isEmptyOrNull())
        return {};
    plat::Variant packet;
    plat::ServerCalls::decompressDataPacket(r.result, packet);
    return plat::DataPacket::fromBinary(packet.toBytes());
}

int WireClient::runSqlEx(const QString &sql)
{
    const plat::wire::Reply r = call(QStringLiteral("RunSqlEx"), {plat::Variant(sql), plat::Variant(0)});
    EXPECT_TRUE(r.ok) << sql.toStdString() << ": " << r.error.toStdString();
    // The changed-row count comes back in args[1], and -1 stands for an error reply or a reply too
    // short to carry it.
    return r.ok && r.args.size() > 1 ? r.args[1].toInt() : -1;
}

plat::Variant cell(const plat::DataPacket &p, int row, const QString &field)
{
    const int f = p.fieldIndex(field);
    // An unknown field name or a row past the end gives an empty Variant instead of failing.
    if (f < 0 || row >= p.rowCount())
        return {};
    return p.cell(row, f);
}

} // namespace zentortest
