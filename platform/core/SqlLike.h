// The one LIKE rule of the program: text the user typed goes into a pattern with the pattern
// characters % _ [ bracketed ("[%]", "[_]", "[[]"), so that each matches itself and nothing
// else, and no ESCAPE clause is needed. The server and the data sets' local filters read
// patterns the same way.
#pragma once

#include "SqlQuote.h"

namespace plat {

// The text with the LIKE pattern characters % _ [ bracketed so they match themselves.
inline QString likeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[')) {
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

enum class LikeMatch { Contains, StartsWith, EndsWith };

// The quoted LIKE pattern of typed text: '%text%', 'text%' or '%text', the text escaped.
inline QString likePattern(const QString &text, LikeMatch how = LikeMatch::Contains)
{
    QString pattern = likeEscaped(text);
    if (how != LikeMatch::StartsWith)
        pattern.prepend(QLatin1Char('%'));
    if (how != LikeMatch::EndsWith)
        pattern.append(QLatin1Char('%'));
    return sqlQuoted(pattern);
}

} // namespace plat
