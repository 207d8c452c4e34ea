/*
 * Provides the goods editor dialog, a single instance shared through GoodsEdit and bound to the
 * list window's data set. bindFields must run after setDataSet and before the dialog is shown. It
 * wires each control to its column and watches the data set's state, so an inserted record gets an
 * automatic number. A finished Chinese name is checked against similar names. DoSave refuses
 * duplicate ids, asks before an id is changed, and hands id or unit changes to saveRecordThen, so
 * the rows that name the goods change together with the item.
 */
#include "GoodsEd.h"
#include "SaveChecks.h"
#include "FieldGrid.h"

#include "shared/KeyMove.h"

#include "GoodsRules.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "RefusedInput.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using plat::DataSetState;

TFmGoodsEd::TFmGoodsEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmGoodsEd"));
    setWindowTitle(QStringLiteral("编辑"));
    resize(720, 520);

    auto *body = new QHBoxLayout;
    auto *grid = new QGridLayout;
    grid->setContentsMargins(12, 10, 12, 6);
    // FieldGrid places each labelled field in the next free cell. The id and kind cells are
    // composite widgets placed by hand with place().
    keskar::FieldGrid g(this, grid, 2);

    auto *idBox = new QWidget(this);
    auto *idRow = new QHBoxLayout(idBox);
    idRow->setContentsMargins(0, 0, 0, 0);
    EdGoodsid = g.make<plat::DbEdit>("EdGoodsid");
    ckAuto = new QCheckBox(QStringLiteral("自动"), idBox);
    ckAuto->setObjectName(QStringLiteral("ckAuto"));
    ckAuto->setToolTip(QStringLiteral("自动编号"));
    // Automatic numbering starts on, so the id edit starts disabled. The toggled connection below
    // keeps the two opposite.
    ckAuto->setChecked(true);
    EdGoodsid->setEnabled(false);
    idRow->addWidget(EdGoodsid, 1);
    idRow->addWidget(ckAuto);
    g.place(QStringLiteral("物品编号:"), idBox);
    CbUnit = g.make<plat::DbComboBox>("CbUnit");
    CbUnit->setEditable(true);
    g.place(QStringLiteral("单位:"), CbUnit);

    // The kind's code, its "..." and its name in one cell.
    EdGoodsKind = g.make<plat::DbEdit>("EdGoodsKind", true);
    QWidget *kindBox = g.withButton(EdGoodsKind, BtnKind, "BtnKind");
    EdKindName = g.make<plat::DbEdit>("EdKindName");
    // The kind name is display only and changes through BtnKindClick.
    EdKindName->setEnabled(false);
    static_cast<QHBoxLayout *>(kindBox->layout())->addWidget(EdKindName, 1);
    g.place(QStringLiteral("物品分类:"), kindBox);
    EdCName = g.add(QStringLiteral("中文名称:"), g.make<plat::DbEdit>("EdCName"));
    EdEName = g.add(QStringLiteral("英文名称:"), g.make<plat::DbEdit>("EdEName"));
    EdPym = g.add(QStringLiteral("拼音码:"), g.make<plat::DbEdit>("EdPym"));
    EdBarCode1 = g.add(QStringLiteral("条形码1:"), g.make<plat::DbEdit>("EdBarCode1"));
    EdBarCode2 = g.add(QStringLiteral("条形码2:"), g.make<plat::DbEdit>("EdBarCode2"));
    EdSpecs = g.add(QStringLiteral("规格:"), g.make<plat::DbEdit>("EdSpecs"));
    EdPdcaddr = g.add(QStringLiteral("产地:"), g.make<plat::DbEdit>("EdPdcaddr"));
    CbMakeName = g.make<plat::DbComboBox>("CbMakeName");
    CbMakeName->setEditable(true);
    CbMakeName->addItems({QString(), QStringLiteral("国产"), QStringLiteral("三一"), QStringLiteral("中联"),
                          QStringLiteral("道依茨"), QStringLiteral("沃尔沃"), QStringLiteral("统一"),
                          QStringLiteral("五十"), QStringLiteral("奔驰"), QStringLiteral("壳牌")});
    g.place(QStringLiteral("品牌:"), CbMakeName);
    EdMaxPchPrice = g.add(QStringLiteral("采购价:"), g.make<plat::DbNumberEdit>("EdMaxPchPrice"));
    EdMaxStock = g.add(QStringLiteral("最大库存:"), g.make<plat::DbNumberEdit>("EdMaxStock"));
    EdMinStock = g.add(QStringLiteral("最小库存:"), g.make<plat::DbNumberEdit>("EdMinStock"));
    EdRemark = g.add(QStringLiteral("备注:"), g.make<plat::DbEdit>("EdRemark"));
    EdCreateTime = g.add(QStringLiteral("建档时间:"), g.make<plat::DbEdit>("EdCreateTime"));
    EdCreater = g.add(QStringLiteral("建档人:"), g.make<plat::DbEdit>("EdCreater"));
    EdCreateTime->setEnabled(false);
    EdCreater->setEnabled(false);
    g.newRow();
    int row = g.row();

    auto *period = new QGroupBox(QStringLiteral("      保养期限"), this);
    auto *pl = new QHBoxLayout(period);
    EdPeriod1 = new plat::DbNumberEdit(period);
    EdPeriod1->setObjectName(QStringLiteral("EdPeriod1"));
    // Period1 and the pause-purchase box are hidden but still bound in bindFields, so their column
    // values stay on the record without being editable here.
    EdPeriod1->hide();
    EdPeriod2 = new plat::DbNumberEdit(period);
    EdPeriod2->setObjectName(QStringLiteral("EdPeriod2"));
    EdPeriod3 = new plat::DbNumberEdit(period);
    EdPeriod3->setObjectName(QStringLiteral("EdPeriod3"));
    pl->addWidget(new QLabel(QStringLiteral("按天数:"), period));
    pl->addWidget(EdPeriod2);
    pl->addWidget(new QLabel(QStringLiteral("天"), period));
    pl->addWidget(new QLabel(QStringLiteral("按泵送方量:"), period));
    pl->addWidget(EdPeriod3);
    pl->addWidget(new QLabel(QStringLiteral("立方"), period));
    grid->addWidget(period, row++, 0, 1, 4);

    auto *flags = new QHBoxLayout;
    CkBoy = new plat::DbCheckBox(QStringLiteral("是否保养设备"), this);
    CkBoy->setObjectName(QStringLiteral("CkBoy"));
    CkUse = new plat::DbCheckBox(QStringLiteral("资料有效"), this);
    CkUse->setObjectName(QStringLiteral("CkUse"));
    CkYH = new plat::DbCheckBox(QStringLiteral("油耗品"), this);
    CkYH->setObjectName(QStringLiteral("CkYH"));
    CkPasuePur = new plat::DbCheckBox(QStringLiteral("暂停采购"), this);
    CkPasuePur->setObjectName(QStringLiteral("CkPasuePur"));
    CkPasuePur->hide();
    flags->addWidget(CkBoy);
    flags->addWidget(CkUse);
    flags->addWidget(CkYH);
    flags->addStretch(1);
    grid->addLayout(flags, row++, 0, 1, 4);
    grid->setRowStretch(row, 1);
    body->addLayout(grid, 1);

    auto *picture = new QGroupBox(QStringLiteral("产品图片"), this);
    auto *picl = new QVBoxLayout(picture);
    ImgGoods = new plat::DbImage(picture);
    ImgGoods->setObjectName(QStringLiteral("ImgGoods"));
    ImgGoods->setToolTip(QStringLiteral("双击添加相片"));
    ImgGoods->setMinimumSize(180, 180);
    ImgGoods->setStretch(true);
    BtnAddPicture = new QPushButton(QStringLiteral("增加图片"), picture);
    BtnAddPicture->setObjectName(QStringLiteral("BtnAddPicture"));
    BtnClearPicture = new QPushButton(QStringLiteral("清除"), picture);
    BtnClearPicture->setObjectName(QStringLiteral("BtnClearPicture"));
    BtnClearPicture->setToolTip(QStringLiteral("删除相片"));
    picl->addWidget(ImgGoods, 1);
    auto *pb = new QHBoxLayout;
    pb->addWidget(BtnAddPicture);
    pb->addWidget(BtnClearPicture);
    picl->addLayout(pb);
    body->addWidget(picture);
    BodyLayout->addLayout(body, 1);

    connect(ckAuto, &QCheckBox::toggled, this, [this](bool on) { EdGoodsid->setEnabled(!on); });
    connect(BtnKind, &QToolButton::clicked, this, [this] { plat::guarded([this] { BtnKindClick(); }); });
    // Finishing the Chinese name runs the similar-name check. Finishing a typed unit adds it to
    // the unit list, where it stays because the dialog is reused.
    connect(EdCName, &QLineEdit::editingFinished, this, [this] { plat::guarded([this] { doCheckGoods(); }); });
    connect(CbUnit->lineEdit(), &QLineEdit::editingFinished, this, [this] { FillGoodsUnit(CbUnit->currentText()); });
    connect(BtnAddPicture, &QPushButton::clicked, this, [this] { plat::guarded([this] { addPicture(); }); });
    connect(ImgGoods, &plat::DbImage::doubleClicked, this, [this] { plat::guarded([this] { addPicture(); }); });
    connect(BtnClearPicture, &QPushButton::clicked, this, [this] { plat::guarded([this] { clearPicture(); }); });
    // Units are loaded only in the constructor. Units saved later therefore appear only through
    // FillGoodsUnit.
    fillUnits();
}

