// Interfaces of the remaining common dialogs: export, pay sheet, bank transfer, and the
// two registry rows whose windows no delivered module contains (stock initialisation and
// field layout).
#pragma once

#include "MainIntf.h"

class INTERFACES_EXPORT IExportData : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{9C479F6B-A51E-4636-AE6A-86AD9B8CF1EC}");
    // True once the export window has been shown and closed.
    virtual bool ExportData(const TDataSetList &DataSets, const QStringList &Titles) = 0;

protected:
    ~IExportData() override;
};

class INTERFACES_EXPORT IDowage : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{5B352EE9-3C1A-4B75-8271-C87CD71519AD}");
    virtual void DoWage(const QString &Month, int Mode, bool Closed) = 0;

protected:
    ~IDowage() override;
};

class INTERFACES_EXPORT IDoBank : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{C9C664AD-3A70-49D8-8658-0B20E0988B4E}");
    virtual void DoBank(const QString &Month, const QString &Caption, int N) = 0;

protected:
    ~IDoBank() override;
};

class INTERFACES_EXPORT IArnolt : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{B27B62CF-C83E-47AD-BF02-F37400535301}");
    virtual int ShowArnolt(QString &S) = 0;

protected:
    ~IArnolt() override;
};

class INTERFACES_EXPORT ILayOut : public virtual ICommon
{
public:
    static constexpr GUID Guid = GUID::fromText("{C8CD30EB-E32C-4273-93CD-D81B3F8BC65D}");
    virtual void SetLayout(const QString &FileName, const QString &Section, const TGridList &Grids,
                           const QString &Names) = 0;
    // Applies saved layouts to grids; nothing in the system calls it.
    virtual void LoadLayout(const QString &FileName, const QString &Section, const TGridList &Grids,
                            const QString &Names) = 0;

protected:
    ~ILayOut() override;
};
