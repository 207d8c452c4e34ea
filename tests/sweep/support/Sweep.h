// The one sweep over every window and every road out of a box: the rule that typed text is
// taken or refused in one place, whatever road the clerk takes out of the box, proven for every
// window the menu opens at once.
//
// For each window the menu opens, and each editor its 新增 and 修改 open, the sweep finds the
// boxes and grid cells that can refuse text (a number, a date, a typed code, a number, date or
// code cell, a query's date), types a text each refuses, and drives the roads out of it:
//   keys     Tab, Shift+Tab, Enter, the arrows, Esc;
//   mouse    another box, another grid row, another tab page, every visible command (tool
//            button or push button) by mouse and by its Alt+letter, a main-menu title, another
//            window brought forward by the quick bar (opened anew, and open behind already)
//            and by the window tab bar and back (a switch over a refused text must say it once
//            and keep the window in front), the title bar's minimise and back;
//   closes   X退出 (a command), the title bar, Esc, 重新登录, the program's exit.
// Spin boxes, lists typed into, memos and text cells take what is typed: a text they take is
// driven out of them.
// After each road it checks what the clerk would see: the refusal said once; the keys still in
// the box with its whole text selected, its tab page in front (tab bar and page agreeing), its
// window in front, its row unchanged; nothing stored (the server's database file is read, not
// the data set); the next keys replace the text and land in the box's own field and row. A close
// says why once, then asks the window's own question (否 keeps the window and the keys, 是 drops
// what was typed); 取消 asks at most once, never says why, and drops. Then it types a text the
// box takes and checks it is handed over once on each road: in its own field and row, the keys
// moving on to a box that takes typing, a close or the exit asking the window's own question.
//
// Beside the roads, the probes (Probes.cpp) raise what no table lists: every command pressed and
// what it opens swept, an editor's save of a new record with nothing typed and with a new line,
// a warning raised as a box is left; after every message the keys must be in a box of the
// window, text selected, in the box the message names.
//
// Every road for one box of each kind per window; Tab and one command for its other boxes.
// Roads that reach around a modal window (the main menu, the quick bar, the window tab bar, the
// relogon and the exit) are driven on the windows in the main window's area only.
//
// Messages and windows a road raises are answered at the dialog seam (Seam.h). Failures name the
// window (caption and class), the box (caption and field), the road and what went wrong; the
// sweep collects them all and goes on. A road that fails leaves its window to be brought up anew
// for the next one, so no failure is blamed on the roads after it.
//
// While a failure is chased: SWEEP_ONLY=TFmA,TFmB narrows a program to those menu windows, and
// SWEEP_TRACE=1 prints each road as it runs (a hang is named by the watchdog either way).
#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QAbstractButton;
class QCalendarWidget;
class QTabBar;
class TfmMain;
class TxAction;

namespace plat {
class DataGrid;
class Form;
}

