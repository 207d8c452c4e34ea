// Out-of-line destructors give each interface one type identity shared by every module,
// so that casts and queries agree across loaded modules.
#include "Application.h"
#include "CommonDlg.h"
#include "Guid.h"
#include "LogonIntf.h"
#include "MainIntf.h"
#include "OtherIntf.h"
#include "PickerIntf.h"

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "ServerCalls.h"

#include <QPointer>

IInterface::~IInterface() = default;
ICommon::~ICommon() = default;
IMainForm::~IMainForm() = default;

bool IMainForm::GetDataInto(const QString &SQL, plat::ClientDataSet &DataSet)
{
    // Only a byte array can carry a packet, so an empty, null or other Variant returns false
    // before DataSet is touched.
    const plat::Variant v = GetData(SQL);
    if (v.isEmptyOrNull() || v.type() != plat::Variant::Type::Bytes)
        return false;
    // GetData hands the packet itself, or the zlib stream as it came.
    QByteArray bytes = v.toBytes();
    // Bytes that are neither a binary packet nor XML text (starting with '<') are taken to be the
    // zlib stream and inflated; a plain packet is loaded unchanged.
    if (!plat::DataPacket::looksBinary(bytes) && !bytes.startsWith('<'))
        bytes = plat::zlibInflate(bytes);
    DataSet.loadPacket(plat::DataPacket::fromBytes(bytes));
    return true;
}
bool IMainForm::UpdateDataSetThen(plat::ClientDataSet *DataSet, const QString &TableName, const QString &KeyFields,
                                  const QString &ThenSql, QString &ErrMsg)
{
    // With no connection there is nothing to send to, so the call fails with a message and
    // DataSet's changes stay pending.
    plat::ServerConnection *conn = GetConnection();
    if (!conn) {
        ErrMsg = QStringLiteral("没有连接到服务器,数据没有保存.");
        return false;
    }
    // The ServerCalls object wraps the connection only for this call; the data set, table and key
    // fields travel together as one argument, with ThenSql beside it.
    plat::ServerCalls calls(*conn);
    return calls.updateDataSetThen({DataSet, TableName, KeyFields}, ThenSql, ErrMsg);
}

ICommonFunction::~ICommonFunction() = default;
IHzSpell::~IHzSpell() = default;
IViewDetailBill::~IViewDetailBill() = default;

ILogonMgr::~ILogonMgr() = default;
ILockForm::~ILockForm() = default;
IChangePasswd::~IChangePasswd() = default;
IShowAbout::~IShowAbout() = default;
IInputQueryEx::~IInputQueryEx() = default;
IAccountMgr::~IAccountMgr() = default;
IEntryPasswd::~IEntryPasswd() = default;

ISelectGoods::~ISelectGoods() = default;
ISelectDepart::~ISelectDepart() = default;
ISelectMainKinds::~ISelectMainKinds() = default;
ISelectPurBill::~ISelectPurBill() = default;
ISelectContract::~ISelectContract() = default;
ISelectCar::~ISelectCar() = default;
ISelectCarType::~ISelectCarType() = default;
ISelectCustomer::~ISelectCustomer() = default;
ISelectiande::~ISelectiande() = default;
ISelectEmp::~ISelectEmp() = default;
ISelectProvider::~ISelectProvider() = default;
IQryGoodsinout::~IQryGoodsinout() = default;
ISelectDate::~ISelectDate() = default;
ISelectColor::~ISelectColor() = default;
ISelectPictureDialog::~ISelectPictureDialog() = default;
ICalcExpre::~ICalcExpre() = default;

IExportData::~IExportData() = default;
IDowage::~IDowage() = default;
IDoBank::~IDoBank() = default;
IArnolt::~IArnolt() = default;
ILayOut::~ILayOut() = default;

QString GUID::toString() const
{
    // Each field is zero-padded to its width: Data2 = 0x4B becomes "004b", then "004B" after
    // toUpper. Data4[0..1] close the fourth group and Data4[2..7] make up the fifth.
    QString s = QStringLiteral("{%1-%2-%3-%4%5-")
                    .arg(Data1, 8, 16, QLatin1Char('0'))
                    .arg(Data2, 4, 16, QLatin1Char('0'))
                    .arg(Data3, 4, 16, QLatin1Char('0'))
                    .arg(Data4[0], 2, 16, QLatin1Char('0'))
                    .arg(Data4[1], 2, 16, QLatin1Char('0'));
    for (int i = 2; i < 8; ++i)
        s += QStringLiteral("%1").arg(Data4[std::size_t(i)], 2, 16, QLatin1Char('0'));
    s += QLatin1Char('}');
    return s.toUpper();
}

QString CommonDlgModuleString(int value)
{
    // Out-of-range values such as -1 or 28 give an empty string instead of indexing the table;
    // value 1 gives "Quillet.bpl;TfmExport".
    const auto row = CommonDlgRowOf(value);
    if (!row)
        return {};
    return QString::fromLatin1(row->ModuleFile) + QLatin1Char(';') + QString::fromLatin1(row->ClassName);
}

namespace {
// Created on first use. QPointer empties itself when the registered form is destroyed, so
// ApplicationMainForm then returns nullptr instead of a dangling pointer.
QPointer<QObject> &mainFormSlot()
{
    static QPointer<QObject> slot;
    return slot;
}
} // namespace

void SetApplicationMainForm(QObject *mainForm)
{
    // Replaces any earlier form; passing nullptr clears the registration.
    mainFormSlot() = mainForm;
}

QObject *ApplicationMainForm()
{
    return mainFormSlot().data();
}

IMainForm *ApplicationMainFormIntf()
{
    // Stays nullptr when no form is registered or the form does not implement IMainForm, because
    // Supports writes nullptr in both cases.
    IMainForm *mf = nullptr;
    Supports(ApplicationMainForm(), mf);
    return mf;
}
