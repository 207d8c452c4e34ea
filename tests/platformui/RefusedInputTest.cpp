// A box or cell whose typed text is refused keeps the keys: whichever road the clerk tried to
// leave it by, it says why once, keeps the focus with its text selected on its tab page (the
// tab bar and the page agree), and the keys typed next land in it, never in the box the clerk
// was on the way to. Messages here take the focus as a real message box does.
#include "Action.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "Form.h"
#include "GridFindDialog.h"
#include "GridFixture.h"
#include "InputError.h"
#include "RefusedInput.h"

#include "ErrorHandlerScope.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A record's boxes (a number, a date, a typed code with the read-only name beside it) above a
// grid of lines on the first tab page, a yes/no box on the second; a save command on a tool
// bar, a cancel that takes nothing typed, and the plain push buttons of a dialog: 确定 and a
// navigator's ✗ that drops what is typed.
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
        pages = new QTabWidget(&window);
        layout->addWidget(pages);
        auto *first = new QWidget;
        auto *form = new QFormLayout;
        auto *firstLayout = new QVBoxLayout(first);
        firstLayout->addLayout(form);
        pages->addTab(first, QStringLiteral("&1.基本资料"));
        auto *second = new QWidget;
        auto *secondForm = new QFormLayout(second);
        pages->addTab(second, QStringLiteral("&2.其它资料"));
        const auto box = [&](DbEdit *e, const char *field, const QString &label, QFormLayout *on) {
            e->setDataField(&record, QString::fromLatin1(field));
            on->addRow(label, e);
            return e;
        };
        this->first = box(new DbEdit, "name", QStringLiteral("姓名"), form);
        qty = box(new DbNumberEdit, "qty", QStringLiteral("数量"), form);
        day = new DbDateEdit;
        day->setDataField(&record, QStringLiteral("day"));
        form->addRow(QStringLiteral("日期"), day);
        code = box(new DbEdit, "code", QStringLiteral("部门"), form);
        codeName = box(new DbEdit, "name", QStringLiteral("部门名称"), form);
        codeName->setReadOnly(true);
        last = box(new DbNumberEdit, "amount", QStringLiteral("金额"), form);
        list = new QComboBox;
        list->addItems({QStringLiteral("在职"), QStringLiteral("离职")});
        form->addRow(QStringLiteral("人员类型"), list);
        paid = box(new DbEdit, "paid", QStringLiteral("已付"), secondForm);
        grid = new DataGrid;
        grid->setDataSet(&lines);
        firstLayout->addWidget(grid);
        QObject::connect(pages, &QTabWidget::currentChanged, pages, [this](int page) {
            pageSeen = page;
            pagesTurned << page;
        });
        save = new Action(QStringLiteral("&S保存"), &window);
        save->setHandler([this] { ++saves; });
        bar->addAction(save);
        button = qobject_cast<QToolButton *>(bar->widgetForAction(save));
        cancel = new Action(QStringLiteral("&C取消"), &window);
        setCommitsTyping(cancel, false);
        cancel->setHandler([this] {
            // 取消 asks its one question, then drops what is typed.
            if (messageBox(QStringLiteral("正在编辑中,确定取消吗?"), QStringLiteral("提示"), MbYesNo) != IdYes)
                return;
            ++cancels;
            dropEditors(&window);
        });
        bar->addAction(cancel);
        cancelButton = qobject_cast<QToolButton *>(bar->widgetForAction(cancel));
        auto *buttons = new QHBoxLayout;
        layout->addLayout(buttons);
        ok = new QPushButton(QStringLiteral("&O确定"), &window);
        QObject::connect(ok, &QPushButton::clicked, ok, [this] { ++oks; });
        drop = new QPushButton(QStringLiteral("✗"), &window);
        setCommitsTyping(drop, false);
        QObject::connect(drop, &QPushButton::clicked, drop, [this] {
            ++cancels;
            dropEditors(&window);
        });
        buttons->addWidget(ok);
        buttons->addWidget(drop);
        window.resize(600, 600);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // The page shown, its tab, and the page the window was last told of, all the same.
    bool pageAgrees(int page) const
    {
        return pages->tabBar()->currentIndex() == page && pages->widget(page)->isVisible() && pageSeen == page;
    }

    ClientDataSet record, lines;
    Form window;
    QTabWidget *pages;
    DbEdit *first, *qty, *code, *codeName, *last, *paid;
    QComboBox *list;
    DbDateEdit *day;
    DataGrid *grid;
    Action *save, *cancel;
    QToolButton *button = nullptr, *cancelButton = nullptr;
    QPushButton *ok, *drop;
    int saves = 0, oks = 0, cancels = 0, pageSeen = 0;
    QList<int> pagesTurned; // every page the window was told of, in order
};

QString selectedText(QWidget *w)
{
    auto *line = qobject_cast<QLineEdit *>(w);
    return line ? line->selectedText() : QString();
}

// Types `text` over what `box` shows.
QWidget *typeInto(QWidget *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    return box;
}

