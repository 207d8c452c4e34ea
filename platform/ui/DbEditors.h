// Editors bound to one field of a client data set: text, number, date, combo
// box, check box and memo.
//
// An editor shows the field of the data set's current row and follows every
// move and change. When the user changes it, the data set is put into edit
// state first (a refusing before-edit hook leaves the editor showing the field
// again); the value goes into the field when the editor is left (or at once for
// check boxes, combo boxes and dates), and commitEditors() hands over every
// pending value under a window before it saves.
#pragma once

#include "PlatformUiExport.h"

#include "ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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
    bool pending() const { return m_pending; }
    // Shows the field's value of the current row.
    void refresh();

private:
    QWidget *m_editor;
    std::function<void(const Variant &, const Field *)> m_show;
    std::function<Variant()> m_read;
    QPointer<ClientDataSet> m_ds;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_conns;
    bool m_pending = false;
    bool m_showing = false;
};

// Commits every bound editor below `root`; false when a value was refused.
PLATFORMUI_EXPORT bool commitEditors(QWidget *root);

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

// Dates: an empty field shows blank; Delete clears it.
class PLATFORMUI_EXPORT DbDateEdit : public QDateEdit
{
public:
    explicit DbDateEdit(QWidget *parent = nullptr);
    void setDataField(ClientDataSet *ds, const QString &field) { m_link->setDataField(ds, field); }
    FieldLink *link() const { return m_link; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    FieldLink *m_link;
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
