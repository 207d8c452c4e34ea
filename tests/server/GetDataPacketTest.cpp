// GetData's packet on both roads: sent as it is to a client on the same machine, zlib
// compressed otherwise, with the same rows either way. The rows carry the values whose
// encoding has edges: texts beyond the basic plane, empty texts beside nulls, repeated
// texts, the 64-bit integer limits, bytes, dates with milliseconds.
#include "WireClient.h"

#include "DataFolder.h"
#include "Packet.h"
#include "Session.h"
#include "TestServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace zentortest;
using plat::DataPacket;
using plat::Variant;

namespace {

const QString kQuery = QStringLiteral("select id, Big, Name, Img, Stamp, Amt, Flag from PacketEdges order by id");

void makeTable()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    zentor::TestServer &s = zentor::TestServer::instance();
    s.adminSql(QStringLiteral("create table PacketEdges (id int not null primary key, Big bigint, Name varchar(40), "
                              "Img image, Stamp datetime, Amt numeric(12,2), Flag bit)"));
    s.adminSql(QStringLiteral(
        "insert PacketEdges values(1, 9223372036854775807, N'\U0001F600泵车', 0x00ff41, '2024-02-29 23:59:59.997', 1234.56, 1)\n"
        "insert PacketEdges values(2, -9223372036854775808, N'\U0001F600泵车', 0x, '1899-12-30', -0.01, 0)\n"
        "insert PacketEdges values(3, 0, N'', null, null, null, null)\n"
        "insert PacketEdges values(4, null, null, null, '2024-03-05 08:30', 0, 1)\n"
        "insert PacketEdges values(5, 1, N'', 0x00, '2024-03-05', 0, 1)"));
}

void expectEdgeRows(const DataPacket &p)
{
    ASSERT_EQ(p.rowCount(), 5);
    const auto at = [&](int r, const char *f) { return cell(p, r, QLatin1String(f)); };
    EXPECT_EQ(at(0, "Big").toInt64(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(at(1, "Big").toInt64(), std::numeric_limits<qint64>::min());
    EXPECT_TRUE(at(3, "Big").isNull());
    EXPECT_EQ(at(0, "Name").toString(), QStringLiteral("\U0001F600泵车"));
    EXPECT_EQ(at(1, "Name").toString(), QStringLiteral("\U0001F600泵车"));
    EXPECT_TRUE(at(2, "Name").isText());
    EXPECT_TRUE(at(2, "Name").toString().isEmpty());
    EXPECT_TRUE(at(3, "Name").isNull());
    EXPECT_TRUE(at(4, "Name").isText());
    EXPECT_EQ(at(0, "Img").toBytes(), QByteArray("\x00\xff\x41", 3));
    EXPECT_TRUE(at(2, "Img").isNull());
    EXPECT_EQ(at(4, "Img").toBytes(), QByteArray(1, '\0'));
    EXPECT_EQ(at(0, "Stamp").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 997)));
    EXPECT_EQ(at(1, "Stamp").toDateTimeValue(), 0.0);
    EXPECT_TRUE(at(2, "Stamp").isNull());
    EXPECT_EQ(at(3, "Stamp").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    EXPECT_DOUBLE_EQ(at(0, "Amt").toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(at(1, "Amt").toDouble(), -0.01);
    EXPECT_TRUE(at(2, "Amt").isNull());
    EXPECT_TRUE(at(0, "Flag").toBool());
    EXPECT_FALSE(at(1, "Flag").toBool());
}

// A session as a connection of the server has it, logged on as the demo operator.
struct LoggedOnSession
{
    zentor::Session session;
    explicit LoggedOnSession(const std::function<void(zentor::ServerConfig &)> &configure = {})
        : session(zentor::DataFolder(configured(configure)))
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        const plat::wire::Reply r = session.handle({1, QStringLiteral("Logon"), {Variant(s.demoUser()), Variant(s.demoPasswordEnciphered())}});
        EXPECT_TRUE(r.ok && r.result.toInt64() > 0) << r.error.toStdString();
    }
    plat::wire::Reply getData(const QString &sql) { return session.handle({2, QStringLiteral("GetData"), {Variant(sql)}}); }
    static zentor::ServerConfig configured(const std::function<void(zentor::ServerConfig &)> &configure)
    {
        zentor::ServerConfig c = zentor::ServerConfig::load(zentor::TestServer::instance().dataDir());
        if (configure)
            configure(c);
        return c;
    }
};

} // namespace

