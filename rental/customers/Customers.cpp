/*
 * Runs the customer list window: the constructor builds two filter radio groups, a quick-search
 * box, the read-only grid and a collection action, and wires them to the handlers below. onCreate
 * loads the full list from kListSql and keeps that statement as FBaseSql, so a refresh reads the
 * same list. onShow names the table and key that the base save and delete act on, and onModuleId
 * enables collection from the user's rights. New, edit, delete and refresh extend the base actions
 * with the customer editor, default values and reference checks. The radio groups, the quick
 * search and the grid all work on the one data set AdsMain.
 */
#include "Customers.h"

#include "CustomerEd.h"
#include "CustomerRules.h"
#include "billing/IncmEd.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QVBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

namespace {
// The way of settling as a word, beside the stored number.
const QString kListSql = QStringLiteral(
    "select *,case when payway=0 then '现金' else '月结' end as PayWayDesc from customer order by custno");

// Builds a titled box of radio buttons whose ids are their positions in texts, so the first text
// has id 0. It checks the last button, which the callers use for "全部", so a new window starts
// unfiltered. The group belongs to owner rather than to the box.
QButtonGroup *radioGroup(QWidget *owner, QHBoxLayout *row, const QString &title, const QStringList &texts)
{
    auto *box = new QGroupBox(title, owner);
    auto *lay = new QHBoxLayout(box);
    auto *group = new QButtonGroup(owner);
    for (int i = 0; i < texts.size(); ++i) {
        auto *b = new QRadioButton(texts[i], box);
        lay->addWidget(b);
        group->addButton(b, i);
    }
    group->button(texts.size() - 1)->setChecked(true);
    row->addWidget(box);
    return group;
}
} // namespace

TFmCustomer::TFmCustomer(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmCustomer"));
    setWindowTitle(QStringLiteral("客户管理"));
    FRereadOnActivate = true; // the balances change in the bill, collection and register windows

    auto *filters = new QHBoxLayout;
    RgPayWay = radioGroup(this, filters, QStringLiteral("结帐方式"),
                          {QStringLiteral("现金"), QStringLiteral("月结"), QStringLiteral("全部")});
    RgCustType = radioGroup(this, filters, QStringLiteral("客户类别"),
                            {QStringLiteral("合同"), QStringLiteral("临时"), QStringLiteral("全部")});
    auto *quickLabel = new QLabel(QStringLiteral("快速查询:"), this);
    EdQuick = new QLineEdit(this);
    EdQuick->setObjectName(QStringLiteral("EdQuick"));
    EdQuick->setToolTip(QStringLiteral("请输入客户名称、编号、地址、电话。"));
    quickLabel->setBuddy(EdQuick);
    filters->addWidget(quickLabel);
    filters->addWidget(EdQuick, 1);
    BodyLayout->addLayout(filters);

    DbgCustomer = new plat::DataGrid(this);
    DbgCustomer->setObjectName(QStringLiteral("DbgCustomer"));
    DbgCustomer->setReadOnly(true);
    BodyLayout->addWidget(DbgCustomer, 1);

    // The search action finds its window by module and class name; TFmCustomerQ is registered
    // under that class name in this module's registrar.
    ActSearch->FModuleFile = QStringLiteral("Arnolt.bpl;TFmCustomerQ");
    // The handler checks the action's enabled state itself, so a trigger that reaches it before
    // onModuleId has granted the right does nothing.
    ActCollect = addWindowAction(QStringLiteral("&I.收款"), QStringLiteral("收取客户的预付款"), [this] {
        if (ActCollect->isEnabled())
            ActCollectExecute();
    });
    ActCollect->setObjectName(QStringLiteral("ActCollect"));
    ActCollect->setEnabled(false); // until the rights are known
    ToolBar1->insertAction(ActExit, ActCollect);

    connect(RgPayWay, &QButtonGroup::idClicked, this, [this] { plat::guarded([this] { RgPayWayClick(); }); });
    connect(RgCustType, &QButtonGroup::idClicked, this, [this] { plat::guarded([this] { RgCustTypeClick(); }); });
    connect(EdQuick, &QLineEdit::textChanged, this, [this] { EdQuickChange(); });
    connect(DbgCustomer, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmCustomer::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = kListSql;
    FetchData(AdsMain, kListSql);
    DbgCustomer->setDataSet(AdsMain);
    setUpGrid();
}

void TFmCustomer::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("customer"));
    FTableName = QStringLiteral("customer");
    FKeyField = QStringLiteral("custno");
    loadCaptions();
}

void TFmCustomer::onModuleId(int moduleId)
{
    TFmBillBaseFmEx::onModuleId(moduleId);
    // Runs after the base has taken the module id, so mayCollect judges the rights for that
    // module. Until then the action stays disabled, as set in the constructor.
    ActCollect->setEnabled(mayCollect(*this));
}

void TFmCustomer::setUpGrid()
{
    // The two lists pair by position: custno gets a static footer text, custName a row count, and
    // payAmt, conAmt and tolAmt their column sums.
    setDbgrid({DbgCustomer}, {QStringLiteral("客户资料")});
    CalcTotalAmt(DbgCustomer,
                 {QStringLiteral("custno"), QStringLiteral("custName"), QStringLiteral("payAmt"),
                  QStringLiteral("conAmt"), QStringLiteral("tolAmt")},
                 {FooterStaticText, FooterCount, FooterSum, FooterSum, FooterSum});
}

