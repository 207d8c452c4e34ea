#include "PersonPicker.h"

#include "engine/PayrollEngine.h"
#include "OkCancelRow.h"
#include "GridTotals.h"

#include "PersonStatus.h"
#include "SaveChecks.h"

#include "CodeTree.h"
#include "FieldGrid.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "CodeWords.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "RefusedInput.h"
#include "SqlLike.h"
#include "WhereFragment.h"
#include "interfaces/MainIntf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using ormalt::CodeTreeBuilder;

namespace {

// A box of the row input for a column that shows codes by their words (the row's maker, a user
// id shown as the operator's name): it shows the field as the sheet shows it, by the field's
// own display format, follows the row, takes no typing and never writes back.
class WordsBox : public QLineEdit
{
public:
    WordsBox(QWidget *parent, plat::ClientDataSet *ds, const QString &field)
        : QLineEdit(parent)
    {
        setReadOnly(true);
        auto *link = new plat::FieldLink(
            this,
            [this](const plat::Variant &v, const plat::Field *f) {
                setText(f && !v.isEmptyOrNull() ? f->formatValue(v) : QString());
                setCursorPosition(0);
            },
            [] { return plat::Variant(); });
        link->setDataField(ds, field);
        link->refresh();
    }
};
const QStringList kPersonTypes = {QString(), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"),
                                  QStringLiteral("离休"), QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")};
const QStringList kMonthNames = {QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
                                 QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
                                 QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
} // namespace

// ---- person picker ----------------------------------------------------------------------------

TFmAddWage::TFmAddWage(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmAddWage"));
    setWindowTitle(QStringLiteral("新增人员"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(860, 520);
    auto *lay = new QVBoxLayout(this);
    auto *search = new QGridLayout;
    keskar::FieldGrid fields(this, search, 3);
    const auto query = [this] { plat::guarded([this] { Query(); }); };
    edName = fields.condition(QStringLiteral("姓名:"), "edName", query);
    edempid = fields.condition(QStringLiteral("员工编号:"), "edempid", query);
    edempno = fields.condition(QStringLiteral("工号:"), "edempno", query);
    edid = fields.condition(QStringLiteral("身份证号:"), "edid", query);
    edzw = fields.condition(QStringLiteral("职务:"), "edzw", query);
    cmbRylb = fields.add(QStringLiteral("人员类型:"), fields.make<QComboBox>("cmbRylb"));
    cmbRylb->addItems(kPersonTypes);
    cmbRylb->setCurrentIndex(1);
    BtnQry = new QPushButton(QStringLiteral("&F查找"), this);
    search->addWidget(BtnQry, 0, 6);
    lay->addLayout(search);

    auto *split = new QSplitter(Qt::Horizontal, this);
    tvDepartinfo = new QTreeWidget(split);
    tvDepartinfo->setHeaderHidden(true);
    DbgEmp = new plat::DataGrid(split);
    DbgEmp->setObjectName(QStringLiteral("DbgEmp"));
    DbgEmp->setReadOnly(true);
    DbgEmp->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DbgEmp->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdsEmp = new plat::ClientDataSet(this);
    DbgEmp->setDataSet(AdsEmp);
    split->setStretchFactor(1, 1);
    lay->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    ck1 = new QCheckBox(QStringLiteral("我要加入上面所有员工到工资表"), this);
    bottom->addWidget(ck1);
    bottom->addWidget(new QLabel(QStringLiteral("注:按住CTRL可选择多笔记录"), this));
    lbdsp = new QLabel(this);
    bottom->addWidget(lbdsp);
    const keskar::OkCancelRow buttons = keskar::addOkCancel(bottom, this);
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    lay->addLayout(bottom);

    connect(BtnQry, &QPushButton::clicked, this, [this] { plat::guarded([this] { Query(); }); });
    connect(cmbRylb, &QComboBox::activated, this, [this] { plat::guarded([this] { Query(); }); });
    connect(tvDepartinfo, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { chooseNode(false); }); });
    connect(tvDepartinfo, &QTreeWidget::itemDoubleClicked, this, [this] { plat::guarded([this] { chooseNode(true); }); });
    connect(ck1, &QCheckBox::toggled, this, [this](bool on) { DbgEmp->setEnabled(!on); });
    connect(DbgEmp, &QAbstractItemView::doubleClicked, this, [this] { setModalResult(plat::mrOk); });
    keskar::endModalOnOkCancel(this, buttons);
    connect(AdsEmp, &plat::ClientDataSet::currentChanged, this, [this](int) {
        lbdsp->setVisible(AdsEmp->isActive() && !AdsEmp->isEmpty());
        if (!lbdsp->isVisibleTo(this))
            return;
        const QString t = AdsEmp->fieldByName(QStringLiteral("rylb")).asString().trimmed();
        const QStringList names{QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("试用")};
        const int i = QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}.indexOf(t);
        lbdsp->setText(i >= 0 ? names[i] : t);
        // The coded types in their own colours: in service blue, left gray, on trial green.
        const QColor colours[] = {QColor(Qt::blue), QColor(Qt::gray), QColor(Qt::darkGreen)};
        lbdsp->setStyleSheet(i >= 0 ? QStringLiteral("color: %1").arg(colours[i].name()) : QString());
    });
    // Each person's row in the colour of the person type.
    keskar::colourRowsByStatus(DbgEmp, QStringLiteral("rylb"));
}

void TFmAddWage::FillTree()
{
    ormalt::fillDepartmentTree(tvDepartinfo, rowFetch());
    // The month of the sheet the persons are added to ("202403": 三月), not today's.
    const QString monthName = kMonthNames.value(m_month.mid(4, 2).toInt() - 1);
    tvDepartinfo->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("%1入职员工").arg(monthName)}));
    tvDepartinfo->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("%1离职员工").arg(monthName)}));
    tvDepartinfo->expandAll();
}

