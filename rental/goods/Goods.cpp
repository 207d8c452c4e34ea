/*
 * Runs the goods catalogue window: a kind tree beside a read-only grid of Goods rows joined to
 * their kind names. Clicking a kind refetches the grid through listSql with that kind's code. New
 * and edit open the shared goods editor through GoodsEdit, and search opens a query module. A
 * field-change hook keeps Pym in step with CName, and ActGenPYExecute rewrites Pym for every
 * loaded row and sends all of them in one UpdateDataEx call.
 */
#include "Goods.h"
#include "GridTotals.h"

#include "GoodsEd.h"
#include "KindTree.h"

#include "SqlText.h"

#include "Abort.h"
#include "Action.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("物品资料");
} // namespace

TFmGoods::TFmGoods(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmGoods"));
    setWindowTitle(QStringLiteral("物品管理"));

    tvMainkindsInfo = new QTreeWidget(this);
    tvMainkindsInfo->setObjectName(QStringLiteral("tvMainkindsInfo"));
    tvMainkindsInfo->setHeaderHidden(true);
    DbgGoods = new plat::DataGrid(this);
    DbgGoods->setObjectName(QStringLiteral("DbgGoods"));
    DbgGoods->setReadOnly(true);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvMainkindsInfo);
    split->addWidget(DbgGoods);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});
    BodyLayout->addWidget(split, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    BodyLayout->addWidget(ProgressBar1);

    ActGenPY = addWindowAction(QStringLiteral("生成拼音码"), QStringLiteral("根据品名生成拼音码"), [this] { ActGenPYExecute(); });
    ActGenPY->setObjectName(QStringLiteral("ActGenPY"));
    MenuOther->addAction(QStringLiteral("&G.生成拼音码"), this, [this] { ActGenPY->execute(); });
    ActSearch->FModuleFile = QStringLiteral("Arnolt.bpl;TFmQueryGoodsInfo");

    // Inactive goods are greyed.
    DbgGoods->setRowStyleRule([](const plat::ClientDataSet &ds, int row) {
        // Rows whose bUse is false are drawn in a darkened button colour. A data set without a
        // bUse column gets the default style.
        plat::RowStyle style;
        if (const plat::Field *f = ds.findField(QStringLiteral("bUse")))
            if (!ds.valueAt(row, f->index()).toBool())
                style.foreground = QApplication::palette().color(QPalette::Button).darker(130);
        return style;
    });
    connect(tvMainkindsInfo, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { tvMainkindsInfoClick(); }); });
    connect(DbgGoods, &QAbstractItemView::doubleClicked, this, [this] {
        // In pick mode a double click runs ActExit; otherwise it opens the editor through ActEdit.
        plat::guarded([this] { FPickMode ? ActExit->execute() : ActEdit->execute(); });
    });
}

QString TFmGoods::listSql(const QString &kindCode)
{
    QString sql = QStringLiteral(
        "select G.Goodsid,G.GoodsKind,M.kindName,G.CName,G.EName,G.Deptid,G.Pym,G.BarCode1,G.Barcode2,G.Specs,"
        "G.Pdcaddr,G.Unit,G.MaxPchPrice,G.MinSalePrice,G.Price,G.Price1,G.Price2,G.Price3,G.MaxStock,G.MinStock,"
        "G.bPasuePur,G.Period1,G.Period2,G.Period3,G.MakeName,G.Remark,G.bUse,G.CreateTime,G.Creater,G.Img,"
        "G.bBoy,G.bYH from Goods G left join Mainkinds M on G.GoodsKind=M.Kindid");
    // The kind code becomes a prefix match: code 01 gives a like pattern of 01%, which lists 01
    // and any code starting with it, such as 0103. An empty code lists all goods.
    if (!kindCode.isEmpty())
        sql += QStringLiteral(" where G.GoodsKind like %1").arg(QuotedStr(kindCode + QLatin1Char('%')));
    return sql;
}

IHzSpell *TFmGoods::speller() const
{
    // The main form's speller is tried first. CommonFunction is used only when there is no main
    // form or it gives no speller, and a null result makes the callers skip the pinyin.
    if (IHzSpell *s = FMainForm ? FMainForm->GetHzSpell() : nullptr)
        return s;
    return dynamic_cast<IHzSpell *>(CommonFunction());
}

void TFmGoods::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    m_treeRows = new plat::ClientDataSet(this);
    FBaseSql = listSql();
    // The pinyin code follows the name whenever it is typed or set.
    AdsMain->onFieldChange(QStringLiteral("CName"), [this](plat::Field &name) {
        // When no speller is found, the name changes but Pym keeps its old value.
        if (IHzSpell *sp = speller())
            AdsMain->setValue(QStringLiteral("Pym"), plat::Variant(sp->PyHeadOfHz(name.asString())));
    });
    // The status text stays up until onCreate returns, covering the fetch, the grid set-up and the
    // tree fill.
    const StatusShown status(FMainForm, QStringLiteral("正在进入物品资料管理系统..."));
    FetchData(AdsMain, FBaseSql);
    DbgGoods->setDataSet(AdsMain);
    setDbgrid({DbgGoods}, {kTitle});
    FillDataToTree();
    FTableName = QStringLiteral("Goods");
}

