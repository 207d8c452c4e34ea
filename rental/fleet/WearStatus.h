// The wear status of a fitted part ("statdesc"): maintained, due for maintenance, or not
// due. One rule for every window that shows it (the fitted parts, the truck editor's parts
// page, the work reminder's upkeep list): a part is due once as many whole days (24-hour
// periods) have passed since it was fitted as its day limit, or once more volume was pumped
// than its volume limit (exactly the limit is not yet due). A limit of 0 or less is no limit.
// The days are counted against the server's clock, read when the rows are read.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>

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

using Clock = std::function<QDateTime()>;

// Whole 24-hour periods from `fitted` to `now` (0 for an unknown fitting time).
qint64 daysInUse(const QDateTime &fitted, const QDateTime &now);
bool isDue(const FittedPart &part, const QDateTime &now);
QString wearStatus(const FittedPart &part, const QDateTime &now);
// Red for a part that is due, blue for a maintained one; invalid otherwise.
QColor wearColour(const QString &status);

// Adds the calculated "statdesc" column to a data set of tbPjaz rows (before it is opened),
// counted against `now`.
void addWearStatus(plat::ClientDataSet *ds, Clock now);
// Adds the calculated "iDays" column: the whole days since the part was fitted.
void addDaysInUse(plat::ClientDataSet *ds, Clock now);
// Keeps only the rows the upkeep reminder lists: parts not yet maintained that are due, and
// every part with another state (the statement reads only the recent ones of those).
void keepDueParts(plat::ClientDataSet *ds, Clock now);
// Colours the status cell of each row by the status.
void colourByWear(plat::DataGrid *grid);

} // namespace arnolt
