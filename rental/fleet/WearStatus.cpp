/*
 * Computes the wear status text of a fitted part and adds it to a data set as the calculated
 * statdesc column. Grid rows are then coloured by comparing that text with the two fixed messages.
 */
#include "WearStatus.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

namespace arnolt {

namespace {
const QString kDue = QStringLiteral("配件需要保养.");
const QString kDone = QStringLiteral("已保养处理.");
} // namespace

QString wearStatus(const FittedPart &part, const QDateTime &now)
{
    // Only stat 0 is tested against the limits. A stat of 1 means maintained, and any other value
    // gets an empty status.
    if (part.stat == 1)
        return kDone;
    if (part.stat != 0)
        return QString();
    // Days are whole and truncated, so a part fitted 9 days 23 hours ago counts 9. An invalid
    // fitting date counts as 0 days, so only the volume limit can make such a part due.
    const qint64 days = part.fitted.isValid() ? part.fitted.secsTo(now) / 86400 : 0;
    // Both tests count once the limit is reached: a part is due on the day its day limit is
    // reached and once the volume pumped reaches its volume limit.
    const bool dueByDays = part.dayLimit > 0 && double(days) >= part.dayLimit;
    const bool dueByVolume = part.volumeLimit > 0 && part.pumped >= part.volumeLimit;
    return dueByDays || dueByVolume ? kDue : QStringLiteral("-");
}

QColor wearColour(const QString &status)
{
    if (status == kDue)
        return QColor(Qt::red);
    if (status == kDone)
        return QColor(Qt::blue);
    return QColor();
}

void addWearStatus(plat::ClientDataSet *ds)
{
    // A second call on the same data set adds nothing.
    if (ds->findField(QStringLiteral("statdesc")))
        return;
    ds->addCalculatedField({QStringLiteral("statdesc"), plat::FieldType::Text, 20}, [](const plat::RowValues &row) {
        FittedPart p;
        p.stat = int(row.asInteger(QStringLiteral("iStat")));
        p.fitted = row.value(QStringLiteral("Fdate")).toDateTime();
        p.dayLimit = row.asFloat(QStringLiteral("period2"));
        p.volumeLimit = row.asFloat(QStringLiteral("period3"));
        p.pumped = row.asFloat(QStringLiteral("FLS"));
        // The status is evaluated against the current time each time a row is calculated.
        return plat::Variant(wearStatus(p, QDateTime::currentDateTime()));
    });
}

void colourByWear(plat::DataGrid *grid)
{
    grid->setRowStyleRule([](const plat::ClientDataSet &ds, int row) {
        plat::RowStyle style;
        if (const plat::Field *f = ds.findField(QStringLiteral("statdesc")))
            style.foreground = wearColour(ds.valueAt(row, f->index()).toString());
        return style;
    });
}

} // namespace arnolt
