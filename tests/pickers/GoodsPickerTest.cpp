// The goods picker against the server fixture.
#include "CodeTree.h"
#include "DataGrid.h"
#include "Fixture.h"
#include "TestReading.h"
#include "GoodsPicker.h"
#include "IniFile.h"
#include "ScriptedDialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>

using ormalt::CodeTreeBuilder;

class GoodsPickerTest : public PickerTest
{
protected:
    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    void expect(std::function<int(TFmSelectGoodsinfo *)> script)
    {
        dialogs.expectDialog(QStringLiteral("TFmSelectGoodsinfo"),
                             [script](QWidget *w) { return script(static_cast<TFmSelectGoodsinfo *>(w)); });
    }
    static QStringList ids(plat::ClientDataSet *ds)
    {
        QStringList r;
        const int keep = ds->recNo();
        for (ds->first(); !ds->eof(); ds->next())
            r << ds->fieldByName("Goodsid").asString();
        if (keep > 0)
            ds->setRecNo(keep);
        return r;
    }
    QString runInfo(const QString &key) { return testsupport::runInfo(shell->cf.appPath, QStringLiteral("TFmSelectGoodsinfo"), key); }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.done());
        PickerTest::TearDown();
    }
    // Stores a one-colour picture of the given size, as PNG, as the goods' image.
    void storePicture(const QString &goodsId, const QSize &size, Qt::GlobalColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buf, "PNG"));
        QString msg;
        ASSERT_TRUE(calls->execMySQL(QStringLiteral("update Goods set img=0x%1 where Goodsid='%2'")
                                         .arg(QString::fromLatin1(png.toHex()), goodsId),
                                     msg, false))
            << msg.toStdString();
    }
};

TEST_F(GoodsPickerTest, ChoosesWithPricesRemembersAndPositionsNextTime)
{
    expect([](TFmSelectGoodsinfo *f) {
        EXPECT_EQ(ids(f->AdsMain), (QStringList{"G1", "G2", "G3"}));
        // the kind tree: 001 and its sub-kind; typed kind "001" ends-with match in the query
        QTreeWidgetItem *k001 = CodeTreeBuilder::findItem(f->TreeKind, "001");
        f->TreeKind->setCurrentItem(k001);
        f->kindClicked(k001);
        EXPECT_EQ(ids(f->AdsMain), (QStringList{"G1", "G2"}));
        for (const QString &key : {QStringLiteral("a"), QStringLiteral("1")}) {  // only digits are accepted
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QCoreApplication::sendEvent(f->EdKind, &k);
        }
        EXPECT_EQ(f->EdKind->text(), QStringLiteral("1"));
        f->EdKind->setText("001");
        f->ActSearch->trigger();
        EXPECT_EQ(ids(f->AdsMain), (QStringList{"G1", "G2", "G3"}));  // the query removes the tree filter
        f->EdKind->clear();
        f->EdName->setText("50%");
        f->EdName->returnPressed();
        EXPECT_EQ(ids(f->AdsMain), QStringList{"G1"});
        // the stock page: layers of the current goods by warehouse, and its prices
        f->Pages->setCurrentIndex(1);
        EXPECT_EQ(f->AdsStock->recordCount(), 2);
        EXPECT_EQ(f->AdsStock->fieldByName("DeptName").asString(), QStringLiteral("一号仓"));
        EXPECT_EQ(f->AdsPrice->fieldByName("Price").asFloat(), 12.5);
        f->Pages->setCurrentIndex(0);
        return plat::mrOk;
    });
    QString id, name, unit, specs, addr;
    double price = 0, price1 = 0;
    bool pause = false, b2 = true;
    EXPECT_TRUE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, price, price1, pause, b2, QString()));
    EXPECT_EQ(QStringList({id, name, unit, specs}), QStringList({"G1", "扳手50%", "把", "S1"}));
    EXPECT_EQ(price, 12.5);
    EXPECT_EQ(price1, 13.0);
    EXPECT_TRUE(pause);
    EXPECT_TRUE(b2);  // left as it was
    EXPECT_EQ(runInfo("GoodsKind"), QStringLiteral("001"));
    EXPECT_EQ(runInfo("Goodsid"), QStringLiteral("G1"));

    // next opening: the kind highlighted, the list positioned on G1 though it came in as G3
    plat::IniFile(shell->cf.appPath + "RunInfo.ini").writeString("TFmSelectGoodsinfo", "Goodsid", "g2");
    expect([](TFmSelectGoodsinfo *f) {
        EXPECT_EQ(f->TreeKind->currentItem()->data(0, CodeTreeBuilder::CodeRole).toString(), QStringLiteral("001"));
        EXPECT_EQ(ids(f->AdsMain).size(), 3);  // only highlighted: the query removed the filter
        return plat::mrOk;
    });
    id = "G3";
    EXPECT_TRUE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QString()));
    EXPECT_EQ(id, QStringLiteral("G2"));
}