void TFmCustomer::loadCaptions()
{
    TBaseFm::loadCaptions({QStringLiteral("customer")}, {AdsMain}, ChineseCaptions);
}

void TFmCustomer::RgPayWayClick()
{
    // Any id other than 0 or 1, such as 2 for "全部", drops the filter. Both radio groups write the
    // same single filter of AdsMain, so the last click wins: choosing 月结 here replaces a
    // customer-kind filter with payWay=1.
    const int id = RgPayWay->checkedId();
    if (id == 0 || id == 1) {
        AdsMain->setFilter(QStringLiteral("payWay=%1").arg(id));
        AdsMain->setFiltered(true);
    } else {
        AdsMain->setFiltered(false);
    }
}

void TFmCustomer::RgCustTypeClick()
{
    const int id = RgCustType->checkedId();
    // Contract customers (id 0) are every customer but the walk-in one, and temporary customers
    // (id 1) are only the walk-in one. The walk-in number is quoted for the filter syntax before
    // use.
    const QString walkIn = plat::filterQuoted(arnolt::WalkInCustomer);
    if (id == 0 || id == 1) {
        AdsMain->setFilter((id == 0 ? QStringLiteral("custno<>") : QStringLiteral("custno=")) + walkIn);
        AdsMain->setFiltered(true);
    } else {
        AdsMain->setFiltered(false);
    }
}

void TFmCustomer::EdQuickChange()
{
    // Passes the whole text on each change; this handler sets no filter on the list.
    arnolt::locateCustomerQuick(AdsMain, EdQuick->text());
}

void TFmCustomer::ActCollectExecute()
{
    // Without a loaded row there is no customer to collect for.
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    const QString custNo = AdsMain->fieldByName(QStringLiteral("custno")).asString();
    // The stored number is trimmed before the comparison, so a walk-in number with padding is
    // still refused.
    if (custNo.trimmed() == arnolt::WalkInCustomer) {
        MsginfoBox(QStringLiteral("临时客户因不具备预付款功能,所以请临时客户收款请在财务管理->合同收款界面处理."));
        return;
    }
    // The first two arguments are empty; only the customer's number and name are passed. A false
    // return leaves the list untouched.
    if (!DoIncmEdit(QString(), QString(), custNo, AdsMain->fieldByName(QStringLiteral("custname")).asString()))
        return;
    // The refresh rereads the whole list, so the customer is located again by the number read
    // before it.
    ActRefreshExecute();
    AdsMain->locate(QStringLiteral("custno"), plat::Variant(custNo));
}

void TFmCustomer::AdsMainNewRecord()
{
    // The base runs first, then the new row gets its defaults. It takes a number from the
    // bill-number service under key "CustNo" with no prefix, or an empty string when there is no
    // service. Pay way, payDay and cType start at 0, and creater is the logged-on user, or empty
    // with no logon.
    TFmBillBaseFmEx::AdsMainNewRecord();
    ICommonFunction *cf = CommonFunction();
    AdsMain->fieldByName(QStringLiteral("custno"))
        .setValue(plat::Variant(cf ? cf->GetBillNo(QStringLiteral("CustNo"), QString()) : QString()));
    AdsMain->fieldByName(QStringLiteral("payway")).setValue(plat::Variant(0));
    AdsMain->fieldByName(QStringLiteral("payDay")).setValue(plat::Variant(0));
    AdsMain->fieldByName(QStringLiteral("creater")).setValue(plat::Variant(Logon() ? Logon()->UserId : QString()));
    // 建档日期 is a day, as the customers made before show it.
    AdsMain->fieldByName(QStringLiteral("createdate")).setValue(plat::Variant::fromDate(QDate::currentDate()));
    AdsMain->fieldByName(QStringLiteral("cType")).setValue(plat::Variant(0));
}

void TFmCustomer::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    doCustomerEd(AdsMain);
}

void TFmCustomer::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    doCustomerEd(AdsMain);
}

void TFmCustomer::ActDeleteExecute()
{
    // The checks run only with a current row; otherwise control goes straight to the base delete.
    if (AdsMain->isActive() && !AdsMain->isEmpty()) {
        const QString custNo = AdsMain->fieldByName(QStringLiteral("custno")).asString();
        plat::ClientDataSet count;
        // Each reference supplies a count statement for this customer. A failed or empty count
        // stops the delete without a message of its own, and a non-zero count shows that
        // reference's refusal and stops it. The walk-in customer is refused only after these
        // checks, so a failed count can stop the delete first.
        for (const arnolt::CustomerReference &ref : arnolt::customerReferences(custNo)) {
            if (!FetchData(&count, ref.countSql) || count.isEmpty())
                plat::abortSilently(); // the shell has shown why the count failed
            if (count.field(0).asInteger() != 0) {
                MsgErrBox(ref.refusal);
                plat::abortSilently();
            }
        }
        if (custNo == arnolt::WalkInCustomer) {
            MsgErrBox(QStringLiteral("系统保留项,不能删除!"));
            plat::abortSilently();
        }
    }
    TFmBillBaseFmEx::ActDeleteExecute();
}

void TFmCustomer::ActRefreshExecute()
{
    // Reads FBaseSql, the full list set in onCreate. It then restores the grid footers, the
    // captions and the saved field layout on the newly fetched data.
    FetchData(AdsMain, FBaseSql);
    setUpGrid();
    loadCaptions();
    LoadFieldLayout(QString());
}
