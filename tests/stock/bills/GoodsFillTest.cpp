// Every road by which a goods code reaches a stock line ends in the one fill step: a known code
// typed or pasted into the cell, the cell's "…" picker, and the picker the "not found" question
// offers. Checked as the grid paints the line (名称, 单位, 规格, 单价) and as the save stores it;
// a line that has no goods or no unit never reaches the server.
#include "StockFixture.h"

#include "bills/StockBill.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "PaintCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLibrary>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

enum class Road { Typed, Pasted, PickerButton, NotFoundPicked, NotFoundNo, NotFoundNoByTab, NotFoundNoByButton, NotFoundNoByCtrlEnter, NotFoundCancelled };

// The clerk declined the question about a code that names nothing.
bool declined(Road r)
{
    return r == Road::NotFoundNo || r == Road::NotFoundNoByTab || r == Road::NotFoundNoByButton || r == Road::NotFoundNoByCtrlEnter;
}

const char *roadName(Road r)
{
    switch (r) {
    case Road::Typed: return "typed";
    case Road::Pasted: return "pasted";
    case Road::PickerButton: return "picker button";
    case Road::NotFoundPicked: return "not found, 是, picked";
    case Road::NotFoundNo: return "not found, Enter, 否";
    case Road::NotFoundNoByTab: return "not found, Tab, 否";
    case Road::NotFoundNoByButton: return "not found, its \"…\" by mouse, 否";
    case Road::NotFoundNoByCtrlEnter: return "not found, Ctrl+Enter, 否";
    case Road::NotFoundCancelled: return "not found, 是, picker cancelled";
    }
    return "";
}

class GoodsFillTest : public StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // The pickers are the real ones of the picker module, loaded as the shell loads it.
        ASSERT_TRUE(moduleLoaded(PICKER_MODULE_FILE));
        // Warehouse T9 holds TG01 at 10.00: the price an issue or a return proposes.
        exec(u"insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) values('2026-01-02','T9','TG01','个',5,10,50)"_s);
    }

    // A new stock-out of warehouse T9 whose first line names TG01, typed into its cell.
    TFmStockBill *newStockOutOfTG01()
    {
        auto *w = open<TFmStockBill>(u"TFmStockOut"_s);
        EXPECT_TRUE(w->ActNew->execute());
        set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
        EXPECT_TRUE(w->ActInsertSub->execute());
        enterCell(w->DbgDetail, 0, w->DbgDetail->columnOfField(u"Goodsid"_s), u"TG01"_s);
        return w;
    }

    // The goods picker answers by finding TG01 with its quick search and choosing it (or is
    // cancelled).
    void expectGoodsPicker(bool choose)
    {
        dialogs.expectDialog(u"TFmSelectGoodsinfo"_s, [choose](QWidget *picker) {
            auto *quick = picker->findChild<QLineEdit *>(u"EdQuick"_s);
            if (!quick || !choose)
                return int(plat::mrCancel);
            QTest::keyClicks(quick, u"TG01"_s);
            return int(plat::mrOk);
        });
    }

    // A text put into the goods cell by paste: the cell's editor opened, its text replaced by
    // the clipboard's, Enter.
    void pasteCell(plat::DataGrid *grid, int row, int column, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        clickCell(grid, row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && grid->viewport()->isAncestorOf(editor)) << "no cell editor";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        flushEvents();
    }

    // The line's goods cells as the grid paints them: code, name, unit, specification, price.
    static QString paintedLine(TFmStockBill *w)
    {
        QStringList out;
        for (const char *f : {"Goodsid", "GoodsName", "Unit", "Specs", "Price"})
            out << w->DbgDetail->dataModel()->cellText(0, w->DbgDetail->columnOfField(QLatin1String(f)));
        return out.join(u'|');
    }
};

