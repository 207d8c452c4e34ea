/*
 * Record pickers for contracts, pump trucks, truck types, customers, income and expense kinds,
 * employees and purchase orders share one base: a condition panel that stays hidden until addCond
 * fills it, a read-only grid over AdsMain, and load(), which fetches SQL, relabels the fields
 * after every fetch and sets the grid up only on the first fetch that has fields. Each select
 * method loads data itself or through onShow, then runChoose shows the window modally. It succeeds
 * only on OK with a non-empty list, and the current AdsMain record is then copied into the out
 * parameters. A double click on any list triggers ActExit.
 */
#include "RecordPickers.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "CodeTree.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "PickerGrid.h"
#include "PickerSql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QSplitter>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace ormalt;

namespace {
// Reads a field of the current record by name; a field the query did not return gives an empty
// string instead of failing.
QString str(plat::ClientDataSet *ds, const char *field)
{
    plat::Field *f = ds->findField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}
} // namespace

// The grid is added with stretch 1 so it takes the spare height, and the condition panel only
// appears once addCondWidget places something in it.
TFmSelectRecordBase::TFmSelectRecordBase(QWidget *parent)
    : TSelectFmBillBaseFm(parent)
{
    resize(820, 560);
    PanelCond = new QWidget(this);
    PanelCond->setObjectName(QStringLiteral("PanelCond"));
    new QGridLayout(PanelCond);
    BodyLayout->addWidget(PanelCond);
    PanelCond->hide();
    DBGridEh1 = new plat::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(AdsMain);
    DBGridEh1->setReadOnly(true);
    BodyLayout->addWidget(DBGridEh1, 1);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { ActExit->trigger(); });
}

// Labels whose field is absent from the data set are skipped; captions are taken as UTF-8.
void TFmSelectRecordBase::setLabels(plat::ClientDataSet *ds, std::initializer_list<std::pair<const char *, const char *>> labels)
{
    for (const auto &l : labels)
        if (plat::Field *f = ds->findField(QString::fromLatin1(l.first)))
            f->setDisplayLabel(QString::fromUtf8(l.second));
}

void TFmSelectRecordBase::addCondWidget(const QString &caption, QWidget *field)
{
    // Caption and field side by side, m_condColumns pairs to a row, so the list keeps its room.
    auto *grid = static_cast<QGridLayout *>(PanelCond->layout());
    // Each field takes two grid columns (caption, field). For example, if m_condColumns were 2,
    // the fifth field (count 4) goes to row 4/2 = 2, caption column (4%2)*2 = 0, field column 1.
    const int row = m_condCount / m_condColumns;
    const int col = (m_condCount % m_condColumns) * 2;
    ++m_condCount;
    auto *label = new QLabel(caption, PanelCond);
    label->setBuddy(field);
    grid->addWidget(label, row, col, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row, col + 1);
    // Only field columns stretch, so captions stay as narrow as their text.
    grid->setColumnStretch(col + 1, 1);
    PanelCond->show();
    // The conditions above the list come before it when tabbing.
    moveToTabEnd(DBGridEh1);
}

QLineEdit *TFmSelectRecordBase::addCond(const QString &caption)
{
    auto *e = new QLineEdit(PanelCond);
    addCondWidget(caption, e);
    // cond() looks fields up by this same caption, so captions must match exactly, colons
    // included.
    Conds.insert(caption, e);
    // Enter in any condition runs the search. Windows that set m_keepFocusOnEnter put the focus
    // back on the field so the user can keep typing.
    connect(e, &QLineEdit::returnPressed, this, [this, e] {
        ActSearch->trigger();
        if (m_keepFocusOnEnter)
            e->setFocus();
    });
    return e;
}

QString TFmSelectRecordBase::cond(const QString &caption) const
{
    QLineEdit *e = Conds.value(caption);
    // Unknown captions give an empty string; text is trimmed before it reaches the SQL builders.
    return e ? e->text().trimmed() : QString();
}

