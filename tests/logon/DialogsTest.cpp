// Screen lock, password change and prompt, with the operator password kept on the
// stand-in server.
#include "Shell.h"

#include "Sennoc.h"
#include "SmallDialogs.h"

#include "Cipher.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Loads the cipher settings from the server's cipher file on each call and enciphers the clear
// text with the operator key, giving the form that the Operator row and shell->logon.Passwd hold,
// so tests compare enciphered values and never clear ones.
QString encipher(const QString &clear)
{
    const plat::CipherSettings s = plat::CipherSettings::load(zentor::TestServer::instance().cipherFile());
    return plat::encryptStr(clear, s.operatorKey, s.params);
}

// Each test starts with operator o'Neil stored with Old1 enciphered, and with the shell logged on
// as o'Neil through its own connection, so the dialogs act on that operator's row only.
class DialogsTest : public LogonFixture
{
protected:
    void SetUp() override
    {
        // The base setup runs first: it provides shell, dialogs, sink and operatorConnection,
        // which the steps below use.
        LogonFixture::SetUp();
        // Operators are made behind the server's back: no operator may add one.
        zentor::TestServer::instance().adminSql(QStringLiteral("delete from Operator where userid='o''Neil'"));
        // In the SQL literal the doubled quote stands for one, so 'o''Neil' stores the id o'Neil;
        // the row is deleted first so a row left by an earlier test cannot make the insert
        // collide.
        zentor::TestServer::instance().adminSql(QStringLiteral("insert into Operator(userid,passwd,opername,bCkAcc,ckAcclst) values('o''Neil','%1','奥',1,'')")
                 .arg(encipher(QStringLiteral("Old1"))));
        // The logon record mirrors the row: the id in clear and the password in the same
        // enciphered form as the passwd column.
        shell->logon.UserId = QStringLiteral("o'Neil");
        shell->logon.Passwd = encipher(QStringLiteral("Old1"));
        // The dialogs speak as o'Neil: only an operator's own password may be changed.
        own = operatorConnection(shell->logon.UserId, shell->logon.Passwd);
        // Server calls go through o'Neil's connection and report to sink; shell->calls only
        // borrows the pointer, while the fixture keeps ownership in calls.
        calls = std::make_unique<plat::ServerCalls>(*own, &sink);
        shell->calls = calls.get();
    }
    // Connection opened with o'Neil's own credentials; calls refers to it.
    std::unique_ptr<plat::ServerConnection> own;
    // Nobody reads a password through the server: the test looks in the database.
    QString storedPassword()
    {
        // Read through the admin channel, so it returns the passwd column exactly as stored,
        // enciphered.
        return zentor::TestServer::instance().adminValue(QStringLiteral("select passwd from Operator where userid='o''Neil'"));
    }
};

// The script runs while LockFrm is showing the lock: it checks the window kind, tries to minimize
// and close it, gives a wrong-case password that must be refused with a message, then the exact
// one, which ends LockFrm.
TEST_F(DialogsTest, LockOpensOnlyWithTheExactPassword)
{
    auto *lock = new TFmLock;
    // Set inside the script and checked only after LockFrm returns, because a failed EXPECT inside
    // would not say which step was refused.
    bool refusedClose = false;
    dialogs.expectDialog(QStringLiteral("TFmLock"), [&](QWidget *w) {
        // QPointer becomes null if a click deletes the dialog, so the later `f && ...` checks do
        // not touch a freed widget.
        QPointer<TFmLock> f(static_cast<TFmLock *>(w));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("程序已锁定,请输入密码解除锁定状态"));
        // A tool window that stays on top and cannot be put away.
        const Qt::WindowFlags flags = f->windowFlags();
        // Only the window type bits are compared, and they must be exactly Qt::Tool, not just
        // contain its bit.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
        // A request to minimize must leave the lock shown and not minimized.
        f->showMinimized();
        EXPECT_FALSE(f->isMinimized());
        EXPECT_TRUE(f->isVisible());
        // After a close request the dialog must still exist and be visible; refusedClose records
        // that.
        f->close();
        refusedClose = f && f->isVisible();
        f->EdPasswd->setText(QStringLiteral("old1")); // other letter case: refused
        f->BtnOk->click();
        // The refused password keeps the lock open; the message expected below is answered with
        // IdOk during this click.
        EXPECT_TRUE(f && f->isVisible());
        // The password box keeps the keys with the refused password selected: the one typed
        // next replaces it.
        EXPECT_EQ(f->focusWidget(), f->EdPasswd);
        EXPECT_EQ(f->EdPasswd->selectedText(), QStringLiteral("old1"));
        // The exact password, same letter case as stored, opens the lock.
        f->EdPasswd->setText(QStringLiteral("Old1"));
        f->BtnOk->click();
        return int(plat::mrOk);
    });
    // Queued before LockFrm because the message appears during the script's first click on BtnOk.
    dialogs.expectMessage(QStringLiteral("密码不对,请再想一想! \r:)D"), plat::IdOk);
    // Returns only after the script has finished.
    lock->LockFrm();
    EXPECT_TRUE(refusedClose);
    // Both the queued dialog and the queued message must have been used.
    EXPECT_TRUE(dialogs.done());
    // Runs the events the closed dialog left pending before the fixture tears down.
    pump();
}

