// The person picker and the row-input window of the pay sheet against the stand-in server.
#include "PayrollFixture.h"

#include "sheet/PersonPicker.h"
#include "sheet/Wage.h"

#include "DataGrid.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class PersonPickerTest : public PayrollFixture
{
protected:
    void SetUp() override
    {
        PayrollFixture::SetUp();
        execAll({
            employee("T04", "P04", "赵四", 0),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,bsys) values ('T05','P05','钱五','901','离职',0)"),
            QStringLiteral("delete from Depart where DepartId='902901'"),
            QStringLiteral("insert into Depart(DepartId,CName,bSys) values ('902901','外协组',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,bsys) values ('T06','P06','孙六','902901','在职',0)"),
        });
    }
    TFmWage *openSheet()
    {
        auto *w = qobject_cast<TFmWage *>(ClassRegistry::Find(QStringLiteral("TFmWage"))->createInstance(nullptr));
        windows << QPointer<plat::Form>(w);
        w->prepare(QString::fromLatin1(kMonth), 0, false);
        w->show();
        flushEvents();
        return w;
    }
    // The row input's box of a sheet column (none when the column is not shown).
    static QLineEdit *box(TFmWageEd *ed, const char *field)
    {
        for (QLineEdit *e : ed->editors)
            if (e->objectName().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return e;
        return nullptr;
    }
    static QStringList testIds(plat::ClientDataSet *ds)
    {
        QStringList out;
        for (const QString &id : column(ds, QStringLiteral("empid")))
            if (id.startsWith(u'T'))
                out << id;
        out.sort();
        return out;
    }
};

TEST_F(PersonPickerTest, OnlyActiveEmployeesOffTheSheetAreListedAndTheChosenAreAdded)
{
    TFmWage *w = openSheet();
    QStringList listed, underCode901, nodes;
    dialogs.expectDialog(QStringLiteral("TFmAddWage"), [&](QWidget *dlg) {
        auto *p = qobject_cast<TFmAddWage *>(dlg);
        if (!p)
            return int(plat::mrCancel);
        listed = testIds(p->AdsEmp);
        for (int i = 0; i < p->tvDepartinfo->topLevelItemCount(); ++i)
            nodes << p->tvDepartinfo->topLevelItem(i)->text(0);
        // a click on a department lists every department whose code contains its code
        const QList<QTreeWidgetItem *> hits = p->tvDepartinfo->findItems(QStringLiteral("[901]"), Qt::MatchStartsWith | Qt::MatchRecursive);
        if (!hits.isEmpty()) {
            p->tvDepartinfo->setCurrentItem(hits.first());
            p->chooseNode(false);
        }
        underCode901 = testIds(p->AdsEmp);
        p->ck1->setChecked(true);
        p->BtnOk->click();
        return p->modalResult();
    });
    ASSERT_TRUE(w->ActAddPer->execute());
    EXPECT_EQ(listed, (QStringList{QStringLiteral("T04"), QStringLiteral("T06")}));
    EXPECT_EQ(underCode901, (QStringList{QStringLiteral("T04"), QStringLiteral("T06")}));
    // the month nodes name the sheet's month (March), whatever today is
    EXPECT_EQ(nodes.mid(nodes.size() - 2), (QStringList{QStringLiteral("三月入职员工"), QStringLiteral("三月离职员工")}));
    EXPECT_EQ(rows(QStringLiteral("select Empid,isnull(empno,'') from wage where WageYm='202403' and Empid in ('T04','T06') order by Empid")),
              (QStringList{QStringLiteral("T04|P04"), QStringLiteral("T06|P06")}))
        << "added rows carry the work number the batch fetches match on";
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T04"))));
    // the row names who added it, and its pay waits for the calculation
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("Creater")).asString(), zentor::TestServer::demoUser());
    EXPECT_TRUE(w->modifiedFlag());
}