void TFmGoodsEd::fillUnits()
{
    CbUnit->clear();
    plat::ClientDataSet units;
    // A failed fetch leaves the list empty, and empty units are skipped.
    if (FetchData(&units, QStringLiteral("select Distinct(Unit) from Goods")))
        for (units.first(); !units.eof(); units.next())
            if (!units.field(0).asString().isEmpty())
                CbUnit->addItem(units.field(0).asString());
}

void TFmGoodsEd::FillGoodsUnit(const QString &Unit)
{
    // Empty text and units already in the list are ignored.
    if (!Unit.isEmpty() && CbUnit->findText(Unit) < 0)
        CbUnit->addItem(Unit);
}

void TFmGoodsEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    const std::pair<QWidget *, const char *> links[] = {
        {EdGoodsid, "Goodsid"},   {EdGoodsKind, "GoodsKind"}, {EdKindName, "kindName"},   {EdCName, "CName"},
        {EdEName, "EName"},       {EdPym, "Pym"},             {EdBarCode1, "BarCode1"},   {EdBarCode2, "Barcode2"},
        {EdSpecs, "Specs"},       {EdPdcaddr, "Pdcaddr"},     {EdMaxPchPrice, "MaxPchPrice"},
        {EdMaxStock, "MaxStock"}, {EdMinStock, "MinStock"},   {EdPeriod1, "Period1"},     {EdPeriod2, "Period2"},
        {EdPeriod3, "Period3"},   {EdRemark, "Remark"},       {EdCreateTime, "CreateTime"}, {EdCreater, "Creater"},
    };
    for (const auto &[w, field] : links)
        static_cast<plat::DbEdit *>(w)->setDataField(ds, QLatin1String(field));
    CbUnit->setDataField(ds, QStringLiteral("Unit"));
    CbMakeName->setDataField(ds, QStringLiteral("MakeName"));
    CkBoy->setDataField(ds, QStringLiteral("bBoy"));
    CkUse->setDataField(ds, QStringLiteral("bUse"));
    CkYH->setDataField(ds, QStringLiteral("bYH"));
    CkPasuePur->setDataField(ds, QStringLiteral("bPasuePur"));
    ImgGoods->setDataField(ds, QStringLiteral("Img"));
    // Each new binding forgets the last checked name, so the same name warns again on the next
    // record.
    m_checkedName.clear();
    // The dialog is reused, so the previous state watch is dropped first. Without this, each
    // bindFields call would add one more numbering per insert.
    disconnect(m_stateWatch);
    m_stateWatch = connect(ds, &plat::ClientDataSet::stateChanged, this, [this](DataSetState s) {
        if (s == DataSetState::Insert)
            numberNewRecord();
    });
}

