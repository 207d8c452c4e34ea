/*
 * Names and titles the truck parts-upkeep window; its query reads nothing.
 */
#include "StatCarBYAnalyse.h"

TFmStatCarBYAnalyse::TFmStatCarBYAnalyse(QWidget *parent)
    : TFmTruckStatBase(parent)
{
    setObjectName(QStringLiteral("FmStatCarBYAnalyse"));
    setWindowTitle(QStringLiteral("车辆配件保养统计表"));
}
