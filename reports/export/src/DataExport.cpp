/*
 * Keeps one module-wide export window in the guarded pointer fmExport. ExportData creates that
 * window on first use, refills it through SetExportDataSet and shows it modally. The combo box and
 * the lists m_dataSets and m_titles are filled together, so one index picks a title and its data
 * set. Export and print both start from chosen(), which checks that the index is in range and the
 * data set is active. Export asks TExportDialog for a format and a file, then writes the grid's
 * columns with a progress dialog that can be cancelled; print lays out the grid under the title's
 * page layout. The destructor and onClose clear fmExport only when it points at this instance.
 */
#include "DataExport.h"

#include "ExportDialog.h"

#include "Abort.h"
#include "Action.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "Report.h"
#include "PrintColumns.h"
#include "ReportGridPrinter.h"
#include "ReportLayout.h"
#include "SpreadsheetExport.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The module's single export window.
QPointer<TfmExport> fmExport;
} // namespace

TfmExport::TfmExport(QWidget *parent) : TBaseFm(parent)
{
    setObjectName(QStringLiteral("fmExport"));
    setWindowTitle(QStringLiteral("数据导出"));
    setDialogMode(true); // Esc closes it
    resize(760, 480);
    auto *lay = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ActExport = new plat::Action(QStringLiteral("&S导出"), this);
    ActExport->setObjectName(QStringLiteral("ActExport"));
    ActExport->setHandler([this] { ExportExecute(); });
    ActPrint = new plat::Action(QStringLiteral("&P打印"), this);
    ActPrint->setObjectName(QStringLiteral("ActPrint"));
    ActPrint->setHandler([this] { PrintExecute(); });
    ToolBar->addAction(ActExport);
    ToolBar->addAction(ActPrint);
    ToolBar->addSeparator();
    ToolBar->addAction(ActExit);
    lay->addWidget(ToolBar);

    auto *row = new QHBoxLayout;
    lblData = new QLabel(QStringLiteral("数据项:"), this);
    lblData->setObjectName(QStringLiteral("lblData"));
    QPalette pal = lblData->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    lblData->setPalette(pal);
    cmbData = new QComboBox(this);
    cmbData->setObjectName(QStringLiteral("cmbData"));
    cmbData->setMinimumWidth(260);
    row->addWidget(lblData);
    row->addWidget(cmbData);
    row->addStretch();
    lay->addLayout(row);

    DbgData = new plat::DataGrid(this);
    DbgData->setObjectName(QStringLiteral("DbgData"));
    DbgData->setReadOnly(true);
    DbgData->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbgData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(DbgData, 1);

    // SetExportDataSet blocks this signal while it refills the box and shows the first entry
    // itself, so this handler only sees later index changes.
    connect(cmbData, &QComboBox::currentIndexChanged, this, [this] { plat::guarded([this] { cmbDataChange(); }); });
}

TfmExport::~TfmExport()
{
    // The shared pointer is cleared only when it refers to this instance, so destroying some other
    // TfmExport leaves the module's window reachable.
    if (fmExport == this)
        fmExport = nullptr;
}

TfmExport *TfmExport::current()
{
    return fmExport;
}

bool TfmExport::ExportData(const TDataSetList &DataSets, const QStringList &Titles)
{
    // The window has no parent and is reused for as long as it exists.
    if (!fmExport)
        fmExport = new TfmExport(nullptr);
    TfmExport *w = fmExport;
    // The refill comes before the visibility check, so a window that is already open switches to
    // the new data sets.
    w->SetExportDataSet(DataSets, Titles);
    if (w->isVisible())
        return true; // a call while it is open only refills it
    w->showModal();
    return true;
}

void TfmExport::SetExportDataSet(const TDataSetList &DataSets, const QStringList &Titles)
{
    // For example, three data sets give the label "  数据项[3]份".
    lblData->setText(QStringLiteral("  数据项[%1]份").arg(DataSets.size()));
    const QSignalBlocker block(cmbData);
    cmbData->clear();
    m_dataSets.clear();
    m_titles.clear();
    for (int i = 0; i < DataSets.size(); ++i) {
        m_dataSets.append(DataSets[i]);
        // Titles.value(i) yields an empty string when Titles is shorter than DataSets, so a
        // missing title gives an unnamed entry instead of an out-of-range read.
        const QString title = Titles.value(i);
        m_titles.append(title);
        cmbData->addItem(title);
    }
    if (!m_dataSets.isEmpty()) {
        cmbData->setCurrentIndex(0);
        showDataSet(m_dataSets[0]);
    } else {
        // With no data sets, the grid lets go of whatever it showed before.
        DbgData->setDataSet(nullptr);
    }
}

void TfmExport::cmbDataChange()
{
    const int i = cmbData->currentIndex();
    // The guard skips an empty title, an empty box and an index with no data set; for example,
    // index 2 with two data sets leaves the grid as it is.
    if (cmbData->currentText().isEmpty() || cmbData->count() == 0 || i < 0 || i >= m_dataSets.size())
        return;
    showDataSet(m_dataSets[i]);
}

