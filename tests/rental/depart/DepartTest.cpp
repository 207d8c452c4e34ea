// The department window and its editor against the stand-in server: the tree and the list
// it filters, new departments and sub-departments numbered by the bill-number service,
// editing, deleting, and the module that registers the window.
#include "ModuleWindowTest.h"

#include "depart/Departs.h"
#include "depart/DepartsEd.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QTest>
#include <QToolBar>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

class DepartTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from Depart"),
            // the last numbers issued: a top-level code and a sub-department of 002
            QStringLiteral("delete from MaxBillNo where BillType='Depart'"),
            QStringLiteral("insert into MaxBillNo(BillType,MaxVal) values('Depart','003')"),
            QStringLiteral("insert into MaxBillNo(BillType,MaxVal) values('Depart','002001')"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('001','办公室',0,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('002','仓库',1,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('002001','配件仓',1,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('003','车队',0,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('003001','一车队',0,0)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('003001001','一组',0,0)"),
            // a system row: hidden, and its child stands at the top level
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('009','调拨',1,1)"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('009001','外协',0,0)"),
        });
        w = open<TFmDepart>(QStringLiteral("TFmDepart"));
        ASSERT_NE(w, nullptr);
    }

    // The tree as lines, two spaces of indent per level.
    QStringList tree() const
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(w->tvDepartinfo); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                ++depth;
            out << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
        }
        return out;
    }
    QTreeWidgetItem *node(const QString &text) const
    {
        const auto found = w->tvDepartinfo->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A click on the node, as the user gives it.
    void click(const QString &text)
    {
        QTreeWidgetItem *it = node(text);
        ASSERT_NE(it, nullptr) << text.toStdString();
        const QRect r = w->tvDepartinfo->visualItemRect(it);
        QTest::mouseClick(w->tvDepartinfo->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList listed() { return column(w->AdsMain, QStringLiteral("DepartId")); }

    // Answers the editor: types the name, ticks the warehouse box when asked, saves with OK.
    void expectEditor(const QString &name, bool warehouse, QString *shownCode = nullptr)
    {
        dialogs.expectDialog(QStringLiteral("TFmDepartsEd"), [=](QWidget *dlg) {
            auto *ed = qobject_cast<TFmDepartsEd *>(dlg);
            if (!ed)
                return int(plat::mrCancel);
            if (shownCode)
                *shownCode = ed->EdDepartId->text();
            QString nameLabel;
            for (const QLabel *l : ed->findChildren<QLabel *>())
                if (l->buddy() == ed->EdCName)
                    nameLabel = l->text();
            EXPECT_EQ(nameLabel, QStringLiteral("部门名称:")) << "a department, not a warehouse";
            typeText(ed->EdCName, name);
            if (warehouse != ed->CkStock->isChecked())
                ed->CkStock->click();
            ed->ActOk->execute();
            return ed->modalResult();
        });
    }

    TFmDepart *w = nullptr;
};

TEST_F(DepartTest, OpensWithTreeListAndCaptions)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("部门设置"));
    EXPECT_EQ(listed(), (QStringList{"001", "002", "002001", "003", "003001", "003001001", "009001"}));
    EXPECT_EQ(tree(), (QStringList{"全部", "  [001]办公室", "  [002]仓库", "    [002001]配件仓", "  [003]车队",
                                   "    [003001]一车队", "      [003001001]一组", "[009001]外协"}));
    EXPECT_EQ(w->tvDepartinfo->currentItem(), nullptr);
    EXPECT_TRUE(shell->statuses.contains(QStringLiteral("正在进入部门资料管理系统...")));
    EXPECT_TRUE(shell->statuses.last().isEmpty()) << "the status is cleared";

    // every shown column has a caption of its own from the data dictionary
    QStringList uncaptioned;
    for (int c = 0; c < w->DbgDepart->columnCount(); ++c) {
        const QString field = w->DbgDepart->column(c).fieldName;
        const QString title = w->DbgDepart->model()->headerData(c, Qt::Horizontal).toString();
        if (w->DbgDepart->isColumnVisible(c) && (title.isEmpty() || title.compare(field, Qt::CaseInsensitive) == 0))
            uncaptioned << field;
    }
    EXPECT_TRUE(uncaptioned.isEmpty()) << uncaptioned.join(QLatin1Char(',')).toStdString();
    // the list holds departments: their names read as departments' names
    const int name = w->DbgDepart->columnOfField(QStringLiteral("CName"));
    ASSERT_GE(name, 0);
    EXPECT_EQ(w->DbgDepart->model()->headerData(name, Qt::Horizontal).toString(), QStringLiteral("部门名称"));
}

// The departments are found by their tree, as goods kinds are: the window shows no Q查询 (it
// searched nothing), and Alt+Q runs nothing.
TEST_F(DepartTest, ShowsNoSearchThatFindsNothing)
{
    QStringList shown;
    for (QAction *a : w->ToolBar1->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    EXPECT_FALSE(shown.contains(QStringLiteral("&Q查询"))) << shown.join(u'|').toStdString();
    const qsizetype logs = shell->logs.size();
    altKey(w, Qt::Key_Q);
    flushEvents();
    EXPECT_EQ(shell->logs.size(), logs) << "nothing ran";
}

TEST_F(DepartTest, ClickingANodeShowsItAndEverythingBelow)
{
    click(QStringLiteral("[003]车队"));
    EXPECT_EQ(listed(), (QStringList{"003", "003001", "003001001"}));
    click(QStringLiteral("[003001]一车队"));
    EXPECT_EQ(listed(), (QStringList{"003001", "003001001"}));
    click(QStringLiteral("全部"));
    EXPECT_EQ(listed().size(), 7);
    // the reloaded list keeps its captions
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("principal")).displayLabel(), QStringLiteral("负责人"));
}

