#include "GoodsLedger.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "PickerSql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ormalt;

TFmQryGoodsinoutEx::TFmQryGoodsinoutEx(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmQryGoodsinoutEx"));
    setWindowTitle(QStringLiteral("物品进销存明细"));
    setProperty("formStyle", QStringLiteral("normal"));
    ActViewDetail->setVisible(false);
    auto *g = new QGridLayout(PanelBDS);
    g->addWidget(new QLabel(QStringLiteral("商品编号："), PanelBDS), 0, 0);
    EdGoods = new QLineEdit(PanelBDS);
    g->addWidget(EdGoods, 0, 1);
    BtnGoods = new QPushButton(QStringLiteral("..."), PanelBDS);
    g->addWidget(BtnGoods, 0, 2);
    LbGoodsName = new QLabel(PanelBDS);
    LbGoodsName->setStyleSheet(QStringLiteral("color: red"));
    g->addWidget(LbGoodsName, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("仓库："), PanelBDS), 1, 0);
    EdDept = new QLineEdit(PanelBDS);
    g->addWidget(EdDept, 1, 1);
    BtnDept = new QPushButton(QStringLiteral("..."), PanelBDS);
    g->addWidget(BtnDept, 1, 2);
    LbDeptName = new QLabel(PanelBDS);
    LbDeptName->setStyleSheet(QStringLiteral("color: red"));
    g->addWidget(LbDeptName, 1, 3);
    auto *dirBox = new QWidget(PanelBDS);
    auto *dirLay = new QHBoxLayout(dirBox);
    dirLay->addWidget(new QLabel(QStringLiteral("出入库方式"), dirBox));
    RgDir = new QButtonGroup(this);
    int id = 0;
    for (const char *t : {"全部", "入库", "出库"}) {
        auto *b = new QRadioButton(QString::fromUtf8(t), dirBox);
        dirLay->addWidget(b);
        RgDir->addButton(b, id++);
    }
    RgDir->button(0)->setChecked(true);
    g->addWidget(dirBox, 2, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("日期:"), PanelBDS), 3, 0);
    auto *dates = new QWidget(PanelBDS);
    auto *dl = new QHBoxLayout(dates);
    CkDt1 = new QCheckBox(dates);
    Dt1 = new QDateEdit(dates);
    CkDt2 = new QCheckBox(dates);
    Dt2 = new QDateEdit(dates);
    for (QWidget *w : {static_cast<QWidget *>(CkDt1), static_cast<QWidget *>(Dt1), static_cast<QWidget *>(CkDt2),
                       static_cast<QWidget *>(Dt2)})
        dl->addWidget(w);
    g->addWidget(dates, 3, 1, 1, 3);
    LbBalance = new QLabel(PanelBDS);
    LbBalance->setStyleSheet(QStringLiteral("color: blue"));
    g->addWidget(LbBalance, 4, 0, 1, 4);
    DBGridEh1 = new plat::DataGrid(this);
    DBGridEh1->setDataSet(AdsQueryData);
    DBGridEh1->setReadOnly(true);
    ResultLayout->addWidget(DBGridEh1);
    connect(BtnGoods, &QPushButton::clicked, this, [this] { chooseGoods(); });
    connect(BtnDept, &QPushButton::clicked, this, [this] { chooseDept(); });
}

void TFmQryGoodsinoutEx::onShow()
{
    TBaseQueryFrm::onShow();
    const QDate today = QDate::currentDate();
    Dt1->setDate(QDate(today.year(), today.month(), 1));
    Dt2->setDate(today);
    CkDt1->setChecked(false);
    CkDt2->setChecked(false);
    ActQueryDataExecute();
}

void TFmQryGoodsinoutEx::chooseGoods()
{
    ICommonFunction *cf = CommonFunction();
    QString id, name, unit, specs, addr;
    if (cf && cf->SelectGoodsinfo(id, name, unit, specs, addr, QString())) {
        EdGoods->setText(id);
        LbGoodsName->setText(name);
    }
}

void TFmQryGoodsinoutEx::chooseDept()
{
    ICommonFunction *cf = CommonFunction();
    QString id, name;
    if (cf && cf->SelectDepartInfo(id, name)) {
        EdDept->setText(id);
        LbDeptName->setText(name);
    }
}

void TFmQryGoodsinoutEx::ActQueryDataExecute()
{
    LedgerConditions c;
    c.useDates = CkDt1->isChecked() && CkDt2->isChecked();
    c.from = Dt1->date();
    c.to = Dt2->date();
    c.goodsId = EdGoods->text().trimmed();
    if (c.goodsId.isEmpty()) {
        MsgErrBox(QStringLiteral("请输入物品编号"));
        return;
    }
    c.direction = Direction(qMax(0, RgDir->checkedId()));
    c.deptId = EdDept->text().trimmed();
    if (!FetchData(AdsQueryData, ledgerSql(c)))
        AdsQueryData->close();
    LedgerBalance b;
    if (AdsQueryData->fieldCount() > 0) {
        if (ICommonFunction *cf = CommonFunction())
            cf->loadFieldProperty({QStringLiteral("GoodsInout")}, {AdsQueryData},
                                  Logon() && Logon()->Language ? quint32(Logon()->Language) : 2052u);
        setDbgrid({DBGridEh1}, {QStringLiteral("物品流水帐")});
        CalcTotalAmt(DBGridEh1, {QStringLiteral("goodsName"), QStringLiteral("hQty"), QStringLiteral("hAmount")},
                     {FooterStaticText, FooterSum, FooterSum});
        LoadFieldLayout(QString());
        const int keep = AdsQueryData->recNo();
        for (AdsQueryData->first(); !AdsQueryData->eof(); AdsQueryData->next())
            b.add(AdsQueryData->fieldByName(QStringLiteral("iDir")).value().isNull()
                      ? QVariant()
                      : QVariant(AdsQueryData->fieldByName(QStringLiteral("iDir")).asFloat()),
                  AdsQueryData->fieldByName(QStringLiteral("hQty")).asFloat(),
                  AdsQueryData->fieldByName(QStringLiteral("hAmount")).asFloat());
        if (keep > 0)
            AdsQueryData->setRecNo(keep);
    }
    LbBalance->setText(b.text());
    // Beside the window's standard variables (a name set again keeps its place).
    AddVarList(QStringLiteral("depot"), EdDept->text());
    AddVarList(QStringLiteral("Date"), c.useDates ? Dt1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("到")
                                                        + Dt2->date().toString(QStringLiteral("yyyy-MM-dd"))
                                                  : QString());
    AddVarList(QStringLiteral("Desc"), b.text());
}

void TFmQryGoodsinoutEx::QryGoodsinout(const QString &GoodsId, const QString &DeptId)
{
    initialize();
    EdGoods->setText(GoodsId);
    EdDept->setText(DeptId);
    setDialogMode(true);
    showModal();
}
