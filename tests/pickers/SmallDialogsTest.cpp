// Date, colour and picture dialogs.
#include "Fixture.h"
#include "IniFile.h"
#include "ScriptedDialogs.h"
#include "SmallDialogs.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

class SmallDialogsTest : public PickerTest
{
protected:
    // A dialog that is unexpected or does not match the script is reported with ADD_FAILURE, which
    // does not stop the test, so the checks after the picker call still run.
    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    void TearDown() override
    {
        // Checks that every scripted dialog was opened. It runs before the base TearDown, so a
        // dialog scripted but never shown fails the test that scripted it.
        EXPECT_TRUE(dialogs.done());
        PickerTest::TearDown();
    }
    // Converts a date to a day count from 1899-12-30, as TDateTime values are kept: 1899-12-31
    // gives 1.0. A whole value is midnight and the fraction is the time of day.
    static double day(const QDate &d) { return double(QDate(1899, 12, 30).daysTo(d)); }
};

TEST_F(SmallDialogsTest, DateDialogReturnsTheChosenDayOrLeavesItAlone)
{
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *w) {
        auto *f = static_cast<TFmSelectDate *>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("起始日期"));
        EXPECT_EQ(f->Calendar->selectedDate(), QDate(2026, 3, 15));
        f->Calendar->setSelectedDate(QDate(2026, 3, 20));
        f->BtnOk->click();
        return plat::mrOk;
    });
    // Midday on the 15th, since the fraction is .5. Picking another day replaces the whole value
    // with a plain day, so the check below finds the time part gone.
    TDateTime d = day(QDate(2026, 3, 15)) + 0.5;
    // The handler sees the caption given as the second argument and the calendar preset from d. It
    // then picks the 20th and presses OK.
    EXPECT_TRUE((new TFmSelectDate)->SelectDate(d, QStringLiteral("起始日期"), true));
    EXPECT_EQ(d, day(QDate(2026, 3, 20)));

    // No change by the user: the given value comes back whole, its time of day included.
    for (const double given : {day(QDate(2026, 3, 15)), 46096.75}) {
        // Each pass only presses OK: a whole day and a value with a .75 fraction must both come
        // back unchanged.
        dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *w) {
            static_cast<TFmSelectDate *>(w)->BtnOk->click();
            return plat::mrOk;
        });
        d = given;
        EXPECT_TRUE((new TFmSelectDate)->SelectDate(d, QString(), true));
        EXPECT_EQ(d, given);
    }

    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *) { return plat::mrCancel; });
    d = 7;
    // On cancel SelectDate returns false, and 7 stays as given.
    EXPECT_FALSE((new TFmSelectDate)->SelectDate(d, QString(), false));
    EXPECT_EQ(d, 7.0);

    // "清除" leaves no date: OK then gives nothing and the caller's date stays
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *w) {
        auto *f = static_cast<TFmSelectDate *>(w);
        EXPECT_EQ(f->BtnClear->text(), QStringLiteral("清除"));
        // Clearing drops the date and shows the no-date label. OK with no date then makes
        // SelectDate return false.
        f->BtnClear->click();
        EXPECT_FALSE(f->hasDate());
        EXPECT_FALSE(f->LbNoDate->isHidden());
        f->BtnOk->click();
        return plat::mrOk;
    });
    d = day(QDate(2026, 3, 15));
    EXPECT_FALSE((new TFmSelectDate)->SelectDate(d, QString(), true));
    EXPECT_EQ(d, day(QDate(2026, 3, 15)));

    // ... until a day is picked again ("今天" or the calendar)
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *w) {
        auto *f = static_cast<TFmSelectDate *>(w);
        // Clear then Today restores a date, and clear then a calendar pick does too. Returning
        // mrOk without the button still accepts the calendar's 2026-04-02.
        f->BtnClear->click();
        f->BtnToday->click();
        EXPECT_TRUE(f->hasDate());
        f->BtnClear->click();
        f->Calendar->setSelectedDate(QDate(2026, 4, 2));
        EXPECT_TRUE(f->hasDate());
        return plat::mrOk;
    });
    EXPECT_TRUE((new TFmSelectDate)->SelectDate(d, QString(), true));
    EXPECT_EQ(d, day(QDate(2026, 4, 2)));
}

TEST_F(SmallDialogsTest, ColourStoredInTheSettingsOnlyOnOk)
{
    // The colour is kept in ColorSet.ini under the application path. The file must not exist until
    // a colour is accepted.
    const QString ini = shell->cf.appPath + QStringLiteral("ColorSet.ini");
    dialogs.expectDialog(QStringLiteral("TFmSetColor"), [](QWidget *) { return plat::mrCancel; });
    TColor c = 5;
    EXPECT_FALSE((new TFmSetColor)->SetColor(QStringLiteral("Grid"), QStringLiteral("Odd"), c));
    EXPECT_EQ(c, 5);
    EXPECT_FALSE(QFile::exists(ini));

    dialogs.expectDialog(QStringLiteral("TFmSetColor"), [](QWidget *w) {
        // Sets the picker's colour directly and returns OK without pressing a button.
        static_cast<TFmSetColor *>(w)->Picker->setCurrentColor(QColor(1, 2, 3));
        return plat::mrOk;
    });
    EXPECT_TRUE((new TFmSetColor)->SetColor(QStringLiteral("Grid"), QStringLiteral("Odd"), c));
    // The channels pack as red + green*256 + blue*65536, so RGB(1,2,3) gives 1 + 512 + 196608 =
    // 197121.
    EXPECT_EQ(c, 1 + 2 * 256 + 3 * 65536);
    // Reads the value back from section Grid, key Odd. The default -1 would show that nothing was
    // written.
    EXPECT_EQ(plat::IniFile(ini).readInteger(QStringLiteral("Grid"), QStringLiteral("Odd"), -1), c);
}

