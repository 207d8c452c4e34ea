/*
 * Maps a person's status text to a row text colour and installs that mapping as a grid's row-style
 * rule, looked up afresh for each row drawn.
 */
#include "PersonStatus.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

namespace keskar {

QColor personStatusColor(const QString &status)
{
    static const struct
    {
        const char *status;
        QColor color;
    } colours[] = {
        {"在职", QColor(Qt::blue)},   {"离职", QColor(Qt::gray)},    {"退休", QColor(Qt::darkGreen)},
        {"离休", QColor(Qt::darkYellow)}, {"退养", QColor(Qt::red)}, {"待聘", QColor(0xF0, 0xF0, 0xF0)},
        {"其他", QColor(Qt::cyan)},
    };
    for (const auto &c : colours)
        if (status == QString::fromUtf8(c.status))
            return c.color;
    // Any status not in the table, including an empty one, gives a default-constructed (invalid)
    // QColor.
    return {};
}

void colourRowsByStatus(plat::DataGrid *grid, const QString &statusField)
{
    // The field is looked up by name for every row, so a data set lacking it yields an untouched
    // RowStyle.
    grid->setRowStyleRule([statusField](const plat::ClientDataSet &ds, int row) {
        plat::RowStyle style;
        if (const plat::Field *f = ds.findField(statusField))
            style.foreground = personStatusColor(ds.valueAt(row, f->index()).toString());
        return style;
    });
}

} // namespace keskar
