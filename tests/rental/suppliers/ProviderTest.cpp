// The supplier file against the stand-in server: the list and its editor, the picker that
// the stock bills open through the common supplier dialog, and the finder whose typed text
// matches literally.
#include "ModuleWindowTest.h"

#include "suppliers/Providers.h"
#include "suppliers/ProvidersEd.h"
#include "suppliers/QueryProvider.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QApplication>

namespace {

class ProviderTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from provider"),
            QStringLiteral("insert into provider(ProvNo,ProvCName,ProvEName,LinkMan,MgrName,Address,bUse) "
                           "values('P01','华达五金','Huada','abel','王','东路',1)"),
            QStringLiteral("insert into provider(ProvNo,ProvCName,ProvEName,LinkMan,MgrName,Address,bUse) "
                           "values('AB2','金泰油品','Jintai','李','陈','南路',1)"),
            QStringLiteral("insert into provider(ProvNo,ProvCName,ProvEName,LinkMan,MgrName,Address,bUse) "
                           "values('P03','Abc配件','O''Hara 5%','赵','周','北路',1)"),
            QStringLiteral("insert into provider(ProvNo,ProvCName,ProvEName,LinkMan,MgrName,Address,bUse) "
                           "values('P04','胶管厂','Xabcx','钱','吴','西路',1)"),
        });
    }
    static QString current(plat::ClientDataSet *ds) { return ds->fieldByName(QStringLiteral("ProvNo")).asString(); }
};

TEST_F(ProviderTest, PickerSearchesNumberNameThenContactAndReturnsTheChoice)
{
    QString no = QStringLiteral("keep"), name = QStringLiteral("keep");
    QStringList reached;
    bool afterP01 = false;
    // The list keeps the server's order: Down moves to whatever row follows P01 there.
    auto rowOfP01 = [](plat::ClientDataSet *ds) {
        const int keep = ds->recNo();
        int at = -1;
        for (ds->first(); !ds->eof(); ds->next())
            if (current(ds) == QStringLiteral("P01"))
                at = ds->recNo() - 1;
        ds->setRecNo(keep);
        return at;
    };
    dialogs.expectDialog(QStringLiteral("TFmProvider"), [&](QWidget *dlg) {
        auto *w = qobject_cast<TFmProvider *>(dlg);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("选择供应商..."));
        EXPECT_TRUE(w->edSearch->isVisibleTo(w));
        EXPECT_FALSE(w->ActNew->isVisible());
        for (const char *typed : {"ab", "abe", "华达", "zz"}) {
            typeText(w->edSearch, QString::fromUtf8(typed));
            reached << current(w->AdsMain);
        }
        const int p01 = rowOfP01(w->AdsMain);
        QTest::keyClick(w->edSearch, Qt::Key_Down);
        reached << current(w->AdsMain);
        afterP01 = p01 >= 0 && w->AdsMain->recNo() == p01 + 2;
        QTest::keyClick(w->edSearch, Qt::Key_Up);
        QTest::keyClick(w->edSearch, Qt::Key_Return); // chooses
        return w->modalResult();
    });
    ASSERT_TRUE(shell->cf.SelectProvInfo(no, name));
    // number first (letter case ignored), then name, then contact; no match stays put
    EXPECT_EQ(reached.mid(0, 4), (QStringList{"AB2", "P01", "P01", "P01"}));
    EXPECT_TRUE(afterP01) << reached.join(u',').toStdString();
    EXPECT_EQ(no, QStringLiteral("P01"));
    EXPECT_EQ(name, QStringLiteral("华达五金"));

    // cancelled: the arguments stay as they were
    dialogs.expectDialog(QStringLiteral("TFmProvider"), [](QWidget *dlg) {
        QTest::keyClick(dlg, Qt::Key_Escape);
        return int(plat::mrCancel);
    });
    EXPECT_FALSE(shell->cf.SelectProvInfo(no, name));
    EXPECT_EQ(no, QStringLiteral("P01"));
}

