/*
 * Builds the issue window on the shared stock-bill base. The constructor lays out the header
 * fields and line columns, keeps the car id in step with the car number and clears the stock hint
 * while browsing. When a line's goods resolve, the hint shows the warehouse's stock. When a
 * quantity changes, all lines of that goods and unit are summed and checked against the positive
 * stock layers. Saving adds a car-number check after the base checks, and the audit first lets
 * CheckDetail reprice lines, then refreshes and asks before handing over to the base audit.
 */
#include "StockOut.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"
#include "SqlQuote.h"
#include "Dialogs.h"
#include "SaveChecks.h"

#include <QLabel>

using namespace Qt::StringLiterals;

TFmStockOut::TFmStockOut(QWidget *parent)
    : TFmStockBill(pellure::stockOutKind(), parent)
{
    addText(u"单据号:"_s, u"BillNo"_s, true);
    EdDate = addDate(u"出库日期:"_s, u"FDate"_s);
    addPicker(u"出货仓库:"_s, u"Deptid"_s, u"DeptName"_s, Picker::Warehouse);
    addPicker(u"领用部门:"_s, u"AccDeptid"_s, u"AccDeptName"_s, Picker::Depart);
    addPicker(u"领用人:"_s, u"EmpNo"_s, u"EmpName"_s, Picker::Employee);
    addPicker(u"车号:"_s, u"carno"_s, QString(), Picker::Car);
    addText(u"公里数:"_s, u"milimeter"_s);
    addText(u"原始单号:"_s, u"OriginNo"_s);
    addText(u"备注:"_s, u"Remark"_s);
    addText(u"制单人:"_s, u"CreaterName"_s, true);
    addText(u"审核人:"_s, u"TransferName"_s, true);
    setDetailColumns({{u"ItemNo"_s, u"项次"_s}, {u"Goodsid"_s, u"物品编号"_s}, {u"GoodsName"_s, u"物品名称"_s},
                      {u"Specs"_s, u"规格"_s}, {u"PdcAddr"_s, u"产地"_s}, {u"Unit"_s, u"单位"_s}, {u"Qty"_s, u"数量"_s},
                      {u"Price"_s, u"单价"_s}, {u"Amount"_s, u"金额"_s}, {u"Remark"_s, u"备注"_s}});
    // Clearing the car number while editing resets the car id to 0, so a document without a car
    // keeps no id from an earlier choice.
    AdsMaster->onFieldChange(u"carno"_s, [this](plat::Field &f) {
        if (!browsing() && f.asString().isEmpty())
            AdsMaster->fieldByName(u"pcarid"_s).setValue(plat::Variant(0));
    });
    // The previous afterScroll hook is captured and run first, so the base's scroll handling
    // survives; the hint is then cleared while browsing, since it only describes a line being
    // edited.
    AdsMaster->hooks.afterScroll = [this, base = AdsMaster->hooks.afterScroll](plat::ClientDataSet &ds) {
        if (base)
            base(ds);
        if (browsing())
            LblHint->clear();
    };
}

void TFmStockOut::GoodsResolved(const QString &goodsId, plat::ClientDataSet &)
{
    const GoodsStockLayer layer = GetGoodsStock(goodsId, AdsMaster->fieldByName(u"Deptid"_s).asString());
    // The quantity always shows 2 decimals; the price shows the company's decimals (pointLen) and
    // is padded to width 12.
    LblHint->setText(QStringLiteral("库存数量:%1,单价:%2").arg(QString::number(layer.Qty, 'f', 2))
                         .arg(QString::number(layer.Price, 'f', pointLen()), 12));
}

void TFmStockOut::AmountChanged()
{
    const double q = keskar::getMyVal(AdsDetail->fieldByName(u"Qty"_s).asFloat(), 2);
    const QString goods = AdsDetail->fieldByName(u"Goodsid"_s).asString().trimmed();
    // Lines with a zero or negative quantity, or without goods, are not checked.
    if (q <= 0 || goods.isEmpty())
        return;
    const QString unit = AdsDetail->fieldByName(u"Unit"_s).asString();
    // The check uses what all lines of this goods and unit ask together, not this line alone:
    // lines of 3 and 4 of the same goods and unit check 7.
    CheckGoodsQty(AdsMaster->fieldByName(u"Deptid"_s).asString(), goods, AskedOf(goods, unit), unit);
}