// One row per check, each built to pass every earlier check and fail the one it names, so the
// table proves the order: the user id first, then the old password (wrong even though new and
// confirmation differ), then the mismatch, then the empty-password question.
TEST_F(DialogsTest, PasswordChangeChecksInOrder)
{
    struct Case
    {
        const char *name;
        QString userId, oldPw, newPw, confirm;
        QStringList expect; // messages in order ("?" prefix: a yes/no question answered No)
        // Whether both the logon record and the row must end with the new password enciphered, or
        // both stay as they were.
        bool changed;
    };
    const QList<Case> cases = {
        {"no user id", QString(), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b"), {QStringLiteral("取得用户ID失败!")}, false},
        {"wrong old password before the mismatch", QStringLiteral("o'Neil"), QStringLiteral("old1"), QStringLiteral("a"), QStringLiteral("b"),
         {QStringLiteral("旧密码不对!")}, false},
        {"mismatch", QStringLiteral("o'Neil"), QStringLiteral("Old1"), QStringLiteral("a"), QStringLiteral("b"),
         {QStringLiteral("新密码与确认密码不相同,不能进行密码更改!")}, false},
        {"empty declined", QStringLiteral("o'Neil"), QStringLiteral("Old1"), QString(), QString(), {QStringLiteral("?密码为空!,确认不需要密码了吗?")}, false},
        {"quotes doubled", QStringLiteral("o'Neil"), QStringLiteral("Old1"), QStringLiteral("n'w"), QStringLiteral("n'w"),
         {QStringLiteral("密码更改成功!")}, true},
    };
    // The row carries over between cases: only the last one changes it, so every earlier case
    // still sees Old1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty id in the first row makes the dialog fail its first check before any password
        // is looked at.
        shell->logon.UserId = c.userId;
        // Captured per case so each unchanged case is compared with the state just before it, not
        // with the fixture's start.
        const QString before = shell->logon.Passwd;
        const QString storedBefore = storedPassword();
        auto *dlg = new TFmChangePasswd;
        bool stayedOpen = false;
        dialogs.expectDialog(QStringLiteral("TFmChangePasswd"), [&](QWidget *w) {
            QPointer<TFmChangePasswd> f(static_cast<TFmChangePasswd *>(w));
            f->EdOldPasswd->setText(c.oldPw);
            f->EdNewPasswd->setText(c.newPw);
            f->EdConfirmPasswd->setText(c.confirm);
            f->BtnOk->click();
            // Every refusal leaves the dialog open after the click; only the success closes it.
            stayedOpen = f && f->isVisible();
            // The change, if any, already happened during the click, so the script can return
            // mrCancel in every case.
            return int(plat::mrCancel);
        });
        // A "?" prefix is stripped and the question answered IdNo; other texts are answered IdOk,
        // e.g. "?密码为空!,确认不需要密码了吗?" expects "密码为空!,确认不需要密码了吗?" answered No.
        for (const QString &m : c.expect)
            dialogs.expectMessage(m.startsWith(QLatin1Char('?')) ? m.mid(1) : m, m.startsWith(QLatin1Char('?')) ? plat::IdNo : plat::IdOk);
        // Blocks while the script runs; the messages are consumed inside it.
        dlg->ChangePasswd();
        pump();
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(stayedOpen, !c.changed);
        if (c.changed) {
            // The quote in n'w must reach the row intact: the row equals encipher("n'w") only if
            // the statement carried the quote as data.
            EXPECT_EQ(shell->logon.Passwd, encipher(QStringLiteral("n'w")));
            EXPECT_EQ(storedPassword(), encipher(QStringLiteral("n'w")));
        } else {
            EXPECT_EQ(shell->logon.Passwd, before);
            EXPECT_EQ(storedPassword(), storedBefore);
        }
    }
}

