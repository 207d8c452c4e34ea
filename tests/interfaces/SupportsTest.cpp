// Asking objects for interfaces by GUID: parents, several interfaces on one object,
// refusals, and objects that answer nothing.
#include "Application.h"
#include "Interfaces.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// A window answering two dialog interfaces, as a module window would.
class TwoDialogs : public QWidget, public ILockForm, public ISelectDate
{
public:
    // Counts LockFrm calls, so a test can tell whether the call reached this object.
    int locked = 0;

    // Each listed interface is answered by this one object, and ICommon is reached through them,
    // as the first Supports test shows.
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ILockForm, ISelectDate>(this, iid, out);
    }
    plat::Variant DoAnything(const plat::Variant &, const plat::Variant &, const plat::Variant &) override
    {
        return {};
    }
    QString GetClassNameEx() override { return QStringLiteral("TwoDialogs"); }
    // 7 is only a marker that the test reads back through ICommon.
    int GetFlag() override { return 7; }
    void LockFrm() override { ++locked; }
    bool SelectDate(TDateTime &D, const QString &, bool) override
    {
        // Writes a fixed marker date, 45000, so the caller can see the call reached this object.
        D = 45000;
        return true;
    }
};

} // namespace

TEST(Supports, FindsEachInterfaceAndParentsOfOneObject)
{
    TwoDialogs w;
    QObject *asObject = &w;

    ILockForm *lock = nullptr;
    // This overload takes the GUID explicitly and fills the typed out-pointer.
    ASSERT_TRUE(Supports(asObject, ILockForm::Guid, lock));
    lock->LockFrm();
    EXPECT_EQ(w.locked, 1);

    ISelectDate *date = nullptr;
    // This overload infers the GUID from the type of the out-pointer.
    ASSERT_TRUE(Supports(asObject, date));
    TDateTime d = 0;
    EXPECT_TRUE(date->SelectDate(d, QString(), false));
    EXPECT_EQ(d, 45000);

    // ICommon has one answer even though both interfaces derive from it.
    ICommon *common = nullptr;
    ASSERT_TRUE(Supports(asObject, common));
    EXPECT_EQ(common->GetClassNameEx(), QStringLiteral("TwoDialogs"));
    // The flag comes from the same object, which shows that the ICommon pointer is not a stray
    // cast.
    EXPECT_EQ(common->GetFlag(), 7);

    // Straight from the implementing class, and from a widget pointer.
    ISelectDate *direct = nullptr;
    ASSERT_TRUE(Supports(&w, direct));
    // Asking the concrete class and asking through QObject give the same interface pointer.
    EXPECT_EQ(direct, date);
    QWidget *asWidget = &w;
    // Only a boolean result is needed here, so no out-pointer is passed.
    EXPECT_TRUE(Supports(asWidget, ILockForm::Guid));

    // From one interface to another of the same object.
    ISelectDate *again = nullptr;
    // Querying from an interface pointer goes through IInterface and still reaches the object's
    // other interfaces.
    ASSERT_TRUE(Supports(static_cast<IInterface *>(lock), again));
    EXPECT_EQ(again, date);
}

TEST(Supports, RefusalYieldsNoInterface)
{
    TwoDialogs w;
    IMainForm *mf = reinterpret_cast<IMainForm *>(0x1); // must be overwritten
    // TwoDialogs does not list IMainForm, so the query is refused and the sentinel is cleared to
    // null.
    EXPECT_FALSE(Supports(static_cast<QObject *>(&w), mf));
    EXPECT_EQ(mf, nullptr);

    // A GUID that does not belong to the typed out-parameter is refused, not mis-cast.
    ILockForm *lock = reinterpret_cast<ILockForm *>(0x1);
    EXPECT_FALSE(Supports(static_cast<QObject *>(&w), ISelectDate::Guid, lock));
    EXPECT_EQ(lock, nullptr);

    // A bare QObject implements no interface at all, not even ICommon.
    QObject plain;
    ICommon *common = reinterpret_cast<ICommon *>(0x1);
    EXPECT_FALSE(Supports(&plain, common));
    EXPECT_EQ(common, nullptr);

    QObject *none = nullptr;
    // A null object gives false rather than being dereferenced.
    EXPECT_FALSE(Supports(none, ICommon::Guid));
}