void TFmSelectRecordBase::load(const QString &sql)
{
    // A filter left from an earlier view (such as the income/expense kind buttons) is lifted so it
    // cannot hide rows of the new result.
    AdsMain->setFiltered(false);
    // A failed fetch closes the set, leaving zero fields, so the check below skips the captions
    // and the grid setup.
    if (!FetchData(AdsMain, sql))
        AdsMain->close();
    if (AdsMain->fieldCount() == 0)
        return;
    // Every load brings new fields: their captions again; the grid itself is set up once.
    setCaptions();
    if (!m_gridReady) {
        m_gridReady = true;
        setupGrid();
        // The saved column layout is applied right after setupGrid, once, when the columns first
        // exist.
        LoadFieldLayout(QString());
    }
}

bool TFmSelectRecordBase::runChoose()
{
    // Confirming an empty list, or a list whose fetch failed, returns false.
    setDialogMode(true);
    if (showModal() != plat::mrOk)
        return false;
    // Confirming an empty list chooses nothing.
    return AdsMain->fieldCount() > 0 && !AdsMain->isEmpty();
}

// ---- contract -----------------------------------------------------------------------------------

TFmSelectContract::TFmSelectContract(QWidget *parent)
    : TFmSelectRecordBase(parent)
{
    setObjectName(QStringLiteral("FmSelectContract"));
    setWindowTitle(QStringLiteral("选择租赁合同"));
    for (const char *c : {"合同号", "客户名称", "工程名称", "工程地址", "联系人", "联系电话", "联系地址"})
        addCond(QString::fromUtf8(c));
}

// Conditions go to contractSql trimmed; empty ones are passed as empty strings.
void TFmSelectContract::ActSearchExecute()
{
    ContractConditions c;
    c.billNo = cond(QStringLiteral("合同号"));
    c.custName = cond(QStringLiteral("客户名称"));
    c.prjName = cond(QStringLiteral("工程名称"));
    c.prjAddr = cond(QStringLiteral("工程地址"));
    c.linkMan = cond(QStringLiteral("联系人"));
    c.linkTel = cond(QStringLiteral("联系电话"));
    c.linkAddr = cond(QStringLiteral("联系地址"));
    load(contractSql(c));
}

void TFmSelectContract::setCaptions()
{
    loadCaptions({QStringLiteral("contract")}, {AdsMain}, ChineseCaptions);
}

void TFmSelectContract::setupGrid()
{
    setDbgrid({DBGridEh1}, {QStringLiteral("选择合同")});
    CalcTotalAmt(DBGridEh1, {QStringLiteral("custno"), QStringLiteral("custname")}, {FooterStaticText, FooterCount});
}

bool TFmSelectContract::SelectContract(QString &BillNo, QString &CustNo, QString &CustName, QString &PrjName,
                                       QString &PrjAddr, double &D1, double &D2, double &D3, double &D4, double &D5,
                                       double &D6)
{
    // The list is filled with the conditions as they stand before the window shows.
    initialize();
    ActSearchExecute();
    if (!runChoose())
        return false;
    BillNo = str(AdsMain, "billno");
    CustNo = str(AdsMain, "custno");
    CustName = str(AdsMain, "custname");
    PrjName = str(AdsMain, "prjname");
    PrjAddr = str(AdsMain, "prjAddr");
    // Only the text fields come from the record; the six numbers are always returned as zero.
    D1 = D2 = D3 = D4 = D5 = D6 = 0;
    return true;
}

// ---- pump truck ----------------------------------------------------------------------------------

TFmSelectCar::TFmSelectCar(QWidget *parent)
    : TFmSelectRecordBase(parent)
{
    setObjectName(QStringLiteral("FmSelectCar"));
    setWindowTitle(QStringLiteral("选择车"));
    // No condition fields: the whole truck list is loaded once per call, so there is nothing to
    // search.
    ActSearch->setVisible(false);
}

void TFmSelectCar::setCaptions()
{
    setLabels(AdsMain, {{"carid", "编号"},   {"carno", "车号"},   {"pumps", "泵式"},
                        {"carcard", "车牌号"}, {"carcert", "行驶证发证日期"}, {"remark", "备注"},
                        {"op1", "操作手(1)"}, {"op2", "操作手(2)"}, {"op3", "操作手(3)"},
                        {"op4", "操作手(4)"}, {"op5", "操作手(5)"}});
}

