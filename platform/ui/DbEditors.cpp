#include "DbEditors.h"
#include "EllipsisIcon.h"

#include "Abort.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "Form.h"
#include "PrintColumns.h"
#include "InputError.h"
#include "RefusedInput.h"
#include "CodeWords.h"
#include "DataPacket.h"

#include <optional>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDoubleValidator>
#include <QFile>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTextCursor>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolTip>

namespace plat {

FieldLink::FieldLink(QWidget *editor, std::function<void(const Variant &, const Field *)> show,
                     std::function<Variant()> read)
    : QObject(editor), m_editor(editor), m_show(std::move(show)), m_read(std::move(read))
{
    editor->installEventFilter(this);
}

namespace {
// Set on a link while it hands its text over: a refusal's message may be up meanwhile.
const char *const refusingProperty = "refusingText";
// Set on a link whose box lost the focus in a way that hands nothing over (see
// handsOverOnLeaving); cleared when it has the focus again.
const char *const keepsTextProperty = "keepsTextOnLeaving";
} // namespace

bool FieldLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        setProperty(keepsTextProperty, !handsOverOnLeaving(m_editor, static_cast<QFocusEvent *>(event)));
    else if (watched == m_editor && event->type() == QEvent::FocusIn)
        setProperty(keepsTextProperty, false);
    // A read-only state the link did not set is the window's word on the box.
    if (watched == m_editor && event->type() == QEvent::ReadOnlyChange && !m_applying)
        if (auto *line = qobject_cast<QLineEdit *>(m_editor))
            m_windowReadOnly = line->isReadOnly();
    return QObject::eventFilter(watched, event);
}

void FieldLink::applyState()
{
    m_applying = true;
    // The window's setEnabled(false) marks the box "force disabled"; the link disables a box of
    // a closed data set without that mark, so a window that disables the box meanwhile is
    // still heard, and an open data set gives back only what the link took.
    if (!m_editor->testAttribute(Qt::WA_ForceDisabled)) {
        if (m_ds && m_ds->isActive()) {
            m_editor->setEnabled(true);
        } else if (m_editor->isEnabled()) {
            m_editor->setEnabled(false);
            m_editor->setAttribute(Qt::WA_ForceDisabled, false);
        }
    }
    if (auto *line = qobject_cast<QLineEdit *>(m_editor)) {
        const Field *f = field();
        line->setReadOnly(m_windowReadOnly || (f && f->readOnly()));
    }
    m_applying = false;
    Q_EMIT stateApplied();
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
        m_conns << connect(ds, &ClientDataSet::currentChanged, this, [this](int) {
            // The row the clerk's first key began keeps that key in the box.
            if (m_beginning)
                return;
            m_pending = false;
            refresh();
        });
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
    applyState();
}

bool FieldLink::beginEdit()
{
    if (m_showing || !m_ds)
        return false;
    Field *f = field();
    if (!f)
        return false;
    bool ok = true;
    m_toldThisTurn = false; // a text typed anew is a new try
    // Pending first: putting the row into edit state repaints every editor
    // from the field, and this one must keep what the user just entered.
    m_pending = true;
    // The window's edit-mode rule and the data set's guard decide, as for a grid's cell.
    if (m_ds->state() == DataSetState::Browse) {
        m_beginning = true;
        ok = beginUserChange(m_editor, m_ds);
        m_beginning = false;
    }
    if (!ok) {
        m_pending = false;
        refresh();
        return false;
    }
    m_pending = true;
    return true;
}

bool FieldLink::commitOnLeaving()
{
    // Said in this turn already (the box left twice by one move, as a page hiding it does):
    // refused again without a word.
    return m_pending && m_toldThisTurn ? false : commit();
}

bool FieldLink::commit()
{
    if (!m_pending)
        return true;
    // The message about this very text is on screen (and took the focus): told once.
    if (property(refusingProperty).toBool())
        return false;
    Field *f = field();
    if (!f || m_ds->state() == DataSetState::Browse) {
        m_pending = false;
        refresh();
        return true;
    }
    const QPointer<FieldLink> self(this);
    setProperty(refusingProperty, true);
    const bool ok = guarded([&] { f->setValue(m_read()); });
    if (!self)
        return false;
    setProperty(refusingProperty, false);
    if (ok) {
        // The box shows what the field took: a rule may have completed the text (a code
        // typed in part gives the whole code).
        m_pending = false;
        refresh();
    } else {
        m_toldThisTurn = true;
        QTimer::singleShot(0, this, [this] { m_toldThisTurn = false; });
        keepKeysIn(m_editor);
    }
    return ok;
}

