// Every command of a stock document's toolbar run by its Alt+letter while the clerk is still
// typing a line's quantity: the typed value goes into its own line first, the lines keep their
// numbers, and what is saved is what the grid shows. The same commands with the cell already
// left must give the same document.
#include "StockFixture.h"

#include "bills/Purchase.h"

#include "DataGrid.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class LineCommandsTest : public StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        exec(u"update Goods set bPasuePur=0 where Goodsid='TG02'"_s);
    }
    // The lines as the grid paints them: 项次|物品|数量.
    static QStringList shownLines(TFmStockBill *w)
    {
        const plat::DataGrid *g = w->DbgDetail;
        QStringList out;
        for (int r = 0; r < g->dataModel()->rowCount(); ++r)
            out << QStringList{g->dataModel()->cellText(r, g->columnOfField(u"ItemNo"_s)),
                               g->dataModel()->cellText(r, g->columnOfField(u"Goodsid"_s)),
                               g->dataModel()->cellText(r, g->columnOfField(u"Qty"_s))}
                       .join(u'|');
        return out;
    }
    static void altKey(Qt::Key key)
    {
        QWidget *to = QApplication::focusWidget();
        QTest::keyClick(to, key, Qt::AltModifier);
    }
};

struct LineCommand
{
    const char *name;
    Qt::Key key;
    QStringList answers;   // the question each answer goes to (answered 否 unless 是 starts it)
    QStringList linesAfter; // the grid right after the command
    QStringList saved;      // the saved lines (none when the bill is gone)
};

TEST_F(LineCommandsTest, EachToolCommandTakesTheCellBeingTypedFirst)
{
    const QList<LineCommand> commands{
        {"增行", Qt::Key_I, {}, {u"1|TG01|3"_s, u"2|TG02|1"_s, u"3||"_s}, {u"1|TG01|3"_s, u"2|TG02|1"_s}},
        {"删行", Qt::Key_M, {}, {u"2|TG02|1"_s}, {u"2|TG02|1"_s}},
        {"保存", Qt::Key_S, {}, {u"1|TG01|3"_s, u"2|TG02|1"_s}, {u"1|TG01|3"_s, u"2|TG02|1"_s}},
        {"退出", Qt::Key_X, {u"否正在编辑资料中"_s}, {u"1|TG01|3"_s, u"2|TG02|1"_s}, {u"1|TG01|3"_s, u"2|TG02|1"_s}},
        // The new order dropped, the one shown before it is painted whole: the order the 退出
        // row saved, the newest.
        {"取消", Qt::Key_C, {u"是正在编辑中,确定取消吗"_s}, {u"1|TG01|3"_s, u"2|TG02|1"_s}, {}},
    };
    for (const LineCommand &c : commands)
        for (const bool cellOpen : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (cellOpen ? ", cell being typed" : ", cell left"));
            auto *w = open<TFmPurchase>(u"TFmPurchase"_s);
            ASSERT_TRUE(w && w->ActNew->execute());
            const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
            set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
            for (const char *goods : {"TG01", "TG02"}) {
                ASSERT_TRUE(w->ActInsertSub->execute());
                set(w->AdsDetail, u"Goodsid"_s, QString::fromLatin1(goods));
                set(w->AdsDetail, u"Qty"_s, 1.0);
            }
            clickCell(w->DbgDetail, 0, w->DbgDetail->columnOfField(u"Qty"_s));
            QTest::keyClicks(QApplication::focusWidget(), u"3"_s);
            if (!cellOpen) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                flushEvents();
            }
            for (const QString &a : c.answers)
                dialogs.expectMessage(a.mid(1), a.startsWith(u'是') ? plat::IdYes : plat::IdNo);
            altKey(c.key);
            flushEvents();
            ASSERT_TRUE(dialogs.done()) << dialogs.pending() << " questions not asked";
            EXPECT_EQ(shownLines(w).join(u' '), c.linesAfter.join(u' '));
            if (w->FBillState != EmBrowse) {
                // A new line left blank is dropped by 删行 before the save.
                if (w->AdsDetail->fieldByName(u"Goodsid"_s).asString().isEmpty())
                    altKey(Qt::Key_M);
                altKey(Qt::Key_S);
                flushEvents();
            }
            EXPECT_EQ(w->FBillState, EmBrowse);
            EXPECT_EQ(rows(QStringLiteral("select ItemNo,Goodsid,Qty from PurchaseDtl where BillNo='%1' order by ItemNo").arg(billNo))
                          .join(u' '),
                      c.saved.join(u' '));
            EXPECT_EQ(errors, QStringList{});
            errors.clear();
            delete w;
            flushEvents();
        }
}

} // namespace
