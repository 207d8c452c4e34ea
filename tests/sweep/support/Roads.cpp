// One road out of one box, and what the clerk must see after it.
#include "Sweep.h"

#include "Seam.h"
#include "StoreWatch.h"
#include "RoadParts.h"
#include "Widgets.h"

#include "MainForm.h"
#include "MainWindowTesting.h"

#include "MdBillBaseFm.h"

#include "platform/core/ClientDataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateRange.h"
#include "platform/ui/DateTimeBox.h"
#include "platform/ui/DbEditors.h"
#include "platform/ui/RefusedInput.h"

#include <QScopeGuard>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <cstdio>

namespace sweep {

namespace {

QString valueText(const plat::Variant &v, plat::FieldType type)
{
    if (v.isEmptyOrNull())
        return QString();
    if (plat::isNumericType(type))
        return QString::number(v.toDouble(), 'g', 15);
    if (plat::isDateTimeType(type))
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return v.toString().trimmed();
}

// What a text typed into a box or cell of that field should leave in it ("" when the check
// cannot tell, as for a time of day whose date is the field's own).
QString expectedValue(plat::Field *f, const QString &typed)
{
    if (!f)
        return typed.trimmed();
    if (plat::isNumericType(f->type()))
        return QString::number(typed.toDouble(), 'g', 15);
    if (plat::isDateTimeType(f->type())) {
        if (f->type() == plat::FieldType::Time)
            return QString();
        QDateTime v;
        plat::DateTimeBox::parse(typed, typed.contains(QLatin1Char(':')) ? plat::DateTimeBox::DateTime : plat::DateTimeBox::Date, &v);
        return v.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return typed.trimmed();
}

bool sameValue(const QString &have, const QString &want)
{
    if (want.isEmpty() || have.compare(want, Qt::CaseInsensitive) == 0)
        return true;
    // A date box keeps the time of day a date-time field had (and a window may stamp the time).
    return want.size() == 16 && have.size() == 16 && have.left(10) == want.left(10);
}

} // namespace

// What the window's data sets hold, in short: a refused road must leave every one as it was (a
// command that ran behind the refusal adds a line, moves a row, posts or saves).
QStringList Sweep::dataSetsOf(QWidget *w, const Ctx &c) const
{
    // The data sets the clerk sees: under the window's grids and boxes (not its work sets,
    // which a look-up of the typed text fills).
    QList<plat::ClientDataSet *> sets;
    if (c.ds)
        sets << c.ds;
    for (QWidget *box : w->findChildren<QWidget *>())
        if (plat::ClientDataSet *ds = boundDataSet(box); ds && !sets.contains(ds))
            sets << ds;
    for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>())
        if (g->dataSet() && !sets.contains(g->dataSet()))
            sets << g->dataSet();
    QStringList out;
    for (plat::ClientDataSet *ds : std::as_const(sets)) {
        if (!ds->isActive())
            continue;
        static const char *const states[] = {"closed", "browse", "edit", "insert"};
        out << QStringLiteral("%1: %2 rows, row %3, %4, %5 changes")
                   .arg(ds->objectName().isEmpty() ? QStringLiteral("data set") : ds->objectName())
                   .arg(ds->recordCount())
                   .arg(ds->recNo())
                   .arg(QString::fromLatin1(states[int(ds->state())]))
                   .arg(ds->changeCount());
    }
    return out;
}

// The value the target's field holds in the row the text was typed into.
QString Sweep::heldValue(const Ctx &c) const
{
    if (!c.ds || c.field.isEmpty() || !c.ds->isActive() || c.ds->isEmpty())
        return QString();
    plat::Field *f = c.ds->findField(c.field);
    if (!f)
        return QString();
    if (c.grid && c.row >= 0 && c.row < c.grid->model()->rowCount())
        return valueText(c.grid->dataModel()->cellValue(c.row, c.column), f->type());
    return valueText(f->value(), f->type());
}

// The keys are still in the box (or the cell's editor), its whole text selected, its tab page
// and its window in front. False when the keys are gone.
bool Sweep::keysStay(const Ctx &c, const Target &t, QStringList &p)
{
    Q_UNUSED(t);
    if (!c.window || !c.window->isVisible()) {
        p << QStringLiteral("the window closed");
        return false;
    }
    QWidget *focus = QApplication::focusWidget();
    bool kept = true;
    if (c.grid) {
        if (!focus || focus == c.grid || !c.grid->isAncestorOf(focus) || !qobject_cast<QLineEdit *>(focus)) {
            p << QStringLiteral("the cell closed and the keys went to ") + describe(focus);
            kept = false;
        } else {
            auto *line = qobject_cast<QLineEdit *>(focus);
            const QModelIndex at = c.grid->currentIndex();
            if (at.row() != c.row || at.column() != c.column)
                p << QStringLiteral("the current cell moved from row %1 to row %2, column %3 to %4")
                         .arg(c.row + 1)
                         .arg(at.row() + 1)
                         .arg(c.column)
                         .arg(at.column());
            if (line->text() != c.text) {
                p << QStringLiteral("the cell shows %1").arg(quoted(line->text()));
                kept = false;
            } else if (!wholeSelected(line)) {
                p << QStringLiteral("its text is not selected whole (selected: %1)").arg(quoted(line->selectedText()));
            }
        }
    } else if (focus != c.typing) {
        p << QStringLiteral("the keys went to ") + describe(focus);
        kept = false;
    } else if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (line->text() != c.text) {
            p << QStringLiteral("the box shows %1").arg(quoted(line->text()));
            kept = false;
        } else if (!wholeSelected(line)) {
            p << QStringLiteral("its text is not selected whole (selected: %1)").arg(quoted(line->selectedText()));
        }
    }
    keysStayInFront(c, p);
    return kept;
}

