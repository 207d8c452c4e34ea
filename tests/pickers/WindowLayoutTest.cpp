// What the user meets when a picker opens: the list keeps most of the window, nothing
// overlaps, tabbing runs from the conditions to the list, the focus is where the typing
// starts, and hidden buttons stay hidden.
#include "DataGrid.h"
#include "Fixture.h"
#include "GoodsLedger.h"
#include "GoodsPicker.h"
#include "RecordPickers.h"
#include "ScriptedDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QRect inWindow(QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The visible widgets that Tab stops at, in the order Tab visits them.
QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            out << w;
    return out;
}

// No two of the widgets overlap on screen.
void expectApart(const QList<QWidget *> &widgets, const char *where)
{
    for (int i = 0; i < widgets.size(); ++i)
        for (int j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(inWindow(widgets[i]).intersects(inWindow(widgets[j])))
                << where << ": widgets " << i << " and " << j << " overlap";
}
} // namespace

class WindowLayoutTest : public PickerTest
{
protected:
    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    template <class T>
    void expect(std::function<void(T *)> look)
    {
        dialogs.expectDialog(QString::fromLatin1(T::staticMetaObject.className()), [look](QWidget *w) {
            settle();
            look(static_cast<T *>(w));
            return int(plat::mrCancel);
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.done());
        PickerTest::TearDown();
    }
};

TEST_F(WindowLayoutTest, RecordPickersTabFromTheConditionsToTheList)
{
    // contract: seven conditions, then the list, which keeps most of the window
    expect<TFmSelectContract>([](TFmSelectContract *f) {
        const QList<QWidget *> stops = tabStops(f);
        ASSERT_EQ(stops.size(), 8);
        EXPECT_EQ(stops.last(), f->DBGridEh1);
        EXPECT_EQ(stops.first(), f->Conds.value(QStringLiteral("合同号")));
        QList<QWidget *> conds(f->Conds.cbegin(), f->Conds.cend());
        expectApart(conds, "contract conditions");
        EXPECT_GT(f->DBGridEh1->height(), f->height() / 2);
    });
    QString s[5];
    double d[6];
    EXPECT_FALSE((new TFmSelectContract)->SelectContract(s[0], s[1], s[2], s[3], s[4], d[0], d[1], d[2], d[3], d[4], d[5]));

    // employee: the department tree beside the conditions and the list, the quick search before the list
    expect<TFmSelectEmp>([](TFmSelectEmp *f) {
        EXPECT_LE(inWindow(f->TreeDept).right(), inWindow(f->DBGridEh1).left());
        EXPECT_LE(inWindow(f->TreeDept).right(), inWindow(f->PanelCond).left());
        EXPECT_GT(f->DBGridEh1->height(), f->height() / 2);
        QList<QWidget *> parts(f->Conds.cbegin(), f->Conds.cend());
        parts << f->CbStatus << f->EdQuick << f->DBGridEh1 << f->TreeDept;
        expectApart(parts, "employee picker");
        const QList<QWidget *> stops = tabStops(f);
        ASSERT_GE(stops.size(), 3);
        EXPECT_EQ(stops.first(), f->TreeDept);
        EXPECT_EQ(stops.mid(stops.size() - 2), (QList<QWidget *>{f->EdQuick, f->DBGridEh1}));
    });
    EXPECT_FALSE((new TFmSelectEmp)->selectEmp(s[0], s[1], s[2]));

    // purchase orders: suppliers on the left, orders above their lines, dates as the statements write them
    expect<TFmSelectProvBill>([](TFmSelectProvBill *f) {
        EXPECT_LE(inWindow(f->TreeProv).right(), inWindow(f->DBGridEh1).left());
        EXPECT_LE(inWindow(f->DBGridEh1).bottom(), inWindow(f->DBGridEh2).top());
        EXPECT_GT(f->DBGridEh1->height() + f->DBGridEh2->height(), f->height() / 2);
        EXPECT_EQ(f->focusWidget(), f->DBGridEh1);  // Enter there chooses the order
        EXPECT_EQ(f->Dt1->text(), f->Dt1->date().toString(QStringLiteral("yyyy-MM-dd")));
        const QList<QWidget *> stops = tabStops(f);
        ASSERT_GE(stops.size(), 3);
        EXPECT_EQ(stops.mid(stops.size() - 3), (QList<QWidget *>{f->TreeProv, f->DBGridEh1, f->DBGridEh2}));
    });
    plat::ClientDataSet *detail = nullptr;
    bool all = false;
    QStringList items;
    EXPECT_FALSE((new TFmSelectProvBill)->selectProvBill(s[0], s[1], s[2], s[3], s[4], all, detail, items, d[0]));
}

TEST_F(WindowLayoutTest, GoodsPickerConditionsLeaveTheListItsRoom)
{
    expect<TFmSelectGoodsinfo>([](TFmSelectGoodsinfo *f) {
        QList<QWidget *> fields{f->CbDept, f->EdGoodsId, f->EdName, f->EdKind, f->BtnKind, f->EdKindName,
                                f->EdPym,  f->EdBarcode, f->EdSpecs, f->EdPlace, f->EdBrand, f->EdQuick};
        expectApart(fields, "goods conditions");
        EXPECT_GT(f->DBGridEh1->height(), f->height() / 2);
        EXPECT_LE(inWindow(f->PanelKind).right(), inWindow(f->DBGridEh1).left());
        // the kind code, its button and its name on one line
        EXPECT_EQ(inWindow(f->BtnKind).center().y(), inWindow(f->EdKind).center().y());
        EXPECT_EQ(inWindow(f->EdKindName).center().y(), inWindow(f->EdKind).center().y());
    });
    QString s[5];
    EXPECT_FALSE((new TFmSelectGoodsinfo)->SelectGoodsinfo(s[0], s[1], s[2], s[3], s[4], QString()));
}

TEST_F(WindowLayoutTest, LedgerHidesTheDetailButtonAndStartsInTheGoodsId)
{
    expect<TFmQryGoodsinoutEx>([](TFmQryGoodsinoutEx *f) {
        int detailButtons = 0;
        for (auto *b : f->findChildren<QAbstractButton *>())
            if (b->text().contains(QStringLiteral("详细资料"))) {
                ++detailButtons;
                EXPECT_FALSE(b->isVisibleTo(f)) << "the detail button is shown";
            }
        EXPECT_GE(detailButtons, 1) << "no detail button at all: its caption changed?";
        EXPECT_EQ(f->focusWidget(), f->EdGoods);
        EXPECT_EQ(f->Dt2->text(), f->Dt2->date().toString(QStringLiteral("yyyy-MM-dd")));
        // conditions first, then the query and exit buttons, then the list
        const QList<QWidget *> stops = tabStops(f);
        const qsizetype goods = stops.indexOf(f->EdGoods), grid = stops.indexOf(f->DBGridEh1);
        qsizetype query = -1;
        for (qsizetype i = 0; i < stops.size(); ++i)
            if (auto *b = qobject_cast<QAbstractButton *>(stops[i]); b && b->text().contains(QStringLiteral("查询")))
                query = i;
        EXPECT_TRUE(goods >= 0 && query > goods && grid > query) << goods << ' ' << query << ' ' << grid;
        expectApart({f->EdGoods, f->BtnGoods, f->LbGoodsName, f->EdDept, f->BtnDept, f->LbDeptName}, "ledger");
    });
    (new TFmQryGoodsinoutEx)->QryGoodsinout(QStringLiteral("G1"), QString());
}
