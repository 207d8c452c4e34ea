/*
 * Builds a dialog's OK and Cancel buttons at the right end of a given or new row, and can wire
 * them to end a form's modal run.
 */
#include "OkCancelRow.h"

#include "Form.h"
#include "RefusedInput.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace keskar {

OkCancelRow addOkCancel(QHBoxLayout *row, QWidget *owner, const OkCancelTexts &texts)
{
    OkCancelRow r;
    r.row = row;
    r.ok = new QPushButton(texts.ok, owner);
    r.ok->setObjectName(QStringLiteral("BtnOk"));
    r.cancel = new QPushButton(texts.cancel, owner);
    r.cancel->setObjectName(QStringLiteral("BtnCancel"));
    // Cancel drops what is typed: a value a box would refuse must not stop it.
    plat::setCommitsTyping(r.cancel, false);
    // The stretch pushes both buttons right, past any controls the row already holds.
    row->addStretch(1);
    row->addWidget(r.ok);
    row->addWidget(r.cancel);
    return r;
}

OkCancelRow addOkCancelRow(QBoxLayout *layout, QWidget *owner, const OkCancelTexts &texts)
{
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    return addOkCancel(row, owner, texts);
}

void endModalOnOkCancel(plat::Form *form, const OkCancelRow &buttons)
{
    // The form is the connection's context, so each link goes when the form is destroyed.
    QObject::connect(buttons.ok, &QPushButton::clicked, form, [form] { form->setModalResult(plat::mrOk); });
    QObject::connect(buttons.cancel, &QPushButton::clicked, form, [form] { form->setModalResult(plat::mrCancel); });
}

} // namespace keskar
