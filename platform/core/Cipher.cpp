// The string cipher; see Cipher.h.
#include "Cipher.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace plat {

namespace {

// Accepts only a trimmed decimal from 0 (or 1 when allowZero is false) to 255, e.g. " 7 " gives 7,
// while "256", "-1" and "0x10" fail and leave *out unchanged.
bool readByte(const QString& text, bool allowZero, quint8* out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < (allowZero ? 0 : 1) || v > 255)
        return false;
    *out = quint8(v);
    return true;
}

}  // namespace

QByteArray cipherApply(const QByteArray& bytes, const QByteArray& key, const CipherParams& params)
{
    // Only the bytes before the first zero byte are the key.
    QByteArray work = key;
    const int zero = work.indexOf('\0');
    if (zero >= 0)
        work.truncate(zero);
    const int len = int(work.size());
    QByteArray out = bytes;
    // An empty key or a zero modulus returns the bytes unchanged, and the zero test keeps the %
    // below from dividing by zero.
    if (len == 0 || params.modulus == 0)
        return out;
    int k = 0;
    for (qsizetype j = 0; j < out.size(); ++j) {
        // The key's evolution depends only on its length, the positions and the parameters, never
        // on the data, so running the same key and parameters over the output gives the input
        // back.
        out[j] = char(quint8(out[j]) ^ quint8(work[k]));
        if (++k < len)
            continue;
        // Re-mix the key from the position just processed; a key byte never becomes zero,
        // so the key keeps its length.
        for (int i = 0; i < len; ++i) {
            // With len 3, addend 1 and modulus 7, the re-mix at j = 2 gives m = 5, 0 and 2 for i =
            // 0, 1 and 2; the 64-bit sum cannot overflow for any byte values and buffer size.
            const quint64 m = (quint64(len) + (quint64(i) + params.addend) * quint64(j)) % params.modulus;
            const quint8 mixed = quint8(quint8(work[i]) ^ quint8(m));
            // A result of 0 would cut the key at the next call's zero search, and a result of
            // `excluded` is skipped too; either way the byte keeps its old value.
            if (mixed != 0 && mixed != params.excluded)
                work[i] = char(mixed);
        }
        k = 0;
    }
    return out;
}

QString strToHex(const QByteArray& bytes)
{
    // toHex gives lower-case digits, so they are raised to upper case.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

int transChar(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    return int(u) - 55;
}

QByteArray hexToStr(const QString& hex, int* count)
{
    // The integer division drops an odd last digit, e.g. five digits give two bytes.
    const qsizetype n = hex.size() / 2;
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(quint8(16 * transChar(hex[2 * i]) + transChar(hex[2 * i + 1])));
    if (count)
        *count = int(n);
    return out;
}

QString encryptStr(const QString& s, const QString& key, const CipherParams& params)
{
    // Both the text and the key are turned into bytes by plat::toGb18030; decryptStr reverses the
    // same steps, turning the bytes back into text with fromGb18030.
    return strToHex(cipherApply(plat::toGb18030(s), plat::toGb18030(key), params));
}

QString decryptStr(const QString& hex, const QString& key, const CipherParams& params)
{
    return plat::fromGb18030(cipherApply(hexToStr(hex), plat::toGb18030(key), params));
}

QString CipherSettings::defaultPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Cipher.ini");
}

CipherSettings CipherSettings::load(const QString& path)
{
    CipherSettings s;
    QFile f(path);
    // An unreadable file gives settings that are not valid, with the path in the error text.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        s.error = QStringLiteral("cannot read the cipher settings file %1").arg(path);
        return s;
    }
    // A plain ini reader: the values are taken verbatim (after trimming), so a key may hold
    // any printable character, "," and ";" included.
    QString section;
    bool haveAddend = false, haveModulus = false, haveExcluded = false;
    bool haveOperatorKey = false, haveAccountKey = false;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[ Cipher ]" gives the section name "Cipher"; names are compared without case.
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // Lines before any section header, or in any other section, are ignored.
        if (section.compare(QLatin1String("Cipher"), Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=", or with nothing before it, is skipped.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Names match without case; an unknown name is ignored, and a name given twice keeps its
        // later value.
        auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        auto bad = [&] { s.error = QStringLiteral("bad value of %1 in %2").arg(name, path); };
        if (is("Addend")) {
            // The assignment inside the test records that the value was seen; a bad number stops
            // the read at once, with valid still false.
            if (!(haveAddend = readByte(value, true, &s.params.addend))) { bad(); return s; }
        } else if (is("Modulus")) {
            if (!(haveModulus = readByte(value, false, &s.params.modulus))) { bad(); return s; }
        } else if (is("Excluded")) {
            if (!(haveExcluded = readByte(value, true, &s.params.excluded))) { bad(); return s; }
        } else if (is("OperatorKey")) {
            s.operatorKey = value;
            haveOperatorKey = true;
        } else if (is("InitialManagePassword")) {
            s.initialManagePassword = value;
        } else if (is("AccountKey")) {
            s.accountKey = value;
            haveAccountKey = true;
        }
    }
    // All five named values must have appeared; an empty OperatorKey or AccountKey still counts as
    // present.
    if (!(haveAddend && haveModulus && haveExcluded && haveOperatorKey && haveAccountKey)) {
        s.error = QStringLiteral("the cipher settings file %1 lacks a value of section [Cipher]").arg(path);
        return s;
    }
    s.valid = true;
    return s;
}

}  // namespace plat