TEST_F(GoodsPickerTest, DepartmentLockAndCancelAndEmptyList)
{
    expect([](TFmSelectGoodsinfo *f) {
        EXPECT_EQ(ids(f->AdsMain), (QStringList{"G1", "G2"}));  // 001002's goods and goods without a department
        EXPECT_FALSE(f->CbDept->isEnabled());
        EXPECT_EQ(f->CbDept->currentText(), QStringLiteral("001002-一号仓"));
        return plat::mrCancel;
    });
    QString id = "keep", name = "keep", unit, specs, addr;
    EXPECT_FALSE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QStringLiteral("001002")));
    EXPECT_EQ(id + name, QStringLiteral("keepkeep"));
    EXPECT_EQ(runInfo("Goodsid"), QString());  // cancelling remembers nothing

    expect([](TFmSelectGoodsinfo *f) {
        f->EdGoodsId->setText("G9' or '1'='1");
        f->ActSearch->trigger();
        EXPECT_TRUE(f->AdsMain->isEmpty());
        return plat::mrOk;
    });
    double p1 = 5, p2 = 5, p3 = 5;
    EXPECT_FALSE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, p1, p2, p3));
    EXPECT_EQ(id, QStringLiteral("keep"));
    EXPECT_EQ(p1, 5.0);
}

TEST_F(GoodsPickerTest, PeriodsAndPickAmongTheCallersRows)
{
    expect([](TFmSelectGoodsinfo *f) {
        EXPECT_EQ(f->AdsMain->fieldByName("Goodsid").asString(), QStringLiteral("G1"));  // positioned on the incoming id
        return plat::mrOk;
    });
    QString id = "g1", name;
    double p1 = 0, p2 = 0, p3 = 0;
    EXPECT_TRUE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, p1, p2, p3));
    EXPECT_EQ(id, QStringLiteral("G1"));
    EXPECT_EQ(p1 + p2 * 10 + p3 * 100, 321.0);

    // method 3: a closed data set is refused with the message, an open one is picked from
    plat::ClientDataSet closed;
    QString keep = "keep";
    EXPECT_FALSE((new TFmSelectGoodsinfo)->SelectGoodsinfo(keep, &closed));
    EXPECT_EQ(shell->cf.messages.value(0), QStringLiteral("info:数据集没有打开，函数[SelectGoodsInfo]"));
    plat::ClientDataSet mine;
    mine.loadPacket(textPacket({"GoodsId", "CName"}, {{"A1", "x"}, {"B2", "y"}}));
    expect([&](TFmSelectGoodsinfo *f) {
        EXPECT_EQ(f->shown(), &mine);
        EXPECT_FALSE(f->PanelCond->isEnabled());
        EXPECT_EQ(mine.fieldByName("GoodsId").asString(), QStringLiteral("B2"));
        return plat::mrOk;
    });
    id = "b";
    EXPECT_TRUE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, &mine));
    EXPECT_EQ(id, QStringLiteral("B2"));
    pump();
}

TEST_F(GoodsPickerTest, StockPageFollowsTheCallersCurrentRow)
{
    // picking among the caller's rows, the stock page shows the goods the user is on there
    plat::ClientDataSet mine;
    mine.loadPacket(textPacket({"GoodsId", "CName"}, {{"G2", "x"}, {"G1", "y"}}));
    expect([&](TFmSelectGoodsinfo *f) {
        f->Pages->setCurrentIndex(1);
        EXPECT_EQ(f->AdsStock->recordCount(), 0);  // G2 has no stock layers
        f->Pages->setCurrentIndex(0);
        mine.setRecNo(2);
        f->Pages->setCurrentIndex(1);
        EXPECT_EQ(ids(f->AdsStock), (QStringList{"G1", "G1"}));
        return plat::mrCancel;
    });
    QString id = "G2";
    EXPECT_FALSE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, &mine));
    pump();
}

