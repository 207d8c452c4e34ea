/*
 * Window-free wage item rules: the SQL column type a dictionary row maps to, display formats tied
 * to a number's scale, the next free column name, identifier checks for names put into SQL text,
 * caption renaming inside formulas, and moving selected list entries. Each function works on its
 * arguments only; nextWageField learns which names are taken through its caller's predicate.
 */
#include "WageItemRules.h"

#include <algorithm>

namespace wage {

QString renameCaptions(const QString &express, QList<std::pair<QString, QString>> renames)
{
    // The longest old caption comes first, so a caption that begins a longer one is not matched
    // inside it. renames is a copy, so the caller's order is untouched.
    std::stable_sort(renames.begin(), renames.end(), [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    QString out;
    for (const formula::TextPart &p : formula::splitFormula(express)) {
        const QStringView part = QStringView(express).mid(p.from, p.size);
        if (p.kind != formula::TextPart::Code) {
            out += part;
            continue;
        }
        for (qsizetype i = 0; i < part.size();) {
            // The first rename whose old caption stands whole at i wins and is written in its new
            // form; when none does, one character is copied and the scan moves on.
            const auto hit =
                std::find_if(renames.cbegin(), renames.cend(), [&](const auto &r) { return wholeCaptionAt(part, i, r.first); });
            if (hit == renames.cend()) {
                out += part.at(i++);
            } else {
                out += hit->second;
                i += hit->first.size();
            }
        }
    }
    return out;
}

int editorScale(int point)
{
    return point <= 0 ? 2 : point;
}

QString scaleDisplayFormat(int point)
{
    return QStringLiteral("###,###,###,###.") + QString(editorScale(point), QLatin1Char('0'));
}

QString formatForScale(const QString &format, int point)
{
    const QString f = format.trimmed();
    const qsizetype dot = f.indexOf(QLatin1Char('.'));
    int fixed = 0; // the decimals every value shows
    // Counts the zeros right after the dot: "#,##0.00" gives 2, and a format without a dot gives
    // 0.
    for (qsizetype i = dot + 1; dot >= 0 && i < f.size() && f.at(i) == QLatin1Char('0'); ++i)
        ++fixed;
    // The scale is at least 1, so a format without a dot is always replaced. "0.00##" at point 2
    // has two fixed decimals but a trailing "#", so it becomes "###,###,###,###.00".
    if (!f.isEmpty() && fixed == editorScale(point) && !f.mid(dot + 1 + fixed).contains(QLatin1Char('#')))
        return format;
    return scaleDisplayFormat(point);
}

QString editorColumnType(const QString &type, int len, int point)
{
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("N"))
        return QStringLiteral("numeric(%1,%2)").arg(len <= 0 ? 12 : len).arg(editorScale(point));
    if (t == QLatin1String("C"))
        return QStringLiteral("varchar(%1)").arg(len);
    if (t == QLatin1String("D"))
        return QStringLiteral("DateTime");
    if (t == QLatin1String("M"))
        return QStringLiteral("Money");
    if (t == QLatin1String("B"))
        return QStringLiteral("bit");
    return QString();
}

QString copyColumnType(const QString &type, int len, int point)
{
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("N")) {
        // Length and scale as the item has them, where the database takes them: a length of 0
        // or less is the editor's 12, and the scale lies between 0 and the length.
        const int precision = len <= 0 ? 12 : len;
        // Example: (N, 5, 8) gives numeric(5,5), and (N, 10, 0) gives numeric(10,0) where the
        // editor's mapping gives numeric(10,2).
        return QStringLiteral("numeric(%1,%2)").arg(precision).arg(std::clamp(point, 0, precision));
    }
    if (t == QLatin1String("M"))
        return QStringLiteral("Money");
    if (t == QLatin1String("C"))
        return QStringLiteral("varchar(%1)").arg(len);
    if (t == QLatin1String("D"))
        return QStringLiteral("DateTime");
    if (t == QLatin1String("B"))
        return QStringLiteral("bit");
    return QString();
}

QString nextWageField(const QString &prefix, const std::function<bool(const QString &)> &taken)
{
    for (int i = 1; i <= 99; ++i) {
        // Two digits with a leading zero: prefix "a" with a01 and a02 taken gives "a03".
        const QString candidate = prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        if (!taken(candidate))
            return candidate;
    }
    return QString();
}

bool isSafeIdentifier(const QString &name)
{
    // ASCII only: "_a1" passes, while "1a", "a-b" and Chinese names fail.
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!ok)
            return false;
    }
    return true;
}

QString columnOfEntry(const QString &entry)
{
    const int bar = entry.indexOf(QLatin1Char('|'));
    return bar < 0 ? entry : entry.left(bar);
}

bool moveSelected(QStringList &entries, QList<bool> &selected, bool up)
{
    const int n = int(entries.size());
    if (n == 0 || selected.size() != n || !selected.contains(true))
        return false;
    if (up ? selected.first() : selected.last())
        return false;
    if (up) {
        // Scanning from the top moves a selected block as a whole: A,B,C with B and C selected
        // becomes B,C,A, with the first two still selected. Downward moves scan from the bottom
        // for the same reason.
        for (int i = 1; i < n; ++i)
            if (selected[i]) {
                entries.swapItemsAt(i, i - 1);
                selected.swapItemsAt(i, i - 1);
            }
    } else {
        for (int i = n - 2; i >= 0; --i)
            if (selected[i]) {
                entries.swapItemsAt(i, i + 1);
                selected.swapItemsAt(i, i + 1);
            }
    }
    return true;
}

} // namespace wage
