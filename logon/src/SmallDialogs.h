// The small modal dialogs: screen lock, password change, one-line prompt and about box.
// The lock and the password change handle the operator password enciphered only, as the
// logon dialog keeps it in the logon record.
#pragma once

#include <optional>

#include "BaseFm.h"
#include "interfaces/LogonIntf.h"

class QLabel;
class QLineEdit;
class QPushButton;

#define SENNOC_ICOMMON                                                                                     \
    plat::Variant DoAnything(const plat::Variant &A, const plat::Variant &B, const plat::Variant &C) override \
    {                                                                                                      \
        return TBaseFm::DoAnything(A, B, C);                                                               \
    }                                                                                                      \
    QString GetClassNameEx() override { return TBaseFm::GetClassNameEx(); }                               \
    int GetFlag() override { return TBaseFm::GetFlag(); }

class TFmLock : public TBaseFm, public ILockForm
{
    Q_OBJECT
public:
    explicit TFmLock(QWidget *parent = nullptr);
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ILockForm>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    SENNOC_ICOMMON
    void LockFrm() override;

    QLineEdit *EdPasswd = nullptr;
    QPushButton *BtnOk = nullptr;
    bool unlocked() const { return m_unlocked; }
    void BtnOkClick();

protected:
    void onShow() override;
    bool onCloseQuery() override { return m_unlocked; }
    // Minimised anyway (a window manager that ignores the hints): back at once.
    void changeEvent(QEvent *e) override;

private:
    bool m_unlocked = false;
};

class TFmChangePasswd : public TBaseFm, public IChangePasswd
{
    Q_OBJECT
public:
    explicit TFmChangePasswd(QWidget *parent = nullptr);
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<IChangePasswd>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    SENNOC_ICOMMON
    void ChangePasswd() override;

    QLineEdit *EdOldPasswd = nullptr;
    QLineEdit *EdNewPasswd = nullptr;
    QLineEdit *EdConfirmPasswd = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
    void BtnOkClick();

protected:
    void onShow() override;

private:
    QString m_userId;
};

class TFmInputQueryEx : public TBaseFm, public IInputQueryEx
{
    Q_OBJECT
public:
    explicit TFmInputQueryEx(QWidget *parent = nullptr);
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<IInputQueryEx>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    SENNOC_ICOMMON
    bool InputQueryEx(const QString &Caption, const QString &Prompt, QString &Value, bool Password) override;
    bool InputQueryUntilAccepted(const QString &Caption, const QString &Prompt, QString &Value, bool Password,
                                 const std::function<bool(const QString &Typed)> &Check) override;

    QLabel *lblPrompt = nullptr;
    QLineEdit *EdText = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void onCreate() override;
    void onShow() override;
    bool onKeyDown(QKeyEvent *event) override;

private:
    // 确定 and Enter: the text is asked about first; a refused one keeps the prompt open.
    void accept();

    QString m_caption, m_prompt;
    std::function<bool(const QString &)> m_check;
    std::optional<QString> m_asked; // the text the check was asked about last
    bool m_taken = false;           // and its answer
};

class TFmAbout : public TBaseFm, public IShowAbout
{
    Q_OBJECT
public:
    explicit TFmAbout(QWidget *parent = nullptr);
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<IShowAbout>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    SENNOC_ICOMMON
    bool ShowAbout() override;

    QLabel *Image1 = nullptr; // the picture
    QLabel *LblProduct = nullptr;
    QPushButton *BtnOk = nullptr;

protected:
    void onShow() override;
};
