// The base windows' part of the rule for typed text: a window's own check refuses through the
// one refusal step (refuseSave), which gives the keys to the box or cell it names on whatever
// page it stands; a close over a refused value says why once and then asks the window's own
// question, in list windows and in windows of their own alike.
#include "BaseQuery.h"
#include "BillBaseFm.h"
#include "Fixture.h"
#include "OkCancelRow.h"
#include "SaveChecks.h"
#include "SelectBillBaseFm.h"

#include "DataGrid.h"
#include "DateRange.h"
#include "DateTimeBox.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "ErrorHandlerScope.h"
#include "GridReading.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row of a record: a code, a quantity (a number, refusing letters) and a remark.
plat::DataPacket recordPacket()
{
    plat::DataPacket p;
    p.fields << plat::FieldDef{QStringLiteral("code"), plat::FieldType::Text, 10}
             << plat::FieldDef{QStringLiteral("qty"), plat::FieldType::Integer, 4}
             << plat::FieldDef{QStringLiteral("remark"), plat::FieldType::Text, 50};
    p.appendRow({plat::Variant(QStringLiteral("K01")), plat::Variant(12), plat::Variant(QStringLiteral("备注"))});
    return p;
}

plat::ClientDataSet *newRecord(QObject *owner)
{
    auto *ds = new plat::ClientDataSet(owner);
    ds->loadPacket(recordPacket());
    return ds;
}

// Shows a window as the active one, as the clerk has it in front; false when it never shows.
bool showInFront(plat::Form *w, QSize size = {})
{
    w->initialize();
    if (size.isValid())
        w->resize(size);
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowExposed(w);
}

} // namespace

// A settings window derived straight from the base window: its own check at 确定 refuses a
// value and names it (a field of its record, a box bound to nothing, a column of its lines).
class TFmCheckProbe : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmCheckProbe(QWidget *parent = nullptr) : TBaseFm(parent)
    {
        record = newRecord(this);
        lines = newRecord(this);
        auto *layout = new QVBoxLayout(this);
        pages = new QTabWidget(this);
        layout->addWidget(pages);
        auto *first = new QWidget;
        auto *firstForm = new QFormLayout(first);
        pages->addTab(first, QStringLiteral("&1.基本资料"));
        auto *second = new QWidget;
        auto *secondForm = new QFormLayout(second);
        pages->addTab(second, QStringLiteral("&2.其它资料"));
        code = new plat::DbEdit;
        code->setDataField(record, QStringLiteral("code"));
        firstForm->addRow(QStringLiteral("编号"), code);
        path = new QLineEdit(QStringLiteral("/tmp/bank.txt"));
        firstForm->addRow(QStringLiteral("路径"), path);
        qty = new plat::DbNumberEdit;
        qty->setDataField(record, QStringLiteral("qty"));
        secondForm->addRow(QStringLiteral("数量"), qty);
        grid = new plat::DataGrid(this);
        grid->setDataSet(lines);
        layout->addWidget(grid);
    }
    plat::ClientDataSet *record, *lines;
    QTabWidget *pages;
    plat::DbEdit *code;
    plat::DbNumberEdit *qty;
    QLineEdit *path;
    plat::DataGrid *grid;
    using TBaseFm::refuseSave;
};

// A list window with an editable grid, whose lines wait for its own save.
class TFmLinesList : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    using TFmBillBaseFmEx::TFmBillBaseFmEx;

protected:
    void AdsMainBeforeEdit() override {}
    void AdsMainBeforePost() override {}
};

// An entry window of its own (as the collection entry is): closing with an entry typed asks
// "是否退出?"; its 退出(ESC) button is its Esc.
class TFmEntryProbe : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmEntryProbe(QWidget *parent = nullptr) : TBaseFm(parent)
    {
        entry = newRecord(this);
        auto *layout = new QVBoxLayout(this);
        amount = new plat::DbNumberEdit(this);
        amount->setDataField(entry, QStringLiteral("qty"));
        layout->addWidget(amount);
        exitButton = new QPushButton(QStringLiteral("退出(ESC)"), this);
        layout->addWidget(exitButton);
        connect(exitButton, &QPushButton::clicked, this, [this] { close(); });
        setProperty("escapeCommand", QVariant::fromValue<QObject *>(exitButton));
    }
    plat::ClientDataSet *entry;
    plat::DbNumberEdit *amount;
    QPushButton *exitButton;

