/*
 * Wires a stock grid so that double-clicking a row opens the goods ledger for that row's Goodsid
 * and Deptid.
 */
#include "GoodsLedgerLink.h"
#include "Abort.h"
#include "BaseFm.h"
#include "ClientDataSet.h"
#include "MainIntf.h"
#include "DataGrid.h"

namespace pellure {

void openLedgerOnDoubleClick(TBaseFm *window, plat::DataGrid *grid, plat::ClientDataSet *rows)
{
    // The window is the connection's context, so the link ends with it. Closed or empty data, a
    // missing CommonFunction, or an empty Goodsid each do nothing.
    QObject::connect(grid, &QAbstractItemView::doubleClicked, window, [window, rows] {
        plat::guarded([window, rows] {
            if (!rows->isActive() || rows->isEmpty())
                return;
            const QString goods = rows->fieldByName(QStringLiteral("Goodsid")).asString();
            if (ICommonFunction *cf = window->CommonFunction(); cf && !goods.isEmpty())
                cf->QryGoodsinout(goods, rows->fieldByName(QStringLiteral("Deptid")).asString());
        });
    });
}

} // namespace pellure
