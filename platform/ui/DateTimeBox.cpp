/*
 * A QLineEdit that keeps its value in m_value and shows it as text in m_format; what the clerk
 * types is read by parse only on Enter, on leaving the box or before the calendar opens. m_typing
 * marks text that differs from the value and setDateTime clears it, so a read follows only an
 * edit. A refused text is reported once per turn, guarded by m_told, and the box keeps the keys.
 * The calendar is a popup frame built on first use, reused, and writing back through pick.
 */
#include "DateTimeBox.h"

#include <QStyle>
#include <algorithm>
#include "EllipsisIcon.h"

#include "Abort.h"
#include "InputError.h"
#include "RefusedInput.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace plat {

// Returns the first label in the editor's window whose buddy is the editor or holds it, with '&'
// removed, trimmed, and trailing ASCII or full-width colons chopped: "&Date:" gives "Date". A
// label left empty by this is passed over.
QString editorCaption(const QWidget *editor, const QString &fallback)
{
    // A field's title may mark where a grid breaks it over two header lines ("金额|(元)").
    const QString title = QString(fallback).remove(QLatin1Char('|'));
    if (!editor || !editor->window())
        return title;
    for (const QLabel *l : editor->window()->findChildren<QLabel *>()) {
        const QWidget *buddy = l->buddy();
        if (!buddy || (buddy != editor && !buddy->isAncestorOf(editor)))
            continue;
        QString t = l->text();
        t.remove(QLatin1Char('&'));
        t = t.trimmed();
        while (t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0xFF1A)))
            t.chop(1);
        if (!t.isEmpty())
            return t;
    }
    return title;
}

namespace {

QString defaultFormat(DateTimeBox::Kind kind)
{
    switch (kind) {
    case DateTimeBox::Date: return QStringLiteral("yyyy-MM-dd");
    case DateTimeBox::DateTime: return QStringLiteral("yyyy-MM-dd HH:mm");
    case DateTimeBox::Time: return QStringLiteral("HH:mm");
    }
    return QString();
}

// With caption "Due", reason W and format "HH:mm" this gives "Due：W，请按 HH:mm 输入"; an empty caption
// drops the prefix.
QString typedErrorText(const QString &caption, const QString &why, const QString &format)
{
    return (caption.isEmpty() ? QString() : caption + QStringLiteral("：")) + why + QStringLiteral("，请按 ") + format
        + QStringLiteral(" 输入");
}

} // namespace

QIcon ellipsisIcon(const QFont &font)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(font);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("…"));
    return QIcon(pm);
}

namespace {

// Reads "H:mm", "H:mm:ss", "HHmm" or "HHmmss"; false when the text is no time.
bool readTime(const QString &text, QTime *out, bool *exists)
{
    // False only when neither shape matches; a matching text with impossible values returns true
    // with *exists false, as "2561" gives 25:61. "8:5" reads as 08:05, and the digits form takes
    // only four or six digits.
    static const QRegularExpression withColon(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})?$"));
    QRegularExpressionMatch m = withColon.match(text);
    if (!m.hasMatch())
        m = digits.match(text);
    if (!m.hasMatch())
        return false;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    *exists = QTime::isValid(h, min, s);
    if (*exists)
        *out = QTime(h, min, s);
    return true;
}

// Reads "yyyy-M-d" (or with "/" or ".") or "yyyyMMdd"; false when the text is no date.
bool readDate(const QString &text, QDate *out, bool *exists)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(text);
    if (!m.hasMatch())
        m = digits.match(text);
    if (!m.hasMatch())
        return false;
    // Years before 1900 count as days that do not exist: "18991231" matches the digits shape but
    // sets *exists false.
    const int y = m.captured(1).toInt();
    const int mo = m.captured(2).toInt();
    const int d = m.captured(3).toInt();
    *exists = QDate::isValid(y, mo, d) && y >= 1900;
    if (*exists)
        *out = QDate(y, mo, d);
    return true;
}

} // namespace

DateTimeBox::DateTimeBox(Kind kind, QWidget *parent) : QLineEdit(parent), m_kind(kind), m_format(defaultFormat(kind))
{
    setPlaceholderText(m_format);
    if (kind != Time) {
        QAction *button = addAction(ellipsisIcon(font()), QLineEdit::TrailingPosition);
        button->setToolTip(QStringLiteral("日历 (F4)"));
        connect(button, &QAction::triggered, this, &DateTimeBox::showCalendar);
    }
    // textEdited comes only from the clerk's edits, not from setText in showValue, so values set
    // by the program never mark the text as typed.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typing = true;
        m_told = false; // a text typed anew is a new try
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { takeTypedText(); });
}

