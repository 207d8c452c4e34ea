// plat::Form: the one base widget of every window a module shows.
//
// The shell hosts a form either as an MDI child with a tab or runs it modally
// (showModal). A form frees itself when it closes (unless its close hook says
// otherwise). Lifecycle hooks, each run through plat::guarded:
//   onCreate    once, before the form is first shown (or by initialize())
//   onShow      each time the form is shown (first, or after it was hidden itself);
//               not when the window area shows it again with its frame
//   onActivate  each time it becomes the active window / active MDI child
//   onCloseQuery / onClose   when it is asked to close
//   onDestroy   right before a form that freed itself is deleted
// Descendants that override a hook call the base hook first.
//
// Window messages between the shell and a form are queued, never synchronous:
//   to the form:   postModuleId, postThemeChanged, postMainResized
//   to the shell:  FormHub::formActivated / formDestroyed (queued signals)
//
// Keys are seen before the focused control (the key is not consumed):
//   Enter / Shift+Enter move to the next / previous control, except in a grid
//   (any item view, its in-place editors included) or a memo; Ctrl+Enter does
//   nothing; Tab moves once (not in a grid); Esc sets the modal result Cancel
//   only in dialog mode. There is no default-button handling, so a button never
//   takes the Enter that moves the focus.
#pragma once

#include "PlatformUiExport.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

class QEventLoop;
class QKeyEvent;

namespace plat {

class ClientDataSet;

// Modal results (the classic values).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

enum class CloseAction { None, Hide, Free, Minimize };

// The shell connects to these; both are emitted from the event loop after the
// event that caused them (never inside the form's own call).
class PLATFORMUI_EXPORT FormHub : public QObject
{
    Q_OBJECT
public:
    static FormHub *instance();

Q_SIGNALS:
    void formActivated(quintptr handle); // the form's handle()
    void formDestroyed(quintptr handle); // the handle of a form that no longer exists

private:
    FormHub() = default;
};

class PLATFORMUI_EXPORT Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // A number that identifies the form to the shell (stays valid as a key after
    // the form is gone; never dereference it).
    quintptr handle() const { return reinterpret_cast<quintptr>(this); }

    // Runs onCreate once; show(), showModal() and the host call it as needed.
    void initialize();
    bool isInitialized() const { return m_created; }

    // Modal run: shows the form as an application-modal window and returns its
    // modal result when it closes. Goes through the dialog seam (Dialogs.h).
    int showModal();
    bool isShownModally() const { return m_running; }
    int modalResult() const { return m_modalResult; }
    // A non-zero result closes a modally shown form (through the close hooks).
    void setModalResult(int result);

    // Esc sets the modal result Cancel only in dialog mode.
    bool dialogMode() const { return m_dialogMode; }
    void setDialogMode(bool on) { m_dialogMode = on; }

    // Closes the form (close query, close hook, then free/hide as decided).
    bool closeForm() { return close(); }

    // Queued notifications from the shell.
    void postModuleId(int moduleId);
    void postThemeChanged();
    void postMainResized(const QSize &mainClientSize);

    // The place of a module window in the main window's client area:
    // top-left corner, client width less 4, client height less 91.
    static QRect mainClientGeometry(const QSize &mainClientSize);

    // The host tells a form hosted in an MDI area that it became active; a
    // top-level form notices activation itself.
    void notifyActivated();

    // The standard key step, public so that tests and hosts can drive it.
    // Returns true when the key was consumed (Tab only).
    bool previewKey(QKeyEvent *event);

