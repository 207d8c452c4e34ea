// The pay sheet's keys: Delete on the sheet's rows deletes persons, Up and Down in the finder
// move through the rows, and the finder check box's mnemonic takes the caret to the finder.
#pragma once

#include <QObject>

class QKeyEvent;
class QLineEdit;

namespace wage {

enum class SheetKey { None, DeleteRows, PriorRow, NextRow };

// What a key pressed in the sheet does; onRows: the focus is on the sheet's grid, inFinder:
// on the finder edit. None leaves the key to the window's base.
SheetKey sheetKeyAction(const QKeyEvent &event, bool onRows, bool inFinder);

// Installed on the finder check box: its Alt+ mnemonic takes the caret to the finder edit
// instead of ticking the box.
class MnemonicToEdit : public QObject
{
public:
    MnemonicToEdit(QObject *parent, QLineEdit *edit) : QObject(parent), m_edit(edit) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override;

private:
    QLineEdit *m_edit;
};

} // namespace wage
