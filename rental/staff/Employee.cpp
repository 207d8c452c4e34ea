/*
 * Manages the personnel list. The department tree and the status box choose which employees
 * AdsMain holds, the finder locates or filters among them, and the context menu changes status,
 * name or work number directly on the server. onCreate reads the stored panel width, attaches
 * field rules and loads the at-work list. onShow sets the table and key that the base form's edit
 * and delete use. Every reload refetches FBaseSql through doOpenDb or ActRefreshExecute. Deleting
 * one or many employees removes their pay rows in the same batch.
 */
#include "Employee.h"
#include "EmployeeDepart.h"
#include "ProgramFiles.h"

#include "EmployeeEd.h"
#include "EmployeeGrid.h"
#include "PersonStatus.h"
#include "SaveChecks.h"

#include "CodeTree.h"
#include "SqlText.h"

#include "Abort.h"
#include "Dialogs.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataSetFilter.h"
#include "IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>

using ormalt::CodeTreeBuilder;

namespace {
// kRoot is the root text handed to fillDepartmentTree; kSameName and kSameNo are extra top-level
// nodes, and doOpenDb recognises them by their text and turns them into special filters.
const QString kRoot = QStringLiteral("全部");
const QString kSameName = QStringLiteral("同名人员");
const QString kSameNo = QStringLiteral("同工号人员");
// Status texts stored in rylb and compared against it; kLeft also decides whether a leaving date
// is asked for and written.
const QString kLeft = QStringLiteral("离职");
const QString kAtWork = QStringLiteral("在职");
// Run-info section holding the department panel's width; 195 is the width used when nothing valid
// is stored.
const QString kSection = QStringLiteral("TFmEmployee");
constexpr int kDeptPanelWidth = 195;
} // namespace

namespace arnolt {
// Three statements in one batch, pay rows first and the employee last, with the same quoted id in
// all three.
QString employeeDeleteSql(const QString &empId)
{
    const QString id = QuotedStr(empId);
    return QStringLiteral("delete from wage where empid=%1 delete from wageemp where empid=%1 "
                          "delete from employees where empid=%1")
        .arg(id);
}
} // namespace arnolt

