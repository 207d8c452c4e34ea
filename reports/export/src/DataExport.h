// The export window "数据导出": shows the data sets a caller hands over, one at a
// time, and exports or prints the one shown. Reached through IExportData; at
// most one such window exists, created on first use and freed when closed.
#pragma once

#include "BaseFm.h"

#include "interfaces/OtherIntf.h"
#include "Report.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QToolBar;

namespace plat {
class Action;
class ClientDataSet;
class DataGrid;
} // namespace plat

class TfmExport : public TBaseFm, public IExportData
{
    Q_OBJECT
public:
    explicit TfmExport(QWidget *parent = nullptr);
    ~TfmExport() override;

    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<IExportData>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }

    // IExportData: fills and shows this module's single export window (not
    // necessarily the instance it is called on); true once it has closed.
    bool ExportData(const TDataSetList &DataSets, const QStringList &Titles) override;

    // One entry per data set, titled by the title of the same position.
    void SetExportDataSet(const TDataSetList &DataSets, const QStringList &Titles);

    // The window in existence, if any.
    static TfmExport *current();

    QToolBar *ToolBar = nullptr;
    plat::Action *ActExport = nullptr; // "&S导出"
    plat::Action *ActPrint = nullptr;  // "&P打印"
    QLabel *lblData = nullptr;
    QComboBox *cmbData = nullptr;
    plat::DataGrid *DbgData = nullptr;

    void cmbDataChange();
    void ExportExecute();
    void PrintExecute();
    // What "&P打印" previews: the chosen entry through the grid printer; no
    // pages (after the message) when there is nothing to print.
    plat::ReportDocument PrintDocument();

protected:
    void onShow() override;
    void onClose(plat::CloseAction &action) override;

private:
    // The chosen entry's data set; null (after the message) when there is none or it is closed.
    plat::ClientDataSet *chosen(const QString &noData, const QString &notOpen);
    // Shows a data set in the grid, with the footers of the grid that shows it in its window.
    void showDataSet(plat::ClientDataSet *ds);

    QList<QPointer<plat::ClientDataSet>> m_dataSets;
    QStringList m_titles;
};
