// Account sets: the manager's modes and its work on the stand-in server's data folder, and
// the management password.
#include "Shell.h"

#include "AccountMgr.h"

#include "Cipher.h"
#include "IniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

namespace {

class AccountMgrTest : public LogonFixture
{
protected:
    void SetUp() override
    {
        LogonFixture::SetUp();
        sennoc::setManagementPasswordFile(folder + QStringLiteral("user/Pxmora.ini"));
        for (const char *f : {"Tazu.bak", "TazuDemo.bak"}) {
            QFile b(folder + QLatin1String(f));
            ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        }
        // The logon's per-host section is not an account set.
        plat::IniFile(folder + QStringLiteral("Account.sys")).writeString(QStringLiteral("127.0.0.1:4455"), QStringLiteral("LastUser"), QStringLiteral("admin"));
    }
    void TearDown() override
    {
        sennoc::setManagementPasswordFile(QString());
        LogonFixture::TearDown();
    }
    // The sets this computer registered (the server's other sets follow them, greyed).
    static int registered(TFmAccountMgr &m)
    {
        int n = 0;
        for (int i = 0; i < m.LbxAccountList->count(); ++i)
            n += m.LbxAccountList->item(i)->data(Qt::UserRole).toBool() ? 0 : 1;
        return n;
    }
    // The shared connection with the management password given: the account-set methods
    // are served on it.
    plat::ServerConnection &unlockedAdmin()
    {
        sennoc::giveManagementPassword(adminConnection(), managementPassword());
        return adminConnection();
    }
    plat::ServerConnection &unlockedSrv5()
    {
        sennoc::giveManagementPassword(adminConnection(), managementPassword(QStringLiteral("Srv5")));
        return adminConnection();
    }
    QString managementPassword(const QString &plain = {}) const
    {
        return server().managementPasswordEnciphered(plain);
    }
    bool serverHas(const QString &name)
    {
        return unlockedAdmin().call(QStringLiteral("AccountExists"), {plat::Variant(name)}).value.toBool();
    }
    // Puts the server's copy of the management password back to the initial one whatever a
    // test left it at.
    struct ServerPasswordRestored
    {
        ~ServerPasswordRestored()
        {
            QSettings(server().dataDir() + QStringLiteral("/zentor.ini"), QSettings::IniFormat)
                .remove(QStringLiteral("Accounts/ManagePassword"));
        }
    };
    // A set registered on this computer, reached as the demo operator named in it.
    void registerSet(const QString &name, const QString &db, const QString &mdf)
    {
        const plat::CipherSettings c = plat::CipherSettings::load(server().cipherFile());
        auto enc = [&](const QString &v) { return plat::encryptStr(v, c.accountKey, c.params); };
        plat::IniFile acc(folder + QStringLiteral("Account.sys"));
        acc.writeString(name, QStringLiteral("DbServer"), enc(serverAddress()));
        acc.writeInteger(name, QStringLiteral("CheckMode"), 1);
        acc.writeString(name, QStringLiteral("LogonName"), enc(zentor::TestServer::demoUser()));
        acc.writeString(name, QStringLiteral("DbName"), enc(db));
        acc.writeString(name, QStringLiteral("MdfPath"), enc(mdf));
        acc.writeString(name, QStringLiteral("LDFPath"), enc(mdf.isEmpty() ? mdf : QStringLiteral("/data/x.ldf")));
    }
    // The next password prompt: answered with the text, or cancelled.
    void answerPassword(const QString &text, bool ok = true)
    {
        dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [ok, text](QWidget *w) {
            auto *f = static_cast<TFmInputQueryEx *>(w);
            EXPECT_TRUE(f->EdText->echoMode() != QLineEdit::Normal);
            f->EdText->setText(text);
            (ok ? f->BtnOk : f->BtnCancel)->click();
            return ok ? int(plat::mrOk) : int(plat::mrCancel);
        });
    }
    void fillNew(TFmAccountMgr &m, const QString &name)
    {
        m.BtnNewAcc->click();
        m.EdAccName->setText(name);
        m.EdExists->setText(name);
        m.EdServerName->setEditText(serverAddress());
        m.RaSqlserver->setChecked(true);
        m.EdLogonName->setText(zentor::TestServer::demoUser());
        m.EdPasswd->setText(zentor::TestServer::demoPassword());
        m.EdMdfFile->setText(QStringLiteral("/data/") + name + QStringLiteral(".mdf"));
        m.EdLdfFile->setText(QStringLiteral("/data/") + name + QStringLiteral(".ldf"));
    }
};

