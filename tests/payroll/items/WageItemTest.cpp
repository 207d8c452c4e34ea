// The wage item window against the stand-in server: a new item becomes a dictionary row, a
// column of table wage and a caption row; edits alter or rename the column; deleting drops
// it; the structure check, the order dialogs and the copy between account sets.
#include "ModuleWindowTest.h"

#include "items/DemoItems.h"

#include "items/AdjustDir.h"
#include "items/ExpStructEmpEd.h"
#include "items/ExpreCopy.h"
#include "items/ExpreStuctEmp.h"
#include "sheet/Wage.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

namespace {

// Every test runs against a window opened fresh in SetUp, and the database is put back to the demo
// state both before and after the test. A test can therefore leave columns, dictionary rows or
// account sets behind without breaking the next one.
class WageItemTest : public ModuleWindowTest
{
protected:
    // The base SetUp runs first so that exec, rows and open are ready. cleanUp runs before the
    // window opens so its list is loaded from the demo rows only. The ASSERT_NE stops the test
    // when the window cannot be opened, so no test body runs against a null w.
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        cleanUp();
        w = open<TFmExpreStuctEmp>(QStringLiteral("TFmExpreStuctEmp"));
        ASSERT_NE(w, nullptr);
    }
    // cleanUp runs once more after the base teardown, so a failed test leaves no extra column or
    // row for whatever opens the database next.
    void TearDown() override
    {
        ModuleWindowTest::TearDown();
        cleanUp();
    }
    // The demo's items (A01..A05 of account set 0, B01..B03 of set 1) stay; whatever a
    // test made goes.
    void cleanUp()
    {
        // Both lists are read once, before any alter, so the loops below work on a snapshot and
        // never re-read the catalog while it changes.
        const QStringList demo = demoitems::itemColumns();
        const QStringList present = columns();
        // Only item-shaped names are dropped: three characters, a letter, then a digit, as in A06
        // or E02. Longer columns of wage such as Empid, WageYm, bDone and bPause fail the size
        // check and stay. The third character is not checked. The compare ignores case because the
        // catalog may return names in another case.
        for (const QString &c : present)
            if (!demo.contains(c, Qt::CaseInsensitive) && c.size() == 3 && c.at(0).isLetter() && c.at(1).isDigit())
                exec(QStringLiteral("alter table wage drop column %1").arg(c));
        // Any demo column a test dropped or renamed away comes back as numeric(10,2), the type the
        // rename test also restores by hand at its end.
        for (const QString &c : demo)
            if (!present.contains(c, Qt::CaseInsensitive))
                exec(QStringLiteral("alter table wage add %1 numeric(10,2)").arg(c));
        execAll(demoitems::resetStatements());
        // Account sets 7 and 8 belong to the copy tests. Month 209701 is rebuilt with two empty
        // rows for employees 0001 and 0002, which the pay-sheet, rename and delete tests fill with
        // figures.
        execAll({QStringLiteral("delete from GzAcclst where GzAccid in (7,8)"),
                 QStringLiteral("delete from wage where WageYm='209701'"),
                 QStringLiteral("insert into wage(Empid,WageYm,bDone,bPause) values('0001','209701',0,0)"),
                 QStringLiteral("insert into wage(Empid,WageYm,bDone,bPause) values('0002','209701',0,0)")});
    }
    // Each result row of rows is one string, and a row of several fields comes back joined by '|',
    // as the expectations below show. The table name is lowered so the stored case of wage does
    // not matter.
    QStringList columns()
    {
        return rows(QStringLiteral("select s.name from syscolumns s join sysobjects o on s.id=o.id where lower(o.name)='wage'"));
    }
    // This gives the server's type text for one wage column, such as numeric(12,2) or money. Both
    // names are lowered, so "a02" and "A02" find the same column.
    QString columnType(const QString &column)
    {
        return scalar(QStringLiteral("select s.typename from syscolumns s join sysobjects o on s.id=o.id "
                                     "where lower(o.name)='wage' and lower(s.name)=lower('%1')")
                          .arg(column));
    }
    // Answers the item editor: the script may change the row, then OK is pressed; a refused
    // save is left by 取消, which asks before it drops the changes.
    void expectEditor(std::function<void(TFmExpStructEmpEd *)> fill)
    {
        // The handler answers the next TFmExpStructEmpEd dialog. fill runs first, then OK. The
        // value returned becomes the dialog's result for the action under test.
        dialogs.expectDialog(QStringLiteral("TFmExpStructEmpEd"), [this, fill](QWidget *dlg) {
            auto *ed = qobject_cast<TFmExpStructEmpEd *>(dlg);
            // A dialog of another class is closed with mrCancel rather than driven.
            if (!ed)
                return int(plat::mrCancel);
            fill(ed);
            ed->ActOk->execute();
            // OK left the editor open, meaning the save was refused. The cancel confirmation is
            // queued before ActCancel runs, since cancel asks it, and answering yes closes the
            // editor so the action under test returns.
            if (ed->modalResult() != plat::mrOk) {
                dialogs.expectMessage(QStringLiteral("正在编辑中,确定取消吗?"), plat::IdYes);
                ed->ActCancel->execute();
            }
            return ed->modalResult();
        });
    }
    // The edit and delete actions work on AdsMain's current row, so tests call this first. It
    // returns false when no row has that column name, which lets it also prove that an item is
    // gone.
    bool locate(const QString &column)
    {
        return w->AdsMain->locate(QStringLiteral("ColumnEName"), plat::Variant(column));
    }

    TFmExpreStuctEmp *w = nullptr;
};

TEST_F(WageItemTest, ListsTheWageItemsInDisplayOrderWithCaptions)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("工资项目"));
    // filter keeps the entries that contain "A", so set 1's B01..B03 drop out. The order compared
    // is the list's display order.
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("ColumnEName")).filter(QStringLiteral("A")), (QStringList{"A01", "A02", "A03", "A04", "A05"}));
    // The count is 8: five A items from set 0 plus three B items from set 1.
    EXPECT_EQ(w->AdsMain->recordCount(), 8) << "the items of every account set";
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("ColumnCName")).displayLabel(), QStringLiteral("中文列名"));
    // The first click narrows the list to formula items. The names are sorted before the compare
    // because only membership is asserted, not order.
    w->ckShow->click();
    QStringList formulas = column(w->AdsMain, QStringLiteral("ColumnEName"));
    formulas.sort();
    EXPECT_EQ(formulas, (QStringList{"A03", "A04", "A05", "B03"})) << "formula items only";
    // A second click brings back the full list of 8.
    w->ckShow->click();
    EXPECT_EQ(w->AdsMain->recordCount(), 8);
}