TEST(GetDataPacket, ALocalClientGetsThePacketAsItIs)
{
    makeTable();
    WireClient c(zentor::TestServer::instance().host(), zentor::TestServer::instance().port());
    ASSERT_TRUE(c.logonDemo());
    const plat::wire::Reply r = c.call(QStringLiteral("GetData"), {Variant(kQuery)});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(DataPacket::looksBinary(r.result.toBytes()));
    expectEdgeRows(packetOf(r));
}

TEST(GetDataPacket, CompressedAndPlainPacketsCarryTheSameRows)
{
    makeTable();
    LoggedOnSession s;
    s.session.setCompressPackets(true);
    const plat::wire::Reply compressed = s.getData(kQuery);
    ASSERT_TRUE(compressed.ok) << compressed.error.toStdString();
    const QByteArray stream = compressed.result.toBytes();
    EXPECT_FALSE(DataPacket::looksBinary(stream));
    s.session.setCompressPackets(false);
    const plat::wire::Reply plain = s.getData(kQuery);
    ASSERT_TRUE(plain.ok) << plain.error.toStdString();
    EXPECT_EQ(plat::zlibInflate(stream), plain.result.toBytes());
    expectEdgeRows(packetOf(compressed));
    // A statement without rows stays null on both roads.
    EXPECT_TRUE(s.getData(QStringLiteral("update PacketEdges set Flag=Flag where 1=0")).result.isNull());
}