namespace sweep {

class Seam;
class StoreWatch;
struct Command;

enum class Kind { Number, Date, Code, Cell, SpinDate, Text, Spin, List, Memo };

// A box or a grid cell that can refuse text, found again by its place in its window.
struct Target
{
    Kind kind = Kind::Number;
    QString path;     // from the window to the box (a cell: to its grid)
    QString field;    // the field it is bound to (a cell: its column's)
    QString caption;  // what the clerk reads beside it
    QString refused;  // a text it refuses
    QString accepted; // a text it takes (empty: none known, the accepted roads are passed over)
    QString rule;     // the refusal's words when a field's own rule refuses (not the text quoted)
    bool full = false; // every road, or Tab and one command
    bool onlyCommands = false; // a box whose text is read only by its window's commands
    bool oversize = false;     // its refused text is a number past its field's size: Tab, Enter and one command
    bool condition = false;    // a box bound to no field (a query's date): a text it takes holds nothing a close must ask about
    bool picker = false;       // a "…" beside it (a cell's: over it) runs a picker
};

// What a module's table says of one window (a menu window or an editor, by class) beyond what the
// sweep finds itself.
struct WindowExtras
{
    QString cls;
    // A text a field's own rule refuses, swept as that box's refused text (a negative 方量).
    struct Rule
    {
        QString field;
        QString text;
        QString message; // a part of the rule's message
        std::function<bool(QWidget *window)> applies; // empty: always (a departure needs its arrival)
    };
    QList<Rule> rules;
    // A text its box takes that the window's own check refuses at the save (a customer number
    // already given): the save says why, and gives the keys to that box, its text selected.
    struct OwnCheck
    {
        QString field;
        QString text;
        QString save = QStringLiteral("保存"); // a part of the save command's caption
        QString message;                      // a part of the check's message
        QList<QPair<QString, QString>> fill;  // other boxes filled first (field, text), so this check is the one that speaks
        QString on = QStringLiteral("新增");   // the command whose window it runs in
    };
    QList<OwnCheck> ownChecks;
    // A plain box (no field behind it) whose text only the window's commands read, by its path,
    // with a text they refuse and one they take (the query dialog's value).
    struct CommandBox
    {
        QString name; // the box's object name
        QString caption;
        QString refused;
        QString accepted;
        std::function<void(QWidget *window)> setUp; // chooses what the box is read as
    };
    QList<CommandBox> commandBoxes;
    // Commands of the window whose modal window is swept as well ("&E窗口输入").
    QStringList dialogs;
    // Dialogs the window opens through a service of its base window rather than a command it
    // shows (the query dialog of a list's Query): named, and opened by `open` on the window.
    struct Opener
    {
        QString name;
        std::function<void(QWidget *window)> open;
        QString windowClass; // the window it opens when that one is no modal dialog (a ledger)
        // Questions on its way (a part of their text) answered to go on, 是: the window opens the
        // dialog only so (a goods code that names nothing, 是否输入该物品资料).
        QStringList goOn = {};
    };
    QList<Opener> openers;
    // Commands never pressed by the sweep on this window (a part of the caption), each with why:
    // a command that prints, writes a file or changes what cannot be undone. The base windows'
    // own such commands are passed over everywhere (Sweep.cpp).
    struct PassOver
    {
        QString caption;
        QString why;
    };
    QList<PassOver> passOver;
    // A text a box or cell takes that the window warns about as it is left by Enter (more than
    // the stock holds): the warning is said once and the keys go back to that box or cell.
    struct Warning
    {
        QString field;
        QString text;
        QString message;                      // a part of the warning
        QString on = QStringLiteral("新增");   // the command whose window it runs in
        QList<QPair<QString, QString>> line;  // cells of a new line typed first (field, text): the goods it is about
    };
    QList<Warning> warnings;
    // A dialog of boxes bound to no field that enters a new record (the quick goods entry): its
    // save is pressed over what it offers with nothing typed, as an editor's of a new record is.
    bool entersRecord = false;
    // Its 取消, with changes typed, asks before it drops them, as its twins do.
    bool cancelAsks = false;
    // Its Esc leaves it as its 退出 does (asks first), as its modal twin does.
    bool escCloses = false;
    // Its close stores what was handed over in it instead of asking about it (the pay sheet
    // calculates and saves as it closes): a close over a text it takes hands the text over and
    // stores it in its own row and field, asking nothing; over a refused text it says why and
    // asks, and 是 leaves without that text while what was handed over before is stored, as
    // any close of the window stores it.
    bool closeStores = false;
    // Plain text boxes (by object name) whose typed text the window holds as a change: a text is
    // typed and the closes are driven (the title bar, Esc, the exit, 重新登录), each asking the
    // window's own question.
    QStringList textBoxes;
    // A code its typed-code boxes take, by field (for a new record, whose boxes are empty).
    QHash<QString, QString> codes;
    // A text a box or cell takes, by field, where the sweep's own (37.25) would be refused by
    // the window's rules (more than the stock holds).
    QHash<QString, QString> accepted;
    // Runs once the window is open, before it is swept (a row chosen, a month opened).
    std::function<void(QWidget *window)> setUp;
    // A bill whose 新增 asks first in a dialog of its own (the stock check's warehouse): that
    // dialog's class, and what a clerk types where the keys are in it before its 确定.
    QString newDialog;
    QString newDialogText;
};

struct LeftOut
{
    const char *cls;
    const char *why;
};

// A window swept: by what it is shown, how it is brought up and made ready for typing.
struct Surface
{
    QString label;      // "客户管理 [TFmCustomer] › 新增 [TFmCustomerEd]"
    QString className;  // the window's class, once known
    QString modalClass; // a window run modally: its class (empty: the first modal window)
    bool modal = false;
    std::function<void()> open;           // brings it up (a menu entry, a command)
    std::function<QWidget *()> find;      // the window when it is not modal (null when not open)
    std::function<bool(QWidget *)> ready; // makes its boxes take typing (新增 in place); may be empty
    const WindowExtras *extras = nullptr;
    bool listed = false; // a dialog its window's table lists: one that does not open fails
};

class Sweep
{
public:
    Sweep(TfmMain &main, Seam &seam, StoreWatch &store, QList<WindowExtras> extras);
    ~Sweep();