void TFmGoodsEd::onShow()
{
    TFmBillBaseEd::onShow();
    // stateChanged reports only later changes, so a data set that is already inserting when the
    // dialog opens is numbered here.
    if (dataSet() && dataSet()->state() == DataSetState::Insert)
        numberNewRecord();
}

void TFmGoodsEd::numberNewRecord()
{
    // With automatic numbering off, the clerk types the id.
    if (!ckAuto->isChecked())
        return;
    ICommonFunction *cf = CommonFunction();
    const QString id = cf ? cf->GetBillNo(QStringLiteral("BGOODS"), QString()) : QString();
    if (!id.isEmpty()) {
        dataSet()->setValue(QStringLiteral("Goodsid"), plat::Variant(id));
        return;
    }
    // When no number comes back, the user is told and automatic numbering is switched off, which
    // enables the id edit through the toggled connection.
    MsginfoBox(QStringLiteral("自动产生编号失败,请手动编号"));
    ckAuto->setChecked(false);
}

bool TFmGoodsEd::ExistsGoodsName(const QString &Name, QString &Msg)
{
    plat::ClientDataSet found;
    // A failed or empty query counts as no match. Otherwise column 0 of each row is an id and
    // column 1 a name, and Msg lists them for a yes or no question.
    if (!FetchData(&found, arnolt::similarNameSql(Name)) || found.isEmpty())
        return false;
    QStringList ids, names;
    for (found.first(); !found.eof(); found.next()) {
        ids << found.field(0).asString();
        names << found.field(1).asString();
    }
    Msg = arnolt::listedGoodsText(QStringLiteral("存在以下重名或相似物品,是否继续?"), ids, names);
    return true;
}

