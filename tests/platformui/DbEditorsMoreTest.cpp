// Bound editors for dates with times, radio groups, pictures and picker
// buttons, driven like a user drives them, with field rules reacting.
#include "Abort.h"
#include "DbEditors.h"
#include "RefusedInput.h"
#include "ErrorHandlerScope.h"
#include "InputError.h"
#include "Form.h"
#include "ScriptedDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace {

struct Editors : ::testing::Test {
    ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    ClientDataSet ds;
    Form form;
    void SetUp() override
    {
        ds.createDataSet({
            {QStringLiteral("abno"), FieldType::Text, 20},
            {QStringLiteral("inTime"), FieldType::DateTime},
            {QStringLiteral("outime"), FieldType::DateTime},
            {QStringLiteral("bstbtim"), FieldType::Decimal, 0, 18, 2},
            {QStringLiteral("iStat"), FieldType::Integer, 4},
            {QStringLiteral("iType"), FieldType::Text, 10},
            {QStringLiteral("img"), FieldType::Binary},
            {QStringLiteral("carno"), FieldType::Text, 20},
            {QStringLiteral("pumps"), FieldType::Text, 20},
        });
        const auto at = [](int h, int m) { return Variant::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(h, m))); };
        ds.appendRecord({Variant("B001"), at(8, 0), at(10, 30), Variant(2.5), Variant(2), Variant("收入类")});
        ds.appendRecord({Variant("B002"), Variant::null(), Variant::null(), Variant::null(), Variant(7)});
        ds.mergeChangeLog();
        ds.first();
        form.resize(400, 300);
    }
    QDateTime dt(const char *field) { return ds.fieldByName(QString::fromUtf8(field)).asDateTime(); }
};

} // namespace

TEST_F(Editors, DateAndTimeEditorsShareOneColumnAndDriveTheFieldRules)
{
    // The hours on site follow arrival and departure, as the pumping bill computes them.
    ds.onFieldChange(QStringLiteral("inTime;outime"), [this](Field &) {
        const Field &in = ds.fieldByName(QStringLiteral("inTime"));
        const Field &out = ds.fieldByName(QStringLiteral("outime"));
        if (in.isNull() || out.isNull())
            return;
        const double hours = std::abs(in.asDateTime().secsTo(out.asDateTime())) / 3600.0;
        ds.setValue(QStringLiteral("bstbtim"), Variant(std::round(hours * 100) / 100));
    });
    auto *inDay = new DbDateEdit(&form);
    auto *inHour = new DbTimeEdit(&form);
    auto *out = new DbDateTimeEdit(&form);
    auto *hours = new DbNumberEdit(&form);
    inDay->setDataField(&ds, QStringLiteral("inTime"));
    inHour->setDataField(&ds, QStringLiteral("inTime"));
    out->setDataField(&ds, QStringLiteral("outime"));
    hours->setDataField(&ds, QStringLiteral("bstbtim"));
    form.show();

    EXPECT_EQ(inDay->date(), QDate(2024, 3, 5));
    EXPECT_EQ(inHour->text(), QStringLiteral("08:00"));
    EXPECT_EQ(out->text(), QStringLiteral("2024-03-05 10:30"));
    EXPECT_EQ(hours->text(), QStringLiteral("2.5"));

    inHour->setTime(QTime(9, 15)); // the time changes, the day stays
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(dt("inTime"), QDateTime(QDate(2024, 3, 5), QTime(9, 15)));
    EXPECT_EQ(hours->text(), QStringLiteral("1.25"));
    inDay->setDate(QDate(2024, 3, 4)); // the day changes, the time stays
    EXPECT_EQ(dt("inTime"), QDateTime(QDate(2024, 3, 4), QTime(9, 15)));
    EXPECT_EQ(hours->text(), QStringLiteral("25.25"));
    out->setDateTime(QDateTime(QDate(2024, 3, 4), QTime(7, 15))); // before the arrival: still positive
    EXPECT_EQ(hours->text(), QStringLiteral("2"));
    ds.post();

    // Empty values show blank; Delete empties the field.
    ds.next();
    EXPECT_EQ(out->text().trimmed(), QString());
    EXPECT_EQ(inHour->text(), QString());
    inHour->setTime(QTime(6, 30)); // no day yet: today's
    EXPECT_EQ(dt("inTime"), QDateTime(QDate::currentDate(), QTime(6, 30)));
    ds.cancel();
    ds.first();
    out->setFocus();
    QTest::keyClick(out, Qt::Key_Delete);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("outime")).isNull());
    EXPECT_EQ(hours->text(), QStringLiteral("2")); // the rule leaves the hours while a time is missing
}

