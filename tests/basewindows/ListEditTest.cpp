// The list window and the record edit window: guards, the edit-mode protocol,
// the editor's state display, and the save and delete flows against a real
// server that refuses.
#include "BillBaseFm.h"
#include "Fixture.h"

#include "Abort.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QTest>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QLabel>
#include <QPointer>

class TFmIandeList : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    using TFmBillBaseFmEx::TFmBillBaseFmEx;
};

// A list that keeps posted edits pending until it saves them itself (as a pay sheet does).
class TFmSheetList : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    using TFmBillBaseFmEx::TFmBillBaseFmEx;

protected:
    void AdsMainBeforePost() override {}
};

class TFmIandeEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    using TFmBillBaseEd::TFmBillBaseEd;
};

static QList<QStringList> rowsOf(int n)
{
    QList<QStringList> r;
    for (int i = 1; i <= n; ++i)
        r << QStringList{QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("类型%1").arg(i)};
    return r;
}

class ListWindowTest : public ShellTest
{
protected:
    // A list of n rows whose user may run, add and edit (module 5), its module id arrived.
    TFmIandeList *openList(int n)
    {
        shell->cf.rights[5] = 1 | 2 | 4;
        auto *w = new TFmIandeList;
        w->initialize();
        w->AdsMain->loadPacket(textPacket({QStringLiteral("ItemNo"), QStringLiteral("TypeName")}, rowsOf(n)));
        w->postModuleId(5);
        pump();
        return w;
    }
};

// The print button drops down its two commands: P打印, a plain entry that prints the list (not a
// submenu that opens nothing), and D报表设计. Chosen by a click in the opened list.
TEST_F(ListWindowTest, ThePrintButtonsDropDownPrintsTheList)
{
    shell->cf.rights[5] = 1 | 32;
    auto *w = new TFmIandeList;
    w->initialize();
    w->AdsMain->loadPacket(textPacket({QStringLiteral("ItemNo"), QStringLiteral("TypeName")}, rowsOf(2)));
    w->setWindowTitle(QStringLiteral("收支类别"));
    w->postModuleId(5);
    pump();
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    auto *button = qobject_cast<QToolButton *>(w->ToolBar1->widgetForAction(w->ActPrintFromFile));
    ASSERT_NE(button, nullptr);
    QStringList entries;
    bool submenu = false;
    QTimer::singleShot(0, [&] {
        auto *list = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!list)
            return;
        for (QAction *a : list->actions()) {
            entries << a->text();
            submenu = submenu || a->menu();
        }
        QTest::mouseClick(list, Qt::LeftButton, {}, list->actionGeometry(list->actions().value(0)).center());
        // A list still open after the click (an entry that opens nothing) is closed, so the test goes on.
        QTimer::singleShot(0, [] {
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
    });
    const qsizetype printed = shell->cf.printCalls.size();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2)); // the arrow
    pump();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("&P打印"), QStringLiteral("&D报表设计")}));
    EXPECT_FALSE(submenu) << "P打印 is an entry, not a submenu";
    ASSERT_EQ(shell->cf.printCalls.size(), printed + 1) << "the list was printed";
    EXPECT_EQ(shell->cf.printCalls.last(), QStringLiteral("print:收支类别|收支类别|"));
    delete w;
}

