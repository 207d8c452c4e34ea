// A stand-in for the main window in window tests: the real common functions (message
// boxes, dialog dispatch through the class registry), a logon record and a theme, and
// a record of what the windows asked of it (status texts, log entries). It reaches no
// server; a test program that needs one overrides the server calls. Its users link the
// common functions themselves.
#pragma once

#include "CommFunction.h"
#include "MainFormStub.h"

#include <QWidget>

class TestShellBase : public QWidget, public MainFormStub
{
public:
    TCommFunction cf;

    ICommonFunction *GetCommonFunction() override { return &cf; }
};
