// Grid-report window.
#include "BillBasePrint.h"
#include "ProgramFiles.h"
#include "BaseRepSetEx.h"
#include "ReportLayout.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "IniFile.h"
#include "PrintColumns.h"
#include "SpreadsheetExport.h"
#include "Dialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// One shared window for every caller: the QPointer turns null if the window is destroyed, and
// DoBillBasePrint then builds a new one.
QPointer<TBillBaseFmPrint> g_window;

// The title a grid column shows (its field's label when it has no title of its own).
QString columnTitle(const plat::DataGrid *g, int c)
{
    // Reads the model's horizontal header, so the text is exactly what the column shows at the
    // top.
    return g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
}
} // namespace

TBillBaseFmPrint::TBillBaseFmPrint(QWidget *parent)
    : TBaseFm(parent)
{
    // Not an MDI child: the shell shows it modally.
    setProperty("formStyle", QStringLiteral("normal"));
    setWindowTitle(QStringLiteral("报表打印"));
    // The grid shows a whole report's columns: the window opens over the whole screen.
    setWindowState(windowState() | Qt::WindowMaximized);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    BtnPrint = new QPushButton(QStringLiteral("&P.打印"), this);
    BtnPageSet = new QPushButton(QStringLiteral("&S.页面设置"), this);
    btnExport = new QPushButton(QStringLiteral("&X.数据导出"), this);
    BtnSave = new QPushButton(QStringLiteral("保存设置"), this);
    BtnExit = new QPushButton(QStringLiteral("&ESC.退出"), this);
    auto *note = new QLabel(QStringLiteral("注意:要调整项目间的间距，直接用鼠标调整当前表格项目间距即可."), this);
    note->setStyleSheet(QStringLiteral("background: yellow"));
    for (QPushButton *b : {BtnPrint, BtnPageSet, btnExport, BtnSave})
        top->addWidget(b);
    top->addWidget(note, 1);
    top->addWidget(BtnExit);
    root->addLayout(top);
    // Left pane: the selected column's title and width, the list of columns with their tick boxes,
    // move buttons and reset. Right pane: the page's three header texts, the grid and the three
    // footer texts.
    auto *split = new QSplitter(this);
    auto *left = new QWidget(split);
    auto *ll = new QVBoxLayout(left);
    edTitle = new QLineEdit(left);
    // Display only; demogridCellClick fills both boxes from the clicked column.
    edTitle->setEnabled(false);
    edWidth = new QLineEdit(left);
    edWidth->setEnabled(false);
    ll->addWidget(new QLabel(QStringLiteral("标题:"), left));
    ll->addWidget(edTitle);
    ll->addWidget(new QLabel(QStringLiteral("宽度:"), left));
    ll->addWidget(edWidth);
    DbgVis = new QListWidget(left);
    ll->addWidget(DbgVis, 1);
    auto *ud = new QHBoxLayout;
    btnup = new QPushButton(QStringLiteral("↑"), left);
    btndown = new QPushButton(QStringLiteral("↓"), left);
    ud->addWidget(btnup);
    ud->addWidget(btndown);
    ll->addLayout(ud);
    RzBitBtn1 = new QPushButton(QStringLiteral("恢复默认值"), left);
    ll->addWidget(RzBitBtn1);
    auto *main = new QWidget(split);
    auto *ml = new QVBoxLayout(main);
    // Makes a read-only, frameless box at most 40 pixels high and adds it to the row.
    // ShowLayoutTexts fills the six boxes from the report's page layout.
    auto texts = [main](QHBoxLayout *row) {
        auto *t = new QPlainTextEdit(main);
        t->setReadOnly(true);
        t->setFrameShape(QFrame::NoFrame);
        t->setMaximumHeight(40);
        row->addWidget(t);
        return t;
    };
    auto *hdr = new QHBoxLayout;
    mtLeft = texts(hdr);
    mtCenter = texts(hdr);
    mtRight = texts(hdr);
    ml->addLayout(hdr);
    demogrid = new plat::DataGrid(main);
    demogrid->setObjectName(QStringLiteral("demogrid"));
    demogrid->setReadOnly(true);
    ml->addWidget(demogrid, 1);
    auto *ftr = new QHBoxLayout;
    mfleft = texts(ftr);
    mfCenter = texts(ftr);
    mfRight = texts(ftr);
    ml->addLayout(ftr);
    root->addWidget(split, 1);
    // Keeps each of these buttons from becoming the default button when it takes focus.
    for (QPushButton *b : {BtnPrint, BtnPageSet, btnExport, BtnSave, BtnExit, btnup, btndown, RzBitBtn1})
        b->setAutoDefault(false);

    // Each click runs its handler inside plat::guarded; fn is a member-function pointer called on
    // this window.
    auto guardedClick = [this](QPushButton *b, auto fn) {
        connect(b, &QPushButton::clicked, this, [this, fn] { plat::guarded([&] { (this->*fn)(); }); });
    };
    guardedClick(BtnPrint, &TBillBaseFmPrint::BtnPrintClick);
    guardedClick(BtnPageSet, &TBillBaseFmPrint::BtnPageSetClick);
    connect(btnExport, &QPushButton::clicked, this, [this] { plat::guarded([&] { btnExportClick(); }); });
    guardedClick(BtnSave, &TBillBaseFmPrint::SaveColumnLayout);
    guardedClick(BtnExit, &TBillBaseFmPrint::BtnExitClick);
    guardedClick(RzBitBtn1, &TBillBaseFmPrint::RzBitBtn1Click);
    guardedClick(btnup, &TBillBaseFmPrint::btnupClick);
    guardedClick(btndown, &TBillBaseFmPrint::btndownClick);
    // List row i stands for grid column i, so ticking an item shows or hides that column.
    // m_filling mutes this while the list is rebuilt or reordered, since those steps also emit
    // itemChanged.
    connect(DbgVis, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) {
        if (m_filling)
            return;
        demogrid->setColumnVisible(DbgVis->row(it), it->checkState() == Qt::Checked);
    });
    // A cell click reports only its column, which selects that column in the left pane.
    connect(demogrid, &QTableView::clicked, this, [this](const QModelIndex &i) { demogridCellClick(i.column()); });
}

