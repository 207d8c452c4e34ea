/*
 * Builds the card secrets: defaults() fills every field, load() overlays whatever valid values the
 * settings file's ContactCard, RFCard and CardClear groups hold, and matchesClearPassword() checks
 * typed text against the stored PBKDF2-SHA256 digest. Hex values are checked before use, so a
 * malformed code or key leaves its default in place; the password digest is taken as written and
 * only tested when a password is tried.
 */
#include "CardSettings.h"

#include "Environment.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QStringList>
#include <QSettings>

#include <cctype>
#include <optional>

namespace {

// Hexadecimal text of exactly `bytes` bytes, or an empty array.
QByteArray hexValue(const QSettings &s, const char *key, int bytes)
{
    // Trimmed first, so a value with trailing blanks still counts its digits correctly; a
    // character outside Latin-1 becomes a byte that fails the digit test.
    const QByteArray text = s.value(QLatin1String(key)).toString().trimmed().toLatin1();
    // Length is counted in hex digits: 3 bytes need exactly 6 digits, so an odd-length or overlong
    // value is rejected rather than cut short.
    if (text.size() != 2 * bytes)
        return {};
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    return text;
}

} // namespace

CardSettings CardSettings::defaults()
{
    CardSettings s;
    s.contactCode1 = QByteArray::fromHex("A1B2C3");
    s.contactCode2 = QByteArray::fromHex("FFFFFF");
    s.contactCode3 = QByteArray::fromHex("5A3C96");
    s.rfSystemKey = "3C5A9F1E7B2D";
    s.rfFactoryKey = "FFFFFFFFFFFF";
    s.clearPasswordHash = QStringLiteral("pbkdf2-sha256$20000$7F01E0B6EEA87B7C94D1C79E7F04B581$"
                                         "C7F94085F6D080AF904A7DF7ECF269A3DC68762B2DC747C1258F1BDBE71B6497");
    return s;
}

CardSettings CardSettings::load(const QString &path)
{
    CardSettings out = defaults();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return out;
    QSettings s(path, QSettings::IniFormat);

    s.beginGroup(QStringLiteral("ContactCard"));
    QByteArray *codes[] = {&out.contactCode1, &out.contactCode2, &out.contactCode3};
    const char *codeKeys[] = {"Code1", "Code2", "Code3"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray hex = hexValue(s, codeKeys[i], 3);
        if (!hex.isEmpty())
            *codes[i] = QByteArray::fromHex(hex);
    }
    s.endGroup();

    s.beginGroup(QStringLiteral("RFCard"));
    // RF keys stay as hexadecimal text, upper-cased, while contact codes are turned into raw
    // bytes.
    if (const QByteArray k = hexValue(s, "SystemKey", 6); !k.isEmpty())
        out.rfSystemKey = k.toUpper();
    if (const QByteArray k = hexValue(s, "FactoryKey", 6); !k.isEmpty())
        out.rfFactoryKey = k.toUpper();
    s.endGroup();

    s.beginGroup(QStringLiteral("CardClear"));
    // Unlike the hex values, the digest is not checked here: any present value replaces the
    // default, even an empty or malformed one, which then matches no password.
    if (s.contains(QStringLiteral("PasswordHash")))
        out.clearPasswordHash = s.value(QStringLiteral("PasswordHash")).toString().trimmed();
    s.endGroup();
    return out;
}

QString CardSettings::defaultPath()
{
    return plat::programFolder() + QStringLiteral("MemberCard.ini");
}

namespace {
struct Digest
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<Digest> parseDigest(const QString &text)
{
    // Expects exactly four '$'-separated parts: scheme, iteration count, salt hex and digest hex.
    const QStringList parts = text.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return std::nullopt;
    Digest d;
    bool ok = false;
    d.iterations = parts[1].toInt(&ok);
    d.salt = QByteArray::fromHex(parts[2].toLatin1());
    d.hash = QByteArray::fromHex(parts[3].toLatin1());
    // The digest must be 32 bytes (64 hex digits) to compare with derive()'s output, and
    // iterations are bounded so a stored value cannot make a single check run for too long.
    if (!ok || d.iterations < 1 || d.iterations > 10'000'000 || d.salt.isEmpty() || d.hash.size() != 32)
        return std::nullopt;
    return d;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    // The password goes in as UTF-8 bytes; the 32-byte output length is the one parseDigest
    // requires.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}
} // namespace

QString CardSettings::makeClearPasswordHash(const QString &password, const QByteArray &salt, int iterations)
{
    // Salt and digest are written as upper-case hex, which parseDigest reads back unchanged, so
    // the text round-trips through matchesClearPassword.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex().toUpper()),
             QString::fromLatin1(derive(password, salt, iterations).toHex().toUpper()));
}

bool CardSettings::matchesClearPassword(const QString &typed) const
{
    const auto digest = parseDigest(clearPasswordHash);
    if (!digest)
        return false;
    const QByteArray candidate = derive(typed, digest->salt, digest->iterations);
    // Guards the index loop below against a derived key of another length.
    if (candidate.size() != digest->hash.size())
        return false;
    // Any differing bit in any byte leaves diff non-zero, e.g. bytes 0x3A and 0x3B give 0x01.
    unsigned diff = 0;
    for (qsizetype i = 0; i < candidate.size(); ++i)
        diff |= unsigned(static_cast<unsigned char>(candidate[i]) ^ static_cast<unsigned char>(digest->hash[i]));
    return diff == 0;
}