void TFmSelectCar::setupGrid()
{
    setDbgrid({DBGridEh1}, {QStringLiteral("车辆")});
    CalcTotalAmt(DBGridEh1, {QStringLiteral("carno"), QStringLiteral("pumps")}, {FooterStaticText, FooterCount});
}

bool TFmSelectCar::selectcar(QString &CarId, QString &CarNo, QString &Op1, QString &Op2, QString &Op3, QString &Op4,
                             QString &Op5, QString &Pumps)
{
    initialize();
    // Loaded before showing; runChoose then reads the chosen record.
    load(carSql());
    if (!runChoose())
        return false;
    CarId = str(AdsMain, "carid");
    CarNo = str(AdsMain, "carno");
    Op1 = str(AdsMain, "op1");
    Op2 = str(AdsMain, "op2");
    Op3 = str(AdsMain, "op3");
    Op4 = str(AdsMain, "op4");
    Op5 = str(AdsMain, "op5");
    Pumps = str(AdsMain, "pumps");
    return true;
}

// ---- truck type --------------------------------------------------------------------------------------

TFmSelectCarType::TFmSelectCarType(QWidget *parent)
    : TFmSelectRecordBase(parent)
{
    setObjectName(QStringLiteral("FmSelectCarType"));
    setWindowTitle(QStringLiteral("选择泵车类型"));
    resize(560, 480);
    ActSearch->setVisible(false);
}

void TFmSelectCarType::setCaptions()
{
    loadCaptions({QStringLiteral("CarType")}, {AdsMain}, ChineseCaptions);
}

void TFmSelectCarType::setupGrid()
{
    // An empty title is passed for the grid.
    setDbgrid({DBGridEh1}, {QString()});
    CalcTotalAmt(DBGridEh1, {QStringLiteral("ctno"), QStringLiteral("ctname")}, {FooterStaticText, FooterCount});
}

bool TFmSelectCarType::selectCarType(QString &CtName)
{
    initialize();
    load(carTypeSql());
    if (!runChoose())
        return false;
    CtName = str(AdsMain, "ctname");
    return true;
}

// ---- customer ---------------------------------------------------------------------------------------------

TFmSelectCustomer::TFmSelectCustomer(QWidget *parent)
    : TFmSelectRecordBase(parent)
{
    setObjectName(QStringLiteral("FmSelectCustomer"));
    setWindowTitle(QStringLiteral("选择客户"));
    // The search is meant to be typed and rerun repeatedly, so Enter leaves focus in the field.
    m_keepFocusOnEnter = true;
    for (const char *c : {"客户编号", "客户名称", "电话号码"})
        addCond(QString::fromUtf8(c));
    // Focus given to the window goes on to the customer name field.
    setFocusProxy(Conds.value(QStringLiteral("客户名称")));
}

void TFmSelectCustomer::ActSearchExecute()
{
    CustomerConditions c;
    c.custNo = cond(QStringLiteral("客户编号"));
    c.custName = cond(QStringLiteral("客户名称"));
    c.telNo = cond(QStringLiteral("电话号码"));
    load(customerSql(c));
}

void TFmSelectCustomer::onShow()
{
    TFmSelectRecordBase::onShow();
    // Focus is set again on each show; the name field always exists, since the constructor creates
    // it.
    Conds.value(QStringLiteral("客户名称"))->setFocus();
}

void TFmSelectCustomer::setCaptions()
{
    loadCaptions({QStringLiteral("Customer")}, {AdsMain}, ChineseCaptions);
}

void TFmSelectCustomer::setupGrid()
{
    setDbgrid({DBGridEh1}, {QString()});
    CalcTotalAmt(DBGridEh1, {QStringLiteral("custno"), QStringLiteral("custName")}, {FooterStaticText, FooterCount});
}

bool TFmSelectCustomer::SelectCustomer(QString &CustNo, QString &CustName)
{
    initialize();
    // The first list is every customer in number order, regardless of the condition fields; the
    // conditions apply only once a search runs.
    load(QStringLiteral("select * from customer order by custno"));
    if (!runChoose())
        return false;
    CustNo = str(AdsMain, "custno");
    CustName = str(AdsMain, "custName");
    return true;
}

