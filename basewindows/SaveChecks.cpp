#include "SaveChecks.h"

#include "ClientDataSet.h"

namespace keskar {

SaveRefusal negativeValueRefusal(const plat::ClientDataSet &ds,
                                 std::initializer_list<std::pair<const char *, QString>> fields)
{
    for (const auto &[name, caption] : fields) {
        const plat::Field *f = ds.findField(QLatin1String(name));
        if (f && !f->isNull() && f->asFloat() < 0)
            return {caption + QStringLiteral("不能为负数!"), QLatin1String(name)};
    }
    return {};
}

SaveRefusal endBeforeStartRefusal(const plat::ClientDataSet &ds, const char *startField, const QString &startCaption,
                                  const char *endField, const QString &endCaption)
{
    const plat::Field *start = ds.findField(QLatin1String(startField));
    const plat::Field *end = ds.findField(QLatin1String(endField));
    if (!start || !end || start->isNull() || end->isNull())
        return {};
    if (end->asDateTime() < start->asDateTime())
        return {endCaption + QStringLiteral("不能早于") + startCaption + QStringLiteral("!"), QLatin1String(endField)};
    return {};
}

} // namespace keskar
