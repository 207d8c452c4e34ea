#include "FieldGrid.h"

#include "DbEditors.h"
#include "RefusedInput.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace keskar {

namespace {

// Ctrl+Enter in the box is a shortcut of the box: it comes before the window's own key step,
// so a window whose Enter runs a command (a query dialog's query) still has its button pressed,
// and the command does not run. What is typed in the box is handed over first; a refused text
// keeps the keys and presses nothing.
class PressedFromBox : public QObject
{
public:
    PressedFromBox(QWidget *editor, QAbstractButton *button) : QObject(editor), m_button(button)
    {
        for (const QKeySequence key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Enter)}) {
            auto *shortcut = new QShortcut(key, editor, nullptr, nullptr, Qt::WidgetShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, editor] { press(editor); });
        }
    }

private:
    void press(QWidget *editor)
    {
        if (!m_button || !m_button->isVisible() || !m_button->isEnabled())
            return;
        if (!plat::commitFocusedEditor(editor, editor->window()))
            return;
        // A plain code box hands its typed code over as leaving it would (the window looks it
        // up when its editing finishes) before the "..." runs.
        const QPointer<QAbstractButton> button(m_button);
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->isModified()
            && !line->findChild<plat::FieldLink *>(QString(), Qt::FindDirectChildrenOnly)) {
            line->setModified(false);
            Q_EMIT line->editingFinished();
        }
        if (button)
            button->click();
    }

    QPointer<QAbstractButton> m_button;
};

} // namespace

void pressedFromBox(QWidget *editor, QAbstractButton *button)
{
    // A picker box presses its own button.
    if (editor && button && !dynamic_cast<plat::DbButtonEdit *>(editor))
        new PressedFromBox(editor, button);
}

void keepCodeWhole(QLineEdit *code, int chars)
{
    if (!code || code->maximumWidth() < QWIDGETSIZE_MAX)
        return; // a box of a fixed width was sized by its window
    // A code is digits and capitals (the X that ends an identity card number, the B of a work
    // number), and a capital may be wider than a digit: room for `chars` of the widest, in
    // the font's fractional widths rounded up.
    const QFontMetricsF font(code->font());
    const qreal widest = std::max(font.horizontalAdvance(QLatin1Char('0')), font.horizontalAdvance(QLatin1Char('X')));
    const int codeWidth = int(std::ceil(widest * qMax(1, chars)));
    // The width a line edit asks for to show this text: its text and margins inside the frame
    // the style draws around them.
    const QMargins text = code->textMargins();
    const int inner = codeWidth + text.left() + text.right() + 2 * 2 /* the line edit's own side margins */ + 1 /* the cursor */;
    QStyleOptionFrame opt;
    opt.initFrom(code);
    opt.lineWidth = code->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, code);
    const QSize outer = code->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, code->sizeHint().height()), code);
    code->setMinimumWidth(outer.width());
}

FieldGrid::FieldGrid(QWidget *owner, QGridLayout *layout, int perRow, bool withUnits)
    : m_owner(owner)
    , m_layout(layout)
    , m_perRow(qMax(1, perRow))
    , m_span(withUnits ? 3 : 2)
{
    // A grid laid into a window's body (not a widget's own layout) has no margins of its own:
    // it gets the editors' margins, so no label touches the window's edge.
    if (layout && !layout->parentWidget() && layout->contentsMargins().isNull())
        layout->setContentsMargins(16, 12, 16, 8);
}

QLabel *FieldGrid::place(const QString &label, QWidget *editor, const QString &unit)
{
    auto *lab = new QLabel(label, m_owner);
    lab->setBuddy(editor);
    m_layout->addWidget(lab, m_row, m_col * m_span, Qt::AlignRight | Qt::AlignVCenter);
    m_layout->addWidget(editor, m_row, m_col * m_span + 1);
    if (!unit.isEmpty() && m_span == 3)
        m_layout->addWidget(new QLabel(unit, m_owner), m_row, m_col * m_span + 2);
    advance();
    return lab;
}

QLabel *FieldGrid::placeWide(const QString &label, QWidget *editor, int cells)
{
    cells = qBound(1, cells, m_perRow);
    if (m_col + cells > m_perRow)
        newRow();
    auto *lab = new QLabel(label, m_owner);
    lab->setBuddy(editor);
    m_layout->addWidget(lab, m_row, m_col * m_span, Qt::AlignRight | Qt::AlignVCenter);
    m_layout->addWidget(editor, m_row, m_col * m_span + 1, 1, cells * m_span - 1);
    m_col += cells - 1;
    advance();
    return lab;
}

void FieldGrid::placeUnlabelled(QWidget *editor)
{
    m_layout->addWidget(editor, m_row, m_col * m_span + 1);
    advance();
}

void FieldGrid::placeRow(QWidget *widget)
{
    newRow();
    m_layout->addWidget(widget, m_row, 0, 1, m_perRow * m_span);
    ++m_row;
}

void FieldGrid::advance()
{
    if (++m_col == m_perRow)
        newRow();
}

QLineEdit *FieldGrid::condition(const QString &label, const char *name, const std::function<void()> &onEnter)
{
    auto *ed = make<QLineEdit>(name);
    place(label, ed);
    if (onEnter)
        QObject::connect(ed, &QLineEdit::returnPressed, m_owner, onEnter);
    return ed;
}

plat::DateRangeControls FieldGrid::dateRange(const QString &label, const QDate &from, const QDate &to, int cells)
{
    const CellRow cell = cellRow();
    const plat::DateRangeControls range = plat::addDateRange(cell.row, cell.box, from, to);
    placeWide(label, cell.box, cells);
    return range;
}

QLineEdit *FieldGrid::shownBeside(QWidget *cell, QAnyStringView name) const
{
    auto *row = static_cast<QHBoxLayout *>(cell->layout());
    if (QLayoutItem *first = row->itemAt(0))
        keepCodeWhole(qobject_cast<QLineEdit *>(first->widget()));
    auto *shown = make<QLineEdit>(name, true);
    row->addWidget(shown, 1);
    return shown;
}

FieldGrid::CellRow FieldGrid::cellRow() const
{
    auto *box = new QWidget(m_owner);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    return {box, row};
}

void FieldGrid::skipTo(int row)
{
    m_row = row;
    m_col = 0;
}

void FieldGrid::newRow()
{
    if (m_col == 0)
        return;
    m_col = 0;
    ++m_row;
}

} // namespace keskar
