// The probes: what the sweep raises itself instead of reading it from a hand list. Every command a
// window shows is pressed (by mouse, a hidden one by its key) and every dialog or prompt it opens
// is looked at and swept; an editor of a new record is saved with nothing typed and with a new
// line holding one value; a warning a box raises as it is left is raised. After every message
// any of them raises, the keys must be in a box of the window, its text selected: in the box the
// message names when it names one, else back where they were when the message came up.
#include "Sweep.h"

#include "RoadParts.h"
#include "Seam.h"
#include "StoreWatch.h"
#include "Widgets.h"

#include "MainForm.h"
#include "MainWindowTesting.h"

#include "BaseFm.h"
#include "MdBillBaseFm.h"

#include "platform/core/Abort.h"
#include "platform/core/ClientDataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateTimeBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/KeyboardRules.h"
#include "platform/ui/RefusedInput.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <memory>

namespace sweep {

namespace {

// Commands of the base windows no probe presses, each with why. A refused text stops them all
// before they run (the roads press them), but pressed over nothing typed they would act.
const WindowExtras::PassOver kPassedOver[] = {
    {QStringLiteral("打印"), QStringLiteral("prints")},
    {QStringLiteral("预览"), QStringLiteral("prints to the screen's preview, a window of the printer's")},
    {QStringLiteral("设计"), QStringLiteral("opens the report designer, which writes the report's file")},
    {QStringLiteral("导出"), QStringLiteral("writes a file")},
    {QStringLiteral("删除"), QStringLiteral("deletes what cannot be brought back (a line's 删除 as well)")},
    {QStringLiteral("删行"), QStringLiteral("deletes a line of a bill")},
    {QStringLiteral("审核"), QStringLiteral("books the document (反审核 takes a booking back): no undoing it in the sweep")},
    {QStringLiteral("帮助"), QStringLiteral("opens the help outside the program")},
    {QStringLiteral("重算"), QStringLiteral("recalculates and stores the stock")},
    {QStringLiteral("月结"), QStringLiteral("closes the month's books")},
    {QStringLiteral("封帐"), QStringLiteral("closes the month's pay")},
    {QStringLiteral("确认"), QStringLiteral("confirms a pumping bill for the books (反确认 takes it back): no undoing it in the sweep")},
    {QStringLiteral("自动生成"), QStringLiteral("makes and stores the lines of a bill")},
};

bool isSave(const Command &c)
{
    return c.cls == Command::Go
           && (c.caption.contains(QStringLiteral("保存")) || c.caption.contains(QStringLiteral("确定")) || c.caption.contains(QStringLiteral("存盘")));
}

// The first box of the window a clerk would type into, else its first grid showing rows.
QWidget *firstBox(QWidget *w)
{
    for (QWidget *child : w->findChildren<QWidget *>()) {
        if (child->window() != w->window() || !child->isVisible() || !child->isEnabled())
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(child); line && takesTyping(w, line))
            return line;
        if ((qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractSpinBox *>(child)) && takesKeys(w, child))
            return child;
    }
    for (auto *g : w->findChildren<plat::DataGrid *>())
        if (g->window() == w->window() && g->isVisible() && g->isEnabled())
            return g;
    return nullptr;
}

// A click into a box, as a clerk puts the keys there (a list typed into or a spin box: into its line).
void clickInto(QWidget *box)
{
    QWidget *target = box;
    if (auto *line = box->findChild<QLineEdit *>(); line && (qobject_cast<QComboBox *>(box) || qobject_cast<QAbstractSpinBox *>(box)))
        target = line;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
    if (!box->hasFocus() && !box->isAncestorOf(QApplication::focusWidget()))
        box->setFocus(Qt::MouseFocusReason);
}

// A push button the window hides but reaches by a key of its own (Ctrl+Shift+Alt and the letter
// its caption marks): a command for the back office the clerk's screen does not show.
QList<QPushButton *> hiddenCommands(QWidget *w)
{
    QList<QPushButton *> out;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->window() == w->window() && b->isHidden() && b->parentWidget() && b->parentWidget()->isVisible()
            && plat::markedLetter(b->text()).isLetter())
            out << b;
    return out;
}

bool readsAsNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

bool Sweep::passedOver(const Surface &s, const Command &command) const
{
    for (const WindowExtras::PassOver &p : kPassedOver)
        if (command.caption.contains(p.caption))
            return true;
    if (s.extras)
        for (const WindowExtras::PassOver &p : s.extras->passOver)
            if (command.caption.contains(p.caption))
                return true;
    return false;
}

// ---- after a message ------------------------------------------------------------------------------------------

