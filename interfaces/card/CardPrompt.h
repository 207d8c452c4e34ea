// Where the member-card managers show a message or ask their Yes/No question. The
// program uses message boxes; tests inject a prompt that records and answers.
#pragma once

#include "InterfacesExport.h"

#include <QString>

class INTERFACES_EXPORT CardPrompt
{
public:
    virtual ~CardPrompt();
    virtual void showMessage(const QString &text) = 0;
    // A warning question with Yes and No; true for Yes.
    virtual bool askYesNo(const QString &text) = 0;
};

// Message boxes of the desktop, through the program's one dialog seam (needs a QApplication).
class INTERFACES_EXPORT MessageBoxCardPrompt : public CardPrompt
{
public:
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
};