TEST_F(AccountMgrTest, ButtonMatrixPerMode)
{
    TFmAccountMgr m;
    m.show();
    EXPECT_EQ(registered(m), 0); // only the logon's section: no sets
    EXPECT_FALSE(m.BtnDeleteAcc->isEnabled());
    struct Row
    {
        const char *mode;
        std::function<void()> enter;
        bool editing;
    };
    const QList<Row> rows = {
        {"browse", [] {}, false},
        {"new", [&] { m.BtnNewAcc->click(); }, true},
        {"cancel", [&] { m.BtnCancel->click(); }, false},
        {"edit", [&] { m.BtnEdit->click(); }, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.mode);
        r.enter();
        for (QWidget *w : {static_cast<QWidget *>(m.BtnGetSerList), static_cast<QWidget *>(m.BtnCancel),
                           static_cast<QWidget *>(m.BtnSaveAcc), static_cast<QWidget *>(m.PanelSettings)})
            EXPECT_EQ(w->isEnabled(), r.editing);
        for (QWidget *w : {static_cast<QWidget *>(m.BtnNewAcc), static_cast<QWidget *>(m.BtnEdit),
                           static_cast<QWidget *>(m.LbxAccountList)})
            EXPECT_EQ(w->isEnabled(), !r.editing);
    }
    m.ckUseExists->setChecked(true);
    EXPECT_FALSE(m.EdMdfFile->isEnabled());
    EXPECT_FALSE(m.EdLdfFile->isEnabled());
    int browseButtons = 0;
    for (QPushButton *b : m.findChildren<QPushButton *>()) // the browse buttons go with their edits
        if (b->text() == QStringLiteral("...")) {
            ++browseButtons;
            EXPECT_FALSE(b->isEnabled());
        }
    EXPECT_EQ(browseButtons, 2);
    m.RaSystem->setChecked(true);
    EXPECT_FALSE(m.EdLogonName->isEnabled());
    // Browsing for the data file fills the log file beside it (a dot in a folder name is harmless).
    m.ckUseExists->setChecked(false);
    QPushButton *browse = nullptr;
    for (QPushButton *b : m.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("...") && !browse)
            browse = b;
    ASSERT_NE(browse, nullptr);
    dialogs.expectChoice(plat::ModalRequest::SaveFile, QVariant(QStringLiteral("/d.v1/data/acc.mdf")));
    browse->click();
    EXPECT_EQ(m.EdMdfFile->text(), QStringLiteral("/d.v1/data/acc.mdf"));
    EXPECT_EQ(m.EdLdfFile->text(), QStringLiteral("/d.v1/data/acc.LDF"));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(AccountMgrTest, FocusFollowsTheMode)
{
    TFmAccountMgr m;
    m.show();
    EXPECT_EQ(m.focusWidget(), m.LbxAccountList);
    // The buttons that start a mode disable themselves: the focus goes to the set name.
    for (QPushButton *start : {m.BtnNewAcc, m.BtnEdit}) {
        SCOPED_TRACE(start->objectName().toStdString());
        start->setFocus();
        start->click();
        EXPECT_EQ(m.focusWidget(), m.EdAccName);
        m.BtnCancel->setFocus();
        m.BtnCancel->click();
        EXPECT_EQ(m.focusWidget(), m.LbxAccountList);
    }
    look::expectApart(m.PanelSettings->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

TEST_F(AccountMgrTest, InstallDeleteAndRefusals)
{
    const QString name = QStringLiteral("AccT%1").arg(QCoreApplication::applicationPid());
    TFmAccountMgr m;
    m.show();

    // Refused: the database exists already; nothing written.
    fillNew(m, QStringLiteral("TazuDemo"));
    m.EdAccName->setText(QStringLiteral("Existing"));
    dialogs.expectMessage(QStringLiteral("数据库已经存在，请更换其它数据库名!"), plat::IdOk);
    m.BtnSaveAcc->click();
    EXPECT_TRUE(m.newMode());
    EXPECT_FALSE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(QStringLiteral("Existing")));

    // Refused: the backup is missing; nothing written.
    QFile::remove(folder + QStringLiteral("Tazu.bak"));
    fillNew(m, name);
    dialogs.expectMessage(QStringLiteral("数据库文件不存在!"), plat::IdOk);
    m.BtnSaveAcc->click();
    EXPECT_FALSE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(name));
    EXPECT_FALSE(serverHas(name));

    // Installed: the set exists on the server and its section describes it.
    QFile b(folder + QStringLiteral("Tazu.bak"));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.close();
    dialogs.expectMessage(QStringLiteral("安装数据库成功"), plat::IdOk);
    m.BtnSaveAcc->click();
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(serverHas(name));
    EXPECT_FALSE(m.newMode());
    ASSERT_EQ(registered(m), 1);
    EXPECT_EQ(m.LbxAccountList->item(0)->text(), name);
    {
        plat::IniFile acc(folder + QStringLiteral("Account.sys"));
        const plat::CipherSettings c = plat::CipherSettings::load(server().cipherFile());
        EXPECT_EQ(plat::decryptStr(acc.readString(name, QStringLiteral("DbName")), c.accountKey, c.params), name);
        EXPECT_EQ(acc.readInteger(name, QStringLiteral("CheckMode"), -1), 1);
    }
    {
        // The named operator's password is kept in no form: the file that every user of the
        // computer can read holds nothing from which it could be read back.
        const QStringList keys = plat::IniFile(folder + QStringLiteral("Account.sys")).readSection(name);
        EXPECT_EQ(keys.join(QLatin1Char(',')), QStringLiteral("DbServer,CheckMode,LogonName,DbName,MdfPath,LDFPath,ShowAcc"));
    }

    // Delete, keeping the database: only the section goes.
    TFmAccountMgr again;
    again.show();
    ASSERT_EQ(again.EdAccName->text(), name);
    dialogs.expectMessage(QStringLiteral("确定要删除["), plat::IdNo);
    again.BtnDeleteAcc->click();
    EXPECT_EQ(registered(again), 1);
    dialogs.expectMessage(QStringLiteral("确定要删除["), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("是否连数据库一起删除?"), plat::IdNo);
    again.BtnDeleteAcc->click();
    EXPECT_EQ(registered(again), 0);
    EXPECT_TRUE(serverHas(name));
    EXPECT_TRUE(again.EdAccName->text().isEmpty());

    // Delete with the database acts on the set's stored settings: a failed input check
    // keeps the section.
    registerSet(name, QString(), QString());
    auto third = std::make_unique<TFmAccountMgr>();
    third->show();
    ASSERT_EQ(third->EdAccName->text(), name);
    dialogs.expectMessage(QStringLiteral("确定要删除["), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("是否连数据库一起删除?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("请输入数据库名称!"), plat::IdOk);
    third->BtnDeleteAcc->click();
    EXPECT_TRUE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(name));
    // A drop the server refuses (its default account set) keeps the section too; the
    // operator's password, kept nowhere, is asked for first.
    registerSet(name, QStringLiteral("TazuDemo"), QStringLiteral("/data/x.mdf"));
    third = std::make_unique<TFmAccountMgr>(); // the settings file as it is now
    third->show();
    dialogs.expectMessage(QStringLiteral("确定要删除["), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("是否连数据库一起删除?"), plat::IdYes);
    answerPassword(zentor::TestServer::demoPassword());
    dialogs.expectMessage(QStringLiteral("删除新建的数据[TazuDemo]失败!\r"), plat::IdOk);
    third->BtnDeleteAcc->click();
    EXPECT_TRUE(serverHas(QStringLiteral("TazuDemo")));
    EXPECT_TRUE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(name));
    // ... a cancelled password stops with nothing done ...
    registerSet(name, name, QStringLiteral("/data/x.mdf"));
    third = std::make_unique<TFmAccountMgr>(); // the settings file as it is now
    third->show();
    dialogs.expectMessage(QStringLiteral("确定要删除["), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("是否连数据库一起删除?"), plat::IdYes);
    answerPassword({}, false);
    third->BtnDeleteAcc->click();
    EXPECT_TRUE(serverHas(name));
    EXPECT_TRUE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(name));
    // ... and a complete one drops the database, then erases the section.
    dialogs.expectMessage(QStringLiteral("确定要删除["), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("是否连数据库一起删除?"), plat::IdYes);
    answerPassword(zentor::TestServer::demoPassword());
    third->BtnDeleteAcc->click();
    EXPECT_FALSE(serverHas(name)) << dialogs.seen().join(QLatin1Char('|')).toStdString() << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(name));
    EXPECT_TRUE(dialogs.done());
}

