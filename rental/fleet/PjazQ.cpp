#include "PjazQ.h"

#include "shared/KeyMove.h"

#include "WearStatus.h"
#include "WhereFragment.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TFmPjazQ::TFmPjazQ(QWidget *parent)
    : TFmRecordFinder({QStringLiteral("查询"), QStringLiteral("tbPjaz"), ChineseCaptions, QStringLiteral("Arnolt.bpl;TFmPjaz"),
                       QStringLiteral("tbno")},
                      parent)
{
    setObjectName(QStringLiteral("FmPjazQ"));
    setWindowTitle(QStringLiteral("配件安装查询"));
    resize(900, 560);
    auto *g = new QGridLayout(PanelBDS);
    auto date = [this](const char *tickName, const char *name, QCheckBox **tick) {
        *tick = new QCheckBox(PanelBDS);
        (*tick)->setObjectName(QLatin1String(tickName));
        auto *d = new QDateEdit(PanelBDS);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    EdFrom = date("CkFrom", "EdFrom", &CkFrom);
    EdTo = date("CkTo", "EdTo", &CkTo);
    g->addWidget(new QLabel(QStringLiteral("装配日期:"), PanelBDS), 0, 0);
    g->addWidget(CkFrom, 0, 1);
    g->addWidget(EdFrom, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("到:"), PanelBDS), 0, 3);
    g->addWidget(CkTo, 0, 4);
    g->addWidget(EdTo, 0, 5);
    int n = 0;
    auto line = [&](const QString &caption, const char *name, std::function<void(QLineEdit *)> pick = {}) {
        auto *e = new QLineEdit(PanelBDS);
        e->setObjectName(QLatin1String(name));
        const int row = 1 + n / 3, col = (n % 3) * 2;
        g->addWidget(new QLabel(caption, PanelBDS), row, col);
        auto *box = new QHBoxLayout;
        box->addWidget(e, 1);
        if (pick) {
            auto *b = new QToolButton(PanelBDS);
            b->setText(QStringLiteral("..."));
            connect(b, &QToolButton::clicked, this, [e, pick] { pick(e); });
            box->addWidget(b);
        }
        g->addLayout(box, row, col + 1);
        connect(e, &QLineEdit::returnPressed, this, [this] { ActQueryData->execute(); });
        ++n;
        return e;
    };
    EdCarNo = line(QStringLiteral("车号:"), "EdCarNo", [this](QLineEdit *e) {
        QString id, no, o1, o2, o3, o4, o5, pumps;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->selectcar(id, no, o1, o2, o3, o4, o5, pumps))
            e->setText(no);
    });
    EdGoodsid = line(QStringLiteral("配件编号:"), "EdGoodsid", [this](QLineEdit *e) {
        QString id, name;
        double p1 = 0, p2 = 0, p3 = 0;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectGoodsinfo(id, name, p1, p2, p3)) {
            e->setText(id);
            EdCName->setText(name);
        }
    });
    EdCName = line(QStringLiteral("配件名称:"), "EdCName");
    EdFitter = line(QStringLiteral("安装人:"), "EdFitter", [this](QLineEdit *e) {
        QString id, no, name;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->selectEmp(id, no, name))
            e->setText(name);
    });
    EdPosition = line(QStringLiteral("安装位置:"), "EdPosition");

    arnolt::addWearStatus(AdsQueryData, [this] { return m_serverNow; });
    DbgResult = addResultGrid();
    arnolt::colourByWear(DbgResult);
}

void TFmPjazQ::onShow()
{
    TFmRecordFinder::onShow();
    const QDate today = QDate::currentDate();
    EdFrom->setDate(QDate(today.year(), today.month(), 1));
    EdTo->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    CkFrom->setChecked(true);
    CkTo->setChecked(true);
    QueryData();
}

QString TFmPjazQ::querySql() const
{
    keskar::WhereFragment w;
    if (CkFrom->isChecked() && CkTo->isChecked())
        w.dateRange(QStringLiteral("Fdate"), EdFrom->date(), EdTo->date());
    w.equals(QStringLiteral("carno"), EdCarNo->text())
        .equals(QStringLiteral("zaren"), EdFitter->text())
        .equals(QStringLiteral("goodsid"), EdGoodsid->text())
        .contains(QStringLiteral("cname"), EdCName->text())
        .contains(QStringLiteral("wz"), EdPosition->text());
    return QStringLiteral("select * from tbPjaz  where 1=1 %1 order by Fdate ").arg(w.text());
}

void TFmPjazQ::beforeQuery()
{
    m_serverNow = arnolt::serverNow(this);
}