TEST_F(DepartTest, SubDepartmentEntryFollowsTheNodeLevel)
{
    struct Case
    {
        const char *node;
        bool enabled;
    };
    const Case cases[] = {
        {"[002]仓库", true},          // directly below "全部"
        {"[002001]配件仓", false},    // second level
        {"全部", false},               // keeps the last state
        {"[009001]外协", true},       // top level, parent missing
        {"全部", true},
        {"[003001001]一组", false},
    };
    for (const Case &c : cases) {
        w->PopupMenuPopup(node(QString::fromUtf8(c.node)));
        EXPECT_EQ(w->ActNewSubDepart->isEnabled(), c.enabled) << c.node;
    }
}

TEST_F(DepartTest, NewSubDepartmentIsNumberedUnderTheChosenNodeAndSaved)
{
    click(QStringLiteral("[002]仓库"));
    w->PopupMenuPopup(node(QStringLiteral("[002]仓库")));
    QString shown;
    expectEditor(QStringLiteral("油料仓"), true, &shown);
    w->ActNewSubDepart->trigger();
    flushEvents();

    EXPECT_EQ(shown, QStringLiteral("002002"));
    EXPECT_EQ(rows(QStringLiteral("select DepartId,CName,bStock,bSys,Creater from Depart where DepartId='002002'")),
              (QStringList{QStringLiteral("002002|油料仓|True|False|") + zentor::TestServer::demoUser()}));
    EXPECT_FALSE(scalar(QStringLiteral("select CreateTime from Depart where DepartId='002002'")).isEmpty());
    // the new action rebuilt the tree, and the flag is gone: the next new is a top-level code
    EXPECT_NE(node(QStringLiteral("[002002]油料仓")), nullptr);
    EXPECT_EQ(node(QStringLiteral("[002002]油料仓"))->parent(), node(QStringLiteral("[002]仓库")));
    EXPECT_FALSE(w->subDepartFlag());

    // A top-level code goes on after the highest in use (the system department 009), not
    // after the stored maximum 003 behind it.
    expectEditor(QStringLiteral("财务部"), false, &shown);
    ASSERT_TRUE(w->ActNew->execute());
    EXPECT_EQ(shown, QStringLiteral("010"));
    EXPECT_EQ(rows(QStringLiteral("select CName,bStock from Depart where DepartId='010'")),
              QStringList{QStringLiteral("财务部|False")});
    EXPECT_NE(node(QStringLiteral("[010]财务部")), nullptr);
    EXPECT_EQ(shell->mode, EmBrowse);
}

TEST_F(DepartTest, RenameIsSavedAndReachesTheTreeOnRefresh)
{
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("DepartId"), plat::Variant(QStringLiteral("003"))));
    expectEditor(QStringLiteral("泵车队"), false);
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(scalar(QStringLiteral("select CName from Depart where DepartId='003'")), QStringLiteral("泵车队"));
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
    EXPECT_NE(node(QStringLiteral("[003]车队")), nullptr) << "the tree waits for the next refresh";
    w->ActRefreshExecute();
    EXPECT_NE(node(QStringLiteral("[003]泵车队")), nullptr);
}

TEST_F(DepartTest, DeletingADepartmentLeavesItsSubDepartmentsAtTheTop)
{
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("DepartId"), plat::Variant(QStringLiteral("002"))));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Depart where DepartId like '002%'")), QStringLiteral("1"));
    w->ActRefreshExecute();
    QTreeWidgetItem *orphan = node(QStringLiteral("[002001]配件仓"));
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->parent(), nullptr);
    EXPECT_EQ(node(QStringLiteral("[002]仓库")), nullptr);
}

TEST_F(DepartTest, DoubleClickEditsOrChoosesInPickerMode)
{
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("DepartId"), plat::Variant(QStringLiteral("001"))));
    expectEditor(QStringLiteral("总经办"), false);
    w->DbgDepartDblClick();
    EXPECT_EQ(scalar(QStringLiteral("select CName from Depart where DepartId='001'")), QStringLiteral("总经办"));

    QPointer<TFmDepart> picker = w;
    w->FPickMode = true;
    w->DbgDepartDblClick(); // the exit action: a window that is not modal closes
    flushEvents();
    EXPECT_TRUE(picker.isNull());
}

// The module file registers the window while it is loaded, as the shell's package manager
// loads it; unloading takes the class out again.
TEST(ArnoltModule, RegistersTheDepartmentWindowWhileLoaded)
{
    TComponentClass own = ClassRegistry::Find(QStringLiteral("TFmDepart"));
    ASSERT_NE(own, nullptr);
    QLibrary lib(QStringLiteral(PR_MODULE_FILE));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    TComponentClass loaded = ClassRegistry::Find(QStringLiteral("tfmdepart"));
    EXPECT_NE(loaded, own);
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmDepartsEd")), nullptr) << "the editor is not registered";
    ASSERT_TRUE(lib.unload());
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmDepart")), own);
}

} // namespace