TEST_F(ListWindowTest, GuardsRefuseSilentlyAndLeaveTheDataSetAlone)
{
    shell->cf.rights[5] = 1 | 2; // run + new, no edit
    auto *w = new TFmIandeList;
    w->initialize();
    w->AdsMain->loadPacket(textPacket({QStringLiteral("ItemNo"), QStringLiteral("TypeName")}, rowsOf(3)));
    w->postModuleId(5);
    pump();
    EXPECT_EQ(shell->allowed, (TArrayModes{EmInsert}));
    EXPECT_EQ(shell->mode, EmBrowse);

    // not through the actions: every operation is refused, nothing changes
    EXPECT_FALSE(plat::guarded([&] { w->AdsMain->insert(); }));
    EXPECT_FALSE(plat::guarded([&] { w->AdsMain->edit(); })); // Edit action disabled
    EXPECT_FALSE(plat::guarded([&] { w->AdsMain->remove(); }));
    EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Browse);
    EXPECT_EQ(w->AdsMain->recordCount(), 3);
    EXPECT_EQ(w->AdsMain->changeCount(), 0);

    // New sets EmInsert and inserts with defaults; posting still needs EmPost
    EXPECT_TRUE(w->ActNew->execute());
    EXPECT_EQ(shell->mode, EmInsert);
    EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Insert);
    EXPECT_FALSE(plat::guarded([&] { w->AdsMain->post(); }));
    EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Insert);
    EXPECT_EQ(shell->statuses, (QStringList{QStringLiteral("正在启动编辑界面..."), QString()}));
    w->AdsMain->cancel();

    // Edit and Delete on an empty list say so
    w->AdsMain->emptyDataSet();
    w->ActEdit->setEnabled(true);
    EXPECT_FALSE(w->ActEdit->execute());
    w->ActDelete->setEnabled(true);
    EXPECT_FALSE(w->ActDelete->execute());
    EXPECT_EQ(shell->cf.messages, (QStringList{QStringLiteral("info:没有资料可编辑!"), QStringLiteral("info:没有资料!!")}));
    delete w;
}

TEST_F(ListWindowTest, EditorShowsStateAndRecordNumber)
{
    auto *w = openList(12);
    w->AdsMain->setRecNo(3);
    ASSERT_TRUE(w->ActEdit->execute());
    auto *ed = new TFmIandeEd;
    ed->setDataSet(w->AdsMain);
    ed->initialize();
    ed->show();
    pump();
    EXPECT_EQ(ed->RzStatusPanel->text(), QStringLiteral("状态:修改 [3/12]"));
    EXPECT_EQ(ed->ActOk->text(), QStringLiteral("&O保存退出"));
    EXPECT_TRUE(ed->ActSaveAndInsert->isVisible());
    // Cancel drops the edit; the display follows the data set's state
    ASSERT_TRUE(ed->ActCancel->execute());
    EXPECT_EQ(ed->RzStatusPanel->text(), QStringLiteral("状态:浏览 [3/12]"));
    EXPECT_EQ(ed->ActSaveAndInsert->text(), QStringLiteral("&S新增"));
    // OK while browsing closes with OK and saves nothing
    ed->ActOk->execute();
    EXPECT_EQ(ed->modalResult(), plat::mrOk);
    EXPECT_EQ(shell->mode, EmBrowse); // reset when the editor was created; OK saved nothing
    delete ed;
    delete w;
}

// An editor whose table allows a type name once: it says so and stops the save.
class TFmIandeUniqueEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    using TFmBillBaseEd::TFmBillBaseEd;
    bool CheckUnique(QString &Err) override
    {
        Err = QStringLiteral("类型名称[%1]已存在!").arg(dataSet()->fieldByName(QStringLiteral("TypeName")).asString());
        return true;
    }
};

TEST_F(ListWindowTest, RequiredFieldOrUniqueMessageKeepsTheEditorOpenAndTheMode)
{
    struct Case
    {
        const char *name;
        bool requiredMissing;
        const char *message;
    };
    const Case cases[] = {
        {"required field empty", true, "info:[类型名称]不能为空!"},
        {"type name taken", false, "info:类型名称[类型1]已存在!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell->cf.messages.clear();
        shell->cf.checkField = [&c](plat::ClientDataSet *, QString &m) {
            if (c.requiredMissing)
                m = QStringLiteral("[类型名称]不能为空!");
            return c.requiredMissing;
        };
        bool saved = false;
        shell->updateDataEx = [&saved](plat::ClientDataSet *, const QString &, QString &, bool &ok, const QString &, bool) {
            saved = true;
            ok = true;
        };
        auto *w = openList(2);
        ASSERT_TRUE(w->ActEdit->execute());
        TFmBillBaseEd *ed = c.requiredMissing ? static_cast<TFmBillBaseEd *>(new TFmIandeEd) : new TFmIandeUniqueEd;
        ed->setDataSet(w->AdsMain);
        ed->initialize();
        shell->mode = EmModify;
        ed->ActOk->execute();
        EXPECT_EQ(shell->cf.lastMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(saved);
        EXPECT_EQ(ed->modalResult(), plat::mrNone);
        EXPECT_EQ(shell->mode, EmModify);
        EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Edit);
        delete ed;
        delete w;
    }
}

TEST_F(ListWindowTest, ClosingTheEditorWhileEditingAsksAndDropsTheChange)
{
    auto *w = openList(2);
    ASSERT_TRUE(w->ActEdit->execute());
    w->AdsMain->fieldByName(QStringLiteral("TypeName")).setValue(plat::Variant(QStringLiteral("改过")));
    QPointer<TFmIandeEd> ed = new TFmIandeEd;
    ed->setDataSet(w->AdsMain);
    ed->initialize();
    ed->show();
    pump();
    shell->cf.yesNoAnswers = {7};
    EXPECT_FALSE(ed->close());
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("yesno:正在修改记录，你要退出吗？"));
    EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Edit);
    shell->cf.yesNoAnswers = {6};
    EXPECT_TRUE(ed->close());
    pump();
    EXPECT_TRUE(ed.isNull()); // freed on close
    EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Browse);
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("TypeName")).asString(), QStringLiteral("类型1"));
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
    delete w;
}

