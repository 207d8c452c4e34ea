#include "SheetKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

wage::SheetKey wage::sheetKeyAction(const QKeyEvent &event, bool onRows, bool inFinder)
{
    if (event.modifiers() != Qt::NoModifier)
        return SheetKey::None;
    // In the finder and in a cell being typed Delete edits the text; on the sheet's rows it
    // deletes persons.
    if (event.key() == Qt::Key_Delete && onRows)
        return SheetKey::DeleteRows;
    if (inFinder && event.key() == Qt::Key_Up)
        return SheetKey::PriorRow;
    if (inFinder && event.key() == Qt::Key_Down)
        return SheetKey::NextRow;
    return SheetKey::None;
}

bool wage::MnemonicToEdit::eventFilter(QObject *, QEvent *e)
{
    if (e->type() != QEvent::Shortcut)
        return false;
    m_edit->setFocus(Qt::ShortcutFocusReason);
    return true;
}
