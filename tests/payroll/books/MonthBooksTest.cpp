// A pay month equals its books: a seeded walk through one month of a small company's payroll,
// driven through the payroll windows as the clerk drives them (the month made in 工资管理, the
// sheet opened from it, persons added by 新增人员, entries typed into the sheet's cells,
// 计算工资 by Alt+C from each person type the sheet's list offers and from the department tree,
// the sheet closed by Alt+X, formulas changed in 工资项目, the bank files written in 银行代发,
// the detail report read, the month closed in 月底封帐), while people are hired, leave, retire
// and change bank. The personnel records themselves change as the personnel window stores them.
//
// After every step the month's stored rows, the month's detail report and the bank files agree
// row by row; the stored rows are what the formulas in force at the last calculation give
// (a model of the formulas computes them); and the closed month holds what the bank files
// paid. PAYBOOKS_SEED=<n> replays one walk.
#include "PayrollFixture.h"

#include "bank/BankBaseWage.h"
#include "bank/SetBankInfo.h"
#include "bank/WageBank.h"
#include "items/ExpStructEmpEd.h"
#include "items/ExpreStuctEmp.h"
#include "months/BaseCloseWage.h"
#include "months/BaseWage.h"
#include "months/NewWage.h"
#include "sheet/PersonPicker.h"
#include "sheet/Wage.h"

#include "payroll/WageReports.h"

#include "DataGrid.h"
#include "Gbk.h"
#include "Rounding.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

namespace {

const QString kPayMonth = QStringLiteral("202404");
const QStringList kBanks{QStringLiteral("甲银行"), QStringLiteral("乙银行")};

// The formulas a step may give the items; the model (computed) follows whichever is in force.
struct Choice
{
    const char *column;
    QStringList texts;
};
const Choice kChoices[] = {
    {"A03",
     {QStringLiteral("工资.基本工资+工资.奖金+人事.津贴"), QStringLiteral("工资.基本工资+工资.奖金+人事.津贴+100"),
      QStringLiteral("工资.基本工资*1.1+工资.奖金+人事.津贴")}},
    {"A04", {QStringLiteral("考勤.缺勤天数*100"), QStringLiteral("考勤.缺勤天数*50")}},
    {"A06", {QStringLiteral("duty(工资.应税工资,3500)"), QStringLiteral("duty(工资.应税工资,5000)")}},
};

struct Person
{
    QString id, no, name, dept, status, bank, account;
    int allowance = 0;
};

struct PayRow
{
    double basic = 0, bonus = 0;
};

// 2 decimals as stored, "-0.00" read as "0.00".
QString money(double v)
{
    const QString t = QString::number(plat::roundHalfAway(v, 2), 'f', 2);
    return t == QLatin1String("-0.00") ? QStringLiteral("0.00") : t;
}

class MonthBooksTest : public PayrollFixture
{
protected:
    void SetUp() override
    {
        PayrollFixture::SetUp();
        out.reset(new QTemporaryDir);
        // Only this company's people: the month takes in everyone at work.
        QStringList sql{QStringLiteral("delete from employees where EmpId not like 'T%'"),
                        QStringLiteral("delete from AttendMonth where kqzq='202404'"),
                        QStringLiteral("delete from Depart where DepartId='902'"),
                        QStringLiteral("insert into Depart(DepartId,CName,bSys) values ('902','维修部',0)"),
                        QStringLiteral("delete from BankRepDtl where BankNo in ('P1','P2')"),
                        // the banks "设置工资发放方式" offers
                        QStringLiteral("update sysFields set ColumnVals='甲银行,乙银行' where TableEName='Employees' and ColumnEName='YHMC'"),
                        QStringLiteral("delete from BankRep where BankNo in ('P1','P2') or BankName in ('甲银行','乙银行')")};
        for (int b = 0; b < 2; ++b) {
            const QString no = QStringLiteral("P%1").arg(b + 1);
            sql << QStringLiteral("insert into BankRep(BankNo,BankName,WageField,outPath,RecCount,cFlag,cFlag1,iZtid) "
                                  "values('%1','%2','A07','%3',3,'|','',0)")
                       .arg(no, kBanks[b], bankFile(b));
            const char *parts[] = {"身份证号", "银行帐号", "代发金额"};
            for (int i = 0; i < 3; ++i)
                sql << QStringLiteral("insert into BankRepDtl(BankNo,ItemNo,WageField) values('%1',%2,'%3')")
                           .arg(no)
                           .arg(i + 1)
                           .arg(QString::fromUtf8(parts[i]));
        }
        execAll(sql);
    }