// Esc on the editor is its close button: a change typed or made is asked about, an edit left
// as it was closes at once, and a value the field refuses stops the save without an empty box.
TEST_F(ListWindowTest, EscAsksOnlyAboutRealChangesAndRefusedInputStopsTheSave)
{
    auto *w = openList(2);
    plat::ScriptedDialogs modal([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    const auto openEditor = [&](QLineEdit *&name) {
        auto *ed = new TFmIandeEd;
        name = new plat::DbEdit(ed);
        ed->BodyLayout->addWidget(name);
        static_cast<plat::DbEdit *>(name)->setDataField(w->AdsMain, QStringLiteral("TypeName"));
        ed->setDataSet(w->AdsMain);
        ed->initialize();
        return QPointer<TFmIandeEd>(ed);
    };

    for (const bool typeFirst : {true, false}) {
        ASSERT_TRUE(w->ActEdit->execute());
        QLineEdit *name = nullptr;
        QPointer<TFmIandeEd> ed = openEditor(name);
        const qsizetype asked = shell->cf.messages.size();
        modal.expectDialog(QString(), [&](QWidget *) {
            QApplication::setActiveWindow(ed);
            name->setFocus();
            if (typeFirst) {
                QTest::keyClick(name, Qt::Key_End); // the value is offered selected
                QTest::keyClicks(name, "X");
                shell->cf.yesNoAnswers = {plat::IdNo};
                QTest::keyClick(name, Qt::Key_Escape);
                EXPECT_EQ(shell->cf.messages.value(asked), QStringLiteral("yesno:正在修改记录，你要退出吗？"));
                EXPECT_TRUE(ed && ed->isShownModally());
                EXPECT_EQ(name->text(), QStringLiteral("类型1X")) << "the typed change stays";
                shell->cf.yesNoAnswers = {plat::IdYes};
            }
            QTest::keyClick(name, Qt::Key_Escape);
            EXPECT_FALSE(ed && ed->isShownModally());
            return int(plat::mrCancel);
        });
        ed->showModal();
        pump();
        EXPECT_TRUE(ed.isNull());
        EXPECT_EQ(shell->cf.messages.size(), asked + (typeFirst ? 2 : 0)) << "unchanged: no question";
        EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Browse);
        EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("TypeName")).asString(), QStringLiteral("类型1"));
    }

    // A required-field refusal that the check showed itself leaves no empty box behind.
    w->onNoitifyEx(); // the list, active again, publishes its modes (an editor's exit cleared them)
    ASSERT_TRUE(w->ActEdit->execute());
    QLineEdit *name = nullptr;
    QPointer<TFmIandeEd> ed = openEditor(name);
    ed->show();
    pump();
    shell->cf.checkField = [](plat::ClientDataSet *, QString &) { return true; };
    const qsizetype before = shell->cf.messages.size();
    shell->mode = EmModify;
    EXPECT_FALSE(ed->ActSaveAndInsert->execute());
    ed->ActOk->execute();
    EXPECT_EQ(shell->cf.messages.size(), before) << shell->cf.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ed->ActSaveAndInsert->isVisible());
    delete ed;
    delete w;
}

