/*
 * Builds the shown text for each person and fills combo boxes with it. personCaptions counts names
 * across the whole list, so every person whose name repeats gets the work number. fillPersonLists
 * computes the captions once and reuses them for every box.
 */
#include "PersonChoices.h"

#include <QComboBox>
#include <QHash>
#include <QSignalBlocker>
#include <QStringList>

namespace keskar {

QString personWithNumber(const QString &name, const QString &no)
{
    return name + QStringLiteral(" (") + no + QLatin1Char(')');
}

QStringList personCaptions(const QList<Person> &people, WorkNumberShown shown)
{
    // Names are counted after trimming, so "张三" and "张三 " count as the same name. The caption
    // itself still shows the untrimmed name.
    QHash<QString, int> named;
    for (const Person &p : people)
        ++named[p.name.trimmed()];
    QStringList out;
    out.reserve(people.size());
    for (const Person &p : people)
        out << (shown == WorkNumberShown::Always || named.value(p.name.trimmed()) > 1 ? personWithNumber(p.name, p.no) : p.name);
    return out;
}

void fillPersonLists(std::initializer_list<QComboBox *> lists, const QList<Person> &people, WorkNumberShown shown)
{
    const QStringList captions = personCaptions(people, shown);
    for (QComboBox *list : lists) {
        if (!list)
            continue;
        const QSignalBlocker block(list);
        list->clear();
        // The first item is empty text with empty data, so a box can show no choice; people
        // therefore start at item 1.
        list->addItem(QString(), QString());
        for (int i = 0; i < people.size(); ++i)
            list->addItem(captions[i], people[i].no);
    }
}

} // namespace keskar