    QString bankFile(int bank) const { return out->filePath(QStringLiteral("bank%1.txt").arg(bank + 1)); }

    // ---- the model ----

    std::mt19937 rng;
    std::map<QString, Person> people;
    std::map<QString, PayRow> month;     // the month's entries by employee
    std::map<QString, int> absence;      // attendance of the month
    int formula[3] = {0, 0, 0};          // the formulas in force
    std::map<QString, QString> expected; // what the month's rows hold since the last calculation
    QStringList typesOffered;            // the sheet's person types
    QStringList typesToCalculate;
    int serial = 0;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    template <class Map>
    QString anyKey(const Map &m)
    {
        auto it = m.begin();
        std::advance(it, pick(int(m.size())));
        return it->first;
    }

    // Items A03..A08 of one row as the formulas in force compute them, two decimals each.
    QString computed(const QString &empid)
    {
        const PayRow &r = month.at(empid);
        const Person &p = people.at(empid);
        double gross = formula[0] == 2 ? r.basic * 1.1 + r.bonus + p.allowance : r.basic + r.bonus + p.allowance;
        if (formula[0] == 1)
            gross += 100;
        gross = plat::roundHalfAway(gross, 2);
        const double cut = plat::roundHalfAway((absence.count(empid) ? absence.at(empid) : 0) * (formula[1] ? 50 : 100), 2);
        const double taxable = plat::roundHalfAway(gross - cut, 2);
        const double x = money(taxable - (formula[2] ? 5000 : 3500)).toDouble();
        double rate = 0, deduct = 0;
        for (const auto &[lower, upper, r, d] : {std::tuple{0.0, 1500.0, 0.03, 0.0}, std::tuple{1500.0, 4500.0, 0.10, 105.0},
                                                std::tuple{4500.0, 9000.0, 0.20, 555.0}})
            if (x > lower && x <= upper) {
                rate = r;
                deduct = d;
                break;
            }
        const double tax = plat::roundHalfAway(x * rate - deduct, 2);
        const double net = taxable - tax;
        return QStringList{money(gross), money(cut), money(taxable), money(tax), money(net), money(r.basic / 21.75)}.join(u'|');
    }
    void calculated()
    {
        expected.clear();
        for (const auto &[id, row] : month)
            expected[id] = computed(id);
    }

    // ---- what the books hold ----

    // Employee id -> A03..A08 of the month's stored rows.
    std::map<QString, QString> storedRows()
    {
        std::map<QString, QString> rows;
        plat::ClientDataSet ds;
        EXPECT_TRUE(calls->getData(QStringLiteral("select Empid,A03,A04,A05,A06,A07,A08 from wage where WageYm='202404'"), ds));
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList v;
            for (int i = 1; i < ds.fieldCount(); ++i)
                v << (ds.field(i).isNull() ? QStringLiteral("null") : money(ds.field(i).asFloat()));
            rows[ds.field(0).asString().trimmed()] = v.join(u'|');
        }
        return rows;
    }
    static QString net(const QString &items) { return items.section(u'|', 4, 4); }
    static QString shown(const QVariant &cell) { return cell.toString().remove(u',').trimmed(); }