TEST_F(PersonPickerTest, RowsAndTheLabelShowThePersonTypeInItsColour)
{
    exec(QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,bsys) values ('T07','P07','周七','901','2',0)"));
    TFmWage *w = openSheet();
    QMap<QString, QString> rowColour;
    QString label, labelStyle;
    dialogs.expectDialog(QStringLiteral("TFmAddWage"), [&](QWidget *dlg) {
        auto *p = qobject_cast<TFmAddWage *>(dlg);
        if (!p)
            return int(plat::mrCancel);
        p->cmbRylb->setCurrentIndex(0); // every person type
        p->BtnQry->click();
        const int type = p->DbgEmp->columnOfField(QStringLiteral("rylb"));
        for (int r = 0; r < p->AdsEmp->recordCount(); ++r) {
            const QModelIndex i = p->DbgEmp->model()->index(r, type);
            const QVariant c = i.data(Qt::ForegroundRole);
            rowColour[i.data().toString()] = c.isValid() ? c.value<QColor>().name() : QStringLiteral("grid");
        }
        p->AdsEmp->locate(QStringLiteral("empid"), plat::Variant(QStringLiteral("T07")));
        label = p->lbdsp->text();
        labelStyle = p->lbdsp->styleSheet();
        return int(plat::mrCancel);
    });
    ASSERT_TRUE(w->ActAddPer->execute());
    EXPECT_EQ(rowColour.value(QStringLiteral("在职")), QColor(Qt::blue).name());
    EXPECT_EQ(rowColour.value(QStringLiteral("离职")), QColor(Qt::gray).name());
    EXPECT_EQ(label, QStringLiteral("离职"));
    EXPECT_EQ(labelStyle, QStringLiteral("color: ") + QColor(Qt::gray).name());
}

