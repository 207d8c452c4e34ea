// The generic query dialog; see QueryDialog.h.
#include "QueryDialog.h"

#include "SqlText.h"

#include "platform/core/ClientDataSet.h"
#include "Dialogs.h"
#include "RefusedInput.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using plat::FieldType;

QStringList QueryFieldLines(const plat::ClientDataSet& ds)
{
    QStringList lines;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const plat::Field& f = ds.field(i);
        // Auto-increment fields are never offered, whatever their provider flags say.
        if (f.isAutoIncrement())
            continue;
        // Only-update or only-where provider flags invert the read-only rule.
        const bool onlyUpdate = f.inUpdate() && !f.inWhere() && !f.inKey();
        const bool onlyWhere = f.inWhere() && !f.inUpdate() && !f.inKey();
        // For example, a read-only field flagged only for update is offered, while an editable
        // field with the same flags is not; a field in the key always follows the plain rule,
        // offered only when it is not read-only.
        const bool offered = (onlyUpdate || onlyWhere) ? f.readOnly() : !f.readOnly();
        if (!offered)
            continue;
        QChar letter;
        switch (f.type()) {
        case FieldType::Integer:
            // An 8-byte integer leaves the letter null, so the check after the switch drops the
            // field.
            if (f.size() != 8)  // large integers are not offered
                letter = QLatin1Char('I');
            break;
        case FieldType::Float:
            // Floating-point fields take the same number letter as integers, so they get the same
            // operators and checks.
            letter = QLatin1Char('I');
            break;
        case FieldType::Text:
            letter = QLatin1Char('S');
            break;
        case FieldType::Boolean:
            letter = QLatin1Char('B');
            break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            letter = QLatin1Char('D');
            break;
        default:  // decimal, memo, binary
            break;
        }
        // A field whose type got no letter is left out of the lines.
        if (letter.isNull())
            continue;
        // The line is displayLabel?name?letter; a label or name that itself holds a '?' splits
        // into more than three parts and is dropped by the dialog's constructor.
        lines << f.displayLabel() + QLatin1Char('?') + f.name() + QLatin1Char('?') + letter;
    }
    return lines;
}

TQueryConditionDlg::TQueryConditionDlg(const QStringList& fieldLines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TQueryConditionDlg"));
    setWindowTitle(QStringLiteral("查询条件"));
    for (const QString& line : fieldLines) {
        const QStringList parts = line.split(QLatin1Char('?'));
        // Lines without exactly three parts, or whose type part is not one character, are skipped
        // silently, so combo index i always matches m_fields[i].
        if (parts.size() == 3 && parts[2].size() == 1)
            m_fields.append(FieldDef{parts[0], parts[1], parts[2][0]});
    }

    m_field = new QComboBox(this);
    for (const FieldDef& f : m_fields)
        m_field->addItem(f.display);
    m_op = new QComboBox(this);
    m_value = new QLineEdit(this);
    auto* andJoin = new QRadioButton(QStringLiteral("并且"), this);
    m_or = new QRadioButton(QStringLiteral("或者"), this);
    andJoin->setChecked(true);
    auto* add = new QPushButton(QStringLiteral("添加"), this);
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    auto* clear = new QPushButton(QStringLiteral("清除"), this);
    m_list = new QListWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("字段:"), this), 0, 0);
    grid->addWidget(m_field, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("条件:"), this), 1, 0);
    grid->addWidget(m_op, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("值:"), this), 2, 0);
    grid->addWidget(m_value, 2, 1);
    auto* joins = new QHBoxLayout;
    joins->addWidget(andJoin);
    joins->addWidget(m_or);
    joins->addStretch();
    joins->addWidget(add);
    joins->addWidget(remove);
    joins->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(joins);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    // Connected after the items are added, so the first field's operators are filled by the
    // explicit call at the end of the constructor.
    connect(m_field, &QComboBox::currentIndexChanged, this, &TQueryConditionDlg::onFieldChanged);
    connect(add, &QPushButton::clicked, this, &TQueryConditionDlg::onAdd);
    // currentRow() is -1 when no row is selected, which removeCondition ignores.
    connect(remove, &QPushButton::clicked, this, [this] { removeCondition(m_list->currentRow()); });
    connect(clear, &QPushButton::clicked, this, &TQueryConditionDlg::clearConditions);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A condition typed but not yet added counts, as a further one when the list holds
        // some (joined as the 并且/或者 choice says); one whose value does not read stops 确定
        // with the keys in the value box, as 添加 does: the list is never read again without
        // the condition the clerk typed.
        if (!m_value->text().isEmpty() && !onAdd())
            return;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fills the operator list and the value hint for the first field; with no fields the index is
    // -1 and the operator list stays empty.
    onFieldChanged(m_field->currentIndex());
}

