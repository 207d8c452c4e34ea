// The operation-log viewer: its conditions run against the stand-in server's log table,
// and clearing leaves exactly the entry that records it.
#include "Shell.h"

#include "QueryLog.h"

#include "Database.h"

#include <QButtonGroup>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "DataGrid.h"
#include "Environment.h"

namespace {

// Each test starts from the same five LogFile rows and a freshly built log window. descs() reruns
// the window's query and lists the Descs column in result order. reset() puts every condition back
// to the state that selects all rows.
class QueryLogTest : public LogonFixture
{
protected:
    void SetUp() override
    {
        LogonFixture::SetUp();
        // Emptying LogFile first means every count and list below depends only on the five rows
        // inserted here.
        exec(QStringLiteral("delete from LogFile"));
        // The rows sit on the edges of January 2008: one second before it, its first and last
        // second, and the first second of February, plus a mid-month row. The doubled quote in
        // 'o''q' is SQL escaping, so the stored operator is o'q. The iFlag values 0, 2, 3 and 12
        // are the actions the radio buttons pick.
        const QStringList rows = {
            "'2007-12-31 23:59:59','admin','before',0,'TFmA','进货单'",
            "'2008-01-01 00:00:00','admin','first',2,'TFmA','进货单'",
            "'2008-01-31 23:59:59','o''q','quoted',0,'TFmB','出库单'",
            "'2008-02-01 00:00:00','admin','after',3,'TFmB','出库单'",
            "'2008-01-15 10:00:00','gone','no operator',12,'TFmC','其他'",
        };
        // Each string is spliced in whole as the values list, so the column order must match the
        // insert's column list.
        for (const QString &r : rows)
            exec(QStringLiteral("insert into LogFile(Date,Operator,Descs,iFlag,ModuleClass,ModuleName) values(%1)").arg(r));
        // The window is built only after the rows exist, and initialize runs before any test
        // touches its controls.
        log = new TFmQueryLog;
        log->initialize();
    }
    void TearDown() override
    {
        // The window is deleted before the base class tears down, the reverse of the order in
        // SetUp.
        delete log;
        LogonFixture::TearDown();
    }
    // Runs the query action, then walks the result set from first to eof. The returned list
    // therefore has the order the query gives, which the cases expect to be by date.
    QStringList descs()
    {
        log->ActQueryDataExecute();
        QStringList out;
        plat::ClientDataSet *ds = log->AdsQueryData;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(QStringLiteral("Descs")).asString();
        return out;
    }
    // With the operator and module text empty, both date ticks off and button 13 checked, the
    // "everything" case gets all five rows. Button 13 therefore adds no action condition.
    void reset()
    {
        log->EdEmpNo->clear();
        log->ckDate1->setChecked(false);
        log->ckDate2->setChecked(false);
        log->cmbModuleList->setEditText(QString());
        log->RzRadio->button(13)->setChecked(true);
    }
    TFmQueryLog *log = nullptr;
};

TEST_F(QueryLogTest, Conditions)
{
    // One condition setting: a label for SCOPED_TRACE, a change applied after reset(), and the
    // Descs expected in date order.
    struct Case
    {
        const char *name;
        std::function<void()> set;
        QStringList expect; // ordered by date
    };
    // Inclusive end date: with 2008-01-01 to 2008-01-31, "quoted" at 23:59:59 on the 31st still
    // matches. "before" (2007-12-31 23:59:59) and "after" (2008-02-01 00:00:00) do not, so the end
    // date covers its whole day. "出" matches nothing, because without a % the module name is
    // compared exactly.
    const QList<Case> cases = {
        {"everything", [] {}, {"before", "first", "no operator", "quoted", "after"}},
        {"inclusive end date", [&] {
             log->ckDate1->setChecked(true);
             log->ckDate2->setChecked(true);
             log->FDate1->setDate(QDate(2008, 1, 1));
             log->FDate2->setDate(QDate(2008, 1, 31));
         }, {"first", "no operator", "quoted"}},
        {"only one date box ticked: no date condition", [&] {
             log->ckDate1->setChecked(true);
             log->FDate1->setDate(QDate(2008, 1, 20));
         }, {"before", "first", "no operator", "quoted", "after"}},
        {"operator with a quote", [&] { log->EdEmpNo->setText(QStringLiteral("o'q")); }, {"quoted"}},
        {"module as typed (own wildcards)", [&] { log->cmbModuleList->setEditText(QStringLiteral("出%")); }, {"quoted", "after"}},
        {"module without wildcards is exact", [&] { log->cmbModuleList->setEditText(QStringLiteral("出")); }, {}},
        {"action 0", [&] { log->RzRadio->button(0)->setChecked(true); }, {"before", "quoted"}},
        {"action 12", [&] { log->RzRadio->button(12)->setChecked(true); }, {"no operator"}},
    };
    // Every case starts from reset(), so no case inherits an earlier one's conditions. On a
    // mismatch the SQL from BuildSql is printed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.set();
        QStringList expect;
        for (const QString &e : c.expect)
            expect << e;
        EXPECT_EQ(descs(), expect) << log->BuildSql().toStdString();
    }
}