// Closing the record editor while a record is being changed or added: only "yes" leaves, and
// then the typed values go; "no" and a dismissed box keep the editor open with every value.
TEST_F(ListWindowTest, ClosingAChangingEditorAsksEveryTime)
{
    struct Case { bool inserting; int answer; bool closes; };
    const Case cases[] = {
        {false, plat::IdYes, true}, {false, plat::IdNo, false}, {false, plat::IdCancel, false},
        {true, plat::IdYes, true},  {true, plat::IdNo, false},  {true, plat::IdCancel, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.inserting ? "insert" : "edit") << " answered " << c.answer);
        shell->cf.messages.clear();
        auto *w = openList(2);
        ASSERT_TRUE(c.inserting ? w->ActNew->execute() : w->ActEdit->execute());
        w->AdsMain->fieldByName(QStringLiteral("TypeName")).setValue(plat::Variant(QStringLiteral("键入的")));
        QPointer<TFmIandeEd> ed = new TFmIandeEd;
        ed->setDataSet(w->AdsMain);
        ed->initialize();
        ed->show();
        pump();
        shell->cf.yesNoAnswers = {c.answer};
        EXPECT_EQ(ed->close(), c.closes);
        EXPECT_EQ(shell->cf.lastMessage(), c.inserting ? QStringLiteral("yesno:正在新增记录，你要退出吗？")
                                                       : QStringLiteral("yesno:正在修改记录，你要退出吗？"));
        pump();
        if (c.closes) {
            EXPECT_TRUE(ed.isNull());
            EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Browse);
            EXPECT_EQ(w->AdsMain->recordCount(), 2);
            EXPECT_FALSE(w->AdsMain->locate(QStringLiteral("TypeName"), plat::Variant(QStringLiteral("键入的"))));
        } else {
            EXPECT_FALSE(ed.isNull());
            EXPECT_EQ(w->AdsMain->state(), c.inserting ? plat::DataSetState::Insert : plat::DataSetState::Edit);
            EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("TypeName")).asString(), QStringLiteral("键入的"));
            shell->cf.yesNoAnswers = {plat::IdYes};
            delete ed.data();
        }
        delete w;
    }
}

// Every road out of a record editor ends as X退出 does: the shared mode back at 浏览 and the
// allowed modes cleared (the list publishes its own again when it is used). An editor that turned
// to 修改 (a key in its lines while the record was browsed) and was left by its title bar or Esc
// must not leave 修改 behind: the list's grid would then take typing without 修改 pressed.
TEST_F(ListWindowTest, EveryCloseRoadOfTheEditorLeavesTheListBrowsing)
{
    enum class Road { TitleBar, Esc, ExitButton };
    const char *const roadNames[] = {"title bar", "Esc", "X退出"};
    plat::ScriptedDialogs modal([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    for (const Road road : {Road::TitleBar, Road::Esc, Road::ExitButton})
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(testing::Message() << roadNames[int(road)] << (typed ? ", turned to 修改 by a key, 是" : ""));
            auto *w = openList(2);
            auto *grid = new plat::DataGrid(w);
            grid->setDataSet(w->AdsMain);
            w->BodyLayout->addWidget(grid);
            w->show();
            pump();
            ASSERT_TRUE(w->ActEdit->execute());
            // The editor with lines of its own (as a contract's price lines).
            plat::ClientDataSet lines;
            lines.createDataSet({{QStringLiteral("ctname"), plat::FieldType::Text, 20}});
            lines.appendRecord({plat::Variant(QStringLiteral("泵A"))});
            lines.mergeChangeLog();
            auto *ed = new TFmIandeEd;
            auto *lineGrid = new plat::DataGrid(ed);
            lineGrid->setDataSet(&lines);
            ed->BodyLayout->addWidget(lineGrid);
            ed->setDataSet(w->AdsMain);
            ed->initialize();
            QPointer<TFmIandeEd> alive(ed);
            modal.expectDialog(QString(), [&](QWidget *) {
                QApplication::setActiveWindow(ed);
                ed->ActCancel->execute(); // the record browsed
                lineGrid->setFocus();
                lineGrid->setCurrentIndex(lineGrid->model()->index(0, 0));
                if (typed) {
                    QTest::keyClicks(lineGrid, "X");
                    if (QWidget *cell = QApplication::focusWidget(); cell && cell != lineGrid)
                        QTest::keyClick(cell, Qt::Key_Return);
                    pump(); // the grid takes the cell through a queued call
                    EXPECT_EQ(ed->RzStatusPanel->text(), QStringLiteral("状态:修改 [1/2]"));
                    EXPECT_EQ(shell->mode, EmModify);
                    shell->cf.yesNoAnswers = {plat::IdYes};
                }
                switch (road) {
                case Road::TitleBar: ed->close(); break;
                case Road::Esc: QTest::keyClick(lineGrid, Qt::Key_Escape); break;
                case Road::ExitButton:
                    QTest::mouseClick(ed->RzToolbar1->widgetForAction(ed->ActExit), Qt::LeftButton);
                    break;
                }
                EXPECT_FALSE(alive && alive->isShownModally()) << "closed";
                return int(plat::mrCancel);
            });
            ed->showModal();
            pump();
            EXPECT_TRUE(alive.isNull());
            EXPECT_EQ(int(shell->mode), int(EmBrowse));
            EXPECT_EQ(shell->allowed, TArrayModes{});

            // The list's grid in 浏览 takes no typing until 修改 is pressed again.
            QApplication::setActiveWindow(w);
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, grid->columnOfField(QStringLiteral("TypeName"))));
            QTest::keyClicks(grid, "Z");
            if (QWidget *cell = QApplication::focusWidget(); cell && cell != grid)
                QTest::keyClick(cell, Qt::Key_Return);
            pump();
            EXPECT_EQ(w->AdsMain->state(), plat::DataSetState::Browse);
            EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("TypeName")).asString(), QStringLiteral("类型1"));
            delete w;
        }
}

