/*
 * Builds four small modal dialogs on TBaseFm: a screen lock, a password change, a one-line prompt
 * and an about box. Each is opened through its interface method, which calls showModal and goes by
 * the modal result that the button handlers set with setModalResult. The lock and the password
 * change encipher what is typed and compare it with Passwd in the shell's logon record. The
 * password change also writes the new enciphered password to the operator table, and updates the
 * record only when that write succeeds. The prompt can take a check function that decides whether
 * OK may close it. It keeps the last text it asked about and the answer, so a refused text is not
 * checked twice.
 */
#include "SmallDialogs.h"
#include "RefusedInput.h"
#include "OkCancelRow.h"
#include "Dialogs.h"
#include "Sennoc.h"

#include "Abort.h"
#include "ServerConnection.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The lock and the password change mask their boxes the same way, with '#' for each character.
QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    sennoc::setPasswordChar(e, QLatin1Char('#'));
    return e;
}

// Auto-default is off, so a focused button never becomes the default that Enter presses; Enter is
// wired to handlers explicitly through returnPressed where it is wanted.
QPushButton *button(const QString &text, QWidget *parent, QHBoxLayout *row)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// Throws a runtime_error when either the main form or its logon record is missing, so callers
// never go on with a null record.
LogonInfo *logonInfo()
{
    IMainForm *mf = sennoc::mainForm();
    LogonInfo *info = mf ? mf->GetLogonInfo() : nullptr;
    if (!info)
        throw std::runtime_error("没有登录信息");
    return info;
}

} // namespace

// ---- screen lock ----------------------------------------------------------------------------

