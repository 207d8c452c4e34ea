// Editors bound to fields: they follow the current row, put the data set into
// edit state on a user change, hand their values over, and a refused edit
// leaves the data set unchanged.
#include "DbEditors.h"
#include "GridFixture.h"
#include "Form.h"
#include "Abort.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>

#include <functional>

#include <gtest/gtest.h>

using namespace plat;

TEST(DbEditors, FollowRowsAndPostUserChanges)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    Form form;
    auto *code = new DbEdit(&form);
    auto *qty = new DbNumberEdit(&form);
    auto *day = new DbDateEdit(&form);
    auto *paid = new DbCheckBox(QStringLiteral("已付"), &form);
    auto *name = new DbComboBox(&form);
    auto *memo = new DbMemo(&form);
    name->setEditable(true);
    name->addItems({QStringLiteral("张三"), QStringLiteral("王五")});
    code->setDataField(&ds, "code");
    qty->setDataField(&ds, "QTY"); // field names ignore letter case
    day->setDataField(&ds, "day");
    paid->setDataField(&ds, "paid");
    name->setDataField(&ds, "name");
    memo->setDataField(&ds, "name");
    form.show();

    EXPECT_EQ(code->text(), QStringLiteral("007"));
    EXPECT_EQ(qty->text(), QStringLiteral("3"));
    EXPECT_EQ(day->date(), QDate(2024, 3, 5));
    EXPECT_TRUE(paid->isChecked());
    EXPECT_EQ(name->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("张三"));
    ds.next();
    EXPECT_EQ(code->text(), QStringLiteral("002"));
    EXPECT_TRUE(day->isBlank()); // null date shows blank
    EXPECT_EQ(day->text(), QString());
    EXPECT_FALSE(paid->isChecked());

    // Typing puts the data set into edit; leaving the editor sets the field.
    QApplication::setActiveWindow(&form);
    qty->setFocus();
    qty->selectAll();
    QTest::keyClicks(qty, "12");
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_TRUE(commitEditors(&form));
    EXPECT_EQ(ds.fieldByName("qty").asInteger(), 12);
    paid->click();
    EXPECT_TRUE(ds.fieldByName("paid").asBoolean());
    day->setDate(QDate(2024, 5, 1)); // a date change is handed over at once
    EXPECT_EQ(ds.fieldByName("day").asDateTime().date(), QDate(2024, 5, 1));
    ds.post();
    EXPECT_EQ(ds.changeCount(), 1);

    // Cancel shows the field again.
    ds.edit();
    code->setFocus();
    QTest::keyClicks(code, "9");
    ds.cancel();
    EXPECT_EQ(code->text(), QStringLiteral("002"));

    // A refused edit: the editor shows the field again and nothing changes.
    ds.hooks.beforeEdit = [](ClientDataSet &) { abortSilently(); };
    code->setFocus();
    QTest::keyClicks(code, "X");
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(code->text(), QStringLiteral("002"));

    // A bad number is refused when handed over; the field keeps its value.
    ds.hooks.beforeEdit = nullptr;
    QStringList errors;
    auto old = setErrorHandler([&](std::exception_ptr e) { errors << exceptionText(e); });
    qty->setFocus();
    qty->selectAll();
    QTest::keyClicks(qty, "1.5.");
    EXPECT_FALSE(commitEditors(&form));
    setErrorHandler(old);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(ds.fieldByName("qty").asInteger(), 12);
}

// A pick-only list cannot be typed empty: Delete empties its field. A list the user types
// into keeps Delete for its text.
TEST(DbEditors, DeleteEmptiesAPickOnlyList)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    Form form;
    auto *pick = new DbComboBox(&form);
    pick->addItem(QStringLiteral("007 张三"), QStringLiteral("张三"));
    pick->addItem(QStringLiteral("002 王五"), QStringLiteral("王五"));
    pick->setDataField(&ds, "name");
    form.show();
    QApplication::setActiveWindow(&form);
    ds.first();
    ASSERT_EQ(pick->currentIndex(), 0);
    pick->setFocus();
    QTest::keyClick(pick, Qt::Key_Delete);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_TRUE(ds.fieldByName("name").isNull());
    EXPECT_EQ(pick->currentIndex(), -1);
    ds.cancel();
    EXPECT_EQ(ds.fieldByName("name").asString(), QStringLiteral("张三"));

    pick->setEditable(true);
    pick->setFocus();
    QTest::keyClick(pick, Qt::Key_Delete); // edits the text only
    EXPECT_EQ(ds.fieldByName("name").asString(), QStringLiteral("张三"));
}