    // The window's edit-mode rule, asked when the clerk starts to change `ds` (not yet being
    // edited) from one of the window's controls: the first key typed into a grid cell or a
    // bound box, a paste into a cell, a cell's picker button. True lets the change begin (the
    // window may turn to 修改 on the way); false refuses it, and the control takes no typing.
    // The base lets every change begin; the data set's own guards still decide.
    virtual bool beginsChange(ClientDataSet *ds)
    {
        Q_UNUSED(ds);
        return true;
    }
    // The same rule asked in advance, starting nothing: whether a change of `ds` (being
    // browsed) from the window's controls would begin now. A cell's "…" button shows only
    // where it would (a bill in 浏览 offers no picker in its lines). The base takes typing.
    virtual bool takesTyping(const ClientDataSet *ds) const
    {
        Q_UNUSED(ds);
        return true;
    }
    // The window's answer to takesTyping may have changed (it turned to or from 浏览): its
    // grids and picker boxes show or hide their "…" buttons at once.
    void typingRuleChanged();

    // True while the window's close step (onCloseQuery) runs over a value a box or cell refused:
    // the refusal has been said, and the window's question is asked as for a change typed and
    // not saved; 是 leaves without it, 否 keeps the window with the keys in that box. A close
    // step that asks nothing (nothing else is unsaved) leaves the question to
    // onCloseOverRefusedText. A window whose close step asks about typed work declares so with
    // the property "closeAsksAboutTyping" (the base windows do); any other stays open on a
    // refused value.
    bool closingOverRefusedText() const { return m_closingOverRefusal; }

protected:
    virtual void onCreate() {}
    virtual void onShow() {}
    virtual void onActivate() {}
    virtual bool onCloseQuery() { return true; }
    // A close over a value a box or cell refused, whose close step asked no question of its
    // own (it holds nothing else unsaved): the window's question about leaving the typed text.
    // True leaves without it; the base leaves.
    virtual bool onCloseOverRefusedText() { return true; }
    virtual void onClose(CloseAction &action) { Q_UNUSED(action); }
    virtual void onDestroy() {}
    // After the standard key step; return true to consume the key.
    virtual bool onKeyDown(QKeyEvent *event) { Q_UNUSED(event); return false; }
    virtual void onModuleId(int moduleId) { Q_UNUSED(moduleId); }
    virtual void onThemeChanged() {}
    // Default: moves the form (or its MDI frame) to mainClientGeometry.
    virtual void onMainResized(const QSize &mainClientSize);

    bool event(QEvent *e) override;
    // A window run modally, minimised, takes the program down with it and comes back with it.
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void customEvent(QEvent *e) override;

private:
    void attachToFrame();
    void endModalLoop();

    bool m_created = false;
    bool m_dialogMode = false;
    bool m_running = false;     // shown modally and not yet closed
    bool m_destroyRun = false;
    bool m_inModalRun = false;   // showModal has not returned yet
    bool m_freeAfterModal = false; // closed to be freed while showModal still runs
    bool m_closingOverRefusal = false; // the close step runs over a refused value
    bool m_showing = false; // shown, and not hidden by itself since (its frame may have been)
    int m_modalResult = mrNone;
    QEventLoop *m_loop = nullptr;
    QPointer<QWidget> m_frame;  // the MDI frame hosting the form, if any
};

// The clerk starts to change `ds` from `control` (see Form::beginsChange): the window around
// the control is asked, then a data set being browsed is put into edit (a row appended when it
// has none). False, with nothing changed, when the window or the data set's guard refuses.
PLATFORMUI_EXPORT bool beginUserChange(QWidget *control, ClientDataSet *ds);
// True while beginUserChange appends the row the clerk's first key begins (a box bound to an
// empty data set typed into): a grid over the data set leaves the keys in that box.
PLATFORMUI_EXPORT bool typingBeginsRow();
// Whether beginUserChange would let the clerk change `ds` from `control` now, asked of the
// window's takesTyping without starting anything: true for a row already being changed.
PLATFORMUI_EXPORT bool mayBeginUserChange(QWidget *control, const ClientDataSet *ds);

// The width a window needs for its title bar to show its whole caption; keepTitleWhole widens
// a window run modally (a form, a message box) to it, so no caption is cut ("提…息").
PLATFORMUI_EXPORT int titleBarWidth(const QWidget *window);
PLATFORMUI_EXPORT void keepTitleWhole(QWidget *window);

} // namespace plat