void Sweep::keysAfterMessages(QWidget *window, QStringList &p, bool stored, bool save, QWidget *start)
{
    if (m_seam.refusals() == 0 || !window || !window->isVisible())
        return;
    const QString message = m_seam.lastMessage();
    const QString after = QStringLiteral("after %1 the keys ").arg(quoted(message));
    QWidget *focus = QApplication::focusWidget();
    QWidget *box = boxOf(focus, window);
    if (!focus || (focus != window && !window->isAncestorOf(focus))) {
        p << after + QStringLiteral("are outside the window, in ") + describe(focus);
        return;
    }
    // A message said over a box of another window (a prompt that closed) names no box of
    // this one.
    // Where the keys were as the road's first message or modal window came up, and whether the
    // message came up over this window (not over a prompt it opened, which closed since).
    const QPointer<QWidget> was = m_seam.focusAtFirstMessage();
    const bool overThisWindow = m_seam.activeAtMessage() == window->window();
    const QList<Named> named = overThisWindow ? boxesNamed(window, message) : QList<Named>();
    if (!named.isEmpty()) {
        QList<Named> also = named;
        for (const QPointer<QWidget> &b : std::as_const(alsoNamed))
            if (b && b->window() == window->window())
                also << Named{b, -1, QString()};
        for (const Named &n : also)
            if (n.holds(focus)) {
                QString selected;
                if (!textSelectedWhole(focus, &selected))
                    p << after + QStringLiteral("are in %1, its text not selected whole (selected: %2)").arg(describe(focus), quoted(selected));
                return;
            }
        QStringList names;
        for (const Named &n : named)
            names << n.caption + (n.column >= 0 ? QStringLiteral(" (a cell of ") + describe(n.box) + QLatin1Char(')') : QString());
        p << after + QStringLiteral("are in %1, not in the box the message names: %2").arg(describe(focus), names.join(QStringLiteral(" or ")));
        return;
    }
    // Back in the box the clerk was typing in: the box the road began in, or the box last
    // typed into; never a button a click focused, nor a box Enter's own move reached (where
    // they were when the message came up). Unknown (nothing typed, no box at the start), back
    // where they were when it came up. A road that stored may move them on (a save begins the
    // next record in its first box).
    const auto inside = [window](QWidget *w) {
        return w && w->isVisible() && (w == window || window->isAncestorOf(w)) && takesKeys(window, w) ? w : nullptr;
    };
    QWidget *startBox = inside(boxOf(start, window));
    // A tick box or an option the road began on is where the clerk put the keys (by Tab or a
    // click), as much as a box: a message about no box leaves them there, where Space works.
    if (!startBox && (qobject_cast<QCheckBox *>(start) || qobject_cast<QRadioButton *>(start)) && start->isVisible()
        && window->isAncestorOf(start))
        startBox = start;
    QWidget *typedBox = inside(boxOf(m_typedIn, window));
    QWidget *wasBox = was ? inside(boxOf(was, window)) : nullptr;
    const auto holds = [focus](QWidget *b) { return b && (focus == b || b->isAncestorOf(focus)); };
    if (save && box) {
        // A save's check that names its box in words of its own: any box, its text selected.
    } else if (!stored && (startBox || typedBox)) {
        if (!holds(startBox) && !holds(typedBox)) {
            p << after + QStringLiteral("go to %1, not back to %2 where the clerk was typing")
                             .arg(describe(focus), describe(startBox ? startBox : typedBox));
            return;
        }
    } else if (!stored && wasBox) {
        if (!holds(wasBox)) {
            p << after + QStringLiteral("go to %1, not back to %2 where they were").arg(describe(focus), describe(wasBox));
            return;
        }
    } else if (!box && hasTypingBox(window)) {
        p << after + QStringLiteral("are in %1, in no box (when it came up they were in %2)").arg(describe(focus), describe(was));
        return;
    }
    QString selected;
    if (box && !textSelectedWhole(focus, &selected))
        p << after + QStringLiteral("are in %1, its text not selected whole (selected: %2)").arg(describe(focus), quoted(selected));
}

// ---- a dialog a probe opened ----------------------------------------------------------------------------------

