// A dialog's 确定 over what a clerk gets wrong: every box emptied, a text its box cannot read,
// and a value that reads but names nothing (a wrong password, a code, a date before anything it
// could belong to), each by a click on 确定 and by Enter in the box typed into, every question on
// the way answered 是. A dialog that says why stays open with the text as typed, selected, the
// keys in the box the message names or in the box typed into; one that says why and then goes
// (or goes and its window says why after it), or drops or appends to the text, fails.
#include "Sweep.h"

#include "RoadParts.h"
#include "Seam.h"
#include "StoreWatch.h"
#include "Widgets.h"

#include "MainWindowTesting.h"

#include "platform/core/Abort.h"
#include "platform/core/ClientDataSet.h"
#include "platform/ui/DateRange.h"
#include "platform/ui/DateTimeBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <memory>

namespace sweep {

namespace {

// The line a box is typed into (a list typed into: its line).
QLineEdit *lineOf(QWidget *box)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return qobject_cast<QLineEdit *>(box);
}

// What a dialog asks: the texts of the labels it shows. A prompt of the same kind that asks
// something else (a password's confirmation after the new one) is the next question, not the
// same one asked again.
QString questionOf(const QWidget *dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        if (label->isVisibleTo(dialog) && !label->text().isEmpty())
            texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

bool isDateBox(const QWidget *box)
{
    return qobject_cast<const plat::DateTimeBox *>(box) || (box && qobject_cast<const plat::DateEdit *>(box->parentWidget()));
}

// The boxes of a dialog a clerk types into, in tab order: lines (a condition's date box
// included) and lists typed into, none bound to a field.
QList<QWidget *> dialogBoxes(QWidget *dialog)
{
    QList<QWidget *> out;
    QWidget *w = dialog;
    do {
        w = w->nextInFocusChain();
        if (w == dialog || w->window() != dialog->window() || !w->isVisible() || !w->isEnabled() || out.contains(w))
            continue;
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->isEditable() && !boundField(combo)) {
            out << combo;
        } else if (auto *line = qobject_cast<QLineEdit *>(w); line && takesTyping(dialog, line) && !boundField(line)) {
            out << line;
        } else if (auto *face = qobject_cast<QLineEdit *>(w); face && !face->isReadOnly() && qobject_cast<plat::DateEdit *>(face->parentWidget())
                   && static_cast<plat::DateEdit *>(face->parentWidget())->face() == face) {
            out << face;
        }
    } while (w && w != dialog);
    return out;
}

// The text of the box as typed.
QString textOf(QWidget *box)
{
    QLineEdit *line = lineOf(box);
    return line ? line->text() : QString();
}

// The value the box offers, else the example its prompt gives ("例:201301"): the shape it asks for.
QString shapeOf(QWidget *dialog, QWidget *box)
{
    static const QRegularExpression digits(QStringLiteral("\\d{4,}"));
    const QString offered = textOf(box).trimmed();
    if (digits.match(offered).hasMatch())
        return offered;
    QString shape;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->isVisible())
            if (const QRegularExpressionMatch m = digits.match(label->text()); m.hasMatch() && m.captured().size() > shape.size())
                shape = m.captured();
    return shape;
}

// A text in the shape the box asks for, one of its digits made a letter, so a check of the
// length alone lets it pass.
QString misshapen(QWidget *dialog, QWidget *box)
{
    QString shape = shapeOf(dialog, box);
    // The digit past the middle: the year of a month, or the first digits of an amount, stay.
    for (qsizetype i = shape.size() / 2; i < shape.size(); ++i)
        if (shape[i].isDigit()) {
            shape[i] = QLatin1Char('x');
            return shape;
        }
    return QString();
}

