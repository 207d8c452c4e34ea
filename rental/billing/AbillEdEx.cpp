/*
 * Builds the pumping-bill editor and the field rules its data set runs on. installBillPricing
 * chains field handlers. Arrival and departure times are trimmed to the whole minute and turned
 * into hours on site. Hours and prices then become shifts, an amount and an open amount, and a
 * typed amount produces a fresh open amount. pumpingBillRules holds the range checks that DoSave
 * applies after its own contract, customer and truck checks. One shared editor serves both entry
 * points: doAbillEdit edits a row of the caller's data set, and doAbillEdit2 fetches one bill by
 * number into its own data set and shows it read-only.
 */
#include "AbillEdEx.h"
#include "FieldGrid.h"
#include "SaveChecks.h"

#include "BillPicks.h"
#include "BillPricing.h"
#include "BillRules.h"
#include "shared/EmployeeLists.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

using namespace arnolt;

namespace {

// Reads a field as a number, or 0 when the data set has no such field.
double num(const plat::ClientDataSet &ds, const char *field)
{
    const plat::Field *f = ds.findField(QLatin1String(field));
    return f ? f->asFloat() : 0.0;
}

// An empty or null value gives an invalid QDateTime. The rounding below skips it, and hoursOnSite
// receives it as an unset time.
QDateTime dateTimeOf(const plat::Field &f)
{
    const plat::Variant v = f.value();
    return v.isEmptyOrNull() ? QDateTime() : v.toDateTime();
}

// Writes only when the field exists. findField is asked first, so a data set without one of the
// computed columns is left as it is.
void setNumber(plat::ClientDataSet &ds, const char *field, double v)
{
    if (plat::Field *f = ds.findField(QLatin1String(field)))
        f->setValue(plat::Variant(v));
}

} // namespace

const keskar::RecordRules &pumpingBillRules()
{
    // Built once on first use and shared by every save. Each rule carries the field and the label
    // its refusal names. Volume, hours and shift count must not be negative, and outime may not
    // come before inTime.
    static const keskar::RecordRules rules =
        keskar::RecordRules()
            .notNegative("bsfl", QStringLiteral("方量"))
            .notNegative("bstbtim", QStringLiteral("台班"))
            .notNegative("bstb", QStringLiteral("台班数"))
            .endNotBeforeStart("inTime", QStringLiteral("进场时间"), "outime", QStringLiteral("退场时间"));
    return rules;
}

void installBillPricing(plat::ClientDataSet *ds)
{
    // Both times are kept to the whole minute; the hours follow once both are set.
    ds->onFieldChange(QStringLiteral("inTime;outime"), [ds](plat::Field &f) {
        plat::ClientDataSet &d = *ds;
        // Runs for whichever of the two times changed. Writing the rounded value back fires this
        // handler again. On that second run t already equals its rounded form, so n == t and
        // nothing more is written. Example: a time with seconds is written back as its whole
        // minute, and the re-entry finds nothing to change.
        const QDateTime t = dateTimeOf(f);
        if (t.isValid()) {
            const QDateTime n = toTheMinute(t);
            if (n != t)
                f.setValue(plat::Variant::fromDateTime(n));
        }
        // Both times are read back from the data set, not from f. The hours therefore use the
        // rounded value just written and the other time as it stands.
        const auto hours = hoursOnSite(dateTimeOf(d.fieldByName(QStringLiteral("inTime"))),
                                       dateTimeOf(d.fieldByName(QStringLiteral("outime"))));
        // hoursOnSite gives no value until both times are set. Once it does, bstbtim is written.
        // bstbtim is watched by the next handler, so the shifts and amounts are repriced in turn.
        if (hours)
            setNumber(d, "bstbtim", *hours);
    });
    // Reprices the bill from every price, fee, volume and hour field. Its outputs bstb, amount and
    // ovAmt are not in this list, so writing them does not re-enter this handler. The amount write
    // does fire the handler below.
    ds->onFieldChange(QStringLiteral("prfl;prtb;prtb2;prtb3;yfamt;sgamt;glamt;otamt;bsfl;bstbtim"), [ds](plat::Field &) {
        plat::ClientDataSet &d = *ds;
        BillPrices p;
        p.prfl = num(d, "prfl");
        p.prtb = num(d, "prtb");
        p.prtb2 = num(d, "prtb2");
        p.prtb3 = num(d, "prtb3");
        p.yfamt = num(d, "yfamt");
        p.sgamt = num(d, "sgamt");
        p.glamt = num(d, "glamt");
        p.otamt = num(d, "otamt");
        p.bsfl = num(d, "bsfl");
        p.hours = num(d, "bstbtim");
        p.inAmt = num(d, "inAmt");
        // priceBill turns prices, fees, volume and hours into a shift count, a total and the open
        // amount that goes to ovAmt.
        const BillPrice r = priceBill(p);
        setNumber(d, "bstb", r.shifts);
        setNumber(d, "amount", r.amount);
        setNumber(d, "ovAmt", r.open);
    });
    // Handles an amount typed over the computed one: ovAmt becomes openAmount of that amount and
    // the received inAmt. It also runs after each repricing above, which writes ovAmt a second
    // time, this time through openAmount.
    ds->onFieldChange(QStringLiteral("amount"), [ds](plat::Field &) {
        plat::ClientDataSet &d = *ds;
        setNumber(d, "ovAmt", openAmount(num(d, "amount"), num(d, "inAmt")));
    });
}

