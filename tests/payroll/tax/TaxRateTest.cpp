// The tax calculator and the bracket editor against the stand-in server.
#include "PayrollFixture.h"
#include "TestReading.h"

#include <QFileInfo>

#include <functional>

#include "tax/TaxRate.h"

#include "DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class TaxRateTest : public PayrollFixture
{
protected:
    // Where a refused 确定 left the window: still up, and the keys in the number cell of a row,
    // its text selected (row -1: not in a number cell).
    struct AfterRefusal
    {
        bool stayed = false;
        int row = -1;
        QString selected;
    };
    // 确定 pressed; where the refusal left the window; then "4" typed where the keys are and
    // 确定 pressed again, as the clerk mends the number.
    static AfterRefusal pressOkAndMendWithFour(TFmTaxRate *w, const std::function<void()> &afterRefusal = {})
    {
        plat::DataGrid *grid = w->DbgRate;
        QTest::mouseClick(w->btnok, Qt::LeftButton);
        flushEvents();
        if (afterRefusal)
            afterRefusal();
        AfterRefusal a;
        a.stayed = w->isVisible();
        QWidget *focus = QApplication::focusWidget();
        if (auto *cell = qobject_cast<QLineEdit *>(focus);
            cell && grid->isAncestorOf(cell) && grid->currentIndex().column() == grid->columnOfField(QStringLiteral("rid"))) {
            a.row = grid->currentIndex().row();
            a.selected = cell->selectedText();
        }
        if (focus)
            QTest::keyClicks(focus, QStringLiteral("4"));
        QTest::mouseClick(w->btnok, Qt::LeftButton);
        flushEvents();
        return a;
    }
};

TEST_F(TaxRateTest, TheCalculatorTaxesWithTheBracketsOrNamesTheBadInput)
{
    struct Case
    {
        const char *pay;
        const char *threshold;
        const char *tax;     // shown with its two decimals, when no error
        const char *error;   // the error box, when any
    };
    const Case cases[] = {
        {"5000", "3500", "45.00", nullptr},
        {"3000", "3500", "0.00", nullptr},
        {"6100.004", "3500", "155.00", nullptr},
        {"", "3500", nullptr, "缴税工资不能为空"},
        {"5000", " ", nullptr, "个税起争点不能为空"},
        {"5千", "3500", nullptr, "检查缴税工资是否有误"},
        {"5000", "3500x", nullptr, "检查个税起争点是否有误"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pay);
        dialogs.expectDialog(QStringLiteral("TFmCalcTaxRate"), [&](QWidget *dlg) {
            auto *calc = qobject_cast<TFmCalcTaxRate *>(dlg);
            if (!calc)
                return int(plat::mrCancel);
            calc->edTax->clear();
            calc->edWage->setText(QString::fromUtf8(c.pay));
            calc->edRate->setText(QString::fromUtf8(c.threshold));
            if (c.error)
                dialogs.expectMessage(QString::fromUtf8(c.error));
            calc->BtnCalc->click();
            EXPECT_EQ(calc->edTax->text(), c.tax ? QString::fromUtf8(c.tax) : QString());
            return int(plat::mrCancel);
        });
        DoCalcTaxRate();
    }
}

TEST_F(TaxRateTest, TheCalculatorStartsFromTheThresholdOfTheSheetsTaxFormula)
{
    struct Case
    {
        const char *express; // the tax item's formula
        const char *threshold;
        const char *tax; // of 9000
    };
    const Case cases[] = {
        {"duty(工资.应税工资,5000)", "5000", "295.00"},
        {"iif(工资.应税工资>0,duty((工资.应税工资), 4000.5),0)", "4000.5", "444.90"},
        {"DUTY(工资.应税工资,4600)", "4600", "335.00"}, // the pay calculation reads the call in any case
        {"工资.应税工资*0.1", "3500", "545.00"}, // no tax call: the calculator's own start
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.express);
        exec(QStringLiteral("update sysFields set Express='%1' where ColumnEName='A06'").arg(QString::fromUtf8(c.express)));
        QString shown, tax;
        dialogs.expectDialog(QStringLiteral("TFmCalcTaxRate"), [&](QWidget *dlg) {
            auto *calc = qobject_cast<TFmCalcTaxRate *>(dlg);
            if (!calc)
                return int(plat::mrCancel);
            shown = calc->edRate->text();
            calc->edWage->setText(QStringLiteral("9000"));
            calc->BtnCalc->click();
            tax = calc->edTax->text();
            return int(plat::mrCancel);
        });
        DoCalcTaxRate();
        EXPECT_EQ(shown, QLatin1String(c.threshold));
        EXPECT_EQ(tax, QLatin1String(c.tax));
    }
}

