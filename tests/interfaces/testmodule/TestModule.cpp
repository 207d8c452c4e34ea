// A tiny run-time module for the class-registry tests: two window classes, one of which
// answers a dialog interface, registered by a static registrar while the module is loaded.
#include "ClassRegistry.h"
#include "LogonIntf.h"

#include <QWidget>

namespace {

class TFmTestLock : public QWidget, public ILockForm
{
public:
    explicit TFmTestLock(QObject *owner)
    {
        setObjectName(QStringLiteral("lockWindow"));
        if (owner)
            setProperty("ownerName", owner->objectName());
    }
    bool QueryInterface(const IID &iid, void **out) override { return QueryInterfaces<ILockForm>(this, iid, out); }
    plat::Variant DoAnything(const plat::Variant &, const plat::Variant &, const plat::Variant &) override
    {
        return {};
    }
    QString GetClassNameEx() override { return QStringLiteral("TFmTestLock"); }
    int GetFlag() override { return 0; }
    void LockFrm() override { setProperty("locked", property("locked").toInt() + 1); }
};

class TFmTestPlain : public QWidget
{
public:
    explicit TFmTestPlain(QWidget *parent) : QWidget(parent) {}
};

const ClassRegistrar registrar{PR_CLASS(TFmTestLock), PR_CLASS(TFmTestPlain)};

} // namespace