// In parts to a client on another machine: every part is a compressed packet of the same
// fields, and the parts and the reply together hold the rows of the plain packet in order.
TEST(GetDataPacket, PartsToARemoteClientAreCompressedPacketsOfTheRows)
{
    makeTable();
    LoggedOnSession s;
    QList<QByteArray> parts;
    s.session.setPartWriter([&parts](const QByteArray &part) { parts.append(part); }, 1);
    s.session.setCompressPackets(true);
    const plat::wire::Reply r = s.session.handle({3, QStringLiteral("GetDataInParts"), {Variant(kQuery)}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(parts.size(), 5); // one row a part, the reply's packet empty of rows
    DataPacket all;
    for (const QByteArray &part : parts) {
        EXPECT_FALSE(DataPacket::looksBinary(part));
        const DataPacket p = DataPacket::fromBinary(plat::zlibInflate(part));
        if (all.fields.isEmpty())
            all.fields = p.fields;
        ASSERT_EQ(p.fields, all.fields);
        ASSERT_EQ(p.rowCount(), 1);
        all.cells.append(p.cells);
    }
    EXPECT_EQ(packetOf(r).rowCount(), 0);
    expectEdgeRows(all);
}

// The server reads each date cell once per distinct text of its column: a column's dates
// must come out right whether they repeat, change to a text of the same length, come back
// after a null, or sit beside another date column holding the previous row's date.
TEST(GetDataPacket, DatesComeOutRightRowAfterRow)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    s.adminSql(QStringLiteral("create table PacketDates (id int not null primary key, D datetime, Prev datetime)"));
    const QDateTime a(QDate(2024, 3, 5), QTime(8, 30));
    const QDateTime b(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime leap(QDate(2024, 2, 29), QTime(23, 59, 59, 997));
    const QDateTime old(QDate(1900, 3, 1), QTime(0, 0));
    const QList<QDateTime> dates = {a, a, b, a, QDateTime(), a, leap, leap, old, b};
    QString batch;
    for (int i = 0; i < dates.size(); ++i) {
        const auto literal = [](const QDateTime &d) {
            return d.isValid() ? QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('\'')
                               : QStringLiteral("null");
        };
        batch += QStringLiteral("insert PacketDates values(%1, %2, %3)\n")
                     .arg(i)
                     .arg(literal(dates[i]), literal(i > 0 ? dates[i - 1] : old));
    }
    s.adminSql(batch);
    WireClient c(s.host(), s.port());
    ASSERT_TRUE(c.logonDemo());
    const DataPacket p = c.getData(QStringLiteral("select id, D, Prev from PacketDates order by id"));
    ASSERT_EQ(p.rowCount(), dates.size());
    for (int i = 0; i < dates.size(); ++i) {
        const Variant d = cell(p, i, QStringLiteral("D"));
        if (dates[i].isValid())
            EXPECT_EQ(d.toDateTime(), dates[i]) << "row " << i;
        else
            EXPECT_TRUE(d.isNull()) << "row " << i;
        const QDateTime prev = i > 0 ? dates[i - 1] : old;
        if (prev.isValid())
            EXPECT_EQ(cell(p, i, QStringLiteral("Prev")).toDateTime(), prev) << "row " << i;
    }
}

// A result smaller than the part size still leaves while the statement reads: a first small
// part, then growing ones, none above the part size, all the rows whole and in order.
TEST(GetDataPacket, ASmallResultLeavesInGrowingParts)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    s.adminSql(QStringLiteral("create table PacketParts (id int not null primary key, Name varchar(100))"));
    s.adminSql(QStringLiteral("insert PacketParts values(1, N'%1')").arg(QString(90, QChar(u'泵'))));
    for (int n = 1; n < 1024; n *= 2)
        s.adminSql(QStringLiteral("insert PacketParts select id + %1, Name from PacketParts").arg(n));
    LoggedOnSession session;
    const qint64 partBytes = 512 * 1024;
    QList<QByteArray> parts;
    session.session.setPartWriter([&parts](const QByteArray &part) { parts.append(part); }, partBytes);
    session.session.setCompressPackets(false);
    const QString sql = QStringLiteral("select * from PacketParts order by id");
    const plat::wire::Reply r = session.session.handle({3, QStringLiteral("GetDataInParts"), {Variant(sql)}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray last = r.result.toBytes();
    ASSERT_GE(parts.size(), 3) << "a result of " << (parts.size() + 1) << " packets";
    EXPECT_LT(parts.first().size(), 64 * 1024);
    QList<int> ids;
    for (const QByteArray &part : std::as_const(parts) + QList<QByteArray>{last}) {
        EXPECT_LE(part.size(), partBytes + 4096);
        const DataPacket p = DataPacket::fromBinary(part);
        for (int row = 0; row < p.rowCount(); ++row)
            ids.append(cell(p, row, QStringLiteral("id")).toInt());
    }
    for (int i = 1; i < parts.size(); ++i)
        EXPECT_GE(parts[i].size(), parts[i - 1].size());
    ASSERT_EQ(ids.size(), 1024);
    for (int i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], i + 1);
}

// The limit on a result's size counts every part sent ahead: a result whose parts each stay
// far below it, but not together, is refused with the message, and one below it is whole.
TEST(GetDataPacket, TheResultLimitCountsThePartsAlreadySent)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    s.adminSql(QStringLiteral("create table PacketLimit (id int not null primary key, Name varchar(100))"));
    s.adminSql(QStringLiteral("insert PacketLimit values(1, N'%1')").arg(QString(90, QChar(u'泵'))));
    for (int n = 1; n < 1024; n *= 2)
        s.adminSql(QStringLiteral("insert PacketLimit select id + %1, Name from PacketLimit").arg(n));
    const qint64 limit = 64 * 1024, partBytes = 16 * 1024; // the rows take about 280 KB
    struct Case { const char *sql; bool refused; int rows; };
    const Case cases[] = {
        {"select * from PacketLimit order by id", true, 0},
        {"select * from PacketLimit where id <= 150 order by id", false, 150},
        // a batch whose results pass the limit only together: the client gets the last one whole
        {"select * from PacketLimit where id <= 180 order by id  select * from PacketLimit where id > 844 order by id", false, 180},
    };
    for (const Case &c : cases) {
        LoggedOnSession session([&](zentor::ServerConfig &config) { config.maxResultBytes = limit; });
        qint64 sent = 0, largest = 0;
        QList<QByteArray> parts; // of the result the client keeps: an empty part drops those before
        session.session.setPartWriter([&](const QByteArray &part) {
            sent += part.size();
            largest = std::max<qint64>(largest, part.size());
            if (part.isEmpty())
                parts.clear();
            else
                parts << part;
        }, partBytes);
        session.session.setCompressPackets(false);
        const plat::wire::Reply r = session.session.handle({3, QStringLiteral("GetDataInParts"), {Variant(QString::fromUtf8(c.sql))}});
        EXPECT_LT(largest, limit) << c.sql;
        if (c.refused) {
            EXPECT_FALSE(r.ok) << c.sql;
            EXPECT_TRUE(r.error.contains(QStringLiteral("请缩小查询范围"))) << r.error.toStdString();
            EXPECT_LE(sent, limit + partBytes) << "the parts went on past the limit";
        } else {
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_GT(sent, 0) << "the rows left in parts";
            int rows = 0;
            for (const QByteArray &part : std::as_const(parts) + QList<QByteArray>{r.result.toBytes()})
                rows += DataPacket::fromBinary(part).rowCount();
            EXPECT_EQ(rows, c.rows) << c.sql;
        }
    }
}

// A sink that takes a second result of a batch (the rows sent of the first announced dropped by
// an empty part) counts that result's bytes from nothing: two results each under the limit
// arrive, the last one whole.
TEST(GetDataPacket, EachResultInTheSinkCountsOnItsOwn)
{
    zentor::PacketSink sink;
    sink.setMaxBytes(64 * 1024);
    QList<QByteArray> parts;
    sink.sendInParts(16 * 1024, [&](const QByteArray &part) {
        if (part.isEmpty())
            parts.clear();
        else
            parts << part;
    });
    zentor::ColumnDef id, name;
    id.name = QStringLiteral("id");
    id.type = zentor::ColumnType::Integer;
    id.size = 4;
    name.name = QStringLiteral("Name");
    name.size = 100;
    const Variant text(QString(90, QChar(u'泵'))); // 180 rows: about 50 KB
    for (int result = 0; result < 2; ++result) {
        sink.begin({id, name});
        for (int r = 1; r <= 180; ++r) {
            const Variant row[] = {Variant(result * 1000 + r), text};
            ASSERT_NO_THROW(sink.row(row, 2)) << "result " << result << " row " << r;
        }
    }
    ASSERT_FALSE(parts.isEmpty()) << "the rows left in parts";
    QList<int> ids;
    for (const QByteArray &part : std::as_const(parts) + QList<QByteArray>{sink.finish()}) {
        const DataPacket p = DataPacket::fromBinary(part);
        for (int row = 0; row < p.rowCount(); ++row)
            ids << cell(p, row, QStringLiteral("id")).toInt();
    }
    ASSERT_EQ(ids.size(), 180);
    EXPECT_EQ(ids.first(), 1001);
    EXPECT_EQ(ids.last(), 1180);
}

// The limit as the administrator writes it in zentor.ini: a whole number of bytes from 1024 to
// what one packet can carry; anything else leaves the default (the largest).
TEST(GetDataPacket, TheResultLimitSettingTakesOnlyWhatAPacketCanCarry)
{
    const qint64 largest = plat::MaxPacketBytes;
    ASSERT_EQ(zentor::ServerConfig().maxResultBytes, largest);
    struct Case { const char *text; qint64 limit; };
    const Case cases[] = {
        {"65536", 65536}, {"1024", 1024}, {"268435456", largest}, {"268435457", largest}, {"99999999999", largest},
        {"1023", largest}, {"-1", largest}, {"64MB", largest}, {"", largest},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QFile ini(dir.filePath(QStringLiteral("zentor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Server]\nMaxResultBytes=") + c.text + '\n');
        ini.close();
        EXPECT_EQ(zentor::ServerConfig::load(dir.path()).maxResultBytes, c.limit) << '"' << c.text << '"';
    }
}
