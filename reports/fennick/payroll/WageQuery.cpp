/*
 * A payroll query form. It lays out filter controls for employee attributes, employment dates,
 * bank data, up to six pay-item value conditions and the payroll period. onCreate fills their
 * choice lists from the employees, wage and sysFields tables. The period can be chosen in three
 * ways (a single period, a year with an optional month, or a range of periods), and
 * wirePeriodChoices keeps them exclusive using the m_syncing flag. A query joins employees to wage
 * rows, selects every pay-item column, appends the WHERE text built by conditions() and adds
 * totals under the result grid. Pressing Enter runs the query.
 */
#include "WageQuery.h"

#include "DataHelpers.h"
#include "FieldGrid.h"
#include "SqlLike.h"
#include "PersonStatus.h"
#include "SqlText.h"
#include "WageFilters.h"
#include "WhereFragment.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DateRange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {
// Takes the text before the first '|', trimmed; "col1|Base pay" gives "col1", and an entry with no
// bar is returned whole, trimmed.
QString columnOf(const QString &entry)
{
    const int bar = entry.indexOf(QLatin1Char('|'));
    return (bar < 0 ? entry : entry.left(bar)).trimmed();
}
} // namespace

TFmWageQuery::TFmWageQuery(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmWageQuery"));
    setWindowTitle(QStringLiteral("工资查询"));
    // Fields are added in order to a grid layout owned by PanelBDS.
    keskar::FieldGrid fields(PanelBDS, new QGridLayout(PanelBDS), 4);
    edEmpNo = fields.add(QStringLiteral("工号:"), fields.make<QLineEdit>("edEmpNo"));
    QToolButton *btnEmpid = nullptr;
    edEmpid = fields.make<QLineEdit>("edEmpid");
    fields.add(QStringLiteral("员工编号:"), fields.withButton(edEmpid, btnEmpid, "btnEmpid"));
    QToolButton *btnDeptid = nullptr;
    edDeptid = fields.make<QLineEdit>("edDeptid");
    QWidget *dept = fields.withButton(edDeptid, btnDeptid, "btnDeptid");
    edDeptName = fields.shownBeside(dept, "edDeptName");
    fields.add(QStringLiteral("部门:"), dept);
    connect(btnEmpid, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString id, no, name;
            // selectEmp returns an id, a number and a name, of which only the id is used. When
            // CommonFunction() is null, the button does nothing.
            if (ICommonFunction *cf = CommonFunction(); cf && cf->selectEmp(id, no, name))
                edEmpid->setText(id);
        });
    });
    connect(btnDeptid, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString id, name;
            if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectDepartInfo(id, name)) {
                edDeptid->setText(id);
                edDeptName->setText(name);
            }
        });
    });
    // An erased department code takes its name along.
    connect(edDeptid, &QLineEdit::textChanged, this, [this] { DoClearEdBtn(edDeptid, edDeptName); });
    edZj = fields.add(QStringLiteral("职级:"), fields.make<QComboBox>("edZj"));
    edZw = fields.add(QStringLiteral("职务:"), fields.make<QComboBox>("edZw"));
    edEmpType = fields.add(QStringLiteral("职员类别:"), fields.make<QComboBox>("edEmpType"));
    // Editable boxes also accept typed values that are not in the list; conditions() reads
    // currentText.
    for (QComboBox *c : {edZj, edZw, edEmpType})
        c->setEditable(true);
    edSex = fields.add(QStringLiteral("性别:"), fields.make<QComboBox>("edSex"));
    // The leading empty item leaves the box blank by default.
    edSex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    {
        const auto cell = fields.cellRow();
        // The buttons keep the order of this list; conditions() skips index 0 ("所有") and filters
        // on the text of any other checked button.
        for (const QString &t : {QStringLiteral("所有"), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("试用")}) {
            auto *r = new QRadioButton(t, cell.box);
            cell.row->addWidget(r);
            rd << r;
        }
        fields.add(QString(), cell.box);
    }
    edEmpName = fields.add(QStringLiteral("员工姓名:"), fields.make<QLineEdit>("edEmpName"));
    edidentid = fields.add(QStringLiteral("身份证号:"), fields.make<QLineEdit>("edidentid"));
    const QDate today = QDate::currentDate();
    // Every date range starts as the first of the current month through today; on the 17th, that
    // is the 1st to the 17th.
    const QDate first(today.year(), today.month(), 1);
    const std::pair<const char *, const char *> pairs[] = {{"hired", "聘用日期:"}, {"passed", "转正日期:"}, {"probation", "试用日期:"},
                                                         {"left", "离职日期:"}, {"contract", "合同日期:"}};
    for (const auto &[key, caption] : pairs) {
        const plat::DateRangeControls c = fields.dateRange(QString::fromUtf8(caption), first, today, 2);
        // Each pair is stored under its ASCII key, which conditions() uses to find the two ticks
        // and two dates again.
        dates.insert(QLatin1String(key), DatePair{c.tick1, c.tick2, c.date1, c.date2});
    }
    cmbgzfs = fields.add(QStringLiteral("工资方式:"), fields.make<QComboBox>("cmbgzfs"));
    edyhzh = fields.add(QStringLiteral("银行帐号:"), fields.make<QLineEdit>("edyhzh"));
    cmbdfyh = fields.add(QStringLiteral("代发银行:"), fields.make<QComboBox>("cmbdfyh"));
    const char *names[] = {"a", "b", "c", "d", "e", "f"};
    const char *ops[] = {"到", "到", "到", ">", "<", "<>"};
    // Rows 0 to 2 get a from/to range joined by "到"; rows 3 to 5 get one value after ">", "<" or
    // "<>". gzTo therefore has three entries while gzFrom and edGz have six.
    for (int i = 0; i < 6; ++i) {
        const auto cell = fields.cellRow();
        auto *item = new QComboBox(cell.box);
        item->setObjectName(QStringLiteral("edGz%1").arg(i + 1));
        cell.row->addWidget(item, 1);
        auto *from = new QDoubleSpinBox(cell.box);
        if (i < 3) {
            auto *to = new QDoubleSpinBox(cell.box);
            cell.row->addWidget(from);
            cell.row->addWidget(new QLabel(QString::fromUtf8(ops[i]), cell.box));
            cell.row->addWidget(to);
            gzTo << to;
        } else {
            cell.row->addWidget(new QLabel(QString::fromUtf8(ops[i]), cell.box));
            cell.row->addWidget(from);
        }
        edGz << item;
        gzFrom << from;
        fields.placeWide(QStringLiteral("工资项目%1:").arg(QLatin1String(names[i])), cell.box, 2);
    }
    for (QDoubleSpinBox *s : gzFrom + gzTo) {
        // The wide range, negatives included, with two decimals allows conditions on any signed
        // amount.
        s->setRange(-999999999.0, 999999999.0);
        s->setDecimals(2);
    }
    {
        const auto cell = fields.cellRow();
        ckzh = new QCheckBox(QStringLiteral("空帐号"), cell.box);
        ckzh->setToolTip(QStringLiteral("银行帐号为空的人员"));
        ckzh2 = new QCheckBox(QStringLiteral("非空帐"), cell.box);
        ckzh2->setToolTip(QStringLiteral("银行帐号非空的人员"));
        CkSpecial = new QCheckBox(QStringLiteral("特殊人员"), cell.box);
        for (QWidget *w : {ckzh, ckzh2, CkSpecial})
            cell.row->addWidget(w);
        fields.placeWide(QString(), cell.box, 2);
    }
    // The three kinds of period.
    cmbZq = new QComboBox(PanelBDS);
    cmbZq->setObjectName(QStringLiteral("cmbZq"));
    ckyear = new QCheckBox(QStringLiteral("2.可选年度:"), PanelBDS);
    edYm = new QSpinBox(PanelBDS);
    edYm->setRange(1990, 2999);
    bCkYear = new QCheckBox(QStringLiteral("所有月份"), PanelBDS);
    cmbMonth = new QComboBox(PanelBDS);
    ckzq = new QCheckBox(QStringLiteral("3.可选工资帐期:"), PanelBDS);
    cmbzq1 = new QComboBox(PanelBDS);
    cmbzq2 = new QComboBox(PanelBDS);
    QGridLayout *g = fields.layout();
    // The period controls go in the two grid rows below the last field row.
    const int r = fields.row() + 1;
    g->addWidget(new QLabel(QStringLiteral("1.工资帐期:"), PanelBDS), r, 0);
    g->addWidget(cmbZq, r, 1);
    g->addWidget(ckyear, r, 2);
    g->addWidget(edYm, r, 3);
    g->addWidget(bCkYear, r, 4);
    g->addWidget(new QLabel(QStringLiteral("月份:"), PanelBDS), r, 5);
    g->addWidget(cmbMonth, r, 6);
    g->addWidget(ckzq, r + 1, 2);
    g->addWidget(cmbzq1, r + 1, 3);
    g->addWidget(new QLabel(QStringLiteral("到"), PanelBDS), r + 1, 4);
    g->addWidget(cmbzq2, r + 1, 5);

    wirePeriodChoices();

    DbgResult = addResultGrid(false);
    keskar::colourRowsByStatus(DbgResult);
    // The base form's detail action has no use on this form.
    if (ActViewDetail)
        ActViewDetail->setVisible(false);
}

