/*
 * Management-password gate and account-set manager of the logon module. TFmEntryPass checks a
 * typed management password against the enciphered copy in the management password file and,
 * failing that, against the application server, and changes it on the server before the file.
 * TFmAccountMgr lists the sets of "Account.sys" in the program folder (sections holding DbName)
 * plus the server's sets that no section names yet, and creates, edits, registers and deletes
 * them, each value stored enciphered. The m_new and m_edit flags give the window's mode, and
 * applyState turns them into enabled widgets and focus. Server work reconnects m_conn as an
 * operator and presents the management password before any set call.
 */
#include "AccountMgr.h"
#include "RefusedInput.h"
#include "Sennoc.h"

#include "FieldGrid.h"

#include "Abort.h"
#include "Dialogs.h"
#include "Environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// One path per process, kept in a function-local static so that it is built on first use. Empty
// means the default location of managementPasswordFile.
QString &passwordFileOverride()
{
    static QString path;
    return path;
}
// Section and key of the enciphered management password in the management password file.
const QString kSection = QStringLiteral("Pxmora");
const QString kValue = QStringLiteral("TazuAccountPass");
// The key under which earlier versions kept an operator's password in "Account.sys".
const QString kStoredPassword = QStringLiteral("Passwd");
// What "查找应用服务器" says after listing the servers the settings name.
QString serverListMessage(const QStringList &found)
{
    // An empty list gets a message that suggests the local server "." or a typed address instead
    // of a bare failure.
    if (found.isEmpty())
        return QStringLiteral("没有找到应用服务器: 设置文件Sennoc.ini的[AccountMgr] Servers没有列出应用服务器,"
                              "可选本机(.)或直接输入服务器地址。");
    // The count comes first, then each server on its own line. For example, found = {"a", "b"}
    // gives the header with 2, followed by "a\rb".
    return QStringLiteral("取得应用服务器列表成功,共%1个:\r").arg(found.size()) + found.join(QLatin1Char('\r'));
}
} // namespace

// The override set by setManagementPasswordFile wins while it is non-empty. Otherwise the file is
// per user, under the generic config location. TFmEntryPass and managementPasswordInForce both
// read this one file.
QString sennoc::managementPasswordFile()
{
    if (!passwordFileOverride().isEmpty())
        return passwordFileOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Pxmora/Pxmora.ini");
}

// Setting an empty path returns to the default location.
void sennoc::setManagementPasswordFile(const QString &path)
{
    passwordFileOverride() = path;
}

// Both passwords arrive already enciphered. One argument presents the password in force, and a
// second one asks the server to replace it. An exception from the call reaches the caller, and
// each caller here catches std::exception.
void sennoc::giveManagementPassword(plat::ServerConnection &conn, const QString &enciphered, const QString &newEnciphered)
{
    plat::VariantList args{plat::Variant(enciphered)};
    if (!newEnciphered.isEmpty())
        args << plat::Variant(newEnciphered);
    conn.call(QStringLiteral("AccountAuth"), args);
}

// Returns the enciphered form: the stored value as it stands, or the initial password enciphered
// now. Unlike the TFmEntryPass constructor, this never writes the file, so a missing key stays
// missing.
QString sennoc::managementPasswordInForce()
{
    const plat::CipherSettings c = sennoc::cipher();
    plat::IniFile ini(sennoc::managementPasswordFile());
    if (ini.valueExists(kSection, kValue))
        return ini.readString(kSection, kValue);
    return plat::encryptStr(c.initialManagePassword, c.accountKey, c.params);
}

// ---- management password --------------------------------------------------------------------

TFmEntryPass::TFmEntryPass(QWidget *parent)
    : TBaseFm(parent)
{
    // The window asks for the management password before the set manager is used, and offers a
    // change of it.
    setWindowTitle(QStringLiteral("输入帐套密码"));
    auto *lay = new QVBoxLayout(this);
    EdPass = new QLineEdit(this);
    EdPass->setObjectName(QStringLiteral("EdPass"));
    sennoc::setPasswordChar(EdPass, QLatin1Char('*'));
    lay->addWidget(EdPass);
    // The case hint shows only while the password in force is still the initial one (see 347 and
    // 450).
    LabPass = new QLabel(QStringLiteral("密码区分大小写"), this);
    lay->addWidget(LabPass);
    auto *row = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("&O.确定"), this);
    BtnCancel = new QPushButton(QStringLiteral("&C.取消"), this);
    BtnChgPass = new QPushButton(QStringLiteral("&P.更改密码"), this);
    for (QPushButton *b : {BtnOk, BtnCancel, BtnChgPass}) {
        // With auto-default off, focus alone makes none of the three buttons the default button.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    lay->addLayout(row);
    // The window is kept at a fixed size of at least 340 by 130.
    setFixedSize(sizeHint().expandedTo(QSize(340, 130)));
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    connect(BtnChgPass, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnChgPassClick(); }); });

    // m_password holds the plain password in force on this computer, and m_initial the initial
    // one, both taken from the cipher settings.
    const plat::CipherSettings c = sennoc::cipher();
    m_initial = c.initialManagePassword;
    plat::IniFile ini(sennoc::managementPasswordFile());
    // On first use the initial password is written enciphered, so the file holds the key from then
    // on. Otherwise the stored value is deciphered.
    if (ini.valueExists(kSection, kValue)) {
        m_password = plat::decryptStr(ini.readString(kSection, kValue), c.accountKey, c.params);
    } else {
        ini.writeString(kSection, kValue, plat::encryptStr(m_initial, c.accountKey, c.params));
        m_password = m_initial;
    }
    // Fixed for this opening: BtnChgPassClick skips the old-password prompt when the password was
    // the initial one here.
    m_initialAtOpen = m_password == m_initial;
    LabPass->setVisible(m_initialAtOpen);
}

void TFmEntryPass::onShow()
{
    TBaseFm::onShow();
    // The window is centred after the base class has shown it.
    sennoc::centreOnScreen(this);
}

