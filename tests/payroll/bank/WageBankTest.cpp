// The bank windows against the stand-in server: the format editor's numbering and parts,
// the transfer list of a payment group, and the transfer file it writes.
#include "ModuleWindowTest.h"

#include "items/DemoItems.h"

#include "bank/BankSet.h"
#include "bank/BankBaseWage.h"
#include "bank/SetBankInfo.h"
#include "bank/WageBank.h"

#include "ClientDataSet.h"
#include "Environment.h"
#include "Gbk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include "DataGrid.h"

#include <QTabBar>
#include <QToolButton>

namespace {

// Used as both ends of the month range given to DoBank. It matches the WageYm of every wage row
// the fixture inserts.
const QString kMonth = QStringLiteral("209905");
// The bank's name on the employees who are paid through a bank, and the BankName of format T01.
// Choosing this group in the list selects T01.
const QString kBank = QStringLiteral("测试银行");

// Each test starts from employees T01–T05, their wage rows for 209905 and format T01. That format
// has six part rows but a RecCount of 5.
class WageBankTest : public ModuleWindowTest
{
protected:
    // cleanUp runs before the inserts, so rows left by an earlier run do not collide with them.
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        cleanUp();
        // the pay item A05 "实发工资" as the demo has it, whatever ran before
        QString msg;
        calls->execMySQL(QStringLiteral("alter table wage add A05 numeric(10,2)"), msg, false);
        execAll(demoitems::resetStatements());
        // The temporary file path is stored as T01's outPath, so tests can check whether the file
        // appears there.
        path = dir.filePath(QStringLiteral("bank.txt"));
        // Every test employee is 在职 with SFZH 4401 and bsys 0. Only work number, name, payment
        // method, bank and account differ between them.
        auto emp = [](const char *id, const char *no, const char *name, const char *gzfs, const char *bank, const char *account) {
            return QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,GZFS,YHMC,YHZH,SFZH,bsys) "
                                  "values('%1','%2','%3','在职','%4','%5','%6','4401',0)")
                .arg(QLatin1String(id), QLatin1String(no), QString::fromUtf8(name), QString::fromUtf8(gzfs),
                     QString::fromUtf8(bank), QString::fromUtf8(account));
        };
        // Builds a wage row with bDone 0 and the paused flag placed in bPause.
        auto pay = [](const char *id, double amount, int paused) {
            return QStringLiteral("insert into wage(Empid,WageYm,bDone,bPause,A05) values('%1','209905',0,%2,%3)")
                .arg(QLatin1String(id))
                .arg(paused)
                .arg(amount);
        };
        // T01 has a leading blank in its account. T02 has no account and is paid 0. T03 is paid in
        // cash. T04 and T05 name no bank, and T05 is paused. Work numbers Z02 for T01 and Z01 for
        // T02 put T02 first in the list.
        execAll({emp("T01", "Z02", "张三", "银行代发", "测试银行", " 6222001"),
                 emp("T02", "Z01", "李四", "银行代发", "测试银行", ""),
                 emp("T03", "Z03", "王五", "现金", "", ""),
                 emp("T04", "Z04", "赵六", "银行代发", "", "1"), emp("T05", "Z05", "孙七", "银行代发", "", "2"),
                 pay("T01", 5225.5, 0), pay("T02", 0, 0), pay("T03", 100, 0), pay("T04", 900, 0), pay("T05", 50, 1),
                 QStringLiteral("insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,cFlag1,iZtid) "
                                "values('T01','测试银行','A05','%1',5,'|','',0)")
                     .arg(path)});
        // The sixth part (a second name) lies beyond RecCount 5, and the golden lines show it
        // never reaches the file. Only part 5 gets a literal, RMB.
        const char *kinds[] = {"序号", "银行帐号", "姓名", "代发金额乘100", "其它", "姓名"};
        for (int i = 0; i < 6; ++i)
            exec(QStringLiteral("insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1) values('T01',%1,'%2','%3')")
                     .arg(i + 1)
                     .arg(QString::fromUtf8(kinds[i]), i == 4 ? QStringLiteral("RMB") : QString()));
        // width and fill settings on the account and the name; the file ignores them
        execAll({QStringLiteral("update BankRepDtl set bWidth='1',iWidth=19,posVal='零',bPos='0' where BankNo='T01' and ItemNo=2"),
                 QStringLiteral("update BankRepDtl set bWidth='1',iWidth=10,posVal='自定义',bPos='1',prefix='*',postFix='#' "
                                "where BankNo='T01' and ItemNo=3")});
    }
    void TearDown() override
    {
        ModuleWindowTest::TearDown();
        cleanUp();
    }
    // Formats are deleted by bank name as well as by number. This also removes the 招商银行 format
    // created by the new-format test, whose number is assigned when it is saved.
    void cleanUp()
    {
        execAll({QStringLiteral("delete from employees where EmpId like 'T0%'"), QStringLiteral("delete from wage where WageYm='209905'"),
                 QStringLiteral("delete from BankRepDtl where BankNo in (select BankNo from BankRep where BankName in ('测试银行','招商银行'))"),
                 QStringLiteral("delete from BankRep where BankName in ('测试银行','招商银行')"),
                 QStringLiteral("delete from BankRepDtl where BankNo='T09'"), QStringLiteral("delete from BankRep where BankNo='T09'")});
    }
    // Runs the transfer window of the test month; the script drives it while it is shown.
    void withBankWindow(std::function<void(TFmWageBank *)> script)
    {
        // The handler is registered before DoBank opens the window, and the script runs inside it.
        // Once the script ends, the handler answers mrCancel.
        dialogs.expectDialog(QStringLiteral("TFmWageBank"), [script](QWidget *dlg) {
            auto *w = qobject_cast<TFmWageBank *>(dlg);
            if (w)
                script(w);
            return int(plat::mrCancel);
        });
        auto *w = new TFmWageBank;
        w->DoBank(kMonth, kMonth, 0);
    }
    // Exactly one list entry must match the group's text. The ASSERT in this void helper returns
    // only from the helper, not from the test.
    static void chooseGroup(TFmWageBank *w, const QString &group)
    {
        const auto found = w->lstBank->findItems(group, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << group.toStdString();
        w->lstBank->setCurrentItem(found.first());
    }
    QByteArray file() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(WageBankTest, BankGroupListsItsPaidRowsByWorkNumberAndWritesTheFile)
{
    withBankWindow([this](TFmWageBank *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("银行代发  209905 工资年月:209905"));
        const QStringList groups = [&] {
            QStringList g;
            for (int i = 0; i < w->lstBank->count(); ++i)
                g << w->lstBank->item(i)->text();
            return g;
        }();
        EXPECT_TRUE(groups.contains(kBank));
        // The three fixed groups must be the last three entries, in this order.
        EXPECT_EQ(groups.mid(groups.size() - 3), (QStringList{"现金", "未设银行", "未指定方式"}));
        chooseGroup(w, kBank);
        EXPECT_EQ(w->LabGroup->text(), kBank);
        EXPECT_FALSE(w->cmbGz->isVisible());
        EXPECT_EQ(w->cmbBankNo->currentText(), QStringLiteral("T01"));
        EXPECT_EQ(w->amountField(), QStringLiteral("A05"));
        // T02 comes before T01 because the list follows work numbers (Z01, Z02), not EmpIds. The
        // stored account " 6222001" shows without its blank.
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("Empid")), (QStringList{"T02", "T01"}));
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("yhzh")), (QStringList{"", "6222001"}));

        // The message must start with the whole output path, and IdNo declines the question that
        // follows it.
        dialogs.expectMessage(QStringLiteral("已输出到") + path, plat::IdNo);
        // The writing date is passed in, so the sequence and date parts do not depend on today.
        w->makeFile(QDate(2099, 6, 2));
        // five parts of the six rows are used; the empty account keeps its place; every value
        // has its actual width, whatever width and fill its part keeps
        EXPECT_EQ(file(), QByteArray("1||\xC0\xEE\xCB\xC4|0|RMB\r\n2|6222001|\xD5\xC5\xC8\xFD|522550|RMB\r\n"));
        // Worked total: 0 + 5225.5, shown with two decimals.
        EXPECT_EQ(w->LabProgress->text(), QStringLiteral("总人数:2,总额:5225.50"));

        // only rows with an account and an amount
        w->ckAccount->click();
        // With both boxes checked only T01 remains, since T02 has neither an account nor an
        // amount. Its sequence number restarts at 1 in the file.
        w->ckNonZero->click();
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("Empid")), QStringList{"T01"});
        dialogs.expectMessage(QStringLiteral("已输出到"), plat::IdNo);
        w->makeFile(QDate(2099, 6, 2));
        EXPECT_EQ(file(), QByteArray("1|6222001|\xD5\xC5\xC8\xFD|522550|RMB\r\n"));
        EXPECT_EQ(w->LabProgress->text(), QStringLiteral("总人数:1,总额:5225.50"));
        // Both filters are cleared before ckEmptyAccount is checked, which leaves only the row
        // without an account, T02.
        w->ckAccount->click();
        w->ckNonZero->click();
        w->ckEmptyAccount->click();
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("Empid")), QStringList{"T02"});
    });
}

