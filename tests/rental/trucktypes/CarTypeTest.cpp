// The pump-truck type window and its editor against the stand-in server: a type that a
// truck uses keeps its name and stays; a new name moves the contract price lines along.
#include "ModuleWindowTest.h"

#include "trucktypes/CarTypeEd.h"
#include "trucktypes/CarTypes.h"

#include "DataGrid.h"
#include "DbEditors.h"

namespace {

// Type 37米 is used by truck A01. Type 48米 is named only by the price lines of contracts HT1 and
// HT2. Every test gets a freshly opened window over these rows.
class CarTypeTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from carType"),
            QStringLiteral("delete from car"),
            QStringLiteral("delete from ContractDtl"),
            QStringLiteral("insert into carType(ctname,ctnote,tcprc) values('37米','',10)"),
            QStringLiteral("insert into carType(ctname,ctnote,tcprc) values('48米','',12)"),
            QStringLiteral("insert into car(carno,pumps) values('A01','37米')"),
            QStringLiteral("insert into ContractDtl(billno,ctname,priceFL) values('HT1','48米',28)"),
            QStringLiteral("insert into ContractDtl(billno,ctname,priceFL) values('HT2','48米',30)"),
        });
        w = open<TFmCarType>(QStringLiteral("TFmCarType"));
        ASSERT_NE(w, nullptr);
    }
    // locate returns false when no row has that name, which is why the tests assert it before
    // acting on the current row.
    bool go(const QString &name) { return w->AdsMain->locate(QStringLiteral("ctname"), plat::Variant(name)); }
    // Answers the editor: types what is given, then OK; reports whether the editor closed.
    void expectEditor(const QString &name, const QString &note, bool *closed = nullptr)
    {
        // The lambda captures by value because it runs later, when the action opens the editor. By
        // then expectEditor has returned, so the caller's closed flag must still be alive.
        dialogs.expectDialog(QStringLiteral("TFmCarTypeEd"), [=](QWidget *dlg) {
            auto *ed = qobject_cast<TFmCarTypeEd *>(dlg);
            // A null name leaves the loaded name untouched. That is how a used type gets only its
            // remark changed. An empty but non-null name is still passed to typeText.
            if (!name.isNull())
                typeText(ed->EdCtName, name);
            typeText(ed->EdCtNote, note);
            ed->ActOk->execute();
            // A result of 0 means OK was refused and the editor is still open. Cancel then closes
            // it so the dialog call can return.
            const int result = ed->modalResult();
            if (closed)
                *closed = result != 0;
            if (result == 0)
                ed->ActCancel->execute();
            return ed->modalResult();
        });
    }

    TFmCarType *w = nullptr;
};

TEST_F(CarTypeTest, ATypeATruckUsesKeepsItsNameAndStays)
{
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("ctname")), (QStringList{"37米", "48米"}));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("tcprc")).displayLabel(), QStringLiteral("每单提成单价"));

    // 37米 is used by a truck, so both delete and rename are refused with a message. The rename
    // never leaves the editor through OK.
    ASSERT_TRUE(go(QStringLiteral("37米")));
    dialogs.expectMessage(QStringLiteral("泵车类型已引用,不能删除!"));
    w->ActDelete->execute();
    bool closed = true;
    expectEditor(QStringLiteral("38米"), QStringLiteral("改名"), &closed);
    dialogs.expectMessage(QStringLiteral("泵车类型已引用,不能修改!"));
    w->ActEdit->execute();
    EXPECT_FALSE(closed);
    EXPECT_EQ(rows(QStringLiteral("select ctname,ctnote from carType order by ctname")),
              (QStringList{"37米|", "48米|"}));

    // its remark can still change
    ASSERT_TRUE(go(QStringLiteral("37米")));
    // With a null name only the remark is typed, and this edit is accepted even though the type is
    // in use.
    expectEditor(QString(), QStringLiteral("主力车型"), &closed);
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_TRUE(closed);
    EXPECT_EQ(scalar(QStringLiteral("select ctnote from carType where ctname='37米'")), QStringLiteral("主力车型"));
}

TEST_F(CarTypeTest, RenamingATypeMovesItsPriceLinesAlong)
{
    ASSERT_TRUE(go(QStringLiteral("48米")));
    expectEditor(QStringLiteral("49米"), QStringLiteral("新臂架"));
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(rows(QStringLiteral("select ctname,ctnote,tcprc from carType order by ctname")),
              (QStringList{"37米||10", "49米|新臂架|12"}));
    EXPECT_EQ(rows(QStringLiteral("select billno,ctname from ContractDtl order by billno")),
              (QStringList{"HT1|49米", "HT2|49米"}));
    // No pending changes remain after the save, and the current row follows the type to its new
    // name.
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("ctname")).asString(), QStringLiteral("49米"));

    // a type only price lines name can go; duplicates and empty names are the editor's to judge
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    // No truck uses 49米, so deleting it only needs the confirmation, answered Yes.
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from carType where ctname='49米'")), QStringLiteral("0"));
}

TEST_F(CarTypeTest, NewTypesNeedANameAndMayRepeatOne)
{
    bool closed = true;
    // An empty name is refused and the editor stays open. A second 37米 is accepted, which leaves
    // two rows with that name.
    expectEditor(QStringLiteral(""), QStringLiteral("无名"), &closed);
    dialogs.expectMessage(QStringLiteral("泵车类型不能为空!"));
    w->ActNew->execute();
    EXPECT_FALSE(closed);
    expectEditor(QStringLiteral("37米"), QStringLiteral("第二台"), &closed);
    ASSERT_TRUE(w->ActNew->execute());
    EXPECT_TRUE(closed);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from carType where ctname='37米'")), QStringLiteral("2"));
}

} // namespace
