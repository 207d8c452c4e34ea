/*
 * Converts between QString and GBK or GB18030 bytes. The converters are kept per thread, and
 * pure-ASCII input skips them because its Latin-1 form is already the same bytes.
 */
#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace plat {

namespace {

bool isAscii(QStringView text)
{
    // Both overloads only test whether every character or byte is below 0x80.
    return QtPrivate::isAscii(text);
}

bool isAscii(QByteArrayView bytes)
{
    return QtPrivate::isAscii(QLatin1StringView(bytes.data(), bytes.size()));
}

// Converters are costly to open; keep one of each per thread. Stateless: every call is a
// complete text, nothing carries over to the next one.
QStringEncoder &encoder(int which)
{
    thread_local QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    thread_local QStringEncoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    // which selects the code page: 0 is GBK and 1 is GB18030. The other functions use only these
    // two values.
    return which == 0 ? gbk : gb18030;
}

QStringDecoder &decoder(int which)
{
    thread_local QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    thread_local QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    return which == 0 ? gbk : gb18030;
}

QByteArray encode(QStringView text, int which)
{
    // An ASCII text has the same bytes in both code pages, so the costly converter is skipped.
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out = encoder(which).encode(text);
    return out;
}

QString decode(QByteArrayView bytes, int which)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QString out = decoder(which).decode(bytes);
    return out;
}

} // namespace

QByteArray toGbk(QStringView text) { return encode(text, 0); }
QString fromGbk(QByteArrayView bytes) { return decode(bytes, 0); }
QByteArray toGb18030(QStringView text) { return encode(text, 1); }
QString fromGb18030(QByteArrayView bytes) { return decode(bytes, 1); }

QByteArray asciiUpper(QByteArrayView bytes)
{
    // The copy is changed in place; bytes at or above 0x80 lie outside a-z and A-Z, so lead and
    // trail bytes stay untouched.
    QByteArray out(bytes.data(), bytes.size());
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

QByteArray asciiLower(QByteArrayView bytes)
{
    QByteArray out(bytes.data(), bytes.size());
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace plat
