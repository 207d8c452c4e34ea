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
        // (the line's own).
        WindowExtras e;
        e.cls = QStringLiteral("TFmStockOut");
        e.accepted = {{QStringLiteral("Qty"), QStringLiteral("1")}, {QStringLiteral("Price"), QStringLiteral("=")}};
        out << e;
    }
    return out;
}

} // namespace

TEST_F(SweepFixture, StockWindows)
{
    sweepBranches({QStringLiteral("库存管理")}, extras(), leftOut);
}