TEST_F(WageItemTest, NewItemAddsColumnCaptionAndRowWithTheDefaults)
{
    // The proposed name is read inside the handler, where the editor is alive. It is checked only
    // after the action returns.
    QString shownName;
    expectEditor([&](TFmExpStructEmpEd *ed) {
        shownName = ed->EdColumnEName->text();
        // A new row starts with length 10 and 2 decimals.
        EXPECT_EQ(ed->EdColumnLen->text(), QStringLiteral("10"));
        EXPECT_EQ(ed->EdColumnPoint->text(), QStringLiteral("2"));
        typeText(ed->EdColumnCName, QStringLiteral("加班费"));
        // Length 0 and decimals 0 are typed on purpose: the column check below expects
        // numeric(12,2), not numeric(0,0).
        typeText(ed->EdColumnLen, QStringLiteral("0"));
        typeText(ed->EdColumnPoint, QStringLiteral("0"));
        ed->CkbeInput->click();
    });
    ASSERT_TRUE(w->ActNew->execute());
    // A01..A05 are taken in the dictionary, so the next free A name is A06.
    EXPECT_EQ(shownName, QStringLiteral("A06"));
    // The expected row is caption, type N, display order 6 (after the five demo items), input type
    // 0, item type G, the table caption, account set 0, and the demo user as Creater, all joined
    // by '|'.
    EXPECT_EQ(rows(QStringLiteral("select ColumnCName,ColumnType,DispEQNo,InputType,ItemType,TableCName,gzAccid,Creater "
                                  "from sysFields where ColumnEName='A06'")),
              QStringList{QStringLiteral("加班费|N|6|0|G|工资|0|") + zentor::TestServer::demoUser()});
    // This is the worked case for the zero inputs: length 0 and decimals 0 typed above become
    // numeric(12,2) on the server.
    EXPECT_EQ(columnType(QStringLiteral("A06")), QStringLiteral("numeric(12,2)"));
    // Every saved item also gets a caption row in TablesProperty, here with bNull stored as True.
    EXPECT_EQ(rows(QStringLiteral("select cName,bNull from TablesProperty where tableName='Wage' and FieldName='A06'")),
              QStringList{QStringLiteral("加班费|True")});
    EXPECT_TRUE(locate(QStringLiteral("A06"))) << "the saved item shows in the list";
}

// A new item shows its figures as the demo items do (every value with its decimals, thousands
// separated); an item whose decimals change gets the format of its new scale, a format that
// already shows them stays.
TEST_F(WageItemTest, ANewItemAndAChangedScaleGetTheDisplayFormatOfTheirScale)
{
    QString shownFormat;
    expectEditor([&](TFmExpStructEmpEd *ed) {
        shownFormat = ed->EdFormats->text();
        typeText(ed->EdColumnCName, QStringLiteral("加班费"));
    });
    ASSERT_TRUE(w->ActNew->execute());
    // The default format groups thousands and always shows two decimals.
    EXPECT_EQ(shownFormat, QStringLiteral("###,###,###,###.00"));
    // The same format is kept in two places, sysFields.Formats and TablesProperty.sFormat, and
    // both are checked.
    EXPECT_EQ(rows(QStringLiteral("select Formats from sysFields where ColumnEName='A06'")), QStringList{"###,###,###,###.00"});
    EXPECT_EQ(rows(QStringLiteral("select sFormat from TablesProperty where tableName='Wage' and FieldName='A06'")),
              QStringList{"###,###,###,###.00"});

    // The pay sheet of a month shows the new item's figures in that format, its footer too.
    const auto sheetShows = [&](const QStringList &values) -> QStringList {
        // The first value goes to employee 0001 and the second to 0002, both in month 209701.
        execAll({QStringLiteral("update wage set A06=%1 where WageYm='209701' and Empid='0001'").arg(values.at(0)),
                 QStringLiteral("update wage set A06=%1 where WageYm='209701' and Empid='0002'").arg(values.at(1))});
        // The pay sheet is made through the class registry by name. When the cast fails, the
        // returned marker list makes the compare fail with a readable value instead of crashing.
        auto *sheet = qobject_cast<TFmWage *>(ClassRegistry::Find(QStringLiteral("TFmWage"))->createInstance(nullptr));
        if (!sheet)
            return {QStringLiteral("no pay sheet")};
        // The sheet is held through a QPointer in windows, which clears itself when the sheet is
        // deleted below.
        windows << QPointer<plat::Form>(sheet);
        // The sheet is prepared for month 209701 and account set 0, the month cleanUp rebuilt and
        // the set A06 belongs to.
        sheet->prepare(QStringLiteral("209701"), 0, false);
        sheet->show();
        flushEvents();
        plat::DataGrid *g = sheet->DbgMain;
        const int col = g->columnOfField(QStringLiteral("A06"));
        QStringList shown;
        // The col >= 0 guard means a sheet without an A06 column yields an empty list, and the
        // expectation then fails instead of reading a bad index.
        for (int r = 0; col >= 0 && r < g->model()->rowCount(); ++r)
            shown << g->model()->index(r, col).data().toString();
        // The cells are sorted as strings, so "1,347.13" comes before "206.90". The footer is
        // appended after sorting so it always comes last.
        shown.sort();
        if (col >= 0)
            shown << g->footerText(col);
        delete sheet;
        return shown;
    };
    // Worked example: 206.9 + 1347.13 = 1554.03, shown as "1,554.03". Each cell shows two decimals
    // and a thousands separator.
    EXPECT_EQ(sheetShows({QStringLiteral("206.9"), QStringLiteral("1347.13")}), (QStringList{"1,347.13", "206.90", "1,554.03"}));

    // 小数点位 changed: the format follows the scale the column keeps (0 keeps 2 decimals, so
    // 21.5 days never shows as 22); a format of the item's own that shows those decimals stays.
    const struct
    {
        const char *ownFormat; // typed before the scale, if any
        const char *point;
        const char *format;    // shown in the editor and stored for the column
    } steps[] = {
        {nullptr, "3", "###,###,###,###.000"},
        {nullptr, "0", "###,###,###,###.00"},
        {"#,##0.00", "2", "#,##0.00"},
    };
    for (const auto &c : steps) {
        SCOPED_TRACE(c.point);
        // The current row is placed on A06 again each round, so every edit works on that item.
        ASSERT_TRUE(locate(QStringLiteral("A06")));
        expectEditor([&](TFmExpStructEmpEd *ed) {
            if (c.ownFormat) {
                typeText(ed->EdFormats, QString::fromLatin1(c.ownFormat));
                // Return commits the typed format before the scale changes, so the editor sees it
                // as the item's own format.
                QTest::keyClick(ed->EdFormats, Qt::Key_Return);
            }
            typeText(ed->EdColumnPoint, QString::fromLatin1(c.point));
            QTest::keyClick(ed->EdColumnPoint, Qt::Key_Return); // the box is left
            // The format is read after the decimals box is left, so the text captured is the one
            // the editor recomputed.
            shownFormat = ed->EdFormats->text();
        });
        ASSERT_TRUE(w->ActEdit->execute());
        EXPECT_EQ(shownFormat, QString::fromLatin1(c.format));
        EXPECT_EQ(rows(QStringLiteral("select sFormat from TablesProperty where tableName='Wage' and FieldName='A06'")),
                  QStringList{QString::fromLatin1(c.format)});
        // Only the scale-0 step opens the sheet. 21.5 + 22 = 43.5, and all three show two
        // decimals, so 21.5 stays "21.50" and is never rounded to 22.
        if (!c.ownFormat && QByteArray(c.point) == "0")
            EXPECT_EQ(sheetShows({QStringLiteral("21.5"), QStringLiteral("22")}), (QStringList{"21.50", "22.00", "43.50"}));
    }
}

