// Every command of a window pressed with every box a command reads emptied (a condition, a
// dialog's box, a list chosen from, a way among ways), and again with each box a clerk types
// into holding a text no box can read, so that the window's own checks run. After a refusal the
// keys must be in a box; and mending that box (given a value it offers, its text as it was, its
// first choice) must lift the refusal: a check that says why and leaves the keys where they were
// (a plain message) is caught by the same refusal coming again.
#include "Sweep.h"

#include "RoadParts.h"
#include "Seam.h"
#include "StoreWatch.h"
#include "Widgets.h"

#include "MainForm.h"
#include "MainWindowTesting.h"

#include "platform/core/Abort.h"
#include "platform/ui/DateRange.h"
#include "platform/ui/Form.h"
#include "platform/ui/RefusedInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <cstdio>

namespace sweep {

namespace {

bool shown(QWidget *w, QWidget *window)
{
    return w->window() == window->window() && w->isVisible() && w->isEnabled();
}

// The boxes of the window only its commands read: bound to no field.
QList<QWidget *> commandBoxesOf(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!shown(w, window) || boundField(w))
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w); line && takesTyping(window, line) && !qobject_cast<plat::DateEdit *>(line->parentWidget()))
            out << line;
        else if (qobject_cast<QComboBox *>(w) || qobject_cast<QRadioButton *>(w) || qobject_cast<QListWidget *>(w))
            out << w;
    }
    return out;
}

} // namespace

// What a box holds, kept to give it back.
struct Sweep::BoxState
{
    QPointer<QWidget> box;
    QString text;
    int index = -1;
    bool checked = false;
};

QList<Sweep::BoxState> Sweep::emptyBoxes(QWidget *window)
{
    // Every box is read before any is emptied: emptying one may change another (a field list
    // emptied empties the operator list it fills), and the window as it was is what each is
    // given back.
    QList<BoxState> was;
    const QList<QWidget *> boxes = commandBoxesOf(window);
    for (QWidget *w : boxes) {
        BoxState b{w, QString(), -1, false};
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            b.text = line->text();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            b.text = combo->currentText();
            b.index = combo->currentIndex();
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            b.checked = radio->isChecked();
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            b.index = list->currentRow();
        }
        was << b;
    }
    for (QWidget *w : boxes)
        emptyBox(w);
    flushEvents();
    return was;
}

void Sweep::emptyBox(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        typeInto(line, QString());
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            typeInto(combo, QString());
        else
            combo->setCurrentIndex(-1); // as a list opens with nothing chosen
    } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        list->clearSelection();
        list->setCurrentRow(-1);
    }
}

// Gives the box a value it takes, as a clerk mends it: the text or choice it had (its first
// choice when it had none), a way chosen, a row of a list chosen. False when there is none to
// give.
bool Sweep::mendBox(QWidget *window, QWidget *box, const QList<BoxState> &was)
{
    const BoxState *before = nullptr;
    for (const BoxState &b : was)
        if (b.box == box || (b.box && b.box->isAncestorOf(box)))
            before = &b;
    if (!before || !before->box)
        return false;
    QWidget *w = before->box;
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        if (before->text.trimmed().isEmpty())
            return false;
        typeInto(line, before->text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        int index = before->index >= 0 && !combo->itemText(before->index).trimmed().isEmpty() ? before->index : -1;
        for (int i = 0; i < combo->count() && index < 0; ++i)
            if (!combo->itemText(i).trimmed().isEmpty())
                index = i;
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
        if (combo->isEditable())
            combo->setEditText(combo->itemText(index));
    } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        QTest::mouseClick(radio, Qt::LeftButton);
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        if (list->count() == 0)
            return false;
        list->setCurrentRow(before->index >= 0 ? before->index : 0);
        // A list chosen from hands its row on as a double click does.
        QListWidgetItem *item = list->currentItem();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    } else {
        return false;
    }
    flushEvents();
    Q_UNUSED(window);
    return true;
}

