/*
 * Gathers personnel conditions from some twenty boxes into a PersonnelQuery that personnelSql
 * turns into a statement, and shows the employees found in a grid coloured by status. The detail
 * reads the current employee again into m_detail, with the department name joined on, and hands it
 * to the employee editor; onCreate sets the typed-department lookup on that data set and fills the
 * combo boxes from values already stored. Deleting goes through the delete right, two questions
 * and a single statement built by employeeDeleteSql.
 */
#include "QryEmp.h"
#include "EmployeeDepart.h"
#include "FieldGrid.h"

#include "Employee.h"
#include "EmployeeEd.h"
#include "EmployeeGrid.h"
#include "PersonStatus.h"
#include "StaffRules.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DateRange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TQryEmp::TQryEmp(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("QryEmp"));
    setWindowTitle(QStringLiteral("查询修改"));
    auto *g = new QGridLayout(PanelBDS);
    keskar::FieldGrid fields(PanelBDS, g, 4);
    edEmpNo = fields.add(QStringLiteral("工号:"), fields.make<QLineEdit>("edEmpNo"));
    edEmpid = fields.add(QStringLiteral("员工编号:"), fields.make<QLineEdit>("edEmpid"));
    edDeptid = fields.make<QLineEdit>("edDeptid");
    QToolButton *btn = nullptr;
    // withButton fills btn, which is connected to the department picker below.
    QWidget *dept = fields.withButton(edDeptid, btn, "BtnDept");
    // The name box sits beside the code and is filled from the picker or from the typed code;
    // conditions() never reads it.
    edDeptName = fields.shownBeside(dept, "edDeptName");
    fields.place(QStringLiteral("部门:"), dept);
    edZj = fields.add(QStringLiteral("职级:"), fields.make<QComboBox>("edZj"));
    edZw = fields.add(QStringLiteral("职务:"), fields.make<QComboBox>("edZw"));
    edEmpType = fields.add(QStringLiteral("职员类别:"), fields.make<QComboBox>("edEmpType"));
    edSex = fields.add(QStringLiteral("性别:"), fields.make<QComboBox>("edSex"));
    // The leading empty item means no condition on sex, since the query leaves empty boxes out.
    edSex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    cmbRylb = fields.add(QStringLiteral("人员类型:"), fields.make<QComboBox>("cmbRylb"));
    cmbRylb->addItems({QString(), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"), QStringLiteral("离休"),
                       QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")});
    edEmpName = fields.add(QStringLiteral("名称:"), fields.make<QLineEdit>("edEmpName"));
    edidentid = fields.add(QStringLiteral("身份证号:"), fields.make<QLineEdit>("edidentid"));
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    const std::pair<const char *, const char *> pairs[] = {{"hired", "聘用日期:"}, {"passed", "转正日期:"}, {"probation", "试用日期:"},
                                                         {"contract", "合同日期:"}, {"left", "离职日期:"}, {"born", "出生日期:"}};
    for (const auto &[key, caption] : pairs) {
        // The birth range opens as today to today, the others as the first of this month to today;
        // on the 17th that is the 1st to the 17th.
        const bool born = qstrcmp(key, "born") == 0;
        const plat::DateRangeControls c = fields.dateRange(QString::fromUtf8(caption), born ? today : first, today);
        // Stored under its key, which conditions() looks up by the same literal.
        dates.insert(QLatin1String(key), Pair{c.tick1, c.tick2, c.date1, c.date2});
    }
    edhk = fields.add(QStringLiteral("户口:"), fields.make<QComboBox>("edhk"));
    edhyzk = fields.add(QStringLiteral("婚况:"), fields.make<QComboBox>("edhyzk"));
    edxl = fields.add(QStringLiteral("学历:"), fields.make<QComboBox>("edxl"));
    edzzmm = fields.add(QStringLiteral("政治面貌:"), fields.make<QComboBox>("edzzmm"));
    // The lists read from the employees take typed values too; sex and personnel type are chosen.
    for (QComboBox *typed : {edZj, edZw, edEmpType, edhk, edhyzk, edxl, edzzmm})
        typed->setEditable(true);
    CkSpecial = new QCheckBox(QStringLiteral("特殊"), PanelBDS);
    CkSpecial->setToolTip(QStringLiteral("特殊人员"));
    // The check box gets a row of its own after the last field.
    fields.newRow();
    g->addWidget(CkSpecial, fields.row(), 0);

    DbgResult = addResultGrid();
    keskar::colourRowsByStatus(DbgResult);
    connect(btn, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString id, name;
            if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectDepartInfo(id, name)) {
                // The id is written first: setting it fires textChanged, so the name written after
                // it is the one left in the box.
                edDeptid->setText(id);
                edDeptName->setText(name);
            }
        });
    });
    connect(edDeptid, &QLineEdit::textChanged, this, [this] { DoClearEdBtn(edDeptid, edDeptName); });
    // A code typed shows its department's name as the box is left, as a picked one does.
    connect(edDeptid, &QLineEdit::editingFinished, this, [this] {
        // An unknown code leaves the name box empty.
        plat::guarded([this] { edDeptName->setText(arnolt::departmentName(*this, edDeptid->text()).value_or(QString())); });
    });
}

