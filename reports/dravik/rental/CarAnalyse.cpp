/*
 * Builds the per-truck upkeep table in AdsQueryData from three grouped queries that share one
 * period and truck condition. ActQueryDataExecute opens an empty carAnalyse2 row set and appends
 * one row per truck with its repair count and cost. mergeCounts then folds the maintenance and
 * violation counts into each truck's row, adding a row for a truck that has none.
 */
#include "CarAnalyse.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

TFmCarAnalyse::TFmCarAnalyse(QWidget *parent)
    : TFmTruckStatBase(parent)
{
    setObjectName(QStringLiteral("FmCarAnalyse"));
    setWindowTitle(QStringLiteral("车辆维修保养统计表"));
}

// Each fetched truck is looked up by carno in AdsQueryData. A found row is edited in place, so the
// figures already on it stay. Otherwise a row is appended and numbered from recordCount. A failed
// fetch leaves the table unchanged.
void TFmCarAnalyse::mergeCounts(const QString &sql, const QString &countField)
{
    plat::ClientDataSet counts;
    if (!FetchData(&counts, sql))
        return;
    plat::LocateOptions sameTruck;
    sameTruck.caseInsensitive = true; // whole numbers only: "A1" is not "A12"
    for (counts.first(); !counts.eof(); counts.next()) {
        const plat::Variant carno = counts.fieldByName(QStringLiteral("carno")).value();
        if (AdsQueryData->locate(QStringLiteral("carno"), carno, sameTruck)) {
            AdsQueryData->edit();
        } else {
            AdsQueryData->append();
            AdsQueryData->setValue(QStringLiteral("itemno"), AdsQueryData->recordCount());
            AdsQueryData->setValue(QStringLiteral("carno"), carno);
        }
        AdsQueryData->setValue(countField, counts.fieldByName(QStringLiteral("iTims")).value());
        AdsQueryData->post();
    }
}

void TFmCarAnalyse::ActQueryDataExecute()
{
    {
        // The inner block bounds the ControlsDisabled guard to the filling of AdsQueryData; it
        // ends before applyLookOnce and CalcTotalAmt run.
        ControlsDisabled frozen(AdsQueryData);
        // "where 1=0" reads no rows, only carAnalyse2's columns, so the table starts empty; if
        // that read fails nothing else runs.
        if (!readPage(AdsQueryData, QStringLiteral("select * from carAnalyse2 where 1=0 order by itemno")))
            return;
        dravik::applyLabels(AdsQueryData, {{QStringLiteral("itemno"), QStringLiteral("项次")},
                                           {QStringLiteral("carno"), QStringLiteral("车号")},
                                           {QStringLiteral("itims1"), QStringLiteral("维修次数")},
                                           {QStringLiteral("Amount"), QStringLiteral("维修金额")},
                                           {QStringLiteral("itims2"), QStringLiteral("保养次数")},
                                           {QStringLiteral("iTims3"), QStringLiteral("违章次数")}});
        AdsQueryData->fieldByName(QStringLiteral("Amount")).setDisplayFormat(QStringLiteral("0.00"));
        const QString cond = truckConditions(QStringLiteral("Fdate"));
        plat::ClientDataSet repairs;
        if (FetchData(&repairs, QStringLiteral("select carno,count(*) iTims,sum(charge) Amount from carRepair where 1=1 %1 "
                                               "group by carno ")
                                    .arg(cond)))
            for (repairs.first(); !repairs.eof(); repairs.next()) {
                AdsQueryData->append();
                AdsQueryData->setValue(QStringLiteral("itemno"), AdsQueryData->recordCount());
                AdsQueryData->setValue(QStringLiteral("carno"), repairs.fieldByName(QStringLiteral("carno")).value());
                AdsQueryData->setValue(QStringLiteral("itims1"), repairs.fieldByName(QStringLiteral("iTims")).value());
                AdsQueryData->setValue(QStringLiteral("Amount"), repairs.fieldByName(QStringLiteral("Amount")).value());
                AdsQueryData->post();
            }
        // Repairs are appended first without merging. The maintenance and violation counts then
        // merge into those rows, so a truck with only violations gets a row whose repair fields
        // stay empty.
        mergeCounts(QStringLiteral("select carno,count(*) iTims from carmt where 1=1 %1 group by carno ").arg(cond),
                    QStringLiteral("itims2"));
        mergeCounts(QStringLiteral("select carno,count(*) iTims from carpec where 1=1 %1 group by carno ").arg(cond),
                    QStringLiteral("iTims3"));
        AdsQueryData->first();
    }
    applyLookOnce();
    // Footer kinds pair with the fields in order: static text under itemno, a count under carno
    // and sums under the four figures.
    CalcTotalAmt(DbgMain,
                 {QStringLiteral("itemno"), QStringLiteral("carno"), QStringLiteral("itims1"), QStringLiteral("Amount"),
                  QStringLiteral("itims2"), QStringLiteral("iTims3")},
                 {FooterStaticText, FooterCount, FooterSum, FooterSum, FooterSum, FooterSum});
}
