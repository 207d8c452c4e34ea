// ServerConnection and ServerCalls against a scripted server on a loopback
// socket: logon on every (re)connect, by-reference arguments, server errors,
// the failure kinds, and the failure handling of the server calls.
#include "FakeServer.h"

#include <QtEndian>

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "ServerCalls.h"
#include "ServerConnection.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Creates one QCoreApplication for the whole test process, but only if none exists yet. argc and
// argv are static because QCoreApplication keeps referring to them for its whole life. The object
// is never deleted, so it outlives every test.
void ensureApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_dataroad";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

// Collects what ServerCalls would show, one list per channel. A test can then check both how many
// messages came and their exact text.
struct RecordingSink : ErrorSink
{
    QStringList errors, boxes, status;
    void showErrorText(const QString &t) override { errors << t; }
    void showErrorBox(const QString &t) override { boxes << t; }
    void showStatus(const QString &t) override { status << t; }
};

// Builds a two-row packet with an integer "id" field and a text "name" field. The first row's name
// is non-ASCII, so its round trip through toBinary, zlib and the data set also checks the text
// encoding.
DataPacket twoRows()
{
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 4, 0, 0, true, false, true},
                {QStringLiteral("name"), FieldType::Text, 20}};
    p.appendRow({Variant(1), Variant("一")});
    p.appendRow({Variant(2), Variant("two")});
    return p;
}

// Each test gets a fresh FakeServer on its own port and a ServerConnection aimed at it with
// credentials and a 2000 ms call timeout. Nothing is opened here: the first call opens the socket
// and logs on.
class Connection : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override
    {
        // The port travels inside the host string after a colon; the first test checks that
        // conn.port() then equals the server's port.
        conn.setHost(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        conn.setCredentials(QStringLiteral("admin"), QStringLiteral("E1F2A3B4C5"));
        conn.setCallTimeout(2000);
    }
    FakeServer server;
    ServerConnection conn;
};

} // namespace

// The handler answers 1 and replaces the second argument with 3, which the client must copy back
// into r.args. The logon counter shows one logon per connection and a new one after reconnect, and
// the connection counter shows both sockets.
TEST_F(Connection, CallsLogOnFirstAndWriteBackByReferenceArguments)
{
    server.on(QStringLiteral("RunSqlEx"), [](const wire::Call &c) {
        // Passing an explicit list makes reply send it instead of echoing c.args; args[0] is kept,
        // so only index 1 changes.
        return FakeServer::reply(c, Variant(1), {c.args[0], Variant(3)});
    });
    EXPECT_EQ(conn.port(), server.port());
    const CallResult r = conn.call(QStringLiteral("RunSqlEx"), {Variant("update x set a=1"), Variant(0)});
    EXPECT_EQ(r.value.toInt(), 1);
    EXPECT_EQ(r.args[1].toInt(), 3);
    EXPECT_EQ(server.logons(), 1);
    EXPECT_EQ(server.lastLogonPassword(), QStringLiteral("E1F2A3B4C5"));
    conn.call(QStringLiteral("RunSqlEx"), {Variant("x"), Variant(0)});
    EXPECT_EQ(server.logons(), 1); // once per connection
    conn.reconnect();
    EXPECT_EQ(server.logons(), 2);
    EXPECT_EQ(server.connections(), 2);
}