QWidget *typeIntoCell(DataGrid *grid, int column, const QString &text)
{
    const QModelIndex cell = grid->model()->index(0, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::keyClick(grid->viewport(), Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    return QApplication::focusWidget();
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
    const Kind kinds[] = {
        {"number box", [&](const QString &t) { return typeInto(w.qty, t); }, QStringLiteral("abc"),
         QStringLiteral("数量：“abc”不是有效的整数"), QStringLiteral("7"),
         [&] { return w.record.fieldByName(QStringLiteral("qty")).asString(); }},
        {"date box", [&](const QString &t) { return typeInto(w.day, t); }, QStringLiteral("2024-02-30"),
         QStringLiteral("日期“2024-02-30”不存在"), QStringLiteral("2024-02-28"),
         [&] { return w.record.fieldByName(QStringLiteral("day")).asDateTime().date().toString(Qt::ISODate); }},
        {"typed code box", [&](const QString &t) { return typeInto(w.code, t); }, QStringLiteral("ZZ"),
         QStringLiteral("部门[ZZ]不存在"), QStringLiteral("AB"), [&] { return w.record.fieldByName(QStringLiteral("code")).asString(); }},
        {"grid cell", [&](const QString &t) { return typeIntoCell(w.grid, qtyColumn, t); }, QStringLiteral("abc"),
         QStringLiteral("数量：“abc”不是有效的整数"), QStringLiteral("7"),
         [&] { return w.lines.fieldByName(QStringLiteral("qty")).asString(); }},
        // A number that reads but that its column (a 4-byte integer) cannot hold.
        {"number box past its field's size", [&](const QString &t) { return typeInto(w.qty, t); },
         QStringLiteral("99999999999"), QStringLiteral("[数量]的值99999999999超出范围,不能保存"), QStringLiteral("7"),
         [&] { return w.record.fieldByName(QStringLiteral("qty")).asString(); }},
        {"grid cell past its field's size", [&](const QString &t) { return typeIntoCell(w.grid, qtyColumn, t); },
         QStringLiteral("99999999999"), QStringLiteral("[数量]的值99999999999超出范围,不能保存"), QStringLiteral("7"),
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
        {"Enter", [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_Return); }},
        {"a click into another box", [&](QWidget *) { QTest::mouseClick(w.last, Qt::LeftButton); }},
        {"a click on a list", [&](QWidget *) { QTest::mouseClick(w.list, Qt::LeftButton); }},
        {"the tool button", [&](QWidget *) { QTest::mouseClick(w.button, Qt::LeftButton); }},
        {"Alt+S", [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_S, Qt::AltModifier); }},
        {"a save", [&](QWidget *) { EXPECT_FALSE(w.save->execute()); }},
        {"a plain push button", [&](QWidget *) { QTest::mouseClick(w.ok, Qt::LeftButton); }},
        {"the push button's Alt+O", [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_O, Qt::AltModifier); }},
        {"a click on the other tab",
         [&](QWidget *) { QTest::mouseClick(w.pages->tabBar(), Qt::LeftButton, {}, w.pages->tabBar()->tabRect(1).center()); }},
        {"the other tab's Alt+2", [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_2, Qt::AltModifier); }},
        {"the program turning the page", [&](QWidget *) { w.pages->setCurrentIndex(1); }},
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
                w.pagesTurned.clear();
                road.run(typing);
                QCoreApplication::processEvents();
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "nothing dropped down over the refused box";
                while (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                ASSERT_EQ(told.size(), 1) << "said once: " << told.join(u'\n').toStdString();
                EXPECT_TRUE(told[0].contains(k.message)) << told[0].toStdString();
                EXPECT_EQ(w.saves + w.oks, 0) << "the command did not run";
                EXPECT_TRUE(w.pageAgrees(0)) << "the refused box's page is shown and its tab is current";
                // The clerk's roads never turn the page under a refused box (its commands, those
                // of page 1, stay); one the program turns comes back.
                if (QLatin1String(road.name) != QLatin1String("the program turning the page"))
                    EXPECT_TRUE(w.pagesTurned.isEmpty()) << "the page turned";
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

// The one refusal step of a window's own check (refuseInput for a box, keepKeysInField for a
// record's field) gives the keys to every kind of box alike: a line, a list typed into, a date
// box, a spin box, a box on a tab page not shown (its page brought forward, the tab bar with
// it), a field shown only as a column of a grid (its cell opened). Its whole text is selected,
// so the next keys replace it.
TEST(RefusedInput, TheRefusalStepGivesEveryKindOfBoxTheKeys)
{
    RecordWindow w;
    auto *extra = w.pages->widget(1)->layout();
    auto *list = new DbComboBox;
    list->setEditable(true);
    list->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    list->setDataField(&w.record, QStringLiteral("name"));
    extra->addWidget(list);
    auto *spin = new QSpinBox;
    spin->setRange(0, 999);
    spin->setValue(125);
    extra->addWidget(spin);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    // The text selected in a box of any kind.
    const auto selected = [](QWidget *box) {
        if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(box))
            return spinBox->findChild<QLineEdit *>()->selectedText();
        if (auto *combo = qobject_cast<QComboBox *>(box))
            return combo->lineEdit()->selectedText();
        return selectedText(box);
    };

    struct Kind
    {
        const char *name;
        std::function<void()> refuse; // the window's own check refusing the box
        std::function<QWidget *()> keys; // who must hold the keys then
        int page;
        QString whole; // the text selected
    };
    const Kind kinds[] = {
        {"a number box", [&] { refuseInput(w.qty, QStringLiteral("数量不能为负数!")); }, [&] { return w.qty; }, 0, QStringLiteral("3")},
        {"a date box", [&] { refuseInput(w.day, QStringLiteral("日期不能早于开始日期!")); }, [&] { return w.day; }, 0,
         QStringLiteral("2024-03-05")},
        {"a list typed into", [&] { refuseInput(list, QStringLiteral("姓名不存在!")); }, [&] { return list; }, 1,
         QStringLiteral("张三")},
        {"a spin box", [&] { refuseInput(spin, QStringLiteral("天数太大!")); }, [&] { return spin; }, 1, QStringLiteral("125")},
        {"a field on the page not shown",
         [&] {
             reportError(std::make_exception_ptr(InputError(QStringLiteral("已付不能为空!"))));
             EXPECT_TRUE(keepKeysInField(&w.window, &w.record, QStringLiteral("PAID")));
         },
         [&] { return w.paid; }, 1, QStringLiteral("是")},
        {"a field shown as a grid's column",
         [&] {
             reportError(std::make_exception_ptr(InputError(QStringLiteral("数量不能为负数!"))));
             EXPECT_TRUE(keepKeysInField(&w.window, &w.lines, QStringLiteral("qty")));
         },
         [&] { return w.grid->indexWidget(w.grid->model()->index(0, w.grid->columnOfField(QStringLiteral("qty")))); }, 0,
         QStringLiteral("3")},
    };
    for (const Kind &k : kinds)
        for (const int from : {0, 1}) {
            SCOPED_TRACE(std::string(k.name) + (from ? ", the second page shown" : ", the first page shown"));
            w.pages->setCurrentIndex(from);
            (from ? w.paid : w.first)->setFocus();
            QCoreApplication::processEvents();
            QStringList told;
            {
                const ErrorHandlerScope errors([&](std::exception_ptr e) { told << exceptionText(e); });
                const MessagesTakeFocus boxes;
                k.refuse();
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
            EXPECT_TRUE(w.pageAgrees(k.page));
            QWidget *keys = k.keys();
            ASSERT_NE(keys, nullptr);
            EXPECT_TRUE(keys->hasFocus());
            EXPECT_EQ(selected(keys), k.whole);
            dropEditors(&w.window);
            w.lines.cancel();
        }
    EXPECT_FALSE(keepKeysInField(&w.window, &w.record, QStringLiteral("nosuchfield")));
}

// A command that takes no typed text (取消, which asks its question first; a navigator's ✗:
// setCommitsTyping false) runs over a refused box or cell without a word of the refusal, by
// every road, and drops the text: the field shows its value again. 取消's question, which takes
// the focus from the box or cell, is the only message.
TEST(RefusedInput, ACommandThatTakesNoTypedTextRunsWithoutAWord)
{
    QStringList asked;
    const ModalHandler previous = setModalHandler([&asked](const ModalRequest &r, QVariant *) {
        asked << r.text;
        return int(IdYes);
    });
    const std::unique_ptr<void, std::function<void(void *)>> restore(reinterpret_cast<void *>(1),
                                                                     [&previous](void *) { setModalHandler(previous); });
    RecordWindow w;
    // As the frame around a module window does, the window takes the focus when a tool button
    // (which takes none) is pressed: the press leaves the box or cell for the frame.
    w.window.setFocusPolicy(Qt::StrongFocus);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ASSERT_NE(w.cancelButton, nullptr);
    const int qtyColumn = w.grid->columnOfField(QStringLiteral("qty"));
    struct Kind
    {
        const char *name;
        std::function<QWidget *()> type;
        std::function<QString()> shown; // what the box or cell shows once dropped
    };
    const Kind kinds[] = {
        {"a number box", [&] { return typeInto(w.qty, QStringLiteral("abc")); }, [&] { return w.qty->text(); }},
        {"a grid cell", [&] { return typeIntoCell(w.grid, qtyColumn, QStringLiteral("abc")); },
         [&] {
             const bool open = w.grid->indexWidget(w.grid->model()->index(0, qtyColumn));
             return w.grid->dataModel()->cellText(0, qtyColumn) + (open ? QStringLiteral(" (still open)") : QString());
         }},
    };
    const std::pair<const char *, std::function<void(QWidget *)>> roads[] = {
        {"取消's tool button", [&](QWidget *) { QTest::mouseClick(w.cancelButton, Qt::LeftButton); }},
        {"取消's Alt+C", [](QWidget *typing) { QTest::keyClick(typing, Qt::Key_C, Qt::AltModifier); }},
        {"取消 run", [&](QWidget *) { EXPECT_TRUE(w.cancel->execute()); }},
        {"the ✗ push button", [&](QWidget *) { QTest::mouseClick(w.drop, Qt::LeftButton); }},
    };
    for (const Kind &k : kinds)
        for (const auto &[road, run] : roads) {
            SCOPED_TRACE(std::string(k.name) + " then " + road);
            QStringList told;
            const ErrorHandlerScope errors([&](std::exception_ptr e) { told << exceptionText(e); });
            const MessagesTakeFocus boxes;
            const int before = w.cancels;
            asked.clear();
            run(k.type());
            QCoreApplication::processEvents();
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
            EXPECT_EQ(asked.size(), QString::fromUtf8(road).contains(QStringLiteral("取消")) ? 1 : 0) << "one question, no more";
            EXPECT_EQ(w.cancels, before + 1) << "the command ran";
            EXPECT_EQ(k.shown(), QStringLiteral("3")) << "what was typed is dropped";
            EXPECT_EQ(w.record.fieldByName(QStringLiteral("qty")).asInteger(), 3);
            EXPECT_TRUE(commitEditors(&w.window)) << "nothing refused is left";
            w.record.cancel();
            w.lines.cancel();
        }
}

namespace {
// A window whose close step asks a question of its own when something typed is not saved, as
// the base windows do ("closeAsksAboutTyping"), or asks nothing.
class AskingWindow : public Form
{
public:
    explicit AskingWindow(bool asks)
    {
        if (asks)
            setProperty("closeAsksAboutTyping", true);
    }
    QStringList asked;
    int answer = IdNo;
    bool overRefusal = false;

protected:
    bool onCloseQuery() override
    {
        if (!editorsPending(this))
            return true;
        overRefusal = closingOverRefusedText();
        asked << QStringLiteral("是否退出?");
        return answer == IdYes;
    }
};
} // namespace

// Closing over a refused value, by any road (the title bar, Esc, the window's own 退出 button
// that its Esc names): the refusal is said once, then the window's own question is asked; 否
// keeps the window with the keys in the refused box, its text selected; 是 leaves without it.
// A window whose close step asks nothing about typed work stays open with the text to mend.
TEST(RefusedInput, ACloseOverARefusedValueSaysWhyOnceThenAsks)
{
    enum Road { TitleBar, Esc, ExitButton };
    const std::pair<Road, const char *> roads[] = {{TitleBar, "the title bar"}, {Esc, "Esc"}, {ExitButton, "its 退出 button"}};
    struct Case
    {
        bool asks;
        int answer;
        bool closes;
    };
    const Case cases[] = {{true, IdNo, false}, {true, IdYes, true}, {false, IdYes, false}};
    for (const auto &[road, roadName] : roads)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(roadName) + (c.asks ? (c.answer == IdYes ? ", 是" : ", 否") : ", a window that asks nothing"));
            ClientDataSet ds;
            gridtest::fill(ds);
            QPointer<AskingWindow> window = new AskingWindow(c.asks);
            window->answer = c.answer;
            auto *layout = new QVBoxLayout(window);
            auto *qty = new DbNumberEdit;
            qty->setDataField(&ds, QStringLiteral("qty"));
            layout->addWidget(qty);
            auto *exit = new QPushButton(QStringLiteral("退出(ESC)"));
            layout->addWidget(exit);
            QObject::connect(exit, &QPushButton::clicked, window, [window] { window->close(); });
            window->setProperty("escapeCommand", QVariant::fromValue<QObject *>(exit));
            window->show();
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            QStringList told;
            {
                const ErrorHandlerScope errors([&](std::exception_ptr e) { told << exceptionText(e); });
                const MessagesTakeFocus boxes;
                typeInto(qty, QStringLiteral("abc"));
                switch (road) {
                case TitleBar: window->close(); break;
                case Esc: QTest::keyClick(qty, Qt::Key_Escape); break;
                case ExitButton: QTest::mouseClick(exit, Qt::LeftButton); break;
                }
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_EQ(told, QStringList{QStringLiteral("数量：“abc”不是有效的整数")}) << "said once";
            EXPECT_EQ(ds.fieldByName(QStringLiteral("qty")).asInteger(), 3) << "nothing stored";
            if (c.closes) {
                EXPECT_TRUE(window.isNull()) << "是 leaves";
                continue;
            }
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(window->asked.size(), c.asks ? 1 : 0);
            EXPECT_EQ(window->overRefusal, c.asks) << "the window knows its question is over a refused value";
            EXPECT_EQ(QApplication::focusWidget(), qty) << "否 keeps the keys in the refused box";
            EXPECT_EQ(qty->selectedText(), QStringLiteral("abc"));
            delete window.data();
        }
}

// A window going away takes what is typed with it: no box it holds hands its text over (and is
// refused, or stored) as the window is hidden and destroyed.
TEST(RefusedInput, AWindowDestroyedDropsWhatIsTypedWithoutAWord)
{
    const std::pair<const char *, QString> kinds[] = {{"a number box", QStringLiteral("abc")},
                                                      {"a date box", QStringLiteral("2024-02-30")},
                                                      {"a grid cell", QStringLiteral("abc")},
                                                      {"a number box holding a number", QStringLiteral("8")}};
    for (const auto &[kind, text] : kinds) {
        SCOPED_TRACE(kind);
        RecordWindow *w = new RecordWindow;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w->window));
        const QString name(QString::fromLatin1(kind));
        if (name.contains(QLatin1String("grid")))
            typeIntoCell(w->grid, w->grid->columnOfField(QStringLiteral("qty")), text);
        else
            typeInto(name.contains(QLatin1String("date")) ? static_cast<QWidget *>(w->day) : w->qty, text);
        QStringList told;
        int changes = 0;
        QObject::connect(&w->record, &ClientDataSet::rowChanged, [&changes](int) { ++changes; });
        QObject::connect(&w->lines, &ClientDataSet::rowChanged, [&changes](int) { ++changes; });
        {
            const ErrorHandlerScope errors([&](std::exception_ptr e) { told << exceptionText(e); });
            const MessagesTakeFocus boxes;
            delete w;
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
        EXPECT_EQ(changes, 0) << "nothing handed over";
    }
}

