// The sweep over the stock windows (库存管理): the six stock documents in place, their finders,
// the stock list and the month-end.
#include "SweepFixture.h"

#include "MdBillBaseFm.h"
#include "MainWindowTesting.h"

#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace sweep;

namespace {

// Windows of these branches the sweep leaves out, each with why (none: every entry is swept).
const QList<LeftOut> leftOut = {
};

QList<WindowExtras> extras()
{
    QList<WindowExtras> out;
    {
        // A stock check begins by choosing its warehouse (002, from the stock list).
        WindowExtras e;
        e.cls = QStringLiteral("TFmStockCheck");
        // A loss line takes no other counted price than its book price (the line's own).
        e.accepted = {{QStringLiteral("FactPrice"), QStringLiteral("=")}};
        e.newDialog = QStringLiteral("TFmNewStockCheck");
        e.newDialogText = QStringLiteral("002");
        out << e;
    }
    {
        // A stock-out takes no more than the warehouse holds, at the price of a layer it holds
        // (the line's own); more than it holds is warned about as the quantity is left. A line
        // begins once its warehouse is given.
        WindowExtras e;
        e.cls = QStringLiteral("TFmStockOut");
        e.accepted = {{QStringLiteral("Qty"), QStringLiteral("1")}, {QStringLiteral("Price"), QStringLiteral("=")}};
        e.warnings = {{QStringLiteral("Qty"), QStringLiteral("99999"), QStringLiteral("库存不足够"), QStringLiteral("新增"),
                       {{QStringLiteral("Goodsid"), QStringLiteral("000001")}}}};
        e.codes = {{QStringLiteral("Deptid"), QStringLiteral("002")}};
        out << e;
    }
    {
        // A receipt's line whose goods code names nothing offers the quick goods entry (物品资料):
        // a new receipt, 增行, a code typed into the line's 物品编号 and the question answered 是,
        // the bill before dropped first (取消 answered 是).
        WindowExtras e;
        e.cls = QStringLiteral("TFmStockIn");
        e.openers = {{QStringLiteral("物品资料"),
                      [](QWidget *w) {
                          auto *bill = qobject_cast<TMdFmBaseBill *>(w);
                          if (!bill)
                              return;
                          if (bill->FBillState != EmBrowse)
                              bill->ActCancel->execute();
                          bill->ActNew->execute();
                          bill->ActInsertSub->execute();
                          flushEvents();
                          for (plat::DataGrid *grid : bill->findChildren<plat::DataGrid *>()) {
                              const int column = grid->columnOfField(QStringLiteral("Goodsid"));
                              if (grid->dataSet() != bill->AdsDetail || column < 0 || !grid->currentIndex().isValid())
                                  continue;
                              grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), column));
                              QTest::keyClick(grid->viewport(), Qt::Key_F2);
                              if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && grid->isAncestorOf(editor)) {
                                  QTest::keyClicks(editor, QStringLiteral("ZQ9"));
                                  grid->closeOpenEditor();
                              }
                              return;
                          }
                      },
                      QString(),
                      {QStringLiteral("确定取消吗"), QStringLiteral("是否输入该物品资料")}}};
        out << e;
    }
    {
        // The quick goods entry enters a goods item in boxes bound to no field.
        WindowExtras e;
        e.cls = QStringLiteral("TFmInputGoods");
        e.entersRecord = true;
        out << e;
    }
    // The returns begin a line once their warehouse is given.
    for (const char *cls : {"TFmStockRtn", "TFmStockBack"}) {
        WindowExtras e;
        e.cls = QLatin1String(cls);
        e.codes = {{QStringLiteral("Deptid"), QStringLiteral("002")}};
        out << e;
    }
    return out;
}

} // namespace

TEST_F(SweepFixture, StockWindows)
{
    sweepBranches("stock", extras(), leftOut);
}