// An item saved with S保存 carries the number the server gave it (编号), so the same editor
// can give it its formula: O确定 saves the formula on that row, with no error box.
TEST_F(WageItemTest, ANewItemTakesItsFormulaInTheSameEditor)
{
    QString shownId;
    dialogs.expectDialog(QStringLiteral("TFmExpStructEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmExpStructEmpEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        // Making the editor the active window lets the Alt shortcuts sent to the focus widget
        // reach its actions.
        QApplication::setActiveWindow(ed);
        typeText(ed->EdColumnCName, QStringLiteral("加班费"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier); // S保存
        // FieldId is read right after S保存, before OK. This proves the row already holds the
        // server's number while the editor is still open.
        shownId = ed->dataSet()->fieldByName(QStringLiteral("FieldId")).asString();
        // value(1) picks the second radio button of the input-type group.
        QTest::mouseClick(ed->RgInputType->findChildren<QRadioButton *>().value(1), Qt::LeftButton); // 公式计算
        // what the formula editor hands back
        ed->dataSet()->setValue(QStringLiteral("Express"), plat::Variant(QStringLiteral("[基本工资]*2")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier); // O确定
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActNew->execute());
    // The server's number must exist (non-empty) and match what the editor showed before OK.
    const QString serverId = scalar(QStringLiteral("select FieldId from sysFields where ColumnEName='A06'"));
    EXPECT_FALSE(serverId.isEmpty());
    EXPECT_EQ(shownId, serverId) << "the editor's row carries the server's number";
    // Input type 1 and the formula were stored on the row S保存 created. The editor's OK saved onto
    // that row rather than adding a second one.
    EXPECT_EQ(rows(QStringLiteral("select InputType,Express from sysFields where ColumnEName='A06'")),
              QStringList{QStringLiteral("1|[基本工资]*2")});
    ASSERT_TRUE(locate(QStringLiteral("A06")));
    const int id = w->DbgExpre->columnOfField(QStringLiteral("FieldId"));
    ASSERT_GE(id, 0);
    // The grid cell is read at AdsMain's current row, so the grid's rows are taken to follow the
    // dataset's order.
    EXPECT_EQ(w->DbgExpre->model()->index(w->AdsMain->currentRow(), id).data().toString(), serverId) << "the list shows 编号";
}

// C取消 with a change typed asks "正在编辑中,确定取消吗?" once, as the other editors do, whether
// the typed text reads or is refused: 否 keeps the editor and the text, 是 drops it.
TEST_F(WageItemTest, CancelAsksOnceBeforeItDropsTypedChanges)
{
    ASSERT_TRUE(locate(QStringLiteral("A02")));
    QStringList seen;
    dialogs.expectDialog(QStringLiteral("TFmExpStructEmpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmExpStructEmpEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        // The toolbar button for ActCancel is clicked with the mouse, as a user would, not by
        // calling the action.
        QWidget *cancel = ed->RzToolbar1->widgetForAction(ed->ActCancel);
        typeText(ed->EdColumnCName, QStringLiteral("绩效奖金"));
        // "1x" is text the length box cannot read as a number. It checks that the question still
        // comes only once.
        typeText(ed->EdColumnLen, QStringLiteral("1x"));
        // Messages are counted from here, so the check below sees only the two cancel clicks.
        const int before = int(dialogs.messages().size());
        dialogs.expectMessage(QStringLiteral("正在编辑中,确定取消吗?"), plat::IdNo);
        QTest::mouseClick(cancel, Qt::LeftButton);
        flushEvents();
        // After 否 the editor keeps both typed texts.
        seen << ed->EdColumnCName->text() << ed->EdColumnLen->text();
        dialogs.expectMessage(QStringLiteral("正在编辑中,确定取消吗?"), plat::IdYes);
        QTest::mouseClick(cancel, Qt::LeftButton);
        flushEvents();
        // After 是 the row returns to its stored values: caption 奖金 and length 10.
        seen << ed->EdColumnCName->text() << ed->EdColumnLen->text();
        // Exactly 2 questions were asked, one per click, and no error was raised. Together these
        // give the expected "绩效奖金|1x|奖金|10|2|0".
        seen << QString::number(dialogs.messages().size() - before) << QString::number(errors.size());
        // ActExit closes the editor, which now has no changes, so nothing is stored.
        ed->ActExit->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(seen.join(u'|').toStdString(), "绩效奖金|1x|奖金|10|2|0");
    EXPECT_EQ(scalar(QStringLiteral("select ColumnCName from sysFields where ColumnEName='A02'")), QStringLiteral("奖金"));
}

// An item marked 公式计算 and saved without a formula would be stored as 手工输入 unseen: the
// editor asks first. 否 stores nothing and keeps the editor as it was; 是 stores the item as
// 手工输入, without a formula.
TEST_F(WageItemTest, AFormulaItemSavedWithoutAFormulaAsksBeforeItBecomesHandEntered)
{
    const QString question = QStringLiteral("计算公式为空,该项目将按手工输入保存,是否继续?");
    // 否 runs first. It stores nothing, so the 是 run starts again from A02's stored row "2|0".
    for (const int answer : {int(plat::IdNo), int(plat::IdYes)}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(locate(QStringLiteral("A02")));
        QString kept;
        int result = -1;
        dialogs.expectDialog(QStringLiteral("TFmExpStructEmpEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmExpStructEmpEd *>(dlg);
            if (!ed)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(ed);
            QTest::mouseClick(ed->RgInputType->findChildren<QRadioButton *>().value(1), Qt::LeftButton); // 公式计算
            // Display order 12 is typed only to show whether anything was saved.
            typeText(ed->EdDispEQNo, QStringLiteral("12"));
            dialogs.expectMessage(question, answer);
            ed->ActOk->execute();
            result = ed->modalResult();
            // kept joins the display order shown with the row's input type. After 否 it is "12|1":
            // the editor still holds the change and still says formula.
            kept = ed->EdDispEQNo->text() + u'|' + ed->dataSet()->fieldByName(QStringLiteral("InputType")).asString();
            // The editor stays open after 否. Its exit asks a different question, answered yes so
            // the action can return.
            if (result != plat::mrOk) {
                dialogs.expectMessage(QStringLiteral("正在修改记录，你要退出吗？"), plat::IdYes);
                ed->ActExit->execute();
            }
            return ed->modalResult();
        });
        w->ActEdit->execute();
        if (answer == plat::IdNo) {
            EXPECT_NE(result, int(plat::mrOk)) << "the editor stays";
            EXPECT_EQ(kept, QStringLiteral("12|1"));
            // After 否 the stored row is untouched: display order 2 and input type 0.
            EXPECT_EQ(rows(QStringLiteral("select DispEQNo,InputType from sysFields where ColumnEName='A02'")),
                      QStringList{QStringLiteral("2|0")});
        } else {
            EXPECT_EQ(result, int(plat::mrOk));
            // After 是 the row is stored as hand entered (input type 0) with display order 12 and
            // an empty Express.
            EXPECT_EQ(rows(QStringLiteral("select DispEQNo,InputType,Express from sysFields where ColumnEName='A02'")),
                      QStringList{QStringLiteral("12|0|")});
        }
    }
}

TEST_F(WageItemTest, FailedColumnChangeLeavesNeitherCaptionNorRow)
{
    // A type the mapping does not know gives no type text: the server refuses the column.
    expectEditor([](TFmExpStructEmpEd *ed) {
        typeText(ed->EdColumnCName, QStringLiteral("津贴"));
        // A type code of X is set on the row directly.
        ed->dataSet()->setValue(QStringLiteral("ColumnType"), plat::Variant(QStringLiteral("X")));
    });
    dialogs.expectMessage(QStringLiteral("保存列失败!"));
    // The action still returns true. What matters is that the failed column change rolls back the
    // caption and the dictionary row as well.
    ASSERT_TRUE(w->ActNew->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TablesProperty where tableName='Wage' and FieldName='A06'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sysFields where ColumnEName='A06'")), QStringLiteral("0"));
    // The wage column itself was not created either.
    EXPECT_FALSE(columns().contains(QStringLiteral("A06"), Qt::CaseInsensitive));
}

TEST_F(WageItemTest, SavesThatAreRefused)
{
    // a column left over without a dictionary row
    exec(QStringLiteral("alter table wage add A06 numeric(10,2)"));
    expectEditor([](TFmExpStructEmpEd *ed) { typeText(ed->EdColumnCName, QStringLiteral("补贴")); });
    dialogs.expectMessage(QStringLiteral("列名['A06']已存在['Wage']表中"));
    ASSERT_TRUE(w->ActNew->execute());
    // The proposed name A06 collided with the existing wage column, so neither a dictionary row
    // nor a caption row was written.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sysFields where ColumnEName='A06'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TablesProperty where FieldName='A06'")), QStringLiteral("0"));

    // a Chinese name the account set has already; another account set may have it
    exec(QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,gzAccid) "
                        "values('Wage','工资','C01','补贴','N','G',1)"));
    expectEditor([](TFmExpStructEmpEd *ed) { typeText(ed->EdColumnCName, QStringLiteral("基本工资")); });
    dialogs.expectMessage(QStringLiteral("发现已存在[基本工资]字段."));
    ASSERT_TRUE(w->ActNew->execute());
    // Only A01's row carries 基本工资, so the refused new item added nothing.
    EXPECT_EQ(rows(QStringLiteral("select ColumnEName,gzAccid from sysFields where TableEName='Wage' and ColumnCName='基本工资'")), QStringList{QStringLiteral("A01|0")});

    // a name that is no three-character identifier never reaches the server
    ASSERT_TRUE(locate(QStringLiteral("A02")));
    // 9AB starts with a digit. It is set on the row for the current item A02, and the editor
    // refuses it before any alter.
    expectEditor([](TFmExpStructEmpEd *ed) { ed->dataSet()->setValue(QStringLiteral("ColumnEName"), plat::Variant(QStringLiteral("9AB"))); });
    dialogs.expectMessage(QStringLiteral("英文列名首字符不能为数字!"));
    ASSERT_TRUE(w->ActEdit->execute());
    // A;1 holds a character that is neither a letter nor a digit.
    expectEditor([](TFmExpStructEmpEd *ed) { ed->dataSet()->setValue(QStringLiteral("ColumnEName"), plat::Variant(QStringLiteral("A;1"))); });
    dialogs.expectMessage(QStringLiteral("英文列名只能由英文字母和数字组成!"));
    ASSERT_TRUE(w->ActEdit->execute());
    // After both refusals, A02 is still a wage column and still the dictionary's name for 奖金.
    EXPECT_TRUE(columns().contains(QStringLiteral("A02"), Qt::CaseInsensitive));
    EXPECT_EQ(scalar(QStringLiteral("select ColumnEName from sysFields where ColumnCName='奖金'")), QStringLiteral("A02"));
}

TEST_F(WageItemTest, FullDictionaryCreatesNoItem)
{
    QStringList fill;
    // A06..A99 go into account set 1. arg(i, 2, 10, '0') pads 6 to "06". The A prefix is filled
    // across account sets, which the B check and the later checks rely on.
    for (int i = 6; i <= 99; ++i)
        fill << QStringLiteral("insert into sysFields(TableEName,ColumnEName,ColumnCName,ItemType,gzAccid) values('Wage','A%1','项%1','G',1)")
                    .arg(i, 2, 10, QLatin1Char('0'));
    execAll(fill);
    // The filler touches only A names, so the B prefix still has B04 free after the demo's
    // B01..B03.
    EXPECT_EQ(w->GetWageField(QStringLiteral("B")), QStringLiteral("B04")) << "B01..B03 are the demo set's";
    exec(QStringLiteral("delete from sysFields where ColumnEName='A42'"));
    // A42 is reported after being deleted, even though A99 is taken. The lowest free number is
    // returned, not the one after the highest.
    EXPECT_EQ(w->GetWageField(QStringLiteral("A")), QStringLiteral("A42"));
    // With A42 back, A01..A99 are all taken, so a new item has no name left.
    exec(QStringLiteral("insert into sysFields(TableEName,ColumnEName,ItemType,gzAccid) values('Wage','A42','G',1)"));
    const int before = w->AdsMain->recordCount();
    dialogs.expectMessage(QStringLiteral("已超过工资字段限制."));
    w->ActNew->execute();
    // The refused new item adds no row and leaves AdsMain in Browse, not half-way into an insert.
    EXPECT_EQ(w->AdsMain->recordCount(), before);
    EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Browse);
}

TEST_F(WageItemTest, EditAltersTheColumnAndRenameKeepsItsData)
{
    ASSERT_TRUE(testsupport::postKeepsTheLoadedValues()); // the editor finds the renamed column by them
    // The value 300 in A02 is what the rename must carry over to A07.
    exec(QStringLiteral("update wage set A02=300 where WageYm='209701' and Empid='0001'"));
    ASSERT_TRUE(locate(QStringLiteral("A02")));
    expectEditor([](TFmExpStructEmpEd *ed) {
        typeText(ed->EdColumnCName, QStringLiteral("绩效奖金"));
        // Decimals 3 with the existing length 10 gives numeric(10,3) after the edit.
        typeText(ed->EdColumnPoint, QStringLiteral("3"));
    });
    // the gross pay's formula names the old caption: shown, and the rename goes on on Yes
    dialogs.expectMessage(QStringLiteral("以下公式引用了[工资.奖金],改名后这些公式将无法计算,请同时修改公式:\r\n"
                                         "应发工资(A03)=工资.基本工资+工资.奖金\r\n是否继续改名?"),
                          plat::IdYes);
    ASSERT_TRUE(w->ActEdit->execute());
    // The caption change and the scale change are both applied in the same save.
    EXPECT_EQ(columnType(QStringLiteral("A02")), QStringLiteral("numeric(10,3)"));
    EXPECT_EQ(scalar(QStringLiteral("select cName from TablesProperty where tableName='Wage' and FieldName='A02'")), QStringLiteral("绩效奖金"));

    // A changed name (it comes from the row itself) renames the column after the question.
    ASSERT_TRUE(locate(QStringLiteral("A02")));
    // The new name comes from the row, not from the editor's field.
    expectEditor([](TFmExpStructEmpEd *ed) { ed->dataSet()->setValue(QStringLiteral("ColumnEName"), plat::Variant(QStringLiteral("A07"))); });
    dialogs.expectMessage(QStringLiteral("修改列名,有可能导致原来列所属数据丢失,是否继续?"), plat::IdYes);
    ASSERT_TRUE(w->ActEdit->execute());
    // The data survives the rename: 0001's 300 is now read from A07.
    EXPECT_EQ(scalar(QStringLiteral("select A07 from wage where WageYm='209701' and Empid='0001'")), QStringLiteral("300"));
    EXPECT_EQ(scalar(QStringLiteral("select cName from TablesProperty where tableName='Wage' and FieldName='A07'")), QStringLiteral("绩效奖金"));
    EXPECT_EQ(scalar(QStringLiteral("select ColumnEName from sysFields where ColumnCName='绩效奖金'")), QStringLiteral("A07"));
    // and back, so the demo columns stay as they were
    ASSERT_TRUE(locate(QStringLiteral("A07")));
    expectEditor([](TFmExpStructEmpEd *ed) {
        ed->dataSet()->setValue(QStringLiteral("ColumnEName"), plat::Variant(QStringLiteral("A02")));
        typeText(ed->EdColumnCName, QStringLiteral("奖金"));
        typeText(ed->EdColumnPoint, QStringLiteral("2"));
    });
    dialogs.expectMessage(QStringLiteral("修改列名"), plat::IdYes);
    ASSERT_TRUE(w->ActEdit->execute());
    // Even though decimals 2 was typed, a save that renames leaves the column at numeric(10,3).
    // The next line restores the type by hand so cleanUp and later tests see numeric(10,2).
    EXPECT_EQ(columnType(QStringLiteral("A02")), QStringLiteral("numeric(10,3)")) << "a rename keeps the type";
    exec(QStringLiteral("alter table wage alter column A02 numeric(10,2)"));
}

TEST_F(WageItemTest, DeleteAsksTwiceWhenTheColumnHoldsDataThenDropsIt)
{
    // A06 is built by hand: a column, a dictionary row, a caption row, and data for employee 0002.
    // This gives the second question a reason to appear.
    exec(QStringLiteral("alter table wage add A06 numeric(10,2)"));
    exec(QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,DispEQNo,gzAccid) "
                        "values('Wage','工资','A06','餐补','N','G',6,0)"));
    exec(QStringLiteral("insert into TablesProperty(tableName,FieldName,cName) values('Wage','A06','餐补')"));
    exec(QStringLiteral("update wage set A06=120 where Empid='0002' and WageYm='209701'"));
    // The refresh makes the list show the A06 row inserted behind its back.
    w->ActRefreshExecute();
    const QString stillThere = QStringLiteral("select count(*) from sysFields where ColumnEName='A06'");

    // First round: 否 to the first question ends the delete. Second round: 是 then 否 to the data
    // warning. After each round all three parts of A06 must still be there.
    for (int answer : {int(plat::IdNo), int(plat::IdYes)}) {
        ASSERT_TRUE(locate(QStringLiteral("A06")));
        dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), answer == plat::IdNo ? plat::IdNo : plat::IdYes);
        if (answer == plat::IdYes)
            dialogs.expectMessage(QStringLiteral("表['Wage']的['A06']有数据"), plat::IdNo);
        w->ActDelete->execute();
        EXPECT_EQ(scalar(stillThere), QStringLiteral("1"));
        EXPECT_TRUE(columns().contains(QStringLiteral("A06"), Qt::CaseInsensitive));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from TablesProperty where FieldName='A06'")), QStringLiteral("1"));
    }
    // 是 to both questions drops the dictionary row, the column and the caption row, and the list
    // no longer finds A06.
    ASSERT_TRUE(locate(QStringLiteral("A06")));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("有数据"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(stillThere), QStringLiteral("0"));
    EXPECT_FALSE(columns().contains(QStringLiteral("A06"), Qt::CaseInsensitive));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TablesProperty where FieldName='A06'")), QStringLiteral("0"));
    EXPECT_FALSE(locate(QStringLiteral("A06")));
}