TFmEmployee::TFmEmployee(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmEmployee"));
    setWindowTitle(QStringLiteral("人事资料管理"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("人员类型:"), this));
    CbStatus = new QComboBox(this);
    CbStatus->setObjectName(QStringLiteral("CbStatus"));
    CbStatus->addItems({QString(), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"),
                        QStringLiteral("离休"), QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")});
    // Index 1 is 在职, matching the filter onCreate loads first; it is set before the signal is
    // connected below, so no reload runs during construction.
    CbStatus->setCurrentIndex(1);
    bar->addWidget(CbStatus);
    LabNode = new QLabel(this);
    bar->addWidget(LabNode);
    bar->addStretch(1);
    EdFind = new QLineEdit(this);
    EdFind->setObjectName(QStringLiteral("EdFind"));
    EdFind->setToolTip(QStringLiteral("快束定位:\r    输入姓名、工号、员工编号、身份证号、联系电话"));
    EdFind->setPlaceholderText(QStringLiteral("姓名、工号、员工编号、身份证号、联系电话"));
    bar->addWidget(EdFind);
    CkFuzzy = new QCheckBox(QStringLiteral("模糊查找"), this);
    // Fuzzy is on by default, so BtnFindClick keeps rows containing the text rather than only rows
    // equal to it.
    CkFuzzy->setChecked(true);
    bar->addWidget(CkFuzzy);
    BtnFind = new QPushButton(QStringLiteral("查找"), this);
    bar->addWidget(BtnFind);
    BodyLayout->addLayout(bar);

    tvDepart = new QTreeWidget(this);
    tvDepart->setObjectName(QStringLiteral("tvDepart"));
    tvDepart->setHeaderHidden(true);
    DbgEmployee = new plat::DataGrid(this);
    DbgEmployee->setObjectName(QStringLiteral("DbgEmployee"));
    DbgEmployee->setReadOnly(true);
    DbgEmployee->setContextMenuPolicy(Qt::CustomContextMenu);
    // Status changes and deletes act on all marked rows.
    arnolt::allowMarkedRows(DbgEmployee);
    SplitDept = new QSplitter(Qt::Horizontal, this);
    SplitDept->setObjectName(QStringLiteral("SplitDept"));
    SplitDept->addWidget(tvDepart);
    SplitDept->addWidget(DbgEmployee);
    SplitDept->setStretchFactor(1, 1);
    // Placeholder sizes; the stored width is applied in onCreate and again on the first show.
    SplitDept->setSizes({kDeptPanelWidth, 600});
    BodyLayout->addWidget(SplitDept, 1);
    LabInfo = new QLabel(this);
    LabInfo->setStyleSheet(QStringLiteral("color: blue"));
    BodyLayout->addWidget(LabInfo);

    PopupMenu = new QMenu(this);
    ActToLeft = PopupMenu->addAction(QStringLiteral("员工改为离职"), this, [this] { plat::guarded([this] { ToLeftExecute(); }); });
    ActToWork = PopupMenu->addAction(QStringLiteral("员工改为在职"), this, [this] { plat::guarded([this] { ToWorkExecute(); }); });
    PopupMenu->addSeparator();
    ActRename = PopupMenu->addAction(QStringLiteral("修改名称"), this, [this] { plat::guarded([this] { RenameExecute(); }); });
    ActChangeNo = PopupMenu->addAction(QStringLiteral("修改工号"), this, [this] { plat::guarded([this] { ChangeNoExecute(); }); });

    // The search action opens the personnel query.
    ActSearch->FModuleFile = QStringLiteral("Arnolt.bpl;TQryEmp");

    connect(DbgEmployee, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->popup(DbgEmployee->viewport()->mapToGlobal(pos)); });
    connect(DbgEmployee, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { ActEdit->execute(); }); });
    // A single click reloads with exact false and a double click with exact true; both go through
    // doOpenDb.
    connect(tvDepart, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *it) { plat::guarded([this, it] { doOpenDb(it, false); }); });
    connect(tvDepart, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *it) { plat::guarded([this, it] { doOpenDb(it, true); }); });
    // A status change reloads with the current tree node, or with no node when none is chosen,
    // which leaves the department filter empty.
    connect(CbStatus, &QComboBox::currentIndexChanged, this,
            [this] { plat::guarded([this] { doOpenDb(tvDepart->currentItem(), false); }); });
    // textEdited fires only on the user's typing, not on setText, so the cursor moves only in
    // response to typing.
    connect(EdFind, &QLineEdit::textEdited, this, [this] { plat::guarded([this] { EdFindChange(); }); });
    connect(EdFind, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { BtnFindClick(); }); });
    connect(BtnFind, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnFindClick(); }); });
}

void TFmEmployee::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    if (ICommonFunction *cf = CommonFunction()) {
        QString stored;
        cf->ReadRunInfo(kSection, QStringLiteral("width"), stored);
        bool isNumber = false;
        const int width = stored.trimmed().toInt(&isNumber);
        // A stored " 240 " gives 240; a text that is not a number, or a negative one such as "-5",
        // falls back to 195.
        m_deptWidth = isNumber && width >= 0 ? width : kDeptPanelWidth;
    }
    // Before the first layout the splitter reports no sizes, so the grid gets 600 here; onShow
    // applies the width once more.
    setDeptPanelWidth(m_deptWidth);
    const StatusShown status(FMainForm, QStringLiteral("正在进入人事资料管理系统..."));
    // m_filter records the at-work filter that this first load uses, so it matches the status
    // box's starting item.
    m_filter.status = kAtWork;
    arnolt::addEmployeeFieldRules(AdsMain);
    arnolt::lookUpTypedDepartments(*this, AdsMain);
    FBaseSql = arnolt::employeeListSql(m_filter);
    FetchData(AdsMain, FBaseSql);
    DbgEmployee->setDataSet(AdsMain);
    setDbgrid({DbgEmployee}, {QStringLiteral("人事资料")});
    keskar::colourRowsByStatus(DbgEmployee);
    // The same footer setup is repeated after every reload in doOpenDb.
    CalcTotalAmt(DbgEmployee, {QStringLiteral("EmpNo"), QStringLiteral("EmpcName")}, {FooterStaticText, FooterCount});
    {
        const plat::IniFile ini(layoutFile());
        DbgEmployee->restoreColumnLayout(ini, layoutSection());
    }
    // The blue line follows the current employee: moves, reloads, and the end of an edit.
    connect(AdsMain, &plat::ClientDataSet::currentChanged, this, [this](int) { showInfo(); });
    connect(AdsMain, &plat::ClientDataSet::stateChanged, this, [this] { showInfo(); });
    connect(AdsMain, &plat::ClientDataSet::rowChanged, this, [this] { showInfo(); });
    // The tree is filled after the data, and the blue line is drawn for the first row.
    FillDeptTree();
    showInfo();
}

