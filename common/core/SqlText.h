// Text helpers of the common functions: SQL literals and statement splicing, list splitting,
// rights lists, weekday names, the stock-period text and the grid-layout order.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// 'text' with inner quotes doubled.
QString QuotedStr(const QString& s);

// " Select * from T where 1=1  And K1='v1' And K2='v2'" (values quoted).
QString GetValSql(const QString& tableName, const QStringList& keyFields, const QStringList& keyValues);

// A statement with a condition "where ..." spliced in: appended when the statement has no
// where/group by/order by of its own (words inside quotes and brackets, a sub-select's, do not
// count); otherwise its conditions go right after the where (joined with "and", both sides in
// parentheses, so that an "or" on either side binds only there), or in front of group by /
// order by. The texts stay as the user typed them; the words are found without regard to case.
QString GetCommandText(const QString& commandText, const QString& condition);

// The statement of the query dialog when the window gives its base statement: the same
// splicing as a data set's command text.
QString JoinQueryCondition(const QString& baseSql, const QString& condition);

// Splits text at any of the separator characters (empty set: "," and ";"). Every separator
// ends one item (possibly empty); the text after the last separator is an item only when not
// empty. Returns the number of items added to list (cleared first when clear is set).
int SplitByChars(const QString& text, const QString& separators, QStringList* list, bool trim, bool clear);

// True when name equals one ";"-separated item of list, ignoring letter case; items whole.
bool CheckckPrivList(const QString& name, const QString& list);
// True when popedom holds every bit of right.
inline bool PopedomGrants(qint64 popedom, qint64 right) { return (popedom & right) == right; }

// Weekday name; lang 0 English, 1 Chinese, anything else both joined by "/".
QString WeekName(const QDate& d, int lang);


// Grid layout from "LayoutCfg.ini": columns are shown exactly when named in showFields; the
// k-th shown column (in showFields order) moves to index k with width k of widths (64 when
// missing or empty). Throws std::invalid_argument for a width that is not a whole number,
// after the columns treated before it have been placed.
struct LayoutColumn
{
    QString fieldName;
    int width = 64;
    bool visible = true;
    int origin = -1;  // free for the caller (the column's original index, say)
};
void ApplyLayout(std::vector<LayoutColumn>& columns, const QStringList& showFields, const QStringList& widths);
