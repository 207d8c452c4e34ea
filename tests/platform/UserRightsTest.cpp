// Every right an operator can hold has its name, so a refusal never names a right by number.
#include "UserRights.h"

#include <gtest/gtest.h>

TEST(UserRights, EveryRightIsNamedAndTheUnauditMaskIsOneRight)
{
    const struct
    {
        qint64 mask;
        const char *name;
    } cases[] = {
        {1, "运行"},     {2, "新增"},        {4, "修改"},     {8, "删除"},           {16, "查询"},
        {32, "打印"},    {64, "报表设计"},   {128, "数据导出"}, {256, "字段布局"},     {512, "审核"},
        {1024, "反审核"}, {4096, "特权"},     {1048, "反审核"}, {1 | 4, "运行、修改"}, {1048 | 2, "反审核、新增"},
        {2048, "2048"},   {0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plat::rightName(c.mask), QString::fromUtf8(c.name)) << c.mask;
}