namespace {

// How a message or question comes up and goes, each as a road of its own: answered by the test
// seam's handler (no window, the focus never moves); in a window that takes the focus and hands
// it back as it closes; in a window after which the desktop activates the window behind only
// later (an X11 window manager does, once the box is gone); and as the real message box.
enum class Shown { ByTheSeamsHandler, InAWindowThatTakesTheFocus, InAWindowActivatedBackLater, AsTheRealMessageBox, AnsweredByKey };

const char *shownName(Shown s)
{
    switch (s) {
    case Shown::ByTheSeamsHandler: return "the seam's handler";
    case Shown::InAWindowThatTakesTheFocus: return "a window that takes the focus";
    case Shown::InAWindowActivatedBackLater: return "a window, the one behind activated later";
    case Shown::AsTheRealMessageBox: return "the real message box";
    case Shown::AnsweredByKey: return "the real message box answered by a key";
    }
    return "";
}

// Shows every message of the seam (and every error, as the program shows one through it) the
// way `shown` says, answering `answer`; `told` collects the texts.
class MessagesShown
{
public:
    MessagesShown(Shown shown, int answer) : m_shown(shown), m_answer(answer)
    {
        if (shown == Shown::AsTheRealMessageBox || shown == Shown::AnsweredByKey) {
            m_previous = setModalHandler({});
            m_presser = std::make_unique<Presser>(this);
            qApp->installEventFilter(m_presser.get());
        } else {
            m_previous = setModalHandler([this](const ModalRequest &r, QVariant *) {
                if (m_shown == Shown::InAWindowActivatedBackLater)
                    upThenActivatedBackLater();
                return answerOf(r.text);
            });
        }
        if (shown == Shown::InAWindowThatTakesTheFocus)
            m_boxes = std::make_unique<MessagesTakeFocus>();
        // An error is said as the program says it: a message of the seam.
        m_errors = setErrorHandler([](std::exception_ptr e) { messageBox(exceptionText(e), QStringLiteral("提示信息"), MbOk); });
    }
    ~MessagesShown()
    {
        setErrorHandler(m_errors);
        m_boxes.reset();
        setModalHandler(m_previous);
    }

