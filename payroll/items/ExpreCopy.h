// Copying the wage items of one payroll account set into another: TFmExpreCopy chooses
// the two sets; copyItems duplicates every item of the source, formula included, under
// new column names with the destination's prefix (dictionary row, caption row and column
// of table wage sent as one batch in one transaction per item).
#pragma once

#include "BaseFm.h"

class QComboBox;
class QPushButton;
class TFmExpreStuctEmp;

class TFmExpreCopy : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmExpreCopy(QWidget *parent = nullptr);

    QComboBox *cmbSource = nullptr; // "源帐套" / "帐套名称:"
    QComboBox *cmbDest = nullptr;   // "目的帐套" / "帐套名称:"
    QPushButton *BtnCopy = nullptr; // "复制"
    QPushButton *BtnExit = nullptr; // "退出"

    void fillLists();
    void BtnCopyClick();

    int source = 0;
    int dest = 0;
    QString prefix;
};

// Shows the dialog; true with both ids and the destination's prefix when it ended with OK.
bool CopyExpre(int &Source, int &Dest, QString &Prefix);

namespace wage {
// Copies every item of account set `source` into `dest` with column names of `prefix`;
// stops at the first failure (shown with the server's text) or when no name is free.
// Returns the number of items copied.
int copyItems(TFmExpreStuctEmp *window, int source, int dest, const QString &prefix);
}
