// Payroll report base window.
#include "BaseWageRep.h"
#include "BillBasePrint.h"
#include "FieldGrid.h"
#include "GridWorkbook.h"
#include "ReportLayout.h"
#include "WageFilters.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "ImageList.h"
#include "RefillComboBox.h"
#include "Report.h"
#include "SpreadsheetExport.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the whole window in code, top to bottom: a banner label, the options group, the
// department and employee-type trees, and the button row with its two popup menus. Last come a
// data set and a grid bound to it. The grid stays hidden but supplies the columns for the run-time
// report and for the spreadsheet export.
TBaseWageRep::TBaseWageRep(QWidget *parent)
    : TBaseFm(parent)
{
    // Not an MDI child: the shell shows it modally.
    setProperty("formStyle", QStringLiteral("normal"));
    setWindowTitle(QStringLiteral("BaseWageRep"));
    resize(596, 513);
    auto *root = new QVBoxLayout(this);
    BaseWageLbdsp = new QLabel(this);
    BaseWageLbdsp->setStyleSheet(QStringLiteral("background: teal; color: white; font-size: 19px"));
    root->addWidget(BaseWageLbdsp);
    auto *opts = new QGroupBox(QStringLiteral("选项"), this);
    auto *of = new QFormLayout(opts);
    // The refill callback re-reads the periods through fillPeriods, so the list matches the wage
    // table at the time the refill runs rather than only at show time.
    auto *periods = new plat::RefillComboBox(opts);
    periods->setRefill([this] { fillPeriods(); });
    cmbZq = periods;
    edEmpid = new QLineEdit(opts);
    btnEmp = keskar::ellipsisButton<QPushButton>(opts, "btnEmp");
    auto *empRow = new QHBoxLayout;
    empRow->addWidget(edEmpid);
    empRow->addWidget(btnEmp);
    auto *note = new QLabel(QStringLiteral("多个员工用逗号分开"), opts);
    note->setStyleSheet(QStringLiteral("color: blue"));
    empRow->addWidget(note);
    cmbRylb = new QComboBox(opts);
    // The first entry is empty, so picking it means no status filter: GetRylb passes the empty
    // text to quotedOrEmpty.
    cmbRylb->addItems({QString(), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"),
                       QStringLiteral("离休"), QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")});
    CmbGzFs = new QComboBox(opts);
    cmbzj = new QComboBox(opts);
    // Editable, so a grade can be typed as well as picked; fillGrades leaves the index at -1, so
    // no grade is chosen at first.
    cmbzj->setEditable(true);
    of->addRow(QStringLiteral("工资帐期:"), cmbZq);
    of->addRow(QStringLiteral("员工编号:"), empRow);
    of->addRow(QStringLiteral("人员类型:"), cmbRylb);
    of->addRow(QStringLiteral("工资发放方式:"), CmbGzFs);
    of->addRow(QStringLiteral("职级:"), cmbzj);
    root->addWidget(opts);
    auto *trees = new QHBoxLayout;
    auto *g2 = new QGroupBox(QStringLiteral("部门选择"), this);
    auto *g2l = new QVBoxLayout(g2);
    tvDepartInfo = new QTreeWidget(g2);
    tvDepartInfo->setHeaderHidden(true);
    g2l->addWidget(tvDepartInfo);
    auto *g3 = new QGroupBox(QStringLiteral("职员类别"), this);
    auto *g3l = new QVBoxLayout(g3);
    ckEmpType = new QTreeWidget(g3);
    ckEmpType->setHeaderHidden(true);
    g3l->addWidget(ckEmpType);
    trees->addWidget(g2);
    trees->addWidget(g3);
    root->addLayout(trees, 1);
    auto *buttons = new QHBoxLayout;
    BtnDefine = new QPushButton(QStringLiteral("&D.自定义报表"), this);
    BtnDefine->setToolTip(QStringLiteral("设计、打印自定义报表"));
    Btnother = new QPushButton(QStringLiteral("&P.打印报表"), this);
    BtnExit = new QPushButton(QStringLiteral("&E退出"), this);
    // With autoDefault off, pressing Enter in a line edit does not fire one of these buttons.
    for (QPushButton *b : {btnEmp, BtnDefine, Btnother, BtnExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    PWage = new QMenu(this);
    N2 = PWage->addAction(QStringLiteral("报表打印"));
    N1 = PWage->addAction(QStringLiteral("报表设计"));
    pother = new QMenu(this);
    N3 = pother->addAction(QStringLiteral("&1.预览"));
    N4 = pother->addAction(QStringLiteral("&2.打印"));
    N8 = pother->addAction(QStringLiteral("&3.页面设置"));
    pother->addSeparator();
    Excel1 = pother->addAction(QStringLiteral("&4.导出Excel"));
    // Each menu command is a void member run inside plat::guarded, so an exception thrown by a
    // command goes to guarded instead of out of the Qt slot.
    auto on = [this](QAction *a, void (TBaseWageRep::*fn)()) {
        connect(a, &QAction::triggered, this, [this, fn] { plat::guarded([&] { (this->*fn)(); }); });
    };
    on(N2, &TBaseWageRep::N2Click);
    on(N1, &TBaseWageRep::N1Click);
    on(N3, &TBaseWageRep::N3Click);
    on(N4, &TBaseWageRep::N4Click);
    on(N8, &TBaseWageRep::N8Click);
    // Excel1Click returns a QString, so it does not fit the void member-pointer type of the helper
    // above and is connected on its own.
    connect(Excel1, &QAction::triggered, this, [this] { plat::guarded([&] { Excel1Click(); }); });
    // The menu opens just under the button: for a button 23 pixels high, it appears 24 pixels
    // below the button's top-left corner.
    connect(BtnDefine, &QPushButton::clicked, this,
            [this] { PWage->popup(BtnDefine->mapToGlobal(QPoint(0, BtnDefine->height() + 1))); });
    connect(Btnother, &QPushButton::clicked, this,
            [this] { pother->popup(Btnother->mapToGlobal(QPoint(0, Btnother->height() + 1))); });
    // Exit only sets the cancel result; the modal caller ends the dialog.
    connect(BtnExit, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    connect(btnEmp, &QPushButton::clicked, this, [this] {
        plat::guarded([&] {
            ICommonFunction *cf = CommonFunction();
            QString id, no, name;
            // Each chosen employee is appended after a comma: picking 15 when the box holds "12"
            // gives "12,15". An empty box gives ",15", which GetEmpid passes to quotedCommaList as
            // it stands.
            if (cf && cf->selectEmp(id, no, name))
                edEmpid->setText(edEmpid->text() + QLatin1Char(',') + id);
        });
    });
    AdsWage = new plat::ClientDataSet(this);
    AdsWage->setObjectName(QStringLiteral("AdsWage"));
    // Because this sits in the afterOpen hook, every column width is reset to 50 each time the
    // data set opens, not just the first time.
    AdsWage->hooks.afterOpen = [this](plat::ClientDataSet &) { demogrid->setAllColumnWidths(50); };
    demogrid = new plat::DataGrid(this);
    demogrid->setObjectName(QStringLiteral("demogrid"));
    demogrid->setDataSet(AdsWage);
    demogrid->hide();
}

void TBaseWageRep::onCreate()
{
    TBaseFm::onCreate();
    // Loads the stored layout for this window title into FLayout. With no main form, FLayout keeps
    // its default value.
    if (FMainForm)
        FMainForm->LoadPrintLayout(windowTitle(), FLayout);
    setDialogMode(true);
    // PeriodGuard reads this flag, so every command here except page setup is refused while no
    // period is chosen.
    FNeedPeriod = true;
    fillGrades();
}

void TBaseWageRep::fillGrades()
{
    // Reads the character fields of the system table and looks for the first one whose name starts
    // with "ZJ", in any case. That row's values become the grade list. If the fetch fails or no
    // row matches, the combo is left as it was.
    if (!FetchData(FAdsTemp1, QStringLiteral("select ColumnEName,ColumnVals from sysFields where ItemType='R' and "
                                             "ColumnType='C' and bsys=1")))
        return;
    for (FAdsTemp1->first(); !FAdsTemp1->eof(); FAdsTemp1->next()) {
        if (FAdsTemp1->field(0).asString().startsWith(QLatin1String("ZJ"), Qt::CaseInsensitive)) {
            cmbzj->clear();
            cmbzj->addItems(keskar::gradeEntries(FAdsTemp1->field(1).asString()));
            // The grades are offered, not chosen: no rank filter until the user picks one.
            cmbzj->setCurrentIndex(-1);
            return;
        }
    }
}

void TBaseWageRep::onShow()
{
    TBaseFm::onShow();
    // The filters are rebuilt on every show, so earlier check marks and choices are cleared each
    // time the window appears.
    FillFilters();
    setDialogMode(true);
}

void TBaseWageRep::FillFilters()
{
    tvDepartInfo->clear();
    // Ordering by code length and then code puts parent codes before their children. Each node's
    // parent index must point to an item already created, because items[n.parent] only holds
    // earlier nodes.
    if (FetchData(FAdsTemp1, QStringLiteral("select DepartId,CName from Depart where bSys=0 order by len(DepartId),DepartId"))) {
        QList<QPair<QString, QString>> rows;
        for (FAdsTemp1->first(); !FAdsTemp1->eof(); FAdsTemp1->next())
            rows << qMakePair(FAdsTemp1->field(0).asString(), FAdsTemp1->field(1).asString());
        QList<QTreeWidgetItem *> items;
        for (const keskar::DeptNode &n : keskar::buildDeptTree(rows)) {
            QTreeWidgetItem *it = n.parent < 0 ? new QTreeWidgetItem(tvDepartInfo) : new QTreeWidgetItem(items[n.parent]);
            // The text shows "[code]name". UserRole keeps the code for GetDept, and UserRole+1
            // keeps the name for GetDeptName.
            it->setText(0, QLatin1Char('[') + n.code + QLatin1Char(']') + n.name);
            it->setData(0, Qt::UserRole, n.code);
            it->setData(0, Qt::UserRole + 1, n.name);
            it->setCheckState(0, Qt::Unchecked);
            items << it;
        }
        tvDepartInfo->expandAll();
    }
    ckEmpType->clear();
    if (FetchData(FAdsTemp1, QStringLiteral("select distinct ygxz from employees where ygxz is not null"))) {
        for (FAdsTemp1->first(); !FAdsTemp1->eof(); FAdsTemp1->next()) {
            auto *it = new QTreeWidgetItem(ckEmpType, {FAdsTemp1->field(0).asString()});
            // For employee types, the text and UserRole hold the same value, so the quoted list
            // and the display text name the same types.
            it->setData(0, Qt::UserRole, it->text(0));
            it->setCheckState(0, Qt::Unchecked);
            it->setIcon(0, plat::treeNodeIcon(32, 32));
        }
    }
    CmbGzFs->clear();
    QString vals;
    // The pay methods come from the value list defined for employees.Gzfs. If the fetch fails or
    // returns no row, vals stays empty and payMethodEntries receives an empty string.
    if (FetchData(FAdsTemp1, QStringLiteral("select ColumnVals from sysFields where TableEName='employees' and "
                                            "ColumnEName='Gzfs'"))
        && !FAdsTemp1->isEmpty())
        vals = FAdsTemp1->field(0).asString();
    CmbGzFs->addItems(keskar::payMethodEntries(vals));
    fillPeriods();
}

void TBaseWageRep::fillPeriods()
{
    cmbZq->clear();
    // Sorting descending puts the newest period first.
    if (FetchData(FAdsTemp1, QStringLiteral("select distinct wageym from wage order by wageym desc")))
        for (FAdsTemp1->first(); !FAdsTemp1->eof(); FAdsTemp1->next())
            cmbZq->addItem(FAdsTemp1->field(0).asString());
    // The newest period is selected by default. An empty list leaves nothing selected, so GetYm
    // returns empty and PeriodGuard refuses it when a period is needed.
    if (cmbZq->count() > 0)
        cmbZq->setCurrentIndex(0);
}

QStringList TBaseWageRep::checked(const QTreeWidget *t, int role) const
{
    QStringList out;
    // Walks depth-first, parent before children, and collects every checked item at any depth. A
    // checked child under an unchecked parent is still collected. A checked parent with one
    // checked child yields [parent, child].
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *it) {
        if (it->checkState(0) == Qt::Checked)
            out << it->data(0, role).toString();
        for (int i = 0; i < it->childCount(); ++i)
            walk(it->child(i));
    };
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        walk(t->topLevelItem(i));
    return out;
}

QString TBaseWageRep::GetYm() const
{
    return cmbZq->currentText();
}

QString TBaseWageRep::GetEmpid() const
{
    return keskar::quotedCommaList(edEmpid->text());
}

QString TBaseWageRep::GetDept() const
{
    return keskar::quotedJoin(checked(tvDepartInfo, Qt::UserRole));
}

QString TBaseWageRep::GetDeptName() const
{
    // Plain names joined by ";" are meant for display (DoDict), not for statements.
    return checked(tvDepartInfo, Qt::UserRole + 1).join(QLatin1Char(';'));
}

QString TBaseWageRep::GetEmpType(bool AsDisplay) const
{
    const QStringList types = checked(ckEmpType, Qt::UserRole);
    // AsDisplay=true gives "a;b" for the report variable; false gives the quoted list from
    // quotedJoin for statements.
    return AsDisplay ? types.join(QLatin1Char(';')) : keskar::quotedJoin(types);
}

QString TBaseWageRep::GetRylb() const
{
    return keskar::quotedOrEmpty(cmbRylb->currentText());
}

QString TBaseWageRep::GetGzFs() const
{
    return keskar::quotedOrEmpty(CmbGzFs->currentText());
}

QString TBaseWageRep::GetZj() const
{
    return keskar::quotedOrEmpty(cmbzj->currentText());
}

QStringList TBaseWageRep::wageColumns()
{
    // Read once and cached for the life of the window, so later column changes are not seen until
    // a new window is created.
    if (!m_wageColumnsRead) {
        m_wageColumnsRead = true;
        m_wageColumns = keskar::payItemColumns(rowFetch());
    }
    return m_wageColumns;
}

QString TBaseWageRep::GetWageStr(const QString &Prefix)
{
    return keskar::wageStr(Prefix, wageColumns());
}

QString TBaseWageRep::GetWageStr1(const QString &Prefix, const QString &Suffix)
{
    return keskar::wageStr1(Prefix, Suffix, wageColumns());
}

bool TBaseWageRep::GetBuildCalcField(QStringList &Fields, QList<TFooterValueType> &Kinds)
{
    Fields = wageColumns();
    Kinds.clear();
    // Every wage column gets a sum footer, and the method always returns true.
    for (qsizetype i = 0; i < Fields.size(); ++i)
        Kinds << FooterSum;
    return true;
}

void TBaseWageRep::DoDict()
{
    // Empty department, type, pay method and grade filters appear as "所有" in the variables. The
    // employee and status variables show their raw text, even when empty.
    auto orAll = [](const QString &s) { return s.isEmpty() ? QStringLiteral("所有") : s; };
    // The report date uses the yyyy-MM-dd HH:mm:ss format of the moment the variables are built.
    AddVarList(QStringLiteral("报表日期"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    AddVarList(QStringLiteral("单位名称"), Logon() ? Logon()->cCmpName : QString());
    AddVarList(QStringLiteral("帐期"), GetYm());
    AddVarList(QStringLiteral("员工"), edEmpid->text());
    AddVarList(QStringLiteral("员工状态"), cmbRylb->currentText());
    AddVarList(QStringLiteral("部门"), orAll(GetDeptName()));
    AddVarList(QStringLiteral("员工类别"), orAll(GetEmpType(true)));
    AddVarList(QStringLiteral("工资发放方式"), orAll(CmbGzFs->currentText()));
    AddVarList(QStringLiteral("职级"), orAll(cmbzj->currentText()));
}

bool TBaseWageRep::PeriodGuard()
{
    // The period is checked first. conditionsRefused is asked only when the period passes, so at
    // most one refusal is reported per command.
    if (FNeedPeriod && GetYm().isEmpty()) {
        refuseSave(cmbZq, QStringLiteral("工资帐期不能为空!"));
        return false;
    }
    return !conditionsRefused();
}

void TBaseWageRep::N2Click()
{
    if (ICommonFunction *cf = CommonFunction())
        QDir::setCurrent(cf->GetAppPath());
    // The variables are rebuilt before the guard, so they are refreshed even when the command is
    // then refused.
    DoDict();
    if (!PeriodGuard())
        return;
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在生成工资数据..."));
    // The status text is cleared on both the failure path and the success path. The rethrow hands
    // the error to the guarded wrapper of the menu action.
    try {
        OpenDataSet();
    } catch (...) {
        if (FMainForm)
            FMainForm->ClearStatus();
        throw;
    }
    if (FMainForm)
        FMainForm->ClearStatus();
    // The guard object lives until the method returns, so it covers the print call that follows.
    ControlsDisabled off(AdsWage);
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsWage}, windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TBaseWageRep::N1Click()
{
    if (ICommonFunction *cf = CommonFunction())
        QDir::setCurrent(cf->GetAppPath());
    DoDict();
    if (!PeriodGuard())
        return;
    // Design opens the data only if it is not already open, whereas report print always reopens it
    // through OpenDataSet.
    if (!AdsWage->isActive())
        OpenDataSet();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsWage}, objectName(), windowTitle(), QString(), ReturnVarList());
}

void TBaseWageRep::N3Click()
{
    DoDict();
    if (!PeriodGuard())
        return;
    // Reloads the stored layout before each build, because page setup stores the layout when it
    // closes. The same reload comes before printing.
    if (FMainForm)
        FMainForm->LoadPrintLayout(windowTitle(), FLayout);
    BuildReport(true);
}

void TBaseWageRep::N4Click()
{
    DoDict();
    if (!PeriodGuard())
        return;
    if (FMainForm)
        FMainForm->LoadPrintLayout(windowTitle(), FLayout);
    BuildReport(false);
}

void TBaseWageRep::N8Click()
{
    DoDict();
    // Page setup skips PeriodGuard and opens the data set before handing it to DoBillBasePrint.
    OpenDataSet();
    DoBillBasePrint(AdsWage, objectName(), windowTitle(), ReturnVarList());
}

plat::ReportDocument TBaseWageRep::BuildReportDocument()
{
    OpenDataSet();
    // The report is built from FLayout converted to a page layout, the hidden grid's columns, the
    // open data set, the variables and the window title, then paginated over the same data set.
    const plat::ReportTemplate tpl = plat::buildGridReport(keskar::toPageLayout(FLayout), plat::reportColumns(*demogrid),
                                                           *AdsWage, ReturnVarList(), windowTitle());
    return plat::paginate(tpl, *AdsWage);
}

void TBaseWageRep::BuildReport(bool Preview)
{
    const plat::ReportDocument doc = BuildReportDocument();
    if (Preview)
        plat::previewDocument(doc, this);
    else if (!plat::printDocument(doc, FLayout.PrintName))
        MsgErrBox(QStringLiteral("没有可用的打印机."));
}

QString TBaseWageRep::Excel1Click()
{
    // A refused guard returns an empty string without opening the data or showing the export
    // dialog.
    if (!PeriodGuard())
        return QString();
    OpenDataSet();
    return keskar::exportGridWithDialog(this, demogrid);
}