    // Employee id -> 实发工资 as the month's detail report shows it, and its total.
    std::map<QString, QString> reportRows(QString &total)
    {
        std::map<QString, QString> rows;
        auto *r = open<TFmWageRepDtl>(QStringLiteral("TFmWageRepDtl"));
        if (!r)
            return rows;
        const int at = r->cmbZq->findText(kPayMonth);
        EXPECT_GE(at, 0) << "the report offers the month";
        r->cmbZq->setCurrentIndex(at);
        r->OpenDataSet();
        plat::DataGrid *g = r->demogrid;
        const int id = g->columnOfField(QStringLiteral("Empid")), pay = g->columnOfField(QStringLiteral("A07"));
        EXPECT_GE(pay, 0) << "the report shows 实发工资";
        for (int row = 0; row < g->model()->rowCount() && pay >= 0; ++row)
            rows[shown(g->model()->index(row, id).data())] = money(shown(g->model()->index(row, pay).data()).toDouble());
        total = pay >= 0 ? money(g->footerValue(pay)) : QString();
        r->close();
        return rows;
    }

    // Writes each bank's file of the month in 银行代发 (opened from its month chooser) and reads
    // them back: employee id (from the identity number) -> amount paid, with the bank and
    // account it was paid to.
    std::map<QString, QString> bankRun()
    {
        std::map<QString, QString> paid;
        for (int b = 0; b < 2; ++b)
            QFile::remove(bankFile(b));
        withBankRun([&](TFmWageBank *w) {
            for (const QString &bank : kBanks) {
                if (!chooseGroup(w, bank))
                    continue; // nobody is paid by that bank now
                dialogs.expectMessage(QStringLiteral("已输出到"), plat::IdNo);
                QTest::mouseClick(w->BtnMake, Qt::LeftButton);
            }
        });
        for (int b = 0; b < 2; ++b) {
            QFile f(bankFile(b));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QString &line : plat::fromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                const QStringList v = line.split(u'|');
                EXPECT_EQ(v.size(), 3) << line.toStdString();
                const QString id = v.value(0).mid(2);
                EXPECT_EQ(paid.count(id), 0u) << id.toStdString() << " paid twice";
                paid[id] = money(v.value(2).toDouble()) + QLatin1Char('@') + kBanks[b] + QLatin1Char('/') + v.value(1);
            }
        }
        return paid;
    }

    // The month's rows, its report and its bank files agree; the rows hold what the last
    // calculation gave. Returns the bank files' payments.
    std::map<QString, QString> checkBooks(const QString &step)
    {
        SCOPED_TRACE(step.toStdString());
        const std::map<QString, QString> stored = storedRows();
        EXPECT_EQ(rowsText(stored), rowsText(expected)) << "the month's rows hold what the last calculation gave";
        QString total;
        const std::map<QString, QString> report = reportRows(total);
        std::map<QString, QString> nets;
        double sum = 0;
        for (const auto &[id, items] : stored) {
            nets[id] = net(items);
            sum += net(items).toDouble();
        }
        EXPECT_EQ(rowsText(report), rowsText(nets)) << "the report shows the stored rows";
        EXPECT_EQ(total.toStdString(), money(sum).toStdString()) << "the report's total";
        const std::map<QString, QString> paid = bankRun();
        std::map<QString, QString> owed;
        for (const auto &[id, items] : stored)
            owed[id] = net(items) + QLatin1Char('@') + people.at(id).bank + QLatin1Char('/') + people.at(id).account;
        EXPECT_EQ(rowsText(paid), rowsText(owed)) << "the bank files pay the stored rows, each to the person's bank and account";
        return paid;
    }
    static std::string rowsText(const std::map<QString, QString> &rows)
    {
        QStringList out;
        for (const auto &[id, v] : rows)
            out << id + QLatin1Char('=') + v;
        return out.join(QStringLiteral("\n")).toStdString();
    }

    // ---- the clerk's roads ----

    // 工资管理: the month chosen and opened; the script drives the sheet.
    void withSheet(const std::function<void(TFmWage *)> &script)
    {
        auto *entry = open<TFmBaseWage>(QStringLiteral("TFmBaseWage"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->AdsWage->locate(QStringLiteral("WageYm"), plat::Variant(kPayMonth)));
        expectSheet(script);
        entry->BtnOpen->click();
    }
    void expectSheet(const std::function<void(TFmWage *)> &script)
    {
        dialogs.expectDialog(QStringLiteral("TFmWage"), [this, script](QWidget *dlg) {
            auto *w = qobject_cast<TFmWage *>(dlg);
            if (!w)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(w);
            if (typesOffered.isEmpty())
                for (int i = 0; i < w->cmbRylb->count(); ++i)
                    typesOffered << w->cmbRylb->itemText(i);
            script(w);
            return int(plat::mrCancel);
        });
    }
    // A person type chosen in the sheet's list by the arrow keys.
    static void chooseType(TFmWage *w, int index)
    {
        w->cmbRylb->setFocus();
        while (w->cmbRylb->currentIndex() != index)
            QTest::keyClick(w->cmbRylb, index > w->cmbRylb->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    }
    // A random view: a person type, and now and then a department of the tree clicked.
    QString chooseView(TFmWage *w, int type)
    {
        chooseType(w, type);
        QString view = QStringLiteral("type '%1'").arg(w->cmbRylb->currentText());
        if (pick(3) == 0) {
            QList<QTreeWidgetItem *> nodes;
            for (QTreeWidgetItemIterator it(w->tvDepartinfo); *it; ++it)
                nodes << *it;
            QTreeWidgetItem *node = nodes.value(pick(int(nodes.size())));
            w->tvDepartinfo->scrollToItem(node);
            QTest::mouseClick(w->tvDepartinfo->viewport(), Qt::LeftButton, {}, w->tvDepartinfo->visualItemRect(node).center());
            view += QStringLiteral(", node ") + node->text(0);
        }
        return view;
    }
    // 计算工资 by its Alt+C: it says it calculated the whole month, and the rows shown show
    // what is stored.
    void calculate(TFmWage *w)
    {
        altKey(w, Qt::Key_C);
        EXPECT_EQ(w->lbStatus->text().toStdString(), QStringLiteral("计算完毕:共计算%1人的工资").arg(month.size()).toStdString());
        calculated();
        const int id = w->DbgMain->columnOfField(QStringLiteral("Empid")), pay = w->DbgMain->columnOfField(QStringLiteral("A07"));
        for (int row = 0; row < w->DbgMain->model()->rowCount(); ++row) {
            const QString empid = shown(w->DbgMain->model()->index(row, id).data());
            EXPECT_EQ(money(shown(w->DbgMain->model()->index(row, pay).data()).toDouble()).toStdString(),
                      net(expected[empid]).toStdString())
                << "the sheet shows " << empid.toStdString() << "'s pay";
        }
    }
    // A value typed into a shown row's cell with the keys, Enter taking it.
    void typeInto(TFmWage *w, const QString &empid, const char *item, int value)
    {
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("Empid"), plat::Variant(empid))) << empid.toStdString();
        enterCell(w->DbgMain, w->AdsMain->currentRow(), w->DbgMain->columnOfField(QLatin1String(item)), QString::number(value));
    }

    // Creates the month in 工资管理 and opens its sheet at once; bonuses are typed for some,
    // and the month calculated from the type the sheet opens on.
    void makeTheMonth()
    {
        auto *entry = open<TFmBaseWage>(QStringLiteral("TFmBaseWage"));
        ASSERT_NE(entry, nullptr);
        dialogs.expectDialog(QStringLiteral("TFmNewWage"), [](QWidget *dlg) {
            auto *d = qobject_cast<TFmNewWage *>(dlg);
            if (!d)
                return int(plat::mrCancel);
            d->edyear->setValue(2024);
            d->edmonth->setValue(4);
            d->BtnOk->click();
            return d->modalResult();
        });
        dialogs.expectMessage(QStringLiteral("恭喜,已建立[202404]月工资表"));
        dialogs.expectMessage(QStringLiteral("是否打开[202404]的工资表?"), plat::IdYes);
        // The month takes in everyone at work, with the basic pay of March carried over.
        for (const auto &[id, p] : people)
            if (p.status == QStringLiteral("在职"))
                month[id] = PayRow{previousBasic.at(id), 0};
        expectSheet([this](TFmWage *w) {
            for (const auto &[id, row] : month)
                if (pick(2) == 0) {
                    const int bonus = 100 * (1 + pick(30));
                    typeInto(w, id, "A02", bonus);
                    month[id].bonus = bonus;
                }
            calculate(w);
            altKey(w, Qt::Key_X);
        });
        entry->BtnNew->click();
    }

    void hire(QString &step)
    {
        Person p;
        p.id = QStringLiteral("T%1").arg(10 + ++serial);
        p.no = QStringLiteral("P%1").arg(10 + serial);
        p.name = QStringLiteral("新人%1").arg(serial);
        p.dept = pick(2) ? QStringLiteral("901") : QStringLiteral("902");
        p.status = QStringLiteral("在职");
        p.bank = kBanks[pick(2)];
        p.account = pick(3) ? QStringLiteral("6222%1").arg(p.id) : QString(); // an account to come
        p.allowance = 100 * pick(6);
        addPerson(p);
        const int basic = 1000 * (2 + pick(9));
        step = QStringLiteral("hire %1 (basic %2), added by 新增人员").arg(p.id).arg(basic);
        withSheet([&](TFmWage *w) {
            dialogs.expectDialog(QStringLiteral("TFmAddWage"), [&](QWidget *dlg) {
                auto *picker = qobject_cast<TFmAddWage *>(dlg);
                if (!picker)
                    return int(plat::mrCancel);
                EXPECT_TRUE(picker->AdsEmp->locate(QStringLiteral("empid"), plat::Variant(p.id))) << "the new person is offered";
                picker->BtnOk->click();
                return picker->modalResult();
            });
            for (QAction *a : w->PopupMenu->actions())
                if (a->text() == QStringLiteral("新增人员"))
                    a->trigger();
            typeInto(w, p.id, "A01", basic);
            altKey(w, Qt::Key_X); // the close calculates the month
        });
        month[p.id] = PayRow{double(basic), 0};
        calculated();
    }

    void addPerson(const Person &p)
    {
        people[p.id] = p;
        execAll({QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,GWGZ,GZFS,YHMC,YHZH,SFZH,PYRQ,bsys) "
                                "values('%1','%2','%3','%4','%5',%6,'银行代发','%7','%8','ID%1','2024-04-08',0)")
                     .arg(p.id, p.no, p.name, p.dept, p.status)
                     .arg(p.allowance)
                     .arg(p.bank, p.account)});
    }

    // Someone at work leaves or retires: the personnel record changes, the month's row stays.
    void leave(QString &step, const QString &status)
    {
        QStringList atWork;
        for (const auto &[id, p] : people)
            if (p.status == QStringLiteral("在职") && month.count(id))
                atWork << id;
        if (atWork.size() < 2)
            return;
        const QString id = atWork.value(pick(int(atWork.size())));
        people[id].status = status;
        execAll({QStringLiteral("update employees set RYLB='%1',LZRQ='2024-04-%2' where EmpId='%3'").arg(status).arg(10 + pick(18)).arg(id)});
        step = id + QStringLiteral(" becomes ") + status;
    }

    // 银行代发 of the month opened from its chooser; the script drives it.
    void withBankRun(const std::function<void(TFmWageBank *)> &script)
    {
        auto *chooser = open<TFmBankBaseWage>(QStringLiteral("TFmBankBaseWage"));
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->AdsList->locate(QStringLiteral("WageYm"), plat::Variant(kPayMonth))) << "an open month is offered";
        dialogs.expectDialog(QStringLiteral("TFmWageBank"), [script](QWidget *dlg) {
            if (auto *w = qobject_cast<TFmWageBank *>(dlg)) {
                script(w);
                QTest::mouseClick(w->BtnExit, Qt::LeftButton);
            }
            return int(plat::mrCancel);
        });
        chooser->BtnOpen->click();
    }
    // A payment group chosen by a click in the list; false when the list has no such group.
    static bool chooseGroup(TFmWageBank *w, const QString &group)
    {
        const QList<QListWidgetItem *> found = w->lstBank->findItems(group, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        w->lstBank->scrollToItem(found.first());
        QTest::mouseClick(w->lstBank->viewport(), Qt::LeftButton, {}, w->lstBank->visualItemRect(found.first()).center());
        EXPECT_EQ(w->LabGroup->text(), group);
        return true;
    }

    // An account to come is completed in 银行代发: a double click on the person's row opens
    // "设置工资发放方式", where the bank is chosen and the account typed.
    void completeAccount(const QString &id, QString &step)
    {
        Person &p = people[id];
        const QString bank = kBanks[pick(2)];
        const QString account = QStringLiteral("6225%1").arg(id);
        withBankRun([&](TFmWageBank *w) {
            ASSERT_TRUE(chooseGroup(w, p.bank));
            ASSERT_TRUE(w->AdsBank->locate(QStringLiteral("Empid"), plat::Variant(id)));
            dialogs.expectDialog(QStringLiteral("TFmSetBankInfo"), [&](QWidget *dlg) {
                auto *d = qobject_cast<TFmSetBankInfo *>(dlg);
                if (!d)
                    return int(plat::mrCancel);
                d->cmbYhmc->setCurrentIndex(d->cmbYhmc->findText(bank));
                typeText(d->EdYhzh, account);
                QTest::mouseClick(d->BtnOk, Qt::LeftButton);
                return d->modalResult();
            });
            clickCell(w->DbgBank, w->AdsBank->currentRow(), w->DbgBank->columnOfField(QStringLiteral("EmpcName")), true);
        });
        EXPECT_EQ(ModuleWindowTest::rows(QStringLiteral("select YHMC,YHZH from employees where EmpId='%1'").arg(id)),
                  QStringList{bank + QLatin1Char('|') + account});
        p.bank = bank;
        p.account = account;
        step = id + QStringLiteral("'s account completed in 银行代发: ") + bank + QLatin1Char('/') + account;
    }

    void changeBank(QString &step)
    {
        QStringList toCome;
        for (const auto &[id, row] : month)
            if (people[id].account.isEmpty())
                toCome << id;
        if (!toCome.isEmpty() && pick(2))
            return completeAccount(toCome.value(pick(int(toCome.size()))), step);
        const QString id = anyKey(month);
        Person &p = people[id];
        p.bank = kBanks[(kBanks.indexOf(p.bank) + 1) % 2];
        p.account = QStringLiteral("6228%1%2").arg(id).arg(pick(100));
        execAll({QStringLiteral("update employees set YHMC='%1',YHZH='%2' where EmpId='%3'").arg(p.bank, p.account, id)});
        step = id + QStringLiteral(" now paid to ") + p.bank + QLatin1Char('/') + p.account;
    }

    // 工资项目: an item's formula changed in its editor, as the formula editor hands it back.
    void changeFormula(QString &step)
    {
        const int item = pick(3);
        const int to = (formula[item] + 1 + pick(int(kChoices[item].texts.size()) - 1)) % int(kChoices[item].texts.size());
        auto *items = open<TFmExpreStuctEmp>(QStringLiteral("TFmExpreStuctEmp"));
        ASSERT_NE(items, nullptr);
        ASSERT_TRUE(items->AdsMain->locate(QStringLiteral("ColumnEName"), plat::Variant(QLatin1String(kChoices[item].column))));
        dialogs.expectDialog(QStringLiteral("TFmExpStructEmpEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmExpStructEmpEd *>(dlg);
            if (!ed)
                return int(plat::mrCancel);
            QApplication::setActiveWindow(ed);
            ed->dataSet()->setValue(QStringLiteral("Express"), plat::Variant(kChoices[item].texts[to]));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ed, Qt::Key_O, Qt::AltModifier);
            return ed->modalResult();
        });
        ASSERT_TRUE(items->ActEdit->execute());
        items->close();
        EXPECT_EQ(scalar(QStringLiteral("select Express from sysFields where TableEName='Wage' and ColumnEName='%1'")
                             .arg(QLatin1String(kChoices[item].column))),
                  kChoices[item].texts[to]);
        formula[item] = to;
        step = QStringLiteral("formula of %1: %2").arg(QLatin1String(kChoices[item].column), kChoices[item].texts[to]);
    }

    // A bonus typed for someone the chosen view shows, then 计算工资 or the close.
    void entry(QString &step)
    {
        bool closedWithEntry = false;
        const int type = pick(int(typesOffered.size()));
        withSheet([&](TFmWage *w) {
            step = chooseView(w, type);
            if (w->AdsMain->isEmpty()) {
                chooseType(w, 0); // the list's first entry: every type
                step += QStringLiteral(", then type '%1'").arg(w->cmbRylb->currentText());
            }
            if (w->AdsMain->isEmpty()) {
                step += QStringLiteral(": nobody shown");
                return;
            }
            w->AdsMain->setRecNo(1 + pick(w->AdsMain->recordCount()));
            const QString id = w->AdsMain->fieldByName(QStringLiteral("Empid")).asString().trimmed();
            const int bonus = 100 * pick(40);
            typeInto(w, id, "A02", bonus);
            month[id].bonus = bonus;
            step += QStringLiteral(": bonus %1 for %2").arg(bonus).arg(id);
            if (pick(2)) {
                step += QStringLiteral(", 计算工资");
                calculate(w);
            } else {
                step += QStringLiteral(", closed");
                closedWithEntry = true;
            }
            altKey(w, Qt::Key_X);
        });
        if (closedWithEntry)
            calculated(); // the close calculated the month
    }

    // 计算工资 from the next person type of the sheet's list (each in turn).
    void calculateFromAType(QString &step)
    {
        if (typesToCalculate.isEmpty()) {
            typesToCalculate = typesOffered;
            std::shuffle(typesToCalculate.begin(), typesToCalculate.end(), rng);
        }
        const int type = int(typesOffered.indexOf(typesToCalculate.takeFirst()));
        withSheet([&](TFmWage *w) {
            step = chooseView(w, type) + QStringLiteral(", 计算工资");
            calculate(w);
            altKey(w, Qt::Key_X);
        });
    }

    // The month-end: 封帐 in 月底封帐.
    void closeTheMonth()
    {
        auto *w = open<TFmBaseCloseWage>(QStringLiteral("TFmBaseCloseWage"));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->AdsWage->locate(QStringLiteral("WageYm"), plat::Variant(kPayMonth)));
        dialogs.expectMessage(QStringLiteral("成功!"));
        w->BtnClose->click();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from wage where WageYm='202404' and bDone=0")), QStringLiteral("0"));
        w->close();
    }

    void walk(unsigned seed, int steps)
    {
        rng.seed(seed);
        // March: six people at work with their basic pay, two of them absent some days in April.
        const struct
        {
            const char *id, *no, *name, *dept;
            int allowance, basic;
        } staff[] = {{"T01", "P01", "张一", "901", 300, 5000}, {"T02", "P02", "李二", "901", 0, 3000},
                     {"T03", "P03", "王三", "901", 500, 8000}, {"T04", "P04", "赵四", "902", 200, 4000},
                     {"T05", "P05", "钱五", "901", 0, 6000},   {"T06", "P06", "孙六", "902", 100, 12000}};
        QStringList sql{QStringLiteral("delete from employees where EmpId like 'T%'"), QStringLiteral("delete from wage")};
        for (const auto &s : staff) {
            Person p{QLatin1String(s.id), QLatin1String(s.no), QString::fromUtf8(s.name), QLatin1String(s.dept),
                     QStringLiteral("在职"), kBanks[pick(2)], QStringLiteral("6222%1").arg(QLatin1String(s.id)), s.allowance};
            people[p.id] = p;
            previousBasic[p.id] = s.basic;
            sql << QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,GWGZ,GZFS,YHMC,YHZH,SFZH,PYRQ,bsys) "
                                  "values('%1','%2','%3','%4','在职',%5,'银行代发','%6','%7','ID%1','2020-01-01',0)")
                       .arg(p.id, p.no, p.name, p.dept)
                       .arg(p.allowance)
                       .arg(p.bank, p.account)
                << QStringLiteral("insert into wage(Empid,deptid,empno,empcname,WageYm,A01,bDone) values ('%1','%2','%3','%4','202403',%5,1)")
                       .arg(p.id, p.dept, p.no, p.name)
                       .arg(s.basic);
            if (pick(3) == 0) {
                absence[p.id] = 1 + pick(3);
                sql << QStringLiteral("insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values ('202404','%1',20,%2,0)")
                           .arg(p.id)
                           .arg(absence[p.id]);
            }
        }
        execAll(sql);

        makeTheMonth();
        checkBooks(QStringLiteral("the month made"));
        ASSERT_FALSE(typesOffered.isEmpty()) << "the sheet offers person types";
        typesToCalculate.clear();
        for (int i = 0; (i < steps || !typesToCalculate.isEmpty()) && !HasFatalFailure(); ++i) {
            SCOPED_TRACE(QStringLiteral("seed %1 step %2").arg(seed).arg(i).toStdString());
            QString step;
            switch (pick(9)) {
            case 0: hire(step); break;
            case 1: leave(step, QStringLiteral("离职")); break;
            case 2: leave(step, QStringLiteral("退休")); break;
            case 3: changeBank(step); break;
            case 4: changeFormula(step); break;
            case 5: entry(step); break;
            default: calculateFromAType(step); break;
            }
            if (step.isEmpty())
                continue;
            checkBooks(QStringLiteral("seed %1 step %2: %3").arg(seed).arg(i).arg(step));
            if (HasFailure())
                return;
        }
        // The month's end: calculated from the next type, paid, closed. The closed month
        // holds what the bank files paid.
        QString step;
        calculateFromAType(step);
        const std::map<QString, QString> paid = checkBooks(QStringLiteral("seed %1 last: %2").arg(seed).arg(step));
        closeTheMonth();
        std::map<QString, QString> held;
        for (const auto &[id, items] : storedRows())
            held[id] = net(items) + QLatin1Char('@') + people.at(id).bank + QLatin1Char('/') + people.at(id).account;
        EXPECT_EQ(rowsText(held), rowsText(paid)) << "seed " << seed << ": the closed month holds what the bank files paid";
    }

    std::map<QString, double> previousBasic;
    std::unique_ptr<QTemporaryDir> out;
};

class MonthBooksWalk : public MonthBooksTest, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(MonthBooksWalk, TheMonthsRowsReportAndBankFilesAgreeThroughAMonthOfChanges)
{
    const QByteArray given = qgetenv("PAYBOOKS_SEED");
    walk(given.isEmpty() ? GetParam() : given.toUInt(), 16);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonthBooksWalk, ::testing::Values(20240401u, 3u));

} // namespace