QString TFmEmployee::layoutFile() const
{
    return keskar::programFile(CommonFunction(), QStringLiteral("Employees.ini"));
}

void TFmEmployee::ActLayoutExecute()
{
    // After the base command, the grid layout is saved the same way onClose saves it.
    TFmBillBaseFmEx::ActLayoutExecute();
    plat::IniFile ini(layoutFile());
    DbgEmployee->saveColumnLayout(ini, layoutSection());
}

void TFmEmployee::onClose(plat::CloseAction &action)
{
    TFmBillBaseFmEx::onClose(action);
    // Columns the user moved or resized in the grid are kept as the layout command keeps them.
    {
        plat::IniFile ini(layoutFile());
        DbgEmployee->saveColumnLayout(ini, layoutSection());
    }
    if (ICommonFunction *cf = CommonFunction())
        cf->SaveRunInfo(kSection, QStringLiteral("width"), QString::number(SplitDept->sizes().value(0)));
}

QStringList TFmEmployee::markedEmpIds() const
{
    // Returns an empty list when nothing is marked, which callers take to mean acting on the
    // current row.
    return arnolt::markedValues(DbgEmployee, QStringLiteral("EmpId"));
}

void TFmEmployee::setDeptPanelWidth(int width)
{
    // The grid takes the rest of the space the splitter has now (none before the first
    // layout), so the panel keeps exactly that width.
    const QList<int> sizes = SplitDept->sizes();
    // For example, an 800-pixel splitter and a width of 240 give {240, 560}; a total of 0 before
    // the first layout gives {240, 600}.
    const int total = sizes.value(0) + sizes.value(1);
    SplitDept->setSizes({width, total > width ? total - width : 600});
}

void TFmEmployee::onShow()
{
    TFmBillBaseFmEx::onShow();
    // Applied only on the first show, when the splitter has its real size, so later shows keep any
    // width the user dragged to.
    if (!m_deptWidthShown) {
        m_deptWidthShown = true;
        setDeptPanelWidth(m_deptWidth);
    }
    // Table Employees and key empid are what the base form's save and delete work with; the
    // captions are reloaded on every show.
    SetsUniqueTable(QStringLiteral("Employees"));
    FTableName = QStringLiteral("Employees");
    FKeyField = QStringLiteral("empid");
    loadCaptions({QStringLiteral("employees")}, {AdsMain});
    EdFind->setFocus();
}

void TFmEmployee::FillDeptTree()
{
    // Department nodes carry their code in CodeRole, which doOpenDb reads.
    ormalt::fillDepartmentTree(tvDepart, rowFetch(), kRoot);
    // The two special nodes are added after the departments as top-level items, with no parent,
    // which is how doOpenDb tells them apart.
    tvDepart->addTopLevelItem(new QTreeWidgetItem(QStringList{kSameName}));
    tvDepart->addTopLevelItem(new QTreeWidgetItem(QStringList{kSameNo}));
    tvDepart->expandAll();
}

void TFmEmployee::doOpenDb(QTreeWidgetItem *node, bool exact)
{
    arnolt::EmployeeFilter f;
    f.status = CbStatus->currentText();
    // With no node, the department stays empty, exact stays false and LabNode keeps its old text.
    if (node) {
        const QString text = node->text(0);
        // Checking for no parent means a department that happens to bear the same text, under the
        // root, is still treated as a department.
        if (!node->parent() && text == kSameName)
            f.special = arnolt::SpecialNode::SameName;
        else if (!node->parent() && text == kSameNo)
            f.special = arnolt::SpecialNode::SameWorkNumber;
        else
            f.deptCode = node->data(0, CodeTreeBuilder::CodeRole).toString();
        f.exact = exact;
        LabNode->setText(text);
    }
    // The filter and statement are kept so that ActRefreshExecute rereads the same set.
    m_filter = f;
    const StatusShown status(FMainForm, QStringLiteral("正在分析数据,请稍候..."));
    FBaseSql = arnolt::employeeListSql(f);
    FetchData(AdsMain, FBaseSql);
    loadCaptions({QStringLiteral("employees")}, {AdsMain});
    CalcTotalAmt(DbgEmployee, {QStringLiteral("EmpNo"), QStringLiteral("EmpcName")}, {FooterStaticText, FooterCount});
    showInfo();
}

