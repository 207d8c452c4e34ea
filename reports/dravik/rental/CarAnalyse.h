// TFmCarAnalyse: the truck upkeep statistics. Per truck the number and cost of repairs,
// the number of maintenance records and the number of traffic violations.
#pragma once

#include "TruckStatBase.h"

class TFmCarAnalyse : public TFmTruckStatBase
{
    Q_OBJECT
public:
    explicit TFmCarAnalyse(QWidget *parent = nullptr);

    void ActQueryDataExecute() override;

private:
    // Counts of sql (carno, iTims) into countField of each truck's row; a truck without
    // a row gets one.
    void mergeCounts(const QString &sql, const QString &countField);
};
