// The sweep over the fleet, staff and master-data windows (车辆管理, 人事管理, 基础资料) and the
// editors and dialogs they open.
#include "SweepFixture.h"

#include "BillBaseFm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace sweep;

namespace {

// Windows of these branches the sweep leaves out, each with why (none: every entry is swept).
const QList<LeftOut> leftOut = {
};

QList<WindowExtras> extras()
{
    QList<WindowExtras> out;
    {
        // The query dialog every list offers through its base window's Query (the goods list's
        // here), which reloads the list with the condition it answers.
        WindowExtras e;
        e.cls = QStringLiteral("TFmGoods");
        e.openers = {{QStringLiteral("查询条件"), [](QWidget *w) {
                          if (auto *list = qobject_cast<TFmBillBaseFmEx *>(w))
                              list->Query(list->AdsMain);
                      },
                      QString()}};
        out << e;
    }
    {
        // The query dialog reads its value when a condition is added or the dialog confirmed: a
        // number field's value that is no number is refused there, the dialog staying with the
        // keys in the value. One condition is listed already, as a clerk adds the first and types
        // the second: 确定 takes the typed value as a further condition or refuses it.
        WindowExtras e;
        e.cls = QStringLiteral("TQueryConditionDlg");
        e.setUp = [](QWidget *w) {
            // A number field: six conditions offered and no date hint.
            const QList<QComboBox *> combos = w->findChildren<QComboBox *>();
            auto *value = w->findChild<QLineEdit *>();
            if (combos.size() < 2 || !value)
                return;
            for (int i = 0; i < combos[0]->count(); ++i) {
                combos[0]->setCurrentIndex(i);
                if (combos[1]->count() == 6 && value->placeholderText().isEmpty())
                    break;
            }
            auto *list = w->findChild<QListWidget *>();
            if (list && list->count() > 0)
                return;
            value->setText(QStringLiteral("1"));
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("添加"))
                    b->click();
            value->clear();
        };
        e.commandBoxes = {{QString(), QStringLiteral("值"), QStringLiteral("abc"), QStringLiteral("1"), {}}};
        e.passOver = {{QStringLiteral("删除"), QStringLiteral("drops a listed condition: no road out of the value")},
                      {QStringLiteral("清除"), QStringLiteral("drops the listed conditions: no road out of the value")}};
        out << e;
    }
    {
        // A truck's insurance and inspection entries, opened by the truck list's own commands.
        WindowExtras e;
        e.cls = QStringLiteral("TFmCar");
        e.dialogs = {QStringLiteral("购买保险"), QStringLiteral("车辆年审")};
        out << e;
    }
    // The query dialogs of the truck registers (repairs, violations, safety checks, upkeep):
    // their date conditions are date boxes a typed date takes in.
    for (const char *cls : {"TFmCarRepair", "TFmCarPec", "TFmCarCheck", "TFmCarmt"}) {
        WindowExtras e;
        e.cls = QLatin1String(cls);
        e.dialogs = {QStringLiteral("查询")};
        out << e;
    }
    {
        // A leave ending before it begins is refused when the end is left.
        WindowExtras e;
        e.cls = QStringLiteral("TFmLeaveLstEd");
        e.rules = {{QStringLiteral("Fdate2"), QStringLiteral("2000-01-01"), QStringLiteral("不能早于"), [](QWidget *w) {
                        auto *start = w->findChild<QLineEdit *>(QStringLiteral("EdFDate1"));
                        return start && !start->text().trimmed().isEmpty();
                    }}};
        out << e;
    }
    return out;
}

} // namespace

TEST_F(SweepFixture, FleetStaffAndMasterDataWindows)
{
    sweepBranches("fleet", extras(), leftOut);
}