// A server error arrives as ServerError carrying the server's text. Unlike the failure kinds, it
// leaves the socket open, so the next call on the same connection succeeds.
TEST_F(Connection, ServerErrorsAreErrorsOfTheCallAndTheConnectionStaysUsable)
{
    server.on(QStringLiteral("RunSql"), [](const wire::Call &c) {
        if (c.args[0].toString() == QLatin1String("bad"))
            return FakeServer::error(c, QStringLiteral("对象名 'nosuch' 无效。"));
        return FakeServer::reply(c, Variant(0));
    });
    try {
        conn.call(QStringLiteral("RunSql"), {Variant("bad")});
        FAIL() << "no error";
    } catch (const ServerError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("对象名 'nosuch' 无效。"));
    }
    EXPECT_TRUE(conn.isOpen());
    EXPECT_EQ(conn.call(QStringLiteral("RunSql"), {Variant("ok")}).value.toInt(), 0);
    // A server text that quotes the statement never carries the password out.
    server.on(QStringLiteral("Echo"), [](const wire::Call &c) {
        // The error text embeds the configured password in a quoted statement; the check only
        // requires that the thrown message lacks it, whatever mask replaces it.
        return FakeServer::error(c, QStringLiteral("语法错误: update operator set passwd='E1F2A3B4C5' where x"));
    });
    try {
        conn.call(QStringLiteral("Echo"));
        FAIL() << "no error";
    } catch (const ServerError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("E1F2A3B4C5"))) << e.what();
    }
}

