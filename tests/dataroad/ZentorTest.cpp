// The client side of the data road against the real stand-in server: logon,
// reading a table into a data set, saving inserts, edits and deletes through
// UpdateDataEx, a stale edit refused with nothing applied, typed empty results.
#include "TestServer.h"
#include "DataFolder.h"
#include "Database.h"
#include "Server.h"

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "ServerCalls.h"
#include "ServerConnection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

using namespace plat;

namespace {

struct RecordingSink : ErrorSink
{
    QStringList errors, boxes;
    void showErrorText(const QString &t) override { errors << t; }
    void showErrorBox(const QString &t) override { boxes << t; }
};

// One logged-on client: connection, server calls and an error sink.
struct Client
{
    ServerConnection conn;
    RecordingSink sink;
    ServerCalls calls{conn, &sink};
    explicit Client(quint16 port = 0)
    {
        zentor::TestServer &s = zentor::TestServer::instance();
        conn.setHost(QStringLiteral("%1:%2").arg(s.host()).arg(port ? port : s.port()));
        conn.setCredentials(zentor::TestServer::demoUser(), s.demoPasswordEnciphered());
        conn.setCallTimeout(20000);
    }
    void exec(const QString &sql)
    {
        QString msg;
        ASSERT_TRUE(calls.execMySQL(sql, msg, true)) << msg.toStdString();
    }
    void open(ClientDataSet &ds, const QString &sql)
    {
        ASSERT_TRUE(calls.getData(sql, ds)) << sink.errors.join(QLatin1Char('\n')).toStdString();
    }
};

class Zentor : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        zentor::TestServer::instance();
        client = new Client;
        // No operator may make tables; the fixture makes it directly.
        zentor::TestServer::instance().adminSql(QStringLiteral(
            "create table h3Goods (Goodsid varchar(20) not null primary key, cName varchar(40), "
            "Qty int, Price numeric(12,2), Fdate datetime, bStop bit)"));
    }
    static void TearDownTestSuite()
    {
        delete client;
        client = nullptr;
    }
    void SetUp() override { client->exec(QStringLiteral("delete from h3Goods")); }
    static Client *client;
};

Client *Zentor::client = nullptr;

void fill(ClientDataSet &ds, const QString &id, const QString &name, int qty, double price, const QString &date, bool stop)
{
    ds.append();
    ds.setValue(QStringLiteral("Goodsid"), id);
    ds.setValue(QStringLiteral("cName"), name);
    ds.setValue(QStringLiteral("Qty"), qty);
    ds.setValue(QStringLiteral("Price"), price);
    ds.setValue(QStringLiteral("Fdate"), date);
    ds.setValue(QStringLiteral("bStop"), stop);
    ds.post();
}

// This process's TCP sockets (the client's and the in-process server's ends alike), with
// their ports and whether they send without delay.
struct TcpEnd
{
    quint16 localPort = 0, peerPort = 0;
    bool noDelay = false;
};

QList<TcpEnd> tcpEnds()
{
    QList<TcpEnd> ends;
    for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        struct stat st{};
        if (!ok || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t len = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) != 0 || local.sin_family != AF_INET)
            continue;
        len = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
            continue; // a listening socket
        int flag = 0;
        len = sizeof flag;
        getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &flag, &len);
        ends.append({ntohs(local.sin_port), ntohs(peer.sin_port), flag != 0});
    }
    return ends;
}

} // namespace

// Small frames (a call, the end of an answer) leave at once on both sides: with Nagle's rule
// a reply waited for the peer's delayed acknowledgement, tens of milliseconds per call.
TEST_F(Zentor, BothEndsOfAConnectionSendWithoutDelay)
{
    const quint16 serverPort = zentor::TestServer::instance().port();
    Client fresh;
    ClientDataSet ds;
    fresh.open(ds, QStringLiteral("select 1 as one"));
    const QList<TcpEnd> ends = tcpEnds();
    int pairs = 0;
    for (const TcpEnd &client : ends) {
        if (client.peerPort != serverPort)
            continue;
        EXPECT_TRUE(client.noDelay) << "client end at port " << client.localPort;
        for (const TcpEnd &server : ends)
            if (server.localPort == serverPort && server.peerPort == client.localPort) {
                EXPECT_TRUE(server.noDelay) << "server end for the client at port " << client.localPort;
                ++pairs;
            }
    }
    EXPECT_GE(pairs, 1);
}