// A month's bank file pays everyone the month's sheet pays: a person paid on it who has left
// since, or retired, is listed and written with the amount the sheet pays, whatever the person
// is today; as the window opens, nothing else is asked of the clerk.
TEST_F(WageBankTest, TheMonthsFilePaysEveryoneItsSheetPaysAlsoWhoHasLeftSince)
{
    // T06 has left, with a leaving date after the pay month, and T07 is 退休. Both have wage rows
    // for 209905 and remain in the bank group.
    execAll({QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,LZRQ,GZFS,YHMC,YHZH,SFZH,bsys) "
                            "values('T06','Z06','周八','离职','2099-06-15','银行代发','测试银行','6222006','4401',0)"),
             QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,RYLB,GZFS,YHMC,YHZH,SFZH,bsys) "
                            "values('T07','Z07','吴九','退休','银行代发','测试银行','6222007','4401',0)"),
             QStringLiteral("insert into wage(Empid,WageYm,bDone,bPause,A05) values('T06','209905',0,0,3000.25)"),
             QStringLiteral("insert into wage(Empid,WageYm,bDone,bPause,A05) values('T07','209905',0,0,1200)")});
    withBankWindow([this](TFmWageBank *w) {
        chooseGroup(w, kBank);
        // T06 and T07 follow T01 by their work numbers, Z06 and Z07.
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("Empid")), (QStringList{"T02", "T01", "T06", "T07"}));
        dialogs.expectMessage(QStringLiteral("已输出到") + path, plat::IdNo);
        QTest::mouseClick(w->BtnMake, Qt::LeftButton);
        // Worked amounts: 3000.25 is written as 300025 and 1200 as 120000. The total is 5225.5 +
        // 3000.25 + 1200 = 9425.75.
        EXPECT_EQ(plat::fromGbk(file()), QStringLiteral("1||李四|0|RMB\r\n2|6222001|张三|522550|RMB\r\n"
                                                        "3|6222006|周八|300025|RMB\r\n4|6222007|吴九|120000|RMB\r\n"));
        EXPECT_EQ(w->LabProgress->text(), QStringLiteral("总人数:4,总额:9425.75"));
    });
}