protected:
    bool onCloseQuery() override
    {
        return TBaseFm::onCloseQuery() && (!plat::editorsPending(this) || MsgYesnoBox(QStringLiteral("是否退出?")) == plat::IdYes);
    }
};

// A settings window whose changes its close offers to store ("数据已修改,是否保存?").
class TFmSettingsProbe : public TFmEntryProbe
{
    Q_OBJECT
public:
    using TFmEntryProbe::TFmEntryProbe;
    int stores = 0;

protected:
    bool onCloseQuery() override { return TBaseFm::onCloseQuery(); }
    bool holdsPendingChanges() const override { return plat::editorsPending(const_cast<TFmSettingsProbe *>(this)); }
    bool storePendingChanges() override
    {
        ++stores;
        return true;
    }
};

// A query window with a date among its conditions, and a condition dialog with one: their
// close steps hold nothing to ask about.
class TFmQueryProbe : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmQueryProbe(QWidget *parent = nullptr) : TBaseQueryFrm(parent)
    {
        date = plat::newDateEdit(PanelBDS, QDate(2026, 3, 5));
        (new QVBoxLayout(PanelBDS))->addWidget(date);
    }
    QDateEdit *date;
};

class TFmConditionProbe : public TFmBaseQueryEx
{
    Q_OBJECT
public:
    explicit TFmConditionProbe(QWidget *parent = nullptr) : TFmBaseQueryEx(parent)
    {
        date = plat::newDateEdit(this, QDate(2026, 3, 5));
        BodyLayout->addWidget(date);
    }
    QDateEdit *date;
};

// A picker with a date among the conditions above its list.
class TFmPickerProbe : public TSelectFmBillBaseFm
{
    Q_OBJECT
public:
    explicit TFmPickerProbe(QWidget *parent = nullptr) : TSelectFmBillBaseFm(parent)
    {
        date = plat::newDateEdit(this, QDate(2026, 3, 5));
        BodyLayout->addWidget(date);
        AdsMain->loadPacket(recordPacket());
    }
    QDateEdit *date;
};

using RefusalTest = ShellTest;

// The window's own check says its message once (an error box) and the keys go to what it names,
// its page brought forward and its whole text selected, wherever the clerk was: a record's box
// on the page not shown, a box bound to nothing, a field shown only as a column of the lines
// (its cell opened). The keys typed next replace the text.
TEST_F(RefusalTest, AWindowsOwnCheckGivesTheKeysToWhatItNames)
{
    auto *w = new TFmCheckProbe;
    ASSERT_TRUE(showInFront(w, {600, 500}));
    const auto selected = [](QWidget *box) {
        auto *line = qobject_cast<QLineEdit *>(box);
        return line ? line->selectedText() : QString();
    };
    struct Case
    {
        const char *name;
        std::function<void()> refuse;
        std::function<QWidget *()> keys;
        int page; // the page brought forward; -1: the lines stand below the pages, which stay
        QString whole, typedNext;
        std::function<QString()> taken;
    };
    const Case cases[] = {
        {"a field on the page not shown",
         [&] { w->refuseSave(*w->record, keskar::SaveRefusal{QStringLiteral("数量不能为负数!"), QStringLiteral("QTY")}); },
         [&] { return w->qty; }, 1, QStringLiteral("12"), QStringLiteral("7"),
         [&] { return (plat::commitEditors(w), w->record->fieldByName(QStringLiteral("qty")).asString()); }},
        {"a box bound to nothing", [&] { w->refuseSave(w->path, QStringLiteral("路径不存在!")); }, [&] { return w->path; }, 0,
         QStringLiteral("/tmp/bank.txt"), QStringLiteral("/srv/bank.txt"), [&] { return w->path->text(); }},
        {"a field shown as a column of the lines",
         [&] { w->refuseSave(*w->lines, keskar::SaveRefusal{QStringLiteral("备注不能为空!"), QStringLiteral("remark")}); },
         [&] { return QApplication::focusWidget(); }, -1, QStringLiteral("备注"), QStringLiteral("note2"),
         [&] { return (plat::commitEditors(w), w->lines->fieldByName(QStringLiteral("remark")).asString()); }},
    };
    for (const Case &c : cases)
        for (const int from : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (from ? ", the second page in front" : ", the first page in front"));
            w->pages->setCurrentIndex(from);
            (from ? static_cast<QWidget *>(w->qty) : w->code)->setFocus();
            const qsizetype before = shell->cf.messages.size();
            {
                const MessagesTakeFocus boxes;
                c.refuse();
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(shell->cf.messages.mid(before).size(), 1) << shell->cf.messages.mid(before).join(u'|').toStdString();
            const int page = c.page < 0 ? from : c.page;
            EXPECT_EQ(w->pages->currentIndex(), page);
            EXPECT_TRUE(w->pages->widget(page)->isVisible());
            QWidget *keys = c.keys();
            ASSERT_NE(keys, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), keys);
            EXPECT_EQ(selected(keys), c.whole) << "the whole text selected";
            QTest::keyClicks(keys, c.typedNext);
            EXPECT_EQ(c.taken(), c.typedNext) << "the keys typed next replace it";
            plat::dropEditors(w);
            w->record->cancel();
            w->lines->cancel();
            w->path->setText(QStringLiteral("/tmp/bank.txt"));
        }
    delete w;
}

