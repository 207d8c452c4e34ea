// The goods movement ledger and the formula editor against the server fixture.
#include "DataGrid.h"
#include "Fixture.h"
#include "FormulaEditor.h"
#include "GoodsLedger.h"
#include "ScriptedDialogs.h"
#include "interfaces/formula/FunctionNameCases.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>
#include <QApplication>

class LedgerFormulaTest : public PickerTest
{
protected:
    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.done());
        PickerTest::TearDown();
    }
    static QStringList kinds(plat::ClientDataSet *ds)
    {
        QStringList r;
        if (ds->fieldCount() == 0)
            return r;
        for (ds->first(); !ds->eof(); ds->next())
            r << ds->fieldByName("inoutid").asString();
        return r;
    }
    // Types `formula` into the formula editor and presses 确定: a refusal (non-empty `refusal`)
    // is said with its reason and keeps the editor open; an accepted formula closes it with
    // 确定 and reads back as typed when `readsBackAsTyped`.
    void expectEditorVerdict(const char *formula, const char *refusal, bool readsBackAsTyped)
    {
        SCOPED_TRACE(formula);
        int result = -1;
        dialogs.expectDialog(QStringLiteral("TFmExpress"), [&](QWidget *w) {
            auto *f = static_cast<TFmExpress *>(w);
            f->MemoExpr->setPlainText(QString::fromUtf8(formula));
            shell->cf.messages.clear();
            f->BtnOk->click();
            if (*refusal)
                EXPECT_EQ(shell->cf.messages, QStringList{QStringLiteral("err:公式有误,不能保存:\r\n") + QString::fromUtf8(refusal)});
            else
                EXPECT_TRUE(shell->cf.messages.isEmpty()) << shell->cf.messages.join(u'\n').toStdString();
            result = f->modalResult();
            return result ? result : int(plat::mrCancel);
        });
        QString expr;
        EXPECT_EQ((new TFmExpress)->CalcExp(expr, 0), !*refusal);
        if (readsBackAsTyped)
            EXPECT_EQ(expr, *refusal ? QString() : QString::fromUtf8(formula));
        EXPECT_EQ(result, *refusal ? 0 : int(plat::mrOk)) << "a refused formula keeps the editor open";
    }
};

TEST_F(LedgerFormulaTest, LedgerListsByDirectionAndShowsTheBalance)
{
    dialogs.expectDialog(QStringLiteral("TFmQryGoodsinoutEx"), [](QWidget *w) {
        auto *f = static_cast<TFmQryGoodsinoutEx *>(w);
        EXPECT_FALSE(f->CkDt1->isChecked());
        EXPECT_EQ(f->Dt1->date().day(), 1);
        EXPECT_EQ(kinds(f->AdsQueryData), (QStringList{"4", "8", "29", "77"}));
        EXPECT_EQ(f->LbBalance->text(), QStringLiteral("入库数:12.00,金额:120.00,[笔数:2]\r\n出库数:4.00,金额:31.83,[笔数:2]\r\n"
                                                       "入库-出库:8.00,金额88.17"));
        // The footer: receipts, issues and the balance apart, not one sum over both.
        const int name = f->DBGridEh1->columnOfField(QStringLiteral("goodsName"));
        const int qty = f->DBGridEh1->columnOfField(QStringLiteral("hQty"));
        const int amount = f->DBGridEh1->columnOfField(QStringLiteral("hAmount"));
        QStringList footer;
        for (int r = 0; r < 3; ++r)
            footer << f->DBGridEh1->footerText(name, r) + f->DBGridEh1->footerText(qty, r) + QLatin1Char('/')
                          + f->DBGridEh1->footerText(amount, r);
        EXPECT_EQ(footer, (QStringList{QStringLiteral("入库合计:12.00/120.00"), QStringLiteral("出库合计:4.00/31.83"),
                                       QStringLiteral("结存:8.00/88.17")}));
        f->RgDir->button(1)->click();  // 入库: the return from a department included
        f->ActQueryDataExecute();
        EXPECT_EQ(kinds(f->AdsQueryData), (QStringList{"4", "8"}));
        f->RgDir->button(2)->click();
        f->EdDept->setText("003");
        f->ActQueryDataExecute();
        EXPECT_EQ(kinds(f->AdsQueryData), QStringList{"77"});
        EXPECT_TRUE(f->ReturnVarList().join('|').contains(QStringLiteral("depot=003")));
        // goods with only receipts, outbound: nothing and six zeros
        f->EdGoods->setText("G2");
        f->EdDept->clear();
        f->ActQueryDataExecute();
        EXPECT_TRUE(f->AdsQueryData->isEmpty());
        EXPECT_EQ(f->LbBalance->text(), QStringLiteral("入库数:0.00,金额:0.00,[笔数:0]\r\n出库数:0.00,金额:0.00,[笔数:0]\r\n"
                                                       "入库-出库:0.00,金额0.00"));
        return plat::mrCancel;
    });
    (new TFmQryGoodsinoutEx)->QryGoodsinout(QStringLiteral("G1"), QString());

    // an empty goods id: the message and no rows
    dialogs.expectDialog(QStringLiteral("TFmQryGoodsinoutEx"), [](QWidget *w) {
        EXPECT_EQ(static_cast<TFmQryGoodsinoutEx *>(w)->AdsQueryData->fieldCount(), 0);
        return plat::mrCancel;
    });
    (new TFmQryGoodsinoutEx)->QryGoodsinout(QString(), QString());
    EXPECT_TRUE(shell->cf.messages.contains(QStringLiteral("err:请输入物品编号")));
}

