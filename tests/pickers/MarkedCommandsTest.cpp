// An Alt+letter runs only a command the window shows and enables, in the dialogs the business
// windows open through the common functions against the stand-in server. A picker's base
// window holds 新增, 修改, 删除, 数据导出 and 报表设计 without placing them: their letters (N, E,
// D, T) insert no blank row and write no operation-log row, and 选择 still hands back the
// row chosen. The logon module's dialogs hold the same unplaced commands: their letters write
// no log row either.
#include "MainWindowFixture.h"

#include "GoodsPicker.h"
#include "RecordPickers.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

class MarkedCommandsTest : public MainWindowTest
{
protected:
    int logRows() { return rows(QStringLiteral("select count(*) n from logFile"), {QStringLiteral("n")}).value(0).toInt(); }

    // Alt+letter as the keyboard sends it: to the control that has the focus.
    static void altKey(QWidget *window, Qt::Key key)
    {
        QApplication::setActiveWindow(window);
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, key, Qt::AltModifier);
    }
};

constexpr Qt::Key unplacedLetters[] = {Qt::Key_N, Qt::Key_E, Qt::Key_D, Qt::Key_T};

TEST_F(MarkedCommandsTest, APickersUnplacedCommandsRunNothingAndSelectStillChooses)
{
    struct Picker
    {
        const char *className;
        const char *keyField;
        const char *chosen;
        std::function<QString(ICommonFunction *)> choose; // the key handed back, empty when none
    };
    const Picker pickers[] = {
        {"TFmSelectGoodsinfo", "Goodsid", "G2",
         [](ICommonFunction *cf) {
             QString id, name, unit, specs, addr;
             double price = 0, price1 = 0;
             bool pause = false, b2 = false;
             return cf->SelectGoodsinfo(id, name, unit, specs, addr, price, price1, pause, b2, QString()) ? id : QString();
         }},
        {"TFmSelectEmp", "EmpId", "E2",
         [](ICommonFunction *cf) {
             QString id, no, name;
             return cf->selectEmp(id, no, name) ? id : QString();
         }},
        {"TFmSelectContract", "billno", "HT002",
         [](ICommonFunction *cf) {
             QString bill, custNo, custName, prj, addr;
             double d[6] = {};
             return cf->SelectContract(bill, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5]) ? bill : QString();
         }},
    };
    for (const Picker &p : pickers) {
        SCOPED_TRACE(p.className);
        const int logged = logRows();
        dialogs.expectDialog(QString::fromLatin1(p.className), [&](QWidget *w) {
            auto *picker = static_cast<TSelectFmBillBaseFm *>(w);
            EXPECT_TRUE(picker->AdsMain->locate(QString::fromLatin1(p.keyField), plat::Variant(QString::fromLatin1(p.chosen)), {}));
            const int count = picker->AdsMain->recordCount();
            for (const Qt::Key key : unplacedLetters) {
                SCOPED_TRACE(QKeySequence(key).toString().toStdString());
                altKey(picker, key);
                flushEvents();
                EXPECT_EQ(picker->AdsMain->recordCount(), count) << "a row was inserted or deleted";
                EXPECT_EQ(picker->AdsMain->state(), plat::DataSetState::Browse);
                EXPECT_EQ(picker->AdsMain->fieldByName(QString::fromLatin1(p.keyField)).asString(), QString::fromLatin1(p.chosen));
            }
            altKey(picker, Qt::Key_X); // "&X选择", shown on the tool bar
            return picker->modalResult();
        });
        EXPECT_EQ(p.choose(cf), QString::fromLatin1(p.chosen));
        flushEvents();
        EXPECT_EQ(logRows(), logged) << "an operation-log row for a command that never ran";
    }
}

TEST_F(MarkedCommandsTest, ALogonDialogsUnplacedCommandsWriteNoLogRow)
{
    const int logged = logRows();
    dialogs.expectDialog(QStringLiteral("TFmChangePasswd"), [&](QWidget *w) {
        for (const Qt::Key key : unplacedLetters) {
            altKey(w, key);
            flushEvents();
        }
        EXPECT_TRUE(w->isVisible());
        return int(plat::mrCancel);
    });
    cf->ChangePasswd();
    flushEvents();
    EXPECT_EQ(logRows(), logged);
}

} // namespace
