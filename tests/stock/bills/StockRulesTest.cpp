// The plain rules of the stock documents: line amounts per document kind, the purchase
// order's fate after a receipt's audit, count differences and the statements built from
// typed text.
#include "bills/StockRules.h"

#include <gtest/gtest.h>

using namespace pellure;

TEST(StockRules, LineAmountCutsQuantityAndPurchasePriceThenRounds)
{
    struct Case
    {
        const StockDocKind &kind;
        double qty, price;
        int pointLen;
        double amount;
    };
    const Case cases[] = {
        // 2.99 x 1.2346 = 3.691454 and 2.99 x 1.23456 = 3.6913344
        {stockInKind(), 2.999, 1.23456, 4, 3.6915},
        {purchaseKind(), 2.999, 1.23456, 4, 3.6915},
        {stockOutKind(), 2.999, 1.23456, 4, 3.6913},
        {stockReturnKind(), 2.999, 1.23456, 4, 3.6913},
        {stockBackKind(), 2.999, 1.23456, 4, 3.6913},
        {stockInKind(), 2.999, 1.23456, 2, 3.69},
        {stockInKind(), 3, 0.125, 2, 0.38}, // halves away from zero
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(lineAmount(c.qty, c.price, c.pointLen, c.kind.cutPrice), c.amount) << c.kind.className.toStdString();
}

TEST(StockRules, NegativeQuantitiesAreRefusedButOnPurchaseOrders)
{
    for (const StockDocKind *k : {&stockInKind(), &stockOutKind(), &stockReturnKind(), &stockBackKind()}) {
        EXPECT_FALSE(k->negativeEntryText.isEmpty()) << k->className.toStdString();
        EXPECT_TRUE(k->refuseNegativeAtSave) << k->className.toStdString();
    }
    EXPECT_TRUE(purchaseKind().negativeEntryText.isEmpty());
}

TEST(StockRules, ReceiptAuditMovesItsPurchaseOrder)
{
    struct Case
    {
        const char *order;
        double receipt, ordered;
        bool ask;
        int state; // -1 none
        bool arrival;
    };
    const Case cases[] = {
        {"", 10, 10, false, -1, false}, // typed by hand: no order touched
        {"CG1", 10, 10, true, -1, true},
        {"CG1", 12, 10, true, -1, true},
        {"CG1", 4, 10, false, 2, true},
        {"CG1", 0, 10, false, -1, true},
        {"CG1", 3, 0, true, -1, true}, // the window was reopened: compared with 0
    };
    for (const Case &c : cases) {
        const OrderUpdate u = orderUpdateAfterReceipt(QString::fromLatin1(c.order), c.receipt, c.ordered);
        EXPECT_EQ(u.askComplete, c.ask) << c.receipt << " of " << c.ordered;
        EXPECT_EQ(u.state.value_or(-1), c.state) << c.receipt << " of " << c.ordered;
        EXPECT_EQ(u.setArrival, c.arrival) << c.receipt << " of " << c.ordered;
    }
    EXPECT_EQ(orderStateSql(1, QStringLiteral("C'G")), QStringLiteral("update purchase set iState=1 where BillNo='C''G'"));
    EXPECT_EQ(orderArrivalSql(4, 1234.5, QStringLiteral("CG1")),
              QStringLiteral(" update purchase set PurQty=4.00,purAmt=1234.50 where BillNo='CG1'"));
}

TEST(StockRules, CountDifferenceIsValuedAtTheCountedPrice)
{
    const CountDifference d = countDifference(10, 8, 2.5, 2);
    EXPECT_DOUBLE_EQ(d.qty, -2);
    EXPECT_DOUBLE_EQ(d.amount, -5.00);
    const CountDifference up = countDifference(10, 12.5, 3.33333, 2);
    EXPECT_DOUBLE_EQ(up.qty, 2.5);
    EXPECT_DOUBLE_EQ(up.amount, 8.33); // 2.5 x 3.3333
}

TEST(StockRules, StatementsQuoteWhatWasTyped)
{
    EXPECT_EQ(auditStatement(stockInKind().auditTemplate, QStringLiteral("RK'1"), QStringLiteral("ad'min")),
              QStringLiteral("Exec Proc_AuditInStockBill 'RK''1','ad''min'"));
    EXPECT_EQ(auditStatement(purchaseKind().auditTemplate, QStringLiteral("CG1"), QStringLiteral("admin")),
              QStringLiteral("update purchase set bTrans=1,Transfer='admin' where billNo='CG1'"));
    EXPECT_EQ(prefixLookupSql(LookupTable::Provider, QStringLiteral("O'B")),
              QStringLiteral("select provNo,ProvcName from provider where provno like 'O''B%' or provcName like 'O''B%'"));
    EXPECT_TRUE(stockCheckKind().unAuditTemplate.isEmpty());
}
