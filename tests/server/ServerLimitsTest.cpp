// The server under attack and load, over real loopback sockets: connection caps, logon and
// stall deadlines, what is decoded before logon, runaway statements, the frame limit
// against the largest real change logs, throttled failed logons, log lines that cannot be
// forged.
#include "WireClient.h"
#include "QtWarnings.h"

#include "DataFolder.h"
#include "Server.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace zentortest;
using plat::DataPacket;
using plat::FieldDef;
using plat::FieldType;
using plat::RowState;
using plat::Variant;
using plat::wire::Reply;

namespace {

zentor::TestServer &server()
{
    return zentor::TestServer::instance();
}

std::unique_ptr<WireClient> connectTo(quint16 port)
{
    auto c = std::make_unique<WireClient>(server().host(), port);
    EXPECT_TRUE(c->connected());
    return c;
}

QByteArray callPayload(const QString &method, const plat::VariantList &args)
{
    plat::wire::Call call;
    call.id = 7;
    call.method = method;
    call.args = args;
    return plat::wire::encodeCall(call);
}

// A GetData call whose one argument, of the given type, announces `announced` bytes but
// holds only "select 1".
QByteArray callWithAnOverlongString(plat::Variant::Type type, quint32 announced)
{
    QByteArray payload = callPayload(QStringLiteral("GetData"), {});
    payload.chop(4);
    char n[4];
    qToBigEndian<quint32>(1, n);
    payload.append(n, 4);
    payload.append(char(type));
    qToBigEndian<quint32>(announced, n);
    payload.append(n, 4);
    payload.append("select 1");
    return payload;
}

// Sends the frame on a logged-on connection: the reply refuses it naming `message`, and the
// server closes that connection.
void expectRefusedOnTheWire(const QByteArray &payload, const QString &message)
{
    WireClient c(server().host(), server().port());
    ASSERT_TRUE(c.logonDemo());
    ASSERT_TRUE(c.sendRaw(plat::wire::frame(payload)));
    Reply r;
    ASSERT_TRUE(c.readReply(r));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(message)) << r.error.toStdString();
    EXPECT_TRUE(c.waitClosed());
}

} // namespace

TEST(ServerLimits, ConnectionsBeyondTheCapsAreRefusedAndTheServerKeepsServing)
{
    auto extra = server().startAnother([](zentor::ServerConfig &c) {
        c.maxConnections = 6;
        c.maxConnectionsPerPeer = 4;
    });
    // Four from this address are served, the fifth is refused with a reason.
    std::vector<std::unique_ptr<WireClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(connectTo(extra->port()));
        ASSERT_TRUE(held.back()->logonDemo()) << i;
    }
    {
        WireClient fifth(server().host(), extra->port());
        Reply r;
        ASSERT_TRUE(fifth.readReply(r, 10000));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("连接过多"))) << r.error.toStdString();
        EXPECT_TRUE(fifth.waitClosed());
    }
    EXPECT_EQ(extra->server().refusedConnections(), 1);

    // A closed connection frees its place.
    const int closedBefore = extra->server().closedConnections();
    held.front()->abort();
    held.erase(held.begin());
    ASSERT_TRUE(extra->server().waitForClosedConnections(closedBefore + 1, 10000));
    held.push_back(connectTo(extra->port()));
    EXPECT_TRUE(held.back()->logonDemo());
    for (auto &c : held)
        EXPECT_EQ(c->getData(QStringLiteral("select count(*) from customer")).rowCount(), 1);
}

TEST(ServerLimits, SilentHalfSentAndNeverLoggedOnConnectionsAreClosed)
{
    auto extra = server().startAnother([](zentor::ServerConfig &c) {
        c.logonTimeoutMs = 300;
        c.frameStallMs = 300;
        c.idleTimeoutMs = 400;
    });
    struct Case
    {
        const char *what;
        bool logOn;
        QByteArray send;
    };
    const QByteArray half = plat::wire::frame(callPayload(QStringLiteral("GetData"), {Variant(QStringLiteral("select 1"))})).left(9);
    const Case cases[] = {
        {"never logs on", false, {}},
        {"stalls in a frame before logon", false, half},
        {"stalls in a frame after logon", true, half},
        {"idle after logon", true, {}},
    };
    // A peer gone before its deadline is told nothing: no write to a closed socket.
    testsupport::QtWarnings warnings;
    for (const Case &c : cases) {
        WireClient client(server().host(), extra->port());
        ASSERT_TRUE(client.connected()) << c.what;
        if (c.logOn)
            ASSERT_TRUE(client.logonDemo()) << c.what;
        if (!c.send.isEmpty())
            ASSERT_TRUE(client.sendRaw(c.send)) << c.what;
        EXPECT_TRUE(extra->server().waitForPeerClosed(client.localPort(), 10000)) << c.what;
        EXPECT_TRUE(client.waitClosed(10000)) << c.what;
    }
    EXPECT_EQ(warnings.take().toStdString(), "");
}

