/*
 * Encrypts and decrypts strings with a key stream over their code-page bytes, and finds and reads
 * the ini file that holds the stream's parameters. encrypt turns text into GBK bytes, XORs them
 * with the key stream and writes upper-case hex. decrypt turns the hex back into bytes, applies
 * the same stream and decodes the result. Both directions need the same key and the same
 * CipherSettings, because apply changes its copy of the key as it goes.
 */
#include "Cipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

namespace zentor {

namespace {

QByteArray toGbk(const QString &text)
{
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    // GB18030 is a superset of GBK, so it reads back every byte sequence the GBK encoder writes.
    QStringDecoder dec("GB18030");
    return dec.decode(bytes);
}

// Only the key's bytes up to the first zero byte count.
QByteArray keyBytes(const QString &key)
{
    QByteArray k = toGbk(key);
    const int zero = k.indexOf('\0');
    if (zero >= 0)
        k.truncate(zero);
    return k;
}

} // namespace

CipherSettings CipherSettings::load(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw std::runtime_error("cipher settings file not found (Cipher.ini)");
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Cipher"));
    CipherSettings s;
    bool ok1 = false, ok2 = false, ok3 = false;
    // Each value must parse as an integer. A modulus of at least 1 keeps the % in apply from
    // dividing by zero, and addend and excluded must fit in one byte. An empty operator key
    // throws; an empty account key does not.
    s.addend = ini.value(QStringLiteral("Addend")).toString().toInt(&ok1);
    s.modulus = ini.value(QStringLiteral("Modulus")).toString().toInt(&ok2);
    s.excluded = ini.value(QStringLiteral("Excluded")).toString().toInt(&ok3);
    s.operatorKey = ini.value(QStringLiteral("OperatorKey")).toString();
    s.accountKey = ini.value(QStringLiteral("AccountKey")).toString();
    if (!ok1 || !ok2 || !ok3 || s.addend < 0 || s.addend > 255 || s.modulus < 1 || s.modulus > 256
        || s.excluded < 0 || s.excluded > 255 || s.operatorKey.isEmpty())
        throw std::runtime_error("cipher settings incomplete or out of range in " + path.toStdString());
    return s;
}

QString CipherSettings::locate(const QString &dataDir)
{
    QStringList candidates;
    if (!dataDir.isEmpty())
        candidates << QDir(dataDir).filePath(QStringLiteral("Cipher.ini"));
    // The program folders are tried only when an application object exists, because
    // applicationDirPath needs one. If no candidate exists, the result is empty.
    if (QCoreApplication::instance()) {
        const QDir app(QCoreApplication::applicationDirPath());
        candidates << app.filePath(QStringLiteral("Cipher.ini"))
                   << app.filePath(QStringLiteral("../Cipher.ini"));
    }
    for (const QString &c : candidates)
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    return {};
}

QByteArray Cipher::apply(QByteArray bytes, const QByteArray &key) const
{
    QByteArray work = key;
    const int len = int(work.size());
    // An empty key returns the bytes unchanged.
    if (len == 0)
        return bytes;
    int k = 0;
    // Each byte is XORed with the next key byte. After every full pass over the key, each key byte
    // i is XORed with the low byte of m = (len + (i + addend) * j) % modulus. For example, len 3,
    // addend 5, modulus 7, j 2 and i 0 give (3 + 10) % 7 = 6.
    for (int j = 0; j < bytes.size(); ++j) {
        bytes[j] = char(quint8(bytes[j]) ^ quint8(work[k]));
        ++k;
        if (k >= len) {
            for (int i = 0; i < len; ++i) {
                // The 64-bit product keeps (i + addend) * j from overflowing on long inputs.
                const int m = int((qint64(len) + qint64(i + m_s.addend) * j) % m_s.modulus);
                const quint8 mixed = quint8(quint8(work[i]) ^ quint8(m & 0xFF));
                // A mixed byte of 0 or equal to excluded is skipped, and that key byte keeps its
                // old value.
                if (mixed != 0 && mixed != quint8(m_s.excluded))
                    work[i] = char(mixed);
            }
            k = 0;
        }
    }
    return bytes;
}

QString Cipher::toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray Cipher::fromHex(const QString &hex)
{
    QByteArray out;
    const QByteArray s = hex.toLatin1();
    // '0'-'9' give 0..9 and 'A'-'F' give 10..15 (the character code minus 55). Digits are read in
    // pairs, and a trailing odd digit is ignored.
    auto digit = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : int(quint8(c)) - 55; };
    for (int i = 0; i + 1 < s.size(); i += 2)
        out.append(char((16 * digit(s[i]) + digit(s[i + 1])) & 0xFF));
    return out;
}

QString Cipher::encrypt(const QString &text, const QString &key) const
{
    return toHex(apply(toGbk(text), keyBytes(key)));
}

QString Cipher::decrypt(const QString &hex, const QString &key) const
{
    return fromGbk(apply(fromHex(hex), keyBytes(key)));
}

} // namespace zentor
