/*
 * Builds a dialog that asks for a warehouse code, with its name shown beside it, and for one of
 * two ways of building a stock count, and offers it through NewCheck. The code is either typed,
 * and checked against Depart when editing finishes, or picked through the common functions. Either
 * way, an unknown code or a cancelled pick empties both boxes. 确定 closes the dialog only when a
 * code is present, and NewCheck reads the code and the option back from the one dialog it keeps
 * between calls.
 */
#include "NewStockCheck.h"

#include "FieldGrid.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "SqlQuote.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFmNewStockCheck::TFmNewStockCheck(QWidget *parent)
    : TBaseFm(parent)
{
    setWindowTitle(u"新增盘点"_s);
    auto *g = new QGridLayout(this);
    keskar::FieldGrid fields(this, g, 2);
    EdDeptId = fields.make<QLineEdit>("EdDeptId");
    QWidget *dept = fields.withButton(EdDeptId, BtnDept, "BtnDept");
    EdDeptName = fields.shownBeside(dept, "EdDeptName");
    fields.placeWide(u"盘点仓库："_s, dept, 2); // over the width of the buttons below
    auto *box = new QGroupBox(u"选项"_s, this);
    auto *v = new QVBoxLayout(box);
    RbStock = new QRadioButton(u"&A.根据库存表建立盘点单"_s, box);
    RbAllGoods = new QRadioButton(u"&B.根据物品表建立盘点单(包含库存数据,用于第一次盘点)"_s, box);
    RbStock->setChecked(true);
    v->addWidget(RbStock);
    v->addWidget(RbAllGoods);
    g->addWidget(box, 1, 0, 1, 4);
    BtnOk = new QPushButton(u"&O确定"_s, this);
    BtnCancel = new QPushButton(u"&C取消"_s, this);
    g->addWidget(BtnOk, 2, 2);
    g->addWidget(BtnCancel, 2, 3);
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    connect(BtnDept, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString id, name;
            ICommonFunction *cf = CommonFunction();
            // A cancelled pick, or no common functions at all, empties both boxes rather than
            // leaving the previous warehouse in them.
            if (cf && cf->SelectDepartInfo(id, name)) {
                EdDeptId->setText(id);
                EdDeptName->setText(name);
            } else {
                EdDeptId->clear();
                EdDeptName->clear();
            }
        });
    });
    connect(EdDeptId, &QLineEdit::editingFinished, this, [this] { plat::guarded([this] { LookUpDept(); }); });
}

void TFmNewStockCheck::BtnOkClick()
{
    // A count is of one warehouse: without one the dialog stays, the keys in its box.
    if (EdDeptId->text().trimmed().isEmpty()) {
        refuseSave(EdDeptId, u"仓库为空,不能创建盘点数据!~"_s, RefusalBox::Notice);
        return;
    }
    setModalResult(plat::mrOk);
}

void TFmNewStockCheck::LookUpDept()
{
    const QString code = EdDeptId->text().trimmed();
    plat::ClientDataSet d;
    // A blank code, a failed query or a code that no Depart row has all fall through to the
    // clearing below, so a name is never left beside a code it does not belong to.
    if (!code.isEmpty() && FetchData(&d, QStringLiteral("select cName from Depart where Departid=%1").arg(plat::sqlQuoted(code)))
        && !d.isEmpty()) {
        EdDeptName->setText(d.field(0).asString());
        return;
    }
    EdDeptId->clear();
    EdDeptName->clear();
}

namespace {
// The dialog is made once and reused. A later count therefore opens with the previous warehouse
// and option still set, and a new dialog is made only after this one has been destroyed and the
// guarded pointer has gone null.
QPointer<TFmNewStockCheck> g_newCheck;
}

bool NewCheck(QString &DeptId, bool &AllGoods)
{
    if (!g_newCheck)
        g_newCheck = new TFmNewStockCheck;
    if (g_newCheck->showModal() != plat::mrOk)
        return false;
    const QString code = g_newCheck->EdDeptId->text().trimmed();
    if (code.isEmpty()) // refused by 确定
        return false;
    DeptId = code;
    AllGoods = g_newCheck->RbAllGoods->isChecked();
    return true;
}
