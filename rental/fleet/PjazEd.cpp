/*
 * Edits one fitted-part row of tbPjaz in a grid of data-aware editors, with a group for the two
 * wear limits and a status label below. doPjazEd keeps a single window alive across calls. On each
 * call it points the window at the caller's data set, then binds every editor before showing it
 * modally, so bindFields must come after setDataSet. The goods, truck and fitter buttons go
 * through applyGoods, applyTruck and applyFitter. DisplayInfo reruns on every row change to show
 * and colour the wear status. DoSave refuses a row without its goods id or truck number before the
 * base save runs.
 */
#include "PjazEd.h"
#include "SaveChecks.h"
#include "FieldGrid.h"
#include "FleetPicks.h"
#include "TruckPick.h"

#include "WearStatus.h"
#include "SqlText.h"
#include "ClientDataSet.h"
#include "DbEditors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using plat::DataSetState;

TFmPjazEd::TFmPjazEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmPjazEd"));
    setWindowTitle(QStringLiteral("编辑"));
    resize(560, 440);
    auto *grid = new QGridLayout;
    // Each editor is named "Ed" + its field.
    keskar::FieldGrid g(this, grid, 1);
    auto *goods = g.add(QStringLiteral("配件编号:"), g.make<plat::DbButtonEdit>("EdGoodsid"));
    goods->setButtonHandler([this](plat::ClientDataSet &) {
        QString id, name;
        double p1 = 0, p2 = 0, p3 = 0;
        ICommonFunction *cf = CommonFunction();
        if (cf && cf->SelectGoodsinfo(id, name, p1, p2, p3))
            applyGoods(id, name, p2, p3);
    });
    auto *name = g.add(QStringLiteral("配件名称:"), g.make<plat::DbEdit>("EdCName"));
    auto *truck = g.add(QStringLiteral("车号:"), g.make<plat::DbButtonEdit>("Edcarno"));
    truck->setButtonHandler([this](plat::ClientDataSet &) {
        if (const auto truck = keskar::pickTruck(CommonFunction()))
            applyTruck(truck->carId, truck->carNo);
    });
    auto *fitted = g.add(QStringLiteral("装配日期:"), g.make<plat::DbDateTimeEdit>("EdFdate"));
    auto *qty = g.add(QStringLiteral("数量:"), g.make<plat::DbNumberEdit>("EdQty"));
    auto *price = g.add(QStringLiteral("单价:"), g.make<plat::DbNumberEdit>("EdPrice"));
    auto *amount = g.add(QStringLiteral("金额:"), g.make<plat::DbNumberEdit>("EdAmount", true));
    auto *unit = g.add(QStringLiteral("单位:"), g.make<plat::DbEdit>("EdUnit"));
    auto *position = g.add(QStringLiteral("安装位置:"), g.make<plat::DbEdit>("Edwz"));
    auto *fitter = g.add(QStringLiteral("装配人:"), g.make<plat::DbButtonEdit>("Edzaren"));
    fitter->setButtonHandler([this](plat::ClientDataSet &) {
        QString id, no, name;
        ICommonFunction *cf = CommonFunction();
        if (cf && cf->selectEmp(id, no, name))
            applyFitter(name);
    });
    auto *remark = g.add(QStringLiteral("备注:"), g.make<plat::DbEdit>("Edremark"));
    // Keys drop the "Ed" prefix and lower the case, so "EdGoodsid" becomes "goodsid" and "Edcarno"
    // becomes "carno". bindFields binds each editor to the column of that key.
    for (QWidget *w : std::initializer_list<QWidget *>{goods, name, truck, fitted, qty, price, amount, unit, position,
                                                        fitter, remark})
        editors.insert(w->objectName().mid(2).toLower(), w);
    auto *limits = new QGroupBox(QStringLiteral("配件保修期限"), this);
    auto *ll = new QHBoxLayout(limits);
    auto *days = new plat::DbNumberEdit(limits);
    days->setObjectName(QStringLiteral("Edperiod2"));
    auto *volume = new plat::DbNumberEdit(limits);
    volume->setObjectName(QStringLiteral("Edperiod3"));
    // The two limit editors sit in their own group box rather than in the field grid, so they are
    // keyed here by hand under the same rule.
    editors.insert(QStringLiteral("period2"), days);
    editors.insert(QStringLiteral("period3"), volume);
    ll->addWidget(new QLabel(QStringLiteral("按天数"), limits));
    ll->addWidget(days);
    ll->addWidget(new QLabel(QStringLiteral("按方量"), limits));
    ll->addWidget(volume);
    g.placeRow(limits);
    LabStat = new QLabel(this);
    LabStat->setObjectName(QStringLiteral("LabStat"));
    g.placeRow(LabStat);
    grid->setRowStretch(g.row(), 1);
    BodyLayout->addLayout(grid, 1);
}

