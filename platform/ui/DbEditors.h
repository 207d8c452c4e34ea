// Editors bound to one field of a client data set: text, number, date, date
// with time, time of day, combo box, check box, memo, radio group, image and
// an edit with a "…" button.
//
// An editor shows the field of the data set's current row and follows every
// move and change. When the user changes it, the data set is put into edit
// state first (a refusing before-edit hook leaves the editor showing the field
// again); the value goes into the field when the editor is left (or at once for
// check boxes, combo boxes and dates), and commitEditors() hands over every
// pending value under a window before it saves.
//
// What the window says of a box stands through every row and state: a box it disabled
// (setEnabled(false)) or made read-only (setReadOnly(true)) takes no typing and no pick while
// a row is added, changed, posted or cancelled. The editor itself only disables a box while
// its data set is closed, and makes a text box read-only while its field is.
#pragma once

#include "PlatformUiExport.h"

#include "ClientDataSet.h"
#include "DateTimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

namespace plat {

// The binding of one editor to one field.
class PLATFORMUI_EXPORT FieldLink : public QObject
{
    Q_OBJECT
public:
    FieldLink(QWidget *editor, std::function<void(const Variant &, const Field *)> show, std::function<Variant()> read);

    void setDataField(ClientDataSet *ds, const QString &fieldName);
    ClientDataSet *dataSet() const { return m_ds; }
    QString fieldName() const { return m_fieldName; }
    Field *field() const;

    // The user changed the editor: puts the data set into edit state. Returns
    // false (and shows the field again) when that is refused.
    bool beginEdit();
    // Writes a pending value into the field; false when the field refused it.
    bool commit();
    // The same as the box is left; a text refused in this very turn (the box left twice by one
    // move) is refused again without a word.
    bool commitOnLeaving();
    bool pending() const { return m_pending; }
    // Shows the field's value of the current row.
    void refresh();

Q_SIGNALS:
    // The box was given the state of its data set and field again (a move, a change of the
    // row's state, a new binding).
    void stateApplied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Disabled while the data set is closed, read-only while the field is, without taking
    // over what the window said of the box.
    void applyState();

    QWidget *m_editor;
    std::function<void(const Variant &, const Field *)> m_show;
    std::function<Variant()> m_read;
    QPointer<ClientDataSet> m_ds;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_conns;
    bool m_pending = false;
    bool m_showing = false;
    bool m_beginning = false; // the first key begins the row: the new row is this box's own
    bool m_applying = false;      // the link itself changes the box's state
    bool m_windowReadOnly = false; // the window made the (text) box read-only
    bool m_toldThisTurn = false;   // a refusal of the text was said in this turn
};

// Commits every bound editor below `root`, and the cell being typed into in a grid there
// (or in `root` itself when it is a grid); false when a value was refused.
PLATFORMUI_EXPORT bool commitEditors(QWidget *root);
// The box below `root` bound to field `fieldName` of `ds` (names compared as the data set
// compares them) that the clerk can type into: shown (on its tab page, which may not be in
// front) and enabled; null when there is none.
// A save refused for a field's value gives the keys to this box.
PLATFORMUI_EXPORT QWidget *boxOfField(QWidget *root, const ClientDataSet *ds, const QString &fieldName);
// True when an editor below `root` holds a change not yet handed to its field.
PLATFORMUI_EXPORT bool editorsPending(QWidget *root);

class PLATFORMUI_EXPORT DbEdit : public QLineEdit
{
public:
    explicit DbEdit(QWidget *parent = nullptr);
    void setDataField(ClientDataSet *ds, const QString &field) { m_link->setDataField(ds, field); }
    FieldLink *link() const { return m_link; }

protected:
    FieldLink *m_link;
};

// Numbers: integers for integer fields, decimals otherwise; blank is null.
class PLATFORMUI_EXPORT DbNumberEdit : public DbEdit
{
public:
    explicit DbNumberEdit(QWidget *parent = nullptr);
};

// An edit with a "…" button at its end (and Ctrl+Enter) that runs a picker:
// the handler gets the data set already in edit state (a new row when it was
// empty) and writes the picked values into it. A refused edit never runs it, nor
// does a box that is read-only or disabled. The button shows only where a pick could
// go in: not on a read-only box, nor while the window takes no typing into the box's
// data set (a bill in 浏览: see Form::takesTyping).
class PLATFORMUI_EXPORT DbButtonEdit : public DbEdit
{
public:
    explicit DbButtonEdit(QWidget *parent = nullptr);
    void setButtonHandler(std::function<void(ClientDataSet &)> handler) { m_handler = std::move(handler); }
    QAction *buttonAction() const { return m_button; }
    // Runs the handler as a click would; false when there is none or the edit was refused.
    bool pressButton();
    // Shows or hides the button by the rule above; the box does so itself as its data set's
    // state changes, and a window whose rule changed asks for it (Form::typingRuleChanged).
    void placeButton();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QAction *m_button;
    std::function<void(ClientDataSet &)> m_handler;
};

// Dates and times, typed as text or picked from the calendar (see DateTimeBox): an empty
// field shows blank; Delete on the value shown clears it; a typed text that is no date is
// refused with a message naming the box and leaves the field as it was.
class PLATFORMUI_EXPORT DbDateTimeBox : public DateTimeBox
{
    Q_OBJECT
public:
    DbDateTimeBox(Kind kind, QWidget *parent);
    void setDataField(ClientDataSet *ds, const QString &field) { m_link->setDataField(ds, field); }
    FieldLink *link() const { return m_link; }

private:
    Variant read();
    FieldLink *m_link;
    bool m_reading = false;
};

// A day. On a date-time field the time of day already in the field stays (a DbTimeEdit may
// edit it).
class PLATFORMUI_EXPORT DbDateEdit : public DbDateTimeBox
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr) : DbDateTimeBox(Date, parent) {}
};