TBillBaseFmPrint::~TBillBaseFmPrint() = default;

QString TBillBaseFmPrint::printerIniPath() const
{
    return keskar::programFile(CommonFunction(), QStringLiteral("BillPrinter.ini"));
}

void TBillBaseFmPrint::Prepare(plat::ClientDataSet *DataSet, const QString &OwnerName, const QString &ReportName,
                               const QStringList &Vars)
{
    // The data set is only pointed to, not owned; the grid builds its columns from the data set's
    // fields.
    m_ds = DataSet;
    m_owner = OwnerName;
    m_report = ReportName;
    m_vars = Vars;
    demogrid->setDataSet(DataSet);
    demogrid->buildColumnsFromFields();
    // The totals line of the report is the calling window's: the footers of the grid that
    // shows these rows there (a sum only where that grid sums).
    plat::adoptFooters(*demogrid);
    // The layout is reset first, so when there is no main form or it loads nothing, defaults show
    // rather than the previous report's layout.
    m_layout = RptInfoEx();
    if (FMainForm)
        FMainForm->LoadPrintLayout(ReportName, m_layout);
    demogrid->setSortOnTitleClick(true);
    {
        // The saved order, widths and visibility are restored before FillColumnlst, so the list
        // mirrors the restored grid.
        const plat::IniFile ini(printerIniPath());
        demogrid->restoreColumnLayout(ini, ReportName);
    }
    ShowLayoutTexts();
    FillColumnlst();
}

void TBillBaseFmPrint::onShow()
{
    TBaseFm::onShow();
    setDialogMode(true);
    demogrid->setAllColumnWidths(50);
}