// A check that refuses the whole record (a bill already confirmed) names no field: it says why
// once, and the keys stay in the box the clerk is in, on its page, with its whole text selected,
// so the keys typed next replace that text instead of being added to it.
TEST_F(RefusalTest, ARefusalOfTheWholeRecordLeavesTheKeysWhereTheyAreSelected)
{
    auto *w = new TFmCheckProbe;
    ASSERT_TRUE(showInFront(w, {600, 500}));
    for (const int from : {0, 1}) {
        SCOPED_TRACE(from ? "in 数量 on the second page" : "in 编号 on the first page");
        w->pages->setCurrentIndex(from);
        QLineEdit *box = from ? static_cast<QLineEdit *>(w->qty) : static_cast<QLineEdit *>(w->code);
        box->setFocus();
        box->setCursorPosition(box->text().size()); // the caret at the end, as after typing
        const QString whole = box->text();
        const qsizetype before = shell->cf.messages.size();
        {
            const MessagesTakeFocus boxes;
            w->refuseSave(*w->record, keskar::SaveRefusal{QStringLiteral("已确认的泵送单,不能修改!"), QString()});
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(shell->cf.messages.mid(before).size(), 1) << shell->cf.messages.mid(before).join(u'|').toStdString();
        EXPECT_EQ(w->pages->currentIndex(), from);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->selectedText(), whole) << "the whole text selected";
        QTest::keyClicks(box, QStringLiteral("7"));
        EXPECT_EQ(box->text(), QStringLiteral("7")) << "the keys typed next replace it";
        plat::dropEditors(w);
        w->record->cancel();
    }
    delete w;
}

