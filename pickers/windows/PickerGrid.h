// Small grid helpers shared by the picker windows.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
namespace plat {
class DataGrid;
}

namespace ormalt {

// Hides the columns of these fields (names compared without regard to case).
void hideColumns(plat::DataGrid *grid, const QStringList &fields);
// Sets a footer text under the column of a field (no-op when the field is not shown).
void footerText(plat::DataGrid *grid, const QString &field, const QString &text);
// Puts a widget (with its children) at the end of its window's tab chain, keeping its place in
// its parent's layout: Qt chains widgets in creation order, so a list made by a base class
// would otherwise be tabbed to before the conditions a descendant places above it.
void moveToTabEnd(QWidget *widget);
// The column index of a field, -1 when absent (names compared without regard to case).
int columnOf(plat::DataGrid *grid, const QString &field);

} // namespace ormalt
