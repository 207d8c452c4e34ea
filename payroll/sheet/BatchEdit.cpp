/*
 * Builds the batch editor window and runs its batches. The clerk picks one wage item from the list
 * fillItems loads, then one method row, then people moved from lst1 (refilled per department node
 * by listDepartment) into lst2. BtnOkClick checks those picks and builds one statement per chosen
 * employee through wage::customStatement or wage::fetchStatement. Only when every statement has
 * been built does it run them one by one, reporting each refused one. DoBatch sets the month and
 * fills the item list and tree before showing the window modally, then reports whether any batch
 * ran.
 */
#include "BatchEdit.h"

#include "CodeTree.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "Dialogs.h"
#include "InputError.h"
#include "SqlQuote.h"
#include "interfaces/MainIntf.h"

#include <QComboBox>
#include <array>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using ormalt::CodeTreeBuilder;

namespace {
// The leading empty entry means no person-type filter in listDepartment. The constructor selects
// index 1 as the default.
const QStringList kPersonTypes = {QString(), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"),
                                  QStringLiteral("离休"), QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")};
// BtnOkClick casts the chosen index straight to wage::BatchOp, so this list's order has to follow
// that enum's order.
const QStringList kOps = {QStringLiteral("置数"), QStringLiteral("统加"), QStringLiteral("统减"), QStringLiteral("统乘"),
                          QStringLiteral("统除")};
} // namespace

TFmBatchEdit::TFmBatchEdit(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmBatchEdit"));
    setWindowTitle(QStringLiteral("批量修改"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(900, 560);
    auto *lay = new QVBoxLayout(this);
    auto *itemRow = new QHBoxLayout;
    auto *itemLabel = new QLabel(QStringLiteral("&a.工资项目:"), this);
    itemRow->addWidget(itemLabel);
    cmbFieldName = new QComboBox(this);
    cmbFieldName->setObjectName(QStringLiteral("cmbFieldName"));
    itemLabel->setBuddy(cmbFieldName); // Alt+A reaches the item list; the "&" is no text
    itemRow->addWidget(cmbFieldName);
    itemRow->addStretch();
    lay->addLayout(itemRow);

    auto *methodsBox = new QGroupBox(this);
    auto *grid = new QGridLayout(methodsBox);
    // Row 0 is the custom operation and rows 1 to 5 fetch a figure. BtnOkClick maps row i to
    // years[i-1] and months[i-1], and for rows 1 and 2 only to truckTypes[i-1].
    const QStringList captions = {QStringLiteral("&b.自定义设置"), QStringLiteral("&c.取泵送方量"), QStringLiteral("&d.取泵送台班数"),
                                  QStringLiteral("&e.取借款数"), QStringLiteral("&f.取请假天数"), QStringLiteral("&g.取员工提成")};
    QStringList truckNames;
    plat::ClientDataSet types;
    if (FetchData(&types, QStringLiteral("select ctname from cartype order by ctname")))
        for (types.first(); !types.eof(); types.next())
            truckNames << types.field(0).asString();
    // The trailing empty name is selected by default and sends an empty truck type, which
    // fetchStatement treats as every pump truck.
    truckNames << QString();
    const QDate today = QDate::currentDate();
    // Each row's input widgets are appended here before the row's button is connected, so the
    // handler of row i copies the groups of rows 0 to i.
    QList<QList<QWidget *>> groups;
    for (int i = 0; i < captions.size(); ++i) {
        auto *rb = new QRadioButton(captions[i], methodsBox);
        rb->setObjectName(QStringLiteral("rd%1").arg(i + 1));
        methods << rb;
        grid->addWidget(rb, i, 0);
        QList<QWidget *> inputs;
        if (i == 0) {
            cmbOp = new QComboBox(methodsBox);
            cmbOp->addItems(kOps);
            cmbOp->setCurrentIndex(-1);
            cmbOp->setObjectName(QStringLiteral("cmbOp"));
            edVal = new QLineEdit(methodsBox);
            edVal->setObjectName(QStringLiteral("edVal"));
            // No key filter: a filter would drop what it cannot take ("1e20" became 120);
            // the value is read whole at OK and refused with a message when it is no number.
            grid->addWidget(cmbOp, i, 1);
            grid->addWidget(new QLabel(QStringLiteral("赋值:"), methodsBox), i, 2);
            grid->addWidget(edVal, i, 3);
            inputs << cmbOp << edVal;
        } else {
            auto *y = new QSpinBox(methodsBox);
            y->setRange(2007, 2099);
            y->setValue(today.year());
            auto *m = new QSpinBox(methodsBox);
            m->setRange(1, 12);
            m->setValue(today.month());
            years << y;
            months << m;
            grid->addWidget(y, i, 1);
            grid->addWidget(m, i, 2);
            inputs << y << m;
            if (i <= 2) {
                auto *t = new QComboBox(methodsBox);
                t->addItems(truckNames);
                t->setCurrentIndex(t->count() - 1);
                truckTypes << t;
                grid->addWidget(t, i, 3);
                inputs << t;
            }
        }
        groups << inputs;
        // Inputs start disabled, since no method is checked when the window opens.
        for (QWidget *w : inputs)
            w->setEnabled(false);
        // Enables a group's inputs exactly when that group's own button is checked.
        connect(rb, &QRadioButton::toggled, this, [groups, i, this](bool) {
            for (int g = 0; g < methods.size(); ++g)
                for (QWidget *w : groups.value(g))
                    w->setEnabled(methods[g]->isChecked());
        });
    }
    grid->addWidget(new QLabel(QStringLiteral("车型为空表示所有泵车!"), methodsBox), captions.size(), 0, 1, 4);
    lay->addWidget(methodsBox);

    auto *people = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    tvDepartinfo = new QTreeWidget(this);
    tvDepartinfo->setHeaderHidden(true);
    left->addWidget(tvDepartinfo);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("人员类型:"), this));
    cmbRylb = new QComboBox(this);
    cmbRylb->addItems(kPersonTypes);
    // Index 1 is the first real person type, so the first listing is filtered by it; choosing the
    // empty entry lists every type.
    cmbRylb->setCurrentIndex(1);
    typeRow->addWidget(cmbRylb);
    left->addLayout(typeRow);
    people->addLayout(left);
    lst1 = new QListWidget(this);
    lst1->setObjectName(QStringLiteral("lst1"));
    lst2 = new QListWidget(this);
    lst2->setObjectName(QStringLiteral("lst2"));
    auto *buttons = new QVBoxLayout;
    auto *right = new QPushButton(QStringLiteral(">"), this);
    auto *allRight = new QPushButton(QStringLiteral(">>"), this);
    auto *back = new QPushButton(QStringLiteral("<"), this);
    auto *allBack = new QPushButton(QStringLiteral("<<"), this);
    allRight->setToolTip(QStringLiteral("Move All Right"));
    back->setToolTip(QStringLiteral("Move Left"));
    allBack->setToolTip(QStringLiteral("Move All Left"));
    for (QPushButton *b : {right, allRight, back, allBack})
        buttons->addWidget(b);
    people->addWidget(lst1);
    people->addLayout(buttons);
    people->addWidget(lst2);
    lay->addLayout(people, 1);

    auto *bottom = new QHBoxLayout;
    ProgressBar = new QProgressBar(this);
    ProgressBar->hide();
    bottom->addWidget(ProgressBar, 1);
    BtnOk = new QPushButton(QStringLiteral("&O.批量修改"), this);
    BtnCancel = new QPushButton(QStringLiteral("返回&ESC"), this);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    lay->addLayout(bottom);

    // Clicking a department node refills lst1 with that node's employees.
    connect(tvDepartinfo, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { listDepartment(); }); });
    connect(right, &QPushButton::clicked, this, [this] { moveRight(false); });
    connect(allRight, &QPushButton::clicked, this, [this] { moveRight(true); });
    connect(back, &QPushButton::clicked, this, [this] { moveLeft(false); });
    connect(allBack, &QPushButton::clicked, this, [this] { moveLeft(true); });
    // A double-click moves one name, the same as the single-arrow buttons.
    connect(lst1, &QListWidget::itemDoubleClicked, this, [this] { moveRight(false); });
    connect(lst2, &QListWidget::itemDoubleClicked, this, [this] { moveLeft(false); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    // Leaving by this button reports Ok when any batch ran in this window, even if all of that
    // batch's statements were refused.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(m_changed ? plat::mrOk : plat::mrCancel); });
}

void TFmBatchEdit::fillItems()
{
    // The combo and itemColumns are cleared and refilled together, so a caption's index is its
    // column's index in itemColumns; BtnOkClick relies on that.
    cmbFieldName->clear();
    itemColumns.clear();
    plat::ClientDataSet q;
    if (FetchData(&q, QStringLiteral("select columnEName,ColumncName from sysFields where tableEName='wage'  and inputType=0 and columnType='N'")))
        for (q.first(); !q.eof(); q.next()) {
            itemColumns << q.field(0).asString().trimmed();
            cmbFieldName->addItem(q.field(1).asString().trimmed());
        }
    // No item is preselected, so BtnOkClick refuses a run until one is picked.
    cmbFieldName->setCurrentIndex(-1);
}

void TFmBatchEdit::fillTree()
{
    ormalt::fillDepartmentTree(tvDepartinfo, rowFetch());
}

void TFmBatchEdit::listDepartment()
{
    const QTreeWidgetItem *item = tvDepartinfo->currentItem();
    const QString code = item ? item->data(0, CodeTreeBuilder::CodeRole).toString() : QString();
    // Lists each employee row with bsys=0 as "empid-name"; BtnOkClick later keeps the part before
    // the first '-' as the id.
    QString sql = QStringLiteral("select empid+'-'+EmpcName from employees where bsys=0 ");
    // With no current node, employees of every department are listed.
    if (!code.isEmpty())
        sql += QStringLiteral(" and  deptid=") + plat::sqlQuoted(code);
    if (!cmbRylb->currentText().isEmpty())
        sql += QStringLiteral(" and rylb=") + plat::sqlQuoted(cmbRylb->currentText());
    // Only lst1 is refilled; names already moved to lst2 stay there, so picks add up across
    // departments.
    lst1->clear();
    plat::ClientDataSet q;
    if (FetchData(&q, sql))
        for (q.first(); !q.eof(); q.next())
            lst1->addItem(q.field(0).asString());
}

void TFmBatchEdit::moveRight(bool all)
{
    // Names are compared exactly, so a name already in lst2 is never added twice.
    auto has = [](QListWidget *l, const QString &t) { return !l->findItems(t, Qt::MatchExactly).isEmpty(); };
    if (all) {
        for (int i = 0; i < lst1->count(); ++i)
            if (!has(lst2, lst1->item(i)->text()))
                lst2->addItem(lst1->item(i)->text());
        // Move-all empties lst1, including names already present in lst2, which simply stay once
        // on the right.
        lst1->clear();
    } else if (QListWidgetItem *it = lst1->currentItem(); it && !has(lst2, it->text())) {
        lst2->addItem(it->text());
        delete lst1->takeItem(lst1->row(it));
    }
}

// Mirror of moveRight, from lst2 back to lst1, with the same duplicate rule.
void TFmBatchEdit::moveLeft(bool all)
{
    auto has = [](QListWidget *l, const QString &t) { return !l->findItems(t, Qt::MatchExactly).isEmpty(); };
    if (all) {
        for (int i = 0; i < lst2->count(); ++i)
            if (!has(lst1, lst2->item(i)->text()))
                lst1->addItem(lst2->item(i)->text());
        lst2->clear();
    } else if (QListWidgetItem *it = lst2->currentItem(); it && !has(lst1, it->text())) {
        lst1->addItem(it->text());
        delete lst2->takeItem(lst2->row(it));
    }
}

void TFmBatchEdit::BtnOkClick()
{
    // A refused run says why once and gives the keys to the box it names, its text selected,
    // so the clerk's next keys mend it ("1x0" then "100" reads 100, never "1x0100").
    const int item = cmbFieldName->currentIndex();
    if (item < 0 || item >= itemColumns.size()) {
        refuseSave(cmbFieldName, QStringLiteral("请选择工资项目"), RefusalBox::Notice);
        return;
    }
    // Radio buttons in one parent are auto-exclusive, so at most one index is found; -1 means none
    // is checked.
    int method = -1;
    for (int i = 0; i < methods.size(); ++i)
        if (methods[i]->isChecked())
            method = i;
    if (method < 0) {
        refuseSave(methods.first(), QStringLiteral("请选择方式"));
        return;
    }
    // Only the custom method has a typed value; the fetch rows read spin boxes, which need no
    // check.
    if (method == 0) {
        if (cmbOp->currentIndex() < 0) {
            refuseSave(cmbOp, QStringLiteral("请选择操作方式"), RefusalBox::Notice);
            return;
        }
        if (edVal->text().trimmed().isEmpty()) {
            refuseSave(edVal, QStringLiteral("请输入值"));
            return;
        }
        try {
            // The text is read here only to refuse a malformed number with its own message, before
            // any statement is built.
            plat::readTypedNumber(edVal->text().trimmed(), QStringLiteral("赋值"));
        } catch (const plat::InputError &e) {
            refuseSave(edVal, QString::fromUtf8(e.what()));
            return;
        }
    }
    if (lst2->count() == 0) {
        // The people are chosen from the list of the department's employees.
        refuseSave(lst1, QStringLiteral("没有指定要批量修改人员"));
        return;
    }
    // itemColumns holds the column behind the chosen caption; both statement builders check it
    // again with isItemColumn.
    const QString column = itemColumns[item];
    QList<QString> ids;
    // The id is the text before the first '-': "A01-Name" gives "A01".
    for (int i = 0; i < lst2->count(); ++i)
        ids << lst2->item(i)->text().section(QLatin1Char('-'), 0, 0);

    // Every statement is built first: a bad value or a division by zero changes nothing.
    QStringList statements;
    for (const QString &id : ids) {
        QString err;
        std::optional<QString> sql;
        if (method == 0) {
            sql = wage::customStatement(column, wage::BatchOp(cmbOp->currentIndex()), edVal->text(), m_month, id, &err);
        } else {
            // Rows 1 to 5 become g 0 to 4, the index into years, months and the Figure array
            // below; only g 0 and 1 have a truck type box.
            const int g = method - 1;
            const auto figure = std::array{wage::Figure::PumpedVolume, wage::Figure::Shifts, wage::Figure::Loans,
                                           wage::Figure::LeaveDays, wage::Figure::Commissions}[size_t(g)];
            // MonthRange::of turns the spin boxes' year and month into the range the figure is
            // summed over, while m_month and id pick the wage row that is updated.
            sql = wage::fetchStatement(figure, column, wage::MonthRange::of(years[g]->value(), months[g]->value()),
                                       g < truckTypes.size() ? truckTypes[g]->currentText() : QString(), m_month, id, &err);
        }
        // A failed build stops before the progress bar appears, so no statement of this run has
        // been executed.
        if (!sql) {
            // A value the operation cannot take ("除数不能被零!") is the value box's to mend.
            if (method == 0)
                refuseSave(edVal, err);
            else
                MsgErrBox(err);
            return;
        }
        statements << *sql;
    }
    ProgressBar->setMaximum(statements.size());
    ProgressBar->setValue(0);
    ProgressBar->show();
    QStringList refused;
    // Statements run one by one; a refused one is noted with its employee id and the rest still
    // run, which needs ids[i] to stay aligned with statements[i].
    for (int i = 0; i < statements.size(); ++i) {
        QString err;
        if (!ExecMySql(statements[i], err, true))
            refused << ids[i] + QStringLiteral(": ") + err;
        ProgressBar->setValue(i + 1);
        // Repaints the progress bar between statements while keeping the clerk's clicks and keys
        // out until the run ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ProgressBar->hide();
    // This is set even when every statement was refused; BtnCancel and DoBatch both read it as a
    // change.
    m_changed = true;
    Q_EMIT rowsChanged();
    if (!refused.isEmpty())
        MsgErrBox(QStringLiteral("以下人员批量修改失败:\r\n") + refused.join(QStringLiteral("\r\n")));
    else
        MsginfoBox(QStringLiteral("批量修改完毕."));
}

bool DoBatch(int AccountSet, const QString &Caption, const QString &Month)
{
    Q_UNUSED(AccountSet);
    Q_UNUSED(Caption);
    // QPointer turns null if the window is destroyed while modal, so deleteLater is only called on
    // a window that still exists.
    QPointer<TFmBatchEdit> dlg = new TFmBatchEdit(nullptr);
    // The month and item list are set before the window shows; BtnOkClick uses m_month for every
    // statement and itemColumns for the column.
    dlg->initialize();
    dlg->setMonth(Month);
    dlg->fillItems();
    dlg->fillTree();
    dlg->setDialogMode(true);
    // Rows a batch changed count however the window is left: its buttons or its title bar.
    bool changed = false;
    // Catches a run whichever way the window closes, since the modal result from BtnCancel is not
    // read here.
    QObject::connect(dlg, &TFmBatchEdit::rowsChanged, [&changed] { changed = true; });
    dlg->showModal();
    if (dlg)
        dlg->deleteLater();
    return changed;
}
