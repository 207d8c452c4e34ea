/*
 * Builds the reservation editor for the reservation list: a grid of data-aware boxes over one bill
 * row, bound to whatever data set doAbillResEdit passes in. The editor is created once and reused.
 * Each call sets the table and key, swaps in the data set and rebinds every box before showing the
 * window modally. installReservationPricing is a separate field rule, installed on the data set,
 * that keeps amount and ovAmt in step as prices, fees, volume and received money change. Saving
 * refuses a typed contract number that names no contract; any other row goes to saveBill.
 */
#include "AbillEd.h"

#include "FieldGrid.h"
#include "BillPicks.h"
#include "BillPricing.h"
#include "BillRules.h"
#include "SaveChecks.h"
#include "shared/EmployeeLists.h"
#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace arnolt;

namespace {
// Reads a field as a number. A field the data set does not have counts as 0, so a missing price
// column adds nothing to the total.
double num(const plat::ClientDataSet &ds, const char *field)
{
    const plat::Field *f = ds.findField(QLatin1String(field));
    return f ? f->asFloat() : 0.0;
}
} // namespace

void installReservationPricing(plat::ClientDataSet *ds)
{
    // A change to any listed field reprices the whole row from its current values. amount and
    // ovAmt, the two fields written here, are not in the list, so writing them does not re-enter
    // this handler.
    ds->onFieldChange(QStringLiteral("prtb;yfamt;sgamt;glamt;inAmt;bsfl;otamt"), [ds](plat::Field &) {
        BillPrices p;
        p.prfl = num(*ds, "prfl");
        p.prtb = num(*ds, "prtb");
        p.yfamt = num(*ds, "yfamt");
        p.sgamt = num(*ds, "sgamt");
        p.glamt = num(*ds, "glamt");
        p.otamt = num(*ds, "otamt");
        p.bsfl = num(*ds, "bsfl");
        p.inAmt = num(*ds, "inAmt");
        // The shift count bstb is passed beside the prices. r.amount becomes the total and r.open
        // goes to ovAmt, the box labelled 应收金额.
        const BillPrice r = priceReservation(p, num(*ds, "bstb"));
        ds->fieldByName(QStringLiteral("amount")).setValue(plat::Variant(r.amount));
        ds->fieldByName(QStringLiteral("ovAmt")).setValue(plat::Variant(r.open));
    });
}
TFmAbillEd::TFmAbillEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmAbillEd"));
    setWindowTitle(QStringLiteral("编辑"));
    resize(760, 480);
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    keskar::FieldGrid g(panel, grid, 3, true);
    EdAbno = g.make<plat::DbEdit>("EdAbno", true);
    g.place(QStringLiteral("预约单号"), EdAbno);
    EdPBillno = g.make<plat::DbEdit>("EdPBillno");
    // BtnContract is the button beside the contract number. It is wired to BtnContractClick at the
    // end of the constructor.
    g.place(QStringLiteral("合同号"), g.withButton(EdPBillno, BtnContract, "BtnContract"));
    EdCustname = g.make<plat::DbEdit>("EdCustname", true);
    g.place(QStringLiteral("客户名称"), EdCustname);
    EdCustno = g.make<plat::DbEdit>("EdCustno", true);
    g.place(QStringLiteral("客户编号"), EdCustno);
    EdFdate = g.make<plat::DbDateTimeEdit>("EdFdate"); // a truck is booked for an hour
    g.place(QStringLiteral("日期"), EdFdate);
    CbEmpid = g.make<plat::DbComboBox>("CbEmpid");
    g.place(QStringLiteral("业务员"), CbEmpid);
    // Five operator boxes, CbOp1 to CbOp5. bindFields ties them to op1 to op5 and FillLists fills
    // them with employees, so all three places loop over the same five.
    for (int i = 0; i < 5; ++i) {
        CbOp[i] = new plat::DbComboBox(panel);
        CbOp[i]->setObjectName(QStringLiteral("CbOp%1").arg(i + 1));
        g.place(QStringLiteral("操作手(%1)").arg(i + 1), CbOp[i]);
    }
    EdCarno = g.make<plat::DbEdit>("EdCarno");
    g.place(QStringLiteral("车号"), g.withButton(EdCarno, BtnCar, "BtnCar"));
    EdPumps = g.make<plat::DbEdit>("EdPumps", true);
    g.place(QStringLiteral("泵式"), EdPumps);
    EdPrjName = g.make<plat::DbEdit>("EdPrjName");
    g.place(QStringLiteral("工程名称"), EdPrjName);
    EdPrjAddr = g.make<plat::DbEdit>("EdPrjAddr");
    g.place(QStringLiteral("工程地址"), EdPrjAddr);
    EdPoint = g.make<plat::DbEdit>("EdPoint");
    g.place(QStringLiteral("浇注部位"), EdPoint);
    EdOCompay = g.make<plat::DbEdit>("EdOCompay");
    g.place(QStringLiteral("混泥土公司"), EdOCompay);
    // The two price boxes share the label 单价 and differ only by the unit after them: prfl is per
    // cubic metre and prtb is per shift.
    EdPrfl = g.make<plat::DbNumberEdit>("EdPrfl", true);
    g.place(QStringLiteral("单价"), EdPrfl, QStringLiteral("(元/立方)"));
    EdPrtb = g.make<plat::DbNumberEdit>("EdPrtb", true);
    g.place(QStringLiteral("单价"), EdPrtb, QStringLiteral("(元/台班)"));
    EdVisaNo = g.make<plat::DbEdit>("EdVisaNo");
    g.place(QStringLiteral("签证单号"), EdVisaNo);
    EdBsfl = g.make<plat::DbNumberEdit>("EdBsfl");
    g.place(QStringLiteral("方量"), EdBsfl);
    EdYfamt = g.make<plat::DbNumberEdit>("EdYfamt");
    g.place(QStringLiteral("油费"), EdYfamt);
    EdSgamt = g.make<plat::DbNumberEdit>("EdSgamt");
    g.place(QStringLiteral("送管费"), EdSgamt);
    EdGlamt = g.make<plat::DbNumberEdit>("EdGlamt");
    g.place(QStringLiteral("过路费"), EdGlamt);
    EdOtamt = g.make<plat::DbNumberEdit>("EdOtamt");
    g.place(QStringLiteral("其它费用"), EdOtamt);
    EdAmount = g.make<plat::DbNumberEdit>("EdAmount", true);
    g.place(QStringLiteral("总金额"), EdAmount);
    EdInAmt = g.make<plat::DbNumberEdit>("EdInAmt", true);
    g.place(QStringLiteral("已收金额"), EdInAmt);
    EdOvAmt = g.make<plat::DbNumberEdit>("EdOvAmt", true);
    g.place(QStringLiteral("应收金额"), EdOvAmt);
    EdPayee = g.make<plat::DbEdit>("EdPayee", true);
    g.place(QStringLiteral("收款人"), EdPayee);
    EdCreatetime = g.make<plat::DbDateTimeEdit>("EdCreatetime", true);
    g.place(QStringLiteral("建档日期"), EdCreatetime);
    EdCreater = g.make<plat::DbEdit>("EdCreater", true);
    g.place(QStringLiteral("建档人"), EdCreater);
    EdLinkman = g.make<plat::DbEdit>("EdLinkman");
    g.place(QStringLiteral("联系人"), EdLinkman);
    EdLinktel = g.make<plat::DbEdit>("EdLinktel");
    g.place(QStringLiteral("联系电话"), EdLinktel);
    EdRemark = g.make<plat::DbEdit>("EdRemark");
    g.place(QStringLiteral("备注"), EdRemark);
    // LabState is bound to no field. DisplayInfo writes the state text into it.
    LabState = new QLabel(panel);
    LabState->setObjectName(QStringLiteral("LabState"));
    g.place(QStringLiteral("单据状态"), LabState);
    BodyLayout->addWidget(panel);
    connect(BtnContract, &QToolButton::clicked, this, [this] { plat::guarded([this] { BtnContractClick(); }); });
    connect(BtnCar, &QToolButton::clicked, this, [this] { plat::guarded([this] { BtnCarClick(); }); });
}

