/*
 * Exports a window's grid to a workbook through the platform save routine, with the row being
 * written shown in the main form's status line. A grid without an active data set is refused with
 * an error before any dialog opens. Messages go through the common-function boxes and are dropped
 * when the window has none.
 */
#include "GridWorkbook.h"

#include "BaseFm.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "SpreadsheetExport.h"

namespace keskar {

QString exportGridWithDialog(TBaseFm *window, plat::DataGrid *grid)
{
    ICommonFunction *cf = window->CommonFunction();
    const auto say = [cf](const QString &text, bool error) {
        if (cf)
            error ? cf->MsgErrBox(text) : cf->MsginfoBox(text);
    };
    if (!grid || !grid->dataSet() || !grid->dataSet()->isActive()) {
        say(QStringLiteral("表格数据源为空."), true);
        return QString();
    }
    QString path;
    try {
        // Lasts only for the try block, so the data set's controls come back after the export
        // returns or throws.
        const ControlsDisabled off(grid->dataSet());
        path = plat::saveGridAsWorkbook(*grid, window->windowTitle(), window, [window](int row, int count) {
            if (window->FMainForm)
                window->FMainForm->ShowStatus(QStringLiteral("正在导出第%1/%2条记录,请稍候...").arg(row).arg(count));
            return true;
        });
    } catch (const std::exception &e) {
        if (window->FMainForm)
            window->FMainForm->ClearStatus();
        // The status line is cleared before the error is shown, so no progress text stays behind
        // the message box.
        say(QStringLiteral("导出失败: ") + QString::fromUtf8(e.what()), true);
        return QString();
    }
    if (window->FMainForm)
        window->FMainForm->ClearStatus();
    // An empty path gives no message.
    if (!path.isEmpty())
        say(plat::fileWrittenText(path), false);
    return path;
}

} // namespace keskar
