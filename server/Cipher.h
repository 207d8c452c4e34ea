// Cipher: the system's string cipher (key stream over the text's code-page-936 bytes,
// upper-case hexadecimal output). The server needs it only to store the demo operator's
// password in the form the client sends at logon; its parameters and keys come from the
// settings file "Cipher.ini" that is installed with the program.
#pragma once

#include <QByteArray>
#include <QString>

namespace zentor {

struct CipherSettings
{
    int addend = 0;
    int modulus = 1;
    int excluded = 0;
    QString operatorKey;
    QString accountKey;

    // Reads [Cipher] of an ini file; raises std::runtime_error when the file or a value
    // is missing or out of range.
    static CipherSettings load(const QString &path);
    // The first "Cipher.ini" found in: the data folder, the program folder, its parent.
    static QString locate(const QString &dataDir);
};

class Cipher
{
public:
    explicit Cipher(const CipherSettings &s) : m_s(s) {}

    QString encrypt(const QString &text, const QString &key) const;
    QString decrypt(const QString &hex, const QString &key) const;

    // The key stream applied in place (the same both ways).
    QByteArray apply(QByteArray bytes, const QByteArray &key) const;

    static QString toHex(const QByteArray &bytes);
    static QByteArray fromHex(const QString &hex);

private:
    CipherSettings m_s;
};

} // namespace zentor
