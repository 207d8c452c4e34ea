// The goods-kind and goods windows against the stand-in server: the kind tree, the kind
// delete guard, the goods editor's id and unit changes carried into every table that names
// the goods (all or nothing), the pinyin codes, and the goods finder's conditions.
#include "ModuleWindowTest.h"

#include "goods/Goods.h"
#include "goods/GoodsEd.h"
#include "goods/GoodsRules.h"
#include "goods/Mainkinds.h"
#include "goods/MainkindsEd.h"
#include "goods/QueryGoodsinfo.h"
#include "procs/stock/GoodsRename.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "Dialogs.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Lists the tree in pre-order, parents before their children, indenting each line two spaces per
// ancestor, so "柴油" under "全部" and "油料" comes out as "    [002001]柴油"; one string compare then
// checks both the texts and the nesting.
QStringList treeLines(QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        out << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
    }
    return out;
}

// Finds a node by its exact text at any depth; returns the first hit, or null when no node has
// that text.
QTreeWidgetItem *nodeOf(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Replaces every kind with five known rows and seeds the kind counters before the window opens, so
// the tree and the list are built from these rows only. Kind ids nest in three-digit steps
// ('002001' sits under '002'), and '001' is inactive, which leaves '001002' without a shown
// parent.
class KindsTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Clearing Mainkinds first is what makes the list's count of exactly 5 hold.
        execAll({
            QStringLiteral("delete from Mainkinds"),
            QStringLiteral("delete from MaxBillNo where BillType='bMainKinds'"),
            QStringLiteral("insert into MaxBillNo(BillType,MaxVal) values('bMainKinds','002')"),
            QStringLiteral("insert into MaxBillNo(BillType,MaxVal) values('bMainKinds','002001')"),
            QStringLiteral("insert into Mainkinds(KindId,KindName,bUse) values('001','配件',0)"),
            QStringLiteral("insert into Mainkinds(KindId,KindName,bUse) values('001002','密封件',1)"),
            QStringLiteral("insert into Mainkinds(KindId,KindName,bUse) values('002','油料',1)"),
            QStringLiteral("insert into Mainkinds(KindId,KindName,bUse) values('002001','柴油',1)"),
            QStringLiteral("insert into Mainkinds(KindId,KindName,bUse) values('002001001','国五柴油',1)"),
        });
        w = open<TFmMainKinds>(QStringLiteral("TFmMainKinds"));
        ASSERT_NE(w, nullptr);
    }
    TFmMainKinds *w = nullptr;
};

// The inactive '001' is dropped from the tree while its active child '001002' lands at the top
// level beside "全部".
TEST_F(KindsTest, TreeLeavesOutInactiveKindsAndPlacesOrphansAtTheTop)
{
    EXPECT_EQ(treeLines(w->tvMainkindsInfo),
              (QStringList{"全部", "  [002]油料", "    [002001]柴油", "      [002001001]国五柴油", "[001002]密封件"}));
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("KindId")).size(), 5) << "the list shows inactive kinds too";
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("KindName")).displayLabel(), QStringLiteral("分类名称"));

    struct Case
    {
        const char *node;
        bool subKindEnabled;
    };
    // The expected flags are per node: '001002' and '002001' both have six-digit ids, yet only
    // '001002' allows a sub-kind.
    const Case cases[] = {{"[002]油料", true}, {"[002001]柴油", false}, {"全部", false},
                          {"[001002]密封件", true}, {"[002001001]国五柴油", false}};
    for (const Case &c : cases) {
        // Calls the menu's popup handler directly with the node, as a right-click would, then
        // reads the action's state.
        w->PopupMenuPopup(nodeOf(w->tvMainkindsInfo, QString::fromUtf8(c.node)));
        EXPECT_EQ(w->ActNewSubKind->isEnabled(), c.subKindEnabled) << c.node;
    }
}

