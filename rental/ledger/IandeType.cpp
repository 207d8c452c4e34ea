/*
 * Keeps the income and expense categories of table iandeType in a read-only grid beside a
 * two-branch kind tree. Clicking a branch filters the loaded rows on iType, the branch's position:
 * 收入类 is 0 and 支出类 is 1, matching the stored kind. New and edit both open the shared category
 * editor on AdsMain. Delete refuses the payroll advance category and any category the use count
 * finds in use.
 */
#include "IandeType.h"
#include "IandeTypeEd.h"

#include "LedgerRules.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTreeWidget>

TFmiandeType::TFmiandeType(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmiandeType"));
    setWindowTitle(QStringLiteral("收支类别"));
    tvKind = new QTreeWidget(this);
    tvKind->setObjectName(QStringLiteral("tvKind"));
    tvKind->setHeaderHidden(true);
    // The root stands for both kinds; selectedKind returns -1 for it, which turns the filter off.
    auto *root = new QTreeWidgetItem(tvKind, {QStringLiteral("收支分类")});
    new QTreeWidgetItem(root, {QStringLiteral("收入类")});
    new QTreeWidgetItem(root, {QStringLiteral("支出类")});
    tvKind->expandAll();
    tvKind->setCurrentItem(root);
    DbgIandeType = new plat::DataGrid(this);
    DbgIandeType->setObjectName(QStringLiteral("DbgIandeType"));
    DbgIandeType->setReadOnly(true);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvKind);
    split->addWidget(DbgIandeType);
    split->setStretchFactor(1, 1);
    split->setSizes({150, 500});
    BodyLayout->addWidget(split, 1);
    ActSearch->setVisible(false);

    connect(tvKind, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { plat::guarded([this, item] { tvKindClick(item); }); });
    connect(DbgIandeType, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmiandeType::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = QStringLiteral("select * from iandeType");
    const StatusShown status(FMainForm, QStringLiteral("正在进入收支类别设置..."));
    // The kind is stored as 1 (expense) or 0 (income); the list shows its name.
    AdsMain->addCalculatedField({QStringLiteral("iTypeName"), plat::FieldType::Text, 10}, [](const plat::RowValues &row) {
        return plat::Variant(row.asInteger(QStringLiteral("iType")) == 1 ? QStringLiteral("支出类") : QStringLiteral("收入类"));
    });
    FetchData(AdsMain, FBaseSql);
    // The display label is set after the fetch, once the calculated field exists.
    AdsMain->fieldByName(QStringLiteral("iTypeName")).setDisplayLabel(QStringLiteral("收支类别"));
    DbgIandeType->setDataSet(AdsMain);
    // The raw iType column is hidden only when the grid shows it; iTypeName replaces it.
    if (const int raw = DbgIandeType->columnOfField(QStringLiteral("iType")); raw >= 0)
        DbgIandeType->setColumnVisible(raw, false);
    setDbgrid({DbgIandeType}, {QStringLiteral("收支类别")});
    SetsUniqueTable(QStringLiteral("iandeType"));
    FTableName = QStringLiteral("iandeType");
}

void TFmiandeType::onShow()
{
    TFmBillBaseFmEx::onShow();
    FKeyField = QStringLiteral("Itemno");
    loadCaptions({QStringLiteral("iandeType")}, {AdsMain});
}

int TFmiandeType::selectedKind() const
{
    QTreeWidgetItem *item = tvKind->currentItem();
    if (!item || !item->parent())
        return -1;
    // A branch's row under the root is its iType: 0 for 收入类, 1 for 支出类.
    return item->parent()->indexOfChild(item);
}

void TFmiandeType::tvKindClick(QTreeWidgetItem *item)
{
    // A null item keeps the current one, so a refresh can reapply whatever branch was last chosen.
    if (item)
        tvKind->setCurrentItem(item);
    const int kind = selectedKind();
    if (kind < 0) {
        AdsMain->setFiltered(false);
    } else {
        AdsMain->setFilter(QStringLiteral("iType=%1").arg(kind));
        AdsMain->setFiltered(true);
    }
}

void TFmiandeType::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    // Root gives -1, stored as 0; ActNewExecute already refuses the root, so normally the branch's
    // kind is stored.
    AdsMain->setValue(QStringLiteral("iType"), plat::Variant(qMax(0, selectedKind())));
}

void TFmiandeType::ActNewExecute()
{
    if (selectedKind() < 0) {
        MsginfoBox(QStringLiteral("请选择右边一个分枝，以便确定新增资料类别"));
        return;
    }
    TFmBillBaseFmEx::ActNewExecute();
    IandeTypeEdit(AdsMain);
}

void TFmiandeType::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    IandeTypeEdit(AdsMain);
}

void TFmiandeType::ActDeleteExecute()
{
    if (AdsMain->isActive() && !AdsMain->isEmpty()) {
        // The checks run only on a current row; on an empty set the base delete decides.
        const QString itemNo = AdsMain->fieldByName(QStringLiteral("ItemNo")).asString();
        if (itemNo == arnolt::PayrollAdvanceCategory) {
            MsgErrBox(QStringLiteral("系统项目,不能删除!"));
            plat::abortSilently();
        }
        plat::ClientDataSet count;
        // A failed or empty count also stops the delete, since without a count the category cannot
        // be shown unused.
        if (!FetchData(&count, arnolt::categoryUseCountSql(itemNo)) || count.isEmpty())
            plat::abortSilently();
        if (count.field(0).asInteger() != 0) {
            MsgErrBox(QStringLiteral("收支类别已引用,不能删除!"));
            plat::abortSilently();
        }
    }
    TFmBillBaseFmEx::ActDeleteExecute();
}

void TFmiandeType::ActRefreshExecute()
{
    FetchData(AdsMain, FBaseSql);
    // The refetch drops the filter's rows, so the chosen branch's filter is applied again.
    tvKindClick(tvKind->currentItem());
}
