/*
 * Runs the logon dialog. It collects a server host, a user id and a password, connects a server
 * connection to that host and asks the server to check the password, then reads the operator's row
 * to fill the caller's logon record. Logon stores the record pointer, shows the dialog modally and
 * ends the program unless the result is OK. On show the dialog reloads the last user and host,
 * starts a background request to an optional http(s) look-up address whose answer may set the
 * server box, and queues an automatic logon when an environment variable is set. A successful
 * logon saves the connected host and user as run information; a third failed check closes the
 * dialog as cancelled.
 */
#include "UserLogon.h"
#include "RefusedInput.h"
#include "Sennoc.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataPacket.h"
#include "Dialogs.h"
#include "Environment.h"
#include "ServerCalls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace {

// Seconds come from [Logon] LookupTimeout, default 5; zero, negative or unreadable text (toInt
// gives 0) also falls back to 5. For example, "12" gives 12000 ms.
int lookupTimeoutMs()
{
    const int s = sennoc::setting(QStringLiteral("Logon"), QStringLiteral("LookupTimeout"), QStringLiteral("5")).toInt();
    return (s > 0 ? s : 5) * 1000;
}

QString addressUrlSetting()
{
    return sennoc::setting(QStringLiteral("Logon"), QStringLiteral("AddressUrl")).trimmed();
}

// Only an http or https URL is used; anything else gives an empty QUrl, which callers treat as no
// look-up.
QUrl addressUrl()
{
    const QString u = addressUrlSetting();
    QUrl url(u);
    if (u.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return url;
}

// One network manager for the address workers; a worker's answer outlives its dialog.
QNetworkAccessManager *workerNetwork()
{
    // Parented to the application so it outlives any dialog; the QPointer lets the next call
    // create a new manager if this one was destroyed.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return nam;
}

// Clears the status line on every return from the logon part of BtnOkClick, and restores the
// cursor only when it was overridden, so each setOverrideCursor is balanced once.
struct StatusGuard
{
    IMainForm *mf;
    bool cursor = false;
    ~StatusGuard()
    {
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
        if (mf)
            mf->ClearStatus();
    }
};

} // namespace

TfmUserLogon::TfmUserLogon(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("fmUserLogon"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(498, 288);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(sennoc::picture());
    Image1->setGeometry(12, 12, 96, 96);
    auto *grid = new QGridLayout(this);
    // The wide left margin leaves room for the picture, which is placed by fixed geometry rather
    // than by the grid.
    grid->setContentsMargins(120, 40, 40, 20);
    // Labels flush right so that their colons line up beside the boxes.
    auto label = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    grid->addWidget(label(QStringLiteral("服 务 器：")), 0, 0);
    EdAccName = new QComboBox(this);
    EdAccName->setObjectName(QStringLiteral("EdAccName"));
    EdAccName->setEditable(true);
    // Typed text is not added to the list; putAddress adds hosts explicitly.
    EdAccName->setInsertPolicy(QComboBox::NoInsert);
    EdAccName->setToolTip(QStringLiteral("数据服务器IP或服务名.双击可编辑修改."));
    grid->addWidget(EdAccName, 0, 1);

    grid->addWidget(label(QStringLiteral("用户编号：")), 1, 0);
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    grid->addWidget(edUser, 1, 1);

    grid->addWidget(label(QStringLiteral("密    码：")), 2, 0);
    edPasswd = new QLineEdit(this);
    edPasswd->setObjectName(QStringLiteral("edPasswd"));
    sennoc::setPasswordChar(edPasswd, QLatin1Char('#'));
    grid->addWidget(edPasswd, 2, 1);

    ckclear = new QCheckBox(QStringLiteral("清除缓存"), this);
    ckclear->setObjectName(QStringLiteral("ckclear"));
    ckclear->setChecked(false);
    grid->addWidget(ckclear, 3, 1);

    auto *row = new QHBoxLayout;
    btnServer = new QPushButton(QStringLiteral("获取服务器"), this);
    btnServer->setToolTip(QStringLiteral("获取最新服务器IP地址。"));
    BtnOk = new QPushButton(QStringLiteral("确定&O"), this);
    BtnCancel = new QPushButton(QStringLiteral("取消&C"), this);
    btnServer->setObjectName(QStringLiteral("btnServer"));
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {btnServer, BtnOk, BtnCancel}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    grid->addLayout(row, 4, 0, 1, 2);

    for (const QString &s : sennoc::settingList(QStringLiteral("Logon"), QStringLiteral("DefaultServers")))
        EdAccName->addItem(s);
    // No list entry is chosen at first; onShow puts the remembered host as edit text.
    EdAccName->setCurrentIndex(-1);

    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    connect(btnServer, &QPushButton::clicked, this, [this] { plat::guarded([this] { btnServerClick(); }); });
    connect(edUser, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    connect(edPasswd, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { BtnOkClick(); }); });

    const int timeout = sennoc::setting(QStringLiteral("Logon"), QStringLiteral("ConnectTimeout"), QStringLiteral("10")).toInt();
    // The connect timeout is in seconds: zero, negative or unreadable text gives 10, larger values
    // are capped at 600. For example, "900" gives 600000 ms.
    m_server.setConnectTimeout((timeout > 0 ? qMin(timeout, 600) : 10) * 1000);
}