// A value the program puts into the field reads from its start in a narrow list the user may
// type into (a long customer name keeps its beginning in view), also in the list the user is in.
TEST(DbEditors, AValueSetByTheProgramShowsFromItsStartInAList)
{
    ClientDataSet ds;
    gridtest::fill(ds); // name: text(20)
    Form form;
    auto *list = new DbComboBox(&form);
    list->setEditable(true);
    const QString listed = QStringLiteral("华东第一建设工程有限公司浦东分公司");
    list->addItem(listed);
    list->setFixedWidth(80);
    list->setDataField(&ds, "name");
    form.show();
    QApplication::setActiveWindow(&form);
    const QString typed = QStringLiteral("滨海新区第三市政工程建设有限公司");
    QLineEdit *box = list->lineEdit();
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "list focused" : "list not focused");
        if (focused)
            list->setFocus();
        for (const QString &value : {typed, listed}) { // a text of its own, an entry of the list
            ds.edit();
            ds.setValue(QStringLiteral("name"), Variant(value));
            EXPECT_EQ(box->text(), value);
            EXPECT_EQ(box->cursorPosition(), 0);
            EXPECT_EQ(box->cursorPositionAt(QPoint(4, box->height() / 2)), 0) << "the start is scrolled out of sight";
            ds.cancel();
        }
    }
}

// A number editor takes a number as the program shows it (thousands separators included)
// and refuses, with the field unchanged, what is not a number.
TEST(DbEditors, NumberEditorTakesNumbersAsShown)
{
    struct Case { const char *typed; bool taken; double stored; bool null; };
    const Case cases[] = {
        {"1,250.00", true, 1250.0, false},
        {"-12,345.5", true, -12345.5, false},
        {"1,234,567.89", true, 1234567.89, false},
        {"0.5", true, 0.5, false},
        {"", true, 0, true},
        {"-", false, 10.5, false},
        {",", false, 10.5, false},
        {"1e20", false, 10.5, false}, // refused whole, not read as 120
        {"12abc", false, 10.5, false},
        {"1.2.3", false, 10.5, false},
    };
    for (const Case &c : cases) {
        ClientDataSet ds;
        gridtest::fill(ds);
        Form form;
        auto *amount = new DbNumberEdit(&form);
        amount->setDataField(&ds, "amount");
        form.show();
        QApplication::setActiveWindow(&form);
        amount->setFocus();
        amount->selectAll();
        QTest::keyClick(amount, Qt::Key_Delete);
        QTest::keyClicks(amount, QString::fromLatin1(c.typed));
        ASSERT_EQ(amount->text(), QString::fromLatin1(c.typed)); // the editor let every key through
        QStringList errors;
        auto old = setErrorHandler([&](std::exception_ptr e) { errors << exceptionText(e); });
        const bool taken = commitEditors(&form);
        setErrorHandler(old);
        EXPECT_EQ(taken, c.taken) << c.typed;
        EXPECT_EQ(errors.isEmpty(), c.taken) << c.typed;
        // An editor without a label names the field by its title, as its grid column heads it.
        for (const QString &e : std::as_const(errors))
            EXPECT_TRUE(e.startsWith(QStringLiteral("金额(元)："))) << e.toStdString();
        const Field &f = ds.fieldByName("amount");
        if (c.null)
            EXPECT_TRUE(f.isNull()) << c.typed;
        else
            EXPECT_DOUBLE_EQ(f.asFloat(), c.stored) << c.typed;
    }
}