// The restore itself fails on the server (its work file cannot be made): the error is
// shown, nothing is written, and new-set mode stays on for a correction.
TEST_F(AccountMgrTest, FailedRestoreWritesNoSettings)
{
    const QString name = QStringLiteral("AccF%1").arg(QCoreApplication::applicationPid());
    const QString blocker = server().dataDir() + QLatin1Char('/') + name + QStringLiteral(".db.building");
    ASSERT_TRUE(QDir().mkpath(blocker));
    TFmAccountMgr m;
    m.show();
    fillNew(m, name);
    dialogs.expectMessage(QStringLiteral("安装数据库失败,原因如下:\r"), plat::IdOk);
    m.BtnSaveAcc->click();
    QDir().rmdir(blocker);
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(m.newMode());
    EXPECT_TRUE(m.BtnSaveAcc->isEnabled());
    EXPECT_FALSE(serverHas(name));
    EXPECT_FALSE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(name));
    EXPECT_EQ(registered(m), 0);
}

// Edit mode saves the settings only: no database work, a renamed set gets a new section
// beside the old one, and the list shows it only when the manager opens again.
TEST_F(AccountMgrTest, EditModeSavesSettingsOnly)
{
    const plat::CipherSettings c = plat::CipherSettings::load(server().cipherFile());
    auto enc = [&](const char *v) { return plat::encryptStr(QString::fromUtf8(v), c.accountKey, c.params); };
    {
        plat::IniFile acc(folder + QStringLiteral("Account.sys"));
        acc.writeString(QStringLiteral("SetA"), QStringLiteral("DbServer"), enc("unreachable.invalid"));
        acc.writeString(QStringLiteral("SetA"), QStringLiteral("DbName"), enc("dbA"));
        acc.writeString(QStringLiteral("SetA"), QStringLiteral("LogonName"), enc("op"));
        // no CheckMode: SQL Server authentication
    }
    TFmAccountMgr m;
    m.show();
    ASSERT_EQ(registered(m), 1);
    EXPECT_EQ(m.EdAccName->text(), QStringLiteral("SetA"));
    EXPECT_EQ(m.EdExists->text(), QStringLiteral("dbA"));
    EXPECT_EQ(m.EdServerName->currentText(), QStringLiteral("unreachable.invalid"));
    EXPECT_TRUE(m.RaSqlserver->isChecked());
    EXPECT_TRUE(m.ckShowAcc->isChecked());
    m.BtnEdit->click();
    m.EdAccName->setText(QStringLiteral("SetB"));
    m.RaSystem->setChecked(true);
    m.BtnSaveAcc->click(); // no message: the unreachable server is never asked
    EXPECT_FALSE(m.editMode());
    EXPECT_TRUE(m.BtnEdit->isEnabled());
    EXPECT_EQ(registered(m), 1);
    {
        plat::IniFile acc(folder + QStringLiteral("Account.sys"));
        EXPECT_TRUE(acc.sectionExists(QStringLiteral("SetA")));
        EXPECT_EQ(acc.readInteger(QStringLiteral("SetB"), QStringLiteral("CheckMode"), -1), 0);
        EXPECT_EQ(plat::decryptStr(acc.readString(QStringLiteral("SetB"), QStringLiteral("DbName")), c.accountKey, c.params),
                  QStringLiteral("dbA"));
        EXPECT_FALSE(acc.valueExists(QStringLiteral("SetB"), QStringLiteral("LastUser")));
    }
    // Opened again: both sets; deleting the first (database kept) selects the next.
    TFmAccountMgr again;
    again.show();
    ASSERT_EQ(registered(again), 2);
    dialogs.expectMessage(QStringLiteral("确定要删除[SetA]账套吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("是否连数据库一起删除?"), plat::IdNo);
    again.BtnDeleteAcc->click();
    EXPECT_TRUE(dialogs.done());
    ASSERT_EQ(registered(again), 1);
    EXPECT_EQ(again.LbxAccountList->currentRow(), 0);
    EXPECT_EQ(again.EdAccName->text(), QStringLiteral("SetB"));
    EXPECT_TRUE(again.RaSystem->isChecked());
}

TEST_F(AccountMgrTest, ManagementPassword)
{
    const ServerPasswordRestored restored;
    const plat::CipherSettings c = plat::CipherSettings::load(server().cipherFile());
    const QString initial = c.initialManagePassword;
    ASSERT_FALSE(initial.isEmpty());
    auto answer = [&](bool ok, const QString &text) {
        dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [ok, text](QWidget *w) {
            auto *f = static_cast<TFmInputQueryEx *>(w);
            f->EdText->setText(text);
            (ok ? f->BtnOk : f->BtnCancel)->click();
            return ok ? int(plat::mrOk) : int(plat::mrCancel);
        });
    };
    {
        TFmEntryPass p; // first opening: the initial password is written
        EXPECT_EQ(p.passwordInForce(), initial);
        EXPECT_FALSE(p.LabPass->isHidden());
        // Cancelled at each prompt: nothing changes.
        answer(false, QStringLiteral("N1"));
        p.BtnChgPassClick();
        answer(true, QStringLiteral("N1"));
        answer(false, QStringLiteral("N1"));
        p.BtnChgPassClick();
        answer(true, QStringLiteral("N1"));
        answer(true, QStringLiteral("N2"));
        dialogs.expectMessage(QStringLiteral("输入的两次密码不一致,修改密码失败"), plat::IdOk);
        p.BtnChgPassClick();
        EXPECT_EQ(p.passwordInForce(), initial);
        answer(true, QStringLiteral("New9"));
        answer(true, QStringLiteral("New9"));
        dialogs.expectMessage(QStringLiteral("修改密码成功!"), plat::IdOk);
        p.BtnChgPassClick();
        EXPECT_EQ(p.passwordInForce(), QStringLiteral("New9"));
        EXPECT_TRUE(p.LabPass->isHidden());
        EXPECT_TRUE(dialogs.done());
    }
    const QString stored = plat::IniFile(folder + QStringLiteral("user/Pxmora.ini")).readString(QStringLiteral("Pxmora"), QStringLiteral("TazuAccountPass"));
    EXPECT_NE(stored, QStringLiteral("New9"));
    EXPECT_EQ(plat::decryptStr(stored, c.accountKey, c.params), QStringLiteral("New9"));
    // The server's copy changed with it: the old password no longer unlocks a connection.
    {
        auto other = operatorConnection(zentor::TestServer::demoUser(), server().demoPasswordEnciphered());
        EXPECT_THROW(sennoc::giveManagementPassword(*other, managementPassword()), plat::ServerError);
        EXPECT_NO_THROW(sennoc::giveManagementPassword(*other, managementPassword(QStringLiteral("New9"))));
    }
    // A new dialog asks for the old password first; a wrong one stops.
    auto *p = new TFmEntryPass;
    EXPECT_EQ(p->passwordInForce(), QStringLiteral("New9"));
    answer(false, QStringLiteral("New9")); // cancelled at the old password
    p->BtnChgPassClick();
    answer(true, QStringLiteral("new9"));
    dialogs.expectMessage(QStringLiteral("旧密码不对，不能改密码!"), plat::IdOk);
    p->BtnChgPassClick();
    EXPECT_EQ(p->passwordInForce(), QStringLiteral("New9"));
    // Entering: exact comparison. A wrong password is refused in the prompt, which stays with
    // the keys in its box, the text selected, for the clerk to type again or give up.
    dialogs.expectDialog(QStringLiteral("TFmEntryPass"), [](QWidget *w) {
        auto *f = static_cast<TFmEntryPass *>(w);
        f->EdPass->setText(QStringLiteral("new9"));
        f->BtnOk->click();
        pump();
        EXPECT_TRUE(f->isVisible()) << "the prompt stays";
        EXPECT_EQ(QApplication::focusWidget(), f->EdPass);
        EXPECT_EQ(f->EdPass->selectedText(), QStringLiteral("new9"));
        return int(plat::mrOk); // as if ended by another road: the refusal is not said again
    });
    dialogs.expectMessage(QStringLiteral("密码不对!,不能进行帐套管理!!!"), plat::IdOk);
    EXPECT_FALSE(p->EntryPasswd());
    pump();
    p = new TFmEntryPass;
    dialogs.expectDialog(QStringLiteral("TFmEntryPass"), [](QWidget *w) {
        auto *f = static_cast<TFmEntryPass *>(w);
        f->EdPass->setText(QStringLiteral("New9"));
        f->BtnOk->click();
        return int(plat::mrOk);
    });
    EXPECT_TRUE(p->EntryPasswd());
    EXPECT_TRUE(dialogs.done());
    pump();
}

// The password change's own checks keep their prompt open: a wrong old password, and a
// confirmation that differs from the new one, are said with the prompt still up, the text as
// typed selected in its box, the next keys replacing it; the new password in between is taken
// and the confirmation asked next.
TEST_F(AccountMgrTest, ThePasswordChangesOwnChecksKeepTheirPromptWithTheTextSelected)
{
    const ServerPasswordRestored restored;
    const auto refusedThenTyped = [this](const QString &wrong, const QString &message, const QString &right) {
        dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [wrong, right](QWidget *w) {
            auto *f = static_cast<TFmInputQueryEx *>(w);
            QApplication::setActiveWindow(f);
            f->EdText->setFocus();
            QTest::keyClicks(f->EdText, wrong);
            QTest::mouseClick(f->BtnOk, Qt::LeftButton);
            pump();
            EXPECT_TRUE(f->isVisible()) << "the prompt stays";
            EXPECT_EQ(QApplication::focusWidget(), f->EdText);
            EXPECT_EQ(f->EdText->text(), wrong);
            EXPECT_EQ(f->EdText->selectedText(), wrong);
            QTest::keyClicks(f->EdText, right);
            EXPECT_EQ(f->EdText->text(), right) << "the next keys replace the refused text";
            QTest::mouseClick(f->BtnOk, Qt::LeftButton);
            return int(plat::mrOk);
        });
        dialogs.expectMessage(message, plat::IdOk); // said while the prompt is up
    };
    const auto typed = [](const QString &text) {
        return [text](QWidget *w) {
            auto *f = static_cast<TFmInputQueryEx *>(w);
            f->EdText->setText(text);
            f->BtnOk->click();
            return int(plat::mrOk);
        };
    };
    auto *p = new TFmEntryPass; // the initial password in force: no old one asked
    dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), typed(QStringLiteral("8x0")));
    refusedThenTyped(QStringLiteral("ZQ9"), QStringLiteral("输入的两次密码不一致,修改密码失败"), QStringLiteral("8x0"));
    dialogs.expectMessage(QStringLiteral("修改密码成功!"), plat::IdOk);
    p->BtnChgPassClick();
    EXPECT_EQ(p->passwordInForce(), QStringLiteral("8x0"));
    delete p;
    p = new TFmEntryPass;
    refusedThenTyped(QStringLiteral("ZQ9"), QStringLiteral("旧密码不对，不能改密码!"), QStringLiteral("8x0"));
    dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [](QWidget *w) {
        static_cast<TFmInputQueryEx *>(w)->BtnCancel->click();
        return int(plat::mrCancel);
    });
    p->BtnChgPassClick();
    EXPECT_EQ(p->passwordInForce(), QStringLiteral("8x0"));
    EXPECT_TRUE(dialogs.done());
    delete p;
    pump();
}