void TFmEmployee::showInfo()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        LabInfo->clear();
        return;
    }
    // Work number, name, address and mobile, as far as they are filled: a new record shows
    // nothing until something of it is typed.
    QStringList parts;
    // Fields in order: EmpNo, EmpcName, ZZZZ, SJ. With EmpNo 007 and only the address also filled,
    // the line reads [007,address].
    for (const char *f : {"EmpNo", "EmpcName", "ZZZZ", "SJ"})
        if (const QString v = AdsMain->fieldByName(QLatin1String(f)).asString().trimmed(); !v.isEmpty())
            parts << v;
    if (parts.isEmpty())
        LabInfo->clear();
    else
        LabInfo->setText(QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']'));
}

void TFmEmployee::EdFindChange()
{
    const QString text = EdFind->text();
    // Empty text removes any filter set by BtnFindClick, showing all loaded rows again.
    if (text.isEmpty()) {
        AdsMain->setFiltered(false);
        return;
    }
    plat::LocateOptions opts;
    opts.caseInsensitive = true;
    opts.partialKey = true;
    // The first field that matches wins, EmpId first; when none matches, the cursor stays where it
    // was.
    for (const char *f : {"EmpId", "EmpNo", "EmpcName", "SFZH", "LXDH"})
        if (AdsMain->locate(QLatin1String(f), plat::Variant(text), opts))
            return;
}

