// The in/out summary: the server's per-connection work table read per goods and per
// category level, and reversed dates refused without losing the last figures.
#include "LedgerFixture.h"

#include "common/StockConditions.h"
#include "stock/StatGdsInoutSum.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include "MessagesTakeFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

class SummaryTest : public LedgerFixture
{
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        w = open<TFmStatGdsInoutSum>(QStringLiteral("TFmStatGdsInoutSum"));
        ASSERT_NE(w, nullptr);
        w->Period.date1->setDate(QDate(2024, 3, 1));
        w->Period.date2->setDate(QDate(2024, 3, 31));
        w->ActQueryData->trigger();
    }
    QStringList goodsRows()
    {
        return rowsOf(w->AdsQueryData, {QStringLiteral("Goodsid"), QStringLiteral("GoodsName"), QStringLiteral("QcQty"),
                                        QStringLiteral("InQty"), QStringLiteral("InAmount"), QStringLiteral("OutQty"),
                                        QStringLiteral("OutAmount"), QStringLiteral("QmQty"), QStringLiteral("QmAmount")});
    }
    TFmStatGdsInoutSum *w = nullptr;
};

TEST_F(SummaryTest, PeriodFiguresPerGoodsAndPerCategoryLevel)
{
    EXPECT_EQ(goodsRows(), (QStringList{QStringLiteral("T01|测试甲|0|10|50|3|15|7|35"),
                                        QStringLiteral("T02|测试乙|0|4|40|1|10|3|30")}));
    EXPECT_DOUBLE_EQ(w->DbgGoodsInout->footerValue(w->DbgGoodsInout->columnOfField(QStringLiteral("QmAmount"))), 65);
    // level 3: T01 under its top category, T02 (category "T20" unknown) under an empty name
    EXPECT_EQ(rowsOf(w->Ads1, {QStringLiteral("kindName"), QStringLiteral("inQty"), QStringLiteral("QmQty")}),
              (QStringList{QStringLiteral("|4|3"), QStringLiteral("测试大类|10|7")}));
    w->Level->Items->button(1)->setChecked(true); // 中类 re-queries
    EXPECT_EQ(column(w->Ads1, QStringLiteral("kindName")), (QStringList{QString(), QStringLiteral("测试中类")}));
    w->Level->Items->button(2)->setChecked(true); // 小类: no category of 9 characters
    EXPECT_EQ(rowsOf(w->Ads1, {QStringLiteral("kindName"), QStringLiteral("QmQty")}), QStringList{QStringLiteral("|10")});

    // April: March closes into the opening
    w->Period.date1->setDate(QDate(2024, 4, 1));
    w->Period.date2->setDate(QDate(2024, 4, 30));
    w->Warehouse->edCode->setText(QStringLiteral("90"));
    w->Warehouse->ckInclude->setChecked(true);
    w->ActQueryData->trigger();
    EXPECT_EQ(goodsRows(), (QStringList{QStringLiteral("T01|测试甲|7|1|5|0|0|8|40"),
                                        QStringLiteral("T02|测试乙|3|0|0|0|0|3|30")}));
}

// The refusal gives the keys to the start date, its text selected, so the date typed next
// replaces it there.
TEST_F(SummaryTest, ReversedDatesAreRefusedAndTheLastFiguresStay)
{
    w->Period.date1->setDate(QDate(2024, 4, 1));
    w->Period.date2->setDate(QDate(2024, 3, 1));
    QApplication::setActiveWindow(w);
    w->Period.date2->setFocus(); // the end typed last
    {
        const MessagesTakeFocus boxes;
        dialogs.expectMessage(QStringLiteral("开始日期大于终止日期 !"));
        w->ActQueryData->trigger();
        flushEvents();
    }
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && (focus == w->Period.date1 || w->Period.date1->isAncestorOf(focus)))
        << "the keys went to " << (focus ? focus->metaObject()->className() : "nowhere");
    EXPECT_EQ(focus->inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("2024-04-01")) << "its whole text selected";
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("Goodsid")), (QStringList{QStringLiteral("T01"), QStringLiteral("T02")}));
}

} // namespace