// The sets the server holds show after this computer's own, greyed; choosing one prepares
// its entry, and saving registers it without installing anything.
TEST_F(AccountMgrTest, ServerSetsAreOfferedForRegistering)
{
    const QString demo = unlockedAdmin().call(QStringLiteral("AccountList")).value.toArray().value(0).toString();
    ASSERT_FALSE(demo.isEmpty());
    TFmAccountMgr m;
    m.show();
    EXPECT_EQ(registered(m), 0);
    QListWidgetItem *offered = nullptr;
    for (int i = 0; i < m.LbxAccountList->count(); ++i)
        if (m.LbxAccountList->item(i)->text() == demo)
            offered = m.LbxAccountList->item(i);
    ASSERT_NE(offered, nullptr) << "the server's set is not offered";
    EXPECT_FALSE(m.BtnDeleteAcc->isEnabled());
    m.LbxAccountList->setCurrentItem(offered);
    Q_EMIT m.LbxAccountList->itemClicked(offered); // the list's click
    EXPECT_TRUE(m.newMode());
    EXPECT_EQ(m.EdAccName->text(), demo);
    EXPECT_EQ(m.EdExists->text(), demo);
    EXPECT_TRUE(m.ckUseExists->isChecked());
    EXPECT_EQ(m.EdServerName->currentText(), serverAddress());
    m.RaSqlserver->setChecked(true);
    m.EdLogonName->setText(zentor::TestServer::demoUser());
    m.EdPasswd->setText(zentor::TestServer::demoPassword());
    dialogs.expectMessage(QStringLiteral("创建账套成功!"), plat::IdOk);
    m.BtnSaveAcc->click();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(registered(m), 1);
    int shown = 0;
    for (int i = 0; i < m.LbxAccountList->count(); ++i)
        shown += m.LbxAccountList->item(i)->text().compare(demo, Qt::CaseInsensitive) == 0 ? 1 : 0;
    EXPECT_EQ(shown, 1) << "a registered set is offered again";
}