QSize DateTimeBox::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    // A fixed sample value formatted in m_format is measured, plus the text margins, both frame
    // widths and 8 pixels of room.
    const QString widest = QDateTime(QDate(2028, 12, 28), QTime(20, 58, 58)).toString(m_format);
    const QMargins text = textMargins();
    int need = fontMetrics().horizontalAdvance(widest) + text.left() + text.right()
               + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 8;
    if (m_kind != Time)
        need += size.height() + 4; // the calendar button
    size.setWidth(std::max(size.width(), need));
    return size;
}

QSize DateTimeBox::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    size.setWidth(std::max(size.width(), minimumSizeHint().width()));
    return size;
}

void DateTimeBox::setDisplayFormat(const QString &format)
{
    m_format = format;
    setPlaceholderText(format);
    updateGeometry();
    if (!m_typing)
        showValue();
}

void DateTimeBox::setDateTime(const QDateTime &value)
{
    // A Date box drops the time to midnight, so two values on the same day compare equal and emit
    // nothing.
    QDateTime v = value.isValid() ? value : QDateTime();
    if (m_kind == Date && v.isValid())
        v = QDateTime(v.date(), QTime(0, 0));
    const bool changed = v != m_value || (v.isValid() != m_value.isValid());
    m_value = v;
    // Setting a value always ends typing, so text typed and not yet read is replaced by the value.
    m_typing = false;
    showValue();
    if (changed)
        Q_EMIT valueChanged(m_value);
}

void DateTimeBox::setDate(const QDate &date)
{
    // A DateTime box keeps its time of day: with 2026-12-15 08:00 held, setDate(2026-12-20) gives
    // 2026-12-20 08:00; otherwise the time is midnight.
    setDateTime(date.isValid() ? QDateTime(date, m_kind == DateTime && m_value.isValid() ? m_value.time() : QTime(0, 0))
                               : QDateTime());
}

void DateTimeBox::setTime(const QTime &time)
{
    setDateTime(time.isValid() ? QDateTime(m_value.isValid() ? m_value.date() : QDate::currentDate(), time) : QDateTime());
}

void DateTimeBox::showValue()
{
    setText(m_value.isValid() ? m_value.toString(m_format) : QString());
}

bool DateTimeBox::parse(const QString &text, Kind kind, QDateTime *out, QString *why)
{
    // simplified() collapses runs of spaces, so the first space splits date from time; an empty
    // text is a valid empty value.
    const QString t = text.simplified();
    if (t.isEmpty()) {
        *out = QDateTime();
        return true;
    }
    QString datePart = t;
    QString timePart;
    if (kind == Time) {
        datePart.clear();
        timePart = t;
    } else if (const qsizetype space = t.indexOf(QLatin1Char(' ')); space > 0) {
        datePart = t.left(space);
        timePart = t.mid(space + 1);
    } else if (t.size() > 8 && !t.contains(QLatin1Char('-')) && !t.contains(QLatin1Char('/'))
               && !t.contains(QLatin1Char('.'))) {
        // With this split, "202612150800" reads as the date 2026-12-15 and the time 08:00.
        datePart = t.left(8); // "202612150800"
        timePart = t.mid(8);
    }
    bool dayExists = true;
    bool timeExists = true;
    // A missing part takes these defaults: a time box's date is today, and a date without a time
    // is midnight.
    QDate day = QDate::currentDate();
    QTime hour(0, 0);
    const bool dateRead = datePart.isEmpty() || readDate(datePart, &day, &dayExists);
    const bool timeRead = timePart.isEmpty() || readTime(timePart, &hour, &timeExists);
    // A text of the wrong shape and a day that does not exist give different reasons; when both
    // parts do not exist, the date is the one named.
    if (!dateRead || !timeRead) {
        if (why)
            *why = QStringLiteral("“%1”不是有效的%2").arg(text.trimmed(), kind == Time ? QStringLiteral("时间")
                                                                      : QStringLiteral("日期"));
        return false;
    }
    if (!dayExists || !timeExists) {
        if (why)
            *why = QStringLiteral("%1“%2”不存在").arg(!dayExists ? QStringLiteral("日期") : QStringLiteral("时间"),
                                                    !dayExists ? datePart : timePart);
        return false;
    }
    *out = QDateTime(day, hour);
    return true;
}

bool DateTimeBox::interpretText(QString *why)
{
    if (!m_typing)
        return true;
    QDateTime v;
    if (!parse(text(), m_kind, &v, why))
        return false;
    setDateTime(v);
    return true;
}

QDateTime DateTimeBox::readTyped(const QString &text, Kind kind, const QString &caption)
{
    QDateTime v;
    QString why;
    if (!parse(text, kind, &v, &why))
        throw InputError(typedErrorText(caption, why, defaultFormat(kind)));
    return v;
}

