// TFmStatBase: what every statistics window of this module shares. A condition grid on the
// query panel, the period pair, pages of read-only grids, reading one page's statement
// (a failure leaves that page empty; the shell has shown the error), field labels for
// pages whose columns have no dictionary rows, and the report variables of the period.
#pragma once

#include "BaseQuery.h"
#include "DateRange.h"

#include <QDate>
#include <QList>
#include <QPair>

class CodeNameBox;
class GoodsNumbersBox;
class QComboBox;
class QGridLayout;
class QTabWidget;
namespace plat {
class DataGrid;
}

namespace dravik {

using FieldLabels = QList<QPair<QString, QString>>; // field name, label

// Gives the named fields their labels (letter case of the names ignored; absent fields skipped).
void applyLabels(plat::ClientDataSet *ds, const FieldLabels &labels);

// The first and the last day of the month of `day`.
QDate firstOfMonth(const QDate &day);
QDate lastOfMonth(const QDate &day);

} // namespace dravik

class TFmStatBase : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmStatBase(QWidget *parent = nullptr);

    QGridLayout *Conditions = nullptr; // on PanelBDS
    QTabWidget *Pages = nullptr;       // created by the first addPage
    plat::DateRangeControls Period;    // set by addPeriod

    // The period: both bounds apply only while both tick boxes are ticked.
    bool periodApplies() const;
    // The period's days as report texts; empty while the period does not apply.
    QString periodStartText() const;
    QString periodEndText() const;

protected:
    // "caption  [x] date 到 [x] date" in the condition grid at row/column. Without tick
    // boxes the period always applies.
    void addPeriod(int row, int column, const QString &caption, bool ticked, int span = 1, bool withTicks = true);
    // A page with a read-only grid over ds; pages exist only when there are several.
    // `above` (optional) is shown above the grid on that page.
    plat::DataGrid *addPage(const QString &caption, plat::ClientDataSet *ds, const QString &gridName,
                            QWidget *above = nullptr);
    // "caption widget" in the condition grid.
    void addCondition(int row, int column, const QString &caption, QWidget *box, int span = 1);
    // The condition boxes with the common pickers behind their buttons.
    CodeNameBox *supplierBox();
    CodeNameBox *departBox(bool withInclude);
    CodeNameBox *categoryBox();
    CodeNameBox *employeeBox();
    GoodsNumbersBox *goodsBox();
    // "" and then "number-name" of the movement kinds, filtered by `where` (e.g. "iDir=-1").
    void fillKinds(QComboBox *list, const QString &where = QString());
    // One grid without pages.
    plat::DataGrid *addGrid(plat::ClientDataSet *ds, const QString &gridName);
    // Loads sql into ds; on failure ds is left empty and false returned.
    bool readPage(plat::ClientDataSet *ds, const QString &sql);
};
