/*
 * Helpers for the personnel grids. allowMarkedRows switches a grid to whole-row extended
 * selection, markedValues reads the marked rows back as field values, and confirmPayRowsGo asks
 * before an employee who has wage rows is deleted.
 */
#include "EmployeeGrid.h"

#include "BaseFm.h"
#include "SqlText.h"

#include "DataGrid.h"
#include "Dialogs.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace arnolt {

void allowMarkedRows(plat::DataGrid *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QStringList markedValues(const plat::DataGrid *grid, const QString &field)
{
    const plat::ClientDataSet *ds = grid->dataSet();
    const plat::Field *f = ds && ds->isActive() ? ds->findField(field) : nullptr;
    // selectedIndexes holds one index per selected cell, so each row is gathered only once.
    // Sorting then puts rows in grid order: for example, cells in rows 5 and 2 give the values of
    // row 2, then row 5.
    QList<int> rows;
    if (QItemSelectionModel *sel = grid->selectionModel())
        for (const QModelIndex &i : sel->selectedIndexes())
            if (!rows.contains(i.row()))
                rows << i.row();
    if (rows.size() <= 1 || !f)
        return {};
    std::sort(rows.begin(), rows.end());
    QStringList values;
    for (int r : std::as_const(rows))
        if (r < ds->recordCount())
            values << ds->valueAt(r, f->index()).toString();
    return values;
}

bool confirmPayRowsGo(TBaseFm *window, const QString &empId)
{
    plat::ClientDataSet pay;
    window->FetchData(&pay, QStringLiteral("select count(*) from wage where empid=%1").arg(QuotedStr(empId)));
    if (!pay.isActive() || pay.isEmpty() || pay.field(0).asInteger() <= 0)
        return true;
    ICommonFunction *cf = window->CommonFunction();
    return cf && cf->MsgYesnoBox(QStringLiteral("系统发现当前员工存在工资数据,如果删除该员工话\r\n工资数据也将被删除,是否继续?")) == plat::IdYes;
}

} // namespace arnolt