// The box's tab page and its window are in front.
void Sweep::keysStayInFront(const Ctx &c, QStringList &p)
{
    if (c.box && c.window)
        p << pagesWrong(c.window, c.box);
    if (c.inMdi && c.window) {
        QMdiSubWindow *own = frameOf(c.window);
        QMdiSubWindow *front = m_main.mdiArea()->activeSubWindow();
        if (front != own)
            p << QStringLiteral("another window is in front: ") + windowName(front ? front->widget() : nullptr);
        QTabBar *tabs = m_main.tabSet();
        if (auto *form = qobject_cast<plat::Form *>(c.window.data());
            form && tabs->currentIndex() >= 0 && tabs->tabData(tabs->currentIndex()).toULongLong() != form->handle())
            p << QStringLiteral("the window tab bar names ") + quoted(tabs->tabText(tabs->currentIndex()));
    }
}

// The next keys replace the refused text and, handed over, land in the box's own field and row.
void Sweep::correct(Ctx &c, const Target &t, QStringList &p)
{
    QWidget *focus = QApplication::focusWidget();
    auto *line = qobject_cast<QLineEdit *>(focus);
    if (!line)
        return;
    const QString mend = t.accepted.isEmpty() ? QStringLiteral("1") : t.accepted;
    keysInto(line, mend);
    if (line->text() != mend) {
        p << QStringLiteral("the next keys do not replace the refused text: it reads %1").arg(quoted(line->text()));
        return;
    }
    if (t.accepted.isEmpty() || t.onlyCommands || !c.window)
        return;
    m_seam.clear();
    const bool taken = c.grid ? c.grid->closeOpenEditor() : plat::commitFocusedEditor(line, c.window);
    flushEvents();
    if (!taken || m_seam.refusals() > 0) {
        p << QStringLiteral("the correction %1 is refused: %2").arg(quoted(mend), saidText(m_seam));
        return;
    }
    if (c.ds && !c.grid && c.recNo && c.ds->recNo() != c.recNo)
        p << QStringLiteral("the correction lands in row %1, not in row %2 where it was typed").arg(c.ds->recNo()).arg(c.recNo);
    plat::Field *f = c.ds ? c.ds->findField(c.field) : nullptr;
    const QString want = expectedValue(f, mend);
    const QString have = heldValue(c);
    if (f && !sameValue(have, want))
        p << QStringLiteral("the correction %1 does not reach its field, which holds %2").arg(quoted(mend), quoted(have));
}

