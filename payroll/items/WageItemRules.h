// The rules of wage items that need no window: the column type a dictionary row maps to,
// the next free column name of a prefix, and which names may go into a statement as an
// identifier (column names come from the item dictionary and prefixes from the account
// sets, both editable data, so they are checked before they reach SQL text).
#pragma once

#include "formula/FormulaNames.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace wage {

// The item editor's mapping: "N" numeric(len,point) where a length or scale of 0 or less
// becomes 12 and 2, "C" varchar(len), "D" DateTime, "M" Money, "B" bit; anything else "".
QString editorColumnType(const QString &type, int len, int point);
// The scale a number item's column gets from its "小数点位": 0 or less is 2.
int editorScale(int point);
// The display format of a number item of that scale, as the demo items have it:
// "###,###,###,###.00" for 2 decimals (every value with its decimals, thousands separated).
QString scaleDisplayFormat(int point);
// The format a number item keeps when its decimals become `point`: its own when it shows
// exactly that many decimals, else the scale's display format (an empty format included).
QString formatForScale(const QString &format, int point);
// The copy's mapping: "N" takes length and scale as they are where the database accepts them
// (a length of 0 or less becomes 12, the scale is kept between 0 and the length), the other
// types as the editor maps them.
QString copyColumnType(const QString &type, int len, int point);

// Prefix + "01" ... "99": the first candidate for which taken() is false; "" when all are.
QString nextWageField(const QString &prefix, const std::function<bool(const QString &)> &taken);

// Letters, digits and "_", not starting with a digit.
bool isSafeIdentifier(const QString &name);

// The entry text of the item lists ("A05|实发工资") and of the order dialogs
// ("A05|实发工资[2]"): the column name before the first "|".
QString columnOfEntry(const QString &entry);

// The caption rules of formulas are those of the formula language (formula/FormulaNames.h).
using formula::isCaptionChar;
using formula::namesCaption;
using formula::namesColumn;
using formula::wholeCaptionAt;
// The formula with every whole caption of `renames` (old, new) replaced, longest first; its
// comments and text literals stay as written.
QString renameCaptions(const QString &express, QList<std::pair<QString, QString>> renames);

// Moves the selected entries one place up (or down): nothing happens unless an entry is
// selected and the first (last) entry is not; the moved entries stay selected. Entries and
// flags are moved together; false when nothing moved.
bool moveSelected(QStringList &entries, QList<bool> &selected, bool up);

} // namespace wage