// Returns true only for a password taken either locally or by the server, and false whenever the
// window ends with anything but OK.
bool TFmEntryPass::EntryPasswd()
{
    // A verdict cached from an earlier showing must not answer for this one, so m_asked is
    // emptied. While it is empty it equals no text.
    m_asked.reset();
    if (showModal() != plat::mrOk)
        return false;
    // Ended with OK by another road than 确定: the text is asked about now (once: a text
    // refused already is not said again).
    const QString typed = EdPass->text();
    // m_asked equals the typed text only when 确定 judged this very text. In that case its verdict
    // m_taken is reused, so the server is not asked twice and a refusal is not shown twice.
    return m_asked == typed ? m_taken : passwordTaken(typed);
}

void TFmEntryPass::BtnOkClick()
{
    // The text and its verdict are recorded before the window closes, so that EntryPasswd can
    // reuse them.
    m_asked = EdPass->text();
    m_taken = passwordTaken(*m_asked);
    // On refusal the window stays open. passwordTaken has already shown why.
    if (m_taken)
        setModalResult(plat::mrOk);
}

bool TFmEntryPass::passwordTaken(const QString &typed)
{
    // The local comparison runs first, and the server is asked only when it fails.
    if (typed == m_password || adoptServerPassword(typed))
        return true;
    refuseSave(EdPass, QStringLiteral("密码不对!,不能进行帐套管理!!!"), RefusalBox::Notice);
    return false;
}

// Returns false without a message when there is no connection, the text is empty, or the server's
// call throws. The caller shows the refusal.
bool TFmEntryPass::adoptServerPassword(const QString &typed)
{
    // The server's copy decides: another computer may have changed it. When the server
    // takes the typed password, this computer keeps it from now on.
    IMainForm *mf = sennoc::mainForm();
    plat::ServerConnection *conn = mf ? mf->GetConnection() : nullptr;
    // An empty text is never sent to the server.
    if (!conn || typed.isEmpty())
        return false;
    const plat::CipherSettings c = sennoc::cipher();
    const QString enc = plat::encryptStr(typed, c.accountKey, c.params);
    try {
        // Sent with one argument, this only presents the password. Any std::exception counts as
        // "not taken".
        sennoc::giveManagementPassword(*conn, enc);
    } catch (const std::exception &) {
        return false;
    }
    // The accepted password is stored enciphered, so later openings match it locally without the
    // server.
    plat::IniFile(sennoc::managementPasswordFile()).writeString(kSection, kValue, enc);
    m_password = typed;
    return true;
}

// The change runs in this order: old password (when needed), new, confirmation, server, file. Any
// cancel or refusal before the server call leaves both copies as they were.
void TFmEntryPass::BtnChgPassClick()
{
    ICommonFunction *cf = sennoc::commonFunction();
    const QString caption = QStringLiteral("提示");
    // A wrong old password, and a confirmation that differs from the new one, are refused in
    // their prompt, which stays for the clerk to type again or cancel (nothing changed).
    const auto refusedUnless = [cf](const QString &message, std::function<bool(const QString &)> takes) {
        // Each check becomes an acceptance test for InputQueryUntilAccepted. A rejected text shows
        // the message and returns false, so the prompt stays open.
        return [cf, message, takes = std::move(takes)](const QString &typed) {
            if (takes(typed))
                return true;
            cf->MsgErrBox(message, 2052);
            return false;
        };
    };
    // The old password is asked only when the password in force at opening was not the initial
    // one.
    if (!m_initialAtOpen) {
        QString old;
        if (!cf->InputQueryUntilAccepted(caption, QStringLiteral("===请输入旧密码==="), old, true,
                                         refusedUnless(QStringLiteral("旧密码不对，不能改密码!"),
                                                       [this](const QString &typed) { return typed == m_password; })))
            return;
    }
    QString fresh;
    // An empty new password, or a cancel, ends the change at once.
    if (!cf->InputQueryEx(caption, QStringLiteral("===输入新密码==="), fresh, true) || fresh.isEmpty())
        return;
    QString confirm;
    if (!cf->InputQueryUntilAccepted(caption, QStringLiteral("===请再输入一次确认密码==="), confirm, true,
                                     refusedUnless(QStringLiteral("输入的两次密码不一致,修改密码失败"),
                                                   [&fresh](const QString &typed) { return typed == fresh; })))
        return;
    // The server's copy changes first: when it refuses, nothing changes here either.
    const plat::CipherSettings c = sennoc::cipher();
    // The new password is enciphered once, and the same text goes to the server and to the file.
    const QString freshEnc = plat::encryptStr(fresh, c.accountKey, c.params);
    IMainForm *mf = sennoc::mainForm();
    plat::ServerConnection *conn = mf ? mf->GetConnection() : nullptr;
    // Without a server nothing is changed, so the local copy never gets ahead of the server's.
    if (!conn) {
        cf->MsgErrBox(QStringLiteral("没有连接应用服务器,不能修改帐套管理密码!"), 2052);
        return;
    }
    try {
        // The server gets the old password, enciphered from m_password, together with the new one.
        sennoc::giveManagementPassword(*conn, plat::encryptStr(m_password, c.accountKey, c.params), freshEnc);
    } catch (const std::exception &e) {
        cf->MsgErrBox(QStringLiteral("修改密码失败,原因如下:\r") + QString::fromUtf8(e.what()), 2052);
        return;
    }
    // The file and m_password change only after the server has accepted the new password.
    plat::IniFile(sennoc::managementPasswordFile()).writeString(kSection, kValue, freshEnc);
    m_password = fresh;
    cf->MsginfoBox(QStringLiteral("修改密码成功!"), 2052);
    // The hint is shown again only when the new password happens to equal the initial one.
    LabPass->setVisible(m_password == m_initial);
}

// ---- manager ------------------------------------------------------------------------------------

