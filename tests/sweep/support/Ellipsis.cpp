// A "…" pressed over what was typed in its box or cell. The box lets go of its text first: over
// a code that names nothing, a refusal or a question answered 否 opens nothing and keeps the
// code, selected, with the keys; 是 opens the picker once. Over a text the box takes, the picker
// opens once, and once it is cancelled the keys are back in the box with the text selected, so
// the next keys replace it.
#include "Sweep.h"

#include "RoadParts.h"
#include "Seam.h"
#include "StoreWatch.h"
#include "Widgets.h"

#include "MainWindowTesting.h"

#include "platform/core/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RefusedInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace sweep {

namespace {

} // namespace

void Sweep::probeEllipsis(const Surface &s, QWidget *w, const Target &t, EllipsisRoad road)
{
    const bool taken = road == EllipsisRoad::Taken;
    const QString text = taken ? t.accepted : QStringLiteral("ZQ9");
    const QString name = road == EllipsisRoad::NotFoundNo    ? QStringLiteral("its “…” by mouse over “ZQ9”, questions answered 否")
                         : road == EllipsisRoad::NotFoundYes ? QStringLiteral("its “…” by mouse over “ZQ9”, questions answered 是")
                         : road == EllipsisRoad::CtrlEnter   ? QStringLiteral("Ctrl+Enter over “ZQ9”, questions answered 否")
                                                             : QStringLiteral("its “…” by mouse over %1, the picker cancelled").arg(quoted(text));
    doing(s, t.caption + QStringLiteral(" | ") + name);
    if (text.isEmpty() || (s.ready && !s.ready(w)))
        return;
    Ctx c;
    QString why;
    if (!typeTarget(w, t, text, c, &why)) {
        plat::dropEditors(w);
        notThere << s.label + QStringLiteral(" | ") + t.caption + QStringLiteral(" | ") + name + QStringLiteral(" | not there now: ") + why;
        return;
    }
    QWidget *button = c.grid ? c.grid->cellButton() : pickerButtonOf(c.box);
    if (road != EllipsisRoad::CtrlEnter && (!button || !button->isVisible())) {
        plat::dropEditors(w);
        notThere << s.label + QStringLiteral(" | ") + t.caption + QStringLiteral(" | ") + name + QStringLiteral(" | not there now: no “…” shows");
        return;
    }
    const QPointer<QWidget> window(w);
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    if (road == EllipsisRoad::NotFoundYes)
        m_seam.goOn = {QString()};
    m_store.mark();
    plat::guarded([&] {
        if (road == EllipsisRoad::CtrlEnter)
            QTest::keyClick(c.typing, Qt::Key_Return, Qt::ControlModifier);
        else
            QTest::mouseClick(button, Qt::LeftButton);
    });
    flushEvents();
    if (trace())
        std::fprintf(stderr, "[sweep]     after: focus %s, active %s, modal %s\n", qPrintable(describe(QApplication::focusWidget())),
                     qPrintable(windowName(QApplication::activeWindow())), qPrintable(windowName(QApplication::activeModalWidget())));
    m_seam.goOn.clear();
    QStringList p;
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    const int pickers = int(m_seam.dialogs.size());
    const bool asked = m_seam.questions() > 0;
    const bool refused = m_seam.refusals() > 0;
    // 是 to the question, or a text the box takes: the picker, once. Otherwise nothing opens.
    const int wanted = taken || (road == EllipsisRoad::NotFoundYes && asked) || (!asked && !refused) ? 1 : 0;
    if (pickers != wanted)
        p << QStringLiteral("opens %1 %2 (said: %3)")
                 .arg(pickers == 0 ? QStringLiteral("no picker") : QStringLiteral("%1 window(s)").arg(pickers))
                 .arg(wanted == 1 ? QStringLiteral("where its picker should open once") : QStringLiteral("where nothing should open"), saidText(m_seam));
    if (!window || !window->isVisible()) {
        p << QStringLiteral("the window closed");
    } else if (wanted == 0) {
        // The code stays as typed, selected, with the keys.
        QStringList kept;
        keysStay(c, t, kept);
        for (const QString &k : std::as_const(kept))
            p << (asked ? QStringLiteral("after 否, ") : QString()) + k;
    } else if (pickers == 1) {
        // The picker cancelled: the keys back in the box (a cell: its grid, or its editor
        // opened again), the text selected, and the next keys replace it.
        QWidget *focus = QApplication::focusWidget();
        QString selected;
        if (!focus || (focus != c.box && !c.box->isAncestorOf(focus)))
            p << QStringLiteral("after the picker the keys are in %1, not back in %2").arg(describe(focus), describe(c.box));
        else if (!textSelectedWhole(focus, &selected))
            p << QStringLiteral("after the picker its text is not selected whole (selected: %1)").arg(quoted(selected));
        else if (auto *line = qobject_cast<QLineEdit *>(focus)) {
            keysInto(line, QStringLiteral("7"));
            if (line->text() != QLatin1String("7"))
                p << QStringLiteral("after the picker the next key is added to the text: %1").arg(quoted(line->text()));
        }
    }
    // Where nothing should open, nothing is stored either.
    const QStringList changed = wanted == 0 ? m_store.changedSinceMark() : QStringList();
    if (!changed.isEmpty())
        p << QStringLiteral("stores into ") + changed.join(QStringLiteral(", "));
    if (!p.isEmpty()) {
        fail(s, &t, name, p);
        m_fresh = true;
    }
    if (window && window->isVisible())
        plat::dropEditors(window);
}

} // namespace sweep
