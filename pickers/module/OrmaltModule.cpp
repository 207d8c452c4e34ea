// Makes the Ormalt windows known by class name while the module is loaded.
#include "FormulaEditor.h"
#include "GoodsLedger.h"
#include "GoodsPicker.h"
#include "RecordPickers.h"
#include "SmallDialogs.h"
#include "TreePickers.h"
#include "interfaces/ClassRegistry.h"

namespace {
// The registrar sits at namespace scope with internal linkage, so it is built when this unit is
// initialized and lives as long as the loaded module. The list holds fifteen PR_CLASS entries: the
// goods, department, kind and record pickers, the movement ledger, the formula editor and the
// classes of the small dialogs included above.
const ClassRegistrar registrar{PR_CLASS(TFmSelectGoodsinfo), PR_CLASS(TFmSelectDepartInfo),
                               PR_CLASS(TFmSelectMainkindsInfo), PR_CLASS(TFmSelectContract),
                               PR_CLASS(TFmSelectCar),          PR_CLASS(TFmSelectCarType),
                               PR_CLASS(TFmSelectCustomer),     PR_CLASS(TFmSelectiande),
                               PR_CLASS(TFmSelectEmp),          PR_CLASS(TFmSelectProvBill),
                               PR_CLASS(TFmQryGoodsinoutEx),    PR_CLASS(TFmExpress),
                               PR_CLASS(TFmSelectDate),         PR_CLASS(TFmSetColor),
                               PR_CLASS(TFmSelectPicture)};
}
