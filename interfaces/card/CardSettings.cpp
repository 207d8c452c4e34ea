#include "CardSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cctype>

namespace {

// Hexadecimal text of exactly `bytes` bytes, or an empty array.
QByteArray hexValue(const QSettings &s, const char *key, int bytes)
{
    const QByteArray text = s.value(QLatin1String(key)).toString().trimmed().toLatin1();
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
    s.clearPassword = QStringLiteral("5031642870");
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
    if (const QByteArray k = hexValue(s, "SystemKey", 6); !k.isEmpty())
        out.rfSystemKey = k.toUpper();
    if (const QByteArray k = hexValue(s, "FactoryKey", 6); !k.isEmpty())
        out.rfFactoryKey = k.toUpper();
    s.endGroup();

    s.beginGroup(QStringLiteral("CardClear"));
    if (s.contains(QStringLiteral("Password")))
        out.clearPassword = s.value(QStringLiteral("Password")).toString();
    s.endGroup();
    return out;
}

QString CardSettings::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MemberCard.ini"));
}

bool CardSettings::matchesClearPassword(const QString &typed) const
{
    const QByteArray a = typed.toUtf8();
    const QByteArray b = clearPassword.toUtf8();
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= unsigned(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b.isEmpty() ? 0 : b[i % b.size()]));
    return diff == 0 && !b.isEmpty();
}