// The clerk may type over the format's path in "文件:": the file goes where the box says, a
// bare name into the user's documents (the home folder when there is none), never beside the
// program; the message names the whole path.
TEST_F(WageBankTest, TheFileGoesWhereTheBoxSaysAndABareNameIntoTheUsersDocuments)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // removeRecursively below deletes the documents folder, so this requires it to lie under the
    // suite's home.
    ASSERT_TRUE(docs.startsWith(QDir::homePath())) << "the suite's own home";
    // The program folder and the working directory are checked after each case, to show that a
    // bare name lands in neither.
    const QString program = plat::programFolder();
    const QString working = QDir::currentPath();
    // A full path is written as typed. A bare name with surrounding blanks is trimmed and goes
    // into documents. A bare name goes into the home folder once documents is removed.
    const struct
    {
        QString typed;
        bool withDocuments;
        QString written;
    } cases[] = {
        {dir.filePath(QStringLiteral("工资代发.txt")), true, dir.filePath(QStringLiteral("工资代发.txt"))},
        {QStringLiteral("  代发-bare.txt "), true, docs + QStringLiteral("/代发-bare.txt")},
        {QStringLiteral("代发-bare.txt"), false, QDir::homePath() + QStringLiteral("/代发-bare.txt")},
    };
    const QByteArray lines("1||\xC0\xEE\xCB\xC4|0|RMB\r\n2|6222001|\xD5\xC5\xC8\xFD|522550|RMB\r\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case first creates or removes the documents folder, which decides where a bare name
        // goes.
        if (c.withDocuments)
            QDir().mkpath(docs);
        else
            QDir(docs).removeRecursively();
        withBankWindow([&](TFmWageBank *w) {
            chooseGroup(w, kBank);
            ASSERT_EQ(w->edPathFile->currentText(), path) << "the format's path at first";
            typeText(w->edPathFile->lineEdit(), c.typed);
            // The message names the resolved path, not the typed text, followed by the question.
            dialogs.expectMessage(QStringLiteral("已输出到") + c.written + QStringLiteral("是否查看?"), plat::IdNo);
            QTest::mouseClick(w->BtnMake, Qt::LeftButton);
        });
        QFile f(c.written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), lines);
        f.close();
        // The file is removed so the next case's bare name cannot be satisfied by a file left by
        // this one.
        QFile::remove(c.written);
        EXPECT_FALSE(QFile::exists(path)) << "the format's own path is not written";
        EXPECT_FALSE(QFile::exists(program + QStringLiteral("代发-bare.txt")));
        EXPECT_FALSE(QFile::exists(working + QStringLiteral("/代发-bare.txt")));
    }
    // Restores the documents folder for the tests that follow.
    QDir().mkpath(docs);
}

