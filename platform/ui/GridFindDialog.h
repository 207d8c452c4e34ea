// The find dialog of a data grid ("查找"): a text, the column to search (or
// every visible column), case and whole-cell options and a direction. Each
// "查找下一个" makes the next matching cell current; when none matches it says so.
#pragma once

#include "PlatformUiExport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace plat {

class DataGrid;

class PLATFORMUI_EXPORT GridFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GridFindDialog(DataGrid *grid);

    QLineEdit *textEdit() const { return m_text; }
    QComboBox *columnBox() const { return m_column; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QCheckBox *wholeCellBox() const { return m_wholeCell; }
    QRadioButton *upButton() const { return m_up; }

    // Searches once with the dialog's settings; false (after the message) when nothing matches.
    bool findNext();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillColumns();

    DataGrid *m_grid;
    QLineEdit *m_text;
    QComboBox *m_column;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeCell;
    QRadioButton *m_up;
    QRadioButton *m_down;
};

} // namespace plat