TFmAbillEdEx::TFmAbillEdEx(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmAbillEdEx"));
    setWindowTitle(QStringLiteral("泵送单-合同客户"));
    resize(820, 600);

    PanelInput = new QWidget(this);
    PanelInput->setObjectName(QStringLiteral("PanelInput"));
    auto *grid = new QGridLayout(PanelInput);
    keskar::FieldGrid g(PanelInput, grid, 3, true);

    EdAbno = g.make<plat::DbEdit>("EdAbno", true);
    g.place(QStringLiteral("制单号"), EdAbno);
    // Date and time of day sit side by side in one cell. bindFields binds both boxes to Fdate, so
    // each shows its own part of the same value.
    auto *dateBox = new QWidget(PanelInput);
    auto *dh = new QHBoxLayout(dateBox);
    dh->setContentsMargins(0, 0, 0, 0);
    EdFdate = new plat::DbDateEdit(dateBox);
    EdFdate->setObjectName(QStringLiteral("EdFdate"));
    EdFtime = new plat::DbTimeEdit(dateBox);
    EdFtime->setObjectName(QStringLiteral("EdFtime"));
    dh->addWidget(EdFdate, 1);
    dh->addWidget(EdFtime);
    g.place(QStringLiteral("日期"), dateBox);
    EdPBillno = g.make<plat::DbEdit>("EdPBillno");
    g.place(QStringLiteral("合同号"), g.withButton(EdPBillno, BtnContract, "BtnContract"));
    // Editable so a new customer name can be typed. FillLists offers the names used on earlier
    // bills with ctype 1.
    CbCustname = g.make<plat::DbComboBox>("CbCustname");
    CbCustname->setEditable(true);
    g.place(QStringLiteral("客户名称"), CbCustname);
    CbEmpid = g.make<plat::DbComboBox>("CbEmpid");
    g.place(QStringLiteral("业务员"), CbEmpid);
    EdCarno = g.make<plat::DbEdit>("EdCarno");
    g.place(QStringLiteral("车号"), g.withButton(EdCarno, BtnCar, "BtnCar"));
    EdPumps = g.make<plat::DbEdit>("EdPumps", true);
    g.place(QStringLiteral("泵式"), EdPumps);
    EdPrjName = g.make<plat::DbEdit>("EdPrjName");
    g.place(QStringLiteral("工程名"), EdPrjName);
    EdPrjAddr = g.make<plat::DbEdit>("EdPrjAddr");
    g.place(QStringLiteral("工程地址"), EdPrjAddr);
    EdOCompay = g.make<plat::DbEdit>("EdOCompay");
    g.place(QStringLiteral("混泥土公司"), EdOCompay);
    // Editable as well. FillLists offers every pour location used on earlier bills.
    CbPoint = g.make<plat::DbComboBox>("CbPoint");
    CbPoint->setEditable(true);
    g.place(QStringLiteral("浇注部位"), CbPoint);
    EdVisaNo = g.make<plat::DbEdit>("EdVisaNo");
    g.place(QStringLiteral("签证单号"), EdVisaNo);
    EdPrtb = g.make<plat::DbNumberEdit>("EdPrtb");
    g.place(QStringLiteral("台班单价"), EdPrtb, QStringLiteral("(元)"));
    EdPrfl = g.make<plat::DbNumberEdit>("EdPrfl");
    g.place(QStringLiteral("方量单价"), EdPrfl, QStringLiteral("(元/立方)"));
    // Two more shift prices; their labels are for jobs within 2.5 and within 4 hours. priceBill
    // takes them together with the hours on site.
    EdPrtb2 = g.make<plat::DbNumberEdit>("EdPrtb2");
    g.place(QStringLiteral("2.5小时内台班价"), EdPrtb2, QStringLiteral("(元)"));
    EdPrtb3 = g.make<plat::DbNumberEdit>("EdPrtb3");
    g.place(QStringLiteral("4小时内台班价"), EdPrtb3, QStringLiteral("(元)"));
    EdInTime = g.make<plat::DbDateTimeEdit>("EdInTime");
    g.place(QStringLiteral("进场时间"), EdInTime);
    EdOutime = g.make<plat::DbDateTimeEdit>("EdOutime");
    g.place(QStringLiteral("退场时间"), EdOutime);
    EdBsfl = g.make<plat::DbNumberEdit>("EdBsfl");
    g.place(QStringLiteral("方量"), EdBsfl, QStringLiteral("(立方)"));
    // Hours on site are filled in from the arrival and departure times. The shift count below is
    // filled in by the pricing handler.
    EdBstbtim = g.make<plat::DbNumberEdit>("EdBstbtim");
    g.place(QStringLiteral("台班"), EdBstbtim, QStringLiteral("(小时)"));
    EdBstb = g.make<plat::DbNumberEdit>("EdBstb");
    g.place(QStringLiteral("台班数"), EdBstb);
    EdYfamt = g.make<plat::DbNumberEdit>("EdYfamt");
    g.place(QStringLiteral("油费"), EdYfamt);
    EdSgamt = g.make<plat::DbNumberEdit>("EdSgamt");
    g.place(QStringLiteral("送管费"), EdSgamt);
    EdGlamt = g.make<plat::DbNumberEdit>("EdGlamt");
    g.place(QStringLiteral("过路费"), EdGlamt);
    EdOtamt = g.make<plat::DbNumberEdit>("EdOtamt");
    g.place(QStringLiteral("其它费用"), EdOtamt);
    EdAmount = g.make<plat::DbNumberEdit>("EdAmount");
    g.place(QStringLiteral("总金额"), EdAmount);
    EdInAmt = g.make<plat::DbNumberEdit>("EdInAmt");
    // Received money is only shown here, and ovAmt below is computed, so both boxes refuse typing.
    EdInAmt->setReadOnly(true);
    g.place(QStringLiteral("已收金额"), EdInAmt);
    EdOvAmt = g.make<plat::DbNumberEdit>("EdOvAmt");
    EdOvAmt->setReadOnly(true);
    g.place(QStringLiteral("应收金额"), EdOvAmt);
    EdPayee = g.make<plat::DbEdit>("EdPayee", true);
    g.place(QStringLiteral("收款人"), EdPayee);
    EdLinkman = g.make<plat::DbEdit>("EdLinkman");
    g.place(QStringLiteral("联系人"), EdLinkman);
    EdLinktel = g.make<plat::DbEdit>("EdLinktel");
    g.place(QStringLiteral("联系电话"), EdLinktel);
    EdRemark = g.make<plat::DbEdit>("EdRemark");
    g.place(QStringLiteral("备注"), EdRemark);
    EdCreater = g.make<plat::DbEdit>("EdCreater", true);
    g.place(QStringLiteral("建档人"), EdCreater);
    for (int i = 0; i < 5; ++i) {
        // The name is built as a temporary byte array. Its constData pointer stays valid only
        // until the end of this statement.
        CbOp[i] = g.make<plat::DbComboBox>(QStringLiteral("CbOp%1").arg(i + 1).toLatin1().constData());
        g.place(QStringLiteral("操作手(%1)").arg(i + 1), CbOp[i]);
    }
    auto *stateBox = new QWidget(PanelInput);
    auto *sh = new QHBoxLayout(stateBox);
    sh->setContentsMargins(0, 0, 0, 0);
    const QStringList states{QStringLiteral("预约"), QStringLiteral("已确认"), QStringLiteral("未确认")};
    // The three options are for display only and disabled, so they cannot be clicked. DisplayInfo
    // checks the one that matches istat.
    for (int i = 0; i < 3; ++i) {
        RbState[i] = new QRadioButton(states[i], stateBox);
        RbState[i]->setEnabled(false);
        sh->addWidget(RbState[i]);
    }
    g.place(QStringLiteral("单据状态"), stateBox);
    BodyLayout->addWidget(PanelInput);
    // This warning matches DoSave, which refuses every save of a confirmed bill.
    RzStatusPanel->setText(QStringLiteral("..::注意:已确认的单据不能修改::.."));

    connect(BtnContract, &QToolButton::clicked, this, [this] { plat::guarded([this] { BtnContractClick(); }); });
    connect(BtnCar, &QToolButton::clicked, this, [this] { plat::guarded([this] { BtnCarClick(); }); });
}