// Closing over a refused value, by every road (X退出 or the window's own 退出, the title bar,
// Esc): the refusal is said once, then the window's own question is asked once; 否 keeps the
// window with the keys in the refused box, its text selected; 是 leaves and nothing is stored.
// A list window asks its "正在编辑资料中,是否要退出?" over a refused cell, whose line holds
// nothing else; a window of its own asks its own question; a window whose question stores ("数据
// 已修改,是否保存?") stays on 是, for the refused value cannot be stored.
TEST_F(RefusalTest, ACloseOverARefusedValueSaysWhyOnceThenAsksTheWindowsQuestion)
{
    enum Kind { List, Entry, Settings };
    enum Road { Exit, TitleBar, Esc };
    struct Case
    {
        Kind kind;
        int answer;
        bool closes;
        const char *question;
    };
    const Case cases[] = {
        {List, plat::IdNo, false, "yesno:正在编辑资料中,是否要退出?"},
        {List, plat::IdYes, true, "yesno:正在编辑资料中,是否要退出?"},
        {Entry, plat::IdNo, false, "yesno:是否退出?"},
        {Entry, plat::IdYes, true, "yesno:是否退出?"},
        {Settings, plat::IdYes, false, "ync:数据已修改,是否保存?"},
        {Settings, plat::IdNo, true, "ync:数据已修改,是否保存?"},
    };
    const std::pair<Road, const char *> roads[] = {{Exit, "退出"}, {TitleBar, "the title bar"}, {Esc, "Esc"}};
    for (const Case &c : cases)
        for (const auto &[road, roadName] : roads) {
            // Esc in a line's cell being typed into undoes that cell; the list stays.
            if (c.kind == List && road == Esc)
                continue;
            SCOPED_TRACE(std::string(c.question) + (c.answer == plat::IdYes ? " 是" : " 否") + ", by " + roadName);
            QPointer<TBaseFm> w;
            QWidget *typing = nullptr;
            QPointer<plat::ClientDataSet> data;
            std::function<void()> exit;
            if (c.kind == List) {
                auto *list = new TFmLinesList;
                list->AdsMain->loadPacket(recordPacket());
                auto *grid = new plat::DataGrid(list);
                grid->setDataSet(list->AdsMain);
                list->BodyLayout->addWidget(grid);
                w = list;
                data = list->AdsMain;
                exit = [list] { QTest::mouseClick(list->ToolBar1->widgetForAction(list->ActExit), Qt::LeftButton); };
            } else {
                auto *entry = c.kind == Entry ? new TFmEntryProbe : new TFmSettingsProbe;
                w = entry;
                data = entry->entry;
                exit = [entry] { QTest::mouseClick(entry->exitButton, Qt::LeftButton); };
            }
            ASSERT_TRUE(showInFront(w, {500, 300}));
            QStringList told;
            const ErrorHandlerScope errors([&](std::exception_ptr e) { told << plat::exceptionText(e); });
            {
                const MessagesTakeFocus boxes;
                if (c.kind == List) {
                    auto *grid = w->findChild<plat::DataGrid *>();
                    const QModelIndex cell = grid->model()->index(0, grid->columnOfField(QStringLiteral("qty")));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                    QTest::keyClick(grid->viewport(), Qt::Key_F2);
                } else {
                    static_cast<TFmEntryProbe *>(w.data())->amount->setFocus();
                }
                typing = QApplication::focusWidget();
                QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(typing, QStringLiteral("abc"));
                const qsizetype before = shell->cf.messages.size();
                shell->cf.yesNoAnswers = {c.answer};
                switch (road) {
                case Exit: exit(); break;
                case TitleBar: w->close(); break;
                case Esc: QTest::keyClick(typing, Qt::Key_Escape); break;
                }
                pump();
                ASSERT_EQ(told.size(), 1) << "said once: " << told.join(u'\n').toStdString();
                EXPECT_TRUE(told[0].contains(QStringLiteral("“abc”"))) << told[0].toStdString();
                EXPECT_EQ(shell->cf.messages.mid(before), QStringList{QString::fromUtf8(c.question)}) << "asked once";
            }
            if (c.closes) {
                EXPECT_TRUE(w.isNull()) << "是 leaves";
                continue;
            }
            ASSERT_FALSE(w.isNull()) << "the window stays";
            EXPECT_EQ(data->fieldByName(QStringLiteral("qty")).asString(), QStringLiteral("12")) << "nothing stored";
            EXPECT_EQ(QApplication::focusWidget(), typing) << "the refused box keeps the keys";
            EXPECT_EQ(typing->inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("abc"));
            if (c.kind == Settings)
                EXPECT_EQ(static_cast<TFmSettingsProbe *>(w.data())->stores, 0) << "a refused value is not stored";
            plat::dropEditors(w);
            delete w.data();
        }
}