QString DateTimeBox::inputErrorText(const QString &why) const
{
    return typedErrorText(editorCaption(this, accessibleName()), why, m_format);
}

bool DateTimeBox::takeTypedText()
{
    if (!m_typing || m_readByCell)
        return true;
    QString why;
    if (interpretText(&why))
        return true;
    // The pointer is checked after reportError, so a box deleted while the message was up ends
    // here without touching its members.
    const QPointer<DateTimeBox> self(this);
    // Set before reporting so a focus-out while the message is up does not read and report the
    // same text again.
    m_told = true;
    reportError(std::make_exception_ptr(InputError(inputErrorText(why))));
    if (!self)
        return false;
    // Cleared on the next event-loop turn: a second leaving in this turn reads nothing, a later
    // one tries the text again.
    QTimer::singleShot(0, this, [this] { m_told = false; });
    keepKeysIn(self); // a text that is no value keeps the keys
    return false;
}

void DateTimeBox::keyPressEvent(QKeyEvent *e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (m_kind != Time && (e->key() == Qt::Key_F4 || (alt && e->key() == Qt::Key_Down))) {
        showCalendar();
        return;
    }
    // Typed text counts as the shown value when all of it is selected; a read-only box lets Delete
    // through to the line edit.
    if (e->key() == Qt::Key_Delete && !isReadOnly() && (!m_typing || selectedText() == text())) {
        clearValue(); // Delete on the value shown (not on text being typed) empties it
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DateTimeBox::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // The calendar taking the focus is no leaving, nor is a message or a question coming up in
    // front (the message about this very text among them), nor a tool button's press.
    if ((m_popup && m_popup->isVisible()) || !handsOverOnLeaving(this, e))
        return;
    // Not read again while the message about it is up, nor again in the same turn (the box left
    // twice by one move, as a page hiding it does).
    if (m_told)
        return;
    takeTypedText();
}

QCalendarWidget *DateTimeBox::calendar() const
{
    return m_popup && m_popup->isVisible() ? m_popup->findChild<QCalendarWidget *>() : nullptr;
}

namespace {
// Esc on the calendar closes the calendar only.
class PopupEscape : public QObject
{
public:
    explicit PopupEscape(QWidget *popup) : QObject(popup), m_popup(popup) {}
    // Installed on the popup and its children, so Esc reaching any of them closes the popup; the
    // key is consumed there.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            m_popup->close();
            return true;
        }
        return false;
    }

private:
    QWidget *m_popup;
};
} // namespace

void DateTimeBox::showCalendar()
{
    if (m_kind == Time || isReadOnly() || !isEnabled())
        return;
    QString why;
    // Pending text is read first; a refused text is reported and the calendar stays shut, so it
    // never opens on a value the text no longer shows.
    if (m_typing && !interpretText(&why)) {
        reportError(std::make_exception_ptr(InputError(inputErrorText(why))));
        return;
    }
    if (!m_popup) {
        auto *popup = new QFrame(this, Qt::Popup);
        // Kept on close so the same popup is shown again; m_popup is a QPointer and becomes null
        // if the frame is deleted.
        popup->setAttribute(Qt::WA_DeleteOnClose, false);
        popup->setFrameShape(QFrame::Box);
        auto *lay = new QVBoxLayout(popup);
        lay->setContentsMargins(1, 1, 1, 1);
        auto *cal = new QCalendarWidget(popup);
        cal->setGridVisible(true);
        lay->addWidget(cal);
        connect(cal, &QCalendarWidget::clicked, this, [this](QDate d) { pick(d); });
        connect(cal, &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
        auto *esc = new PopupEscape(popup);
        popup->installEventFilter(esc);
        for (QWidget *w : popup->findChildren<QWidget *>())
            w->installEventFilter(esc);
        m_popup = popup;
    }
    auto *cal = m_popup->findChild<QCalendarWidget *>();
    const QDate day = m_value.isValid() ? m_value.date() : QDate::currentDate();
    cal->setSelectedDate(day);
    cal->setCurrentPage(day.year(), day.month());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect room = s->availableGeometry();
        // Without room below, the popup opens above the box; x is clamped to the screen, and the
        // max keeps the left edge when the popup is wider than the screen.
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    // Focus moves to the calendar; the box's focus-out reads nothing while the popup is visible.
    cal->setFocus();
}

void DateTimeBox::pick(const QDate &day)
{
    // The popup closes before the value is set, and focus returns to the box, whose text now shows
    // the picked day with typing ended.
    if (m_popup)
        m_popup->close();
    setDate(day);
    setFocus();
}

} // namespace plat
