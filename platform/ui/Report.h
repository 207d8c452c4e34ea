// Run-time grid reports: a page layout, the visible columns of a grid and the
// rows of a data set become a report of bands (page header, column titles, one
// data line per row, totals, page footer), laid out in report units of 18/5 to
// the millimetre, paged, and rendered with Qt to PDF, to a printer or to the
// on-screen preview.
//
// Geometry (per build): L = Near(left margin × 18/5), T = sum of the visible
// column widths (taken as report units), S = Cut(T/3), Hh = Cut(header height
// × 18/15), Hr = Cut(row height × 18/5), Hf = Cut(footer height × 18/15).
// Header texts at (L,20), (220,20), (420,20), S wide and Hh−1 high; titles at
// y 60, data at y 100, totals at y 140 (20 high), footer texts at y 200 and a
// rule from L for T units. Header and footer texts may name report variables
// in square brackets; "[PAGE#]" is the page number, "[TOTALPAGES]" the count.
#pragma once

#include "PlatformUiExport.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

namespace plat {

class IniFile;
class DataGrid;

// A font as the layout file keeps it.
struct ReportFont {
    int charset = 134;
    int color = 0;   // 0x00BBGGRR
    int size = 9;    // points
    QString name = QStringLiteral("宋体");
    int style = 0;   // 1 bold, 2 italic, 4 underline, 8 strike-out
    QFont toQFont() const;
    QColor toColor() const;
    bool operator==(const ReportFont &) const = default;
};

// The page layout of one report (the fields of the print-layout record).
struct PageLayout {
    QString printName;
    int paperSize = 9;
    int paperWidth = 210;
    int paperHeight = 297;
    bool stretch = false;
    int marLeft = 10, marTop = 10, marRight = 10, marBottom = 10;
    int orient = 1; // 0 portrait, other landscape
    double titleHeight = 10;
    ReportFont titleFont;
    int titleAlign = 2; // 0 left, 1 right, 2 centred
    double rowHeight = 5;
    ReportFont rowFont;
    int rowAlign = 2;
    double gztHeight = 19.44;
    double gztSpace = 10;
    bool gztSign = false;
    bool gztDate = false;
    bool hLine = true;
    bool zLine = true;
    QString headerLeft = QStringLiteral("报表日期:[报表日期]");
    QString headerCenter = QStringLiteral("[单位名称]");
    QString headerRight = QStringLiteral("单位:元");
    QString footerLeft = QStringLiteral("制表:          复核: ");
    QString footerCenter = QStringLiteral("报表日期:[报表日期]");
    QString footerRight = QStringLiteral("第[PAGE#]页");
    double headerHeight = 30;
    double footerHeight = 30;
    ReportFont headerLeftFont, headerCenterFont{134, 0, 14, QStringLiteral("宋体"), 1}, headerRightFont;
    int headerLeftAlign = 0, headerCenterAlign = 2, headerRightAlign = 1;
    ReportFont footerLeftFont, footerCenterFont, footerRightFont;
    ReportFont mmFont, mjFont;
    int footerLeftAlign = 0, footerCenterAlign = 2, footerRightAlign = 1;
    int mmAlign = 2, mjAlign = 2;
    bool operator==(const PageLayout &) const = default;
};

// The layout's keys in a profile file section (defaults for absent keys).
PLATFORMUI_EXPORT PageLayout readPageLayout(const IniFile &ini, const QString &section);
PLATFORMUI_EXPORT void writePageLayout(IniFile &ini, const QString &section, const PageLayout &layout);

// Paper table: code i belongs to name i; millimetre sizes for a code (portrait).
PLATFORMUI_EXPORT QList<int> paperCodes();
PLATFORMUI_EXPORT QStringList paperNames();
PLATFORMUI_EXPORT bool paperSizeMm(int code, double *width, double *height);
PLATFORMUI_EXPORT QStringList printerNames();
PLATFORMUI_EXPORT QString defaultPrinterName();

// ---- the report template -------------------------------------------------------

struct ReportObject {
    enum Kind { Text, Line };
    enum Content { Fixed, FieldRef, SumRef };
    Kind kind = Text;
    Content content = Fixed;
    QRectF rect;           // report units; top measured from the page template's top
    QString text;          // fixed text (may hold [variables])
    QString fieldName;     // FieldRef / SumRef
    ReportFont font;
    int align = 0;         // 0 left, 1 right, 2 centred
    bool frameTop = false, frameBottom = false, frameLeft = false, frameRight = false;
    bool blankZero = false;
};

struct ReportBand {
    enum Kind { PageHeader, ColumnTitles, Data, Totals, PageFooter, PageTotals };
    Kind kind;
    double top = 0;     // in the template
    double height = 0;
    QList<ReportObject> objects;
};

struct ReportColumn {
    ReportColumn(QString field = QString(), QString caption = QString(), int w = 64)
        : fieldName(std::move(field)), title(std::move(caption)), width(w)
    {
    }
    QString fieldName;
    QString title; // the field's label; its name when empty
    int width = 64;
    // The grid's footer of the column: when any column of a report has one, the totals line
    // follows the footers (a sum only under a sum footer); without any, it follows the field types.
    FooterKind footer = FooterKind::None;
    QString footerText; // a static footer's text
    bool key = false;   // repeated on the further pages of a wide report
};

// The visible columns of a grid in grid order, with their widths, footers and key
// columns; the titles are left empty so that the report takes the fields' labels.
PLATFORMUI_EXPORT QList<ReportColumn> reportColumns(const DataGrid &grid);

struct ReportTemplate {
    QString title;
    QList<ReportBand> bands;
    // Page settings
    double paperWidthMm = 210, paperHeightMm = 297; // portrait size of the paper
    bool landscape = true;
    bool stretch = false;
    double marginLeft = 36, marginTop = 36, marginRight = 36, marginBottom = 36; // report units
    QString printerName;
    QMap<QString, QString> variables;
    int keyColumns = 0; // leading columns repeated on further pages of a wide report