void TFmAddWage::chooseNode(bool exact)
{
    const QTreeWidgetItem *item = tvDepartinfo->currentItem();
    const QString code = item ? item->data(0, CodeTreeBuilder::CodeRole).toString() : QString();
    if (code.isEmpty())
        m_deptFragment.clear();
    else if (exact)
        m_deptFragment = QStringLiteral(" and e.Deptid=") + plat::sqlQuoted(code);
    else
        m_deptFragment = keskar::WhereFragment().contains(QStringLiteral("e.Deptid"), code).text();
    Query();
}

void TFmAddWage::Query()
{
    keskar::WhereFragment w;
    w.contains(QStringLiteral("e.empcName"), edName->text())
        .equals(QStringLiteral("e.empid"), edempid->text())
        .equals(QStringLiteral("e.empno"), edempno->text())
        .contains(QStringLiteral("e.sfzh"), edid->text())
        .contains(QStringLiteral("e.zwzw"), edzw->text())
        .equals(QStringLiteral("e.rylb"), cmbRylb->currentText());
    const QString sql = QStringLiteral("select d.cName DeptName,e.empno,e.empcName,e.xb,e.zwzw,e.pyrq,e.lzrq,e.rylb,e.empid from Employees e "
                                       " left join Depart d on e.Deptid=d.departid where %1 and e.bsys=0 and e.empid not in "
                                       "(select empid from wage where wageym=%2 )")
                            .arg(QStringLiteral("1=1 ") + w.text() + m_deptFragment, plat::sqlQuoted(m_month));
    FetchData(AdsEmp, sql);
    setDbgrid({DbgEmp}, {QStringLiteral("人员")});
    loadCaptions({QStringLiteral("employees")}, {AdsEmp});
    keskar::setTotals(DbgEmp, {QStringLiteral("DeptName"), {QStringLiteral("empid")}});
    LoadFieldLayout(QString());
}

QStringList TFmAddWage::chosen() const
{
    QStringList ids;
    if (!AdsEmp->isActive() || AdsEmp->isEmpty())
        return ids;
    const int col = AdsEmp->fieldIndex(QStringLiteral("empid"));
    if (ck1->isChecked()) {
        for (int r = 0; r < AdsEmp->recordCount(); ++r)
            ids << AdsEmp->valueAt(r, col).toString();
        return ids;
    }
    const QModelIndexList rows = DbgEmp->selectionModel() ? DbgEmp->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.size() <= 1) {
        ids << AdsEmp->fieldByName(QStringLiteral("empid")).asString();
        return ids;
    }
    for (const QModelIndex &i : rows)
        ids << AdsEmp->valueAt(i.row(), col).toString();
    return ids;
}

