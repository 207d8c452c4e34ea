// A date, a date with its time of day, or a time of day, typed as plain text in the
// program's format ("yyyy-MM-dd", "yyyy-MM-dd HH:mm", "HH:mm") or picked from a calendar.
//
// The clerk types the whole value as text; it is read when the box is left (or Enter is
// pressed). Looser forms are understood too: "/" or "." between the parts, no separators
// ("20261215 0800"), seconds ("08:00:00"), a date without a time (midnight). A day that does
// not exist ("2024-02-30") or a text that is no date is refused with a message naming the
// box's caption. An empty box is an empty value. The calendar (the "…" button, F4 or
// Alt+Down) opens on the box's day, or on today when the box is empty; Esc closes only it.
#pragma once

#include "PlatformUiExport.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;

namespace plat {

// The caption the user sees for an editor: the text of the label that names it (its buddy,
// or the buddy holding it), without the mark and the colon; `fallback` when no label names it.
PLATFORMUI_EXPORT QString editorCaption(const QWidget *editor, const QString &fallback = QString());

class PLATFORMUI_EXPORT DateTimeBox : public QLineEdit
{
    Q_OBJECT
public:
    enum Kind { Date, DateTime, Time };

    explicit DateTimeBox(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &format);

    // The value shown; an invalid QDateTime when the box is empty. For a time box the date
    // part is meaningless.
    QDateTime dateTime() const { return m_value; }
    QDate date() const { return m_value.date(); }
    QTime time() const { return m_value.time(); }
    bool isBlank() const { return !m_value.isValid(); }

    // Sets the value (an invalid one empties the box) and emits valueChanged when it changed.
    void setDateTime(const QDateTime &value);
    void setDate(const QDate &date);
    void setTime(const QTime &time);
    void clearValue() { setDateTime(QDateTime()); }

    // Reads `text` as a value of `kind`: true with *out set (invalid for an empty text), false
    // with *why saying what is wrong when it is no value or a day that does not exist.
    static bool parse(const QString &text, Kind kind, QDateTime *out, QString *why = nullptr);
    // Reads text typed into a box or a grid cell that `caption` names, as parse() does; raises
    // InputError ("到场时间：…，请按 yyyy-MM-dd HH:mm 输入") when it is no value.
    static QDateTime readTyped(const QString &text, Kind kind, const QString &caption);
    // Reads the typed text into the value; false (value kept) when the text is no value.
    bool interpretText(QString *why = nullptr);
    // The message for a text that is no value, naming the box by its caption.
    QString inputErrorText(const QString &why) const;
    // True while the text differs from the value shown (typed, not yet read).
    bool isTyping() const { return m_typing; }
    // Reads the typed text as leaving the box does: true when it is a value (or nothing was
    // typed); false when it is refused, said once for this try with a message naming the box,
    // which keeps the keys. (Leaving it a second time in the same turn, as a page hiding it
    // does, reads nothing again.)
    bool takeTypedText();
    // A grid cell's box: the grid reads its text (and names the column when it is no value), so
    // the box itself reads nothing when it is left or Enter is pressed.
    void setReadByCell(bool on) { m_readByCell = on; }

    // The calendar, open below the box; the popup while it is open.
    void showCalendar();
    QCalendarWidget *calendar() const;

    // Never narrower than a whole value in its format, beside the calendar button: a layout
    // that squeezes the box still shows the whole date.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The value changed: set by the program, picked, or typed and then left or confirmed.
    void valueChanged(const QDateTime &value);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showValue();
    void pick(const QDate &day);

    Kind m_kind;
    QString m_format;
    QDateTime m_value;
    bool m_typing = false;
    bool m_readByCell = false;
    bool m_told = false; // a refusal of the text was said in this turn
    QPointer<QWidget> m_popup;
};

} // namespace plat