// A clerk types the whole date and time and tabs out, as on the pumping bill.
TEST_F(Editors, DateAndTimeAreTypedInTheProgramsFormat)
{
    auto *label = new QLabel(QStringLiteral("到场时间:"), &form);
    auto *in = new DbDateTimeEdit(&form);
    label->setBuddy(in);
    auto *day = new DbDateEdit(&form);
    auto *hour = new DbTimeEdit(&form);
    auto *next = new QLineEdit(&form);
    auto *lay = new QVBoxLayout(&form);
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(in), static_cast<QWidget *>(day),
                       static_cast<QWidget *>(hour), static_cast<QWidget *>(next)})
        lay->addWidget(w);
    in->setDataField(&ds, QStringLiteral("inTime"));
    day->setDataField(&ds, QStringLiteral("outime"));
    hour->setDataField(&ds, QStringLiteral("outime"));
    form.show();
    QApplication::setActiveWindow(&form);
    QStringList errors;
    const ErrorHandlerScope handler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const InputError &ie) {
            errors << ie.message();
        } catch (...) {
            errors << QStringLiteral("fault: ") + exceptionText(e);
        }
    });
    const auto typeInto = [](QLineEdit *box, const QString &text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    };

    const struct {
        const char *typed;
        QDateTime stored;
    } typedTimes[] = {
        {"2026-12-15 08:00", QDateTime(QDate(2026, 12, 15), QTime(8, 0))},
        {"2026-12-15 08:00:00", QDateTime(QDate(2026, 12, 15), QTime(8, 0))},
        {"2026/1/2 7:05", QDateTime(QDate(2026, 1, 2), QTime(7, 5))},
        {"20261216 0930", QDateTime(QDate(2026, 12, 16), QTime(9, 30))},
        {"2026-12-17", QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
    };
    for (const auto &c : typedTimes) {
        typeInto(in, QString::fromUtf8(c.typed));
        EXPECT_EQ(dt("inTime"), c.stored) << c.typed;
        EXPECT_EQ(in->text(), c.stored.toString(QStringLiteral("yyyy-MM-dd HH:mm"))) << c.typed;
    }
    EXPECT_EQ(QApplication::focusWidget(), day) << "Tab left the box once";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();

    // A day and a time of day typed into their own boxes make one value.
    ds.post();
    ds.next();
    typeInto(day, QStringLiteral("2026-12-15"));
    typeInto(hour, QStringLiteral("18:45"));
    EXPECT_EQ(dt("outime"), QDateTime(QDate(2026, 12, 15), QTime(18, 45)));

    // A day that does not exist, or no date at all, is refused with a message naming the box,
    // which keeps the keys; the field keeps its value, and the save step refuses it again.
    const QDateTime before = dt("inTime");
    const struct {
        QLineEdit *box;
        const char *typed;
        const char *caption;
    } refused[] = {
        {in, "2024-02-30 08:00", "到场时间："}, {in, "2026-13-01", "到场时间："}, {in, "soon", "到场时间："},
        {hour, "25:00", ""},
    };
    for (const auto &c : refused) {
        errors.clear();
        typeInto(c.box, QString::fromUtf8(c.typed));
        ASSERT_EQ(errors.size(), 1) << c.typed;
        EXPECT_FALSE(errors[0].startsWith(QStringLiteral("fault"))) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(c.caption))) << errors[0].toStdString();
        EXPECT_EQ(QApplication::focusWidget(), c.box) << c.typed;
        dropEditors(&form); // given up: the box shows its field again
        EXPECT_EQ(dt("inTime"), before);
    }
    errors.clear();
    typeInto(in, QStringLiteral("soon"));
    EXPECT_FALSE(commitEditors(&form));
    EXPECT_EQ(errors.size(), 2) << "leaving and saving are a try each";
    in->setFocus();
    in->selectAll();
    QTest::keyClick(in, Qt::Key_Delete); // typed text being mended: Delete edits it
    EXPECT_EQ(in->text(), QString());
    QTest::keyClick(in, Qt::Key_Tab);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("inTime")).isNull()) << "an emptied box empties the field";
}

