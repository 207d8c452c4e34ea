// Every command of a stock document's toolbar run by its Alt+letter while the clerk is still
// typing a line's quantity: the typed value goes into its own line first, the lines keep their
// numbers, and what is saved is what the grid shows. The same commands with the cell already
// left must give the same document.
#include "StockFixture.h"

#include "bills/NewStockCheck.h"
#include "bills/Purchase.h"
#include "bills/StockCheck.h"
#include "bills/StockIn.h"
#include "bills/StockOut.h"
#include "bills/StockReturns.h"

#include "DataGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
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

// A quantity the cell refuses stops every command run by its Alt+letter, whichever the
// refusal: text that does not read as a number ("abc", named by the column) or a value the
// quantity's own rule refuses (a negative one on a stock-in, "数量不能小于零!!!!!"). The
// message is shown once, the typed text stays in the cell for mending, the line keeps the
// quantity it had, no line is added or removed and nothing is saved; 退出 then asks its
// question (否 here), and 取消, which drops what is typed instead of taking it, says nothing
// of the cell and asks only its own. The cell undone with Esc, the same document saves with
// its lines as they were.
TEST_F(LineCommandsTest, EachToolCommandStopsOnAQuantityTheCellRefuses)
{
    struct Refused
    {
        const char *typed;
        const char *error;   // the message of a text that does not read
        const char *message; // the rule's own message box
    };
    const Refused refusals[] = {{"abc", "数量：“abc”不是有效的数值", ""}, {"-3", "", "数量不能小于零!!!!!"}};
    struct Command
    {
        const char *name;
        Qt::Key key;
        const char *question; // asked after the refusal, answered 否
        bool takesTyping;     // the command takes the cell first (and so is told of it)
    };
    const Command commands[] = {{"增行", Qt::Key_I, "", true},
                                {"删行", Qt::Key_M, "", true},
                                {"保存", Qt::Key_S, "", true},
                                {"退出", Qt::Key_X, "正在编辑资料中,是否要退出?", true},
                                {"取消", Qt::Key_C, "正在编辑中,确定取消吗?", false}};
    const QStringList lines{u"1|TG01|12.00"_s, u"2|TG02|1.00"_s}; // as the grid shows them
    const QStringList saved{u"1|TG01|12"_s, u"2|TG02|1"_s};
    for (const Refused &r : refusals)
        for (const auto &[name, key, question, takesTyping] : commands) {
            SCOPED_TRACE(std::string(name) + " on " + r.typed);
            auto *w = open<TFmStockIn>(u"TFmStockIn"_s);
            ASSERT_TRUE(w && w->ActNew->execute());
            const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
            set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
            set(w->AdsMaster, u"ProvNo"_s, u"P001"_s);
            for (const auto &[goods, qty] : {std::pair{"TG01", 12.0}, std::pair{"TG02", 1.0}}) {
                ASSERT_TRUE(w->ActInsertSub->execute());
                set(w->AdsDetail, u"Goodsid"_s, QString::fromLatin1(goods));
                set(w->AdsDetail, u"Qty"_s, qty);
            }
            clickCell(w->DbgDetail, 0, w->DbgDetail->columnOfField(u"Qty"_s));
            for (const QChar c : QString::fromLatin1(r.typed)) // the first key opens the cell
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
            const QPointer<QWidget> cell = QApplication::focusWidget();
            ASSERT_TRUE(cell && cell != w->DbgDetail);
            if (*r.message && takesTyping)
                dialogs.expectMessage(QString::fromUtf8(r.message));
            if (*question)
                dialogs.expectMessage(QString::fromUtf8(question), plat::IdNo);
            altKey(key);
            flushEvents();
            ASSERT_TRUE(dialogs.done()) << dialogs.pending() << " messages not shown";
            EXPECT_EQ(errors, *r.error && takesTyping ? QStringList{QString::fromUtf8(r.error)} : QStringList{});
            errors.clear();
            ASSERT_TRUE(cell && QApplication::focusWidget() == cell) << "the cell is no longer being typed into";
            EXPECT_EQ(cell->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromLatin1(r.typed));
            EXPECT_EQ(shownLines(w).join(u' '), lines.join(u' '));
            EXPECT_EQ(w->FBillState, EmInsert);
            EXPECT_TRUE(rows(QStringLiteral("select ItemNo from StockInDtl where BillNo='%1'").arg(billNo)).isEmpty());

            QTest::keyClick(cell, Qt::Key_Escape);
            altKey(Qt::Key_S);
            flushEvents();
            EXPECT_EQ(w->FBillState, EmBrowse);
            EXPECT_EQ(rows(QStringLiteral("select ItemNo,Goodsid,Qty from StockInDtl where BillNo='%1' order by ItemNo").arg(billNo))
                          .join(u' '),
                      saved.join(u' '));
            EXPECT_EQ(errors, QStringList{});
            errors.clear();
            delete w;
            flushEvents();
        }
}

