// A code the clerk types into a bound box (a warehouse, a supplier, a person, a truck, a
// contract) is looked up when the box is left, not at save: what the code names fills the
// boxes beside it at once, and a code that names nothing is refused there with its message,
// the box keeping the text for correction (the save refuses it again while it stands).
#pragma once

#include "KeskarExport.h"

#include <QString>

#include <functional>

class TBaseFm;
namespace plat {
class ClientDataSet;
}

namespace keskar {

// Looks one typed code up (never blank, trimmed). Found: writes what it names into the row,
// may replace `code` by the code found (a prefix typed gives the whole code), and returns an
// empty text. Not found: returns the refusal to show.
using CodeLookup = std::function<QString(QString &code)>;

// Runs `look` whenever `field` of `ds` takes a non-blank value while `active` says so (a
// picker's own writes, a read or a browsing window skip it). A refusal is shown through the
// window's error box and the value is not taken.
KESKAR_EXPORT void lookUpTypedCode(TBaseFm &window, plat::ClientDataSet *ds, const QString &field,
                                   std::function<bool()> active, CodeLookup look);

// The refusal of a typed code that names nothing: "员工[B0]不存在,请重新输入或选择!" for what "员工".
KESKAR_EXPORT QString unknownCodeText(const QString &what, const QString &typed);

} // namespace keskar