TEST_F(KindsTest, SubKindIsNumberedUnderItsParentAndAKindWithSubKindsStays)
{
    w->tvMainkindsInfo->setCurrentItem(nodeOf(w->tvMainkindsInfo, QStringLiteral("[002]油料")));
    QString shown;
    // Registered before the call that opens the editor; the lambda records the id the editor
    // proposes, fills the name, presses OK, and hands back the editor's result as the dialog's
    // result.
    dialogs.expectDialog(QStringLiteral("TFmMainKindsEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmMainKindsEd *>(dlg);
        shown = ed->EdKindId->text();
        typeText(ed->EdKindName, QStringLiteral("机油"));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    w->NewSubKindExecute();
    // The new child of '002' is numbered one past the existing '002001'.
    EXPECT_EQ(shown, QStringLiteral("002002"));
    EXPECT_EQ(rows(QStringLiteral("select KindName,bUse from Mainkinds where KindId='002002'")),
              QStringList{QStringLiteral("机油|True")});
    ASSERT_NE(nodeOf(w->tvMainkindsInfo, QStringLiteral("[002002]机油")), nullptr) << "the tree is rebuilt";

    // ASSERT so that a failed locate does not let the delete act on some other current row.
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("KindId"), plat::Variant(QStringLiteral("002"))));
    // '002' still has the children '002001' and '002002', so the delete must be refused and the
    // row count stays at 1.
    dialogs.expectMessage(QStringLiteral("有子分类存在,不能删除当前分类!"));
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Mainkinds where KindId='002'")), QStringLiteral("1"));

    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("KindId"), plat::Variant(QStringLiteral("002002"))));
    // '002002' has no children, so only the confirmation is asked, answered Yes.
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Mainkinds where KindId='002002'")), QStringLiteral("0"));
}

// Clears every goods id starting with 'T' and every kind starting with '9', then adds kind 901
// with child 901001, an active goods TA in 901001 and an inactive goods TB in 901, both with an
// empty Pym so pinyin tests see it filled.
class GoodsTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        QStringList setup{
            QStringLiteral("delete from Goods where Goodsid like 'T%' or GoodsKind like '9%'"),
            QStringLiteral("delete from Mainkinds where KindId like '9%'"),
            QStringLiteral("insert into Mainkinds(KindId,KindName,bUse) values('901','测试类',1)"),
            QStringLiteral("insert into Mainkinds(KindId,KindName,bUse) values('901001','测试子类',1)"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Pym,Unit,bUse) values('TA','901001','测试阀门','',N'个',1)"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Pym,Unit,bUse) values('TB','901','测试油管','',N'根',0)"),
        };
        // Rows left in the goods-id tables by earlier runs would break the per-table counts, so
        // each of those tables is cleared too.
        for (const QString &t : zentor::stock::goodsIdTables())
            setup << QStringLiteral("delete from %1 where Goodsid like 'T%'").arg(t);
        execAll(setup);
        // The work table of the windows' own connection outlives a test: its rows go too.
        QString msg;
        ASSERT_TRUE(calls->execMySQL(QStringLiteral("delete from GoodsInoutSum where Goodsid like 'T%'"), msg, false)) << msg.toStdString();
        w = open<TFmGoods>(QStringLiteral("TFmGoods"));
        ASSERT_NE(w, nullptr);
    }
    // One row naming goods id in every table that holds goods ids; the unit tables get
    // the unit given.
    void referenceEverywhere(const QString &id, const QString &unit)
    {
        QStringList s;
        // n is bumped for each inserted row, giving distinct bill numbers across tables, e.g. the
        // first table gets 901.
        int n = 900;
        for (const QString &t : zentor::stock::goodsIdTables()) {
            // Only tables in the unit list get a Unit value in the detail-table branch below.
            const bool unitCol = zentor::stock::goodsUnitTables().contains(t);
            if (t == QStringLiteral("tbPjaz"))
                s << QStringLiteral("insert into tbPjaz(tbno,Goodsid,Unit) values('TPJ%1','%2','%3')").arg(++n).arg(id, unit);
            else if (t == QStringLiteral("StockAuditLog"))
                s << QStringLiteral("insert into StockAuditLog(BillKind,BillNo,stkno,Goodsid,Unit) values('in','TB%1',1,'%2','%3')").arg(++n).arg(id, unit);
            else if (t.endsWith(QStringLiteral("Dtl")))
                s << QStringLiteral("insert into %1(BillNo,ItemNo,Goodsid%4) values('TB%2',1,'%3'%5)")
                         .arg(t).arg(++n).arg(id, unitCol ? QStringLiteral(",Unit") : QString(),
                                               unitCol ? QStringLiteral(",'%1'").arg(unit) : QString());
            else if (t == QStringLiteral("GoodsInoutSum")) {
                // a work table each connection keeps to itself: the windows' connection's rows
                QString msg;
                EXPECT_TRUE(calls->execMySQL(QStringLiteral("insert into %1(Goodsid,Unit) values('%2','%3')").arg(t, id, unit), msg, false))
                    << msg.toStdString();
            } else
                s << QStringLiteral("insert into %1(Goodsid,Unit) values('%2','%3')").arg(t, id, unit);
        }
        // Every statement except the GoodsInoutSum row runs here in one batch.
        execAll(s);
    }
    // How many rows of each goods-id table name the goods, as "table=n".
    QStringList countsOf(const QString &id)
    {
        QStringList out;
        for (const QString &t : zentor::stock::goodsIdTables())
            out << t + QLatin1Char('=') + scalar(QStringLiteral("select count(*) from %1 where Goodsid='%2'").arg(t, id));
        return out;
    }
    // The expected counterpart of countsOf: every table with the same count n.
    static QStringList allAre(const QString &n)
    {
        QStringList out;
        for (const QString &t : zentor::stock::goodsIdTables())
            out << t + QLatin1Char('=') + n;
        return out;
    }
    // Answers the goods editor with a script, then OK.
    void expectEditor(std::function<void(TFmGoodsEd *)> fill)
    {
        dialogs.expectDialog(QStringLiteral("TFmGoodsEd"), [fill](QWidget *dlg) {
            auto *ed = qobject_cast<TFmGoodsEd *>(dlg);
            fill(ed);
            ed->ActOk->execute();
            // A result of 0 after OK means the editor refused to close; Cancel then closes it so
            // the modal call returns either way.
            if (ed->modalResult() == 0)
                ed->ActCancel->execute();
            return ed->modalResult();
        });
    }
    // Moves the main list's current row to the goods; false when no row has that id.
    bool go(const QString &id) { return w->AdsMain->locate(QStringLiteral("Goodsid"), plat::Variant(id)); }

    TFmGoods *w = nullptr;
};