TFmAccountMgr::TFmAccountMgr(QWidget *parent)
    : TBaseFm(parent)
{
    // The constructor builds the list on the left and the settings panel and buttons on the right,
    // wires them, then reads "Account.sys".
    setWindowTitle(QStringLiteral("帐套管理"));
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("帐套列表："), this));
    LbxAccountList = new QListWidget(this);
    left->addWidget(LbxAccountList);
    outer->addLayout(left);
    auto *right = new QVBoxLayout;
    // PanelSettings holds every setting editor, so applyState and SettingsBusy enable or disable
    // them all at once.
    PanelSettings = new QWidget(this);
    auto *form = new QFormLayout(PanelSettings);
    EdAccName = new QLineEdit(PanelSettings);
    form->addRow(QStringLiteral("账套名称："), EdAccName);
    EdServerName = new QComboBox(PanelSettings);
    // The combo is editable, so an address that is not listed can be typed.
    EdServerName->setEditable(true);
    // The sets live on the application server (zentor): it is reached as an operator,
    // the one logged on now by default, or one named here.
    form->addRow(QStringLiteral("应用服务器："), EdServerName);
    auto *modeBox = new QGroupBox(QStringLiteral("连接服务器的操作员"), PanelSettings);
    RaSystem = new QRadioButton(QStringLiteral("当前登录的操作员"), modeBox);
    RaSqlserver = new QRadioButton(QStringLiteral("指定操作员"), modeBox);
    // System mode is the default, and the operator edits stay disabled until RaSqlserver is
    // checked (572).
    RaSystem->setChecked(true);
    auto *modes = new QHBoxLayout(modeBox);
    modes->addWidget(RaSystem);
    modes->addWidget(RaSqlserver);
    form->addRow(modeBox);
    EdLogonName = new QLineEdit(PanelSettings);
    form->addRow(QStringLiteral("操作员编号："), EdLogonName);
    EdPasswd = new QLineEdit(PanelSettings);
    sennoc::setPasswordChar(EdPasswd, QLatin1Char('#'));
    form->addRow(QStringLiteral("操作员密码："), EdPasswd);
    EdLogonName->setEnabled(false);
    EdPasswd->setEnabled(false);
    // With ckUseExists ticked, saving registers the database named in EdExists instead of
    // restoring a backup into it, and the file pickers are disabled (566).
    ckUseExists = new QCheckBox(QStringLiteral("(使用现有数据库) 数据库名："), PanelSettings);
    EdExists = new QLineEdit(PanelSettings);
    form->addRow(ckUseExists, EdExists);
    // Data and log file edits, each with a browse button that also fills its companion.
    auto fileRow = [this, form](const QString &label, QLineEdit *&edit, QLineEdit **companion, const QString &ext,
                                const QString &otherExt) {
        edit = new QLineEdit(PanelSettings);
        // The object name is "BtnBrowse" followed by the extension, and the ckUseExists handler
        // finds the button by that name.
        auto *browse = keskar::ellipsisButton<QPushButton>(PanelSettings, QString(QStringLiteral("BtnBrowse") + ext)); // BtnBrowseMDF, BtnBrowseLDF
        browse->setAutoDefault(false);
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(browse);
        form->addRow(label, row);
        connect(browse, &QPushButton::clicked, this, [this, edit, companion, ext, otherExt] {
            QString path = edit->text();
            // A cancelled or empty choice leaves both edits as they are.
            if (!plat::chooseSaveFile(&path, QStringLiteral("*.") + ext, this) || path.isEmpty())
                return;
            // A bare name gets the row's extension. For example, "D:/data/acc" becomes
            // "D:/data/acc.MDF", and the companion edit gets "D:/data/acc.LDF".
            if (QFileInfo(path).suffix().isEmpty())
                path += QLatin1Char('.') + ext;
            // companion is dereferenced only at click time, because EdLdfFile does not exist yet
            // when the MDF row is built.
            edit->setText(path);
            (*companion)->setText(companionFile(path, otherExt));
        });
    };
    // edit binds to the member pointer by reference, so the call sets EdMdfFile itself. companion
    // is the address of the other member, which is read later.
    fileRow(QStringLiteral("数据库文件存位置(MDF)："), EdMdfFile, &EdLdfFile, QStringLiteral("MDF"), QStringLiteral("LDF"));
    fileRow(QStringLiteral("数据库文件存位置(LDF)："), EdLdfFile, &EdMdfFile, QStringLiteral("LDF"), QStringLiteral("MDF"));
    ckShowAcc = new QCheckBox(QStringLiteral("登录时是否显示账套"), PanelSettings);
    ckShowAcc->setChecked(true);
    // A tick here sends the save through demoSave instead of standardSave (964).
    ckdemo = new QCheckBox(QStringLiteral("安装示例数据"), PanelSettings);
    form->addRow(ckShowAcc, ckdemo);
    right->addWidget(PanelSettings);
    BtnGetSerList = new QPushButton(QStringLiteral("查找应用服务器"), this);
    BtnGetSerList->setToolTip(QStringLiteral("取得应用服务器列表"));
    right->addWidget(BtnGetSerList);
    auto *row = new QHBoxLayout;
    BtnNewAcc = new QPushButton(QStringLiteral("&N新建帐套"), this);
    BtnEdit = new QPushButton(QStringLiteral("&E修改帐套"), this);
    BtnCancel = new QPushButton(QStringLiteral("&C取消"), this);
    BtnSaveAcc = new QPushButton(QStringLiteral("&S保存帐套"), this);
    BtnDeleteAcc = new QPushButton(QStringLiteral("&D删除帐套"), this);
    BtnExitAcc = new QPushButton(QStringLiteral("&X退出"), this);
    for (QPushButton *b : {BtnNewAcc, BtnEdit, BtnCancel, BtnSaveAcc, BtnDeleteAcc, BtnExitAcc}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    right->addLayout(row);
    right->addWidget(new QLabel(QStringLiteral("注意：账套保存在应用服务器的数据目录中"), this));
    outer->addLayout(right);
    // "." stands for the local server. clearFields selects it by its text, and BtnGetSerListClick
    // puts it back first.
    EdServerName->addItem(QStringLiteral("."));
    // The names let findChild at 568 reach the file edits. The browse buttons got theirs in
    // fileRow.
    const QList<QPair<QWidget *, const char *>> names = {
        {LbxAccountList, "LbxAccountList"}, {EdAccName, "EdAccName"},     {EdServerName, "EdServerName"},
        {RaSystem, "RaSystem"},             {RaSqlserver, "RaSqlserver"}, {EdLogonName, "EdLogonName"},
        {EdPasswd, "EdPasswd"},             {ckUseExists, "ckUseExists"}, {EdExists, "EdExists"},
        {EdMdfFile, "EdMdfFile"},           {EdLdfFile, "EdLdfFile"},     {ckShowAcc, "ckShowAcc"},
        {ckdemo, "ckdemo"},                 {BtnGetSerList, "BtnGetSerList"}, {BtnNewAcc, "BtnNewAcc"},
        {BtnEdit, "BtnEdit"},               {BtnCancel, "BtnCancel"},     {BtnSaveAcc, "BtnSaveAcc"},
        {BtnDeleteAcc, "BtnDeleteAcc"},     {BtnExitAcc, "BtnExitAcc"},   {PanelSettings, "PanelSettings"},
    };
    for (const auto &n : names)
        n.first->setObjectName(QLatin1String(n.second));

    // Each button calls its member function through plat::guarded.
    auto on = [this](QPushButton *b, void (TFmAccountMgr::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { plat::guarded([this, fn] { (this->*fn)(); }); });
    };
    on(BtnNewAcc, &TFmAccountMgr::BtnNewAccClick);
    on(BtnEdit, &TFmAccountMgr::BtnEditClick);
    on(BtnCancel, &TFmAccountMgr::BtnCancelClick);
    on(BtnSaveAcc, &TFmAccountMgr::BtnSaveAccClick);
    on(BtnDeleteAcc, &TFmAccountMgr::BtnDeleteAccClick);
    on(BtnGetSerList, &TFmAccountMgr::BtnGetSerListClick);
    // Exit asks for mrCancel; onCloseQuery may still hold the window open over unsaved changes.
    connect(BtnExitAcc, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    connect(LbxAccountList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *it) { plat::guarded([this, it] { itemChosen(it); }); });
    // Moving the selection by keys shows the set moved to, as a click does: the boxes, and so
    // a delete, always go with the registered set selected.
    connect(LbxAccountList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *it) { plat::guarded([this, it] { selectionMoved(it); }); });
    connect(ckUseExists, &QCheckBox::toggled, this, [this](bool on) {
        // Each browse button goes with its file edit.
        for (const char *name : {"EdMdfFile", "EdLdfFile", "BtnBrowseMDF", "BtnBrowseLDF"})
            if (QWidget *w = PanelSettings->findChild<QWidget *>(QLatin1String(name)))
                w->setEnabled(!on);
    });
    connect(RaSqlserver, &QRadioButton::toggled, this, [this](bool on) {
        EdLogonName->setEnabled(on);
        EdPasswd->setEnabled(on);
    });
    // textEdited fires only on user typing, so a set name typed by the user is copied into the
    // database name. The setText calls of fillFrom and offerServerSet do not trigger it.
    connect(EdAccName, &QLineEdit::textEdited, EdExists, &QLineEdit::setText);

    setFixedSize(sizeHint().expandedTo(QSize(640, 420)));

    // m_ini must exist before either call below. Both calls read it, and saveSettings also checks
    // it for null.
    m_ini = std::make_unique<plat::IniFile>(plat::programFolder() + QStringLiteral("Account.sys"));
    // Stored operator passwords are removed before the list is first read, each step run as its
    // own guarded call.
    plat::guarded([this] { forgetStoredPasswords(); });
    plat::guarded([this] { refreshList(); });
}