TEST_F(GoodsFillTest, EveryRoadOfAGoodsCodeFillsTheLineAlike)
{
    struct Doc
    {
        const char *window;
        const char *detailTable;
        const char *price; // the proposed price of TG01, as painted
        bool asksPicker;   // an unknown code offers the picker (else quick entry)
    };
    const Doc docs[] = {
        {"TFmStockIn", "StockInDtl", "12.5000", false},   {"TFmPurchase", "PurchaseDtl", "12.5", false},
        {"TFmStockOut", "StockOutDtl", "10.0000", true},  {"TFmStockRtn", "StockReturnDtl", "10.0000", true},
        {"TFmStockBack", "StockBackDtl", "10.0000", true},
    };
    const Road roads[] = {Road::Typed,      Road::Pasted,          Road::PickerButton,       Road::NotFoundPicked,
                          Road::NotFoundNo, Road::NotFoundNoByTab, Road::NotFoundNoByButton, Road::NotFoundNoByCtrlEnter,
                          Road::NotFoundCancelled};
    for (const Doc &d : docs) {
        for (const Road road : roads) {
            const bool notFound = road == Road::NotFoundPicked || declined(road) || road == Road::NotFoundCancelled;
            if (notFound && !declined(road) && !d.asksPicker)
                continue; // those documents offer quick goods entry instead (tested with the receipt)
            SCOPED_TRACE(std::string(d.window) + ", " + roadName(road));
            auto *w = open<TFmStockBill>(QString::fromLatin1(d.window));
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->ActNew->execute());
            set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
            ASSERT_TRUE(w->ActInsertSub->execute());
            plat::DataGrid *grid = w->DbgDetail;
            const int goodsColumn = grid->columnOfField(u"Goodsid"_s);
            const QString question = d.asksPicker ? u"没有找到[XQ77]资料,是否调出选择资料框?"_s : u"没有找到[XQ77]资料,是否输入该物品资料"_s;
            switch (road) {
            case Road::Typed: enterCell(grid, 0, goodsColumn, u"TG01"_s); break;
            case Road::Pasted: pasteCell(grid, 0, goodsColumn, u"TG01"_s); break;
            case Road::PickerButton:
                clickCell(grid, 0, goodsColumn);
                ASSERT_TRUE(grid->cellButton() && grid->cellButton()->isVisible());
                expectGoodsPicker(true);
                QTest::mouseClick(grid->cellButton(), Qt::LeftButton);
                flushEvents();
                break;
            case Road::NotFoundPicked:
            case Road::NotFoundNo:
            case Road::NotFoundCancelled:
                dialogs.expectMessage(question, road == Road::NotFoundNo ? plat::IdNo : plat::IdYes);
                if (road != Road::NotFoundNo)
                    expectGoodsPicker(road == Road::NotFoundPicked);
                enterCell(grid, 0, goodsColumn, u"XQ77"_s);
                break;
            case Road::NotFoundNoByTab:
            case Road::NotFoundNoByButton:
            case Road::NotFoundNoByCtrlEnter: {
                clickCell(grid, 0, goodsColumn);
                QTest::keyClicks(grid, u"X"_s);
                QWidget *editor = QApplication::focusWidget();
                ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << "no cell editor";
                QTest::keyClicks(editor, u"Q77"_s);
                dialogs.expectMessage(question, plat::IdNo);
                if (road == Road::NotFoundNoByTab)
                    QTest::keyClick(editor, Qt::Key_Tab);
                else if (road == Road::NotFoundNoByCtrlEnter)
                    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
                else
                    QTest::mouseClick(grid->cellButton(), Qt::LeftButton);
                flushEvents();
                break;
            }
            }
            EXPECT_TRUE(dialogs.done());
            paintChecked(w);
            if (declined(road)) {
                // 否 opens nothing and takes nothing: the code stays in its cell, selected, for
                // the clerk to mend; the line names no goods meanwhile.
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << "the keys are not in the goods cell";
                EXPECT_EQ(grid->currentIndex().column(), goodsColumn);
                EXPECT_EQ(editor->text(), u"XQ77"_s);
                EXPECT_EQ(editor->selectedText(), u"XQ77"_s);
                EXPECT_EQ(w->AdsDetail->fieldByName(u"Goodsid"_s).asString(), QString());
                EXPECT_EQ(paintedLine(w).toStdString(), "||||");
                // The save hands the cell over again and stops on the same question.
                const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
                dialogs.expectMessage(question, plat::IdNo);
                w->ActSave->execute();
                EXPECT_TRUE(dialogs.done());
                EXPECT_NE(w->FBillState, EmBrowse);
                EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where BillNo='%2'").arg(QLatin1String(d.detailTable), billNo)), u"0"_s);
                dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
                w->ActCancel->execute();
                delete w;
                flushEvents();
                continue;
            }
            const bool filled = !notFound || road == Road::NotFoundPicked;
            const QString expected = filled ? u"TG01|测试滤芯|个|A型|"_s + QLatin1String(d.price) : u"XQ77||||"_s;
            EXPECT_EQ(paintedLine(w).toStdString(), expected.toStdString());

            // Saved: the filled line as painted; a line without a unit is refused by name.
            if (filled)
                set(w->AdsDetail, u"Qty"_s, 2.0);
            const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
            if (!filled)
                dialogs.expectMessage(u"第1项物品[XQ77]没有单位,不能保存!"_s);
            w->ActSave->execute();
            EXPECT_TRUE(dialogs.done());
            const QString stored = QStringLiteral("select d.Goodsid,d.Unit,d.Price from %1 d where d.BillNo='%2'")
                                       .arg(QLatin1String(d.detailTable), billNo);
            if (filled) {
                EXPECT_EQ(w->FBillState, EmBrowse);
                EXPECT_EQ(rows(stored), QStringList{u"TG01|个|"_s + QString::number(QString::fromLatin1(d.price).toDouble())});
            } else {
                EXPECT_NE(w->FBillState, EmBrowse) << "the refused document stays open for correction";
                EXPECT_EQ(rows(stored), QStringList{});
                dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
                w->ActCancel->execute();
            }
            delete w;
            flushEvents();
        }
    }
}

