// The code boxes of an editor's field grid: a box for a code keeps room for the whole code,
// however narrow its window, and the name box sharing its row gives way.
#include "FieldGrid.h"

#include "Form.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The box as painted, with the start of its text in view or with its end.
QImage paintedWith(QLineEdit *box, int cursorAt)
{
    box->setCursorPosition(cursorAt);
    return box->grab().toImage();
}

} // namespace

// A whole code shows in its box at the narrowest the window can be: the first character and
// the last are in view together (the box paints the same with the start or the end of its
// text in view). A code of digits and capitals beside its name (the grid's road), an identity
// card number ending in X and a bank card number (a window's own boxes) alike.
TEST(FieldGrid, ACodeBoxShowsTheWholeCodeAtTheNarrowestWindow)
{
    const struct
    {
        const char *road;
        const char *code;
        int chars; // 0: the grid's own rule, a code beside its name
    } rows[] = {
        {"a code beside its name, as wide as ten characters get", "XBXBXBXBXB", 0},
        {"an identity card number", "44030019800229001X", 18},
        {"a bank card number", "6222020200112233445", 19},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.road);
        QWidget window;
        keskar::FieldGrid grid(&window, new QGridLayout(&window), 1);
        const keskar::FieldGrid::CellRow cell = grid.cellRow();
        auto *code = new QLineEdit(cell.box);
        cell.row->addWidget(code, 1);
        if (r.chars > 0) {
            keskar::keepCodeWhole(code, r.chars);
            cell.row->addWidget(new QLineEdit(cell.box), 1);
        } else {
            grid.shownBeside(cell.box, "name");
        }
        grid.place(QStringLiteral("代码:"), cell.box);
        window.show();
        window.resize(window.minimumSizeHint().width(), window.height());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.width(), window.minimumSizeHint().width());

        code->clearFocus(); // no text cursor in the pictures
        code->setText(QString::fromLatin1(r.code));
        EXPECT_EQ(paintedWith(code, 0), paintedWith(code, code->text().size())) << "the box is " << code->width() << " px wide";
    }
}

// A box its window gave a width of its own keeps it: the rule widens only boxes that take the
// room they are given.
TEST(FieldGrid, ACodeBoxOfAWidthOfItsOwnKeepsIt)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *code = new QLineEdit(&window);
    code->setFixedWidth(40);
    row->addWidget(code);
    keskar::keepCodeWhole(code, 18);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(code->width(), 40);
}

// A condition dialog whose Enter runs its query, as the query windows' own key step does.
class QueryOnEnter : public plat::Form
{
public:
    explicit QueryOnEnter(bool on) : m_on(on) {}
    int queries = 0;

protected:
    bool onKeyDown(QKeyEvent *event) override
    {
        if (!m_on || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
            return false;
        ++queries;
        return true;
    }

private:
    bool m_on;
};

// The "..." beside a code box stands out of the Tab chain: Tab and Enter go from the code to
// the next box that takes typing, so a date typed next lands there, never on the button nor in
// the name shown beside it; the button is reached by the mouse and by Ctrl+Enter in its box,
// tool button and push button alike, also in a window whose Enter runs its query (Ctrl+Enter
// there picks and runs no query). Ctrl+Enter hands the typed code over before the button runs,
// as leaving the box would.
TEST(FieldGrid, TheButtonBesideACodeIsReachedByTheMouseAndItsKeyNotByTab)
{
    const struct
    {
        const char *road;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool picks;
    } roads[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        {"Enter", Qt::Key_Return, Qt::NoModifier, false},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, true},
    };
    for (const bool query : {false, true})
    for (const bool push : {false, true})
        for (const auto &r : roads) {
            if (query && r.key == Qt::Key_Return && !r.mods)
                continue; // Enter there runs the query
            SCOPED_TRACE(std::string(query ? "a window whose Enter queries, " : "") + (push ? "a push button, " : "a tool button, ")
                         + r.road);
            QueryOnEnter window(query);
            keskar::FieldGrid grid(&window, new QGridLayout(&window), 1);
            auto *code = grid.make<QLineEdit>("EdContract");
            QAbstractButton *button = nullptr;
            QWidget *cell = nullptr;
            if (push) {
                QPushButton *b = nullptr;
                cell = grid.withButton(code, b, "BtnContract");
                button = b;
            } else {
                QToolButton *b = nullptr;
                cell = grid.withButton(code, b, "BtnContract");
                button = b;
            }
            QLineEdit *name = grid.shownBeside(cell, "EdCustName");
            grid.place(QStringLiteral("合同号:"), cell);
            auto *date = grid.add(QStringLiteral("日期:"), grid.make<QLineEdit>("EdDate"));
            int picks = 0;
            QStringList steps; // the code looked up (as leaving the box does), the picker run
            QObject::connect(button, &QAbstractButton::clicked, [&picks, &steps] {
                ++picks;
                steps << QStringLiteral("pick");
            });
            const QObject listening; // goes before `steps`: the window's end leaves the box too
            QObject::connect(code, &QLineEdit::editingFinished, &listening,
                             [&steps, code] { steps << QStringLiteral("look up ") + code->text(); });
            window.show();
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            code->setFocus();
            QTest::keyClicks(code, QStringLiteral("HT01"));
            QTest::keyClick(code, r.key, r.mods);
            EXPECT_EQ(picks, r.picks ? 1 : 0);
            ASSERT_FALSE(steps.isEmpty());
            EXPECT_EQ(steps.first(), QStringLiteral("look up HT01")) << "the typed code is handed over first";
            EXPECT_EQ(window.queries, 0);
            if (r.picks) {
                EXPECT_EQ(QApplication::focusWidget(), code) << "the keys stay in the code box";
            } else {
                EXPECT_EQ(QApplication::focusWidget(), date) << "the keys go on to the next box";
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2026-03-05"));
                EXPECT_EQ(date->text(), QStringLiteral("2026-03-05"));
                EXPECT_EQ(name->text(), QString());
            }
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(picks, r.picks ? 2 : 1) << "the mouse presses it";
        }
}