    QStringList told;

private:
    int answerOf(const QString &text)
    {
        told << text;
        return m_answer;
    }

    // A modal window takes the focus; once it is hidden, the desktop gives the window behind its
    // activation back only later.
    void upThenActivatedBackLater()
    {
        const QPointer<QWidget> behind = QApplication::activeWindow();
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        auto *button = new QPushButton(QStringLiteral("确定"), &box);
        box.show();
        QApplication::setActiveWindow(&box);
        button->setFocus(Qt::ActiveWindowFocusReason);
        QCoreApplication::processEvents();
        box.hide();
        activateLater(behind);
    }

    // The desktop activates the window behind a box once the box is gone: after the seam has
    // returned (a posted event).
    static void activateLater(const QPointer<QWidget> &behind)
    {
        QMetaObject::invokeMethod(
            qApp,
            [behind] {
                if (behind)
                    QApplication::setActiveWindow(behind);
            },
            Qt::QueuedConnection);
    }

    // Presses the answer's button of a real message box once it is shown.
    class Presser : public QObject
    {
    public:
        explicit Presser(MessagesShown *shown) : m_shown(shown) {}
        bool eventFilter(QObject *o, QEvent *e) override
        {
            auto *box = qobject_cast<QMessageBox *>(o);
            if (box && e->type() == QEvent::Show)
                QMetaObject::invokeMethod(
                    box,
                    [this, box, behind = QPointer<QWidget>(QApplication::activeWindow())] {
                        m_shown->told << box->text();
                        const QMessageBox::StandardButton press = m_shown->m_answer == IdNo    ? QMessageBox::No
                                                                  : m_shown->m_answer == IdYes ? QMessageBox::Yes
                                                                                               : QMessageBox::Ok;
                        if (m_shown->m_shown == Shown::AnsweredByKey) {
                            // Enter on its first (default) button, Esc for 否, to what has the keys.
                            QApplication::setActiveWindow(box);
                            QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : box;
                            QTest::keyClick(keys, press == QMessageBox::No ? Qt::Key_Escape : Qt::Key_Return);
                        } else if (QAbstractButton *b = box->button(press)) {
                            QTest::mouseClick(b, Qt::LeftButton);
                        }
                        if (box->isVisible())
                            box->reject();
                        activateLater(behind);
                    },
                    Qt::QueuedConnection);
            return false;
        }

