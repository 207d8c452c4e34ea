// The labelled editors of a record or query window, laid out in a grid: rows of `perRow`
// cells, each a label (the editor's buddy) and its editor, and with units a unit text
// after the editor. Editors are made named, so layouts, captions and tests find them.
//
//   keskar::FieldGrid g(panel, new QGridLayout(panel), 3, true);
//   EdAbno = g.add(QStringLiteral("制单号"), g.make<plat::DbEdit>("EdAbno", true));
//   g.add(QStringLiteral("合同号"), g.withButton(EdPBillno, BtnContract, "BtnContract"));
#pragma once

#include "KeskarExport.h"

#include "DateRange.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace keskar {

// The "..." button that opens a picker or a file dialog beside an editor, named; a push
// button is kept as narrow as a tool button. It stands out of the Tab chain: Tab and Enter go
// from box to box, and the button is reached by the mouse (and, beside a box made with
// FieldGrid::withButton, by Ctrl+Enter in the box), so a key typed after a code never lands on it.
template <class B>
B *ellipsisButton(QWidget *parent, QAnyStringView name)
{
    auto *button = new B(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::NoFocus);
    if constexpr (std::is_base_of_v<QPushButton, B>)
        button->setFixedWidth(28);
    return button;
}

// Ctrl+Enter in `editor` presses `button` (its "..." beside it), as in a picker box or a grid
// cell, before the window's own key step (a query dialog's Enter runs nothing then); what is
// typed in the editor is handed over first, and a refused text presses nothing.
KESKAR_EXPORT void pressedFromBox(QWidget *editor, QAbstractButton *button);

// A code box keeps room for a whole code of `chars` characters, each as wide as a digit or the
// capital X (the codes of departments, kinds and operators run to ten, a work number with its
// letter; an identity card number, its X included, to 18): a name box sharing its row gives
// way, never the code.
KESKAR_EXPORT void keepCodeWhole(QLineEdit *code, int chars = 10);

class KESKAR_EXPORT FieldGrid
{
public:
    FieldGrid(QWidget *owner, QGridLayout *layout, int perRow, bool withUnits = false);

    // A new editor of type E on the owner, named; read-only when asked (editors without
    // a read-only state are disabled instead).
    template <class E>
    E *make(QAnyStringView name, bool readOnly = false) const
    {
        E *e = nullptr;
        if constexpr (std::is_constructible_v<E, QWidget *>)
            e = new E(m_owner);
        else
            e = new E(QString(), m_owner); // editors that carry a text: check boxes
        e->setObjectName(name);
        if (readOnly) {
            if constexpr (requires { e->setReadOnly(true); })
                e->setReadOnly(true);
            else
                e->setEnabled(false);
        }
        return e;
    }

    // Places label and editor in the next cell (the unit after it) and returns the editor.
    template <class W>
    W *add(const QString &label, W *editor, const QString &unit = QString())
    {
        place(label, editor, unit);
        return editor;
    }
    QLabel *place(const QString &label, QWidget *editor, const QString &unit = QString());
    // Label and editor over `cells` cells (the editor takes the room between); they start a
    // new row when the current one has no room left for them.
    QLabel *placeWide(const QString &label, QWidget *editor, int cells);
    // An editor that carries its own text (a check box) in the next cell, without a label.
    void placeUnlabelled(QWidget *editor);
    // A widget over the whole width of a row of its own (a radio group, a note).
    void placeRow(QWidget *widget);

    // A query condition box: a plain line edit whose Enter runs `onEnter`.
    QLineEdit *condition(const QString &label, const char *name, const std::function<void()> &onEnter);

    // The editor with a "..." button after it, in one cell; the button is made named, out of
    // the Tab chain and pressed by Ctrl+Enter in the editor. A window whose buttons are push
    // buttons passes one of those (kept as narrow as a tool button).
    template <class B>
    QWidget *withButton(QWidget *editor, B *&button, QAnyStringView name) const
    {
        const CellRow cell = cellRow();
        cell.row->addWidget(editor, 1);
        button = ellipsisButton<B>(cell.box, name);
        cell.row->addWidget(button);
        pressedFromBox(editor, button);
        return cell.box;
    }

    // A from/to date pair (plat::addDateRange: tick, date, "到", tick, date) with its label
    // over `cells` cells.
    plat::DateRangeControls dateRange(const QString &label, const QDate &from = QDate(), const QDate &to = QDate(),
                                      int cells = 1);

    // A read-only box after the widgets of a cell made by withButton or cellRow (the name
    // of the code picked), sharing the cell's room with the first editor, which keeps room for
    // a whole code (keepCodeWhole); made named.
    QLineEdit *shownBeside(QWidget *cell, QAnyStringView name) const;

    // One cell of several widgets side by side, without margins: fill `row`, then place `box`.
    struct CellRow
    {
        QWidget *box;
        QHBoxLayout *row;
    };
    CellRow cellRow() const;

    // Ends the current row early (the next editor starts a new one).
    void newRow();
    // The next editor starts row `row` (cells above belong to the window).
    void skipTo(int row);
    // The row the next editor goes in (for cells placed beside the grid's own).
    int row() const { return m_row; }
    QGridLayout *layout() const { return m_layout; }

private:
    void advance();

    QWidget *m_owner;
    QGridLayout *m_layout;
    int m_perRow;
    int m_span; // grid columns one cell takes
    int m_row = 0;
    int m_col = 0;
};

} // namespace keskar
