// The class registry as the package manager uses it: a module loaded with dlopen fills it,
// names are found whatever their letter case, windows come from the factory with their
// owner, and unloading the module empties its entries.
#include "ClassRegistry.h"
#include "LogonIntf.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <dlfcn.h>
#include <memory>

namespace {

// Constructed without a Qt parent, so the owner only lends its object name and the caller must
// delete the widget; with a null owner the name stays empty.
class TFmLocal : public QWidget
{
public:
    explicit TFmLocal(QObject *owner)
    {
        if (owner)
            setObjectName(owner->objectName());
    }
};

} // namespace

// The module path comes from PR_TEST_MODULE_DIR, which the build must define.
TEST(ClassRegistry, ModuleRegistersOnLoadAndUnregistersOnUnload)
{
    const QByteArray path = QByteArray(PR_TEST_MODULE_DIR) + "/TestRegistry.bpl";
    // The name must be unknown before loading; otherwise the checks after dlopen could pass
    // without the module having registered anything.
    ASSERT_EQ(ClassRegistry::Find(QStringLiteral("TFmTestLock")), nullptr);

    // Registration is expected to happen while the library loads, so no call into the module is
    // needed before the lookups below.
    void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();

    // Both spellings must return the same entry pointer, since letter case is ignored when
    // matching.
    TComponentClass upper = ClassRegistry::Find(QStringLiteral("TFmTestLock"));
    TComponentClass lower = ClassRegistry::Find(QStringLiteral("tfmtestlock"));
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper->ClassName, QStringLiteral("TFmTestLock"));
    EXPECT_NE(ClassRegistry::Find(QStringLiteral("TFMTESTPLAIN")), nullptr);
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmTest")), nullptr); // no prefix match
    EXPECT_TRUE(ClassRegistry::Names().contains(QStringLiteral("TFmTestPlain")));

    {
        // A window of the module, created with an owner and asked for its dialog interface
        // across the module boundary.
        QObject owner;
        owner.setObjectName(QStringLiteral("theOwner"));
        // The module's window records the owner it was given in its "ownerName" property.
        std::unique_ptr<QWidget> w(upper->createInstance(&owner));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->property("ownerName").toString(), QStringLiteral("theOwner"));
        ILockForm *lock = nullptr;
        // The interface is found from a plain QObject pointer even though the class is defined
        // inside the loaded module.
        ASSERT_TRUE(Supports(static_cast<QObject *>(w.get()), lock));
        lock->LockFrm();
        EXPECT_EQ(w->property("locked").toInt(), 1);
        ICommon *common = nullptr;
        ASSERT_TRUE(Supports(static_cast<QObject *>(w.get()), common));
        EXPECT_EQ(common->GetClassNameEx(), QStringLiteral("TFmTestLock"));

        std::unique_ptr<QWidget> plain(ClassRegistry::Find(QStringLiteral("tfmTestPlain"))->createInstance(nullptr));
        ASSERT_NE(plain, nullptr);
        // The plain class answers no ICommon, so asking by GUID alone gives false.
        EXPECT_FALSE(Supports(static_cast<QObject *>(plain.get()), ICommon::Guid));
    }

    // Both windows were destroyed at the end of the block above, before their code is unloaded;
    // dlclose returns 0 on success.
    ASSERT_EQ(dlclose(handle), 0);
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmTestLock")), nullptr);
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("tfmtestplain")), nullptr);
    EXPECT_FALSE(ClassRegistry::Names().contains(QStringLiteral("TFmTestPlain")));
}

TEST(ClassRegistry, LaterRegistrationHidesEarlierUntilRemoved)
{
    // The two names differ only in letter case, so lookup treats them as one name.
    const ComponentClass first{QStringLiteral("TFmShadow"), &CreateComponent<TFmLocal>};
    const ComponentClass second{QStringLiteral("tfmshadow"), &CreateComponent<TFmLocal>};
    ClassRegistry::Register(&first);
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFMSHADOW")), &first);
    ClassRegistry::Register(&second);
    // The newer entry shadows the older one, and removing it brings the older one back.
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmShadow")), &second);
    ClassRegistry::Unregister(&second);
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmShadow")), &first);
    ClassRegistry::Unregister(&first);
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmShadow")), nullptr);
    // An empty name never matches.
    EXPECT_EQ(ClassRegistry::Find(QString()), nullptr);
}

TEST(ClassRegistry, RegistrarScopeBoundsTheEntries)
{
    {
        // The registrar adds the entry for as long as it lives; leaving the block removes it,
        // which the last check confirms.
        const ClassRegistrar reg{PR_CLASS(TFmLocal)};
        TComponentClass cls = ClassRegistry::Find(QStringLiteral("tfmlocal"));
        ASSERT_NE(cls, nullptr);
        QObject owner;
        owner.setObjectName(QStringLiteral("app"));
        std::unique_ptr<QWidget> w(cls->createInstance(&owner));
        // TFmLocal's constructor copies the owner's name, which shows the factory passed the owner
        // through.
        EXPECT_EQ(w->objectName(), QStringLiteral("app"));
    }
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmLocal")), nullptr);
}