    const ReportBand *band(ReportBand::Kind k) const;
    // Quantities of the build, kept for callers and tests.
    double L = 0, T = 0, S = 0, Hh = 0, Hr = 0, Hf = 0;
};

// Builds the report template from a layout, the visible columns in grid order
// and the data set (field types decide the totals). Variables are name=value
// lines; lines with an empty value define nothing.
PLATFORMUI_EXPORT ReportTemplate buildGridReport(const PageLayout &layout, const QList<ReportColumn> &columns,
                                                 const ClientDataSet &ds, const QStringList &variables = {},
                                                 const QString &title = QString());

// ---- paging and rendering ----------------------------------------------------------

struct PlacedText {
    QRectF rect; // page coordinates in report units
    QString text;
    ReportFont font;
    int align = 0;
    bool frameTop = false, frameBottom = false, frameLeft = false, frameRight = false;
    bool isLine = false;
};

struct ReportPage {
    QList<PlacedText> items;
    QList<int> rows; // data rows on this page
};

struct ReportDocument {
    QString title;
    double pageWidth = 0, pageHeight = 0; // report units, orientation applied
    QList<ReportPage> pages;
    QString printerName;
    bool landscape = true;
    double paperWidthMm = 210, paperHeightMm = 297;
};

struct PagingOptions {
    bool pageTotals = false; // a line of per-page sums above the page footer
};

// Pages the report over the data set's rows (in the data set's order).
PLATFORMUI_EXPORT ReportDocument paginate(const ReportTemplate &tpl, const ClientDataSet &ds,
                                          const PagingOptions &options = {});

// Draws one page; `scale` converts report units to the painter's device units.
PLATFORMUI_EXPORT void paintPage(QPainter &p, const ReportPage &page, double scale);
// Writes the document as a PDF file; throws std::runtime_error on failure.
PLATFORMUI_EXPORT void writePdf(const ReportDocument &doc, const QString &path);
// Prints on the named printer (the default printer when the name is empty or
// not installed). Returns false when there is no printer at all.
PLATFORMUI_EXPORT bool printDocument(const ReportDocument &doc, const QString &printerName);
// Shows the preview modally (through the dialog seam); the user prints or
// saves a PDF from it.
PLATFORMUI_EXPORT void previewDocument(const ReportDocument &doc, QWidget *parent = nullptr);

// Variables every print fills in (the company name and the other logon facts), set once
// the user is known; a print's own variables take precedence.
PLATFORMUI_EXPORT void setStandardReportVariables(const QStringList &lines);
// The variables a print fills in: the standard ones, "报表日期" (today) and then `own`.
PLATFORMUI_EXPORT QMap<QString, QString> printVariables(const QMap<QString, QString> &own);

// Replaces "[name]" references by variable values; PAGE# and TOTALPAGES too.
PLATFORMUI_EXPORT QString expandReportText(const QString &text, const QMap<QString, QString> &vars, int page,
                                           int pageCount);

} // namespace plat
