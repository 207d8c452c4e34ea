// The two return documents: TFmStockRtn sends goods from a warehouse back to a supplier,
// TFmStockBack takes goods back into a warehouse from the department that drew them. Both
// are priced like an issue and audited by their procedures.
#pragma once

#include "StockBill.h"

class TFmStockRtn : public TFmStockBill
{
    Q_OBJECT
public:
    explicit TFmStockRtn(QWidget *parent = nullptr);
};

class TFmStockBack : public TFmStockBill
{
    Q_OBJECT
public:
    explicit TFmStockBack(QWidget *parent = nullptr);
};