// A text the box takes that the window's own check refuses at the save: the save says why and
// gives the keys to that box with its whole text selected, so the next keys replace it.
void Sweep::runOwnCheck(const Surface &s, QWidget *w, const WindowExtras::OwnCheck &check)
{
    const QString road = QStringLiteral("a save of %1 in %2").arg(quoted(check.text), check.field);
    Target t;
    t.kind = Kind::Code;
    t.field = check.field;
    if (s.ready && !s.ready(w)) {
        fail(s, &t, road, {QStringLiteral("the window takes no typing now")});
        return;
    }
    QLineEdit *box = nullptr;
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (const plat::Field *f = boundField(e); f && f->name().compare(check.field, Qt::CaseInsensitive) == 0 && takesTyping(w, e))
            box = e;
    QAbstractButton *save = nullptr;
    for (const Command &c : commandsOf(w))
        if (c.caption.contains(check.save) && c.cls == Command::Go && !save)
            save = findCommand(w, c);
    if (!box || !save) {
        fail(s, &t, road, {box ? QStringLiteral("no command %1 to run").arg(check.save) : QStringLiteral("no box of that field takes typing")});
        return;
    }
    t.caption = plat::editorCaption(box, box->objectName());
    activate(w);
    for (const auto &[field, text] : check.fill)
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (const plat::Field *f = boundField(e); f && f->name().compare(field, Qt::CaseInsensitive) == 0 && takesTyping(w, e)) {
                typeInto(e, text);
                plat::commitFocusedEditor(e, w);
            }
    typeInto(box, check.text);
    if (!plat::commitFocusedEditor(box, w)) {
        fail(s, &t, road, {QStringLiteral("the box itself refuses the text: ") + m_seam.texts().join(QStringLiteral(" / "))});
        plat::dropEditors(w);
        return;
    }
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    m_store.mark();
    QTest::mouseClick(save, Qt::LeftButton);
    flushEvents();
    QStringList p;
    const QPointer<QWidget> window(w);
    if (m_seam.refusals() == 0)
        p << QStringLiteral("the save takes it without a word (said: %1)").arg(saidText(m_seam));
    else if (!check.message.isEmpty() && !m_seam.texts().join(QLatin1Char(' ')).contains(check.message))
        p << QStringLiteral("the save says %1, not why the check refuses it").arg(saidText(m_seam));
    if (!window || !window->isVisible()) {
        p << QStringLiteral("the window closed");
    } else {
        QWidget *focus = QApplication::focusWidget();
        if (focus != box) {
            p << QStringLiteral("the keys go to ") + describe(focus);
        } else {
            if (!wholeSelected(box))
                p << QStringLiteral("its text is not selected whole (selected: %1)").arg(quoted(box->selectedText()));
            keysInto(box, QStringLiteral("7"));
            if (box->text() != QStringLiteral("7"))
                p << QStringLiteral("the next key is added to the text: %1").arg(quoted(box->text()));
        }
        p << pagesWrong(w, box);
    }
    const QStringList changed = m_store.changedSinceMark();
    if (!changed.isEmpty())
        p << QStringLiteral("stores into ") + changed.join(QStringLiteral(", "));
    if (!p.isEmpty()) {
        fail(s, &t, road, p);
        m_fresh = true;
    }
    if (window && window->isVisible())
        plat::dropEditors(window);
}

// What the arrow of a caret road does over a text the box takes, typed in its place: how it
// leaves the box ("" when it stays, the caret moved inside).
QString Sweep::arrowLeaves(Ctx &c, const Target &t, const Road &road)
{
    auto *line = qobject_cast<QLineEdit *>(c.typing.data());
    if (t.accepted.isEmpty() || !line || QApplication::focusWidget() != line)
        return QString();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(line, Qt::Key_Control);
    keysInto(line, t.accepted);
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    const QPointer<QWidget> window(c.window);
    if (!road.run(c))
        return QString();
    flushEvents();
    QString where;
    if (!window || !window->isVisible())
        where = QStringLiteral("closes the window");
    else if (c.ds && c.recNo && c.ds->isActive() && c.ds->recNo() != c.recNo)
        where = QStringLiteral("moves to row %1").arg(c.ds->recNo());
    else if (QApplication::focusWidget() != line && !(c.grid && c.grid->isAncestorOf(QApplication::focusWidget())))
        where = QStringLiteral("moves the keys to ") + describe(QApplication::focusWidget());
    else if (!m_seam.said.isEmpty())
        where = QStringLiteral("says ") + saidText(m_seam);
    m_seam.clear();
    return where;
}

void Sweep::recoverMain()
{
    flushEvents();
    if (!m_main.isVisible()) {
        // The program ended with its windows still open, as it should not: they go as the
        // program's end takes them (dropped), and it starts again with a new logon.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        for (QMdiSubWindow *sub : m_main.mdiArea()->subWindowList()) {
            if (QWidget *form = sub->widget())
                plat::dropEditors(form);
            delete sub;
        }
        flushEvents();
        m_main.show();
    }
    waitForLogon();
    flushEvents();
}