// The three kinds of period exclude each other: choosing one clears and disables the others.
void TFmWageQuery::wirePeriodChoices()
{
    // The flag stops handlers set off by changes made inside another handler (for example ckzq's
    // handler unchecking ckyear) from running their own clearing, so one user action runs one
    // handler.
    auto sync = [this](std::function<void()> f) {
        return [this, f] {
            if (m_syncing)
                return;
            m_syncing = true;
            plat::guarded(f);
            m_syncing = false;
        };
    };
    // activated fires only for a choice the user makes, not for setCurrentIndex. Picking a single
    // period clears both range ends, unchecks both boxes and disables their controls.
    connect(cmbZq, &QComboBox::activated, this, sync([this] {
                cmbzq1->setCurrentIndex(-1);
                cmbzq2->setCurrentIndex(-1);
                ckyear->setChecked(false);
                ckzq->setChecked(false);
                edYm->setEnabled(false);
                bCkYear->setEnabled(false);
                cmbMonth->setEnabled(false);
                cmbzq1->setEnabled(false);
                cmbzq2->setEnabled(false);
            }));
    for (QComboBox *c : {cmbzq1, cmbzq2})
        connect(c, &QComboBox::activated, this, sync([this] { cmbZq->setCurrentIndex(-1); }));
    connect(ckzq, &QCheckBox::toggled, this, sync([this] {
                const bool on = ckzq->isChecked();
                cmbzq1->setEnabled(on);
                cmbzq2->setEnabled(on);
                if (on) {
                    ckyear->setChecked(false);
                    edYm->setEnabled(false);
                    bCkYear->setEnabled(false);
                    cmbMonth->setEnabled(false);
                    cmbZq->setCurrentIndex(-1);
                }
            }));
    connect(ckyear, &QCheckBox::toggled, this, sync([this] {
                const bool on = ckyear->isChecked();
                edYm->setEnabled(on);
                bCkYear->setEnabled(on);
                // The month box is enabled only when the year is on and "所有月份" is unchecked.
                cmbMonth->setEnabled(on && !bCkYear->isChecked());
                if (on) {
                    ckzq->setChecked(false);
                    cmbzq1->setEnabled(false);
                    cmbzq2->setEnabled(false);
                    cmbZq->setCurrentIndex(-1);
                }
            }));
    // This handler sits outside sync, because it changes no other period choice. It refreshes the
    // month enabling and the month list.
    connect(bCkYear, &QCheckBox::clicked, this, [this] {
        cmbMonth->setEnabled(ckyear->isChecked() && !bCkYear->isChecked());
        plat::guarded([this] { fillMonths(); });
    });
    // Changing the year reloads the months that exist for that year.
    connect(edYm, &QSpinBox::valueChanged, this, [this] { plat::guarded([this] { fillMonths(); }); });
}

