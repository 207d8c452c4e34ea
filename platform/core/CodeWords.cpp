#include "CodeWords.h"

#include <QStringList>

namespace plat {

namespace {
// Number formats hold no "="; a pair list always does, after a code.
const QChar kPairs = QLatin1Char(';');
const QChar kIs = QLatin1Char('=');
} // namespace

QString codeWordsFormat(const QList<QPair<QString, QString>> &words)
{
    QStringList pairs;
    for (const auto &w : words)
        pairs << w.first + kIs + w.second;
    return pairs.join(kPairs);
}

bool isCodeWordsFormat(const QString &format)
{
    return format.indexOf(kIs) > 0;
}

bool showsNumber(FieldType type, const QString &displayFormat)
{
    return isNumericType(type) && !isCodeWordsFormat(displayFormat);
}

QString wordOfCode(const QString &format, const QString &code)
{
    if (!isCodeWordsFormat(format))
        return QString();
    for (const QString &pair : format.split(kPairs)) {
        const qsizetype at = pair.indexOf(kIs);
        if (at > 0 && pair.left(at) == code)
            return pair.mid(at + 1);
    }
    return QString();
}

} // namespace plat
