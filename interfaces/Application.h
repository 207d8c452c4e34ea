// The application's main form, as module windows and the common functions find it: the
// shell sets it once its main window exists and clears it before the window goes away.
// Callers ask it for IMainForm with Supports().
#pragma once

#include "InterfacesExport.h"

class QObject;
class IMainForm;

INTERFACES_EXPORT void SetApplicationMainForm(QObject *mainForm);
INTERFACES_EXPORT QObject *ApplicationMainForm();
// IMainForm of the main form, nullptr when there is none or it does not answer.
INTERFACES_EXPORT IMainForm *ApplicationMainFormIntf();