// ---- income / expense types ----------------------------------------------------------------------------------

TFmSelectiande::TFmSelectiande(QWidget *parent)
    : TFmSelectRecordBase(parent)
{
    setObjectName(QStringLiteral("FmSelectiande"));
    setWindowTitle(QStringLiteral("选择收入类别"));
    ActSearch->setVisible(false);
    resize(560, 480);
    // Button ids 0, 1 and 2 (income, expense, all) are also the iType values used in the filter
    // below.
    RgKind = new QGroupBox(QStringLiteral("类别"), this);
    RgKind->setObjectName(QStringLiteral("RgKind"));
    auto *lay = new QHBoxLayout(RgKind);
    RgKindGroup = new QButtonGroup(this);
    int id = 0;
    for (const char *t : {"收入", "支出", "全部"}) {
        auto *b = new QRadioButton(QString::fromUtf8(t), RgKind);
        lay->addWidget(b);
        RgKindGroup->addButton(b, id++);
    }
    lay->addStretch(1);
    // "All" starts checked, matching the unfiltered list that load() leaves.
    RgKindGroup->button(2)->setChecked(true);
    BodyLayout->insertWidget(0, RgKind);
    RgKind->hide();
    // Filters the loaded rows locally without a new query; clicking expense, for example, sets the
    // filter "iType=1".
    connect(RgKindGroup, &QButtonGroup::idClicked, this, [this](int i) {
        if (i == 2) {
            AdsMain->setFiltered(false);
        } else {
            AdsMain->setFilter(QStringLiteral("iType=%1").arg(i));
            AdsMain->setFiltered(true);
        }
    });
}

void TFmSelectiande::setCaptions()
{
    setLabels(AdsMain, {{"Itemno", "类别码"}, {"TypeName", "名称"}, {"Remark", "备注"}});
}

void TFmSelectiande::setupGrid()
{
    hideColumns(DBGridEh1, {QStringLiteral("iType")});
    setDbgrid({DBGridEh1}, {QStringLiteral("收支类别")});
    CalcTotalAmt(DBGridEh1, {QStringLiteral("Itemno"), QStringLiteral("TypeName")}, {FooterStaticText, FooterCount});
}

bool TFmSelectiande::SelectIande(QString &ItemNo, QString &TypeName, int &IType)
{
    initialize();
    // IType is in and out: 0 or 1 restricts the query to that kind, and any other value loads kind
    // 2 (all). The kind buttons are shown only when the value is exactly 2.
    setWindowTitle(iandeCaption(IType));
    RgKind->setVisible(IType == 2);
    load(iandeSql(IType == 0 || IType == 1 ? IType : 2));
    if (!runChoose())
        return false;
    ItemNo = str(AdsMain, "Itemno");
    TypeName = str(AdsMain, "TypeName");
    // IType is overwritten with the kind of the chosen record.
    IType = AdsMain->fieldByName(QStringLiteral("iType")).asInteger();
    return true;
}

// ---- employees -------------------------------------------------------------------------------------------------