TEST_F(Editors, CalendarOpensOnTheDayOrTodayAndItsEscClosesOnlyIt)
{
    QPointer<Form> win = new Form;
    auto *in = new DbDateTimeEdit(win);
    auto *lay = new QVBoxLayout(win);
    lay->addWidget(in);
    in->setDataField(&ds, QStringLiteral("inTime"));
    auto *closer = new QPushButton(QStringLiteral("&X关闭"), win);
    lay->addWidget(closer);
    QObject::connect(closer, &QPushButton::clicked, win, [&] { win->close(); });
    ds.next(); // no arrival yet
    ScriptedDialogs modal([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    modal.expectDialog(QString(), [&](QWidget *) {
        QApplication::setActiveWindow(win);
        in->setFocus();
        QTest::keyClick(in, Qt::Key_F4);
        QCalendarWidget *cal = in->calendar();
        if (!cal) {
            ADD_FAILURE() << "no calendar";
            return int(mrCancel);
        }
        EXPECT_EQ(cal->selectedDate(), QDate::currentDate());
        EXPECT_EQ(cal->yearShown(), QDate::currentDate().year());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(in->calendar(), nullptr);
        EXPECT_TRUE(win && win->isShownModally()) << "Esc on the calendar closed the window";
        EXPECT_TRUE(ds.fieldByName(QStringLiteral("inTime")).isNull());

        ds.first(); // a value: the calendar opens on its day, and a pick keeps the time
        in->showCalendar();
        cal = in->calendar();
        EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 5));
        Q_EMIT cal->activated(QDate(2024, 3, 9));
        EXPECT_EQ(in->calendar(), nullptr);
        EXPECT_EQ(dt("inTime"), QDateTime(QDate(2024, 3, 9), QTime(8, 0)));
        return int(mrOk);
    });
    win->showModal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(win);
}

// Editors take no more characters than the column holds, so nothing is cut without a word.
TEST_F(Editors, TypingStopsAtTheFieldsSize)
{
    auto *line = new DbEdit(&form);
    auto *memo = new DbMemo(&form);
    auto *lay = new QVBoxLayout(&form);
    lay->addWidget(line);
    lay->addWidget(memo);
    line->setDataField(&ds, QStringLiteral("abno"));
    memo->setDataField(&ds, QStringLiteral("carno"));
    form.show();
    QApplication::setActiveWindow(&form);
    const QString longText(30, QLatin1Char('x'));
    for (QWidget *box : {static_cast<QWidget *>(line), static_cast<QWidget *>(memo)}) {
        box->setFocus();
        QTest::keyClicks(box, longText);
    }
    EXPECT_EQ(line->text().size(), 20);
    EXPECT_EQ(memo->toPlainText().size(), 20);
    line->setFocus(); // the memo hands its text over when left
    EXPECT_TRUE(commitEditors(&form));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("carno")).asString(), QString(20, QLatin1Char('x')));
}

TEST_F(Editors, RadioGroupHoldsTheValueOfTheCheckedItem)
{
    auto *stat = new DbRadioGroup(QStringLiteral("单据状态"), &form);
    stat->setItems({QStringLiteral("预约"), QStringLiteral("已确认"), QStringLiteral("未确认")},
                   {Variant(0), Variant(1), Variant(2)});
    stat->setColumns(3);
    stat->setDataField(&ds, QStringLiteral("iStat"));
    auto *kind = new DbRadioGroup(QStringLiteral("收支类别"), &form);
    kind->setItems({QStringLiteral("支出类"), QStringLiteral("收入类")}); // the captions are the values
    kind->setDataField(&ds, QStringLiteral("iType"));
    form.show();

    EXPECT_EQ(stat->itemIndex(), 2);
    EXPECT_EQ(kind->itemIndex(), 1);
    EXPECT_EQ(stat->button(0)->y(), stat->button(2)->y()); // three columns: one line

    QTest::mouseClick(stat->button(1), Qt::LeftButton);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("iStat")).asInteger(), 1);
    QTest::mouseClick(kind->button(0), Qt::LeftButton);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("iType")).asString(), QStringLiteral("支出类"));
    ds.post();

    ds.next(); // 7 is no item's value, and an empty text none either
    EXPECT_EQ(stat->itemIndex(), -1);
    EXPECT_EQ(kind->itemIndex(), -1);

    // Read-only, or an edit the data set refuses: the choice springs back.
    stat->setReadOnly(true);
    QTest::mouseClick(stat->button(0), Qt::LeftButton);
    EXPECT_EQ(stat->itemIndex(), -1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    stat->setReadOnly(false);
    ds.hooks.beforeEdit = [](ClientDataSet &) { throw Abort(); };
    QTest::mouseClick(stat->button(0), Qt::LeftButton);
    EXPECT_EQ(stat->itemIndex(), -1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("iStat")).asInteger(), 7);
}