bool TFmGoodsEd::ExistsGoodsid(const QString &Id, QString &Msg)
{
    plat::ClientDataSet found;
    // Works like ExistsGoodsName but for rows with the same id; the message states the duplicates
    // instead of asking.
    if (!FetchData(&found, arnolt::sameIdSql(Id)) || found.isEmpty())
        return false;
    QStringList ids, names;
    for (found.first(); !found.eof(); found.next()) {
        ids << found.field(0).asString();
        names << found.field(1).asString();
    }
    Msg = arnolt::listedGoodsText(QStringLiteral("存在以下重编号物品,他们是:"), ids, names);
    return true;
}

void TFmGoodsEd::doCheckGoods()
{
    plat::ClientDataSet *ds = dataSet();
    // Runs only while editing or inserting. The editors are committed first, so the field holds
    // what was typed.
    if (!ds || ds->state() == DataSetState::Browse)
        return;
    plat::commitEditors(this);
    const plat::Field &name = ds->fieldByName(QStringLiteral("CName"));
    const QString now = name.asString();
    // There is no check for an empty name, the stored name, or the name already warned about.
    // Typing A, being warned, then leaving the edit again unchanged does not warn a second time.
    if (now.isEmpty() || now == name.oldValue().toString() || now == m_checkedName)
        return;
    m_checkedName = now; // one warning per name typed
    QString msg;
    if (ExistsGoodsName(now, msg) && MsgYesnoBox(msg) != plat::IdYes)
        plat::keepKeysIn(EdCName); // the clerk gives it another name

}

void TFmGoodsEd::BtnKindClick()
{
    plat::ClientDataSet *ds = dataSet();
    // The record is put into edit first so the picked kind can be written. A cancelled selection
    // leaves the record in edit with its kind unchanged.
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    QString id, name;
    ICommonFunction *cf = CommonFunction();
    if (cf && cf->SelectMainKinds(id, name)) {
        ds->setValue(QStringLiteral("GoodsKind"), plat::Variant(id));
        ds->setValue(QStringLiteral("kindName"), plat::Variant(name));
    }
}

