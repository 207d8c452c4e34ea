#include "UserRights.h"

#include <QStringList>

namespace plat {

namespace {
struct NamedRight
{
    qint64 mask;
    const char *name;
};

// The unaudit action's mask comes first: its query and delete bits belong to it.
const NamedRight kRights[] = {
    {1024 | 16 | 8, "反审核"}, {1, "运行"}, {2, "新增"}, {4, "修改"}, {8, "删除"}, {16, "查询"}, {32, "打印"},
    {64, "报表设计"}, {128, "数据导出"}, {256, "字段布局"}, {512, "审核"}, {1024, "反审核"}, {4096, "特权"},
};
} // namespace

QString rightName(qint64 mask)
{
    QStringList names;
    qint64 left = mask;
    for (const NamedRight &r : kRights)
        if ((left & r.mask) == r.mask) {
            names << QString::fromUtf8(r.name);
            left &= ~r.mask;
        }
    for (qint64 bit = 1; left != 0 && bit > 0; bit <<= 1)
        if (left & bit) {
            names << QString::number(bit);
            left &= ~bit;
        }
    return names.join(QStringLiteral("、"));
}

} // namespace plat