TFmAccountMgr::~TFmAccountMgr() = default;

void TFmAccountMgr::AccountList()
{
    // Runs the window modally; it returns after the window has closed.
    showModal();
}

void TFmAccountMgr::onShow()
{
    TBaseFm::onShow();
    sennoc::centreOnScreen(this);
    // Each showing starts outside any mode.
    m_new = m_edit = false;
    applyState();
    LbxAccountList->setFocus();
}

void TFmAccountMgr::forgetStoredPasswords()
{
    // "Account.sys" lies in the program folder, readable by every user of the computer: an
    // operator's password written there by an earlier version is removed.
    m_ini->batch([this] {
        // Every section is visited, not only the ones listed, so any section that still holds the
        // old key loses it.
        for (const QString &s : m_ini->readSections())
            if (m_ini->valueExists(s, kStoredPassword))
                m_ini->deleteKey(s, kStoredPassword);
    });
}

// The list is rebuilt from scratch: registered sections first, then greyed server sets, then the
// first registered entry is shown.
void TFmAccountMgr::refreshList()
{
    LbxAccountList->clear();
    try {
        // Only sections that describe a database: the logon's per-host "LastUser" sections
        // are not account sets.
        for (const QString &s : m_ini->readSections())
            if (s.compare(QStringLiteral("$SYSTEM"), Qt::CaseInsensitive) != 0 && m_ini->valueExists(s, QStringLiteral("DbName")))
                LbxAccountList->addItem(s);
    } catch (const std::exception &) {
        // A read failure is reported, but the server's sets are still added below.
        sennoc::commonFunction()->MsgErrBox(QStringLiteral("读取账套文件失败!"), 2052);
    }
    // The server's own sets that no entry here names yet, so that a fresh install sees the
    // sets it can use; greyed until registered.
    QStringList registered;
    // Section names are collected first. Deciphered database names are then added, so a server set
    // registered under another set name is not offered again.
    for (int i = 0; i < LbxAccountList->count(); ++i)
        registered << LbxAccountList->item(i)->text();
    const plat::CipherSettings c = sennoc::cipher();
    for (const QString &s : std::as_const(registered)) {
        try {
            registered << plat::decryptStr(m_ini->readString(s, QStringLiteral("DbName")), c.accountKey, c.params);
        } catch (const std::exception &) {
        }
    }
    for (const QString &name : serverSets()) {
        // The comparison ignores letter case, so "ABC" on the server matches a registered "abc".
        if (registered.contains(name, Qt::CaseInsensitive))
            continue;
        auto *it = new QListWidgetItem(name, LbxAccountList);
        // Qt::UserRole true marks an unregistered server set. itemChosen, selectionMoved,
        // BtnCancelClick and deleteTarget all test this mark.
        it->setData(Qt::UserRole, true);
        it->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
        it->setToolTip(QStringLiteral("服务器上已有的帐套,本机尚未登记: 选中后按[保存]登记"));
    }
    // The first entry fills the boxes only when it is a registered set. A greyed entry leaves them
    // as they are.
    if (LbxAccountList->count() > 0 && !LbxAccountList->item(0)->data(Qt::UserRole).toBool())
        fillFrom(LbxAccountList->item(0)->text());
    applyState();
}