// Each scripted misbehaviour must surface as a ConnectionError of one specific kind and leave the
// connection closed. The timeout is lowered to 300 ms so that the Hang case fails quickly.
TEST_F(Connection, FailureKinds)
{
    server.on(QStringLiteral("Hang"), [](const wire::Call &) { return FakeAnswer{FakeAnswer::Hang, {}}; });
    server.on(QStringLiteral("Drop"), [](const wire::Call &) { return FakeAnswer{FakeAnswer::Drop, {}}; });
    server.on(QStringLiteral("Garbage"), [](const wire::Call &) { return FakeAnswer{FakeAnswer::Garbage, {}}; });
    // A reply whose byte string announces one byte more than its frame holds (a length check
    // left out reads past the frame's end; one byte stays inside the buffer's terminator).
    server.on(QStringLiteral("Overlong"), [](const wire::Call &c) {
        QByteArray raw("R");
        char n[4];
        // The four-byte buffer first carries the call's id big-endian, so the reply names the call
        // it answers; it is then reused for the length.
        qToBigEndian<quint32>(c.id, n);
        raw.append(n, 4);
        raw.append(char(1));
        raw.append(char(plat::Variant::Type::Bytes));
        // The frame declares a length of 4, but only the three bytes of "abc" follow, so the
        // declared size overruns the frame by exactly one byte.
        qToBigEndian<quint32>(4u, n);
        raw.append(n, 4);
        raw.append("abc");
        return FakeAnswer{FakeAnswer::Raw, {}, raw};
    });
    // says is a substring that the exception text must contain. The empty string matches any text,
    // so only the Overlong case checks its wording.
    struct Case { const char *method; ConnectionError::Kind kind; const char *says; };
    const Case cases[] = {{"Hang", ConnectionError::Kind::TimedOut, ""},
                          {"Drop", ConnectionError::Kind::Lost, ""},
                          {"Garbage", ConnectionError::Kind::Protocol, ""},
                          {"Overlong", ConnectionError::Kind::Protocol, "声明的长度超出数据帧"}};
    conn.setCallTimeout(300);
    for (const Case &c : cases) {
        try {
            conn.call(QString::fromLatin1(c.method));
            ADD_FAILURE() << c.method << ": no error";
        } catch (const ConnectionError &e) {
            EXPECT_EQ(int(e.kind()), int(c.kind)) << c.method << ": " << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.says))) << c.method << ": " << e.what();
        }
        // Each kind leaves the connection closed rather than half-usable; this differs from a
        // ServerError, which keeps it open.
        EXPECT_FALSE(conn.isOpen()) << c.method;
    }

    // Nobody listening: refused.
    quint16 freePort;
    {
        // Listening on port 0 lets the system pick a port. The probe closes when the block ends,
        // so that port no longer has a listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        freePort = probe.serverPort();
    }
    ServerConnection nobody;
    // Here host and port are set separately; open must classify the refusal as Refused, not as
    // Lost or TimedOut.
    nobody.setHost(QStringLiteral("127.0.0.1"));
    nobody.setPort(freePort);
    try {
        nobody.open();
        FAIL() << "connected to a closed port";
    } catch (const ConnectionError &e) {
        EXPECT_EQ(e.kind(), ConnectionError::Kind::Refused);
    }

    // A refused logon is an error of the open, and the connection stays closed.
    ServerConnection wrong;
    wrong.setHost(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    // FakeServer refuses only the logon password "wrong", so open throws the ServerError that the
    // Logon reply carries.
    wrong.setCredentials(QStringLiteral("admin"), QStringLiteral("wrong"));
    EXPECT_THROW(wrong.open(), ServerError);
    EXPECT_FALSE(wrong.isOpen());

    // Without credentials the server refuses everything but Logon.
    ServerConnection anonymous;
    anonymous.setHost(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    // With no credentials there is no logon, so FakeServer answers with an error before the Drop
    // handler can run; the result is a ServerError, not a lost connection.
    EXPECT_THROW(anonymous.call(QStringLiteral("Drop")), ServerError);
}

TEST_F(Connection, GetDataInflatesAndFailuresShowTheTaggedTextAfterReconnecting)
{
    RecordingSink sink;
    ServerCalls calls(conn, &sink);
    // A server that sends no parts ahead answers GetDataInParts as GetData.
    const auto getData = [](const wire::Call &c) {
        const QString sql = c.args[0].toString();
        if (sql == QLatin1String("null"))
            return FakeServer::reply(c, Variant::null());
        if (sql == QLatin1String("empty"))
            return FakeServer::reply(c, Variant(QByteArray()));
        if (sql == QLatin1String("garbage"))
            return FakeServer::reply(c, Variant(QByteArray("not zlib")));
        if (sql.startsWith(QLatin1String("fail")))
            return FakeServer::error(c, QStringLiteral("语法错误"));
        return FakeServer::reply(c, Variant(zlibCompress(twoRows().toBinary())));
    };
    server.on(QStringLiteral("GetData"), getData);
    server.on(QStringLiteral("GetDataInParts"), getData);

    ClientDataSet ds;
    ASSERT_TRUE(calls.getData(QStringLiteral("select * from t"), ds));
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.commandText(), QStringLiteral("select * from t"));
    // Looking up "NAME" finds the field declared as "name", so field lookup here ignores case.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("一"));

    // A null result gives an empty value, and an empty byte array comes back still typed as Bytes.
    // Neither counts as a failure, so the error sink stays empty.
    EXPECT_TRUE(calls.getData(QStringLiteral("null")).isEmpty());
    const Variant empty = calls.getData(QStringLiteral("empty"));
    EXPECT_EQ(empty.type(), Variant::Type::Bytes);
    EXPECT_TRUE(empty.toBytes().isEmpty());
    EXPECT_TRUE(sink.errors.isEmpty());

    // Bytes that do not inflate make getData return empty, reconnect and log on once more, and
    // send exactly one error text: the method tag, then the SQL. The status line gets a retry text
    // followed by an empty string that clears it.
    const int logonsBefore = server.logons();
    EXPECT_TRUE(calls.getData(QStringLiteral("garbage")).isEmpty());
    EXPECT_EQ(server.logons(), logonsBefore + 1); // reconnected and logged on again
    ASSERT_EQ(sink.errors.size(), 1);
    EXPECT_EQ(sink.errors[0], QStringLiteral("[GetData]SQL语句获取数据失败！\r\n\r\n错误SQL语句：\r\ngarbage"));
    EXPECT_EQ(sink.status, QStringList({QStringLiteral("正在次尝试连接数据库服务器,请稍候..."), QString()}));

    // Password literals never reach the error window.
    calls.setSecrets({QStringLiteral("E1F2A3B4C5")});
    calls.getData(QStringLiteral("fail select * from Operator o where o.userid='a' and o.Passwd='E1F2A3B4C5'"));
    ASSERT_EQ(sink.errors.size(), 2);
    EXPECT_FALSE(sink.errors[1].contains(QStringLiteral("E1F2A3B4C5"))) << sink.errors[1].toStdString();
    // Only the quoted Passwd literal becomes six asterisks; the column name and the quotes stay as
    // they were.
    EXPECT_TRUE(sink.errors[1].contains(QStringLiteral("o.Passwd='******'")));
}