TEST_F(WageBankTest, AFormatWithoutAmountsWritesNoFile)
{
    struct Case
    {
        const char *update; // how the format is spoiled
        const char *message;
    };
    // The cases run in order on the same data. The second string holds two updates: it resets
    // RecCount to 5 after the first case, then makes the times-100 part 4 a name part, so no
    // amount part remains.
    const Case cases[] = {
        {"update BankRep set RecCount=0 where BankNo='T01'", "代发格式没有任何内容(每一条记录分: 0 项),请重新设置代发格式."},
        {"update BankRep set RecCount=5 where BankNo='T01' update BankRepDtl set WageField='姓名' where BankNo='T01' and ItemNo=4",
         "代发格式里没有代发金额"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.update);
        exec(QString::fromUtf8(c.update));
        withBankWindow([&](TFmWageBank *w) {
            chooseGroup(w, kBank);
            dialogs.expectMessage(QString::fromUtf8(c.message));
            w->makeFile(QDate(2099, 6, 2));
            // A refused write shows no count-and-total text.
            EXPECT_FALSE(w->LabProgress->text().startsWith(QStringLiteral("总人数"))) << w->LabProgress->text().toStdString();
        });
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(WageBankTest, TheSizeBarFoldsTheListAway)
{
    withBankWindow([](TFmWageBank *w) {
        w->resize(900, 566);
        // Folding sets the height to 238 and hides the grid. Unfolding restores the earlier 566.
        w->BtnSize->click();
        EXPECT_EQ(w->height(), 238);
        EXPECT_FALSE(w->DbgBank->isVisible());
        w->BtnSize->click();
        EXPECT_EQ(w->height(), 566);
        EXPECT_TRUE(w->DbgBank->isVisible());
    });
}

TEST_F(WageBankTest, FixedGroupsNeedAChosenItemAndWriteNoFile)
{
    withBankWindow([this](TFmWageBank *w) {
        // With no pay item chosen, choosing the cash group raises the prompt expected here, and it
        // shows no amount field.
        w->cmbGz->setCurrentIndex(0);
        dialogs.expectMessage(QStringLiteral("请指定工资字段."));
        chooseGroup(w, QStringLiteral("现金"));
        EXPECT_TRUE(w->cmbGz->isVisibleTo(w));
        EXPECT_EQ(w->amountField(), QString());
        w->cmbGz->setCurrentIndex(w->cmbGz->findText(QStringLiteral("A05|实发工资")));
        // A pay item must be chosen and the list loaded again before the cash group lists T03 with
        // A05's 100.
        w->loadList();
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("Empid")), QStringList{"T03"});
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("A05")), QStringList{"100"});
        // The cash group has no bank, so makeFile refuses with the bank prompt.
        dialogs.expectMessage(QStringLiteral("请选择代发银行"));
        w->makeFile(QDate(2099, 6, 2));

        chooseGroup(w, QStringLiteral("未设银行"));
        // T04 and T05 both name no bank, but paused T05 is left out.
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("Empid")), QStringList{"T04"}) << "the paused row is not paid";
    });
    EXPECT_FALSE(QFile::exists(path));
}