bool SelectEmp(int AccountSet, const QString &Month, QStringList &List)
{
    Q_UNUSED(AccountSet);
    QPointer<TFmAddWage> dlg = new TFmAddWage(nullptr);
    dlg->initialize();
    dlg->setMonth(Month);
    dlg->FillTree();
    dlg->Query();
    dlg->setDialogMode(true);
    const bool ok = dlg->showModal() == plat::mrOk && dlg;
    QStringList ids = ok ? dlg->chosen() : QStringList();
    if (dlg)
        dlg->deleteLater();
    ids.removeAll(QString());
    if (ids.isEmpty())
        return false;
    List = ids;
    return true;
}

// ---- row input --------------------------------------------------------------------------------

TFmWageEd::TFmWageEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmWageEd"));
    setWindowTitle(QStringLiteral("编辑"));
    ActPre->setText(QStringLiteral("&U上条"));
    ActNext->setText(QStringLiteral("&N下条"));
    ActOk->setText(QStringLiteral("&O确定"));
    ActCancel->setText(QStringLiteral("&C取消"));
    ActSaveAndInsert->setText(QStringLiteral("&S保存"));
    saveAndInsertTag = 100;
    // The rows are the sheet's: S保存 saves the row and never adds one. The buttons keep
    // their places while a row is typed into, and 取消 asks before it drops what was typed.
    saveOnly = true;
    cancelAsks = true;
    auto *find = new QHBoxLayout;
    ckFilter = new QCheckBox(QStringLiteral("F2 模糊查询"), this);
    ckFilter->setChecked(true);
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    BtnSearch = new QPushButton(QStringLiteral("查找"), this);
    find->addWidget(ckFilter);
    find->addWidget(edFind);
    find->addWidget(BtnSearch);
    find->addStretch();
    BodyLayout->addLayout(find);
    setToolTip(QStringLiteral("说明:按↑或↓键来跳动数据项,按←或→可实现员工切换."));
    if (RzStatusPanel)
        RzStatusPanel->setText(toolTip());
    connect(BtnSearch, &QPushButton::clicked, this, [this] { plat::guarded([this] { search(); }); });
    connect(edFind, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { search(); }); });
    connect(edFind, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.isEmpty() && dataSet())
            dataSet()->setFiltered(false);
    });
}

void TFmWageEd::buildFields(plat::DataGrid *grid)
{
    auto *area = new QWidget(this);
    auto *g = new QGridLayout(area);
    int n = 0;
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    for (int c : grid->visibleColumns()) {
        const plat::GridColumn &col = grid->column(c);
        plat::Field *f = dataSet() ? dataSet()->findField(col.fieldName) : nullptr;
        if (!f)
            continue;
        auto *label = new QLabel(col.title.isEmpty() ? f->displayLabel() : col.title, area);
        const bool editable = !col.readOnly && !grid->isReadOnly();
        QLineEdit *e = nullptr;
        if (!editable && plat::isCodeWordsFormat(f->displayFormat())) {
            e = new WordsBox(area, dataSet(), col.fieldName);
        } else {
            auto *bound = new plat::DbEdit(area);
            bound->setDataField(dataSet(), col.fieldName);
            e = bound;
        }
        e->setObjectName(col.fieldName);
        // A column the sheet takes no typing in shows only, greyed, whatever the row does.
        e->setEnabled(editable);
        QString hint = f->displayLabel();
        plat::ClientDataSet q;
        if (FetchData(&q, QStringLiteral("select Express from sysfields where tableename='wage' and columneName=%1 and InputType=1 "
                                         "and (Express<>'' or Express is not null)")
                              .arg(plat::sqlQuoted(col.fieldName)))
            && !q.isEmpty() && !q.field(0).asString().isEmpty())
            hint += QStringLiteral("=\r\n") + q.field(0).asString();
        e->setToolTip(hint);
        label->setToolTip(hint);
        // ten to a column, the columns side by side
        g->addWidget(label, n % 10, (n / 10) * 2);
        g->addWidget(e, n % 10, (n / 10) * 2 + 1);
        editors << e;
        if (c == current && e->isEnabled())
            m_start = e;
        ++n;
    }
    BodyLayout->insertWidget(0, area);
    if (!m_start)
        for (QLineEdit *e : std::as_const(editors))
            if (e->isEnabled()) {
                m_start = e;
                break;
            }
}

void TFmWageEd::onShow()
{
    TFmBillBaseEd::onShow();
    // The caret starts in the item the user double-clicked, never in the finder: typed
    // digits would filter the sheet instead of entering pay.
    if (m_start) {
        m_start->setFocus(Qt::OtherFocusReason);
        m_start->selectAll();
    }
}