// A close over a refused date of a query window or a condition dialog (泵送单查询), whose close
// step holds nothing else to ask about, says why once and then asks "是否退出?", by every road
// (X退出, the title bar, and Esc in the dialog): 否 keeps the window with the keys in the date
// box, its text selected; 是 leaves.
TEST_F(RefusalTest, AQueryWindowClosedOverARefusedDateSaysWhyThenAsks)
{
    enum Road { Exit, TitleBar, Esc };
    const std::pair<Road, const char *> roads[] = {{Exit, "X退出"}, {TitleBar, "the title bar"}, {Esc, "Esc"}};
    for (const bool dialog : {false, true})
        for (const auto &[road, roadName] : roads)
            for (const int answer : {plat::IdNo, plat::IdYes}) {
                if (!dialog && road == Esc)
                    continue; // Esc in a window of the window area does nothing
                SCOPED_TRACE(std::string(dialog ? "a condition dialog" : "a query window") + ", " + roadName
                             + (answer == plat::IdYes ? ", 是" : ", 否"));
                QStringList told;
                const ErrorHandlerScope errors([&](std::exception_ptr e) { told << plat::exceptionText(e); });
                qsizetype before = 0;
                bool stayed = false, selected = false;
                // Types a day that does not exist and closes by the road; the window's answer.
                const auto closeOverRefusal = [&](TBaseFm *w, QDateEdit *date, QToolBar *bar, QToolButton *exitButton) {
                    QApplication::setActiveWindow(w);
                    auto *face = static_cast<plat::DateEdit *>(date)->face();
                    face->setFocus();
                    QTest::keyClick(face, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(face, QStringLiteral("2024-02-30"));
                    before = shell->cf.messages.size();
                    shell->cf.yesNoAnswers = {answer};
                    const QPointer<TBaseFm> alive(w);
                    switch (road) {
                    case Exit: QTest::mouseClick(bar ? bar->widgetForAction(w->ActExit) : exitButton, Qt::LeftButton); break;
                    case TitleBar: w->close(); break;
                    case Esc: QTest::keyClick(face, Qt::Key_Escape); break;
                    }
                    pump();
                    stayed = alive && alive->isVisible();
                    if (stayed) {
                        selected = QApplication::focusWidget() == face && face->selectedText() == QStringLiteral("2024-02-30");
                        plat::dropEditors(w);
                    }
                };
                if (dialog) {
                    auto *w = new TFmConditionProbe;
                    const plat::ModalHandler previous = plat::setModalHandler([&](const plat::ModalRequest &, QVariant *) {
                        closeOverRefusal(w, w->date, w->TBToolbar1, nullptr);
                        return int(plat::mrCancel);
                    });
                    w->showModal();
                    plat::setModalHandler(previous);
                    pump();
                } else {
                    auto *w = new TFmQueryProbe;
                    ASSERT_TRUE(showInFront(w, {700, 400}));
                    QToolButton *exitButton = nullptr;
                    for (auto *b : w->PanelButton->findChildren<QToolButton *>())
                        if (b->defaultAction() == w->ActExit)
                            exitButton = b;
                    ASSERT_NE(exitButton, nullptr);
                    closeOverRefusal(w, w->date, nullptr, exitButton);
                    if (stayed)
                        delete w;
                }
                EXPECT_EQ(told.size(), 1) << "said once: " << told.join(u'\n').toStdString();
                EXPECT_TRUE(told.value(0).contains(QStringLiteral("2024-02-30"))) << told.value(0).toStdString();
                EXPECT_EQ(shell->cf.messages.mid(before), QStringList{QStringLiteral("yesno:是否退出?")}) << "asked once";
                EXPECT_EQ(stayed, answer == plat::IdNo) << "否 keeps the window, 是 leaves";
                if (answer == plat::IdNo)
                    EXPECT_TRUE(selected) << "否 leaves the keys in the date box, its text selected";
            }
}

// A picker's X选择 chooses: it is a command that takes what is typed, not a close. Over a
// refused condition (a day that does not exist), by mouse or by Alt+X, it says why once and asks
// nothing; the picker stays with the keys in the date box, its text selected, and chooses
// nothing. Esc then closes it as any close over a refused value: said once more, asked, and 是
// leaves without a choice.
TEST_F(RefusalTest, APickersChoiceStopsOnARefusedCondition)
{
    enum Road { Mouse, Letter };
    for (const auto &[road, roadName] : {std::pair{Mouse, "X选择 by mouse"}, std::pair{Letter, "X选择 by Alt+X"}}) {
        SCOPED_TRACE(roadName);
        QStringList told;
        const ErrorHandlerScope errors([&](std::exception_ptr e) { told << plat::exceptionText(e); });
        auto *w = new TFmPickerProbe;
        const QPointer<TFmPickerProbe> alive(w);
        QStringList toldByChoice, askedByChoice;
        bool stayed = false, selected = false;
        int resultAfterChoice = -1;
        const plat::ModalHandler previous = plat::setModalHandler([&](const plat::ModalRequest &, QVariant *) {
            QApplication::setActiveWindow(w);
            auto *face = static_cast<plat::DateEdit *>(w->date)->face();
            face->setFocus();
            QTest::keyClick(face, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(face, QStringLiteral("2024-02-30"));
            const qsizetype before = shell->cf.messages.size();
            shell->cf.yesNoAnswers = {plat::IdYes}; // a question, were one asked, would let the picker go
            if (road == Mouse)
                QTest::mouseClick(w->ToolBar1->widgetForAction(w->ActExit), Qt::LeftButton);
            else
                QTest::keyClick(face, Qt::Key_X, Qt::AltModifier);
            pump();
            toldByChoice = std::exchange(told, {});
            askedByChoice = shell->cf.messages.mid(before);
            resultAfterChoice = alive ? alive->modalResult() : -1;
            stayed = alive && alive->isVisible();
            selected = QApplication::focusWidget() == face && face->selectedText() == QStringLiteral("2024-02-30");
            if (alive) {
                shell->cf.yesNoAnswers = {plat::IdYes};
                QTest::keyClick(face, Qt::Key_Escape);
                pump();
            }
            return alive ? alive->modalResult() : int(plat::mrCancel);
        });
        const int result = w->showModal();
        plat::setModalHandler(previous);
        pump();
        EXPECT_EQ(toldByChoice.size(), 1) << "said once: " << toldByChoice.join(u'\n').toStdString();
        EXPECT_TRUE(toldByChoice.value(0).contains(QStringLiteral("2024-02-30"))) << toldByChoice.value(0).toStdString();
        EXPECT_EQ(askedByChoice, QStringList()) << "no question";
        EXPECT_TRUE(stayed) << "the picker stays";
        EXPECT_EQ(resultAfterChoice, plat::mrNone) << "nothing chosen";
        EXPECT_TRUE(selected) << "the keys stay in the date box, its text selected";
        EXPECT_EQ(result, plat::mrCancel) << "Esc leaves without a choice";
        if (alive)
            delete w;
    }
}

// A plain dialog's 确定 takes what is typed (a refused value is said once, the keys stay, the
// dialog stays); its 取消 drops it, saying nothing, and ends the dialog.
TEST_F(RefusalTest, APlainDialogsCancelDropsARefusedValueAndItsOkStopsOnIt)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "取消" : "确定");
        QPointer<plat::Form> dialog = new plat::Form;
        auto *record = newRecord(dialog);
        auto *layout = new QVBoxLayout(dialog);
        auto *qty = new plat::DbNumberEdit(dialog);
        qty->setDataField(record, QStringLiteral("qty"));
        layout->addWidget(qty);
        const keskar::OkCancelRow buttons = keskar::addOkCancelRow(layout, dialog);
        keskar::endModalOnOkCancel(dialog, buttons);
        ASSERT_TRUE(showInFront(dialog));
        QStringList told;
        const ErrorHandlerScope errors([&](std::exception_ptr e) { told << plat::exceptionText(e); });
        {
            const MessagesTakeFocus boxes;
            qty->setFocus();
            QTest::keyClick(qty, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(qty, QStringLiteral("abc"));
            QTest::mouseClick(cancel ? buttons.cancel : buttons.ok, Qt::LeftButton);
            pump();
        }
        EXPECT_EQ(record->fieldByName(QStringLiteral("qty")).asString(), QStringLiteral("12")) << "nothing stored";
        if (cancel) {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
            ASSERT_FALSE(dialog.isNull());
            EXPECT_EQ(dialog->modalResult(), plat::mrCancel);
        } else {
            ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
            EXPECT_EQ(dialog->modalResult(), plat::mrNone) << "the dialog stays";
            EXPECT_EQ(QApplication::focusWidget(), qty) << "the refused box keeps the keys";
        }
        plat::dropEditors(dialog);
        delete dialog.data();
    }
}

#include "RefusalTest.moc"
