/*
 * Manages the supplier list on the bill base form, and doubles as a supplier picker. As a plain
 * browser, a double-click opens the editor. SelectProvInfo switches to modal pick mode: it shows
 * the search box, runs the window modally and reads ProvNo and ProvCName from the current row.
 * While picking, search text moves the current row by prefix over three columns, Up and Down step
 * rows from inside the box, and Enter or a double-click ends the run through ActExit. m_modalPick
 * is the shared state that onShow, eventFilter and the double-click handler all consult.
 */
#include "Providers.h"

#include "ProvidersEd.h"
#include "shared/QuickLocate.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QString kBaseSql = QStringLiteral("select p.*  from provider p  where 1=1 ");
}

TFmProvider::TFmProvider(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmProvider"));
    setWindowTitle(QStringLiteral("供应商资料管理"));
    auto *row = new QHBoxLayout;
    LabSearch = new QLabel(QStringLiteral("请输入查询过滤条件:"), this);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setToolTip(QStringLiteral("请输入供应编号、名称或联系人"));
    LabSearch->setBuddy(edSearch);
    row->addWidget(LabSearch);
    row->addWidget(edSearch, 1);
    BodyLayout->addLayout(row);
    DbgProvider = new plat::DataGrid(this);
    DbgProvider->setObjectName(QStringLiteral("DbgProvider"));
    DbgProvider->setReadOnly(true);
    BodyLayout->addWidget(DbgProvider, 1);
    ActSearch->FModuleFile = QStringLiteral("Arnolt.bpl;TFmQueryProvider");
    // Keys reach eventFilter before the box or grid handles them, which is how Enter, Up and Down
    // are taken over.
    edSearch->installEventFilter(this);
    DbgProvider->installEventFilter(this);
    connect(edSearch, &QLineEdit::textChanged, this, [this] { edSearchChange(); });
    connect(DbgProvider, &QAbstractItemView::doubleClicked, this, [this] { DbgProviderDblClick(); });
}

void TFmProvider::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FTableName = QStringLiteral("provider");
    FKeyField = QStringLiteral("provno");
    FBaseSql = kBaseSql;
    // The status object is held until onCreate returns, so its message spans the fetch.
    const StatusShown status(FMainForm, QStringLiteral("正在进入供应商资料管理系统..."));
    FetchData(AdsMain, kBaseSql);
    DbgProvider->setDataSet(AdsMain);
    setDbgrid({DbgProvider}, {QStringLiteral("供应商资料")});
}

void TFmProvider::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("provider"));
    FTableName = QStringLiteral("provider");
    FKeyField = QStringLiteral("provno");
    loadCaptions({QStringLiteral("Provider")}, {AdsMain});
    // The search row is visible only in pick mode. Focus goes to it only for a modal pick, so
    // typing starts a search at once.
    LabSearch->setVisible(FPickMode);
    edSearch->setVisible(FPickMode);
    if (m_modalPick && edSearch->isVisible())
        edSearch->setFocus();
}

bool TFmProvider::SelectProvInfo(QString &ProvNo, QString &ProvName)
{
    initialize(); // creation resets the pick mode: create first, then set it
    FPickMode = true;
    setDialogMode(true); // choosing ends the modal run with Ok, Esc with Cancel
    m_modalPick = true;
    setWindowTitle(QStringLiteral("选择供应商..."));
    LabSearch->setVisible(true);
    edSearch->setVisible(true);
    // A result counts only after an Ok end with a current row. Otherwise ProvNo and ProvName are
    // left untouched and false is returned.
    const bool chosen = showModal() == plat::mrOk && AdsMain->isActive() && !AdsMain->isEmpty();
    if (chosen) {
        ProvNo = AdsMain->fieldByName(QStringLiteral("ProvNo")).asString();
        ProvName = AdsMain->fieldByName(QStringLiteral("ProvCName")).asString();
    }
    return chosen;
}

void TFmProvider::edSearchChange()
{
    // Each keystroke relocates the current row from the whole text typed so far.
    arnolt::locateByPrefix(AdsMain, {QStringLiteral("provno"), QStringLiteral("provcname"), QStringLiteral("linkman")},
                           edSearch->text());
}

void TFmProvider::DbgProviderDblClick()
{
    // In a modal pick, ActExit ends the run that SelectProvInfo reads as a choice. Otherwise the
    // row is opened for editing.
    if (m_modalPick)
        ActExit->execute();
    else
        ActEdit->execute();
}

bool TFmProvider::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Up and Down move the data set's row while focus stays in the box. Other keys, and Enter
        // outside a modal pick, fall through to the base filter.
        if (watched == edSearch) {
            if (enter && m_modalPick) {
                ActExit->execute();
                return true;
            }
            if (key == Qt::Key_Down && AdsMain->isActive()) {
                AdsMain->next();
                return true;
            }
            if (key == Qt::Key_Up && AdsMain->isActive()) {
                AdsMain->prior();
                return true;
            }
        } else if (watched == DbgProvider && enter && m_modalPick) {
            ActExit->execute();
            return true;
        }
    }
    return TFmBillBaseFmEx::eventFilter(watched, event);
}

void TFmProvider::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    AdsMain->fieldByName(QStringLiteral("bUse")).setValue(plat::Variant(true));
    // Without a logon, Creater is set to an empty string. CreateTime takes the client's clock.
    AdsMain->fieldByName(QStringLiteral("Creater")).setValue(plat::Variant(Logon() ? Logon()->UserId : QString()));
    AdsMain->fieldByName(QStringLiteral("CreateTime")).setValue(plat::Variant::fromDateTime(QDateTime::currentDateTime()));
}

void TFmProvider::ActNewExecute()
{
    // The base action runs first, then the editor opens on AdsMain's current record.
    TFmBillBaseFmEx::ActNewExecute();
    ProvidersEdit(AdsMain, QStringLiteral("provider"));
}

void TFmProvider::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    ProvidersEdit(AdsMain, QStringLiteral("provider"));
}
