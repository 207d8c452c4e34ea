// A box or cell whose typed text is refused keeps the keys: whichever road the clerk tried to
// leave it by, it says why once, keeps the focus with its text selected, and the keys typed
// next land in it, never in the box the clerk was on the way to. Messages here take the focus
// as a real message box does.
#include "Action.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "Form.h"
#include "GridFixture.h"

#include "ErrorHandlerScope.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QFormLayout>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A record's boxes (a number, a date, a typed code with the read-only name beside it) above a
// grid of lines, with a save command on a tool bar.
struct RecordWindow
{
    RecordWindow()
    {
        gridtest::fill(record);
        gridtest::fill(lines);
        record.onFieldValidate(QStringLiteral("code"), [](Field &, Variant &v) {
            if (v.toString() == QStringLiteral("ZZ"))
                throw DataSetError(QStringLiteral("部门[ZZ]不存在,请重新输入或选择!"));
        });
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new QToolBar(&window);
        layout->addWidget(bar);
        auto *form = new QFormLayout;
        layout->addLayout(form);
        const auto box = [&](DbEdit *e, const char *field, const QString &label) {
            e->setDataField(&record, QString::fromLatin1(field));
            form->addRow(label, e);
            return e;
        };
        first = box(new DbEdit(&window), "name", QStringLiteral("姓名"));
        qty = box(new DbNumberEdit(&window), "qty", QStringLiteral("数量"));
        day = new DbDateEdit(&window);
        day->setDataField(&record, QStringLiteral("day"));
        form->addRow(QStringLiteral("日期"), day);
        code = box(new DbEdit(&window), "code", QStringLiteral("部门"));
        codeName = box(new DbEdit(&window), "name", QStringLiteral("部门名称"));
        codeName->setReadOnly(true);
        last = box(new DbNumberEdit(&window), "amount", QStringLiteral("金额"));
        grid = new DataGrid(&window);
        grid->setDataSet(&lines);
        layout->addWidget(grid);
        save = new Action(QStringLiteral("&S保存"), &window);
        save->setHandler([this] { ++saves; });
        bar->addAction(save);
        button = qobject_cast<QToolButton *>(bar->widgetForAction(save));
        window.resize(600, 500);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    ClientDataSet record, lines;
    Form window;
    DbEdit *first, *qty, *code, *codeName, *last;
    DbDateEdit *day;
    DataGrid *grid;
    Action *save;
    QToolButton *button = nullptr;
    int saves = 0;
};

QString selectedText(QWidget *w)
{
    auto *line = qobject_cast<QLineEdit *>(w);
    return line ? line->selectedText() : QString();
}

} // namespace

TEST(RefusedInput, ARefusedBoxOrCellKeepsTheKeysOnEveryRoad)
{
    RecordWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ASSERT_NE(w.button, nullptr);
    const int qtyColumn = w.grid->columnOfField(QStringLiteral("qty"));
    const QString lastShown = w.last->text();

    struct Kind
    {
        const char *name;
        std::function<QWidget *(const QString &)> type; // types the text; returns the widget typed into
        QString refused, message, mended;
        std::function<QString()> taken; // the field's value once the mended text went in
    };
    const auto typeIntoBox = [](QWidget *box) {
        return [box](const QString &text) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, text);
            return box;
        };
    };
    const Kind kinds[] = {
        {"number box", typeIntoBox(w.qty), QStringLiteral("abc"), QStringLiteral("数量：“abc”不是有效的整数"), QStringLiteral("7"),
         [&] { return w.record.fieldByName(QStringLiteral("qty")).asString(); }},
        {"date box", typeIntoBox(w.day), QStringLiteral("2024-02-30"), QStringLiteral("日期“2024-02-30”不存在"),
         QStringLiteral("2024-02-28"), [&] { return w.record.fieldByName(QStringLiteral("day")).asDateTime().date().toString(Qt::ISODate); }},
        {"typed code box", typeIntoBox(w.code), QStringLiteral("ZZ"), QStringLiteral("部门[ZZ]不存在"), QStringLiteral("AB"),
         [&] { return w.record.fieldByName(QStringLiteral("code")).asString(); }},
        {"grid cell",
         [&](const QString &text) {
             const QModelIndex cell = w.grid->model()->index(0, qtyColumn);
             QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.grid->visualRect(cell).center());
             QTest::keyClick(w.grid->viewport(), Qt::Key_F2);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(QApplication::focusWidget(), text);
             return QApplication::focusWidget();
         },
         QStringLiteral("abc"), QStringLiteral("数量：“abc”不是有效的整数"), QStringLiteral("7"),
         [&] { return w.lines.fieldByName(QStringLiteral("qty")).asString(); }},
    };
    struct Road
    {
        const char *name;
        std::function<void(QWidget *typing)> run;
    };
    const Road roads[] = {
        {"Tab", [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_Tab); }},
        {"Shift+Tab", [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"a click into another box", [&](QWidget *) { QTest::mouseClick(w.last, Qt::LeftButton); }},
        {"the tool button", [&](QWidget *) { QTest::mouseClick(w.button, Qt::LeftButton); }},
        {"Alt+S", [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_S, Qt::AltModifier); }},
        {"a save", [&](QWidget *) { EXPECT_FALSE(w.save->execute()); }},
    };
    for (const Kind &k : kinds)
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(k.name) + " left by " + road.name);
            QStringList told;
            const ErrorHandlerScope errors([&](std::exception_ptr e) { told << exceptionText(e); });
            const QString before = k.taken();
            {
                const MessagesTakeFocus boxes;
                QWidget *typing = k.type(k.refused);
                road.run(typing);
                QCoreApplication::processEvents();
                ASSERT_EQ(told.size(), 1) << "said once: " << told.join(u'\n').toStdString();
                EXPECT_TRUE(told[0].contains(k.message)) << told[0].toStdString();
                EXPECT_EQ(w.saves, 0) << "the command did not run";
                ASSERT_EQ(QApplication::focusWidget(), typing) << "the focus stays in the refused box";
                EXPECT_EQ(selectedText(QApplication::focusWidget()), k.refused) << "its text selected";
                EXPECT_EQ(k.taken(), before) << "the field keeps its value";
            }
            // The keys typed next go into the refused box and replace its text.
            QTest::keyClicks(QApplication::focusWidget(), k.mended);
            EXPECT_TRUE(commitEditors(&w.window));
            EXPECT_EQ(told.size(), 1);
            EXPECT_EQ(k.taken(), k.mended);
            EXPECT_EQ(w.last->text(), lastShown) << "nothing went into the box clicked";
            EXPECT_EQ(w.codeName->text(), QStringLiteral("张三")) << "nor into the read-only name";
            w.record.cancel();
            w.lines.cancel();
        }
}

