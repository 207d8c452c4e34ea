// The payroll fixture every payroll test starts from: three tax brackets, eight wage items
// (two entered, six formulas over wage items, an employee allowance and the attendance
// month), three employees of department 901 with an allowance, the attendance of March 2024
// for two of them, and their pay rows of that month with the entered items filled in.
#pragma once

#include "ModuleWindowTest.h"

#include "ClientDataSet.h"
#include "formula/ExprParser.h"

#include "engine/PayrollEngine.h"
#include "sheet/WageSql.h"

// SetUp adds the item columns, then rebuilds the tax brackets, item definitions, department,
// employees, attendance and pay rows in one batch. Last, it sets the parser's period. The static
// helpers build the insert statements. loadSheet, server and stored read the data back through the
// same calls object.
class PayrollFixture : public ModuleWindowTest
{
protected:
    // The same period is written as the literal '202403' in the SQL below, so the two must stay
    // equal.
    static constexpr const char *kMonth = "202403";

    void SetUp() override
    {
        // The base SetUp runs first so that calls is ready for the statements below.
        ModuleWindowTest::SetUp();
        // The item columns; a column that is there already is refused and stays as it is.
        for (int i = 1; i <= 8; ++i) {
            QString msg;
            // msg takes the refusal text for a column that already exists, and the loop ignores
            // it.
            calls->execMySQL(QStringLiteral("alter table wage add A0%1 numeric(12,2)").arg(i), msg, false);
        }
        // Order matters here. Old item definitions are deleted before the new ones are inserted,
        // and pay rows come after their employees and attendance. Worked example for T01: A03 =
        // 5000+1000+300 = 6300, A04 = 2*100 = 200, A05 = 6300-200 = 6100, and A08 = 5000/21.75 ≈
        // 229.89. CalcEqNo 1 to 6 lists each formula after the items it reads.
        execAll({
            QStringLiteral("delete from TaxRate"),
            QStringLiteral("insert into TaxRate(rid,uLimit,lLimit,Rate,Deduct) values (1,0,1500,0.03,0)"),
            QStringLiteral("insert into TaxRate(rid,uLimit,lLimit,Rate,Deduct) values (2,1500,4500,0.10,105)"),
            QStringLiteral("insert into TaxRate(rid,uLimit,lLimit,Rate,Deduct) values (3,4500,9000,0.20,555)"),
            QStringLiteral("delete from sysFields where TableEName in ('Wage','AttendMonth') or ColumnEName='GWGZ'"),
            item("A01", "基本工资", 0, 1, 0, "", 1),
            item("A02", "奖金", 0, 2, 0, ""),
            item("A03", "应发工资", 1, 3, 1, "工资.基本工资+工资.奖金+人事.津贴"),
            item("A04", "缺勤扣款", 1, 4, 2, "考勤.缺勤天数*100"),
            item("A05", "应税工资", 1, 5, 3, "工资.应发工资-工资.缺勤扣款"),
            item("A06", "个税", 1, 6, 4, "duty(工资.应税工资,3500)"),
            item("A07", "实发工资", 1, 7, 5, "工资.应税工资-工资.个税"),
            item("A08", "日薪", 1, 8, 6, "工资.基本工资/21.75"),
            QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,InputType)"
                           " values ('Employees','人事','GWGZ','津贴','N','R','0')"),
            QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,InputType)"
                           " values ('AttendMonth','考勤','qjts','缺勤天数','N','R','0')"),
            QStringLiteral("delete from wage"),
            QStringLiteral("delete from employees where EmpId like 'T%'"),
            QStringLiteral("delete from Depart where DepartId='901'"),
            QStringLiteral("insert into Depart(DepartId,CName,bSys) values ('901','测试部',0)"),
            employee("T01", "P01", "张一", 300),
            employee("T02", "P02", "李二", 0),
            employee("T03", "P03", "王三", 500),
            QStringLiteral("delete from AttendMonth where kqzq='202403'"),
            QStringLiteral("insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values ('202403','T01',20,2,0)"),
            QStringLiteral("insert into AttendMonth(kqzq,Empid,cqts,qjts,jbxs) values ('202403','T02',22,0,0)"),
            pay("T01", "P01", "张一", 5000, 1000),
            pay("T02", "P02", "李二", 3000, 200),
            pay("T03", "P03", "王三", 8000, 2000),
        });
        parser.SetCurrentPeriod(QString::fromLatin1(kMonth));
    }

    // The first .arg fills %1 and %2. The chained ones then fill %3 disp, %4 calc, %5 input, %6
    // express and %7 carried, in that order. The formula is spliced between single quotes
    // unescaped, so it must not contain one.
    static QString item(const char *col, const char *caption, int input, int disp, int calc, const char *express,
                        int carried = 0)
    {
        return QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,"
                              "ColumnPoint,DispEQNo,CalcEqNo,InputType,ItemType,Express,BClear,gzAccid) values "
                              "('Wage','工资','%1','%2','N',12,2,%3,%4,'%5','G','%6',%7,0)")
            .arg(QLatin1String(col), QString::fromUtf8(caption))
            .arg(disp)
            .arg(calc)
            .arg(input)
            .arg(QString::fromUtf8(express))
            .arg(carried);
    }
    // The allowance goes into GWGZ. The sysFields row inserted in SetUp exposes that column to
    // formulas as 人事.津贴.
    static QString employee(const char *id, const char *no, const char *name, int allowance)
    {
        return QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,GWGZ,bsys) values "
                              "('%1','%2','%3','901','在职',%4,0)")
            .arg(QLatin1String(id), QLatin1String(no), QString::fromUtf8(name))
            .arg(allowance);
    }
    // Only the entered items A01 and A02 are filled. The formula items A03 to A08 are left for the
    // calculation.
    static QString pay(const char *id, const char *no, const char *name, int basic, int bonus)
    {
        return QStringLiteral("insert into wage(Empid,deptid,empno,empcname,WageYm,A01,A02) values "
                              "('%1','901','%2','%3','202403',%4,%5)")
            .arg(QLatin1String(id), QLatin1String(no), QString::fromUtf8(name))
            .arg(basic)
            .arg(bonus);
    }

    // The sheet of the month as the pay sheet loads it.
    void loadSheet(plat::ClientDataSet &sheet, const QString &month = QString::fromLatin1(kMonth))
    {
        // Reads the item column names first, then builds the sheet query for the month from them.
        // Indexing on Empid orders the rows by employee. An ASSERT failure returns from this
        // function early, leaving the sheet unfilled.
        plat::ClientDataSet cols;
        ASSERT_TRUE(calls->getData(wage::itemColumnsSql(), cols));
        QStringList names;
        for (cols.first(); !cols.eof(); cols.next())
            names << cols.field(0).asString();
        wage::SheetFilter f;
        f.month = month;
        ASSERT_TRUE(calls->getData(wage::sheetSql(wage::itemList(names), f), sheet));
        sheet.setIndexFieldNames(QStringLiteral("Empid"));
    }

    // A PayrollServer whose fetch and save go through calls. Save posts to wage with wageno as
    // key. It merges the change log only on success, so a failed save keeps its pending changes.
    wage::PayrollServer server()
    {
        wage::PayrollServer s;
        s.fetch = [this](const QString &sql, plat::ClientDataSet &into) { return calls->getData(sql, into); };
        s.save = [this](plat::ClientDataSet &sheet, QString &err) {
            bool ok = false;
            calls->updateDataEx(sheet, QStringLiteral("wage"), err, ok, QStringLiteral("wageno"), false);
            if (ok)
                sheet.mergeChangeLog();
            return ok;
        };
        return s;
    }

    // Item values of one employee's row in the month, read from the server, two decimals each.
    QString stored(const QString &empid, const QString &cols = QStringLiteral("A03,A04,A05,A06,A07,A08"))
    {
        plat::ClientDataSet ds;
        EXPECT_TRUE(calls->getData(QStringLiteral("select %1 from wage where Empid='%2' and WageYm='202403'").arg(cols, empid), ds));
        if (ds.isEmpty())
            return QStringLiteral("<no row>");
        QStringList out;
        for (int i = 0; i < ds.fieldCount(); ++i)
            out << (ds.field(i).isNull() ? QStringLiteral("null") : QString::number(ds.field(i).asFloat(), 'f', 2));
        return out.join(QLatin1Char('|'));
    }

    // The parser's period is set at the end of SetUp, after the data exists.
    TExprParser parser;
};