TFmSelectEmp::TFmSelectEmp(QWidget *parent)
    : TFmSelectRecordBase(parent)
{
    setObjectName(QStringLiteral("FmSelectEmp"));
    setWindowTitle(QStringLiteral("选择员工资料"));
    resize(900, 600);
    TreeDept = new QTreeWidget(this);
    TreeDept->setObjectName(QStringLiteral("TreeDept"));
    TreeDept->setHeaderHidden(true);
    TreeDept->setFixedWidth(200);
    for (const char *c : {"名称:", "职务:", "职员类别:", "职级:", "工号:", "身份证号:"})
        addCond(QString::fromUtf8(c))->installEventFilter(this);
    CbStatus = new QComboBox(PanelCond);
    CbStatus->addItems({QString(), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"),
                        QStringLiteral("离休"), QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")});
    // Index 1, the serving status, is the default; the empty first item is also offered.
    CbStatus->setCurrentIndex(1);
    addCondWidget(QStringLiteral("人员类型:"), CbStatus);
    EdQuick = new QLineEdit(this);
    EdQuick->setObjectName(QStringLiteral("EdQuick"));
    EdQuick->setToolTip(QStringLiteral("输入员工编号,工号,名称,身份证号,电话,系统会自动匹配"));
    EdQuick->setPlaceholderText(EdQuick->toolTip());
    EdQuick->installEventFilter(this);
    // The department tree beside the conditions, the quick search and the list.
    BodyLayout->removeWidget(PanelCond);
    BodyLayout->removeWidget(DBGridEh1);
    auto *split = new QHBoxLayout;
    split->addWidget(TreeDept);
    auto *right = new QVBoxLayout;
    right->addWidget(PanelCond);
    right->addWidget(EdQuick);
    right->addWidget(DBGridEh1, 1);
    split->addLayout(right, 1);
    BodyLayout->addLayout(split, 1);
    moveToTabEnd(DBGridEh1);  // tree, conditions, quick search, then the list
    // Each keystroke tries the fields in this order and stops at the first that locates a record,
    // so a match on id wins over one on work number, name, ID card or phone. Nothing happens
    // before a list is loaded or when the box is cleared.
    connect(EdQuick, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty() || AdsMain->fieldCount() == 0)
            return;
        for (const char *f : {"empid", "empNo", "empcName", "sfzh", "lxdh"})
            if (AdsMain->locate(QString::fromLatin1(f), plat::Variant(t), {true, true}))
                return;
    });
    // Enter chooses the current record only when the list has rows; otherwise focus stays in the
    // box.
    connect(EdQuick, &QLineEdit::returnPressed, this, [this] {
        EdQuick->setFocus();
        if (AdsMain->fieldCount() > 0 && !AdsMain->isEmpty())
            ActExit->trigger();
    });
    // Rows are drawn with a default first colour and a colour taken from their status.
    DBGridEh1->setRowStyleRule([this](const plat::ClientDataSet &ds, int row) {
        return plat::RowStyle{QColor(), statusColour(ds, row)};
    });
    connect(TreeDept, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it, int) { treeClicked(it, false); });
    connect(TreeDept, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it, int) { treeClicked(it, true); });
}

// Up and Down are consumed only when a list is loaded; otherwise the key goes on to the base
// filter and the edit.
bool TFmSelectEmp::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down in the quick search and the condition fields move the list cursor.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)
        && (watched == EdQuick || std::find(Conds.cbegin(), Conds.cend(), watched) != Conds.cend())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && AdsMain->fieldCount() > 0) {
            if (key == Qt::Key_Down)
                AdsMain->next();
            else
                AdsMain->prior();
            return true;
        }
    }
    return TFmSelectRecordBase::eventFilter(watched, event);
}

// If the status column is missing or the status is not one listed here, an invalid colour is
// returned, which leaves the row at its default; "待聘" takes the palette's button colour.
QColor TFmSelectEmp::statusColour(const plat::ClientDataSet &ds, int row) const
{
    const int col = ds.fieldIndex(QStringLiteral("rylb"));
    if (col < 0)
        return {};
    const QString s = ds.valueAt(row, col).toString();
    if (s == QStringLiteral("在职")) return QColor(Qt::blue);
    if (s == QStringLiteral("离职")) return QColor(Qt::gray);
    if (s == QStringLiteral("退休")) return QColor(Qt::green);
    if (s == QStringLiteral("离休")) return QColor(Qt::yellow);
    if (s == QStringLiteral("退养")) return QColor(Qt::red);
    if (s == QStringLiteral("待聘")) return palette().button().color();
    if (s == QStringLiteral("其他")) return QColor(Qt::cyan);
    return {};
}

void TFmSelectEmp::onCreate()
{
    TFmSelectRecordBase::onCreate();
    // The department tree is built once per window, not on each show.
    fillDepartmentTree(TreeDept, rowFetch());
}

