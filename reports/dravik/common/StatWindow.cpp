/*
 * Holds what the statistics windows share: field-label and month-bound helpers, and TFmStatBase,
 * which hides the detail action and lays a condition grid on PanelBDS. Subclasses add condition
 * rows, the period and picker-backed boxes, then either one grid with addGrid or several tab pages
 * with addPage, loading each through readPage. Period stays empty until addPeriod fills it;
 * periodApplies checks for that, so the period texts are empty beforehand.
 */
#include "StatWindow.h"

#include "StockConditions.h"

#include "EmployeePick.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dravik {

void applyLabels(plat::ClientDataSet *ds, const FieldLabels &labels)
{
    // findField yields null for names the data set lacks, and those pairs are skipped.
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
    // daysInMonth gives the month's length, so any day of a 30-day month maps to day 30 and leap
    // years are handled by QDate.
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
    // tick1 is null before addPeriod, which makes this false. Both boxes must be ticked; one tick
    // alone leaves the whole period off.
    return Period.tick1 && Period.tick1->isChecked() && Period.tick2->isChecked();
}

QString TFmStatBase::periodStartText() const
{
    // The text uses yyyy-MM-dd order and is empty while the period does not apply.
    return periodApplies() ? Period.date1->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString TFmStatBase::periodEndText() const
{
    return periodApplies() ? Period.date2->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void TFmStatBase::addPeriod(int row, int column, const QString &caption, bool ticked, int span, bool withTicks)
{
    Conditions->addWidget(new QLabel(caption, PanelBDS), row, column, Qt::AlignRight | Qt::AlignVCenter);
    auto *box = new QWidget(PanelBDS);
    auto *lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    // Period is overwritten, so a second addPeriod call replaces the first pair as far as the
    // period helpers are concerned.
    Period = plat::addDateRange(lay, box);
    lay->addStretch(1);
    // Without tick boxes both are forced on and hidden, so periodApplies stays true; with them,
    // ticked sets their starting state.
    Period.tick1->setChecked(ticked || !withTicks);
    Period.tick2->setChecked(ticked || !withTicks);
    Period.tick1->setVisible(withTicks);
    Period.tick2->setVisible(withTicks);
    Conditions->addWidget(box, row, column + 1, 1, span);
}

plat::DataGrid *TFmStatBase::addPage(const QString &caption, plat::ClientDataSet *ds, const QString &gridName,
                                     QWidget *above)
{
    // The tab widget is created on the first addPage only, so windows using addGrid alone never
    // get tabs.
    if (!Pages) {
        Pages = new QTabWidget(this);
        ResultLayout->addWidget(Pages);
    }
    auto *grid = new plat::DataGrid(Pages);
    grid->setObjectName(gridName);
    grid->setDataSet(ds);
    grid->setReadOnly(true);
    // Without an extra widget the grid itself is the tab page. Otherwise a page stacks that widget
    // above the grid, and the grid takes the spare height.
    if (!above) {
        Pages->addTab(grid, caption);
        return grid;
    }
    auto *page = new QWidget(Pages);
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    above->setParent(page);
    lay->addWidget(above);
    lay->addWidget(grid, 1);
    Pages->addTab(page, caption);
    return grid;
}

void TFmStatBase::addCondition(int row, int column, const QString &caption, QWidget *box, int span)
{
    auto *label = new QLabel(caption, PanelBDS);
    // The buddy lets the label's shortcut move focus to the box.
    label->setBuddy(box);
    Conditions->addWidget(label, row, column, Qt::AlignRight | Qt::AlignVCenter);
    box->setParent(PanelBDS);
    Conditions->addWidget(box, row, column + 1, 1, span);
}

CodeNameBox *TFmStatBase::supplierBox()
{
    // When there is no common function object the picker reports failure and the box keeps its
    // contents.
    return new CodeNameBox([this](QString &code, QString &name) {
        ICommonFunction *cf = CommonFunction();
        return cf && cf->SelectProvInfo(code, name);
    }, false, PanelBDS);
}

CodeNameBox *TFmStatBase::departBox(bool withInclude)
{
    return new CodeNameBox([this](QString &code, QString &name) {
        ICommonFunction *cf = CommonFunction();
        return cf && cf->SelectDepartInfo(code, name);
    }, withInclude, PanelBDS);
}

CodeNameBox *TFmStatBase::categoryBox()
{
    return new CodeNameBox([this](QString &code, QString &name) {
        ICommonFunction *cf = CommonFunction();
        return cf && cf->SelectMainKinds(code, name);
    }, false, PanelBDS);
}

CodeNameBox *TFmStatBase::employeeBox()
{
    return new CodeNameBox([this](QString &code, QString &name) {
        // the list opens on the work number typed in the box, and the one picked goes into it
        const auto person = keskar::pickEmployee(CommonFunction(), code);
        if (person) {
            code = person->workNo;
            name = person->name;
        }
        // Success only when a person was picked; code and name stay untouched otherwise.
        return person.has_value();
    }, false, PanelBDS);
}

GoodsNumbersBox *TFmStatBase::goodsBox()
{
    return new GoodsNumbersBox([this](QString &code) {
        ICommonFunction *cf = CommonFunction();
        // Only the code is kept; name, unit, specs and address are read into locals and dropped.
        QString name, unit, specs, addr;
        return cf && cf->SelectGoodsinfo(code, name, unit, specs, addr, QString());
    }, PanelBDS);
}

void TFmStatBase::fillKinds(QComboBox *list, const QString &where)
{
    list->clear();
    // A blank first entry stands for no kind chosen.
    list->addItem(QString());
    plat::ClientDataSet kinds;
    // A non-empty where is joined with " and ". On a failed fetch the list keeps only the blank
    // entry.
    if (!FetchData(&kinds, QStringLiteral("select Inoutid,Remark from Inoutkinds where 1=1 %1 order by Inoutid")
                               .arg(where.isEmpty() ? QString() : QStringLiteral(" and ") + where)))
        return;
    // Entries read "number-name", which dravik::kindNumber splits back to the number.
    for (kinds.first(); !kinds.eof(); kinds.next())
        list->addItem(kinds.field(0).asString() + QLatin1Char('-') + kinds.field(1).asString());
}

plat::DataGrid *TFmStatBase::addGrid(plat::ClientDataSet *ds, const QString &gridName)
{
    auto *grid = new plat::DataGrid(this);
    grid->setObjectName(gridName);
    grid->setDataSet(ds);
    grid->setReadOnly(true);
    // The grid goes straight into ResultLayout, outside Pages.
    ResultLayout->addWidget(grid);
    return grid;
}

bool TFmStatBase::readPage(plat::ClientDataSet *ds, const QString &sql)
{
    if (FetchData(ds, sql))
        return true;
    // Closing on failure empties the grid rather than leaving the previous result on show.
    ds->close();
    return false;
}