// Returns an empty list when there is no open main connection, or when either call throws.
QStringList TFmAccountMgr::serverSets() const
{
    IMainForm *mf = sennoc::mainForm();
    plat::ServerConnection *conn = mf ? mf->GetConnection() : nullptr;
    if (!conn || !conn->isOpen())
        return {};
    QStringList names;
    try {
        // The management password is presented before AccountList, on the main form's connection,
        // not on m_conn.
        sennoc::giveManagementPassword(*conn, sennoc::managementPasswordInForce());
        for (const plat::Variant &v : conn->call(QStringLiteral("AccountList")).value.toArray())
            names << v.toString();
    } catch (const std::exception &) {
        return {}; // the registered sets still show
    }
    return names;
}

void TFmAccountMgr::itemChosen(QListWidgetItem *item)
{
    // A click on a greyed set starts registering it, and a click on a registered one shows its
    // settings.
    if (item->data(Qt::UserRole).toBool())
        offerServerSet(item->text());
    else
        fillFrom(item->text());
}

// Outside a mode, moving to a registered set fills the boxes. Otherwise only the button states are
// refreshed.
void TFmAccountMgr::selectionMoved(QListWidgetItem *item)
{
    // A server set is prepared for registering only when chosen by a click: passing over it
    // by keys starts nothing (the delete is off while it is selected).
    if (item && !m_new && !m_edit && !item->data(Qt::UserRole).toBool())
        fillFrom(item->text());
    else
        applyState();
}

// New-set mode starts with the name and database prefilled and the existing-database tick set, so
// a save registers the set rather than installing it.
void TFmAccountMgr::offerServerSet(const QString &name)
{
    IMainForm *mf = sennoc::mainForm();
    plat::ServerConnection *conn = mf ? mf->GetConnection() : nullptr;
    m_new = true;
    clearFields();
    m_snapshot = fieldsSnapshot(); // nothing typed yet: leaving asks nothing
    EdAccName->setText(name);
    EdExists->setText(name);
    ckUseExists->setChecked(true);
    // The main connection's address becomes the server entry. For example, host "srv" with port
    // 211 gives "srv:211". The entry is added once and then selected.
    if (conn) {
        const QString server = QStringLiteral("%1:%2").arg(conn->host()).arg(conn->port());
        if (EdServerName->findText(server) < 0)
            EdServerName->addItem(server);
        EdServerName->setCurrentIndex(EdServerName->findText(server));
    }
    applyState();
}

// Every stored value is deciphered with the account key. A missing server address is added to the
// combo before it is selected.
void TFmAccountMgr::fillFrom(const QString &set)
{
    try {
        const plat::CipherSettings c = sennoc::cipher();
        auto dec = [&](const char *key) { return plat::decryptStr(m_ini->readString(set, QLatin1String(key)), c.accountKey, c.params); };
        EdAccName->setText(set);
        const QString server = dec("DbServer");
        if (EdServerName->findText(server) < 0)
            EdServerName->addItem(server);
        EdServerName->setCurrentIndex(EdServerName->findText(server));
        // A missing CheckMode reads as 1. Any value above 0 selects the named operator, and 0 or
        // less selects the logged-on one.
        const int mode = m_ini->readInteger(set, QStringLiteral("CheckMode"), 1);
        (mode > 0 ? RaSqlserver : RaSystem)->setChecked(true);
        EdLogonName->setText(dec("LogonName"));
        EdPasswd->clear(); // never kept: asked for when the server must be reached
        EdExists->setText(dec("DbName"));
        EdMdfFile->setText(dec("MdfPath"));
        EdLdfFile->setText(dec("LDFPath"));
        // The tick is not stored with a set: every set shows it as the window opens, never as
        // the set shown before or a given-up edit left it.
        ckUseExists->setChecked(false);
        ckShowAcc->setChecked(m_ini->readBool(set, QStringLiteral("ShowAcc"), true));
    } catch (const std::exception &e) {
        // Any exception is shown as a message, and the boxes filled before it keep their new text.
        sennoc::commonFunction()->MsgErrBox(QString::fromUtf8(e.what()), 2052);
    }
    applyState();
}

// The mode decides which controls are usable: the settings and save or cancel while editing, and
// the list, new and edit otherwise.
void TFmAccountMgr::applyState()
{
    const bool editing = m_new || m_edit;
    for (QWidget *w : {static_cast<QWidget *>(BtnGetSerList), static_cast<QWidget *>(BtnCancel), static_cast<QWidget *>(BtnSaveAcc),
                       static_cast<QWidget *>(PanelSettings)})
        w->setEnabled(editing);
    for (QWidget *w : {static_cast<QWidget *>(BtnNewAcc), static_cast<QWidget *>(BtnEdit), static_cast<QWidget *>(LbxAccountList)})
        w->setEnabled(!editing);
    // Only a registered set, the one shown, is deleted from here: never the server's
    // unregistered sets, and nothing while a set is being typed.
    BtnDeleteAcc->setEnabled(!editing && !deleteTarget().isEmpty());
    // Entering a mode puts the focus where the user types next (the set name); leaving it
    // returns the focus to the list instead of whichever button Qt moved it to.
    if (editing != m_wasEditing && isVisible())
        (editing ? static_cast<QWidget *>(EdAccName) : static_cast<QWidget *>(LbxAccountList))->setFocus();
    // Remembering the last mode moves the focus only on a change of mode, not on every refresh.
    m_wasEditing = editing;
}

