// The message boxes of the common functions; see MsgBox.h.
#include "MsgBox.h"

#include "GB2312ToBIG5.h"

#include "Dialogs.h"

#include <QApplication>

// Hands the text, caption and flags to plat::messageBox unchanged, with whatever window is active
// at the call as the box's owner (possibly none); the answer is whatever plat::messageBox returns.
int uMsgBoxEx(const QString& text, const QString& caption, int flags)
{
    return plat::messageBox(text, caption, unsigned(flags), QApplication::activeWindow());
}

int uMsgbox(const QString& text, quint32 lang, const QString& caption, int flags)
{
    // Text and caption are both converted, so the fixed simplified captions of the boxes below are
    // converted too; every other language value shows both as given.
    if (lang == 1028)
        return uMsgBoxEx(GBtoBIG5Text(text), GBtoBIG5Text(caption), flags);
    return uMsgBoxEx(text, caption, flags);
}

int uMsgErrBox(const QString& text, quint32 lang)
{
    return uMsgbox(text, lang, QStringLiteral("错误"), plat::MbOk | plat::MbIconError);
}

int uMsginfoBox(const QString& text, quint32 lang)
{
    return uMsgbox(text, lang, QStringLiteral("提示信息"), plat::MbOk | plat::MbIconInformation);
}

int uMsgokBox(const QString& text, quint32 lang)
{
    // Forwards straight to uMsginfoBox, so a change to the information box changes this one as
    // well.
    return uMsginfoBox(text, lang);
}

int uMsgYesnoBox(const QString& text, quint32 lang)
{
    // MbDefButton2 makes No the default button, so pressing Enter without choosing answers No.
    return uMsgbox(text, lang, QStringLiteral("确认"), plat::MbYesNo | plat::MbIconWarning | plat::MbDefButton2);
}

int uMsgYesnoCancelBox(const QString& text, quint32 lang)
{
    return uMsgbox(text, lang, QStringLiteral("确认"),
                   plat::MbYesNoCancel | plat::MbIconWarning | plat::MbDefButton2);
}