    private:
        MessagesShown *m_shown;
    };

    Shown m_shown;
    int m_answer;
    ModalHandler m_previous;
    ErrorHandler m_errors;
    std::unique_ptr<MessagesTakeFocus> m_boxes;
    std::unique_ptr<Presser> m_presser;
};

} // namespace

namespace {

// Runs the record window modally (hidden and shown again so), opens its grid's find dialog, types
// a text no row holds and asks for it by a click on 查找下一个 or by Enter in the text.
std::pair<QWidget *, QString> missInModalWindowsFindDialog(RecordWindow &w, bool byEnter)
{
    w.window.hide();
    w.window.setWindowModality(Qt::ApplicationModal);
    w.window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.grid->showFindDialog();
    auto *find = w.grid->findChild<GridFindDialog *>();
    if (!find)
        return {nullptr, QString()};
    QApplication::setActiveWindow(find);
    QTest::keyClicks(typeInto(find->textEdit(), QString()), QStringLiteral("ZQ9"));
    if (byEnter)
        QTest::keyClick(find->textEdit(), Qt::Key_Return);
    else
        QTest::mouseClick(find->findChild<QPushButton *>(QStringLiteral("findNext")), Qt::LeftButton);
    return {find->textEdit(), QStringLiteral("ZQ9")};
}

void theFindTextTakesTheNextKeys(RecordWindow &)
{
    auto *text = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, QStringLiteral("7"));
    EXPECT_EQ(text->text(), QStringLiteral("7"));
}

} // namespace

// The rule at the dialog seam: after every message and question, whoever raised it and however
// it was shown, the keys are back in the box or cell that held them, its whole text selected,
// so the keys typed next replace it there (or in the box a refusal names); a cell that closed
// meanwhile gives them to its grid, where typed digits and the window's commands still work.
TEST(RefusedInput, AfterEveryMessageTheKeysComeBackToTheBoxThatHeldThem)
{
    struct Row
    {
        const char *name;
        int answer;
        // Puts the keys in a box, raises the message by the clerk's road; returns the widget that
        // must hold the keys after it, and the text it must show selected.
        std::function<std::pair<QWidget *, QString>(RecordWindow &)> road;
        // Types on, and checks that the keys typed next land where they belong.
        std::function<void(RecordWindow &)> next;
    };
    const auto qtyCell = [](RecordWindow &w) { return w.grid->columnOfField(QStringLiteral("qty")); };
    // The keys typed next replace the box's text.
    const auto qtyTakesTheNextKeys = [](RecordWindow &w) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        EXPECT_EQ(w.qty->text(), QStringLiteral("7"));
    };
    // The digits typed next go into the line's cell.
    const auto cellTakesTheNextKeys = [qtyCell](RecordWindow &w) {
        EXPECT_EQ(w.grid->currentIndex().column(), qtyCell(w));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the cell hands its text over once the key is done
        EXPECT_EQ(w.lines.fieldByName(QStringLiteral("qty")).asInteger(), 4);
    };
    const Row rows[] = {
        {"a message raised by the window's own code after its own check", IdOk,
         [](RecordWindow &w) {
             w.save->setHandler([] { messageBox(QStringLiteral("泵式不能为空."), QStringLiteral("提示信息"), MbOk | MbIconInformation); });
             QTest::keyClick(typeInto(w.qty, QStringLiteral("8")), Qt::Key_S, Qt::AltModifier);
             return std::pair<QWidget *, QString>{w.qty, QStringLiteral("8")};
         },
         qtyTakesTheNextKeys},
        {"a warning raised on Enter in a grid cell", IdOk,
         [qtyCell](RecordWindow &w) {
             w.lines.onFieldChange(QStringLiteral("qty"), [](Field &f) {
                 if (f.asInteger() > 5)
                     messageBox(QStringLiteral("物品[TG01]库存不足够,请检查或分单!"), QStringLiteral("提示信息"), MbOk | MbIconInformation);
             });
             QTest::keyClick(typeIntoCell(w.grid, qtyCell(w), QStringLiteral("9")), Qt::Key_Return);
             return std::pair<QWidget *, QString>{w.grid, QString()};
         },
         [cellTakesTheNextKeys](RecordWindow &w) {
             cellTakesTheNextKeys(w);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
             EXPECT_EQ(w.saves, 1) << "Alt+S saves";
         }},
        {"a question answered 否", IdNo,
         [](RecordWindow &w) {
             typeInto(w.qty, QStringLiteral("8"));
             QTest::keyClick(w.qty, Qt::Key_C, Qt::AltModifier);
             return std::pair<QWidget *, QString>{w.qty, QStringLiteral("8")};
         },
         qtyTakesTheNextKeys},
        {"否 to 取消's tool button over a refused cell", IdNo,
         [qtyCell](RecordWindow &w) {
             // As the frame around a module window does, the window takes the focus while a tool
             // button is pressed.
             w.window.setFocusPolicy(Qt::StrongFocus);
             QWidget *cell = typeIntoCell(w.grid, qtyCell(w), QStringLiteral("abc"));
             QTest::mouseClick(w.cancelButton, Qt::LeftButton);
             return std::pair<QWidget *, QString>{cell, QStringLiteral("abc")};
         },
         cellTakesTheNextKeys},
        {"否 to a 放弃 push button clicked over a refused box", IdNo,
         [](RecordWindow &w) {
             // A push button takes the focus on a click where a tool button takes none: one that
             // drops what is typed must leave the keys in the box all the same.
             auto *giveUp = new QPushButton(QStringLiteral("&C放弃"), &w.window);
             w.window.layout()->addWidget(giveUp);
             setCommitsTyping(giveUp, false);
             QObject::connect(giveUp, &QPushButton::clicked, giveUp, [&w] {
                 if (messageBox(QStringLiteral("是否放弃?"), QStringLiteral("提示信息"), MbYesNo | MbIconQuestion) == IdYes)
                     dropEditors(&w.window);
             });
             giveUp->show();
             typeInto(w.qty, QStringLiteral("abc"));
             QTest::mouseClick(giveUp, Qt::LeftButton);
             return std::pair<QWidget *, QString>{w.qty, QStringLiteral("abc")};
         },
         qtyTakesTheNextKeys},
        // The button clicked holds the focus, but the keys belong to the box typed in last.
        {"a dialog's own check after its 确定 is clicked", IdOk,
         [](RecordWindow &w) {
             QObject::connect(w.ok, &QPushButton::clicked, w.ok,
                              [] { messageBox(QStringLiteral("旧密码不对!"), QStringLiteral("提示信息"), MbOk | MbIconError); });
             typeInto(w.qty, QStringLiteral("8"));
             QTest::mouseClick(w.ok, Qt::LeftButton);
             return std::pair<QWidget *, QString>{w.qty, QStringLiteral("8")};
         },
         qtyTakesTheNextKeys},
        // Enter moves on to the next box before the box's own Enter raises its check: that box
        // never took typing.
        {"a check the box's Enter raises after Enter's own move", IdOk,
         [](RecordWindow &w) {
             QObject::connect(w.qty, &QLineEdit::returnPressed, w.qty,
                              [] { messageBox(QStringLiteral("用户编码不能为空!"), QStringLiteral("提示信息"), MbOk | MbIconError); });
             QTest::keyClick(typeInto(w.qty, QStringLiteral("8")), Qt::Key_Return);
             return std::pair<QWidget *, QString>{w.qty, QStringLiteral("8")};
         },
         qtyTakesTheNextKeys},
        // A window the window run modally owns (its grid's find dialog) is no window behind it:
        // after its miss the keys are back in its box, by a click on 查找下一个 as by Enter.
        {"a miss said by the find dialog of a grid in a window run modally, 查找下一个 clicked", IdOk,
         [](RecordWindow &w) { return missInModalWindowsFindDialog(w, false); }, theFindTextTakesTheNextKeys},
        {"a miss said by the find dialog of a grid in a window run modally, Enter", IdOk,
         [](RecordWindow &w) { return missInModalWindowsFindDialog(w, true); }, theFindTextTakesTheNextKeys},
        // A tick box the clerk moved on to holds the keys as much as a box: a message about no
        // box leaves them there, where Space ticks it, not back in the box typed in before.
        {"a message about no box while the keys are on a tick box Tab reached", IdOk,
         [](RecordWindow &w) {
             auto *tick = new QCheckBox(QStringLiteral("系统启动时显示"), &w.window);
             w.window.layout()->addWidget(tick);
             tick->show();
             w.save->setHandler([] { messageBox(QStringLiteral("数据集没有打开!"), QStringLiteral("提示信息"), MbOk | MbIconError); });
             typeInto(w.qty, QStringLiteral("8"));
             tick->setFocus(Qt::TabFocusReason);
             QTest::keyClick(tick, Qt::Key_S, Qt::AltModifier);
             return std::pair<QWidget *, QString>{tick, QString()};
         },
         [](RecordWindow &w) {
             auto *tick = w.window.findChild<QCheckBox *>();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             EXPECT_TRUE(tick && tick->isChecked()) << "Space ticks it";
             EXPECT_EQ(w.qty->text(), QStringLiteral("8"));
         }},
    };
    for (const Row &row : rows)
        for (const Shown shown : {Shown::ByTheSeamsHandler, Shown::InAWindowThatTakesTheFocus, Shown::InAWindowActivatedBackLater,
                                  Shown::AsTheRealMessageBox, Shown::AnsweredByKey}) {
            SCOPED_TRACE(std::string(row.name) + ", shown by " + shownName(shown));
            RecordWindow w;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            MessagesShown messages(shown, row.answer);
            const auto [keys, text] = row.road(w);
            QCoreApplication::processEvents();
            EXPECT_EQ(messages.told.size(), 1) << messages.told.join(u'\n').toStdString();
            QWidget *focus = QApplication::focusWidget();
            const bool kept = focus == keys || (qobject_cast<DataGrid *>(keys) && keys->isAncestorOf(focus));
            EXPECT_TRUE(kept) << "the keys are in " << (focus ? focus->metaObject()->className() : "nothing");
            if (!kept)
                continue;
            if (!text.isEmpty())
                EXPECT_EQ(selectedText(focus), text) << "its text selected";
            row.next(w);
            dropEditors(&w.window);
            w.record.cancel();
            w.lines.cancel();
        }
}

