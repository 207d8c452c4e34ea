// The sweep over the rental desk's windows (租赁业务) and the editors and dialogs they open.
#include "SweepFixture.h"

#include "BillBaseFm.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace sweep;

namespace {

// Windows of these branches the sweep leaves out, each with why (none: every entry is swept).
const QList<LeftOut> leftOut = {
};

// A tree's item chosen by a click, as a clerk chooses the branch a new record goes under.
void clickTreeItem(QWidget *window, const QString &text)
{
    for (QTreeWidget *tree : window->findChildren<QTreeWidget *>()) {
        const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            continue;
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        return;
    }
}

// The tree's item whose text holds `part`, clicked.
void clickTreeItemHolding(QWidget *window, const QString &part)
{
    for (QTreeWidget *tree : window->findChildren<QTreeWidget *>())
        for (QTreeWidgetItem *item : tree->findItems(part, Qt::MatchContains | Qt::MatchRecursive)) {
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
            return;
        }
}

QList<WindowExtras> extras()
{
    QList<WindowExtras> out;
    {
        // The work reminders over the demo's months, on the leaves not closed yet: the menu a
        // right click on them pops up closes one (员工销假) on a day asked for.
        WindowExtras e;
        e.cls = QStringLiteral("TFmReminder");
        e.setUp = [](QWidget *w) {
            const QList<QDateEdit *> period = w->findChildren<QDateEdit *>();
            if (period.size() >= 2) {
                period[0]->setDate(QDate(2024, 1, 1));
                period[1]->setDate(QDate(2025, 12, 31));
            }
            clickTreeItemHolding(w, QStringLiteral("待销假"));
        };
        out << e;
    }
    {
        // The collection of a pumping bill (收款) is opened by the window's own button.
        WindowExtras e;
        e.cls = QStringLiteral("TFmIncm");
        e.dialogs = {QStringLiteral("收款")};
        out << e;
    }
    {
        // 修改 opens the confirmed bill that has its arrival and departure (BS240115001).
        WindowExtras e;
        e.cls = QStringLiteral("TFmAbillEx");
        e.setUp = [](QWidget *w) {
            if (auto *list = qobject_cast<TFmBillBaseFmEx *>(w))
                list->AdsMain->locate(QStringLiteral("abno"), plat::Variant(QStringLiteral("BS240115001")));
        };
        out << e;
    }
    {
        // A pumping bill refuses a negative quantity and a departure before the arrival when
        // the box is left, as a number that does not read is: no figure is painted from them.
        WindowExtras e;
        e.cls = QStringLiteral("TFmAbillEdEx");
        e.rules = {{QStringLiteral("bsfl"), QStringLiteral("-5"), QStringLiteral("方量不能为负数"), {}},
                   {QStringLiteral("outime"), QStringLiteral("2000-01-01 08:00"), QStringLiteral("不能早于"), [](QWidget *w) {
                        // Only against an arrival already given.
                        for (auto *box : w->findChildren<QLineEdit *>())
                            if (box->objectName() == QLatin1String("EdInTime"))
                                return !box->text().trimmed().isEmpty();
                        return false;
                    }}};
        e.rules[0].applies = {};
        out << e;
    }
    {
        // A customer number already given is refused by the editor's own check at the save.
        WindowExtras e;
        e.cls = QStringLiteral("TFmCustomerEd");
        e.ownChecks = {{QStringLiteral("custno"), QStringLiteral("9999"), QStringLiteral("保存"), QStringLiteral("重复"),
                        {{QStringLiteral("custName"), QStringLiteral("扫查客户")}}}};
        out << e;
    }
    {
        // An income or expense of nothing, and a category that does not exist, are refused by the
        // editor's own checks at the save.
        WindowExtras e;
        e.cls = QStringLiteral("TFmIncmExpEd");
        e.ownChecks = {{QStringLiteral("Amt"), QStringLiteral("0"), QStringLiteral("保存"), QStringLiteral("不能为零"), {}},
                       {QStringLiteral("itemno"), QStringLiteral("ZQ9"), QStringLiteral("保存"), QStringLiteral("不存在"),
                        {{QStringLiteral("Amt"), QStringLiteral("37")}}}};
        out << e;
    }
    {
        // The register's query (收支查询) opens as a window of its own beside the register: its
        // date conditions are date boxes a typed date takes in.
        WindowExtras e;
        e.cls = QStringLiteral("TFmIncmExp");
        e.openers = {{QStringLiteral("收支查询"), [](QWidget *w) {
                          if (auto *list = qobject_cast<TBaseFm *>(w))
                              list->ActSearch->trigger();
                      },
                      QStringLiteral("TFmIncmExpQ")}};
        out << e;
    }
    {
        // A new category goes under the branch chosen in the tree.
        WindowExtras e;
        e.cls = QStringLiteral("TFmiandeType");
        e.setUp = [](QWidget *w) { clickTreeItem(w, QStringLiteral("支出类")); };
        out << e;
    }
    return out;
}

} // namespace

TEST_F(SweepFixture, RentalWindows)
{
    sweepBranches("rental", extras(), leftOut);
}
