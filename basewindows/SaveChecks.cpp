/*
 * Record checks for a data set's current record. RecordRules gathers rules through chained calls.
 * applyTo registers one validator per judged field, and each validator throws plat::InputError on
 * the first broken rule. check runs the rules over the stored record before a save. refusalOf
 * judges a candidate value for one field against the other fields' stored values. Rules are tried
 * in a fixed order (negatives, orders, first days, codes), and the first failure is returned.
 */
#include "SaveChecks.h"
#include "TypedCode.h"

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
    // Compares full date-times, so two values on the same day with different times can still be
    // out of order. If either side is empty, the pair is never refused.
    return !start.isEmptyOrNull() && !end.isEmptyOrNull() && end.toDateTime() < start.toDateTime();
}

} // namespace

bool requiredLeftEmpty(const plat::Field &f)
{
    // A text field holding "" counts as empty although its value is not null. A field that is not
    // required is never reported.
    return f.required() && (f.value().isEmptyOrNull() || (f.type() == plat::FieldType::Text && f.asString().isEmpty()));
}

QString firstRequiredLeftEmpty(const plat::ClientDataSet &ds)
{
    // An inactive data set has no current record, so no field name is returned.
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
    // The message is composed when the rule is registered, so it carries the captions as given at
    // that time.
    m_orders.push_back({QLatin1String(startField), QLatin1String(endField),
                        endCaption + QStringLiteral("不能早于") + startCaption + QStringLiteral("!"), keptBy});
    return *this;
}

RecordRules &RecordRules::notBefore(const char *field, const QString &caption, FirstDayOf first)
{
    // The callback is kept and only called when the rule is judged, so the first allowed day can
    // change between checks.
    m_notBefore.push_back({QLatin1String(field), caption, std::move(first)});
    return *this;
}

RecordRules &RecordRules::codeNames(const char *field, const QString &what, CodeExists exists)
{
    m_codes.push_back({QLatin1String(field), what, std::move(exists)});
    return *this;
}

void RecordRules::applyTo(plat::ClientDataSet &ds) const
{
    // Collects every field that some rule judges. For an EndBox order the start is left out, so
    // typing a start past the end is accepted.
    QStringList fields;
    for (const NotNegative &rule : m_notNegative)
        fields << rule.field;
    for (const Order &rule : m_orders) {
        fields << rule.end;
        if (rule.keptBy == OrderKeptBy::EitherBox)
            fields << rule.start;
    }
    for (const Code &rule : m_codes)
        fields << rule.field;
    for (const NotBefore &rule : m_notBefore)
        fields << rule.field;
    // Duplicates are removed so each field gets a single validator, even when several rules name
    // it.
    fields.removeDuplicates();
    // The validator holds its own copy of the rules (rules = *this), so rules added to this object
    // after applyTo do not reach the data set.
    for (const QString &field : std::as_const(fields))
        ds.onFieldValidate(field, [&ds, rules = *this](plat::Field &f, plat::Variant &value) {
            const SaveRefusal r = rules.refusalOf(ds, f.name(), value);
            if (r.refused())
                throw plat::InputError(r.message);
        });
}

SaveRefusal RecordRules::refusalOf(const plat::ClientDataSet &ds, const QString &field, const plat::Variant &value) const
{
    const auto is = [&field](const QString &name) { return name.compare(field, Qt::CaseInsensitive) == 0; };
    for (const NotNegative &rule : m_notNegative)
        if (is(rule.field) && !value.isEmptyOrNull() && value.toDouble() < 0)
            return {negativeText(rule.caption), rule.field};
    for (const Order &rule : m_orders) {
        // The end being set is compared with the stored start, and the start being set with the
        // stored end. For example, with start on the 10th and the end typed as the 9th, the
        // message names the end.
        if (is(rule.end))
            if (const plat::Field *start = ds.findField(rule.start); start && outOfOrder(start->value(), value))
                return {rule.message, rule.end};
        if (is(rule.start) && rule.keptBy == OrderKeptBy::EitherBox)
            if (const plat::Field *end = ds.findField(rule.end); end && outOfOrder(value, end->value()))
                return {rule.message, rule.start};
    }
    // A rule whose callback is empty or returns none never refuses. Only the date part is
    // compared, so any time on the first day itself passes.
    for (const NotBefore &rule : m_notBefore)
        if (is(rule.field) && !value.isEmptyOrNull() && rule.first)
            if (const std::optional<FirstDay> first = rule.first(); first && value.toDateTime().date() < first->day)
                return {rule.caption + QStringLiteral("不能早于") + first->caption + QStringLiteral("!"), rule.field};
    for (const Code &rule : m_codes)
        if (is(rule.field)) {
            // The code is trimmed before exists is asked, and a blank code is not judged here.
            const QString code = value.isEmptyOrNull() ? QString() : value.toString().trimmed();
            if (!code.isEmpty() && rule.exists && !rule.exists(code))
                return {unknownCodeText(rule.what, code), rule.field};
        }
    return {};
}

// Works on stored values. Negatives and orders are tested directly, so at the save an order breach
// names the end even for EitherBox rules.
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
    // First-day and code rules go through refusalOf with each field's stored value, so they judge
    // the same way as when typing.
    for (const NotBefore &rule : m_notBefore)
        if (const plat::Field *f = ds.findField(rule.field))
            if (const SaveRefusal r = refusalOf(ds, rule.field, f->value()); r.refused())
                return r;
    for (const Code &rule : m_codes)
        if (const plat::Field *f = ds.findField(rule.field))
            if (const SaveRefusal r = refusalOf(ds, rule.field, f->value()); r.refused())
                return r;
    return {};
}

} // namespace keskar