// Must run after setDataSet. It is called on every opening, because the two entry points pass
// different data sets.
void TFmAbillEdEx::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    EdAbno->setDataField(ds, QStringLiteral("abno"));
    EdFdate->setDataField(ds, QStringLiteral("Fdate"));
    EdFtime->setDataField(ds, QStringLiteral("Fdate"));
    EdInTime->setDataField(ds, QStringLiteral("inTime"));
    EdOutime->setDataField(ds, QStringLiteral("outime"));
    EdPBillno->setDataField(ds, QStringLiteral("pBillno"));
    CbCustname->setDataField(ds, QStringLiteral("custname"));
    CbEmpid->setDataField(ds, QStringLiteral("Empid"));
    EdCarno->setDataField(ds, QStringLiteral("carno"));
    EdPumps->setDataField(ds, QStringLiteral("pumps"));
    EdPrjName->setDataField(ds, QStringLiteral("prjName"));
    EdPrjAddr->setDataField(ds, QStringLiteral("prjAddr"));
    EdOCompay->setDataField(ds, QStringLiteral("oCompay"));
    CbPoint->setDataField(ds, QStringLiteral("point"));
    EdVisaNo->setDataField(ds, QStringLiteral("visaNo"));
    EdPrtb->setDataField(ds, QStringLiteral("prtb"));
    EdPrfl->setDataField(ds, QStringLiteral("prfl"));
    EdPrtb2->setDataField(ds, QStringLiteral("prtb2"));
    EdPrtb3->setDataField(ds, QStringLiteral("prtb3"));
    EdBsfl->setDataField(ds, QStringLiteral("bsfl"));
    EdBstbtim->setDataField(ds, QStringLiteral("bstbtim"));
    EdBstb->setDataField(ds, QStringLiteral("bstb"));
    EdYfamt->setDataField(ds, QStringLiteral("yfamt"));
    EdSgamt->setDataField(ds, QStringLiteral("sgamt"));
    EdGlamt->setDataField(ds, QStringLiteral("glamt"));
    EdOtamt->setDataField(ds, QStringLiteral("otamt"));
    EdAmount->setDataField(ds, QStringLiteral("amount"));
    EdInAmt->setDataField(ds, QStringLiteral("inAmt"));
    EdOvAmt->setDataField(ds, QStringLiteral("ovAmt"));
    EdPayee->setDataField(ds, QStringLiteral("payee"));
    EdLinkman->setDataField(ds, QStringLiteral("linkman"));
    EdLinktel->setDataField(ds, QStringLiteral("linktel"));
    EdRemark->setDataField(ds, QStringLiteral("remark"));
    EdCreater->setDataField(ds, QStringLiteral("creater"));
    for (int i = 0; i < 5; ++i)
        CbOp[i]->setDataField(ds, QStringLiteral("op%1").arg(i + 1));
}