TEST_F(PersonPickerTest, ACancelledOrEmptyChoiceAddsNobody)
{
    TFmWage *w = openSheet();
    dialogs.expectDialog(QStringLiteral("TFmAddWage"), [](QWidget *) { return int(plat::mrCancel); });
    ASSERT_TRUE(w->ActAddPer->execute());
    dialogs.expectDialog(QStringLiteral("TFmAddWage"), [](QWidget *dlg) {
        auto *p = qobject_cast<TFmAddWage *>(dlg);
        p->edName->setText(QStringLiteral("无此人"));
        p->BtnQry->click();
        p->BtnOk->click();
        return p->modalResult();
    });
    ASSERT_TRUE(w->ActAddPer->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202403'")), QStringLiteral("3"));
}

TEST_F(PersonPickerTest, TheRowInputEditsEnteredItemsAndShowsFormulas)
{
    TFmWage *w = openSheet();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T02"))));
    QString grossHint;
    bool grossEnabled = true;
    QStringList flags;
    dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmWageEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QLineEdit *bonus = nullptr;
        for (QLineEdit *e : ed->editors) {
            for (const char *flag : {"bDone", "bPause"}) // 封帐, 停发: their words, as the sheet shows them
                if (e->objectName().compare(QLatin1String(flag), Qt::CaseInsensitive) == 0)
                    flags << QLatin1String(flag) + QLatin1Char('=') + e->text();
            if (e->objectName().compare(QStringLiteral("A03"), Qt::CaseInsensitive) == 0) {
                grossHint = e->toolTip();
                grossEnabled = e->isEnabled();
            }
            if (e->objectName().compare(QStringLiteral("A02"), Qt::CaseInsensitive) == 0)
                bonus = e;
        }
        if (bonus)
            typeText(bonus, QStringLiteral("777"));
        // While the row is being changed the sheet's other columns still take no typing and
        // look it (greyed): the name and a formula's result stay as they are.
        for (QLineEdit *e : ed->editors)
            if (QStringList{QStringLiteral("EmpcName"), QStringLiteral("A03")}.contains(e->objectName(), Qt::CaseInsensitive)) {
                EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString() << " while the row is being changed";
                const QString was = e->text();
                QTest::mouseClick(e, Qt::LeftButton);
                QTest::keyClicks(e, QStringLiteral("9"));
                EXPECT_EQ(e->text().toStdString(), was.toStdString()) << e->objectName().toStdString();
            }
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(grossHint, QStringLiteral("应发工资=\r\n工资.基本工资+工资.奖金+人事.津贴"));
    EXPECT_FALSE(grossEnabled);
    EXPECT_EQ(flags, (QStringList{QStringLiteral("bDone=否"), QStringLiteral("bPause=否")}));
    EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A02")), QStringLiteral("777.00"));
    EXPECT_EQ(rows(QStringLiteral("select empcname from wage where Empid='T02' and WageYm='202403'")), QStringList{QStringLiteral("李二")});
}

TEST_F(PersonPickerTest, TheRowInputButtonsStayInPlaceWhileTypingAndCancelAsksFirst)
{
    // Typing changes captions ("&O确定" becomes "&O保存退出", S保存 is enabled) but no button
    // appears, vanishes or moves: a click where X退出 was still leaves, never cancels.
    TFmWage *w = openSheet();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T02"))));
    shell->allowed = {EmModify, EmInsert}; // even where the operator may add records
    QStringList seen;
    dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmWageEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        flushEvents();
        QToolBar *bar = ed->RzToolbar1;
        // Each button's caption, whether it shows, and where (in the window).
        const auto buttons = [&] {
            QStringList out;
            for (QAction *a : bar->actions())
                if (QWidget *b = bar->widgetForAction(a)) {
                    const QRect r(b->mapTo(ed, QPoint()), b->size());
                    out << QStringLiteral("%1 %2 %3,%4 %5x%6")
                               .arg(a->text(), b->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                               .arg(r.x())
                               .arg(r.y())
                               .arg(r.width())
                               .arg(r.height());
                }
            return out;
        };
        const auto places = [](QStringList texts) {
            for (QString &t : texts)
                t = t.section(u' ', 1); // the caption may change; shown and where may not
            return texts;
        };
        QWidget *exitButton = bar->widgetForAction(ed->ActExit);
        QWidget *cancelButton = bar->widgetForAction(ed->ActCancel);
        // X退出's place: its left end, its middle and its right end.
        const QRect exitRect(exitButton->mapTo(ed, QPoint()), exitButton->size());
        const QList<QPoint> exitPlaces{exitRect.topLeft() + QPoint(2, exitRect.height() / 2), exitRect.center(),
                                       exitRect.topRight() + QPoint(-2, exitRect.height() / 2)};
        const QStringList before = buttons();
        // The row's S保存 only saves: it waits disabled, never offering a new row.
        EXPECT_EQ(ed->ActSaveAndInsert->text(), QStringLiteral("&S保存"));
        EXPECT_FALSE(ed->ActSaveAndInsert->isEnabled());
        QLineEdit *bonus = box(ed, "A02");
        if (!bonus)
            return int(plat::mrCancel);
        bonus->setFocus();
        bonus->selectAll();
        QTest::keyClicks(bonus, QStringLiteral("777"));
        flushEvents();
        const QStringList typed = buttons();
        EXPECT_EQ(places(typed).join(u'|').toStdString(), places(before).join(u'|').toStdString());
        EXPECT_EQ(ed->ActOk->text(), QStringLiteral("&O保存退出"));
        EXPECT_EQ(ed->ActSaveAndInsert->text(), QStringLiteral("&S保存"));
        EXPECT_TRUE(ed->ActSaveAndInsert->isEnabled());
        // A click at X退出's place: X退出 asks about leaving; No keeps the window and the value.
        for (const QPoint &at : exitPlaces)
            EXPECT_EQ(ed->childAt(at), exitButton) << at.x() << "," << at.y();
        dialogs.expectMessage(QStringLiteral("正在修改记录，你要退出吗？"), plat::IdNo);
        if (QWidget *hit = ed->childAt(exitPlaces.first()))
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(ed, exitPlaces.first()));
        seen << bonus->text();
        // 取消 asks before it drops the typed value: No keeps it, Yes drops it.
        dialogs.expectMessage(QStringLiteral("正在编辑中,确定取消吗?"), plat::IdNo);
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        seen << bonus->text() << w->AdsMain->fieldByName(QStringLiteral("A02")).asString();
        dialogs.expectMessage(QStringLiteral("正在编辑中,确定取消吗?"), plat::IdYes);
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        flushEvents();
        seen << bonus->text() << w->AdsMain->fieldByName(QStringLiteral("A02")).asString();
        EXPECT_EQ(places(buttons()).join(u'|').toStdString(), places(before).join(u'|').toStdString());
        // Nothing changed any more: 取消 does not ask.
        QTest::mouseClick(cancelButton, Qt::LeftButton);
        seen << (ed->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        ed->ActExit->execute();
        return int(plat::mrCancel);
    });
    w->ActEdit->execute();
    // The box shows the typed value as the item does once it is taken; the field holds it.
    EXPECT_EQ(seen.join(u'|').toStdString(), "777.00|777.00|777|200.00|200|open");
    EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A02")), QStringLiteral("200.00"));
}

