// The words of a coded field. A column that stores a small code the user knows by a word (a
// bill's state 1 = 已确认, a customer's way of settling 1 = 月结, a text code such as an
// operator's work number B004 = 孙师傅) carries them as its display
// format, "0=预约;1=已确认;2=未确认": Field::formatValue (and so grids, footers, prints and
// exports) shows the word of a code, a code without a word as it is. Reading the value
// (asString, value) always gives the code, and bound text boxes show the code as it is typed
// back.
#pragma once

#include "DataPacket.h"
#include "PlatformExport.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace plat {

// The words of one such format, read once: a code's word is then one look-up, however many
// codes the format holds (a people format names every employee).
class PLATFORM_EXPORT CodeWordTable
{
public:
    explicit CodeWordTable(const QString &format);
    // The word of a code; empty when the code has none.
    QString word(const QString &code) const { return m_words.value(code); }

    // The table of a format, read once per word list: the formats a thread used last are
    // kept with their tables, and a format met again (the fields of one people list share
    // its text; another copy of the same words is compared once) is not read again.
    static std::shared_ptr<const CodeWordTable> of(const QString &format);

private:
    QHash<QString, QString> m_words;
};

// The display format that shows each code (its plain text: "1") as its word.
PLATFORM_EXPORT QString codeWordsFormat(const QList<QPair<QString, QString>> &words);
// True for a code or word that can stand in such a format: not empty, and holding neither of
// the format's separators (a name that would break its pairs is left out, its code shown as it is).
PLATFORM_EXPORT bool fitsCodeWords(const QString &text);
// True for a display format made by codeWordsFormat.
PLATFORM_EXPORT bool isCodeWordsFormat(const QString &format);
// The word of a code under such a format; empty when the code has none.
PLATFORM_EXPORT QString wordOfCode(const QString &format, const QString &code);
// True for a number field shown as a number: not one whose codes are shown as words, which
// reads as text wherever it is shown (grids, boxes, exports).
PLATFORM_EXPORT bool showsNumber(FieldType type, const QString &displayFormat);

} // namespace plat