TEST(ServerLimits, BeforeLogonOnlyLogonArgumentsAreDecodedAndFramesAreSmall)
{
    // A call other than Logon/OpenAccount is refused without decoding its arguments: an
    // argument list that would not even decode gets the plain refusal.
    WireClient c(server().host(), server().port());
    ASSERT_TRUE(c.connected());
    QByteArray payload = callPayload(QStringLiteral("GetData"), {});
    payload.chop(4);
    char count[4];
    qToBigEndian<quint32>(0xFFFFFFFFu, count);
    payload.append(count, 4); // announces four billion arguments
    ASSERT_TRUE(c.sendRaw(plat::wire::frame(payload)));
    Reply r;
    ASSERT_TRUE(c.readReply(r));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("没有登录"))) << r.error.toStdString();
    EXPECT_TRUE(c.logonDemo()); // the connection still serves

    // Before logon a frame larger than any logon closes the connection...
    WireClient big(server().host(), server().port());
    ASSERT_TRUE(big.sendRaw(plat::wire::frame(callPayload(QStringLiteral("Logon"), {Variant(QString(40000, u'x')), Variant(QString())}))));
    EXPECT_TRUE(big.waitClosed());
    // ...and after logon the same frame is an ordinary call.
    WireClient later(server().host(), server().port());
    ASSERT_TRUE(later.logonDemo());
    const Reply ok = later.call(QStringLiteral("GetData"), {Variant(QStringLiteral("select len('%1') as n").arg(QString(40000, u'x')))});
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
}

TEST(ServerLimits, DecodedValuesPerFrameAreBounded)
{
    // 200,000 empty values in 200 KB would decode into several megabytes of values.
    QByteArray payload = callPayload(QStringLiteral("RegUserInfo"), {});
    payload.chop(4);
    char n[4];
    qToBigEndian<quint32>(1, n);
    payload.append(n, 4);
    payload.append(char(plat::Variant::Type::Array));
    qToBigEndian<quint32>(200000, n);
    payload.append(n, 4);
    payload.append(QByteArray(200000, char(plat::Variant::Type::Empty)));
    EXPECT_THROW(plat::wire::decodeCall(payload), plat::wire::WireError);

    WireClient c(server().host(), server().port());
    ASSERT_TRUE(c.logonDemo());
    ASSERT_TRUE(c.sendRaw(plat::wire::frame(payload)));
    EXPECT_TRUE(c.waitClosed());
}

TEST(ServerLimits, AByteStringLongerThanItsFrameIsRefusedWithTheWireError)
{
    // A text argument that announces nearly 2 GB inside a frame of a few bytes: decoding must
    // stop at the frame's end instead of reading past it.
    const QByteArray payload = callWithAnOverlongString(plat::Variant::Type::Text, 0x7ffffff0u);
    EXPECT_THROW(plat::wire::decodeCall(payload), plat::wire::WireError);
    expectRefusedOnTheWire(payload, QStringLiteral("通讯数据格式错误"));

    WireClient after(server().host(), server().port());
    EXPECT_TRUE(after.logonDemo()); // the server goes on serving
}

// A text or byte string one byte longer than its frame holds: refused by the length check
// itself (its message), the connection closed, the server serving on.
TEST(ServerLimits, AStringOneByteLongerThanItsFrameIsRefusedByTheLengthCheck)
{
    for (const Variant::Type type : {Variant::Type::Bytes, Variant::Type::Text}) {
        const QByteArray payload = callWithAnOverlongString(type, 9); // holds 8 bytes
        try {
            plat::wire::decodeCall(payload);
            ADD_FAILURE() << "decoded";
        } catch (const plat::wire::WireError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("声明的长度超出数据帧"))) << e.what();
        }
        expectRefusedOnTheWire(payload, QStringLiteral("声明的长度超出数据帧"));
    }
    WireClient after(server().host(), server().port());
    EXPECT_TRUE(after.logonDemo());
}