void Sweep::probeEmptied(const Surface &s, QWidget *w, const Command &command, const QString &unreadableIn)
{
    QString shownCaption = QString(command.caption).remove(QLatin1Char('&'));
    if (!command.dropOf.isEmpty())
        shownCaption += QStringLiteral(" from the drop-down of ") + dropButtonOf(w, command);
    QString road = unreadableIn.isEmpty() ? shownCaption + QStringLiteral(" by mouse, every box it reads emptied")
                                          : shownCaption + QStringLiteral(" by mouse, “8x0” in %1").arg(unreadableIn);
    doing(s, QStringLiteral("probe ") + road);
    if (s.ready && !s.ready(w))
        return;
    const QPointer<QWidget> window(w);
    activate(w);
    QList<BoxState> was;
    QWidget *start = nullptr; // the box typed into last
    if (unreadableIn.isEmpty()) {
        was = emptyBoxes(w);
        if (!was.isEmpty())
            start = was.last().box;
    } else {
        for (QWidget *b : commandBoxesOf(w))
            if (pathOf(w, b) == unreadableIn) {
                QLineEdit *line = qobject_cast<QLineEdit *>(b);
                if (auto *combo = qobject_cast<QComboBox *>(b))
                    line = combo->isEditable() ? combo->lineEdit() : nullptr;
                if (!line)
                    break;
                was << BoxState{b, line->text(), -1, false};
                typeInto(line, QStringLiteral("8x0"));
                start = b;
                road = shownCaption + QStringLiteral(" by mouse, “8x0” in %1").arg(describe(b));
            }
        if (!start)
            return;
    }
    // An entry of a drop-down is pressed by its button and a click on it.
    const bool dropped = !command.dropOf.isEmpty();
    QPointer<QAbstractButton> button = dropped ? qobject_cast<QAbstractButton *>(resolve(w, command.dropOf)) : findCommand(w, command);
    if (!button || !button->isEnabled()) {
        plat::dropEditors(w);
        m_fresh = true;
        return;
    }
    const auto press = [&] {
        m_seam.clear();
        m_seam.answer = Seam::Answer::Keep;
        m_store.mark();
        const QSet<QWidget *> shownBefore = windowsShown();
        const QList<plat::Form *> formsBefore = openForms();
        plat::guarded([&] {
            if (dropped)
                pressDropCommand(w, command);
            else
                QTest::mouseClick(button, Qt::LeftButton);
        });
        // A button that drops a menu down runs nothing itself: its entries are pressed as commands.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->close();
        flushEvents();
        closeWindowsShownSince(shownBefore, &m_main);
        // A window of the main window's area the command opened (a list's query window) is
        // closed as a clerk leaves it, so a later road opens it anew rather than finding it
        // open behind.
        closeAreaWindowsOpenedSince(formsBefore);
    };
    press();
    QStringList p;
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    // The window's checks in turn: each refusal gives the keys to a box, which mended lifts it,
    // and the next check speaks.
    for (int check = 0; check < 8 && p.isEmpty() && window && window->isVisible() && window == w && m_seam.refusals() > 0; ++check) {
        // In a box of the window (a way, a list chosen from too: a check names its box by the
        // refusal step, not only by its words), its text selected; which box, the mending
        // tells.
        const QString said = m_seam.lastMessage();
        QWidget *focus = QApplication::focusWidget();
        QWidget *keys = boxOf(focus, w);
        QString selected;
        if (trace())
            std::fprintf(stderr, "[sweep]     said %s; keys in %s\n", qPrintable(said), qPrintable(describe(focus)));
        if (!keys)
            p << QStringLiteral("after %1 the keys are in %2, in no box of the window").arg(quoted(said), describe(focus));
        else if (!textSelectedWhole(focus, &selected))
            p << QStringLiteral("after %1 the keys are in %2, its text not selected whole (selected: %3)").arg(quoted(said), describe(focus), quoted(selected));
        if (!p.isEmpty() || !button || !button->isEnabled())
            break;
        const auto saysAgain = [&] {
            for (const Said &again : std::as_const(m_seam.said))
                if (!again.question && again.text == said)
                    return true;
            return false;
        };
        // A box that holds nothing to give back (emptied as it was) is judged as it is.
        if (mendBox(w, keys, was)) {
            press();
            for (const QString &e : m_seam.takeProgramErrors())
                p << QStringLiteral("raises the program-error window: ") + quoted(e);
            if (!saysAgain() || !window || !window->isVisible())
                continue;
        }
        // Said again: the refusal may be about no box (a setting missing), when every box as it
        // was makes the window say it too; or about that box all the same (no row matches what it
        // holds): then that box alone, emptied or unreadable as the probe left it, with every
        // other box as it was, makes the window say it.
        restoreBoxes(was);
        press();
        if (saysAgain() || !window || !window->isVisible())
            break;
        for (const BoxState &b : std::as_const(was))
            if (b.box && (b.box == keys || b.box->isAncestorOf(keys))) {
                if (unreadableIn.isEmpty())
                    emptyBox(b.box);
                else if (QLineEdit *l = qobject_cast<QComboBox *>(b.box.data()) ? static_cast<QComboBox *>(b.box.data())->lineEdit()
                                                                                : qobject_cast<QLineEdit *>(b.box.data()))
                    typeInto(l, QStringLiteral("8x0"));
            }
        press();
        if (!saysAgain())
            p << QStringLiteral("after %1 the keys are in %2, but mended there the command says it again, and that box alone does not make it say so: "
                                "the keys are not in the box it is about")
                     .arg(quoted(said), describe(keys));
        break;
    }
    if (!p.isEmpty()) {
        fail(s, nullptr, road, p);
        m_fresh = true;
    } else if (window && window->isVisible()) {
        restoreBoxes(was);
    }
}

// Each box as it was before the probe (the window goes on for the probes after).
void Sweep::restoreBoxes(const QList<BoxState> &was)
{
    for (const BoxState &b : was) {
        if (!b.box)
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(b.box.data())) {
            line->setText(b.text);
        } else if (auto *combo = qobject_cast<QComboBox *>(b.box.data())) {
            combo->setCurrentIndex(b.index);
            if (combo->isEditable())
                combo->setEditText(b.text);
        } else if (auto *radio = qobject_cast<QRadioButton *>(b.box.data())) {
            if (b.checked)
                radio->setChecked(true);
        } else if (auto *list = qobject_cast<QListWidget *>(b.box.data())) {
            list->setCurrentRow(b.index);
        }
    }
    flushEvents();
}

void Sweep::planEmptied(const Surface &s, Plan &plan, QWidget *w)
{
    for (const Command &c : commandsOf(w)) {
        if (c.cls != Command::Go || passedOver(s, c) || isPickerButton(findCommand(w, c)))
            continue;
        planEmptiedFor(s, plan, w, c);
    }
}

void Sweep::planEmptiedFor(const Surface &s, Plan &plan, QWidget *w, const Command &c)
{
    const QList<QWidget *> boxes = commandBoxesOf(w);
    if (boxes.isEmpty())
        return;
    const Surface surface = s;
    plan.push_back([this, surface, c](QWidget *window) { probeEmptied(surface, window, c, QString()); });
    for (QWidget *b : boxes)
        if (qobject_cast<QLineEdit *>(b) || (qobject_cast<QComboBox *>(b) && static_cast<QComboBox *>(b)->isEditable())) {
            const QString path = pathOf(w, b);
            plan.push_back([this, surface, c, path](QWidget *window) { probeEmptied(surface, window, c, path); });
        }
}

} // namespace sweep