// Without a bank chosen in the list (no group, or a group paid in cash) the file is refused
// first for the bank, said in the list where the bank is chosen, even where a format of no
// bank's name is stored: such a format is no group's and writes nothing.
TEST_F(WageBankTest, WithoutABankTheBankIsAskedForFirstInTheList)
{
    // Format T09 stores an empty bank name and its own path. The test shows that it belongs to no
    // group and writes nothing.
    exec(QStringLiteral("insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,cFlag1,iZtid) "
                        "values('T09','','A05','%1',1,'|','',0)")
             .arg(path));
    exec(QStringLiteral("insert into BankRepDtl(BankNo,ItemNo,WageField,wageField1) values('T09',1,'姓名','')"));
    withBankWindow([this](TFmWageBank *w) {
        // Each refusal must add exactly one new message, the bank prompt, and leave focus in
        // lstBank. flushEvents lets the queued focus change settle before focus is checked.
        const auto refusedForTheBank = [&](const char *how) {
            SCOPED_TRACE(how);
            const qsizetype before = dialogs.messages().size();
            dialogs.expectMessage(QStringLiteral("请选择代发银行"));
            QTest::mouseClick(w->BtnMake, Qt::LeftButton);
            flushEvents();
            EXPECT_EQ(dialogs.messages().mid(before), QStringList{QStringLiteral("请选择代发银行")});
            EXPECT_EQ(QApplication::focusWidget(), w->lstBank) << "the keys are in the list the bank is chosen in";
        };
        // Both the selection and the current row are cleared, so no group is chosen at all.
        w->lstBank->clearSelection();
        w->lstBank->setCurrentRow(-1);
        refusedForTheBank("no group chosen");
        w->cmbGz->setCurrentIndex(w->cmbGz->findText(QStringLiteral("A05|实发工资")));
        chooseGroup(w, QStringLiteral("现金"));
        refusedForTheBank("现金 chosen");
    });
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WageBankTest, DuplicatePayRowsAreWrittenOnlyWhenConfirmed)
{
    // A second wage row for T01 in the same month makes T01 a duplicate.
    exec(QStringLiteral("insert into wage(Empid,WageYm,bDone,bPause,A05) values('T01','209905',0,0,10)"));
    // The full warning text, with the id set off by CR LF, is expected before the window opens. A
    // shorter one is expected again for choosing the group.
    dialogs.expectMessage(QStringLiteral("有重复工资,工员编号为:\r\nT01\r\n")); // on loading the bank group
    withBankWindow([this](TFmWageBank *w) {
        dialogs.expectMessage(QStringLiteral("有重复工资"));
        chooseGroup(w, kBank);
        // T01 is listed once for each of its wage rows.
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("Empid")), (QStringList{"T02", "T01", "T01"}));
        // Declining the double-payment question writes nothing. Accepting it writes three lines:
        // T02 and T01 twice.
        dialogs.expectMessage(QStringLiteral("这些员工将被重复支付"), plat::IdNo);
        w->makeFile(QDate(2099, 6, 2));
        EXPECT_FALSE(QFile::exists(path));
        dialogs.expectMessage(QStringLiteral("这些员工将被重复支付"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("已输出到"), plat::IdNo);
        w->makeFile(QDate(2099, 6, 2));
        EXPECT_EQ(file().count("\r\n"), 3);
    });
}