TEST_F(Editors, ImageLoadsShowsScaledAndClears)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(png));
    const QString notAPicture = dir.filePath(QStringLiteral("photo.bmp"));
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }

    // The photo dialog offers every format the program reads, BMP among them.
    const QString filter = DbImage::pictureFileFilter();
    for (const char *pattern : {"*.bmp", "*.png", "*.jpg"})
        EXPECT_TRUE(filter.section(QStringLiteral(";;"), 0, 0).contains(QLatin1String(pattern))) << filter.toStdString();

    auto *photo = new DbImage(&form);
    photo->setFrameShape(QFrame::NoFrame);
    photo->setGeometry(0, 0, 100, 100);
    photo->setDataField(&ds, QStringLiteral("img"));
    form.show();
    EXPECT_TRUE(photo->pixmap().isNull());

    photo->loadFromFile(png);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    const QByteArray stored = ds.fieldByName(QStringLiteral("img")).value().toBytes();
    EXPECT_EQ(QImage::fromData(stored).size(), QSize(40, 20));
    EXPECT_EQ(photo->pixmap().size(), QSize(100, 50)); // proportions kept
    photo->setStretch(true);
    EXPECT_EQ(photo->pixmap().size(), QSize(100, 100));
    ds.post();
    EXPECT_EQ(ds.changeCount(), 1);

    EXPECT_THROW(photo->loadFromFile(notAPicture), DataSetError);
    EXPECT_THROW(photo->loadFromFile(dir.filePath(QStringLiteral("missing.png"))), DataSetError);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("img")).value().toBytes(), stored);
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    ds.next();
    EXPECT_TRUE(photo->pixmap().isNull()); // follows the row
    ds.prior();
    EXPECT_FALSE(photo->pixmap().isNull());
    photo->clearImage();
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("img")).isNull());
    EXPECT_TRUE(photo->pixmap().isNull());
}

TEST_F(Editors, ButtonEditRunsThePickerOnAnEditableRow)
{
    auto *car = new DbButtonEdit(&form);
    auto *pumps = new DbEdit(&form);
    car->setDataField(&ds, QStringLiteral("carno"));
    pumps->setDataField(&ds, QStringLiteral("pumps"));
    int runs = 0;
    car->setButtonHandler([&runs](ClientDataSet &d) {
        ++runs;
        d.setValue(QStringLiteral("carno"), Variant(QStringLiteral("粤A-1234")));
        d.setValue(QStringLiteral("pumps"), Variant(QStringLiteral("48M")));
    });
    form.show();

    car->buttonAction()->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(car->text(), QStringLiteral("粤A-1234"));
    EXPECT_EQ(pumps->text(), QStringLiteral("48M"));
    ds.post();

    // Ctrl+Enter too; a refused edit never opens the picker.
    ds.hooks.beforeEdit = [](ClientDataSet &) { throw Abort(); };
    QTest::keyClick(car, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    ds.hooks.beforeEdit = nullptr;
    ds.next();
    QTest::keyClick(car, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("abno")).asString(), QStringLiteral("B002"));
    ds.cancel();

    // A box over a field that is read-only shows no "…" and picks nothing by Ctrl+Enter.
    ds.fieldByName(QStringLiteral("carno")).setReadOnly(true);
    car->link()->refresh();
    EXPECT_FALSE(car->buttonAction()->isVisible());
    QTest::keyClick(car, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(car->pressButton());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ds.fieldByName(QStringLiteral("carno")).setReadOnly(false);
    car->link()->refresh();

    // With no rows the picker fills a new one.
    ds.emptyDataSet();
    EXPECT_TRUE(car->pressButton());
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("pumps")).asString(), QStringLiteral("48M"));
}

namespace {
// A window in 浏览 whose rows take no typing until the clerk turns it to 修改.
class BrowsingWindow : public Form
{
public:
    bool changing = false;
    bool beginsChange(ClientDataSet *) override { return changing; }
    bool takesTyping(const ClientDataSet *) const override { return changing; }
};
} // namespace

// The picker box follows the window's typing rule as a grid cell's button does: while the
// window takes no typing it shows no "…" and Ctrl+Enter picks nothing; once it does, both work.
TEST_F(Editors, ButtonEditFollowsTheWindowsTypingRule)
{
    BrowsingWindow window;
    auto *car = new DbButtonEdit(&window);
    car->setDataField(&ds, QStringLiteral("carno"));
    int runs = 0;
    car->setButtonHandler([&runs](ClientDataSet &d) {
        ++runs;
        d.setValue(QStringLiteral("carno"), Variant(QStringLiteral("粤A-1234")));
    });
    window.show();
    auto *button = car->findChild<QAbstractButton *>();
    ASSERT_NE(button, nullptr);

    EXPECT_FALSE(button->isVisible());
    QTest::keyClick(car, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    window.changing = true;
    window.typingRuleChanged();
    EXPECT_TRUE(button->isVisible());
    QTest::keyClick(car, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(car->text(), QStringLiteral("粤A-1234"));
}
