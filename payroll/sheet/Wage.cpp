#include "Wage.h"

#include "WageSql.h"
#include "PersonPicker.h"
#include "SheetColours.h"
#include "SheetColumns.h"
#include "SheetKeys.h"
#include "SheetLayout.h"
#include "SheetMarks.h"
#include "SheetPrint.h"
#include "SheetSettings.h"
#include "BatchEdit.h"
#include "engine/PayrollEngine.h"
#include "tax/TaxRate.h"

#include "BaseRepSetEx.h"
#include "CodeTree.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "SqlQuote.h"
#include "formula/ExprParser.h"
#include "interfaces/MainIntf.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using ormalt::CodeTreeBuilder;

namespace {
const QStringList kPersonTypes = {QString(), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"),
                                  QStringLiteral("离休"), QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")};
} // namespace

TFmWage::TFmWage(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmWage"));
    setWindowTitle(QStringLiteral("工资管理"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(1000, 640);

    tvDepartinfo = new QTreeWidget(this);
    tvDepartinfo->setObjectName(QStringLiteral("tvDepartinfo"));
    tvDepartinfo->setHeaderHidden(true);
    DbgMain = new plat::DataGrid(this);
    DbgMain->setObjectName(QStringLiteral("DbgMain"));
    DbgMain->setDataSet(AdsMain);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("人员类型:"), this));
    cmbRylb = new QComboBox(this);
    cmbRylb->setObjectName(QStringLiteral("cmbRylb"));
    cmbRylb->addItems(kPersonTypes);
    cmbRylb->setCurrentIndex(1);
    filterRow->addWidget(cmbRylb);
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setToolTip(QStringLiteral("输入姓名、工号、员工编号"));
    filterRow->addWidget(edFind);
    ckFilter = new QCheckBox(QStringLiteral("&A模糊查找"), this);
    ckFilter->setChecked(true);
    filterRow->addWidget(ckFilter);
    btnFind = new QPushButton(QStringLiteral("查找"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    filterRow->addWidget(btnFind);
    filterRow->addWidget(new QLabel(QStringLiteral("锁定栏位数 "), this));
    splock = new QSpinBox(this);
    splock->setObjectName(QStringLiteral("splock"));
    splock->setRange(0, 99);
    splock->setValue(2);
    filterRow->addWidget(splock);
    lbClosed = new QLabel(QStringLiteral("提示:已封帐,不能做任何改动"), this);
    lbClosed->setStyleSheet(QStringLiteral("color: red"));
    lbClosed->hide();
    filterRow->addWidget(lbClosed);
    filterRow->addStretch();
    BodyLayout->addLayout(filterRow);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvDepartinfo);
    split->addWidget(DbgMain);
    split->setStretchFactor(1, 1);
    split->setSizes({185, 800});
    BodyLayout->addWidget(split, 1);

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    auto *bottom = new QHBoxLayout(PanelBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    lbMonth = new QLabel(this);
    bottom->addWidget(lbMonth);
    lbPart = new QLabel(this);
    lbPart->setStyleSheet(QStringLiteral("color: red"));
    lbPart->hide();
    bottom->addWidget(lbPart);
    lbHint = new QLabel(QStringLiteral("注意:输入完工资后，请重新计算工资."), this);
    bottom->addWidget(lbHint);
    lbStatus = new QLabel(this);
    bottom->addWidget(lbStatus, 1);
    ProgressBar = new QProgressBar(this);
    ProgressBar->hide();
    bottom->addWidget(ProgressBar);
    BodyLayout->addWidget(PanelBottom);

    ActEdit->setText(QStringLiteral("&E窗口输入"));
    ActDelete->setText(QStringLiteral("&D删除人员"));
    ActRefresh->setText(QStringLiteral("刷新"));
    ActNew->setVisible(false);
    ActCalc = addWindowAction(QStringLiteral("&D.计算"), QStringLiteral("计算工资"), [this] { ActCalcExecute(); });
    ActCalcAll = addWindowAction(QStringLiteral("&C计算工资"), QStringLiteral("计算工资"), [this] { ActCalcAllExecute(); });
    ActAddPer = addWindowAction(QStringLiteral("&A新增人员"), QString(), [this] { ActAddPerExecute(); });
    ActBatchOp = addWindowAction(QStringLiteral("&H批量修改"), QStringLiteral("批量处理工资"), [this] { ActBatchOpExecute(); });
    ActBank = addWindowAction(QStringLiteral("&B银行代发"), QString(), [this] {
        if (ICommonFunction *cf = CommonFunction())
            cf->DoBank(m_month, LabDisp->text(), m_accountSet);
    });
    ActCalcTaxRat = addWindowAction(QStringLiteral("个人所得税计算器"), QString(), [] { DoCalcTaxRate(); });
    // The base field-layout dialog; hidden with the base window's own layout command while
    // the system has no field-layout editor.
    ActHelpMe = addWindowAction(QString(), QStringLiteral("我的工资字段在哪里？"), [this] { setLayout(windowTitle() + LabDisp->text()); });
    ActHelpMe->setVisible(ActLayout->isVisible());
    ToolBar1->addAction(ActEdit);
    ToolBar1->addAction(ActDelete);
    ToolBar1->addAction(ActCalcAll);
    ToolBar1->addAction(ActBatchOp);
    ToolBar1->addAction(ActBank);
    ToolBar1->addAction(ActHelpMe);
    DbgMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    wage::installSheetColours(*DbgMain);

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(QStringLiteral("新增人员"), this, [this] { ActAddPer->execute(); });
    PopupMenu->addAction(QStringLiteral("删除人员"), this, [this] { ActDelete->execute(); });
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("计算当前"), this, [this] { ActCalc->execute(); });
    PopupMenu->addAction(QStringLiteral("计算工资"), this, [this] { ActCalcAll->execute(); });
    PopupMenu->addAction(QStringLiteral("批量修改"), this, [this] { ActBatchOp->execute(); });
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("银行代发"), this, [this] { ActBank->execute(); });
    PopupMenu->addSeparator();
    PopupMenu->addAction(QStringLiteral("个人所得税计算器"), this, [this] { ActCalcTaxRat->execute(); });
    PopupMenu->addSeparator();
    // The base list window keeps its own refresh command hidden (and so disabled): the
    // pop-up entry runs the sheet's refresh itself.
    PopupMenu->addAction(QStringLiteral("刷新"), this, [this] { plat::guarded([this] { ActRefreshExecute(); }); });
    DbgMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DbgMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->popup(DbgMain->viewport()->mapToGlobal(pos)); });

    connect(tvDepartinfo, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { DoOpenDb(false); }); });
    connect(tvDepartinfo, &QTreeWidget::itemDoubleClicked, this, [this] { plat::guarded([this] { DoOpenDb(true); }); });
    connect(cmbRylb, &QComboBox::activated, this, [this] { plat::guarded([this] { DoOpenDb(false); }); });
    connect(btnFind, &QPushButton::clicked, this, [this] { plat::guarded([this] { Find(); }); });
    connect(ckFilter, &QCheckBox::clicked, edFind, [this] { edFind->setFocus(); });
    ckFilter->installEventFilter(new wage::MnemonicToEdit(this, edFind));
    connect(edFind, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { Find(); }); });
    connect(edFind, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.isEmpty()) {
            AdsMain->setFiltered(false);
            return;
        }
        for (const char *f : {"Empid", "EmpNo", "EmpcName"})
            if (AdsMain->locate(QLatin1String(f), plat::Variant(text), plat::LocateOptions{true, true}))
                return;
    });
    connect(splock, &QSpinBox::valueChanged, this, [this](int n) {
        if (n <= DbgMain->columnCount())
            DbgMain->setFrozenColumns(n);
        wage::saveFrozenColumns(CommonFunction(), n);
    });
    connect(DbgMain, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
    connect(AdsMain, &plat::ClientDataSet::currentChanged, this, [this](int) {
        if (AdsMain->isActive() && !AdsMain->isEmpty())
            lbStatus->setText(QStringLiteral("部门:%1,名称:%2")
                                  .arg(AdsMain->fieldByName(QStringLiteral("DeptName")).asString(),
                                       AdsMain->fieldByName(QStringLiteral("EmpcName")).asString()));
    });
    FCloseStoresLines = true;
    AdsMain->hooks.afterPost = [this](plat::ClientDataSet &) {
        if (!m_running)
            m_modified = true;
    };
}