namespace {

// The grid around a control, up to the window `root`.
DataGrid *gridAround(QWidget *w, QWidget *root)
{
    for (; w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<DataGrid *>(w))
            return grid;
        if (w == root || w->isWindow())
            break;
    }
    return nullptr;
}


} // namespace

bool commitFocusedEditor(QWidget *focus, QWidget *root)
{
    if (DataGrid *grid = gridAround(focus, root))
        return grid->closeOpenEditor();
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (FieldLink *link = w->findChild<FieldLink *>(QString(), Qt::FindDirectChildrenOnly))
            return link->commit();
        if (auto *box = qobject_cast<DateTimeBox *>(w)) // a date box bound to nothing
            return box->takeTypedText();
        if (w == root || w->isWindow())
            break;
    }
    return true;
}

bool commitEditors(QWidget *root)
{
    // A command run from a tool button or a shortcut leaves the focus in the cell: what was
    // typed there counts as much as what was typed into a field. The box or cell with the
    // focus goes first, and the first refusal ends it: the clerk hears of one text at a time,
    // in the box that keeps the keys, never a chain of messages.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == root || root->isAncestorOf(focus)) && !commitFocusedEditor(focus, root))
        return false;
    if (auto *grid = qobject_cast<DataGrid *>(root); grid && !grid->closeOpenEditor())
        return false;
    for (DataGrid *grid : root->findChildren<DataGrid *>())
        if (!grid->closeOpenEditor())
            return false;
    for (FieldLink *l : root->findChildren<FieldLink *>())
        if (!l->commit())
            return false;
    // A date box bound to nothing (a condition's) holds what was typed into it until it is read,
    // whether or not it has the focus now: the window may not be the active one (a question of
    // the program's in front of it has just gone, and the desk gives the activation back later).
    for (DateTimeBox *box : root->findChildren<DateTimeBox *>())
        if (!box->findChild<FieldLink *>(QString(), Qt::FindDirectChildrenOnly) && !box->takeTypedText())
            return false;
    return true;
}

void dropEditors(QWidget *root)
{
    QList<DataGrid *> grids = root->findChildren<DataGrid *>();
    if (auto *grid = qobject_cast<DataGrid *>(root))
        grids.prepend(grid);
    // A cell being typed into is undone as its Esc undoes it.
    for (DataGrid *grid : std::as_const(grids))
        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(grid), static_cast<QAbstractItemView *>(grid->frozenView())})
            if (QWidget *editor = view ? view->indexWidget(view->currentIndex()) : nullptr) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(editor, &esc);
            }
    // A box is bound anew to its field, which forgets what it held unread and shows the field.
    for (FieldLink *l : root->findChildren<FieldLink *>())
        if (l->pending())
            l->setDataField(l->dataSet(), l->fieldName());
    // A date box bound to nothing (a condition's) shows its date again.
    for (DateTimeBox *box : root->findChildren<DateTimeBox *>())
        if (box->isTyping() && !box->findChild<FieldLink *>(QString(), Qt::FindDirectChildrenOnly))
            box->setDateTime(box->dateTime());
}

QWidget *boxOfField(QWidget *root, const ClientDataSet *ds, const QString &fieldName)
{
    if (!root || !ds)
        return nullptr;
    for (FieldLink *l : root->findChildren<FieldLink *>()) {
        auto *box = qobject_cast<QWidget *>(l->parent());
        if (box && l->dataSet() == ds && l->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0
            && showsOnItsPage(box, root) && box->isEnabled() && !box->property("readOnly").toBool())
            return box;
    }
    return nullptr;
}

bool editorsPending(QWidget *root)
{
    for (const FieldLink *l : root->findChildren<FieldLink *>())
        if (l->pending())
            return true;
    return false;
}

// ---- editors ------------------------------------------------------------------

namespace {

// A text that went past the field's size: what stays and where the cursor goes.
struct TextCut
{
    QString kept;
    int cursor = 0;
    int over = 0;
};

// Removes what went past `limit` from the end of what was just typed or pasted (it ends at the
// cursor), so the text after the cursor stays; none when the text fits.
std::optional<TextCut> cutAtCursor(const QString &text, int cursor, int limit)
{
    if (limit <= 0 || text.size() <= limit)
        return std::nullopt;
    TextCut cut;
    cut.over = int(text.size()) - limit;
    const int from = cursor >= cut.over ? cursor - cut.over : limit;
    cut.kept = text;
    cut.kept.remove(from, cut.over);
    cut.cursor = std::min(from, int(cut.kept.size()));
    return cut;
}

// Says beside the box that its text was cut, naming the box as the clerk sees it
// ("备注最多100个字符,多出的1900个字符已截去.").
void sayCut(QWidget *box, const Field *f, int limit, int over)
{
    const QString caption = editorCaption(box, f ? f->displayLabel() : QString());
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                       QStringLiteral("%1最多%2个字符,多出的%3个字符已截去.").arg(caption).arg(limit).arg(over), box, QRect(), 10000);
}

