// The personnel windows known by class name while Arnolt.bpl is loaded.
#include "Employee.h"
#include "Leavelst.h"
#include "QryEmp.h"
#include "Reminder.h"

#include "ClassRegistry.h"

namespace {
const ClassRegistrar registrar{PR_CLASS(TFmEmployee), PR_CLASS(TFmLeavelst), PR_CLASS(TQryEmp), PR_CLASS(TFmReminder)};
}
