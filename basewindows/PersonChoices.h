// The people a drop-down offers (salesman, operators, fitter, ...): one rule for how a person
// reads in every such list. A list item shows the name and stores the work number; where two
// people share a name the work number stands beside it ("陈师傅 (E007)"), so the clerk can
// tell them apart. Lists that always show the number use the same form.
#pragma once

#include "KeskarExport.h"

#include <QList>
#include <QString>

#include <initializer_list>

class QComboBox;

namespace keskar {

struct Person
{
    QString no;   // work number, what the list stores
    QString name;
};

enum class WorkNumberShown { WhereNamesRepeat, Always };

// "赵会计 (C001)"
KESKAR_EXPORT QString personWithNumber(const QString &name, const QString &no);

// The text of each person in a list of all of them, in their order.
KESKAR_EXPORT QStringList personCaptions(const QList<Person> &people, WorkNumberShown shown = WorkNumberShown::WhereNamesRepeat);

// Refills each list (its signals blocked) with an empty choice and then the people.
KESKAR_EXPORT void fillPersonLists(std::initializer_list<QComboBox *> lists, const QList<Person> &people,
                                   WorkNumberShown shown = WorkNumberShown::WhereNamesRepeat);

} // namespace keskar