// It opens with the keys in it and the value its first box offers selected; a prompt that offers
// a number (or nothing) is given a text it cannot read: refused, it stays or comes back with that
// text selected.
void Sweep::dialogOpened(QWidget *dialog, const QString &road, QStringList &p, bool refusedProbe)
{
    const QPointer<QWidget> alive(dialog);
    activate(dialog);
    flushEvents();
    if (!alive)
        return;
    const QString name = windowName(dialog);
    QWidget *focus = QApplication::focusWidget();
    bool hasBox = false;
    for (QLineEdit *e : dialog->findChildren<QLineEdit *>())
        hasBox = hasBox || (e->isVisible() && takesTyping(dialog, e));
    if (!boxOf(focus, dialog)) {
        if (hasBox && !(focus && dialog->isAncestorOf(focus)))
            p << QStringLiteral("%1 opens with the keys in %2, outside it").arg(name, describe(focus));
        else if (hasBox)
            p << QStringLiteral("%1 opens with the keys in %2, in no box").arg(name, describe(focus));
        return;
    }
    // Never in a box that only shows (a name, a number the window gives): what is typed at once
    // would vanish.
    if (auto *shows = qobject_cast<QLineEdit *>(focus); shows && shows->isReadOnly() && hasTypingBox(dialog))
        p << QStringLiteral("%1 opens with the keys in %2, which takes no typing").arg(name, describe(focus));
    // The value offered where the keys are (a box that takes typing: a read-only one offers none).
    QLineEdit *line = qobject_cast<QLineEdit *>(focus);
    if (auto *combo = qobject_cast<QComboBox *>(boxOf(focus, dialog)))
        line = combo->lineEdit();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(boxOf(focus, dialog)); spin && !(line && spin->isAncestorOf(line)))
        line = spin->findChild<QLineEdit *>(); // a date box's face, where the keys are, is its line
    const QString key = road + QLatin1Char('|') + QString::fromLatin1(dialog->metaObject()->className());
    QString selected;
    if (line && !line->isReadOnly() && !m_offerLooked.contains(key) && !textSelectedWhole(line, &selected))
        p << QStringLiteral("%1 opens with %2 offered in %3, not selected (selected: %4)")
                 .arg(name, quoted(line->text()), describe(boxOf(focus, dialog)), quoted(selected));
    m_offerLooked.insert(key);
    line = qobject_cast<QLineEdit *>(focus);
    // A prompt's refused text.
    if (!refusedProbe || !line || boundField(line) || qobject_cast<plat::DateTimeBox *>(line) || line->echoMode() != QLineEdit::Normal || line->isReadOnly()
        || !(line->text().trimmed().isEmpty() || readsAsNumber(line->text())))
        return;
    QAbstractButton *ok = nullptr;
    for (const Command &c : commandsOf(dialog))
        if (isSave(c) && !ok)
            ok = findCommand(dialog, c);
    if (!ok)
        return;
    const QString refused = QStringLiteral("8x0");
    typeInto(line, refused);
    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
    const int saidBefore = int(m_seam.said.size());
    // The prompt may come back once this one is answered: its checks go where the road's go.
    struct Back
    {
        QString name, refused;
        QStringList *problems;
        bool came = false;
    };
    const auto back = std::make_shared<Back>(Back{name, refused, &p});
    const auto refusedKept = [this](const Back &b, QWidget *again, const QString &how) {
        activate(again);
        flushEvents();
        QWidget *f = QApplication::focusWidget();
        auto *l = qobject_cast<QLineEdit *>(f);
        QString sel;
        if (!l || !again->isAncestorOf(l))
            *b.problems << QStringLiteral("%1 %2 over the refused %3 with the keys in %4").arg(b.name, how, quoted(b.refused), describe(f));
        else if (l->text() != b.refused)
            *b.problems << QStringLiteral("%1 %2 over the refused %3 showing %4").arg(b.name, how, quoted(b.refused), quoted(l->text()));
        else if (!textSelectedWhole(l, &sel))
            *b.problems << QStringLiteral("%1 %2 with the refused %3 not selected (selected: %4)").arg(b.name, how, quoted(b.refused), quoted(sel));
    };
    m_seam.armOnce(cls, [this, back, refusedKept](QWidget *again) {
        back->came = true;
        refusedKept(*back, again, QStringLiteral("comes back"));
        m_seam.answer = Seam::Answer::Leave;
        closeWindow(again);
        m_seam.answer = Seam::Answer::Keep;
    });
    QTest::mouseClick(ok, Qt::LeftButton);
    flushEvents();
    if (alive && alive->isVisible() && m_seam.said.size() > saidBefore)
        refusedKept(*back, alive, QStringLiteral("stays"));
}

// ---- pressing a command ---------------------------------------------------------------------------------------

QAbstractButton *Sweep::commandButton(QWidget *w, const Command &command, Press how) const
{
    if (how == Press::Hidden) {
        for (QPushButton *b : hiddenCommands(w))
            if (b->text() == command.caption)
                return b;
        return nullptr;
    }
    return findCommand(w, command);
}

void Sweep::pressCommand(QWidget *w, const Command &command, Press how)
{
    if (how == Press::PopUp) {
        plat::guarded([&] { pressPopUpCommand(w, command); });
        return;
    }
    if (how == Press::Drop) {
        plat::guarded([&] { pressDropCommand(w, command); });
        return;
    }
    QAbstractButton *button = commandButton(w, command, how);
    if (!button || !button->isEnabled())
        return;
    plat::guarded([&] {
        if (how == Press::Mouse) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key(Qt::Key_A + (command.letter.toUpper().unicode() - 'A')),
                            how == Press::Hidden ? Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier : Qt::AltModifier);
        }
    });
}

