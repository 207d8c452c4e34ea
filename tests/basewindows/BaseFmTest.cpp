// The root window against a fake shell: rights on the module id, log entries,
// report variables, opening other modules by module string.
#include "BaseFm.h"
#include "BillBasePrint.h"
#include "Fixture.h"
#include "ProgramFiles.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"
#include "Environment.h"
#include "PaintCheck.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QDir>
#include <QPointer>

class TFmProbe : public TBaseFm
{
    Q_OBJECT
public:
    using TBaseFm::TBaseFm;
    int notified = 0, notifiedEx = 0;
    void onNoitify() override { ++notified; }
    void onNoitifyEx() override { ++notifiedEx; }
};

// An editor whose employee list comes from the server, bound before it is first shown (as
// the editors' entry functions bind the list's row and then show the window).
class TFmListProbe : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmListProbe(QWidget *parent = nullptr) : TBaseFm(parent), CbEmp(new plat::DbComboBox(this)) {}
    plat::DbComboBox *CbEmp;
    int fills = 0;

protected:
    void FillLists() override
    {
        ++fills;
        plat::ClientDataSet staff;
        CbEmp->clear();
        if (FetchData(&staff, QStringLiteral("select Empno,Empcname from employees")))
            for (staff.first(); !staff.eof(); staff.next())
                CbEmp->addItem(staff.field(1).asString(), staff.field(0).asString());
    }
};

using BaseFmTest = ShellTest;

TEST_F(BaseFmTest, ListsAreFilledOnEveryShowOnceTheWindowIsBoundToTheShell)
{
    shell->getData = [](const QString &) {
        return FakeMainForm::packetVariant(textPacket({QStringLiteral("Empno"), QStringLiteral("Empcname")},
                                                      {{QStringLiteral("A001"), QStringLiteral("张三")},
                                                       {QStringLiteral("A002"), QStringLiteral("李四")}}));
    };
    plat::ClientDataSet row;
    row.loadPacket(textPacket({QStringLiteral("drawer")}, {{QStringLiteral("A002")}}));
    auto *w = new TFmListProbe; // a new window, not yet initialised: its first opening
    w->CbEmp->setDataField(&row, QStringLiteral("drawer"));
    w->show();
    EXPECT_EQ(w->fills, 1);
    EXPECT_EQ(w->CbEmp->count(), 2) << "the list was read before the window knew its shell";
    EXPECT_EQ(w->CbEmp->currentText(), QStringLiteral("李四")) << "the bound value is shown from the filled list";
    w->hide();
    w->show();
    EXPECT_EQ(w->fills, 2);
    delete w;
}

// A window a module keeps for reuse is made without an owner: it goes with the main window it
// was made under, so it never serves one that is gone; a window made under the next main
// window stays with that one, and a window with an owner goes with its owner only.
TEST_F(BaseFmTest, AWindowWithoutAnOwnerGoesWithTheMainWindowItWasMadeUnder)
{
    QPointer<TFmProbe> kept = new TFmProbe;
    kept->initialize();
    QWidget owner;
    QPointer<TFmProbe> owned = new TFmProbe(&owner);
    owned->initialize();

    auto *next = new FakeMainForm;
    next->cf.appPath = shell->cf.appPath;
    SetApplicationMainForm(next);
    QPointer<TFmProbe> keptByNext = new TFmProbe;
    keptByNext->initialize();

    delete shell; // the first main window goes
    shell = next;
    pump();
    EXPECT_TRUE(kept.isNull()) << "the window made under it went with it";
    EXPECT_FALSE(keptByNext.isNull()) << "a window of the next main window stays";
    EXPECT_FALSE(owned.isNull()) << "a window with an owner stays with its owner";

    SetApplicationMainForm(nullptr);
    delete shell;
    shell = nullptr;
    pump();
    EXPECT_TRUE(keptByNext.isNull());
    EXPECT_FALSE(owned.isNull());
}

