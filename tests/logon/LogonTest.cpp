// The logon dialog against the stand-in server: the flow as a table, the logon record,
// the remembered values, the cache wipe, ending the program, and the address rule.
#include "Shell.h"

#include "Sennoc.h"
#include "UserLogon.h"

#include "ShellRules.h"

#include "Cipher.h"
#include "MessagesTakeFocus.h"
#include "IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Enciphers as the server does, loading its cipher settings on each call.
QString encipher(const QString &clear)
{
    const plat::CipherSettings s = plat::CipherSettings::load(zentor::TestServer::instance().cipherFile());
    return plat::encryptStr(clear, s.operatorKey, s.params);
}

// One fill of the user and password boxes, both in clear, followed by a click on OK.
struct Attempt
{
    QString user, password;
};

class LogonTest : public LogonFixture
{
protected:
    void SetUp() override
    {
        LogonFixture::SetUp();
        // The end-program request only counts here, so a test survives it; the old handler is kept
        // for TearDown.
        oldEnd = sennoc::setEndProgramHandler([this] { ++endRequests; });
        // An operator limited to two departments, whose id and password carry quotes.
        // Operators are made behind the server's back: no operator may add one.
        zentor::TestServer::instance().adminSql(QStringLiteral("delete from Operator where userid='d''Arc'"));
        // The enciphered password may itself hold a quote, so each quote in it is doubled for the
        // literal, as in the id d''Arc; the operator has bCkAcc 0 and list "01;02".
        zentor::TestServer::instance().adminSql(QStringLiteral("insert into Operator(userid,passwd,opername,bCkAcc,ckAcclst) values('d''Arc','%1','贞德',0,'01;02')")
                 .arg(encipher(QStringLiteral("p'w")).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
    void TearDown() override
    {
        // Restored before the base teardown so later tests get the program's own handler.
        sennoc::setEndProgramHandler(oldEnd);
        LogonFixture::TearDown();
    }

    // Runs the dialog: each attempt fills the boxes and presses OK while it is still open.
    bool runLogon(const QList<Attempt> &attempts, const QString &host, LogonInfo &info,
                  const std::function<void(TfmUserLogon *)> &prepare = {}, const QStringList &messages = {})
    {
        // Runs the dialog modally through Logon; the script below acts on it while it is shown.
        auto *dlg = new TfmUserLogon;
        dialogs.expectDialog(QStringLiteral("TfmUserLogon"), [&](QWidget *w) {
            QPointer<TfmUserLogon> d(static_cast<TfmUserLogon *>(w));
            d->EdAccName->setEditText(host);
            if (prepare)
                prepare(d);
            // Stops once a click has closed or deleted the dialog, so later attempts are not made;
            // ThirdCountedFailureEndsTheProgram relies on this.
            for (const Attempt &a : attempts) {
                if (!d || !d->isVisible())
                    break;
                d->edUser->setText(a.user);
                d->edPasswd->setText(a.password);
                d->BtnOk->click();
                // Read after every click; if the click deleted the dialog, the count from the
                // previous click is kept.
                lastAttempts = d ? d->attempts() : lastAttempts;
            }
            // A dialog still open means the script gives up (mrCancel); otherwise its own modal
            // result, or mrCancel if it is gone.
            return d && d->isVisible() ? int(plat::mrCancel) : (d ? d->modalResult() : int(plat::mrCancel));
        });
        for (const QString &m : messages)
            dialogs.expectMessage(m, plat::IdOk);
        // Logon fills info and returns whether an operator logged on.
        const bool ok = dlg->Logon(&info);
        pump();
        return ok;
    }

    int endRequests = 0;
    // -1 means no attempt count was ever read.
    int lastAttempts = -1;
    std::function<void()> oldEnd;
};

TEST_F(LogonTest, FlowTable)
{
    struct Case
    {
        const char *name;
        QList<Attempt> attempts;
        bool badHost;
        QStringList messages; // in order
        // Attempts the dialog counted: a blank user and a connection error count none.
        int counted;
        bool ok;
        int errors;           // reports that reached the application's error handler
    };
    const QString admin = zentor::TestServer::demoUser(), pw = zentor::TestServer::demoPassword();
    const QList<Case> cases = {
        {"accepted", {{admin, pw}}, false, {}, 1, true, 0},
        {"wrong password", {{admin, QStringLiteral("nope")}}, false, {QStringLiteral("用户名或密码不正确!")}, 1, false, 0},
        {"letter case of the password counts", {{admin, pw.toUpper()}}, false, {QStringLiteral("用户名或密码不正确!")}, 1, false, 0},
        {"unknown operator", {{QStringLiteral("ghost"), pw}}, false, {QStringLiteral("用户名或密码不正确!")}, 1, false, 0},
        {"leading blank is sent as typed", {{QLatin1Char(' ') + admin, pw}}, false, {QStringLiteral("用户名或密码不正确!")}, 1, false, 0},
        {"blank user not counted", {{QStringLiteral("   "), pw}}, false, {QStringLiteral("用户编码不能为空!")}, 0, false, 0},
        {"connection error not counted", {{admin, pw}}, true, {}, 0, false, 1},
        {"two refused then accepted", {{admin, QStringLiteral("x")}, {admin, QStringLiteral("y")}, {admin, pw}}, false,
         {QStringLiteral("用户名或密码不正确!"), QStringLiteral("用户名或密码不正确!")}, 3, true, 0},
        {"quotes in id and password", {{QStringLiteral("d'Arc"), QStringLiteral("p'w")}}, false, {}, 1, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with no recorded errors, end requests or counts.
        errors.clear();
        endRequests = 0;
        lastAttempts = -1;
        LogonInfo info;
        // A port nobody listens on: the connection is refused.
        const QString host = c.badHost ? QStringLiteral("127.0.0.1:1") : serverAddress();
        const bool ok = runLogon(c.attempts, host, info, {}, c.messages);
        EXPECT_EQ(ok, c.ok);
        // e.g. "two refused then accepted" makes three clicks and counts 3; "blank user not
        // counted" makes one and counts 0.
        EXPECT_EQ(lastAttempts, c.counted);
        EXPECT_EQ(errors.size(), c.errors) << errors.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dialogs.done());
        // Giving up (the script closes the dialog) ends the program; a logon does not.
        EXPECT_EQ(endRequests, c.ok ? 0 : 1);
        // UserId is filled only by a successful logon.
        EXPECT_EQ(info.UserId.isEmpty(), !c.ok);
    }
}

TEST_F(LogonTest, ThirdCountedFailureEndsTheProgram)
{
    LogonInfo info;
    const QString refused = QStringLiteral("用户名或密码不正确!");
    bool closedByDialog = false;
    // Four attempts are scripted but only three refusals expected: the dialog closes itself after
    // the third counted failure.
    const bool ok = runLogon({{QStringLiteral("admin"), QStringLiteral("a")}, {QStringLiteral("admin"), QStringLiteral("b")},
                              {QStringLiteral("admin"), QStringLiteral("c")}, {QStringLiteral("admin"), QStringLiteral("d")}},
                             serverAddress(), info, [&](TfmUserLogon *d) {
                                 // Records that the dialog was destroyed by its own closing, not
                                 // by the script.
                                 QObject::connect(d, &QObject::destroyed, [&] { closedByDialog = true; });
                             }, {refused, refused, refused});
    EXPECT_FALSE(ok);
    EXPECT_EQ(lastAttempts, 3); // the fourth attempt never ran: the dialog had closed
    EXPECT_EQ(endRequests, 1);
    EXPECT_TRUE(closedByDialog);
    EXPECT_TRUE(dialogs.done());
}

TEST_F(LogonTest, RecordSettingsAndCache)
{
    // Nested folders and files under xml, so the wipe must empty the tree, not only its top level.
    QDir(folder).mkpath(QStringLiteral("xml/sub/deeper"));
    for (const char *f : {"xml/UserPriv", "xml/modulelist", "xml/sub/deeper/x.xml"}) {
        QFile file(folder + QLatin1String(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    LogonInfo info;
    // Preset fields prove what the logon leaves alone.
    info.ckAcclst = QStringLiteral("untouched");
    info.DeptId = QStringLiteral("D9");
    ASSERT_TRUE(runLogon({{QStringLiteral("admin"), QStringLiteral("admin")}}, serverAddress(), info,
                         [](TfmUserLogon *d) { d->ckclear->setChecked(true); }));
    EXPECT_EQ(info.UserId, QStringLiteral("admin"));
    // The record keeps the password enciphered, as the server stores it.
    EXPECT_EQ(info.Passwd, server().demoPasswordEnciphered());
    EXPECT_FALSE(info.UserName.isEmpty());
    EXPECT_EQ(info.SvrHost, serverAddress());
    EXPECT_TRUE(info.bCkAcc);
    EXPECT_EQ(info.ckAcclst, QStringLiteral("untouched")); // bCkAcc: the list stays
    EXPECT_EQ(info.DeptId, QStringLiteral("D9"));           // no other field is touched
    EXPECT_TRUE(QDir(folder + QStringLiteral("xml")).exists());
    // The xml folder itself stays, with no entry of any kind, hidden ones included.
    EXPECT_TRUE(QDir(folder + QStringLiteral("xml")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // RunInfo.ini keeps the last server and user under [TfmUserLogon]; Account.sys keeps the last
    // user in a section named after the server address.
    plat::IniFile run(folder + QStringLiteral("RunInfo.ini"));
    EXPECT_EQ(run.readString(QStringLiteral("TfmUserLogon"), QStringLiteral("IPSvr")), serverAddress());
    EXPECT_EQ(run.readString(QStringLiteral("TfmUserLogon"), QStringLiteral("LastUser")), QStringLiteral("admin"));
    plat::IniFile acc(folder + QStringLiteral("Account.sys"));
    EXPECT_EQ(acc.readString(serverAddress(), QStringLiteral("LastUser")), QStringLiteral("admin"));

    // The next dialog starts from the remembered values; a limited operator gets the list.
    LogonInfo second;
    // Preset list that an operator with bCkAcc 0 must replace with its own.
    second.ckAcclst = QStringLiteral("old");
    QString shownUser, shownHost;
    // prepare runs before the attempt fills the boxes, so shownUser is what the dialog loaded from
    // the remembered values.
    ASSERT_TRUE(runLogon({{QStringLiteral("d'Arc"), QStringLiteral("p'w")}}, serverAddress(), second, [&](TfmUserLogon *d) {
        shownUser = d->edUser->text();
        shownHost = d->EdAccName->currentText();
    }));
    EXPECT_EQ(shownUser, QStringLiteral("admin"));
    EXPECT_FALSE(second.bCkAcc);
    // bCkAcc is 0 for d'Arc, so the list comes from the row.
    EXPECT_EQ(second.ckAcclst, QStringLiteral("01;02"));
    EXPECT_EQ(second.UserName, QStringLiteral("贞德"));
}

// The user remembered from the last logon is offered selected, with the keys in its box: the
// user typed again replaces it ("admin", never "adminadmin") and the logon goes on.
TEST_F(LogonTest, TheRememberedUserIsOfferedSelected)
{
    const QString admin = zentor::TestServer::demoUser();
    {
        // Scoped so the writer is gone before the dialog reads the file.
        plat::IniFile run(folder + QStringLiteral("RunInfo.ini"));
        run.writeString(QStringLiteral("TfmUserLogon"), QStringLiteral("LastUser"), admin);
    }
    bool keys = false;
    QString offered, typed;
    LogonInfo info;
    // No scripted attempts: prepare checks the offered user, types over it and presses OK itself.
    ASSERT_TRUE(runLogon({}, serverAddress(), info, [&](TfmUserLogon *d) {
        keys = d->focusWidget() == d->edUser;
        offered = d->edUser->selectedText();
        QTest::keyClicks(d->edUser, admin);
        typed = d->edUser->text();
        d->edPasswd->setText(zentor::TestServer::demoPassword());
        d->BtnOk->click();
    }));
    EXPECT_TRUE(keys) << "the keys are in the user box";
    EXPECT_EQ(offered, admin) << "the remembered user selected";
    EXPECT_EQ(typed, admin);
    EXPECT_EQ(info.UserId, admin);
}

// A refused logon gives the keys to the user box, its text selected, whichever road pressed OK:
// the user typed next replaces it there, never lands after the server's address (the message
// takes the focus and is answered with Enter, and the desk gives the dialog its activation back
// only later), nor on 确定.
TEST_F(LogonTest, ARefusedLogonGivesTheKeysToTheUserBoxSelected)
{
    const QString admin = zentor::TestServer::demoUser();
    struct Road
    {
        const char *name;
        QString user, password, message;
        bool byMouse;
    };
    // Two roads by Enter in the password box and one by a click, with the two messages the dialog
    // gives when it refuses.
    const Road roads[] = {
        {"an empty user, Enter in 密码", QString(), QStringLiteral("x"), QStringLiteral("用户编码不能为空!"), false},
        {"an empty user, a click on 确定", QString(), QStringLiteral("x"), QStringLiteral("用户编码不能为空!"), true},
        {"a wrong password, Enter in 密码", admin, QStringLiteral("nope"), QStringLiteral("用户名或密码不正确!"), false},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        QString keys, selected, user, server;
        LogonInfo info;
        runLogon({}, serverAddress(), info,
                 [&](TfmUserLogon *d) {
                     // Makes the dialog active so focus moves and focusWidget reports it.
                     QApplication::setActiveWindow(d);
                     d->edUser->setText(road.user);
                     // The password is typed from its own box, so Return there presses OK as a
                     // user's Enter would.
                     d->edPasswd->setFocus();
                     QTest::keyClicks(d->edPasswd, road.password);
                     {
                         const MessagesTakeFocus boxes(MessagesTakeFocus::ActivationBack::Later,
                                                       MessagesTakeFocus::Answered::ByEnter);
                         if (road.byMouse)
                             QTest::mouseClick(d->BtnOk, Qt::LeftButton);
                         else
                             QTest::keyClick(d->edPasswd, Qt::Key_Return);
                         pump();
                     }
                     QWidget *focus = QApplication::focusWidget();
                     keys = focus ? focus->objectName() : QString();
                     selected = d->edUser->selectedText();
                     // Types into whatever holds the keys: if that were the server box, its
                     // address would change, which the check below catches.
                     QTest::keyClicks(focus, admin);
                     user = d->edUser->text();
                     server = d->EdAccName->currentText();
                 },
                 {road.message});
        EXPECT_EQ(keys, QStringLiteral("edUser"));
        EXPECT_EQ(selected, road.user);
        EXPECT_EQ(user, admin) << "the user typed next replaces the text there";
        EXPECT_EQ(server, serverAddress()) << "the server box keeps its address";
        EXPECT_TRUE(dialogs.done());
    }
}

// The connection stays with the host it was opened to; what is remembered is that host,
// not a server box edited after a refused attempt.
TEST_F(LogonTest, RemembersTheHostActuallyConnected)
{
    // First attempt fails against the real server; then the server box is edited and the right
    // password given. The logon still succeeds, so the second attempt went through the connection
    // already open.
    LogonInfo info;
    auto *dlg = new TfmUserLogon;
    dialogs.expectDialog(QStringLiteral("TfmUserLogon"), [&](QWidget *w) {
        QPointer<TfmUserLogon> d(static_cast<TfmUserLogon *>(w));
        d->EdAccName->setEditText(serverAddress());
        d->edUser->setText(QStringLiteral("admin"));
        d->edPasswd->setText(QStringLiteral("wrong"));
        d->BtnOk->click();
        d->EdAccName->setEditText(QStringLiteral("10.1.2.3"));
        d->edPasswd->setText(QStringLiteral("admin"));
        d->BtnOk->click();
        return d ? d->modalResult() : int(plat::mrCancel);
    });
    dialogs.expectMessage(QStringLiteral("用户名或密码不正确!"), plat::IdOk);
    ASSERT_TRUE(dlg->Logon(&info));
    pump();
    EXPECT_EQ(info.SvrHost, serverAddress());
    plat::IniFile run(folder + QStringLiteral("RunInfo.ini"));
    EXPECT_EQ(run.readString(QStringLiteral("TfmUserLogon"), QStringLiteral("IPSvr")), serverAddress());
    plat::IniFile acc(folder + QStringLiteral("Account.sys"));
    EXPECT_EQ(acc.readString(serverAddress(), QStringLiteral("LastUser")), QStringLiteral("admin"));
    // No section is written for the edited address.
    EXPECT_FALSE(acc.sectionExists(QStringLiteral("10.1.2.3")));
}

TEST_F(LogonTest, CacheKeptWhenNotTicked)
{
    // An empty file under xml; without ckclear ticked it must survive a logon.
    QDir(folder).mkpath(QStringLiteral("xml"));
    QFile f(folder + QStringLiteral("xml/UserPriv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    LogonInfo info;
    ASSERT_TRUE(runLogon({{QStringLiteral("admin"), QStringLiteral("admin")}}, serverAddress(), info));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("xml/UserPriv")));
}

TEST_F(LogonTest, ChangedDateFormatEndsTheProgram)
{
    // With the date format flagged as changed, Logon shows its message and asks to end the
    // program; the scripted click counts no attempt.
    shell->dateFormatChanged = true;
    LogonInfo info;
    EXPECT_FALSE(runLogon({{QStringLiteral("admin"), QStringLiteral("admin")}}, serverAddress(), info, {},
                          {QStringLiteral("日期格式已改变")}));
    EXPECT_EQ(lastAttempts, 0);
    EXPECT_EQ(endRequests, 1);
}

// The operator query fails on the server (a column of Operator is gone while Logon still
// accepts): the error reaches the application's error handler, which shows it and appends
// it to "ErrLog.Log" the way the shell does. The enciphered password, which works as the
// password, is in the failed statement and must appear in neither.
TEST_F(LogonTest, FailedOperatorQueryHidesThePassword)
{
    const QString enc = server().demoPasswordEnciphered();
    const QString logFile = folder + QStringLiteral("ErrLog.Log");
    // Handles errors as the shell does: records the text, stops on connection messages, shows a
    // box for ShowAndLog, and appends a line to ErrLog.Log for every other action.
    plat::setErrorHandler([&](std::exception_ptr e) {
        QString text;
        const shell::ErrorAction action = shell::classifyError(e, &text);
        errors << text;
        if (action == shell::ErrorAction::ConnectionMessage)
            return;
        if (action == shell::ErrorAction::ShowAndLog)
            shell->cf.MsgErrBox(shell::errorBoxText(text), 2052);
        shell::writeErrLog(logFile, QDateTime::currentDateTime(), shell::errLogLine(text, shell->logon.UserId, shell->logon.AccName));
    });
    // Renames Operator.opername away and back; the destructor renames it back if a failed ASSERT
    // leaves the test early.
    struct Rename
    {
        std::function<void(const QString &)> run;
        bool renamed = false;
        void set(bool gone)
        {
            run(gone ? QStringLiteral("EXECUTE sp_rename N'dbo.Operator.opername', N'opername_gone', 'COLUMN'")
                     : QStringLiteral("EXECUTE sp_rename N'dbo.Operator.opername_gone', N'opername', 'COLUMN'"));
            renamed = gone;
        }
        ~Rename()
        {
            if (renamed)
                set(false);
        }
    } column{[](const QString &sql) { zentor::TestServer::instance().adminSql(sql); }};
    column.set(true);

    LogonInfo info;
    int afterFailure = -1;
    bool stayedOpen = false;
    bool refusedWithoutQuery = false;
    auto *dlg = new TfmUserLogon;
    dialogs.expectDialog(QStringLiteral("TfmUserLogon"), [&](QWidget *w) {
        QPointer<TfmUserLogon> d(static_cast<TfmUserLogon *>(w));
        d->EdAccName->setEditText(serverAddress());
        d->edUser->setText(zentor::TestServer::demoUser());
        // Refused by the server method: the operator query is not even run.
        d->edPasswd->setText(QStringLiteral("wrong"));
        d->BtnOk->click();
        // True only if the refusal reported no error: the operator query did not run.
        refusedWithoutQuery = errors.isEmpty();
        d->edPasswd->setText(zentor::TestServer::demoPassword());
        // The right password now passes the server method, and the operator query fails on the
        // missing column; the error box appears and the dialog stays open.
        d->BtnOk->click();
        stayedOpen = d && d->isVisible();
        afterFailure = d ? d->attempts() : -1;
        // The table mended, the same dialog logs on; the failed attempt stayed counted.
        column.set(false);
        d->BtnOk->click();
        lastAttempts = d ? d->attempts() : -1;
        return d ? d->modalResult() : int(plat::mrCancel);
    });
    dialogs.expectMessage(QStringLiteral("用户名或密码不正确!"), plat::IdOk);
    dialogs.expectMessage(QStringLiteral("很抱歉的告诉您,发现一个错误!"), plat::IdOk);
    EXPECT_TRUE(dlg->Logon(&info));
    pump();
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(refusedWithoutQuery);
    EXPECT_TRUE(stayedOpen);
    // Both clicks so far were counted; the third, after the column is back, makes 3 and logs on.
    EXPECT_EQ(afterFailure, 2);
    EXPECT_EQ(lastAttempts, 3);
    EXPECT_EQ(info.UserId, zentor::TestServer::demoUser());

    // Exactly one error: the failed operator query.
    ASSERT_EQ(errors.size(), 1);
    const QString raised = errors.first();
    EXPECT_TRUE(raised.startsWith(QStringLiteral("[GetData]SQL语句获取数据失败！\r\n\r\n错误SQL语句：\r\n"))) << raised.toStdString();
    EXPECT_TRUE(raised.contains(QStringLiteral("where o.userid='admin'"))) << raised.toStdString();
    EXPECT_FALSE(raised.contains(enc)) << raised.toStdString();
    // The second message, the error box that followed the refusal.
    const QString box = dialogs.messages().at(1);
    EXPECT_TRUE(box.contains(QStringLiteral("错误SQL语句："))) << box.toStdString();
    EXPECT_FALSE(box.contains(enc)) << box.toStdString();
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("select o.userid")) << logged.constData();
    // The log is read as bytes, so the enciphered password is compared in Latin-1.
    EXPECT_FALSE(logged.contains(enc.toLatin1())) << logged.constData();
}

// ---- the address rule ---------------------------------------------------------------------

// Answers every HTTP request with a fixed body.
class AddressService : public QTcpServer
{
public:
    // Body returned to every request; requests counts the requests answered.
    QByteArray body;
    int requests = 0;
    AddressService()
    {
        // Listens on the loopback address on any free port; url reads the port back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Answers only once a read chunk holds the blank line that ends the headers.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // Content-Length is taken from the body, and the connection is closed after
                    // the write.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/cqip.asp").arg(serverPort()); }
};

// Runs the event loop in 50 ms slices until pred holds or 20 s pass, then returns pred's final
// value.
template <class Pred>
bool waitFor(Pred pred)
{
    QDeadlineTimer deadline(20000);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return pred();
}

TEST_F(LogonTest, AddressRule)
{
    // The combo is cleared and refilled so the counts below start from two known items.
    TfmUserLogon d;
    d.EdAccName->clear();
    d.EdAccName->addItem(QStringLiteral("10.0.0.1"));
    d.EdAccName->addItem(QStringLiteral("srv.example"));
    d.putAddress(QStringLiteral("10.0.0.1"));          // already listed, first item: selected, not added
    EXPECT_EQ(d.EdAccName->count(), 2);
    EXPECT_EQ(d.EdAccName->currentIndex(), 0);
    d.putAddress(QStringLiteral("192.168.1.7:4455\r\n")); // new: appended and selected
    EXPECT_EQ(d.EdAccName->count(), 3);
    EXPECT_EQ(d.EdAccName->currentText(), QStringLiteral("192.168.1.7:4455"));
    // Markup, blanks, a port over 65535, an empty text and a URL are each rejected, leaving the
    // list and selection unchanged.
    for (const char *junk : {"<html>evil</html>", "a b", "host:99999", "", "http://x/"}) {
        d.putAddress(QString::fromUtf8(junk));
        EXPECT_EQ(d.EdAccName->count(), 3) << junk;
        EXPECT_EQ(d.EdAccName->currentText(), QStringLiteral("192.168.1.7:4455")) << junk;
    }
}

TEST_F(LogonTest, WorkerAnswerGoesToTheDialogThatStillExists)
{
    AddressService svc;
    svc.body = "10.9.8.7";
    {
        plat::IniFile ini(folder + QStringLiteral("Sennoc.ini"));
        // Points the address look-up at the local service.
        ini.writeString(QStringLiteral("Logon"), QStringLiteral("AddressUrl"), svc.url());
    }
    auto *first = new TfmUserLogon;
    first->show(); // starts its worker
    // Deleting the first dialog before its answer arrives must not send the answer anywhere; the
    // second dialog must still get its own.
    delete first;  // gone before the answer arrives
    auto *second = new TfmUserLogon;
    second->show();
    // Two requests show both dialogs asked; the address must reach the second one's box.
    EXPECT_TRUE(waitFor([&] { return svc.requests >= 2 && second->EdAccName->findText(QStringLiteral("10.9.8.7")) >= 0; }));
    EXPECT_EQ(second->EdAccName->currentText(), QStringLiteral("10.9.8.7"));
    // The button: the same rule, with its messages.
    dialogs.expectMessage(QStringLiteral("获取最新服务IP成功!"), plat::IdOk);
    second->btnServerClick();
    // The address was already listed, so the button selects it without adding it again; it stays
    // the last item.
    EXPECT_EQ(second->EdAccName->findText(QStringLiteral("10.9.8.7")), second->EdAccName->count() - 1);
    // A body that is not a host makes the button report failure.
    svc.body = "not a host!";
    dialogs.expectMessage(QStringLiteral("获取最新服务IP失败!"), plat::IdOk);
    second->btnServerClick();
    EXPECT_TRUE(dialogs.done());
    delete second;
}

// "获取服务器" without a usable look-up address asks nothing and says why, the settings as
// shipped included; the server box keeps what it holds.
TEST_F(LogonTest, GettingTheServerWithoutALookUpAddressSaysSo)
{
    // Each row is a settings state, how to make it, and the message the button must show.
    const struct
    {
        const char *settings;
        std::function<void()> write;
        const char *message;
    } rows[] = {
        {"no settings file", [] {}, "没有设置获取服务器地址的网址(Sennoc.ini的[Logon] AddressUrl),无法获取最新服务IP!"},
        {"as shipped",
         [this] { ASSERT_TRUE(QFile::copy(QStringLiteral(PR_SOURCE_DIR "/logon/Sennoc.ini"), folder + QStringLiteral("Sennoc.ini"))); },
         "没有设置获取服务器地址的网址"},
        {"not a web address",
         [this] { plat::IniFile(folder + QStringLiteral("Sennoc.ini")).writeString(QStringLiteral("Logon"), QStringLiteral("AddressUrl"), QStringLiteral("ftp://host/cqip.asp")); },
         "获取服务器地址的网址(Sennoc.ini的[Logon] AddressUrl)不是http或https网址,无法获取最新服务IP!"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.settings);
        // Each row starts without a settings file.
        QFile::remove(folder + QStringLiteral("Sennoc.ini"));
        r.write();
        TfmUserLogon d;
        d.show();
        d.EdAccName->setEditText(QStringLiteral("10.1.1.1"));
        dialogs.expectMessage(QString::fromUtf8(r.message), plat::IdOk);
        // A real mouse click, as a user would press 获取服务器.
        QTest::mouseClick(d.btnServer, Qt::LeftButton);
        EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
        // Only the reason is shown, not the generic failure message.
        EXPECT_FALSE(dialogs.messages().join(QLatin1Char('|')).contains(QStringLiteral("获取最新服务IP失败!")));
        // The server box keeps what it held.
        EXPECT_EQ(d.EdAccName->currentText(), QStringLiteral("10.1.1.1"));
    }
}

} // namespace
