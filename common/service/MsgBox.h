// The message boxes of the common functions: fixed captions, buttons and icons, and the
// text form chosen by language (1028 converts text and caption to traditional characters).
#pragma once

#include <QString>

int uMsgBoxEx(const QString& text, const QString& caption, int flags);
int uMsgbox(const QString& text, quint32 lang, const QString& caption, int flags);
int uMsgErrBox(const QString& text, quint32 lang);         // "错误", OK, stop icon (16)
int uMsginfoBox(const QString& text, quint32 lang);        // "提示信息", OK, information (64)
int uMsgokBox(const QString& text, quint32 lang);          // the same box as uMsginfoBox
int uMsgYesnoBox(const QString& text, quint32 lang);       // "确认", Yes/No, warning, No default (308)
int uMsgYesnoCancelBox(const QString& text, quint32 lang); // "确认", Yes/No/Cancel, warning, No default (307)
