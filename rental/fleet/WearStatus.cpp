#include "WearStatus.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

namespace arnolt {

namespace {
const QString kDue = QStringLiteral("配件需要保养.");
const QString kDone = QStringLiteral("已保养处理.");
const QString kStatus = QStringLiteral("statdesc");

FittedPart partOf(const plat::RowValues &row)
{
    FittedPart p;
    p.stat = int(row.asInteger(QStringLiteral("iStat")));
    p.fitted = row.value(QStringLiteral("Fdate")).toDateTime();
    p.dayLimit = row.asFloat(QStringLiteral("period2"));
    p.volumeLimit = row.asFloat(QStringLiteral("period3"));
    p.pumped = row.asFloat(QStringLiteral("FLS"));
    return p;
}
} // namespace

qint64 daysInUse(const QDateTime &fitted, const QDateTime &now)
{
    return fitted.isValid() ? fitted.secsTo(now) / 86400 : 0;
}

bool isDue(const FittedPart &part, const QDateTime &now)
{
    if (part.stat != 0)
        return false;
    // The day limit counts on the day it is reached; the volume limit only once it is exceeded.
    const bool dueByDays = part.dayLimit > 0 && double(daysInUse(part.fitted, now)) >= part.dayLimit;
    const bool dueByVolume = part.volumeLimit > 0 && part.pumped > part.volumeLimit;
    return dueByDays || dueByVolume;
}

QString wearStatus(const FittedPart &part, const QDateTime &now)
{
    if (part.stat == 1)
        return kDone;
    if (part.stat != 0)
        return QString();
    return isDue(part, now) ? kDue : QStringLiteral("-");
}

QColor wearColour(const QString &status)
{
    if (status == kDue)
        return QColor(Qt::red);
    if (status == kDone)
        return QColor(Qt::blue);
    return QColor();
}

void addWearStatus(plat::ClientDataSet *ds, Clock now)
{
    if (ds->findField(kStatus))
        return;
    ds->addCalculatedField({kStatus, plat::FieldType::Text, 20}, [now](const plat::RowValues &row) {
        return plat::Variant(wearStatus(partOf(row), now()));
    });
}

void addDaysInUse(plat::ClientDataSet *ds, Clock now)
{
    if (ds->findField(QStringLiteral("iDays")))
        return;
    ds->addCalculatedField({QStringLiteral("iDays"), plat::FieldType::Integer, 0}, [now](const plat::RowValues &row) {
        return plat::Variant(int(daysInUse(row.value(QStringLiteral("Fdate")).toDateTime(), now())));
    });
}

void keepDueParts(plat::ClientDataSet *ds, Clock now)
{
    ds->setFilterFunction([now](const plat::ClientDataSet &set, const QList<plat::Variant> &values) {
        auto value = [&](const char *name) {
            const plat::Field *f = set.findField(QLatin1String(name));
            return f ? values.value(f->index()) : plat::Variant();
        };
        FittedPart p;
        p.stat = value("iStat").toInt();
        if (p.stat != 0)
            return true;
        p.fitted = value("Fdate").toDateTime();
        p.dayLimit = value("period2").toDouble();
        p.volumeLimit = value("period3").toDouble();
        p.pumped = value("FLS").toDouble();
        return isDue(p, now());
    });
    ds->setFiltered(true);
}

void colourByWear(plat::DataGrid *grid)
{
    grid->setCellStyleRule([grid](const plat::ClientDataSet &ds, int row, int column) {
        plat::RowStyle style;
        const plat::Field *f = ds.findField(kStatus);
        if (f && grid->dataModel()->fieldIndexOf(column) == f->index())
            style.foreground = wearColour(ds.valueAt(row, f->index()).toString());
        return style;
    });
}

} // namespace arnolt
