/*
 * Draws the node images and runs two modal tree pickers on a shared base: TFmSelectTreeBase owns
 * the QTreeWidget, fills it from a ClientDataSet through CodeTreeBuilder and closes on a
 * double-click or Enter through ActExit. ActExitExecute refuses to close while no node with a code
 * is selected, and runPicker shows the window modally, re-reads the selected node and saves its
 * code as run info under the class name and a key. The department picker rebuilds its tree in
 * every onShow, so the warehouse-only flag set by the latest SelectDepartInfo call applies, limits
 * the offered departments by the logon's privilege list and marks warehouses with their own icon.
 * The goods-kind picker builds its tree once, in onCreate. Both read the code remembered from the
 * last choice and select it when the tree holds it.
 */
#include "TreePickers.h"

#include "ClientDataSet.h"
#include "CodeTree.h"
#include "PickerSql.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using ormalt::CodeTreeBuilder;

namespace {
// A 16x16 node image drawn here: a folder for a department, a crate for a warehouse;
// the selected state is drawn open / filled in the highlight colour.
QPixmap nodePixmap(bool warehouse, bool selected)
{
    // The transparent fill leaves everything outside the drawn shapes see-through on any row
    // background.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Without antialiasing each line stays one crisp pixel wide at this 16x16 size.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor edge(90, 70, 20);
    // Used only by the folder branch; the crate picks its own brush below.
    const QColor fill = selected ? QColor(255, 200, 60) : QColor(230, 190, 110);
    p.setPen(edge);
    if (warehouse) {
        // The crate is blue when selected and brown otherwise; the rectangle and the two crossing
        // lines make its boards, and the last two lines meet at (7, 1) as a roof.
        p.setBrush(selected ? QColor(120, 160, 230) : QColor(170, 140, 90));
        p.drawRect(2, 5, 11, 9);
        p.drawLine(2, 9, 13, 9);
        p.drawLine(7, 5, 7, 14);
        p.drawLine(2, 5, 7, 1);
        p.drawLine(13, 5, 7, 1);
    } else {
        p.setBrush(fill);
        // The folder body is 13x10 from (1, 4), with a 5x2 tab on top of its left end.
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 5, 2);
        if (selected) {
            // the open flap
            p.setBrush(QColor(255, 230, 150));
            // A slanted quadrilateral over the lower body, lighter than the body fill.
            p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
        }
    }
    return pm;
}

// The view swaps between the two images by the item's selected state, with no code of its own.
QIcon nodeIcon(bool warehouse)
{
    QIcon icon;
    icon.addPixmap(nodePixmap(warehouse, false), QIcon::Normal);
    icon.addPixmap(nodePixmap(warehouse, true), QIcon::Selected);
    return icon;
}
} // namespace

TFmSelectTreeBase::TFmSelectTreeBase(QWidget *parent)
    : TSelectFmBillBaseFm(parent)
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    BodyLayout->addWidget(TreeView1);
    // The tree pickers have no search, so the base window's search action is hidden.
    ActSearch->setVisible(false);
    // A double-click chooses the node (it does not fold it open or shut).
    TreeView1->setExpandsOnDoubleClick(false);
    // The item is made current and selected before ActExit fires, because currentNode accepts only
    // a node that is both.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        if (!item)
            return;
        TreeView1->setCurrentItem(item);
        item->setSelected(true);
        ActExit->trigger();
    });
    // Lets eventFilter see the tree's key presses before the tree handles them.
    TreeView1->installEventFilter(this);
    resize(360, 460);
}

bool TFmSelectTreeBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Both the main Return key and the keypad Enter choose; returning true keeps the tree from
        // handling the key as well.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ActExit->trigger();
            return true;
        }
    }
    return TSelectFmBillBaseFm::eventFilter(watched, event);
}

// An item that is current but not selected, or whose CodeRole data is empty, counts as no choice
// and leaves both outputs untouched.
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

// An empty offered function offers every code; when the data set has no fields the row walk is
// skipped and the tree is filled from an empty builder.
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
    // A remembered code missing from the tree leaves nothing selected, so Enter then shows
    // NoChoiceText.
    if (QTreeWidgetItem *it = CodeTreeBuilder::findItem(TreeView1, remembered)) {
        TreeView1->setCurrentItem(it);
        it->setSelected(true);
    }
}

void TFmSelectTreeBase::ActExitExecute()
{
    QString code, name;
    // Without a chosen node the message is shown and the base exit never runs, so the picker stays
    // open.
    if (!currentNode(code, name)) {
        MsginfoBox(NoChoiceText);
        return;
    }
    TSelectFmBillBaseFm::ActExitExecute();
}