QStringList TQueryConditionDlg::operatorsFor(QChar type)
{
    // Only text fields get like; yes/no fields get only equality tests.
    if (type == QLatin1Char('S'))
        return {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("like"), QStringLiteral(">"),
                QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<=")};
    if (type == QLatin1Char('B'))
        return {QStringLiteral("="), QStringLiteral("<>")};
    // Numbers, dates and any other letter get the six comparison operators.
    return {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
            QStringLiteral("<"), QStringLiteral("<=")};
}

void TQueryConditionDlg::onFieldChanged(int index)
{
    // Cleared first so the operators of the previous field never linger.
    m_op->clear();
    if (index >= 0 && index < m_fields.size())
        m_op->addItems(operatorsFor(m_fields[index].type));
    // Only a hint: check also reads months and days written with one digit.
    m_value->setPlaceholderText(index >= 0 && index < m_fields.size() && m_fields[index].type == QLatin1Char('D')
                                    ? QStringLiteral("yyyy-MM-dd")
                                    : QString());
}

TQueryConditionDlg::Refusal TQueryConditionDlg::check(int field, const QString& op, const QString& value,
                                                      QString* literal) const
{
    // Each refusal names the box that mends it: a field not chosen the field list, an operator
    // the field does not take the operator list, a value the field cannot read the value box.
    if (field < 0 || field >= m_fields.size())
        return {QStringLiteral("请选择字段."), m_field};
    const FieldDef& f = m_fields[field];
    // Also guards direct addCondition calls whose operator the field type does not offer.
    if (!operatorsFor(f.type).contains(op))
        return {QStringLiteral("条件不对."), m_op};
    *literal = value;
    if (f.type == QLatin1Char('I')) {
        bool ok = false;
        // Only whether the text reads as a number matters; for example " 12.5 " passes and becomes
        // the literal "12.5".
        value.trimmed().toDouble(&ok);
        if (!ok)
            return {QStringLiteral("[%1]需要输入数字.").arg(f.display), m_value};
        *literal = value.trimmed();
    } else if (f.type == QLatin1Char('D')) {
        // The format takes one- or two-digit months and days; the literal is rewritten with two
        // digits, so month 3 becomes 03.
        const QDate d = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-M-d"));
        if (!d.isValid())
            return {QStringLiteral("[%1]需要输入日期(yyyy-MM-dd).").arg(f.display), m_value};
        *literal = d.toString(QStringLiteral("yyyy-MM-dd"));
    } else if (f.type == QLatin1Char('B')) {
        const QString v = value.trimmed().toLower();
        // toLower lets "TRUE" or "False" pass; the Chinese words are compared as they are.
        const bool yes = v == QLatin1String("1") || v == QLatin1String("true") || v == QStringLiteral("是");
        const bool no = v == QLatin1String("0") || v == QLatin1String("false") || v == QStringLiteral("否");
        if (!yes && !no)
            return {QStringLiteral("[%1]需要输入 是 或 否.").arg(f.display), m_value};
        *literal = yes ? QStringLiteral("1") : QStringLiteral("0");
    }
    // A Refusal with empty text means the condition was accepted and the literal has been set.
    return {};
}

bool TQueryConditionDlg::addCondition(int field, const QString& op, const QString& value, bool orJoin, QString* why)
{
    QString literal;
    const Refusal refusal = check(field, op, value, &literal);
    if (!refusal.text.isEmpty()) {
        if (why)
            *why = refusal.text;
        return false;
    }
    // Every literal is quoted, numbers too, so a number condition reads like qty > '12'.
    QString text = m_fields[field].name + QLatin1Char(' ') + op + QLatin1Char(' ') + QuotedStr(literal);
    // The join word is added only when conditions already exist, so the first stored condition
    // never carries one.
    if (!m_conditions.isEmpty())
        text = (orJoin ? QStringLiteral("or ") : QStringLiteral("and ")) + text;
    // m_conditions and the list widget are kept row for row; removeCondition relies on the same
    // index in both.
    m_conditions << text;
    m_list->addItem(text);
    return true;
}

void TQueryConditionDlg::removeCondition(int row)
{
    // Rows out of range, including -1, are ignored.
    if (row < 0 || row >= m_conditions.size())
        return;
    m_conditions.removeAt(row);
    // takeItem only detaches the item from the list; deleting it frees it.
    delete m_list->takeItem(row);
    // The first condition carries no join word.
    if (row == 0 && !m_conditions.isEmpty()) {
        QString& first = m_conditions.first();
        // Drops everything up to the first space, the join word: "or qty = '1'" becomes "qty =
        // '1'", and the list row is updated to match.
        first = first.mid(first.indexOf(QLatin1Char(' ')) + 1);
        m_list->item(0)->setText(first);
    }
}

void TQueryConditionDlg::clearConditions()
{
    m_conditions.clear();
    m_list->clear();
}

QString TQueryConditionDlg::condition() const
{
    if (m_conditions.isEmpty())
        return QString();
    // Joined with single spaces: "a = '1'" and "or b = '2'" give "where a = '1' or b = '2'".
    return QStringLiteral("where ") + m_conditions.join(QLatin1Char(' '));
}

bool TQueryConditionDlg::onAdd()
{
    QString literal;
    // Checked here so the refusal can point at its box; addCondition repeats the same check on the
    // same input, so its result is not tested below.
    const Refusal refusal = check(m_field->currentIndex(), m_op->currentText(), m_value->text(), &literal);
    if (!refusal.text.isEmpty()) {
        // Said once; the box it names has the keys, its text selected for the next keys to replace.
        plat::refuseInput(refusal.box, refusal.text);
        return false;
    }
    // The join is or when 或者 is chosen, otherwise and.
    addCondition(m_field->currentIndex(), m_op->currentText(), m_value->text(), m_or->isChecked());
    // Cleared only after the condition is added, so a refused value stays in the box to be
    // corrected.
    m_value->clear();
    return true;
}