// A check of the password change that refuses names its box: the dialog stays with the keys
// there, the refused text selected, after a click on 确定 as after its Alt+O (never on 确定, where
// Space would press it again), so the password typed next replaces it.
TEST_F(DialogsTest, APasswordChangeRefusedKeepsTheKeysInTheBoxItNames)
{
    struct Case
    {
        const char *name;
        QString oldPw, newPw, confirm, message;
        // Object name of the box expected to hold the keys, looked up with findChild.
        const char *box;
        // Text expected selected in that box, the one the check refused.
        QString selected;
    };
    const Case cases[] = {
        {"a wrong old password", QStringLiteral("old1"), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("旧密码不对!"),
         "EdOldPasswd", QStringLiteral("old1")},
        {"a confirmation that differs", QStringLiteral("Old1"), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("新密码与确认密码不相同,不能进行密码更改!"), "EdConfirmPasswd", QStringLiteral("b")},
    };
    for (const Case &c : cases)
        for (const bool byMouse : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (byMouse ? ", a click on 确定" : ", Alt+O"));
            const QString storedBefore = storedPassword();
            auto *dlg = new TFmChangePasswd;
            bool open = false;
            QString keys, selected;
            dialogs.expectDialog(QStringLiteral("TFmChangePasswd"), [&](QWidget *w) {
                QPointer<TFmChangePasswd> f(static_cast<TFmChangePasswd *>(w));
                // Making the dialog active lets setFocus and QApplication::focusWidget report real
                // focus.
                QApplication::setActiveWindow(f);
                // Each box gets focus and is typed into like a user would, so the keys end in
                // EdConfirmPasswd before OK is pressed.
                for (auto [edit, text] : {std::pair{f->EdOldPasswd, c.oldPw}, {f->EdNewPasswd, c.newPw}, {f->EdConfirmPasswd, c.confirm}}) {
                    edit->setFocus();
                    QTest::keyClicks(edit, text);
                }
                {
                    // Scoped to this block: while it lives, message boxes take focus, are answered
                    // with Enter, and the dialog gets its activation back only later; the pump
                    // inside lets that late activation arrive before focus is read.
                    const MessagesTakeFocus boxes(MessagesTakeFocus::ActivationBack::Later, MessagesTakeFocus::Answered::ByEnter);
                    if (byMouse)
                        QTest::mouseClick(f->BtnOk, Qt::LeftButton);
                    else
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
                    pump();
                }
                open = f && f->isVisible();
                // keys stays empty when nothing has focus, which then fails the comparison with
                // the box name.
                if (QWidget *focus = QApplication::focusWidget())
                    keys = focus->objectName();
                if (f)
                    selected = f->findChild<QLineEdit *>(QLatin1String(c.box))->selectedText();
                return int(plat::mrCancel);
            });
            dialogs.expectMessage(c.message, plat::IdOk);
            dlg->ChangePasswd();
            pump();
            EXPECT_TRUE(dialogs.done());
            EXPECT_TRUE(open) << "the dialog stays";
            EXPECT_EQ(keys, QLatin1String(c.box));
            EXPECT_EQ(selected, c.selected);
            // A refused change leaves the stored row as it was.
            EXPECT_EQ(storedPassword(), storedBefore);
        }
}

