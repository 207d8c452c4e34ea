/*
 * Lists leave records in a read-only grid filtered by three radio buttons, and opens the shared
 * leave editor for new and edited rows. The button ids double as LeaveFilter values, so filter()
 * turns the checked button into the statement that RgOptionClick reads into AdsMain. onCreate
 * registers the leave field rules and the typed work-number lookup on AdsMain before any row is
 * read, and onShow sets the table and key before the first read.
 */
#include "Leavelst.h"

#include "LeavelstEd.h"
#include "TypedCode.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "SqlText.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

TFmLeavelst::TFmLeavelst(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmLeavelst"));
    setWindowTitle(QStringLiteral("请假管理"));

    RgOption = new QGroupBox(QStringLiteral("选项"), this);
    RgOption->setObjectName(QStringLiteral("RgOption"));
    auto *row = new QHBoxLayout(RgOption);
    m_options = new QButtonGroup(this);
    const QStringList texts{QStringLiteral("全部"), QStringLiteral("未销假"), QStringLiteral("已销假")};
    // The ids given below, 0 to 2, are the LeaveFilter values All, Open and Closed, so the order
    // of these pointers and of texts must follow the enum.
    QRadioButton **buttons[] = {&RbAll, &RbOpen, &RbClosed};
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new QRadioButton(texts.at(i), RgOption);
        m_options->addButton(*buttons[i], i);
        row->addWidget(*buttons[i]);
    }
    row->addStretch(1);
    // Open is checked before the first read, so the window opens on leave not yet closed.
    RbOpen->setChecked(true);
    BodyLayout->addWidget(RgOption);

    DbgLeave = new plat::DataGrid(this);
    DbgLeave->setObjectName(QStringLiteral("DbgLeave"));
    DbgLeave->setReadOnly(true);
    BodyLayout->addWidget(DbgLeave, 1);

    connect(m_options, &QButtonGroup::idClicked, this, [this](int) { plat::guarded([this] { RgOptionClick(); }); });
    connect(DbgLeave, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { ActEdit->execute(); }); });
}

arnolt::LeaveFilter TFmLeavelst::filter() const
{
    // checkedId is -1 while no button is checked; max turns that into 0, so the list then reads
    // all leave.
    return arnolt::LeaveFilter(std::max(0, m_options->checkedId()));
}

void TFmLeavelst::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = arnolt::leaveListSql(filter());
    // Registered on the list's own data set, so the rules are in place before the editor binds it,
    // and the editor's own call then finds the mark and adds nothing.
    arnolt::addLeaveFieldRules(AdsMain);
    // A work number typed into the editor brings the employee's name at once, or is refused.
    keskar::lookUpTypedCode(*this, AdsMain, QStringLiteral("empno"), {}, [this](QString &empNo) {
        plat::ClientDataSet emp;
        if (!FetchData(&emp, QStringLiteral("select EmpNo,EmpcName from employees where empno=%1").arg(QuotedStr(empNo))) || emp.isEmpty())
            return keskar::unknownCodeText(QStringLiteral("员工"), empNo);
        // empNo is written back, so the work number kept is the one stored for the employee rather
        // than the text as typed.
        empNo = emp.field(0).asString();
        AdsMain->fieldByName(QStringLiteral("empcName")).setValue(emp.field(1).value());
        return QString();
    });
    DbgLeave->setDataSet(AdsMain);
}

void TFmLeavelst::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("Leavelst"));
    FTableName = QStringLiteral("Leavelst");
    FKeyField = QStringLiteral("leno");
    // Each showing reads the rows again with the option that is checked.
    RgOptionClick();
}

void TFmLeavelst::RgOptionClick()
{
    FBaseSql = arnolt::leaveListSql(filter());
    FetchData(AdsMain, FBaseSql);
    if (!m_layoutLoaded) {
        // The themed look and the saved layout once, on the first reading.
        setDbgrid({DbgLeave}, {QStringLiteral("请假记录")});
        LoadFieldLayout(QString());
        m_layoutLoaded = true;
    }
    loadCaptions({QStringLiteral("leavelst")}, {AdsMain});
    CalcTotalAmt(DbgLeave, {QStringLiteral("leno"), QStringLiteral("FDate1"), QStringLiteral("Days")},
                 {FooterStaticText, FooterCount, FooterSum});
}

void TFmLeavelst::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    const plat::Variant today = plat::Variant::fromDate(QDate::currentDate());
    AdsMain->fieldByName(QStringLiteral("FDate1")).setValue(today);
    // The three values agree: leaveDays(today, today) is 1 and leaveLastDay(today, 1.0) is today,
    // so the day-count rules have nothing to move.
    AdsMain->fieldByName(QStringLiteral("Days")).setValue(plat::Variant(1.0));
    AdsMain->fieldByName(QStringLiteral("Fdate2")).setValue(today);
    AdsMain->fieldByName(QStringLiteral("AccepDate")).setValue(today);
    AdsMain->fieldByName(QStringLiteral("bDis")).setValue(plat::Variant(false));
}

void TFmLeavelst::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    doLeaveLstEdit(AdsMain);
}

void TFmLeavelst::ActEditExecute()
{
    // The editor expects the record in insert or edit state, so the base action runs first.
    TFmBillBaseFmEx::ActEditExecute();
    doLeaveLstEdit(AdsMain);
}

void TFmLeavelst::ActRefreshExecute()
{
    TFmBillBaseFmEx::ActRefreshExecute();
    // After the base refresh the rows are read again under the checked option.
    RgOptionClick();
}
