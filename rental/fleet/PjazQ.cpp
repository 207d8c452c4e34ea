/*
 * Finds fitted parts in tbPjaz through TFmRecordFinder, which receives the table, the key and the
 * class that opens a row. The window offers a fitted-date range, three boxes with picker buttons,
 * and two plain text conditions. onShow presets the range to the current month and queries at
 * once. querySql turns the boxes into a where fragment. beforeQuery fetches the server time, and
 * the wear-status column on AdsQueryData reads it through a lambda. Each query's statuses
 * therefore count days to the time fetched just before that query.
 */
#include "PjazQ.h"
#include "FieldGrid.h"
#include "TruckPick.h"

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
    keskar::FieldGrid fields(PanelBDS, g, 3);
    const plat::DateRangeControls dates = fields.dateRange(QStringLiteral("装配日期:"), QDate(), QDate(), 3);
    CkFrom = dates.tick1;
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    EdFrom = dates.date1;
    EdFrom->setObjectName(QStringLiteral("EdFrom"));
    CkTo = dates.tick2;
    CkTo->setObjectName(QStringLiteral("CkTo"));
    EdTo = dates.date2;
    EdTo->setObjectName(QStringLiteral("EdTo"));
    // Return in any box and the query button take the same path through ActQueryData.
    const auto query = [this] { ActQueryData->execute(); };
    QToolButton *carButton = nullptr, *goodsButton = nullptr, *fitterButton = nullptr;
    EdCarNo = fields.make<QLineEdit>("EdCarNo");
    fields.place(QStringLiteral("车号:"), fields.withButton(EdCarNo, carButton, "BtnCarNo"));
    EdGoodsid = fields.make<QLineEdit>("EdGoodsid");
    fields.place(QStringLiteral("配件编号:"), fields.withButton(EdGoodsid, goodsButton, "BtnGoodsid"));
    // Condition boxes get query through condition(). The three boxes with buttons are wired to
    // Return separately below.
    EdCName = fields.condition(QStringLiteral("配件名称:"), "EdCName", query);
    EdFitter = fields.make<QLineEdit>("EdFitter");
    fields.place(QStringLiteral("安装人:"), fields.withButton(EdFitter, fitterButton, "BtnFitter"));
    EdPosition = fields.condition(QStringLiteral("安装位置:"), "EdPosition", query);
    // Pressing Return in any of these three boxes runs the query.
    for (QLineEdit *e : {EdCarNo, EdGoodsid, EdFitter})
        connect(e, &QLineEdit::returnPressed, this, query);
    connect(carButton, &QToolButton::clicked, this, [this] {
        if (const auto truck = keskar::pickTruck(CommonFunction()))
            EdCarNo->setText(truck->carNo);
    });
    connect(goodsButton, &QToolButton::clicked, this, [this] {
        QString id, name;
        double p1 = 0, p2 = 0, p3 = 0;
        // A picked goods fills both its id and its name. The query then requires the exact id and
        // also matches on the name text.
        if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectGoodsinfo(id, name, p1, p2, p3)) {
            EdGoodsid->setText(id);
            EdCName->setText(name);
        }
    });
    connect(fitterButton, &QToolButton::clicked, this, [this] {
        QString id, no, name;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->selectEmp(id, no, name))
            EdFitter->setText(name);
    });

    // The lambda is read when a status is worked out, not now. It therefore sees the m_serverNow
    // that beforeQuery set for the current query.
    arnolt::addWearStatus(AdsQueryData, [this] { return m_serverNow; });
    DbgResult = addResultGrid();
    arnolt::colourByWear(DbgResult);
}

void TFmPjazQ::onShow()
{
    TFmRecordFinder::onShow();
    const QDate today = QDate::currentDate();
    // From the 1st to the month's last day: the 30th in a 30-day month, the 29th in a leap-year
    // February.
    EdFrom->setDate(QDate(today.year(), today.month(), 1));
    EdTo->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    CkFrom->setChecked(true);
    CkTo->setChecked(true);
    // This runs after both ticks are on, so the first result already covers the month.
    QueryData();
}

QString TFmPjazQ::querySql() const
{
    keskar::WhereFragment w;
    // The date range applies only when both ticks are on; a single tick adds no date condition.
    if (CkFrom->isChecked() && CkTo->isChecked())
        w.dateRange(QStringLiteral("Fdate"), EdFrom->date(), EdTo->date());
    w.equals(QStringLiteral("carno"), EdCarNo->text())
        .equals(QStringLiteral("zaren"), EdFitter->text())
        .equals(QStringLiteral("goodsid"), EdGoodsid->text())
        .contains(QStringLiteral("cname"), EdCName->text())
        .contains(QStringLiteral("wz"), EdPosition->text());
    // "1=1" gives the appended fragment a condition to follow, so the SQL stays valid when the
    // fragment is empty.
    return QStringLiteral("select * from tbPjaz  where 1=1 %1 order by Fdate ").arg(w.text());
}

void TFmPjazQ::beforeQuery()
{
    // The server's clock, not the local one, so every client computes the same wear status.
    m_serverNow = arnolt::serverNow(this);
}