// The old password is given and new and confirmation are left empty; the question is answered Yes,
// the change succeeds, and the row holds the empty password enciphered; then the lock opens with
// its password box left empty.
TEST_F(DialogsTest, EmptyPasswordAcceptedThenLockOpensWithEmptyEntry)
{
    auto *dlg = new TFmChangePasswd;
    dialogs.expectDialog(QStringLiteral("TFmChangePasswd"), [&](QWidget *w) {
        auto *f = static_cast<TFmChangePasswd *>(w);
        f->EdOldPasswd->setText(QStringLiteral("Old1"));
        f->BtnOk->click();
        return int(plat::mrOk);
    });
    dialogs.expectMessage(QStringLiteral("密码为空!"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("密码更改成功!"), plat::IdOk);
    dlg->ChangePasswd();
    pump();
    EXPECT_EQ(storedPassword(), encipher(QString()));
    auto *lock = new TFmLock;
    dialogs.expectDialog(QStringLiteral("TFmLock"), [&](QWidget *w) {
        QPointer<TFmLock> f(static_cast<TFmLock *>(w));
        f->BtnOk->click();
        // A click with the box empty closes or deletes the lock.
        EXPECT_TRUE(!f || !f->isVisible());
        return int(plat::mrOk);
    });
    lock->LockFrm();
    EXPECT_TRUE(dialogs.done());
    pump();
}

// The update fails for real: refused by the server, the call refused (the connection's
// logon is gone, the shell reconnects), and the reconnect failing as well. The row and
// the logon record keep the old password, and no text shown carries an enciphered one.
TEST_F(DialogsTest, FailedUpdateKeepsThePasswordAndHidesIt)
{
    // before is the enciphered Old1 the logon record holds; fresh is the enciphered new password,
    // which no shown or reported text may contain.
    const QString before = shell->logon.Passwd;
    const QString fresh = encipher(QStringLiteral("Secret9"));
    // Runs one change from Old1 to Secret9 with the messages given, then checks that the dialog
    // closed and the logon record kept the old password.
    auto change = [&](const QStringList &messages) {
        auto *dlg = new TFmChangePasswd;
        bool closed = false;
        dialogs.expectDialog(QStringLiteral("TFmChangePasswd"), [&](QWidget *w) {
            QPointer<TFmChangePasswd> f(static_cast<TFmChangePasswd *>(w));
            f->EdOldPasswd->setText(QStringLiteral("Old1"));
            f->EdNewPasswd->setText(QStringLiteral("Secret9"));
            f->EdConfirmPasswd->setText(QStringLiteral("Secret9"));
            f->BtnOk->click();
            closed = !f || !f->isVisible();
            return int(plat::mrCancel);
        });
        for (const QString &m : messages)
            dialogs.expectMessage(m, plat::IdOk);
        dlg->ChangePasswd();
        pump();
        EXPECT_TRUE(dialogs.done());
        EXPECT_TRUE(closed); // after the statement was sent the dialog closes in every case
        EXPECT_EQ(shell->logon.Passwd, before);
    };

    {
        SCOPED_TRACE("the server refuses the statement: no message of the dialog's own");
        // Renaming the column makes the update statement fail on the server; it is renamed back
        // right after the change, before storedPassword reads passwd again.
        zentor::TestServer::instance().adminSql(QStringLiteral("EXECUTE sp_rename N'dbo.Operator.passwd', N'passwd_gone', 'COLUMN'"));
        // Count taken before the change, so an equal count afterwards means the dialog showed no
        // message of its own.
        const int shown = dialogs.messages().size();
        change({});
        zentor::TestServer::instance().adminSql(QStringLiteral("EXECUTE sp_rename N'dbo.Operator.passwd_gone', N'passwd', 'COLUMN'"));
        EXPECT_EQ(dialogs.messages().size(), shown);
        EXPECT_EQ(storedPassword(), before);
    }

    // The shell's own connection, whose server session is switched to the account set
    // again: its logon is gone and the next call is refused.
    plat::ServerConnection conn;
    // Opened as the demo user with the enciphered demo password.
    conn.setHost(serverAddress());
    conn.setCredentials(zentor::TestServer::demoUser(), server().demoPasswordEnciphered());
    conn.open();
    // Points the shell at these local calls reporting to sink; the fixture's calls are put back at
    // the end, before conn and shellCalls go out of scope.
    plat::ServerCalls shellCalls(conn, &sink);
    shell->calls = &shellCalls;
    // completeBaseName drops only the last suffix of the account file's name.
    const QString account = QFileInfo(server().accountPath()).completeBaseName();
    {
        SCOPED_TRACE("the call is refused; the shell reconnects and reports it in its error window");
        sink.texts.clear();
        // Sent before the change, so the update inside it is the call that is refused.
        conn.call(QStringLiteral("OpenAccount"), {plat::Variant(account)});
        change({});
        // Exactly one report: the refused update, tagged [ExecMySQL], naming the statement but not
        // the enciphered new password.
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts[0].startsWith(QStringLiteral("[ExecMySQL]"))) << sink.texts[0].toStdString();
        EXPECT_TRUE(sink.texts[0].contains(QStringLiteral("update operator set passwd="))) << sink.texts[0].toStdString();
        EXPECT_FALSE(sink.texts[0].contains(fresh)) << sink.texts[0].toStdString();
        // The shell's reconnect left conn open again.
        EXPECT_TRUE(conn.isOpen());
        EXPECT_EQ(storedPassword(), before);
    }
    {
        SCOPED_TRACE("the reconnect fails too: the error reaches the dialog's box");
        sink.texts.clear();
        // With a wrong password the reconnect after the refused call fails as well.
        conn.setCredentials(zentor::TestServer::demoUser(), QStringLiteral("WRONG"));
        conn.call(QStringLiteral("OpenAccount"), {plat::Variant(account)});
        change({QStringLiteral("更改密码失败,出错信息如下:\r")});
        ASSERT_FALSE(dialogs.messages().isEmpty());
        // The last message is the dialog's error box; it may carry neither the new nor the old
        // enciphered password.
        const QString box = dialogs.messages().last();
        EXPECT_FALSE(box.contains(fresh)) << box.toStdString();
        EXPECT_FALSE(box.contains(before)) << box.toStdString();
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_FALSE(sink.texts[0].contains(fresh)) << sink.texts[0].toStdString();
        EXPECT_EQ(storedPassword(), before);
    }
    // Puts the fixture's calls back before shellCalls and conn are destroyed.
    shell->calls = calls.get();
}

