#include "DbEditors.h"

#include "Abort.h"

#include <QDoubleValidator>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace plat {

FieldLink::FieldLink(QWidget *editor, std::function<void(const Variant &, const Field *)> show,
                     std::function<Variant()> read)
    : QObject(editor), m_editor(editor), m_show(std::move(show)), m_read(std::move(read))
{
}

void FieldLink::setDataField(ClientDataSet *ds, const QString &fieldName)
{
    for (const auto &c : m_conns)
        disconnect(c);
    m_conns.clear();
    m_ds = ds;
    m_fieldName = fieldName;
    m_pending = false;
    if (ds) {
        auto again = [this] {
            if (!m_pending || !m_ds || m_ds->state() == DataSetState::Browse)
                refresh();
        };
        m_conns << connect(ds, &ClientDataSet::currentChanged, this, [this](int) { m_pending = false; refresh(); });
        m_conns << connect(ds, &ClientDataSet::modelReset, this, [this] { m_pending = false; refresh(); });
        m_conns << connect(ds, &ClientDataSet::rowChanged, this, [this, again](int row) {
            if (m_ds && row == m_ds->currentRow())
                again();
        });
        m_conns << connect(ds, &ClientDataSet::stateChanged, this, [this](DataSetState s) {
            if (s == DataSetState::Browse)
                m_pending = false;
            refresh();
        });
    }
    refresh();
}

Field *FieldLink::field() const
{
    return m_ds && m_ds->isActive() ? m_ds->findField(m_fieldName) : nullptr;
}

void FieldLink::refresh()
{
    if (m_pending)
        return;
    Field *f = field();
    m_showing = true;
    m_show(f && !m_ds->isEmpty() ? f->value() : Variant::null(), f);
    m_showing = false;
    m_editor->setEnabled(m_ds && m_ds->isActive());
}

bool FieldLink::beginEdit()
{
    if (m_showing || !m_ds)
        return false;
    Field *f = field();
    if (!f)
        return false;
    bool ok = true;
    if (m_ds->state() == DataSetState::Browse)
        ok = guarded([this] {
            if (m_ds->isEmpty())
                m_ds->append();
            else
                m_ds->edit();
        });
    if (!ok) {
        m_pending = false;
        refresh();
        return false;
    }
    m_pending = true;
    return true;
}

bool FieldLink::commit()
{
    if (!m_pending)
        return true;
    Field *f = field();
    if (!f || m_ds->state() == DataSetState::Browse) {
        m_pending = false;
        refresh();
        return true;
    }
    const bool ok = guarded([&] { f->setValue(m_read()); });
    if (ok)
        m_pending = false;
    return ok;
}

bool commitEditors(QWidget *root)
{
    bool ok = true;
    for (FieldLink *l : root->findChildren<FieldLink *>())
        ok = l->commit() && ok;
    return ok;
}

// ---- editors ------------------------------------------------------------------

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent)
{
    m_link = new FieldLink(
        this,
        [this](const Variant &v, const Field *f) {
            setText(f && !v.isEmptyOrNull() ? (isNumericType(f->type()) ? f->formatValue(v) : v.toString()) : QString());
            setReadOnly(f && f->readOnly());
            if (f && f->type() == FieldType::Text && f->size() > 0)
                setMaxLength(f->size());
        },
        [this]() -> Variant {
            const Field *f = m_link->field();
            const QString t = text();
            if (!f)
                return Variant(t);
            if (t.trimmed().isEmpty() && !isTextType(f->type()))
                return Variant::null();
            if (f->type() == FieldType::Integer) {
                bool ok = false;
                const qlonglong n = t.trimmed().toLongLong(&ok);
                if (!ok)
                    throw DataSetError(QStringLiteral("'%1' 不是有效的整数").arg(t));
                return Variant(qint64(n));
            }
            if (isNumericType(f->type())) {
                bool ok = false;
                QString clean = t.trimmed();
                clean.remove(QLatin1Char(','));
                const double d = clean.toDouble(&ok);
                if (!ok)
                    throw DataSetError(QStringLiteral("'%1' 不是有效的数值").arg(t));
                return Variant(d);
            }
            return Variant(t);
        });
    connect(this, &QLineEdit::textEdited, m_link, [this] { m_link->beginEdit(); });
    connect(this, &QLineEdit::editingFinished, m_link, [this] { m_link->commit(); });
}

DbNumberEdit::DbNumberEdit(QWidget *parent) : DbEdit(parent)
{
    setAlignment(Qt::AlignRight);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]*\\.?[0-9]*")), this));
}

DbDateEdit::DbDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 30));
    setSpecialValueText(QStringLiteral(" ")); // the minimum shows blank: a null date
    m_link = new FieldLink(
        this,
        [this](const Variant &v, const Field *) {
            setDate(v.isEmptyOrNull() ? minimumDate() : v.toDateTime().date());
        },
        [this]() -> Variant { return date() == minimumDate() ? Variant::null() : Variant::fromDate(date()); });
    connect(this, &QDateEdit::dateChanged, m_link, [this] {
        if (m_link->beginEdit())
            m_link->commit();
    });
}

void DbDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        setDate(minimumDate());
        return;
    }
    QDateEdit::keyPressEvent(e);
}

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent)
{
    m_link = new FieldLink(
        this,
        [this](const Variant &v, const Field *) {
            const QString s = v.isEmptyOrNull() ? QString() : v.toString();
            int i = findData(s);
            if (i < 0)
                i = findText(s);
            if (i >= 0)
                setCurrentIndex(i);
            else if (isEditable())
                setEditText(s);
            else
                setCurrentIndex(-1);
        },
        [this]() -> Variant {
            const QVariant d = currentIndex() >= 0 && currentText() == itemText(currentIndex()) ? currentData() : QVariant();
            const QString s = d.isValid() ? d.toString() : currentText();
            return s.isEmpty() ? Variant::null() : Variant(s);
        });
    connect(this, &QComboBox::activated, m_link, [this] {
        if (m_link->beginEdit())
            m_link->commit();
    });
    connect(this, &QComboBox::editTextChanged, m_link, [this] {
        if (hasFocus())
            m_link->beginEdit();
    });
}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    m_link = new FieldLink(
        this, [this](const Variant &v, const Field *) { setChecked(!v.isEmptyOrNull() && v.toBool()); },
        [this]() -> Variant { return Variant(isChecked()); });
    connect(this, &QCheckBox::clicked, m_link, [this] {
        if (m_link->beginEdit())
            m_link->commit();
    });
}

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    m_link = new FieldLink(
        this, [this](const Variant &v, const Field *) { setPlainText(v.isEmptyOrNull() ? QString() : v.toString()); },
        [this]() -> Variant { return Variant(toPlainText()); });
    connect(this, &QPlainTextEdit::textChanged, m_link, [this] {
        if (hasFocus() || document()->isModified())
            m_link->beginEdit();
    });
}

void DbMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    m_link->commit();
}

} // namespace plat
