/*
 * The shared pay-month list is a read-only grid over AdsWage. It is filled from the subclass's
 * query each time the window is shown. The selected month and its closed flag are read from the
 * current row. Subclasses append their button row to the vertical layout built here.
 */
#include "PayMonthList.h"

#include "sheet/WageSql.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "SqlQuote.h"
#include "interfaces/MainIntf.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QPushButton *wage::addButton(QHBoxLayout *row, const QString &text, QWidget *parent, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
}

TFmPayMonthList::TFmPayMonthList(const QString &listSql, QWidget *parent)
    : TBaseFm(parent)
    , m_listSql(listSql)
{
    setProperty("formStyle", QStringLiteral("normal"));
    resize(420, 420);
    // A QVBoxLayout, which the subclasses cast layout() back to when adding their buttons.
    auto *lay = new QVBoxLayout(this);
    DbgWageList = new plat::DataGrid(this);
    DbgWageList->setObjectName(QStringLiteral("DbgWageList"));
    DbgWageList->setReadOnly(true);
    AdsWage = new plat::ClientDataSet(this);
    DbgWageList->setDataSet(AdsWage);
    lay->addWidget(DbgWageList);
    LbHint = new QLabel(this);
    lay->addWidget(LbHint);
}

void TFmPayMonthList::onShow()
{
    TBaseFm::onShow();
    FillList();
}

void TFmPayMonthList::FillList()
{
    FetchData(AdsWage, m_listSql);
    setDbgrid({DbgWageList}, {windowTitle()});
    loadCaptions({QStringLiteral("Wage")}, {AdsWage});
}

QString TFmPayMonthList::currentMonth() const
{
    // Empty when the query failed or found no months; each caller treats an empty month as nothing
    // to do.
    return AdsWage->isActive() && !AdsWage->isEmpty() ? AdsWage->fieldByName(QStringLiteral("WageYm")).asString().trimmed()
                                                       : QString();
}

bool TFmPayMonthList::currentClosed() const
{
    // False on an inactive or empty list.
    return AdsWage->isActive() && !AdsWage->isEmpty() && AdsWage->fieldByName(QStringLiteral("bDone")).asBoolean();
}

