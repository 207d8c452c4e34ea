#include "CarQ.h"

#include "WhereFragment.h"

#include "ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

TFmCarQ::TFmCarQ(QWidget *parent)
    : TFmBaseQueryEx(parent)
{
    setObjectName(QStringLiteral("FmCarQ"));
    setWindowTitle(QStringLiteral("查询"));
    auto *grid = new QGridLayout;
    int n = 0;
    auto place = [&](const QString &label, QWidget *w) {
        grid->addWidget(new QLabel(label, this), n / 2, (n % 2) * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, n / 2, (n % 2) * 2 + 1);
        ++n;
    };
    auto line = [&](const QString &label, const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        place(label, e);
        return e;
    };
    EdCarNo = line(QStringLiteral("车    号"), "EdCarNo");
    EdOwner = line(QStringLiteral("车主"), "EdOwner");
    EdBankNo = line(QStringLiteral("银行帐号"), "EdBankNo");
    EdCarCard = line(QStringLiteral("车 牌 号"), "EdCarCard");
    EdPnpa = line(QStringLiteral("产品品牌"), "EdPnpa");
    EdDppa = line(QStringLiteral("底盘品牌"), "EdDppa");
    CkCarCert = new QCheckBox(QStringLiteral("行驶证发证日期"), this);
    CkCarCert->setObjectName(QStringLiteral("CkCarCert"));
    EdCarCert = new QDateEdit(QDate::currentDate(), this);
    EdCarCert->setObjectName(QStringLiteral("EdCarCert"));
    EdCarCert->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EdCarCert->setCalendarPopup(true);
    grid->addWidget(CkCarCert, n / 2, (n % 2) * 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(EdCarCert, n / 2, (n % 2) * 2 + 1);
    ++n;
    EdOilCard = line(QStringLiteral("油 卡 号"), "EdOilCard");
    EdWmiNo = line(QStringLiteral("车 架 号"), "EdWmiNo");
    EdVinNo = line(QStringLiteral("识别代码"), "EdVinNo");
    EdEngNo = line(QStringLiteral("发动机号"), "EdEngNo");
    EdInsureCard = line(QStringLiteral("保险卡号"), "EdInsureCard");
    EdLfCard = line(QStringLiteral("出厂编号"), "EdLfCard");
    EdProType = line(QStringLiteral("产品型号"), "EdProType");
    CbPumps = new QComboBox(this);
    CbPumps->setObjectName(QStringLiteral("CbPumps"));
    CbPumps->setEditable(true);
    place(QStringLiteral("泵    式"), CbPumps);
    BodyLayout->addLayout(grid);
}

void TFmCarQ::onShow()
{
    TFmBaseQueryEx::onShow();
    // The pump types the trucks can have, with an empty entry for "any".
    const QString current = CbPumps->currentText();
    CbPumps->clear();
    CbPumps->addItem(QString());
    plat::ClientDataSet types;
    if (FetchData(&types, QStringLiteral("select ctname from cartype order by ctname")))
        for (types.first(); !types.eof(); types.next())
            CbPumps->addItem(types.field(0).asString());
    CbPumps->setEditText(current);
}

QString TFmCarQ::conditions() const
{
    keskar::WhereFragment w;
    w.contains(QStringLiteral("carno"), EdCarNo->text())
        .contains(QStringLiteral("owner"), EdOwner->text())
        .contains(QStringLiteral("bankno"), EdBankNo->text())
        .contains(QStringLiteral("carcard"), EdCarCard->text())
        .contains(QStringLiteral("pnpa"), EdPnpa->text())
        .contains(QStringLiteral("dppa"), EdDppa->text());
    if (CkCarCert->isChecked())
        w.dateRange(QStringLiteral("carcert"), EdCarCert->date(), EdCarCert->date());
    w.contains(QStringLiteral("oilCard"), EdOilCard->text())
        .contains(QStringLiteral("wmino"), EdWmiNo->text())
        .contains(QStringLiteral("vinno"), EdVinNo->text())
        .contains(QStringLiteral("EngNo"), EdEngNo->text())
        .contains(QStringLiteral("insurecard"), EdInsureCard->text())
        .contains(QStringLiteral("lfcard"), EdLfCard->text())
        .contains(QStringLiteral("proType"), EdProType->text())
        .contains(QStringLiteral("pumps"), CbPumps->currentText());
    return w.text();
}

void TFmCarQ::ActQueryExExecute()
{
    fragment = conditions();
    setModalResult(plat::mrOk);
}

bool TFmCarQ::onKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ActQueryEx->execute();
        return true;
    }
    return TFmBaseQueryEx::onKeyDown(event);
}

namespace {
QPointer<TFmCarQ> g_carQ;
}

bool CarSearch(QString &Where)
{
    if (!g_carQ)
        g_carQ = new TFmCarQ;
    g_carQ->fragment.clear();
    if (g_carQ->showModal() != plat::mrOk)
        return false;
    Where = g_carQ->fragment;
    return true;
}