namespace {

// A small dialog: its boxes, one of which (or a button) it may focus as it shows, with a value
// offered in one.
class OfferingDialog : public Form
{
public:
    OfferingDialog(const QList<QWidget *> &boxes, QWidget *focused) : m_focused(focused)
    {
        auto *layout = new QVBoxLayout(this);
        for (QWidget *box : boxes)
            layout->addWidget(box);
        layout->addWidget(new QPushButton(QStringLiteral("&O确定"), this));
    }

protected:
    void onShow() override
    {
        if (m_focused)
            m_focused->setFocus();
    }

private:
    QWidget *m_focused;
};

} // namespace

// A window run modally offers the value in the box that has its keys selected, whether the
// window focused it as it showed (a prompt's preset price) or it is its first box that takes
// typing: the keys typed next replace the value ("120" over "130", never "130120"), run through
// the test seam's handler and run for real alike. A button or option the window focused, or a
// box that only shows, never has them: the keys typed first would vanish there.
TEST(RefusedInput, ADialogOffersTheValueInItsBoxSelected)
{
    struct Made
    {
        QList<QWidget *> boxes;
        QWidget *focused = nullptr; // what the dialog focuses as it shows
        QWidget *keys = nullptr;    // the box that must have the keys
    };
    struct Kind
    {
        const char *name;
        std::function<Made()> make;
        QString offered, typed;
        std::function<QString(QWidget *)> value;
    };
    const auto lineText = [](QWidget *w) { return static_cast<QLineEdit *>(w)->text(); };
    const auto readOnly = [](const QString &text) {
        auto *box = new QLineEdit(text);
        box->setReadOnly(true);
        return box;
    };
    const Kind kinds[] = {
        {"a box the dialog focuses as it shows", [&] {
             auto *price = new QLineEdit(QStringLiteral("130"));
             return Made{{readOnly(QStringLiteral("标题")), price}, price, price};
         }, QStringLiteral("130"), QStringLiteral("120"), lineText},
        {"a spin box, its first box", [] {
             auto *spin = new QSpinBox;
             spin->setRange(0, 999);
             spin->setValue(130);
             return Made{{spin}, nullptr, spin};
         }, QStringLiteral("130"), QStringLiteral("120"), [](QWidget *w) { return QString::number(static_cast<QSpinBox *>(w)->value()); }},
        {"a list typed into", [] {
             auto *list = new QComboBox;
             list->setEditable(true);
             list->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
             return Made{{list}, list, list};
         }, QStringLiteral("甲"), QStringLiteral("K3"), [](QWidget *w) { return static_cast<QComboBox *>(w)->currentText(); }},
        {"an option the dialog focuses as it shows", [] {
             auto *code = new QLineEdit(QStringLiteral("01"));
             auto *option = new QRadioButton(QStringLiteral("&A.根据库存表建立盘点单"));
             return Made{{code, option}, option, code};
         }, QStringLiteral("01"), QStringLiteral("02"), lineText},
        {"a box that only shows, first in tab order", [&] {
             auto *number = new QLineEdit(QStringLiteral("B123"));
             return Made{{readOnly(QStringLiteral("T07")), number}, nullptr, number};
         }, QStringLiteral("B123"), QStringLiteral("B9"), lineText},
    };
    const auto selected = [](QWidget *box) {
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
            return spin->findChild<QLineEdit *>()->selectedText();
        if (auto *combo = qobject_cast<QComboBox *>(box))
            return combo->lineEdit()->selectedText();
        return selectedText(box);
    };
    for (const Kind &k : kinds)
        for (const bool real : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (real ? ", run for real" : ", run through the seam's handler"));
            const Made made = k.make();
            QWidget *box = made.keys;
            auto *dialog = new OfferingDialog(made.boxes, made.focused);
            const QPointer<OfferingDialog> alive(dialog);
            QString offered, shown;
            bool keysIn = false;
            // What the clerk sees once the window is up, then the keys typed and 确定.
            const auto typeOver = [&] {
                if (!alive)
                    return;
                QWidget *focus = dialog->focusWidget(); // its own, whether or not it is active here
                keysIn = focus && (focus == box || box->isAncestorOf(focus) || focus->focusProxy() == box);
                offered = selected(box);
                QTest::keyClicks(box, k.typed);
                shown = k.value(box);
                dialog->setModalResult(mrOk);
            };
            std::unique_ptr<QObject> onShow;
            ModalHandler previous;
            if (real) {
                previous = setModalHandler({});
                // Once it is shown, as its loop runs.
                struct Shown : QObject
                {
                    std::function<void()> then;
                    bool eventFilter(QObject *, QEvent *e) override
                    {
                        if (e->type() == QEvent::Show)
                            QMetaObject::invokeMethod(this, then, Qt::QueuedConnection);
                        return false;
                    }
                };
                auto *filter = new Shown;
                filter->then = typeOver;
                dialog->installEventFilter(filter);
                onShow.reset(filter);
            } else {
                previous = setModalHandler([&](const ModalRequest &, QVariant *) {
                    typeOver();
                    return int(mrOk);
                });
            }
            EXPECT_EQ(dialog->showModal(), int(mrOk));
            setModalHandler(previous);
            EXPECT_TRUE(keysIn) << "the keys are in the box";
            EXPECT_EQ(offered, k.offered) << "the value offered selected";
            EXPECT_EQ(shown, k.typed) << "the keys typed replace it";
            delete alive.data();
        }
}

