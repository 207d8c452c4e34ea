// Every refusal the payroll windows meet, on every road that leads to it: a text a box cannot
// read, or a value the window's own check refuses (批量修改's value, the tax calculator's pay,
// a wage item's caption, the row input's item, the bank format's number of parts). Whatever
// the road (an arrow of the row input, a command by mouse or by its letter, Enter), the
// refusal is said once, the refused box keeps the keys with its whole text selected, the keys
// typed next replace that text, and nothing reaches the server.
#include "PayrollFixture.h"

#include "bank/BankSet.h"
#include "bank/WageBank.h"
#include "commission/WageTc.h"
#include "items/ExpStructEmpEd.h"
#include "items/ExpreStuctEmp.h"
#include "sheet/BatchEdit.h"
#include "sheet/PersonPicker.h"
#include "sheet/Wage.h"
#include "tax/TaxRate.h"

#include "DataGrid.h"
#include "MessagesTakeFocus.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLibrary>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

using Script = std::function<void(plat::Form *)>;

// What a refusal says: a box or cell that cannot read its text says so itself (through the
// program's error handler); a window's own check says it in a message box.
struct Said
{
    QString text;
    bool byWindow = false;
};
Said byBox(const QString &text) { return {text, false}; }
Said byWindow(const QString &text) { return {text, true}; }

// One refusal on one road.
struct Refusal
{
    const char *window;   // the caption the clerk sees
    const char *box;      // the refused box's object name, or the field of a cell
    QString typed;        // what the clerk typed (empty: a choice left unmade)
    const char *road;
    Said said;            // the refusal, said once
    Script prepare;       // what the clerk did before typing
    Script take;          // the road
    QString correction;   // typed right after: it replaces the refused text
    Script leave;         // leaves the window without storing anything
};

class RefusalsTest : public PayrollFixture
{
protected:
    void SetUp() override
    {
        PayrollFixture::SetUp();
        execAll({QStringLiteral("delete from BankRepDtl where BankNo='T01'"), QStringLiteral("delete from BankRep where BankNo='T01'"),
                 QStringLiteral("insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,iZtid) "
                                "values ('T01','测试银行','A07','old.txt',1,'逗号',0)"),
                 QStringLiteral("insert into BankRepDtl(BankNo,ItemNo,WageField,bWidth,posVal,bPos) "
                                "values ('T01',1,'代发金额','0','空格','0')"),
                 // 张一 is paid through the format's bank
                 QStringLiteral("update employees set yhmc='测试银行',gzfs='银行代发',yhzh='6222' where EmpId='T01'")});
    }

