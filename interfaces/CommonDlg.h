// The dialog registry: which module file and window class serve each common dialog.
// The common functions open a dialog by looking its row up here (through the shell),
// creating the window and asking it for the dialog's interface.
#pragma once

#include "InterfacesExport.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

enum TCommonDlgType : std::uint8_t {
    DtlStockinit = 0,
    DtlExportData,
    DtlSetLayout,
    DtlGetProv,
    DtlGetGoods,
    DtlGetDepart,
    DtlShowAbout,
    DtlLockForm,
    DtlChangePasswd,
    DtlAccountList,
    DtlLogon,
    DtlGetPicture,
    DtlGetDate,
    DtlGetMainKindsInfo,
    DtlEntryPasswd,
    DtlSelectColor,
    DtlInputQueryEx,
    DtlSelectProvBill,
    DtlQryGoodsinout,
    DtlSelectContract,
    DtlSelectCar,
    DtlSelectIande,
    DtlEmployee,
    DtlSelectCarType,
    DtlSelectCustomer,
    DtlWage,
    DtlBank,
    DtlCalcExp,
};

inline constexpr int CommonDlgCount = 28;

struct CommonDlgRow
{
    const char *ModuleFile;
    const char *ClassName;
};

// Indexed by TCommonDlgType. Rows 0 and 2 name windows that no delivered module holds.
inline constexpr std::array<CommonDlgRow, CommonDlgCount> CommonDlgType = {{
    {"Pellure.bpl", "TfmStockinit"},
    {"Quillet.bpl", "TfmExport"},
    {"Vastrel.bpl", "TfmSetLayout"},
    {"Arnolt.bpl", "TFmProvider"},
    {"Ormalt.bpl", "TFmSelectGoodsinfo"},
    {"Ormalt.bpl", "TFmSelectDepartInfo"},
    {"Sennoc.bpl", "TFmAbout"},
    {"Sennoc.bpl", "TFmLock"},
    {"Sennoc.bpl", "TFmChangePasswd"},
    {"Sennoc.bpl", "TFmAccountMgr"},
    {"Sennoc.bpl", "TfmUserLogon"},
    {"Ormalt.bpl", "TFmSelectPicture"},
    {"Ormalt.bpl", "TFmSelectDate"},
    {"Ormalt.bpl", "TFmSelectMainkindsInfo"},
    {"Sennoc.bpl", "TFmEntryPass"},
    {"Ormalt.bpl", "TFmSetColor"},
    {"Sennoc.bpl", "TFmInputQueryEx"},
    {"Ormalt.bpl", "TFmSelectProvBill"},
    {"Ormalt.bpl", "TFmQryGoodsinoutEx"},
    {"Ormalt.bpl", "TFmSelectContract"},
    {"Ormalt.bpl", "TFmSelectCar"},
    {"Ormalt.bpl", "TFmSelectiande"},
    {"Ormalt.bpl", "TFmSelectEmp"},
    {"Ormalt.bpl", "TFmSelectCarType"},
    {"Ormalt.bpl", "TFmSelectCustomer"},
    {"wage.bpl", "TFmWage"},
    {"wage.bpl", "TFmWageBank"},
    {"Ormalt.bpl", "TFmExpress"},
}};

static_assert(sizeof(TCommonDlgType) == 1);
static_assert(DtlLogon == 10 && DtlExportData == 1 && DtlCalcExp == CommonDlgCount - 1);

// The row of a dialog type; none for a value outside the 28 rows (a value cast from a
// wider number). Callers must refuse such values rather than index the table.
inline std::optional<CommonDlgRow> CommonDlgRowOf(int value)
{
    if (value < 0 || value >= CommonDlgCount)
        return std::nullopt;
    return CommonDlgType[std::size_t(value)];
}

// "Module.bpl;TClassName" of a row, empty for a value outside the rows.
INTERFACES_EXPORT QString CommonDlgModuleString(int value);