// The failure rules per call are these. runSQL reports a nonzero server result as an error yet
// still returns it. runSQLEx returns 0 on a server error and leaves the count untouched. execMySQL
// copies the message argument back only when the call itself returns.
TEST_F(Connection, RunSqlExecMySqlAndRegUserInfoFailureRules)
{
    RecordingSink sink;
    ServerCalls calls(conn, &sink);
    server.on(QStringLiteral("RunSql"), [](const wire::Call &c) {
        return FakeServer::reply(c, Variant(c.args[0].toString() == QLatin1String("bad") ? 99 : 0));
    });
    server.on(QStringLiteral("RunSqlEx"), [](const wire::Call &c) {
        if (c.args[0].toString() == QLatin1String("bad"))
            return FakeServer::error(c, QStringLiteral("失败"));
        return FakeServer::reply(c, Variant(0), {c.args[0], Variant(2)});
    });
    server.on(QStringLiteral("ExecMySQL"), [](const wire::Call &c) {
        if (c.args[0].toString() == QLatin1String("throw"))
            return FakeServer::error(c, QStringLiteral("失败"));
        const bool ok = c.args[0].toString() != QLatin1String("bad");
        // The reply puts the ok flag in the result and an empty string or a message in the second
        // argument, and echoes the third argument.
        return FakeServer::reply(c, Variant(ok), {c.args[0], Variant(ok ? QString() : QStringLiteral("约束冲突")), c.args[2]});
    });
    server.on(QStringLiteral("RegUserInfo"), [](const wire::Call &c) {
        EXPECT_EQ(c.args.size(), 5);
        EXPECT_TRUE(c.args[2].toString().endsWith(QLatin1String("(203.0.113.7)"))) << c.args[2].toString().toStdString();
        return FakeServer::reply(c, Variant(1));
    });

    EXPECT_EQ(calls.runSQL(QStringLiteral("ok")), 0);
    EXPECT_EQ(calls.runSQL(QStringLiteral("bad")), 99);
    ASSERT_EQ(sink.errors.size(), 1);
    EXPECT_TRUE(sink.errors[0].startsWith(QStringLiteral("[RunSQL]SQL语句获取数据失败！")));

    // n starts at -5 so that a written-back count (2) can be told apart from a count left alone
    // after a failure.
    int n = -5;
    EXPECT_EQ(calls.runSQLEx(QStringLiteral("good"), n), 0);
    EXPECT_EQ(n, 2);
    n = -5;
    EXPECT_EQ(calls.runSQLEx(QStringLiteral("bad"), n), 0);
    EXPECT_EQ(n, -5);
    EXPECT_TRUE(sink.errors.last().startsWith(QStringLiteral("[RunSQLEx]")));

    QString msg = QStringLiteral("keep");
    EXPECT_TRUE(calls.execMySQL(QStringLiteral("good"), msg, true));
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_FALSE(calls.execMySQL(QStringLiteral("bad"), msg, false));
    EXPECT_EQ(msg, QStringLiteral("约束冲突"));
    msg = QStringLiteral("unchanged");
    EXPECT_FALSE(calls.execMySQL(QStringLiteral("throw"), msg, false));
    EXPECT_EQ(msg, QStringLiteral("unchanged"));
    EXPECT_TRUE(sink.errors.last().startsWith(QStringLiteral("[ExecMySQL]")));

    // Replacing the page fetcher means no real page is requested; the handler checks that the
    // address taken from the brackets ends the third argument, in parentheses.
    calls.setPublicPageFetcher([] { return QStringLiteral("<html>Your IP: [ 203.0.113.7 ]</html>"); });
    QString ip, host;
    EXPECT_EQ(calls.regUserInfo(QStringLiteral("admin"), QStringLiteral("管理员"), 1, ip, host), 1);
    EXPECT_FALSE(ip.isEmpty());
    // The second registration takes the cached address.
    ip = QStringLiteral("192.168.0.5");
    EXPECT_EQ(calls.regUserInfo(QStringLiteral("admin"), QString(), 2, ip, host), 1);
    EXPECT_EQ(ip, QStringLiteral("192.168.0.5"));

    // publicAddressFromPage returns the trimmed text of the first bracket pair. No brackets, or
    // brackets holding only spaces, give an empty string, and any later pair is ignored.
    EXPECT_EQ(ServerCalls::publicAddressFromPage(QStringLiteral("no brackets")), QString());
    EXPECT_EQ(ServerCalls::publicAddressFromPage(QStringLiteral("[   ]")), QString());
    EXPECT_EQ(ServerCalls::publicAddressFromPage(QStringLiteral("a [1.2.3.4] b [5]")), QStringLiteral("1.2.3.4"));
}