// The format's amount column is changed to Z99 while the window is open, and Z99 is not a wage
// item.
TEST_F(WageBankTest, AnAmountColumnWithoutItemIsNeitherRememberedNorPaid)
{
    withBankWindow([this](TFmWageBank *w) {
        chooseGroup(w, kBank);
        ASSERT_EQ(w->amountField(), QStringLiteral("A05"));
        // the format now names a column that is no wage item
        exec(QStringLiteral("update BankRep set WageField='Z99' where BankNo='T01'"));
        // The editor is closed with mrOk without changes. The bank run then reloads the format and
        // drops A05 as its amount field.
        dialogs.expectDialog(QStringLiteral("TFmBankSet"), [](QWidget *) { return int(plat::mrOk); });
        w->BtnSet->click();
        EXPECT_EQ(w->amountField(), QString()) << "the amount column of the last load is forgotten";
        // The list still has a Z99 column, with 1 in both rows, but Z99 is not taken as the
        // amount.
        EXPECT_EQ(column(w->AdsBank, QStringLiteral("Z99")), (QStringList{"1", "1"}));
        dialogs.expectMessage(QStringLiteral("代发工资项为空,请重新设置!"));
        w->makeFile(QDate(2099, 6, 2));
    });
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WageBankTest, FormatEditorRefusesAFormatWithoutPartsAndOpensTheFileChooserOnADoubleClick)
{
    QString chosenFilter;
    dialogs.expectDialog(QStringLiteral("TFmBankSet"), [&](QWidget *dlg) {
        auto *e = static_cast<TFmBankSet *>(dlg);
        // With zero parts, both 保存 and 确定 are refused with a message. After 确定 the editor stays
        // open.
        e->spRecCount->setValue(0);
        dialogs.expectMessage(QStringLiteral("每一条记录至少要分1项,请设置代发文件的内容."));
        e->BtnSave->click();
        dialogs.expectMessage(QStringLiteral("每一条记录至少要分1项"));
        e->BtnOk->click();
        EXPECT_EQ(e->modalResult(), 0) << "the editor stays open";
        // a save the server refuses (the format changed behind the editor's back) keeps it
        // open too, with the edits
        exec(QStringLiteral("update BankRep set outPath='elsewhere' where BankNo='T01'"));
        // The format was changed on the server before this save, so the save is refused. The
        // editor keeps the typed path and stays open.
        e->spRecCount->setValue(5);
        e->EdPath->setText(QStringLiteral("mine.txt"));
        dialogs.expectMessage(QString());
        e->BtnOk->click();
        EXPECT_EQ(e->modalResult(), 0) << "the editor stays open after a refused save";
        EXPECT_EQ(e->EdPath->text(), QStringLiteral("mine.txt"));
        // the path box's double click opens the save chooser; its answer becomes the path
        dialogs.expectChoice(plat::ModalRequest::SaveFile, dir.filePath(QStringLiteral("out")));
        QTest::mouseDClick(e->EdPath, Qt::LeftButton);
        chosenFilter = e->EdPath->text();
        // 取消 with the changes typed asks; 否 leaves without them
        dialogs.expectMessage(QStringLiteral("数据已修改,是否保存?"), plat::IdNo);
        // 取消 with unsaved changes asks the question. 否 hides the editor without storing anything.
        e->BtnCancel->click();
        EXPECT_FALSE(e->isVisible());
        return int(plat::mrCancel);
    });
    // A cancelled editor makes DoBankSet return false. RecCount in the database is still the
    // fixture's 5.
    EXPECT_FALSE(DoBankSet(0, kBank));
    EXPECT_EQ(chosenFilter, dir.filePath(QStringLiteral("out.Txt")));
    EXPECT_EQ(scalar(QStringLiteral("select RecCount from BankRep where BankNo='T01'")), QStringLiteral("5"));
}