void Sweep::probeCommand(const Surface &s, QWidget *w, const Command &command, Press how)
{
    const bool hiddenKey = how == Press::Hidden;
    const QString shown = QString(command.caption).remove(QLatin1Char('&'));
    const QString road = hiddenKey              ? QString(shown + QStringLiteral(" by Ctrl+Shift+Alt+") + command.letter.toUpper())
                         : how == Press::PopUp  ? QString(shown + QStringLiteral(" from the menu a right click pops up, nothing typed"))
                         : how == Press::Drop   ? QString(shown + QStringLiteral(" from the drop-down of %1, nothing typed").arg(dropButtonOf(w, command)))
                         : how == Press::Letter ? QString(shown + QStringLiteral(" by Alt+") + command.letter.toUpper() + QStringLiteral(", nothing typed"))
                                                : QString(shown + QStringLiteral(" pressed by mouse, nothing typed"));
    doing(s, QStringLiteral("probe ") + road);
    if (s.ready && !s.ready(w))
        return;
    const bool fromMenu = how == Press::PopUp || how == Press::Drop;
    QAbstractButton *button = fromMenu ? nullptr : commandButton(w, command, how);
    if (!fromMenu && (!button || !button->isEnabled()))
        return;
    const QPointer<QWidget> window(w);
    activate(w);
    // The keys start where a clerk's would be: in a box of the window.
    if (!boxOf(QApplication::focusWidget(), w))
        if (QWidget *first = firstBox(w))
            clickInto(first);
    const QPointer<QWidget> start(QApplication::focusWidget());
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    m_store.mark();
    QStringList p;
    QString opened;
    QList<plat::Form *> formsBefore = openForms();
    QSet<QWidget *> shownBefore;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shownBefore.insert(top);
    m_askedFrom = w;
    m_seam.armModal(QString(), [&](QWidget *dialog) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        dialogOpened(dialog, how == Press::Letter ? road : shown, p, false);
        // A prompt, or a dialog walked once already from another command: its 确定 is pressed
        // over what a clerk gets wrong, the command pressed again for each.
        if (how != Press::Letter && (m_walkedDialogs.contains(opened) || opened == QLatin1String("TFmInputQueryEx") || how == Press::PopUp))
            planConfirmByCommand(s, command, how, dialog);
    });
    pressCommand(w, command, how);
    // A button that drops a menu down (打印报表's 预览, 打印, 页面设置) is no command itself: its
    // entries are, each pressed as one after this step.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && how == Press::Mouse && button) {
        const QList<Command> entries = dropDownEntries(w, button, menu);
        menu->close();
        flushEvents();
        m_seam.disarmModal();
        QStringList captions;
        for (const Command &e : entries)
            captions << QString(e.caption).remove(QLatin1Char('&'));
        if (!m_dropsPlanned.contains(s.label + QLatin1Char('|') + command.caption)) {
            m_dropsPlanned.insert(s.label + QLatin1Char('|') + command.caption);
            notes << s.label + QStringLiteral(": ") + shown + QStringLiteral(" drops down ") + captions.join(QStringLiteral(", "));
            planDropEntries(s, nullptr, w, entries);
        }
        return;
    }
    flushEvents();
    m_seam.disarmModal();
    if (how == Press::Mouse && passedOver(s, command)) {
        // Pressed only to see whether it drops a menu down: it does not.
        notes << s.label + QStringLiteral(": ") + shown + QStringLiteral(" pressed to see whether it drops a menu down: it does not (said: %1)")
                                                           .arg(m_seam.texts().join(QStringLiteral(" / ")));
        closeWindowsShownSince(shownBefore, &m_main);
        m_fresh = true;
        return;
    }
    m_seam.forgetOnce(); // a prompt that did not come back
    // A window of the main window's area it opened is left as it came, and walked once as a
    // window of its own (a bill list's query window).
    QString openedWindow;
    for (const auto &[name, cls] : closeAreaWindowsOpenedSince(formsBefore)) {
        notes << s.label + QStringLiteral(": ") + shown + QStringLiteral(" opens ") + name;
        openedWindow = cls;
    }
    // A window it shows beside its own, not run modally (a grid's find dialog): looked at as it
    // opens, left, and walked once as a window of its own.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !shownBefore.contains(top) && !top->isModal() && top != &m_main && !qobject_cast<plat::Form *>(top)
            && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip && openedWindow.isEmpty()) {
            openedWindow = QString::fromLatin1(top->metaObject()->className());
            notes << s.label + QStringLiteral(": ") + shown + QStringLiteral(" opens ") + windowName(top);
            dialogOpened(top, shown, p, false);
            top->close();
            flushEvents();
        }
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    if (!m_seam.dialogs.isEmpty() && opened.isEmpty())
        opened = m_seam.dialogs.first();
    const QStringList changed = m_store.changedSinceMark();
    const bool stored = !changed.isEmpty();
    if (window && window->isVisible() && window == w)
        keysAfterMessages(w, p, stored, false, start);
    if (stored)
        notes << s.label + QStringLiteral(": ") + shown
                     + QStringLiteral(" stores into %1, nothing typed (said: %2)").arg(changed.join(QStringLiteral(", ")), m_seam.texts().join(QStringLiteral(" / ")));
    if (!p.isEmpty()) {
        fail(s, nullptr, road, p);
        m_fresh = true;
    }
    if (how != Press::Mouse)
        return; // a pop-up's entry: its dialog's 确定 is pressed by the steps planned above
    // What its click opens, its letter opens too, looked at in the same way.
    if ((!opened.isEmpty() || !openedWindow.isEmpty()) && command.letter.isLetter() && window && window->isVisible() && p.isEmpty())
        probeCommand(s, window, command, Press::Letter);
    // A dialog it opens is swept once as a window of its own (its own roads), as a listed one is.
    if (!opened.isEmpty() && !m_walkedDialogs.contains(opened) && opened != QLatin1String("TFmInputQueryEx")) {
        m_walkedDialogs.insert(opened);
        notes << s.label + QStringLiteral(": ") + shown + QStringLiteral(" opens ") + opened;
        walkDialog(s, shown, command, QString(), {}, QString(), parentOf(s, w), QPointer<QWidget>(w));
    } else if (!openedWindow.isEmpty() && !m_walkedDialogs.contains(openedWindow)) {
        m_walkedDialogs.insert(openedWindow);
        walkDialog(s, shown, command, QString(), {}, openedWindow, parentOf(s, w), QPointer<QWidget>(w));
    }
    m_seam.answer = Seam::Answer::Keep;
}

