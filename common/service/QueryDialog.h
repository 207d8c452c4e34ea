// The generic query dialog: the user builds a condition over the offered fields of a data set.
//
// Fields are offered as lines "display name?field name?type letter" (I number, S text,
// B yes/no, D date). The dialog answers a condition "where ..." in which every typed value
// is a literal in single quotes with inner quotes doubled.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace plat {
class ClientDataSet;
}

// The field-definition lines of a data set's offered fields, in field order.
QStringList QueryFieldLines(const plat::ClientDataSet& ds);

class TQueryConditionDlg : public QDialog
{
    Q_OBJECT
public:
    struct FieldDef
    {
        QString display, name;
        QChar type;  // 'I', 'S', 'B', 'D'
    };

    explicit TQueryConditionDlg(const QStringList& fieldLines, QWidget* parent = nullptr);

    const QList<FieldDef>& fields() const { return m_fields; }
    // Operators offered for a field type ("=", "<>", ">", ">=", "<", "<=", "like", ...).
    static QStringList operatorsFor(QChar type);
    // Adds one condition (as the "添加" button does); false with a reason for a bad value.
    bool addCondition(int field, const QString& op, const QString& value, bool orJoin = false,
                      QString* why = nullptr);
    void removeCondition(int row);
    void clearConditions();
    QStringList conditions() const { return m_conditions; }
    // "where c1 and c2 ..." (empty when no condition was added).
    QString condition() const;

private:
    struct Refusal
    {
        QString text;  // empty: the condition reads
        QWidget* box = nullptr;
    };
    // Why a condition typed so cannot be added, and the box that mends it; else its value as
    // the statement's literal.
    Refusal check(int field, const QString& op, const QString& value, QString* literal) const;
    // Adds the condition typed; false when its value was refused (said, the box keeps the keys).
    bool onAdd();
    void onFieldChanged(int index);

    QList<FieldDef> m_fields;
    QStringList m_conditions;  // each with its leading "and "/"or " after the first
    QComboBox* m_field = nullptr;
    QComboBox* m_op = nullptr;
    QLineEdit* m_value = nullptr;
    QRadioButton* m_or = nullptr;
    QListWidget* m_list = nullptr;
};