// Values in the shape the box asks for, which only a later check can refuse (the window's, once
// the dialog is answered, or the server's): the value the box offers with its last digit changed,
// and the values of that shape the window it was asked from holds in its records (the month its
// sheet shows, which may be closed). At most two.
QStringList shapedValues(QWidget *dialog, QWidget *box, QWidget *window)
{
    const QString shape = shapeOf(dialog, box);
    if (shape.isEmpty())
        return {};
    QStringList out;
    const QString offered = textOf(box).trimmed();
    if (offered == shape) {
        QString changed = offered;
        for (qsizetype i = changed.size() - 1; i >= 0; --i)
            if (changed[i].isDigit()) {
                changed[i] = changed[i] == QLatin1Char('9') ? QLatin1Char('8') : QChar(changed[i].unicode() + 1);
                break;
            }
        out << changed;
    }
    QString pattern;
    for (const QChar c : shape)
        pattern += c.isDigit() ? QStringLiteral("\\d") : QRegularExpression::escape(QString(c));
    const QRegularExpression like(QRegularExpression::anchoredPattern(pattern));
    if (window)
        for (const plat::ClientDataSet *ds : window->findChildren<plat::ClientDataSet *>()) {
            if (!ds->isActive() || ds->isEmpty())
                continue;
            for (int i = 0; i < ds->fieldCount() && out.size() < 2; ++i)
                if (const QString v = ds->field(i).asString().trimmed(); like.match(v).hasMatch() && v != offered && !out.contains(v))
                    out << v;
        }
    return out.mid(0, 2);
}

// The calendar a dialog picks its day on (a dialog with no box to type the day into).
QCalendarWidget *calendarOf(QWidget *dialog)
{
    if (!dialogBoxes(dialog).isEmpty())
        return nullptr;
    for (QCalendarWidget *c : dialog->findChildren<QCalendarWidget *>())
        if (c->isVisible() && c->isEnabled())
            return c;
    return nullptr;
}

// A message that refuses: not one that says the work was done ("更名成功!", "生成完毕!").
bool refusalSaid(const Seam &seam)
{
    for (const Said &said : seam.said)
        if (!said.question && !said.text.contains(QStringLiteral("成功")) && !said.text.contains(QStringLiteral("完毕")))
            return true;
    return false;
}

bool isDay(const QString &value)
{
    return QDate::fromString(value, Qt::ISODate).isValid();
}

} // namespace

bool Sweep::confirmable(QWidget *dialog, Command *ok) const
{
    if (!dialog || frameOf(dialog))
        return false;
    for (QLineEdit *e : dialog->findChildren<QLineEdit *>())
        if (boundField(e) && takesTyping(dialog, e))
            return false; // a record editor: its saves are probed as a record's
    if (dialogBoxes(dialog).isEmpty() && !calendarOf(dialog))
        return false;
    for (const Command &c : commandsOf(dialog)) {
        // Its 确定 (a picker's 选择), or the button Enter presses (a find dialog's 查找下一个).
        auto *push = qobject_cast<QPushButton *>(findCommand(dialog, c));
        if (c.cls == Command::Go
            && (c.caption.contains(QStringLiteral("确定")) || c.caption.contains(QStringLiteral("保存")) || c.caption.contains(QStringLiteral("存盘"))
                || c.caption.contains(QStringLiteral("选择")) || (push && push->isDefault()))) {
            if (ok)
                *ok = c;
            return true;
        }
    }
    return false;
}

