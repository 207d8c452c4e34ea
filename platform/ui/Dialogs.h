// The one seam through which every message box and modal dialog runs.
//
// In the program the seam shows the real box or runs the dialog modally. A test
// installs a handler (see ScriptedDialogs) that answers each request in advance,
// so no test ever waits for a person and an unexpected box fails the test.
//
// Message boxes take the classic style word: buttons in the low four bits
// (MbOk, MbOkCancel, MbYesNo, ...), the icon in bits 4-7 (MbIconError 16,
// MbIconQuestion 32, MbIconWarning 48, MbIconInformation 64) and the default
// button in bits 8-9. They return the classic answer ids (IdOk 1 ... IdNo 7).
#pragma once

#include "PlatformUiExport.h"

#include <QFont>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace plat {

enum MessageStyle : unsigned {
    MbOk = 0x0,
    MbOkCancel = 0x1,
    MbAbortRetryIgnore = 0x2,
    MbYesNoCancel = 0x3,
    MbYesNo = 0x4,
    MbRetryCancel = 0x5,
    MbIconError = 0x10,
    MbIconQuestion = 0x20,
    MbIconWarning = 0x30,
    MbIconInformation = 0x40,
    MbDefButton2 = 0x100,
    MbDefButton3 = 0x200,
};

enum DialogAnswer : int {
    IdNone = 0,
    IdOk = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7,
};

// One request that passes the seam.
struct ModalRequest {
    enum Kind { Message, Dialog, Font, Color, OpenFile, SaveFile };
    Kind kind = Message;
    QString text;      // message text; for file requests the name filter
    QString caption;   // window caption
    unsigned style = 0; // message style word
    QWidget *dialog = nullptr; // Dialog: the window being run modally (already shown)
    QString className;          // Dialog: the window's class name (metaObject)
    QVariant value;             // Font/Color/OpenFile/SaveFile: the initial value
};

// A handler answers a request. For Message: the answer id. For Dialog: the
// modal result (the handler may also drive the window and close it itself).
// For Font/Color/OpenFile/SaveFile: 1 to accept `*out` (set it), 0 to cancel.
using ModalHandler = std::function<int(const ModalRequest &, QVariant *out)>;

// Installs a handler; an empty one restores the real boxes. Returns the old one.
PLATFORMUI_EXPORT ModalHandler setModalHandler(ModalHandler handler);
PLATFORMUI_EXPORT bool hasModalHandler();

// Shows a message box and returns the answer id. Once it is gone the keys are back in the box
// or grid cell that held them, its text selected (KeysComeBack, RefusedInput.h).
PLATFORMUI_EXPORT int messageBox(const QString &text, const QString &caption, unsigned style,
                                 QWidget *parent = nullptr);

// How many questions (message boxes of more than one button) the seam has asked so far, so
// that a step can tell whether it asked one.
PLATFORMUI_EXPORT int questionsAsked();

// Runs a modal window through the seam. `run` runs it for real and returns its
// result; `finish` ends it with a result when a handler answered it. The window
// has been shown (non-modally) before a handler sees it, the value in the box that has its
// keys selected (offerKeys); once it is gone, the keys are back where they were before it.
PLATFORMUI_EXPORT int runModal(QWidget *dialog, const std::function<int()> &run,
                               const std::function<void(int)> &finish);

// Standard choosers through the seam. Each returns false when cancelled.
// The file choosers follow one rule for every file dialog: a name without an existing folder of
// its own is proposed in the folder this user chose last (while it exists), else the documents
// folder, else the home folder (exportFolder()), never the program's folder; the folder of the
// file chosen is remembered for the next proposal. A name chosen to save whose extension names
// another format than the filter's (".csv" for "Excel (*.xlsx)") gets the filter's extension.
PLATFORMUI_EXPORT bool chooseFont(QFont *font, QWidget *parent = nullptr, const QString &caption = QString());
PLATFORMUI_EXPORT bool chooseColor(QColor *color, QWidget *parent = nullptr, const QString &caption = QString());
PLATFORMUI_EXPORT bool chooseOpenFile(QString *fileName, const QString &filter, QWidget *parent = nullptr,
                                      const QString &caption = QString());
PLATFORMUI_EXPORT bool chooseSaveFile(QString *fileName, const QString &filter, QWidget *parent = nullptr,
                                      const QString &caption = QString());
// The name with `extension` (with or without the dot) in place of an extension that names another
// file format ("表.csv" becomes "表.xlsx"); a name without one gets it appended when
// `appendWhenMissing`; any other name is left as it is.
PLATFORMUI_EXPORT QString fileNameForFormat(const QString &fileName, const QString &extension,
                                            bool appendWhenMissing = true);
// What every export and saved print tells the user once the file is written: where it went
// ("数据已导出到文件:" and the full name on the next line).
PLATFORMUI_EXPORT QString fileWrittenText(const QString &fileName);

} // namespace plat
