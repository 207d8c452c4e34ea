// In-memory reader libraries for the member-card tests: a contact card with its memory
// and security code, an RF card with its blocks and sector key, fault injection, and a
// count of calls that touch the card.
#pragma once

#include "card/CardPrompt.h"
#include "card/CardReaders.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <optional>

// A 256-byte memory filled with 0xFF and a three-byte security code of FF FF FF; FakeContactReader
// works directly on this state.
struct FakeContactCard
{
    QByteArray memory = QByteArray(256, '\xFF');
    QByteArray code = QByteArray::fromHex("FFFFFF");

    // Puts text followed by a zero byte (when shorter) into an area.
    void put(int address, int areaSize, const QByteArray &text)
    {
        // Text longer than the area is cut to fit. A shorter text gets one zero byte, and the rest
        // of the area keeps its old bytes. Example: put(32, 8, "abc") writes 61 62 63 00 at 32..35
        // and leaves 36..39 as FF.
        QByteArray data = text.left(areaSize);
        if (data.size() < areaSize)
            data.append('\0');
        memory.replace(address, data.size(), data);
    }
    // Returns raw bytes, including the terminator and any leftover filler; mid returns fewer bytes
    // past the end of memory.
    QByteArray area(int address, int size) const { return memory.mid(address, size); }
};

class FakeContactReader : public ContactReaderLib
{
public:
    bool readerAvailable = true;
    bool statusFails = false;
    std::optional<FakeContactCard> card;
    QSet<int> failReadAt;  // addresses whose reads fail
    QSet<int> failWriteAt; // addresses whose writes fail
    int cardAccesses = 0;  // status, code, read and write calls
    int opens = 0;
    QList<int> beeps;

    // Handle 7 stands for an opened reader and -1 for none; the card calls reject any handle at or
    // below zero.
    int auto_init(int, long) override
    {
        ++opens;
        return readerAvailable ? 7 : -1;
    }
    int ic_exit(int) override { return 0; }
    int dv_beep(int, int length) override
    {
        beeps << length;
        return 0;
    }
    // Counted even when it fails; present is written only on success.
    int get_status(int handle, int &present) override
    {
        ++cardAccesses;
        if (handle <= 0 || statusFails)
            return -1;
        present = card ? 1 : 0;
        return 0;
    }
    // Every attempt sets the lock state afresh, so a wrong code relocks a card that was open.
    int csc_4442(int handle, int length, const QByteArray &code) override
    {
        ++cardAccesses;
        m_unlocked = handle > 0 && card && length == 3 && code == card->code;
        return m_unlocked ? 0 : -1;
    }
    // Needs an earlier successful csc_4442. The card keeps its new code, so later checks must
    // present that code.
    int wsc_4442(int handle, int length, const QByteArray &code) override
    {
        ++cardAccesses;
        if (handle <= 0 || !card || !m_unlocked || length != 3 || code.size() != 3)
            return -1;
        card->code = code;
        return 0;
    }
    // Reads need no unlock, only a present card and an address not listed in failReadAt.
    int srd_4442(int handle, int address, int length, QByteArray &buffer) override
    {
        ++cardAccesses;
        if (handle <= 0 || !card || failReadAt.contains(address))
            return -1;
        buffer = card->memory.mid(address, length);
        return 0;
    }
    // Writes need the unlock. Only the first length bytes of data are stored, and shorter data
    // fails.
    int swr_4442(int handle, int address, int length, const QByteArray &data) override
    {
        ++cardAccesses;
        if (handle <= 0 || !card || !m_unlocked || failWriteAt.contains(address) || data.size() < length)
            return -1;
        card->memory.replace(address, length, data.left(length));
        return 0;
    }

    // Taking the card out also relocks it, so a card put back must be verified again.
    void removeCard()
    {
        card.reset();
        m_unlocked = false;
    }

private:
    bool m_unlocked = false;
};

// Blocks that were never written read as sixteen zero bytes. key is hex text, compared with
// whatever rf_load_key_hex last loaded.
struct FakeRfCard
{
    std::uint32_t serial = 0x1A2B3C4D;
    QByteArray key = "FFFFFFFFFFFF";
    QMap<int, QByteArray> blocks; // 16 bytes each

