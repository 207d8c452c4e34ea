// TxAction: an action that carries a permission mask. A window enables each of
// its visible TxActions by the user's rights on its module (every bit of
// FPopedom must be held); plain actions are not gated.
#pragma once

#include "Action.h"

class PLATFORMUI_EXPORT TxAction : public plat::Action
{
    Q_OBJECT
public:
    explicit TxAction(QObject *parent = nullptr) : plat::Action(parent) {}
    TxAction(const QString &text, QObject *parent) : plat::Action(text, parent) {}
    TxAction(const QString &text, int popedom, const QString &popedomDesc, QObject *parent)
        : plat::Action(text, parent), FPopedom(popedom), FpopedomDesc(popedomDesc)
    {
    }

    int FPopedom = 0;       // permission mask
    QString FpopedomDesc;   // name of the right
    int FActionId = 0;
    QString FModuleFile;    // module string the action opens, if any
};