void TFmSelectEmp::onShow()
{
    TFmSelectRecordBase::onShow();
    // Kept alive while the list loads and released when onShow returns.
    const StatusShown status(FMainForm, QStringLiteral("正在查找员工资料,请稍候..."));
    // Each show starts from all departments and serving staff only, whatever the condition fields
    // hold.
    m_dept.clear();
    load(employeeSql(QStringLiteral("and rylb='在职'")));
    // A work number from the caller places the cursor on that employee if one matches.
    if (!m_openOn.isEmpty())
        AdsMain->locate(QStringLiteral("empNo"), plat::Variant(m_openOn), {true, false});
}

QString TFmSelectEmp::conditionFields() const
{
    EmployeeConditions c;
    c.name = cond(QStringLiteral("名称:"));
    c.duty = cond(QStringLiteral("职务:"));
    c.kind = cond(QStringLiteral("职员类别:"));
    c.rank = cond(QStringLiteral("职级:"));
    c.empNo = cond(QStringLiteral("工号:"));
    c.idCardNo = cond(QStringLiteral("身份证号:"));
    c.status = CbStatus->currentText();
    return employeeConditions(c);
}

// A click includes sub-departments and a double click asks for the exact department; the root item
// has an empty code. m_dept is remembered so later searches keep the department, always in
// non-exact form.
void TFmSelectEmp::treeClicked(QTreeWidgetItem *item, bool exact)
{
    if (!item)
        return;
    const QString code = item->data(0, CodeTreeBuilder::CodeRole).toString();
    const bool root = code.isEmpty();
    m_dept = code;
    load(employeeSql(employeeDeptCondition(code, exact, root) + conditionFields()));
}

void TFmSelectEmp::ActSearchExecute()
{
    load(employeeSql(conditionFields() + employeeDeptCondition(m_dept, false, false)));
}

void TFmSelectEmp::setCaptions()
{
    setLabels(AdsMain, {{"deptname", "部门"}, {"empid", "编号"},     {"empno", "工号"},  {"empcname", "姓名"},
                        {"xb", "性别"},       {"zj", "职级"},         {"zwzw", "职务"},   {"sfzh", "身份证号"},
                        {"jg", "籍贯"},       {"hyzk", "婚况"},       {"whcd", "学历"},   {"byxx", "毕业学校"},
                        {"lxdh", "联系电话"}, {"yhzh", "银行帐号"}, {"rylb", "状态"}});
}

void TFmSelectEmp::setupGrid()
{
    setDbgrid({DBGridEh1}, {QStringLiteral("资料记录")});
    CalcTotalAmt(DBGridEh1, {QStringLiteral("EmpNo"), QStringLiteral("EmpcName")}, {FooterStaticText, FooterCount});
}

// Nothing is loaded here: onShow fills the list when runChoose shows the window, so m_openOn must
// be set first.
bool TFmSelectEmp::selectEmp(QString &EmpId, QString &EmpNo, QString &EmpName)
{
    // A work number already in the calling box is where the list opens.
    m_openOn = EmpNo.trimmed();
    if (!runChoose())
        return false;
    EmpId = str(AdsMain, "Empid");
    EmpNo = str(AdsMain, "EmpNo");
    EmpName = str(AdsMain, "EmpcName");
    return true;
}

// ---- purchase orders -----------------------------------------------------------------------------------------------