// ---- against the real server --------------------------------------------------------------

class ListSaveTest : public ServerShellTest
{
protected:
    // 收支类型's list over the rows whose code starts with `prefix`, shown, every right granted.
    TFmIandeList *openList(const QString &prefix)
    {
        shell->cf.rights[5] = 1 | 2 | 4 | 8;
        auto *w = new TFmIandeList;
        w->initialize();
        w->setWindowTitle(QStringLiteral("收支类型"));
        w->SetsUniqueTable(QStringLiteral("iandeType"));
        w->FKeyField = QStringLiteral("ItemNo");
        EXPECT_TRUE(w->FetchData(w->AdsMain, QStringLiteral("select * from iandeType where ItemNo like '%1%' order by ItemNo").arg(prefix)));
        w->show();
        w->postModuleId(5);
        pump();
        return w;
    }
    // The list's editor over its current record.
    static TFmIandeEd *editorOver(TFmIandeList *w)
    {
        auto *ed = new TFmIandeEd;
        ed->FTableName = QStringLiteral("iandeType");
        ed->FKeyField = QStringLiteral("ItemNo");
        ed->setDataSet(w->AdsMain);
        ed->initialize();
        return ed;
    }
};

TEST_F(ListSaveTest, RefusedDeleteComesBackAndIsNeverSentAgain)
{
    exec(QStringLiteral("delete from iandeType where ItemNo like 'D%' "
                        "insert into iandeType(ItemNo,TypeName,iType) values('D1','租金',0) "
                        "insert into iandeType(ItemNo,TypeName,iType) values('D2','油费',1)"));
    auto *w = openList(QStringLiteral("D"));
    ASSERT_EQ(w->AdsMain->recordCount(), 2);

    // someone else removed D1 meanwhile: the delete touches no row and is refused
    exec(QStringLiteral("delete from iandeType where ItemNo='D1'"));
    shell->cf.yesNoAnswers = {6};
    w->ActDelete->execute();
    EXPECT_EQ(w->AdsMain->recordCount(), 2);
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("ItemNo")).asString(), QStringLiteral("D1"));
    EXPECT_EQ(shell->mode, EmBrowse);
    for (const LogEntry &l : shell->logs)
        EXPECT_NE(l.code, 4) << "a refused delete is not logged";

    // put D1 back on the server; a later save of D2 sends only D2's change
    exec(QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values('D1','租金',0)"));
    w->AdsMain->last();
    ASSERT_TRUE(w->ActEdit->execute());
    w->AdsMain->fieldByName(QStringLiteral("TypeName")).setValue(plat::Variant(QStringLiteral("油费2")));
    auto *ed = editorOver(w);
    ed->ActOk->execute();
    EXPECT_EQ(ed->modalResult(), plat::mrOk);
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from iandeType where ItemNo='D2'")), QStringLiteral("油费2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from iandeType where ItemNo='D1'")), QStringLiteral("1"));

    // and a delete the server accepts is logged once
    w->AdsMain->first();
    shell->cf.yesNoAnswers = {6};
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from iandeType where ItemNo='D1'")), QStringLiteral("0"));
    ASSERT_FALSE(shell->logs.isEmpty());
    EXPECT_EQ(shell->logs.last().text, QStringLiteral("模块名：[收支类型]删除单据"));
    EXPECT_EQ(shell->logs.last().code, 4);
    delete ed;
    delete w;
}

