// The boxes that hold a work number and have an employee picker beside them: the picker opens
// on the person whose work number is typed in the box, and the one chosen goes back into it.
// Driven with keys against the real picker module.
#include "ModuleWindowTest.h"

#include "billing/AbillQ.h"
#include "fleet/Upkeep.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class EmployeeBoxesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        addPickableEmployees(QStringLiteral("PKB"), {QStringLiteral("箱甲"), QStringLiteral("箱乙"), QStringLiteral("箱丙")});
    }
    // A finder as its register shows it (finders have no menu row of their own).
    template <class T>
    T *finder()
    {
        auto *w = new T;
        windows << QPointer<plat::Form>(w);
        w->show();
        flushEvents();
        return w;
    }
};

TEST_F(EmployeeBoxesTest, ThePickerOpensOnTheWorkNumberTypedInTheBox)
{
    struct Case
    {
        const char *where;
        std::function<std::pair<QLineEdit *, QToolButton *>()> box;
    };
    const Case cases[] = {
        {"车辆保养 finder, 保养人", [this] {
             auto *q = finder<TFmCarmtQ>();
             return std::pair{q->texts.value(QStringLiteral("op1")), q->findChild<QToolButton *>(QStringLiteral("Btnop1"))};
         }},
        {"bill finder, 业务员", [this] {
             auto *q = finder<TFmABillQ>();
             return std::pair{q->EdSalesman, q->BtnSalesman};
         }},
        {"bill finder, 操作手", [this] {
             auto *q = finder<TFmABillQ>();
             return std::pair{q->EdOperator, q->BtnOperator};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        const auto [edit, button] = c.box();
        ASSERT_TRUE(edit && button);
        typeText(edit, QStringLiteral("PKB902"));
        EXPECT_EQ(pickNextEmployee(button), QStringLiteral("PKB902"));
        EXPECT_EQ(edit->text(), QStringLiteral("PKB903")) << "the person chosen goes into the box";
        EXPECT_EQ(pickNextEmployee(button, false), QStringLiteral("PKB903")) << "and the next pick opens on it";
        EXPECT_EQ(edit->text(), QStringLiteral("PKB903")) << "a cancelled pick leaves the box";
    }
}

} // namespace
