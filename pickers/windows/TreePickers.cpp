#include "TreePickers.h"

#include "ClientDataSet.h"
#include "CodeTree.h"
#include "PickerSql.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using ormalt::CodeTreeBuilder;

TFmSelectTreeBase::TFmSelectTreeBase(QWidget *parent)
    : TSelectFmBillBaseFm(parent)
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    BodyLayout->addWidget(TreeView1);
    ActSearch->setVisible(false);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) { ActExit->trigger(); });
    TreeView1->installEventFilter(this);
    resize(360, 460);
}

bool TFmSelectTreeBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ActExit->trigger();
            return true;
        }
    }
    return TSelectFmBillBaseFm::eventFilter(watched, event);
}

bool TFmSelectTreeBase::currentNode(QString &code, QString &name) const
{
    QTreeWidgetItem *it = TreeView1->currentItem();
    if (!it || !it->isSelected())
        return false;
    const QString c = it->data(0, CodeTreeBuilder::CodeRole).toString();
    if (c.isEmpty())
        return false;
    code = c;
    name = it->data(0, CodeTreeBuilder::NameRole).toString();
    return true;
}

void TFmSelectTreeBase::fillTree(plat::ClientDataSet &rows, const QString &codeField, const QString &nameField,
                                 const std::function<bool(const QString &)> &offered, const QString &remembered)
{
    CodeTreeBuilder b;
    if (rows.fieldCount() > 0)
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString code = rows.fieldByName(codeField).asString();
            if (!offered || offered(code))
                b.add(code, rows.fieldByName(nameField).asString());
        }
    b.fillTree(TreeView1);
    if (QTreeWidgetItem *it = CodeTreeBuilder::findItem(TreeView1, remembered)) {
        TreeView1->setCurrentItem(it);
        it->setSelected(true);
    }
}

bool TFmSelectTreeBase::runPicker(const QString &key, QString &code, QString &name)
{
    setDialogMode(true);
    if (showModal() != plat::mrOk)
        return false;
    QString c, n;
    if (!currentNode(c, n))
        return false;
    if (ICommonFunction *cf = CommonFunction())
        cf->SaveRunInfo(QString::fromLatin1(metaObject()->className()), key, c);
    code = c;
    name = n;
    return true;
}

// ---- departments and warehouses ---------------------------------------------------------------

TFmSelectDepartInfo::TFmSelectDepartInfo(QWidget *parent)
    : TFmSelectTreeBase(parent)
{
    setObjectName(QStringLiteral("FmSelectDepartInfo"));
    setWindowTitle(QStringLiteral("选择部门资料"));
}

void TFmSelectDepartInfo::onShow()
{
    TFmSelectTreeBase::onShow();
    buildTree();
}

void TFmSelectDepartInfo::buildTree()
{
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在进入部门资料..."));
    QString remembered;
    if (ICommonFunction *cf = CommonFunction())
        cf->ReadRunInfo(QStringLiteral("TFmSelectDepartInfo"), QStringLiteral("deptid"), remembered);
    plat::ClientDataSet rows;
    FetchData(&rows, ormalt::departSql(m_stockOnly));
    LogonInfo *li = Logon();
    ICommonFunction *cf = CommonFunction();
    auto offered = [li, cf](const QString &id) {
        if (!li || li->bCkAcc)
            return true;
        return cf ? cf->CheckckPriv(id, li->ckAcclst) : ormalt::inAccessList(id, li->ckAcclst);
    };
    fillTree(rows, QStringLiteral("Departid"), QStringLiteral("cName"), offered, remembered);
    if (FMainForm)
        FMainForm->ClearStatus();
}

bool TFmSelectDepartInfo::SelectDepartInfo(QString &DeptId, QString &DeptName)
{
    m_stockOnly = false;
    return runPicker(QStringLiteral("deptid"), DeptId, DeptName);
}

bool TFmSelectDepartInfo::SelectDepartInfo(QString &DeptId, QString &DeptName, bool StockOnly)
{
    m_stockOnly = StockOnly;
    setWindowTitle(QStringLiteral("选择仓库..."));
    return runPicker(QStringLiteral("deptid"), DeptId, DeptName);
}

// ---- goods kinds ----------------------------------------------------------------------------------

TFmSelectMainkindsInfo::TFmSelectMainkindsInfo(QWidget *parent)
    : TFmSelectTreeBase(parent)
{
    setObjectName(QStringLiteral("FmSelectMainkindsInfo"));
    setWindowTitle(QStringLiteral("选择商品分类"));
}

void TFmSelectMainkindsInfo::onCreate()
{
    TFmSelectTreeBase::onCreate();
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在进入选择物品分类..."));
    QString remembered;
    if (ICommonFunction *cf = CommonFunction())
        cf->ReadRunInfo(QStringLiteral("TFmSelectMainkindsInfo"), QStringLiteral("kindid"), remembered);
    plat::ClientDataSet rows;
    FetchData(&rows, ormalt::kindSql());
    fillTree(rows, QStringLiteral("Kindid"), QStringLiteral("KindName"), {}, remembered);
    if (FMainForm)
        FMainForm->ClearStatus();
}

bool TFmSelectMainkindsInfo::SelectMainKinds(QString &KindId, QString &KindName)
{
    return runPicker(QStringLiteral("Kindid"), KindId, KindName);
}