TEST(Guid, ParsesTheRegistryTextForm)
{
    // fromText is constexpr, so the parsing below is checked while compiling: the first group
    // fills Data1, the next two fill Data2 and Data3, and the last two groups fill the eight Data4
    // bytes in order, so "819D-3455425E2692" gives Data4[0]=0x81, Data4[1]=0x9D and Data4[7]=0x92.
    constexpr GUID g = GUID::fromText("{2294E25A-A02D-4B99-819D-3455425E2692}");
    static_assert(g.Data1 == 0x2294E25Au && g.Data2 == 0xA02D && g.Data3 == 0x4B99);
    static_assert(g.Data4[0] == 0x81 && g.Data4[1] == 0x9D && g.Data4[7] == 0x92);
    static_assert(g == ICommon::Guid);
    // Lowercase hex digits parse to the same value as uppercase ones.
    static_assert(GUID::fromText("{0b85182a-223a-4d92-a9e1-890cf575b5c4}") == ISelectDate::Guid);

    const struct
    {
        GUID guid;
        const char *text;
    } cases[] = {
        {IMainForm::Guid, "{39454E04-D800-4A82-8E34-4A0C2698B2B8}"},
        {ICommonFunction::Guid, "{558EC606-CF70-4475-8371-65D1FF5F14DF}"},
        {ISelectProvider::Guid, "{7360330F-09BC-45E8-836A-BA3C12960BAD}"},
        {IInterface::Guid, "{00000000-0000-0000-C000-000000000046}"},
    };
    // toString must give back the uppercase, braced text exactly as written.
    for (const auto &c : cases)
        EXPECT_EQ(c.guid.toString(), QString::fromLatin1(c.text));
}

TEST(Guid, EveryInterfaceHasItsOwnGuid)
{
    const GUID all[] = {ICommon::Guid, IMainForm::Guid, ICommonFunction::Guid, IHzSpell::Guid,
                        IViewDetailBill::Guid, ILogonMgr::Guid, ILockForm::Guid, IChangePasswd::Guid,
                        IShowAbout::Guid, IInputQueryEx::Guid, IAccountMgr::Guid, IEntryPasswd::Guid,
                        ISelectGoods::Guid, ISelectDepart::Guid, ISelectMainKinds::Guid, ISelectPurBill::Guid,
                        ISelectContract::Guid, ISelectCar::Guid, ISelectCarType::Guid, ISelectCustomer::Guid,
                        ISelectiande::Guid, ISelectEmp::Guid, ISelectProvider::Guid, IQryGoodsinout::Guid,
                        ISelectDate::Guid, ISelectColor::Guid, ISelectPictureDialog::Guid, ICalcExpre::Guid,
                        IExportData::Guid, IDowage::Guid, IDoBank::Guid, IArnolt::Guid, ILayOut::Guid};
    // Any two equal GUIDs would merge in the set, making its size smaller than the array.
    QSet<QString> seen;
    for (const GUID &g : all)
        seen.insert(g.toString());
    EXPECT_EQ(seen.size(), int(std::size(all)));
}

TEST(CommonDlgRegistry, RowsAndRefusals)
{
    // Each row joins the module file and the class name with a semicolon.
    EXPECT_EQ(CommonDlgModuleString(DtlLogon), QStringLiteral("Sennoc.bpl;TfmUserLogon"));
    EXPECT_EQ(CommonDlgModuleString(DtlExportData), QStringLiteral("Quillet.bpl;TfmExport"));
    EXPECT_EQ(CommonDlgModuleString(DtlCalcExp), QStringLiteral("Ormalt.bpl;TFmExpress"));
    EXPECT_EQ(CommonDlgModuleString(DtlWage), QStringLiteral("wage.bpl;TFmWage"));
    // Each value here is expected to find no row, and the string for a missing row is empty.
    for (int outside : {-1, 28, 200, 255})
    {
        EXPECT_FALSE(CommonDlgRowOf(outside).has_value()) << outside;
        EXPECT_TRUE(CommonDlgModuleString(outside).isEmpty()) << outside;
    }
    // A value that only fits the byte type names no row either.
    EXPECT_FALSE(CommonDlgRowOf(static_cast<TCommonDlgType>(28)).has_value());
}

TEST(ApplicationMainForm, ForgottenWhenTheWindowGoesAway)
{
    {
        TwoDialogs mainWindow;
        // Storing the window makes it the application's main form until it is destroyed.
        SetApplicationMainForm(&mainWindow);
        EXPECT_EQ(ApplicationMainForm(), &mainWindow);
        // The window is stored, but since it answers no IMainForm, the interface lookup yields
        // null.
        EXPECT_EQ(ApplicationMainFormIntf(), nullptr); // answers no IMainForm
    }
    // Destroying the window clears the stored main form, so no dangling pointer is returned.
    EXPECT_EQ(ApplicationMainForm(), nullptr);
    EXPECT_EQ(ApplicationMainFormIntf(), nullptr);
}
