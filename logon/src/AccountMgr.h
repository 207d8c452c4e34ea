// Account sets: the management-password dialog (TFmEntryPass) and the manager
// (TFmAccountMgr). An account set is a database in the stand-in server's data folder,
// described by a section of "Account.sys"; the manager creates one from the delivered
// backup, registers an existing one, and deletes one with or without its database.
#pragma once

#include "SmallDialogs.h"

#include "IniFile.h"
#include "ServerConnection.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QWidget;

namespace sennoc {
// The per-user settings file that keeps the enciphered management password.
QString managementPasswordFile();
void setManagementPasswordFile(const QString &path); // empty: the default place

// The application server holds the management password too and serves the account-set
// methods on a connection only after it was given there (AccountAuth). Gives the
// enciphered password on the connection; with a new one, changes the server's copy (the
// old one is required). Raises plat::ServerError with the server's reason when refused.
void giveManagementPassword(plat::ServerConnection &conn, const QString &enciphered, const QString &newEnciphered = {});
// The management password in force on this computer, enciphered as it is kept (the
// initial one until the first change).
QString managementPasswordInForce();
}

class TFmEntryPass : public TBaseFm, public IEntryPasswd
{
    Q_OBJECT
public:
    explicit TFmEntryPass(QWidget *parent = nullptr);
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<IEntryPasswd>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    SENNOC_ICOMMON
    bool EntryPasswd() override;
    // 确定: a wrong password is refused in the prompt, which stays with the keys in its box,
    // the text selected, for the clerk to type again or give up.
    void BtnOkClick();
    void BtnChgPassClick();

    QLineEdit *EdPass = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnChgPass = nullptr;
    QLabel *LabPass = nullptr;
    QString passwordInForce() const { return m_password; }

protected:
    void onShow() override;

private:
    // The typed text differs from this computer's copy: true when the server takes it (the
    // copy is then replaced by it).
    bool adoptServerPassword(const QString &typed);
    // Whether `typed` is the password in force; refused, it says so.
    bool passwordTaken(const QString &typed);
    QString m_password;
    std::optional<QString> m_asked; // the text 确定 asked about last, whose answer has been said
    bool m_taken = false;
    QString m_initial;
    bool m_initialAtOpen = false;
};

class TFmAccountMgr : public TBaseFm, public IAccountMgr
{
    Q_OBJECT
public:
    explicit TFmAccountMgr(QWidget *parent = nullptr);
    ~TFmAccountMgr() override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<IAccountMgr>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    SENNOC_ICOMMON
    void AccountList() override;

    QListWidget *LbxAccountList = nullptr;
    QLineEdit *EdAccName = nullptr;
    QComboBox *EdServerName = nullptr;
    QRadioButton *RaSystem = nullptr;
    QRadioButton *RaSqlserver = nullptr;
    QLineEdit *EdLogonName = nullptr;
    QLineEdit *EdPasswd = nullptr;
    QCheckBox *ckUseExists = nullptr;
    QLineEdit *EdExists = nullptr;
    QLineEdit *EdMdfFile = nullptr;
    QLineEdit *EdLdfFile = nullptr;
    QCheckBox *ckShowAcc = nullptr;
    QCheckBox *ckdemo = nullptr;
    QPushButton *BtnGetSerList = nullptr;
    QPushButton *BtnNewAcc = nullptr;
    QPushButton *BtnEdit = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnSaveAcc = nullptr;
    QPushButton *BtnDeleteAcc = nullptr;
    QPushButton *BtnExitAcc = nullptr;
    QWidget *PanelSettings = nullptr;

    bool newMode() const { return m_new; }
    bool editMode() const { return m_edit; }
    void refreshList();
    void fillFrom(const QString &set);
    // The sets the server this program is logged on to holds (empty when not logged on).
    QStringList serverSets() const;
    // A set the server holds that this computer has not registered: a new entry for it.
    void offerServerSet(const QString &name);
    void itemChosen(QListWidgetItem *item);
    // The list's selection moved (by keys, or a click): a registered set fills the boxes.
    void selectionMoved(QListWidgetItem *item);
    void applyState();
    // The registered set the delete acts on: the selected entry shown in the boxes (empty
    // when the selection is one of the server's unregistered sets).
    QString deleteTarget() const;
    void BtnNewAccClick();
    void BtnEditClick();
    void BtnCancelClick();
    void BtnSaveAccClick();
    void BtnDeleteAccClick();
    void BtnGetSerListClick();
    // The companion file of a data or log file: same folder and name, other extension.
    static QString companionFile(const QString &path, const QString &extension);

protected:
    void onShow() override;
    // Unsaved input of a new or edited set: asks before the window goes.
    bool onCloseQuery() override;

private:
    void clearFields();
    void forgetStoredPasswords();
    QString fieldsSnapshot() const;
    // An install needs the data and log files' places (unless an existing database is used);
    // a drop does not.
    enum class FilesNeeded { Yes, No };
    bool checkInputs(FilesNeeded files = FilesNeeded::Yes);
    bool connectServer(const QString &catalog);
    bool install(const QString &backup);
    bool saveSettings();
    void standardSave();
    void demoSave();
    // While a set is being installed the settings panel is disabled; afterwards it
    // comes back, the status line is cleared and the buttons follow the mode.
    struct SettingsBusy
    {
        explicit SettingsBusy(TFmAccountMgr *window);
        ~SettingsBusy();
        TFmAccountMgr *w;
    };

    bool m_new = false;
    bool m_edit = false;
    bool m_wasEditing = false; // the mode the focus was last placed for
    QString m_snapshot;        // the fields when the mode began
    std::unique_ptr<plat::IniFile> m_ini;
    plat::ServerConnection m_conn;
};
