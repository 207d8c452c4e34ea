// TFmEditParam: edits the comma-separated choices that a pick list of the employee editor
// offers, kept in the item dictionary (sysFields, one row per table and column).
#pragma once

#include "BaseFm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace arnolt {
// The dictionary statements of one pick list (values quoted).
QString paramValsSql(const QString &tableName, const QString &columnName);
QString paramRowCountSql(const QString &tableName, const QString &columnName);
QString saveParamValsSql(const QString &tableName, const QString &columnName, const QString &values);
// The choices of a stored list: comma-separated, blanks around each trimmed, empty pieces
// dropped.
QStringList pickChoices(const QString &columnVals);
} // namespace arnolt

class TFmEditParam : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmEditParam(QWidget *parent = nullptr);

    QPlainTextEdit *MemoVals = nullptr;
    QLabel *LabNote = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    void loadList(const QString &columnName, const QString &tableName);
    // Writes the list back; closes with OK when the server took it.
    void BtnOkClick();

private:
    QString m_column;
    QString m_table;
};

// Opens the pick-list editor for that column of that table; true when a new list was saved.
bool SetParamVals(const QString &ColumnName, const QString &TableName);