TEST_F(SmallDialogsTest, PictureFolderCreatedListedAndChosen)
{
    // no folder: created, empty list, OK returns false
    dialogs.expectDialog(QStringLiteral("TFmSelectPicture"), [](QWidget *w) {
        // The picture folder is missing, so it is created, the list is empty, and OK with nothing
        // selected returns false with name untouched.
        EXPECT_EQ(static_cast<TFmSelectPicture *>(w)->ListFiles->topLevelItemCount(), 0);
        return plat::mrOk;
    });
    QString name = QStringLiteral("keep");
    EXPECT_FALSE((new TFmSelectPicture)->SelectPicture(name, false));
    EXPECT_EQ(name, QStringLiteral("keep"));
    EXPECT_TRUE(QDir(shell->cf.appPath + QStringLiteral("picture")).exists());

    const QString dir = shell->cf.appPath + QStringLiteral("picture/");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    // A real 4x4 JPEG with an upper-case extension. It is listed, so the extension check ignores
    // case.
    ASSERT_TRUE(img.save(dir + QStringLiteral("b.JPG"), "JPG"));
    QFile(dir + QStringLiteral("a.gif")).open(QIODevice::WriteOnly);
    // A .bmp holding plain text: it is listed by its extension but cannot be decoded.
    QFile bad(dir + QStringLiteral("a.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    dialogs.expectDialog(QStringLiteral("TFmSelectPicture"), [](QWidget *w) {
        auto *f = static_cast<TFmSelectPicture *>(w);
        EXPECT_EQ(f->ListFiles->topLevelItemCount(), 2);  // .gif left out
        EXPECT_EQ(f->ListFiles->topLevelItem(0)->text(0), QStringLiteral("a.bmp"));
        // showFile on an undecodable file leaves the preview pixmap null instead of failing.
        f->showFile(QStringLiteral("a.bmp"));
        EXPECT_TRUE(f->Preview->pixmap().isNull());  // unreadable: empty preview
        f->showFile(QStringLiteral("b.JPG"));
        EXPECT_FALSE(f->Preview->pixmap().isNull());
        // toggleStretch switches the preview to scaled contents.
        f->toggleStretch();
        EXPECT_TRUE(f->Preview->hasScaledContents());
        return plat::mrOk;  // none selected
    });
    EXPECT_FALSE((new TFmSelectPicture)->SelectPicture(name, false));

    dialogs.expectDialog(QStringLiteral("TFmSelectPicture"), [](QWidget *w) {
        auto *f = static_cast<TFmSelectPicture *>(w);
        // Row 1 is b.JPG, because a.bmp sorts first at row 0.
        QTreeWidgetItem *it = f->ListFiles->topLevelItem(1);
        f->ListFiles->setCurrentItem(it);
        it->setSelected(true);
        return plat::mrOk;
    });
    // The returned name is the full path under the picture folder, not the bare file name.
    EXPECT_TRUE((new TFmSelectPicture)->SelectPicture(name, true));
    EXPECT_EQ(name, shell->cf.appPath + QStringLiteral("picture/b.JPG"));
}

TEST_F(SmallDialogsTest, PictureFolderThatCannotBeCreatedGivesTheErrorAndAnEmptyList)
{
    // a plain file where the folder should be: it can be neither found nor created
    QFile blocker(shell->cf.appPath + QStringLiteral("picture"));
    // A plain file named picture stands where the folder belongs, so creating the folder fails.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = shell->cf.appPath + QStringLiteral("picture");
    dialogs.expectDialog(QStringLiteral("TFmSelectPicture"), [](QWidget *w) {
        EXPECT_EQ(static_cast<TFmSelectPicture *>(w)->ListFiles->topLevelItemCount(), 0);
        return plat::mrOk;
    });
    QString name = QStringLiteral("keep");
    EXPECT_FALSE((new TFmSelectPicture)->SelectPicture(name, true));
    EXPECT_EQ(name, QStringLiteral("keep"));
    // The message carries the "err:" prefix and names the folder twice, with \r between its two
    // lines.
    EXPECT_EQ(shell->cf.messages, QStringList{QStringLiteral("err:创建") + folder + QStringLiteral("目录失败\r请手动创建") + folder
                                              + QStringLiteral("目录!")});
    EXPECT_FALSE(QFileInfo(folder).isDir());
    // the status line was cleared after the search
    EXPECT_EQ(shell->statuses.value(0), QStringLiteral("正在搜索图片..."));
    EXPECT_EQ(shell->statuses.value(1), QString());
}