// 否 over a line that named goods already leaves the line as it was: the typed code waits in
// the cell, selected, and the goods named before stay until the clerk names others.
TEST_F(GoodsFillTest, ACodeDeclinedOverKnownGoodsLeavesTheLineAsItWas)
{
    auto *w = newStockOutOfTG01();
    plat::DataGrid *grid = w->DbgDetail;
    const int goodsColumn = grid->columnOfField(u"Goodsid"_s);
    dialogs.expectMessage(u"没有找到[XQ77]资料,是否调出选择资料框?"_s, plat::IdNo);
    enterCell(grid, 0, goodsColumn, u"XQ77"_s);
    EXPECT_TRUE(dialogs.done());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << "the keys are not in the goods cell";
    EXPECT_EQ(editor->selectedText(), u"XQ77"_s);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"Goodsid"_s).asString(), u"TG01"_s);
    EXPECT_EQ(paintedLine(w).toStdString(), "TG01|测试滤芯|个|A型|10.0000") << "the line as it was";
    QTest::keyClick(editor, Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(paintedLine(w).toStdString(), "TG01|测试滤芯|个|A型|10.0000");
    dialogs.expectMessage(u"正在编辑中,确定取消吗?"_s, plat::IdYes);
    w->ActCancel->execute();
    EXPECT_TRUE(dialogs.done());
}

// A goods item without a unit fills the line as it is; the save names the line and refuses it.
TEST_F(GoodsFillTest, ALineWhoseGoodsHasNoUnitIsRefusedByTheSave)
{
    exec(u"insert into Goods(Goodsid,GoodsKind,CName,Unit,bUse,bPasuePur) values('TG07','001001','测试眼镜板','',1,0)"_s);
    auto *w = open<TFmStockBill>(u"TFmStockBack"_s);
    ASSERT_TRUE(w->ActNew->execute());
    set(w->AdsMaster, u"Deptid"_s, u"T9"_s);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG01"_s);
    set(w->AdsDetail, u"Qty"_s, 1.0);
    ASSERT_TRUE(w->ActInsertSub->execute());
    set(w->AdsDetail, u"Goodsid"_s, u"TG07"_s);
    set(w->AdsDetail, u"Qty"_s, 1.0);
    EXPECT_EQ(w->AdsDetail->fieldByName(u"GoodsName"_s).asString(), u"测试眼镜板"_s);
    const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
    dialogs.expectMessage(u"第2项物品[TG07]没有单位,不能保存!"_s);
    w->ActSave->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockBack where BillNo='%1'").arg(billNo)), u"0"_s);
    EXPECT_EQ(w->FBillState, EmInsert);
}

// A saved document in 浏览 takes no typing, so neither its goods cell nor its warehouse box
// offers a "…" picker; 修改 brings the pickers back, and the save takes them away again.
TEST_F(GoodsFillTest, TheCellsPickerShowsOnlyWhereTheLineTakesTyping)
{
    auto *w = newStockOutOfTG01();
    plat::DataGrid *grid = w->DbgDetail;
    const int goodsColumn = grid->columnOfField(u"Goodsid"_s);
    set(w->AdsDetail, u"Qty"_s, 1.0);
    w->ActSave->execute();
    ASSERT_EQ(w->FBillState, EmBrowse);

    auto *warehouseButton = w->pickerEdit(u"Deptid"_s)->findChild<QAbstractButton *>();
    ASSERT_NE(warehouseButton, nullptr);
    // The pickers shown: the goods cell's, the warehouse box's.
    const auto pickersShown = [&] {
        clickCell(grid, 0, goodsColumn);
        return std::make_pair(grid->cellButton() && grid->cellButton()->isVisible(), warehouseButton->isVisible());
    };
    EXPECT_EQ(pickersShown(), std::make_pair(false, false)) << "a browsed document offers no pick";
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(pickersShown(), std::make_pair(true, true)) << "修改 opens the document again";
    w->ActSave->execute();
    ASSERT_EQ(w->FBillState, EmBrowse);
    EXPECT_EQ(pickersShown(), std::make_pair(false, false)) << "the save closes it";
}

} // namespace
