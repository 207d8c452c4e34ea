#include "CodeWords.h"

#include <QStringList>

#include <algorithm>
#include <array>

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

bool fitsCodeWords(const QString &text)
{
    return !text.isEmpty() && !text.contains(kPairs) && !text.contains(kIs);
}

bool isCodeWordsFormat(const QString &format)
{
    return format.indexOf(kIs) > 0;
}

bool showsNumber(FieldType type, const QString &displayFormat)
{
    return isNumericType(type) && !isCodeWordsFormat(displayFormat);
}

CodeWordTable::CodeWordTable(const QString &format)
{
    if (!isCodeWordsFormat(format))
        return;
    for (const QStringView pair : QStringView(format).split(kPairs)) {
        const qsizetype at = pair.indexOf(kIs);
        if (at <= 0)
            continue;
        const QString code = pair.left(at).toString();
        if (!m_words.contains(code)) // the first pair of a code gives its word
            m_words.insert(code, pair.mid(at + 1).toString());
    }
}

namespace {

struct KeptTable
{
    QString format; // held, so that its text cannot be freed and another take its place
    std::shared_ptr<const CodeWordTable> table;
    quint64 used = 0;
};

// True when two strings are one text in memory that is not freed while `kept` holds it: no
// character needs comparing. Static and raw texts have no shared block and are compared.
bool sameHeldText(const QString &kept, const QString &format)
{
    return kept.isSharedWith(format) && kept.constData() == format.constData() && kept.size() == format.size();
}

// The table of a format, valid until this thread asks for another format.
const std::shared_ptr<const CodeWordTable> &keptTable(const QString &format)
{
    // Per thread: the grid's painting and a background export never share a slot. The slots
    // cover the formats the open windows' columns show (people, a bill's state, a customer's
    // kind); the one used longest ago makes room for a new one.
    thread_local std::array<KeptTable, 16> kept;
    thread_local quint64 clock = 0;
    ++clock;
    for (KeptTable &k : kept)
        if (k.table && sameHeldText(k.format, format)) {
            k.used = clock;
            return k.table;
        }
    std::shared_ptr<const CodeWordTable> table;
    for (KeptTable &k : kept)
        if (k.table && k.format == format) {
            // The same words in another copy of the text (another window read them too).
            if (!format.data_ptr().isMutable()) {
                k.used = clock;
                return k.table; // a static text: compared each time, never held
            }
            table = k.table;
            break;
        }
    if (!table)
        table = std::make_shared<const CodeWordTable>(format);
    KeptTable &slot = *std::min_element(kept.begin(), kept.end(), [](const KeptTable &a, const KeptTable &b) { return a.used < b.used; });
    slot = KeptTable{format, std::move(table), clock};
    return slot.table;
}

} // namespace

std::shared_ptr<const CodeWordTable> CodeWordTable::of(const QString &format)
{
    return keptTable(format);
}

QString wordOfCode(const QString &format, const QString &code)
{
    if (!isCodeWordsFormat(format))
        return QString();
    return keptTable(format)->word(code);
}

} // namespace plat