// A text longer than its field, pasted or typed, is cut where it went in, and the box says so
// beside itself; what the field gets fits it. The same in a one-line box and a remark box.
TEST(DbEditors, ATextLongerThanItsFieldIsCutWithAWord)
{
    ClientDataSet ds;
    gridtest::fill(ds); // name: text(20), label 姓名
    Form form;
    auto *line = new DbEdit(&form);
    auto *memo = new DbMemo(&form);
    line->setDataField(&ds, "name");
    memo->setDataField(&ds, "name");
    memo->move(0, 40);
    form.show();
    QApplication::setActiveWindow(&form);
    struct Box
    {
        QWidget *box;
        std::function<QString()> text;
        std::function<void(int)> putCursor;
        std::function<int()> cursor;
    };
    const Box boxes[] = {
        {line, [&] { return line->text(); }, [&](int at) { line->setCursorPosition(at); }, [&] { return line->cursorPosition(); }},
        {memo, [&] { return memo->toPlainText(); },
         [&](int at) {
             QTextCursor c = memo->textCursor();
             c.setPosition(at);
             memo->setTextCursor(c);
         },
         [&] { return memo->textCursor().position(); }},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.box->metaObject()->className());
        ds.cancel();
        ds.first(); // 张三
        QToolTip::hideText();
        b.box->setFocus();
        b.putCursor(1); // 张|三
        QApplication::clipboard()->setText(QString(2000, QLatin1Char('x')));
        QTest::keyClick(b.box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(b.text(), QStringLiteral("张") + QString(18, QLatin1Char('x')) + QStringLiteral("三"))
            << "the paste is cut, not the text after it";
        EXPECT_EQ(b.cursor(), 19);
        EXPECT_TRUE(QToolTip::isVisible()) << "nothing said beside the box";
        EXPECT_EQ(QToolTip::text(), QStringLiteral("姓名最多20个字符,多出的1982个字符已截去."));
        // one more key at the limit is cut the same way and said again
        b.putCursor(20);
        QTest::keyClick(b.box, Qt::Key_Y);
        EXPECT_EQ(b.text().size(), 20);
        EXPECT_FALSE(b.text().contains(QLatin1Char('y')));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("姓名最多20个字符,多出的1个字符已截去."));
        form.setFocus(); // the memo hands its text over when left
        ASSERT_TRUE(commitEditors(&form));
        EXPECT_EQ(ds.fieldByName("name").asString(), QStringLiteral("张") + QString(18, QLatin1Char('x')) + QStringLiteral("三"));
    }
}

// A yes/no field typed into a box: its words 是/否, and the values a program writes (1/0,
// True/False in any case), each go in as the yes or no they mean; any other text is refused
// with a message naming the box, the text kept and the field as it was.
TEST(DbEditors, AYesNoBoxReadsItsWordsAndTheProgramsValues)
{
    struct Case
    {
        const char *typed;
        bool taken;
        bool stored;
    };
    const Case cases[] = {{"是", true, true},     {"否", true, false},     {"1", true, true},
                          {"0", true, false},     {"True", true, true},    {"false", true, false},
                          {" 是 ", true, true},   {"也许", false, false},   {"2", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ClientDataSet ds;
        gridtest::fill(ds); // paid: True on the first row, False on the second
        ds.fieldByName("paid").setDisplayLabel(QStringLiteral("已付"));
        const bool before = !c.stored; // the other value, so that a taken value shows as a change
        ds.setRecNo(before ? 1 : 2);
        Form form;
        auto *paid = new DbEdit(&form);
        paid->setDataField(&ds, "paid");
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_EQ(paid->text(), before ? QStringLiteral("是") : QStringLiteral("否"));
        paid->setFocus();
        paid->selectAll();
        QTest::keyClick(paid, Qt::Key_Delete);
        // Typed as an input method hands it over (是 and 否 are no key of their own).
        QInputMethodEvent typed;
        typed.setCommitString(QString::fromUtf8(c.typed));
        QCoreApplication::sendEvent(paid, &typed);
        ASSERT_EQ(paid->text(), QString::fromUtf8(c.typed));
        QStringList errors;
        auto old = setErrorHandler([&](std::exception_ptr e) { errors << exceptionText(e); });
        const bool taken = commitEditors(&form);
        setErrorHandler(old);
        EXPECT_EQ(taken, c.taken);
        if (c.taken) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
            EXPECT_EQ(ds.fieldByName("paid").asBoolean(), c.stored);
            EXPECT_EQ(paid->text(), c.stored ? QStringLiteral("是") : QStringLiteral("否")) << "shown as its word";
        } else {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0], QStringLiteral("已付：“%1”不是有效的是/否").arg(QString::fromUtf8(c.typed)));
            EXPECT_EQ(paid->text(), QString::fromUtf8(c.typed)) << "the text stays for mending";
            EXPECT_EQ(ds.fieldByName("paid").asBoolean(), before);
        }
    }
}