bool TFmSelectTreeBase::runPicker(const QString &key, QString &code, QString &name)
{
    // Created first: the base window's creation puts every window out of dialog mode, and a
    // picker put into it before would lose its Esc on its first opening.
    initialize();
    setDialogMode(true);
    // Opens over the window it was called from (the main window when none is active).
    QWidget *host = QApplication::activeWindow();
    // When no window is active, or the picker itself is, it centres on the main form's handle
    // instead.
    if (!host || host == this)
        host = FMainForm ? FMainForm->GetHandle() : nullptr;
    if (host && host != this)
        move(host->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // Any result but mrOk returns false with code and name unchanged.
    if (showModal() != plat::mrOk)
        return false;
    QString c, n;
    // Read again after the modal loop: the node is what the window held when it closed.
    if (!currentNode(c, n))
        return false;
    // The record is kept under metaObject()->className(), so each picker class keeps its own
    // remembered code; nothing is saved when CommonFunction() gives null.
    if (ICommonFunction *cf = CommonFunction())
        cf->SaveRunInfo(QString::fromLatin1(metaObject()->className()), key, c);
    // The outputs are written only on success.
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
    NoChoiceText = QStringLiteral("请先选择部门!");
}

void TFmSelectDepartInfo::onShow()
{
    TFmSelectTreeBase::onShow();
    // Rebuilding on each show applies the m_stockOnly value set just before runPicker.
    buildTree();
}

void TFmSelectDepartInfo::buildTree()
{
    // The status text stays on the main form for the whole build, as long as this object lives.
    const StatusShown status(FMainForm, QStringLiteral("正在进入部门资料..."));
    QString remembered;
    if (ICommonFunction *cf = CommonFunction())
        cf->ReadRunInfo(QStringLiteral("TFmSelectDepartInfo"), QStringLiteral("deptid"), remembered);
    plat::ClientDataSet rows;
    // The query itself depends on m_stockOnly.
    FetchData(&rows, ormalt::departSql(m_stockOnly));
    LogonInfo *li = Logon();
    ICommonFunction *cf = CommonFunction();
    // Without logon info, or with bCkAcc set, every department is offered; otherwise CheckckPriv
    // decides against ckAcclst, and with no CommonFunction nothing is offered.
    auto offered = [li, cf](const QString &id) {
        if (!li || li->bCkAcc)
            return true;
        return cf && cf->CheckckPriv(id, li->ckAcclst); // the one department-list rule
    };
    fillTree(rows, QStringLiteral("Departid"), QStringLiteral("cName"), offered, remembered);
    // Node images: a department or a warehouse, each with its selected-state image.
    QHash<QString, bool> stock;
    // Without a bStock column the map stays empty and every node gets the department icon.
    if (rows.fieldCount() > 0 && rows.findField(QStringLiteral("bStock")))
        for (rows.first(); !rows.eof(); rows.next())
            stock.insert(rows.fieldByName(QStringLiteral("Departid")).asString(),
                         rows.fieldByName(QStringLiteral("bStock")).asBoolean());
    const QIcon department = nodeIcon(false), warehouse = nodeIcon(true);
    // Every item is walked, and a code absent from the map reads as false and gets the department
    // icon.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        (*it)->setIcon(0, stock.value((*it)->data(0, CodeTreeBuilder::CodeRole).toString()) ? warehouse : department);
}

bool TFmSelectDepartInfo::SelectDepartInfo(QString &DeptId, QString &DeptName)
{
    // The two-argument form always passes false to departSql.
    m_stockOnly = false;
    return runPicker(QStringLiteral("deptid"), DeptId, DeptName);
}

bool TFmSelectDepartInfo::SelectDepartInfo(QString &DeptId, QString &DeptName, bool StockOnly)
{
    m_stockOnly = StockOnly;
    setWindowTitle(QStringLiteral("选择仓库..."));
    NoChoiceText = StockOnly ? QStringLiteral("请先选择仓库!") : QStringLiteral("请先选择部门!");
    return runPicker(QStringLiteral("deptid"), DeptId, DeptName);
}

// ---- goods kinds ----------------------------------------------------------------------------------

TFmSelectMainkindsInfo::TFmSelectMainkindsInfo(QWidget *parent)
    : TFmSelectTreeBase(parent)
{
    setObjectName(QStringLiteral("FmSelectMainkindsInfo"));
    setWindowTitle(QStringLiteral("选择商品分类"));
    NoChoiceText = QStringLiteral("请先选择商品分类!");
}

void TFmSelectMainkindsInfo::onCreate()
{
    TFmSelectTreeBase::onCreate();
    // The goods-kind tree is built once, when the window is created, not on every show.
    const StatusShown status(FMainForm, QStringLiteral("正在进入选择物品分类..."));
    QString remembered;
    if (ICommonFunction *cf = CommonFunction())
        cf->ReadRunInfo(QStringLiteral("TFmSelectMainkindsInfo"), QStringLiteral("kindid"), remembered);
    plat::ClientDataSet rows;
    FetchData(&rows, ormalt::kindSql());
    // The empty function offers every kind.
    fillTree(rows, QStringLiteral("Kindid"), QStringLiteral("KindName"), {}, remembered);
}

bool TFmSelectMainkindsInfo::SelectMainKinds(QString &KindId, QString &KindName)
{
    // The key given here is the one SaveRunInfo stores the choice under.
    return runPicker(QStringLiteral("Kindid"), KindId, KindName);
}
