// The record rules a clerk meets when saving: amounts that cannot be negative (a volume, hours,
// a quantity) and an end that cannot come before its start (departure before arrival, a leave
// ending before it begins). Each returns the refusal to show, with the field it names, or an
// empty refusal when the record keeps the rule; the window says it with TBaseFm::refuseSave and
// does not save.
#pragma once

#include "KeskarExport.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace plat {
class ClientDataSet;
}

namespace keskar {

struct SaveRefusal
{
    QString message;
    QString field; // the field whose box takes the keys
    bool refused() const { return !message.isEmpty(); }
};

// The first of the fields (name, caption) whose value is below zero: "<caption>不能为负数!".
KESKAR_EXPORT SaveRefusal negativeValueRefusal(const plat::ClientDataSet &ds,
                                               std::initializer_list<std::pair<const char *, QString>> fields);

// When both are filled and the end is before the start: "<end caption>不能早于<start caption>!",
// naming the end.
KESKAR_EXPORT SaveRefusal endBeforeStartRefusal(const plat::ClientDataSet &ds, const char *startField,
                                                const QString &startCaption, const char *endField,
                                                const QString &endCaption);

} // namespace keskar
