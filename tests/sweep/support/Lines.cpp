// The roads of a grid's lines: every command that adds a line, pressed with the current cell on
// the last column of a line the grid shows (as after a price was typed or clicked), must give the
// keys to the new line's first cell that takes typing, where the keys typed next land; and a
// cell's "…" pressed over a code that names nothing, its question answered 否 (nothing opens, the
// code stays selected in its cell) and 是 (its picker opens once).
#include "Sweep.h"

#include "RoadParts.h"
#include "Seam.h"
#include "StoreWatch.h"
#include "Widgets.h"

#include "MdBillBaseFm.h"

#include "MainForm.h"
#include "MainWindowTesting.h"

#include "platform/core/Abort.h"
#include "platform/core/ClientDataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/RefusedInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace sweep {

namespace {

QString titleOf(const plat::DataGrid *grid, int column)
{
    return column < 0 ? QStringLiteral("-") : grid->model()->headerData(column, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QString());
}

// The grids of the window a clerk types lines into, showing at least one line.
QList<plat::DataGrid *> lineGrids(QWidget *w)
{
    QList<plat::DataGrid *> out;
    for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>())
        if (g->window() == w->window() && g->isVisible() && takesKeys(w, g) && g->dataSet() && g->dataSet()->isActive()
            && plat::mayBeginUserChange(g, g->dataSet()) && g->model()->rowCount() > 0)
            out << g;
    return out;
}

// The first and the last column of `row` that open for typing (-1: none).
int editableColumn(plat::DataGrid *g, int row, bool last)
{
    int found = -1;
    for (int c : g->visibleColumns())
        if (g->model()->flags(g->model()->index(row, c)) & Qt::ItemIsEditable) {
            found = c;
            if (!last)
                break;
        }
    return found;
}

// The grids of the window a clerk types lines into that show none yet.
QList<plat::DataGrid *> emptyLineGrids(QWidget *w)
{
    QList<plat::DataGrid *> out;
    for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>())
        if (g->window() == w->window() && g->isVisible() && takesKeys(w, g) && g->dataSet() && g->dataSet()->isActive()
            && plat::mayBeginUserChange(g, g->dataSet()) && g->model()->rowCount() == 0)
            out << g;
    return out;
}

} // namespace

// A grid that shows no line gets its first by the command, as a clerk begins one: the command
// pressed, "7" typed into the new line's first cell and handed over. The grids showing lines
// then (none when the command adds no line, or the line is refused).
QList<plat::DataGrid *> Sweep::firstLineBy(QWidget *w, const Command &command, Press how)
{
    const QList<plat::DataGrid *> empty = emptyLineGrids(w);
    if (empty.isEmpty())
        return {};
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    pressCommand(w, command, how);
    flushEvents();
    for (plat::DataGrid *g : empty) {
        if (g->model()->rowCount() == 0)
            continue;
        const int row = g->currentIndex().isValid() ? g->currentIndex().row() : 0;
        const int column = editableColumn(g, row, false);
        if (column < 0)
            continue;
        const QModelIndex cell = g->model()->index(row, column);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        QTest::keyClick(g->viewport(), Qt::Key_F2);
        if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); editor && g->isAncestorOf(editor)) {
            typeInto(editor, QStringLiteral("7"));
            g->closeOpenEditor();
            flushEvents();
        }
    }
    if (m_seam.refusals() > 0)
        return {};
    return lineGrids(w);
}