void Sweep::runRoad(const Surface &s, QWidget *w, const Target &t, const Road &road, bool refusedText)
{
    const RoadKind kind = road.kind;
    const QString name = refusedText          ? road.name
                         : t.accepted.isEmpty() ? QString(road.name + QStringLiteral(", the box emptied"))
                                                : QString(road.name + QStringLiteral(", with a text it takes ") + quoted(t.accepted));
    doing(s, t.caption + QLatin1Char('/') + t.field + QStringLiteral(" | ") + name);
    // A box that could not be typed into once is not tried on every road after (one failure
    // says it).
    const QString targetKey = s.label + QLatin1Char('|') + t.path + QLatin1Char('|') + t.field;
    if (m_deadTargets.contains(targetKey))
        return;
    if (s.ready && !s.ready(w)) {
        // A bill that began once and will not begin again for the next road.
        notes << s.label + QStringLiteral(": ") + t.caption + QStringLiteral(": the window takes no typing now (said: %1)").arg(saidText(m_seam));
        m_deadTargets.insert(targetKey);
        return;
    }
    const QPointer<QWidget> window(w); // a road may close and free it
    if (road.setUp) {
        road.setUp(w);
        flushEvents();
    }
    Ctx c;
    QString why;
    if (!typeTarget(w, t, refusedText ? t.refused : t.accepted, c, &why)) {
        plat::dropEditors(w);
        if (frameOf(w) == nullptr && !m_retryingStale) {
            // A modal window left by the road before in a state its box takes no typing in (a
            // record after 取消): brought up anew, the step runs again.
            m_retryingStale = true;
            m_retry = true;
            m_seam.answer = Seam::Answer::Leave;
            closeWindow(w);
            flushEvents();
            m_seam.answer = Seam::Answer::Keep;
            return;
        }
        m_retryingStale = false;
        if (why.startsWith(QStringLiteral("no line")))
            notes << s.label + QStringLiteral(": ") + t.caption + QStringLiteral(": the grid shows no line to type into now");
        else
            fail(s, &t, name, {QStringLiteral("cannot type into it: ") + why});
        m_deadTargets.insert(targetKey);
        return;
    }
    m_retryingStale = false;
    const bool shellRoad = kind == RoadKind::Relogon || kind == RoadKind::Exit;
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    m_seam.shellGoesOn = shellRoad;
    m_seam.refusedText = refusedText ? c.text : QString();
    const auto forgetText = qScopeGuard([this] { m_seam.refusedText.clear(); });
    m_store.mark();
    plat::Field *field = c.ds ? c.ds->findField(c.field) : nullptr;
    // For the save: how often the server holds the value before it.
    QString table;
    if (!refusedText && kind == RoadKind::Command && field && !c.grid && !plat::isDateTimeType(field->type())) {
        if (auto *base = qobject_cast<TBaseFm *>(w))
            table = base->FTableName;
    }
    const QString countSql = table.isEmpty() ? QString()
                                             : QStringLiteral("select count(*) from \"%1\" where \"%2\" = %3")
                                                   .arg(table, c.field,
                                                        plat::isNumericType(field->type())
                                                            ? expectedValue(field, t.accepted)
                                                            : QLatin1Char('\'') + QString(t.accepted).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''));
    const int countBefore = countSql.isEmpty() ? 0 : m_store.value(countSql).toInt();
    c.sets = dataSetsOf(w, c);
    // A window whose close stores what was handed over: the typed row's field as the server's
    // database holds it, read by the row's key (the window is gone when it is read), and
    // whether the window held entries handed over before this road.
    const bool closeStores = s.extras && s.extras->closeStores && !t.condition;
    QString rowSql;
    if (closeStores && c.ds && field)
        if (auto *base = qobject_cast<TBaseFm *>(w); base && !base->FTableName.isEmpty() && !base->FKeyField.contains(QLatin1Char(';')))
            if (plat::Field *key = c.ds->findField(base->FKeyField); key && !key->isNull())
                rowSql = QStringLiteral("select \"%1\" from \"%2\" where (\"%3\" || '') = '%4'")
                             .arg(c.field, base->FTableName, base->FKeyField, key->asString().replace(QLatin1Char('\''), QStringLiteral("''")));
    const bool heldBefore = c.ds && c.ds->isActive()
                            && (c.ds->changeCount() > 0 || (c.ds->state() != plat::DataSetState::Browse && c.ds->modified()));
    // What the field is and what the typed text makes of it, taken now: a road may close the
    // window and free the data set the field belongs to.
    const bool numericField = field && plat::isNumericType(field->type());
    const QString typedValue = expectedValue(field, c.text);
    // The row as the database holds it, read once for each look (the window gone, nothing
    // writes it while the road's checks run).
    const auto storedInRow = [&] {
        const QString have = m_store.value(rowSql);
        return numericField && !have.isEmpty() ? QString::number(have.toDouble(), 'g', 15) : have.trimmed();
    };

    if (!road.run(c)) {
        plat::dropEditors(w);
        return; // the road is not there now (a command greyed by the road before)
    }
    flushEvents();
    const bool mainGone = !m_main.isVisible();
    if (shellRoad && mainGone && !refusedText && t.condition) {
        // A condition holds nothing a close asks about: the program may end.
        recoverMain();
        return;
    }
    if (shellRoad && mainGone) {
        fail(s, &t, name,
             {QStringLiteral("the program %1 without the window's close step (said: %2)")
                  .arg(kind == RoadKind::Exit ? QStringLiteral("ends") : QStringLiteral("logs on again"), saidText(m_seam))});
        recoverMain();
        return;
    }
    if (shellRoad && kind == RoadKind::Relogon && !m_main.isVisible())
        recoverMain();

    QStringList p;
    const auto alive = [&] { return window && window->isVisible(); };
    const auto nothingStored = [&] {
        const QStringList changed = m_store.changedSinceMark();
        if (!changed.isEmpty())
            p << QStringLiteral("stores into ") + changed.join(QStringLiteral(", "));
    };
    // Nothing said or opened, and the keys still in the box with the text as typed, on its row.
    const auto untouched = [&] {
        const auto *line = qobject_cast<QLineEdit *>(c.typing);
        return m_seam.said.isEmpty() && m_seam.dialogs.isEmpty() && alive() && QApplication::focusWidget() == c.typing && line
               && line->text() == c.text && (!c.ds || !c.recNo || c.ds->recNo() == c.recNo);
    };
    const auto saidOnce = [&] {
        if (m_seam.refusals() != 1)
            p << (m_seam.refusals() == 0 ? QStringLiteral("the refusal is not said")
                                         : QStringLiteral("the refusal is said %1 times: %2").arg(m_seam.refusals()).arg(saidText(m_seam)));
    };
    const auto noQuestion = [&] {
        if (m_seam.questions() > 0)
            p << QStringLiteral("asks: ") + saidText(m_seam);
        if (!m_seam.dialogs.isEmpty())
            p << QStringLiteral("opens ") + m_seam.dialogs.join(QStringLiteral(", "));
    };
    const auto rowStays = [&] {
        if (c.ds && c.recNo && c.ds->isActive() && c.ds->recNo() != c.recNo)
            p << QStringLiteral("the row moved from %1 to %2").arg(c.recNo).arg(c.ds->recNo());
        // A page brought forward may read the rows it shows, and a click on another grid's row
        // moves that grid: only the box's own rows count then.
        if (window && !road.name.startsWith(QStringLiteral("a click on another tab page"))
            && !(road.name.startsWith(QStringLiteral("a click on another row")) && !c.grid)) {
            const QStringList now = dataSetsOf(window, c);
            if (now != c.sets) {
                QStringList changed;
                for (int i = 0; i < now.size(); ++i)
                    if (i >= c.sets.size() || now[i] != c.sets[i])
                        changed << (i < c.sets.size() ? c.sets[i] + QStringLiteral(" → ") : QString()) + now[i];
                if (!changed.isEmpty())
                    p << QStringLiteral("the command ran behind the refusal: ") + changed.join(QStringLiteral("; "));
            }
        }
    };
    // A refused text on a road that leaves nothing: no question, the row and the keys stay, the
    // correction lands in the box's field, and nothing is stored.
    const auto keptWithTheRefusal = [&] {
        noQuestion();
        rowStays();
        if (keysStay(c, t, p))
            correct(c, t, p);
        nothingStored();
    };
    const auto mustAskOnCancel = [&] {
        return (s.extras && s.extras->cancelAsks) || qobject_cast<TMdFmBaseBill *>(w);
    };
    // A close over what was typed, answered 否 and then 是.
    const auto closeTwice = [&](bool mustSay) {
        if (mustSay && m_seam.refusals() != 1)
            p << (m_seam.refusals() == 0 ? QStringLiteral("does not say why the text is refused")
                                         : QStringLiteral("says why %1 times: %2").arg(m_seam.refusals()).arg(saidText(m_seam)));
        if (!mustSay && m_seam.refusals() > 0)
            p << QStringLiteral("says ") + saidText(m_seam);
        // A window whose close stores what was handed over asks nothing about a text it takes:
        // the text is in its own row and field in the database once the window is gone.
        bool handedOver = false;
        if (!mustSay && closeStores && m_seam.questions() == 0 && !alive()) {
            if (rowSql.isEmpty()) {
                p << QStringLiteral("closes without asking, and the row it was typed into cannot be read back");
            } else if (const QString stored = storedInRow(); stored != typedValue) {
                p << QStringLiteral("closes without asking, and its row holds %1 in %2, not the text it took").arg(quoted(stored), c.field);
            }
            handedOver = true; // said above when it was not
        }
        if (m_seam.questions() == 0 && !handedOver) {
            if (mustSay || (window && window->property("closeAsksAboutTyping").toBool() && !t.condition))
                p << (alive() ? QStringLiteral("asks no question: the window stays with no way out")
                              : QStringLiteral("closes without asking; what was typed is dropped"));
        } else if (m_seam.questions() > 1) {
            p << QStringLiteral("asks %1 times: %2").arg(m_seam.questions()).arg(saidText(m_seam));
        } else if (mustSay && !m_seam.saidBeforeAsking()) {
            p << QStringLiteral("asks before it says why: ") + saidText(m_seam);
        }
        if (m_seam.questions() > 0) {
            if (!alive()) {
                p << QStringLiteral("否 does not keep the window");
            } else if (mustSay) {
                keysStay(c, t, p);
            } else if (field && !sameValue(heldValue(c), typedValue)) {
                p << QStringLiteral("否 keeps the window but its field holds %1").arg(quoted(heldValue(c)));
            }
        }
        if (!m_main.isVisible()) {
            p << QStringLiteral("the program ended");
            recoverMain();
        }
        // A window whose close stores what was handed over stores what earlier roads handed
        // over in it, whatever box the close left (a condition of the sheet).
        if (!handedOver && !(s.extras && s.extras->closeStores && t.condition))
            nothingStored();
        if (!alive() || m_seam.questions() == 0 || kind == RoadKind::Exit)
            return;
        // 是: leaves without what was typed.
        m_seam.clear();
        m_seam.answer = Seam::Answer::Leave;
        m_store.mark();
        if (!road.run(c))
            return;
        flushEvents();
        if (kind == RoadKind::Relogon)
            recoverMain();
        if (m_seam.questions() != 1)
            p << QStringLiteral("answered 是: asks %1 times (%2)").arg(m_seam.questions()).arg(saidText(m_seam));
        if (alive())
            p << QStringLiteral("答 是 does not close the window (said: %1)").arg(saidText(m_seam));
        if (closeStores && heldBefore && !rowSql.isEmpty()) {
            // Leaving, the window stores what was handed over before this road, as any close of
            // it does; the refused text is not among it: its field keeps what it held before.
            if (const QString stored = storedInRow(); !sameValue(stored, c.before))
                p << QStringLiteral("answered 是: its row holds %1 in %2, not %3 as before the text was typed")
                         .arg(quoted(stored), c.field, quoted(c.before));
        } else {
            nothingStored();
        }
    };

    if (refusedText) {
        switch (kind) {
        case RoadKind::Caret:
            if (untouched()) {
                // The caret moved inside the box, or the arrow does nothing here: unless it leaves
                // the box with a text the box takes (the row input's next item, its next
                // employee), where over a refused text it must say why.
                if (const QString where = arrowLeaves(c, t, road); !where.isEmpty()) {
                    p << QStringLiteral("over a refused text the arrow says nothing and stays, where over %1, a text the box takes, it %2")
                             .arg(quoted(t.accepted), where);
                    m_fresh = true;
                }
                break;
            }
            [[fallthrough]];
        case RoadKind::Leave:
        case RoadKind::Command:
            saidOnce();
            keptWithTheRefusal();
            break;
        case RoadKind::Switch:
            // Leaving a window is leaving its box: the refusal is said once and the window stays
            // in front, the keys in the box (a switch that went through without a word and came
            // back finds the box untouched, but the text was never read).
            if (c.switched)
                p << QStringLiteral("%1 came forward over the refused text (said: %2)").arg(c.switched->windowTitle(), saidText(m_seam));
            saidOnce();
            keptWithTheRefusal();
            break;
        case RoadKind::MenuTitle:
        case RoadKind::Lock:
            // Either the text was not handed over at all (nothing said, the keys back in the
            // box with the text as typed), or it was refused as on any road out of the box.
            if (untouched()) {
                keysStayInFront(c, p);
                nothingStored();
                // After a window run over it, the text comes back selected: the next keys replace it.
                if (kind == RoadKind::Lock)
                    if (auto *line = qobject_cast<QLineEdit *>(c.typing.data()); line && !wholeSelected(line))
                        p << QStringLiteral("the keys come back with the text not selected whole (selected: %1)").arg(quoted(line->selectedText()));
                break;
            }
            if (m_seam.refusals() > 1)
                p << QStringLiteral("the refusal is said %1 times: %2").arg(m_seam.refusals()).arg(saidText(m_seam));
            keptWithTheRefusal();
            break;
        case RoadKind::EscKey:
            if (c.grid) {
                // Esc in a cell undoes the cell's edit; the window stays.
                noQuestion();
                if (m_seam.refusals() > 0)
                    p << QStringLiteral("says ") + saidText(m_seam);
                if (!alive())
                    p << QStringLiteral("the window closed");
                else if (auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                         line && c.grid->isAncestorOf(line) && line->text() == c.text)
                    p << QStringLiteral("the cell keeps the refused text");
                nothingStored();
                break;
            }
            if (m_seam.said.isEmpty() && m_seam.dialogs.isEmpty() && alive() && QApplication::focusWidget() == c.typing) {
                // Esc does nothing in a window that has no exit on it: the text stays as typed.
                if (s.extras && s.extras->escCloses)
                    p << QStringLiteral("Esc does nothing, where its twin asks before it leaves");
                else if (auto *line = qobject_cast<QLineEdit *>(c.typing.data()); line && line->text() != c.text)
                    p << QStringLiteral("the box shows %1").arg(quoted(line->text()));
                keysStayInFront(c, p);
                break;
            }
            closeTwice(true);
            break;
        case RoadKind::Cancel:
            if (m_seam.refusals() > 0)
                p << QStringLiteral("says why instead of dropping: ") + saidText(m_seam);
            if (m_seam.questions() > 1)
                p << QStringLiteral("asks %1 times: %2").arg(m_seam.questions()).arg(saidText(m_seam));
            if (m_seam.questions() == 0 && mustAskOnCancel())
                p << QStringLiteral("drops what is typed without asking");
            if (m_seam.questions() == 1) {
                // 否 keeps what is typed: the keys in the box, its text selected, as after any
                // question.
                if (alive()) {
                    QStringList kept;
                    keysStay(c, t, kept);
                    for (const QString &k : std::as_const(kept))
                        p << QStringLiteral("after 否, ") + k;
                }
                nothingStored();
                m_seam.clear();
                m_seam.answer = Seam::Answer::Leave;
                m_store.mark();
                if (road.run(c)) {
                    flushEvents();
                    if (m_seam.refusals() > 0)
                        p << QStringLiteral("answered 是: says ") + saidText(m_seam);
                    if (m_seam.questions() != 1)
                        p << QStringLiteral("answered 是: asks %1 times").arg(m_seam.questions());
                }
            }
            if (alive() && c.typing && c.typing->isVisible()) {
                auto *line = qobject_cast<QLineEdit *>(c.typing);
                if (line && line->text() == c.text && (!c.grid || c.grid->isAncestorOf(QApplication::focusWidget())))
                    p << QStringLiteral("the refused text stays; nothing is dropped");
            }
            nothingStored();
            break;
        case RoadKind::Close:
        case RoadKind::Relogon:
        case RoadKind::Exit:
            // A box only a command reads holds nothing of the record: closing may drop it.
            if (t.onlyCommands) {
                if (m_seam.refusals() > 1)
                    p << QStringLiteral("says %1 times: %2").arg(m_seam.refusals()).arg(saidText(m_seam));
                nothingStored();
                break;
            }
            closeTwice(true);
            break;
        }
    } else {
        switch (kind) {
        case RoadKind::Lock: {
            // The window run over the box takes nothing from it: the text as typed (or handed
            // over, in its own field), the keys back in the box with the text selected.
            if (m_seam.refusals() > 0 || m_seam.questions() > 0 || !m_seam.dialogs.isEmpty())
                p << QStringLiteral("says or asks: ") + saidText(m_seam) + m_seam.dialogs.join(QLatin1Char(' '));
            if (!alive()) {
                p << QStringLiteral("the window closed");
                break;
            }
            QWidget *focus = QApplication::focusWidget();
            QString selected;
            const auto *line = qobject_cast<QLineEdit *>(focus);
            if (focus != c.typing && !(c.grid && c.grid->isAncestorOf(focus)))
                p << QStringLiteral("coming back, the keys are in ") + describe(focus);
            else if (!textSelectedWhole(focus, &selected))
                p << QStringLiteral("the keys come back with the text not selected whole (selected: %1)").arg(quoted(selected));
            else if (!(focus == c.typing && line && line->text() == c.text) && field && !sameValue(heldValue(c), typedValue))
                p << QStringLiteral("the text is gone: the box shows %1 and its field holds %2").arg(quoted(line ? line->text() : QString()), quoted(heldValue(c)));
            nothingStored();
            break;
        }
        case RoadKind::Leave:
        case RoadKind::Switch:
        case RoadKind::MenuTitle: {
            if (!m_seam.said.isEmpty() || !m_seam.dialogs.isEmpty())
                p << QStringLiteral("says or asks: ") + saidText(m_seam) + m_seam.dialogs.join(QLatin1Char(' '));
            if (!alive()) {
                // Enter in a query's condition may run the query, which closes it.
                if (!(t.condition && road.name == QLatin1String("Enter")))
                    p << QStringLiteral("the window closed");
                break;
            }
            QWidget *focus = QApplication::focusWidget();
            const bool stillTyping = (kind == RoadKind::Switch || kind == RoadKind::MenuTitle) && focus == c.typing
                                     && qobject_cast<QLineEdit *>(focus) && qobject_cast<QLineEdit *>(focus)->text() == c.text;
            if (field && !stillTyping && !sameValue(heldValue(c), typedValue))
                p << QStringLiteral("the field holds %1").arg(quoted(heldValue(c)));
            QDateTimeEdit *spin = qobject_cast<QDateTimeEdit *>(c.typing.data());
            if (!spin && c.typing)
                spin = qobject_cast<plat::DateEdit *>(c.typing->parentWidget()); // a condition's date box
            if (spin) {
                if (spin->date().toString(Qt::ISODate) != c.text)
                    p << QStringLiteral("the typed date does not take: the box holds %1").arg(spin->date().toString(Qt::ISODate));
            } else if (auto *whole = qobject_cast<QSpinBox *>(c.typing.data()); whole && whole->value() != c.text.toInt()) {
                p << QStringLiteral("the typed number does not take: the box holds %1").arg(whole->value());
            } else if (auto *real = qobject_cast<QDoubleSpinBox *>(c.typing.data()); real && qAbs(real->value() - c.text.toDouble()) > 1e-9) {
                p << QStringLiteral("the typed number does not take: the box holds %1").arg(real->value());
            } else if (auto *list = qobject_cast<QComboBox *>(c.box.data()); list && list->currentText() != c.text) {
                p << QStringLiteral("the list shows %1, not the text typed").arg(quoted(list->currentText()));
            } else if (auto *memo = qobject_cast<QPlainTextEdit *>(c.box.data()); memo && memo->toPlainText() != c.text) {
                p << QStringLiteral("the memo shows %1, not the text typed").arg(quoted(memo->toPlainText()));
            }
            if (kind == RoadKind::Switch || kind == RoadKind::MenuTitle) {
                if (focus != c.typing && !(c.grid && c.grid->isAncestorOf(focus)))
                    p << QStringLiteral("coming back, the keys are in ") + describe(focus);
            } else if (auto *line = qobject_cast<QLineEdit *>(focus); line && line->isReadOnly()) {
                p << QStringLiteral("the keys go to the read-only ") + describe(line);
            } else if (isPickerButton(focus)) {
                // Tab and Enter go from box to box: the "…" beside a box is the mouse's.
                p << QStringLiteral("the keys stop on the “…” button ") + describe(focus);
            } else if (c.clicked && focus != c.clicked) {
                p << QStringLiteral("the keys go to ") + describe(focus) + QStringLiteral(", not to the box clicked");
            }
            if (focus)
                p << pagesWrong(w, focus);
            break;
        }
        case RoadKind::Caret:
            if (m_seam.refusals() > 0)
                p << QStringLiteral("says ") + saidText(m_seam);
            break;
        case RoadKind::Command: {
            // The save: handed over once and stored once, or refused by the window's own check
            // with the keys given to the box it names, its text selected.
            if (m_seam.refusals() > 0) {
                if (alive())
                    keysAfterMessages(w, p, !m_store.changedSinceMark().isEmpty(), true, c.typing);
                break;
            }
            if (!countSql.isEmpty()) {
                // A record that held the value already (修改 typing what the box showed) keeps
                // it: one row more holds it only when it is new to the record.
                const int held = sameValue(c.before, typedValue) ? 1 : 0;
                const int after = m_store.value(countSql).toInt();
                if (after - countBefore + held > 1)
                    p << QStringLiteral("stored %1 times").arg(after - countBefore + held);
                else if (after - countBefore + held < 1 && !m_store.changedSinceMark().isEmpty())
                    p << QStringLiteral("the save stores, but not %1 in %2").arg(quoted(c.text), c.field);
            }
            break;
        }
        case RoadKind::Cancel:
            if (m_seam.refusals() > 0)
                p << QStringLiteral("says ") + saidText(m_seam);
            if (m_seam.questions() > 1)
                p << QStringLiteral("asks %1 times: %2").arg(m_seam.questions()).arg(saidText(m_seam));
            if (m_seam.questions() == 0 && mustAskOnCancel() && c.before != c.text)
                p << QStringLiteral("drops what is typed without asking");
            nothingStored();
            if (m_seam.questions() == 1 && alive()) {
                m_seam.clear();
                m_seam.answer = Seam::Answer::Leave;
                m_store.mark();
                if (road.run(c)) {
                    flushEvents();
                    nothingStored();
                }
            }
            break;
        case RoadKind::EscKey:
            if (m_seam.said.isEmpty() && alive() && s.extras && s.extras->escCloses) {
                p << QStringLiteral("Esc does nothing, where its twin asks before it leaves");
                break;
            }
            if (c.grid || (m_seam.said.isEmpty() && alive()))
                break;
            [[fallthrough]];
        case RoadKind::Close:
        case RoadKind::Relogon:
        case RoadKind::Exit:
            // A box only a command reads holds nothing of the record (a command's value, such as
            // the query dialog's, the calculator's or the batch edit's): closing drops it unasked,
            // taken or refused alike, and never runs the command.
            if (t.onlyCommands) {
                if (m_seam.refusals() > 0)
                    p << QStringLiteral("says ") + saidText(m_seam);
                if (m_seam.questions() > 1)
                    p << QStringLiteral("asks %1 times: %2").arg(m_seam.questions()).arg(saidText(m_seam));
                nothingStored();
                break;
            }
            if (kind == RoadKind::Close)
                m_closeAsks.insert(s.label, m_seam.questions() > 0);
            if ((kind == RoadKind::Exit || kind == RoadKind::Relogon) && m_closeAsks.value(s.label) && m_seam.questions() == 0)
                p << QStringLiteral("does not ask the window's own question, which its title bar asks");
            closeTwice(false);
            break;
        }
    }
    if (c.heldBy)
        p << QStringLiteral("minimised, %1 holds the program modal out of sight: the main window takes no clicks").arg(windowName(c.heldBy));
    if (!p.isEmpty()) {
        fail(s, &t, name, p);
        // What a failed road left (a line a refused command added, a record half saved) must
        // not be blamed on the roads after it: the next road begins on the window anew.
        m_fresh = true;
    }
    // The next road starts from what the field holds.
    if (window && window->isVisible())
        plat::dropEditors(window);
    m_seam.answer = Seam::Answer::Keep;
    m_seam.shellGoesOn = false;
}

} // namespace sweep