TFmSelectProvBill::TFmSelectProvBill(QWidget *parent)
    : TFmSelectRecordBase(parent)
{
    setObjectName(QStringLiteral("FmSelectProvBill"));
    setWindowTitle(QStringLiteral("选择采购单"));
    resize(900, 620);
    auto *bar = new QWidget(this);
    auto *lay = new QHBoxLayout(bar);
    lay->addWidget(new QLabel(QStringLiteral("日期："), bar));
    const QDate today = QDate::currentDate();
    // The date range starts on the first of the current month and ends today.
    const plat::DateRangeControls range = plat::addDateRange(lay, bar, QDate(today.year(), today.month(), 1), today);
    CkDt1 = range.tick1;
    Dt1 = range.date1;
    CkDt2 = range.tick2;
    Dt2 = range.date2;
    lay->addSpacing(16);
    LbProv = new QLabel(QStringLiteral("所有供应商"), bar);
    LbProv->setStyleSheet(QStringLiteral("color: blue"));
    lay->addWidget(LbProv);
    lay->addSpacing(16);
    CkAudited = new QCheckBox(QStringLiteral("已审核采购单"), bar);
    // Only audited orders are listed by default.
    CkAudited->setChecked(true);
    lay->addWidget(CkAudited);
    lay->addStretch(1);
    BodyLayout->insertWidget(0, bar);
    TreeProv = new QTreeWidget(this);
    TreeProv->setHeaderHidden(true);
    TreeProv->setFixedWidth(200);
    AdsDetail = new plat::ClientDataSet(this);
    DBGridEh2 = new plat::DataGrid(this);
    DBGridEh2->setDataSet(AdsDetail);
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Suppliers on the left; the orders above their lines on the right.
    BodyLayout->removeWidget(DBGridEh1);
    auto *grids = new QSplitter(Qt::Vertical, this);
    // Out of the window and back: the grids go to the end of the tab chain, after the tree.
    for (plat::DataGrid *g : {DBGridEh1, DBGridEh2}) {
        g->setParent(nullptr);
        grids->addWidget(g);
        g->show();
    }
    grids->setChildrenCollapsible(false);
    grids->setSizes({330, 230});
    auto *split = new QHBoxLayout;
    split->addWidget(TreeProv);
    split->addWidget(grids, 1);
    BodyLayout->addLayout(split, 1);
    // Lets eventFilter turn Enter on the order grid into a choice.
    DBGridEh1->installEventFilter(this);
    connect(CkAudited, &QCheckBox::clicked, this, [this] { ActSearchExecute(); });
    // A supplier item shows its name; the root item, which has no parent, brings back "all
    // suppliers".
    connect(TreeProv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it, int) {
        LbProv->setText(it && it->parent() ? it->data(0, CodeTreeBuilder::NameRole).toString() : QStringLiteral("所有供应商"));
        ActSearchExecute();
    });
    // The lines follow the current order however it moves (mouse, keys, a new search).
    connect(AdsMain, &plat::ClientDataSet::currentChanged, this, [this](int) {
        const QString bill = AdsMain->fieldCount() > 0 && !AdsMain->isEmpty() ? str(AdsMain, "BillNo") : QString();
        if (!m_linesLoaded || bill != m_linesBill)
            plat::guarded([this] { loadLines(); });
    });
}

void TFmSelectProvBill::onShow()
{
    TFmSelectRecordBase::onShow();
    // The supplier tree is rebuilt on each show. The root item has no CodeRole, so choosing it
    // gives an empty supplier number.
    TreeProv->clear();
    auto *root = new QTreeWidgetItem(TreeProv, QStringList{QStringLiteral("所有供应商")});
    plat::ClientDataSet rows;
    FetchData(&rows, providerSql());
    if (rows.fieldCount() > 0)
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString no = rows.fieldByName(QStringLiteral("ProvNo")).asString();
            const QString name = rows.fieldByName(QStringLiteral("ProvcName")).asString();
            auto *it = new QTreeWidgetItem(root, QStringList{no + QLatin1Char('-') + name});
            it->setData(0, CodeTreeBuilder::CodeRole, no);
            it->setData(0, CodeTreeBuilder::NameRole, name);
        }
    TreeProv->expandAll();
    // The first search runs only after the tree exists, since it reads the tree's current item.
    ActSearchExecute();
    DBGridEh1->setFocus();  // Enter on an order chooses it
}

void TFmSelectProvBill::ActSearchExecute()
{
    PurchaseConditions c;
    c.audited = CkAudited->isChecked();
    // Dates filter only when both ends are ticked; a single tick is ignored.
    c.useDates = CkDt1->isChecked() && CkDt2->isChecked();
    c.from = Dt1->date();
    c.to = Dt2->date();
    QTreeWidgetItem *it = TreeProv->currentItem();
    // A supplier counts only while its item is still selected, not merely current.
    if (it && it->isSelected())
        c.provNo = it->data(0, CodeTreeBuilder::CodeRole).toString();
    // Reset so the currentChanged handler loads lines for whatever record load() or first() moves
    // to. If neither fires it (for example an empty result), the direct call below still replaces
    // the old lines.
    m_linesLoaded = false;
    load(purchaseSql(c));
    if (AdsMain->fieldCount() > 0)
        AdsMain->first();
    if (!m_linesLoaded)
        loadLines();
}