// When a connection's close returns, the server has let go of the account set it worked on:
// the set can be dropped at once, whichever way the client closed the connection (closing it,
// opening it again, or letting it go).
TEST_F(Zentor, AClosedConnectionHasLetGoOfItsAccountSet)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    const zentor::DataFolder folder(zentor::ServerConfig::load(s.dataDir()));
    const struct
    {
        const char *road;
        std::function<void(std::unique_ptr<ServerConnection> &)> close;
    } roads[] = {
        {"closed", [](std::unique_ptr<ServerConnection> &c) { c->close(); }},
        {"opened again", [](std::unique_ptr<ServerConnection> &c) { c->open(); }},
        {"let go", [](std::unique_ptr<ServerConnection> &c) { c.reset(); }},
    };
    int n = 0;
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        const QString name = QStringLiteral("Closing%1x%2").arg(QCoreApplication::applicationPid()).arg(++n);
        folder.create(name, false);
        auto conn = std::make_unique<ServerConnection>();
        conn->setHost(QStringLiteral("%1:%2").arg(s.host()).arg(s.port()));
        conn->open();
        conn->call(QStringLiteral("OpenAccount"), {Variant(name)});
        ASSERT_EQ(conn->call(QStringLiteral("Logon"), {Variant(zentor::TestServer::demoUser()), Variant(s.demoPasswordEnciphered())})
                      .value.toInt64(),
                  1);
        ASSERT_TRUE(zentor::Database::isOpen(folder.pathOf(name)));
        r.close(conn);
        EXPECT_FALSE(zentor::Database::isOpen(folder.pathOf(name)));
        EXPECT_NO_THROW(folder.drop(name));
    }
}

TEST_F(Zentor, EveryMethodButLogonNeedsALogon)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    ServerConnection anonymous;
    anonymous.setHost(QStringLiteral("%1:%2").arg(s.host()).arg(s.port()));
    EXPECT_THROW(anonymous.call(QStringLiteral("GetData"), {Variant("select 1")}), ServerError);

    ServerConnection wrong;
    wrong.setHost(anonymous.host() + QLatin1Char(':') + QString::number(s.port()));
    wrong.setCredentials(zentor::TestServer::demoUser(), s.demoPasswordEnciphered() + QLatin1Char('x'));
    EXPECT_THROW(wrong.open(), ServerError);

    // The logon dialog's way: a connection without credentials calls Logon itself.
    const CallResult r = anonymous.call(QStringLiteral("Logon"),
                                        {Variant(zentor::TestServer::demoUser()), Variant(s.demoPasswordEnciphered())});
    EXPECT_GT(r.value.toInt(), 0);
    EXPECT_NO_THROW(anonymous.call(QStringLiteral("GetData"), {Variant("select 1 as one")}));
}

