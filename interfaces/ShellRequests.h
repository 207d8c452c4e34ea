// Requests a module window sends to the main window through IMainForm::DoAnything (first
// argument), for what the shell shows beside the windows.
#pragma once

// The closed stock month moved (a month-end or its re-open): the status bar shows the new
// stock period.
inline constexpr const char *kStockPeriodChanged = "StockPeriodChanged";
