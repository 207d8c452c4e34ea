// The wear status of a fitted part ("statdesc"): maintained, due for maintenance (the day
// limit reached, or more volume pumped than the volume limit), or not due. A limit of 0 or
// less is no limit.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

namespace plat {
class ClientDataSet;
class DataGrid;
}

namespace arnolt {

struct FittedPart
{
    int stat = 0;           // iStat: 1 maintained
    QDateTime fitted;       // Fdate
    double dayLimit = 0;    // period2
    double volumeLimit = 0; // period3
    double pumped = 0;      // FLS
};

QString wearStatus(const FittedPart &part, const QDateTime &now);
// Red for a part that is due, blue for a maintained one; invalid otherwise.
QColor wearColour(const QString &status);

// Adds the calculated "statdesc" column to a data set of tbPjaz rows (before it is opened)
// and colours the grid's rows by it.
void addWearStatus(plat::ClientDataSet *ds);
void colourByWear(plat::DataGrid *grid);

} // namespace arnolt
