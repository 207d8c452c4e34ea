/*
 * Lists the goods whose held stock is above their maximum and those below their minimum, with no
 * conditions. Each query reads two statements from layersSql: above-maximum rows go into
 * AdsQueryData for Dbg1, and below-minimum rows go into Ads1 for Dbg2. Both pages total quantity
 * and amount in their footers. Printing prints the grid of the visible page, and export writes
 * both.
 */
#include "StatGoodsOverLoad.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QLayout>
#include <QTabWidget>
#include <QToolButton>

TFmStatGoodsOverLoad::TFmStatGoodsOverLoad(QWidget *parent)
    : TFmStatBase(parent)
{
    setObjectName(QStringLiteral("FmStatGoodsOverLoad"));
    setWindowTitle(QStringLiteral("物品超量查询"));
    resize(900, 560);
    // Printing goes only through ActPrintDgrid, relabeled and given its own button, while the
    // file-report actions are hidden.
    PanelBDS->setVisible(false); // no conditions: always the whole stock
    ActPrintFromFile->setVisible(false);
    ActReportDesign->setVisible(false);
    ActPrintDgrid->setText(QStringLiteral("&P打印"));
    auto *printButton = new QToolButton(PanelButton);
    printButton->setDefaultAction(ActPrintDgrid);
    PanelButton->layout()->addWidget(printButton);
    Ads1 = new plat::ClientDataSet(this);
    Dbg1 = addPage(QStringLiteral("超上量物品"), AdsQueryData, QStringLiteral("Dbg1"));
    Dbg2 = addPage(QStringLiteral("超下量物品"), Ads1, QStringLiteral("Dbg2"));
}

void TFmStatGoodsOverLoad::onCreate()
{
    TFmStatBase::onCreate();
    StatusShown status(FMainForm, QStringLiteral("正在物品超量查询系统..."));
    ActQueryDataExecute();
}

QString TFmStatGoodsOverLoad::layersSql(bool aboveMaximum)
{
    // An item is judged by what its layers hold together in the warehouse, not layer by
    // layer; the price shown is the value over the quantity. An item that holds nothing
    // anywhere (an emptied layer is gone) holds 0, which is below any minimum: it is listed
    // once, without a warehouse.
    const QString limit = aboveMaximum ? QStringLiteral("MaxStock") : QStringLiteral("MinStock");
    // For aboveMaximum the condition reads "isnull(g.MaxStock,0)<>0 and s.GoodsQty>g.MaxStock", so
    // goods without a limit never appear. The price is the amount over the quantity: amount 10
    // over quantity 3 gives 3.3333, and quantity 0 gives 0.
    QString sql = QStringLiteral("select k.KindName,s.Goodsid GoodsId,g.CName GoodsName,g.specs,g.Pdcaddr,s.Unit,s.GoodsQty,"
                                 "case when s.GoodsQty<>0 then round(s.GoodsAmt/s.GoodsQty,4) else 0 end GoodsPrice,s.GoodsAmt,"
                                 "s.Deptid,d.CName DeptName,g.MaxStock,g.MinStock,g.GoodsKind"
                                 " from (select Deptid,Goodsid,Unit,sum(Qty) GoodsQty,sum(Amount) GoodsAmt from GoodsStock"
                                 " group by Deptid,Goodsid,Unit) s join Goods g on g.Goodsid=s.Goodsid"
                                 " left join Depart d on d.DepartId=s.Deptid left join MainKinds k on k.Kindid=g.GoodsKind"
                                 " where isnull(g.%1,0)<>0 and s.GoodsQty%2g.%1")
                      .arg(limit, aboveMaximum ? QStringLiteral(">") : QStringLiteral("<"));
    // The union branch appears only on the minimum page. It needs a MinStock above zero, fills the
    // figures with 0 and leaves Deptid and DeptName null.
    if (!aboveMaximum)
        sql += QStringLiteral(" union all select k.KindName,g.Goodsid,g.CName,g.specs,g.Pdcaddr,g.Unit,0,0,0,null,null,"
                              "g.MaxStock,g.MinStock,g.GoodsKind from Goods g left join MainKinds k on k.Kindid=g.GoodsKind"
                              " where isnull(g.MinStock,0)>0 and not exists (select 1 from GoodsStock s where s.Goodsid=g.Goodsid)");
    // The outer select lets one order by cover both union branches. GoodsKind is used for sorting
    // but is not returned.
    return QStringLiteral("select KindName,GoodsId,GoodsName,specs,Pdcaddr,Unit,GoodsQty,GoodsPrice,GoodsAmt,Deptid,DeptName,"
                          "MaxStock,MinStock from (%1) x order by Deptid,GoodsKind,GoodsId")
        .arg(sql);
}

void TFmStatGoodsOverLoad::ActQueryDataExecute()
{
    readPage(AdsQueryData, layersSql(true));
    readPage(Ads1, layersSql(false));
    setDbgrid({Dbg1, Dbg2}, {QStringLiteral("超上量物品"), QStringLiteral("超下量物品")});
    loadCaptions({QStringLiteral("Goods"), QStringLiteral("Goods")}, {AdsQueryData, Ads1});
    for (plat::DataGrid *grid : {Dbg1, Dbg2})
        CalcTotalAmt(grid, {QStringLiteral("Goodsid"), QStringLiteral("GoodsQty"), QStringLiteral("GoodsAmt")},
                     {FooterStaticText, FooterSum, FooterSum});
    LoadFieldLayout(QString());
}

void TFmStatGoodsOverLoad::ActPrintDgridExecute()
{
    // Page index 1 is the below-minimum page; any other index prints the above-maximum grid.
    const bool second = Pages->currentIndex() == 1;
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintGrid(second ? Dbg2 : Dbg1, second ? QStringLiteral("超下量物品") : QStringLiteral("超上量物品"));
}

void TFmStatGoodsOverLoad::ActExportDataExecute()
{
    TBaseFm::ActExportDataExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData({AdsQueryData, Ads1}, {QStringLiteral("超上量物品"), QStringLiteral("超下量物品")});
}