// A saved document shown in 浏览 takes no typing: a key, a paste or a double-click on a line's
// cell opens nothing and changes nothing, and X退出 leaves without a question with the saved
// lines as they were.
TEST_F(LineCommandsTest, ASavedDocumentShownInBrowseTakesNoTyping)
{
    auto *w = open<TFmStockIn>(u"TFmStockIn"_s);
    ASSERT_TRUE(w && w->ActNew->execute());
    const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    set(w->AdsMaster, u"ProvNo"_s, u"P001"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    set(w->AdsDetail, u"Qty"_s, 12.0);
    ASSERT_TRUE(w->ActSave->execute());
    ASSERT_EQ(w->FBillState, EmBrowse);
    const int qty = w->DbgDetail->columnOfField(u"Qty"_s);
    clickCell(w->DbgDetail, 0, qty);
    QTest::keyClicks(QApplication::focusWidget(), u"5"_s);
    EXPECT_EQ(QApplication::focusWidget(), w->DbgDetail) << "a key opened the cell";
    QApplication::clipboard()->setText(u"7"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->DbgDetail) << "a paste opened the cell";
    // A double-click on a saved line shows the goods' ledger; it never opens the cell.
    loadPickers();
    dialogs.expectDialog(u"TFmQryGoodsinoutEx"_s, [](QWidget *) { return int(plat::mrCancel); });
    clickCell(w->DbgDetail, 0, qty, true);
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(QApplication::focusWidget(), w->DbgDetail) << "a double-click opened the cell";
    EXPECT_EQ(shownLines(w), QStringList{u"1|TG01|12.00"_s});
    EXPECT_EQ(w->AdsDetail->state(), plat::DataSetState::Browse);
    altKey(Qt::Key_X);
    flushEvents();
    EXPECT_EQ(rows(QStringLiteral("select ItemNo,Goodsid,Qty from StockInDtl where BillNo='%1'").arg(billNo)),
              QStringList{u"1|TG01|12"_s});
    EXPECT_EQ(errors, QStringList{});
}

// A negative quantity or amount typed into a line: every stock document refuses it in the
// cell with its own message (the cell keeps the text, the line its figure), since its audit
// would book stock the wrong way or a figure the document does not show (a return showing
// -860.00 booked 860; a count's negative 实盘数量, which its audit refuses); a purchase order,
// which books nothing, keeps it and sums it. A negative line that reached a stored document by
// another road stops the save by its number, standing on the figure.
TEST_F(LineCommandsTest, ANegativeQuantityOrAmountIsRefusedByEveryStockDocumentAndKeptByAnOrder)
{
    const struct
    {
        const char *className;
        const char *quantityRefusal; // none: kept (an order)
        const char *quantityField = "Qty";
    } documents[] = {{"TFmStockIn", "数量不能小于零!!!!!"},
                     {"TFmStockOut", "数量不能小于零!!!"},
                     {"TFmStockRtn", "数量不能小于零!!!"},
                     {"TFmStockBack", "数量不能小于零!!!"},
                     {"TFmStockCheck", "数量不能小于零!!!", "FactQty"},
                     {"TFmPurchase", nullptr}};
    const struct
    {
        const char *field, *typed;
        double kept;           // the figure the line keeps when the cell refuses
        const char *stored;    // the header total when the document keeps it
        const char *totals;    // the header column it sums into
        const char *saveRefusal;
    } figures[] = {{"Qty", "-2", 2, "-2", "GoodsQty", "第1项数量小于零!!!"},
                   {"Amount", "-860", 20, "-860", "GoodsAmt", "第1项金额小于零!!!"}};
    exec(u"insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-02','T9','TG01','个',5,10,50)"_s);
    for (const auto &d : documents)
        for (const auto &f : figures) {
            SCOPED_TRACE(std::string(d.className) + " " + f.field);
            const bool quantity = QLatin1String(f.field) == u"Qty"_s;
            const QString field = quantity ? QLatin1String(d.quantityField) : QLatin1String(f.field);
            const bool count = QLatin1String(d.className) == u"TFmStockCheck"_s;
            // An order's amount gives its price as the line is posted, and a negative price is
            // refused on every document; a count's difference amount follows its quantity.
            if ((!d.quantityRefusal || count) && !quantity)
                continue;
            const char *refusal = quantity ? d.quantityRefusal : "金额不能小于零";
            auto *w = open<TFmStockBill>(QString::fromLatin1(d.className));
            ASSERT_NE(w, nullptr);
            if (count) {
                // A count of T9 through its dialog: one line, the layer of TG01 (5 at 10).
                exec(u"delete from StockCheck where bTrans=0"_s);
                dialogs.expectDialog(u"TFmNewStockCheck"_s, [](QWidget *dlg) {
                    auto *d = qobject_cast<TFmNewStockCheck *>(dlg);
                    d->EdDeptId->setText(u"T9"_s);
                    d->BtnOk->click();
                    return d->modalResult();
                });
                ASSERT_TRUE(w->ActNew->execute());
                ASSERT_TRUE(w->ActEdit->execute());
                // The window is in front again once the dialog has gone, before the keys.
                QApplication::setActiveWindow(w->window());
                flushEvents();
            } else {
                ASSERT_TRUE(w->ActNew->execute());
                set(w->AdsMaster, w->Kind.warehouseField, u"T9"_s);
                ASSERT_TRUE(w->ActInsertSub->execute());
                set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
            }
            const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
            set(w->AdsDetail, QLatin1String(d.quantityField), 2.0);
            if (!count)
                set(w->AdsDetail, u"Price"_s, 10.0);
            plat::DataGrid *g = w->DbgDetail;
            const int column = g->columnOfField(field);
            if (refusal)
                dialogs.expectMessage(QString::fromUtf8(refusal));
            enterCell(g, 0, column, QString::fromLatin1(f.typed));
            ASSERT_TRUE(dialogs.done());
            if (refusal) {
                const QPointer<QWidget> cell = QApplication::focusWidget();
                ASSERT_TRUE(cell && cell != g) << "the cell keeps the keys";
                EXPECT_EQ(cell->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromLatin1(f.typed));
                QTest::keyClick(cell, Qt::Key_Escape);
            }
            EXPECT_DOUBLE_EQ(g->dataModel()->cellText(0, column).remove(u',').toDouble(),
                             refusal ? f.kept : QString::fromLatin1(f.typed).toDouble());
            ASSERT_TRUE(w->ActSave->execute());
            ASSERT_EQ(w->FBillState, EmBrowse);
            // A count has no header total: its line shows what was stored.
            const QString total = count ? QStringLiteral("select %1 from %2 where BillNo='%3'").arg(field, w->Kind.detailTable, billNo)
                                        : QStringLiteral("select %1 from %2 where BillNo='%3'").arg(QLatin1String(f.totals), w->Kind.masterTable, billNo);
            EXPECT_EQ(scalar(total), refusal ? QString::number(f.kept) : QString::fromLatin1(f.stored));
            if (!refusal)
                continue;
            // Written by another road: the save names the line and stores nothing.
            saveRefusedAfter(w, billNo,
                             QStringLiteral("update %1 set %2=%3 where BillNo='%4'").arg(w->Kind.detailTable, field, QLatin1String(f.typed), billNo),
                             QString::fromUtf8(f.saveRefusal));
            EXPECT_EQ(g->currentIndex().column(), column) << "the refusal stands on the figure";
            if (!count) // the header keeps the total of the lines it was saved with
                EXPECT_EQ(scalar(total), QString::number(f.kept));
            dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
            w->ActCancel->execute();
        }
}

} // namespace
