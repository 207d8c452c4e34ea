/*
 * Shows the kind tree beside a read-only grid of Mainkinds rows, and clicking a node reloads the
 * grid with that kind and the codes under it. New, edit and delete open the kind editor modally
 * and then refresh both the grid and the tree. The popup's sub-kind entry sets m_subKind, so the
 * new-record hook numbers the code under the current node.
 */
#include "Mainkinds.h"

#include "KindTree.h"
#include "MainkindsEd.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kListSql = QStringLiteral("select * from Mainkinds ");
const QString kTitle = QStringLiteral("物品分类");
}

TFmMainKinds::TFmMainKinds(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmMainKinds"));
    setWindowTitle(kTitle);

    tvMainkindsInfo = new QTreeWidget(this);
    tvMainkindsInfo->setObjectName(QStringLiteral("tvMainkindsInfo"));
    tvMainkindsInfo->setHeaderHidden(true);
    tvMainkindsInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    DbgMainKinds = new plat::DataGrid(this);
    DbgMainKinds->setObjectName(QStringLiteral("DbgMainKinds"));
    DbgMainKinds->setReadOnly(true);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvMainkindsInfo);
    split->addWidget(DbgMainKinds);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 480});
    BodyLayout->addWidget(split);
    ActSearch->setVisible(false);

    PopupMenu = new QMenu(this);
    // The plain new action leaves m_subKind false, so the new code gets no parent prefix.
    ActNewKind = PopupMenu->addAction(QStringLiteral("新增分类"), this, [this] { ActNew->execute(); });
    ActNewSubKind = PopupMenu->addAction(QStringLiteral("新增子分类"), this, [this] { NewSubKindExecute(); });
    ActNewSubKind->setEnabled(false);

    connect(tvMainkindsInfo, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { tvMainkindsInfoClick(); }); });
    connect(tvMainkindsInfo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The sub-kind entry is set for the node under the cursor before the menu opens; an empty
        // spot or "全部" leaves it as it was.
        PopupMenuPopup(tvMainkindsInfo->itemAt(pos));
        PopupMenu->popup(tvMainkindsInfo->viewport()->mapToGlobal(pos));
    });
    connect(DbgMainKinds, &QAbstractItemView::doubleClicked, this, [this] {
        plat::guarded([this] { FPickMode ? ActExit->execute() : ActEdit->execute(); });
    });
}

void TFmMainKinds::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    m_treeRows = new plat::ClientDataSet(this);
    FBaseSql = kListSql;
    const StatusShown status(FMainForm, QStringLiteral("正在进入物品分类系统..."));
    FetchData(AdsMain, kListSql);
    DbgMainKinds->setDataSet(AdsMain);
    setDbgrid({DbgMainKinds}, {kTitle});
    FillDataToTree();
}

void TFmMainKinds::onShow()
{
    TFmBillBaseFmEx::onShow();
    m_subKind = false;
    SetsUniqueTable(QStringLiteral("Mainkinds"));
    FTableName = QStringLiteral("Mainkinds");
    FKeyField = QStringLiteral("kindid");
    loadCaptions({QStringLiteral("Mainkinds")}, {AdsMain});
}

void TFmMainKinds::FillDataToTree()
{
    arnolt::fillKindTree(this, m_treeRows, tvMainkindsInfo);
    // The first top-level item is the "全部" root, so after each rebuild the selection returns to
    // it.
    tvMainkindsInfo->setCurrentItem(tvMainkindsInfo->topLevelItem(0));
}

void TFmMainKinds::loadList(const QString &sql)
{
    FetchData(AdsMain, sql);
    setDbgrid({DbgMainKinds}, {kTitle});
    loadCaptions({QStringLiteral("Mainkinds")}, {AdsMain});
    LoadFieldLayout(QString());
}

void TFmMainKinds::tvMainkindsInfoClick()
{
    // Example: a node with code "001" lists the kinds whose kindid is like '001%', such as 001 and
    // 001002, while "全部" or no node lists every row.
    if (const auto kind = arnolt::kindOf(tvMainkindsInfo->currentItem()))
        loadList(QStringLiteral("select * from Mainkinds where kindid like %1 order by kindid")
                     .arg(QuotedStr(kind->code + QLatin1Char('%'))));
    else
        loadList(kListSql);
}

void TFmMainKinds::PopupMenuPopup(QTreeWidgetItem *item)
{
    // Two levels are made here; deeper codes that exist keep their place in the tree.
    if (const auto kind = arnolt::kindOf(item))
        ActNewSubKind->setEnabled(kind->level < 2);
}

void TFmMainKinds::NewSubKindExecute()
{
    m_subKind = true;
    ActNew->execute();
}

void TFmMainKinds::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    QString parent;
    // Only a sub-kind request uses the current node's code as the prefix. Without CommonFunction,
    // KindId is set to an empty string.
    if (m_subKind)
        if (const auto kind = arnolt::kindOf(tvMainkindsInfo->currentItem()))
            parent = kind->code;
    ICommonFunction *cf = CommonFunction();
    AdsMain->fieldByName(QStringLiteral("KindId"))
        .setValue(plat::Variant(cf ? cf->GetBillNo(QStringLiteral("bMainKinds"), parent) : QString()));
}

void TFmMainKinds::ActNewExecute()
{
    // ClearFlag resets m_subKind whenever the method leaves, including through an exception from
    // the base action or the editor, so a sub-kind request never carries over to the next new
    // record.
    struct ClearFlag
    {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clear{m_subKind};
    TFmBillBaseFmEx::ActNewExecute();
    MainkindsEdit(AdsMain);
    ActRefreshExecute();
}

void TFmMainKinds::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    MainkindsEdit(AdsMain);
    ActRefreshExecute();
}

void TFmMainKinds::ActDeleteExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    const QString code = AdsMain->fieldByName(QStringLiteral("KindId")).asString();
    plat::ClientDataSet count;
    // Counts the other kinds whose code starts with this one: code 001 counts 001001 but not 001
    // itself. A failed or empty fetch stops the delete silently.
    if (!FetchData(&count, QStringLiteral("select count(*) from mainkinds where kindid like %1 and kindid<>%2")
                               .arg(QuotedStr(code + QLatin1Char('%')), QuotedStr(code)))
        || count.isEmpty())
        plat::abortSilently();
    if (count.field(0).asInteger() > 0) {
        MsgErrBox(QStringLiteral("有子分类存在,不能删除当前分类!"));
        plat::abortSilently();
    }
    TFmBillBaseFmEx::ActDeleteExecute();
    ActRefreshExecute();
}

void TFmMainKinds::ActRefreshExecute()
{
    TFmBillBaseFmEx::ActRefreshExecute();
    FillDataToTree();
}