double TFmStockOut::AskedOf(const QString &goodsId, const QString &unit) const
{
    const int goods = AdsDetail->fieldIndex(u"Goodsid"_s), units = AdsDetail->fieldIndex(u"Unit"_s),
              qty = AdsDetail->fieldIndex(u"Qty"_s);
    double asked = 0;
    // Goods and unit match after trimming and without regard to case; a negative quantity counts
    // as 0, so it cannot offset another line.
    for (int row = 0; row < AdsDetail->recordCount(); ++row)
        if (AdsDetail->valueAt(row, goods).toString().trimmed().compare(goodsId, Qt::CaseInsensitive) == 0
            && AdsDetail->valueAt(row, units).toString().trimmed().compare(unit.trimmed(), Qt::CaseInsensitive) == 0)
            asked += std::max(0.0, keskar::getMyVal(AdsDetail->valueAt(row, qty).toDouble(), 2));
    return asked;
}

bool TFmStockOut::CheckGoodsQty(const QString &deptId, const QString &goodsId, double qty, const QString &unit)
{
    plat::ClientDataSet d;
    // A row comes back only when the positive layers together reach qty; a failed query falls
    // through like an empty one.
    if (FetchData(&d, pellure::sufficiencySql(deptId, goodsId, unit, qty)) && !d.isEmpty())
        return true;
    // A code that names no goods has no stock to check; the save refuses the line by its own
    // message.
    if (!goodsKnown(goodsId))
        return true;
    MsginfoBox(QStringLiteral("物品[%1]库存不足够,请检查或分单!").arg(goodsId));
    return false;
}

bool TFmStockOut::CheckCar(const QString &carNo)
{
    plat::ClientDataSet d;
    if (FetchData(&d, QStringLiteral("select * from car where carno=%1").arg(plat::sqlQuoted(carNo))) && !d.isEmpty())
        return true;
    refuseSave(*AdsMaster, {u"车号输入不对!"_s, u"carno"_s});
    return false;
}

bool TFmStockOut::PrepareSave()
{
    if (!TFmStockBill::PrepareSave())
        return false;
    // There is nothing to check while browsing or when there is no current document.
    if (browsing() || !AdsMaster->isActive() || AdsMaster->isEmpty())
        return true;
    const QString car = AdsMaster->fieldByName(u"carno"_s).asString();
    // A blank car number is allowed; only a typed one must exist in car.
    return car.isEmpty() || CheckCar(car);
}

void TFmStockOut::ActAuditExecute()
{
    // Without a current document, the base audit handles the case.
    if (!AdsMaster->isActive() || AdsMaster->isEmpty()) {
        TFmStockBill::ActAuditExecute();
        return;
    }
    FBillDate = AdsMaster->fieldByName(u"FDate"_s).asDateTime();
    int declined = 0, updated = 0;
    CheckDetail(tbStockout, AdsMaster->fieldByName(u"BillNo"_s).asString(), AdsMaster->fieldByName(u"Deptid"_s).asString(),
                AdsDetail, declined, updated, [this](double qty, double price) { return lineAmount(qty, price); });
    // Lines whose price changed are reread, so the grid shows them before the question is asked.
    if (updated > 0)
        ActRefreshExecute();
    QString question;
    if (declined > 0 && updated > 0)
        question = QStringLiteral("有%1条记录没有更新单价,%2条记录已更新单价,是否继续审核?").arg(declined).arg(updated);
    else if (declined > 0)
        question = QStringLiteral("有%1条记录没有更新单价,是否继续审核?").arg(declined);
    else if (updated > 0)
        question = QStringLiteral("有%1条记录已更新单价,是否继续审核?").arg(updated);
    // No question is asked when no line was declined or updated; otherwise any answer but yes
    // stops the audit.
    if (!question.isEmpty() && MsgYesnoBox(question) != plat::IdYes)
        return;
    TFmStockBill::ActAuditExecute();
}