TEST_F(WageItemTest, DeletingAnItemThatFormulasNameWarnsAndNoKeepsIt)
{
    ASSERT_TRUE(locate(QStringLiteral("A03")));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    // Every formula that names A03's caption is listed, one per line, with the item's caption and
    // column. The lines are joined by \r\n.
    dialogs.expectMessage(QStringLiteral("以下公式引用了[工资.应发工资],删除后这些公式将无法计算,请同时修改公式:\r\n"
                                         "个人所得税(A04)=duty(工资.应发工资,5000)\r\n实发工资(A05)=工资.应发工资-工资.个人所得税\r\n"
                                         "是否继续删除?"),
                          plat::IdNo);
    w->ActDelete->execute();
    // 否 keeps both the dictionary row and the column.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sysFields where ColumnEName='A03'")), QStringLiteral("1"));
    EXPECT_TRUE(columns().contains(QStringLiteral("A03"), Qt::CaseInsensitive));
}

TEST_F(WageItemTest, FormulasNamingTheColumnWarnAsThoseNamingTheCaptionButNotInCommentsOrTexts)
{
    // 实发工资 names the tax by its column only; its comment and its text name the bonus.
    exec(QStringLiteral("update sysFields set Express='a03-a04 /* a02 */+length(''a02'')*0' where ColumnEName='A05'"));
    w->ActRefreshExecute();
    ASSERT_TRUE(locate(QStringLiteral("A04")));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("以下公式引用了[工资.个人所得税],删除后这些公式将无法计算,请同时修改公式:\r\n"
                                         "实发工资(A05)=a03-a04 /* a02 */+length('a02')*0\r\n是否继续删除?"),
                          plat::IdNo);
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sysFields where ColumnEName='A04'")), QStringLiteral("1"));

    // the bonus: only the gross pay names it
    ASSERT_TRUE(locate(QStringLiteral("A02")));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("以下公式引用了[工资.奖金],删除后这些公式将无法计算,请同时修改公式:\r\n"
                                         "应发工资(A03)=工资.基本工资+工资.奖金\r\n是否继续删除?"),
                          plat::IdNo);
    w->ActDelete->execute();

    // a new column name leaves the formulas that name the old one
    ASSERT_TRUE(locate(QStringLiteral("A04")));
    // Here the rename warning names the column [A04] rather than the caption, because the column
    // name is what changed.
    expectEditor([](TFmExpStructEmpEd *ed) { ed->dataSet()->setValue(QStringLiteral("ColumnEName"), plat::Variant(QStringLiteral("A09"))); });
    dialogs.expectMessage(QStringLiteral("以下公式引用了[A04],改名后这些公式将无法计算,请同时修改公式:\r\n"
                                         "实发工资(A05)=a03-a04 /* a02 */+length('a02')*0\r\n是否继续改名?"),
                          plat::IdNo);
    // 否 to the rename warning is followed by the cancel notice, and A04 keeps its name.
    dialogs.expectMessage(QStringLiteral("取消修改!"));
    w->ActEdit->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sysFields where ColumnEName='A04'")), QStringLiteral("1"));
}

