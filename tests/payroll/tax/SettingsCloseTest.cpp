// The payroll's settings windows (税率设置, 代发格式设置) on every road out with a change typed:
// each road asks whether to save; 是 stores and closes, 否 closes without storing, 取消 keeps
// the window with what was typed. Checked on the server.
#include "PayrollFixture.h"

#include "bank/BankSet.h"
#include "tax/TaxRate.h"

#include "DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kQuestion = QStringLiteral("数据已修改,是否保存?");

class SettingsCloseTest : public PayrollFixture
{
protected:
    // A key as the keyboard sends it: to the control that has the focus.
    static void press(QWidget *window, Qt::Key key)
    {
        QApplication::setActiveWindow(window);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, key);
    }

    // Types into a cell as a clerk does (a click, the text), leaving the cell's editor open.
    static void typeInCell(plat::DataGrid *grid, int row, const QString &field, const QString &text)
    {
        QApplication::setActiveWindow(grid->window());
        const QModelIndex at = grid->model()->index(row, grid->columnOfField(field));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        QTest::keyClicks(grid, text.left(1)); // the first key opens the cell's editor
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != grid && grid->isAncestorOf(editor)) << "the cell's editor is open";
        QTest::keyClicks(editor, text.mid(1));
    }

    struct Road
    {
        const char *name;
        std::function<void(plat::Form *)> take;
    };
    struct Window
    {
        const char *className;
        std::function<void()> open;            // shows the window modally
        std::function<void(plat::Form *)> type; // types the change
        std::function<bool(plat::Form *)> kept; // the window still shows the change
        QString storedSql;
        QString before, typed; // what the server holds before and after the change is stored
        QList<Road> roads;
    };
};

TEST_F(SettingsCloseTest, EveryRoadOutAsksAndTheAnswerDecides)
{
    const Road titleBar{"title bar", [](plat::Form *w) { w->close(); }};
    const Road esc{"Esc", [](plat::Form *w) { press(w, Qt::Key_Escape); }};
    const Road cancel{"C取消", [](plat::Form *w) { static_cast<TFmBankSet *>(w)->BtnCancel->click(); }};
    const QList<Window> windows{
        {"TFmTaxRate",
         [] {
             (new TFmTaxRate)->showModal(); // as the menu shows it; it frees itself when it closes
         },
         [](plat::Form *w) {
             // Entered (Esc in a cell still being typed into undoes the cell, as everywhere).
             plat::DataGrid *grid = static_cast<TFmTaxRate *>(w)->DbgRate;
             typeInCell(grid, 2, QStringLiteral("Deduct"), QStringLiteral("777"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             flushEvents();
         },
         [](plat::Form *w) {
             plat::ClientDataSet *ds = static_cast<TFmTaxRate *>(w)->AdsRate;
             return ds->locate(QStringLiteral("rid"), plat::Variant(3)) && ds->fieldByName(QStringLiteral("Deduct")).asFloat() == 777.0;
         },
         QStringLiteral("select Deduct from TaxRate where rid=3"),
         QStringLiteral("555"),
         QStringLiteral("777"),
         {titleBar, esc}},
        {"TFmBankSet",
         [] { DoBankSet(0, QStringLiteral("测试银行")); },
         [](plat::Form *w) { typeText(static_cast<TFmBankSet *>(w)->EdPath, QStringLiteral("typed.txt")); },
         [](plat::Form *w) { return static_cast<TFmBankSet *>(w)->EdPath->text() == u"typed.txt"; },
         QStringLiteral("select outPath from BankRep where BankNo='T01'"),
         QStringLiteral("old.txt"),
         QStringLiteral("typed.txt"),
         {titleBar, esc, cancel}},
    };
    const struct
    {
        const char *name;
        int answer;
        bool closes, stores;
    } answers[] = {{"是", plat::IdYes, true, true}, {"否", plat::IdNo, true, false}, {"取消", plat::IdCancel, false, false}};

    for (const Window &win : windows) {
        for (const Road &road : win.roads) {
            for (const auto &a : answers) {
                SCOPED_TRACE(std::string(win.className) + " / " + road.name + " / " + a.name);
                execAll({QStringLiteral("update TaxRate set Deduct=555 where rid=3"),
                         QStringLiteral("delete from BankRep where BankNo='T01'"),
                         QStringLiteral("delete from BankRepDtl where BankNo='T01'"),
                         QStringLiteral("insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,iZtid) "
                                        "values ('T01','测试银行','A07','old.txt',1,'逗号',0)"),
                         QStringLiteral("insert into BankRepDtl(BankNo,ItemNo,WageField,bWidth,posVal,bPos) "
                                        "values ('T01',1,'代发金额','0','空格','0')")});
                bool asked = false;
                dialogs.expectDialog(QString::fromLatin1(win.className), [&](QWidget *dlg) {
                    auto *w = static_cast<plat::Form *>(dlg);
                    win.type(w);
                    dialogs.expectMessage(kQuestion, a.answer);
                    road.take(w);
                    flushEvents();
                    asked = dialogs.done();
                    EXPECT_EQ(!w->isVisible(), a.closes);
                    if (a.closes)
                        return w->modalResult();
                    EXPECT_TRUE(win.kept(w)) << "取消 keeps what was typed";
                    EXPECT_EQ(scalar(win.storedSql), win.before);
                    // The run ends: the scripted close asks once more, and 否 leaves.
                    dialogs.expectMessage(kQuestion, plat::IdNo);
                    return int(plat::mrCancel);
                });
                win.open();
                EXPECT_TRUE(asked) << "the road asked";
                EXPECT_EQ(scalar(win.storedSql), a.stores ? win.typed : win.before);
            }
        }
    }
}

// A window looked at and closed without a change closes without a question.
TEST_F(SettingsCloseTest, AnUnchangedWindowClosesWithoutAQuestion)
{
    execAll({QStringLiteral("delete from BankRep where BankNo='T01'"), QStringLiteral("delete from BankRepDtl where BankNo='T01'"),
             QStringLiteral("insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,iZtid) "
                            "values ('T01','测试银行','A07','old.txt',2,'逗号',0)"),
             QStringLiteral("insert into BankRepDtl(BankNo,ItemNo,WageField,bWidth,posVal,bPos) values ('T01',1,'代发金额','0','空格','0')"),
             QStringLiteral("insert into BankRepDtl(BankNo,ItemNo,WageField,bWidth,posVal,bPos) values ('T01',2,'姓名','0','零','0')")});
    dialogs.expectDialog(QStringLiteral("TFmBankSet"), [](QWidget *dlg) {
        auto *w = static_cast<TFmBankSet *>(dlg);
        w->TabParts->setCurrentIndex(1); // looking at another part changes nothing
        w->close();
        EXPECT_FALSE(w->isVisible());
        return w->modalResult();
    });
    EXPECT_FALSE(DoBankSet(0, QStringLiteral("测试银行")));
    dialogs.expectDialog(QStringLiteral("TFmTaxRate"), [](QWidget *dlg) {
        auto *w = static_cast<TFmTaxRate *>(dlg);
        press(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        return w->modalResult();
    });
    (new TFmTaxRate)->showModal();
}

} // namespace