// ---- an editor's save ------------------------------------------------------------------------------------------

// `line`: 0 nothing typed; 1 a new line by its command's mouse click, holding one value; 2 a new
// line by the command's letter (only where the keys land).
void Sweep::probeSave(const Surface &s, QWidget *w, const Command &save, int line)
{
    const QString saveName = QString(save.caption).remove(QLatin1Char('&'));
    QString road = line == 0 ? saveName + QStringLiteral(" of a new record with nothing typed") : QString();
    doing(s, QStringLiteral("probe %1 (line %2)").arg(saveName).arg(line));
    if (s.ready && !s.ready(w))
        return;
    const QPointer<QWidget> window(w);
    activate(w);
    QStringList p;
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    m_store.mark();
    QPointer<QWidget> lineStart;
    if (line > 0) {
        // The command that begins a line: the one whose press adds a row to a grid of the window.
        struct Rows
        {
            QPointer<plat::DataGrid> grid;
            int rows;
        };
        QList<Rows> before;
        for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>())
            if (g->window() == w->window() && g->isVisible())
                before << Rows{g, g->model()->rowCount()};
        Command lineCommand;
        for (const Command &c : commandsOf(w))
            if (c.cls == Command::Go && (c.caption.contains(QStringLiteral("增行")) || c.caption.contains(QStringLiteral("增加"))))
                lineCommand = c;
        QAbstractButton *b = lineCommand.caption.isEmpty() ? nullptr : findCommand(w, lineCommand);
        if (!b || !b->isEnabled() || (line == 2 && lineCommand.letter.isNull()))
            return;
        const QString lineName = QString(lineCommand.caption).remove(QLatin1Char('&'));
        // As a clerk who has begun with the header: the codes a line needs first (its
        // warehouse) filled in, the keys in its first box.
        fillCodes(s, w);
        m_seam.clear();
        if (QWidget *first = firstBox(w); first && !qobject_cast<plat::DataGrid *>(first))
            clickInto(first);
        lineStart = QApplication::focusWidget();
        road = line == 1 ? QString(lineName + QStringLiteral(" by mouse, one value typed, then ") + saveName)
                         : QString(lineName + QStringLiteral(" by Alt+") + lineCommand.letter.toUpper());
        plat::guarded([&] {
            if (line == 1) {
                QTest::mouseClick(b, Qt::LeftButton);
            } else {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key(Qt::Key_A + (lineCommand.letter.toUpper().unicode() - 'A')),
                                Qt::AltModifier);
            }
        });
        flushEvents();
        plat::DataGrid *grid = nullptr;
        for (const Rows &r : std::as_const(before))
            if (r.grid && r.grid->model()->rowCount() > r.rows)
                grid = r.grid;
        if (!grid) {
            notes << s.label + QStringLiteral(": ") + lineName + QStringLiteral(" adds no line to a grid (said: %1)").arg(m_seam.texts().join(QStringLiteral(" / ")));
            for (const QString &e : m_seam.takeProgramErrors())
                p << QStringLiteral("raises the program-error window: ") + quoted(e);
            if (window && window->isVisible())
                keysAfterMessages(w, p, false, false, lineStart);
            if (!p.isEmpty())
                fail(s, nullptr, road, p);
            m_fresh = true;
            return;
        }
        // The keys in the new line's first cell that takes typing.
        const int newRow = grid->dataSet() ? grid->dataSet()->recNo() - 1 : grid->model()->rowCount() - 1;
        int firstColumn = -1;
        for (int c : grid->visibleColumns())
            if (firstColumn < 0 && (grid->model()->flags(grid->model()->index(newRow, c)) & Qt::ItemIsEditable))
                firstColumn = c;
        QWidget *focus = QApplication::focusWidget();
        const QModelIndex at = grid->currentIndex();
        if (!focus || (focus != grid && !grid->isAncestorOf(focus)))
            p << QStringLiteral("the keys stay in %1, not in the new line").arg(describe(focus));
        else if (at.row() != newRow || (firstColumn >= 0 && at.column() != firstColumn))
            p << QStringLiteral("the keys are in row %1, column %2 (%3), not in the new line's first cell (row %4, %5)")
                     .arg(at.row() + 1)
                     .arg(at.column())
                     .arg(at.isValid() ? grid->model()->headerData(at.column(), Qt::Horizontal).toString() : QString())
                     .arg(newRow + 1)
                     .arg(firstColumn >= 0 ? grid->model()->headerData(firstColumn, Qt::Horizontal).toString() : QString());
        if (line == 1) {
            // One value: in the line's first number cell after its first cell (a price, a
            // quantity), as a clerk who begins with the figure.
            int valueColumn = -1;
            for (int c : grid->visibleColumns()) {
                plat::Field *f = grid->dataSet() ? grid->dataSet()->findField(grid->column(c).fieldName) : nullptr;
                if (valueColumn < 0 && c != firstColumn && f && plat::isNumericType(f->type())
                    && (grid->model()->flags(grid->model()->index(newRow, c)) & Qt::ItemIsEditable))
                    valueColumn = c;
            }
            if (valueColumn >= 0) {
                const QModelIndex cell = grid->model()->index(newRow, valueColumn);
                static_cast<QAbstractItemView *>(grid)->scrollTo(cell);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                QTest::keyClick(grid->viewport(), Qt::Key_F2);
                if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && grid->isAncestorOf(editor)) {
                    typeInto(editor, QStringLiteral("1"));
                    road += QStringLiteral(" (1 in ") + grid->model()->headerData(valueColumn, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QString())
                            + QLatin1Char(')');
                }
            }
        }
        if (line == 2) {
            if (!p.isEmpty())
                fail(s, nullptr, road, p);
            m_fresh = true;
            return;
        }
    }
    QAbstractButton *b = findCommand(w, save);
    if (!b || !b->isEnabled()) {
        m_fresh = true;
        return;
    }
    const QPointer<QWidget> saveStart(QApplication::focusWidget());
    m_seam.clear();
    m_store.mark();
    plat::guarded([&] { QTest::mouseClick(b, Qt::LeftButton); });
    flushEvents();
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    const QStringList changed = m_store.changedSinceMark();
    const bool stored = !changed.isEmpty();
    if (window && window->isVisible())
        keysAfterMessages(w, p, stored, true, saveStart);
    if (stored || m_seam.refusals() == 0)
        notes << s.label + QStringLiteral(": ") + road
                     + (stored ? QStringLiteral(" stores into ") + changed.join(QStringLiteral(", ")) : QStringLiteral(" says nothing"))
                     + QStringLiteral(" (said: %1)").arg(m_seam.texts().join(QStringLiteral(" / ")));
    // Then the window's cancels drop what it holds, the unfinished line included, as they ask.
    if (window && window->isVisible())
        for (const Command &c : commandsOf(w)) {
            if (c.cls != Command::Cancel || !window || !window->isVisible())
                continue;
            QAbstractButton *cancel = findCommand(w, c);
            if (!cancel || !cancel->isEnabled())
                continue;
            m_seam.clear();
            m_seam.answer = Seam::Answer::Leave;
            plat::guarded([&] { QTest::mouseClick(cancel, Qt::LeftButton); });
            flushEvents();
            for (const QString &e : m_seam.takeProgramErrors())
                p << QStringLiteral("then %1 raises the program-error window: %2").arg(QString(c.caption).remove(QLatin1Char('&')), quoted(e));
            if (m_seam.refusals() > 0)
                p << QStringLiteral("then %1 says %2 instead of dropping").arg(QString(c.caption).remove(QLatin1Char('&')), quoted(m_seam.texts().join(QStringLiteral(" / "))));
        }
    m_seam.answer = Seam::Answer::Keep;
    if (!p.isEmpty())
        fail(s, nullptr, road, p);
    m_fresh = true;
}