bool TFmSelectProvBill::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the order grid chooses, as a double click does.
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ActExit->trigger();
            return true;
        }
    }
    return TFmSelectRecordBase::eventFilter(watched, event);
}

void TFmSelectProvBill::loadLines()
{
    // With no orders the bill is empty and purchaseLinesSql gets an empty number.
    const QString bill = AdsMain->fieldCount() > 0 && !AdsMain->isEmpty() ? str(AdsMain, "BillNo") : QString();
    m_linesLoaded = true;
    m_linesBill = bill;
    if (!FetchData(AdsDetail, purchaseLinesSql(bill)))
        AdsDetail->close();
    // Selected rows refer to the previous bill's lines, so they are dropped on each reload.
    DBGridEh2->clearSelection();
    if (AdsDetail->fieldCount() == 0)
        return;
    loadCaptions({QStringLiteral("purchaseDtl")}, {AdsDetail});
    // Line footers are set up once, after the first fetch that returns fields.
    if (!m_linesReady) {
        m_linesReady = true;
        CalcTotalAmt(DBGridEh2, {QStringLiteral("Qty"), QStringLiteral("Amount")}, {FooterSum, FooterSum});
    }
}

void TFmSelectProvBill::setCaptions()
{
    loadCaptions({QStringLiteral("purchase")}, {AdsMain});
}

void TFmSelectProvBill::setupGrid()
{
    setDbgrid({DBGridEh1, DBGridEh2}, {QStringLiteral("采购单主表"), QStringLiteral("采购单明细")});
    CalcTotalAmt(DBGridEh1, {QStringLiteral("GoodsQty"), QStringLiteral("GoodsAmt")}, {FooterSum, FooterSum});
}

bool TFmSelectProvBill::selectProvBill(QString &BillNo, QString &DeptId, QString &DeptName, QString &ProvNo,
                                       QString &ProvName, bool &AllItems, plat::ClientDataSet *&Detail,
                                       QStringList &ItemNos, double &Qty)
{
    // As with employees, onShow does the loading once runChoose shows the window.
    if (!runChoose())
        return false;
    QList<int> rows;
    if (QItemSelectionModel *sel = DBGridEh2->selectionModel())
        for (const QModelIndex &ix : sel->selectedRows())
            rows << ix.row();
    // Rows are sorted so ItemNos follows the grid's order, not the order of clicks.
    std::sort(rows.begin(), rows.end());
    // No selected line means every line of the order is taken.
    const bool all = rows.isEmpty();
    QStringList items;
    if (AdsDetail->fieldCount() > 0) {
        // recNo is 1-based, hence i + 1 below; the original cursor is restored afterwards when
        // there was one.
        const int keep = AdsDetail->recNo();
        for (int i = 0; i < AdsDetail->recordCount(); ++i) {
            if (!all && !rows.contains(i))
                continue;
            AdsDetail->setRecNo(i + 1);
            items << AdsDetail->fieldByName(QStringLiteral("ItemNo")).asString();
        }
        if (keep > 0)
            AdsDetail->setRecNo(keep);
    }
    // The caller keeps the lines after this window is gone: its own copy of them.
    if (Detail) {
        Detail->close();
        if (AdsDetail->fieldCount() > 0)
            Detail->loadPacket(AdsDetail->data());
    }
    BillNo = str(AdsMain, "BillNo");
    DeptId = str(AdsMain, "Deptid");
    DeptName = str(AdsMain, "DeptName");
    ProvNo = str(AdsMain, "ProvNo");
    ProvName = str(AdsMain, "ProvName");
    Qty = AdsMain->fieldByName(QStringLiteral("GoodsQty")).asFloat();
    AllItems = all;
    // Item numbers are appended; anything already in ItemNos stays.
    ItemNos << items;
    return true;
}