// Must run after setDataSet, because each box is pointed at its field in the current data set.
// doAbillResEdit calls it on every opening, since the data set may differ between calls.
void TFmAbillEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    const QList<QPair<plat::DbEdit *, const char *>> edits{
        {EdAbno, "abno"}, {EdPBillno, "pBillno"}, {EdCustname, "custname"}, {EdCustno, "custno"}, {EdCarno, "carno"},
        {EdPumps, "pumps"}, {EdPrjName, "prjName"}, {EdPrjAddr, "prjAddr"}, {EdPoint, "point"}, {EdOCompay, "oCompay"},
        {EdPrfl, "prfl"}, {EdPrtb, "prtb"}, {EdVisaNo, "visaNo"}, {EdBsfl, "bsfl"}, {EdYfamt, "yfamt"},
        {EdSgamt, "sgamt"}, {EdGlamt, "glamt"}, {EdOtamt, "otamt"}, {EdAmount, "amount"}, {EdInAmt, "inAmt"},
        {EdOvAmt, "ovAmt"}, {EdPayee, "payee"}, {EdCreater, "creater"}, {EdLinkman, "linkman"},
        {EdLinktel, "linktel"}, {EdRemark, "remark"}};
    // The plain and number edits are bound from the table above. The date-time and combo boxes are
    // of other types, so they are bound one by one below.
    for (const auto &e : edits)
        e.first->setDataField(ds, QLatin1String(e.second));
    EdFdate->setDataField(ds, QStringLiteral("Fdate"));
    EdCreatetime->setDataField(ds, QStringLiteral("createtime"));
    CbEmpid->setDataField(ds, QStringLiteral("Empid"));
    for (int i = 0; i < 5; ++i)
        CbOp[i]->setDataField(ds, QStringLiteral("op%1").arg(i + 1));
}