// ---- a warning as a box is left -----------------------------------------------------------------------------------

// The typed-code boxes of a new record its table gives a code for (a bill's warehouse), filled in.
void Sweep::fillCodes(const Surface &s, QWidget *w)
{
    if (!s.extras)
        return;
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (const plat::Field *f = boundField(e); f && takesTyping(w, e) && e->text().trimmed().isEmpty()) {
            const QString code = s.extras->codes.value(f->name());
            if (code.isEmpty())
                continue;
            typeInto(e, code);
            plat::commitFocusedEditor(e, w);
            flushEvents();
        }
}

// Types `text` into the cell of `field` in `row`, handed over as Tab hands it over.
bool Sweep::typeCell(plat::DataGrid *grid, int row, const QString &field, const QString &text)
{
    const int column = grid->columnOfField(field);
    if (column < 0 || row < 0 || row >= grid->model()->rowCount())
        return false;
    const QModelIndex cell = grid->model()->index(row, column);
    static_cast<QAbstractItemView *>(grid)->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::keyClick(grid->viewport(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor || !grid->isAncestorOf(editor))
        return false;
    typeInto(editor, text);
    const bool taken = grid->closeOpenEditor();
    flushEvents();
    return taken;
}

void Sweep::probeWarning(const Surface &s, QWidget *w, const WindowExtras::Warning &warning)
{
    const QString road = QStringLiteral("Enter over %1 in %2").arg(quoted(warning.text), warning.field);
    doing(s, QStringLiteral("probe ") + road);
    if (s.ready && !s.ready(w))
        return;
    Target t;
    t.field = warning.field;
    // The box or the cell of that field.
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (const plat::Field *f = boundField(e); f && f->name().compare(warning.field, Qt::CaseInsensitive) == 0 && takesTyping(w, e)) {
            t.kind = Kind::Number;
            t.path = pathOf(w, e);
        }
    if (t.path.isEmpty())
        for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>())
            if (g->window() == w->window() && g->isVisible() && g->columnOfField(warning.field) >= 0) {
                t.kind = Kind::Cell;
                t.path = pathOf(w, g);
                t.caption = g->model()->headerData(g->columnOfField(warning.field), Qt::Horizontal).toString();
                if (warning.line.isEmpty())
                    continue;
                // A new line of the goods the warning is about, after the header's codes.
                fillCodes(s, w);
                if (auto *bill = qobject_cast<TMdFmBaseBill *>(w); bill && bill->ActInsertSub->isEnabled()
                    && !(bill->AdsDetail->isActive() && bill->AdsDetail->state() == plat::DataSetState::Insert)) {
                    bill->ActInsertSub->execute();
                    flushEvents();
                }
                const int row = g->currentIndex().isValid() ? g->currentIndex().row() : 0;
                for (const auto &[field, text] : warning.line)
                    if (!typeCell(g, row, field, text))
                        t.path.clear();
                m_seam.clear();
            }
    Ctx c;
    QString why;
    if (t.path.isEmpty() || !typeTarget(w, t, warning.text, c, &why)) {
        fail(s, &t, road, {QStringLiteral("cannot type into it: ") + (why.isEmpty() ? QStringLiteral("no box or cell of the field") : why)});
        plat::dropEditors(w);
        return;
    }
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    if (trace())
        std::fprintf(stderr, "[sweep]     before Enter: active %s, keys in %s\n", qPrintable(windowName(QApplication::activeWindow())),
                     qPrintable(describe(QApplication::focusWidget())));
    QTest::keyClick(c.typing, Qt::Key_Return);
    flushEvents();
    QStringList p;
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    int warned = 0;
    for (const Said &said : std::as_const(m_seam.said))
        warned += !said.question && said.text.contains(warning.message);
    if (warned != 1)
        p << QStringLiteral("the warning %1 is said %2 times (said: %3)").arg(quoted(warning.message)).arg(warned).arg(m_seam.texts().join(QStringLiteral(" / ")));
    if (trace())
        std::fprintf(stderr, "[sweep]     said %s; keys in %s (at the message: %s)\n", qPrintable(m_seam.texts().join(QStringLiteral(" / "))),
                     qPrintable(describe(QApplication::focusWidget())), qPrintable(describe(m_seam.focusAtFirstMessage())));
    keysAfterMessages(w, p, false, false, c.typing);
    // Back in that cell: its line and column.
    if (c.grid && p.isEmpty()) {
        const QModelIndex at = c.grid->currentIndex();
        QWidget *focus = QApplication::focusWidget();
        if (focus != c.grid && !c.grid->isAncestorOf(focus))
            p << QStringLiteral("after the warning the keys are in %1, not in its cell").arg(describe(focus));
        else if (at.row() != c.row || at.column() != c.column)
            p << QStringLiteral("after the warning the keys are in line %1, %2, not back in its cell (line %3, %4)")
                     .arg(at.row() + 1)
                     .arg(c.grid->model()->headerData(at.column(), Qt::Horizontal).toString())
                     .arg(c.row + 1)
                     .arg(t.caption);
    }
    if (!p.isEmpty())
        fail(s, &t, road, p);
    m_fresh = true;
}