TFmLock::TFmLock(QWidget *parent)
    : TBaseFm(parent)
{
    // A tool window above everything else, with a title and no buttons of its own: the
    // locked program has no way back but the password, so the box can never be put away.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    resize(360, 110);
    auto *lay = new QVBoxLayout(this);
    EdPasswd = passwordEdit(this, "EdPasswd");
    lay->addWidget(EdPasswd);
    auto *row = new QHBoxLayout;
    row->addStretch();
    BtnOk = button(QStringLiteral("&O确定"), this, row);
    lay->addLayout(row);
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    connect(EdPasswd, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
}

void TFmLock::onShow()
{
    TBaseFm::onShow();
    setWindowTitle(QStringLiteral("程序已锁定,请输入密码解除锁定状态"));
    sennoc::centreOnScreen(this); // not left wherever the system puts a new window
    EdPasswd->setFocus();
}

void TFmLock::changeEvent(QEvent *e)
{
    TBaseFm::changeEvent(e);
    // Only while still locked: once m_unlocked is true, minimising is left to the window as usual.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && !m_unlocked) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    }
}

void TFmLock::LockFrm()
{
    showModal();
}

// The text is enciphered with the operator key and compared with the record's Passwd, which holds
// the enciphered form.
void TFmLock::BtnOkClick()
{
    // Compared enciphered, exactly: letter case counts.
    if (sennoc::encipherOperatorPassword(EdPasswd->text()) == logonInfo()->Passwd) {
        // onCloseQuery returns this flag, so the box can close only after a matching password.
        m_unlocked = true;
        setModalResult(plat::mrOk);
        return;
    }
    m_unlocked = false;
    refuseSave(EdPasswd, QStringLiteral("密码不对,请再想一想! \r:)D")); // the password typed next replaces the wrong one
}

// ---- password change --------------------------------------------------------------------------

TFmChangePasswd::TFmChangePasswd(QWidget *parent)
    : TBaseFm(parent)
{
    setWindowTitle(QStringLiteral("更改密码"));
    resize(320, 170);
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EdOldPasswd = passwordEdit(this, "EdOldPasswd");
    EdNewPasswd = passwordEdit(this, "EdNewPasswd");
    EdConfirmPasswd = passwordEdit(this, "EdConfirmPasswd");
    form->addRow(QStringLiteral("旧密码："), EdOldPasswd);
    form->addRow(QStringLiteral("新密码："), EdNewPasswd);
    form->addRow(QStringLiteral("确认密码："), EdConfirmPasswd);
    lay->addLayout(form);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(lay, this);
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
}

void TFmChangePasswd::onShow()
{
    TBaseFm::onShow();
    sennoc::centreOnScreen(this);
}

void TFmChangePasswd::ChangePasswd()
{
    showModal();
}

// The checks run in a fixed order, and each refusal keeps the dialog open with what was typed:
// user id, old password, new against confirmation, then an empty new password.
void TFmChangePasswd::BtnOkClick()
{
    ICommonFunction *cf = sennoc::commonFunction();
    LogonInfo *info = logonInfo();
    m_userId = info->UserId;
    // Without a user id there is no row to update, so nothing further is asked.
    if (m_userId.isEmpty()) {
        cf->MsgErrBox(QStringLiteral("取得用户ID失败!"), 2052);
        return;
    }
    // A check that refuses names its box: the dialog stays, the keys in that box with its
    // text selected, never left on 确定 (where Space would press it again).
    if (sennoc::encipherOperatorPassword(EdOldPasswd->text()) != info->Passwd) {
        refuseSave(EdOldPasswd, QStringLiteral("旧密码不对!"));
        return;
    }
    if (EdNewPasswd->text() != EdConfirmPasswd->text()) {
        refuseSave(EdConfirmPasswd, QStringLiteral("新密码与确认密码不相同,不能进行密码更改!"));
        return;
    }
    // An empty new password is allowed only after an explicit Yes; any other answer leaves the
    // dialog open as it is.
    if (EdNewPasswd->text().isEmpty() && cf->MsgYesnoBox(QStringLiteral("密码为空!,确认不需要密码了吗?"), 2052) != plat::IdYes)
        return;
    const QString enc = sennoc::encipherOperatorPassword(EdNewPasswd->text());
    // Both values go through quoted, which doubles inner single quotes, so ab'c becomes 'ab''c' in
    // the statement.
    const QString sql = QStringLiteral("update operator set passwd=%1 where Userid=%2").arg(sennoc::quoted(enc), sennoc::quoted(m_userId));
    // Stays false when ExecMySQL throws, so a failed statement ends the same way as a refused one.
    bool ok = false;
    try {
        QString msg;
        ok = sennoc::mainForm()->ExecMySQL(sql, msg, false);
    } catch (const std::exception &e) {
        // The statement carries the new enciphered password: never show it.
        cf->MsgErrBox(QStringLiteral("更改密码失败,出错信息如下:\r") +
                          plat::maskSecrets(QString::fromUtf8(e.what()), {enc, info->Passwd}),
                      2052);
    }
    if (ok) {
        // Only a successful update changes the record, so a later screen lock checks against the
        // password actually stored.
        info->Passwd = enc;
        cf->MsginfoBox(QStringLiteral("密码更改成功!"), 2052);
    }
    // The dialog closes either way; a failed update ends as mrCancel.
    setModalResult(ok ? plat::mrOk : plat::mrCancel);
}

// ---- one-line prompt ----------------------------------------------------------------------------

TFmInputQueryEx::TFmInputQueryEx(QWidget *parent)
    : TBaseFm(parent)
{
    resize(340, 130);
    auto *lay = new QVBoxLayout(this);
    lblPrompt = new QLabel(this);
    lblPrompt->setWordWrap(true);
    EdText = new QLineEdit(this);
    EdText->setObjectName(QStringLiteral("EdText"));
    lay->addWidget(lblPrompt);
    lay->addWidget(EdText);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(lay, this, {QStringLiteral("&O.确定"), QStringLiteral("&C.取消")});
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { accept(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
}

void TFmInputQueryEx::onCreate()
{
    TBaseFm::onCreate();
    setDialogMode(true);
}

void TFmInputQueryEx::onShow()
{
    TBaseFm::onShow();
    sennoc::centreOnScreen(this);
}

// Return and Enter anywhere in the dialog go through accept; true marks the key as handled.
bool TFmInputQueryEx::onKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return true;
    }
    return false;
}

void TFmInputQueryEx::accept()
{
    // With no check, OK is always taken.
    if (m_check) {
        m_asked = EdText->text();
        // The text and answer are stored together; for example, a refused "abc" sets m_asked to
        // "abc" and m_taken to false.
        m_taken = m_check(*m_asked);
        if (!m_taken) {
            // The check said why; the text stays to be mended, all of it selected.
            plat::keepKeysIn(EdText);
            return;
        }
    }
    setModalResult(plat::mrOk);
}

bool TFmInputQueryEx::InputQueryEx(const QString &Caption, const QString &Prompt, QString &Value, bool Password)
{
    return InputQueryUntilAccepted(Caption, Prompt, Value, Password, {});
}

bool TFmInputQueryEx::InputQueryUntilAccepted(const QString &Caption, const QString &Prompt, QString &Value, bool Password,
                                              const std::function<bool(const QString &)> &Check)
{
    // The check and the cached answer are reset on every run, so an answer from an earlier run is
    // never reused.
    m_check = Check;
    m_asked.reset();
    m_caption = Caption;
    m_prompt = Prompt;
    setWindowTitle(Caption);
    lblPrompt->setText(Prompt);
    EdText->setText(Value);
    // The non-password branch restores normal echo, since a dialog used once for a password would
    // otherwise stay masked.
    if (Password)
        sennoc::setPasswordChar(EdText, QLatin1Char('*'));
    else
        EdText->setEchoMode(QLineEdit::Normal);
    // Any result but OK leaves Value unchanged.
    if (showModal() != plat::mrOk)
        return false;
    const QString typed = EdText->text();
    // A run that ended with OK by another road than 确定 and Enter has its text asked about
    // now (once: a text refused already is not said again); refused, it counts as cancelled.
    if (m_check && !(m_asked == typed ? m_taken : m_check(typed)))
        return false;
    Value = typed;
    return true;
}

// ---- about box ---------------------------------------------------------------------------------

TFmAbout::TFmAbout(QWidget *parent)
    : TBaseFm(parent)
{
    setWindowTitle(QStringLiteral("关于.."));
    setWindowFlag(Qt::Tool);
    resize(380, 200);
    auto *outer = new QHBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(sennoc::picture());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(Image1);
    auto *lay = new QVBoxLayout;
    outer->addLayout(lay, 1);
    const QString product = sennoc::setting(QStringLiteral("About"), QStringLiteral("Product"));
    const QString version = sennoc::setting(QStringLiteral("About"), QStringLiteral("Version"));
    // Product and version are joined by a space; with both settings empty the label holds just
    // that space.
    LblProduct = new QLabel(product + QLatin1Char(' ') + version, this);
    lay->addWidget(LblProduct);
    // Maker and Maker2 each add a line only when set, so the box grows with the texts given.
    for (const char *key : {"Maker", "Maker2"}) {
        const QString t = sennoc::setting(QStringLiteral("About"), QLatin1String(key));
        if (!t.isEmpty())
            lay->addWidget(new QLabel(t, this));
    }
    lay->addStretch(1); // the texts stay together at the top, the button at the bottom
    auto *row = new QHBoxLayout;
    row->addStretch();
    BtnOk = button(QStringLiteral("&O确定"), this, row);
    lay->addLayout(row);
    connect(BtnOk, &QPushButton::clicked, this, [this] { setModalResult(plat::mrOk); });
}

void TFmAbout::onShow()
{
    TBaseFm::onShow();
    sennoc::centreOnScreen(this);
}

bool TFmAbout::ShowAbout()
{
    // True only for mrOk, which the 确定 button sets.
    return showModal() == plat::mrOk;
}