// The stock page shown while the quick search moves the list follows it: a double-click on
// the page returns the goods whose layers it shows.
TEST_F(GoodsPickerTest, TheStockPageFollowsTheQuickSearchAndADoubleClickReturnsWhatItShows)
{
    QString msg;
    ASSERT_TRUE(calls->execMySQL(QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) "
                                                "values('2026-01-07','003','G2','个',3,4,12)"),
                                 msg, false))
        << msg.toStdString();
    QStringList shownBefore, shownAfter;
    expect([&](TFmSelectGoodsinfo *f) {
        QApplication::setActiveWindow(f);
        f->AdsMain->first();
        QTabBar *tabs = f->Pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        shownBefore = ids(f->AdsStock);
        QTest::keyClicks(f->EdQuick, QStringLiteral("G2"));
        EXPECT_EQ(f->AdsMain->fieldByName("Goodsid").asString(), QStringLiteral("G2"));
        shownAfter = ids(f->AdsStock);
        const plat::DataGrid *page = f->DBGridStock;
        EXPECT_EQ(page->model()->rowCount(), 1) << "the page paints G2's one layer";
        const QRect first = page->visualRect(page->model()->index(0, page->columnOfField(QStringLiteral("Qty"))));
        // a double-click: a click, then the second press the system reports as the double-click
        QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(page->viewport(), Qt::LeftButton, {}, first.center());
        return f->modalResult();
    });
    QString id, name, unit, specs, addr;
    EXPECT_TRUE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QString()));
    EXPECT_EQ(shownBefore, (QStringList{"G1", "G1"}));
    EXPECT_EQ(shownAfter, QStringList{"G2"});
    EXPECT_EQ(id, QStringLiteral("G2"));
    pump();
}

// Opened again after a pick from its stock page, the picker stands on the goods picked: one
// row is current and only that row looks chosen, even while the Ctrl of the Ctrl+Enter that
// opened it from a cell is still held; a row clicked then is the one 选择 returns.
TEST_F(GoodsPickerTest, OpenedAgainAfterAPickFromTheStockPageOneRowIsChosen)
{
    QString msg;
    ASSERT_TRUE(calls->execMySQL(QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) "
                                                "values('2026-01-08','003','G3','桶',2,5,10)"),
                                 msg, false))
        << msg.toStdString();
    const auto selectedRows = [](const plat::DataGrid *grid) {
        QList<int> rows;
        for (const QModelIndex &i : grid->selectionModel()->selectedIndexes())
            if (!rows.contains(i.row()))
                rows << i.row();
        return rows;
    };
    expect([&](TFmSelectGoodsinfo *f) {
        QApplication::setActiveWindow(f);
        const QRect g3 = f->DBGridEh1->visualRect(f->DBGridEh1->model()->index(2, 0));
        QTest::mouseClick(f->DBGridEh1->viewport(), Qt::LeftButton, {}, g3.center());
        QTabBar *tabs = f->Pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        const plat::DataGrid *page = f->DBGridStock;
        const QRect layer = page->visualRect(page->model()->index(0, page->columnOfField(QStringLiteral("Qty"))));
        QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, layer.center());
        QTest::mouseDClick(page->viewport(), Qt::LeftButton, {}, layer.center());
        return f->modalResult();
    });
    QString id, name, unit, specs, addr;
    ASSERT_TRUE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QString()));
    ASSERT_EQ(id, QStringLiteral("G3"));

    QList<int> shownChosen, clickedChosen;
    int shownCurrent = -1;
    expect([&](TFmSelectGoodsinfo *f) {
        QTest::keyRelease(f, Qt::Key_Control);
        QApplication::setActiveWindow(f);
        f->grab();
        shownChosen = selectedRows(f->DBGridEh1);
        shownCurrent = f->DBGridEh1->currentIndex().row();
        const QRect g1 = f->DBGridEh1->visualRect(f->DBGridEh1->model()->index(0, 0));
        QTest::mouseClick(f->DBGridEh1->viewport(), Qt::LeftButton, {}, g1.center());
        clickedChosen = selectedRows(f->DBGridEh1);
        for (QToolButton *b : f->findChildren<QToolButton *>())
            if (b->defaultAction() == f->ActExit && b->isVisible())
                QTest::mouseClick(b, Qt::LeftButton);
        return f->modalResult();
    });
    QWidget caller;
    QTest::keyPress(&caller, Qt::Key_Control, Qt::ControlModifier); // held as the picker opens
    id.clear();
    ASSERT_TRUE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QString()));
    EXPECT_EQ(shownChosen, QList<int>{2}) << "only the goods picked before looks chosen";
    EXPECT_EQ(shownCurrent, 2);
    EXPECT_EQ(clickedChosen, QList<int>{0});
    EXPECT_EQ(id, QStringLiteral("G1"));
    pump();
}