// 工资.基本 beside 工资.基本工资: deleting or renaming 基本 names only the formulas that name it,
// not the gross pay, whose caption merely begins with it.
TEST_F(WageItemTest, AnItemWhoseCaptionBeginsALongerOneWarnsOnlyOfTheFormulasNamingIt)
{
    exec(QStringLiteral("alter table wage add A06 numeric(10,2)"));
    exec(QStringLiteral("alter table wage add A07 numeric(10,2)"));
    exec(QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,DispEQNo,CalcEqNo,InputType,Express,gzAccid) "
                        "values('Wage','工资','A06','基本','N','G',6,0,'0','',0)"));
    exec(QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,DispEQNo,CalcEqNo,InputType,Express,gzAccid) "
                        "values('Wage','工资','A07','加班','N','G',7,4,'1','工资.基本*0.1',0)"));
    w->ActRefreshExecute();
    // QString::arg replaces every %1, so arg("删除") fills both the verb in the middle and the one
    // in the closing question.
    const QString naming = QStringLiteral("以下公式引用了[工资.基本],%1后这些公式将无法计算,请同时修改公式:\r\n"
                                          "加班(A07)=工资.基本*0.1\r\n是否继续%1?");
    ASSERT_TRUE(locate(QStringLiteral("A06")));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    dialogs.expectMessage(naming.arg(QStringLiteral("删除")), plat::IdNo);
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sysFields where ColumnEName='A06'")), QStringLiteral("1"));

    ASSERT_TRUE(locate(QStringLiteral("A06")));
    // Changing only the caption of 基本 to 底薪 warns of A07's formula alone. A03's formula names
    // 工资.基本工资, which only begins with 工资.基本.
    expectEditor([](TFmExpStructEmpEd *ed) { typeText(ed->EdColumnCName, QStringLiteral("底薪")); });
    dialogs.expectMessage(naming.arg(QStringLiteral("改名")), plat::IdNo);
    dialogs.expectMessage(QStringLiteral("取消修改!"));
    w->ActEdit->execute();
    EXPECT_EQ(scalar(QStringLiteral("select ColumnCName from sysFields where ColumnEName='A06'")), QStringLiteral("基本"));
}

