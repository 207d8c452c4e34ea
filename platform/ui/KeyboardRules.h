// The keyboard rules every window of the program shares, applied by the form's key preview
// (Form::previewKey) before the focused control sees the key:
//   - Enter on a focused push or tool button presses it (Enter elsewhere moves the focus);
//   - Alt+letter runs the command the window shows and enables whose caption marks that
//     letter ("&Q查询", "&O.确定"): a button or tool button, else an item of a menu that a shown
//     button drops down or a menu bar holds; an action the window holds but places nowhere
//     (a base window's 新增 in a picker) never runs by a letter. Once per press (a held key's
//     repeats run nothing, so they never reach the window behind one that the command
//     closed); an Alt+letter that names no command is no text and never
//     reaches the focused box; the command takes what is typed first, as a click would
//     (takeTypingFor), and a value refused stops it;
//   - Esc in a window run modally presses its cancel or close command ("取消", "关闭", "退出").
#pragma once

#include "PlatformUiExport.h"

#include <QString>

class QAction;
class QKeyEvent;
class QWidget;

namespace plat {

// The letter a caption marks with '&' ("&Q查询" -> 'Q', "确定&O" -> 'O'); a null char when none.
PLATFORMUI_EXPORT QChar markedLetter(const QString &caption);

// Presses the focused button for Enter; true when it did.
PLATFORMUI_EXPORT bool pressFocusedButton(QWidget *focus);

// Runs the command of `scope` whose marked letter is the key's letter, for Alt+letter;
// true when one ran, and for a repeat of a held Alt+letter, which runs nothing.
PLATFORMUI_EXPORT bool runMarkedCommand(QWidget *scope, const QKeyEvent *event);

// Presses the cancel or close command of `scope`; true when it has one.
PLATFORMUI_EXPORT bool pressCancelCommand(QWidget *scope);

} // namespace plat
