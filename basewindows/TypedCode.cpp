/*
 * Hooks a validation callback onto one field of a data set so a typed code is looked up as soon as
 * it is set, and builds the refusal text for unknown codes.
 */
#include "TypedCode.h"

#include "BaseFm.h"

#include "Abort.h"
#include "ClientDataSet.h"

namespace keskar {

void lookUpTypedCode(TBaseFm &window, plat::ClientDataSet *ds, const QString &field, std::function<bool()> active,
                     CodeLookup look)
{
    // The window is captured by reference, so it must outlive the data set's validation hook.
    ds->onFieldValidate(field, [&window, active = std::move(active), look = std::move(look)](plat::Field &, plat::Variant &value) {
        QString code = value.isEmptyOrNull() ? QString() : value.toString().trimmed();
        if (code.isEmpty() || (active && !active()))
            return;
        const QString refusal = look(code);
        if (!refusal.isEmpty()) {
            if (ICommonFunction *cf = window.CommonFunction())
                cf->MsgErrBox(refusal);
            // Aborting after the error box keeps the value from being taken.
            plat::abortSilently();
        }
        // Stores the trimmed code, or the one look put in its place: typed " B0 " is stored as
        // "B0".
        value = plat::Variant(code);
    });
}

QString unknownCodeText(const QString &what, const QString &typed)
{
    return QStringLiteral("%1[%2]不存在,请重新输入或选择!").arg(what, typed);
}

} // namespace keskar
