// Date boxes as every window shows them, and the "from .. to" pair of the query
// conditions, where a tick box before each date switches that bound on.
#pragma once

#include "PlatformUiExport.h"

#include <QDate>
#include <QDateEdit>
#include <QString>

class QBoxLayout;
class QCheckBox;
class QWidget;

namespace plat {

class DateTimeBox;

// A date box of a condition or a setting: for its window a QDateEdit (date(), setDate(),
// dateChanged), for the clerk the program's one date box (DateTimeBox). The date is typed
// whole as text in the program's format ("2024-03-05", or the looser forms the date box reads)
// and taken when the box is left (Tab, Enter, a click elsewhere, a command); no part of it is
// stepped or typed over part by part, so a year typed over the shown one takes. A text that is
// no date is refused with a message naming the box, which keeps the keys, and the date stays
// as it was; an emptied box shows its date again. F4, Alt+Down or the "…" button open the
// calendar; the wheel changes nothing.
class PLATFORMUI_EXPORT DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The box the clerk types into.
    DateTimeBox *face() const { return m_face; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    // A key sent to the date edit itself goes to the box the clerk types into.
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void forwardKey(QKeyEvent *e);
    DateTimeBox *m_face;
    bool m_forwarding = false;
};

// A date box showing "yyyy-MM-dd" (DateEdit), wide enough for the whole date beside its
// calendar button. A null date keeps the box's own start date.
PLATFORMUI_EXPORT QDateEdit *newDateEdit(QWidget *parent, const QDate &date = QDate());

struct DateRangeControls
{
    QCheckBox *tick1 = nullptr;
    QDateEdit *date1 = nullptr;
    QCheckBox *tick2 = nullptr;
    QDateEdit *date2 = nullptr;
};

// Adds "tick date  到  tick date" to the layout (tab order as on screen).
PLATFORMUI_EXPORT DateRangeControls addDateRange(QBoxLayout *layout, QWidget *parent, const QDate &from = QDate(),
                                                 const QDate &to = QDate());

} // namespace plat
