// TFmStatCarBYAnalyse: the truck parts-upkeep statistics. It offers the truck
// statistics' conditions; what it should compute is not settled, so its query reads
// nothing and the grid stays empty.
#pragma once

#include "TruckStatBase.h"

class TFmStatCarBYAnalyse : public TFmTruckStatBase
{
    Q_OBJECT
public:
    explicit TFmStatCarBYAnalyse(QWidget *parent = nullptr);

    void ActQueryDataExecute() override {}
};