// updateDataEx sends the delta with the table and key, then reads an error count, a message and a
// result code back from argument positions 3 to 5. The change log is merged only when the save
// succeeded.
TEST_F(Connection, UpdateDataExMergesOnlyWhenTheServerSaved)
{
    RecordingSink sink;
    ServerCalls calls(conn, &sink);
    // The scripted answer: error count, message, result code.
    struct Answer { int errCount; QString msg; int result; };
    // Shared pointers let the handler on the server's thread record what it received and read the
    // answer the test rewrites between cases. The lambda copies the pointers, not the objects.
    auto answer = std::make_shared<Answer>();
    auto lastDelta = std::make_shared<DataPacket>();
    auto lastTable = std::make_shared<QString>();
    server.on(QStringLiteral("UpdateDataEx"), [=](const wire::Call &c) {
        *lastDelta = DataPacket::fromBinary(c.args[0].toBytes());
        *lastTable = c.args[2].toString();
        // The reply echoes every argument and overwrites indices 3, 4 and 5. The result itself is
        // null, so the outcome travels only in those arguments.
        VariantList out = c.args;
        out[3] = Variant(answer->errCount);
        out[4] = Variant(answer->msg);
        out[5] = Variant(answer->result);
        return FakeServer::reply(c, Variant::null(), out);
    });

    ClientDataSet ds;
    ds.loadPacket(twoRows());
    QString err = QStringLiteral("old");
    bool ok = false;
    // With nothing pending, updateDataEx reports ok and clears err without calling the server,
    // which the still-empty lastTable proves.
    calls.updateDataEx(ds, QStringLiteral("t"), err, ok, QStringLiteral("id"), false);
    EXPECT_TRUE(ok); // nothing pending: nothing sent
    EXPECT_TRUE(err.isEmpty());
    EXPECT_TRUE(lastTable->isEmpty());

    // The first three fields are the server's answer; the rest are what the client must do. For
    // example, errCount 0 with result 1 saves and merges. errCount 0 with result 0 and a message
    // shows only a box. errCount 1 also fills the error window. isDelete picks the delete wording,
    // and a blank message gives no box.
    struct Case { int errCount; const char *msg; int result; bool isDelete; bool ok; bool merged; const char *box; bool errorWindow; };
    const Case cases[] = {
        {0, "", 1, false, true, true, nullptr, false},
        {0, "重复的编号", 0, false, false, false, "保存数据失败,原因:\r\n重复的编号", false}, // the mended fault
        {1, "记录已被修改", 0, false, false, false, "保存数据失败,原因:\r\n记录已被修改", true},
        {1, "有明细", 0, true, false, false, "删除数据失败,原因:\r\n有明细", true},
        {1, "   ", 0, false, false, false, nullptr, true},
    };
    for (const Case &c : cases) {
        *answer = {c.errCount, QString::fromUtf8(c.msg), c.result};
        sink.errors.clear();
        sink.boxes.clear();
        // Each case starts from a cancelled log with one unposted insert of id 9. updateDataEx
        // must post it first, so afterwards the state is Browse and the delta holds exactly one
        // Inserted row.
        ds.cancelUpdates();
        ds.first();
        ds.insert(); // still in insert state: the call posts it first
        ds.setValue(QStringLiteral("id"), 9);
        calls.updateDataEx(ds, QStringLiteral("t"), err, ok, QStringLiteral("id"), c.isDelete);
        EXPECT_EQ(ds.state(), DataSetState::Browse);
        EXPECT_EQ(ok, c.ok) << c.msg;
        EXPECT_EQ(ds.changeCount(), c.merged ? 0 : 1) << c.msg;
        EXPECT_EQ(lastDelta->rowCount(), 1);
        EXPECT_EQ(lastDelta->state(0), RowState::Inserted);
        EXPECT_EQ(*lastTable, QStringLiteral("t"));
        if (c.box) {
            EXPECT_EQ(sink.boxes, QStringList({QString::fromUtf8(c.box)})) << c.msg;
        } else {
            EXPECT_TRUE(sink.boxes.isEmpty()) << c.msg;
        }
        EXPECT_EQ(!sink.errors.isEmpty(), c.errorWindow) << c.msg;
        if (c.errorWindow) {
            EXPECT_EQ(sink.errors[0], QStringLiteral("[UpdateDataEx]SQL语句获取数据失败！\r\n\r\n错误SQL语句：\r\nt"));
        }
        if (c.merged) { // keep the saved row out of the next case
            // Removing the saved row and merging leaves no trace of it for the next case.
            ds.remove();
            ds.mergeChangeLog();
        }
    }

    // A broken connection reaches the caller as an error, with the changes kept.
    server.on(QStringLiteral("UpdateDataEx"), [](const wire::Call &) { return FakeAnswer{FakeAnswer::Drop, {}}; });
    // When the connection drops during the save, the ConnectionError propagates out of
    // updateDataEx instead of being reported, and the one edit stays pending.
    ds.cancelUpdates();
    ds.edit();
    ds.setValue(QStringLiteral("name"), "x");
    EXPECT_THROW(calls.updateDataEx(ds, QStringLiteral("t"), err, ok, QStringLiteral("id"), false), ConnectionError);
    EXPECT_EQ(ds.changeCount(), 1);
}