QList<Sweep::ConfirmValue> Sweep::confirmValues(QWidget *dialog) const
{
    QWidget *keys = boxOf(QApplication::focusWidget(), dialog);
    const QList<QWidget *> boxes = dialogBoxes(dialog);
    if (!boxes.contains(keys) && !(keys && boxes.contains(lineOf(keys))))
        keys = boxes.value(0);
    QList<ConfirmValue> out;
    // A day picked on a calendar: one before anything it could be for.
    if (calendarOf(dialog))
        return {ConfirmValue{ConfirmValue::Wrong, QStringLiteral("2000-01-01")}};
    out << ConfirmValue{ConfirmValue::Emptied, QString()};
    if (isDateBox(lineOf(keys))) {
        out << ConfirmValue{ConfirmValue::Refused, QStringLiteral("2024-02-30")};
        out << ConfirmValue{ConfirmValue::Wrong, QStringLiteral("2000-01-01")};
        return out;
    }
    out << ConfirmValue{ConfirmValue::Refused, QStringLiteral("8x0")};
    if (const QString odd = misshapen(dialog, keys); !odd.isEmpty() && odd != QLatin1String("8x0"))
        out << ConfirmValue{ConfirmValue::Refused, odd};
    out << ConfirmValue{ConfirmValue::Wrong, QStringLiteral("ZQ9")};
    for (const QString &v : shapedValues(dialog, keys, m_askedFrom))
        out << ConfirmValue{ConfirmValue::Shaped, v};
    return out;
}

QString Sweep::confirmRoad(const Command &ok, const ConfirmValue &value, ConfirmPress how)
{
    const QString over = value.kind == ConfirmValue::Emptied ? QStringLiteral("every box emptied")
                         : value.kind == ConfirmValue::Refused ? QStringLiteral("%1, a text its box cannot read").arg(quoted(value.text))
                         : value.kind == ConfirmValue::Shaped  ? QStringLiteral("%1, a value of its shape a later check may refuse").arg(quoted(value.text))
                                                               : QStringLiteral("%1, a value that names nothing").arg(quoted(value.text));
    const QString press = how == ConfirmPress::Enter       ? QStringLiteral("Enter in the box typed into")
                          : how == ConfirmPress::EnterAtLast ? QStringLiteral("Tab to the last box and Enter")
                                                             : QString(ok.caption).remove(QLatin1Char('&')) + QStringLiteral(" by mouse");
    return press + QStringLiteral(" over ") + over;
}

