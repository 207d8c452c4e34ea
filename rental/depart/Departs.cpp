/*
 * Runs the department window, with a code tree and the department list side by side in a splitter.
 * onCreate loads the list and builds the tree. Clicking a node reloads the list with a code-prefix
 * query, and the tree's popup menu starts a new department or sub-department. A sub-department is
 * marked by m_subDepart: NewSubDepartExecute sets it, AdsMainNewRecord reads it to take the
 * current node's code as the prefix of the new code, and ActNewExecute clears it on return. New
 * and edit both open DepartsEdit on AdsMain.
 */
#include "Departs.h"

#include "DepartsEd.h"

#include "CodeTree.h"
#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using ormalt::CodeTreeBuilder;

namespace {
// bSys=0 keeps system rows out of both statements this window lists with.
const QString kListSql = QStringLiteral("select * from Depart where bSys=0 order by Departid ");
const QString kRootText = QStringLiteral("全部");

// Counts a node's ancestors. A top-level item has depth 0, a node directly under it depth 1, and
// that node's child depth 2.
int treeDepth(const QTreeWidgetItem *item)
{
    int d = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++d;
    return d;
}
} // namespace

TFmDepart::TFmDepart(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmDepart"));
    setWindowTitle(QStringLiteral("部门设置"));

    tvDepartinfo = new QTreeWidget(this);
    tvDepartinfo->setObjectName(QStringLiteral("tvDepartinfo"));
    tvDepartinfo->setHeaderHidden(true);
    tvDepartinfo->setContextMenuPolicy(Qt::CustomContextMenu);
    DbgDepart = new plat::DataGrid(this);
    DbgDepart->setObjectName(QStringLiteral("DbgDepart"));
    DbgDepart->setReadOnly(true);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvDepartinfo);
    split->addWidget(DbgDepart);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 500});
    BodyLayout->addWidget(split);
    // Departments are found by their tree, as goods kinds are: no search of their own to offer.
    ActSearch->setVisible(false);

    PopupMenu = new QMenu(this);
    ActNewDepart = PopupMenu->addAction(QStringLiteral("新建分类"), this, [this] { ActNew->execute(); });
    ActNewSubDepart = PopupMenu->addAction(QStringLiteral("新建子分类"), this, [this] { NewSubDepartExecute(); });
    ActNewSubDepart->setEnabled(false);

    connect(tvDepartinfo, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { tvDepartinfoClick(); }); });
    connect(tvDepartinfo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenuPopup(tvDepartinfo->itemAt(pos));
        PopupMenu->popup(tvDepartinfo->viewport()->mapToGlobal(pos));
    });
    connect(DbgDepart, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { DbgDepartDblClick(); }); });
}

void TFmDepart::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = kListSql;
    // The status text stays shown while this scope runs, which covers the loading below.
    const StatusShown status(FMainForm, QStringLiteral("正在进入部门资料管理系统..."));
    DbgDepart->setDataSet(AdsMain);
    loadList(kListSql);
    FillDataToTree();
}

void TFmDepart::onShow()
{
    TFmBillBaseFmEx::onShow();
    // Each show starts without the sub-department flag, so a leftover flag cannot give a new
    // top-level department a prefix.
    m_subDepart = false;
    SetsUniqueTable(QStringLiteral("depart"));
    FTableName = QStringLiteral("depart");
    FKeyField = QStringLiteral("departid");
}

void TFmDepart::FillDataToTree()
{
    ormalt::fillDepartmentTree(tvDepartinfo, rowFetch(), kRootText);
}

QTreeWidgetItem *TFmDepart::FindNode(const QString &Code) const
{
    // Example: "001002" has the parent code "001" and yields that node. A code with an empty
    // parent code yields nullptr without searching the tree.
    const QString parent = CodeTreeBuilder::parentCode(Code);
    return parent.isEmpty() ? nullptr : CodeTreeBuilder::findItem(tvDepartinfo, parent);
}

std::optional<DepartInfo> TFmDepart::nodeInfo(const QTreeWidgetItem *item)
{
    if (!item)
        return std::nullopt;
    const QString code = item->data(0, CodeTreeBuilder::CodeRole).toString();
    // A node without a stored code, such as the "全部" root, stands for no department.
    if (code.isEmpty())
        return std::nullopt;
    return DepartInfo{code, item->data(0, CodeTreeBuilder::NameRole).toString(), treeDepth(item)};
}

void TFmDepart::loadList(const QString &sql)
{
    FetchData(AdsMain, sql);
    setDbgrid({DbgDepart}, {QStringLiteral("部门资料")});
    loadCaptions({QStringLiteral("Depart")}, {AdsMain});
    LoadFieldLayout(QString());
}

void TFmDepart::tvDepartinfoClick()
{
    // Example: the node "001" lists 001, 001001 and every deeper code that starts with 001,
    // because the like pattern is the code plus "%". A node without a department reloads the full
    // list.
    if (const auto info = nodeInfo(tvDepartinfo->currentItem()))
        loadList(QStringLiteral("select * from Depart where bSys=0 and Departid like %1 order by Departid")
                     .arg(QuotedStr(info->code + QLatin1Char('%'))));
    else
        loadList(kListSql);
}

void TFmDepart::PopupMenuPopup(QTreeWidgetItem *item)
{
    // Two levels of departments are made here; deeper codes that exist keep their place.
    if (const auto info = nodeInfo(item))
        ActNewSubDepart->setEnabled(info->level < 2);
}

void TFmDepart::NewSubDepartExecute()
{
    // Sets the flag that AdsMainNewRecord reads, then runs the ordinary new action.
    m_subDepart = true;
    ActNew->execute();
}

void TFmDepart::DbgDepartDblClick()
{
    // In pick mode a double-click closes the window on the current row instead of editing it.
    if (FPickMode)
        ActExit->execute();
    else
        ActEdit->execute();
}

void TFmDepart::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    QString prefix;
    // The prefix is taken only for a sub-department, and only when a department node is current;
    // otherwise the service gets an empty prefix. Example: a sub-department under 001 asks for a
    // "Depart" number with prefix 001.
    if (m_subDepart)
        if (const auto info = nodeInfo(tvDepartinfo->currentItem()))
            prefix = info->code;
    ICommonFunction *cf = CommonFunction();
    AdsMain->fieldByName(QStringLiteral("DepartId"))
        .setValue(plat::Variant(cf ? cf->GetBillNo(QStringLiteral("Depart"), prefix) : QString()));
    // A new department starts as no warehouse, stamped with the current date and time and with the
    // logged-on user, or an empty string with no logon.
    AdsMain->fieldByName(QStringLiteral("bStock")).setValue(plat::Variant(false));
    AdsMain->fieldByName(QStringLiteral("CreateTime")).setValue(plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    AdsMain->fieldByName(QStringLiteral("Creater")).setValue(plat::Variant(Logon() ? Logon()->UserId : QString()));
}

void TFmDepart::ActNewExecute()
{
    // Clears m_subDepart on every way out of this method, including an exception from the base
    // action or the editor, so the next new department is top-level unless asked otherwise.
    struct ClearFlag
    {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clear{m_subDepart};
    TFmBillBaseFmEx::ActNewExecute();
    DepartsEdit(AdsMain);
    ActRefreshExecute(); // the refresh action itself is hidden (and so disabled) in the list windows
}

void TFmDepart::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    DepartsEdit(AdsMain);
}

void TFmDepart::ActRefreshExecute()
{
    TFmBillBaseFmEx::ActRefreshExecute();
    // The tree is rebuilt after every refresh, so added, renamed or removed departments appear in
    // it.
    FillDataToTree();
}
