// The one SQL quoting rule of the program: a text value goes into a statement between
// single quotes, each quote inside doubled. Every statement built from values uses it.
#pragma once

#include <QString>

namespace plat {

inline QString sqlQuoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : value) {
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

} // namespace plat
