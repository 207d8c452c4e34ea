/*
 * Makes a combo box whose Delete key sets the index to -1, so chosenValue returns an empty value,
 * meaning no condition. All other keys keep the standard combo behaviour.
 */
#include "ClearableCombo.h"

#include <QKeyEvent>

ClearableCombo::ClearableCombo(QWidget *parent)
    : QComboBox(parent)
{
}

QString ClearableCombo::chosenValue() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

void ClearableCombo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        setCurrentIndex(-1);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
