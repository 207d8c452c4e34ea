// The OK and Cancel buttons of a dialog: at the right end of a row, named BtnOk and BtnCancel,
// "&O确定" and "&C取消" unless the dialog names them otherwise. A plain dialog lets them end
// its modal run (mrOk, mrCancel); a dialog that checks or saves first connects its own. OK
// takes what is typed first (a refused value stops it); Cancel drops it.
#pragma once

#include "KeskarExport.h"

#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QWidget;
namespace plat {
class Form;
}

namespace keskar {

struct OkCancelRow
{
    QHBoxLayout *row = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

struct OkCancelTexts
{
    QString ok = QStringLiteral("&O确定");
    QString cancel = QStringLiteral("&C取消");
};

// A new row at the end of layout: a stretch, then OK and Cancel.
KESKAR_EXPORT OkCancelRow addOkCancelRow(QBoxLayout *layout, QWidget *owner, const OkCancelTexts &texts = {});
// OK and Cancel after a stretch at the end of a row that already holds other controls.
KESKAR_EXPORT OkCancelRow addOkCancel(QHBoxLayout *row, QWidget *owner, const OkCancelTexts &texts = {});
// OK ends the form's modal run with mrOk, Cancel with mrCancel.
KESKAR_EXPORT void endModalOnOkCancel(plat::Form *form, const OkCancelRow &buttons);

} // namespace keskar
