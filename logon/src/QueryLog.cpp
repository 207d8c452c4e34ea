/*
 * Shows the LogFile table in a grid, filtered by the conditions panel built in PanelBDS. BuildSql
 * turns the current conditions into one select, and ActQueryDataExecute runs it into AdsQueryData
 * and binds the grid, footer and captions; onShow fills the module list, sets both dates to today
 * and runs the first query. Double-clicking a row goes through ActViewDetail, which opens a
 * TFMQueryLogDetail filled from the current row of AdsQueryData. actClear deletes every log row
 * after a confirmation, then writes one entry recording the clearing.
 */
#include "QueryLog.h"
#include "Dialogs.h"
#include "FieldGrid.h"
#include "Sennoc.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "Environment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const char *const flagNames[] = {"进入", "退出", "新增", "修改", "删除", "打印", "报表设计",
                                 "字段排列", "数据导出", "刷新", "查询", "未定义动作", "错误标志"};
const char *const radioNames[] = {"0.进入", "1.退出", "2.新增", "3.修改", "4.删除", "5.打印", "6.报表设计",
                                  "7.字段排列", "8.数据导出", "9.刷新数据", "10.查询", "11.未定义动作", "12.错误标志",
                                  "13.所有动作"};
} // namespace

QString TFmQueryLog::flagName(int flag)
{
    // Only 0 to 12 have a name, matching flagNames; flagName(4) gives "删除", while 13 or -1 give an
    // empty string.
    return flag >= 0 && flag <= 12 ? QString::fromUtf8(flagNames[flag]) : QString();
}

TFmQueryLog::TFmQueryLog(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setWindowTitle(QStringLiteral("系统日志"));
    auto *grid = new QGridLayout(PanelBDS);
    // Controls are created in the order the user fills them in, which is also the tab order.
    auto *operatorLabel = new QLabel(QStringLiteral("操作人："), PanelBDS);
    grid->addWidget(operatorLabel, 0, 0);
    EdEmpNo = new QLineEdit(PanelBDS);
    EdEmpNo->setObjectName(QStringLiteral("EdEmpNo"));
    operatorLabel->setBuddy(EdEmpNo);
    EdEmpName = new QLineEdit(PanelBDS);
    EdEmpName->setObjectName(QStringLiteral("EdEmpName"));
    EdEmpName->setReadOnly(true);
    EdEmpName->setFocusPolicy(Qt::ClickFocus); // shown only: Tab passes it by
    auto *who = new QHBoxLayout;
    who->addWidget(EdEmpNo);
    who->addWidget(EdEmpName);
    who->addStretch(1);
    grid->addLayout(who, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作日期："), PanelBDS), 1, 0);
    // Each tick box sits right before the date it switches on.
    auto *dates = new QHBoxLayout;
    dates->setSpacing(4);
    const plat::DateRangeControls range = plat::addDateRange(dates, PanelBDS);
    ckDate1 = range.tick1;
    FDate1 = range.date1;
    ckDate2 = range.tick2;
    FDate2 = range.date2;
    ckDate1->setObjectName(QStringLiteral("ckDate1"));
    FDate1->setObjectName(QStringLiteral("FDate1"));
    ckDate2->setObjectName(QStringLiteral("ckDate2"));
    FDate2->setObjectName(QStringLiteral("FDate2"));
    dates->addStretch(1);
    grid->addLayout(dates, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("模块名："), PanelBDS), 2, 0);
    cmbModuleList = new QComboBox(PanelBDS);
    cmbModuleList->setObjectName(QStringLiteral("cmbModuleList"));
    cmbModuleList->setEditable(true);
    // Typed text is used as a condition as it stands but is never added to the list.
    cmbModuleList->setInsertPolicy(QComboBox::NoInsert);
    cmbModuleList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbModuleList->setMinimumContentsLength(20);
    auto *module = new QHBoxLayout;
    module->addWidget(cmbModuleList);
    module->addStretch(1);
    grid->addLayout(module, 2, 1);
    auto *box = new QGroupBox(QStringLiteral("操作动作"), PanelBDS);
    auto *radios = new QGridLayout(box);
    RzRadio = new QButtonGroup(this);
    // Fourteen buttons in two rows of seven: id i goes to row i/7, column i%7, so id 9 sits at row
    // 1, column 2. Ids 0 to 12 equal the iFlag values BuildSql filters on.
    for (int i = 0; i < 14; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(radioNames[i]), box);
        RzRadio->addButton(r, i);
        radios->addWidget(r, i / 7, i % 7);
    }
    // Id 13 is outside 0 to 12, so by default BuildSql adds no iFlag condition.
    RzRadio->button(13)->setChecked(true);
    grid->addWidget(box, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    DbgLogFile = new plat::DataGrid(this);
    DbgLogFile->setObjectName(QStringLiteral("DbgLogFile"));
    DbgLogFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultLayout->addWidget(DbgLogFile);

    actClear = new TxAction(QStringLiteral("清除日志文件"), RightPrivileged, QStringLiteral("特权"), this);
    actClear->setHandler([this] { actClearExecute(); });
    addAction(actClear);
    // Without the base's query menu, the clear action is still attached to the window by addAction
    // but appears in no menu.
    if (PopMenuQuery) {
        PopMenuQuery->addSeparator();
        PopMenuQuery->addAction(actClear);
        // The same menu is the grid's pop-up menu.
        DbgLogFile->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DbgLogFile, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &p) { PopMenuQuery->popup(DbgLogFile->viewport()->mapToGlobal(p)); });
    }
    // The name lookup can raise, since sennoc::commonFunction throws when the common function
    // module is not loaded, so it runs inside plat::guarded.
    connect(EdEmpNo, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { EdEmpNoEnter(); }); });
    // A double-click runs the same action as the menu's view-detail entry, so both paths reach
    // ActViewDetailExecute.
    connect(DbgLogFile, &QAbstractItemView::doubleClicked, this, [this] { ActViewDetail->execute(); });
}

