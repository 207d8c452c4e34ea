/*
 * Builds the two return windows on the shared stock-bill base: each constructor passes its
 * document kind, lays out its header fields and uses the same line columns from kLines.
 */
#include "StockReturns.h"

#include "DbEditors.h"

using namespace Qt::StringLiterals;

namespace {
// Line columns as pairs of field name and caption, shared by both return windows so their grids
// stay alike.
const QList<QPair<QString, QString>> kLines = {
    {u"ItemNo"_s, u"项次"_s}, {u"Goodsid"_s, u"物品编号"_s}, {u"GoodsName"_s, u"物品名称"_s}, {u"Specs"_s, u"规格"_s},
    {u"PdcAddr"_s, u"产地"_s}, {u"Unit"_s, u"单位"_s},       {u"Qty"_s, u"数量"_s},          {u"Price"_s, u"单价"_s},
    {u"Amount"_s, u"金额"_s},  {u"Remark"_s, u"备注"_s}};
}

TFmStockRtn::TFmStockRtn(QWidget *parent)
    : TFmStockBill(pellure::stockReturnKind(), parent)
{
    addText(u"单据号:"_s, u"BillNo"_s, true);
    EdDate = addDate(u"退货日期:"_s, u"Fdate"_s);
    addPicker(u"退货仓库:"_s, u"Deptid"_s, u"DeptName"_s, Picker::Depart);
    addPicker(u"供应商:"_s, u"ProvNo"_s, u"ProvName"_s, Picker::Provider);
    addPicker(u"经手人:"_s, u"EmpNo"_s, u"EmpName"_s, Picker::Employee);
    addText(u"原始单号:"_s, u"originNo"_s);
    addText(u"备注:"_s, u"Remark"_s);
    addText(u"制单人:"_s, u"CreaterName"_s, true);
    addText(u"审核人:"_s, u"TransferName"_s, true);
    setDetailColumns(kLines);
}

TFmStockBack::TFmStockBack(QWidget *parent)
    : TFmStockBill(pellure::stockBackKind(), parent)
{
    addText(u"单据号:"_s, u"BillNo"_s, true);
    EdDate = addDate(u"退回日期:"_s, u"Fdate"_s);
    addPicker(u"退回仓库:"_s, u"Deptid"_s, u"DeptName"_s, Picker::Depart);
    // The returning department is picked from Depart like the warehouse; the acceptor's name is
    // shown read-only beside its code.
    addPicker(u"退回部门:"_s, u"backdeptid"_s, u"backdeptname"_s, Picker::Depart);
    addPicker(u"验收人:"_s, u"Accepter"_s, QString(), Picker::Employee);
    addText(u"验收人姓名:"_s, u"EmpcName"_s, true);
    addText(u"备注:"_s, u"Remark"_s);
    addText(u"制单人:"_s, u"CreaterName"_s, true);
    addText(u"审核人:"_s, u"TransferName"_s, true);
    setDetailColumns(kLines);
}