void TFmAbillEdEx::FillLists()
{
    fillEmployeeLists(*this, {CbEmpid, CbOp[0], CbOp[1], CbOp[2], CbOp[3], CbOp[4]});
    // Refills one combo box from a query, taking the named column from each row. Signals are
    // blocked while the box is cleared and refilled, so its listeners see no change. A failed
    // fetch leaves the list empty.
    auto fill = [&](plat::DbComboBox *c, const QString &sql, const char *field) {
        const QSignalBlocker block(c);
        c->clear();
        plat::ClientDataSet r;
        if (FetchData(&r, sql))
            for (r.first(); !r.eof(); r.next())
                c->addItem(r.fieldByName(QLatin1String(field)).asString());
    };
    // Customer names come from bills with ctype 1, which DoSave sets on bills saved without a
    // contract number.
    fill(CbCustname, QStringLiteral("select distinct(custname) from abill where ctype=1 order by custname "), "custname");
    fill(CbPoint, QStringLiteral("select distinct(point) from abill order by point "), "point");
}

void TFmAbillEdEx::DisplayInfo()
{
    plat::ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    // A cType other than 0 marks a walk-in customer, and the title changes to match.
    const bool walkIn = ds->fieldByName(QStringLiteral("cType")).asInteger() != 0;
    setWindowTitle(walkIn ? QStringLiteral("泵送单-临时客户") : QStringLiteral("泵送单-合同客户"));
    const int state = int(ds->fieldByName(QStringLiteral("istat")).asInteger());
    // Option i is checked when istat equals button[i], and all three options take the colour of
    // the current state. Example: istat 1 checks 已确认 and paints all three blue. An istat outside 0
    // to 2 checks none and paints them black.
    const int button[] = {0, 1, 2}; // state -> option: 0 预约, 1 已确认, 2 未确认
    const QColor colours[] = {QColor(Qt::darkGreen), QColor(Qt::blue), QColor(Qt::red)};
    for (int i = 0; i < 3; ++i) {
        RbState[i]->setChecked(button[i] == state);
        QPalette p = RbState[i]->palette();
        p.setColor(QPalette::WindowText, state >= 0 && state <= 2 ? colours[state] : QColor(Qt::black));
        RbState[i]->setPalette(p);
    }
}

