/*
 * Lays out the common frame of the truck statistics and gives subclasses its pieces.
 * truckConditions turns the period and truck into condition text, and applyLookOnce styles the
 * grid once after a query. onShow sets the current month before running the subclass's query.
 */
#include "TruckStatBase.h"
#include "TruckPick.h"

#include "FieldGrid.h"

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
    keskar::FieldGrid fields(PanelBDS, Conditions, 1);
    fields.skipTo(1); // under the period
    edCarno = fields.make<QLineEdit>("edCarno");
    edCarno->setFixedWidth(120);
    QWidget *truck = fields.withButton(edCarno, BtnCarno, "BtnCarno");
    // The stretch keeps the fixed-width truck field and its button at the left.
    static_cast<QHBoxLayout *>(truck->layout())->addStretch(1);
    fields.add(QStringLiteral("车号:"), truck);
    Conditions->setColumnStretch(2, 1);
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
    // The period is added only when periodApplies. The truck is always tested on an unqualified
    // carno, whatever dateField is given.
    if (periodApplies())
        w.dateRange(dateField, Period.date1->date(), Period.date2->date());
    w.equals(QStringLiteral("carno"), edCarno->text());
    return w.text();
}

void TFmTruckStatBase::applyLookOnce()
{
    // The flag limits the grid look and layout loading to the first call per window.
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