// "&S设置代发格式" with a new output file typed into the format and the editor closed by a road
// that asks "数据已修改,是否保存?": 是 stores the format and the bank run takes it up at once (its
// "文件:" names the new file), as after "&O确定"; 否 stores nothing and the run keeps the old file.
TEST_F(WageBankTest, AFormatStoredAtItsCloseQuestionIsTakenUpByTheBankRun)
{
    const QString typed = dir.filePath(QStringLiteral("typed.txt"));
    // Three roads answer 是 and the title bar once answers 否. Each 是 must store the typed path, and
    // 否 must leave the old one.
    const struct
    {
        const char *road;
        std::function<void(TFmBankSet *)> take;
        int answer;
    } cases[] = {
        {"title bar", [](TFmBankSet *e) { e->close(); }, plat::IdYes},
        {"Esc", [](TFmBankSet *e) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, plat::IdYes},
        {"C取消", [](TFmBankSet *e) { QTest::mouseClick(e->BtnCancel, Qt::LeftButton); }, plat::IdYes},
        {"title bar", [](TFmBankSet *e) { e->close(); }, plat::IdNo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.road) + (c.answer == plat::IdYes ? " 是" : " 否"));
        // Each case resets outPath, since a 是 case before it stored the typed path.
        exec(QStringLiteral("update BankRep set outPath=%1 where BankNo='T01'").arg(QuotedStr(path)));
        QString before, after;
        withBankWindow([&](TFmWageBank *w) {
            chooseGroup(w, kBank);
            before = w->edPathFile->currentText();
            dialogs.expectDialog(QStringLiteral("TFmBankSet"), [&](QWidget *dlg) {
                auto *e = static_cast<TFmBankSet *>(dlg);
                // Makes the editor the active window, so the Esc road reaches it through the focus
                // widget.
                QApplication::setActiveWindow(e);
                typeText(e->EdPath, typed);
                dialogs.expectMessage(QStringLiteral("数据已修改,是否保存?"), c.answer);
                c.take(e);
                flushEvents();
                EXPECT_FALSE(e->isVisible());
                // Returns the editor's own result, so the bank run sees how the editor was closed.
                return e->modalResult();
            });
            QTest::mouseClick(w->BtnSet, Qt::LeftButton);
            after = w->edPathFile->currentText();
        });
        EXPECT_EQ(before, path);
        // After closing, the run's "文件:" box must agree with what the database now stores.
        EXPECT_EQ(after, c.answer == plat::IdYes ? typed : path);
        EXPECT_EQ(scalar(QStringLiteral("select outPath from BankRep where BankNo='T01'")), c.answer == plat::IdYes ? typed : path);
    }
}

TEST_F(WageBankTest, FormatEditorStartsANewFormatAndAddsPartsOnSave)
{
    // Puts 招商银行 into the bank names for yhmc so the editor can start a format for it. The end of
    // the test sets a fixed list back.
    exec(QStringLiteral("update sysFields set columnvals='工商银行,建设银行,农业银行,招商银行' where tableename='employees' and columnename='yhmc'"));
    // The last number given to BankSet. The new format's BankNo must compare above it as a string.
    const QString last = scalar(QStringLiteral("select MaxVal from MaxBillNo where BillType='BankSet'"));
    dialogs.expectDialog(QStringLiteral("TFmBankSet"), [&](QWidget *dlg) {
        auto *e = static_cast<TFmBankSet *>(dlg);
        // A new format starts with three parts, a comma and no tabs. The part panel stays disabled
        // until the first save.
        EXPECT_EQ(e->cmbBank->currentText(), QStringLiteral("招商银行"));
        EXPECT_EQ(e->spRecCount->value(), 3);
        EXPECT_EQ(e->cmbFlag->currentText(), QStringLiteral("逗号"));
        EXPECT_EQ(e->TabParts->count(), 0);
        EXPECT_FALSE(e->PanelPart->isEnabled());
        e->cmbWageItem->setCurrentIndex(e->cmbWageItem->findText(QStringLiteral("实发工资")));
        e->EdPath->setText(path);
        // The first save creates one tab for each of the three parts.
        e->BtnSave->click();
        EXPECT_EQ(e->TabParts->count(), 3);
        EXPECT_EQ(e->TabParts->tabText(2), QStringLiteral("第3部份"));
        EXPECT_TRUE(e->PanelPart->isEnabled());
        e->TabParts->setCurrentIndex(0);
        // New parts show actual width, and the width box stays disabled until defined width is
        // chosen.
        EXPECT_TRUE(e->rdActualWidth->isChecked());
        EXPECT_FALSE(e->spWidth->isEnabled());
        e->cmbKind->setCurrentText(QStringLiteral("银行帐号"));
        e->rdDefinedWidth->click();
        e->cmbFill->setCurrentText(QStringLiteral("零"));
        // The custom group is enabled only for the 自定义 fill. Before trailing is chosen, the prefix
        // box stays disabled.
        EXPECT_FALSE(e->GrpCustom->isEnabled());
        e->TabParts->setCurrentIndex(1);
        EXPECT_TRUE(e->rdActualWidth->isChecked()) << "each part shows its own settings";
        EXPECT_EQ(e->cmbFill->currentText(), QStringLiteral("空格"));
        e->cmbKind->setCurrentText(QStringLiteral("其它"));
        e->EdLiteral->setText(QStringLiteral("RMB"));
        e->cmbFill->setCurrentText(QStringLiteral("自定义"));
        EXPECT_TRUE(e->GrpCustom->isEnabled());
        EXPECT_FALSE(e->EdPrefix->isEnabled());
        e->rdTrailing->click();
        // Returning to the first tab shows its own defined width and 零 fill, which confirms
        // per-part settings are kept.
        e->TabParts->setCurrentIndex(0);
        EXPECT_TRUE(e->rdDefinedWidth->isChecked());
        EXPECT_EQ(e->cmbFill->currentText(), QStringLiteral("零"));
        e->spRecCount->setValue(5);
        e->BtnSave->click();
        EXPECT_EQ(e->TabParts->count(), 5);
        // Going from 5 parts back to 3 removes tabs, but the stored detail rows below still hold
        // five items while RecCount is 3.
        e->spRecCount->setValue(3);
        e->BtnSave->click();
        EXPECT_EQ(e->TabParts->count(), 3);
        e->BtnOk->click();
        return e->modalResult();
    });
    EXPECT_TRUE(DoBankSet(0, QStringLiteral("招商银行")));
    const QString no = scalar(QStringLiteral("select BankNo from BankRep where BankName='招商银行'"));
    EXPECT_GT(no, last);
    EXPECT_EQ(rows(QStringLiteral("select WageField,outPath,RecCount,cFlag,iZtid from BankRep where BankNo='%1'").arg(no)),
              QStringList{QStringLiteral("A05|%1|3|逗号|0").arg(path)});
    EXPECT_EQ(rows(QStringLiteral("select ItemNo,WageField,wageField1,bWidth,posVal,bPos from BankRepDtl where BankNo='%1' order by ItemNo").arg(no)),
              (QStringList{"1|银行帐号||1|零|0", "2|其它|RMB|0|自定义|1", "3|||0|空格|0", "4|||0|空格|0", "5|||0|空格|0"}));
    // Sets the yhmc bank names back to a list without 招商银行.
    exec(QStringLiteral("update sysFields set columnvals='工商银行,建设银行,农业银行,中国银行' where tableename='employees' and columnename='yhmc'"));
}

