// TfmUserLogon: the logon dialog, the gate of the program. It connects its own server
// connection to the host in the server box, checks the operator there (server method Logon,
// then the operator row), fills the logon record and remembers the host and user.
// Giving up (Cancel, Esc, closing, the third refused attempt) ends the program.
#pragma once

#include "BaseFm.h"
#include "interfaces/LogonIntf.h"

#include "IniFile.h"
#include "ServerConnection.h"

#include <QPoint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmUserLogon : public TBaseFm, public ILogonMgr
{
    Q_OBJECT
public:
    explicit TfmUserLogon(QWidget *parent = nullptr);
    ~TfmUserLogon() override;

    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ILogonMgr>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    plat::Variant DoAnything(const plat::Variant &A, const plat::Variant &B, const plat::Variant &C) override
    {
        return TBaseFm::DoAnything(A, B, C);
    }
    QString GetClassNameEx() override { return TBaseFm::GetClassNameEx(); }
    int GetFlag() override { return TBaseFm::GetFlag(); }

    // ILogonMgr
    bool Logon(LogonInfo *Info) override;

    // The synchronous address look-up: the page body, empty on any failure.
    QString GetPublicIP();
    // Puts an address into the server box (appended once, then selected). Addresses
    // that are not a host name or address (with an optional port) are ignored.
    void putAddress(const QString &address);

    QLabel *Image1 = nullptr; // the picture at the top left
    QComboBox *EdAccName = nullptr;
    QLineEdit *edUser = nullptr;
    QLineEdit *edPasswd = nullptr;
    QCheckBox *ckclear = nullptr;
    QPushButton *btnServer = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    int attempts() const { return m_attempts; }
    bool connected() const { return m_connected; }
    void BtnOkClick();
    void btnServerClick();

    // Automated start (desktop smoke tests): when the environment names a user and a
    // password file, the dialog fills its boxes from them once shown and presses OK.
    // The ordinary checks all run; nothing is skipped.
    static constexpr const char *AutoLogonVariable = "PR_AUTO_LOGON";

protected:
    void onCreate() override;
    void onShow() override;
    void onDestroy() override;
    bool onKeyDown(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool logonCheck();
    void clearCache();
    void startAddressWorker();
    void finish(bool ok);
    void autoLogon();

    plat::ServerConnection m_server; // the dialog's own connection ("TestServer")
    QString m_connectedHost;         // the host the connection was opened to
    int m_attempts = 0;
    bool m_connected = false;
    LogonInfo *m_info = nullptr;
    std::unique_ptr<plat::IniFile> m_accounts; // "Account.sys"
    QPoint m_dragFrom;
    bool m_dragging = false;
};