// A yes/no typed into a box: its word (是/否) or the values a program writes (True/False, 1/0).
bool readTypedYesNo(const QString &text, const QString &caption)
{
    const QString t = text.trimmed();
    for (const char *yes : {"是", "true", "1"})
        if (t.compare(QString::fromUtf8(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char *no : {"否", "false", "0"})
        if (t.compare(QString::fromUtf8(no), Qt::CaseInsensitive) == 0)
            return false;
    throw InputError(QStringLiteral("%1：“%2”不是有效的是/否").arg(caption, t));
}

int fieldSize(const Field *f)
{
    return f && f->type() == FieldType::Text && f->size() > 0 ? f->size() : 0;
}

} // namespace

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent)
{
    m_link = new FieldLink(
        this,
        // A number shows its display format; a yes/no field its word (是/否), as grids and prints
        // show it; a coded field shows the code as it is typed back.
        [this](const Variant &v, const Field *f) {
            QString shown;
            if (f && !v.isEmptyOrNull())
                shown = f->type() == FieldType::Boolean ? booleanText(v.toBool())
                        : showsNumber(f->type(), f->displayFormat()) ? f->formatValue(v)
                                                                     : v.toString();
            setText(shown);
        },
        [this]() -> Variant {
            const Field *f = m_link->field();
            const QString t = text();
            if (!f)
                return Variant(t);
            if (t.trimmed().isEmpty() && !isTextType(f->type()))
                return Variant::null();
            if (f->type() == FieldType::Boolean)
                return Variant(readTypedYesNo(t, editorCaption(this, f->displayLabel())));
            const QString caption = editorCaption(this, f->displayLabel());
            if (isNumericType(f->type())) {
                // Read whole, then held against the field's size, named as the clerk sees the box.
                const Variant v(f->type() == FieldType::Integer ? Variant(readTypedInteger(t, caption))
                                                                : Variant(readTypedNumber(t, caption)));
                requireFieldHolds(f->def(), v, caption);
                return v;
            }
            return Variant(t);
        });
    // The box takes any length (no maximum of its own), so a text longer than the field is seen
    // whole and cut here with a word, instead of the box dropping the rest of a paste unseen.
    connect(this, &QLineEdit::textEdited, this, [this] {
        const Field *f = m_link->field();
        if (const std::optional<TextCut> cut = cutAtCursor(text(), cursorPosition(), fieldSize(f))) {
            setText(cut->kept);
            setCursorPosition(cut->cursor);
            sayCut(this, f, fieldSize(f), cut->over);
        }
    });
    connect(this, &QLineEdit::textEdited, m_link, [this] { m_link->beginEdit(); });
    // Enter or leaving the box hands the text over, but not to a message or question coming up
    // in front (the message about this very text among them).
    connect(this, &QLineEdit::editingFinished, m_link, [this] {
        if (!m_link->property(keepsTextProperty).toBool())
            m_link->commitOnLeaving();
    });
}

DbNumberEdit::DbNumberEdit(QWidget *parent) : DbEdit(parent)
{
    setAlignment(Qt::AlignRight);
    // No key filter: one that drops what it does not take turns "1e20" into "120". The text
    // stays as typed and is read whole when the box is left (readTypedNumber).
}

DbButtonEdit::DbButtonEdit(QWidget *parent) : DbEdit(parent)
{
    m_button = addAction(ellipsisIcon(font()), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral("选择 (Ctrl+Enter)"));
    connect(m_button, &QAction::triggered, this, [this] { pressButton(); });
    connect(m_link, &FieldLink::stateApplied, this, [this] { placeButton(); });
}

void DbButtonEdit::placeButton()
{
    const ClientDataSet *ds = m_link->dataSet();
    // A box bound to nothing keeps its button: the window decides what it does.
    m_button->setVisible(!isReadOnly() && (!ds || mayBeginUserChange(this, ds)));
}