QStringList Sweep::confirmOver(QWidget *dialog, const ConfirmValue &value, ConfirmPress how, bool *gone)
{
    QStringList p;
    *gone = false;
    Command ok;
    if (!dialog || !confirmable(dialog, &ok))
        return p;
    const QPointer<QWidget> alive(dialog);
    activate(dialog);
    flushEvents();
    // Typed where the keys are (the dialog's own first box otherwise).
    const QList<QWidget *> boxes = dialogBoxes(dialog);
    if (QCalendarWidget *calendar = calendarOf(dialog))
        return pickOver(dialog, calendar, ok, QDate::fromString(value.text, Qt::ISODate), how, gone);
    QWidget *box = boxOf(QApplication::focusWidget(), dialog);
    if (!boxes.contains(box))
        box = boxes.contains(QApplication::focusWidget()) ? QApplication::focusWidget() : boxes.value(0);
    QLineEdit *line = lineOf(box);
    if (!line)
        return p;
    if (value.kind == ConfirmValue::Emptied) {
        // Every box emptied, the one the keys were in last.
        for (QWidget *other : boxes)
            if (other != box)
                if (QLineEdit *l = lineOf(other))
                    typeInto(l, QString());
        typeInto(line, QString());
    } else {
        typeInto(line, value.text);
    }
    const QString typed = line->text();
    if (typed != value.text) {
        p << QStringLiteral("%1 shows %2 after %3 was typed").arg(describe(box), quoted(typed), quoted(value.text));
        return p;
    }
    QAbstractButton *button = findCommand(dialog, ok);
    if (!button || !button->isEnabled())
        return p;
    // Enter where a clerk who filled the boxes in turn presses it: in the last one, reached by Tab.
    QWidget *enterIn = line;
    if (how == ConfirmPress::EnterAtLast) {
        m_seam.clear();
        QWidget *last = boxes.last();
        for (int i = 0; i <= boxes.size() + 1 && boxOf(QApplication::focusWidget(), dialog) != last
                        && QApplication::focusWidget() != last && QApplication::focusWidget() != lineOf(last);
             ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Tab);
        enterIn = QApplication::focusWidget();
        if (boxOf(enterIn, dialog) != last && enterIn != last && enterIn != lineOf(last)) {
            // The box refused what it was given as Tab left it: that road is the box's, run
            // elsewhere; this one is not there.
            if (m_seam.refusals() > 0)
                return p;
            p << QStringLiteral("Tab from %1 does not reach %2, the dialog's last box (the keys are in %3)")
                     .arg(describe(box), describe(last), describe(enterIn));
        }
    }
    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
    // A prompt that is run again once its answer was refused comes back with the text (now,
    // or once its window has said why, after the run that ends here).
    const auto back = std::make_shared<ComeBack>();
    m_seam.armOnce(cls, [this, back, typed, asked = questionOf(dialog)](QWidget *again) {
        back->came = true;
        activate(again);
        flushEvents();
        if (questionOf(again) != asked) {
            // The answer was taken and the next question put: this road ends with it unanswered.
            m_seam.answer = Seam::Answer::Leave;
            closeWindow(again);
            m_seam.answer = Seam::Answer::Keep;
            return;
        }
        QLineEdit *l = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QString sel;
        if (!l || !again->isAncestorOf(l))
            back->problems << QStringLiteral("it comes back with the keys in %1").arg(describe(QApplication::focusWidget()));
        else if (l->text() != typed)
            back->problems << QStringLiteral("it comes back showing %1, not %2 as typed").arg(quoted(l->text()), quoted(typed));
        else if (!textSelectedWhole(l, &sel))
            back->problems << QStringLiteral("it comes back with %1 not selected whole (selected: %2)").arg(quoted(typed), quoted(sel));
        m_seam.answer = Seam::Answer::Leave;
        closeWindow(again);
        m_seam.answer = Seam::Answer::Keep;
    });
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    m_seam.goOn = {QString()}; // every question on the way answered 是
    m_store.mark();
    plat::guarded([&] {
        if (how == ConfirmPress::Mouse)
            QTest::mouseClick(button, Qt::LeftButton);
        else if (enterIn)
            QTest::keyClick(enterIn, Qt::Key_Return);
    });
    flushEvents();
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    const bool stays = alive && alive->isVisible();
    if (!stays && !back->came) {
        // What its window says once it is gone, and whether it asks again, is told once the
        // window has it back (settleConfirm), every question on the way still answered 是.
        *gone = true;
        m_comeBack = back;
        return p;
    }
    m_seam.forgetOnce();
    p << back->problems;
    m_seam.goOn.clear();
    if (!stays || m_seam.refusals() == 0)
        return p;
    // Said why: the text as typed, the keys in the box named or typed into, all selected, and
    // the next keys replace it.
    if (line && line->text() != typed)
        p << QStringLiteral("after %1 %2 shows %3, not %4 as typed").arg(saidText(m_seam), describe(box), quoted(line->text()), quoted(typed));
    keysAfterMessages(dialog, p, false, false, box);
    if (p.isEmpty()) {
        QWidget *focus = QApplication::focusWidget();
        if (QLineEdit *l = lineOf(boxOf(focus, dialog)); l && !l->isReadOnly() && l->echoMode() == QLineEdit::Normal) {
            keysInto(l, QStringLiteral("7"));
            if (l->text() != QLatin1String("7"))
                p << QStringLiteral("after %1 the next key is added to the text: %2").arg(saidText(m_seam), quoted(l->text()));
        }
    }
    return p;
}

