// The condition text that query dialogs hand to their list: " and ..." parts built from
// what the user typed, appended after " where 1=1 ". Every typed value goes in quoted
// with inner quotes doubled; LIKE values have their pattern characters escaped so they
// match themselves; a date range runs from the first day's midnight up to, but not
// including, the midnight after the last day, so rows stamped during the last day count.
//
//   WhereFragment w;
//   w.equals("custno", EdNo->text()).contains("custname", EdName->text());
//   sql = "select * from customer where 1=1 " + w.text() + " order by custno";
#pragma once

#include "KeskarExport.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace keskar {

class KESKAR_EXPORT WhereFragment
{
public:
    // " and field='value'"; nothing when the value is blank. The value is trimmed.
    WhereFragment &equals(const QString &field, const QString &value);
    // " and field like '%value%'"; nothing when the value is blank. The value is trimmed.
    WhereFragment &contains(const QString &field, const QString &value);
    // " and (f1 like '%value%' or f2 like ...)": the text in any of the fields.
    WhereFragment &containsAny(const QStringList &fields, const QString &value);
    // " and (f1 like 'value%' or f2 like ...)": any of the fields starts with the text.
    WhereFragment &startsWithAny(const QStringList &fields, const QString &value);
    // " and (f1='value' or f2='value' ...)": the value in any of the fields.
    WhereFragment &equalsAny(const QStringList &fields, const QString &value);
    // " and field like '%value'": the field ends with the value; nothing when it is blank.
    WhereFragment &endsWith(const QString &field, const QString &value);
    // " and field like 'value%'" (pattern characters escaped); nothing when blank. Trimmed.
    WhereFragment &startsWith(const QString &field, const QString &value);
    // A list of codes: " and field='a'" for one, " and field in ('a','b')" for several;
    // blank codes are skipped, nothing when none is left. Each code is trimmed.
    WhereFragment &oneOf(const QString &field, const QStringList &values);
    // " and field=n" for a choice the user picked (not typed).
    WhereFragment &number(const QString &field, qint64 n);
    // " and field>='from' and field<'to + 1 day'" (dates as yyyy-MM-dd).
    WhereFragment &dateRange(const QString &field, const QDate &from, const QDate &to);

    QString text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    // " and (f1<op>v or f2<op>v ...)" for a non-blank value.
    WhereFragment &any(const QStringList &fields, const QString &value, const QString &op);

    QString m_text;
};

} // namespace keskar
