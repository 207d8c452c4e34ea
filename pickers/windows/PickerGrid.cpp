/*
 * Grid helpers find a field's column through the grid, then hide it or set a static footer only
 * when that column exists. moveToTabEnd takes a widget out of its window and puts it back, so it
 * goes to the end of the tab chain, then restores its box-layout slot, stretch and visibility.
 */
#include "PickerGrid.h"

#include "DataGrid.h"

#include <QBoxLayout>
#include <QWidget>

namespace ormalt {

int columnOf(plat::DataGrid *grid, const QString &field)
{
    return grid ? grid->columnOfField(field) : -1;
}

void hideColumns(plat::DataGrid *grid, const QStringList &fields)
{
    for (const QString &f : fields) {
        const int c = columnOf(grid, f);
        if (c >= 0)
            grid->setColumnVisible(c, false);
    }
}

void footerText(plat::DataGrid *grid, const QString &field, const QString &text)
{
    const int c = columnOf(grid, field);
    if (c >= 0)
        grid->setFooter(c, plat::FooterKind::StaticText, text);
}

namespace {
// Searches the layout tree depth first for the box layout that directly holds w and writes w's
// position into index; nested layouts are reached through each item's layout(), which is null for
// plain widget items.
QBoxLayout *boxOf(QLayout *layout, QWidget *w, int &index)
{
    if (!layout)
        return nullptr;
    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        index = box->indexOf(w);
        if (index >= 0)
            return box;
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout *inner = boxOf(layout->itemAt(i)->layout(), w, index))
            return inner;
    return nullptr;
}
} // namespace

void moveToTabEnd(QWidget *widget)
{
    QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (!parent)
        return;
    int index = -1;
    QBoxLayout *box = boxOf(parent->layout(), widget, index);
    // Stretch and hidden state are read before removal so the widget returns with the same weight
    // and visibility; a reparented widget is left hidden, so setVisible restores it.
    const int stretch = box ? box->stretch(index) : 0;
    const bool hidden = widget->isHidden();
    if (box)
        box->removeWidget(widget);
    // Leaving the window and coming back appends the widget's chain at the end.
    widget->setParent(nullptr);
    widget->setParent(parent);
    if (box)
        box->insertWidget(index, widget, stretch);
    widget->setVisible(!hidden);
}

} // namespace ormalt