// The fixture gives part 2 a defined width of 19 with 零 fill, and part 3 a custom trailing fill
// with * and #.
TEST_F(WageBankTest, FormatEditorShowsTheWidthAndFillOfEachPartAndKeepsWhatItCannotEdit)
{
    dialogs.expectDialog(QStringLiteral("TFmBankSet"), [&](QWidget *dlg) {
        auto *e = static_cast<TFmBankSet *>(dlg);
        EXPECT_EQ(e->EdBankNo->text(), QStringLiteral("T01"));
        e->TabParts->setCurrentIndex(1);
        EXPECT_TRUE(e->rdDefinedWidth->isChecked());
        EXPECT_EQ(e->spWidth->value(), 19);
        EXPECT_EQ(e->cmbFill->currentText(), QStringLiteral("零"));
        e->TabParts->setCurrentIndex(2);
        EXPECT_EQ(e->cmbFill->currentText(), QStringLiteral("自定义"));
        EXPECT_TRUE(e->rdTrailing->isChecked());
        EXPECT_EQ(e->EdPrefix->text(), QStringLiteral("*"));
        EXPECT_EQ(e->EdPostfix->text(), QStringLiteral("#"));
        // Part 3 is changed to blank fill and actual width. Its stored width 10, bPos, prefix and
        // postfix must stay, while bWidth and posVal change.
        e->cmbFill->setCurrentText(QStringLiteral("空格"));
        e->rdActualWidth->click();
        e->BtnOk->click();
        return e->modalResult();
    });
    EXPECT_TRUE(DoBankSet(0, kBank));
    EXPECT_EQ(rows(QStringLiteral("select ItemNo,bWidth,iWidth,posVal,bPos,prefix,postFix from BankRepDtl where BankNo='T01' and ItemNo in (2,3) order by ItemNo")),
              (QStringList{"2|1|19|零|0||", "3|0|10|空格|1|*|#"}))
        << "the width and the codes, which the editor only shows, stay as they were";
}

} // namespace
