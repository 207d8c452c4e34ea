// The two reader libraries the member-card managers drive, as small interfaces of ours:
// the contact reader (memory cards with a 3-byte security code) and the RF reader
// (sector cards with a 6-byte key). Every call answers a status, 0 meaning success,
// unless it says otherwise. The managers own their back-end.
//
// No reader library exists on this system: the production back-ends fail to open a
// reader and say why. Tests use in-memory fakes.
#pragma once

#include "InterfacesExport.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class INTERFACES_EXPORT ContactReaderLib
{
public:
    virtual ~ContactReaderLib();

    // A positive handle, or a value <= 0 when the reader cannot be opened.
    virtual int auto_init(int port, long baud) = 0;
    virtual int ic_exit(int handle) = 0;
    virtual int dv_beep(int handle, int length) = 0;
    // 0 when the reader answered; `present` is non-zero when a card is inserted.
    virtual int get_status(int handle, int &present) = 0;
    // 0 when the card accepts the security code.
    virtual int csc_4442(int handle, int length, const QByteArray &code) = 0;
    virtual int wsc_4442(int handle, int length, const QByteArray &code) = 0;
    virtual int srd_4442(int handle, int address, int length, QByteArray &buffer) = 0;
    virtual int swr_4442(int handle, int address, int length, const QByteArray &data) = 0;

    // Why the last failed call failed, for the log; empty when the library has nothing to say.
    virtual QString errorText() const { return {}; }
};

class INTERFACES_EXPORT RfReaderLib
{
public:
    virtual ~RfReaderLib();

    virtual int rf_init(int port, long baud) = 0; // positive handle, else <= 0
    virtual int rf_exit(int handle) = 0;
    virtual int rf_beep(int handle, int length) = 0;
    virtual int rf_get_status(int handle, QByteArray &statusText) = 0;
    virtual int rf_load_key_hex(int handle, int mode, int sector, const QByteArray &keyHex) = 0;
    virtual int rf_card(int handle, int mode, std::uint32_t &serial) = 0;
    virtual int rf_authentication(int handle, int mode, int sector) = 0;
    virtual int rf_read(int handle, int block, QByteArray &data16) = 0;
    virtual int rf_write(int handle, int block, const QByteArray &data16) = 0;
    virtual int rf_halt(int handle) = 0;
    virtual int rf_reset(int handle, int time) = 0;

    virtual QString errorText() const { return {}; }
};

// The back-ends used outside tests: no reader library is installed, so opening a reader
// fails and every other call reports failure.
class INTERFACES_EXPORT NoContactReaderLib : public ContactReaderLib
{
public:
    int auto_init(int, long) override { return -1; }
    int ic_exit(int) override { return -1; }
    int dv_beep(int, int) override { return -1; }
    int get_status(int, int &present) override
    {
        present = 0;
        return -1;
    }
    int csc_4442(int, int, const QByteArray &) override { return -1; }
    int wsc_4442(int, int, const QByteArray &) override { return -1; }
    int srd_4442(int, int, int, QByteArray &) override { return -1; }
    int swr_4442(int, int, int, const QByteArray &) override { return -1; }
    QString errorText() const override;
};

class INTERFACES_EXPORT NoRfReaderLib : public RfReaderLib
{
public:
    int rf_init(int, long) override { return -1; }
    int rf_exit(int) override { return -1; }
    int rf_beep(int, int) override { return -1; }
    int rf_get_status(int, QByteArray &) override { return -1; }
    int rf_load_key_hex(int, int, int, const QByteArray &) override { return -1; }
    int rf_card(int, int, std::uint32_t &) override { return -1; }
    int rf_authentication(int, int, int) override { return -1; }
    int rf_read(int, int, QByteArray &) override { return -1; }
    int rf_write(int, int, const QByteArray &) override { return -1; }
    int rf_halt(int) override { return -1; }
    int rf_reset(int, int) override { return -1; }
    QString errorText() const override;
};