// A set the server holds but this computer never registered is not deleted from here: the
// delete acts only on the registered set that is selected, never on what the boxes hold.
TEST_F(AccountMgrTest, AnUnregisteredServerSetIsNeverDroppedFromHere)
{
    const QString spare = QStringLiteral("AccU%1").arg(QCoreApplication::applicationPid());
    unlockedAdmin().call(QStringLiteral("AccountCreate"), {plat::Variant(spare), plat::Variant(false)});
    registerSet(QStringLiteral("SetA"), QStringLiteral("dbA"), QStringLiteral("/data/a.mdf"));
    TFmAccountMgr m;
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    QListWidgetItem *mine = m.LbxAccountList->item(0);
    QListWidgetItem *greyed = nullptr;
    for (int i = 0; i < m.LbxAccountList->count(); ++i)
        if (m.LbxAccountList->item(i)->text() == spare)
            greyed = m.LbxAccountList->item(i);
    ASSERT_NE(greyed, nullptr);
    ASSERT_EQ(mine->text(), QStringLiteral("SetA"));
    auto click = [&](QListWidgetItem *it) {
        QTest::mouseClick(m.LbxAccountList->viewport(), Qt::LeftButton, {}, m.LbxAccountList->visualItemRect(it).center());
    };
    EXPECT_TRUE(m.BtnDeleteAcc->isEnabled()); // the registered set is shown

    // Chosen: its entry is prepared for registering, and the delete stays off ...
    click(greyed);
    ASSERT_TRUE(m.newMode());
    ASSERT_EQ(m.EdExists->text(), spare);
    EXPECT_FALSE(m.BtnDeleteAcc->isEnabled());
    // The user's Alt+D goes to the box being typed in.
    ASSERT_EQ(m.focusWidget(), m.EdAccName);
    QTest::keyClick(m.focusWidget(), Qt::Key_D, Qt::AltModifier);
    m.BtnDeleteAccClick(); // even when reached another way: no question, nothing dropped
    EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(serverHas(spare));
    // ... and after 取消, with it still selected.
    QTest::mouseClick(m.BtnCancel, Qt::LeftButton);
    EXPECT_EQ(m.LbxAccountList->currentItem(), greyed);
    EXPECT_FALSE(m.BtnDeleteAcc->isEnabled());
    m.BtnDeleteAccClick();
    EXPECT_TRUE(serverHas(spare));

    // Moving onto it by keys from the registered set turns the delete off; back on the set, on.
    click(mine);
    EXPECT_EQ(m.EdAccName->text(), QStringLiteral("SetA"));
    EXPECT_TRUE(m.BtnDeleteAcc->isEnabled());
    m.LbxAccountList->setFocus();
    QTest::keyClick(m.LbxAccountList, Qt::Key_Down);
    ASSERT_EQ(m.LbxAccountList->currentRow(), 1); // the first of the server's sets
    ASSERT_TRUE(m.LbxAccountList->currentItem()->data(Qt::UserRole).toBool());
    EXPECT_FALSE(m.BtnDeleteAcc->isEnabled());
    m.BtnDeleteAccClick();
    EXPECT_TRUE(serverHas(spare));
    EXPECT_TRUE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(QStringLiteral("SetA")));
    QTest::keyClick(m.LbxAccountList, Qt::Key_Up);
    EXPECT_TRUE(m.BtnDeleteAcc->isEnabled());
    EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
    unlockedAdmin().call(QStringLiteral("AccountDrop"), {plat::Variant(spare)});
}