    // Shows the row's window as the program does and runs the script while it is on screen.
    void run(const Refusal &r, const Script &script)
    {
        const QString window = QString::fromUtf8(r.window);
        const auto modal = [&](const char *className, const std::function<void()> &show) {
            dialogs.expectDialog(QLatin1String(className), [&](QWidget *dlg) {
                script(static_cast<plat::Form *>(dlg));
                return int(plat::mrCancel);
            });
            show();
        };
        if (window == u"窗口输入") {
            auto *sheet = qobject_cast<TFmWage *>(ClassRegistry::Find(QStringLiteral("TFmWage"))->createInstance(nullptr));
            windows << QPointer<plat::Form>(sheet);
            sheet->prepare(QString::fromLatin1(kMonth), 0, false);
            sheet->show();
            flushEvents();
            ASSERT_TRUE(sheet->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T02"))));
            modal("TFmWageEd", [sheet] { sheet->ActEdit->execute(); });
        } else if (window == u"批量修改") {
            modal("TFmBatchEdit", [] { DoBatch(0, QString(), QString::fromLatin1(kMonth)); });
        } else if (window == u"个人所得税计算器") {
            modal("TFmCalcTaxRate", [] { DoCalcTaxRate(); });
        } else if (window == u"税率设置") {
            modal("TFmTaxRate", [] { (new TFmTaxRate)->showModal(); });
        } else if (window == u"工资项目") {
            auto *list = open<TFmExpreStuctEmp>(QStringLiteral("TFmExpreStuctEmp"));
            ASSERT_NE(list, nullptr);
            modal("TFmExpStructEmpEd", [list] { list->ActNew->execute(); });
        } else if (window == u"员工提成计算") {
            ASSERT_TRUE(moduleLoaded(LOGON_MODULE_FILE)); // the prompt, as the shell loads it
            auto *list = open<TFmWageTc>(QStringLiteral("TFmWageTc"));
            ASSERT_NE(list, nullptr);
            modal("TFmInputQueryEx", [list] { list->ActGen->execute(); });
        } else if (window == u"代发格式设置") {
            modal("TFmBankSet", [] { DoBankSet(0, QStringLiteral("测试银行")); });
        } else if (window == u"银行代发") {
            modal("TFmWageBank", [] { (new TFmWageBank)->DoBank(QString::fromLatin1(kMonth), QString::fromLatin1(kMonth), 0); });
        } else {
            FAIL() << "no way to open " << r.window;
        }
    }

    // What the server holds that a refused road must leave alone.
    QString serverState()
    {
        return rows(QStringLiteral("select Empid,A01,A02 from wage where WageYm='202403' order by Empid")).join(u';') + u'/'
            + rows(QStringLiteral("select rid,uLimit,lLimit,Rate,Deduct from TaxRate order by rid")).join(u';') + u'/'
            + rows(QStringLiteral("select ColumnEName,ColumnCName from sysFields where TableEName='Wage' order by ColumnEName")).join(u';')
            + u'/' + rows(QStringLiteral("select RecCount,outPath from BankRep where BankNo='T01'")).join(u';');
    }

    // Keys typed where the focus is, as they come: letters and digits as keys, Chinese as the
    // input method's committed text.
    static void typeOn(QWidget *focus, const QString &text)
    {
        if (!focus)
            return;
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(focus, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(focus, &commit);
    }

    // The text a box shows and the part of it selected (a spin box's and an editable list's
    // text is that of their line).
    static QLineEdit *lineOf(QWidget *box)
    {
        if (auto *line = qobject_cast<QLineEdit *>(box))
            return line;
        if (qobject_cast<QAbstractSpinBox *>(box) || qobject_cast<QComboBox *>(box))
            return box->findChild<QLineEdit *>();
        return nullptr;
    }
};

// A key as the keyboard sends it: to the control that has the focus.
Script pressed(Qt::Key k, Qt::KeyboardModifiers mods = {})
{
    return [k, mods](plat::Form *) { QTest::keyClick(QApplication::focusWidget(), k, mods); };
}

// A click on a button of the window.
template <class Window, class Button>
Script clicked(Button *Window::*button)
{
    return [button](plat::Form *w) { QTest::mouseClick(static_cast<Window *>(w)->*button, Qt::LeftButton); };
}

// The batch editor with 奖金, 置数 and 张一 chosen, so that only the value is missing.
Script batchChosen(bool item, bool op)
{
    return [item, op](plat::Form *form) {
        auto *w = static_cast<TFmBatchEdit *>(form);
        if (item)
            w->cmbFieldName->setCurrentIndex(w->cmbFieldName->findText(QStringLiteral("奖金")));
        w->methods.first()->setChecked(true);
        if (op)
            w->cmbOp->setCurrentIndex(0);
        w->lst2->addItem(QStringLiteral("T01-张一"));
    };
}

// Leaves the row input: 取消 asks and drops what was typed, then 退出.
void leaveRowInput(plat::Form *form, plat::ScriptedDialogs &dialogs)
{
    auto *ed = static_cast<TFmWageEd *>(form);
    dialogs.expectMessage(QStringLiteral("正在编辑中,确定取消吗?"), plat::IdYes);
    ed->ActCancel->execute();
    ed->ActExit->execute();
}

TEST_F(RefusalsTest, ARefusalIsSaidOnceAndTheRefusedBoxKeepsTheKeysWithItsTextSelected)
{
    const Said unreadable = byBox(QStringLiteral("“3x0”不是有效的数值"));
    const Script nothing = [](plat::Form *) {};
    const Script rowInputLeft = [this](plat::Form *w) { leaveRowInput(w, dialogs); };
    const Script askAndDrop = [this](plat::Form *) { dialogs.expectMessage(QStringLiteral("数据已修改,是否保存?"), plat::IdNo); };
    // 奖金 marked 必须输入 in 工资项目 (its field property 不能为空), read again by the sheet's data
    // set as the sheet reads it on opening; unmarked once the row input is left.
    const auto markBonusRequired = [this](bool on) { markRequired(QStringLiteral("Wage.A02"), on); };
    const Script bonusRequired = [this, markBonusRequired](plat::Form *form) {
        markBonusRequired(true);
        shell->cf.loadFieldProperty({QStringLiteral("Wage")}, {static_cast<TFmWageEd *>(form)->dataSet()}, 0);
    };
    const Script bonusRequiredLeft = [this, markBonusRequired](plat::Form *w) {
        leaveRowInput(w, dialogs);
        markBonusRequired(false);
    };
    const Script newItemLeft = [this](plat::Form *form) {
        dialogs.expectMessage(QStringLiteral("正在新增记录，你要退出吗？"), plat::IdYes);
        static_cast<TFmExpStructEmpEd *>(form)->ActExit->execute();
    };
    const QList<Refusal> table{
        {"窗口输入", "A02", "3x0", "→ (next employee)", unreadable, nothing, pressed(Qt::Key_Right), "300", rowInputLeft},
        {"窗口输入", "A02", "3x0", "← (previous employee)", unreadable, nothing, pressed(Qt::Key_Left), "300", rowInputLeft},
        {"窗口输入", "A02", "3x0", "↓ (next item)", unreadable, nothing, pressed(Qt::Key_Down), "300", rowInputLeft},
        {"窗口输入", "A02", "3x0", "↑ (item before)", unreadable, nothing, pressed(Qt::Key_Up), "300", rowInputLeft},
        {"窗口输入", "A02", "3x0", "Alt+S 保存", unreadable, nothing, pressed(Qt::Key_S, Qt::AltModifier), "300", rowInputLeft},
        {"窗口输入", "A02", "123456789012345", "Alt+S 保存 (past the item's size)", byBox("[奖金]的值123456789012345太大"), nothing,
         pressed(Qt::Key_S, Qt::AltModifier), "300", rowInputLeft},
        {"窗口输入", "A02", "", "Tab on, then Alt+S 保存 (a required item left empty)", byWindow("奖金不能为空"), bonusRequired,
         [](plat::Form *w) {
             pressed(Qt::Key_Tab)(w);
             pressed(Qt::Key_S, Qt::AltModifier)(w);
         },
         "300", bonusRequiredLeft},
        {"员工提成计算", "EdText", "20243", "Alt+O 确定 (a month of five characters)",
         byWindow("输入的年月不对，必须是4位年加2位月份,例如：201301"), nothing, pressed(Qt::Key_O, Qt::AltModifier), "202403",
         [](plat::Form *w) { QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnCancel")), Qt::LeftButton); }},
        {"员工提成计算", "EdText", "2024031", "Enter (a month of seven characters)",
         byWindow("输入的年月不对，必须是4位年加2位月份,例如：201301"), nothing, pressed(Qt::Key_Return), "202403",
         [](plat::Form *w) { QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BtnCancel")), Qt::LeftButton); }},
        {"批量修改", "edVal", "1x0", "Alt+O 批量修改", byWindow("赋值：“1x0”不是有效的数值"), batchChosen(true, true),
         pressed(Qt::Key_O, Qt::AltModifier), "100", nothing},
        {"批量修改", "edVal", "1x0", "a click on 批量修改", byWindow("赋值：“1x0”不是有效的数值"), batchChosen(true, true),
         clicked(&TFmBatchEdit::BtnOk), "100", nothing},
        {"批量修改", "edVal", "", "a click on 批量修改 without a value", byWindow("请输入值"), batchChosen(true, true),
         clicked(&TFmBatchEdit::BtnOk), "100", nothing},
        {"批量修改", "cmbOp", "", "a click on 批量修改 without an operation", byWindow("请选择操作方式"), batchChosen(true, false),
         clicked(&TFmBatchEdit::BtnOk), "", nothing},
        {"批量修改", "cmbFieldName", "", "a click on 批量修改 without an item", byWindow("请选择工资项目"), batchChosen(false, true),
         clicked(&TFmBatchEdit::BtnOk), "", nothing},
        {"批量修改", "rd1", "", "a click on 批量修改 without a way chosen", byWindow("请选择方式"),
         [](plat::Form *form) {
             auto *w = static_cast<TFmBatchEdit *>(form);
             w->cmbFieldName->setCurrentIndex(w->cmbFieldName->findText(QStringLiteral("奖金")));
             w->lst2->addItem(QStringLiteral("T01-张一"));
         },
         clicked(&TFmBatchEdit::BtnOk), "", nothing},
        {"批量修改", "lst1", "", "a click on 批量修改 with no one chosen", byWindow("没有指定要批量修改人员"),
         [](plat::Form *form) {
             batchChosen(true, true)(form);
             auto *w = static_cast<TFmBatchEdit *>(form);
             w->lst2->clear();
             w->edVal->setText(QStringLiteral("100"));
         },
         clicked(&TFmBatchEdit::BtnOk), "", nothing},
        {"个人所得税计算器", "edWage", "5千", "Alt+C 计算", byWindow("检查缴税工资是否有误"), nothing, pressed(Qt::Key_C, Qt::AltModifier), "5000",
         nothing},
        {"个人所得税计算器", "edWage", "5千", "Enter", byWindow("检查缴税工资是否有误"), nothing, pressed(Qt::Key_Return), "5000", nothing},
        {"个人所得税计算器", "edRate", "3500x", "Alt+C 计算", byWindow("检查个税起争点是否有误"), nothing, pressed(Qt::Key_C, Qt::AltModifier),
         "3500", nothing},
        {"个人所得税计算器", "edWage", "", "a click on 计算 without a pay", byWindow("缴税工资不能为空"), nothing, clicked(&TFmCalcTaxRate::BtnCalc), "5000",
         nothing},
        {"税率设置", "Deduct", "7x7", "a click on 确定", byBox("“7x7”不是有效的数值"), nothing, clicked(&TFmTaxRate::btnok), "77", askAndDrop},
        {"税率设置", "Deduct", "7x7", "Alt+O 确定", byBox("“7x7”不是有效的数值"), nothing, pressed(Qt::Key_O, Qt::AltModifier),
         "77", askAndDrop},
        {"工资项目", "EdColumnCName", "基本工资", "Alt+O 确定 (the caption taken)", byWindow("发现已存在[基本工资]字段."), nothing,
         pressed(Qt::Key_O, Qt::AltModifier), "加班费", newItemLeft},
        {"工资项目", "EdColumnCName", "基本工资", "Alt+S 保存 (the caption taken)", byWindow("发现已存在[基本工资]字段."), nothing,
         pressed(Qt::Key_S, Qt::AltModifier), "加班费", newItemLeft},
        {"工资项目", "EdColumnLen", "1x", "Alt+O 确定", byBox("“1x”不是有效的整数"), nothing, pressed(Qt::Key_O, Qt::AltModifier),
         "8", newItemLeft},
        {"代发格式设置", "spRecCount", "0", "Alt+O 确定 (no parts)", byWindow("每一条记录至少要分1项"), nothing, pressed(Qt::Key_O, Qt::AltModifier),
         "2", askAndDrop},
        {"代发格式设置", "spRecCount", "0", "Alt+B 保存 (no parts)", byWindow("每一条记录至少要分1项"), nothing, pressed(Qt::Key_B, Qt::AltModifier),
         "2", askAndDrop},
        {"银行代发", "cmbGz", "", "现金 chosen without a wage item", byWindow("请指定工资字段."), nothing,
         [](plat::Form *w) {
             // a click on the group in the list, which takes the focus
             auto *bank = static_cast<TFmWageBank *>(w);
             const auto found = bank->lstBank->findItems(QStringLiteral("现金"), Qt::MatchExactly);
             ASSERT_EQ(found.size(), 1);
             bank->lstBank->setFocus(Qt::MouseFocusReason);
             QTest::mouseClick(bank->lstBank->viewport(), Qt::LeftButton, {}, bank->lstBank->visualItemRect(found.first()).center());
         },
         "", nothing},
        {"银行代发", "lstBank", "", "a click on 生成代发文件 for 现金, no bank's format", byWindow("请选择代发银行"),
         [](plat::Form *w) {
             auto *bank = static_cast<TFmWageBank *>(w);
             bank->cmbGz->setCurrentIndex(1); // the wage item paid in cash
             const auto found = bank->lstBank->findItems(QStringLiteral("现金"), Qt::MatchExactly);
             ASSERT_EQ(found.size(), 1);
             bank->lstBank->setCurrentItem(found.first());
         },
         clicked(&TFmWageBank::BtnMake), "", nothing},
        {"窗口输入", "edFind", "无此人", "Enter (a search that finds no one)", byWindow("无记录"), nothing, pressed(Qt::Key_Return), "P03",
         [](plat::Form *form) { static_cast<TFmWageEd *>(form)->ActExit->execute(); }},
        {"银行代发", "edPathFile", "", "a click on 生成代发文件 without a file", byWindow("输出文件路径为空,请设置代发格式"),
         [](plat::Form *w) {
             auto *bank = static_cast<TFmWageBank *>(w);
             const auto found = bank->lstBank->findItems(QStringLiteral("测试银行"), Qt::MatchExactly);
             ASSERT_EQ(found.size(), 1);
             bank->lstBank->setCurrentItem(found.first());
         },
         clicked(&TFmWageBank::BtnMake), "bank.txt", nothing},
    };

    const QString before = serverState();
    for (const Refusal &r : table) {
        SCOPED_TRACE(QStringLiteral("%1 %2 “%3” by %4").arg(QString::fromUtf8(r.window), QLatin1String(r.box), r.typed,
                                                             QString::fromUtf8(r.road))
                         .toStdString());
        errors.clear();
        const int messagesBefore = int(dialogs.messages().size());
        run(r, [&](plat::Form *form) {
            const QPointer<plat::Form> w(form);
            QApplication::setActiveWindow(w);
            r.prepare(w);
            QPointer<QWidget> box;
            if (auto *grid = w->findChild<plat::DataGrid *>(); grid && grid->columnOfField(QLatin1String(r.box)) >= 0) {
                // a cell: clicked, then typed into (the first key opens its editor)
                const QModelIndex at = grid->model()->index(2, grid->columnOfField(QLatin1String(r.box)));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
                QTest::keyClicks(grid, r.typed.left(1));
                box = QApplication::focusWidget();
                ASSERT_TRUE(box && box != grid && grid->isAncestorOf(box)) << "the cell's editor is open";
                QTest::keyClicks(box, r.typed.mid(1));
            } else {
                box = w->findChild<QWidget *>(QLatin1String(r.box));
                ASSERT_NE(box, nullptr);
                if (box->isVisible()) // a box shown only for some choices is not typed into first
                    box->setFocus();
                if (!r.typed.isEmpty())
                    typeText(box, r.typed);
                else if (QLineEdit *line = lineOf(box)) {
                    // what was there is deleted, by keys
                    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(line, Qt::Key_Delete);
                }
            }
            if (r.said.byWindow)
                dialogs.expectMessage(r.said.text);
            {
                const MessagesTakeFocus boxes;
                r.take(w);
                flushEvents();
            }
            QStringList said = errors;
            said += dialogs.messages().mid(messagesBefore);
            EXPECT_EQ(said.filter(r.said.text).size(), 1) << said.join(u'\n').toStdString();
            EXPECT_EQ(said.size(), 1) << "no other message: " << said.join(u'\n').toStdString();
            if (!w || !box || !w->isVisible()) {
                ADD_FAILURE() << "the window is gone";
                return;
            }
            EXPECT_EQ(QApplication::focusWidget(), box.data()) << "the refused box keeps the keys";
            if (QLineEdit *line = lineOf(box)) {
                EXPECT_EQ(line->selectedText(), line->text()) << "its whole text selected";
                EXPECT_TRUE(line->text().remove(u',').contains(r.typed)) << line->text().toStdString();
                typeOn(QApplication::focusWidget(), r.correction);
                EXPECT_EQ(line->text(), r.correction) << "the keys typed next replace the refused text";
            }
            // An item refused keeps the row input on its employee.
            if (QString::fromUtf8(r.window) == u"窗口输入"
                && static_cast<TFmWageEd *>(w.data())->editors.contains(qobject_cast<QLineEdit *>(box.data()))) {
                EXPECT_EQ(static_cast<TFmWageEd *>(w.data())->dataSet()->fieldByName(QStringLiteral("Empid")).asString(),
                          QStringLiteral("T02"))
                    << "the row input stays on its employee";
            }
            r.leave(w);
        });
        EXPECT_EQ(serverState(), before) << "nothing stored";
        EXPECT_TRUE(dialogs.done());
        for (const QPointer<plat::Form> &w : std::as_const(windows))
            delete w.data();
        windows.clear();
        flushEvents();
    }
}

} // namespace
