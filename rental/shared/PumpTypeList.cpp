/*
 * Rebuilds a pump-type combo box from the distinct truck types on the server, keeping whatever
 * text the user had chosen or typed before the refill.
 */
#include "PumpTypeList.h"

#include "BaseFm.h"
#include "ClientDataSet.h"

#include <QComboBox>

namespace arnolt {

void fillPumpTypeList(TBaseFm &window, QComboBox *list)
{
    const QString chosen = list->currentText();
    // Blocking signals stops the clear and refill from firing selection handlers with the empty
    // text in between.
    const QSignalBlocker block(list);
    list->clear();
    list->addItem(QString());
    plat::ClientDataSet types;
    if (window.FetchData(&types, QStringLiteral("select distinct(ctname) from cartype order by ctname")))
        for (types.first(); !types.eof(); types.next())
            list->addItem(types.field(0).asString());
    const int at = list->findText(chosen);
    if (at >= 0)
        list->setCurrentIndex(at);
    else if (list->isEditable())
        list->setEditText(chosen);
}

} // namespace arnolt