// A set registered with "使用现有数据库" keeps no file places (the server never needed them):
// deleting it with its database drops the database all the same, on either road it was
// registered by.
TEST_F(AccountMgrTest, ASetRegisteredForAnExistingDatabaseIsDroppedWithIt)
{
    const QString spare = QStringLiteral("AccX%1").arg(QCoreApplication::applicationPid());
    const struct
    {
        const char *road;
        std::function<void(TFmAccountMgr &)> registerIt;
    } roads[] = {
        {"chosen from the server's greyed list",
         [&](TFmAccountMgr &m) {
             QListWidgetItem *offered = nullptr;
             for (int i = 0; i < m.LbxAccountList->count(); ++i)
                 if (m.LbxAccountList->item(i)->text() == spare)
                     offered = m.LbxAccountList->item(i);
             ASSERT_NE(offered, nullptr);
             QTest::mouseClick(m.LbxAccountList->viewport(), Qt::LeftButton, {}, m.LbxAccountList->visualItemRect(offered).center());
         }},
        {"a new set with 使用现有数据库 ticked",
         [&](TFmAccountMgr &m) {
             QTest::mouseClick(m.BtnNewAcc, Qt::LeftButton);
             m.EdAccName->setText(spare);
             m.EdExists->setText(spare);
             m.EdServerName->setEditText(serverAddress());
             QTest::mouseClick(m.ckUseExists, Qt::LeftButton);
         }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        unlockedAdmin().call(QStringLiteral("AccountCreate"), {plat::Variant(spare), plat::Variant(false)});
        TFmAccountMgr m;
        m.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
        r.registerIt(m);
        ASSERT_TRUE(m.newMode());
        ASSERT_TRUE(m.ckUseExists->isChecked());
        m.RaSqlserver->setChecked(true);
        m.EdLogonName->setText(zentor::TestServer::demoUser());
        m.EdPasswd->setText(zentor::TestServer::demoPassword());
        dialogs.expectMessage(QStringLiteral("创建账套成功!"), plat::IdOk);
        QTest::mouseClick(m.BtnSaveAcc, Qt::LeftButton);
        ASSERT_EQ(registered(m), 1);
        ASSERT_EQ(m.LbxAccountList->item(0)->text(), spare);
        const plat::CipherSettings c = plat::CipherSettings::load(server().cipherFile());
        EXPECT_TRUE(plat::decryptStr(plat::IniFile(folder + QStringLiteral("Account.sys")).readString(spare, QStringLiteral("MdfPath")),
                                     c.accountKey, c.params)
                        .isEmpty());

        // The set shown, deleted with its database: no file places asked for.
        dialogs.expectMessage(QStringLiteral("确定要删除[") + spare + QStringLiteral("]账套吗?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("是否连数据库一起删除?"), plat::IdYes);
        answerPassword(zentor::TestServer::demoPassword());
        QTest::mouseClick(m.BtnDeleteAcc, Qt::LeftButton);
        EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(serverHas(spare));
        EXPECT_FALSE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(spare));
        EXPECT_EQ(registered(m), 0);
        if (serverHas(spare))
            unlockedAdmin().call(QStringLiteral("AccountDrop"), {plat::Variant(spare)});
    }
}

// "查找应用服务器" offers the servers the settings list, after "." (this computer), and says
// which it found, or that the settings name none.
TEST_F(AccountMgrTest, FindingServersSaysWhatWasFound)
{
    const struct
    {
        const char *servers;
        QStringList offered;
        QString message;
    } rows[] = {
        {"", {QStringLiteral(".")}, QStringLiteral("没有找到应用服务器: 设置文件Sennoc.ini的[AccountMgr] Servers没有列出应用服务器")},
        {"10.0.0.5; srv2.local ;", {QStringLiteral("."), QStringLiteral("10.0.0.5"), QStringLiteral("srv2.local")},
         QStringLiteral("取得应用服务器列表成功,共2个:\r10.0.0.5\rsrv2.local")},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.servers);
        plat::IniFile(folder + QStringLiteral("Sennoc.ini")).writeString(QStringLiteral("AccountMgr"), QStringLiteral("Servers"), QString::fromLatin1(r.servers));
        TFmAccountMgr m;
        m.show();
        QTest::mouseClick(m.BtnNewAcc, Qt::LeftButton);
        dialogs.expectMessage(r.message, plat::IdOk);
        QTest::mouseClick(m.BtnGetSerList, Qt::LeftButton);
        EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
        QStringList offered;
        for (int i = 0; i < m.EdServerName->count(); ++i)
            offered << m.EdServerName->itemText(i);
        EXPECT_EQ(offered, r.offered);
        EXPECT_EQ(m.EdServerName->currentText(), QStringLiteral("."));
        QTest::mouseClick(m.BtnCancel, Qt::LeftButton);
    }
}

// Moving through the registered sets by keys shows each set reached in the boxes; 删除 then
// deletes that set, the one shown and selected, and no other.
TEST_F(AccountMgrTest, KeysMoveTheSetShownAndDeletedWithTheSelection)
{
    const QStringList sets = {QStringLiteral("SetA"), QStringLiteral("SetB"), QStringLiteral("SetC")};
    const struct
    {
        QList<Qt::Key> keys;
        const char *shown;
    } rows[] = {
        {{Qt::Key_Down}, "SetB"},
        {{Qt::Key_Down, Qt::Key_Down}, "SetC"},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, "SetB"},
        {{Qt::Key_Down, Qt::Key_Up}, "SetA"},
    };
    for (const auto &r : rows) {
        const QString shown = QString::fromLatin1(r.shown);
        SCOPED_TRACE(r.shown);
        for (const QString &s : sets) // the list in this order again
            plat::IniFile(folder + QStringLiteral("Account.sys")).eraseSection(s);
        for (int i = 0; i < sets.size(); ++i)
            registerSet(sets[i], QStringLiteral("db%1").arg(i), QStringLiteral("/data/%1.mdf").arg(i));
        TFmAccountMgr m;
        m.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
        ASSERT_EQ(registered(m), 3);
        QTest::mouseClick(m.LbxAccountList->viewport(), Qt::LeftButton, {}, m.LbxAccountList->visualItemRect(m.LbxAccountList->item(0)).center());
        ASSERT_EQ(m.focusWidget(), m.LbxAccountList);
        for (Qt::Key k : r.keys)
            QTest::keyClick(m.focusWidget(), k);
        EXPECT_EQ(m.LbxAccountList->currentItem()->text(), shown);
        EXPECT_EQ(m.EdAccName->text(), shown);
        EXPECT_EQ(m.EdExists->text(), QStringLiteral("db%1").arg(sets.indexOf(shown)));
        ASSERT_TRUE(m.BtnDeleteAcc->isEnabled());

        dialogs.expectMessage(QStringLiteral("确定要删除[") + shown + QStringLiteral("]账套吗?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("是否连数据库一起删除?"), plat::IdNo);
        QTest::mouseClick(m.BtnDeleteAcc, Qt::LeftButton);
        EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
        plat::IniFile acc(folder + QStringLiteral("Account.sys"));
        for (const QString &s : sets)
            EXPECT_EQ(acc.sectionExists(s), s != shown) << s.toStdString();
    }
}

// "使用现有数据库" is not stored with a set: each set chosen shows it as the window opens
// (unticked, the file boxes open in edit mode), whatever the set shown before or a given-up
// edit left it at.
TEST_F(AccountMgrTest, UseExistingFollowsTheSelectedSet)
{
    registerSet(QStringLiteral("SetA"), QStringLiteral("dbA"), QStringLiteral("/data/a.mdf"));
    registerSet(QStringLiteral("SetB"), QStringLiteral("dbB"), QStringLiteral("/data/b.mdf"));
    TFmAccountMgr m;
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    ASSERT_EQ(registered(m), 2);
    auto choose = [&](int row) {
        QListWidgetItem *it = m.LbxAccountList->item(row);
        QTest::mouseClick(m.LbxAccountList->viewport(), Qt::LeftButton, {}, m.LbxAccountList->visualItemRect(it).center());
    };
    auto tickAnd = [&](QPushButton *leave) {
        QTest::mouseClick(m.BtnEdit, Qt::LeftButton);
        QTest::mouseClick(m.ckUseExists, Qt::LeftButton);
        ASSERT_TRUE(m.ckUseExists->isChecked());
        QTest::mouseClick(leave, Qt::LeftButton);
    };
    const struct
    {
        const char *step;
        std::function<void()> act;
        const char *set;
    } steps[] = {
        {"opened", [] {}, "SetA"},
        {"to the next set after a tick saved with this one", [&] { tickAnd(m.BtnSaveAcc); choose(1); }, "SetB"},
        {"back to the first set", [&] { choose(0); }, "SetA"},
        {"a tick given up with 取消", [&] { tickAnd(m.BtnCancel); }, "SetA"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(m.EdAccName->text(), QString::fromLatin1(s.set));
        EXPECT_FALSE(m.ckUseExists->isChecked());
        QTest::mouseClick(m.BtnEdit, Qt::LeftButton);
        EXPECT_TRUE(m.EdMdfFile->isEnabled());
        QTest::mouseClick(m.BtnCancel, Qt::LeftButton);
    }
    EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
}

// An operator's password that an earlier version kept in "Account.sys" (readable by every
// user of the computer) is gone once the manager opens, and none is shown.
TEST_F(AccountMgrTest, AnOperatorPasswordKeptByAnEarlierVersionIsRemoved)
{
    const plat::CipherSettings c = plat::CipherSettings::load(server().cipherFile());
    registerSet(QStringLiteral("SetA"), QStringLiteral("dbA"), QStringLiteral("/data/a.mdf"));
    plat::IniFile(folder + QStringLiteral("Account.sys"))
        .writeString(QStringLiteral("SetA"), QStringLiteral("Passwd"), plat::encryptStr(QStringLiteral("op-secret"), c.accountKey, c.params));
    TFmAccountMgr m;
    m.show();
    EXPECT_EQ(m.EdAccName->text(), QStringLiteral("SetA"));
    EXPECT_TRUE(m.EdPasswd->text().isEmpty());
    plat::IniFile acc(folder + QStringLiteral("Account.sys"));
    EXPECT_FALSE(acc.valueExists(QStringLiteral("SetA"), QStringLiteral("Passwd")));
    EXPECT_EQ(plat::decryptStr(acc.readString(QStringLiteral("SetA"), QStringLiteral("DbName")), c.accountKey, c.params), QStringLiteral("dbA"));
}

} // namespace

// A new set with the defaults as they come works: the server is reached as the operator
// logged on now; the labels speak of this system's server and operators; closing with
// unsaved input asks first.
TEST_F(AccountMgrTest, DefaultsInstallAsTheLoggedOnOperatorAndUnsavedInputAsks)
{
    const QString name = QStringLiteral("AccD%1").arg(QCoreApplication::applicationPid());
    QPointer<TFmAccountMgr> window = new TFmAccountMgr;
    TFmAccountMgr &m = *window;
    m.show();
    QStringList labels;
    for (QLabel *l : m.findChildren<QLabel *>())
        labels << l->text();
    for (QAbstractButton *b : m.findChildren<QAbstractButton *>())
        labels << b->text();
    const QString all = labels.join(QLatin1Char('|'));
    EXPECT_FALSE(all.contains(QStringLiteral("SQL"), Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("应用服务器"))) << all.toStdString();

    m.BtnNewAcc->click();
    EXPECT_TRUE(m.RaSystem->isChecked());
    EXPECT_FALSE(m.EdLogonName->isEnabled());
    EXPECT_TRUE(m.EdLogonName->text().isEmpty());
    m.EdAccName->setText(name);
    m.EdExists->setText(name);
    m.EdServerName->setEditText(serverAddress());
    m.EdMdfFile->setText(QStringLiteral("/data/a.mdf"));
    m.EdLdfFile->setText(QStringLiteral("/data/a.ldf"));

    dialogs.expectMessage(QStringLiteral("没有保存"), plat::IdNo);
    EXPECT_FALSE(m.close());
    EXPECT_TRUE(m.isVisible());

    dialogs.expectMessage(QStringLiteral("安装数据库成功"), plat::IdOk);
    m.BtnSaveAcc->click();
    EXPECT_TRUE(serverHas(name));
    EXPECT_EQ(plat::IniFile(folder + QStringLiteral("Account.sys")).readInteger(name, QStringLiteral("CheckMode"), -1), 0);
    EXPECT_TRUE(m.close()); // saved: no question
    pump();
    EXPECT_FALSE(window);
    EXPECT_TRUE(dialogs.done());
    unlockedAdmin().call(QStringLiteral("AccountDrop"), {plat::Variant(name)});
}

// The server holds the management password: when its copy differs from this computer's
// (another computer changed it), the manager is refused with the server's reason, a change
// starting from this computer's copy is refused and changes nothing, and typing the
// server's password at the entry dialog makes it this computer's too.
TEST_F(AccountMgrTest, ServerCopyOfTheManagementPasswordDecides)
{
    const ServerPasswordRestored restored;
    const plat::CipherSettings c = plat::CipherSettings::load(server().cipherFile());
    sennoc::giveManagementPassword(adminConnection(), managementPassword(), managementPassword(QStringLiteral("Srv5")));
    const QString name = QStringLiteral("AccM%1").arg(QCoreApplication::applicationPid());
    {
        TFmAccountMgr m;
        m.show();
        fillNew(m, name);
        dialogs.expectMessage(QStringLiteral("连接数据失败,错误原因如下:\r帐套管理密码不对"), plat::IdOk);
        m.BtnSaveAcc->click();
        EXPECT_TRUE(m.newMode());
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_FALSE(plat::IniFile(folder + QStringLiteral("Account.sys")).sectionExists(name));
    EXPECT_FALSE(unlockedSrv5().call(QStringLiteral("AccountExists"), {plat::Variant(name)}).value.toBool());

    auto localCopy = [&] {
        return plat::decryptStr(plat::IniFile(folder + QStringLiteral("user/Pxmora.ini")).readString(QStringLiteral("Pxmora"), QStringLiteral("TazuAccountPass")),
                                c.accountKey, c.params);
    };
    auto *p = new TFmEntryPass;
    ASSERT_EQ(p->passwordInForce(), c.initialManagePassword);
    for (const char *typed : {"New1", "New1"})
        dialogs.expectDialog(QStringLiteral("TFmInputQueryEx"), [typed](QWidget *w) {
            auto *f = static_cast<TFmInputQueryEx *>(w);
            f->EdText->setText(QString::fromLatin1(typed));
            f->BtnOk->click();
            return int(plat::mrOk);
        });
    dialogs.expectMessage(QStringLiteral("修改密码失败,原因如下:\r帐套管理密码不对"), plat::IdOk);
    p->BtnChgPassClick();
    EXPECT_EQ(p->passwordInForce(), c.initialManagePassword);
    EXPECT_EQ(localCopy(), c.initialManagePassword);
    dialogs.expectDialog(QStringLiteral("TFmEntryPass"), [](QWidget *w) {
        auto *f = static_cast<TFmEntryPass *>(w);
        f->EdPass->setText(QStringLiteral("Srv5"));
        f->BtnOk->click();
        return int(plat::mrOk);
    });
    EXPECT_TRUE(p->EntryPasswd());
    EXPECT_EQ(p->passwordInForce(), QStringLiteral("Srv5"));
    EXPECT_EQ(localCopy(), QStringLiteral("Srv5"));
    EXPECT_TRUE(dialogs.done());
    pump();

    // Now the manager works with the server again.
    TFmAccountMgr m;
    m.show();
    fillNew(m, name);
    dialogs.expectMessage(QStringLiteral("安装数据库成功"), plat::IdOk);
    m.BtnSaveAcc->click();
    EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(unlockedSrv5().call(QStringLiteral("AccountExists"), {plat::Variant(name)}).value.toBool());
    unlockedSrv5().call(QStringLiteral("AccountDrop"), {plat::Variant(name)});
}