TEST(ServerLimits, TheFrameLimitHoldsTheLargestRealChangeLogs)
{
    // A payroll month saved as edits: 1,000 employees x 60 wage items, each row as its
    // original and its new values; and a 500-line stock bill inserted.
    DataPacket wage;
    FieldDef emp;
    emp.name = QStringLiteral("EmpNo");
    emp.type = FieldType::Text;
    emp.size = 20;
    emp.key = true;
    wage.fields << emp;
    for (int i = 0; i < 60; ++i) {
        FieldDef f;
        f.name = QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
        f.type = FieldType::Decimal;
        f.precision = 12;
        f.scale = 2;
        wage.fields << f;
    }
    for (int r = 0; r < 1000; ++r) {
        plat::VariantList before{Variant(QStringLiteral("E%1").arg(r, 6, 10, QLatin1Char('0')))}, after = before;
        for (int i = 0; i < 60; ++i) {
            before << Variant(1234567.89 + i);
            after << Variant(2345678.91 + i);
        }
        wage.appendRow(before, RowState::Original);
        wage.appendRow(after, RowState::Modified);
    }
    DataPacket bill;
    for (const char *name : {"BillNo", "ItemNo", "GoodsNo", "GoodsName", "Spec", "Unit", "Remark"}) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.size = 60;
        bill.fields << f;
    }
    for (const char *name : {"Qty", "Price", "Amount", "TaxRate", "TaxAmt"}) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = FieldType::Decimal;
        f.precision = 18;
        f.scale = 4;
        bill.fields << f;
    }
    for (int r = 0; r < 500; ++r)
        bill.appendRow({Variant("RK202401000123"), Variant(r + 1), Variant("000123"), Variant(QStringLiteral("混凝土泵车输送管 125mm 高压")),
                        Variant(QStringLiteral("3米 壁厚4.5mm")), Variant(QStringLiteral("根")), Variant(QStringLiteral("备注文字较长的一行说明")),
                        Variant(12.5), Variant(860.0), Variant(10750.0), Variant(0.13), Variant(1397.5)},
                       RowState::Inserted);
    const zentor::ServerConfig defaults;
    for (const DataPacket *delta : {&wage, &bill}) {
        const qsizetype bytes = plat::wire::encodeCall({1, QStringLiteral("UpdateDataEx"), {Variant(delta->toBinary())}}).size();
        // Room to spare: four times the largest real log still fits.
        EXPECT_LT(bytes * 4, qsizetype(defaults.maxFrameBytes)) << bytes;
    }
}

TEST(ServerLimits, ARunawayStatementIsStoppedAndTheConnectionStaysUsable)
{
    auto extra = server().startAnother([](zentor::ServerConfig &c) { c.statementTimeoutMs = 300; });
    WireClient c(server().host(), extra->port());
    ASSERT_TRUE(c.logonDemo());
    const QString endless = QStringLiteral(
        "with n(i) as (select 1 union all select i+1 from n) select count(*) from n");
    const Reply r = c.call(QStringLiteral("GetData"), {Variant(endless)});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("已中止"))) << r.error.toStdString();
    EXPECT_EQ(c.getData(QStringLiteral("select count(*) from customer")).rowCount(), 1);

    // A value larger than the length limit is an error, not gigabytes of memory.
    const Reply huge = c.call(QStringLiteral("GetData"), {Variant(QStringLiteral("select len(replicate(replicate('x',8000),8000)) as n"))});
    EXPECT_FALSE(huge.ok);
}

TEST(ServerLimits, AStatementStopsWhenItsClientGoes)
{
    auto extra = server().startAnother([](zentor::ServerConfig &c) { c.statementTimeoutMs = 3600 * 1000; });
    auto c = std::make_unique<WireClient>(server().host(), extra->port());
    ASSERT_TRUE(c->logonDemo());
    const quint16 port = c->localPort();
    ASSERT_TRUE(c->sendRaw(plat::wire::frame(callPayload(
        QStringLiteral("GetData"), {Variant(QStringLiteral("with n(i) as (select 1 union all select i+1 from n) select count(*) from n"))}))));
    c->abort();
    // Without the interrupt the connection would stay busy for the hour.
    EXPECT_TRUE(extra->server().waitForPeerClosed(port, 20000));
}