// The "no operator" row still appears, with an empty OperName. So the operator name is joined in
// without dropping rows whose operator has no Operator entry. FlagDesc is a text derived from
// iFlag (12 and 2 here).
TEST_F(QueryLogTest, JoinedNameAndFlagText)
{
    reset();
    // Called only to run the query; the returned list is not needed.
    descs();
    plat::ClientDataSet *ds = log->AdsQueryData;
    // locate makes the matching row current, so the fieldByName calls that follow read that row.
    ASSERT_TRUE(ds->locate(QStringLiteral("Descs"), {plat::Variant(QStringLiteral("no operator"))}, {}));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("OperName")).asString(), QString());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("FlagDesc")).asString(), QStringLiteral("错误标志"));
    ASSERT_TRUE(ds->locate(QStringLiteral("Descs"), {plat::Variant(QStringLiteral("first"))}, {}));
    EXPECT_FALSE(ds->fieldByName(QStringLiteral("OperName")).asString().isEmpty());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("FlagDesc")).asString(), QStringLiteral("新增"));
}

TEST_F(QueryLogTest, ShowFillsModulesDatesAndRunsTheQuery)
{
    // The operator is set before show, so the query that show runs already filters on o'q. That
    // leaves the single "quoted" row.
    log->EdEmpNo->setText(QStringLiteral("o'q"));
    // Cleared so that only the status texts written during show are compared: a progress text and
    // then an empty one.
    shell->statuses.clear();
    log->show();
    QStringList modules;
    for (int i = 0; i < log->cmbModuleList->count(); ++i)
        modules << log->cmbModuleList->itemText(i);
    EXPECT_TRUE(modules.contains(QStringLiteral("系统日志"))) << modules.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(modules.contains(QStringLiteral("-")));
    // The module list must come already sorted; it is compared with a sorted copy of itself.
    QStringList sorted = modules;
    sorted.sort();
    EXPECT_EQ(modules, sorted);
    EXPECT_EQ(log->FDate1->date(), plat::Clock::today());
    EXPECT_EQ(log->FDate2->date(), plat::Clock::today());
    EXPECT_FALSE(log->ckDate1->isChecked());
    EXPECT_EQ(shell->statuses, (QStringList{QStringLiteral("正在进入系统日志..."), QString()}));
    EXPECT_EQ(log->AdsQueryData->recordCount(), 1); // the operator condition already applies
    EXPECT_EQ(log->FActGrid, log->DbgLogFile);
    EXPECT_TRUE(log->RzRadio->button(13)->isChecked());
}

// EdEmpNoEnter fills the name box from the Operator table. The expected name is read straight from
// the table. An unknown id containing a quote leaves the box empty.
TEST_F(QueryLogTest, OperatorBoxLooksTheNameUp)
{
    log->EdEmpNo->setText(QStringLiteral("admin"));
    log->EdEmpNoEnter();
    EXPECT_EQ(log->EdEmpName->text(), scalar(QStringLiteral("select opername from Operator where userid='admin'")));
    EXPECT_FALSE(log->EdEmpName->text().isEmpty());
    log->EdEmpNo->setText(QStringLiteral("o'q"));
    log->EdEmpNoEnter();
    EXPECT_TRUE(log->EdEmpName->text().isEmpty());
}

// The footer shows a label under Logid and the number of rows under Date. It is 5 after reset(),
// then 2 once action 0 keeps only "before" and "quoted".
TEST_F(QueryLogTest, FooterCountsTheRowsShown)
{
    reset();
    descs();
    plat::DataGrid *g = log->DbgLogFile;
    ASSERT_TRUE(g->footerVisible());
    EXPECT_EQ(g->footerText(g->columnOfField(QStringLiteral("Logid"))), QStringLiteral("合计:"));
    const int dateCol = g->columnOfField(QStringLiteral("Date"));
    EXPECT_EQ(g->footerValue(dateCol), 5);
    log->RzRadio->button(0)->setChecked(true);
    descs();
    EXPECT_EQ(g->footerValue(dateCol), 2); // recomputed by the next query
}

