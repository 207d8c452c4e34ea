// The sweep over the payroll windows (工资管理) and the editors and dialogs they open: the pay
// sheet opened from its month list, with its row input (窗口输入), batch edit (批量修改) and tax
// calculator; the wage items; the tax brackets; the bank transfer format.
#include "SweepFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>

using namespace sweep;

namespace {

// Windows of these branches the sweep leaves out, each with why (none: every entry is swept).
const QList<LeftOut> leftOut = {
};

// Every list of the window shows a choice (the first one where none is chosen).
void chooseFirstOfEveryList(QWidget *w)
{
    for (QComboBox *combo : w->findChildren<QComboBox *>())
        if (combo->isEnabled() && combo->currentIndex() < 0 && combo->count() > 0)
            combo->setCurrentIndex(0);
}

QList<WindowExtras> extras()
{
    QList<WindowExtras> out;
    {
        // The month list opens the newest month's pay sheet (modally).
        WindowExtras e;
        e.cls = QStringLiteral("TFmBaseWage");
        e.dialogs = {QStringLiteral("打开")};
        out << e;
    }
    {
        // The pay sheet's own dialogs: the row input, the batch edit and the tax calculator.
        WindowExtras e;
        e.cls = QStringLiteral("TFmWage");
        e.dialogs = {QStringLiteral("窗口输入"), QStringLiteral("批量修改"), QStringLiteral("个人所得税计算器")};
        e.passOver = {{QStringLiteral("银行代发"), QStringLiteral("writes the bank's transfer file")},
                      {QStringLiteral("计算工资"), QStringLiteral("calculates and stores the whole month")}};
        // Closing the sheet calculates and saves what was typed into it, asking nothing.
        e.closeStores = true;
        out << e;
    }
    {
        // The row input asks before 取消 drops what was typed, as every editor does. It is
        // swept on the sheet's second employee, so that ← and → each have one to move to.
        WindowExtras e;
        e.cls = QStringLiteral("TFmWageEd");
        e.cancelAsks = true;
        e.setUp = [](QWidget *w) {
            const auto press = [w](const QString &caption) {
                for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                    if (b->isVisible() && b->isEnabled() && b->text().contains(caption)) {
                        b->click();
                        return true;
                    }
                return false;
            };
            // To the first employee: a 上条 that stays pressable at the first one ends here,
            // and the sweep's checks then say what went wrong, rather than the loop hanging.
            for (int steps = 0; steps < 1000 && press(QStringLiteral("上条")); ++steps) {
            }
            press(QStringLiteral("下条"));
        };
        out << e;
    }
    {
        // The batch edit's value is read by its 批量修改: "1x0" is refused there, and the keys
        // stay in the value with it selected. 返回 leaves without running it, dropping the value.
        WindowExtras e;
        e.cls = QStringLiteral("TFmBatchEdit");
        e.setUp = [](QWidget *w) {
            // The first way (赋值) chosen, with its first item and operation.
            if (auto *first = w->findChild<QRadioButton *>())
                first->setChecked(true);
            chooseFirstOfEveryList(w);
        };
        e.commandBoxes = {{QStringLiteral("edVal"), QStringLiteral("赋值"), QStringLiteral("1x0"), QStringLiteral("100"), {}}};
        e.passOver = {{QStringLiteral(">"), QStringLiteral("moves items between the lists: no road out of the value")},
                      {QStringLiteral("<"), QStringLiteral("moves items between the lists: no road out of the value")}};
        out << e;
    }
    {
        // The tax calculator reads its pay and threshold when 计算 runs.
        WindowExtras e;
        e.cls = QStringLiteral("TFmCalcTaxRate");
        e.commandBoxes = {{QStringLiteral("edWage"), QStringLiteral("缴税工资"), QStringLiteral("abc"), QStringLiteral("8000"), {}},
                          {QStringLiteral("edRate"), QStringLiteral("个税起征点"), QStringLiteral("abc"), QStringLiteral("5000"), {}}};
        out << e;
    }
    {
        // The wage item editor's 取消 asks before it drops what was typed, as the other editors do.
        WindowExtras e;
        e.cls = QStringLiteral("TFmExpStructEmpEd");
        e.cancelAsks = true;
        out << e;
    }
    {
        // The bank format opened from the menu: Esc leaves it as its modal twin does, asking about
        // what was typed; its file path is a change it holds.
        WindowExtras e;
        e.cls = QStringLiteral("TFmBankSet");
        e.escCloses = true;
        e.textBoxes = {QStringLiteral("EdPath"), QStringLiteral("EdFlag1")};
        out << e;
    }
    return out;
}

} // namespace

TEST_F(SweepFixture, PayrollWindows)
{
    sweepBranches("payroll", extras(), leftOut);
}
