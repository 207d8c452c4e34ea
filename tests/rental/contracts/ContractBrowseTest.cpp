// A saved contract shown in 浏览 in its editor, driven by keys as a clerk drives it: the first
// key typed into a price cell turns the editor to 修改, so that every road out (the title bar,
// X退出, Esc) asks before anything typed is stored or dropped; 否 keeps the editor with the
// price, 是 leaves and the server keeps the price it had. A price the clerk saves is stored.
// Ctrl+V on a price-line cell pastes into it as typing would. A line takes only what its row
// can hold: a price past its column and a pump type that names none are refused in their cells.
#include "ModuleWindowTest.h"

#include "contracts/ContractEd.h"
#include "contracts/Contracts.h"

#include "DataGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

class ContractBrowseTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from ContractDtl where billno='HTB1'"),
            QStringLiteral("delete from Contract where billno='HTB1'"),
            QStringLiteral("delete from customer where custno='CB1'"),
            QStringLiteral("insert into customer(custno,custName,payway,cType) values('CB1','城南建设',1,0)"),
            QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName) values('HTB1','2024-03-01','CB1','城南建设','南区厂房')"),
            QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values('HTB1','37米',18,2800,1200,1600)"),
        });
        w = open<TFmContract>(QStringLiteral("TFmContract"));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("billno"), plat::Variant(QStringLiteral("HTB1"))));
    }

    QString storedPrice() { return scalar(QStringLiteral("select priceTB3 from ContractDtl where billno='HTB1'")); }

    // A key as the keyboard sends it: to the control that has the focus.
    static void press(QWidget *window, int key, Qt::KeyboardModifiers mods = {})
    {
        QApplication::setActiveWindow(window);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key(key), mods);
    }
    // Keys typed one by one to the control that has the focus: the first opens the cell.
    static void typeKeys(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    static void clickCell(plat::DataGrid *grid, int row, const QString &field)
    {
        QApplication::setActiveWindow(grid->window());
        const QModelIndex at = grid->model()->index(row, grid->columnOfField(field));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    }
    // The editor opened on the contract by the list's 修改 and saved by S保存: shown in 浏览.
    void inBrowsedEditor(const std::function<void(TFmContractEd *)> &script)
    {
        dialogs.expectDialog(QStringLiteral("TFmContractEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmContractEd *>(dlg);
            press(ed, Qt::Key_S, Qt::AltModifier);
            flushEvents();
            EXPECT_TRUE(ed->RzStatusPanel->text().startsWith(QStringLiteral("状态:浏览"))) << ed->RzStatusPanel->text().toStdString();
            script(ed);
            return ed->modalResult();
        });
        w->ActEdit->execute();
        flushEvents();
    }

    TFmContract *w = nullptr;
};