void TFmWageQuery::onCreate()
{
    TBaseQueryFrm::onCreate();
    const StatusShown status(FMainForm, QStringLiteral("正在进入工资查询系统,请稍候..."));
    // The first column's non-empty values fill the box, after an optional empty item; when the
    // data set is not active, the box keeps only that item.
    auto distinct = [this](QComboBox *c, const QString &sql, bool empty) {
        plat::ClientDataSet ds;
        FetchData(&ds, sql);
        c->clear();
        if (empty)
            c->addItem(QString());
        if (ds.isActive())
            for (ds.first(); !ds.eof(); ds.next())
                if (!ds.field(0).asString().isEmpty())
                    c->addItem(ds.field(0).asString());
    };
    distinct(edZj, QStringLiteral("select distinct zj from employees order by zj"), true);
    distinct(edZw, QStringLiteral("select distinct zwzw from employees order by zwzw"), true);
    distinct(edEmpType, QStringLiteral("select distinct ygxz from employees order by ygxz"), true);
    distinct(cmbdfyh, QStringLiteral("select distinct yhmc from employees order by yhmc"), true);
    plat::ClientDataSet pay;
    // ColumnVals holds a comma-separated list; "A, B" gives the entries "A" and "B" after the
    // blank one.
    FetchData(&pay, QStringLiteral("select ColumnVals from sysFields where TableEName='employees' and ColumnEName='Gzfs'"));
    cmbgzfs->clear();
    cmbgzfs->addItem(QString());
    if (pay.isActive() && !pay.isEmpty())
        for (const QString &v : pay.field(0).asString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            cmbgzfs->addItem(v.trimmed());
    plat::ClientDataSet items;
    // These are the numeric columns of Wage, each with its caption.
    FetchData(&items, QStringLiteral("select ColumnEName,ColumnCName from sysFields where TableEName='Wage' and ColumnType='N'"));
    // Only items that are columns of wage are offered: the chosen one becomes a column name.
    const QStringList columns = keskar::payItemColumns(rowFetch());
    // All six boxes get the same list, each entry written as "column|caption". Names are matched
    // case-insensitively against the real columns.
    for (QComboBox *c : edGz) {
        c->clear();
        c->addItem(QString());
        if (items.isActive())
            for (items.first(); !items.eof(); items.next())
                if (columns.contains(items.field(0).asString().trimmed(), Qt::CaseInsensitive))
                    c->addItem(items.field(0).asString().trimmed() + QLatin1Char('|') + items.field(1).asString());
    }
    // The periods are listed newest first, so the default set below is the newest period.
    for (QComboBox *c : {cmbZq, cmbzq1, cmbzq2})
        distinct(c, QStringLiteral("select distinct wageym from wage order by wageym desc"), false);
    cmbzq1->setCurrentIndex(-1);
    cmbzq2->setCurrentIndex(-1);
    edYm->setValue(QDate::currentDate().year());
    // The range controls start disabled because neither of their check boxes is checked.
    for (QWidget *w : {static_cast<QWidget *>(edYm), static_cast<QWidget *>(bCkYear), static_cast<QWidget *>(cmbMonth),
                       static_cast<QWidget *>(cmbzq1), static_cast<QWidget *>(cmbzq2)})
        w->setEnabled(false);
    cmbZq->setCurrentIndex(cmbZq->count() ? 0 : -1);
    fillMonths();
}

void TFmWageQuery::fillMonths()
{
    plat::ClientDataSet ds;
    // A period is stored as yyyymm: characters 1 to 4 are matched against the year, and characters
    // 5 and 6 become the month entries, such as "03".
    FetchData(&ds, QStringLiteral("select distinct substring(WageYm,5,2) from wage where substring(WageYm,1,4)=%1 order by 1")
                       .arg(QuotedStr(QString::number(edYm->value()))));
    cmbMonth->clear();
    if (ds.isActive())
        for (ds.first(); !ds.eof(); ds.next())
            cmbMonth->addItem(ds.field(0).asString());
}

// Item 0 is the blank entry. onCreate fills every pay-item box alike, so the first box stands for
// all six.
QStringList TFmWageQuery::payItems() const
{
    QStringList out;
    if (edGz.isEmpty())
        return out;
    for (int i = 1; i < edGz.first()->count(); ++i)
        out << columnOf(edGz.first()->itemText(i));
    return out;
}

QString TFmWageQuery::conditions() const
{
    keskar::WhereFragment f;
    // These are equality conditions on employee fields; WhereFragment builds the text.
    f.equals(QStringLiteral("e.empno"), edEmpNo->text())
        .equals(QStringLiteral("e.empid"), edEmpid->text())
        .equals(QStringLiteral("e.deptid"), edDeptid->text())
        .equals(QStringLiteral("e.zj"), edZj->currentText())
        .equals(QStringLiteral("e.zwzw"), edZw->currentText())
        .equals(QStringLiteral("e.ygxz"), edEmpType->currentText())
        .equals(QStringLiteral("e.xb"), edSex->currentText());
    QString c = f.text();
    // Index 0 ("所有") adds nothing; any other checked button filters e.rylb by its caption.
    for (int i = 1; i < rd.size(); ++i)
        if (rd[i]->isChecked())
            c += QStringLiteral(" and e.rylb=%1").arg(QuotedStr(rd[i]->text()));
    const QString name = edEmpName->text().trimmed();
    // A name matches either of the two name columns.
    if (!name.isEmpty())
        c += QStringLiteral(" and (e.EmpcName like %1 or e.EmpeName like %1)").arg(plat::likePattern(name));
    keskar::WhereFragment g;
    g.equals(QStringLiteral("e.sfzh"), edidentid->text());
    c += g.text();
    const std::pair<const char *, const char *> ranged[] = {{"hired", "e.pyrq"}, {"passed", "e.zzrq"}, {"probation", "e.syrq"}, {"left", "e.lzrq"}};
    for (const auto &[key, field] : ranged) {
        const DatePair &p = dates[QLatin1String(key)];
        // A date range applies only when both of its ticks are checked. A leaving-date range also
        // restricts the result to employees whose status is "离职".
        if (p.tick1->isChecked() && p.tick2->isChecked()) {
            keskar::WhereFragment d;
            d.dateRange(QLatin1String(field), p.date1->date(), p.date2->date());
            c += d.text();
            if (qstrcmp(key, "left") == 0)
                c += QStringLiteral(" and e.rylb=%1").arg(QuotedStr(QStringLiteral("离职")));
        }
    }
    const DatePair &contract = dates[QStringLiteral("contract")];
    // Contracts must start on or after the first date and end before the second.
    if (contract.tick1->isChecked() && contract.tick2->isChecked())
        c += QStringLiteral(" and e.htksr>=%1 and e.htjsr<%2")
                 .arg(QuotedStr(contract.date1->date().toString(QStringLiteral("yyyy-MM-dd"))),
                      QuotedStr(contract.date2->date().toString(QStringLiteral("yyyy-MM-dd"))));
    keskar::WhereFragment bank;
    bank.equals(QStringLiteral("e.gzfs"), cmbgzfs->currentText())
        .contains(QStringLiteral("e.yhzh"), edyhzh->text())
        .equals(QStringLiteral("e.yhmc"), cmbdfyh->currentText());
    c += bank.text();
    // Only a pay item of the list becomes a column name.
    const QStringList known = payItems();
    const char *ops[] = {nullptr, nullptr, nullptr, ">", "<", "<>"};
    for (int i = 0; i < edGz.size(); ++i) {
        const QString column = columnOf(edGz[i]->currentText());
        if (column.isEmpty() || !known.contains(column))
            continue;
        // The amounts are written with two decimals; from 1000 to 2000 on col1 gives " and w.col1
        // between 1000.00 and 2000.00".
        if (i < 3)
            c += QStringLiteral(" and w.%1 between %2 and %3").arg(column, QString::number(gzFrom[i]->value(), 'f', 2),
                                                                  QString::number(gzTo[i]->value(), 'f', 2));
        else
            c += QStringLiteral(" and w.%1%2%3").arg(column, QLatin1String(ops[i]), QString::number(gzFrom[i]->value(), 'f', 2));
    }
    // A blank account covers null as well as an account of only spaces.
    if (ckzh->isChecked())
        c += QStringLiteral(" and (ltrim(rtrim(e.yhzh))='' or e.yhzh is null)");
    if (ckzh2->isChecked())
        c += QStringLiteral(" and ltrim(rtrim(e.yhzh))<>''");
    if (!cmbZq->currentText().isEmpty())
        c += QStringLiteral(" and w.wageym=%1").arg(QuotedStr(cmbZq->currentText()));
    // The year condition always applies while its box is checked; the month condition is added
    // unless "所有月份" is checked.
    if (ckyear->isChecked()) {
        c += QStringLiteral(" and substring(w.wageym,1,4)=%1").arg(QuotedStr(QString::number(edYm->value())));
        if (!bCkYear->isChecked())
            c += QStringLiteral(" and substring(w.wageym,5,2)=%1").arg(QuotedStr(cmbMonth->currentText()));
    }
    // The range includes both ends and compares the yyyymm texts.
    if (ckzq->isChecked())
        c += QStringLiteral(" and w.wageym>=%1 and w.wageym<=%2").arg(QuotedStr(cmbzq1->currentText()), QuotedStr(cmbzq2->currentText()));
    return c;
}

void TFmWageQuery::ActQueryDataExecute()
{
    // A condition missing is refused naming the box to fill: the first of the three, or the
    // empty end of a range of periods.
    if (cmbZq->currentText().isEmpty() && !ckyear->isChecked() && !ckzq->isChecked()) {
        // refuseSave shows the message and names cmbZq as the box to fill.
        refuseSave(cmbZq, QStringLiteral("以下三个查询条件必须有一个满足:\r\n1.工资帐期不为空.\r\n2.可选年度有效\r\n3.可选帐期不为空."));
        return;
    }
    if (ckzq->isChecked() && cmbzq1->currentText().isEmpty()) {
        refuseSave(cmbzq1, QStringLiteral("起始帐期不能为空."));
        return;
    }
    if (ckzq->isChecked() && cmbzq2->currentText().isEmpty()) {
        refuseSave(cmbzq2, QStringLiteral("结束帐期不能为空."));
        return;
    }
    // Each pay-item column is added to the select list as ",w.<column>", after w.wageym.
    const QStringList items = keskar::payItemColumns(rowFetch());
    QString columns;
    for (const QString &i : std::as_const(items))
        columns += QStringLiteral(",w.") + i;
    {
        const StatusShown status(FMainForm, QStringLiteral("正在查找记录,请稍候..."));
        // "where 1=1" lets every condition be appended as " and …".
        FetchData(AdsQueryData, QStringLiteral("select w.empid,e.empcname,e.empno,e.zwzw,w.wageym%1,e.rylb from employees e "
                                               "join wage w on e.empid=w.empid where 1=1 %2 order by e.empno")
                                    .arg(columns, conditions()));
        loadCaptions({QStringLiteral("wage")}, {AdsQueryData});
        setDbgrid({DbgResult}, {QStringLiteral("工资查询")});
        LoadFieldLayout(QString());
        // fields and kinds pair up by position: static text under EmpcName, a row count under zwzw
        // and a sum under each pay-item column.
        QStringList fields{QStringLiteral("EmpcName"), QStringLiteral("zwzw")};
        QList<TFooterValueType> kinds{FooterStaticText, FooterCount};
        for (const QString &i : std::as_const(items)) {
            fields << i;
            kinds << FooterSum;
        }
        CalcTotalAmt(DbgResult, fields, kinds);
    }
    // The empty-result message comes after the status scope has ended.
    if (!AdsQueryData->isActive() || AdsQueryData->isEmpty())
        MsginfoBox(QStringLiteral("没有找到符合条件的记录."));
}

bool TFmWageQuery::onKeyDown(QKeyEvent *event)
{
    // The base form handles the key first; Enter or Return runs the query only when the base form
    // has left it unhandled.
    if (TBaseQueryFrm::onKeyDown(event))
        return true;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ActQueryDataExecute();
        return true;
    }
    return false;
}