TEST_F(PersonPickerTest, TheRowInputRefusesAValueTooLargeNamingTheItemAndStaysOpen)
{
    TFmWage *w = openSheet();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T02"))));
    const plat::Field &bonus = w->AdsMain->fieldByName(QStringLiteral("A02"));
    const QString message = QStringLiteral("[奖金]的值123456789012345太大,不能保存:该项目最多%1位整数.").arg(bonus.precision() - bonus.scale());
    int result = -1;
    dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmWageEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        for (QLineEdit *e : ed->editors)
            if (e->objectName().compare(QStringLiteral("A02"), Qt::CaseInsensitive) == 0)
                typeText(e, QStringLiteral("123456789012345"));
        // The box refuses it as O确定 takes it, as it would on any road out.
        errors.clear();
        ed->ActOk->execute();
        EXPECT_EQ(errors, QStringList{message});
        result = ed->modalResult();
        ed->dataSet()->cancelUpdates();
        return int(plat::mrCancel);
    });
    w->ActEdit->execute();
    EXPECT_EQ(result, 0) << "the row input stays open";
    EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A02")), QStringLiteral("200.00"));
}

TEST_F(PersonPickerTest, AValueTypedIntoTheGridIsKeptWhenTheRowInputIsLeftUnchanged)
{
    TFmWage *w = openSheet();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T02"))));
    const QModelIndex cell = w->DbgMain->model()->index(w->AdsMain->recNo() - 1, w->DbgMain->columnOfField(QStringLiteral("A02")));
    w->DbgMain->setFocus();
    w->DbgMain->setCurrentIndex(cell);
    w->DbgMain->edit(cell);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, w->DbgMain) << "an editor opened in the cell";
    if (auto *e = qobject_cast<QLineEdit *>(editor))
        e->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1000"));
    // Left by its exit key without a change: no question, the typed value stays.
    dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmWageEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        ed->ActExit->execute();
        return int(plat::mrCancel);
    });
    ASSERT_TRUE(w->ActEdit->execute());
    flushEvents();
    EXPECT_EQ(w->DbgMain->model()->index(cell.row(), cell.column()).data().toString(), QStringLiteral("1,000.00"));
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("A02")).asFloat(), 1000.0);
    EXPECT_TRUE(w->modifiedFlag());
    w->AdsMain->cancelUpdates();
}

TEST_F(PersonPickerTest, ADoubleClickOnAPayCellPutsTheTypedDigitsIntoAnItemNotTheFinder)
{
    // A formula cell opens the row input (an entered one is typed in place): the caret waits
    // in the first entered item.
    TFmWage *w = openSheet();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T02"))));
    const QModelIndex cell = w->DbgMain->model()->index(w->AdsMain->recNo() - 1, w->DbgMain->columnOfField(QStringLiteral("A03")));
    QString typedInto, finder;
    dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmWageEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
        if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            typedInto = e->objectName().toUpper() + u'=' + e->text();
        finder = ed->edFind->text();
        dialogs.expectMessage(QStringLiteral("正在编辑中,确定取消吗?"), plat::IdYes);
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    w->DbgMain->setCurrentIndex(cell);
    Q_EMIT w->DbgMain->doubleClicked(cell);
    EXPECT_EQ(typedInto, QStringLiteral("A01=1234"));
    EXPECT_EQ(finder, QString());
    EXPECT_EQ(w->AdsMain->recordCount(), 3) << "the sheet is not filtered by the digits";
}

