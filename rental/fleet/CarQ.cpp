/*
 * Builds the truck finder: a grid of text boxes, a tickable certificate date and an editable
 * pump-type list, which conditions() turns into a where fragment through keskar::WhereFragment.
 * Running the query, by the action or by Enter or Return, stores that fragment in the public
 * `fragment` and ends the modal dialog with OK. CarSearch keeps one finder alive across calls,
 * clears the fragment before each show and hands it out only on OK. The pump list is reloaded from
 * cartype at every show and keeps what was typed.
 */
#include "CarQ.h"
#include "FieldGrid.h"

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
    keskar::FieldGrid g(this, grid, 2);
    EdCarNo = g.add(QStringLiteral("车    号"), g.make<QLineEdit>("EdCarNo"));
    EdOwner = g.add(QStringLiteral("车主"), g.make<QLineEdit>("EdOwner"));
    EdBankNo = g.add(QStringLiteral("银行帐号"), g.make<QLineEdit>("EdBankNo"));
    EdCarCard = g.add(QStringLiteral("车 牌 号"), g.make<QLineEdit>("EdCarCard"));
    EdPnpa = g.add(QStringLiteral("产品品牌"), g.make<QLineEdit>("EdPnpa"));
    EdDppa = g.add(QStringLiteral("底盘品牌"), g.make<QLineEdit>("EdDppa"));
    // The tick box is the date's label: the date counts only when ticked.
    const keskar::FieldGrid::CellRow cert = g.cellRow();
    CkCarCert = g.make<QCheckBox>("CkCarCert");
    CkCarCert->setText(QStringLiteral("行驶证发证日期"));
    // The date starts at today but is ignored until the tick box beside it is ticked.
    EdCarCert = plat::newDateEdit(this, QDate::currentDate());
    EdCarCert->setObjectName(QStringLiteral("EdCarCert"));
    cert.row->addWidget(CkCarCert);
    cert.row->addWidget(EdCarCert, 1);
    // The cell goes in without a separate label because the tick box's text carries the caption.
    g.placeUnlabelled(cert.box);
    EdOilCard = g.add(QStringLiteral("油 卡 号"), g.make<QLineEdit>("EdOilCard"));
    EdWmiNo = g.add(QStringLiteral("车 架 号"), g.make<QLineEdit>("EdWmiNo"));
    EdVinNo = g.add(QStringLiteral("识别代码"), g.make<QLineEdit>("EdVinNo"));
    EdEngNo = g.add(QStringLiteral("发动机号"), g.make<QLineEdit>("EdEngNo"));
    EdInsureCard = g.add(QStringLiteral("保险卡号"), g.make<QLineEdit>("EdInsureCard"));
    EdLfCard = g.add(QStringLiteral("出厂编号"), g.make<QLineEdit>("EdLfCard"));
    EdProType = g.add(QStringLiteral("产品型号"), g.make<QLineEdit>("EdProType"));
    CbPumps = g.make<QComboBox>("CbPumps");
    // The list is editable, so a pump type that is not in cartype can still be typed; conditions()
    // reads currentText(), so typed text counts as well.
    CbPumps->setEditable(true);
    g.place(QStringLiteral("泵    式"), CbPumps);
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
    // If the fetch fails, the list holds only the empty item, and the restored text still applies.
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
    // The one ticked date is passed as both ends of the range.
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
    // The fragment is stored before the modal result is set, so it is in place when showModal
    // returns in CarSearch.
    fragment = conditions();
    setModalResult(plat::mrOk);
}

bool TFmCarQ::onKeyDown(QKeyEvent *event)
{
    // Both Return and the keypad's Enter run the query; returning true keeps the base class from
    // handling the key as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ActQueryEx->execute();
        return true;
    }
    return TFmBaseQueryEx::onKeyDown(event);
}

namespace {
// The QPointer turns null if the finder is destroyed, and CarSearch then builds a new one.
QPointer<TFmCarQ> g_carQ;
}

bool CarSearch(QString &Where)
{
    if (!g_carQ)
        g_carQ = new TFmCarQ;
    // On any result other than OK, Where is left as the caller passed it.
    g_carQ->fragment.clear();
    if (g_carQ->showModal() != plat::mrOk)
        return false;
    Where = g_carQ->fragment;
    return true;
}
