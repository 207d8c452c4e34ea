// The record rules a clerk meets while typing a record: figures that cannot be negative (a
// volume, hours, a number of shifts), an end that cannot come before its start (a departure
// before the arrival, a leave ending before it begins, or closed before it began) and a code
// that must name something (a price line's pump type).
//
// A window describes its rules once and gives them to its data set as the fields' own rules
// (RecordRules::applyTo): a value that breaks one is refused when its box is left, as a number
// that does not read is. The refusal is said once, the box keeps the keys with its text
// selected and the field keeps its value, so no figure worked out of the field (a bill's hours
// and total, a leave's days) is ever painted from a value the save would refuse. The save
// checks the record again (RecordRules::check, said with TBaseFm::refuseSave): a record stored
// before the rules held may still break one.
#pragma once

#include "KeskarExport.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plat {
class ClientDataSet;
class Field;
class Variant;
}

namespace keskar {

struct SaveRefusal
{
    QString message;
    QString field; // the field whose box takes the keys
    bool refused() const { return !message.isEmpty(); }
};

// A field its table requires (a column that may not be empty, or one the field properties mark
// so) left empty in the record: no value, or an empty text. The common functions' required-field
// check lists every such field; its refusal names the first.
KESKAR_EXPORT bool requiredLeftEmpty(const plat::Field &f);
// The first field of the current record of `ds`, in field order, that requiredLeftEmpty; an
// empty name when there is none.
KESKAR_EXPORT QString firstRequiredLeftEmpty(const plat::ClientDataSet &ds);

class KESKAR_EXPORT RecordRules
{
public:
    // Which box refuses a value that would put the end before the start.
    enum class OrderKeptBy {
        EitherBox, // the start typed after the end is refused as well as the end before the start
        EndBox,    // only the end: the window moves the end along when the start passes it
    };

    // "<caption>不能为负数!" for a value below zero.
    RecordRules &notNegative(const char *field, const QString &caption);
    // "<end caption>不能早于<start caption>!" when both are filled and the end is before the
    // start; at the save it names the end.
    RecordRules &endNotBeforeStart(const char *startField, const QString &startCaption, const char *endField,
                                   const QString &endCaption, OrderKeptBy keptBy = OrderKeptBy::EitherBox);

    // The first day a record's date may hold, and how the refusal names it ("未结帐年月[202401]").
    struct FirstDay
    {
        QDate day;
        QString caption;
    };
    // Asked each time the rule is: none when the record allows any day.
    using FirstDayOf = std::function<std::optional<FirstDay>()>;
    // "<caption>不能早于<first day's caption>!" for a day before the first day the record allows
    // (a stock layer's day in a month already closed).
    RecordRules &notBefore(const char *field, const QString &caption, FirstDayOf first);

    // Whether a code names something; asked with the code trimmed, never blank.
    using CodeExists = std::function<bool(const QString &code)>;
    // "<what>[<code>]不存在,请重新输入或选择!" for a code `exists` does not know (a blank one is
    // left to the required-field check).
    RecordRules &codeNames(const char *field, const QString &what, CodeExists exists);

    // Makes the rules the fields' own: setting a value that breaks one throws plat::InputError
    // with the rule's text, the field keeping its value. Register once per data set; the data
    // set keeps a copy of the rules.
    void applyTo(plat::ClientDataSet &ds) const;

    // What the rules say of `value` going into `field` of the current record of `ds` (a value
    // taken outside a bound box, a date chosen in a dialog): the refusal naming `field`, or an
    // empty one.
    SaveRefusal refusalOf(const plat::ClientDataSet &ds, const QString &field, const plat::Variant &value) const;

    // The first rule the current record breaks (with the field whose box takes the keys), or
    // an empty refusal.
    SaveRefusal check(const plat::ClientDataSet &ds) const;

private:
    struct NotNegative
    {
        QString field, caption;
    };
    struct Order
    {
        QString start, end, message;
        OrderKeptBy keptBy;
    };
    struct Code
    {
        QString field, what;
        CodeExists exists;
    };
    struct NotBefore
    {
        QString field, caption;
        FirstDayOf first;
    };
    std::vector<NotNegative> m_notNegative;
    std::vector<Order> m_orders;
    std::vector<Code> m_codes;
    std::vector<NotBefore> m_notBefore;
};

} // namespace keskar