TEST_F(TaxRateTest, TheBracketEditorSavesNewAndChangedBrackets)
{
    shell->logon.cCmpName = QStringLiteral("泵送测试公司");
    auto *w = open<TFmTaxRate>(QStringLiteral("TFmTaxRate"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(w->AdsRate, QStringLiteral("rid")), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    w->AdsRate->last();
    w->AdsRate->edit();
    w->AdsRate->setValue(QStringLiteral("Deduct"), plat::Variant(600.0));
    w->AdsRate->append();
    w->AdsRate->setValue(QStringLiteral("rid"), plat::Variant(4));
    w->AdsRate->setValue(QStringLiteral("uLimit"), plat::Variant(9000.0));
    w->AdsRate->setValue(QStringLiteral("lLimit"), plat::Variant(35000.0));
    w->AdsRate->setValue(QStringLiteral("Rate"), plat::Variant(0.25));
    // "&P打印" previews the brackets through the grid printer, its header variables filled.
    const QString pdf = folder + QStringLiteral("brackets.pdf");
    dialogs.expectPreviewSavedAsPdf(pdf);
    w->BtnPrint->click();
    const QString printed = testsupport::pdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("泵送测试公司"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("[单位名称]")));
    w->btnok->click();
    EXPECT_EQ(rows(QStringLiteral("select rid,Deduct,Rate from TaxRate where rid>=3 order by rid")),
              (QStringList{QStringLiteral("3|600|0.2"), QStringLiteral("4|0|0.25")}));
}

// A new bracket whose number another bracket has: the server refuses the save, and the keys go
// to the new bracket's number cell, its text selected, for the number to be mended; the window
// stays, and 确定 stores the bracket once its number is free.
TEST_F(TaxRateTest, ABracketNumberThatExistsTakesTheKeysAfterTheRefusedSave)
{
    AfterRefusal after;
    int newRow = -1;
    dialogs.expectDialog(QStringLiteral("TFmTaxRate"), [&](QWidget *dlg) {
        auto *w = qobject_cast<TFmTaxRate *>(dlg);
        if (!w)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(w);
        w->AdsRate->append();
        w->AdsRate->setValue(QStringLiteral("uLimit"), plat::Variant(9000.0));
        w->AdsRate->setValue(QStringLiteral("lLimit"), plat::Variant(35000.0));
        w->AdsRate->setValue(QStringLiteral("Rate"), plat::Variant(0.25));
        plat::DataGrid *grid = w->DbgRate;
        newRow = w->AdsRate->currentRow();
        const QModelIndex rid = grid->model()->index(newRow, grid->columnOfField(QStringLiteral("rid")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(rid).center());
        QTest::keyClicks(grid, QStringLiteral("3"));
        after = pressOkAndMendWithFour(w);
        return w->modalResult();
    });
    (new TFmTaxRate)->showModal();
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(after.stayed);
    EXPECT_EQ(after.row, newRow) << "the keys are not in the new bracket's number";
    EXPECT_EQ(after.selected, QStringLiteral("3")) << "the keys are not in the new bracket's number, selected";
    EXPECT_EQ(rows(QStringLiteral("select rid,Rate from TaxRate where rid>=3 order by rid")),
              (QStringList{QStringLiteral("3|0.2"), QStringLiteral("4|0.25")}));
}

// Two brackets given the same new number: the server stores the first and refuses the other,
// naming it by the number it had. The keys go to that bracket's number cell (made the current
// row, its text selected), not to the current row nor to 确定; both changes stay to mend.
TEST_F(TaxRateTest, ANumberTwoPendingBracketsShareTakesTheKeysToTheRefusedOne)
{
    QString message;
    AfterRefusal after;
    int pending = -1;
    qsizetype said = -1;
    dialogs.expectDialog(QStringLiteral("TFmTaxRate"), [&](QWidget *dlg) {
        auto *w = qobject_cast<TFmTaxRate *>(dlg);
        if (!w)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(w);
        plat::DataGrid *grid = w->DbgRate;
        const int ridColumn = grid->columnOfField(QStringLiteral("rid"));
        auto typeInto = [&](int row, const QString &text) {
            const QModelIndex cell = grid->model()->index(row, ridColumn);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            QTest::keyClicks(grid, text);
        };
        typeInto(2, QStringLiteral("5")); // bracket 3, typed first
        typeInto(0, QStringLiteral("5")); // bracket 1
        // The clerk moves on to bracket 2: the row current at 确定 is neither.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, ridColumn)).center());
        after = pressOkAndMendWithFour(w, [&] {
            // The save's own error box says the server's reason; the window says nothing more.
            said = sink.texts.size() + dialogs.messages().size();
            message = sink.texts.value(0);
            pending = w->AdsRate->changeCount();
        });
        return w->modalResult();
    });
    (new TFmTaxRate)->showModal();
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(after.stayed);
    EXPECT_EQ(said, 1) << "the refusal is not said once";
    EXPECT_EQ(pending, 2) << "a change typed was lost on the refused save";
    // The server names the bracket it refused by the number it had.
    const int refusedRow = message.contains(QStringLiteral("[rid=3]")) ? 2 : message.contains(QStringLiteral("[rid=1]")) ? 0 : -1;
    ASSERT_NE(refusedRow, -1) << message.toStdString();
    EXPECT_EQ(after.row, refusedRow) << "the keys are not in the refused bracket's number cell";
    EXPECT_EQ(after.selected, QStringLiteral("5"));
    EXPECT_EQ(rows(QStringLiteral("select rid from TaxRate order by rid")),
              (QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5")}));
}

// The navigator's ✗ (取消) drops the bracket cell being typed, whether its text reads or is
// refused ("7x7"): nothing is said, the cell shows the bracket's value again, and the window
// then closes without a question and stores nothing.
TEST_F(TaxRateTest, TheNavigatorsCancelDropsTheTypedCell)
{
    for (const QString &typed : {QStringLiteral("777"), QStringLiteral("7x7")}) {
        SCOPED_TRACE(typed.toStdString());
        QString shown;
        bool closed = false;
        dialogs.expectDialog(QStringLiteral("TFmTaxRate"), [&](QWidget *dlg) {
            auto *w = qobject_cast<TFmTaxRate *>(dlg);
            if (!w)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(w);
            plat::DataGrid *grid = w->DbgRate;
            const QModelIndex at = grid->model()->index(2, grid->columnOfField(QStringLiteral("Deduct")));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
            QTest::keyClicks(grid, typed.left(1));
            QWidget *editor = QApplication::focusWidget();
            EXPECT_TRUE(editor && editor != grid && grid->isAncestorOf(editor)) << "the cell's editor is open";
            if (editor)
                QTest::keyClicks(editor, typed.mid(1));
            QAbstractButton *cancel = nullptr;
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                if (b->toolTip() == u"取消")
                    cancel = b;
            if (!cancel) {
                ADD_FAILURE() << "no ✗ on the navigator";
                return int(plat::mrCancel);
            }
            QTest::mouseClick(cancel, Qt::LeftButton);
            flushEvents();
            shown = grid->model()->index(2, at.column()).data().toString();
            w->close(); // unchanged: no question
            closed = !w->isVisible();
            return w->modalResult();
        });
        (new TFmTaxRate)->showModal();
        EXPECT_EQ(errors, QStringList()) << "nothing said";
        EXPECT_EQ(shown, QStringLiteral("555"));
        EXPECT_TRUE(closed);
        EXPECT_EQ(scalar(QStringLiteral("select Deduct from TaxRate where rid=3")), QStringLiteral("555"));
        errors.clear();
    }
}

} // namespace
