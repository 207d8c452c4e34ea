/*
 * Builds the goods finder's condition panel and result grid on the record finder base. Each text
 * condition field is given the query action, and the kind comes from the common kind picker.
 * querySql joins Goods to Mainkinds and adds the conditions a WhereFragment builds from the
 * fields. Rows whose bUse is false are drawn in a darkened button colour.
 */
#include "QueryGoodsinfo.h"
#include "GridTotals.h"

#include "FieldGrid.h"
#include "WhereFragment.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

TFmQueryGoodsInfo::TFmQueryGoodsInfo(QWidget *parent)
    : TFmRecordFinder({QStringLiteral("物品资料"), QStringLiteral("Goods"), 0, QStringLiteral("Arnolt.bpl;TFmGoods"),
                       QStringLiteral("Goodsid")},
                      parent)
{
    setObjectName(QStringLiteral("FmQueryGoodsInfo"));
    setWindowTitle(QStringLiteral("物品资料查询"));
    resize(900, 580);
    auto *g = new QGridLayout(PanelBDS);
    keskar::FieldGrid fields(PanelBDS, g, 3);
    const auto query = [this] { ActQueryData->execute(); };
    EdGoodsid = fields.condition(QStringLiteral("物品编号："), "EdGoodsid", query);
    EdCName = fields.condition(QStringLiteral("物品名称："), "EdCName", query);
    EdGoodsKind = fields.make<QLineEdit>("EdGoodsKind");
    QWidget *kindBox = fields.withButton(EdGoodsKind, BtnKind, "BtnKind");
    EdKindName = fields.shownBeside(kindBox, "EdKindName");
    fields.place(QStringLiteral("物品分类："), kindBox);
    EdPym = fields.condition(QStringLiteral("拼音码："), "EdPym", query);
    EdBarCode = fields.condition(QStringLiteral("条形码："), "EdBarCode", query);
    EdSpecs = fields.condition(QStringLiteral("规格："), "EdSpecs", query);
    EdPdcAddr = fields.condition(QStringLiteral("产地："), "EdPdcAddr", query);
    EdMakeName = fields.condition(QStringLiteral("品牌："), "EdMakeName", query);
    CkPasuePur = new QCheckBox(QStringLiteral("暂停采购"), PanelBDS);
    CkPasuePur->setObjectName(QStringLiteral("CkPasuePur"));
    fields.placeUnlabelled(CkPasuePur);

    // The picker fills both the code and the name only when it returns true; without
    // CommonFunction the button does nothing.
    connect(BtnKind, &QToolButton::clicked, this, [this] {
        QString id, name;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectMainKinds(id, name)) {
            EdGoodsKind->setText(id);
            EdKindName->setText(name);
        }
    });
    // Clearing the code also clears the shown name, so no stale name stays beside an empty
    // condition.
    connect(EdGoodsKind, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            EdKindName->clear();
    });

    DbgResult = addResultGrid();
    DbgResult->setRowStyleRule([](const plat::ClientDataSet &ds, int row) {
        plat::RowStyle style;
        // The field is looked up by name, so a result without bUse shows every row in the default
        // style.
        if (const plat::Field *f = ds.findField(QStringLiteral("bUse")))
            if (!ds.valueAt(row, f->index()).toBool())
                style.foreground = QApplication::palette().color(QPalette::Button).darker(130);
        return style;
    });
}

void TFmQueryGoodsInfo::onShow()
{
    TFmRecordFinder::onShow();
    const StatusShown status(FMainForm, QStringLiteral("正在进入物品资料查询系统..."));
    QueryData();
}

QString TFmQueryGoodsInfo::querySql() const
{
    keskar::WhereFragment w;
    // The one bar-code text goes to both the BarCode1 and the BarCode2 condition. The kind uses
    // endsWith, so the chosen code matches goods kinds that end with it.
    w.equals(QStringLiteral("g.Goodsid"), EdGoodsid->text())
        .contains(QStringLiteral("g.cName"), EdCName->text())
        .endsWith(QStringLiteral("g.GoodsKind"), EdGoodsKind->text())
        .contains(QStringLiteral("g.Pym"), EdPym->text())
        .contains(QStringLiteral("g.BarCode1"), EdBarCode->text())
        .contains(QStringLiteral("g.BarCode2"), EdBarCode->text())
        .contains(QStringLiteral("G.Specs"), EdSpecs->text())
        .contains(QStringLiteral("g.PdcAddr"), EdPdcAddr->text())
        .contains(QStringLiteral("g.MakeName"), EdMakeName->text());
    // An unticked box adds no condition on bPasuePur, so both paused and unpaused goods show.
    if (CkPasuePur->isChecked())
        w.number(QStringLiteral("g.bPasuePur"), 1);
    // "where 1=1" lets the fragment's text be appended directly after it. The left join keeps
    // goods whose kind has no Mainkinds row, with an empty kindName.
    return QStringLiteral(
               "select G.Goodsid,G.GoodsKind,M.kindName,G.CName,G.EName,G.Pym,G.BarCode1,G.Barcode2,G.Specs,G.Pdcaddr,"
               "G.Unit,G.MaxPchPrice,G.MinSalePrice,G.Price,G.Price1,G.Price2,G.Price3,G.MaxStock,G.MinStock,"
               "G.bPasuePur,G.MakeName,G.Remark,G.bUse,G.CreateTime,G.Creater from Goods G left join Mainkinds M "
               "on G.Goodskind=M.Kindid where 1=1")
        + w.text();
}

void TFmQueryGoodsInfo::resultShown()
{
    keskar::setTotals(DbgResult, {QStringLiteral("Goodsid"), {QStringLiteral("CName")}});
}
