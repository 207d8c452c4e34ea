// The string cipher of operator passwords and account-set values, and its hexadecimal text.
//
// Enciphering works on the code-page-936 bytes of a text: each byte is combined by exclusive
// or with a running key byte; after every pass over the key the key is re-mixed from the
// position reached, so equal plain bytes a key length apart encipher differently. The result
// is written as two upper-case hexadecimal digits per byte.
//
// The three numeric parameters and both keys are settings (file "Cipher.ini" beside the
// program), never constants of the code: they fix the stored form of every password.
#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QString>

namespace plat {

// Numeric parameters of the key re-mix: m = (L + (i + addend) * j) mod modulus is combined with
// key byte i; a result of 0 or `excluded` leaves that key byte as it was.
struct CipherParams
{
    quint8 addend = 0;
    quint8 modulus = 0;   // 0 is invalid
    quint8 excluded = 0;
};

// Everything "Cipher.ini" holds, section [Cipher]:
//   Addend, Modulus, Excluded   decimal 0..255 (Modulus 1..255)
//   OperatorKey                 key of operator passwords (14 printable characters)
//   AccountKey                  key of account-set values and the management password (11 capitals)
//   InitialManagePassword       the account-set management password before the first change
//                               (optional here; the account-set manager needs it)
struct PLATFORM_EXPORT CipherSettings
{
    CipherParams params;
    QString operatorKey;
    QString accountKey;
    QString initialManagePassword;
    bool valid = false;
    QString error;  // why loading failed, when !valid

    // Reads the settings file; a missing file or a bad value gives !valid with a clear error.
    static CipherSettings load(const QString& path);
    // "<program folder>/Cipher.ini".
    static QString defaultPath();
};

// The key stream applied to raw bytes (the same operation enciphers and deciphers).
// Only the key bytes before the first zero byte count; an empty key leaves the bytes unchanged.
PLATFORM_EXPORT QByteArray cipherApply(const QByteArray& bytes, const QByteArray& key,
                                       const CipherParams& params);

// Each byte as two upper-case hexadecimal digits.
PLATFORM_EXPORT QString strToHex(const QByteArray& bytes);
// Pairs of digits to bytes; an odd last digit is ignored; count receives the number of bytes.
// Digits are read as TransChar reads them, so small letters do not give their hex value.
PLATFORM_EXPORT QByteArray hexToStr(const QString& hex, int* count = nullptr);
// "0".."9" give 0..9, any other character its code less 55 ("A".."F" give 10..15).
PLATFORM_EXPORT int transChar(QChar c);

// Text <-> enciphered hexadecimal text, over the code-page-936 bytes of the text and the key.
PLATFORM_EXPORT QString encryptStr(const QString& s, const QString& key, const CipherParams& params);
PLATFORM_EXPORT QString decryptStr(const QString& hex, const QString& key, const CipherParams& params);

}  // namespace plat
