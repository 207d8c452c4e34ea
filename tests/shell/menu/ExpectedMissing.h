// Menu entries whose window is not built yet: the smoke run expects the module load
// error for each of them, and fails once one opens, so that the module's author takes
// the line out. One line per window class; delete your lines when your windows land.
#pragma once

inline constexpr const char *kExpectedMissing[] = {
    // 租赁业务
    "TFmContract",     // 租赁合同
    "TFmQAbillIncm",   // 应收帐款
    "TFmIncmExp",      // 收支管理
    "TFmiandeType",    // 收支类别
    // 车辆管理
    "TFmCar",          // 车辆档案
    "TFmCarRepair",    // 车辆维修
    "TFmCarPec",       // 违章事故
    "TFmCarCheck",     // 安全检查
    "TFmCarmt",        // 车辆保养
    "TFmPjaz",         // 配件安装
    // 人事管理
    // 基础资料
    "TFmMainKinds",    // 物品分类
    "TFmGoods",        // 物品管理
    // 库存管理
    "TFmGoodsStock",   // 商品库存表
    "TFmMonthFoot",    // 月结
    // 工资管理
    "TFmBaseWage",     // 工资管理
    "TFmBaseCloseWage", // 月底封帐
    "TFmExpreStuctEmp", // 工资项目
    "TFmTaxRate",      // 税率设置
    "TFmWageTc",       // 员工提成计算
    "TFmBankSet",      // 代发格式设置
    "TFmBankBaseWage", // 银行代发
    // 统计报表
    "TFmStatGoodsinoutDtl", // 物品进销存帐(明细)
    "TFmStatGdsInoutSum",   // 物品进销存帐(汇总)
    "TFmStatProvAnalyse",   // 供应商供货统计
    "TFmDeptDrawAly",       // 部门领物报表
    "TFmStockinGroupAly",   // 物品入库分组统计
    "TFmStockoutGroupAly",  // 物品出库分组统计
    "TfmGoodsoutbyProv",    // 供应商供货金额汇总表
    "TFmStatGoodsOverLoad", // 物品超量查询
    "TFmStatAbillAly",      // 出车统计表
    "TFmStatSaleAnalyse",   // 经营统计表
    "TFmCarAnalyse",        // 车辆维修保养统计表
    "TFmStatCarBYAnalyse",  // 车辆配件保养统计表
    "TFmRepairDb",          // 检测修复库存数量
    // 工资报表
    "TFmWageRepDtl",    // 工资明细表
    "TFmWageRepbyDept", // 工资汇总(按部门)
    "TFmWageRepbyEmp",  // 工资汇总(按职员类别)
    "TFmWageRepbyD",    // 部门工资年报A
    "TFmWageQuery",     // 工资查询
};