// Binds each editor in editors to the column named by its key. It reads dataSet(), so it must
// follow setDataSet.
void TFmPjazEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        QWidget *w = it.value();
        const QString field = it.key();
        // The date editor is the only one with its own binding call; every other editor is bound
        // through the DbEdit interface.
        if (auto *dt = dynamic_cast<plat::DbDateTimeEdit *>(w))
            dt->setDataField(ds, field);
        else
            static_cast<plat::DbEdit *>(w)->setDataField(ds, field);
    }
    // doPjazEd calls bindFields on the same window every time. Dropping the old connection keeps
    // rowChanged from running DisplayInfo once per earlier call.
    disconnect(m_rowWatch);
    m_rowWatch = connect(ds, &plat::ClientDataSet::rowChanged, this, [this] { DisplayInfo(); });
}

void TFmPjazEd::DisplayInfo()
{
    plat::ClientDataSet *ds = dataSet();
    // Without a data set, with an inactive one or with no rows, the label is emptied rather than
    // reading a field that has no row behind it.
    const QString stat = ds && ds->isActive() && !ds->isEmpty() ? ds->fieldByName(QStringLiteral("statdesc")).asString() : QString();
    LabStat->setText(stat);
    QPalette p = LabStat->palette();
    // A status with no colour gives an invalid QColor. The label then falls back to the window's
    // own text colour, so a warning colour from the last row does not linger.
    const QColor c = arnolt::wearColour(stat);
    p.setColor(QPalette::WindowText, c.isValid() ? c : palette().color(QPalette::WindowText));
    LabStat->setPalette(p);
}

// The goods picker's third and fourth numbers arrive as days and volume; the first one is not
// used.
void TFmPjazEd::applyGoods(const QString &goodsId, const QString &name, double days, double volume)
{
    plat::ClientDataSet *ds = dataSet();
    // Writes need the row in edit or insert state. A row already being inserted or edited is left
    // in that state.
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    arnolt::fillPartGoods(*this, *ds, {goodsId, name, days, volume});
}

void TFmPjazEd::applyTruck(const QString &carId, const QString &carNo)
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    keskar::PickedTruck truck;
    truck.carId = carId;
    truck.carNo = carNo;
    // The third argument is the flag the upkeep editor takes from its kind's truckSetsOperators.
    // Here it is always false, and the truck carries only its id and number.
    arnolt::fillTruck(*ds, truck, false);
}

void TFmPjazEd::applyFitter(const QString &name)
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    ds->setValue(QStringLiteral("zaren"), plat::Variant(name));
}

// A part belongs to a truck and is a goods item: without them it never wears and never warns.
bool TFmPjazEd::DoSave(QString &Err)
{
    // Goodsid is checked before carno, and only the first missing field is reported. A value of
    // spaces alone counts as missing.
    plat::ClientDataSet *ds = dataSet();
    const struct
    {
        const char *field, *refusal;
    } needed[] = {{"Goodsid", "配件编号不能为空!"}, {"carno", "车号不能为空!"}};
    for (const auto &n : needed)
        if (ds->fieldByName(QLatin1String(n.field)).asString().trimmed().isEmpty()) {
            // On refusal Err is left untouched and the base save never runs.
            refuseSave(*ds, {QString::fromUtf8(n.refusal), QLatin1String(n.field)});
            return false;
        }
    return TFmBillBaseEd::DoSave(Err);
}

namespace {
// A QPointer turns null if the window is destroyed, so the next doPjazEd builds a new one instead
// of using a dangling pointer.
QPointer<TFmPjazEd> g_pjazEd;
}

bool doPjazEd(plat::ClientDataSet *DataSet)
{
    if (!g_pjazEd)
        g_pjazEd = new TFmPjazEd;
    // The table and key are set again on every call because the window outlives the data set it
    // last edited.
    g_pjazEd->FTableName = QStringLiteral("tbPjaz");
    g_pjazEd->FKeyField = QStringLiteral("tbno");
    g_pjazEd->setDataSet(DataSet);
    g_pjazEd->bindFields();
    return g_pjazEd->showModal() == plat::mrOk;
}