// First prompt: masked, text typed, then cancelled, so InputQueryEx returns false and the value
// stays "keep"; second prompt: unmasked, shows the title and "keep", OK returns true and writes
// "typed".
TEST_F(DialogsTest, PromptReturnsTextOnlyOnOk)
{
    ICommonFunction *cf = &shell->cf;
    QString value = QStringLiteral("keep");
    bool masked = false;
    dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [&](QWidget *w) {
        auto *f = static_cast<TFmInputQueryEx *>(w);
        // The last argument true must set password echo mode; read inside the script while the box
        // exists.
        masked = f->EdText->echoMode() == QLineEdit::Password;
        f->EdText->setText(QStringLiteral("typed"));
        f->BtnCancel->click();
        return int(plat::mrCancel);
    });
    EXPECT_FALSE(cf->InputQueryEx(QStringLiteral("提示"), QStringLiteral("p"), value, true));
    EXPECT_EQ(value, QStringLiteral("keep"));
    EXPECT_TRUE(masked);
    dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [&](QWidget *w) {
        auto *f = static_cast<TFmInputQueryEx *>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("标题"));
        // The box starts with the value passed in.
        EXPECT_EQ(f->EdText->text(), QStringLiteral("keep"));
        f->EdText->setText(QStringLiteral("typed"));
        f->BtnOk->click();
        return int(plat::mrOk);
    });
    EXPECT_TRUE(cf->InputQueryEx(QStringLiteral("标题"), QStringLiteral("p"), value, false));
    EXPECT_EQ(value, QStringLiteral("typed"));
    EXPECT_TRUE(dialogs.done());
    pump();
}

// The prompt offers its preset value selected: a price typed over it replaces it ("120" over
// "130", never "130120"), and so does a mended text over a refused one the caller offers again
// ("100" over "8x0", never "8x0100").
TEST_F(DialogsTest, PromptOffersItsValueSelected)
{
    // Rows of preset value and text typed over it; the second preset is one a caller offers again
    // after refusing it.
    ICommonFunction *cf = &shell->cf;
    const std::pair<QString, QString> rows[] = {{QStringLiteral("130"), QStringLiteral("120")},
                                                {QStringLiteral("8x0"), QStringLiteral("100")}};
    for (const auto &[preset, typedOver] : rows) {
        SCOPED_TRACE(preset.toStdString());
        QString value = preset, offered;
        bool keys = false;
        dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [&](QWidget *w) {
            auto *f = static_cast<TFmInputQueryEx *>(w);
            // Checked before typing: the keys must already be in EdText.
            keys = f->focusWidget() == f->EdText;
            offered = f->EdText->selectedText();
            // Typed key by key, so the result shows whether the selection was replaced or appended
            // to.
            QTest::keyClicks(f->EdText, typedOver);
            f->BtnOk->click();
            return int(plat::mrOk);
        });
        EXPECT_TRUE(cf->InputQueryEx(QStringLiteral("更改库存单价"), QStringLiteral("请输入新的库存单价"), value, false));
        EXPECT_TRUE(keys) << "the keys are in the box";
        EXPECT_EQ(offered, preset) << "the value offered selected";
        EXPECT_EQ(value, typedOver);
    }
    EXPECT_TRUE(dialogs.done());
    pump();
}

} // namespace