// ---- planning them ------------------------------------------------------------------------------------------------

void Sweep::planProbes(Surface &s, Plan &plan, QWidget *w, bool inPlace)
{
    const bool entersRecord = s.extras && s.extras->entersRecord;
    const bool adding = entersRecord || s.label.section(QStringLiteral(" › "), -1).contains(QStringLiteral("新增"));
    const QList<Command> commands = commandsOf(w);
    bool typing = entersRecord;
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        typing = typing || (boundField(e) && takesTyping(w, e));
    if (adding && (typing || inPlace)) {
        for (const Command &save : commands)
            if (isSave(save))
                for (int line : {0, 1, 2}) {
                    const Surface surface = s;
                    plan.push_back([this, surface, save, line](QWidget *window) { probeSave(surface, window, save, line); });
                }
    }
    if (s.extras)
        for (const WindowExtras::Warning &warning : s.extras->warnings)
            if (s.label.section(QStringLiteral(" › "), -1).contains(warning.on)) {
                const Surface surface = s;
                plan.push_back([this, surface, warning](QWidget *window) { probeWarning(surface, window, warning); });
            }
    planLineCommands(s, plan, w);
    // A copy of a record the table holds, saved once from a new record's editor.
    if (adding && typing && !inPlace && !entersRecord)
        for (const Command &save : commands)
            if (isSave(save)) {
                const Surface surface = s;
                plan.push_back([this, surface, save](QWidget *window) { probeCopy(surface, window, save); });
                break;
            }
    if (inPlace)
        return; // the bill's commands are pressed in its list
    planConfirm(s, plan, w);
    planEmptied(s, plan, w);
    QStringList listed;
    if (s.extras)
        listed = s.extras->dialogs;
    // A push button passed over may be the one whose press drops down a menu the window holds
    // that nothing else does (打印报表): pressed to see, its entries are commands then.
    const bool looseMenu = holdsLooseMenu(w);
    for (const Command &c : commands) {
        if (c.cls != Command::Go || isSave(c) || isPickerButton(findCommand(w, c)))
            continue;
        if (passedOver(s, c)) {
            if (looseMenu && qobject_cast<QPushButton *>(findCommand(w, c))) {
                const Surface surface = s;
                plan.push_back([this, surface, c](QWidget *window) { probeCommand(surface, window, c, Press::Mouse); });
            }
            continue;
        }
        if (c.caption.contains(QStringLiteral("新增")) || c.caption.contains(QStringLiteral("修改")) || c.caption.contains(QStringLiteral("增行"))
            || c.caption.contains(QStringLiteral("增加")))
            continue; // the editors and lines they begin are walked as windows of their own
        bool isListed = false;
        for (const QString &l : std::as_const(listed))
            isListed = isListed || c.caption.contains(l);
        if (isListed)
            continue;
        const Surface surface = s;
        plan.push_back([this, surface, c](QWidget *window) { probeCommand(surface, window, c, Press::Mouse); });
    }
    for (QPushButton *b : hiddenCommands(w)) {
        Command c;
        c.caption = b->text();
        c.letter = plat::markedLetter(b->text());
        const Surface surface = s;
        plan.push_back([this, surface, c](QWidget *window) { probeCommand(surface, window, c, Press::Hidden); });
    }
    // The entries of the menus its tool buttons carry (员工提成计算's 重新生成), as commands.
    planDropEntries(s, &plan, w, dropDownCommandsOf(w));
    // The entries of the menus a right click pops up (a grid's 员工销假), as commands.
    for (const Command &c : popUpCommandsOf(w)) {
        if (passedOver(s, c))
            continue;
        const Surface surface = s;
        plan.push_back([this, surface, c](QWidget *window) { probeCommand(surface, window, c, Press::PopUp); });
    }
}