    void put(int block, const QByteArray &text)
    {
        // Pads or cuts the text to exactly 16 bytes: put(4, "abc") stores abc followed by 13 zero
        // bytes.
        QByteArray data = text.left(16);
        data.append(QByteArray(16 - data.size(), '\0'));
        blocks[block] = data;
    }
    QByteArray text(int block) const
    {
        const QByteArray b = blocks.value(block, QByteArray(16, '\0'));
        // The text ends at the first zero byte; a block with no zero byte is returned whole.
        const qsizetype z = b.indexOf('\0');
        return z < 0 ? b : b.left(z);
    }
};

class FakeRfReader : public RfReaderLib
{
public:
    bool readerAvailable = true;
    // Returned by rf_get_status as it is; the status call is not counted in cardAccesses.
    int statusResult = 0;
    QSet<QByteArray> refusedKeys; // keys the reader will not load
    std::optional<FakeRfCard> card;
    QSet<int> failReadBlock;
    QSet<int> failWriteBlock;
    int cardAccesses = 0; // key, select, authenticate, read, write calls
    int inits = 0;
    QList<int> beeps;
    QList<int> resets;

    int rf_init(int, long) override
    {
        ++inits;
        return readerAvailable ? 3 : -1;
    }
    int rf_exit(int) override { return 0; }
    int rf_beep(int, int length) override
    {
        beeps << length;
        return 0;
    }
    int rf_get_status(int, QByteArray &statusText) override
    {
        statusText = "FAKE RF 1.0";
        return statusResult;
    }
    // Only mode 0 and sector 10 are accepted; a refused load leaves the earlier key in place.
    int rf_load_key_hex(int handle, int mode, int sector, const QByteArray &keyHex) override
    {
        ++cardAccesses;
        if (handle <= 0 || mode != 0 || sector != 10 || refusedKeys.contains(keyHex))
            return -1;
        m_loadedKey = keyHex;
        return 0;
    }
    // Each selection drops authentication, so every new selection must authenticate again.
    int rf_card(int handle, int, std::uint32_t &serial) override
    {
        ++cardAccesses;
        m_selected = handle > 0 && card.has_value();
        m_authenticated = false;
        if (!m_selected)
            return -1;
        serial = card->serial;
        return 0;
    }
    int rf_authentication(int, int mode, int sector) override
    {
        ++cardAccesses;
        // The key bytes must match exactly, so lower-case hex does not open a card keyed
        // FFFFFFFFFFFF.
        m_authenticated = m_selected && mode == 0 && sector == 10 && card && m_loadedKey == card->key;
        return m_authenticated ? 0 : -1;
    }
    int rf_read(int, int block, QByteArray &data16) override
    {
        ++cardAccesses;
        if (!m_authenticated || failReadBlock.contains(block))
            return -1;
        data16 = card->blocks.value(block, QByteArray(16, '\0'));
        return 0;
    }
    int rf_write(int, int block, const QByteArray &data16) override
    {
        ++cardAccesses;
        // Writes take exactly 16 bytes, no more and no fewer.
        if (!m_authenticated || failWriteBlock.contains(block) || data16.size() != 16)
            return -1;
        card->blocks[block] = data16;
        return 0;
    }
    int rf_halt(int) override
    {
        m_selected = m_authenticated = false;
        return 0;
    }
    // Recorded but not counted as a card access; like rf_halt, it drops selection and
    // authentication.
    int rf_reset(int handle, int time) override
    {
        resets << time;
        m_selected = m_authenticated = false;
        return handle > 0 ? 0 : -1;
    }

private:
    QByteArray m_loadedKey;
    bool m_selected = false;
    bool m_authenticated = false;
};

// Records what the manager shows and answers its question.
class RecordingPrompt : public CardPrompt
{
public:
    // Returned for every question; messages and questions keep the order in which the manager
    // raised them.
    bool answerYes = true;
    QStringList messages;
    QStringList questions;

    void showMessage(const QString &text) override { messages << text; }
    bool askYesNo(const QString &text) override
    {
        questions << text;
        return answerYes;
    }
};
