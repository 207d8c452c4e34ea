// The pick-list editor against the item dictionary on the stand-in server: the stored list
// shown as it is, a new list saved trimmed, the choices a combo offers from it, and a list
// without a dictionary row refused instead of "saved".
#include "ModuleWindowTest.h"

#include "staff/EditParam.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// pickChoices is checked on its own, with no window. Pieces are split at commas and the spaces
// around each piece are dropped, so " 高中" and "本科 " come back bare. The empty pieces between the
// two commas and after the last one give nothing, and a null string gives an empty list.
TEST(PickChoices, SplitsAtCommasAndDropsEmptyPieces)
{
    EXPECT_EQ(arnolt::pickChoices(QStringLiteral("初中, 高中,,本科 ,")),
              (QStringList{QStringLiteral("初中"), QStringLiteral("高中"), QStringLiteral("本科")}));
    EXPECT_TRUE(arnolt::pickChoices(QString()).isEmpty());
}

// Each test starts from a known WHCD list of three choices on Employees, so what the dialog shows
// and what a cancel keeps can be compared with it.
class EditParamTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        exec(QStringLiteral("update sysFields set ColumnVals='初中,高中,本科' where TableEName='Employees' and ColumnEName='WHCD'"));
    }
    // Reads the stored list of one Employees column; the column name goes into the statement
    // through QuotedStr.
    QString stored(const QString &column)
    {
        return scalar(QStringLiteral("select ColumnVals from sysFields where TableEName='Employees' and ColumnEName=%1")
                          .arg(QuotedStr(column)));
    }
};

// Trimming applies to the whole text only. The leading spaces and the trailing space and newline
// go, while the empty piece between two commas is stored as typed; only pickChoices drops it when
// the list is read back.
TEST_F(EditParamTest, ShowsTheStoredListAndSavesTheNewOneTrimmed)
{
    QString shown;
    dialogs.expectDialog(QStringLiteral("TFmEditParam"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEditParam *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        EXPECT_EQ(ed->windowTitle(), QStringLiteral("参考值"));
        shown = ed->MemoVals->toPlainText();
        ed->MemoVals->setPlainText(QStringLiteral("  大专,本科,,研究生 \n"));
        ed->BtnOk->click();
        return ed->modalResult();
    });
    EXPECT_TRUE(SetParamVals(QStringLiteral("WHCD"), QStringLiteral("Employees")));
    EXPECT_EQ(shown, QStringLiteral("初中,高中,本科"));
    EXPECT_EQ(stored(QStringLiteral("WHCD")), QStringLiteral("大专,本科,,研究生"));
    EXPECT_EQ(arnolt::pickChoices(stored(QStringLiteral("WHCD"))),
              (QStringList{QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("研究生")}));
}

// The memo is changed to "x" before Cancel, so an unchanged stored list shows the change was
// thrown away, and SetParamVals reports false.
TEST_F(EditParamTest, CancelKeepsTheStoredList)
{
    dialogs.expectDialog(QStringLiteral("TFmEditParam"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEditParam *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        ed->MemoVals->setPlainText(QStringLiteral("x"));
        ed->BtnCancel->click();
        return ed->modalResult();
    });
    EXPECT_FALSE(SetParamVals(QStringLiteral("WHCD"), QStringLiteral("Employees")));
    EXPECT_EQ(stored(QStringLiteral("WHCD")), QStringLiteral("初中,高中,本科"));
}

// NoSuch has no sysFields row. The memo opens empty, OK shows the message and leaves the result at
// mrNone, and no row is inserted for the column.
TEST_F(EditParamTest, AListWithoutADictionaryRowIsRefusedNotReportedSaved)
{
    // Starts as "?", so the check that it is empty fails if the dialog never ran.
    QString shown = QStringLiteral("?");
    int afterOk = -1;
    dialogs.expectDialog(QStringLiteral("TFmEditParam"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmEditParam *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        shown = ed->MemoVals->toPlainText();
        ed->MemoVals->setPlainText(QStringLiteral("甲,乙"));
        ed->BtnOk->click();
        afterOk = ed->modalResult();
        // OK left the dialog open, so Cancel closes it and gives the result that SetParamVals
        // returns.
        ed->BtnCancel->click();
        return ed->modalResult();
    });
    // Queued before the call, because the message comes while the dialog is open.
    dialogs.expectMessage(QStringLiteral("数据字典中没有[NoSuch]的参考值设置"));
    EXPECT_FALSE(SetParamVals(QStringLiteral("NoSuch"), QStringLiteral("Employees")));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(afterOk, int(plat::mrNone)) << "the dialog stays open";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sysFields where ColumnEName='NoSuch'")), QStringLiteral("0"));
}

} // namespace