    // Sweeps the window of the menu entry of class `cls`, and the editors and dialogs it opens.
    void sweepMenuWindow(const QString &cls);
    // Sweeps only the dialogs `openers` open from the window of the menu entry of class `host`
    // (the pickers, opened through the common functions).
    void sweepOpenedFrom(const QString &host, const QList<WindowExtras::Opener> &openers);

    // Every failure so far, one line each: window | box | road | what went wrong.
    QStringList failures;
    // What the sweep found in each window (its boxes that refuse text).
    QStringList notes;
    QStringList swept; // the windows swept, as "caption [class]"
    // Roads and probes that were not there when their turn came (a command greyed, a dialog
    // that did not open), each with why: listed, never counted as passed.
    QStringList notThere;
    // Windows where the sweep found nothing that refuses text, each with why.
    QStringList nothingRefuses;

    // The menu entry that opens `cls` (null when the menu has none).
    TxAction *menuEntry(const QString &cls) const;
    // Waits until the main window is logged on again (after a relogon or an exit answered 是).
    bool waitForLogon();
    // The class of the window the quick bar brings forward on the switching roads.
    void setNeighbour(const QString &cls) { m_neighbour = cls; }
    // What is wrong with a dialog as it opens (the keys not in it, the value offered in its
    // box not selected), `how` naming what opened it.
    QStringList lookAtOpening(QWidget *dialog, const QString &how)
    {
        QStringList problems;
        dialogOpened(dialog, how, problems, false);
        return problems;
    }

    // A dialog's 确定 pressed over what a clerk gets wrong, one probe at a time (a dialog that
    // counts the tries, the logon, is shown anew for each): each road and what is wrong after it.
    struct ConfirmProbe
    {
        QString road;
        std::function<QStringList(QWidget *dialog)> run;
    };
    QList<ConfirmProbe> confirmProbes(QWidget *dialog);
    // The lock unlocked as a clerk does: the password typed where the keys are, and Enter;
    // false when that left it locked (it is unlocked by hand then).
    static bool unlock(QWidget *lock);
    // Boxes a message names in words the sweep cannot read off their captions (the logon's
    // "用户名或密码不正确!" names its 用户编号 too): the keys may be there after it.
    QList<QPointer<QWidget>> alsoNamed;

private:
    struct Ctx;
    struct Road;
    QList<Road> sessionEndRoads();
    QList<Road> lockRoads();
    // The dialog a bill's 新增 asks in first, answered as a clerk does: `text` typed where the
    // keys are, then its 确定; what went wrong on the way.
    QStringList answerNewDialog(QWidget *dialog, const QString &text);
    bool startMenuSurface(const QString &cls, Surface &s);
    using Plan = std::deque<std::function<void(QWidget *)>>;

    void walk(Surface surface, const std::function<void(Surface &, Plan &, QWidget *)> &planFirst);
    void planWindow(Surface &s, Plan &plan, QWidget *w);
    void planTarget(Surface &s, Plan &plan, QWidget *w, const Target &t);
    void planEditors(Surface &s, Plan &plan, QWidget *w, bool editors);
    QList<Target> discover(Surface &s, QWidget *w);
    void walkDialog(const Surface &s, const QString &caption, const struct Command &command, const QString &actionText,
                    const std::function<void(QWidget *)> &opener, const QString &openedClass, const std::function<QWidget *()> &parentWindow,
                    const QPointer<QWidget> &shownParent, bool listed = false);
    QList<Road> roadsFor(const Surface &s, QWidget *w, const Target &t, bool refusedText);
    void runRoad(const Surface &s, QWidget *w, const Target &t, const Road &road, bool refusedText);
    void runOwnCheck(const Surface &s, QWidget *w, const WindowExtras::OwnCheck &check);