void TQryEmp::onCreate()
{
    TBaseQueryFrm::onCreate();
    m_detail = new plat::ClientDataSet(this);
    // The typed-department lookup serves the detail data set that the employee editor works on.
    arnolt::lookUpTypedDepartments(*this, m_detail);
    const std::pair<QComboBox *, const char *> lists[] = {{edZj, "zj"},   {edZw, "zwzw"}, {edEmpType, "ygxz"}, {edhyzk, "hyzk"},
                                                         {edhk, "hk"},   {edxl, "whcd"}, {edzzmm, "zzmm"}};
    for (const auto &[box, column] : lists) {
        plat::ClientDataSet values;
        FetchData(&values, QStringLiteral("select distinct %1 from employees where %1 is not null order by %1").arg(QLatin1String(column)));
        // Each list starts with an empty item, meaning no condition, then the distinct stored
        // values in order; if the read fails the empty item stands alone.
        box->addItem(QString());
        if (values.isActive())
            for (values.first(); !values.eof(); values.next())
                box->addItem(values.field(0).asString());
    }
}

arnolt::PersonnelQuery TQryEmp::conditions() const
{
    arnolt::PersonnelQuery q;
    q.empNo = edEmpNo->text();
    q.empId = edEmpid->text();
    q.deptId = edDeptid->text();
    q.rank = edZj->currentText();
    q.post = edZw->currentText();
    q.empType = edEmpType->currentText();
    q.sex = edSex->currentText();
    q.status = cmbRylb->currentText();
    q.name = edEmpName->text();
    q.identity = edidentid->text();
    auto pair = [this](const char *key) -> arnolt::DatePair {
        const Pair &p = dates[QLatin1String(key)];
        // A date pair counts only with both ends ticked; one tick alone gives no condition.
        if (!p.tick1->isChecked() || !p.tick2->isChecked())
            return std::nullopt;
        return std::make_pair(p.date1->date(), p.date2->date());
    };
    q.hired = pair("hired");
    q.passed = pair("passed");
    q.probation = pair("probation");
    q.contract = pair("contract");
    q.left = pair("left");
    q.born = pair("born");
    q.residence = edhk->currentText();
    q.marital = edhyzk->currentText();
    q.education = edxl->currentText();
    q.political = edzzmm->currentText();
    return q;
}

void TQryEmp::ActQueryDataExecute()
{
    {
        // The inner block ends the status object before the no-records message can open.
        const StatusShown status(FMainForm, QStringLiteral("正在查找符合条件的记录,请稍候..."));
        FetchData(AdsQueryData, arnolt::personnelSql(conditions()));
        loadCaptions({QStringLiteral("Employees")}, {AdsQueryData});
        // Grid look and saved layout are applied after each query, once the result's fields are
        // known.
        setDbgrid({DbgResult}, {QStringLiteral("人事查询")});
        LoadFieldLayout(QString());
        CalcTotalAmt(DbgResult, {QStringLiteral("EmpcName"), QStringLiteral("zwzw")}, {FooterStaticText, FooterCount});
    }
    if (!AdsQueryData->isActive() || AdsQueryData->isEmpty())
        MsginfoBox(QStringLiteral("没有找到符合条件的记录."));
}

void TQryEmp::ActViewDetailExecute()
{
    TBaseQueryFrm::ActViewDetailExecute();
    {
        // The row is read again by Empid of the current result row, so the editor gets every
        // column of that one employee.
        const StatusShown status(FMainForm, QStringLiteral("正在启动,请稍候..."));
        // The employee alone, with the name of the department shown beside its code.
        FetchData(m_detail, QStringLiteral("select e.*,d.cName deptname from employees e left join Depart d on e.Deptid=d.DepartId "
                                           "where e.Empid=%1")
                                .arg(QuotedStr(AdsQueryData->fieldByName(QStringLiteral("Empid")).asString())));
        loadCaptions({QStringLiteral("employees")}, {m_detail});
    }
    DoEmpEdit(m_detail);
}

void TQryEmp::deleteCurrent()
{
    // Nothing happens without a non-empty result and the delete right of the employee window.
    if (!AdsQueryData->isActive() || AdsQueryData->isEmpty() || !CheckUserPriv(RightDelete, QStringLiteral("TFmEmployee")))
        return;
    if (!askDeleteCurrent())
        return;
    const QString empId = AdsQueryData->fieldByName(QStringLiteral("Empid")).asString();
    // The second question is about the pay rows that go with the employee; declining it stops the
    // delete.
    if (!arnolt::confirmPayRowsGo(this, empId))
        return;
    QString err;
    if (!ExecMySql(arnolt::employeeDeleteSql(empId), err, true)) {
        // On failure the row stays in the grid, so grid and table still agree.
        MsgErrBox(QStringLiteral("删除数据失败,原因:\r\n") + err);
        return;
    }
    // The database row is gone; the grid row is removed locally instead of running the query
    // again.
    AdsQueryData->remove();
    AdsQueryData->mergeChangeLog();
}

bool TQryEmp::onKeyDown(QKeyEvent *event)
{
    // Only a bare Delete in the result grid deletes; any modifier or other focus goes to the base
    // handling.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && DbgResult->hasFocus()) {
        deleteCurrent();
        return true;
    }
    return TBaseQueryFrm::onKeyDown(event);
}
