// Interfaces of the logon dialogs: logon, screen lock, password change, about box,
// one-line prompt, account-set manager and its password dialog.
#pragma once

#include "MainIntf.h"

class INTERFACES_EXPORT ILogonMgr : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{39CA4251-981B-466D-9D9E-2D112B267EB4}");
    virtual bool Logon(LogonInfo *Info) = 0;

protected:
    ~ILogonMgr() override;
};

class INTERFACES_EXPORT ILockForm : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{A2B31CC2-6438-4603-8025-E66982F21595}");
    virtual void LockFrm() = 0;

protected:
    ~ILockForm() override;
};

class INTERFACES_EXPORT IChangePasswd : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{696A8952-EA04-4C14-9078-89AF0587E692}");
    virtual void ChangePasswd() = 0;

protected:
    ~IChangePasswd() override;
};

class INTERFACES_EXPORT IShowAbout : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{57EA0582-DE59-4BFA-8392-84B3CF2A78C4}");
    virtual bool ShowAbout() = 0; // true when closed with OK

protected:
    ~IShowAbout() override;
};

class INTERFACES_EXPORT IInputQueryEx : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{D1279F0C-D7B4-4B40-9CDC-A67A321F4C30}");
    virtual bool InputQueryEx(const QString &Caption, const QString &Prompt, QString &Value, bool Password) = 0;
    // The same prompt, whose 确定 (and Enter) first asks `Check` about the text typed: a text it
    // refuses, having said why in its own message, keeps the prompt open with that text selected
    // in its box, until the clerk gives one it takes or cancels.
    virtual bool InputQueryUntilAccepted(const QString &Caption, const QString &Prompt, QString &Value, bool Password,
                                         const std::function<bool(const QString &Typed)> &Check) = 0;

protected:
    ~IInputQueryEx() override;
};

class INTERFACES_EXPORT IAccountMgr : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{0D5BF82D-3D32-4BB5-B1A3-C6DFB7441685}");
    virtual void AccountList() = 0;

protected:
    ~IAccountMgr() override;
};

class INTERFACES_EXPORT IEntryPasswd : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{7A1D549C-A002-43F7-A610-6D03374AA776}");
    virtual bool EntryPasswd() = 0;

protected:
    ~IEntryPasswd() override;
};