TEST_F(PersonPickerTest, TheRowInputKeysMoveBetweenFieldsAndEmployees)
{
    TFmWage *w = openSheet();
    w->AdsMain->first();
    const QString first = w->AdsMain->fieldByName(QStringLiteral("Empid")).asString();
    QStringList seen; // what each key step left behind: focused field or row
    dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmWageEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        auto editor = [&](const char *field) { return box(ed, field); };
        auto focused = [&] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        auto row = [&] { return w->AdsMain->fieldByName(QStringLiteral("Empid")).asString(); };
        QLineEdit *basic = editor("A01");
        if (!basic)
            return int(plat::mrCancel);
        basic->setFocus();
        QTest::keyClick(basic, Qt::Key_Down);
        seen << focused().toUpper();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        seen << focused().toUpper();
        typeText(editor("A02"), QStringLiteral("555"));
        QTest::keyClick(editor("A02"), Qt::Key_Right); // asks, saves the typed value, next employee
        seen << row() << stored(first, QStringLiteral("A02"));
        QTest::keyClick(editor("A02"), Qt::Key_Left);
        seen << row() << w->AdsMain->fieldByName(QStringLiteral("A02")).asString();
        QTest::keyClick(editor("A02"), Qt::Key_Left); // the first row: stays
        seen << row();
        QTest::keyClick(editor("A02"), Qt::Key_F2);
        seen << focused();
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    dialogs.expectMessage(QStringLiteral("是否保存当前数据?"), plat::IdYes);
    w->ActEdit->execute();
    w->AdsMain->first();
    w->AdsMain->next();
    const QString second = w->AdsMain->fieldByName(QStringLiteral("Empid")).asString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A02"), QStringLiteral("A01"), second, QStringLiteral("555.00"), first,
                                 QStringLiteral("555"), first, QStringLiteral("edFind")}));
}

// "3x0" typed into 奖金 of 李二 (T02), reached by ↓, and an arrow to the next or the previous employee: the
// refusal is said once and no save question comes; the row input stays on 李二 with the text
// selected, so the 300 typed next replaces it, and the arrow then asks once and stores 300 for
// 李二, never for the employee it moves to; the state line then names the row moved to, as after
// 下条 or 上条.
TEST_F(PersonPickerTest, AnArrowAfterARefusedItemKeepsTheRowInputOnItsEmployee)
{
    const struct
    {
        Qt::Key arrow;
        const char *neighbour;
        const char *shown; // the state line on the neighbour
    } roads[] = {{Qt::Key_Right, "T03", "状态:浏览 [3/3]"}, {Qt::Key_Left, "T01", "状态:浏览 [1/3]"}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.neighbour);
        exec(QStringLiteral("update wage set A02=200 where Empid='T02'"));
        const QString neighbourBefore = stored(QLatin1String(road.neighbour), QStringLiteral("A02"));
        TFmWage *w = openSheet();
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T02"))));
        QStringList seen;
        dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmWageEd *>(dlg);
            QLineEdit *bonus = ed ? box(ed, "A02") : nullptr;
            if (!bonus)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(ed);
            const auto row = [&] { return ed->dataSet()->fieldByName(QStringLiteral("Empid")).asString(); };
            // ↓ from 基本工资 reaches 奖金 with its value selected: the keys typed replace it
            box(ed, "A01")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            EXPECT_EQ(QApplication::focusWidget(), bonus);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3x0"));
            seen << bonus->text();
            {
                const MessagesTakeFocus boxes;
                QTest::keyClick(QApplication::focusWidget(), road.arrow);
                flushEvents();
            }
            seen << row() << QString::number(errors.size()) << bonus->selectedText();
            EXPECT_EQ(QApplication::focusWidget(), bonus);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
            seen << bonus->text();
            dialogs.expectMessage(QStringLiteral("是否保存当前数据?"), plat::IdYes);
            {
                const MessagesTakeFocus boxes;
                QTest::keyClick(QApplication::focusWidget(), road.arrow);
                flushEvents();
            }
            seen << row() << QString::number(errors.size()) << ed->RzStatusPanel->text();
            ed->ActExit->execute();
            return ed->modalResult();
        });
        w->ActEdit->execute();
        EXPECT_EQ(seen.join(u'|').toStdString(), ("3x0|T02|1|3x0|300|" + std::string(road.neighbour) + "|1|" + road.shown));
        EXPECT_EQ(errors.filter(QStringLiteral("“3x0”不是有效的数值")).size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A02")), QStringLiteral("300.00"));
        EXPECT_EQ(stored(QLatin1String(road.neighbour), QStringLiteral("A02")), neighbourBefore);
        errors.clear();
        for (const QPointer<plat::Form> &f : std::as_const(windows))
            delete f.data();
        windows.clear();
        flushEvents();
    }
}