void TfmExport::showDataSet(plat::ClientDataSet *ds)
{
    DbgData->setDataSet(ds);
    // The totals line of the list as its own window shows it, for the print and the PDF.
    plat::adoptFooters(*DbgData);
}

plat::ClientDataSet *TfmExport::chosen(const QString &noData, const QString &notOpen)
{
    const int i = cmbData->currentIndex();
    if (i < 0 || i >= m_dataSets.size()) {
        MsgErrBox(noData);
        return nullptr;
    }
    plat::ClientDataSet *ds = m_dataSets[i];
    // m_dataSets holds QPointers, so a data set its owner has destroyed since the hand-over reads
    // as null here and gets the notOpen message.
    if (!ds || !ds->isActive()) {
        MsgErrBox(notOpen);
        return nullptr;
    }
    return ds;
}

void TfmExport::ExportExecute()
{
    plat::ClientDataSet *ds =
        chosen(QStringLiteral("没有要导出的数据!"), QStringLiteral("数据集没有打开,不能导出数据!"));
    if (!ds)
        return;
    const QString title = m_titles.value(cmbData->currentIndex());

    TExportDialog dlg(this);
    // A blank title falls back to "Export". Path separators, wildcard and quote characters and
    // control characters become '_', so "销售/月报" becomes "销售_月报".
    QString base = title.trimmed().isEmpty() ? QStringLiteral("Export") : title.trimmed();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar &ch : base)
        if (bad.contains(ch) || ch.unicode() < 32)
            ch = QLatin1Char('_');
    // The proposal is the export folder joined with the cleaned name; the dialog appends the
    // extension of the chosen format.
    dlg.setBaseName(QDir(plat::exportFolder()).filePath(base));
    if (!dlg.execute())
        return;
    const plat::ExportFormatInfo &info = plat::exportFormatInfo(dlg.format());
    auto writer = plat::makeExportWriter(info.format);
    // A format with no writer is refused with that format's note.
    if (!writer) {
        MsgErrBox(info.note);
        return;
    }
    const QString path = dlg.fileName();
    if (path.isEmpty()) {
        MsgErrBox(QStringLiteral("请输入文件名!"));
        return;
    }

    plat::ExportSettings settings;
    settings.title = title;
    // The page layout saved for the title supplies the three PDF footer parts, and ReturnVarList
    // supplies the report variables.
    const plat::PageLayout layout = keskar::loadPageLayout(FMainForm, title);
    settings.pdfFooter = {layout.footerLeft, layout.footerCenter, layout.footerRight};
    settings.setVariables(ReturnVarList());
    const plat::ExportSource source(*ds, plat::exportColumns(*DbgData));
    // max(1, …) keeps the progress range non-empty when the data set has no rows.
    QProgressDialog progress(QStringLiteral("正在导出数据,请稍候..."), QStringLiteral("取消"), 0,
                             std::max(1, source.rowCount()), this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setValue(0);
    try {
        // The bar is updated every 64 rows and at the last row; for 1000 rows that is 0, 64, …,
        // 960, 1000. The return value tells the writer whether the user has pressed cancel.
        writer->write(path, source, settings, [&](int row, int count) {
            if (row % 64 == 0 || row == count)
                progress.setValue(row);
            return !progress.wasCanceled();
        });
    } catch (const plat::ExportCancelled &) {
        // The progress dialog is closed before the message box comes up.
        progress.reset();
        MsginfoBox(QStringLiteral("导出已取消, 没有写入文件."));
        return;
    } catch (const std::exception &e) {
        progress.reset();
        MsgErrBox(QStringLiteral("导出失败: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    progress.reset();
    // The folder is remembered only after a write that succeeded.
    plat::rememberExportFolder(path);
    MsginfoBox(plat::fileWrittenText(path));
}

plat::ReportDocument TfmExport::PrintDocument()
{
    plat::ClientDataSet *ds =
        chosen(QStringLiteral("没有要打印的数据!"), QStringLiteral("数据集没有打开,不能打印数据!"));
    if (!ds)
        return {};
    const QString title = m_titles.value(cmbData->currentIndex());
    // The grid as it shows, under the page header and footer of the title's
    // print layout, with this window's report variables filled in.
    plat::GridPrinter printer;
    printer.page = keskar::loadPageLayout(FMainForm, title);
    printer.setVariables(ReturnVarList());
    if (!title.isEmpty())
        printer.titleLines = {title};
    // This object is held for the layout call and released when the method returns.
    ControlsDisabled off(ds);
    return printer.layout(*DbgData, title);
}

void TfmExport::PrintExecute()
{
    const plat::ReportDocument doc = PrintDocument();
    // PrintDocument returns no pages after it has shown its message, so a preview opens only when
    // there is something to print.
    if (!doc.pages.isEmpty())
        plat::previewDocument(doc, this);
}

void TfmExport::onShow()
{
    TBaseFm::onShow();
    SetDbgridTitleColor(DbgData);
}

void TfmExport::onClose(plat::CloseAction &action)
{
    // Clearing on close means the next ExportData call builds a new window instead of reusing this
    // one.
    if (fmExport == this)
        fmExport = nullptr;
    TBaseFm::onClose(action);
}