void TFmEmployee::BtnFindClick()
{
    const QString text = EdFind->text();
    if (text.isEmpty()) {
        AdsMain->setFiltered(false);
    } else {
        const bool fuzzy = CkFuzzy->isChecked();
        QList<int> cols;
        // Column indexes are looked up once, so the filter reads each row's values by position;
        // unlike the quick locate, EmpId is not searched here.
        for (const char *f : {"EmpNo", "EmpcName", "sfzh", "lxdh"})
            cols << AdsMain->fieldByName(QLatin1String(f)).index();
        AdsMain->setFilterFunction([text, fuzzy, cols](const plat::ClientDataSet &, const QList<plat::Variant> &values) {
            for (int c : cols) {
                const QString v = values.value(c).toString();
                // Fuzzy keeps a row when any of the columns contains the text, ignoring case;
                // otherwise a column must equal it whole. For example, "13" keeps EmpNo A130 only
                // in fuzzy mode.
                if (fuzzy ? v.contains(text, Qt::CaseInsensitive) : v.compare(text, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        });
        AdsMain->setFiltered(true);
    }
    EdFind->setFocus();
    // The cursor goes to the end so that further typing appends.
    EdFind->setCursorPosition(EdFind->text().size());
}

bool TFmEmployee::ChangeStatus(const QString &empNo, const QString &empId, const QDate &date, const QString &status)
{
    plat::ClientDataSet same;
    // Lists other employees with the same work number who already hold the target status; callers
    // have already skipped anyone in that status, so the employee being changed is not among them.
    FetchData(&same, QStringLiteral("select EmpcName,EmpNo,Sfzh,rylb from Employees where EmpNo=%1 and rylb=%2")
                         .arg(QuotedStr(empNo), QuotedStr(status)));
    if (same.isActive() && !same.isEmpty()) {
        QString list;
        for (same.first(); !same.eof(); same.next())
            list += same.field(0).asString() + QLatin1Char('/') + same.field(1).asString() + QLatin1Char('/')
                    + same.field(2).asString() + QStringLiteral("/  ") + same.field(3).asString() + QStringLiteral("\r\n");
        // Any answer but Yes returns false with nothing written.
        if (MsgYesnoBox(QStringLiteral("系统找到%1个同工号员工,分别是\r\n%2     是否继续?").arg(same.recordCount()).arg(list)) != plat::IdYes)
            return false;
    }
    QString sql = QStringLiteral("update Employees set rylb=%1 where Empid=%2").arg(QuotedStr(status), QuotedStr(empId));
    // Leaving adds a second statement to the same batch that writes lzrq as yyyy-MM-dd; returning
    // to work leaves lzrq unchanged.
    if (status == kLeft)
        sql += QStringLiteral(" update Employees set lzrq=%1 where Empid=%2")
                   .arg(QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd"))), QuotedStr(empId));
    QString err;
    if (!ExecMySql(sql, err, true)) {
        MsgErrBox(QStringLiteral("更新员工状态失败!!") + err);
        return false;
    }
    // Shown once per employee, so changing several marked rows shows one message each.
    MsginfoBox(QStringLiteral("更新员工状态成功!"));
    return true;
}

keskar::SaveRefusal TFmEmployee::leavingDayRefusal(const QStringList &empIds, const QString &status, const plat::Variant &day)
{
    // Locating moves AdsMain, so the row is bookmarked and restored when still valid, keeping the
    // grid on the user's row.
    const plat::Bookmark here = AdsMain->bookmark();
    keskar::SaveRefusal refusal;
    for (const QString &empId : empIds) {
        // Employees who are not among the loaded rows or are already in the status are skipped,
        // just as changeStatusOfSelection skips them, so only those being changed are checked.
        if (!AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(empId))
            || AdsMain->fieldByName(QStringLiteral("RYLB")).asString() == status)
            continue;
        // The first refusal stops the loop; when none is refused, the last non-refused result is
        // returned and the date is accepted.
        refusal = arnolt::employeeDayRules().refusalOf(*AdsMain, QStringLiteral("LZRQ"), day);
        if (refusal.refused()) {
            // Among several, the one it is about is named.
            if (empIds.size() > 1)
                refusal.message = QStringLiteral("[%1]").arg(AdsMain->fieldByName(QStringLiteral("EmpcName")).asString()) + refusal.message;
            break;
        }
    }
    if (AdsMain->bookmarkValid(here))
        AdsMain->gotoBookmark(here);
    return refusal;
}

void TFmEmployee::changeStatusOfSelection(const QString &status)
{
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    const QStringList marked = markedEmpIds();
    // Only the single-row path reports that no change is needed; marked rows already in the status
    // are silently skipped below.
    if (marked.isEmpty() && AdsMain->fieldByName(QStringLiteral("RYLB")).asString() == status) {
        MsgErrBox(QStringLiteral("当前员工状态为%1状态,无需修改!").arg(status));
        return;
    }
    QDate date;
    if (status == kLeft) {
        // The picker starts at today; selectDateByRules writes the chosen day back into d.
        TDateTime d = plat::Variant::fromDate(QDate::currentDate()).toDateTimeValue();
        // The day is each leaving employee's: before the hire date of any of them it is refused.
        const QStringList leaving = marked.isEmpty() ? QStringList{AdsMain->fieldByName(QStringLiteral("EmpId")).asString()} : marked;
        // The rule check runs on each day the user picks; cancelling the picker returns without
        // any change.
        if (!selectDateByRules(d, QStringLiteral("请选择离职日期"), true,
                               [this, &leaving, status](const plat::Variant &day) { return leavingDayRefusal(leaving, status, day); }))
            return;
        date = plat::Variant::fromDateTime(d).toDateTime().date();
    }
    // A single row is refreshed only when its change succeeded.
    if (marked.isEmpty()) {
        if (ChangeStatus(AdsMain->fieldByName(QStringLiteral("EmpNo")).asString(),
                         AdsMain->fieldByName(QStringLiteral("EmpId")).asString(), date, status))
            ActRefreshExecute();
        return;
    }
    // Each marked employee not yet in that status, in turn, with its own questions.
    for (const QString &empId : marked) {
        if (!AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(empId))
            || AdsMain->fieldByName(QStringLiteral("RYLB")).asString() == status)
            continue;
        // The result is ignored: ChangeStatus reports each failure itself, the loop goes on, and
        // one refresh follows at the end.
        ChangeStatus(AdsMain->fieldByName(QStringLiteral("EmpNo")).asString(), empId, date, status);
    }
    ActRefreshExecute();
}

void TFmEmployee::ToLeftExecute() { changeStatusOfSelection(kLeft); }
void TFmEmployee::ToWorkExecute() { changeStatusOfSelection(kAtWork); }

void TFmEmployee::RenameExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    ICommonFunction *cf = CommonFunction();
    QString name = AdsMain->fieldByName(QStringLiteral("EmpcName")).asString();
    // A missing service or a cancelled prompt ends without writing.
    if (!cf || !cf->InputQueryEx(QStringLiteral("提示"), QStringLiteral("请输入新的员工名称"), name, false))
        return;
    QString err;
    if (!ExecMySql(QStringLiteral("update Employees set EmpcName=%1 where Empid=%2")
                       .arg(QuotedStr(name), QuotedStr(AdsMain->fieldByName(QStringLiteral("EmpId")).asString())),
                   err, true)) {
        MsgErrBox(QStringLiteral("更名失败") + err);
        return;
    }
    // Refreshing before the message lets the grid show the new name; the refresh relocates the row
    // by EmpId.
    ActRefreshExecute();
    MsginfoBox(QStringLiteral("更名成功!"));
}

void TFmEmployee::ChangeNoExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    ICommonFunction *cf = CommonFunction();
    const QString old = AdsMain->fieldByName(QStringLiteral("EmpNo")).asString();
    QString no = old;
    // An unchanged number ends without any query.
    if (!cf || !cf->InputQueryEx(QStringLiteral("提示"), QStringLiteral("请输入新的工号"), no, false) || no == old)
        return;
    plat::ClientDataSet same;
    // Unlike ChangeStatus, this matches the number in every status.
    FetchData(&same, QStringLiteral("select EmpcName,EmpNo,Sfzh,rylb from Employees where EmpNo=%1").arg(QuotedStr(no)));
    if (same.isActive() && !same.isEmpty()) {
        QString list;
        for (same.first(); !same.eof(); same.next()) {
            const QString st = same.field(3).asString();
            // Old rows keep a status code; the ones written now hold the status text.
            const QString shown = st == QLatin1String("1") ? kAtWork : st == QLatin1String("2") ? kLeft
                                  : st == QLatin1String("3") ? QStringLiteral("试用") : st;
            list += same.field(0).asString() + QLatin1Char('/') + same.field(1).asString() + QLatin1Char('/')
                    + same.field(2).asString() + QStringLiteral("/  ") + shown + QStringLiteral("\r\n");
        }
        if (MsgYesnoBox(QStringLiteral("系统找到%1个同工号员工,分别是\r\n%2\r\n    是否继续?").arg(same.recordCount()).arg(list)) != plat::IdYes)
            return;
    }
    QString err;
    if (!ExecMySql(QStringLiteral("update Employees set Empno=%1 where Empid=%2")
                       .arg(QuotedStr(no), QuotedStr(AdsMain->fieldByName(QStringLiteral("EmpId")).asString())),
                   err, true)) {
        MsgErrBox(QStringLiteral("更新工号失败!!") + err);
        return;
    }
    ActRefreshExecute();
    MsginfoBox(QStringLiteral("更新工号成功!"));
}

