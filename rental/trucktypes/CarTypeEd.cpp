/*
 * Edits one pump-truck type: a name, a note and three commission values bound to a carType row of
 * the list's data set. Saving refuses an empty name. On an existing row, a changed name is refused
 * while trucks still carry the old name; otherwise saveRename writes the row and renames the type
 * on contract lines itself, then posts locally. New rows and unchanged names use the base save.
 * doCarTypeEd reuses one shared editor and rebinds it on each call.
 */
#include "CarTypeEd.h"
#include "SaveChecks.h"

#include "DbEditors.h"
#include "SqlText.h"

#include <QVBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QPointer>

TFmCarTypeEd::TFmCarTypeEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmCarTypeEd"));
    setWindowTitle(QStringLiteral("编辑"));
    resize(380, 300);
    auto *form = new QFormLayout;
    form->setContentsMargins(16, 12, 16, 8);
    EdCtName = new plat::DbEdit(this);
    EdCtName->setObjectName(QStringLiteral("EdCtName"));
    EdCtNote = new plat::DbEdit(this);
    EdCtNote->setObjectName(QStringLiteral("EdCtNote"));
    form->addRow(QStringLiteral("泵车类别:"), EdCtName);
    form->addRow(QStringLiteral("备    注:"), EdCtNote);
    auto *box = new QGroupBox(QStringLiteral("员工提成"), this);
    auto *bf = new QFormLayout(box);
    EdTcPrc = new plat::DbNumberEdit(box);
    EdTcPrc->setObjectName(QStringLiteral("EdTcPrc"));
    EdTcXs = new plat::DbNumberEdit(box);
    EdTcXs->setObjectName(QStringLiteral("EdTcXs"));
    EdTcFl = new plat::DbNumberEdit(box);
    EdTcFl->setObjectName(QStringLiteral("EdTcFl"));
    bf->addRow(QStringLiteral("每单提成单价"), EdTcPrc);
    bf->addRow(QStringLiteral("每单提成保底小时"), EdTcXs);
    bf->addRow(QStringLiteral("每单提成保底方量"), EdTcFl);
    form->addRow(box);
    BodyLayout->addLayout(form);
    BodyLayout->addStretch(1);
}

void TFmCarTypeEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    EdCtName->setDataField(ds, QStringLiteral("ctname"));
    EdCtNote->setDataField(ds, QStringLiteral("ctnote"));
    EdTcPrc->setDataField(ds, QStringLiteral("tcprc"));
    EdTcXs->setDataField(ds, QStringLiteral("tcxs"));
    EdTcFl->setDataField(ds, QStringLiteral("tcfl"));
}

// Counts the car rows whose pumps column holds the quoted type name. It returns -1 when the fetch
// fails or yields no row, so callers can tell an unreadable count from zero.
int carTypeTruckCount(TBaseFm *window, const QString &ctName)
{
    plat::ClientDataSet count;
    if (!window->FetchData(&count, QStringLiteral("select count(*) from car where pumps=%1").arg(QuotedStr(ctName)))
        || count.isEmpty())
        return -1;
    return int(count.field(0).asInteger());
}

bool TFmCarTypeEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    const plat::Field &name = ds->fieldByName(QStringLiteral("ctname"));
    // The empty-name check comes first, so an emptied name never reaches the rename path.
    if (name.asString().isEmpty()) {
        refuseSave(*ds, {QStringLiteral("泵车类型不能为空!"), QStringLiteral("ctname")});
        return false;
    }
    // Only an edited row has an old name to compare with; an inserted row always takes the base
    // save.
    const bool editing = ds->state() == plat::DataSetState::Edit;
    const QString oldName = name.oldValue().toString();
    if (editing && name.asString() != oldName) {
        const int trucks = carTypeTruckCount(this, oldName);
        // Any nonzero count stops the save. With 3 trucks on the old name the user sees the in-use
        // message. With -1 the save stops without another message. Only 0 continues to saveRename.
        if (trucks != 0) {
            if (trucks > 0)
                refuseSave(*ds, {QStringLiteral("泵车类型已引用,不能修改!"), QStringLiteral("ctname")});
            return false;
        }
        // A rename bypasses the base save entirely, because it must also change ctname on the
        // ContractDtl lines that carry the old name.
        return saveRename(oldName, name.asString(), Err);
    }
    return TFmBillBaseEd::DoSave(Err);
}

bool TFmCarTypeEd::saveRename(const QString &oldName, const QString &newName, QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    auto value = [&](const char *field) { return ds->fieldByName(QLatin1String(field)); };
    // Commission values go into the SQL unquoted with two decimals, so 12.5 becomes 12.50.
    auto number = [&](const char *field) { return QString::number(value(field).asFloat(), 'f', 2); };
    // The first statement finds the carType row by ctno; the second finds contract lines by the
    // old name (%7). %1 is the new name in both statements.
    const QString sql =
        QStringLiteral("update carType set ctname=%1,ctnote=%2,tcprc=%3,tcxs=%4,tcfl=%5 where ctno=%6;\n"
                       "update ContractDtl set ctname=%1 where ctname=%7")
            .arg(QuotedStr(newName), QuotedStr(value("ctnote").asString()), number("tcprc"), number("tcxs"),
                 number("tcfl"), QString::number(value("ctno").asInteger()), QuotedStr(oldName));
    // On failure Err carries the error and the data set is left unposted in Edit state.
    if (!FMainForm->ExecMySQL(sql, Err, true))
        return false;
    // The SQL already wrote the row; posting and then merging the change log leaves the local data
    // set with no pending change for it.
    ds->post();
    ds->mergeChangeLog();
    return true;
}

namespace {
// Shared editor instance; QPointer resets to null if the window is destroyed, so doCarTypeEd
// builds a new one.
QPointer<TFmCarTypeEd> g_carTypeEd;
} // namespace

bool doCarTypeEd(plat::ClientDataSet *DataSet)
{
    if (!g_carTypeEd)
        g_carTypeEd = new TFmCarTypeEd;
    g_carTypeEd->FTableName = QStringLiteral("carType");
    g_carTypeEd->FKeyField = QStringLiteral("ctno");
    g_carTypeEd->setDataSet(DataSet);
    g_carTypeEd->bindFields();
    // Returns true only when the dialog closes with OK.
    return g_carTypeEd->showModal() == plat::mrOk;
}
