// The payroll's settings windows (税率设置, 代发格式设置, the latter run modally by the bank run
// and opened from the menu) on every road out with a change typed: each road asks whether to
// save; 是 stores and closes, 否 closes without storing, 取消 keeps the window with what was
// typed. Checked on the server.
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
        // Shows the window as the program does and runs the script while it is on screen; the
        // script answers the window's modal result.
        std::function<void(const std::function<int(plat::Form *)> &)> run;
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
    const auto typePath = [](plat::Form *w) { typeText(static_cast<TFmBankSet *>(w)->EdPath, QStringLiteral("typed.txt")); };
    const auto pathKept = [](plat::Form *w) { return static_cast<TFmBankSet *>(w)->EdPath->text() == u"typed.txt"; };
    const QList<Window> windows{
        {"TFmTaxRate",
         [this](const auto &script) {
             dialogs.expectDialog(QStringLiteral("TFmTaxRate"), [script](QWidget *w) { return script(static_cast<plat::Form *>(w)); });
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
         [this](const auto &script) {
             dialogs.expectDialog(QStringLiteral("TFmBankSet"), [script](QWidget *w) { return script(static_cast<plat::Form *>(w)); });
             DoBankSet(0, QStringLiteral("测试银行"));
         },
         typePath, pathKept, QStringLiteral("select outPath from BankRep where BankNo='T01'"), QStringLiteral("old.txt"),
         QStringLiteral("typed.txt"), {titleBar, esc, cancel}},
        {"TFmBankSet from the menu",
         [this](const auto &script) {
             // the menu's window shows the first bank of the employees' pick list
             exec(QStringLiteral("update sysFields set columnvals='测试银行,工商银行' where tableename='employees' and columnename='yhmc'"));
             auto *w = open<TFmBankSet>(QStringLiteral("TFmBankSet"));
             ASSERT_NE(w, nullptr);
             ASSERT_EQ(w->EdPath->text(), QStringLiteral("old.txt"));
             script(w);
             for (const QPointer<plat::Form> &f : std::as_const(this->windows))
                 delete f.data(); // a window that stayed goes without a word
             this->windows.clear();
             flushEvents();
         },
         typePath, pathKept, QStringLiteral("select outPath from BankRep where BankNo='T01'"), QStringLiteral("old.txt"),
         QStringLiteral("typed.txt"), {titleBar, esc, cancel}},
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
                win.run([&](plat::Form *w) {
                    QApplication::setActiveWindow(w);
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
                    if (w->isShownModally())
                        dialogs.expectMessage(kQuestion, plat::IdNo);
                    return int(plat::mrCancel);
                });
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
