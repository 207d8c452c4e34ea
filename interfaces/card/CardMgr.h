// Member-card managers: one set of card operations over the reader in use.
//   TCardMgr  no reader: every operation does nothing (false, 0)
//   TMC42     contact memory card with a 3-byte security code
//   TRF25LT   contactless card, sector 10, blocks 40 to 42
// A card carries a card number (5 characters), a stored value (8) and a bonus (7), each
// kept as decimal text in code page 936 bytes. Reader and card problems are reported in
// Msg, in the status text, or through the prompt; reader failures raise nothing.
#pragma once

#include "CardPrompt.h"
#include "CardReaders.h"
#include "CardSettings.h"
#include "InterfacesExport.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

class INTERFACES_EXPORT TCardMgr : public QObject
{
public:
    explicit TCardMgr(QObject *owner = nullptr);
    ~TCardMgr() override;

    virtual void ReSet();
    virtual bool WriteIc(const QString &CardNo, double StoredValue, double Bonus, QString &Msg, int &CardKind);
    virtual bool ReadIc(QString &CardNo, double &StoredValue, double &Bonus, QString &Msg);
    virtual bool ReadIc(QString &CardNo, QString &Msg);
    virtual void ClearIc();
    virtual int CheckCardType();

    virtual bool CheckCard();
    void SetStatus(const QString &Text) { m_status = Text; }
    // The last reader or card problem; empty after a successful check.
    QString status() const { return m_status; }

private:
    QString m_status;
};

// The card number of a blank contact card: five 0xFF bytes.
INTERFACES_EXPORT QString blankContactCardNo();

class INTERFACES_EXPORT TMC42 : public TCardMgr
{
public:
    // The installation's manager: no reader library, settings from "MemberCard.ini",
    // message boxes.
    explicit TMC42(QObject *owner);
    TMC42(QObject *owner, std::shared_ptr<ContactReaderLib> lib, const CardSettings &settings,
          std::shared_ptr<CardPrompt> prompt);
    ~TMC42() override;

    void ReSet() override;
    bool WriteIc(const QString &CardNo, double StoredValue, double Bonus, QString &Msg, int &CardKind) override;
    bool ReadIc(QString &CardNo, double &StoredValue, double &Bonus, QString &Msg) override;
    bool ReadIc(QString &CardNo, QString &Msg) override;
    void ClearIc() override;
    int CheckCardType() override;
    bool CheckCard() override;

    // Tries the three security codes; Kind -2, 0 or 1 for the first, second or third
    // code accepted, -1 for none.
    bool CheckPasswd(QString &Msg, int &Kind);
    void BeepOk();
    void BeepErr();

    int handle() const { return m_handle; }

private:
    bool readArea(int address, int length, QByteArray &text);
    bool writeArea(int address, int length, const QByteArray &data);

    std::shared_ptr<ContactReaderLib> m_lib;
    CardSettings m_settings;
    std::shared_ptr<CardPrompt> m_prompt;
    int m_handle = 0;
};

// Raised when an RF card's amount block holds text that is no number.
class INTERFACES_EXPORT CardDataError : public std::runtime_error
{
public:
    explicit CardDataError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class INTERFACES_EXPORT TRF25LT : public TCardMgr
{
public:
    explicit TRF25LT(QObject *owner);
    TRF25LT(QObject *owner, std::shared_ptr<RfReaderLib> lib, const CardSettings &settings,
            std::shared_ptr<CardPrompt> prompt);
    ~TRF25LT() override;

    void ReSet() override;
    bool WriteIc(const QString &CardNo, double StoredValue, double Bonus, QString &Msg, int &CardKind) override;
    // A stored value or bonus that is no number raises CardDataError.
    bool ReadIc(QString &CardNo, double &StoredValue, double &Bonus, QString &Msg) override;
    bool ReadIc(QString &CardNo, QString &Msg) override;
    void ClearIc() override;
    int CheckCardType() override;
    bool CheckCard() override;

    void BeepOk();
    void BeepErr();

    int handle() const { return m_handle; }
    std::uint32_t serial() const { return m_serial; }

private:
    bool write(const QString &CardNo, double StoredValue, double Bonus, QString &Msg, int &CardKind, bool wash);
    bool readBlockText(int block, QByteArray &text);
    bool writeBlockText(int block, const QByteArray &text);
    void haltAndReset();

    std::shared_ptr<RfReaderLib> m_lib;
    CardSettings m_settings;
    std::shared_ptr<CardPrompt> m_prompt;
    int m_handle = -1;
    std::uint32_t m_serial = 0;
    std::uint16_t m_readerStatus = 0;
    QByteArray m_readerStatusText;
    QByteArray m_block;
};

// The manager for a reader kind: 0 none (TCardMgr), 1 contact (TMC42), 2 RF (TRF25LT),
// created with the owner; nullptr for any other kind.
INTERFACES_EXPORT TCardMgr *CreateCardMgr(int readerKind, QObject *owner);
