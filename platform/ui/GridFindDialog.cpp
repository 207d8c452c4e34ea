/*
 * Builds a grid's find dialog and runs its searches through the grid. Each show refills the column
 * box from the grid's visible columns, keeping the earlier choice if that column is still there.
 * Each search reads the dialog's settings, calls the grid's own findNext and tells the clerk when
 * nothing matched.
 */
#include "GridFindDialog.h"

#include "DataGrid.h"
#include "Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace plat {

// The dialog is parented to the grid, and every control is parented to the dialog, which owns
// them.
GridFindDialog::GridFindDialog(DataGrid *grid)
    : QDialog(grid), m_grid(grid), m_text(new QLineEdit(this)), m_column(new QComboBox(this)),
      m_matchCase(new QCheckBox(QStringLiteral("区分大小写(&C)"), this)),
      m_wholeCell(new QCheckBox(QStringLiteral("整个单元格匹配(&W)"), this)),
      m_up(new QRadioButton(QStringLiteral("向上(&U)"), this)), m_down(new QRadioButton(QStringLiteral("向下(&D)"), this))
{
    setWindowTitle(QStringLiteral("查找"));
    setObjectName(QStringLiteral("GridFindDialog"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容(&N):"), m_text);
    form->addRow(QStringLiteral("查找范围(&R):"), m_column);

    auto *direction = new QGroupBox(QStringLiteral("方向"), this);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(m_up);
    dirLayout->addWidget(m_down);
    // Down is the starting direction; only a checked up button makes the search run backwards.
    m_down->setChecked(true);

    auto *options = new QHBoxLayout;
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_matchCase);
    checks->addWidget(m_wholeCell);
    options->addLayout(checks);
    options->addWidget(direction);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *find = buttons->addButton(QStringLiteral("查找下一个(&F)"), QDialogButtonBox::ActionRole);
    find->setObjectName(QStringLiteral("findNext"));
    // As the default button, find takes Enter pressed in the text box, so Enter searches again.
    find->setDefault(true);
    QPushButton *close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    connect(find, &QPushButton::clicked, this, [this] { findNext(); });
    // Close has the reject role, so it and Esc both end the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addWidget(buttons);
    // Filling here gives the column box its entries before the first show.
    fillColumns();
}

void GridFindDialog::showEvent(QShowEvent *e)
{
    fillColumns(); // the grid's columns may have changed since the last search
    m_text->setFocus();
    m_text->selectAll();
    QDialog::showEvent(e);
}

void GridFindDialog::fillColumns()
{
    // Keeps the chosen column number, where -1 is all columns. If column 3 was chosen and is now
    // hidden, findData(3) gives -1 and the box falls back to index 0, all columns.
    const int keep = m_column->currentData().isValid() ? m_column->currentData().toInt() : -1;
    m_column->clear();
    m_column->addItem(QStringLiteral("所有列"), -1);
    for (int c : m_grid->visibleColumns()) {
        QString title = m_grid->dataModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Multi-line headers are joined with spaces to fit on one line.
        m_column->addItem(title.replace(QLatin1Char('\n'), QLatin1Char(' ')), c);
    }
    const int at = m_column->findData(keep);
    m_column->setCurrentIndex(at >= 0 ? at : 0);
}

bool GridFindDialog::findNext()
{
    const QString text = m_text->text();
    // With empty text nothing is searched and no message is shown; the focus goes back to the text
    // box.
    if (text.isEmpty()) {
        m_text->setFocus();
        return false;
    }
    GridFindOptions options;
    options.matchCase = m_matchCase->isChecked();
    options.wholeCell = m_wholeCell->isChecked();
    options.backwards = m_up->isChecked();
    // The column box's data is the column to search, or -1 for all visible columns.
    if (m_grid->findNext(text, m_column->currentData().toInt(), options))
        return true;
    messageBox(QStringLiteral("没有找到\"%1\"").arg(text), QStringLiteral("查找"), MbOk | MbIconInformation, this);
    return false;
}

} // namespace plat