void Sweep::planDropEntries(const Surface &s, Plan *plan, QWidget *w, const QList<Command> &entries)
{
    Plan mine;
    for (const Command &c : entries) {
        if (c.cls != Command::Go || passedOver(s, c))
            continue;
        const Surface surface = s;
        mine.push_back([this, surface, c](QWidget *window) { probeCommand(surface, window, c, Press::Drop); });
        planEmptiedFor(s, mine, w, c);
    }
    if (plan) {
        plan->insert(plan->end(), mine.begin(), mine.end());
        return;
    }
    m_plan->insert(m_plan->begin() + std::ptrdiff_t(std::min(m_stepAt, m_plan->size())), mine.begin(), mine.end());
    m_stepAt += mine.size();
}

// ---- a copy of a record that exists -------------------------------------------------------------------------

// An editor of a new record given, box by box as a clerk types them, the values of a record the
// table holds, and saved: the checks for a code that exists speak (not only the first empty
// field's), and say why with the keys in the box they name, its text selected, or the box
// typed into last; the program-error window fails.
void Sweep::probeCopy(const Surface &s, QWidget *w, const Command &save)
{
    const QString road = QString(save.caption).remove(QLatin1Char('&')) + QStringLiteral(" of a copy of a record the table holds");
    doing(s, QStringLiteral("probe ") + road);
    auto *base = qobject_cast<TBaseFm *>(w);
    if (!base || base->FTableName.isEmpty())
        return;
    const QHash<QString, QString> record = m_store.row(QStringLiteral("select * from \"%1\" order by rowid limit 1").arg(base->FTableName));
    if (record.isEmpty()) {
        notThere << s.label + QStringLiteral(" | ") + road + QStringLiteral(" | not there now: the table holds no record");
        return;
    }
    const QPointer<QWidget> window(w);
    activate(w);
    QStringList typed;
    QWidget *last = nullptr;
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    for (QWidget *box = w->nextInFocusChain(); box && box != w; box = box->nextInFocusChain()) {
        auto *line = qobject_cast<QLineEdit *>(box);
        const plat::Field *f = line ? boundField(line) : nullptr;
        if (!f || !takesTyping(w, line) || !line->isVisible() || f->type() == plat::FieldType::Memo)
            continue;
        QString value = record.value(f->name().toLower());
        if (value.isEmpty())
            continue;
        if (auto *date = qobject_cast<plat::DateTimeBox *>(line); date && value.size() >= 16)
            value = date->kind() == plat::DateTimeBox::Date ? value.left(10) : date->kind() == plat::DateTimeBox::Time ? value.mid(11, 5) : value.left(16);
        typeInto(line, value);
        plat::commitFocusedEditor(line, w);
        flushEvents();
        if (!window || !window->isVisible() || m_seam.refusals() > 0)
            break; // a box refused what the record holds: the copy goes no further
        typed << f->name();
        last = line;
    }
    if (!window || !window->isVisible() || typed.isEmpty() || m_seam.refusals() > 0) {
        notes << s.label + QStringLiteral(": ") + road + QStringLiteral(": stopped at typing (said: %1)").arg(m_seam.texts().join(QStringLiteral(" / ")));
        m_fresh = true;
        return;
    }
    if (last)
        last->setFocus(Qt::MouseFocusReason);
    QAbstractButton *b = findCommand(w, save);
    if (!b || !b->isEnabled()) {
        m_fresh = true;
        return;
    }
    m_seam.clear();
    m_store.mark();
    plat::guarded([&] { QTest::mouseClick(b, Qt::LeftButton); });
    flushEvents();
    QStringList p;
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    const QStringList changed = m_store.changedSinceMark();
    if (window && window->isVisible() && window == w)
        keysAfterMessages(w, p, !changed.isEmpty(), false, last);
    notes << s.label + QStringLiteral(": ") + road + QStringLiteral(" (%1 typed) ").arg(typed.join(QLatin1Char(',')))
                 + (changed.isEmpty() ? QStringLiteral("stores nothing") : QStringLiteral("stores into ") + changed.join(QStringLiteral(", ")))
                 + QStringLiteral(" (said: %1)").arg(m_seam.texts().join(QStringLiteral(" / ")));
    if (!p.isEmpty())
        fail(s, nullptr, road, p);
    m_fresh = true;
}

} // namespace sweep