void TFmGoods::onShow()
{
    TFmBillBaseFmEx::onShow();
    // Table and key are set on every show, after the base class's onShow has run.
    SetsUniqueTable(QStringLiteral("Goods"));
    FTableName = QStringLiteral("Goods");
    FKeyField = QStringLiteral("Goodsid");
    loadCaptions({QStringLiteral("Goods")}, {AdsMain});
    showFooter();
}

void TFmGoods::showFooter()
{
    keskar::setTotals(DbgGoods, {QStringLiteral("Goodsid"), {QStringLiteral("CName")}});
}

void TFmGoods::FillDataToTree()
{
    arnolt::fillKindTree(this, m_treeRows, tvMainkindsInfo);
}

void TFmGoods::loadList(const QString &sql)
{
    FetchData(AdsMain, sql);
    // After each fetch the grid set-up, captions, stored column layout and footer are redone in
    // the same order as on first show.
    setDbgrid({DbgGoods}, {kTitle});
    loadCaptions({QStringLiteral("Goods")}, {AdsMain});
    LoadFieldLayout(QString());
    showFooter();
}

void TFmGoods::tvMainkindsInfoClick()
{
    // When there is no current item, or kindOf does not resolve it, all goods are listed.
    const auto kind = arnolt::kindOf(tvMainkindsInfo->currentItem());
    loadList(listSql(kind ? kind->code : QString()));
}

void TFmGoods::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    // A new goods item takes the kind selected in the tree, if there is one. The three flags
    // always start false.
    if (const auto kind = arnolt::kindOf(tvMainkindsInfo->currentItem())) {
        AdsMain->setValue(QStringLiteral("GoodsKind"), plat::Variant(kind->code));
        AdsMain->setValue(QStringLiteral("kindName"), plat::Variant(kind->name));
    }
    AdsMain->setValue(QStringLiteral("bPasuePur"), plat::Variant(false));
    AdsMain->setValue(QStringLiteral("bBoy"), plat::Variant(false));
    AdsMain->setValue(QStringLiteral("bYH"), plat::Variant(false));
}

void TFmGoods::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    // GoodsEdit always returns true, so its result is not tested. The footer is redrawn afterwards
    // for the new row.
    GoodsEdit(AdsMain, QStringLiteral("Goods"));
    showFooter();
}

void TFmGoods::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    GoodsEdit(AdsMain, QStringLiteral("Goods"));
}

void TFmGoods::ActRefreshExecute()
{
    TFmBillBaseFmEx::ActRefreshExecute();
    showFooter();
}

void TFmGoods::ActGenPYExecute()
{
    // Nothing happens on a closed or empty list. The user must then confirm that the existing
    // codes will be overwritten.
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    if (MsgYesnoBox(QStringLiteral("注意:采用自动生成拼音码功能,会把现有的物品拼音码覆盖!\n是否继续?")) != plat::IdYes)
        return;
    IHzSpell *sp = speller();
    // Without a speller the run ends after the confirmation, with nothing changed.
    if (!sp)
        return;
    const plat::Bookmark here = AdsMain->bookmark();
    setEnabled(false);
    ProgressBar1->setRange(0, AdsMain->recordCount());
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // The destructor runs on every way out of the method, including the returns inside try and
    // catch. The window is therefore always re-enabled, back in browse mode and without the
    // progress bar.
    struct Restore
    {
        TFmGoods *w;
        ~Restore()
        {
            w->setEditMode(keskar::Mode::Browse);
            w->setEnabled(true);
            w->ProgressBar1->hide();
        }
    } restore{this};
    bool saved = false;
    try {
        // Data-aware controls stay quiet during the loop. They come back when the try block ends,
        // before any message box appears.
        const ControlsDisabled quiet(AdsMain);
        for (AdsMain->first(); !AdsMain->eof(); AdsMain->next()) {
            // The window's edit mode is switched to Modify around each row's edit and to Post
            // around its post.
            setEditMode(keskar::Mode::Modify);
            AdsMain->edit();
            AdsMain->setValue(QStringLiteral("Pym"),
                              plat::Variant(sp->PyHeadOfHz(AdsMain->fieldByName(QStringLiteral("CName")).asString())));
            setEditMode(keskar::Mode::Post);
            AdsMain->post();
            ProgressBar1->setValue(ProgressBar1->value() + 1);
        }
        // The codes are saved at once, not left pending until some later save.
        QString err;
        bool ok = false;
        // All posted rows go out in one UpdateDataEx call keyed on Goodsid. On failure the error
        // is shown only if one was returned, and neither the completion message nor the bookmark
        // restore happens.
        FMainForm->UpdateDataEx(AdsMain, QStringLiteral("Goods"), err, ok, QStringLiteral("Goodsid"), false);
        if (!ok) {
            if (!err.isEmpty())
                MsgErrBox(err);
            return;
        }
        saved = true;
    } catch (...) {
        return; // the run stops; the window is restored
    }
    // The row that was current before the run becomes current again, provided its bookmark is
    // still valid.
    if (saved) {
        MsginfoBox(QStringLiteral("完成."));
        if (AdsMain->bookmarkValid(here))
            AdsMain->gotoBookmark(here);
    }
}
