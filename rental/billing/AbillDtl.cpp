#include "AbillDtl.h"
#include "GridTotals.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFmAbillDtl::TFmAbillDtl(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmAbillDtl"));
    setWindowTitle(QStringLiteral("砼泵管理进退场记录"));
    ActQueryData->setVisible(false);
    ActViewDetail->setVisible(false);
    auto *buttons = new QHBoxLayout(PanelBDS);
    BtnAuto = new QPushButton(QStringLiteral("&M 自动生成"), PanelBDS);
    BtnAdd = new QPushButton(QStringLiteral("增加"), PanelBDS);
    BtnDelete = new QPushButton(QStringLiteral("删除"), PanelBDS);
    BtnSave = new QPushButton(QStringLiteral("保存"), PanelBDS);
    BtnPrint = new QPushButton(QStringLiteral("&P打印"), PanelBDS);
    for (QPushButton *b : {BtnAuto, BtnAdd, BtnDelete, BtnSave, BtnPrint})
        buttons->addWidget(b);
    buttons->addStretch(1);
    DbgDtl = new plat::DataGrid(this);
    DbgDtl->setObjectName(QStringLiteral("DbgDtl"));
    ResultLayout->addWidget(DbgDtl);

    // Every line is stored right after it is posted; a store the server refused (its message
    // shown) refuses the post, so closing keeps the window open with the line.
    AdsQueryData->hooks.onNewRecord = [this](plat::ClientDataSet &ds) { ds.fieldByName(QStringLiteral("abno")).setValue(plat::Variant(m_abno)); };
    AdsQueryData->hooks.afterPost = [this](plat::ClientDataSet &) {
        if (!m_saving && !saveLines())
            plat::abortSilently();
    };
    connect(BtnAuto, &QPushButton::clicked, this, [this] { plat::guarded([this] { AutoFill(); }); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { plat::guarded([this] { AddLine(); }); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { plat::guarded([this] { DeleteLine(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] {
        plat::guarded([this] {
            if (editing())
                AdsQueryData->post();
            saveLines();
        });
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { plat::guarded([this] { ActPrintFromFile->execute(); }); });
}

bool TFmAbillDtl::editing() const
{
    return AdsQueryData->isActive() && AdsQueryData->state() != plat::DataSetState::Browse;
}

void TFmAbillDtl::openBill(const QString &abno)
{
    initialize(); // bound to the shell before the first read
    m_abno = abno;
    FetchData(AdsQueryData, QStringLiteral("select * from ABillDtl where abno=%1").arg(QuotedStr(abno)));
    loadCaptions({QStringLiteral("ABillDtl")}, {AdsQueryData});
    QList<plat::GridColumn> cols;
    for (const char *f : {"valnam", "price", "qty"}) {
        plat::GridColumn c;
        c.fieldName = QLatin1String(f);
        const plat::Field *fd = AdsQueryData->findField(c.fieldName);
        c.title = fd ? fd->displayLabel() : c.fieldName;
        c.width = QLatin1String(f) == QLatin1String("valnam") ? 200 : 90;
        cols << c;
    }
    DbgDtl->setDataSet(AdsQueryData);
    DbgDtl->setColumns(cols);
    keskar::setTotals(DbgDtl, {QStringLiteral("valnam"), {}, {QStringLiteral("qty")}});
    setDbgrid({DbgDtl}, {QStringLiteral("砼泵管件")});
}

bool TFmAbillDtl::saveLines()
{
    if (!FMainForm || AdsQueryData->changeCount() == 0)
        return true;
    QString err;
    bool ok = false;
    m_saving = true;
    FMainForm->UpdateDataEx(AdsQueryData, QStringLiteral("ABillDtl"), err, ok, QStringLiteral("abno;itemno"), false);
    m_saving = false;
    if (!ok && !err.isEmpty())
        MsgErrBox(err);
    if (ok) {
        // The database numbers the lines; the clerk stays on the line that was current (a new
        // line carries the number the server gave it).
        const plat::Variant line = AdsQueryData->isEmpty() ? plat::Variant() : AdsQueryData->fieldByName(QStringLiteral("itemno")).value();
        openBill(m_abno);
        if (!line.isEmptyOrNull())
            AdsQueryData->locate(QStringLiteral("itemno"), line);
        if (FMainForm)
            FMainForm->ShowStatus(QStringLiteral("砼泵管件已保存"));
    }
    return ok;
}

bool TFmAbillDtl::onCloseQuery()
{
    return TBaseQueryFrm::onCloseQuery()
           && (AdsQueryData->changeCount() == 0 || MsgYesnoBox(QStringLiteral("正在编辑资料中,是否要退出?")) == plat::IdYes);
}

void TFmAbillDtl::AddLine()
{
    if (!AdsQueryData->isActive())
        return;
    if (editing()) {
        // A new line nothing was typed into yet gives way to the line asked for, which starts
        // afresh at its first cell. The line being typed goes in first and is stored, as every
        // posted line is; one the server refuses stays being edited, its message shown.
        if (AdsQueryData->state() == plat::DataSetState::Insert && !AdsQueryData->modified())
            AdsQueryData->cancel();
        else
            AdsQueryData->post();
    }
    AdsQueryData->append(); // the grid gives the keys to the new line's first cell
}

void TFmAbillDtl::DeleteLine()
{
    if (!AdsQueryData->isActive())
        return;
    if (editing()) {
        // A new line nothing was typed into goes as it came: nothing of it is stored.
        if (AdsQueryData->state() == plat::DataSetState::Insert && !AdsQueryData->modified()) {
            AdsQueryData->cancel();
            DbgDtl->setFocus();
            return;
        }
        // The line being typed goes in first and is stored, as every posted line is (one the
        // server refuses stops here, its message shown); then it is the line asked about.
        AdsQueryData->post();
    }
    if (AdsQueryData->isEmpty())
        return;
    if (MsgYesnoBox(QStringLiteral("是否删除?")) != plat::IdYes)
        return;
    AdsQueryData->remove();
    QString err;
    bool ok = false;
    FMainForm->UpdateDataEx(AdsQueryData, QStringLiteral("ABillDtl"), err, ok, QStringLiteral("abno;itemno"), true);
    if (!ok && !err.isEmpty())
        MsgErrBox(err);
}

void TFmAbillDtl::AutoFill()
{
    if (!AdsQueryData->isActive())
        return;
    if (!AdsQueryData->isEmpty()
        && MsgYesnoBox(QStringLiteral("是否自动生成砼泵管件记录,有可能会重复,是否继续?")) != plat::IdYes)
        return;
    if (editing())
        AdsQueryData->post();
    plat::ClientDataSet list;
    if (!FetchData(&list, QStringLiteral("select tbname,price from Tbgjinfo  order by tbno")))
        return;
    m_saving = true;
    for (list.first(); !list.eof(); list.next()) {
        AdsQueryData->append();
        AdsQueryData->fieldByName(QStringLiteral("valnam")).setValue(list.fieldByName(QStringLiteral("tbname")).value());
        AdsQueryData->fieldByName(QStringLiteral("price")).setValue(list.fieldByName(QStringLiteral("price")).value());
        AdsQueryData->post();
    }
    m_saving = false;
    saveLines();
}

namespace {
QPointer<TFmAbillDtl> g_fittings;
} // namespace

bool doABillDtl(const QString &abno)
{
    if (!g_fittings)
        g_fittings = new TFmAbillDtl;
    g_fittings->openBill(abno);
    return g_fittings->showModal() == plat::mrOk;
}