void TFmAccountMgr::clearFields()
{
    // These are the defaults of a blank set: shown at logon, local server, logged-on operator, and
    // no existing database.
    ckShowAcc->setChecked(true);
    EdAccName->clear();
    EdServerName->setCurrentIndex(EdServerName->findText(QStringLiteral(".")));
    RaSystem->setChecked(true);
    EdLogonName->clear();
    EdPasswd->clear();
    EdExists->clear();
    EdMdfFile->clear();
    EdLdfFile->clear();
    ckUseExists->setChecked(false);
}

void TFmAccountMgr::BtnNewAccClick()
{
    m_new = true;
    clearFields();
    // The snapshot is taken after clearing, so closing a blank form that nobody touched asks
    // nothing.
    m_snapshot = fieldsSnapshot();
    applyState();
}

void TFmAccountMgr::BtnEditClick()
{
    m_edit = true;
    // The snapshot holds the shown set's values, and onCloseQuery compares against it.
    m_snapshot = fieldsSnapshot();
    applyState();
}

// The ten fields, the password and the ticks included, are joined by one separator character.
// Equal snapshots mean the form is back where it started.
QString TFmAccountMgr::fieldsSnapshot() const
{
    return QStringList{EdAccName->text(), EdServerName->currentText(), RaSystem->isChecked() ? QStringLiteral("0") : QStringLiteral("1"),
                       EdLogonName->text(), EdPasswd->text(), ckUseExists->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                       EdExists->text(), EdMdfFile->text(), EdLdfFile->text(), ckShowAcc->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QChar(0x1f));
}

bool TFmAccountMgr::onCloseQuery()
{
    // The window closes freely outside a mode, or when no field differs from the snapshot.
    if (!(m_new || m_edit) || fieldsSnapshot() == m_snapshot)
        return true;
    return sennoc::commonFunction()->MsgYesnoBox(QStringLiteral("帐套资料已修改但没有保存,确定要退出吗?"), 2052) == plat::IdYes;
}

void TFmAccountMgr::BtnCancelClick()
{
    m_new = m_edit = false;
    // Cancel reloads the selected registered set from the file. With a greyed or no selection, the
    // boxes are cleared instead.
    if (QListWidgetItem *it = LbxAccountList->currentItem(); it && !it->data(Qt::UserRole).toBool())
        fillFrom(it->text());
    else
        clearFields();
    applyState();
}

// Builds the companion file path: same folder and base name as the given path, with a new
// extension. For example, "C:/x/y.MDF" with "LDF" gives "C:/x/y.LDF". completeBaseName keeps "a.b"
// from "a.b.MDF".
QString TFmAccountMgr::companionFile(const QString &path, const QString &extension)
{
    const QFileInfo fi(path);
    // A bare file name, whose path is ".", gets no folder prefix, so "y.MDF" gives "y.LDF". An
    // explicit "./" is kept.
    const QString dir = fi.path() == QLatin1String(".") && !path.startsWith(QLatin1String("./")) ? QString() : fi.path() + QLatin1Char('/');
    return dir + fi.completeBaseName() + QLatin1Char('.') + extension;
}

void TFmAccountMgr::BtnGetSerListClick()
{
    // The servers are the ones the settings list: the message says which, or that it names none.
    QStringList found;
    {
        // The status object lives only inside the braces, so it ends before the message box
        // appears.
        const StatusShown status(sennoc::mainForm(), QStringLiteral("正在获取应用服务器列表,请稍候..."));
        EdServerName->clear();
        EdServerName->addItem(QStringLiteral("."));
        // The servers come from the settings entry Servers of section AccountMgr and follow "." in
        // the combo.
        found = sennoc::settingList(QStringLiteral("AccountMgr"), QStringLiteral("Servers"));
        for (const QString &s : std::as_const(found))
            EdServerName->addItem(s);
        EdServerName->setCurrentIndex(0);
    }
    sennoc::commonFunction()->MsginfoBox(serverListMessage(found), 2052);
}

// The first failing check reports and stops. The files are checked only when FilesNeeded::Yes and
// no existing database is used.
bool TFmAccountMgr::checkInputs(FilesNeeded files)
{
    ICommonFunction *cf = sennoc::commonFunction();
    if (RaSqlserver->isChecked() && EdLogonName->text().isEmpty()) {
        cf->MsgErrBox(QStringLiteral("请输入操作员编号!"), 2052);
        plat::keepKeysIn(EdLogonName);
        return false;
    }
    if (EdServerName->currentText().trimmed().isEmpty()) {
        cf->MsgErrBox(QStringLiteral("请输入应用服务器地址!"), 2052);
        plat::keepKeysIn(EdServerName);
        return false;
    }
    if (EdExists->text().trimmed().isEmpty()) {
        cf->MsgErrBox(QStringLiteral("请输入数据库名称!"), 2052);
        plat::keepKeysIn(EdExists);
        return false;
    }
    if (files == FilesNeeded::Yes && !ckUseExists->isChecked() && (EdMdfFile->text().isEmpty() || EdLdfFile->text().isEmpty())) {
        cf->MsgErrBox(QStringLiteral("请指定数据库文件存放的位置!"), 2052);
        return false;
    }
    return true;
}

