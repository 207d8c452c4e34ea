/*
 * The dialog that asks for a pay year and month, and NewMyWage, which shows it modally and turns
 * the answer into the "YYYYMM" text the pay-month windows use as WageYm.
 */
#include "NewWage.h"
#include "OkCancelRow.h"
#include "PayMonthList.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using wage::addButton;

TFmNewWage::TFmNewWage(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmNewWage"));
    setWindowTitle(QStringLiteral("新增工资(输入年度和月份)"));
    setProperty("formStyle", QStringLiteral("normal"));
    auto *lay = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("输入工资年度和月份"), this);
    lay->addWidget(title);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请选择年度:"), this));
    edyear = new QSpinBox(this);
    edyear->setObjectName(QStringLiteral("edyear"));
    edyear->setRange(2000, 2099);
    row->addWidget(edyear);
    row->addWidget(new QLabel(QStringLiteral("月份:"), this));
    edmonth = new QSpinBox(this);
    edmonth->setObjectName(QStringLiteral("edmonth"));
    edmonth->setRange(1, 13); // 13: a thirteenth pay period of the year
    row->addWidget(edmonth);
    lay->addLayout(row);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(lay, this);
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    // Opens on the current year and month.
    const QDate today = QDate::currentDate();
    edyear->setValue(today.year());
    edmonth->setValue(today.month());
    keskar::endModalOnOkCancel(this, buttons);
}

bool NewMyWage(QString &Month)
{
    // Held in a QPointer because the dialog deletes itself on close and may be gone once showModal
    // returns.
    QPointer<TFmNewWage> dlg = new TFmNewWage(nullptr);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->initialize();
    dlg->setDialogMode(true);
    const bool ok = dlg->showModal() == plat::mrOk;
    if (ok && dlg)
        Month = QStringLiteral("%1%2").arg(dlg->edyear->value()).arg(dlg->edmonth->value(), 2, 10, QLatin1Char('0'));
    if (dlg)
        dlg->deleteLater();
    return ok;
}