// With "quoted" as the current row, the detail dialog lists the fields as name=value pairs. An
// empty result shows a message with OK instead of the dialog.
TEST_F(QueryLogTest, DetailShowsTheCurrentRowOrRefusesAnEmptyResult)
{
    reset();
    descs();
    ASSERT_TRUE(log->AdsQueryData->locate(QStringLiteral("Descs"), {plat::Variant(QStringLiteral("quoted"))}, {}));
    QStringList shown;
    // expectDialog takes over the next dialog of this class. The callback's return value is the
    // dialog's modal result.
    dialogs.expectDialog(QStringLiteral("TFMQueryLogDetail"), [&](QWidget *w) {
        auto *d = static_cast<TFMQueryLogDetail *>(w);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("日志明细"));
        EXPECT_NE(d->findChild<QPlainTextEdit *>(QStringLiteral("Descs")), nullptr); // several lines
        shown = d->shownTexts();
        return int(plat::mrOk);
    });
    log->ActViewDetail->execute();
    EXPECT_TRUE(shown.contains(QStringLiteral("Descs=quoted"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Operator=o'q")));
    EXPECT_TRUE(shown.contains(QStringLiteral("FlagDesc=进入")));
    EXPECT_TRUE(shown.contains(QStringLiteral("ModuleClass=TFmB")));

    // "nobody" matches no row, so the query result is empty before the action runs.
    log->EdEmpNo->setText(QStringLiteral("nobody"));
    descs();
    dialogs.expectMessage(QStringLiteral("查询结果为空,不能查看详细资料!"), plat::IdOk);
    log->ActViewDetail->execute();
    EXPECT_TRUE(dialogs.done());
    pump();
}

TEST_F(QueryLogTest, ConditionPanelOrderAndPlaces)
{
    log->show();
    // The user starts typing in the operator box; Tab then follows the panel left to right,
    // top to bottom, and passes the read-only name box by.
    EXPECT_EQ(log->focusWidget(), log->EdEmpNo);
    const QList<QWidget *> conditions = {log->EdEmpNo, log->EdEmpName, log->ckDate1, log->FDate1,
                                         log->ckDate2, log->FDate2, log->cmbModuleList};
    // tabOrder keeps only the listed widgets that accept Tab focus. EdEmpName is absent from the
    // expected list because the focus chain gives it no Tab stop.
    EXPECT_EQ(look::tabOrder(log->EdEmpNo, conditions),
              (QStringList{"EdEmpNo", "ckDate1", "FDate1", "ckDate2", "FDate2", "cmbModuleList"}));
    // Each tick box sits right before the date it switches on, on the same line.
    for (const auto &[tick, date] : {std::pair{log->ckDate1, log->FDate1}, std::pair{log->ckDate2, log->FDate2}}) {
        SCOPED_TRACE(tick->objectName().toStdString());
        const QRect t = look::inWindow(tick), d = look::inWindow(date);
        // A 4-pixel allowance over the size hint. Beyond that, the box would reach past its own
        // text.
        EXPECT_LE(t.width(), tick->sizeHint().width() + 4); // not stretched away from its box
        EXPECT_LE(t.right(), d.left());
        EXPECT_LE(d.left() - t.right(), 12);
        EXPECT_LE(std::abs(t.center().y() - d.center().y()), 3);
    }
    // The name box follows the operator box on its line.
    EXPECT_LE(std::abs(look::inWindow(log->EdEmpNo).center().y() - look::inWindow(log->EdEmpName).center().y()), 3);
    EXPECT_GT(look::inWindow(log->EdEmpName).left(), look::inWindow(log->EdEmpNo).right());
    // No two visible direct children of the condition panel may overlap.
    look::expectApart(log->PanelBDS->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

// showRow reads the data set's current row, which is the first row after descs().
TEST_F(QueryLogTest, DetailDialogPairsCodesWithNamesAndFocusesItsButton)
{
    reset();
    descs();
    TFMQueryLogDetail d;
    d.showRow(log->AdsQueryData);
    d.show();
    auto *ok = d.findChild<QPushButton *>(QStringLiteral("BtnOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(d.focusWidget(), ok); // nothing to type: Space closes it at once
    for (const auto &[code, name] : {std::pair{"Operator", "OperName"}, std::pair{"iFlag", "FlagDesc"}}) {
        SCOPED_TRACE(code);
        auto *c = d.findChild<QLineEdit *>(QLatin1String(code));
        auto *n = d.findChild<QLineEdit *>(QLatin1String(name));
        ASSERT_TRUE(c && n);
        EXPECT_EQ(look::inWindow(c).center().y(), look::inWindow(n).center().y());
        EXPECT_GT(look::inWindow(n).left(), look::inWindow(c).right());
    }
    look::expectApart(d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // Every direct child must lie wholly inside the dialog's own rectangle.
    for (QWidget *w : d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(QRect(QPoint(0, 0), d.size()).contains(look::inWindow(w))) << w->objectName().toStdString();
}

// Answering No leaves all five rows. Answering Yes leaves only the entry the clear itself writes,
// with iFlag 4 and ModuleClass TFmQueryLog. The status bar first shows a progress text, then is
// cleared.
TEST_F(QueryLogTest, ClearLeavesOneEntry)
{
    // The privileged action, last in the grid's pop-up menu after a separator.
    EXPECT_EQ(log->actClear->FPopedom, 4096);
    const QList<QAction *> menu = log->PopMenuQuery->actions();
    ASSERT_GE(menu.size(), 2);
    EXPECT_EQ(menu.last(), log->actClear);
    EXPECT_TRUE(menu.at(menu.size() - 2)->isSeparator());
    // With CustomContextMenu, Qt emits customContextMenuRequested instead of showing a menu
    // itself, so the pop-up menu appears only through code handling that signal.
    EXPECT_EQ(log->DbgLogFile->contextMenuPolicy(), Qt::CustomContextMenu);
    reset();
    dialogs.expectMessage(QStringLiteral("确定要删除日志文件吗?"), plat::IdNo);
    log->actClearExecute();
    EXPECT_EQ(descs().size(), 5);
    dialogs.expectMessage(QStringLiteral("确定要删除日志文件吗?"), plat::IdYes);
    shell->statuses.clear();
    log->actClearExecute();
    EXPECT_EQ(descs(), QStringList{QStringLiteral("删除日志文件!")});
    EXPECT_EQ(log->AdsQueryData->fieldByName(QStringLiteral("iFlag")).asInteger(), 4);
    EXPECT_EQ(log->AdsQueryData->fieldByName(QStringLiteral("ModuleClass")).asString(), QStringLiteral("TFmQueryLog"));
    ASSERT_FALSE(shell->statuses.isEmpty());
    EXPECT_EQ(shell->statuses.first(), QStringLiteral("正在删除日志文件..."));
    EXPECT_EQ(shell->statuses.last(), QString());
    EXPECT_TRUE(dialogs.done());
}

// A delete the server refuses is reported as a failure, once, with the server's reason (the
// shell's own error for the statement is not shown as well): the log keeps its rows and gets
// no entry that claims it was cleared.
TEST_F(QueryLogTest, AFailedClearIsReportedOnceAndClaimsNothing)
{
    // The trigger aborts any delete on LogFile with the reason 'kept'. It is created directly on
    // the account database, outside the shell's calls.
    zentor::Database(server().accountPath()).exec("create trigger LogFileKept before delete on LogFile begin select raise(abort, 'kept'); end");
    reset();
    dialogs.expectMessage(QStringLiteral("确定要删除日志文件吗?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("删除日志文件失败!"), plat::IdOk);
    log->actClearExecute();
    // The trigger is dropped before any check runs, so the account database is left without it
    // whatever the checks find.
    zentor::Database(server().accountPath()).exec("drop trigger LogFileKept");
    EXPECT_TRUE(dialogs.done()) << dialogs.seen().join(QLatin1Char('|')).toStdString();
    // The second message is the failure report and must carry the server's reason.
    EXPECT_TRUE(dialogs.messages().value(1).contains(QStringLiteral("kept"))) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('|')).toStdString();
    const QStringList shown = descs();
    EXPECT_EQ(shown.size(), 5) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("删除日志文件!")));
    // The grid's model must also still hold all five rows, not only the data set.
    EXPECT_EQ(log->DbgLogFile->model()->rowCount(), 5);
}

} // namespace