TEST_F(GoodsTest, ChangingTheIdMovesEveryRowThatNamesTheGoods)
{
    ASSERT_TRUE(testsupport::postKeepsTheLoadedValues()); // the editor finds the changed id by them
    // TA is placed once in every goods-id table, so the later counts must be 0 for TA and 1 for
    // TA2 everywhere.
    referenceEverywhere(QStringLiteral("TA"), QStringLiteral("个"));
    ASSERT_TRUE(go(QStringLiteral("TA")));
    expectEditor([this](TFmGoodsEd *ed) {
        // ckAuto is cleared before the id box is typed into.
        ed->ckAuto->setChecked(false);
        typeText(ed->EdGoodsid, QStringLiteral("TA2"));
        typeText(ed->EdSpecs, QStringLiteral("DN125"));
        dialogs.expectMessage(QStringLiteral("您需要更改物品编号吗?"), plat::IdYes);
    });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(countsOf(QStringLiteral("TA")), allAre(QStringLiteral("0")));
    EXPECT_EQ(countsOf(QStringLiteral("TA2")), allAre(QStringLiteral("1")));
    // The spec typed together with the id change is saved as well.
    EXPECT_EQ(rows(QStringLiteral("select Goodsid,Specs from Goods where Goodsid like 'TA%'")),
              QStringList{QStringLiteral("TA2|DN125")});
    // The list shows the new id with no pending changes left.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("Goodsid")).asString(), QStringLiteral("TA2"));
    EXPECT_EQ(w->AdsMain->changeCount(), 0);

    // a taken id stops the save with the list of the goods that hold it
    ASSERT_TRUE(go(QStringLiteral("TA2")));
    expectEditor([this](TFmGoodsEd *ed) {
        typeText(ed->EdGoodsid, QStringLiteral("TB"));
        // The refusal lists each holder under a line of 25 dashes, with '\r' between lines.
        dialogs.expectMessage(QStringLiteral("存在以下重编号物品,他们是:\r") + QString(25, QLatin1Char('-'))
                              + QStringLiteral("\r编号:TB  名称:测试油管"));
    });
    w->ActEdit->execute();
    // Nothing moved: TA2 keeps its single row in every table.
    EXPECT_EQ(countsOf(QStringLiteral("TA2")), allAre(QStringLiteral("1")));
}