TEST(ServerLimits, StopEndsRunningStatementsWithinTheGrace)
{
    auto extra = server().startAnother([](zentor::ServerConfig &c) {
        c.statementTimeoutMs = 3600 * 1000;
        c.stopGraceMs = 20000;
    });
    WireClient c(server().host(), extra->port());
    ASSERT_TRUE(c.logonDemo());
    ASSERT_TRUE(c.sendRaw(plat::wire::frame(callPayload(
        QStringLiteral("GetData"), {Variant(QStringLiteral("with n(i) as (select 1 union all select i+1 from n) select count(*) from n"))}))));
    Reply r;
    EXPECT_FALSE(c.readReply(r, 300)); // still running
    bool stopped = false;
    QMetaObject::invokeMethod(&extra->server(), [&] { stopped = extra->server().stop(); }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(stopped);
}

TEST(ServerLimits, RepeatedFailedLogonsFromOneAddressAreSlowedDown)
{
    auto asked = std::make_shared<std::vector<int>>();
    auto mutex = std::make_shared<QMutex>();
    auto extra = server().startAnother([asked, mutex](zentor::ServerConfig &c) {
        // No real wait in the test: the policy records the failures it was asked about.
        c.failedLogonDelayMs = [asked, mutex](int failures) {
            QMutexLocker lock(mutex.get());
            asked->push_back(failures);
            return 1;
        };
    });
    WireClient c(server().host(), extra->port());
    for (int i = 0; i < zentor::LogonThrottle::FreeFailures + 2; ++i)
        EXPECT_FALSE(c.logon(server().demoUser(), QStringLiteral("wrong")));
    {
        QMutexLocker lock(mutex.get());
        EXPECT_EQ(*asked, (std::vector<int>{5, 6}));
    }
    // A good logon still gets in (after its wait) and clears the address's record.
    EXPECT_TRUE(c.logonDemo());
    EXPECT_FALSE(c.logon(server().demoUser(), QStringLiteral("wrong")));
    QMutexLocker lock(mutex.get());
    EXPECT_EQ(asked->size(), 3u);
}

// What the server writes to its log (stderr) while alive, read back afterwards.
class LogCapture
{
public:
    LogCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    ~LogCapture() { release(); }
    QString text()
    {
        release();
        std::rewind(m_file);
        QByteArray all;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, m_file)) > 0;)
            all.append(buf, qsizetype(n));
        return QString::fromLocal8Bit(all);
    }

private:
    void release()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
    std::FILE *m_file = nullptr;
};

// Wrong management passwords are logged with the client address (never the password) and
// slowed as failed logons are, counted apart: a good logon in between does not wipe the
// record out; the right password does.
TEST(ServerLimits, RepeatedWrongManagementPasswordsAreLoggedAndSlowedDown)
{
    LogCapture log;
    auto asked = std::make_shared<std::vector<int>>();
    auto mutex = std::make_shared<QMutex>();
    auto extra = server().startAnother([asked, mutex](zentor::ServerConfig &c) {
        c.quiet = false;
        c.failedLogonDelayMs = [asked, mutex](int failures) {
            QMutexLocker lock(mutex.get());
            asked->push_back(failures);
            return 1;
        };
    });
    const Variant wrong(server().managementPasswordEnciphered(QStringLiteral("WRONG1")));
    WireClient c(server().host(), extra->port());
    ASSERT_TRUE(c.logonDemo());
    for (int i = 0; i < zentor::LogonThrottle::FreeFailures; ++i)
        EXPECT_FALSE(c.call(QStringLiteral("AccountAuth"), {wrong}).ok);
    ASSERT_TRUE(c.logonDemo());
    EXPECT_FALSE(c.call(QStringLiteral("AccountAuth"), {wrong}).ok);
    {
        QMutexLocker lock(mutex.get());
        EXPECT_EQ(*asked, (std::vector<int>{5}));
    }
    // The right password still gets in (after its wait) and clears the record.
    EXPECT_TRUE(c.call(QStringLiteral("AccountAuth"), {Variant(server().managementPasswordEnciphered())}).ok);
    EXPECT_FALSE(c.call(QStringLiteral("AccountAuth"), {wrong}).ok);
    {
        QMutexLocker lock(mutex.get());
        EXPECT_EQ(*asked, (std::vector<int>{5, 6}));
    }
    const QString lines = log.text();
    const QString refusal = QStringLiteral("account-set management password of [%1] from %2:%3 refused")
                                .arg(server().demoUser(), server().host())
                                .arg(c.localPort());
    EXPECT_EQ(lines.count(refusal), zentor::LogonThrottle::FreeFailures + 2) << lines.toStdString();
    EXPECT_FALSE(lines.contains(wrong.toString())) << lines.toStdString();
}

TEST(ServerLimits, LogLinesCannotBeForged)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {QStringLiteral("GetData"), QStringLiteral("GetData")},
        {QStringLiteral("x\nzentor: logon of [admin] ok"), QStringLiteral("x\\nzentor: logon of [admin] ok")},
        {QStringLiteral("a\rb\tc\\d"), QStringLiteral("a\\rb\\tc\\\\d")},
        {QString(QChar(0x1b)) + QStringLiteral("[2J"), QStringLiteral("\\x{1b}[2J")},
        {QStringLiteral("中文\u2028"), QStringLiteral("中文\\x{2028}")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zentor::escapeForLog(c.in), c.out) << c.in.toStdString();
}