TFmWage::~TFmWage() = default;

bool TFmWage::QueryInterface(const IID &iid, void **out)
{
    return QueryInterfaces<IDowage>(this, iid, out) || TFmBillBaseFmEx::QueryInterface(iid, out);
}

wage::PayrollEngine &TFmWage::engine()
{
    if (!m_engine) {
        wage::PayrollServer server;
        server.fetch = [this](const QString &sql, plat::ClientDataSet &into) { return FetchData(&into, sql); };
        server.save = [this](plat::ClientDataSet &rows, QString &err) { return saveRows(rows, err); };
        server.describe = [this](plat::ClientDataSet &rows) {
            loadCaptions({QStringLiteral("Wage"), QStringLiteral("Employees")}, {&rows, &rows});
        };
        m_engine = std::make_unique<wage::PayrollEngine>(server, FMainForm ? FMainForm->GetExprParser() : nullptr, m_month);
        m_engine->setErrorSink([this](const QString &m) { MsgErrBox(m); });
        m_engine->setStatus([this](const QString &t) {
            if (!FMainForm)
                return;
            if (t.isEmpty())
                FMainForm->ClearStatus();
            else
                FMainForm->ShowStatus(t);
        });
        m_engine->setRowDone([this](int done, int total) {
            ProgressBar->setMaximum(total);
            ProgressBar->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    return *m_engine;
}

void TFmWage::prepare(const QString &Month, int Mode, bool Closed)
{
    m_month = Month;
    m_accountSet = Mode;
    m_closed = Closed;
    m_engine.reset();
    SetAction();
}

void TFmWage::DoWage(const QString &Month, int Mode, bool Closed)
{
    prepare(Month, Mode, Closed);
    showModal();
}

void TFmWage::SetAction()
{
    for (QAction *a : {static_cast<QAction *>(ActAddPer), static_cast<QAction *>(ActDelete),
                       static_cast<QAction *>(ActCalcAll), static_cast<QAction *>(ActBank),
                       static_cast<QAction *>(ActBatchOp), static_cast<QAction *>(ActCalc),
                       static_cast<QAction *>(ActEdit)})
        a->setEnabled(!m_closed);
    lbClosed->setVisible(m_closed);
    // The bank run's right is read once the window is connected to the shell (onShow).
}

void TFmWage::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    if (const std::optional<int> w = wage::savedTreeWidth(CommonFunction()))
        if (auto *split = qobject_cast<QSplitter *>(tvDepartinfo->parentWidget()))
            split->setSizes({*w > 0 ? *w : 185, 800});
}

void TFmWage::onShow()
{
    TFmBillBaseFmEx::onShow();
    FKeyField = QStringLiteral("wageno");
    FTableName = QStringLiteral("wage");
    SetsUniqueTable(QStringLiteral("wage"));
    const StatusShown status(FMainForm, QStringLiteral("正在打开工资数据,请稍候..."));
    FillDataToTree();
    plat::ClientDataSet cols;
    QStringList names;
    if (FetchData(&cols, wage::itemColumnsSql()))
        for (cols.first(); !cols.eof(); cols.next())
            names << cols.field(0).asString();
    m_items = wage::itemList(names);
    openDataSet(QString(), false, QStringLiteral("在职"));
    lbMonth->setText(QStringLiteral("工资年月:") + m_month);
    if (const std::optional<int> n = wage::savedFrozenColumns(CommonFunction()))
        splock->setValue(*n);
    m_editRight = CheckUserPriv(RightEdit, QStringLiteral("TFmBaseWage"));
    ActBank->setEnabled(!m_closed && CheckUserPriv(RightRun, QStringLiteral("TFmBankBaseWage")));
    DbgMain->setReadOnly(!m_editRight || m_closed);
    if (FMainForm)
        if (TExprParser *p = FMainForm->GetExprParser())
            p->SetCurrentPeriod(m_month);
    // The sheet's many columns get the whole screen.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TFmWage::FillDataToTree()
{
    ormalt::fillDepartmentTree(tvDepartinfo, rowFetch());
}

QString TFmWage::selectedDepartment() const
{
    const QTreeWidgetItem *item = tvDepartinfo->currentItem();
    return item ? item->data(0, CodeTreeBuilder::CodeRole).toString() : QString();
}

void TFmWage::openDataSet(const QString &department, bool exact, const QString &personType)
{
    const StatusShown status(FMainForm, QStringLiteral("正在分析数据,请稍候..."));
    wage::SheetFilter f;
    f.month = m_month;
    f.department = department;
    f.exact = exact;
    f.personType = personType;
    m_running = true;
    FetchData(AdsMain, wage::sheetSql(m_items, f));
    m_running = false;
    showPart();
    // One data set per table: the person's columns (name, post, rank, hire and leave dates)
    // take the captions of table Employees, the pay row's those of Wage.
    loadCaptions({QStringLiteral("Wage"), QStringLiteral("Employees")}, {AdsMain, AdsMain});
    plat::ClientDataSet operators;
    if (FetchData(&operators, wage::operatorNamesSql()))
        wage::showOperatorNames(*AdsMain, operators);
    if (plat::Field *key = AdsMain->findField(QStringLiteral("wageNo")))
        key->setInKey(true);
    setDbgrid({DbgMain}, {windowTitle() + LabDisp->text()});
    SetColumnPro();
    // The sheet's own saved layout first; a base layout for the grid, when there is one,
    // then overrides it, and one that cannot be applied leaves the sheet's own.
    restoreOwnLayout();
    try {
        LoadFieldLayout(QString());
    } catch (const std::exception &) {
        restoreOwnLayout();
    }
}

void TFmWage::showPart()
{
    // The month pays every row, also those a person type or a department leaves out (who has
    // left or retired since): the sheet says when it shows only some of them.
    plat::ClientDataSet count;
    const int total = FetchData(&count, wage::monthRowCountSql(m_month)) && !count.isEmpty() ? int(count.field(0).asInteger()) : 0;
    const int shown = AdsMain->isActive() ? AdsMain->recordCount() : 0;
    lbPart->setText(shown < total ? QStringLiteral("只显示本月%1人中的%2人").arg(total).arg(shown) : QString());
    lbPart->setVisible(shown < total);
}

QString TFmWage::layoutFile() const
{
    return wage::sheetLayoutFile(CommonFunction());
}

QString TFmWage::layoutSection() const
{
    return windowTitle() + LabDisp->text();
}

void TFmWage::restoreOwnLayout()
{
    wage::restoreSheetLayout(*DbgMain, layoutFile(), layoutSection());
}

void TFmWage::SetColumnPro()
{
    plat::ClientDataSet items;
    FetchData(&items, wage::sheetColumnsSql());
    wage::applySheetColumns(*DbgMain, items, splock->value());
}

bool TFmWage::saveSheet(QString &error)
{
    AdsMain->checkBrowseMode();
    return saveRows(*AdsMain, error);
}

bool TFmWage::saveRows(plat::ClientDataSet &rows, QString &error)
{
    if (!FMainForm)
        return false;
    if (rows.changeCount() == 0)
        return true;
    if (!wage::valuesFitColumns(rows, error))
        return false;
    bool ok = false;
    FMainForm->UpdateDataEx(&rows, QStringLiteral("wage"), error, ok, QStringLiteral("wageno"), false);
    return ok;
}

bool TFmWage::DoOpenDb(bool exact)
{
    if (m_modified) {
        QString err;
        if (!saveSheet(err)) {
            // The edits stay in the sheet; the filter stays as it was.
            MsgErrBox(err.isEmpty() ? QStringLiteral("保存工资数据失败") : err);
            return false;
        }
    }
    openDataSet(selectedDepartment(), exact, cmbRylb->currentText());
    return true;
}

bool TFmWage::settleEdits()
{
    AdsMain->checkBrowseMode();
    if (AdsMain->changeCount() == 0)
        return true;
    ICommonFunction *cf = CommonFunction();
    switch (cf ? cf->MsgYesnoCancelBox(QStringLiteral("工资数据已修改,是否保存?")) : int(plat::IdCancel)) {
    case plat::IdYes: {
        QString err;
        if (saveSheet(err))
            return true;
        // The edits stay in the sheet to be saved again.
        MsgErrBox(err.isEmpty() ? QStringLiteral("保存工资数据失败") : err);
        return false;
    }
    case plat::IdNo:
        // Entries saved before (a filter change) still wait for the calculation: the flag
        // stays until a run clears it.
        AdsMain->cancelUpdates();
        return true;
    default:
        return false;
    }
}

void TFmWage::ActRefreshExecute()
{
    // A reload replaces the rows: typed entries are saved or dropped on the user's word.
    if (settleEdits())
        reload();
}

void TFmWage::reload()
{
    const int row = AdsMain->recNo();
    // The title click's order and the finder's filter come back over the rows read again.
    const int sorted = DbgMain->sortColumn();
    const QString sortField = sorted >= 0 ? DbgMain->column(sorted).fieldName : QString();
    const Qt::SortOrder order = DbgMain->sortOrder();
    const QString filter = AdsMain->filter();
    const bool filtered = AdsMain->filtered();
    openDataSet(selectedDepartment(), false, cmbRylb->currentText());
    if (!sortField.isEmpty())
        DbgMain->sortByColumn(DbgMain->columnOfField(sortField), order);
    if (filtered) {
        AdsMain->setFilter(filter);
        AdsMain->setFiltered(true);
    }
    if (row > 0 && row <= AdsMain->recordCount())
        AdsMain->setRecNo(row);
}

bool TFmWage::runEngine(bool allRows)
{
    m_running = true;
    struct Done
    {
        TFmWage *w;
        ~Done() { w->m_running = false; }
    } done{this};
    AdsMain->checkBrowseMode();
    wage::PayrollEngine::Result r;
    if (allRows) {
        // The month's run reads every row of the month, also those the sheet does not show:
        // what was typed into the rows shown goes to the server first.
        if (!saveSheet(r.error)) {
            MsgErrBox(r.error.isEmpty() ? QStringLiteral("保存工资数据失败") : r.error);
            return false;
        }
        ProgressBar->setValue(0);
        ProgressBar->show();
        plat::ClientDataSet month;
        r = engine().runMonth(month);
    } else {
        r = engine().run(*AdsMain, false);
    }
    ProgressBar->hide();
    if (!r.saved) {
        // The sheet stays as it is: a current row's result and the user's edits to be saved
        // again, a month as it was stored.
        MsgErrBox(r.error.isEmpty() ? QStringLiteral("保存工资数据失败") : r.error);
        return false;
    }
    reload();
    m_runSummary = QStringLiteral("计算完毕:共计算%1人的工资").arg(r.rows)
        + (r.formulaErrors > 0 ? QStringLiteral(",%1个公式出错").arg(r.formulaErrors) : QString());
    lbStatus->setText(m_runSummary);
    return true;
}

void TFmWage::ActCalcExecute()
{
    if (!m_editRight || m_closed)
        return;
    if (runEngine(false))
        m_modified = false;
}

void TFmWage::ActCalcAllExecute()
{
    if (!m_editRight || m_closed)
        return;
    lbHint->hide();
    const QList<QWidget *> locked{DbgMain, ToolBar1, tvDepartinfo, PanelBottom};
    for (QWidget *w : locked)
        w->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        TFmWage *w;
        const QList<QWidget *> &locked;
        ~Restore()
        {
            for (QWidget *x : locked)
                x->setEnabled(true);
            QApplication::restoreOverrideCursor();
            w->lbHint->show();
        }
    } restore{this, locked};
    bool done = false;
    {
        const ControlsDisabled quiet(AdsMain);
        done = runEngine(true);
    }
    if (done) {
        m_modified = false;
        lbStatus->setText(m_runSummary); // over the row's line the resumed grid wrote
    }
}

bool TFmWage::needRight()
{
    if (m_editRight)
        return true;
    MsgErrBox(QStringLiteral("无修改权限!"));
    plat::abortSilently();
}

void TFmWage::ActEditExecute()
{
    needRight();
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    // A value typed into the grid is the sheet's before the row input opens: leaving the row
    // input keeps it, and the row input asks only about what changed in it.
    if (!DbgMain->commitEdit())
        return;
    const QString filter = AdsMain->filter();
    const bool filtered = AdsMain->filtered();
    WageEdit(DbgMain, AdsMain, QStringLiteral("Wage"), QStringList());
    AdsMain->setFilter(filter);
    AdsMain->setFiltered(filtered);
}

void TFmWage::ActAddPerExecute()
{
    needRight();
    if (!settleEdits())
        return;
    QStringList ids;
    if (!SelectEmp(m_accountSet, m_month, ids))
        return;
    const StatusShown status(FMainForm, QString());
    for (int i = 0; i < ids.size(); ++i) {
        if (ids.size() > 9 && FMainForm)
            FMainForm->ShowStatus(QStringLiteral("正在加入第%1个员工,请稍候...").arg(i + 1));
        QString err;
        // The row is made as the rows of a new month are.
        if (!ExecMySql(wage::newPayRowsSql(m_month, Logon() ? Logon()->UserId : QString(), QStringLiteral("Empid=") + plat::sqlQuoted(ids[i])),
                       err, true)) {
            MsgErrBox(QStringLiteral("处理工号") + ids[i] + QStringLiteral("失败!") + err);
            break;
        }
        m_modified = true; // a new row waits for its pay
    }
    reload();
}

void TFmWage::ActBatchOpExecute()
{
    needRight();
    // The batch changes rows on the server and the sheet is read again after it.
    if (!settleEdits())
        return;
    // However the batch window was left, rows it changed are read again before anything else
    // runs, and wait for the calculation.
    if (DoBatch(m_accountSet, LabDisp->text(), m_month)) {
        m_modified = true;
        reload();
    }
}

void TFmWage::ActSearchExecute()
{
    DbgMain->showFindDialog();
}

void TFmWage::ActReportDesignExecute()
{
    // The page and printer set-up of the printed sheet.
    doBaseRepSetEx(windowTitle(), ReturnVarList());
}

void TFmWage::ActDeleteExecute()
{
    needRight();
    const QList<plat::Bookmark> marked = AdsMain->isActive() ? wage::markedRows(*DbgMain, *AdsMain) : QList<plat::Bookmark>();
    if (marked.isEmpty()) {
        TFmBillBaseFmEx::ActDeleteExecute();
        return;
    }
    // Several marked rows: the delete runs once for each, on that row.
    for (const plat::Bookmark &b : marked) {
        if (!AdsMain->bookmarkValid(b))
            continue;
        AdsMain->gotoBookmark(b);
        TFmBillBaseFmEx::ActDeleteExecute();
    }
}

void TFmWage::ActPrintFromFileExecute()
{
    TfmBillBasefm::ActPrintFromFileExecute();
    if (!AdsMain->isActive())
        return;
    plat::previewDocument(printDocument(), this);
}

plat::ReportDocument TFmWage::printDocument() const
{
    return wage::sheetPrintDocument(*DbgMain, FMainForm, Logon(), windowTitle(),
                                    LabDisp->text() + QLatin1Char(' ') + lbMonth->text());
}

bool TFmWage::onKeyDown(QKeyEvent *event)
{
    const QWidget *focus = QApplication::focusWidget();
    const bool onRows = focus && (focus == DbgMain || focus == DbgMain->frozenView());
    switch (wage::sheetKeyAction(*event, onRows, edFind->hasFocus())) {
    case wage::SheetKey::DeleteRows:
        if (AdsMain->isActive() && !AdsMain->isEmpty())
            ActDelete->execute();
        return true;
    case wage::SheetKey::PriorRow:
        if (AdsMain->isActive())
            AdsMain->prior();
        return true;
    case wage::SheetKey::NextRow:
        if (AdsMain->isActive())
            AdsMain->next();
        return true;
    case wage::SheetKey::None:
        break;
    }
    return TFmBillBaseFmEx::onKeyDown(event);
}

void TFmWage::Find()
{
    const QString text = edFind->text();
    if (text.isEmpty()) {
        AdsMain->setFiltered(false);
    } else {
        AdsMain->setFilter(wage::finderFilter(text, ckFilter->isChecked()));
        AdsMain->setFiltered(true);
    }
    edFind->setFocus();
    edFind->end(false);
}

void TFmWage::AdsMainBeforeInsert()
{
    plat::abortSilently();
}

void TFmWage::AdsMainBeforeEdit()
{
    // The engine and the grid edit rows in any edit mode; a closed month or a user without
    // the edit right edits nothing.
    if (m_closed || !m_editRight)
        plat::abortSilently();
}

void TFmWage::AdsMainBeforePost() {}

void TFmWage::AdsMainBeforeDelete()
{
    if (m_closed)
        plat::abortSilently();
    TFmBillBaseFmEx::AdsMainBeforeDelete();
}

bool TFmWage::onCloseQuery()
{
    // The sheet calculates and saves what was typed as it closes (FCloseStoresLines): the list
    // window asks only over a value a cell refused, and Yes leaves without that value.
    if (!TFmBillBaseFmEx::onCloseQuery())
        return false;
    AdsMain->checkBrowseMode();
    if (!m_modified || m_closed || !m_editRight)
        return true;
    const StatusShown status(FMainForm, QStringLiteral("正在计算工资,请稍候..."));
    bool ok = false;
    plat::guarded([&] {
        ActCalcAllExecute();
        ok = !m_modified;
    });
    // A run that could not save keeps the window open with the changes pending.
    return ok;
}

void TFmWage::onClose(plat::CloseAction &action)
{
    wage::saveTreeWidth(CommonFunction(), tvDepartinfo->width());
    try {
        wage::saveSheetLayout(*DbgMain, layoutFile(), layoutSection());
    } catch (const plat::IniWriteError &) {
        // A layout that cannot be written is not worth keeping the window open for.
    }
    TFmBillBaseFmEx::onClose(action);
}