TEST_F(WageItemTest, ASavedItemDropsTheCachedCaptionsSoSheetsShowItAtOnce)
{
    const QString cache = folder + QStringLiteral("xml/Wage.xml");
    auto plantCache = [&] {
        // An ASSERT inside this lambda returns from the lambda only. A file that cannot be written
        // does not stop the test, and the checks below then fail.
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cached");
    };
    plantCache();
    expectEditor([](TFmExpStructEmpEd *ed) { typeText(ed->EdColumnCName, QStringLiteral("加班费")); });
    ASSERT_TRUE(w->ActNew->execute());
    // The cached file is deleted by saving a new item, and again below by saving a renamed
    // caption.
    EXPECT_FALSE(QFile::exists(cache)) << "a new item";

    plantCache();
    ASSERT_TRUE(locate(QStringLiteral("A06")));
    expectEditor([](TFmExpStructEmpEd *ed) { typeText(ed->EdColumnCName, QStringLiteral("夜班费")); });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_FALSE(QFile::exists(cache)) << "a renamed item";
}

TEST_F(WageItemTest, StructureCheckReportsNamesContainedInOthers)
{
    // The caption 奖金补贴 contains A02's 奖金, so the check must report it.
    exec(QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,gzAccid) "
                        "values('Wage','工资','A06','奖金补贴','N','G',0)"));
    w->actCheck->execute();
    const QStringList lines = w->MemoInfo->toPlainText().split(QLatin1Char('\n'));
    EXPECT_TRUE(w->PanelInfo->isVisible());
    EXPECT_EQ(lines.first(), QStringLiteral("开始检测..."));
    // The report is keyed on the shorter name: one similar field for 奖金. The reverse entry, for
    // 奖金补贴, must not appear.
    const int at = int(lines.indexOf(QStringLiteral("有1字段与[奖金]类似.")));
    ASSERT_GE(at, 0) << w->MemoInfo->toPlainText().toStdString();
    EXPECT_EQ(lines.mid(at + 1, 2), (QStringList{"它们是:", "------->奖金补贴"}));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("与[奖金补贴]类似")));
    EXPECT_EQ(lines.last(), QStringLiteral("检测结果:发现类似字段,这样会影响计算结果,请修正."));

    exec(QStringLiteral("delete from sysFields where ColumnEName='A06'"));
    w->actCheck->execute();
    // With A06 gone, the report ends with the normal verdict.
    EXPECT_TRUE(w->MemoInfo->toPlainText().endsWith(QStringLiteral("检测结果:正常.")));
}

