// The sweep over the stock windows (库存管理): the six stock documents in place, their finders,
// the stock list and the month-end.
#include "SweepFixture.h"

#include <QLineEdit>
#include <QPushButton>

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
        e.answerNew = [](QWidget *dialog) {
            if (auto *dept = dialog->findChild<QLineEdit *>(QStringLiteral("EdDeptId"))) {
                dept->setText(QStringLiteral("002"));
                Q_EMIT dept->editingFinished();
            }
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text().contains(QStringLiteral("确定")))
                    b->click();
        };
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