TEST_F(ProviderTest, MenuListEditsAndAddsSuppliers)
{
    auto *w = open<TFmProvider>(QStringLiteral("TFmProvider"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->edSearch->isVisible()) << "the search box belongs to the picker";
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("ProvEName")).displayLabel(), QStringLiteral("英文名称"));
    dialogs.expectDialog(QStringLiteral("TFmProviderEd"), [](QWidget *dlg) {
        auto *ed = qobject_cast<TFmProviderEd *>(dlg);
        typeText(ed->EdProvNo, QStringLiteral("P09"));
        typeText(ed->EdProvCName, QStringLiteral("宏运轮胎"));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActNew->execute());
    EXPECT_EQ(rows(QStringLiteral("select ProvCName,bUse,Creater from provider where ProvNo='P09'")),
              QStringList{QStringLiteral("宏运轮胎|True|") + zentor::TestServer::demoUser()});
    // Enter in the menu list's search box chooses nothing
    w->edSearch->show();
    QTest::keyClick(w->edSearch, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ProviderTest, FinderMatchesEitherNameAndTypedTextLiterally)
{
    auto *q = open<TFmQueryProvider>(QStringLiteral("TFmQueryProvider"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("ProvNo")).size(), 4);
    EXPECT_TRUE(shell->statuses.contains(QStringLiteral("正在进入供应商资料查询系统...")));
    struct Case
    {
        const char *no, *name, *linkMan;
        QStringList expected;
    };
    const Case cases[] = {
        {"", "abc", "", {"P03", "P04"}},  // Chinese or English name, anywhere in it
        {"", "o'hara 5%", "", {"P03"}},
        {"", "5%x", "", {}},
        {"AB2", "", "", {"AB2"}},
        {"", "", "abel", {"P01"}},
    };
    for (const Case &c : cases) {
        q->EdProvNo->setText(QString::fromUtf8(c.no));
        q->EdProvName->setText(QString::fromUtf8(c.name));
        q->EdLinkMan->setText(QString::fromUtf8(c.linkMan));
        ASSERT_TRUE(q->ActQueryData->execute());
        QStringList got = column(q->AdsQueryData, QStringLiteral("ProvNo"));
        got.sort();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The shared keyboard rules on a real query window: Alt+Q runs the query from a condition box,
// Enter on the focused query button presses it, Alt+D drills down only with rows.
TEST_F(ProviderTest, FinderRunsFromTheKeyboard)
{
    auto *q = open<TFmQueryProvider>(QStringLiteral("TFmQueryProvider"));
    ASSERT_NE(q, nullptr);
    QApplication::setActiveWindow(q->window()); // keys go to the focused control of the active window
    q->EdProvName->setText(QStringLiteral("华达"));
    q->EdProvName->setFocus();
    QTest::keyClick(q->EdProvName, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("ProvNo")), QStringList{QStringLiteral("P01")});

    q->EdProvName->setText(QStringLiteral("胶管"));
    QToolButton *queryButton = nullptr;
    for (QToolButton *b : q->findChildren<QToolButton *>())
        if (b->defaultAction() == q->ActQueryData)
            queryButton = b;
    ASSERT_NE(queryButton, nullptr);
    queryButton->setFocus();
    QTest::keyClick(queryButton, Qt::Key_Return);
    EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("ProvNo")), QStringList{QStringLiteral("P04")});
    EXPECT_EQ(QApplication::focusWidget(), queryButton) << "Enter pressed the button instead of moving on";

    // Alt+D is the drill-down the window shows, not the base window's hidden commands that
    // mark the same letter.
    q->EdProvName->setText(QStringLiteral("无此供应商"));
    q->EdProvName->setFocus();
    QTest::keyClick(q->EdProvName, Qt::Key_Q, Qt::AltModifier);
    ASSERT_TRUE(q->AdsQueryData->isEmpty());
    dialogs.expectMessage(QStringLiteral("查询结果为空,不能查看详细资料!"), plat::IdOk);
    QTest::keyClick(q->EdProvName, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(dialogs.done());
}

} // namespace
