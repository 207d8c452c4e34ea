// A grid's columns in a fixed order: the named fields first, each under the title given
// beside it or else its field caption, then (when asked) every other field of the data set
// in the data set's order. Fields the data set lacks are skipped. Call it after the field
// captions are loaded.
#pragma once

#include <QString>

#include <initializer_list>

namespace plat {
class DataGrid;
}

namespace arnolt {

struct ColumnSpec
{
    const char *field;
    QString title = QString(); // empty: the field's caption
};

enum class OtherFields { Hidden, Follow };

void orderColumns(plat::DataGrid *grid, std::initializer_list<ColumnSpec> first, OtherFields others);

} // namespace arnolt