bool TFmAbillEdEx::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    // A confirmed bill is mended by reversing it first: no box of the editor would make this
    // save pass, so the refusal names none (the keys stay where they are, the text selected).
    if (ds->fieldByName(QStringLiteral("istat")).asInteger() == Confirmed) {
        refuseSave(*ds, {QStringLiteral("已确认的泵送单,不能修改!"), QString()});
        return false;
    }
    // A typed contract number is looked up as a picked one (and refused when there is none),
    // before the customer's name is checked: the contract brings it.
    keskar::SaveRefusal refusal{takeTypedContract(*this, ds), QStringLiteral("pBillno")};
    // Each later check runs only while nothing has been refused yet, so the first failure is the
    // one reported, together with the field it names.
    if (!refusal.refused() && ds->fieldByName(QStringLiteral("custname")).asString().trimmed().isEmpty())
        refusal = {QStringLiteral("客户名称不能为空!"), QStringLiteral("custname")};
    // A pumping bill is a job of a truck: its volume, shifts and wear are booked on it.
    if (!refusal.refused() && ds->fieldByName(QStringLiteral("carno")).asString().trimmed().isEmpty())
        refusal = {QStringLiteral("车号不能为空!"), QStringLiteral("carno")};
    // A negative volume or time, or a departure before the arrival, would lower the truck's
    // totals and the parts' wear once the bill is confirmed. Typed, they are refused as their
    // boxes are left; a bill stored before that rule may still hold one.
    if (!refusal.refused())
        refusal = pumpingBillRules().check(*ds);
    // refuseSave shows the message for the named field. Err stays untouched and saveBill is not
    // reached.
    if (refusal.refused()) {
        refuseSave(*ds, refusal);
        return false;
    }
    // A bill still without a contract number after the checks is saved as a walk-in: custno 9999
    // and cType 1, which DisplayInfo and FillLists treat as walk-in.
    if (ds->fieldByName(QStringLiteral("pBillno")).asString().isEmpty()) {
        ds->fieldByName(QStringLiteral("custno")).setValue(plat::Variant(QStringLiteral("9999")));
        ds->fieldByName(QStringLiteral("cType")).setValue(plat::Variant(1));
    }
    return saveBill(*this, ds, Err);
}