void TFmEmployee::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    ICommonFunction *cf = CommonFunction();
    // Without a logon, Creater and Modier are empty.
    const QString user = Logon() ? Logon()->UserId : QString();
    // 建档日期 and 修改日期 are days, as every date of the record.
    const plat::Variant today = plat::Variant::fromDate(QDate::currentDate());
    // The new id comes from the bill-number service under "Employee"; without the service it is
    // empty.
    AdsMain->fieldByName(QStringLiteral("EmpId")).setValue(plat::Variant(cf ? cf->GetBillNo(QStringLiteral("Employee"), QString()) : QString()));
    AdsMain->fieldByName(QStringLiteral("ZZF")).setValue(plat::Variant(false));
    AdsMain->fieldByName(QStringLiteral("YSGZ")).setValue(plat::Variant(false));
    AdsMain->fieldByName(QStringLiteral("bsys")).setValue(plat::Variant(false));
    // New records start at work with all three flags off.
    AdsMain->fieldByName(QStringLiteral("rylb")).setValue(plat::Variant(kAtWork));
    AdsMain->fieldByName(QStringLiteral("Creater")).setValue(plat::Variant(user));
    AdsMain->fieldByName(QStringLiteral("Modier")).setValue(plat::Variant(user));
    AdsMain->fieldByName(QStringLiteral("CreateDate")).setValue(today);
    AdsMain->fieldByName(QStringLiteral("ModiDate")).setValue(today);
}