void TFmWageEd::search()
{
    plat::ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    const QString text = edFind->text();
    if (text.isEmpty()) {
        ds->setFiltered(false);
    } else {
        const bool like = ckFilter->isChecked();
        const QString v = like ? plat::likePattern(text) : plat::sqlQuoted(text);
        ds->setFilter(like ? QStringLiteral("EmpNo like %1 or EmpcName like %1").arg(v) : QStringLiteral("EmpNo=%1 or EmpcName=%1").arg(v));
        ds->setFiltered(true);
        if (ds->isEmpty()) {
            refuseSave(edFind, QStringLiteral("无记录")); // what is typed next replaces the text that found no one
            return;
        }
    }
    // Found: the box stays ready for the next search, its text selected.
    edFind->selectAll();
    edFind->setFocus();
}

bool TFmWageEd::onKeyDown(QKeyEvent *event)
{
    const bool consumed = moveByKey(event);
    // The finder's check box never keeps the caret: its edit takes it, text selected.
    if (ckFilter->hasFocus()) {
        edFind->setFocus();
        edFind->selectAll();
    }
    return consumed;
}

bool TFmWageEd::moveByKey(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_F2 && key != Qt::Key_Left && key != Qt::Key_Right)
        return TFmBillBaseEd::onKeyDown(event);
    // As Enter and Tab everywhere: the box being typed into hands its text over before the caret
    // or the row moves. A text it refuses has been said once and keeps the box, its text
    // selected; the key moves nothing, so the correction typed next lands where it was meant.
    QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus) && !plat::commitFocusedEditor(focus, this))
        return true;
    plat::ClientDataSet *ds = dataSet();
    const int at = editors.indexOf(qobject_cast<QLineEdit *>(focus));
    // The item boxes that take typing, before and after the one with the caret.
    const auto enterable = [this](int from, int step) -> QLineEdit * {
        for (int i = from + step; i >= 0 && i < editors.size(); i += step)
            if (editors[i]->isEnabled() && !editors[i]->isReadOnly())
                return editors[i];
        return nullptr;
    };
    switch (key) {
    // Up and Down move as Shift+Tab and Tab do: the box reached shows its text selected, so the
    // value typed next replaces it.
    case Qt::Key_Up:
        if (QLineEdit *e = at > 0 ? enterable(at, -1) : nullptr)
            e->setFocus(Qt::BacktabFocusReason);
        return true;
    case Qt::Key_Down:
        if (QLineEdit *e = at >= 0 ? enterable(at, 1) : focus == edFind ? enterable(-1, 1) : nullptr)
            e->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_F2:
        edFind->setFocus();
        return true;
    default: {
        if (!ds || ds->isEmpty())
            return true;
        const bool forward = key == Qt::Key_Right;
        if (forward ? ds->recNo() >= ds->recordCount() : ds->recNo() <= 1)
            return true;
        if (!plat::commitEditors(this))
            return true;
        if (ds->state() == plat::DataSetState::Edit) {
            if (MsgYesnoBox(QStringLiteral("是否保存当前数据?")) == plat::IdYes)
                ActSaveAndInsertExecute(); // the "&S保存" save; a refused one ends here, on the row
            else
                ds->cancel();
        }
        // As 下条 and 上条 move: the state line and the buttons follow the row.
        forward ? ActNextExecute() : ActPreExecute();
        return true;
    }
    }
}

bool TFmWageEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    if (!ds)
        return false;
    // A value too large for its item is refused naming the item; its box takes the keys.
    keskar::SaveRefusal tooLarge;
    if (!wage::valuesFitColumns(*ds, tooLarge.message, &tooLarge.field)) {
        refuseSave(*ds, tooLarge);
        return false;
    }
    return TFmBillBaseEd::DoSave(Err);
}

bool WageEdit(plat::DataGrid *Grid, plat::ClientDataSet *DataSet, const QString &Table, const QStringList &Fields)
{
    Q_UNUSED(Fields);
    QPointer<TFmWageEd> dlg = new TFmWageEd(nullptr);
    dlg->initialize();
    dlg->setDataSet(DataSet);
    dlg->FTableName = Table;
    dlg->FKeyField = QStringLiteral("wageno");
    dlg->buildFields(Grid);
    dlg->setDialogMode(true);
    const bool ok = dlg->showModal() == plat::mrOk;
    if (dlg)
        dlg->deleteLater();
    return ok;
}
