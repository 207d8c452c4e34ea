#include "DateRange.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>

namespace plat {

QDateEdit *newDateEdit(QWidget *parent, const QDate &date)
{
    auto *d = new QDateEdit(parent);
    if (date.isValid())
        d->setDate(date);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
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
