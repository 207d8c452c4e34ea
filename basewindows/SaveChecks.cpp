#include "SaveChecks.h"

#include "ClientDataSet.h"
#include "InputError.h"

namespace keskar {

namespace {

QString negativeText(const QString &caption)
{
    return caption + QStringLiteral("不能为负数!");
}

// The end before the start, both filled.
bool outOfOrder(const plat::Variant &start, const plat::Variant &end)
{
    return !start.isEmptyOrNull() && !end.isEmptyOrNull() && end.toDateTime() < start.toDateTime();
}

} // namespace

bool requiredLeftEmpty(const plat::Field &f)
{
    return f.required() && (f.value().isEmptyOrNull() || (f.type() == plat::FieldType::Text && f.asString().isEmpty()));
}

QString firstRequiredLeftEmpty(const plat::ClientDataSet &ds)
{
    if (!ds.isActive())
        return {};
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (requiredLeftEmpty(ds.field(i)))
            return ds.field(i).name();
    return {};
}

RecordRules &RecordRules::notNegative(const char *field, const QString &caption)
{
    m_notNegative.push_back({QLatin1String(field), caption});
    return *this;
}

RecordRules &RecordRules::endNotBeforeStart(const char *startField, const QString &startCaption, const char *endField,
                                            const QString &endCaption, OrderKeptBy keptBy)
{
    m_orders.push_back({QLatin1String(startField), QLatin1String(endField),
                        endCaption + QStringLiteral("不能早于") + startCaption + QStringLiteral("!"), keptBy});
    return *this;
}

void RecordRules::applyTo(plat::ClientDataSet &ds) const
{
    for (const NotNegative &rule : m_notNegative)
        ds.onFieldValidate(rule.field, [message = negativeText(rule.caption)](plat::Field &, plat::Variant &value) {
            if (!value.isEmptyOrNull() && value.toDouble() < 0)
                throw plat::InputError(message);
        });
    for (const Order &rule : m_orders) {
        ds.onFieldValidate(rule.end, [&ds, rule](plat::Field &, plat::Variant &value) {
            const plat::Field *start = ds.findField(rule.start);
            if (start && outOfOrder(start->value(), value))
                throw plat::InputError(rule.message);
        });
        if (rule.keptBy == OrderKeptBy::EitherBox)
            ds.onFieldValidate(rule.start, [&ds, rule](plat::Field &, plat::Variant &value) {
                const plat::Field *end = ds.findField(rule.end);
                if (end && outOfOrder(value, end->value()))
                    throw plat::InputError(rule.message);
            });
    }
}

SaveRefusal RecordRules::check(const plat::ClientDataSet &ds) const
{
    for (const NotNegative &rule : m_notNegative) {
        const plat::Field *f = ds.findField(rule.field);
        if (f && !f->isNull() && f->asFloat() < 0)
            return {negativeText(rule.caption), rule.field};
    }
    for (const Order &rule : m_orders) {
        const plat::Field *start = ds.findField(rule.start);
        const plat::Field *end = ds.findField(rule.end);
        if (start && end && outOfOrder(start->value(), end->value()))
            return {rule.message, rule.end};
    }
    return {};
}

} // namespace keskar
