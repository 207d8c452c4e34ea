// Date boxes as every window shows them, and the "from .. to" pair of the query
// conditions, where a tick box before each date switches that bound on.
#pragma once

#include "PlatformUiExport.h"

#include <QDate>
#include <QString>

class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QWidget;

namespace plat {

// A date box showing "yyyy-MM-dd" with a calendar drop-down, wide enough for the
// whole date beside its arrow. A null date keeps the box's own start date.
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
