/*
 * A QDateEdit whose own line is covered by a DateTimeBox face laid over its whole rectangle, the
 * two kept in step: the edit's dateChanged writes the face, and the face's valueChanged writes the
 * edit back. Keys sent to the edit are resent to the face and the wheel is passed on, so only the
 * face is typed into. newDateEdit builds one such box, and addDateRange lays two of them out with
 * their tick boxes.
 */
#include "DateRange.h"

#include "DateTimeBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>

namespace plat {

DateEdit::DateEdit(QWidget *parent) : QDateEdit(parent), m_face(new DateTimeBox(DateTimeBox::Date, this))
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
    setKeyboardTracking(false);
    // The face stands over the spin box's own line, which never shows: the focus the date box
    // is given goes on to the face.
    setFocusProxy(m_face);
    m_face->setDate(date());
    m_face->raise();
    // Skipping a date the face already holds keeps any text being typed on it, since setDate on
    // the face ends typing and shows the value again.
    connect(this, &QDateEdit::dateChanged, m_face, [this](QDate day) {
        if (m_face->date() != day || m_face->isBlank())
            m_face->setDate(day);
    });
    // The face is written directly here because the edit's setDate with its unchanged date would
    // emit no dateChanged, and the face would stay empty.
    connect(m_face, &DateTimeBox::valueChanged, this, [this](const QDateTime &value) {
        if (value.isValid())
            setDate(value.date());
        else
            m_face->setDate(date()); // a date box of a condition always holds a date
    });
}

QSize DateEdit::sizeHint() const
{
    QSize size = QDateEdit::sizeHint();
    const QSize face = m_face->sizeHint();
    return QSize(std::max(size.width(), face.width()), std::max(size.height(), face.height()));
}

QSize DateEdit::minimumSizeHint() const
{
    QSize size = QDateEdit::minimumSizeHint();
    const QSize face = m_face->minimumSizeHint();
    return QSize(std::max(size.width(), face.width()), std::max(size.height(), face.height()));
}

void DateEdit::resizeEvent(QResizeEvent *e)
{
    QDateEdit::resizeEvent(e);
    // Raised after each resize so the face keeps covering the full rectangle above the inner line
    // edit.
    m_face->setGeometry(rect());
    m_face->raise();
}

void DateEdit::keyPressEvent(QKeyEvent *e)
{
    forwardKey(e);
}

void DateEdit::keyReleaseEvent(QKeyEvent *e)
{
    forwardKey(e);
}

void DateEdit::forwardKey(QKeyEvent *e)
{
    // A key the face does not take goes on to the window from the face itself (once).
    if (m_forwarding) {
        e->ignore();
        return;
    }
    m_forwarding = true;
    QCoreApplication::sendEvent(m_face, e);
    m_forwarding = false;
    // Accepted after resending so the key is not passed on a second time from this box.
    e->accept();
}

void DateEdit::wheelEvent(QWheelEvent *e)
{
    // Ignored so the wheel scrolls whatever holds the box instead of stepping the date.
    e->ignore();
}

QDateEdit *newDateEdit(QWidget *parent, const QDate &date)
{
    auto *d = new DateEdit(parent);
    if (date.isValid())
        d->setDate(date);
    d->setMinimumWidth(d->sizeHint().width() + 12);
    return d;
}

DateRangeControls addDateRange(QBoxLayout *layout, QWidget *parent, const QDate &from, const QDate &to)
{
    DateRangeControls r;
    r.tick1 = new QCheckBox(parent);
    r.date1 = newDateEdit(parent, from);
    r.tick2 = new QCheckBox(parent);
    r.date2 = newDateEdit(parent, to);
    layout->addWidget(r.tick1);
    layout->addWidget(r.date1);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("到"), parent));
    layout->addSpacing(8);
    layout->addWidget(r.tick2);
    layout->addWidget(r.date2);
    return r;
}

} // namespace plat