TEST_F(WageItemTest, DisplayOrderDialogNumbersTheEntriesInListOrder)
{
    QStringList shown; // the items of account set 1 (B01..B03) never show
    dialogs.expectDialog(QStringLiteral("TFmAdjustDir1"), [&](QWidget *dlg) {
        // Each entry reads "column|caption[n]", where n is the position in the list, as the
        // expectation below shows.
        auto *d = static_cast<TFmAdjustDir *>(dlg);
        for (int i = 0; i < d->lstItems->count(); ++i)
            shown << d->lstItems->item(i)->text();
        // Rows 3 and 4 are A04 and A05. Three clicks of Up move the selected pair from positions
        // 3-4 to 0-1.
        d->lstItems->item(3)->setSelected(true); // A04, A05 go to the top
        d->lstItems->item(4)->setSelected(true);
        for (int i = 0; i < 3; ++i)
            d->BtnUp->click();
        d->BtnUp->click();                        // A04 is first now: nothing moves
        d->BtnOk->click();
        return d->modalResult();
    });
    ASSERT_TRUE(w->actAu1->execute());
    EXPECT_EQ(shown, (QStringList{"A01|基本工资[1]", "A02|奖金[2]", "A03|应发工资[3]", "A04|个人所得税[4]", "A05|实发工资[5]"}));
    // The stored display order follows the new list: A04, A05, then A01..A03.
    EXPECT_EQ(rows(QStringLiteral("select ColumnEName from sysFields where TableEName='Wage' and gzAccid=0 order by DispEQNo")),
              (QStringList{"A04", "A05", "A01", "A02", "A03"}));
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("ColumnEName")).filter(QStringLiteral("A")).mid(0, 2), (QStringList{"A04", "A05"}))
        << "the list is read again";
    // The demo order is restored from the names: substring("A03",2,2) is "03", cast to 3.
    exec(QStringLiteral("update sysFields set DispEQNo=cast(substring(ColumnEName,2,2) as int) where gzAccid=0 and TableEName='Wage'"));
}

TEST_F(WageItemTest, CalculationOrderListsFormulaItemsOnlyAndShowsTheFormula)
{
    QStringList shown;
    QString formula;
    dialogs.expectDialog(QStringLiteral("TFmAdjustDir2"), [&](QWidget *dlg) {
        auto *d = static_cast<TFmAdjustDir2 *>(dlg);
        for (int i = 0; i < d->lstItems->count(); ++i)
            shown << d->lstItems->item(i)->text();
        // The first row is A03, and making it current shows its formula in MemoExpress.
        d->lstItems->setCurrentRow(0);
        formula = d->MemoExpress->toPlainText();
        d->lstItems->clearSelection();
        d->lstItems->item(0)->setSelected(true);
        // Moving the first entry down swaps A03 and A04. The stored order becomes A04 = 1 and A03
        // = 2.
        d->BtnDown->click();
        d->BtnOk->click();
        return d->modalResult();
    });
    ASSERT_TRUE(w->actAu2->execute());
    EXPECT_EQ(shown, (QStringList{"A03|应发工资[1]", "A04|个人所得税[2]", "A05|实发工资[3]"}));
    EXPECT_EQ(formula, scalar(QStringLiteral("select Express from sysFields where ColumnEName='A03'")));
    EXPECT_FALSE(formula.isEmpty());
    // Items that are not formulas keep CalcEqNo 0. Only A03..A05 are numbered.
    EXPECT_EQ(rows(QStringLiteral("select ColumnEName,CalcEqNo from sysFields where gzAccid=0 and TableEName='Wage' order by ColumnEName")),
              (QStringList{"A01|0", "A02|0", "A03|2", "A04|1", "A05|3"}));
    // The demo's calculation order is put back by hand for the tests that follow.
    exec(QStringLiteral("update sysFields set CalcEqNo=1 where ColumnEName='A03'"));
    exec(QStringLiteral("update sysFields set CalcEqNo=2 where ColumnEName='A04'"));
}