TEST_F(ContractBrowseTest, ThePriceTypedInBrowseTurnsTheEditorToChangeAndEveryCloseAsks)
{
    struct Road
    {
        const char *name;
        bool enterFirst; // Esc in a cell being typed undoes the cell: the price is entered first
        std::function<void(TFmContractEd *)> close;
    };
    const Road roads[] = {
        {"the title bar", false, [](TFmContractEd *ed) { ed->close(); }},
        {"X退出", false, [](TFmContractEd *ed) { press(ed, Qt::Key_X, Qt::AltModifier); }},
        {"Esc", true, [](TFmContractEd *ed) { press(ed, Qt::Key_Escape); }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        bool closed = false;
        inBrowsedEditor([&](TFmContractEd *ed) {
            clickCell(ed->DbgPrice, 0, QStringLiteral("priceTB3"));
            typeKeys(QStringLiteral("25"));
            EXPECT_TRUE(ed->RzStatusPanel->text().startsWith(QStringLiteral("状态:修改"))) << ed->RzStatusPanel->text().toStdString();
            if (road.enterFirst) {
                press(ed, Qt::Key_Return);
                flushEvents(); // the cell hands its text over once the key is handled
            }
            dialogs.expectMessage(QStringLiteral("正在修改记录，你要退出吗？"), plat::IdNo);
            road.close(ed);
            flushEvents();
            EXPECT_TRUE(ed->isVisible()) << "否 closed the editor";
            EXPECT_EQ(ed->DbgPrice->dataModel()->cellText(0, ed->DbgPrice->columnOfField(QStringLiteral("priceTB3"))),
                      QStringLiteral("25"));
            EXPECT_EQ(storedPrice(), QStringLiteral("1600")) << "stored before the question was answered";
            dialogs.expectMessage(QStringLiteral("正在修改记录，你要退出吗？"), plat::IdYes);
            road.close(ed);
            flushEvents();
            closed = !ed->isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(storedPrice(), QStringLiteral("1600"));
        EXPECT_EQ(errors, QStringList{});
    }

    // Saved by the clerk, the price is stored.
    inBrowsedEditor([&](TFmContractEd *ed) {
        clickCell(ed->DbgPrice, 0, QStringLiteral("priceTB3"));
        typeKeys(QStringLiteral("1700"));
        press(ed, Qt::Key_S, Qt::AltModifier); // the price line's S保存, or the editor's
        flushEvents();
        press(ed, Qt::Key_X, Qt::AltModifier); // nothing left unsaved: no question
    });
    EXPECT_EQ(storedPrice(), QStringLiteral("1700"));
}

TEST_F(ContractBrowseTest, CtrlVPastesIntoAPriceLineCellAsTypingWould)
{
    inBrowsedEditor([&](TFmContractEd *ed) {
        QApplication::clipboard()->setText(QStringLiteral("52米"));
        clickCell(ed->DbgPrice, 0, QStringLiteral("ctname"));
        press(ed, Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(ed->RzStatusPanel->text().startsWith(QStringLiteral("状态:修改")));
        press(ed, Qt::Key_Return);
        flushEvents();
        // A price the column cannot read is refused as typed text is, and stays to be mended.
        QApplication::clipboard()->setText(QStringLiteral("1600元"));
        clickCell(ed->DbgPrice, 0, QStringLiteral("priceTB3"));
        press(ed, Qt::Key_V, Qt::ControlModifier);
        press(ed, Qt::Key_Return);
        flushEvents();
        EXPECT_EQ(errors.size(), 1);
        errors.clear();
        QWidget *cell = QApplication::focusWidget();
        ASSERT_TRUE(cell && ed->DbgPrice->isAncestorOf(cell));
        EXPECT_EQ(cell->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("1600元"));
        press(ed, Qt::Key_Escape); // the cell undone
        press(ed, Qt::Key_S, Qt::AltModifier);
        flushEvents();
        press(ed, Qt::Key_X, Qt::AltModifier);
    });
    EXPECT_EQ(rows(QStringLiteral("select ctname,priceTB3 from ContractDtl where billno='HTB1'")), QStringList{"52米|1600"});
}

} // namespace

// A new line typed by keys as the clerk typed it: "37" for 37米 and a price its column cannot
// hold, each refused in its cell as it is left, naming it, the keys staying there with the text
// selected; the line's S保存 pressed over the refused price says it again from the cell, never
// the program-error window, and the keys stay for the corrected price. Once mended, the line
// is stored as typed.
TEST_F(ContractBrowseTest, ANewLineTakesOnlyWhatItsRowCanHold)
{
    const auto selectedText = [] {
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return line ? line->selectedText() : QString();
    };
    const auto commitChinese = [](const QString &text) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &commit);
    };
    inBrowsedEditor([&](TFmContractEd *ed) {
        QTest::mouseClick(ed->BtnAddLine, Qt::LeftButton);
        flushEvents();
        const int newRow = ed->AdsPrice->recNo() - 1;
        clickCell(ed->DbgPrice, newRow, QStringLiteral("ctname"));
        typeKeys(QStringLiteral("37"));
        QWidget *pump = QApplication::focusWidget();
        errors.clear();
        press(ed, Qt::Key_Tab);
        flushEvents();
        EXPECT_EQ(errors, QStringList{QStringLiteral("泵式[37]不存在,请重新输入或选择!")});
        EXPECT_EQ(QApplication::focusWidget(), pump) << "the pump type's cell keeps the keys";
        EXPECT_EQ(selectedText(), QStringLiteral("37"));
        EXPECT_TRUE(ed->AdsPrice->fieldByName(QStringLiteral("ctname")).asString().isEmpty());
        typeKeys(QStringLiteral("37"));
        commitChinese(QStringLiteral("米"));
        press(ed, Qt::Key_Tab);
        flushEvents();
        EXPECT_EQ(ed->AdsPrice->fieldByName(QStringLiteral("ctname")).asString(), QStringLiteral("37米"));

        clickCell(ed->DbgPrice, newRow, QStringLiteral("priceFL"));
        typeKeys(QStringLiteral("99999999999"));
        QWidget *price = QApplication::focusWidget();
        errors.clear();
        sink.texts.clear();
        QTest::mouseClick(ed->BtnSaveLine, Qt::LeftButton);
        flushEvents();
        EXPECT_EQ(errors, QStringList{QStringLiteral("[价格方量]的值99999999999太大,不能保存:该项目最多10位整数.")});
        EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(u'\n').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), price) << "the price's cell keeps the keys";
        EXPECT_EQ(selectedText(), QStringLiteral("99999999999"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ContractDtl where billno='HTB1'")), QStringLiteral("1"));
        typeKeys(QStringLiteral("2800"));
        QTest::mouseClick(ed->BtnSaveLine, Qt::LeftButton);
        flushEvents();
        press(ed, Qt::Key_X, Qt::AltModifier);
    });
    EXPECT_EQ(rows(QStringLiteral("select ctname,priceFL from ContractDtl where billno='HTB1' order by itemno")),
              (QStringList{QStringLiteral("37米|18"), QStringLiteral("37米|2800")}));
}