void TFmGoodsEd::addPicture()
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    QString file;
    // Cancelling the file dialog leaves the record in edit and the picture as it was.
    if (plat::chooseOpenFile(&file, plat::DbImage::pictureFileFilter(), this))
        ImgGoods->loadFromFile(file);
}

void TFmGoodsEd::clearPicture()
{
    // Only an explicit No stops the clear; any other answer clears the picture.
    if (MsgYesnoBox(QStringLiteral("确定删除图片吗?")) == plat::IdNo)
        return;
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    ImgGoods->clearImage();
}

bool TFmGoodsEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    const bool inserting = ds->state() == DataSetState::Insert;
    plat::Field &idField = ds->fieldByName(QStringLiteral("Goodsid"));
    const plat::Field &unitField = ds->fieldByName(QStringLiteral("Unit"));
    QString msg;
    // A new record whose id already exists is refused, with the message shown against Goodsid,
    // before any other check.
    if (inserting && ExistsGoodsid(idField.asString(), msg)) {
        refuseSave(*ds, {msg, QStringLiteral("Goodsid")});
        return false;
    }
    const QString oldUnit = inserting ? QString() : unitField.oldValue().toString();
    const QString newUnit = unitField.asString();
    const QString newId = idField.asString().trimmed();
    const QString oldId = inserting ? QString() : idField.oldValue().toString().trimmed();
    // An id move needs an existing record and a non-empty id that differs after trimming. Old G001
    // with typed " G002 " gives true, while " G001 " gives false.
    const bool moveId = !inserting && !newId.isEmpty() && newId != oldId;
    if (moveId) {
        if (ExistsGoodsid(newId, msg)) {
            refuseSave(*ds, {msg, QStringLiteral("Goodsid")});
            return false;
        }
        // Declining returns false and leaves Err untouched, so the caller gets no error text.
        if (MsgYesnoBox(QStringLiteral("您需要更改物品编号吗?\r\n物品编号更改后,以前的所有单据的物品编号都将更改\r\n\r\n=======>是否继续"))
            != plat::IdYes)
            return false;
        idField.setValue(plat::Variant(newId)); // trimmed, as the other rows get it
    }
    // A unit change counts only for an existing record whose old unit was set and whose id is not
    // empty. Old kg and new t qualify, but an empty old unit does not.
    const bool unitChanged = !inserting && !oldUnit.isEmpty() && !newId.isEmpty() && oldUnit != newUnit;
    // With neither change, the base class saves the record alone.
    if (!moveId && !unitChanged)
        return TFmBillBaseEd::DoSave(Err);
    // The item's own changes (its new id among them) and every row that names the goods are
    // saved in one transaction: a failure leaves all of them as they were.
    const StatusShown status(moveId ? FMainForm : nullptr, QStringLiteral("正在更改物品编码..."));
    // For a unit-only change, renameGoodsSql receives equal old and new ids with unitChanged true.
    return arnolt::saveRecordThen(FMainForm, ds, FTableName, FKeyField,
                                  arnolt::renameGoodsSql(moveId ? oldId : newId, newId, unitChanged), Err);
}

namespace {
// One editor serves the whole program. QPointer becomes null if the editor is destroyed, and the
// next GoodsEdit then builds a new one.
QPointer<TFmGoodsEd> g_goodsEd;
}

// Each call rebinds the shared editor to the caller's data set and table. It returns true whatever
// the dialog's outcome.
bool GoodsEdit(plat::ClientDataSet *DataSet, const QString &TableName)
{
    if (!g_goodsEd)
        g_goodsEd = new TFmGoodsEd;
    g_goodsEd->FTableName = TableName;
    g_goodsEd->FKeyField = QStringLiteral("Goodsid");
    g_goodsEd->setDataSet(DataSet);
    g_goodsEd->bindFields();
    g_goodsEd->showModal();
    return true;
}