// A search that finds nothing leaves the stock and price pages empty: they show no layers or
// prices of the goods the list was on before.
TEST_F(GoodsPickerTest, ASearchThatFindsNothingEmptiesTheStockAndPricePages)
{
    expect([](TFmSelectGoodsinfo *f) {
        QApplication::setActiveWindow(f);
        f->AdsMain->first(); // G1, with two layers
        QTabBar *tabs = f->Pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        const int qty = f->DBGridStock->columnOfField("Qty");
        EXPECT_EQ(f->DBGridStock->model()->rowCount(), 2);
        EXPECT_EQ(f->DBGridStock->footerValue(qty), 9.0);
        EXPECT_EQ(f->DBGridPrice->model()->rowCount(), 1);
        f->EdName->setFocus();
        f->EdName->setText(QStringLiteral("没有这种物品"));
        QTest::keyClick(f->EdName, Qt::Key_Return);
        EXPECT_TRUE(f->AdsMain->isEmpty());
        f->grab();
        EXPECT_EQ(f->DBGridStock->model()->rowCount(), 0) << "no layers of the goods shown before";
        EXPECT_EQ(f->DBGridStock->footerValue(qty), 0.0);
        EXPECT_EQ(f->DBGridPrice->model()->rowCount(), 0) << "no prices of the goods shown before";
        return int(plat::mrCancel);
    });
    QString id, name, unit, specs, addr;
    EXPECT_FALSE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QString()));
    pump();
}

TEST_F(GoodsPickerTest, PictureTimerLoadsTheCurrentGoodsImage)
{
    // G2 has a picture, G1 none.
    ASSERT_NO_FATAL_FAILURE(storePicture(QStringLiteral("G2"), QSize(6, 4), Qt::green));

    expect([](TFmSelectGoodsinfo *f) {
        EXPECT_TRUE(f->CkPicture->isChecked());
        f->TimerPicture->stop();
        f->TimerPicture->setInterval(0);  // fire at the next event round
        auto fire = [] { QCoreApplication::processEvents(); };

        f->AdsMain->locate("Goodsid", plat::Variant(QStringLiteral("G2")), {});
        EXPECT_TRUE(f->TimerPicture->isActive());  // a cursor move starts it
        fire();
        EXPECT_FALSE(f->TimerPicture->isActive());  // one shot
        EXPECT_EQ(f->ImgGoods->pixmap().size(), QSize(6, 4));

        f->AdsMain->locate("Goodsid", plat::Variant(QStringLiteral("G1")), {});
        fire();
        EXPECT_TRUE(f->ImgGoods->pixmap().isNull());  // no picture: the box empties

        // unchecked: stopped, and cursor moves do not start it; checking starts it again
        f->AdsMain->locate("Goodsid", plat::Variant(QStringLiteral("G2")), {});
        EXPECT_TRUE(f->TimerPicture->isActive());
        f->CkPicture->setChecked(false);
        EXPECT_FALSE(f->TimerPicture->isActive());
        f->AdsMain->locate("Goodsid", plat::Variant(QStringLiteral("G3")), {});
        f->AdsMain->locate("Goodsid", plat::Variant(QStringLiteral("G2")), {});
        EXPECT_FALSE(f->TimerPicture->isActive());
        fire();
        EXPECT_TRUE(f->ImgGoods->pixmap().isNull());
        f->CkPicture->setChecked(true);
        EXPECT_TRUE(f->TimerPicture->isActive());
        fire();
        EXPECT_EQ(f->ImgGoods->pixmap().size(), QSize(6, 4));

        // a picture larger than the box is shown whole, scaled down with its proportions
        f->AdsMain->locate("Goodsid", plat::Variant(QStringLiteral("G3")), {});
        fire();
        const QSize shown = f->ImgGoods->pixmap().size();
        EXPECT_TRUE(shown.width() <= f->ImgGoods->width() && shown.height() <= f->ImgGoods->height())
            << shown.width() << 'x' << shown.height();
        EXPECT_NEAR(double(shown.width()) / qMax(1, shown.height()), 3.0, 0.1);
        return plat::mrCancel;
    });
    ASSERT_NO_FATAL_FAILURE(storePicture(QStringLiteral("G3"), QSize(900, 300), Qt::blue));
    QString id, name, unit, specs, addr;
    EXPECT_FALSE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QString()));
    QString msg;
    ASSERT_TRUE(calls->execMySQL(QStringLiteral("update Goods set img=null where Goodsid in ('G2','G3')"), msg, false));
    pump();
}