// Q查询 with no goods id says why and gives the keys to the goods id box, wherever the clerk
// was typing (the warehouse): the id typed next lands there.
TEST_F(LedgerFormulaTest, QueryWithoutGoodsGivesTheKeysToTheGoodsBox)
{
    dialogs.expectDialog(QStringLiteral("TFmQryGoodsinoutEx"), [this](QWidget *w) {
        auto *f = static_cast<TFmQryGoodsinoutEx *>(w);
        QApplication::setActiveWindow(f);
        f->EdGoods->clear();
        f->EdDept->setFocus();
        QTest::keyClicks(f->EdDept, QStringLiteral("003"));
        shell->cf.messages.clear();
        f->ActQueryData->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(shell->cf.messages, QStringList{QStringLiteral("err:请输入物品编号")});
        EXPECT_EQ(QApplication::focusWidget(), f->EdGoods) << "the keys in the box the message names";
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("G1"));
        EXPECT_EQ(f->EdGoods->text(), QStringLiteral("G1"));
        EXPECT_EQ(f->EdDept->text(), QStringLiteral("003"));
        return int(plat::mrCancel);
    });
    (new TFmQryGoodsinoutEx)->QryGoodsinout(QStringLiteral("G1"), QString());
}

// The balance's three lines are all in sight as the window is painted, when it opens and
// after a query.
TEST_F(LedgerFormulaTest, TheBalanceShowsAllThreeLines)
{
    dialogs.expectDialog(QStringLiteral("TFmQryGoodsinoutEx"), [](QWidget *w) {
        auto *f = static_cast<TFmQryGoodsinoutEx *>(w);
        const auto shownHeight = [f] {
            f->grab(); // laid out and painted as on screen
            return f->LbBalance->visibleRegion().boundingRect().height();
        };
        const int threeLines = f->LbBalance->fontMetrics().boundingRect(QRect(), 0, f->LbBalance->text()).height();
        EXPECT_EQ(f->LbBalance->text().count(QLatin1Char('\n')), 2);
        EXPECT_GE(shownHeight(), threeLines) << "on opening";
        f->ActQueryData->trigger();
        EXPECT_GE(shownHeight(), threeLines) << "after a query";
        return int(plat::mrCancel);
    });
    (new TFmQryGoodsinoutEx)->QryGoodsinout(QStringLiteral("G1"), QString());
}