// The rule as a table, applied by the window itself once its module id arrives: every shown
// action that carries a right mask is enabled exactly when the user holds the whole mask;
// plain actions and hidden ones keep their state.
TEST_F(BaseFmTest, RightsMasksAgainstPopedomOnlyTouchVisibleMaskActions)
{
    struct Case
    {
        int popedom;
        QList<bool> expected; // new 2, edit 4, delete 8, card clear 4096, unaudit 1048, exit, hidden new
    };
    const QList<Case> cases = {
        {1 | 2, {true, false, false, false, false, true, true}},
        {0, {false, false, false, false, false, true, true}},
        {1 | 1040, {false, false, false, false, false, true, true}}, // 1024+16: lacks 8 and 2
        {1 | 1048 | 2, {true, false, true, false, true, true, true}},
        {0xFFFF, {true, true, true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        shell->cf.rights[12] = c.popedom;
        auto *w = new TFmProbe;
        w->initialize();
        auto *unaudit = new TxAction(QStringLiteral("反审核"), 1048, QStringLiteral("反审核"), w);
        auto *hidden = new TxAction(QStringLiteral("隐藏的新增"), RightNew, QStringLiteral("新增"), w);
        hidden->setVisible(false);
        w->ActExit->setEnabled(true);
        w->postModuleId(12);
        pump();
        hidden->setVisible(true); // a hidden action reads as disabled: shown again, its own state
        const QList<QAction *> actions = {w->ActNew, w->ActEdit, w->ActDelete, w->ActClearIcCardid, unaudit, w->ActExit, hidden};
        for (int i = 0; i < actions.size(); ++i)
            EXPECT_EQ(actions[i]->isEnabled(), c.expected[i]) << "popedom " << c.popedom << " action " << i;
        delete w;
    }
}

TEST_F(BaseFmTest, RightsArriveWithTheModuleId)
{
    shell->cf.rights[12] = 3; // run + new
    auto *w = new TFmProbe;
    w->initialize();
    EXPECT_EQ(shell->mode, EmBrowse); // creation resets the shared mode
    w->ActLayout->setVisible(false);
    w->ActLayout->setEnabled(true);
    w->ActExit->setEnabled(true);
    w->postModuleId(12);
    pump();
    EXPECT_EQ(w->FModuleId, 12);
    EXPECT_TRUE(w->ActNew->isEnabled());
    EXPECT_FALSE(w->ActEdit->isEnabled());
    EXPECT_FALSE(w->ActDelete->isEnabled());
    EXPECT_FALSE(w->ActClearIcCardid->isEnabled());
    EXPECT_TRUE(w->ActExit->isEnabled());
    w->ActLayout->setVisible(true);
    EXPECT_TRUE(w->ActLayout->isEnabled()); // was invisible: its own state untouched
    EXPECT_EQ(w->notified, 1);
    EXPECT_EQ(w->notifiedEx, 1);

    // a user with no right on the module: every visible mask action off, plain ones on
    w->postModuleId(99);
    pump();
    EXPECT_FALSE(w->ActNew->isEnabled());
    EXPECT_FALSE(w->ActSearch->isEnabled());
    EXPECT_TRUE(w->ActRefresh->isEnabled());
    delete w;
}

TEST_F(BaseFmTest, StandardActionsWriteTheirLogEntries)
{
    auto *w = new TFmProbe;
    w->initialize();
    w->setWindowTitle(QStringLiteral("客户资料"));
    w->ActNewExecute();
    w->ActEditExecute();
    w->ActReportDesignExecute();
    w->ActLayoutExecute();
    w->ActExportDataExecute();
    ASSERT_EQ(shell->logs.size(), 5);
    EXPECT_EQ(shell->logs[0].text, QStringLiteral("模块名：[客户资料]新增单据"));
    EXPECT_EQ(shell->logs[0].code, 2);
    EXPECT_EQ(shell->logs[0].cls, QStringLiteral("TFmProbe"));
    EXPECT_EQ(shell->logs[1].text, QStringLiteral("模块名：[客户资料]编辑单据"));
    EXPECT_EQ(shell->logs[2].text, QStringLiteral("模块名: [客户资料 ]设计报表"));
    EXPECT_EQ(shell->logs[2].code, 6);
    EXPECT_EQ(shell->logs[3].text, QStringLiteral("模块名: [客户资料 ]查询"));
    EXPECT_EQ(shell->logs[3].code, 7);
    EXPECT_EQ(shell->logs[4].code, 8);
    delete w;
}

TEST_F(BaseFmTest, SetThemeColoursTheButtonsBelowTheContainerOnly)
{
    shell->theme.FormColor = 0x00FFFF; // yellow
    auto *w = new TFmProbe;
    w->initialize();
    w->resize(300, 200);
    auto *lay = new QVBoxLayout(w);
    auto *container = new QFrame(w);
    auto *inner = new QWidget(container); // a panel inside the container: walked as well
    auto *innerLay = new QVBoxLayout(inner);
    auto *check = new QCheckBox(QStringLiteral("选"), inner);
    auto *push = new QPushButton(QStringLiteral("确定"), inner);
    auto *edit = new QLineEdit(inner);
    innerLay->addWidget(check);
    innerLay->addWidget(push);
    innerLay->addWidget(edit);
    (new QVBoxLayout(container))->addWidget(inner);
    auto *outside = new QPushButton(QStringLiteral("退出"), w);
    lay->addWidget(container);
    lay->addWidget(outside);
    w->show();
    pump();
    const QColor yellow(255, 255, 0);
    const auto rightEdge = [](QWidget *b) { return QPoint(b->width() - 3, b->height() / 2); };

    w->SetTheme(true, container);
    const QImage shot = paintChecked(w);
    EXPECT_EQ(shot.pixelColor(check->mapTo(w, rightEdge(check))), yellow);
    EXPECT_EQ(shot.pixelColor(push->mapTo(w, rightEdge(push))), yellow);
    EXPECT_TRUE(push->isFlat());
    EXPECT_NE(shot.pixelColor(outside->mapTo(w, rightEdge(outside))), yellow);
    EXPECT_FALSE(outside->isFlat());
    EXPECT_NE(edit->palette().color(QPalette::Button), yellow); // not a button: left alone

    w->SetTheme(false, container);
    EXPECT_FALSE(push->isFlat());
    EXPECT_EQ(push->palette().color(QPalette::Button), yellow);
    delete w;
    shell->theme = Theme{};
}

TEST_F(BaseFmTest, ReportVariablesOfANewWindow)
{
    shell->logon.UserName = QStringLiteral("张三");
    auto *w = new TFmProbe;
    w->initialize();
    EXPECT_EQ(w->VarList().value(QStringLiteral("DEPTID")), QStringLiteral("- -"));
    EXPECT_EQ(w->VarList().value(QStringLiteral("单位名称")), QStringLiteral("--"));
    EXPECT_EQ(w->VarList().value(QStringLiteral("操作员")), QStringLiteral("张三"));
    w->AddVarList(QStringLiteral("帐期"), QString());
    EXPECT_TRUE(w->ReturnVarList().contains(QStringLiteral("帐期=--")));
    delete w;
}

TEST_F(BaseFmTest, RunBplLooksUpTheExactClassAndNeedsTheRunRight)
{
    testsupport::writeModuleCache(shell->cf.appPath,
                                  {{31, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomerQ"), QStringLiteral("admin"), 1},
                                   {30, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomer"), QStringLiteral("admin"), 1}});
    shell->cf.rights[30] = 1;
    shell->cf.rights[31] = 1;
    shell->cf.rights[40] = 1;
    shell->getData = [](const QString &sql) {
        if (sql.contains(QStringLiteral("ModuleName='TFmStockIn'")))
            return FakeMainForm::packetVariant(textPacket({QStringLiteral("ModuleId")}, {{QStringLiteral("40")}}));
        return FakeMainForm::packetVariant(textPacket({QStringLiteral("ModuleId")}, {}));
    };
    auto *w = new TFmProbe;
    w->initialize();

    // cache hit: the exact class, not the longer one listed first
    EXPECT_TRUE(plat::guarded([&] { w->RunBpl(QStringLiteral("arnolt.bpl;tfmcustomer"), false); }));
    ASSERT_EQ(shell->opened.size(), 1);
    EXPECT_EQ(shell->opened[0].id, 30);
    EXPECT_EQ(shell->opened[0].className, QStringLiteral("tfmcustomer"));

    // server fallback
    EXPECT_TRUE(plat::guarded([&] { w->RunBpl(QStringLiteral("Pellure.bpl;TFmStockIn"), false); }));
    ASSERT_EQ(shell->opened.size(), 2);
    EXPECT_EQ(shell->opened[1].id, 40);
    EXPECT_EQ(shell->sqls.last(),
              QStringLiteral("select ModuleId from ModuleList where ModuleBpl='Pellure.bpl' and ModuleName='TFmStockIn'"));

    // unknown module: message, abort, nothing opened; silent: no message, still nothing
    EXPECT_FALSE(plat::guarded([&] { w->RunBpl(QStringLiteral("Arnolt.bpl;TFmCust"), false); }));
    EXPECT_EQ(shell->cf.lastMessage(),
              QStringLiteral("info:模块列表[ModuleList]里不存在TFmCust包的Arnolt.bpl文件!,请联系开发商"));
    const qsizetype nMsg = shell->cf.messages.size();
    plat::guarded([&] { w->RunBpl(QStringLiteral("Arnolt.bpl;TFmCust"), true); });
    EXPECT_EQ(shell->cf.messages.size(), nMsg);
    EXPECT_EQ(shell->opened.size(), 2);

    // no run right: message; silent opens nothing either
    shell->cf.rights[30] = 2;
    EXPECT_FALSE(plat::guarded([&] { w->RunBpl(QStringLiteral("Arnolt.bpl;TFmCustomer"), false); }));
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("err:[admin]没有被授权运行功能,请联系系统管理员!"));
    plat::guarded([&] { w->RunBpl(QStringLiteral("Arnolt.bpl;TFmCustomer"), true); });
    EXPECT_EQ(shell->opened.size(), 2);

    // the search action opens its module string
    w->ActSearch->FModuleFile = QStringLiteral("Arnolt.bpl;TFmCustomerQ");
    w->ActSearch->setEnabled(true);
    w->ActSearch->execute();
    ASSERT_EQ(shell->opened.size(), 3);
    EXPECT_EQ(shell->opened[2].id, 31);
    delete w;
}

TEST_F(BaseFmTest, FilesBesideTheProgramAreInTheCommonFunctionsFolderOrTheProgramsNeverTheCurrentOne)
{
    EXPECT_EQ(keskar::programFile(&shell->cf, QStringLiteral("Employees.ini")), dir.path() + QStringLiteral("/Employees.ini"));
    QTemporaryDir program, elsewhere;
    plat::setProgramFolder(program.path());
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    EXPECT_EQ(keskar::programFile(nullptr, QStringLiteral("wageLayout.ini")), program.path() + QStringLiteral("/wageLayout.ini"));
    // A window that is not bound to a shell yet has no common functions.
    SetApplicationMainForm(nullptr);
    auto *print = new TBillBaseFmPrint;
    EXPECT_EQ(print->printerIniPath(), program.path() + QStringLiteral("/BillPrinter.ini"));
    delete print;
    QDir::setCurrent(before);
    plat::setProgramFolder(QString());
}

#include "BaseFmTest.moc"