bool DbButtonEdit::pressButton()
{
    ClientDataSet *ds = m_link->dataSet();
    if (!m_handler || !ds || !ds->isActive() || !isEnabled() || isReadOnly())
        return false;
    // What was typed goes in first; the pick goes on only when the box let go of it without a
    // word (a question its hand-over asked has had the clerk's answer).
    const int asked = questionsAsked();
    if (!m_link->commit() || questionsAsked() != asked)
        return false;
    // A picked value is a change as a typed one is: the window's rule and the data set's guard
    // decide first (a row is appended when there is none), as for a grid cell's button.
    if (ds->state() == DataSetState::Browse && !beginUserChange(this, ds))
        return false;
    return guarded([&] { m_handler(*ds); });
}

void DbButtonEdit::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier)) {
        pressButton();
        return;
    }
    DbEdit::keyPressEvent(e);
}

void DbButtonEdit::changeEvent(QEvent *e)
{
    DbEdit::changeEvent(e);
    // A box that shows only offers no pick.
    if (e->type() == QEvent::ReadOnlyChange)
        placeButton();
}

DbDateTimeBox::DbDateTimeBox(Kind kind, QWidget *parent) : DateTimeBox(kind, parent)
{
    m_link = new FieldLink(
        this,
        [this](const Variant &v, const Field *f) {
            setDateTime(v.isEmptyOrNull() || !f
                            ? QDateTime()
                            : DataPacket::coerce(v, FieldDef{QString(), FieldType::DateTime}).toDateTime());
        },
        [this]() -> Variant { return read(); });
    connect(this, &QLineEdit::textEdited, m_link, [this] { m_link->beginEdit(); });
    connect(this, &DateTimeBox::valueChanged, m_link, [this] {
        if (!m_reading && m_link->beginEdit())
            m_link->commit();
    });
}

Variant DbDateTimeBox::read()
{
    QDateTime v = dateTime();
    if (isTyping()) {
        QString why;
        if (!parse(text(), kind(), &v, &why))
            throw InputError(inputErrorText(why));
        m_reading = true;
        setDateTime(v); // shows the value in the program's format
        m_reading = false;
    }
    if (!v.isValid())
        return Variant::null();
    const Field *f = m_link->field();
    const bool keepOther = f && f->type() == FieldType::DateTime && !f->isNull();
    switch (kind()) {
    case Date:
        if (keepOther)
            return Variant::fromDateTime(QDateTime(v.date(), f->asDateTime().time()));
        return f && f->type() == FieldType::DateTime ? Variant::fromDateTime(QDateTime(v.date(), QTime(0, 0)))
                                                     : Variant::fromDate(v.date());
    case Time:
        return Variant::fromDateTime(QDateTime(keepOther ? f->asDateTime().date() : QDate::currentDate(), v.time()));
    case DateTime:
        break;
    }
    return Variant::fromDateTime(v);
}

namespace {
// A pick-only list cannot be typed empty: Delete empties its field (no choice). Lists
// the user types into keep Delete for their text.
class ClearChoiceOnDelete : public QObject
{
public:
    ClearChoiceOnDelete(QComboBox *box, FieldLink *link) : QObject(box), m_box(box), m_link(link) {}

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || m_box->isEditable())
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() != Qt::Key_Delete || k->modifiers() != Qt::NoModifier || !m_link->beginEdit())
            return false;
        m_box->setCurrentIndex(-1);
        m_link->commit();
        return true;
    }

private:
    QComboBox *m_box;
    FieldLink *m_link;
};
} // namespace

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent)
{
    m_link = new FieldLink(
        this,
        [this](const Variant &v, const Field *) {
            const QString s = v.isEmptyOrNull() ? QString() : v.toString();
            int i = findData(s);
            if (i < 0)
                i = findText(s);
            const QString before = currentText();
            if (i >= 0)
                setCurrentIndex(i);
            else if (isEditable())
                setEditText(s);
            else
                setCurrentIndex(-1);
            // A value put in from the field reads from its start, so a long one in a narrow list
            // keeps its beginning in view; the list the user is in keeps its cursor while its
            // text stays the same.
            if (QLineEdit *line = lineEdit(); line && (!line->hasFocus() || currentText() != before))
                line->setCursorPosition(0);
        },
        [this]() -> Variant {
            const QVariant d = currentIndex() >= 0 && currentText() == itemText(currentIndex()) ? currentData() : QVariant();
            const QString s = d.isValid() ? d.toString() : currentText();
            return s.isEmpty() ? Variant::null() : Variant(s);
        });
    installEventFilter(new ClearChoiceOnDelete(this, m_link));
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

// ---- radio group ------------------------------------------------------------------

DbRadioGroup::DbRadioGroup(const QString &title, QWidget *parent) : QGroupBox(title, parent)
{
    new QGridLayout(this);
    m_link = new FieldLink(
        this,
        [this](const Variant &v, const Field *) {
            int found = -1;
            if (!v.isEmptyOrNull()) {
                const QString text = v.toString();
                for (int i = 0; i < m_values.size() && found < 0; ++i)
                    if (m_values[i].toString() == text)
                        found = i;
            }
            for (int i = 0; i < m_buttons.size(); ++i) {
                m_buttons[i]->setAutoExclusive(false);
                m_buttons[i]->setChecked(i == found);
                m_buttons[i]->setAutoExclusive(true);
            }
        },
        [this]() -> Variant {
            const int i = itemIndex();
            return i < 0 ? Variant::null() : m_values[i];
        });
}

void DbRadioGroup::setItems(const QStringList &captions, const QList<Variant> &values)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_values.clear();
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], this);
        connect(b, &QRadioButton::clicked, this, [this, i] { choose(i); });
        m_buttons.append(b);
        m_values.append(i < values.size() ? values[i] : Variant(captions[i]));
    }
    layoutItems();
    m_link->refresh();
}