// The row input shows the row's maker (建立人) as the sheet does: the operator's name, an id no
// operator has as it is; the box takes no typing, follows the row, and a save stores the id.
TEST_F(PersonPickerTest, TheRowInputShowsTheMakerByName)
{
    const QString user = zentor::TestServer::demoUser();
    const QString operatorName = scalar(QStringLiteral("select opername from Operator where userid=%1").arg(QuotedStr(user)));
    ASSERT_FALSE(operatorName.isEmpty());
    ASSERT_NE(operatorName, user);
    execAll({QStringLiteral("update wage set Creater=%1 where Empid in ('T01','T03')").arg(QuotedStr(user)),
             QStringLiteral("update wage set Creater='nobody9' where Empid='T02'")});
    TFmWage *w = openSheet();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T01"))));
    QStringList shown;
    dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmWageEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        QLineEdit *maker = box(ed, "Creater"), *bonus = box(ed, "A02");
        if (!maker || !bonus) {
            ADD_FAILURE() << "the row input shows no 建立人 or no 奖金";
            return int(plat::mrCancel);
        }
        EXPECT_TRUE(maker->isVisible());
        const auto row = [&] { return w->AdsMain->fieldByName(QStringLiteral("Empid")).asString(); };
        shown << row() + QLatin1Char('=') + maker->text();
        // typing into the row leaves the box as it is, and the box itself takes no typing
        typeText(bonus, QStringLiteral("321"));
        QTest::mouseClick(maker, Qt::LeftButton);
        QTest::keyClicks(maker, QStringLiteral("x"));
        shown << row() + QLatin1Char('=') + maker->text();
        dialogs.expectMessage(QStringLiteral("是否保存当前数据?"), plat::IdYes);
        bonus->setFocus();
        QTest::keyClick(bonus, Qt::Key_Right); // saves, next employee
        shown << row() + QLatin1Char('=') + maker->text();
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    w->ActEdit->execute();
    EXPECT_TRUE(dialogs.done());
    const auto expected = [&](const QString &empid) -> QString {
        const QString id = scalar(QStringLiteral("select Creater from wage where Empid='%1' and WageYm='%2'").arg(empid, QString::fromLatin1(kMonth)));
        return empid + QLatin1Char('=') + (id == user ? operatorName : id);
    };
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("T01=") + operatorName);
    EXPECT_EQ(shown[1], QStringLiteral("T01=") + operatorName);
    EXPECT_EQ(shown[2], expected(shown[2].section(u'=', 0, 0)));
    EXPECT_NE(shown[2].section(u'=', 0, 0), QStringLiteral("T01")) << "moved to the next employee";
    EXPECT_EQ(rows(QStringLiteral("select Creater,A02 from wage where Empid='T01' and WageYm='%1'").arg(QString::fromLatin1(kMonth))),
              QStringList{user + QStringLiteral("|321")})
        << "the save stores the id, never the name shown";
}

} // namespace

// "1e20" typed into an item of the row input and S保存: the refusal is said once for the one
// try (its message box taking the focus from the item does not hand the text over again), the
// item keeps the keys with its text selected, and nothing is saved.
TEST_F(PersonPickerTest, ARefusedItemIsSaidOncePerSave)
{
    TFmWage *w = openSheet();
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(QStringLiteral("T02"))));
    dialogs.expectDialog(QStringLiteral("TFmWageEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmWageEd *>(dlg);
        QLineEdit *bonus = ed ? box(ed, "A02") : nullptr;
        if (!bonus)
            return int(plat::mrCancel);
        QApplication::setActiveWindow(ed);
        typeText(bonus, QStringLiteral("1e20"));
        auto *save = qobject_cast<QToolButton *>(ed->RzToolbar1->widgetForAction(ed->ActSaveAndInsert));
        EXPECT_TRUE(save && save->isEnabled());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            {
                const MessagesTakeFocus boxes;
                QTest::mouseClick(save, Qt::LeftButton);
                flushEvents();
            }
            EXPECT_EQ(errors.size(), attempt) << errors.join(u'\n').toStdString();
            EXPECT_TRUE(errors.last().contains(QStringLiteral("“1e20”不是有效的数值"))) << errors.last().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), bonus);
            EXPECT_EQ(bonus->selectedText(), QStringLiteral("1e20"));
        }
        dialogs.expectMessage(QStringLiteral("正在编辑中,确定取消吗?"), plat::IdYes);
        ed->ActCancel->execute();
        ed->ActExit->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(stored(QStringLiteral("T02"), QStringLiteral("A02")), QStringLiteral("200.00"));
}
