#include "TruckStatBase.h"
#include "TruckPick.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "WhereFragment.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TFmTruckStatBase::TFmTruckStatBase(QWidget *parent)
    : TFmStatBase(parent)
{
    resize(760, 520);
    addPeriod(0, 0, QStringLiteral("日期:"), false);
    Conditions->addWidget(new QLabel(QStringLiteral("车号:"), PanelBDS), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto *box = new QWidget(PanelBDS);
    auto *lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    edCarno = new QLineEdit(box);
    edCarno->setFixedWidth(120);
    lay->addWidget(edCarno);
    BtnCarno = new QPushButton(QStringLiteral("..."), box);
    BtnCarno->setFixedWidth(28);
    lay->addWidget(BtnCarno);
    lay->addStretch(1);
    Conditions->addWidget(box, 1, 1);
    Conditions->setColumnStretch(2, 1);
    ActExit->setVisible(false);
    auto *printButton = new QToolButton(PanelButton);
    printButton->setDefaultAction(ActPrintFromFile);
    PanelButton->layout()->addWidget(printButton);
    DbgMain = addGrid(AdsQueryData, QStringLiteral("DbgMain"));
    connect(BtnCarno, &QPushButton::clicked, this, [this] { chooseTruck(); });
}

void TFmTruckStatBase::onShow()
{
    TFmStatBase::onShow();
    const QDate today = QDate::currentDate();
    Period.date1->setDate(dravik::firstOfMonth(today));
    Period.date2->setDate(dravik::lastOfMonth(today));
    ActQueryDataExecute();
}

QString TFmTruckStatBase::truckConditions(const QString &dateField) const
{
    keskar::WhereFragment w;
    if (periodApplies())
        w.dateRange(dateField, Period.date1->date(), Period.date2->date());
    w.equals(QStringLiteral("carno"), edCarno->text());
    return w.text();
}

void TFmTruckStatBase::applyLookOnce()
{
    if (m_lookApplied)
        return;
    m_lookApplied = true;
    setDbgrid({DbgMain}, {QString()});
    LoadFieldLayout(QString());
}

void TFmTruckStatBase::chooseTruck()
{
    if (const auto truck = keskar::pickTruck(CommonFunction()))
        edCarno->setText(truck->carNo);
}