void TFmEmployee::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    EmpEdit(AdsMain);
}

void TFmEmployee::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    EmpEdit(AdsMain);
}

bool TFmEmployee::deleteEmployee(const QString &empId)
{
    // The pay rows and the employee go together or not at all.
    QString err;
    if (!ExecMySql(arnolt::employeeDeleteSql(empId), err, true)) {
        MsgErrBox(QStringLiteral("删除数据失败,原因:\r\n") + err);
        return false;
    }
    // The server delete is mirrored locally by removing the row and merging the change log, so the
    // removal is not sent again by a later save; the mode passes through Browse before returning
    // to the earlier one.
    const keskar::Mode before = editMode();
    setEditMode(keskar::Mode::Modify);
    // An id that is not among the loaded rows is deleted on the server only.
    if (AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(empId))) {
        AdsMain->remove();
        AdsMain->mergeChangeLog();
    }
    setEditMode(keskar::Mode::Browse);
    setEditMode(before);
    return true;
}

void TFmEmployee::ActDeleteExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    const QStringList marked = markedEmpIds();
    // Marked rows get one question for all of them and are then deleted one by one; the first
    // failure stops the loop, and earlier employees stay deleted.
    if (!marked.isEmpty()) {
        if (MsgYesnoBox(QStringLiteral("您选择删除多条人事记录,如果系统发现有相应的工资数据也一并删除\r\n\r\n是否继续?")) != plat::IdYes)
            return;
        for (const QString &empId : marked) {
            if (!deleteEmployee(empId))
                break;
            WriteLog(QStringLiteral("模块名：[") + windowTitle() + QStringLiteral("]删除单据"), 3);
        }
        // Clears the marks so that ids of deleted rows are not acted on again.
        DbgEmployee->clearSelection();
        return;
    }
    // For the current row, both the delete question and the pay-row confirmation must be answered
    // yes.
    if (!askDeleteCurrent())
        return;
    const QString empId = AdsMain->fieldByName(QStringLiteral("EmpId")).asString();
    if (!arnolt::confirmPayRowsGo(this, empId))
        return;
    // Asked once above: the employee and the pay rows go in one transaction.
    deleteCurrentThroughServer([&] { return arnolt::employeeDeleteSql(empId); }, false);
}

bool TFmEmployee::onKeyDown(QKeyEvent *event)
{
    // Delete removes an employee only from the grid: in the finder it deletes text.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && focusInGrid()) {
        ActDelete->execute();
        return true;
    }
    // Ctrl+Enter in the finder edits the current row; the key is consumed even when there is no
    // row.
    if (event->key() == Qt::Key_Return && (event->modifiers() & Qt::ControlModifier) && EdFind->hasFocus()) {
        if (AdsMain->isActive() && !AdsMain->isEmpty())
            ActEdit->execute();
        return true;
    }
    // Up and Down in the finder move the grid's row while focus stays in the finder; the key is
    // consumed, so the edit never sees it.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && EdFind->hasFocus()) {
        if (AdsMain->isActive())
            event->key() == Qt::Key_Up ? AdsMain->prior() : AdsMain->next();
        return true;
    }
    return TFmBillBaseFmEx::onKeyDown(event);
}

void TFmEmployee::ActRefreshExecute()
{
    TFmBillBaseFmEx::ActRefreshExecute();
    // The current EmpId is taken before the refetch and located afterwards; if it is gone, the
    // cursor stays where the reload left it.
    const QString empId = AdsMain->isActive() && !AdsMain->isEmpty() ? AdsMain->fieldByName(QStringLiteral("EmpId")).asString() : QString();
    FetchData(AdsMain, FBaseSql);
    loadCaptions({QStringLiteral("employees")}, {AdsMain});
    if (!empId.isEmpty())
        AdsMain->locate(QStringLiteral("EmpId"), plat::Variant(empId));
}
