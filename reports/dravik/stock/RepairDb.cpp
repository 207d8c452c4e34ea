/*
 * Checks and repairs stock data through the server procedure Proc_RepairStock, whose first
 * argument selects listing (0) or repairing (1) and whose second selects one of three kinds. check
 * fills AdoQry, which the read-only grid Dbg1 shows. repair runs the repair and then calls check
 * again, so whatever stays unrepaired remains listed. repairDocuments asks for confirmation and
 * then runs the document-totals statement. Both repairs first pass mayRepair.
 */
#include "RepairDb.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "DocumentTotals.h"

#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFmRepairDb::TFmRepairDb(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmRepairDb"));
    setWindowTitle(QStringLiteral("检测修复库存数量"));
    setProperty("formStyle", QStringLiteral("normal")); // shown modally by the shell
    resize(820, 520);
    auto *lay = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    auto *g = new QGridLayout(top);
    // Each button is parented to the top panel, placed at the given grid cell, and runs its
    // handler through plat::guarded. The handler is captured by copy.
    const auto button = [&](const QString &text, int row, int col, auto handler) {
        auto *b = new QPushButton(text, top);
        g->addWidget(b, row, col);
        connect(b, &QPushButton::clicked, this, [handler] { plat::guarded(handler); });
        return b;
    };
    BtnCheck0 = button(QStringLiteral("&A.检测库存金额与进销存不平衡的数据"), 0, 0, [this] { check(0); });
    BtnRepair0 = button(QStringLiteral("&B.修复库存金额与进销存不平衡的数据"), 0, 1, [this] { repair(0); });
    BtnCheck1 = button(QStringLiteral("&E.检测进销存不合理的数据 ,数量为零但金额不为零"), 1, 0, [this] { check(1); });
    BtnRepair1 = button(QStringLiteral("&F.修复检测进销存不合理数据,数量为零但金额不为零"), 1, 1, [this] { repair(1); });
    BtnCheck2 = button(QStringLiteral("&G.检测库存不合理的数据 ,数量为零但金额不为零"), 2, 0, [this] { check(2); });
    BtnRepair2 = button(QStringLiteral("&H.修复库存不合理的数据 ,数量为零但金额不为零"), 2, 1, [this] { repair(2); });
    BtnDocuments = button(QStringLiteral("&C. 修复进出库单据,使单头数据与明细总数平衡"), 3, 0, [this] { repairDocuments(); });
    auto *exit = new QToolButton(top);
    exit->setDefaultAction(ActExit);
    g->addWidget(exit, 3, 1, Qt::AlignRight);
    lay->addWidget(top);
    AdoQry = new plat::ClientDataSet(this);
    Dbg1 = new plat::DataGrid(this);
    Dbg1->setObjectName(QStringLiteral("Dbg1"));
    Dbg1->setDataSet(AdoQry);
    Dbg1->setReadOnly(true);
    lay->addWidget(Dbg1, 1);
}

void TFmRepairDb::check(int kind)
{
    // On failure the dataset is closed, so the grid does not keep showing the rows of an earlier
    // check.
    if (!FetchData(AdoQry, QStringLiteral("exec Proc_RepairStock 0,%1").arg(kind))) {
        AdoQry->close();
        return;
    }
    // Each kind's result is captioned from the GoodsInout field names.
    setDbgrid({Dbg1}, {QString()});
    loadCaptions({QStringLiteral("GoodsInout")}, {AdoQry});
    LoadFieldLayout(QString());
}

bool TFmRepairDb::mayRepair()
{
    if (CheckUserPriv())
        return true;
    MsgErrBox(QStringLiteral("您没有修复库存数据的权限,请与系统管理员联系!"));
    return false;
}

void TFmRepairDb::repair(int kind)
{
    if (!mayRepair())
        return;
    QString err;
    if (!ExecMySql(QStringLiteral("exec Proc_RepairStock 1,%1").arg(kind), err, true)) {
        // A kind 2 error goes to the common-function message box instead of MsgErrBox. If no
        // common function is available, nothing is shown.
        if (kind == 2) {
            if (ICommonFunction *cf = CommonFunction())
                cf->Msgbox(err, 2052, QString(), 64);
            return;
        }
        MsgErrBox(err);
        return;
    }
    // Done only when the check finds nothing more; what is left stays in the grid.
    check(kind);
    // For example, if the re-check still lists 3 rows, the count 3 is reported and the rows stay
    // in the grid.
    if (AdoQry->isActive() && !AdoQry->isEmpty()) {
        MsgErrBox(QStringLiteral("修复后仍有%1条数据不能自动修复(库存数量与进销存结存不符),请按列表检查处理!")
                      .arg(AdoQry->recordCount()));
        return;
    }
    MsginfoBox(kind == 1 ? QStringLiteral("修复完毕") : QStringLiteral("修复完毕!"));
}

QString TFmRepairDb::documentsSql()
{
    return keskar::documentTotalsSql(
        {QStringLiteral("stockout"), QStringLiteral("stockin"), QStringLiteral("stockQum"), QStringLiteral("stockReturn")});
}

void TFmRepairDb::repairDocuments()
{
    if (!mayRepair())
        return;
    // Any answer other than IdYes leaves the documents untouched.
    if (MsgYesnoBox(QStringLiteral("将按明细重新计算未月结期间各进出库单据的单头合计(明细金额不变;已月结期间的单据不变),"
                                   "\r\r========>继续吗?"))
        != plat::IdYes)
        return;
    QString err;
    if (ExecMySql(documentsSql(), err, true))
        MsginfoBox(QStringLiteral("修复完毕"));
    else
        MsgErrBox(err);
}
