// Bound editors for dates with times, radio groups, pictures and picker
// buttons, driven like a user drives them, with field rules reacting.
#include "Abort.h"
#include "DbEditors.h"
#include "Form.h"
#include "ScriptedDialogs.h"

#include <QAction>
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
    EXPECT_EQ(inHour->text(), QStringLiteral("00:00"));
    inHour->setTime(QTime(6, 30)); // no day yet: today's
    EXPECT_EQ(dt("inTime"), QDateTime(QDate::currentDate(), QTime(6, 30)));
    ds.cancel();
    ds.first();
    out->setFocus();
    QTest::keyClick(out, Qt::Key_Delete);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("outime")).isNull());
    EXPECT_EQ(hours->text(), QStringLiteral("2")); // the rule leaves the hours while a time is missing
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

    // With no rows the picker fills a new one.
    ds.emptyDataSet();
    EXPECT_TRUE(car->pressButton());
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("pumps")).asString(), QStringLiteral("48M"));
}
