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
        {stockBackKind(), 2.999, 1.23456, 4, 3.6915},
        {stockInKind(), 2.999, 1.23456, 2, 3.69},
        {stockInKind(), 3, 0.125, 2, 0.38}, // halves away from zero
        // the decimal product: 10.1 x 18.95 is 191.395 (as doubles multiply, 191.39499...)
        {stockInKind(), 10.1, 18.95, 2, 191.4},
        {stockOutKind(), 1000, 1.23456, 2, 1234.56},
        {stockOutKind(), 2.5, 0.123455, 4, 0.3086}, // 0.3086375
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(lineAmount(c.qty, c.price, c.pointLen, c.kind.cutPrice), c.amount) << c.kind.className.toStdString();
}

TEST(StockRules, ReceiptAuditMovesItsPurchaseOrder)
{
    struct Case
    {
        const char *order;
        bool everyLine;
        double arrived;
        bool ask;
        int state; // -1 none
        bool arrival;
        int before = 0;
    };
    const Case cases[] = {
        {"", true, 10, false, -1, false}, // typed by hand: no order touched
        {"CG1", true, 10, true, -1, true},
        {"CG1", false, 12, false, 2, true}, // more of one line, another still missing
        {"CG1", false, 0, false, -1, true},
        {"CG1", false, 12, false, -1, true, OrderCancelled}, // a cancelled order stays cancelled
    };
    for (const Case &c : cases) {
        const OrderUpdate u = orderUpdateAfterReceipt(QString::fromLatin1(c.order), c.everyLine, c.arrived, c.before);
        EXPECT_EQ(u.askComplete, c.ask) << c.arrived;
        EXPECT_EQ(u.state.value_or(-1), c.state) << c.arrived;
        EXPECT_EQ(u.setArrival, c.arrival) << c.arrived;
    }
    EXPECT_EQ(orderStateSql(1, QStringLiteral("C'G")), QStringLiteral("update purchase set iState=1 where BillNo='C''G'"));
    EXPECT_TRUE(orderArrivalSql(QStringLiteral("C'G")).contains(QStringLiteral("m.pBillNo='C''G' and m.bTrans=1")));

    // Arrived quantities and amounts spread over the order's lines of the same goods and unit in
    // line order: a line arrived whole takes its own amount, the line arriving in part the rest.
    const QList<OrderLine> lines = {{1, QStringLiteral("A"), QStringLiteral("个"), 4, 40},
                                    {2, QStringLiteral("B"), QStringLiteral("个"), 5, 50},
                                    {3, QStringLiteral("a"), QStringLiteral("个"), 3, 10},
                                    {4, QStringLiteral("A"), QStringLiteral("箱"), 2, 20}};
    EXPECT_EQ(missingPerLine(lines, {{QStringLiteral("A"), QStringLiteral("个"), 5, 43.33}, {QStringLiteral("B"), QStringLiteral("个"), 9, 95}}),
              (QList<Missing>{{0, 0}, {0, 0}, {2, 6.67}, {2, 20}}));
    EXPECT_EQ(missingPerLine(lines, {}), (QList<Missing>{{4, 40}, {5, 50}, {3, 10}, {2, 20}}));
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
              QStringLiteral("select provNo,ProvcName from provider where 1=1 and (provno like 'O''B%' or provcName like 'O''B%')"));
    EXPECT_EQ(prefixLookupSql(LookupTable::Depart, QStringLiteral("50%_[")),
              QStringLiteral("select Departid,cName from Depart where 1=1 and (Departid like '50[%][_][[]%' or cName like '50[%][_][[]%')"));
    EXPECT_EQ(prefixLookupSql(LookupTable::Employee, QStringLiteral("  ")),
              QStringLiteral("select EmpNo,EmpcName from employees where 1=1 and 1=0"));
    EXPECT_TRUE(stockCheckKind().unAuditTemplate.isEmpty());
}