void Sweep::probeLineCommand(const Surface &s, QWidget *w, const Command &command, Press how)
{
    const QString shown = QString(command.caption).remove(QLatin1Char('&'));
    const QString road = shown + (how == Press::Letter ? QStringLiteral(" by Alt+") + command.letter.toUpper() : QStringLiteral(" by mouse"))
                         + QStringLiteral(", the current cell on the last column of a line");
    doing(s, QStringLiteral("probe ") + road);
    if (s.ready && !s.ready(w))
        return;
    // A new bill shows no line yet: one is begun, as a clerk begins the first once the header
    // names what a line needs (its warehouse).
    if (auto *bill = qobject_cast<TMdFmBaseBill *>(w); bill && bill->FBillState != EmBrowse && bill->AdsDetail && bill->AdsDetail->isActive()
        && bill->AdsDetail->isEmpty()) {
        fillCodes(s, w);
        m_seam.clear();
        if (bill->ActInsertSub->isEnabled())
            bill->ActInsertSub->execute();
        flushEvents();
    }
    QList<plat::DataGrid *> grids = lineGrids(w);
    QAbstractButton *button = commandButton(w, command, how == Press::Letter ? Press::Mouse : how);
    if (button && !button->isEnabled()) {
        // A line the roads before left changed holds the command back: dropped, as the clerk's
        // 放弃 drops it (a new line stays).
        plat::dropEditors(w);
        for (plat::DataGrid *g : std::as_const(grids))
            if (g->dataSet()->state() == plat::DataSetState::Edit)
                g->dataSet()->cancel();
        flushEvents();
        grids = lineGrids(w);
    }
    if (grids.isEmpty() && button && button->isEnabled())
        grids = firstLineBy(w, command, how);
    if (grids.isEmpty() || !button || !button->isEnabled()) {
        if (grids.isEmpty() && button && button->isEnabled() && !m_noLines.contains(s.label)) {
            m_noLines.insert(s.label);
            notThere << s.label + QStringLiteral(" | the line commands from the last column of a line | not there now: the grid shows no line");
        }
        return;
    }
    const QPointer<QWidget> window(w);
    activate(w);
    // On the last line, on its last column that takes typing: clicked, as a clerk clicks a price.
    plat::DataGrid *grid = grids.first();
    const int lastRow = grid->model()->rowCount() - 1;
    const int lastColumn = editableColumn(grid, lastRow, true);
    if (lastColumn < 0)
        return;
    const QModelIndex at = grid->model()->index(lastRow, lastColumn);
    static_cast<QAbstractItemView *>(grid)->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    flushEvents();
    QList<int> rowsBefore;
    for (plat::DataGrid *g : grids)
        rowsBefore << g->model()->rowCount();
    m_seam.clear();
    m_seam.answer = Seam::Answer::Keep;
    const QSet<QWidget *> shownBefore = windowsShown();
    pressCommand(w, command, how);
    flushEvents();
    closeWindowsShownSince(shownBefore, &m_main);
    QStringList p;
    for (const QString &e : m_seam.takeProgramErrors())
        p << QStringLiteral("raises the program-error window: ") + quoted(e);
    // A line added to be typed (not rows read anew).
    plat::DataGrid *grown = nullptr;
    for (int i = 0; i < grids.size(); ++i)
        if (grids[i] && grids[i]->model()->rowCount() > rowsBefore[i] && grids[i]->dataSet()->state() == plat::DataSetState::Insert)
            grown = grids[i];
    if (!grown || !window || !window->isVisible()) {
        // Not a command that adds a line (or it refused to here, saying why).
        if (!p.isEmpty())
            fail(s, nullptr, road, p);
        if (!m_seam.said.isEmpty() || !m_seam.dialogs.isEmpty() || !p.isEmpty())
            m_fresh = true;
        return;
    }
    // A line command: the keys in the new line's first cell that takes typing.
    const int newRow = grown->currentIndex().isValid() && grown->dataSet()->state() == plat::DataSetState::Insert
                           ? grown->currentIndex().row()
                           : grown->model()->rowCount() - 1;
    const int first = editableColumn(grown, newRow, false);
    QWidget *focus = QApplication::focusWidget();
    const QModelIndex now = grown->currentIndex();
    if (!focus || (focus != grown && !grown->isAncestorOf(focus)))
        p << QStringLiteral("the keys stay in %1, not in the new line").arg(describe(focus));
    else if (now.row() != newRow || now.column() != first)
        p << QStringLiteral("the current cell is row %1, %2, not the new line's first cell (row %3, %4)")
                 .arg(now.row() + 1)
                 .arg(titleOf(grown, now.column()))
                 .arg(newRow + 1)
                 .arg(titleOf(grown, first));
    // The keys typed next land there.
    if (focus && (focus == grown || grown->isAncestorOf(focus))) {
        keysInto(focus, QStringLiteral("7"));
        flushEvents();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        const QModelIndex typed = grown->currentIndex();
        if (!editor || !grown->isAncestorOf(editor))
            p << QStringLiteral("“7” typed next opens no cell (the keys are in %1)").arg(describe(QApplication::focusWidget()));
        else if (typed.row() != newRow || typed.column() != first)
            p << QStringLiteral("“7” typed next lands in row %1, %2, not in the new line's %3").arg(typed.row() + 1).arg(titleOf(grown, typed.column()), titleOf(grown, first));
        else if (editor->text() != QLatin1String("7"))
            p << QStringLiteral("“7” typed next makes the cell read %1").arg(quoted(editor->text()));
    }
    if (!p.isEmpty())
        fail(s, nullptr, road, p);
    // The line begun is dropped, and the window brought up anew.
    plat::dropEditors(w);
    if (grown && grown->dataSet() && grown->dataSet()->state() == plat::DataSetState::Insert)
        grown->dataSet()->cancel();
    m_fresh = true;
    // What its click does, its letter does too.
    if (how == Press::Mouse && command.letter.isLetter()) {
        const Surface surface = s;
        m_plan->insert(m_plan->begin() + std::ptrdiff_t(std::min(m_stepAt, m_plan->size())),
                       [this, surface, command](QWidget *window) { probeLineCommand(surface, window, command, Press::Letter); });
    }
}

void Sweep::planLineCommands(const Surface &s, Plan &plan, QWidget *w)
{
    if (lineGrids(w).isEmpty() && emptyLineGrids(w).isEmpty())
        return;
    // Greyed ones too: a line the roads before left changed may hold a command back.
    for (const Command &c : commandsOf(w, true)) {
        if (c.cls != Command::Go || passedOver(s, c) || isPickerButton(findCommand(w, c))
            || c.caption.contains(QStringLiteral("保存")) || c.caption.contains(QStringLiteral("确定")) || c.caption.contains(QStringLiteral("存盘")))
            continue;
        const Surface surface = s;
        plan.push_back([this, surface, c](QWidget *window) { probeLineCommand(surface, window, c, Press::Mouse); });
    }
}

} // namespace sweep
