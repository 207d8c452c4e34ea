// TFmBatchEdit (DoBatch): sets one entered numeric item for chosen employees of the open pay
// month, by an operation on a typed value or by fetching a monthly figure from the business
// data, one statement per employee (BatchSql.h). Every refused statement is reported.
#pragma once

#include "BaseFm.h"
#include "BatchSql.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

class TFmBatchEdit : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmBatchEdit(QWidget *parent = nullptr);

    QComboBox *cmbFieldName = nullptr; // item captions
    QStringList itemColumns;           // the columns at the same positions
    QList<QRadioButton *> methods;     // rd1 .. rd6
    QComboBox *cmbOp = nullptr;
    QLineEdit *edVal = nullptr;
    QList<QSpinBox *> years;           // per fetch method (rd2 .. rd6)
    QList<QSpinBox *> months;
    QList<QComboBox *> truckTypes;     // rd2, rd3
    QTreeWidget *tvDepartinfo = nullptr;
    QComboBox *cmbRylb = nullptr;
    QListWidget *lst1 = nullptr;
    QListWidget *lst2 = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
    QProgressBar *ProgressBar = nullptr;

    void setMonth(const QString &month) { m_month = month; }
    void fillItems();
    void fillTree();
    // The tree's node lists its employees in lst1.
    void listDepartment();
    void moveRight(bool all);
    void moveLeft(bool all);
    void BtnOkClick();
    bool changed() const { return m_changed; }

Q_SIGNALS:
    // A batch ran: rows of the month changed on the server.
    void rowsChanged();

private:
    QString m_month;
    bool m_changed = false;
};

// Shows the batch editor for the month; true when at least one batch ran, however the
// window was left.
bool DoBatch(int AccountSet, const QString &Caption, const QString &Month);
