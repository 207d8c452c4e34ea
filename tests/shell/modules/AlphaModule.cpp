// A tiny run-time module for the shell tests: two MDI-style windows whose class
// names begin alike, each recording the module id it was sent.
#include "interfaces/ClassRegistry.h"
#include "interfaces/MainIntf.h"
#include "platform/ui/Form.h"

namespace {

// Shared base of both windows: each subclass passes only its class name, which becomes the window
// title and the name GetClassNameEx reports.
class TestWindowBase : public plat::Form, public virtual ICommon
{
public:
    explicit TestWindowBase(QWidget *parent, const char *name) : plat::Form(parent), m_name(name)
    {
        setWindowTitle(QString::fromLatin1(name));
        resize(320, 200);
    }
    plat::Variant DoAnything(const plat::Variant &, const plat::Variant &, const plat::Variant &) override { return {}; }
    QString GetClassNameEx() override { return QString::fromLatin1(m_name); }
    int GetFlag() override { return 0; }
    bool QueryInterface(const IID &iid, void **out) override { return QueryInterfaces<>(this, iid, out); }

protected:
    // Each id sent is appended to the "receivedIds" property list, in order and with duplicates
    // kept; the first call starts from an empty list because the property is not set yet.
    void onModuleId(int moduleId) override
    {
        QList<QVariant> ids = property("receivedIds").toList();
        ids.append(moduleId);
        setProperty("receivedIds", ids);
    }

private:
    // Holds the pointer as given, so the name must outlive the window.
    const char *m_name;
};

class TFmAlpha : public TestWindowBase
{
public:
    explicit TFmAlpha(QWidget *parent) : TestWindowBase(parent, "TFmAlpha") {}
};

class TFmAlphaEx : public TestWindowBase
{
public:
    explicit TFmAlphaEx(QWidget *parent) : TestWindowBase(parent, "TFmAlphaEx") {}
};

} // namespace

// Built at namespace scope, so it is constructed when the module loads, with both classes.
static const ClassRegistrar registrar{PR_CLASS(TFmAlpha), PR_CLASS(TFmAlphaEx)};