TEST_F(ListSaveTest, RefusedDeleteKeepsTheOtherPendingEdits)
{
    exec(QStringLiteral("delete from iandeType where ItemNo like 'K%' "
                        "insert into iandeType(ItemNo,TypeName,iType) values('K1','租金',0) "
                        "insert into iandeType(ItemNo,TypeName,iType) values('K2','油费',1)"));
    shell->cf.rights[5] = 1 | 2 | 4 | 8;
    auto *w = new TFmSheetList;
    w->initialize();
    w->SetsUniqueTable(QStringLiteral("iandeType"));
    w->FKeyField = QStringLiteral("ItemNo");
    ASSERT_TRUE(w->FetchData(w->AdsMain, QStringLiteral("select * from iandeType where ItemNo like 'K%' order by ItemNo")));
    w->show();
    w->postModuleId(5);
    pump();

    // an edit of K2 waits in the list, not yet sent
    w->AdsMain->last();
    ASSERT_TRUE(w->ActEdit->execute());
    w->AdsMain->fieldByName(QStringLiteral("TypeName")).setValue(plat::Variant(QStringLiteral("油费2")));
    w->AdsMain->post();
    ASSERT_EQ(w->AdsMain->changeCount(), 1);

    // the delete of K1 is refused (someone else removed it): K1 comes back, K2's edit stays
    exec(QStringLiteral("delete from iandeType where ItemNo='K1'"));
    w->AdsMain->first();
    shell->cf.yesNoAnswers = {6};
    w->ActDelete->execute();
    EXPECT_EQ(w->AdsMain->recordCount(), 2);
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("ItemNo")).asString(), QStringLiteral("K1"));
    EXPECT_EQ(w->AdsMain->changeCount(), 1);
    w->AdsMain->last();
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("TypeName")).asString(), QStringLiteral("油费2"));
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from iandeType where ItemNo='K2'")), QStringLiteral("油费"));

    // the next save sends K2's edit and nothing of the refused delete
    exec(QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values('K1','租金',0)"));
    QString err;
    bool ok = false;
    shell->UpdateDataEx(w->AdsMain, QStringLiteral("iandeType"), err, ok, QStringLiteral("ItemNo"), false);
    EXPECT_TRUE(ok) << err.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from iandeType where ItemNo='K2'")), QStringLiteral("油费2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from iandeType where ItemNo='K1'")), QStringLiteral("1"));
    delete w;
}