// A day picked on a dialog's calendar and its 确定 pressed (or Enter on the calendar): a day the
// window refuses is said with the dialog staying (or asked again) on that day, the keys in its
// calendar.
QStringList Sweep::pickOver(QWidget *dialog, QCalendarWidget *calendar, const Command &ok, const QDate &day, ConfirmPress how, bool *gone)
{
    QStringList p;
    const QPointer<QWidget> alive(dialog);
    calendar->setSelectedDate(day);
    calendar->setFocus(Qt::MouseFocusReason);
    flushEvents();
    QAbstractButton *button = findCommand(dialog, ok);
    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
    const auto back = std::make_shared<ComeBack>();
    m_seam.armOnce(cls, [this, back, day](QWidget *again) {
        back->came = true;
        QCalendarWidget *c = calendarOf(again);
        if (!c || c->selectedDate() != day)
            back->problems << QStringLiteral("it is asked again on %1, not on %2 as picked")
                                  .arg(c ? c->selectedDate().toString(Qt::ISODate) : QStringLiteral("no day"), day.toString(Qt::ISODate));
        m_seam.answer = Seam::Answer::Leave;
        closeWindow(again);
        m_seam.answer = Seam::Answer::Keep;
    });
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    m_seam.goOn = {QString()};
    m_store.mark();
    plat::guarded([&] {
        if (how == ConfirmPress::Mouse && button)
            QTest::mouseClick(button, Qt::LeftButton);
        else if (QWidget *focus = QApplication::focusWidget(); focus && dialog->isAncestorOf(focus))
            QTest::keyClick(focus, Qt::Key_Return);
    });
    flushEvents();
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    if (!(alive && alive->isVisible()) && !back->came) {
        *gone = true;
        m_comeBack = back;
        return p;
    }
    m_seam.forgetOnce();
    p << back->problems;
    m_seam.goOn.clear();
    if (alive && alive->isVisible() && m_seam.refusals() > 0) {
        if (calendar->selectedDate() != day)
            p << QStringLiteral("after %1 the calendar shows %2, not %3 as picked").arg(saidText(m_seam), calendar->selectedDate().toString(Qt::ISODate), day.toString(Qt::ISODate));
        if (QWidget *focus = QApplication::focusWidget(); !focus || (focus != calendar && !calendar->isAncestorOf(focus)))
            p << QStringLiteral("after %1 the keys are in %2, not in its calendar").arg(saidText(m_seam), describe(focus));
    }
    return p;
}

void Sweep::settleConfirm()
{
    if (!m_pending.active)
        return;
    m_pending.active = false;
    flushEvents();
    m_seam.goOn.clear();
    QStringList p = m_pending.problems;
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    const std::shared_ptr<ComeBack> back = std::exchange(m_comeBack, {});
    m_seam.forgetOnce();
    const QStringList changed = m_store.changedSinceMark();
    if (back && back->came) {
        p << back->problems; // asked again: the refusal is said where it can be mended
    } else if (!changed.isEmpty()) {
        // Taken and stored (a name, a code a window gives): fine, unless it is a day before
        // anything it could be for.
        if (m_pending.kind == ConfirmValue::Wrong && m_pending.day)
            p << QStringLiteral("takes a day before anything it could be for, storing into %1 (said: %2)").arg(changed.join(QStringLiteral(", ")), saidText(m_seam));
    } else if (refusalSaid(m_seam)) {
        p << QStringLiteral("says %1, and the dialog is gone: the text cannot be mended").arg(saidText(m_seam));
    }
    if (!p.isEmpty())
        fail(m_pending.surface, nullptr, m_pending.road, p);
}

// A walked dialog's 确定 over each value, by mouse and by Enter: planned as steps of its walk,
// which brings it up anew when a step closed it.
void Sweep::planConfirm(const Surface &s, Plan &plan, QWidget *w)
{
    Command ok;
    if (!confirmable(w, &ok))
        return;
    m_askedFrom = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const bool several = dialogBoxes(w).size() > 1;
    for (const ConfirmValue &value : confirmValues(w))
        for (const ConfirmPress how : {ConfirmPress::Mouse, ConfirmPress::Enter, ConfirmPress::EnterAtLast}) {
            if (how == ConfirmPress::EnterAtLast && !several)
                continue;
            const Surface surface = s;
            plan.push_back([this, surface, ok, value, how](QWidget *window) {
                doing(surface, QStringLiteral("probe ") + confirmRoad(ok, value, how));
                bool gone = false;
                const QStringList p = confirmOver(window, value, how, &gone);
                if (gone) {
                    // Its window says what it says once the dialog's run is over.
                    m_pending = PendingConfirm{true, surface, confirmRoad(ok, value, how), value.kind, isDay(value.text), p};
                    return;
                }
                if (!p.isEmpty()) {
                    fail(surface, nullptr, confirmRoad(ok, value, how), p);
                    m_fresh = true;
                }
            });
        }
}