TEST_F(LedgerFormulaTest, FormulaEditorInsertsAtTheCaretAndShowsLineAndColumn)
{
    dialogs.expectDialog(QStringLiteral("TFmExpress"), [](QWidget *w) {
        auto *f = static_cast<TFmExpress *>(w);
        EXPECT_EQ(f->MemoExpr->toPlainText(), QStringLiteral("a+b\nc"));
        EXPECT_EQ(f->AdsItems->recordCount(), 1);  // 人事 items only
        EXPECT_EQ(f->AdsItems->fieldByName("columncName").asString(), QStringLiteral("职级"));
        EXPECT_EQ(f->GridItems->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("  表"));
        EXPECT_EQ(f->GridItems->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("字段"));
        // the function list shows the call forms under "说明"
        EXPECT_EQ(f->GridFun->visibleColumns().size(), 1);
        const int funCol = f->GridFun->visibleColumns().value(0, -1);
        EXPECT_EQ(f->GridFun->model()->headerData(funCol, Qt::Horizontal).toString(), QStringLiteral("说明"));
        EXPECT_EQ(f->GridFun->model()->index(0, funCol).data().toString(), QStringLiteral("iif(a,b,c)"));
        // caret after "a", selecting "+b": the item replaces the selection
        QTextCursor c = f->MemoExpr->textCursor();
        c.setPosition(1);
        c.setPosition(3, QTextCursor::KeepAnchor);
        f->MemoExpr->setTextCursor(c);
        f->TabItems->setCurrentIndex(1);
        EXPECT_EQ(f->AdsItems->fieldByName("columncName").asString(), QStringLiteral("基本工资"));
        f->insertItem();
        EXPECT_EQ(f->MemoExpr->toPlainText(), QStringLiteral("a工资.基本工资\nc"));
        EXPECT_EQ(f->LbPos->text(), QStringLiteral("[行:0,列:8]"));
        // operator button "AND" inserts " and "
        for (QPushButton *b : f->OpButtons)
            if (b->text() == QStringLiteral("AND"))
                b->click();
        EXPECT_EQ(f->MemoExpr->toPlainText(), QStringLiteral("a工资.基本工资 and \nc"));
        // a function: name and parentheses, caret between them
        f->AdsFun->setRecNo(2);
        EXPECT_EQ(f->LbFunDesc->text(), QStringLiteral("四舍五入"));
        QTextCursor end = f->MemoExpr->textCursor();
        end.movePosition(QTextCursor::End);
        f->MemoExpr->setTextCursor(end);
        f->insertFunction();
        EXPECT_EQ(f->MemoExpr->toPlainText(), QStringLiteral("a工资.基本工资 and \ncround()"));
        EXPECT_EQ(f->LbPos->text(), QStringLiteral("[行:1,列:7]"));
        // typing: the label follows the key
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(f->MemoExpr, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(f->MemoExpr, &release);
        EXPECT_EQ(f->LbPos->text(), QStringLiteral("[行:1,列:8]"));
        // a caret moved by code shows after a mouse movement over the window
        QTextCursor home = f->MemoExpr->textCursor();
        home.setPosition(2);
        f->MemoExpr->setTextCursor(home);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f, &move);
        EXPECT_EQ(f->LbPos->text(), QStringLiteral("[行:0,列:2]"));
        end.movePosition(QTextCursor::End);
        f->MemoExpr->setTextCursor(end);
        f->MemoExpr->setPlainText(f->MemoExpr->toPlainText() + QStringLiteral("  "));
        return plat::mrOk;
    });
    QString expr = QStringLiteral("a+b\nc");
    EXPECT_TRUE((new TFmExpress)->CalcExp(expr, 3));
    EXPECT_EQ(expr, QStringLiteral("a工资.基本工资 and \ncround(x)"));

    dialogs.expectDialog(QStringLiteral("TFmExpress"), [](QWidget *w) {
        static_cast<TFmExpress *>(w)->MemoExpr->setPlainText("changed");
        return plat::mrCancel;
    });
    QString keep = QStringLiteral("工资.基本工资*2");
    EXPECT_FALSE((new TFmExpress)->CalcExp(keep, 0));
    EXPECT_EQ(keep, QStringLiteral("工资.基本工资*2"));
}

TEST_F(LedgerFormulaTest, FormulaEditorRefusesAFormulaThatDoesNotParseWithTheReason)
{
    struct Case
    {
        const char *formula;
        const char *reason; // empty: accepted
    };
    const Case cases[] = {
        {"工资.基本工资*(0.1+工资.奖金)", ""},
        {"duty(工资.奖金,3500)", ""},
        // the names the pay calculation reads: captions (a blank inside one too), the sheet's
        // columns, functions; comments and texts hold no names
        {"工资.夜班 补贴*2+考勤.缺勤天数", ""},
        {"g01*0.1+empid", ""},
        {"工资.基本工资/21.75 {日薪}", ""},
        {"工资.基本工资/21.75 // 日薪", ""},
        {"/* 日薪 */ 工资.基本工资/21.75", ""},
        {"iif('xyz'='工资.检察',1,0)", ""},
        {"roud(工资.基本工资*0.1,2)", "未知的函数:roud"},
        {"工资.基本工资-duty", "函数缺少参数:duty"}, // the run's tax call says "少一个左括号"
        {"a99*2+5", "未知的项目名称:a99"},
        {"工资.基本工资+xyz", "未知的项目名称:xyz"},
        {"工资.夜班+1", "未知的项目名称:工资.夜班"},
        {"iif(工资.基本工资 大于 3000,1,0)", ""},
        {"工资.基本工资*(0.1+", "缺少右括号"},
        {"工资.基本工资*", "公式不完整:“*”后缺少运算对象"},
        {"工资.基本工资 工资.奖金", "“工资.基本工资”和“工资.奖金”之间缺少运算符"},
        {"(工资.基本工资))", "多余的右括号“)”"},
    };
    for (const Case &c : cases)
        expectEditorVerdict(c.formula, c.reason, false);
}

TEST_F(LedgerFormulaTest, FormulaEditorRefusesAFunctionNamedWithoutItsArguments)
{
    for (const formulatest::FunctionNameCase &c : formulatest::kFunctionNameCases)
        expectEditorVerdict(c.formula, c.refusal, true);
}