TfmUserLogon::~TfmUserLogon() = default;

void TfmUserLogon::onCreate()
{
    TBaseFm::onCreate();
    setDialogMode(true); // Esc gives up
}

void TfmUserLogon::onShow()
{
    TBaseFm::onShow();
    sennoc::centreOnScreen(this);
    startAddressWorker();
    // Account.sys keeps one section per connected host; a successful logon writes the user id
    // there.
    m_accounts = std::make_unique<plat::IniFile>(plat::programFolder() + QStringLiteral("Account.sys"));
    ICommonFunction *cf = sennoc::commonFunction();
    QString user, host;
    cf->ReadRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("LastUser"), user);
    cf->ReadRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("IPSvr"), host);
    edUser->setText(user);
    EdAccName->setEditText(host);
    edUser->setFocus();
    // Queued with a zero delay, so the automatic logon runs from the event loop after showing is
    // done.
    if (!qEnvironmentVariableIsEmpty(AutoLogonVariable))
        QTimer::singleShot(0, this, [this] { plat::guarded([this] { autoLogon(); }); });
}

void TfmUserLogon::onDestroy()
{
    m_server.close();
    m_accounts.reset();
    TBaseFm::onDestroy();
}

bool TfmUserLogon::Logon(LogonInfo *Info)
{
    m_info = Info;
    initialize();
    const bool ok = showModal() == plat::mrOk;
    // Any other result, Esc or a third failure included, ends the program.
    if (!ok)
        sennoc::endProgram();
    return ok;
}

void TfmUserLogon::finish(bool ok)
{
    setModalResult(ok ? plat::mrOk : plat::mrCancel);
}

void TfmUserLogon::BtnOkClick()
{
    IMainForm *mf = sennoc::mainForm();
    ICommonFunction *cf = sennoc::commonFunction();
    bool changed = false;
    // A failed date-format check simply stops. A changed format asks for a restart and closes as
    // cancelled, and Logon then ends the program.
    if (mf && !mf->CheckDateTimeFormat(changed))
        return;
    if (changed) {
        cf->MsginfoBox(QStringLiteral("注意,日期格式已改变，请重新启动程序."), 2052);
        finish(false);
        return;
    }
    QCoreApplication::processEvents();
    if (edUser->text().trimmed().isEmpty()) {
        // The check names the user box: the user id typed next goes there, never on to the
        // server box that Enter's move in 密码 reached.
        const QPointer<QWidget> named(edUser);
        cf->MsgErrBox(QStringLiteral("用户编码不能为空!"), 2052);
        plat::keepKeysIn(named);
        return;
    }
    // An open connection is reused across attempts. Otherwise any previous one is closed first and
    // a new one is opened to the host in the box.
    if (!m_server.isOpen()) {
        m_server.close();
        const QString host = EdAccName->currentText().trimmed();
        if (host.isEmpty()) {
            const QPointer<QWidget> named(EdAccName);
            cf->MsgErrBox(QStringLiteral("请在\"服 务 器\"框中输入服务器地址(例如 127.0.0.1)!"), 2052);
            plat::keepKeysIn(named);
            return;
        }
        m_server.setHost(host);
        if (mf)
            mf->ShowStatus(QStringLiteral("正在连接服务器,请稍候..."));
        try {
            // On failure the status is cleared and the exception is passed on. m_connected is
            // false, so the next click tries to connect again.
            m_server.open();
        } catch (...) {
            m_connected = false;
            if (mf)
                mf->ClearStatus();
            throw;
        }
        m_connected = m_server.isOpen();
        // The host actually connected is kept apart from the box, which may be edited later while
        // the connection stays open.
        m_connectedHost = host;
        if (mf)
            mf->ClearStatus();
    }

    StatusGuard guard{mf};
    if (EdAccName->currentText().trimmed().isEmpty()) {
        const QPointer<QWidget> named(EdAccName);
        cf->MsgErrBox(QStringLiteral("请选择帐套!"), 2052);
        plat::keepKeysIn(named);
        return;
    }
    if (mf)
        mf->ShowStatus(QStringLiteral("正在登录系统..."));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    guard.cursor = true;
    // A check runs only with a connection and fewer than three attempts made.
    if (m_connected && m_attempts < 3) {
        if (logonCheck()) {
            if (ckclear->isChecked())
                clearCache();
            // The host actually connected names the settings section and is remembered.
            m_accounts->writeString(m_connectedHost, QStringLiteral("LastUser"), edUser->text());
            cf->SaveRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("IPSvr"), m_connectedHost);
            cf->SaveRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("LastUser"), edUser->text());
            finish(true);
            return;
        }
        if (mf)
            mf->ClearStatus();
        const QPointer<QWidget> named(edUser);
        plat::messageBox(QStringLiteral("用户名或密码不正确!"), QStringLiteral("登录失败"), plat::MbOk | plat::MbIconError, this);
        plat::keepKeysIn(named);
    }
    // After the third failed check the dialog closes as cancelled.
    if (m_attempts >= 3 && modalResult() != plat::mrOk)
        finish(false);
}