void TFmAbillEdEx::ActSaveAndInsertExecute()
{
    // Nothing is saved or inserted in the read-only view, even though doAbillEdit2 also hides this
    // action.
    if (readOnlyView)
        return;
    TFmBillBaseEd::ActSaveAndInsertExecute();
}

void TFmAbillEdEx::BtnContractClick()
{
    // The pickers do nothing in the read-only view, where the whole input panel is disabled as
    // well.
    if (!readOnlyView)
        pickContractIntoBill(*this, dataSet());
}

void TFmAbillEdEx::BtnCarClick()
{
    if (!readOnlyView)
        pickTruckIntoBill(*this, dataSet());
}

namespace {
QPointer<TFmAbillEdEx> g_editor;

// One editor is shared by both entry points. The QPointer clears itself if the window is deleted,
// so the next call builds a new one.
TFmAbillEdEx *editor()
{
    if (!g_editor)
        g_editor = new TFmAbillEdEx;
    return g_editor;
}
} // namespace

bool doAbillEdit(plat::ClientDataSet *DataSet)
{
    TFmAbillEdEx *ed = editor();
    // The shared editor may last have been shown read-only by doAbillEdit2. Its flag, input panel
    // and save-and-insert action are therefore all reset here before it is shown.
    ed->readOnlyView = false;
    ed->FTableName = QStringLiteral("abill");
    ed->FKeyField = QStringLiteral("abno");
    ed->setDataSet(DataSet);
    ed->bindFields();
    ed->PanelInput->setEnabled(true);
    ed->ActSaveAndInsert->setVisible(true);
    return ed->showModal() == plat::mrOk;
}

bool doAbillEdit2(const QString &abno)
{
    TFmAbillEdEx *ed = editor();
    ed->initialize(); // bound to the shell before the first read
    // The data set has the editor as its Qt parent, so it is deleted together with the editor
    // window.
    auto *own = new plat::ClientDataSet(ed);
    // When the bill cannot be fetched, false is returned before anything is shown, and the editor
    // keeps the state of its last use.
    if (!ed->FetchData(own, QStringLiteral("select * from abill where abno=%1").arg(QuotedStr(abno))))
        return false;
    // In this view, save-and-insert is hidden and ignored, the pickers ignore clicks and the input
    // panel is disabled.
    ed->readOnlyView = true;
    ed->FTableName = QStringLiteral("abill");
    ed->FKeyField = QStringLiteral("abno");
    ed->setDataSet(own);
    ed->bindFields();
    ed->ActSaveAndInsert->setVisible(false);
    ed->PanelInput->setEnabled(false);
    return ed->showModal() == plat::mrOk;
}
