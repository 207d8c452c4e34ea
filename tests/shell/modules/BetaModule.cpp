// A tiny run-time module for the shell tests: one window of the plain form style
// (shown modally by the shell) that records the module ids it was sent and
// whether a request reached it while it was shown.
#include "interfaces/ClassRegistry.h"
#include "interfaces/MainIntf.h"
#include "platform/ui/Form.h"

namespace {

class TFmBeta : public plat::Form, public virtual ICommon
{
public:
    explicit TFmBeta(QWidget *parent) : plat::Form(parent)
    {
        setWindowTitle(QStringLiteral("TFmBeta"));
        setProperty("formStyle", QStringLiteral("normal"));
        resize(300, 180);
    }
    plat::Variant DoAnything(const plat::Variant &, const plat::Variant &, const plat::Variant &) override { return {}; }
    QString GetClassNameEx() override { return QStringLiteral("TFmBeta"); }
    int GetFlag() override { return 0; }
    bool QueryInterface(const IID &iid, void **out) override { return QueryInterfaces<>(this, iid, out); }

protected:
    void onModuleId(int moduleId) override
    {
        QList<QVariant> ids = property("receivedIds").toList();
        ids.append(moduleId);
        setProperty("receivedIds", ids);
    }
};

} // namespace

static const ClassRegistrar registrar{PR_CLASS(TFmBeta)};