    // The probes (Probes.cpp): every command a window shows pressed, the dialogs it opens
    // swept; an editor's saves of a new record with nothing typed and with a new line holding
    // one value; a warning raised as a box is left.
    void planProbes(Surface &s, Plan &plan, QWidget *w, bool inPlace);
    // By mouse, by Alt and its letter, a hidden one by Ctrl+Shift+Alt and its letter, an entry of
    // a pop-up menu by a right click and a click on it, an entry of a button's drop-down by the
    // button and a click on it.
    enum class Press { Mouse, Letter, Hidden, PopUp, Drop };
    void probeCommand(const Surface &s, QWidget *w, const Command &command, Press how);
    // The entries of a drop-down, as commands: pressed with nothing typed, and with every box
    // emptied or unreadable; planned into `plan`, or (null) to run after the step that runs.
    void planDropEntries(const Surface &s, Plan *plan, QWidget *w, const QList<Command> &entries);
    void probeSave(const Surface &s, QWidget *w, const Command &save, int line);
    void probeCopy(const Surface &s, QWidget *w, const Command &save);
    void probeWarning(const Surface &s, QWidget *w, const WindowExtras::Warning &warning);
    // The roads of a grid's lines (Lines.cpp): a command that adds one, pressed from the last
    // column of a line, gives the keys to the new line's first cell.
    void planLineCommands(const Surface &s, Plan &plan, QWidget *w);
    void probeLineCommand(const Surface &s, QWidget *w, const Command &command, Press how);
    QList<plat::DataGrid *> firstLineBy(QWidget *w, const Command &command, Press how);
    // A "…" pressed over a typed text (Ellipsis.cpp): over a code that names nothing, its
    // question answered 否 (or by Ctrl+Enter) and 是; over a text the box takes.
    enum class EllipsisRoad { NotFoundNo, NotFoundYes, CtrlEnter, Taken };
    void probeEllipsis(const Surface &s, QWidget *w, const Target &t, EllipsisRoad road);
    // Every command pressed with every box it reads emptied, or with "8x0" in one box
    // (`unreadableIn`, its path) (Emptied.cpp).
    struct BoxState;
    void planEmptied(const Surface &s, Plan &plan, QWidget *w);
    void planEmptiedFor(const Surface &s, Plan &plan, QWidget *w, const Command &command);
    void probeEmptied(const Surface &s, QWidget *w, const Command &command, const QString &unreadableIn);
    QList<BoxState> emptyBoxes(QWidget *window);
    void emptyBox(QWidget *box);
    bool mendBox(QWidget *window, QWidget *box, const QList<BoxState> &was);
    void restoreBoxes(const QList<BoxState> &was);
    // Presses a command of the window as `how` says.
    void pressCommand(QWidget *w, const Command &command, Press how);
    QAbstractButton *commandButton(QWidget *w, const Command &command, Press how) const;