bool TfmUserLogon::logonCheck()
{
    const QString user = edUser->text();
    const QString enc = sennoc::encipherOperatorPassword(edPasswd->text());
    // Counted before the server call, so an attempt that throws still counts toward the three.
    ++m_attempts;
    // A server that is still preparing the account set (just started) holds the logon and
    // says so ahead of its answer: the word shows in the status line meanwhile.
    IMainForm *mf = sennoc::mainForm();
    const plat::CallResult r = m_server.call(QStringLiteral("Logon"), {plat::Variant(user), plat::Variant(enc), plat::Variant(true)},
                                             [mf](const QByteArray &word) {
                                                 if (mf)
                                                     mf->ShowStatus(QString::fromUtf8(word));
                                             });
    // A value of zero or less is a refusal, for example 0 for a wrong password.
    if (r.value.toInt64() <= 0)
        return false;

    // The server checked the password in Logon; no operator reads a password back.
    const QString sql = QStringLiteral("select o.userid,o.bCkAcc,o.ckAcclst,o.opername  from Operator o  where o.userid=%1")
                            .arg(sennoc::quoted(user));
    plat::ClientDataSet ds;
    try {
        const plat::Variant v = m_server.call(QStringLiteral("GetData"), {plat::Variant(sql)}).value;
        // A null answer means no data, and the logon is refused.
        if (v.isNull())
            return false;
        plat::Variant packet;
        plat::ServerCalls::decompressDataPacket(v, packet);
        ds.loadBinary(packet.toBytes());
    } catch (const plat::ConnectionError &) {
        // Connection errors pass on unchanged. Any other failure is rethrown with the statement's
        // failure text, with the enciphered password masked.
        throw;
    } catch (const std::exception &) {
        // The statement carries the enciphered password, which works as the password.
        throw std::runtime_error(plat::maskSecrets(plat::ServerCalls::failureText(QStringLiteral("GetData"), sql), {enc}).toStdString());
    }
    // A user the server accepted but with no Operator row is still refused.
    if (ds.isEmpty())
        return false;
    ds.first();
    if (m_info) {
        m_info->UserId = user;
        m_info->Passwd = enc;
        m_info->UserName = ds.fieldByName(QStringLiteral("opername")).asString();
        m_info->SvrHost = m_connectedHost;
        m_info->bCkAcc = ds.fieldByName(QStringLiteral("bCkAcc")).asBoolean();
        // ckAcclst is read only when bCkAcc is false; otherwise the record keeps whatever ckAcclst
        // it already had.
        if (!m_info->bCkAcc)
            m_info->ckAcclst = ds.fieldByName(QStringLiteral("ckAcclst")).asString();
    }
    return true;
}