// A box the window disabled or made read-only (a name, a computed value, 建立人 beside the boxes
// the clerk types into) stays so whatever the row does: a new row, an edit begun by typing into
// another box, a post, a cancel. It keeps the look of a box that takes no typing, and nothing
// typed or picked there reaches the field. A box the window left alone follows the data set: off
// while it is closed, open to typing once it is open.
TEST(DbEditors, ABoxTheWindowDisabledOrMadeReadOnlyStaysSoThroughEveryStateChange)
{
    enum class Word { None, Disabled, ReadOnly };
    enum class Road { Insert, Edit, Post, Cancel };
    enum class Box { Text, Date, Check, Picker };
    const char *const words[] = {"none", "disabled", "read-only"};
    const char *const roads[] = {"insert", "edit", "post", "cancel"};
    const char *const boxes[] = {"text", "date", "check", "picker"};
    for (const Box kind : {Box::Text, Box::Date, Box::Check, Box::Picker})
        for (const Word word : {Word::None, Word::Disabled, Word::ReadOnly})
            for (const Road road : {Road::Insert, Road::Edit, Road::Post, Road::Cancel})
                for (const bool saidWhileClosed : {false, true}) {
                    if (kind == Box::Check && word == Word::ReadOnly)
                        continue; // a check box has no read-only state of its own
                    SCOPED_TRACE(testing::Message() << boxes[int(kind)] << ", " << words[int(word)] << ", "
                                                    << roads[int(road)]
                                                    << (saidWhileClosed ? ", said before the rows came" : ""));
                    ClientDataSet ds;
                    Form form;
                    auto *typed = new DbNumberEdit(&form); // the box the clerk types into
                    QWidget *box = nullptr;
                    const char *field = "code";
                    int picks = 0;
                    switch (kind) {
                    case Box::Text: box = new DbEdit(&form); break;
                    case Box::Date: box = new DbDateEdit(&form); field = "day"; break;
                    case Box::Check: box = new DbCheckBox(QStringLiteral("已付"), &form); field = "paid"; break;
                    case Box::Picker: {
                        auto *picker = new DbButtonEdit(&form);
                        picker->setButtonHandler([&picks](ClientDataSet &d) {
                            ++picks;
                            d.setValue(QStringLiteral("code"), Variant(QStringLiteral("999")));
                        });
                        box = picker;
                        break;
                    }
                    }
                    const auto bind = [&] {
                        typed->setDataField(&ds, "qty");
                        if (auto *e = dynamic_cast<DbEdit *>(box))
                            e->setDataField(&ds, field);
                        else if (auto *d = qobject_cast<DbDateEdit *>(box))
                            d->setDataField(&ds, field);
                        else if (auto *c = dynamic_cast<DbCheckBox *>(box))
                            c->setDataField(&ds, field);
                    };
                    const auto say = [&] {
                        if (word == Word::Disabled)
                            box->setEnabled(false);
                        else if (word == Word::ReadOnly)
                            static_cast<QLineEdit *>(box)->setReadOnly(true);
                    };
                    if (saidWhileClosed) {
                        bind();
                        say();
                        EXPECT_FALSE(box->isEnabled()) << "a box of a closed data set";
                        gridtest::fill(ds);
                    } else {
                        gridtest::fill(ds);
                        bind();
                        say();
                    }
                    form.show();
                    QApplication::setActiveWindow(&form);
                    const Variant before = road == Road::Insert ? Variant::null() : ds.fieldByName(field).value();
                    const auto typeInto = [&](QWidget *w, const char *text) {
                        w->setFocus();
                        QTest::keyClicks(w, text);
                    };
                    switch (road) {
                    case Road::Insert: ds.append(); break;
                    case Road::Edit: typeInto(typed, "4"); break;
                    case Road::Post:
                        typeInto(typed, "4");
                        ASSERT_TRUE(commitEditors(&form));
                        ds.post();
                        break;
                    case Road::Cancel:
                        typeInto(typed, "4");
                        ds.cancel();
                        break;
                    }
                    auto *line = qobject_cast<QLineEdit *>(box);
                    EXPECT_EQ(box->isEnabled(), word != Word::Disabled);
                    if (line) {
                        EXPECT_EQ(line->isReadOnly(), word == Word::ReadOnly);
                    }
                    if (word == Word::None)
                        continue;
                    // The clerk tries the box: a key, a click, the picker's button.
                    if (ds.state() == DataSetState::Browse)
                        ds.edit(); // even a row being changed takes nothing there
                    if (line) {
                        QTest::mouseClick(line, Qt::LeftButton);
                        typeInto(line, "9");
                    } else {
                        QTest::mouseClick(box, Qt::LeftButton);
                    }
                    if (auto *picker = dynamic_cast<DbButtonEdit *>(box)) {
                        EXPECT_FALSE(picker->pressButton());
                        for (const QToolButton *b : picker->findChildren<QToolButton *>())
                            EXPECT_FALSE(b->isVisible() && b->isEnabled()) << "no picker button offered";
                        QTest::keyClick(picker, Qt::Key_Return, Qt::ControlModifier);
                        EXPECT_EQ(picks, 0);
                    }
                    EXPECT_TRUE(commitEditors(&form));
                    EXPECT_TRUE(ds.fieldByName(field).value() == before)
                        << ds.fieldByName(field).asString().toStdString();
                }
}