    // A dialog's 确定 over what a clerk gets wrong (Confirm.cpp): every box emptied, a text its
    // box cannot read, a value that names nothing; by mouse and by Enter.
    struct ConfirmValue
    {
        // Shaped: a value in the shape asked for that a check after the dialog's may refuse.
        enum Kind { Emptied, Refused, Wrong, Shaped } kind = Emptied;
        QString text;
    };
    // A dialog of boxes bound to no field with a 确定 (or 保存) command: `ok`.
    bool confirmable(QWidget *dialog, Command *ok = nullptr) const;
    QList<ConfirmValue> confirmValues(QWidget *dialog) const;
    // 确定 by mouse, Enter in the box typed into, or Tab on to the dialog's last box and Enter.
    enum class ConfirmPress { Mouse, Enter, EnterAtLast };
    static QString confirmRoad(const Command &ok, const ConfirmValue &value, ConfirmPress how);
    // Types the value where the keys are and presses; what is wrong while the dialog stays.
    // `gone`: the dialog went; what its window says after it is told by settleConfirm.
    QStringList confirmOver(QWidget *dialog, const ConfirmValue &value, ConfirmPress how, bool *gone);
    QStringList pickOver(QWidget *dialog, QCalendarWidget *calendar, const Command &ok, const QDate &day, ConfirmPress how, bool *gone);
    void planConfirm(const Surface &s, Plan &plan, QWidget *w);
    void planConfirmByCommand(const Surface &s, const Command &command, Press how, QWidget *dialog);
    struct PendingConfirm
    {
        bool active = false;
        Surface surface;
        QString road;
        ConfirmValue::Kind kind = ConfirmValue::Emptied;
        bool day = false; // the value is a day
        QStringList problems;
    };
    PendingConfirm m_pending; // a dialog that went on a 确定: judged once its window has it back
    // A dialog asked again once its answer was refused, as it came back.
    struct ComeBack
    {
        bool came = false;
        QStringList problems;
    };
    std::shared_ptr<ComeBack> m_comeBack;
    void settleConfirm();
    QSet<QString> m_noLines;   // windows whose grid showed no line for the line commands
    QSet<QString> m_confirmed; // window | command | dialog class whose 确定 is planned
    QPointer<QWidget> m_askedFrom; // the window whose command opened the dialog being probed
    QSet<QString> m_dropsPlanned;  // window | button found to drop a menu, its entries planned
    void fillCodes(const Surface &s, QWidget *w);
    bool typeCell(plat::DataGrid *grid, int row, const QString &field, const QString &text);
    void dialogOpened(QWidget *dialog, const QString &road, QStringList &problems, bool refusedProbe = true);
    // After the messages a road raised: the keys in a box of the window, text selected, in the
    // box a message names or back where they were.
    // A save's own check may name its box in words of its own ("泵车类型" for the box captioned
    // "泵车类别"): after a save the keys may be in any box of the window then.
    // `start`: the box the keys were in as the road began (the clerk's); with the box last typed
    // into, where they must come back when the message names none.
    void keysAfterMessages(QWidget *window, QStringList &problems, bool stored, bool save = false, QWidget *start = nullptr);
    bool passedOver(const Surface &s, const Command &command) const;
    std::function<QWidget *()> parentOf(const Surface &s, QWidget *shown);

    void typeInto(QWidget *box, const QString &text);
    bool typeTarget(QWidget *w, const Target &t, const QString &text, Ctx &c, QString *why);
    bool keysStay(const Ctx &c, const Target &t, QStringList &problems);
    void keysStayInFront(const Ctx &c, QStringList &problems);
    void correct(Ctx &c, const Target &t, QStringList &problems);
    QString heldValue(const Ctx &c) const;
    QStringList dataSetsOf(QWidget *w, const Ctx &c) const;
    void recoverMain();
    QString arrowLeaves(Ctx &c, const Target &t, const Road &road);
    void freshen(const Surface &s, QWidget *w);

    QList<plat::Form *> openForms() const;
    // Closes, as a clerk leaves them, the windows of the main window's area opened since
    // `before` (a list's query window a command opened), so a later road opens them anew;
    // returns them as they were named (window name, class) before they closed.
    QList<std::pair<QString, QString>> closeAreaWindowsOpenedSince(const QList<plat::Form *> &before);
    QWidget *formOf(const QString &cls) const;
    void activate(QWidget *w);
    void fail(const Surface &s, const Target *t, const QString &road, const QStringList &what);
    // What the step that runs now does (said in a failure of the step itself, and traced).
    void doing(const Surface &s, const QString &what);
    QString m_doing;
    const WindowExtras *extrasFor(const QString &cls) const;

    TfmMain &m_main;
    Seam &m_seam;
    StoreWatch &m_store;
    QList<WindowExtras> m_extras;

    // A hung road names itself: past its time the program stops, saying where it hung.
    class Watchdog;
    std::unique_ptr<Watchdog> m_watchdog;
    QElapsedTimer m_windowClock;
    QString m_neighbour = QStringLiteral("TFmCustomer");
    QHash<QString, bool> m_closeAsks;
    QSet<QString> m_deadTargets; // boxes that took no typing once: not tried again
    QSet<QString> m_walkedDialogs; // dialog classes walked once: a probe that opens one again only looks at it
    QSet<QString> m_offerLooked;   // the value a dialog offers, looked at once for each command that opens it
    QSet<QString> m_minimised;     // windows whose minimise is a road already
    QPointer<QWidget> m_typedIn;   // the box (a cell: its grid) the sweep last typed into
    size_t m_stepAt = 0; // where the plan goes on after the step that runs: a step plans its own roads there
    Plan *m_plan = nullptr; // the plan of the walk whose step runs
    bool m_retry = false;
    bool m_retryingStale = false;
    bool m_fresh = false; // a road failed: the window is closed and brought up anew // the step found its window stale and closed it: run it again // by window: its title bar asked about a text it took
};

} // namespace sweep