// Date and time in one box ("yyyy-MM-dd HH:mm" unless set otherwise).
class PLATFORMUI_EXPORT DbDateTimeEdit : public DbDateTimeBox
{
    Q_OBJECT
public:
    explicit DbDateTimeEdit(QWidget *parent = nullptr) : DbDateTimeBox(DateTime, parent) {}
};

// The time of day ("HH:mm") of a date-time field; the date part stays (today when the field
// was empty). Pairs with a DbDateEdit on the same field.
class PLATFORMUI_EXPORT DbTimeEdit : public DbDateTimeBox
{
    Q_OBJECT
public:
    explicit DbTimeEdit(QWidget *parent = nullptr) : DbDateTimeBox(Time, parent) {}
};

// Text from a list (editable or not); the field holds the text, or the item's
// value when items were added with values.
class PLATFORMUI_EXPORT DbComboBox : public QComboBox
{
public:
    explicit DbComboBox(QWidget *parent = nullptr);
    void setDataField(ClientDataSet *ds, const QString &field) { m_link->setDataField(ds, field); }
    FieldLink *link() const { return m_link; }

private:
    FieldLink *m_link;
};

class PLATFORMUI_EXPORT DbCheckBox : public QCheckBox
{
public:
    explicit DbCheckBox(const QString &text = QString(), QWidget *parent = nullptr);
    void setDataField(ClientDataSet *ds, const QString &field) { m_link->setDataField(ds, field); }
    FieldLink *link() const { return m_link; }

private:
    FieldLink *m_link;
};

// Options of which the field holds one: item i stores values[i] (its caption
// when no values were given). A value that no item has checks none.
class PLATFORMUI_EXPORT DbRadioGroup : public QGroupBox
{
public:
    explicit DbRadioGroup(const QString &title = QString(), QWidget *parent = nullptr);
    void setItems(const QStringList &captions, const QList<Variant> &values = {});
    // Items laid out in this many columns (1 at start).
    void setColumns(int columns);
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    int itemIndex() const; // -1: none checked
    // The radio button of item i, e.g. to colour it.
    QAbstractButton *button(int i) const;
    void setDataField(ClientDataSet *ds, const QString &field) { m_link->setDataField(ds, field); }
    FieldLink *link() const { return m_link; }

private:
    void layoutItems();
    void choose(int i);
    FieldLink *m_link;
    QList<QAbstractButton *> m_buttons;
    QList<Variant> m_values;
    int m_columns = 1;
    bool m_readOnly = false;
};

// A picture kept in a binary field, shown scaled to the box with its
// proportions kept (or stretched to it). loadFromFile and clearImage edit the
// field like a user change does; double-clicking it emits doubleClicked.
class PLATFORMUI_EXPORT DbImage : public QLabel
{
    Q_OBJECT
public:
    explicit DbImage(QWidget *parent = nullptr);
    void setDataField(ClientDataSet *ds, const QString &field) { m_link->setDataField(ds, field); }
    FieldLink *link() const { return m_link; }
    void setStretch(bool on);
    // The file-dialog filter of every picture format the program reads (BMP, PNG, JPEG, ...),
    // then BMP alone.
    static QString pictureFileFilter();
    // Raises DataSetError when the file cannot be read or holds no picture.
    void loadFromFile(const QString &path);
    void clearImage();
    const QImage &image() const { return m_image; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void store(const QByteArray &bytes);
    void showScaled();
    FieldLink *m_link;
    QImage m_image;
    QByteArray m_pending; // the bytes a load or clear hands to the field
    bool m_stretch = false;
};

class PLATFORMUI_EXPORT DbMemo : public QPlainTextEdit
{
public:
    explicit DbMemo(QWidget *parent = nullptr);
    void setDataField(ClientDataSet *ds, const QString &field) { m_link->setDataField(ds, field); }
    FieldLink *link() const { return m_link; }

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    FieldLink *m_link;
};

} // namespace plat