void TfmUserLogon::clearCache()
{
    // Everything below "xml/" goes; the folder itself stays. Failures do not stop the logon.
    QDir dir(plat::programFolder() + QStringLiteral("xml"));
    if (!dir.exists())
        return;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        // A symbolic link is removed as a file, so a link to a folder elsewhere is never followed
        // and emptied.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

void TfmUserLogon::putAddress(const QString &address)
{
    // Text that acceptedHost refuses, such as a look-up reply holding anything other than a host,
    // changes nothing.
    const QString host = sennoc::acceptedHost(address);
    if (host.isEmpty())
        return;
    // An address already in the list is selected. A new one is added and then found again to get
    // its index.
    int i = EdAccName->findText(host);
    if (i < 0) {
        EdAccName->setEditText(host);
        EdAccName->addItem(host);
        i = EdAccName->findText(host);
    }
    EdAccName->setCurrentIndex(i);
}

// Synchronous: a local manager and event loop wait for the reply. User input is excluded, so the
// dialog takes no clicks meanwhile. An error or timeout gives empty text.
QString TfmUserLogon::GetPublicIP()
{
    const QUrl url = addressUrl();
    if (url.isEmpty())
        return QString();
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    req.setTransferTimeout(lookupTimeoutMs());
    QNetworkReply *reply = nam.get(req);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished emitted its signal already; waiting for it would never
    // end.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString body;
    if (reply->error() == QNetworkReply::NoError)
        body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return body;
}

void TfmUserLogon::btnServerClick()
{
    ICommonFunction *cf = sennoc::commonFunction();
    // With no usable look-up address there is nothing to ask: that, not a failed look-up, is said.
    if (addressUrl().isEmpty()) {
        cf->MsginfoBox(addressUrlSetting().isEmpty()
                           ? QStringLiteral("没有设置获取服务器地址的网址(Sennoc.ini的[Logon] AddressUrl),无法获取最新服务IP!")
                           : QStringLiteral("获取服务器地址的网址(Sennoc.ini的[Logon] AddressUrl)不是http或https网址,无法获取最新服务IP!"),
                       2052);
        return;
    }
    const QString ip = GetPublicIP();
    // The reply must be an accepted host; otherwise the failure is reported and the box is left as
    // it was.
    if (sennoc::acceptedHost(ip).isEmpty()) {
        cf->MsginfoBox(QStringLiteral("获取最新服务IP失败!"), 2052);
        return;
    }
    putAddress(ip);
    cf->MsginfoBox(QStringLiteral("获取最新服务IP成功!"), 2052);
}

void TfmUserLogon::startAddressWorker()
{
    const QUrl url = addressUrl();
    if (url.isEmpty())
        return;
    QNetworkRequest req(url);
    req.setTransferTimeout(lookupTimeoutMs());
    // The shared manager is used, not one owned by the dialog, because the reply can finish after
    // the dialog is gone.
    QNetworkReply *reply = workerNetwork()->get(req);
    QPointer<TfmUserLogon> self(this);
    // The answer is applied only while the dialog that asked still exists.
    connect(reply, &QNetworkReply::finished, workerNetwork(), [reply, self] {
        // Deletion is queued first, so the reply is freed on every return path.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        const QString body = QString::fromUtf8(reply->readAll());
        if (self && !body.isEmpty())
            self->putAddress(body);
    });
}

void TfmUserLogon::autoLogon()
{
    // PR_AUTO_LOGON=<user>:<file holding the clear password>; the file keeps the password
    // out of the process environment. Used once per dialog.
    const QString spec = qEnvironmentVariable(AutoLogonVariable);
    // With no colon, or nothing before it, there is no user and nothing is done. For example,
    // "op1:pw.txt" gives user op1 and reads the password from pw.txt.
    const qsizetype colon = spec.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    QFile f(spec.mid(colon + 1));
    if (!f.open(QIODevice::ReadOnly))
        return;
    edUser->setText(spec.left(colon));
    // Only the first line of the file is used, trimmed of surrounding whitespace and the line end.
    edPasswd->setText(QString::fromUtf8(f.readLine()).trimmed());
    BtnOkClick();
}

bool TfmUserLogon::onKeyDown(QKeyEvent *event)
{
    // Any key pressed with Ctrl alone shows or hides the clear-cache box.
    if (event->modifiers() == Qt::ControlModifier)
        ckclear->setVisible(!ckclear->isVisible());
    // The dialog keeps every key to itself; its controls only receive typed characters
    // (Enter and Backspace included). A drop-down list keeps its own keys.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w))
            return false;
    // Keys without text, such as arrows or function keys, are reported as handled and never reach
    // the controls.
    return event->text().isEmpty();
}

void TfmUserLogon::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        // The grab offset is kept from the frame's top-left corner. A press 30 px right of it
        // keeps the cursor 30 px right of the corner while dragging.
        m_dragFrom = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    TBaseFm::mousePressEvent(e);
}

void TfmUserLogon::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging && (e->buttons() & Qt::LeftButton))
        move(e->globalPosition().toPoint() - m_dragFrom);
    TBaseFm::mouseMoveEvent(e);
}

void TfmUserLogon::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_dragging = false;
    TBaseFm::mouseReleaseEvent(e);
}