TEST_F(WageItemTest, CopyDuplicatesAnAccountSetUnderTheDestinationPrefix)
{
    // Set 7 uses prefix D and set 8 uses E. D02 has display order 1 and D01 has 2, so the copy's
    // numbering can be seen to follow display order.
    execAll({QStringLiteral("insert into GzAcclst(GzAccid,GzAccName,cFlag) values(7,'司机帐套','D')"),
             QStringLiteral("insert into GzAcclst(GzAccid,GzAccName,cFlag) values(8,'临时工帐套','E')"),
             QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,Formats,"
                            "DispEQNo,CalcEqNo,InputType,ItemType,Express,gzAccid) values "
                            "('Wage','工资','D01','出车补贴','N',10,0,'0',2,0,'0','G','',7)"),
             QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,Formats,"
                            "DispEQNo,CalcEqNo,InputType,ItemType,Express,gzAccid) values "
                            "('Wage','工资','D02','底薪','N',10,2,'0.00',1,0,'0','G','',7)"),
             QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,Formats,"
                            "DispEQNo,CalcEqNo,InputType,ItemType,Express,gzAccid) values "
                            "('Wage','工资','D03','合计','N',12,2,'0.00',3,1,'1','G','工资.底薪+工资.出车补贴',7)")});

    // choose queues both the dialog's answer and, when message is not empty, the notice expected
    // during the copy.
    auto choose = [this](const QString &from, const QString &to, const QString &message) {
        dialogs.expectDialog(QStringLiteral("TFmExpreCopy"), [=](QWidget *dlg) {
            auto *d = static_cast<TFmExpreCopy *>(dlg);
            d->cmbSource->setCurrentIndex(d->cmbSource->findText(from));
            d->cmbDest->setCurrentIndex(d->cmbDest->findText(to));
            d->BtnCopy->click();
            // A modal result of 0 means the copy left the dialog open, so Exit closes it.
            if (!d->modalResult())
                d->BtnExit->click();
            return d->modalResult();
        });
        if (!message.isEmpty())
            dialogs.expectMessage(message);
    };
    // The same set as source and destination gets the refusal notice.
    choose(QStringLiteral("7|司机帐套"), QStringLiteral("7|司机帐套"), QStringLiteral("源帐套与目的帐套相同,不能复制."));
    w->ActCopyExecute();
    choose(QStringLiteral("0|默认工资帐套"), QStringLiteral("8|临时工帐套"), QString());
    w->ActCopyExecute();
    // The test expects that choice to leave set 8 without a single item.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sysFields where gzAccid=8")), QStringLiteral("0"));

    choose(QStringLiteral("7|司机帐套"), QStringLiteral("8|临时工帐套"), QString());
    w->ActCopyExecute();
    // The items are renumbered in display order: D02 becomes E01, D01 becomes E02 and D03 becomes
    // E03. Each caption gets the suffix _E, and D03's formula is rewritten to name the new
    // captions.
    EXPECT_EQ(rows(QStringLiteral("select ColumnEName,ColumnCName,DispEQNo,CalcEqNo,InputType,Express from sysFields "
                                  "where gzAccid=8 order by ColumnEName")),
              (QStringList{"E01|底薪_E|1|0|0|", "E02|出车补贴_E|2|0|0|", "E03|合计_E|3|1|1|工资.底薪_E+工资.出车补贴_E"}))
        << "the copy's captions are its own and its formulas name them";
    // Unlike the new-item path, a copy keeps decimals 0: D01's length 10 and scale 0 become
    // numeric(10,0).
    EXPECT_EQ(columnType(QStringLiteral("E02")), QStringLiteral("numeric(10,0)")) << "scale 0 is kept by the copy";
    EXPECT_EQ(columnType(QStringLiteral("E03")), QStringLiteral("numeric(12,2)"));
    EXPECT_EQ(rows(QStringLiteral("select FieldName,cName from TablesProperty where tableName='Wage' and FieldName like 'E0_' order by FieldName")),
              (QStringList{"E01|底薪_E", "E02|出车补贴_E", "E03|合计_E"}));
    EXPECT_TRUE(locate(QStringLiteral("E03"))) << "the list shows the copies";
}

TEST_F(WageItemTest, CopiedItemsGetColumnsTheServerTakesWhateverLengthAndScaleTheyHold)
{
    struct Case
    {
        const char *column, *type;
        int len, point;
        const char *copied; // the copy's column on the server
    };
    // Worked cases: length 0 or -1 gives length 12; length 4 with 6 decimals gives numeric(4,4),
    // with the scale cut to the length; type M gives money; and 10,2 is kept as it is.
    const Case cases[] = {
        {"D01", "N", 0, 0, "numeric(12,0)"},
        {"D02", "N", -1, 4, "numeric(12,4)"},
        {"D03", "N", 4, 6, "numeric(4,4)"},
        {"D04", "M", 0, 0, "money"},
        {"D05", "N", 10, 2, "numeric(10,2)"},
    };
    execAll({QStringLiteral("insert into GzAcclst(GzAccid,GzAccName,cFlag) values(7,'司机帐套','D')"),
             QStringLiteral("insert into GzAcclst(GzAccid,GzAccName,cFlag) values(8,'临时工帐套','E')")});
    // Display order follows case order (1..5), so the copy of D0n becomes E0n.
    int order = 0;
    for (const Case &c : cases)
        exec(QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,"
                            "Formats,DispEQNo,CalcEqNo,InputType,ItemType,Express,gzAccid) values "
                            "('Wage','工资','%1','项%1','%2',%3,%4,'',%5,0,'0','G','',7)")
                 .arg(QLatin1String(c.column), QLatin1String(c.type))
                 .arg(c.len)
                 .arg(c.point)
                 .arg(++order));
    dialogs.expectDialog(QStringLiteral("TFmExpreCopy"), [](QWidget *dlg) {
        auto *d = static_cast<TFmExpreCopy *>(dlg);
        d->cmbSource->setCurrentIndex(d->cmbSource->findText(QStringLiteral("7|司机帐套")));
        d->cmbDest->setCurrentIndex(d->cmbDest->findText(QStringLiteral("8|临时工帐套")));
        d->BtnCopy->click();
        if (!d->modalResult())
            d->BtnExit->click();
        return d->modalResult();
    });
    w->ActCopyExecute();
    for (const Case &c : cases) {
        // 'E' replaces the first letter: "D03" becomes "E03".
        const QString copy = QLatin1Char('E') + QLatin1String(c.column).mid(1);
        SCOPED_TRACE(copy.toStdString());
        EXPECT_EQ(scalar(QStringLiteral("select ColumnCName from sysFields where gzAccid=8 and ColumnEName='%1'").arg(copy)),
                  QStringLiteral("项%1_E").arg(QLatin1String(c.column)));
        EXPECT_EQ(columnType(copy), QLatin1String(c.copied));
    }
}

} // namespace
