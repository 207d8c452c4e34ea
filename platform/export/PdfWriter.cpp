// The PDF of the export window is a print of the list: it is laid out by the
// grid printer (each column as wide as its widest value, landscape and further
// pages for a wide list, the key columns repeated there, the totals line of the
// grid's footers), under the title and above the print layout's page footer.
#include "ExportFormats.h"

#include "PrintColumns.h"
#include "ReportGridPrinter.h"

namespace plat {

void PdfWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                      const ExportProgress &progress) const
{
    QList<GridPrintColumn> columns;
    QStringList titles;
    for (const ExportColumn &c : src.columns()) {
        GridPrintColumn p;
        p.fieldName = c.fieldName;
        p.title = c.title;
        p.width = 1; // as wide as its widest text
        p.footer = c.footer;
        p.footerText = c.footerText;
        p.lowerFooters = c.lowerFooters;
        columns.append(p);
        titles << c.title;
    }
    for (int i = 0; i < keyColumnCount(titles) && i < columns.size(); ++i)
        columns[i].key = true;

    GridPrinter printer;
    printer.page.orient = 0; // portrait unless the list needs the width
    printer.page.headerLeft.clear();
    printer.page.headerCenter.clear();
    printer.page.headerRight.clear();
    printer.page.footerLeft = settings.pdfFooter.value(0);
    printer.page.footerCenter = settings.pdfFooter.value(1);
    printer.page.footerRight = settings.pdfFooter.value(2);
    printer.variables = settings.variables;
    if (!settings.title.isEmpty())
        printer.titleLines = {settings.title};
    const int rows = src.rowCount();
    for (int r = 1; r <= rows; ++r)
        exportStep(progress, r, rows);
    ReportDocument doc = printer.layout(columns, src.dataSet(), settings.title);
    writeAtomically(path, [&](const QString &tmp) {
        try {
            writePdf(doc, tmp);
        } catch (const ExportError &) {
            throw;
        } catch (const std::exception &e) {
            throw ExportError(e.what());
        }
    });
}

} // namespace plat
