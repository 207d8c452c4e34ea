// Menu entries whose window is not built yet: the smoke run expects the module load
// error for each of them, and fails once one opens, so that the module's author takes
// the line out. One line per window class; delete your lines when your windows land.
#pragma once

inline constexpr const char *kExpectedMissing[] = {
    // 租赁业务
    // 车辆管理
    // 人事管理
    // 基础资料
    // 库存管理
    // 统计报表
};