TEST_F(GoodsTest, AnIdTakenMeanwhileSavesNothingAndTheEditorStaysOpen)
{
    referenceEverywhere(QStringLiteral("TA"), QStringLiteral("个"));
    ASSERT_TRUE(go(QStringLiteral("TA")));
    // another user takes the new id after the editor checked it, while the question is open
    const plat::ModalHandler scripted = plat::setModalHandler({});
    // The wrapper inserts 'TZ' just as the change question is shown, then lets the scripted
    // answers run.
    plat::setModalHandler([&](const plat::ModalRequest &r, QVariant *out) {
        if (r.kind == plat::ModalRequest::Message && r.text.contains(QStringLiteral("您需要更改物品编号吗?")))
            exec(QStringLiteral("insert into Goods(Goodsid,CName) values('TZ','抢先')"));
        return scripted(r, out);
    });
    int afterOk = -1;
    dialogs.expectDialog(QStringLiteral("TFmGoodsEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmGoodsEd *>(dlg);
        ed->ckAuto->setChecked(false);
        typeText(ed->EdGoodsid, QStringLiteral("TZ"));
        typeText(ed->EdSpecs, QStringLiteral("DN125"));
        dialogs.expectMessage(QStringLiteral("您需要更改物品编号吗?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("Goods")); // the server's refusal
        ed->ActOk->execute();
        // 0 here means OK left the editor open after the server refused.
        afterOk = ed->modalResult();
        // Cancel closes the editor so the outer call returns.
        ed->ActCancel->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    plat::setModalHandler(scripted);
    EXPECT_EQ(afterOk, 0) << "the editor stays open";
    // All or nothing: every reference still names TA and neither row got the spec.
    EXPECT_EQ(countsOf(QStringLiteral("TA")), allAre(QStringLiteral("1")));
    EXPECT_EQ(rows(QStringLiteral("select Goodsid,Specs from Goods where Goodsid in ('TA','TZ') order by Goodsid")),
              (QStringList{"TA|", "TZ|"}))
        << "neither the new id nor the other edits were saved";
}

TEST_F(GoodsTest, SearchOpensTheGoodsQuery)
{
    // Cleared first so only the modules opened by this search are compared.
    shell->openedModules.clear();
    w->ActSearch->execute();
    EXPECT_EQ(shell->openedModules, QStringList{QStringLiteral("Arnolt.bpl;TFmQueryGoodsInfo")});
}

TEST_F(GoodsTest, ChangingTheUnitReachesEveryRowOfTheGoods)
{
    // '只' differs from both the goods' '个' and the new '套', so any table the change skips keeps a
    // visible '只'.
    referenceEverywhere(QStringLiteral("TA"), QStringLiteral("只")); // a third unit
    ASSERT_TRUE(go(QStringLiteral("TA")));
    expectEditor([](TFmGoodsEd *ed) {
        ed->activateWindow(); // the unit box takes typing while it has the focus
        QCoreApplication::processEvents();
        typeText(ed->CbUnit, QStringLiteral("套"));
        EXPECT_TRUE(ed->CbUnit->hasFocus());
    });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(scalar(QStringLiteral("select Unit from Goods where Goodsid='TA'")), QStringLiteral("套"));
    // Each table in the unit list must now carry the goods' new unit.
    for (const QString &t : zentor::stock::goodsUnitTables())
        EXPECT_EQ(scalar(QStringLiteral("select Unit from %1 where Goodsid='TA'").arg(t)), QStringLiteral("套")) << t.toStdString();
    // tables outside the unit list keep theirs
    EXPECT_EQ(scalar(QStringLiteral("select Unit from tbPjaz where Goodsid='TA'")), QStringLiteral("只"));
}

TEST_F(GoodsTest, NewGoodsAreNumberedNamedWithPinyinAndWarnedOfSimilarNames)
{
    // TX ends with the typed name and TY only starts with it; the warning below lists TA and TX
    // but not TY.
    exec(QStringLiteral("insert into Goods(Goodsid,CName,bUse) values('TX','X测试阀门',1)"));
    exec(QStringLiteral("insert into Goods(Goodsid,CName,bUse) values('TY','测试阀门甲',1)"));
    // The selected kind becomes the new goods' GoodsKind, as the saved row confirms.
    w->tvMainkindsInfo->setCurrentItem(nodeOf(w->tvMainkindsInfo, QStringLiteral("[901001]测试子类")));
    QString shownId;
    expectEditor([&](TFmGoodsEd *ed) {
        shownId = ed->EdGoodsid->text();
        // a similar name is only a warning, listing equal names and names ending so
        dialogs.expectMessage(QStringLiteral("编号:TA  名称:测试阀门\r编号:TX  名称:X测试阀门\r"), plat::IdYes);
        typeText(ed->EdCName, QStringLiteral("测试阀门"));
        ed->doCheckGoods(); // leaving the name box
        // The pinyin code is the initials of the name, CSFM for 测试阀门.
        EXPECT_EQ(ed->EdPym->text(), QStringLiteral("CSFM"));
    });
    ASSERT_TRUE(w->ActNew->execute());
    ASSERT_FALSE(shownId.isEmpty());
    // The saved goods are active and not paused for purchase.
    EXPECT_EQ(rows(QStringLiteral("select GoodsKind,CName,Pym,bUse,bPasuePur from Goods where Goodsid='%1'").arg(shownId)),
              QStringList{QStringLiteral("901001|测试阀门|CSFM|True|False")});
}

TEST_F(GoodsTest, PinyinRunSavesTheCodesOfTheListedGoods)
{
    w->tvMainkindsInfo->setCurrentItem(nodeOf(w->tvMainkindsInfo, QStringLiteral("[901]测试类")));
    // Clicking kind 901 lists goods of its child kind too, the inactive TB included.
    w->tvMainkindsInfoClick();
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("Goodsid")), (QStringList{"TA", "TB"}));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("kindName")).asString().isEmpty(), false);
    // The overwrite warning is answered Yes; the run then reports it is done.
    dialogs.expectMessage(QStringLiteral("会把现有的物品拼音码覆盖"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("完成."));
    w->ActGenPY->execute();
    EXPECT_EQ(rows(QStringLiteral("select Goodsid,Pym from Goods where Goodsid in ('TA','TB') order by Goodsid")),
              (QStringList{"TA|CSFM", "TB|CSYG"}));
    // After the run the list has no pending changes, the shell is back in browse mode and the
    // window is enabled again.
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
    EXPECT_EQ(shell->mode, EmBrowse);
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(GoodsTest, FinderConditionsMatchAsTypedAndStayQuoted)
{
    auto *q = open<TFmQueryGoodsInfo>(QStringLiteral("TFmQueryGoodsInfo"));
    ASSERT_NE(q, nullptr);
    // Runs the query again and keeps only this test's 'T' goods, so other goods in the database do
    // not affect the result.
    auto found = [q] {
        q->QueryData();
        QStringList ids;
        for (const QString &id : column(q->AdsQueryData, QStringLiteral("Goodsid")))
            if (id.startsWith(QLatin1Char('T')))
                ids << id;
        return ids;
    };
    q->EdCName->setText(QStringLiteral("测试"));
    EXPECT_EQ(found(), (QStringList{"TA", "TB"}));
    // TA's kind '901001' ends with '001'; TB's '901' does not.
    q->EdGoodsKind->setText(QStringLiteral("001")); // the kind code must end with the text
    EXPECT_EQ(found(), QStringList{QStringLiteral("TA")});
    // '901' matches TB's kind only: '901001' does not end with it.
    q->EdGoodsKind->setText(QStringLiteral("901"));
    EXPECT_EQ(found(), QStringList{QStringLiteral("TB")});
    q->EdGoodsKind->clear();
    // The quote and the rest of the text must stay inside the name condition: no goods has such a
    // name, so nothing is found.
    q->EdCName->setText(QStringLiteral("阀门' or 1=1 --"));
    EXPECT_TRUE(found().isEmpty());
}

} // namespace