// maskSecrets replaces the literal given to a password column, and this holds with doubled quotes
// inside it, an N prefix, a bracketed name, or an insert whose value list is matched by column
// position. A literal whose value merely equals a column name is left alone, and any extra known
// secret is masked wherever it appears.
TEST(MaskSecrets, PasswordLiteralsAndKnownSecretsAreMasked)
{
    struct Case { const char *in; const char *want; };
    const Case cases[] = {
        {"select * from Operator o where o.userid='a' and o.Passwd='AB12CD'",
         "select * from Operator o where o.userid='a' and o.Passwd='******'"},
        {"update operator set passwd='x''y' where Userid='u'", "update operator set passwd='******' where Userid='u'"},
        {"where [Password] = N'secret'", "where [Password] = N'******'"},
        {"insert into Operator(Userid, OperName, Passwd) values('u', '张三', 'S3CR''ET')",
         "insert into Operator(Userid, OperName, Passwd) values('u', '张三', '******')"},
        {"select name from goods where name='Passwd'", "select name from goods where name='Passwd'"},
        {"no secrets here", "no secrets here"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.want)) << c.in;
    EXPECT_EQ(maskSecrets(QStringLiteral("Logon failed for 9F8E7D6C"), {QStringLiteral("9F8E7D6C")}),
              QStringLiteral("Logon failed for ******"));
}