// Opens m_conn for the given catalog and logs on. "Master" opens no set, and any other name is
// opened with OpenAccount first. On failure the connection is closed and false is returned after a
// message.
bool TFmAccountMgr::connectServer(const QString &catalog)
{
    // "." is the server on this computer. The server is reached as an operator: with the
    // typed login, or (system mode) as the operator logged on now.
    QString host = EdServerName->currentText().trimmed();
    if (host == QLatin1String("."))
        host = QStringLiteral("127.0.0.1");
    QString user, enc;
    // In named mode the typed password is enciphered here. In system mode the logon's user and its
    // stored password are reused. With no main form, both stay empty.
    if (RaSqlserver->isChecked()) {
        user = EdLogonName->text();
        enc = sennoc::encipherOperatorPassword(EdPasswd->text());
    } else if (LogonInfo *li = sennoc::mainForm() ? sennoc::mainForm()->GetLogonInfo() : nullptr) {
        user = li->UserId;
        enc = li->Passwd;
    }
    try {
        // The connection is reset before each attempt, so no earlier host or login carries over.
        m_conn.close();
        m_conn.clearCredentials();
        m_conn.setHost(host);
        m_conn.open();
        if (catalog.compare(QLatin1String("Master"), Qt::CaseInsensitive) != 0)
            m_conn.call(QStringLiteral("OpenAccount"), {plat::Variant(catalog)});
        // A Logon result of zero or less counts as a refused login and goes to the catch below.
        if (m_conn.call(QStringLiteral("Logon"), {plat::Variant(user), plat::Variant(enc)}).value.toInt64() <= 0)
            throw std::runtime_error("用户名或密码不正确");
        // The server creates, looks up and drops sets only after the management password.
        sennoc::giveManagementPassword(m_conn, sennoc::managementPasswordInForce());
        return true;
    } catch (const std::exception &e) {
        m_conn.close();
        if (IMainForm *mf = sennoc::mainForm())
            mf->ClearStatus();
        // The enciphered password is masked in the server's error text before it is shown.
        sennoc::commonFunction()->MsgErrBox(QStringLiteral("连接数据失败,错误原因如下:\r") + plat::maskSecrets(QString::fromUtf8(e.what()), {enc}), 2052);
        return false;
    }
}

// Restores the given backup as a new database named by EdExists on m_conn, which must already be
// connected. Returns false after a message at the first failing step.
bool TFmAccountMgr::install(const QString &backup)
{
    ICommonFunction *cf = sennoc::commonFunction();
    IMainForm *mf = sennoc::mainForm();
    const QString name = EdExists->text().trimmed();
    if (!QFileInfo::exists(backup)) {
        cf->MsgErrBox(QStringLiteral("数据库文件不存在!"), 2052);
        return false;
    }
    if (name.isEmpty()) {
        cf->MsgErrBox(QStringLiteral("数据库名不能为空!"), 2052);
        plat::keepKeysIn(EdExists);
        return false;
    }
    bool exists = false;
    try {
        // A plat::ServerError from the existence check is shown as the reason, and the keys go
        // back to EdExists.
        exists = m_conn.call(QStringLiteral("AccountExists"), {plat::Variant(name)}).value.toBool();
    } catch (const plat::ServerError &e) {
        // The server names what is wrong with the name (characters it does not take).
        cf->MsgErrBox(e.message(), 2052);
        plat::keepKeysIn(EdExists);
        return false;
    }
    if (exists) {
        cf->MsgErrBox(QStringLiteral("数据库已经存在，请更换其它数据库名!"), 2052);
        plat::keepKeysIn(EdExists);
        return false;
    }
    // No transaction around the restore: a database server refuses one there.
    bool installed = false;
    QString why;
    {
        const StatusShown status(mf, QStringLiteral("正在安装数据库, 请稍候..."));
        // The wait cursor and the status are both ended before any message box is shown, whatever
        // the call did.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // The second argument is true only when the backup's name ends in "TazuDemo.bak", in
            // any letter case.
            m_conn.call(QStringLiteral("AccountCreate"),
                        {plat::Variant(name), plat::Variant(backup.endsWith(QLatin1String("TazuDemo.bak"), Qt::CaseInsensitive))});
            installed = true;
        } catch (const std::exception &e) {
            why = QString::fromUtf8(e.what());
        }
        QGuiApplication::restoreOverrideCursor();
    }
    if (!installed) {
        cf->MsgErrBox(QStringLiteral("安装数据库失败,原因如下:\r") + why, 2052);
        return false;
    }
    cf->MsgokBox(QStringLiteral("安装数据库成功"), 2052);
    return true;
}

// Writes the form into the section named by the set name. It returns false without a message when
// the name is empty or m_ini is missing.
bool TFmAccountMgr::saveSettings()
{
    const QString set = EdAccName->text().trimmed();
    if (!m_ini || set.isEmpty())
        return false;
    try {
        const plat::CipherSettings c = sennoc::cipher();
        // Every value but CheckMode and ShowAcc is stored enciphered with the account key.
        auto enc = [&](const QString &v) { return plat::encryptStr(v, c.accountKey, c.params); };
        m_ini->batch([&] {
            m_ini->writeString(set, QStringLiteral("DbServer"), enc(EdServerName->currentText().trimmed()));
            // 0 stands for the logged-on operator and 1 for the named one, the same values
            // fillFrom reads back.
            m_ini->writeInteger(set, QStringLiteral("CheckMode"), RaSystem->isChecked() ? 0 : 1);
            m_ini->writeString(set, QStringLiteral("LogonName"), enc(EdLogonName->text()));
            // Every save also drops the old stored-password key of this section.
            m_ini->deleteKey(set, kStoredPassword);
            m_ini->writeString(set, QStringLiteral("DbName"), enc(EdExists->text().trimmed()));
            m_ini->writeString(set, QStringLiteral("MdfPath"), enc(EdMdfFile->text()));
            m_ini->writeString(set, QStringLiteral("LDFPath"), enc(EdLdfFile->text()));
            m_ini->writeBool(set, QStringLiteral("ShowAcc"), ckShowAcc->isChecked());
        });
        return true;
    } catch (const std::exception &e) {
        if (IMainForm *mf = sennoc::mainForm())
            mf->ClearStatus();
        sennoc::commonFunction()->MsgErrBox(QString::fromUtf8(e.what()), 2052);
        return false;
    }
}

void TFmAccountMgr::BtnSaveAccClick()
{
    if (ckdemo->isChecked())
        demoSave();
    else
        standardSave();
}