TEST_F(ListSaveTest, RefusedSaveLeavesNothingPendingAfterCancelOrClose)
{
    exec(QStringLiteral("delete from iandeType where ItemNo like 'S%' "
                        "insert into iandeType(ItemNo,TypeName,iType) values('S1','租金',0)"));
    auto *w = openList(QStringLiteral("S"));

    for (int viaClose = 0; viaClose < 2; ++viaClose) {
        // a new record with a key that already exists: the server refuses it
        ASSERT_TRUE(w->ActNew->execute());
        w->AdsMain->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(QStringLiteral("S1")));
        w->AdsMain->fieldByName(QStringLiteral("TypeName")).setValue(plat::Variant(QStringLiteral("重复")));
        auto *ed = editorOver(w);
        shell->mode = EmInsert;
        ed->ActOk->execute();
        EXPECT_EQ(ed->modalResult(), plat::mrNone);
        EXPECT_EQ(shell->mode, EmInsert); // the mode before the save
        EXPECT_FALSE(shell->cf.messages.isEmpty());
        // the refused record is still to be saved: S保存 stays, and a second OK (or S保存)
        // tries again and is refused again, never taken as saved
        EXPECT_TRUE(ed->ActSaveAndInsert->isVisible());
        EXPECT_EQ(ed->ActSaveAndInsert->text(), QStringLiteral("&S保存"));
        const qsizetype refusals = shell->cf.messages.size();
        ed->ActOk->execute();
        EXPECT_EQ(ed->modalResult(), plat::mrNone) << "the second OK closed the editor as if saved";
        EXPECT_FALSE(ed->ActSaveAndInsert->execute());
        EXPECT_EQ(shell->cf.messages.size(), refusals + 2) << "each try is refused with its message";
        EXPECT_EQ(scalar(QStringLiteral("select TypeName from iandeType where ItemNo='S1'")), QStringLiteral("租金"));
        if (viaClose) {
            shell->cf.yesNoAnswers = {plat::IdYes};
            ed->close(); // asks, then frees the window
            pump();
            EXPECT_EQ(shell->cf.messages.last(), QStringLiteral("yesno:正在新增记录，你要退出吗？"));
        } else {
            ASSERT_TRUE(ed->ActCancel->execute());
            delete ed;
        }
        EXPECT_EQ(w->AdsMain->changeCount(), 0) << "via close: " << viaClose;
        EXPECT_EQ(w->AdsMain->recordCount(), 1);
    }
    // a later accepted save sends nothing of the refused record
    ASSERT_TRUE(w->ActEdit->execute());
    w->AdsMain->fieldByName(QStringLiteral("TypeName")).setValue(plat::Variant(QStringLiteral("租金2")));
    auto *ed = editorOver(w);
    ed->ActOk->execute();
    EXPECT_EQ(ed->modalResult(), plat::mrOk);
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from iandeType where ItemNo='S1'")), QStringLiteral("租金2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from iandeType where ItemNo like 'S%'")), QStringLiteral("1"));
    delete ed;
    delete w;
}

// A save the server refuses because the new record's key names a row the table holds already
// gives the keys to the key's box, its text selected, wherever the clerk typed last: the code
// is what to mend. A refusal for anything else leaves them where they are.
TEST_F(ListSaveTest, ASaveRefusedForAKeyThatExistsGivesTheKeysToTheKeysBox)
{
    exec(QStringLiteral("delete from iandeType where ItemNo like 'S%' "
                        "insert into iandeType(ItemNo,TypeName,iType) values('S1','租金',0)"));
    auto *w = openList(QStringLiteral("S"));
    ASSERT_TRUE(w->ActNew->execute());
    auto *ed = editorOver(w);
    auto *boxes = new QVBoxLayout;
    auto *code = new plat::DbEdit(ed);
    code->setDataField(w->AdsMain, QStringLiteral("ItemNo"));
    auto *name = new plat::DbEdit(ed);
    name->setDataField(w->AdsMain, QStringLiteral("TypeName"));
    boxes->addWidget(code);
    boxes->addWidget(name);
    if (ed->layout())
        static_cast<QBoxLayout *>(ed->layout())->addLayout(boxes);
    ed->show();
    QApplication::setActiveWindow(ed);
    pump();
    shell->mode = EmInsert;
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("S1"));
    QTest::keyClick(code, Qt::Key_Tab);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Dup"));
    const qsizetype said = shell->cf.messages.size();
    ed->ActOk->execute();
    pump();
    EXPECT_EQ(ed->modalResult(), plat::mrNone);
    EXPECT_GT(shell->cf.messages.size(), said) << "the server's refusal is said";
    EXPECT_EQ(QApplication::focusWidget(), code) << "the keys are in the key's box";
    EXPECT_EQ(code->selectedText(), QStringLiteral("S1"));
    // A key no row holds: the save goes through.
    QTest::keyClicks(code, QStringLiteral("S2"));
    ed->ActOk->execute();
    pump();
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from iandeType where ItemNo='S2'")), QStringLiteral("Dup"));
    delete ed;
    delete w;
}

#include "ListEditTest.moc"