// A grid that gains a row by any road puts its current cell on the new row's first cell that
// takes typing, whatever column it was last on (a price clicked, a line saved), and a row a
// command of the window in front added takes the keys there: the pump type typed next goes into
// the line's first cell, never into the price. The clerk's first key into a box bound to an
// empty data set begins its row too, and that box keeps the keys.
TEST(RefusedInput, ANewRowStartsAtItsFirstCellThatTakesTyping)
{
    RecordWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const int codeColumn = w.grid->columnOfField(QStringLiteral("code"));
    const int nameColumn = w.grid->columnOfField(QStringLiteral("name"));
    const int qtyColumn = w.grid->columnOfField(QStringLiteral("qty"));
    w.grid->setColumnReadOnly(codeColumn, true); // numbered, not typed
    // A line command of the window's own, on a push button and on its tool bar.
    auto *add = new QPushButton(QStringLiteral("&A增加"), &w.window);
    w.window.layout()->addWidget(add);
    QObject::connect(add, &QPushButton::clicked, add, [&w] { w.lines.append(); });
    add->show();
    auto *addLine = new Action(QStringLiteral("&N新增"), &w.window);
    addLine->setHandler([&w] { w.lines.append(); });
    w.window.findChild<QToolBar *>()->addAction(addLine);
    QCoreApplication::processEvents();

    const std::pair<const char *, std::function<void()>> roads[] = {
        {"a push button clicked", [&] { QTest::mouseClick(add, Qt::LeftButton); }},
        {"the push button's Alt+A", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); }},
        {"a tool-bar command", [&] { QTest::mouseClick(w.window.findChild<QToolBar *>()->widgetForAction(addLine), Qt::LeftButton); }},
        {"a row the program inserts", [&] { w.lines.insert(); }},
    };
    for (const auto &[road, run] : roads) {
        SCOPED_TRACE(road);
        // The clerk was on the price of a line.
        const QModelIndex price = w.grid->model()->index(1, qtyColumn);
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.grid->visualRect(price).center());
        ASSERT_EQ(w.grid->currentIndex(), price);
        const int rows = w.lines.recordCount();
        run();
        QCoreApplication::processEvents();
        ASSERT_EQ(w.lines.recordCount(), rows + 1);
        const int row = w.lines.currentRow();
        EXPECT_EQ(w.grid->currentIndex(), w.grid->model()->index(row, nameColumn)) << "the new line's first cell that takes typing";
        EXPECT_EQ(QApplication::focusWidget(), w.grid) << "the keys are in the new line";
        for (const QChar c : QStringLiteral("37")) // each key to the widget with the focus, as typed
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.lines.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("37"));
        EXPECT_TRUE(w.lines.fieldByName(QStringLiteral("qty")).isNull()) << "nothing went into the price";
        dropEditors(&w.window);
        w.lines.cancel();
    }

    // The first key into a box over an empty data set begins the row: the box keeps the keys.
    ClientDataSet empty;
    gridtest::fill(empty);
    while (!empty.isEmpty())
        empty.remove();
    auto *box = new DbEdit;
    box->setDataField(&empty, QStringLiteral("name"));
    auto *grid = new DataGrid;
    grid->setDataSet(&empty);
    w.window.layout()->addWidget(box);
    w.window.layout()->addWidget(grid);
    box->show();
    grid->show();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("K3"));
    EXPECT_EQ(empty.recordCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), box) << "the box typed into keeps the keys";
    EXPECT_EQ(box->text(), QStringLiteral("K3"));
    dropEditors(&w.window);
    empty.cancel();
}