void TFmQueryLog::onShow()
{
    TBaseQueryFrm::onShow();
    plat::ClientDataSet modules;
    // The list is replaced only when this fetch succeeds; on failure the earlier entries stay.
    if (FetchData(&modules, QStringLiteral("select Distinct(MenucName) from ModuleList where MenucName<>''   and MenucName<>'-' and ModuleBpl<>'' and bVisable=1 order by MenucName "))) {
        cmbModuleList->clear();
        for (modules.first(); !modules.eof(); modules.next())
            cmbModuleList->addItem(modules.field(0).asString());
        // An empty edit text means BuildSql adds no module condition until the user picks or types
        // one.
        cmbModuleList->setEditText(QString());
    }
    // Both dates start at today, but they filter only when both ticks are checked.
    FDate1->setDate(plat::Clock::today());
    FDate2->setDate(plat::Clock::today());
    const StatusShown status(FMainForm, QStringLiteral("正在进入系统日志..."));
    // The first query runs while the status line is shown. plat::guarded keeps a failing query
    // from stopping the rest of onShow, so the grid is still registered and the focus still
    // placed.
    plat::guarded([this] { ActQueryDataExecute(); });
    setActGrid(DbgLogFile);
    EdEmpNo->setFocus(); // the first condition
}

QString TFmQueryLog::BuildSql() const
{
    // The CASE turns iFlag into FlagDesc using the same names as flagName; for example, the loop
    // adds " when 4 then '删除'".
    QString sql = QStringLiteral("select l.Logid,l.Date,l.Operator,o.operName,l.Descs,l.iFlag,case l.iFlag");
    for (int i = 0; i <= 12; ++i)
        sql += QStringLiteral(" when %1 then '%2'").arg(i).arg(flagName(i));
    // "where 1=1" lets every condition below start with " and", whichever of them are present.
    sql += QStringLiteral(" end as FlagDesc,l.ModuleClass,l.ModuleName from LogFile l left join operator o on l.Operator=o.userid where 1=1");
    // The operator must match the typed user id exactly; an empty box means any operator.
    if (!EdEmpNo->text().isEmpty())
        sql += QStringLiteral(" and l.Operator=") + sennoc::quoted(EdEmpNo->text());
    // A single checked tick adds nothing: the range applies only when both are checked. A range
    // from the 3rd to the 5th gives Date>= the 3rd and Date< the 6th.
    if (ckDate1->isChecked() && ckDate2->isChecked()) {
        // The end date counts whole: up to the start of the next day.
        sql += QStringLiteral(" and l.Date>=") + sennoc::quoted(FDate1->date().toString(QStringLiteral("yyyy-MM-dd"))) +
               QStringLiteral(" and l.Date<") + sennoc::quoted(FDate2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (!cmbModuleList->currentText().isEmpty())
        sql += QStringLiteral(" and l.ModuleName like ") + sennoc::quoted(cmbModuleList->currentText());
    // checkedId gives 13 for every action, or -1 when nothing is checked; neither adds a
    // condition.
    const int flag = RzRadio->checkedId();
    if (flag >= 0 && flag <= 12)
        sql += QStringLiteral(" and l.iFlag=%1").arg(flag);
    return sql + QStringLiteral(" order by l.Date,l.Operator");
}

void TFmQueryLog::ActQueryDataExecute()
{
    // The dataset is closed before it is fetched again, so the new statement replaces the old
    // result.
    AdsQueryData->close();
    const QString sql = BuildSql();
    FetchData(AdsQueryData, sql);
    DbgLogFile->setDataSet(AdsQueryData);
    setDbgrid({DbgLogFile}, {QStringLiteral("系统日志")});
    // Column captions come from the LogFile table's definitions and are applied to AdsQueryData's
    // fields.
    loadCaptions({QStringLiteral("LogFile")}, {AdsQueryData});
    LoadFieldLayout(QString());
    // One footer row: the caption under the number, the row count under the date.
    CalcTotalAmt(DbgLogFile, {QStringLiteral("Logid"), QStringLiteral("Date")}, {FooterStaticText, FooterCount});
}

void TFmQueryLog::EdEmpNoEnter()
{
    // GetVal looks up operName in the operator table for the typed userid. A failed lookup or an
    // empty result clears the name, so a stale name never stays beside a new number.
    TArrayString values;
    ICommonFunction *cf = sennoc::commonFunction();
    if (cf->GetVal({QStringLiteral("userid")}, {EdEmpNo->text()}, {QStringLiteral("operName")}, values, QStringLiteral("operator"), QString()) &&
        !values.isEmpty())
        EdEmpName->setText(values.first());
    else
        EdEmpName->clear();
}

void TFmQueryLog::actClearExecute()
{
    // Any answer other than Yes leaves the log untouched.
    if (MsgYesnoBox(QStringLiteral("确定要删除日志文件吗?")) != plat::IdYes)
        return;
    const StatusShown status(FMainForm, QStringLiteral("正在删除日志文件..."));
    if (!FMainForm)
        return;
    // A refused delete records no clearing. It is said once, here, with the server's reason:
    // the quiet road hands the reason back instead of showing the shell's own error too.
    QString err;
    if (!ExecMySql(QStringLiteral("Delete from LogFile"), err, false)) {
        MsgErrBox(err.isEmpty() ? QStringLiteral("删除日志文件失败!") : QStringLiteral("删除日志文件失败!\r") + err);
        // The grid is refetched even after a failure, so it shows whatever rows remain.
        ActQueryDataExecute();
        return;
    }
    // The clearing is recorded with flag 4, which flagName names "删除"; the refresh below shows it
    // as the log's new first row.
    FMainForm->WriteLog(QStringLiteral("删除日志文件!"), QStringLiteral("TFmQueryLog"), 4);
    ActQueryDataExecute();
}

void TFmQueryLog::ActViewDetailExecute()
{
    // The detail dialog reads the current row of AdsQueryData, so it shows the row the grid's
    // cursor is on when the action runs.
    TBaseQueryFrm::ActViewDetailExecute();
    auto *detail = new TFMQueryLogDetail;
    detail->showRow(AdsQueryData);
    detail->showModal();
}

// ---- detail -----------------------------------------------------------------------------------

TFMQueryLogDetail::TFMQueryLogDetail(QWidget *parent)
    : TBaseFm(parent)
{
    setWindowTitle(QStringLiteral("日志明细"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    // showRow fills a box only when the box's object name is a field of the row, so the names
    // passed to make below must be field names of the query.
    keskar::FieldGrid fields(this, form, 1);
    // A code and its name share one row: the code box narrow, the name beside it.
    const auto codeAndName = [&fields](const char *code, const char *name) {
        const auto cell = fields.cellRow();
        auto *c = fields.make<QLineEdit>(code, true);
        c->setFixedWidth(100);
        cell.row->addWidget(c);
        fields.shownBeside(cell.box, name);
        return cell.box;
    };
    fields.add(QStringLiteral("编号："), fields.make<QLineEdit>("Logid", true));
    fields.add(QStringLiteral("日期："), fields.make<QLineEdit>("Date", true));
    fields.add(QStringLiteral("操作员："), codeAndName("Operator", "OperName"));
    // A multi-line box, filled by showRow's second loop rather than the QLineEdit loop.
    auto *memo = fields.make<QPlainTextEdit>("Descs", true); // the description may run over several lines
    memo->setFixedHeight(70);
    fields.add(QStringLiteral("动作描述："), memo);
    fields.add(QStringLiteral("动作标志："), codeAndName("iFlag", "FlagDesc"));
    fields.add(QStringLiteral("类名："), fields.make<QLineEdit>("ModuleClass", true));
    fields.add(QStringLiteral("模块名："), fields.make<QLineEdit>("ModuleName", true));
    lay->addLayout(form);
    auto *ok = new QPushButton(QStringLiteral("O.确定"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    lay->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, [this] { setModalResult(plat::mrOk); });
    setDialogMode(true);
    // The size is fixed at the layout's hint, but never smaller than 420 by 280.
    setFixedSize(sizeHint().expandedTo(QSize(420, 280)));
}

void TFMQueryLogDetail::onShow()
{
    TBaseFm::onShow();
    sennoc::centreOnScreen(this);
    // Nothing here is typed: the focus starts on the button that closes the dialog.
    if (auto *ok = findChild<QPushButton *>(QStringLiteral("BtnOk")))
        ok->setFocus();
}

void TFMQueryLogDetail::showRow(plat::ClientDataSet *ds)
{
    // A box whose name matches no field keeps its empty text.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        if (plat::Field *f = ds->findField(e->objectName()))
            e->setText(f->displayText());
    }
    for (QPlainTextEdit *e : findChildren<QPlainTextEdit *>()) {
        if (plat::Field *f = ds->findField(e->objectName()))
            e->setPlainText(f->displayText());
    }
}

// One "name=text" entry per box, line edits first and then the description box; for example,
// "Logid=17".
QStringList TFMQueryLogDetail::shownTexts() const
{
    QStringList out;
    for (QLineEdit *e : findChildren<QLineEdit *>())
        out << e->objectName() + QLatin1Char('=') + e->text();
    for (QPlainTextEdit *e : findChildren<QPlainTextEdit *>())
        out << e->objectName() + QLatin1Char('=') + e->toPlainText();
    return out;
}
