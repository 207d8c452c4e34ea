// The record rules a clerk meets when saving: amounts that cannot be negative (a volume, hours,
// a quantity) and an end that cannot come before its start (departure before arrival, a leave
// ending before it begins). Each returns the message to show, or an empty text when the record
// keeps the rule; the window shows the message and does not save.
#pragma once

#include "KeskarExport.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace plat {
class ClientDataSet;
}

namespace keskar {

// The first of the fields (name, caption) whose value is below zero: "<caption>不能为负数!".
KESKAR_EXPORT QString negativeValueMessage(const plat::ClientDataSet &ds,
                                           std::initializer_list<std::pair<const char *, QString>> fields);

// When both are filled and the end is before the start: "<end caption>不能早于<start caption>!".
KESKAR_EXPORT QString endBeforeStartMessage(const plat::ClientDataSet &ds, const char *startField,
                                            const QString &startCaption, const char *endField,
                                            const QString &endCaption);

} // namespace keskar