void TFmAbillEd::FillLists()
{
    fillEmployeeLists(*this, {CbEmpid, CbOp[0], CbOp[1], CbOp[2], CbOp[3], CbOp[4]});
}

void TFmAbillEd::DisplayInfo()
{
    // With no data set, or one that is not open, the label keeps its old text. Otherwise stateText
    // turns istat into the text shown.
    if (plat::ClientDataSet *ds = dataSet(); ds && ds->isActive())
        LabState->setText(stateText(int(ds->fieldByName(QStringLiteral("istat")).asInteger())));
}

void TFmAbillEd::BtnContractClick()
{
    pickContractIntoBill(*this, dataSet());
}

void TFmAbillEd::BtnCarClick()
{
    pickTruckIntoBill(*this, dataSet());
}

bool TFmAbillEd::DoSave(QString &Err)
{
    // A non-empty result is the refusal message for a typed contract number that names no
    // contract. It is shown against pBillno, Err is left untouched and nothing is saved.
    const QString contract = takeTypedContract(*this, dataSet());
    if (!contract.isEmpty()) {
        refuseSave(*dataSet(), {contract, QStringLiteral("pBillno")});
        return false;
    }
    return saveBill(*this, dataSet(), Err);
}

namespace {
// One editor serves every call. The QPointer turns null if the window is deleted, and the next
// call then builds a new one.
QPointer<TFmAbillEd> g_resEditor;
} // namespace

bool doAbillResEdit(plat::ClientDataSet *DataSet)
{
    if (!g_resEditor)
        g_resEditor = new TFmAbillEd;
    // The table and key are set anew on every call, before the data set is swapped in and the
    // boxes are rebound.
    g_resEditor->FTableName = QStringLiteral("abill");
    g_resEditor->FKeyField = QStringLiteral("abno");
    g_resEditor->setDataSet(DataSet);
    g_resEditor->bindFields();
    return g_resEditor->showModal() == plat::mrOk;
}