void DbRadioGroup::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    layoutItems();
}

void DbRadioGroup::layoutItems()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    const int rows = (int(m_buttons.size()) + m_columns - 1) / m_columns;
    for (QAbstractButton *b : m_buttons)
        grid->removeWidget(b);
    for (int i = 0; i < m_buttons.size(); ++i)
        grid->addWidget(m_buttons[i], rows ? i % rows : 0, rows ? i / rows : 0); // down the columns
}

int DbRadioGroup::itemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return i;
    return -1;
}

QAbstractButton *DbRadioGroup::button(int i) const
{
    return i >= 0 && i < m_buttons.size() ? m_buttons[i] : nullptr;
}

void DbRadioGroup::choose(int)
{
    if (m_readOnly || !m_link->beginEdit() || !m_link->commit())
        m_link->refresh(); // back to the field's value
}

// ---- image ---------------------------------------------------------------------------

DbImage::DbImage(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(16, 16);
    m_link = new FieldLink(
        this,
        [this](const Variant &v, const Field *) {
            m_image = v.isEmptyOrNull() ? QImage() : QImage::fromData(v.toBytes());
            showScaled();
        },
        [this]() -> Variant { return m_pending.isEmpty() ? Variant::null() : Variant(m_pending); });
}

QString DbImage::pictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    patterns.removeDuplicates();
    return QStringLiteral("图片 (%1);;Bitmaps (*.bmp)").arg(patterns.join(QLatin1Char(' ')));
}

void DbImage::setStretch(bool on)
{
    m_stretch = on;
    showScaled();
}

void DbImage::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("无法打开图片文件 %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (QImage::fromData(bytes).isNull())
        throw DataSetError(QStringLiteral("%1 不是可以显示的图片").arg(path));
    store(bytes);
}

void DbImage::clearImage()
{
    store(QByteArray());
}

void DbImage::store(const QByteArray &bytes)
{
    if (!m_link->beginEdit())
        return;
    m_pending = bytes;
    m_link->commit();
    m_pending.clear();
    m_link->refresh(); // the picture now in the field (the old one when refused)
}

void DbImage::showScaled()
{
    if (m_image.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    const QSize box = contentsRect().size();
    if (box.isEmpty())
        return;
    setPixmap(QPixmap::fromImage(
        m_image.scaled(box, m_stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void DbImage::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLabel::mouseDoubleClickEvent(e);
    Q_EMIT doubleClicked();
}

void DbImage::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    showScaled();
}

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    m_link = new FieldLink(
        this, [this](const Variant &v, const Field *) { setPlainText(v.isEmptyOrNull() ? QString() : v.toString()); },
        [this]() -> Variant { return Variant(toPlainText()); });
    connect(this, &QPlainTextEdit::textChanged, m_link, [this] {
        // No more characters than the column holds: the clerk is told what was cut.
        const Field *f = m_link->field();
        if (const std::optional<TextCut> cut = cutAtCursor(toPlainText(), textCursor().position(), fieldSize(f))) {
            setPlainText(cut->kept);
            QTextCursor c = textCursor();
            c.setPosition(cut->cursor);
            setTextCursor(c);
            sayCut(this, f, fieldSize(f), cut->over);
        }
        if (hasFocus() || document()->isModified())
            m_link->beginEdit();
    });
}

void DbMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (handsOverOnLeaving(this, e))
        m_link->commitOnLeaving();
}

} // namespace plat