// SettingsBusy disables the settings for as long as a save runs.
TFmAccountMgr::SettingsBusy::SettingsBusy(TFmAccountMgr *window)
    : w(window)
{
    w->PanelSettings->setEnabled(false);
}

// Runs on every return from standardSave and demoSave, after those methods have already updated
// m_new. applyState therefore sees the final mode.
TFmAccountMgr::SettingsBusy::~SettingsBusy()
{
    if (IMainForm *mf = sennoc::mainForm())
        mf->ClearStatus();
    // The panel is enabled again first. applyState then sets it to match the mode.
    w->PanelSettings->setEnabled(true);
    w->applyState();
}

// In edit mode only the file is rewritten, with no checks and no server. A new set connects, then
// either registers an existing database or installs the standard backup.
void TFmAccountMgr::standardSave()
{
    if (m_edit) {
        saveSettings();
        m_edit = false;
        applyState();
        return;
    }
    if (!checkInputs())
        return;
    const SettingsBusy busy(this);
    // An existing database is connected as its own catalog, which also checks that it is there. A
    // new one is installed through "Master".
    if (!connectServer(ckUseExists->isChecked() ? EdExists->text().trimmed() : QStringLiteral("Master")))
        return;
    if (ckUseExists->isChecked()) {
        if (saveSettings()) {
            sennoc::commonFunction()->MsginfoBox(QStringLiteral("创建账套成功!"), 2052);
            refreshList();
        }
    } else {
        // A failed install returns before m_new is cleared, so the form stays in new-set mode with
        // the typed values.
        if (!install(plat::programFolder() + QStringLiteral("Tazu.bak")))
            return; // new-set mode stays on
        if (saveSettings())
            refreshList();
    }
    // A failed saveSettings still ends new-set mode.
    m_new = false;
}

// Always restores the demo backup, in whatever mode the form is, after the same checks and
// connection as a new standard set.
void TFmAccountMgr::demoSave()
{
    if (!checkInputs())
        return;
    const SettingsBusy busy(this);
    if (!connectServer(ckUseExists->isChecked() ? EdExists->text().trimmed() : QStringLiteral("Master")))
        return;
    if (!install(plat::programFolder() + QStringLiteral("TazuDemo.bak")))
        return;
    if (saveSettings())
        refreshList();
    m_new = false;
}

// Returns the set a delete may act on, or empty. The boxes' set name must match a registered list
// entry.
QString TFmAccountMgr::deleteTarget() const
{
    const QString shown = EdAccName->text().trimmed();
    if (shown.isEmpty())
        return {};
    // The selected entry, or with none selected the first one, whose settings fill the boxes.
    const QListWidgetItem *it = LbxAccountList->currentItem();
    if (!it && LbxAccountList->count() > 0)
        it = LbxAccountList->item(0);
    // For example, the boxes showing "A" while "B" is selected, or a greyed entry, gives nothing
    // to delete.
    if (!it || it->data(Qt::UserRole).toBool() || it->text() != shown)
        return {};
    return shown;
}

void TFmAccountMgr::BtnDeleteAccClick()
{
    // No delete runs while a set is being typed or edited.
    if (m_new || m_edit)
        return;
    const QString name = deleteTarget();
    if (name.isEmpty())
        return;
    // The boxes are reloaded from the file, so any drop uses the set's own server and login.
    fillFrom(name); // the set's own settings, whatever the boxes hold
    ICommonFunction *cf = sennoc::commonFunction();
    IMainForm *mf = sennoc::mainForm();
    if (cf->MsgYesnoBox(QStringLiteral("确定要删除[") + name + QStringLiteral("]账套吗?"), 2052) != plat::IdYes)
        return;
    // The second answer decides whether the server's database is dropped as well, or only the
    // local entry.
    const bool withDatabase = cf->MsgYesnoBox(QStringLiteral("是否连数据库一起删除?"), 2052) == plat::IdYes;
    try {
        if (withDatabase) {
            // Inputs checked and the database dropped before the settings go. A drop names the
            // database only: where its files lie matters to an install, not here.
            if (!checkInputs(FilesNeeded::No))
                return;
            const QString db = EdExists->text().trimmed();
            // A named operator's password is asked for here and put into EdPasswd only for
            // connectServer to read.
            if (RaSqlserver->isChecked()) {
                // The operator's password is not kept: it is asked for each time.
                QString typed;
                if (!cf->InputQueryEx(QStringLiteral("提示"), QStringLiteral("请输入操作员[") + EdLogonName->text() + QStringLiteral("]的密码:"),
                                      typed, true))
                    return;
                EdPasswd->setText(typed);
            }
            const bool connected = connectServer(QStringLiteral("Master"));
            // The typed password is cleared right after the attempt, whether or not it connected.
            EdPasswd->clear();
            if (!connected)
                return;
            bool dropped = false;
            QString why;
            {
                const StatusShown status(mf, QStringLiteral("正在删除数据库..."));
                try {
                    m_conn.call(QStringLiteral("AccountDrop"), {plat::Variant(db)});
                    dropped = true;
                } catch (const std::exception &e) {
                    why = QString::fromUtf8(e.what());
                }
            }
            // A failed drop keeps the section, so the set can still be deleted again later.
            if (!dropped) {
                cf->MsgErrBox(QStringLiteral("删除新建的数据[") + db + QStringLiteral("]失败!\r") + why, 2052);
                return;
            }
        }
        // The section goes only after a successful drop, or at once when the database is kept.
        m_ini->eraseSection(name);
        refreshList();
        // The first entry is selected when it is registered, which fills the boxes through
        // selectionMoved. Otherwise the boxes are cleared.
        if (LbxAccountList->count() == 0 || LbxAccountList->item(0)->data(Qt::UserRole).toBool())
            clearFields(); // no registered set left
        else
            LbxAccountList->setCurrentRow(0);
        applyState();
    } catch (const std::exception &e) {
        // A failure here, for example while erasing the section, clears the status and is shown as
        // a message.
        if (mf)
            mf->ClearStatus();
        cf->MsgErrBox(QString::fromUtf8(e.what()), 2052);
    }
}
