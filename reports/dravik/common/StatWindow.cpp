#include "StatWindow.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>

namespace dravik {

void applyLabels(plat::ClientDataSet *ds, const FieldLabels &labels)
{
    for (const auto &[name, label] : labels)
        if (plat::Field *f = ds->findField(name))
            f->setDisplayLabel(label);
}

QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate lastOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

} // namespace dravik

TFmStatBase::TFmStatBase(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    ActViewDetail->setVisible(false);
    Conditions = new QGridLayout(PanelBDS);
    Conditions->setContentsMargins(2, 2, 2, 2);
}

bool TFmStatBase::periodApplies() const
{
    return Period.tick1 && Period.tick1->isChecked() && Period.tick2->isChecked();
}

QString TFmStatBase::periodStartText() const
{
    return periodApplies() ? Period.date1->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString TFmStatBase::periodEndText() const
{
    return periodApplies() ? Period.date2->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void TFmStatBase::addPeriod(int row, int column, const QString &caption, bool ticked, int span)
{
    Conditions->addWidget(new QLabel(caption, PanelBDS), row, column, Qt::AlignRight | Qt::AlignVCenter);
    auto *box = new QWidget(PanelBDS);
    auto *lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    Period = plat::addDateRange(lay, box);
    lay->addStretch(1);
    Period.tick1->setChecked(ticked);
    Period.tick2->setChecked(ticked);
    Conditions->addWidget(box, row, column + 1, 1, span);
}

plat::DataGrid *TFmStatBase::addPage(const QString &caption, plat::ClientDataSet *ds, const QString &gridName)
{
    if (!Pages) {
        Pages = new QTabWidget(this);
        ResultLayout->addWidget(Pages);
    }
    auto *grid = new plat::DataGrid(Pages);
    grid->setObjectName(gridName);
    grid->setDataSet(ds);
    grid->setReadOnly(true);
    Pages->addTab(grid, caption);
    return grid;
}

plat::DataGrid *TFmStatBase::addGrid(plat::ClientDataSet *ds, const QString &gridName)
{
    auto *grid = new plat::DataGrid(this);
    grid->setObjectName(gridName);
    grid->setDataSet(ds);
    grid->setReadOnly(true);
    ResultLayout->addWidget(grid);
    return grid;
}

bool TFmStatBase::readPage(plat::ClientDataSet *ds, const QString &sql)
{
    if (FetchData(ds, sql))
        return true;
    ds->close();
    return false;
}

quint32 TFmStatBase::captionLanguage() const
{
    return Logon() && Logon()->Language ? quint32(Logon()->Language) : 2052u;
}