void TBillBaseFmPrint::ShowLayoutTexts()
{
    const RptInfoEx &r = m_layout;
    // Each box gets its text, font and alignment from the layout. Alignment 1 is right, 2 is
    // centred and any other value is left.
    const QList<std::tuple<QPlainTextEdit *, QString, TFontRec, int>> boxes = {
        {mtLeft, r.Mtlefttext, r.fmtleftfont, r.amtAlignleft},
        {mtCenter, r.Mtcentertext, r.fmtcenterfont, r.amtAligncenter},
        {mtRight, r.Mtrighttext, r.fmtrightfont, r.amtAlignright},
        {mfleft, r.Mflefttext, r.fmfleftfont, r.amfAlignleft},
        {mfCenter, r.Mfcentertext, r.fmfcenterfont, r.amfAligncenter},
        {mfRight, r.Mfrighttext, r.fmfrightfont, r.amfAlignright},
    };
    for (const auto &[box, text, font, align] : boxes) {
        box->setPlainText(text);
        box->setFont(keskar::toQFont(font));
        QTextOption o = box->document()->defaultTextOption();
        o.setAlignment(align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
        box->document()->setDefaultTextOption(o);
    }
}

void TBillBaseFmPrint::FillColumnlst()
{
    m_filling = true;
    DbgVis->clear();
    // One checkable item per grid column, in grid order, ticked when the column is visible;
    // moveEntry and the itemChanged handler depend on this one-to-one order.
    for (int c = 0; c < demogrid->columnCount(); ++c) {
        auto *it = new QListWidgetItem(columnTitle(demogrid, c), DbgVis);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(demogrid->isColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void TBillBaseFmPrint::SaveColumnLayout()
{
    // Writes the grid's column layout into the ini section named after the current report.
    plat::IniFile ini(printerIniPath());
    demogrid->saveColumnLayout(ini, m_report);
}

plat::ReportDocument TBillBaseFmPrint::BuildReportDocument() const
{
    // The page layout, the grid's report columns, the rows, the variables and the window title
    // make the template, which is then paginated over the same rows.
    plat::ReportTemplate tpl = plat::buildGridReport(keskar::toPageLayout(m_layout), plat::reportColumns(*demogrid),
                                                     *m_ds, m_vars, windowTitle());
    return plat::paginate(tpl, *m_ds);
}

void TBillBaseFmPrint::BuildReport()
{
    const plat::ReportDocument doc = BuildReportDocument();
    plat::previewDocument(doc, this);
}

void TBillBaseFmPrint::BtnPrintClick()
{
    // The grid stays disabled while the report is built. Enable's destructor turns it back on when
    // the scope ends, also when a step throws. The layout is stored first, so the stored layout
    // matches what is printed.
    demogrid->setEnabled(false);
    struct Enable
    {
        QWidget *w;
        ~Enable() { w->setEnabled(true); }
    } enable{demogrid};
    SaveColumnLayout();
    BuildReport();
}

void TBillBaseFmPrint::BtnPageSetClick()
{
    // The page-setup dialog edits the report's settings; the layout is then loaded again and the
    // header and footer boxes redrawn from it.
    doBaseRepSetEx(m_report, m_vars);
    SaveColumnLayout();
    if (FMainForm)
        FMainForm->LoadPrintLayout(m_report, m_layout);
    ShowLayoutTexts();
}

QString TBillBaseFmPrint::btnExportClick()
{
    // Returns an empty path and does nothing when there is no data set or it is not open.
    if (!m_ds || !m_ds->isActive())
        return QString();
    setEnabled(false);
    QString path;
    try {
        ControlsDisabled off(m_ds);
        // The callback shows progress as "row/count", for example 3/120, and returns true each
        // time so the export goes on.
        path = plat::exportGridToSpreadsheet(*demogrid, m_report, [this](int row, int count) {
            if (FMainForm)
                FMainForm->ShowStatus(QStringLiteral("正在导出第%1/%2条记录,请稍候...").arg(row).arg(count));
            return true;
        });
    } catch (const std::exception &) {
        if (ICommonFunction *cf = CommonFunction())
            cf->MsgErrBox(QStringLiteral("请确认是否已安装Excel或关闭Excel表格!"), 2052);
    }
    setEnabled(true);
    if (FMainForm)
        FMainForm->ClearStatus();
    return path;
}

void TBillBaseFmPrint::BtnExitClick()
{
    // The column layout is stored on every exit through this button.
    SaveColumnLayout();
    close();
}

void TBillBaseFmPrint::RzBitBtn1Click()
{
    ICommonFunction *cf = CommonFunction();
    // Nothing happens without a common-function object or when the user answers No.
    if (!cf || cf->MsgYesnoBox(QStringLiteral("是否恢复为默认值?"), 2052) == plat::IdNo)
        return;
    // The stored print layout is deleted and loaded again, the grid's columns are saved, then the
    // layout is loaded once more and the texts redrawn.
    FMainForm->DeletePrintLayout(m_report);
    FMainForm->LoadPrintLayout(m_report, m_layout);
    SaveColumnLayout();
    FMainForm->LoadPrintLayout(m_report, m_layout);
    ShowLayoutTexts();
}

void TBillBaseFmPrint::moveEntry(int delta)
{
    // currentRow is -1 when nothing is selected. Moving the first row up or the last row down does
    // nothing. Example: row 2 with delta -1 moves the item to row 1 and grid column 2 to position
    // 1.
    const int row = DbgVis->currentRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= DbgVis->count())
        return;
    m_filling = true;
    QListWidgetItem *it = DbgVis->takeItem(row);
    DbgVis->insertItem(to, it);
    DbgVis->setCurrentRow(to);
    m_filling = false;
    demogrid->moveColumn(row, to);
}

void TBillBaseFmPrint::btnupClick()
{
    moveEntry(-1);
}

void TBillBaseFmPrint::btndownClick()
{
    moveEntry(1);
}

void TBillBaseFmPrint::demogridCellClick(int column)
{
    // Clicks outside the columns, such as an invalid index with column -1, are ignored.
    if (column < 0 || column >= demogrid->columnCount())
        return;
    edTitle->setText(columnTitle(demogrid, column));
    edWidth->setText(QString::number(demogrid->columnWidth(column)));
    // Selects the list row of the clicked column, keeping the list and the grid in step.
    DbgVis->setCurrentRow(column);
}

bool DoBillBasePrint(plat::ClientDataSet *DataSet, const QString &OwnerName, const QString &ReportName,
                     const QStringList &Vars)
{
    // Only the first call, or a call after the window was destroyed, creates and initializes it.
    // Later calls reuse it, and Prepare replaces the data set, report and variables.
    if (!g_window) {
        g_window = new TBillBaseFmPrint;
        g_window->initialize();
    }
    g_window->Prepare(DataSet, OwnerName, ReportName, Vars);
    // True only when the modal result is OK.
    return g_window->showModal() == plat::mrOk;
}

TBillBaseFmPrint *BillBaseFmPrint()
{
    return g_window.data();
}