// A cell's "…" goes on only when the cell let go of what was typed without a word: a text the
// cell refused keeps it, and a question the hand-over asked ("没有找到[ZQ9]资料,是否调出选择
// 资料框?") was the clerk's say on the picker: 否 opens none, 是 opens it once (its own), never a
// second time behind it. A code that names something is taken and the picker opens.
TEST(RefusedInput, ACellsButtonGoesOnOnlyWhenTheCellLetGoOfItsText)
{
    RecordWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const int codeColumn = w.grid->columnOfField(QStringLiteral("code"));
    int picks = 0;
    w.grid->setColumnButton(codeColumn, [&picks](ClientDataSet &) { ++picks; });
    w.lines.onFieldValidate(QStringLiteral("code"), [](Field &, Variant &v) {
        if (v.toString() == QStringLiteral("ZZ"))
            throw DataSetError(QStringLiteral("物品[ZZ]已停用!"));
    });
    // As the goods cell does: a code that names nothing asks whether to pick.
    w.lines.onFieldChange(QStringLiteral("code"), [&picks](Field &f) {
        if (f.asString() != QStringLiteral("ZQ9"))
            return;
        if (messageBox(QStringLiteral("没有找到[ZQ9]资料,是否调出选择资料框?"), QStringLiteral("提示信息"), MbYesNo | MbIconQuestion) == IdYes)
            ++picks;
        f.setAsString(QString());
    });
    struct Row
    {
        const char *name;
        QString typed;
        int answer, picks, told;
    };
    const Row rows[] = {
        {"a text the cell refuses", QStringLiteral("ZZ"), IdOk, 0, 1},
        {"否 to the question", QStringLiteral("ZQ9"), IdNo, 0, 1},
        {"是 to the question", QStringLiteral("ZQ9"), IdYes, 1, 1},
        {"a code that names something", QStringLiteral("P02"), IdOk, 1, 0},
    };
    const std::pair<const char *, std::function<void(QWidget *)>> roads[] = {
        {"Ctrl+Enter", [](QWidget *cell) { QTest::keyClick(cell, Qt::Key_Return, Qt::ControlModifier); }},
        {"a click on the cell's \"…\"", [&w](QWidget *) { QTest::mouseClick(w.grid->cellButton(), Qt::LeftButton); }},
    };
    for (const Row &row : rows)
        for (const auto &[road, run] : roads) {
            SCOPED_TRACE(std::string(row.name) + " by " + road);
            MessagesShown messages(Shown::InAWindowThatTakesTheFocus, row.answer);
            picks = 0;
            QWidget *cell = typeIntoCell(w.grid, codeColumn, row.typed);
            ASSERT_TRUE(w.grid->cellButton()->isVisible());
            run(cell);
            QCoreApplication::processEvents();
            EXPECT_EQ(messages.told.size(), row.told) << messages.told.join(u'\n').toStdString();
            EXPECT_EQ(picks, row.picks) << "pickers opened";
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == w.grid || w.grid->isAncestorOf(focus)) << "the keys stay in the line";
            dropEditors(&w.window);
            w.lines.cancel();
        }
}

namespace {

// A picker or a prompt: a box offering a value, run modally and given up.
class GivenUpDialog : public Form
{
public:
    GivenUpDialog()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLineEdit(QStringLiteral("K01"), this));
        layout->addWidget(new QPushButton(QStringLiteral("&C取消"), this));
    }
};

} // namespace

// After a window run modally (a picker, a prompt) is given up, the keys are back in the box the
// clerk typed in, its text selected, so "7" typed next replaces the "8" there: whether the
// window came from a tool button (the keys stayed in the box) or a push button (the click took
// them), and whether it was answered by the test seam or run for real.
TEST(RefusedInput, AfterAWindowRunModallyIsGivenUpTheKeysComeBackSelected)
{
    RecordWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const auto runPicker = [] {
        auto *picker = new GivenUpDialog;
        picker->showModal();
        delete picker;
    };
    auto *pick = new QPushButton(QStringLiteral("选择"), &w.window);
    w.window.layout()->addWidget(pick);
    pick->show();
    QObject::connect(pick, &QPushButton::clicked, pick, runPicker);
    const std::pair<const char *, std::function<void()>> roads[] = {
        {"a tool button", [&] {
             w.save->setHandler(runPicker);
             QTest::mouseClick(w.button, Qt::LeftButton);
         }},
        {"a push button", [&] { QTest::mouseClick(pick, Qt::LeftButton); }},
    };
    for (const auto &[road, run] : roads)
        for (const bool real : {false, true}) {
            SCOPED_TRACE(std::string(road) + (real ? ", run for real" : ", answered by the seam"));
            // Given up as it shows: by the seam's answer, or by its own cancel once its loop runs.
            struct GiveUp : QObject
            {
                bool eventFilter(QObject *o, QEvent *e) override
                {
                    if (auto *dialog = dynamic_cast<GivenUpDialog *>(o); dialog && e->type() == QEvent::Show)
                        QMetaObject::invokeMethod(dialog, [dialog] { dialog->setModalResult(mrCancel); }, Qt::QueuedConnection);
                    return false;
                }
            } giveUp;
            const ModalHandler previous = setModalHandler(real ? ModalHandler() : [](const ModalRequest &, QVariant *) { return int(mrCancel); });
            if (real)
                qApp->installEventFilter(&giveUp);
            typeInto(w.qty, QStringLiteral("8"));
            run();
            QCoreApplication::processEvents();
            qApp->removeEventFilter(&giveUp);
            setModalHandler(previous);
            // The desk gives the window behind its activation back once the modal one is gone.
            QApplication::setActiveWindow(&w.window);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), w.qty) << "the keys are back in the box";
            EXPECT_EQ(selectedText(w.qty), QStringLiteral("8")) << "its text selected";
            QTest::keyClicks(w.qty, QStringLiteral("7"));
            EXPECT_EQ(w.qty->text(), QStringLiteral("7"));
            dropEditors(&w.window);
            w.record.cancel();
        }
}