// A prompt a command opens (a dialog walked once already, or the one-line prompt every window
// uses): its 确定 over each value, the command pressed again for each.
void Sweep::planConfirmByCommand(const Surface &s, const Command &command, Press how, QWidget *dialog)
{
    Command ok;
    if (!confirmable(dialog, &ok))
        return;
    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
    const QString title = dialog->windowTitle().isEmpty() ? cls : dialog->windowTitle();
    const QString key = s.label + QLatin1Char('|') + command.caption + QLatin1Char('|') + cls;
    if (m_confirmed.contains(key))
        return;
    m_confirmed.insert(key);
    Plan mine;
    const bool several = dialogBoxes(dialog).size() > 1;
    for (const ConfirmValue &value : confirmValues(dialog))
        for (const ConfirmPress press : {ConfirmPress::Mouse, ConfirmPress::Enter, ConfirmPress::EnterAtLast}) {
            if (press == ConfirmPress::EnterAtLast && !several)
                continue;
            const Surface surface = s;
            mine.push_back([this, surface, command, how, cls, title, ok, value, press](QWidget *window) {
                const QString shown = QString(command.caption).remove(QLatin1Char('&'));
                const QString road = shown + QStringLiteral(", its ") + title + QStringLiteral(": ") + confirmRoad(ok, value, press);
                doing(surface, QStringLiteral("probe ") + road);
                QStringList p;
                bool opened = false;
                bool gone = false;
                m_seam.clear();
                m_askedFrom = window;
                m_seam.armModal(cls, [&](QWidget *dialog) {
                    opened = true;
                    p << confirmOver(dialog, value, press, &gone);
                });
                pressCommand(window, command, how);
                flushEvents();
                m_seam.disarmModal();
                if (!opened)
                    notThere << surface.label + QStringLiteral(" | ") + road + QStringLiteral(" | not there now: the command opened no dialog");
                if (gone) {
                    m_pending = PendingConfirm{true, surface, road, value.kind, isDay(value.text), p};
                    settleConfirm();
                } else if (!p.isEmpty()) {
                    fail(surface, nullptr, road, p);
                    m_fresh = true;
                }
            });
        }
    m_plan->insert(m_plan->begin() + std::ptrdiff_t(std::min(m_stepAt, m_plan->size())), mine.begin(), mine.end());
    m_stepAt += mine.size();
}

QList<Sweep::ConfirmProbe> Sweep::confirmProbes(QWidget *dialog)
{
    QList<ConfirmProbe> out;
    Command ok;
    if (!confirmable(dialog, &ok))
        return out;
    const bool several = dialogBoxes(dialog).size() > 1;
    for (const ConfirmValue &value : confirmValues(dialog))
        for (const ConfirmPress how : {ConfirmPress::Mouse, ConfirmPress::Enter, ConfirmPress::EnterAtLast}) {
            if (how == ConfirmPress::EnterAtLast && !several)
                continue;
            out << ConfirmProbe{confirmRoad(ok, value, how), [this, value, how](QWidget *d) {
                                    bool gone = false;
                                    QStringList p = confirmOver(d, value, how, &gone);
                                    if (gone) {
                                        m_seam.goOn.clear();
                                        p << (m_seam.refusals() > 0 ? QStringLiteral("says %1, and the dialog is gone: the text cannot be mended").arg(saidText(m_seam))
                                                                    : QStringLiteral("the dialog takes it and is gone"));
                                    }
                                    return p;
                                }};
        }
    return out;
}

} // namespace sweep