TEST_F(GoodsPickerTest, TypingMovesTheCursorWithoutQueryingAndKeysOfTheQuickSearch)
{
    expect([](TFmSelectGoodsinfo *f) {
        auto type = [](QLineEdit *e, const QString &text) {
            e->setText(text);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text.right(1));
            QCoreApplication::sendEvent(e, &release);
        };
        auto current = [f] { return f->AdsMain->fieldByName("Goodsid").asString(); };
        EXPECT_EQ(f->focusWidget(), f->EdQuick);  // the quick search has the focus at the start
        struct Case
        {
            QLineEdit *field;
            QString text, goods;
        } cases[] = {
            {f->EdGoodsId, "g3", "G3"},
            {f->EdName, "扳手5", "G1"},   // first row whose name starts with it
            {f->EdPym, "bs5", "G2"},      // letter case ignored
            {f->EdBarcode, "690b", "G1"}, // BarCode1 has no hit: BarCode2
            {f->EdSpecs, "S3", "G3"},
            {f->EdName, "无此", "G3"},     // no hit: the cursor stays
        };
        for (const Case &c : cases) {
            type(c.field, c.text);
            EXPECT_EQ(current(), c.goods) << c.text.toStdString();
            c.field->clear();
        }
        EXPECT_EQ(f->AdsMain->recordCount(), 3);  // no query ran

        // quick search: first field with a hit wins; Down and Up move the cursor
        f->EdQuick->setText("JY");
        EXPECT_EQ(current(), QStringLiteral("G3"));
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(f->EdQuick, &up);
        EXPECT_EQ(current(), QStringLiteral("G2"));
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(f->EdQuick, &down);
        EXPECT_EQ(current(), QStringLiteral("G3"));

        // the kind field takes digits only: backspace is dropped too
        f->EdKind->setText("00");
        for (int key : {int(Qt::Key_Backspace), int(Qt::Key_B)}) {
            QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_B ? QStringLiteral("b") : QStringLiteral("\b"));
            QCoreApplication::sendEvent(f->EdKind, &k);
        }
        QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        QCoreApplication::sendEvent(f->EdKind, &one);
        EXPECT_EQ(f->EdKind->text(), QStringLiteral("001"));

        // Enter in the quick search chooses the current row
        f->EdQuick->setText("g1");
        f->EdQuick->returnPressed();
        return f->modalResult();
    });
    QString id, name, unit, specs, addr;
    EXPECT_TRUE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QString()));
    EXPECT_EQ(id, QStringLiteral("G1"));
    pump();
}

TEST_F(GoodsPickerTest, GridColumnsFootersAndTheHiddenPricePage)
{
    expect([](TFmSelectGoodsinfo *f) {
        QStringList shown;
        for (int c : f->DBGridEh1->visibleColumns())
            shown << f->DBGridEh1->column(c).fieldName.toLower();
        EXPECT_EQ(shown.mid(0, 4), (QStringList{"goodsid", "kindname", "cname", "ename"}));
        for (const char *hidden : {"GoodsKind", "Deptid", "period1", "period2", "period3"})
            EXPECT_FALSE(shown.contains(QString::fromLatin1(hidden).toLower())) << hidden;
        EXPECT_EQ(shown.size(), 24);
        EXPECT_EQ(f->DBGridEh1->footerText(f->DBGridEh1->columnOfField("Goodsid")), QStringLiteral("合计："));
        EXPECT_EQ(f->DBGridEh1->footerText(f->DBGridEh1->columnOfField("CName")), QStringLiteral("3"));

        // the price page is hidden; the stock page sums quantity and amount
        EXPECT_FALSE(f->Pages->isTabVisible(2));
        EXPECT_EQ(f->Pages->tabText(2), QStringLiteral("价格信息"));
        f->Pages->setCurrentIndex(1);
        EXPECT_EQ(f->DBGridStock->footerText(f->DBGridStock->columnOfField("FDate")), QStringLiteral("合计："));
        EXPECT_EQ(f->DBGridStock->footerValue(f->DBGridStock->columnOfField("Qty")), 9.0);
        EXPECT_EQ(f->DBGridStock->footerValue(f->DBGridStock->columnOfField("Amount")), 90.0);
        EXPECT_EQ(f->DBGridPrice->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("平日价"));
        EXPECT_EQ(f->DBGridPrice->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("假日价"));
        EXPECT_TRUE(f->DBGridPrice->isReadOnly());
        return plat::mrCancel;
    });
    QString id, name, unit, specs, addr;
    EXPECT_FALSE((new TFmSelectGoodsinfo)->SelectGoodsinfo(id, name, unit, specs, addr, QString()));
    pump();
}