TEST_F(Zentor, SavedRowsComeBackTypedWithChineseAndQuotes)
{
    ClientDataSet ds;
    client->open(ds, QStringLiteral("select * from h3Goods"));
    EXPECT_EQ(ds.recordCount(), 0);
    fill(ds, QStringLiteral("001"), QStringLiteral("泵管 O'Brien"), 5, 12.345, QStringLiteral("2024-3-5"), false);
    fill(ds, QStringLiteral("002"), QStringLiteral("seal"), -2, 7.25, QStringLiteral("2024/03/01 08:30"), true);
    QString err;
    bool ok = false;
    client->calls.updateDataEx(ds, QStringLiteral("h3Goods"), err, ok, QStringLiteral("Goodsid"), false);
    ASSERT_TRUE(ok) << err.toStdString();
    EXPECT_EQ(ds.changeCount(), 0);

    ClientDataSet back;
    client->open(back, QStringLiteral("select * from h3Goods order by Goodsid"));
    ASSERT_EQ(back.recordCount(), 2);
    EXPECT_EQ(back.fieldByName(QStringLiteral("cName")).type(), FieldType::Text);
    EXPECT_EQ(back.fieldByName(QStringLiteral("Qty")).type(), FieldType::Integer);
    EXPECT_EQ(back.fieldByName(QStringLiteral("Price")).type(), FieldType::Decimal);
    EXPECT_EQ(back.fieldByName(QStringLiteral("Fdate")).type(), FieldType::DateTime);
    EXPECT_EQ(back.fieldByName(QStringLiteral("bStop")).type(), FieldType::Boolean);
    EXPECT_TRUE(back.fieldByName(QStringLiteral("Goodsid")).inKey());
    EXPECT_EQ(back.value(QStringLiteral("cName")).toString(), QStringLiteral("泵管 O'Brien"));
    EXPECT_DOUBLE_EQ(back.fieldByName(QStringLiteral("Price")).asFloat(), 12.35); // the column's scale
    EXPECT_EQ(back.fieldByName(QStringLiteral("Fdate")).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    back.next();
    EXPECT_EQ(back.fieldByName(QStringLiteral("Fdate")).asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    EXPECT_TRUE(back.fieldByName(QStringLiteral("bStop")).asBoolean());
    EXPECT_EQ(back.fieldByName(QStringLiteral("Qty")).asInteger(), -2);

    // Typed also when empty.
    ClientDataSet none;
    client->open(none, QStringLiteral("select Goodsid, Qty, Price * 2 as Twice, cName + '-' as Tagged from h3Goods where 1=0"));
    EXPECT_EQ(none.recordCount(), 0);
    EXPECT_EQ(none.fieldByName(QStringLiteral("Qty")).type(), FieldType::Integer);
    EXPECT_TRUE(isNumericType(none.fieldByName(QStringLiteral("Twice")).type()));
    EXPECT_TRUE(isTextType(none.fieldByName(QStringLiteral("Tagged")).type()));
}

TEST_F(Zentor, EditsAndDeletesApplyAndAStaleEditIsRefusedWithNothingApplied)
{
    client->exec(QStringLiteral("insert h3Goods(Goodsid, cName, Qty) values('001', 'a', 1) "
                                "insert h3Goods(Goodsid, cName, Qty) values('002', 'b', 2) "
                                "insert h3Goods(Goodsid, cName, Qty) values('003', 'c', 3)"));
    Client other;
    ClientDataSet mine, theirs;
    client->open(mine, QStringLiteral("select * from h3Goods order by Goodsid"));
    other.open(theirs, QStringLiteral("select * from h3Goods order by Goodsid"));

    // Theirs: change 001's name and delete 003; saved.
    theirs.edit();
    theirs.setValue(QStringLiteral("cName"), "changed by other");
    theirs.post();
    theirs.last();
    theirs.remove();
    QString err;
    bool ok = false;
    other.calls.updateDataEx(theirs, QStringLiteral("h3Goods"), err, ok, QStringLiteral("Goodsid"), false);
    ASSERT_TRUE(ok) << err.toStdString();

    // Mine: a new row and an edit of 001 from the old values: the whole save is refused.
    mine.append();
    mine.setValue(QStringLiteral("Goodsid"), "004");
    mine.post();
    mine.first();
    mine.edit();
    mine.setValue(QStringLiteral("cName"), "changed by me");
    mine.post();
    client->sink.boxes.clear();
    client->calls.updateDataEx(mine, QStringLiteral("h3Goods"), err, ok, QStringLiteral("Goodsid"), false);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(err.trimmed().isEmpty());
    EXPECT_EQ(mine.changeCount(), 2); // still pending
    ASSERT_EQ(client->sink.boxes.size(), 1);
    EXPECT_TRUE(client->sink.boxes[0].startsWith(QStringLiteral("保存数据失败,原因:\r\n")));

    ClientDataSet now;
    client->open(now, QStringLiteral("select Goodsid, cName from h3Goods order by Goodsid"));
    ASSERT_EQ(now.recordCount(), 2); // 004 not inserted, 003 gone
    EXPECT_EQ(now.value(QStringLiteral("cName")).toString(), QStringLiteral("changed by other"));

    // Reload, edit again, delete one: both apply.
    client->open(mine, QStringLiteral("select * from h3Goods order by Goodsid"));
    mine.edit();
    mine.setValue(QStringLiteral("Qty"), 10);
    mine.post();
    mine.last();
    mine.remove();
    client->calls.updateDataEx(mine, QStringLiteral("h3Goods"), err, ok, QStringLiteral("Goodsid"), true);
    ASSERT_TRUE(ok) << err.toStdString();
    client->open(now, QStringLiteral("select Goodsid, Qty from h3Goods order by Goodsid"));
    ASSERT_EQ(now.recordCount(), 1);
    EXPECT_EQ(now.value(QStringLiteral("Qty")).toInt(), 10);
}

// A value its column cannot hold that reaches the server anyway (a data set made without the
// columns' sizes, so the client could not know them) is the server refusing the save with its
// reason, in the save's own box: never a failed call shown in the program-error window. Nothing
// is stored and the connection goes on.
TEST_F(Zentor, AValueItsColumnCannotHoldIsARefusedSaveNotAFailedCall)
{
    struct Case
    {
        const char *name;
        const char *field;
        Variant value;
        const char *column; // named in the reason
    };
    const Case cases[] = {
        {"a price past numeric(12,2)", "Price", Variant(99999999999.0), "h3Goods.Price"},
        {"a quantity past int", "Qty", Variant(qint64(99999999999LL)), "h3Goods.Qty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet mine;
        mine.createDataSet({{QStringLiteral("Goodsid"), FieldType::Text, 20},
                            {QLatin1String(c.field), QLatin1String(c.field) == QLatin1String("Qty") ? FieldType::Integer : FieldType::Decimal}});
        mine.append();
        mine.setValue(QStringLiteral("Goodsid"), "big");
        mine.setValue(QLatin1String(c.field), c.value);
        mine.post();
        client->sink.errors.clear();
        client->sink.boxes.clear();
        QString err;
        bool ok = true;
        client->calls.updateDataEx(mine, QStringLiteral("h3Goods"), err, ok, QStringLiteral("Goodsid"), false);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(client->sink.errors.isEmpty()) << client->sink.errors.join(u'\n').toStdString();
        ASSERT_EQ(client->sink.boxes.size(), 1);
        EXPECT_TRUE(client->sink.boxes[0].startsWith(QStringLiteral("保存数据失败,原因:\r\n"))) << client->sink.boxes[0].toStdString();
        EXPECT_TRUE(client->sink.boxes[0].contains(QLatin1String(c.column))) << client->sink.boxes[0].toStdString();
        EXPECT_EQ(mine.changeCount(), 1) << "the change stays to be mended";
        ClientDataSet now;
        client->open(now, QStringLiteral("select count(*) as n from h3Goods"));
        EXPECT_EQ(now.value(QStringLiteral("n")).toInt(), 0);
    }
}

TEST_F(Zentor, PlainUpdateDataKeepsTheChangesPendingWhenTheSaveFails)
{
    client->exec(QStringLiteral("insert h3Goods(Goodsid, cName, Qty) values('001', 'a', 1)"));
    ClientDataSet mine;
    client->open(mine, QStringLiteral("select * from h3Goods"));
    client->exec(QStringLiteral("update h3Goods set cName='changed elsewhere'"));
    mine.edit();
    mine.setValue(QStringLiteral("cName"), "mine");
    mine.post();
    client->sink.errors.clear();
    client->sink.boxes.clear();
    try {
        client->calls.updateData(mine, QStringLiteral("h3Goods"));
    } catch (const std::exception &) {
        // a failure may also come as an exception; the change log is what matters
    }
    EXPECT_EQ(mine.changeCount(), 1);
    EXPECT_EQ(client->sink.errors.size() + client->sink.boxes.size(), 1);

    // Reloaded and saved again, the change applies and the log is merged.
    client->open(mine, QStringLiteral("select * from h3Goods"));
    mine.edit();
    mine.setValue(QStringLiteral("cName"), "mine");
    mine.post();
    client->calls.updateData(mine, QStringLiteral("h3Goods"));
    EXPECT_EQ(mine.changeCount(), 0);
    ClientDataSet now;
    client->open(now, QStringLiteral("select cName from h3Goods"));
    EXPECT_EQ(now.value(QStringLiteral("cName")).toString(), QStringLiteral("mine"));
}

TEST_F(Zentor, ServerCallFailuresReachTheErrorWindowMasked)
{
    client->sink.errors.clear();
    ClientDataSet ds;
    const QString enc = zentor::TestServer::instance().demoPasswordEnciphered();
    client->calls.setSecrets({enc});
    EXPECT_FALSE(client->calls.getData(QStringLiteral("select * from NoSuchTable where Passwd='%1'").arg(enc), ds));
    ASSERT_EQ(client->sink.errors.size(), 1);
    EXPECT_FALSE(client->sink.errors[0].contains(enc));
    EXPECT_TRUE(client->sink.errors[0].startsWith(QStringLiteral("[GetData]")));
    // The connection was reopened and logged on again: the next call works.
    client->open(ds, QStringLiteral("select count(*) as n from h3Goods"));
    EXPECT_EQ(ds.recordCount(), 1);
    int n = 0;
    EXPECT_EQ(client->calls.runSQLEx(QStringLiteral("insert h3Goods(Goodsid) values('x1')"), n), 1);
    EXPECT_EQ(n, 1);
}

// A record saved with statements that follow it (a key moved into other tables' rows): both
// land in one transaction or neither does, and a refusal's text reaches the window with the
// operator's password masked, as every other call's does.
TEST_F(Zentor, ARecordSavedWithItsStatementsLandsWholeAndItsRefusalIsMasked)
{
    const QString enc = zentor::TestServer::instance().demoPasswordEnciphered();
    client->calls.setSecrets({enc});
    client->sink.errors.clear();
    client->exec(QStringLiteral("insert h3Goods(Goodsid,cName) values('%1','a')").arg(enc));
    ClientDataSet ds;
    client->open(ds, QStringLiteral("select * from h3Goods"));
    ds.edit();
    ds.setValue(QStringLiteral("cName"), "b");
    ds.post();
    // The row went behind the window's back: the server names it by its key in the refusal.
    client->exec(QStringLiteral("delete from h3Goods"));
    QString err;
    EXPECT_FALSE(client->calls.updateDataSetThen({&ds, QStringLiteral("h3Goods"), QStringLiteral("Goodsid")},
                                                 QStringLiteral("insert h3Goods(Goodsid) values('then1')"), err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(err.contains(enc)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("******"))) << err.toStdString();
    EXPECT_EQ(ds.changeCount(), 1) << "the change stays to be saved";
    ClientDataSet none;
    client->open(none, QStringLiteral("select * from h3Goods"));
    EXPECT_EQ(none.recordCount(), 0) << "the statements did not run without the record";

    // Accepted: the record and the statements' rows are stored, the change merged.
    ClientDataSet fresh;
    client->open(fresh, QStringLiteral("select * from h3Goods"));
    fill(fresh, QStringLiteral("g1"), QStringLiteral("新"), 1, 1.5, QStringLiteral("2024-03-05"), false);
    EXPECT_TRUE(client->calls.updateDataSetThen({&fresh, QStringLiteral("h3Goods"), QStringLiteral("Goodsid")},
                                                QStringLiteral("insert h3Goods(Goodsid) values('then1')"), err))
        << err.toStdString();
    EXPECT_EQ(fresh.changeCount(), 0);
    ClientDataSet both;
    client->open(both, QStringLiteral("select Goodsid from h3Goods order by Goodsid"));
    ASSERT_EQ(both.recordCount(), 2);
    EXPECT_TRUE(client->sink.errors.isEmpty());
    client->calls.setSecrets({});
}

// A large result leaves the server in parts while its statement still reads, and the data
// set loads each part as it comes. Parts of a few rows here: the rows must arrive whole and
// in order, a batch's later result must replace the parts of an earlier one, and a failure
// after parts arrived must leave the data set as it was and the connection usable.
TEST_F(Zentor, ResultsSentInPartsLoadWholeOrNotAtAll)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    QString rows;
    for (int i = 1; i <= 40; ++i)
        rows += QStringLiteral("insert h3Goods values('p%1', N'\U0001F600 件 %2', %1, %1.25, '2024-03-05 08:30', %3)\n")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(i % 3 ? QStringLiteral("同") : QString::number(i))
                    .arg(i % 2);
    client->exec(rows);
    const QString sql = QStringLiteral("select * from h3Goods order by Goodsid");
    ClientDataSet whole;
    client->open(whole, sql);
    // As they go to a client on this machine, and compressed (each part on the server's
    // compressing thread) as to one on another machine.
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "as they are");
        const auto extra = s.startAnother([compressed](zentor::ServerConfig &c) {
            c.packetPartBytes = 64;
            c.compressLoopback = compressed;
        });
        Client parts(extra->port());
        ClientDataSet ds;
        parts.open(ds, sql);
        ASSERT_EQ(ds.recordCount(), 40);
        EXPECT_TRUE(ds.data() == whole.data());

        // The last result of a batch, not the rows sent for the first.
        parts.open(ds, QStringLiteral("select * from h3Goods  select count(*) as n from h3Goods"));
        ASSERT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.value(QStringLiteral("n")).toInt(), 40);

        parts.open(ds, sql);
        EXPECT_FALSE(parts.calls.getData(QStringLiteral("select * from h3Goods  select * from NoSuchTable"), ds));
        EXPECT_EQ(parts.sink.errors.size(), 1);
        EXPECT_TRUE(ds.data() == whole.data());
        parts.open(ds, QStringLiteral("select count(*) as n from h3Goods"));
        EXPECT_EQ(ds.value(QStringLiteral("n")).toInt(), 40);
        // On the same connection: nothing of the failed read's parts comes after it.
        EXPECT_THROW(ServerCalls::readInParts(parts.conn, QStringLiteral("select * from h3Goods  select * from NoSuchTable"), ds),
                     ServerError);
        ASSERT_TRUE(parts.conn.isOpen());
        ASSERT_TRUE(ServerCalls::readInParts(parts.conn, sql, ds));
        EXPECT_TRUE(ds.data() == whole.data());

        // A client that goes while the rows still come (here it refuses the first part): the
        // server ends that read and its connection, and goes on serving.
        const int closedBefore = extra->server().closedConnections();
        EXPECT_THROW(parts.conn.call(QStringLiteral("GetDataInParts"),
                                     {Variant(QStringLiteral("select a.*, b.Goodsid as g2 from h3Goods a, h3Goods b"))},
                                     [](const QByteArray &) { throw std::runtime_error("refused"); }),
                     std::runtime_error);
        EXPECT_FALSE(parts.conn.isOpen());
        ASSERT_TRUE(extra->server().waitForClosedConnections(closedBefore + 1, 20000));
        parts.open(ds, sql);
        EXPECT_TRUE(ds.data() == whole.data());
    }
}
