/*
 * Turns a saved page layout and a grid's columns into a band template, lays that template out over
 * a dataset's rows as placed texts, and paints the result to a PDF, a printer or an on-screen
 * preview. readPageLayout and writePageLayout carry the layout through an IniFile under fixed key
 * names. buildGridReport builds a page header, column titles, one data row, a totals row and a
 * page footer in report units. paginate sizes the columns by their widest printed text, lets
 * planPrintedColumns choose the orientation and column bands, repeats the rows for each column
 * band, then expands the [..] variables once the page count is known. paintPage is the drawing
 * step that writePdf, printDocument and the preview all call; they differ only in the scale from
 * report units to device pixels.
 */
#include "Report.h"

#include "Form.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "Abort.h"
#include "DataGrid.h"
#include "SpreadsheetExport.h"
#include "Environment.h"
#include "PrintColumns.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace plat {

namespace {
// Report coordinates are 3.6 units per millimetre: an A4 portrait width of 210 mm is 756 units.
// paginate multiplies paper millimetres by this, and each device divides its pixels per millimetre
// by it to get its scale.
constexpr double UnitsPerMm = 18.0 / 5.0;

// near rounds to the nearest whole number, with halves going away from zero; cut drops the
// fraction toward zero. So 7.5 gives 8 and 7, and -2.5 gives -3 and -2.
long near(double v) { return std::lround(v); }
long cut(double v) { return long(std::trunc(v)); }

// Each property sits under the font key plus a suffix, such as "fTitleFont.fSize", and a missing
// key keeps def's value. The charset is masked to its low byte and the style to its low four bits,
// which are the only bits toQFont reads.
ReportFont readFont(const IniFile &ini, const QString &s, const QString &k, const ReportFont &def)
{
    ReportFont f;
    f.charset = ini.readInteger(s, k + QStringLiteral(".fCharset"), def.charset) & 0xFF;
    f.color = ini.readInteger(s, k + QStringLiteral(".fColor"), def.color);
    f.size = ini.readInteger(s, k + QStringLiteral(".fSize"), def.size);
    f.name = ini.readString(s, k + QStringLiteral(".fName"), def.name);
    f.style = ini.readInteger(s, k + QStringLiteral(".fStyle"), def.style) & 0xF;
    return f;
}

// Writes the same five keys that readFont reads, with the values as they stand.
void writeFont(IniFile &ini, const QString &s, const QString &k, const ReportFont &f)
{
    ini.writeInteger(s, k + QStringLiteral(".fCharset"), f.charset);
    ini.writeInteger(s, k + QStringLiteral(".fColor"), f.color);
    ini.writeInteger(s, k + QStringLiteral(".fSize"), f.size);
    ini.writeString(s, k + QStringLiteral(".fName"), f.name);
    ini.writeInteger(s, k + QStringLiteral(".fStyle"), f.style);
}

// Header and footer texts are stored as one-line ini values and printed with Qt::TextSingleLine.
// CR and LF are removed rather than turned into spaces, so "a\r\nb" becomes "ab".
QString oneLine(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

// A paper choice: the code that PageLayout::paperSize stores, the name shown for it, and its
// portrait size.
struct Paper {
    int code;
    const char *name;
    double w, h; // millimetres, portrait
};
// The order here is the order of both paperCodes and paperNames, so index i of one list matches
// index i of the other. The custom entry has a zero size, so paperSizeMm reports false for it and
// the caller keeps its own width and height.
const Paper papers[] = {
    {9, "A4 210 x 297 毫米", 210, 297},     {8, "A3 297 x 420 毫米", 297, 420},
    {11, "A5 148 x 210 毫米", 148, 210},    {13, "B5 182 x 257 毫米", 182, 257},
    {1, "Letter 8 1/2 x 11 英寸", 215.9, 279.4}, {5, "Legal 8 1/2 x 14 英寸", 215.9, 355.6},
    {39, "Us Std FanFlod 14 7/8 x 11 英寸", 377.8, 279.4}, {45, "10*11英寸", 254, 279.4},
    {256, "自定义", 0, 0},
};
} // namespace

// An empty name falls back to 宋体, and a size of zero or less to 9 points. Style bits: 1 is bold, 2
// italic, 4 underline and 8 strike-out, so 5 gives bold underlined.
QFont ReportFont::toQFont() const
{
    QFont f(name.isEmpty() ? QStringLiteral("宋体") : name);
    f.setPointSize(size > 0 ? size : 9);
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

// Red is the low byte, green the next and blue the third, and anything higher is ignored: 0x0000FF
// is pure red and 0xFF0000 is pure blue.
QColor ReportFont::toColor() const
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Every field falls back to the value a default-constructed PageLayout holds when its key is
// missing. The key strings must match the ones writePageLayout writes, or saved settings stop
// being read.
PageLayout readPageLayout(const IniFile &ini, const QString &s)
{
    const PageLayout d;
    PageLayout l;
    l.printName = ini.readString(s, QStringLiteral("PrintName"), d.printName);
    l.paperSize = ini.readInteger(s, QStringLiteral("PaperSize"), d.paperSize);
    l.paperWidth = ini.readInteger(s, QStringLiteral("PaperWidth"), d.paperWidth);
    l.paperHeight = ini.readInteger(s, QStringLiteral("PaperHeight"), d.paperHeight);
    l.stretch = ini.readBool(s, QStringLiteral("bStretch"), d.stretch);
    l.marLeft = ini.readInteger(s, QStringLiteral("iMarleft"), d.marLeft);
    l.marTop = ini.readInteger(s, QStringLiteral("iMarTop"), d.marTop);
    l.marRight = ini.readInteger(s, QStringLiteral("iMarRight"), d.marRight);
    l.marBottom = ini.readInteger(s, QStringLiteral("iMarBottom"), d.marBottom);
    l.orient = ini.readInteger(s, QStringLiteral("iOrient"), d.orient);
    l.titleHeight = ini.readFloat(s, QStringLiteral("iTitleHeight"), d.titleHeight);
    l.titleFont = readFont(ini, s, QStringLiteral("fTitleFont"), d.titleFont);
    l.titleAlign = ini.readInteger(s, QStringLiteral("aTitleAlign"), d.titleAlign);
    l.rowHeight = ini.readFloat(s, QStringLiteral("iRowHeight"), d.rowHeight);
    l.rowFont = readFont(ini, s, QStringLiteral("fRowFont"), d.rowFont);
    l.rowAlign = ini.readInteger(s, QStringLiteral("aRowAlign"), d.rowAlign);
    l.gztHeight = ini.readFloat(s, QStringLiteral("iGztHeight"), d.gztHeight);
    l.gztSpace = ini.readFloat(s, QStringLiteral("iGztspace"), d.gztSpace);
    l.gztSign = ini.readBool(s, QStringLiteral("ckGztSign"), d.gztSign);
    l.gztDate = ini.readBool(s, QStringLiteral("ckGztDate"), d.gztDate);
    l.hLine = ini.readBool(s, QStringLiteral("ckHline"), d.hLine);
    l.zLine = ini.readBool(s, QStringLiteral("ckZline"), d.zLine);
    l.headerLeft = ini.readString(s, QStringLiteral("Mtlefttext"), d.headerLeft);
    l.headerCenter = ini.readString(s, QStringLiteral("Mtcentertext"), d.headerCenter);
    l.headerRight = ini.readString(s, QStringLiteral("Mtrighttext"), d.headerRight);
    l.footerLeft = ini.readString(s, QStringLiteral("Mflefttext"), d.footerLeft);
    l.footerCenter = ini.readString(s, QStringLiteral("Mfcentertext"), d.footerCenter);
    l.footerRight = ini.readString(s, QStringLiteral("Mfrighttext"), d.footerRight);
    l.headerHeight = ini.readFloat(s, QStringLiteral("immHeight"), d.headerHeight);
    l.footerHeight = ini.readFloat(s, QStringLiteral("iMjHeight"), d.footerHeight);
    l.headerLeftFont = readFont(ini, s, QStringLiteral("fmtleftfont"), d.headerLeftFont);
    l.headerCenterFont = readFont(ini, s, QStringLiteral("fmtcenterfont"), d.headerCenterFont);
    l.headerRightFont = readFont(ini, s, QStringLiteral("fmtrightfont"), d.headerRightFont);
    l.headerLeftAlign = ini.readInteger(s, QStringLiteral("amtAlignleft"), d.headerLeftAlign);
    l.headerCenterAlign = ini.readInteger(s, QStringLiteral("amtAligncenter"), d.headerCenterAlign);
    l.headerRightAlign = ini.readInteger(s, QStringLiteral("amtAlignright"), d.headerRightAlign);
    l.footerLeftFont = readFont(ini, s, QStringLiteral("fmfleftfont"), d.footerLeftFont);
    l.footerCenterFont = readFont(ini, s, QStringLiteral("fmfcenterfont"), d.footerCenterFont);
    l.footerRightFont = readFont(ini, s, QStringLiteral("fmfrightfont"), d.footerRightFont);
    l.mmFont = readFont(ini, s, QStringLiteral("fMMFont"), d.mmFont);
    l.mjFont = readFont(ini, s, QStringLiteral("fMjFont"), d.mjFont);
    l.footerLeftAlign = ini.readInteger(s, QStringLiteral("amfAlignleft"), d.footerLeftAlign);
    l.footerCenterAlign = ini.readInteger(s, QStringLiteral("amfAligncenter"), d.footerCenterAlign);
    l.footerRightAlign = ini.readInteger(s, QStringLiteral("amfAlignright"), d.footerRightAlign);
    l.mmAlign = ini.readInteger(s, QStringLiteral("aMMAlign"), d.mmAlign);
    l.mjAlign = ini.readInteger(s, QStringLiteral("aMjAlign"), d.mjAlign);
    return l;
}

// All writes happen inside one ini.batch call. Header and footer texts pass through oneLine so
// that each stays a single-line value.
void writePageLayout(IniFile &ini, const QString &s, const PageLayout &l)
{
    ini.batch([&] {
    ini.writeString(s, QStringLiteral("PrintName"), l.printName);
    ini.writeInteger(s, QStringLiteral("PaperSize"), l.paperSize);
    ini.writeInteger(s, QStringLiteral("PaperWidth"), l.paperWidth);
    ini.writeInteger(s, QStringLiteral("PaperHeight"), l.paperHeight);
    ini.writeBool(s, QStringLiteral("bStretch"), l.stretch);
    ini.writeInteger(s, QStringLiteral("iMarleft"), l.marLeft);
    ini.writeInteger(s, QStringLiteral("iMarTop"), l.marTop);
    ini.writeInteger(s, QStringLiteral("iMarRight"), l.marRight);
    ini.writeInteger(s, QStringLiteral("iMarBottom"), l.marBottom);
    ini.writeInteger(s, QStringLiteral("iOrient"), l.orient);
    ini.writeFloat(s, QStringLiteral("iTitleHeight"), l.titleHeight);
    writeFont(ini, s, QStringLiteral("fTitleFont"), l.titleFont);
    ini.writeInteger(s, QStringLiteral("aTitleAlign"), l.titleAlign);
    ini.writeFloat(s, QStringLiteral("iRowHeight"), l.rowHeight);
    writeFont(ini, s, QStringLiteral("fRowFont"), l.rowFont);
    ini.writeInteger(s, QStringLiteral("aRowAlign"), l.rowAlign);
    ini.writeFloat(s, QStringLiteral("iGztHeight"), l.gztHeight);
    ini.writeFloat(s, QStringLiteral("iGztspace"), l.gztSpace);
    ini.writeBool(s, QStringLiteral("ckGztSign"), l.gztSign);
    ini.writeBool(s, QStringLiteral("ckGztDate"), l.gztDate);
    ini.writeBool(s, QStringLiteral("ckHline"), l.hLine);
    ini.writeBool(s, QStringLiteral("ckZline"), l.zLine);
    ini.writeString(s, QStringLiteral("Mtlefttext"), oneLine(l.headerLeft));
    ini.writeString(s, QStringLiteral("Mtcentertext"), oneLine(l.headerCenter));
    ini.writeString(s, QStringLiteral("Mtrighttext"), oneLine(l.headerRight));
    ini.writeString(s, QStringLiteral("Mflefttext"), oneLine(l.footerLeft));
    ini.writeString(s, QStringLiteral("Mfcentertext"), oneLine(l.footerCenter));
    ini.writeString(s, QStringLiteral("Mfrighttext"), oneLine(l.footerRight));
    ini.writeFloat(s, QStringLiteral("immHeight"), l.headerHeight);
    ini.writeFloat(s, QStringLiteral("iMjHeight"), l.footerHeight);
    writeFont(ini, s, QStringLiteral("fmtleftfont"), l.headerLeftFont);
    writeFont(ini, s, QStringLiteral("fmtcenterfont"), l.headerCenterFont);
    writeFont(ini, s, QStringLiteral("fmtrightfont"), l.headerRightFont);
    ini.writeInteger(s, QStringLiteral("amtAlignleft"), l.headerLeftAlign);
    ini.writeInteger(s, QStringLiteral("amtAligncenter"), l.headerCenterAlign);
    ini.writeInteger(s, QStringLiteral("amtAlignright"), l.headerRightAlign);
    writeFont(ini, s, QStringLiteral("fmfleftfont"), l.footerLeftFont);
    writeFont(ini, s, QStringLiteral("fmfcenterfont"), l.footerCenterFont);
    writeFont(ini, s, QStringLiteral("fmfrightfont"), l.footerRightFont);
    writeFont(ini, s, QStringLiteral("fMMFont"), l.mmFont);
    writeFont(ini, s, QStringLiteral("fMjFont"), l.mjFont);
    ini.writeInteger(s, QStringLiteral("amfAlignleft"), l.footerLeftAlign);
    ini.writeInteger(s, QStringLiteral("amfAligncenter"), l.footerCenterAlign);
    ini.writeInteger(s, QStringLiteral("amfAlignright"), l.footerRightAlign);
    ini.writeInteger(s, QStringLiteral("aMMAlign"), l.mmAlign);
    ini.writeInteger(s, QStringLiteral("aMjAlign"), l.mjAlign);
    });
}

// Lists the codes in table order, index for index with paperNames.
QList<int> paperCodes()
{
    QList<int> out;
    for (const auto &p : papers)
        out.append(p.code);
    return out;
}

QStringList paperNames()
{
    QStringList out;
    for (const auto &p : papers)
        out.append(QString::fromUtf8(p.name));
    return out;
}

// Takes the first entry whose code matches and whose width is positive. Otherwise it returns false
// and leaves *w and *h untouched, which is what happens for 256 or an unknown code.
bool paperSizeMm(int code, double *w, double *h)
{
    for (const auto &p : papers)
        if (p.code == code && p.w > 0) {
            *w = p.w;
            *h = p.h;
            return true;
        }
    return false;
}

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

// Builds one column for each visible grid column, in display order, using the grid's current
// width. A static-text footer keeps its configured text; any other footer takes the text the grid
// computes. The grid's header titles are gathered only so printedKeyColumns can count the leading
// key columns.
QList<ReportColumn> reportColumns(const DataGrid &grid)
{
    QList<ReportColumn> out;
    QStringList titles;
    for (int c : grid.visibleColumns()) {
        const GridColumn &col = grid.column(c);
        ReportColumn r{col.fieldName, QString(), grid.columnWidth(c)};
        r.footer = col.footer;
        r.footerText = col.footer == FooterKind::StaticText ? col.footerText : grid.footerText(c);
        out.append(r);
        titles << grid.model()->headerData(c, Qt::Horizontal).toString();
    }
    const int keys = printedKeyColumns(grid, titles);
    // Flags the first `keys` columns, capped at the number of visible columns.
    for (int i = 0; i < keys && i < out.size(); ++i)
        out[i].key = true;
    return out;
}

// Returns the first band of that kind, or nullptr. The pointer points into `bands` and stays valid
// only while that list is unchanged.
const ReportBand *ReportTemplate::band(ReportBand::Kind k) const
{
    for (const auto &b : bands)
        if (b.kind == k)
            return &b;
    return nullptr;
}

// Column x positions start at the left margin and add up the widths. The bands' tops of 20, 60,
// 100, 140 and 200 act only as reference points, because paginate uses each object's offset from
// its band's top. Example: a left margin of 10 mm gives L = 36; a row height of 5 gives Hr = 18; a
// header height of 30 gives Hh = 36 (×18/15); widths of 100, 80 and 60 give T = 240 and S = 80.
ReportTemplate buildGridReport(const PageLayout &layout, const QList<ReportColumn> &columns, const ClientDataSet &ds,
                               const QStringList &variables, const QString &title)
{
    ReportTemplate t;
    t.title = title;
    double T = 0;
    for (const auto &c : columns)
        T += c.width;
    const double L = near(layout.marLeft * 18.0 / 5.0);
    const double S = cut(T / 3.0);
    const double Hh = cut(layout.headerHeight * 18.0 / 15.0);
    const double Hr = cut(layout.rowHeight * 18.0 / 5.0);
    const double Hf = cut(layout.footerHeight * 18.0 / 15.0);
    t.L = L, t.T = T, t.S = S, t.Hh = Hh, t.Hr = Hr, t.Hf = Hf;

    // Builds a plain text object, flattened to one line.
    auto text = [](QRectF r, const QString &s, const ReportFont &f, int align) {
        ReportObject o;
        o.rect = r;
        o.text = oneLine(s);
        o.font = f;
        o.align = align;
        return o;
    };
    // The horizontal-line setting frames the top and bottom of a cell, and the vertical-line
    // setting frames its left and right.
    auto framed = [&](ReportObject o) {
        o.frameTop = o.frameBottom = layout.hLine;
        o.frameLeft = o.frameRight = layout.zLine;
        return o;
    };

    // The header's left text starts at the margin, while its centre and right texts sit at fixed x
    // positions 220 and 420, each S wide, whatever T is.
    ReportBand header{ReportBand::PageHeader, 20, Hh, {}};
    header.objects << text({L, 20, S, Hh - 1}, layout.headerLeft, layout.headerLeftFont, layout.headerLeftAlign)
                   << text({220, 20, S, Hh - 1}, layout.headerCenter, layout.headerCenterFont, layout.headerCenterAlign)
                   << text({420, 20, S, Hh - 1}, layout.headerRight, layout.headerRightFont, layout.headerRightAlign);
    t.bands << header;

    ReportBand titles{ReportBand::ColumnTitles, 60, Hr, {}};
    ReportBand data{ReportBand::Data, 100, Hr, {}};
    ReportBand totals{ReportBand::Totals, 140, 20, {}};
    // A grid with footers decides its totals line; without any, the field types do.
    bool footers = false;
    for (const auto &c : columns)
        footers = footers || c.footer != FooterKind::None;
    double x = L;
    for (const auto &c : columns) {
        // Counts only an unbroken leading run of key columns. keyColumns still equals the current
        // index only if every earlier column was a key, so keys of [true, true, false, true] give
        // 2.
        if (c.key && t.keyColumns == int(&c - columns.data()))
            ++t.keyColumns;
        const int fi = ds.fieldIndex(c.fieldName);
        QString caption = c.title;
        // With no title, the caption is the field's display label, or the bare field name when the
        // dataset has no such field.
        if (caption.isEmpty())
            caption = fi >= 0 ? ds.field(fi).displayLabel() : c.fieldName;
        titles.objects << framed(text({x, 60, double(c.width), Hr}, caption, layout.titleFont, layout.titleAlign));

        // A data cell names its field, and a zero numeric value prints blank.
        ReportObject d = framed(text({x, 100, double(c.width), Hr}, QString(), layout.rowFont, layout.rowAlign));
        d.content = ReportObject::FieldRef;
        d.fieldName = c.fieldName;
        d.blankZero = true;
        data.objects << d;

        ReportObject s = framed(text({x, 140, double(c.width), 20}, QString(), layout.rowFont, layout.rowAlign));
        s.blankZero = true;
        // With footers, a Sum on a numeric field prints that field's total and any other footer
        // kind prints its text. A Sum on a non-numeric or missing field, or no footer, prints
        // blank. Without footers, a text field prints "-", a numeric field prints its total, and
        // other types or missing fields print blank.
        if (footers) {
            if (c.footer == FooterKind::Sum && fi >= 0 && isNumericType(ds.field(fi).type())) {
                s.content = ReportObject::SumRef;
                s.fieldName = c.fieldName;
            } else if (c.footer != FooterKind::None && c.footer != FooterKind::Sum) {
                s.text = oneLine(c.footerText);
            }
        } else if (fi >= 0) {
            const FieldType ft = ds.field(fi).type();
            if (ft == FieldType::Text)
                s.text = QStringLiteral("-");
            else if (isNumericType(ft)) {
                s.content = ReportObject::SumRef;
                s.fieldName = c.fieldName;
            }
        }
        totals.objects << s;
        x += c.width;
    }
    t.bands << titles << data << totals;

    // The footer texts follow the header's x positions. A rule is added at the top of the footer,
    // T units wide, and paginate later narrows it to the current column band.
    ReportBand footer{ReportBand::PageFooter, 200, Hf - 1, {}};
    footer.objects << text({L, 200, S, Hf - 1}, layout.footerLeft, layout.footerLeftFont, layout.footerLeftAlign)
                   << text({220, 200, S, Hf - 1}, layout.footerCenter, layout.footerCenterFont, layout.footerCenterAlign)
                   << text({420, 200, S, Hf - 1}, layout.footerRight, layout.footerRightFont, layout.footerRightAlign);
    ReportObject rule;
    rule.kind = ReportObject::Line;
    rule.rect = QRectF(L, 200, T, 1);
    footer.objects << rule;
    t.bands << footer;

    // Page settings
    double w = layout.paperWidth, h = layout.paperHeight;
    // A known paper code overrides the stored width and height. The custom code keeps them, and a
    // size still not positive falls back to 210 × 297 mm.
    paperSizeMm(layout.paperSize, &w, &h);
    if (w <= 0 || h <= 0) {
        w = 210;
        h = 297;
    }
    t.paperWidthMm = w;
    t.paperHeightMm = h;
    // Any orient value other than 0 means landscape. paginate may still change this through
    // planPrintedColumns.
    t.landscape = layout.orient != 0;
    t.stretch = layout.stretch;
    // The margins are converted from millimetres to units and rounded: 15 mm gives 54.
    t.marginLeft = near(layout.marLeft * 18.0 / 5.0);
    t.marginTop = near(layout.marTop * 18.0 / 5.0);
    t.marginRight = near(layout.marRight * 18.0 / 5.0);
    t.marginBottom = near(layout.marBottom * 18.0 / 5.0);
    t.printerName = layout.printName;
    // Lines take the form "name=value". A line with no '=', a line starting with '=', or one with
    // an empty value is skipped, so "a=" adds nothing. A repeated name keeps the last value given.
    for (const QString &line : variables) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString value = line.mid(eq + 1);
        if (!value.isEmpty())
            t.variables.insert(line.left(eq), value);
    }
    return t;
}

namespace {
// One map, kept for the whole process, filled by setStandardReportVariables and read by
// printVariables.
QMap<QString, QString> &standardVariables()
{
    static QMap<QString, QString> vars;
    return vars;
}
} // namespace

// Replaces the whole map each time, using the same filter as buildGridReport: a name before '='
// and a non-empty value after it.
void setStandardReportVariables(const QStringList &lines)
{
    QMap<QString, QString> vars;
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && eq + 1 < line.size())
            vars.insert(line.left(eq), line.mid(eq + 1));
    }
    standardVariables() = vars;
}

// Later inserts win, so the order of precedence is: standard variables, then 报表日期 (today as
// yyyy-MM-dd), then the template's own. A template variable called 报表日期 therefore replaces the
// date.
QMap<QString, QString> printVariables(const QMap<QString, QString> &own)
{
    QMap<QString, QString> vars = standardVariables();
    vars.insert(QStringLiteral("报表日期"), Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        vars.insert(it.key(), it.value());
    return vars;
}

// Replaces each [name] that holds no nested brackets. PAGE# and TOTALPAGES are checked before the
// map. Example: "第[PAGE#]页共[TOTALPAGES]页" on page 2 of 5 gives "第2页共5页". Any [..] that a
// substituted value itself contains is not expanded in this pass.
QString expandReportText(const QString &text, const QMap<QString, QString> &vars, int page, int pageCount)
{
    static const QRegularExpression ref(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QString out;
    qsizetype pos = 0;
    auto it = ref.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos);
        const QString name = m.captured(1);
        if (name == QLatin1String("PAGE#"))
            out += QString::number(page);
        else if (name == QLatin1String("TOTALPAGES"))
            out += QString::number(pageCount);
        else if (vars.contains(name))
            out += vars.value(name);
        else
            out += m.captured(0); // undefined: printed as written
        pos = m.capturedEnd();
    }
    out += text.mid(pos);
    return out;
}

// Builds the pages for each column band in turn: header, titles, as many data rows as fit above
// the page totals and footer, optional page totals, the grand totals once after the last row, and
// the footer. Page texts are expanded only after every page exists, because they may name the page
// count.
ReportDocument paginate(const ReportTemplate &tpl, const ClientDataSet &ds, const PagingOptions &options)
{
    ReportDocument doc;
    doc.title = tpl.title;
    doc.paperWidthMm = tpl.paperWidthMm;
    doc.paperHeightMm = tpl.paperHeightMm;
    doc.printerName = tpl.printerName;

    const ReportBand *header = tpl.band(ReportBand::PageHeader);
    const ReportBand *titles = tpl.band(ReportBand::ColumnTitles);
    const ReportBand *data = tpl.band(ReportBand::Data);
    const ReportBand *totals = tpl.band(ReportBand::Totals);
    const ReportBand *footer = tpl.band(ReportBand::PageFooter);
    // An inactive dataset counts as zero rows. Each column band still gets one page carrying its
    // header, titles and totals.
    const int rows = ds.isActive() ? ds.recordCount() : 0;
    // Keeps the row height at 1 or more so that every placed row moves y forward.
    const double rowH = data ? qMax(1.0, data->height) : 1.0;

    // A zero with blankZero prints blank. Otherwise the number is formatted like its field when
    // the dataset has the field, and printed bare when it does not.
    auto numberText = [&](const ReportObject &o, double v) {
        if (o.blankZero && v == 0)
            return QString();
        const int fi = ds.fieldIndex(o.fieldName);
        return fi >= 0 ? ds.field(fi).formatValue(Variant(v)) : QString::number(v);
    };
    // Only FieldRef objects read the row. Empty or null values, missing fields and blank-zero
    // numeric zeros all print as empty text.
    auto cellText = [&](const ReportObject &o, int row) -> QString {
        if (o.content != ReportObject::FieldRef)
            return o.text;
        const int fi = ds.fieldIndex(o.fieldName);
        if (fi < 0)
            return QString();
        const Variant &v = ds.valueAt(row, fi);
        if (v.isEmptyOrNull())
            return QString();
        const Field &f = ds.field(fi);
        if (o.blankZero && isNumericType(f.type()) && v.toDouble() == 0)
            return QString();
        return printedText(f, v);
    };
    // A SumRef prints the dataset's total for its field; any other object prints its fixed text.
    auto totalText = [&](const ReportObject &o) {
        return o.content == ReportObject::SumRef ? numberText(o, ds.sum(o.fieldName)) : o.text;
    };

    // The columns: one object each in the titles, data and totals bands. Their printed widths,
    // the orientation and the bands of columns follow the rule every print road shares.
    const int columns = data ? int(data->objects.size()) : 0;
    // Each column's needed width is the widest printed text among its title, its total and every
    // distinct cell text. The seen set means a thousand rows holding the same three values are
    // measured only three times.
    QList<double> gridWidths, needed;
    for (int i = 0; i < columns; ++i) {
        const ReportObject &d = data->objects[i];
        gridWidths.append(d.rect.width());
        double w = 0;
        if (titles && i < titles->objects.size())
            w = printedTextWidth(titles->objects[i].text, titles->objects[i].font);
        if (totals && i < totals->objects.size())
            w = qMax(w, printedTextWidth(totalText(totals->objects[i]), totals->objects[i].font));
        QSet<QString> seen;
        for (int r = 0; r < rows; ++r) {
            const QString t = cellText(d, r);
            if (!seen.contains(t)) {
                seen.insert(t);
                w = qMax(w, printedTextWidth(t, d.font));
            }
        }
        needed.append(w);
    }
    PaperRoom paper;
    paper.paperWidthMm = tpl.paperWidthMm;
    paper.paperHeightMm = tpl.paperHeightMm;
    // The left edge is where the first data column was placed, which is L in a template built by
    // buildGridReport.
    paper.marginLeft = columns ? data->objects.first().rect.x() : tpl.L;
    paper.marginRight = tpl.marginRight;
    paper.landscape = tpl.landscape;
    // The plan returns each column's printed width, the column bands to print side by side, and
    // the orientation, which may differ from the template's own.
    const ColumnPlan plan = planPrintedColumns(gridWidths, needed, leadingColumns(tpl.keyColumns), paper);
    doc.landscape = plan.landscape;
    // Page size in units, with the sides swapped for landscape: A4 landscape is 297 × 3.6 = 1069.2
    // wide.
    const double pw = (doc.landscape ? tpl.paperHeightMm : tpl.paperWidthMm) * UnitsPerMm;
    const double ph = (doc.landscape ? tpl.paperWidthMm : tpl.paperHeightMm) * UnitsPerMm;
    doc.pageWidth = pw;
    doc.pageHeight = ph;

    // Every printed page carries its number: a layout whose texts name none gets one in the footer.
    const QMap<QString, QString> vars = printVariables(tpl.variables);
    // Only header and footer texts are checked. If none names a page number, the third footer
    // object (the right text, in buildGridReport's order) gets one added.
    QStringList pageTexts;
    for (const ReportBand *b : {header, footer})
        if (b)
            for (const auto &o : b->objects)
                pageTexts << o.text;
    const bool numbered = namesPageNumber(pageTexts, vars);

    // The columns of the band being printed: their place on the page.
    QMap<int, QRectF> placeOf;
    // Full template width until a column band sets it. The footer rule is stretched to this width.
    double bandWidth = tpl.T;
    // Objects in the per-column bands are skipped when their index is outside the current column
    // band, and take their x and width from the plan. Objects in other bands keep the template's
    // x. Each object keeps its vertical offset within its band, added to y.
    auto place = [&](ReportPage &page, const ReportBand &band, double y,
                     const std::function<QString(const ReportObject &)> &content) {
        const bool perColumn = band.kind == ReportBand::ColumnTitles || band.kind == ReportBand::Data
                               || band.kind == ReportBand::Totals || band.kind == ReportBand::PageTotals;
        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject &o = band.objects[i];
            PlacedText p;
            p.rect = QRectF(o.rect.x(), y + (o.rect.y() - band.top), o.rect.width(), o.rect.height());
            if (perColumn) {
                if (!placeOf.contains(i))
                    continue;
                p.rect.setX(placeOf[i].x());
                p.rect.setWidth(placeOf[i].width());
            }
            p.isLine = o.kind == ReportObject::Line;
            if (p.isLine && band.kind == ReportBand::PageFooter)
                p.rect.setWidth(bandWidth);
            p.text = p.isLine ? QString() : content(o);
            if (!numbered && band.kind == ReportBand::PageFooter && i == 2)
                p.text = withPageNumber(p.text);
            p.font = o.font;
            p.align = o.align;
            p.frameTop = o.frameTop;
            p.frameBottom = o.frameBottom;
            p.frameLeft = o.frameLeft;
            p.frameRight = o.frameRight;
            page.items.append(p);
        }
    };
    auto fixed = [](const ReportObject &o) { return o.text; };

    // Rows must end above the page totals line and the footer. Example: ph = 1069.2, a bottom
    // margin of 36 and a footer height of 35 give footerY = 998.2, and page totals with rowH = 18
    // give a limit of 980.2.
    const double top = tpl.marginTop;
    const double footerH = footer ? footer->height : 0;
    const double footerY = ph - tpl.marginBottom - footerH;
    const double pageTotalsH = options.pageTotals && data ? rowH : 0;
    const double limit = footerY - pageTotalsH;

    // Without columns there is still one empty band, so the header, footer and totals are printed
    // once.
    const QList<QList<int>> bands = columns ? plan.bands : QList<QList<int>>{{}};
    // Each column band prints every row again, starting from row 0, on pages of its own. Two bands
    // of three pages each give six pages, with all of the first band's pages coming first.
    for (const QList<int> &columnBand : bands) {
        placeOf.clear();
        double x = paper.marginLeft;
        for (int i : columnBand) {
            placeOf.insert(i, QRectF(x, 0, plan.widths[i], 0));
            x += plan.widths[i];
        }
        if (columns)
            bandWidth = x - paper.marginLeft;
        int row = 0;
        // A template without a totals band counts its totals as already done, so the loop ends
        // after the last row.
        bool totalsDone = totals == nullptr;
        while (true) {
            ReportPage page;
            double y = top;
            if (header) {
                place(page, *header, y, fixed);
                y += header->height;
            }
            if (titles) {
                place(page, *titles, y, fixed);
                y += titles->height;
            }
            int placedHere = 0;
            // A page always takes at least one row, even one that overflows the limit, so a row
            // taller than the free space cannot make the loop run forever.
            while (data && row < rows && (y + rowH <= limit || placedHere == 0)) {
                const int r = row;
                place(page, *data, y, [&](const ReportObject &o) { return cellText(o, r); });
                page.rows.append(r);
                y += rowH;
                ++row;
                ++placedHere;
            }
            // Page totals add up each numeric FieldRef column over the rows on this page only, and
            // sit right below the last row, in the space the limit kept free.
            if (options.pageTotals && data) {
                ReportBand band = *data;
                band.kind = ReportBand::PageTotals;
                place(page, band, y, [&](const ReportObject &o) {
                    const int fi = ds.fieldIndex(o.fieldName);
                    if (o.content != ReportObject::FieldRef || fi < 0 || !isNumericType(ds.field(fi).type()))
                        return QString();
                    double s = 0;
                    for (int r : page.rows) {
                        const Variant &v = ds.valueAt(r, fi);
                        if (!v.isEmptyOrNull())
                            s += v.toDouble();
                    }
                    return numberText(o, s);
                });
            }
            // The grand totals go in once, after the last row, if they fit. If not, the next page,
            // with its header and titles but no rows, takes them, because placedHere == 0 forces
            // them in.
            if (row >= rows && !totalsDone && (y + totals->height <= limit || placedHere == 0)) {
                place(page, *totals, y, totalText);
                totalsDone = true;
            }
            if (footer)
                place(page, *footer, footerY, fixed);
            doc.pages.append(page);
            // Stops after the page that carried the totals, then continues with the next column
            // band.
            if (row >= rows && totalsDone)
                break;
        }
    }
    // Second pass: page numbers and the page count are known now.
    const int count = int(doc.pages.size());
    for (int i = 0; i < count; ++i)
        for (auto &item : doc.pages[i].items)
            if (item.text.contains(QLatin1Char('['))) {
                // A variable may stand for a page number ("页码" is "[PAGE#]").
                item.text = expandReportText(item.text, vars, i + 1, count);
                // A second pass with an empty map catches a [PAGE#] or [TOTALPAGES] that a
                // variable's value brought in. Any other unknown name stays as written.
                if (item.text.contains(QLatin1Char('[')))
                    item.text = expandReportText(item.text, {}, i + 1, count);
            }
    return doc;
}

// `scale` turns units into device pixels, and the pen is never thinner than one pixel. A Line item
// draws only the top edge of its rect. Frames are drawn in black before the text, and the text is
// drawn in its font's colour.
void paintPage(QPainter &p, const ReportPage &page, double scale)
{
    p.save();
    for (const auto &it : page.items) {
        const QRectF r(it.rect.x() * scale, it.rect.y() * scale, it.rect.width() * scale, it.rect.height() * scale);
        QPen pen(Qt::black);
        pen.setWidthF(qMax(1.0, scale * 0.5));
        p.setPen(pen);
        if (it.isLine) {
            p.drawLine(r.topLeft(), r.topRight());
            continue;
        }
        if (it.frameTop)
            p.drawLine(r.topLeft(), r.topRight());
        if (it.frameBottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
        if (it.frameLeft)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (it.frameRight)
            p.drawLine(r.topRight(), r.bottomRight());
        if (it.text.isEmpty() || r.width() <= 0)
            continue;
        p.setFont(it.font.toQFont());
        p.setPen(it.font.toColor());
        // Align 1 is right, 2 is centred, and any other value is left.
        const int h = it.align == 1 ? Qt::AlignRight : it.align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        // The text is inset by one unit on each side and clipped to its cell, so long text is cut
        // at the cell's borders and does not spill into the next column.
        const QRectF inner = r.adjusted(scale, 0, -scale, 0);
        p.save();
        p.setClipRect(r);
        p.drawText(inner, h | Qt::AlignVCenter | Qt::TextSingleLine, it.text);
        p.restore();
    }
    p.restore();
}

namespace {
// The paper size is exact and the margins are zero, because the item positions already include the
// margins.
QPageLayout pageLayoutOf(const ReportDocument &doc)
{
    const QPageSize size(QSizeF(doc.paperWidthMm, doc.paperHeightMm), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}
} // namespace

// Renders at 300 dots per inch, a scale of 300 / 25.4 / 3.6 ≈ 3.28 pixels per unit. Throws
// std::runtime_error when the painter cannot open the file.
void writePdf(const ReportDocument &doc, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("PumpRentalDesk"));
    writer.setPageLayout(pageLayoutOf(doc));
    QPainter p;
    if (!p.begin(&writer))
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
    const double scale = 300.0 / 25.4 / UnitsPerMm;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(p, doc.pages[i], scale);
    }
    p.end();
}

// Returns false only when the system lists no printer. An empty or unknown name uses the default
// printer, or the first one listed when there is no default. Full-page mode measures item
// positions from the paper edge, as pageLayoutOf's zero margins expect.
bool printDocument(const ReportDocument &doc, const QString &printerName)
{
    const auto printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty())
        return false;
    QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (printerName.isEmpty() || info.isNull())
        info = QPrinterInfo::defaultPrinter().isNull() ? printers.first() : QPrinterInfo::defaultPrinter();
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(doc.title);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc));
    QPainter p;
    if (!p.begin(&printer))
        throw std::runtime_error(QStringLiteral("无法打印到 %1").arg(info.printerName()).toStdString());
    // The device resolution decides the scale: at 600 dpi, a unit is 600 / 25.4 / 3.6 ≈ 6.56
    // pixels.
    const double scale = printer.resolution() / 25.4 / UnitsPerMm;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        paintPage(p, doc.pages[i], scale);
    }
    p.end();
    return true;
}

namespace {
// A dialog-mode form holding its own copy of the document. Each page is shown as an image painted
// at screen scale, inside a scroll area, with buttons to print, save as PDF, zoom and close.
class ReportPreview : public Form
{
public:
    explicit ReportPreview(const ReportDocument &doc) : m_doc(doc)
    {
        setObjectName(QStringLiteral("ReportPreview"));
        setWindowTitle(doc.title.isEmpty() ? QStringLiteral("预览") : doc.title);
        setDialogMode(true);
        auto *lay = new QVBoxLayout(this);
        auto *bar = new QHBoxLayout;
        auto *print = new QPushButton(QStringLiteral("打印"), this);
        auto *pdf = new QPushButton(QStringLiteral("保存PDF"), this);
        auto *zoomIn = new QPushButton(QStringLiteral("放大"), this);
        auto *zoomOut = new QPushButton(QStringLiteral("缩小"), this);
        auto *close = new QPushButton(QStringLiteral("关闭"), this);
        m_info = new QLabel(this);
        // Printing is enabled only if printers existed when the preview was built.
        print->setEnabled(!QPrinterInfo::availablePrinterNames().isEmpty());
        for (QWidget *w : {static_cast<QWidget *>(print), static_cast<QWidget *>(pdf), static_cast<QWidget *>(zoomIn),
                           static_cast<QWidget *>(zoomOut), static_cast<QWidget *>(close)})
            bar->addWidget(w);
        bar->addWidget(m_info);
        bar->addStretch();
        lay->addLayout(bar);
        m_scroll = new QScrollArea(this);
        m_pages = new QWidget;
        m_pagesLayout = new QVBoxLayout(m_pages);
        m_scroll->setWidget(m_pages);
        m_scroll->setWidgetResizable(true);
        lay->addWidget(m_scroll);
        connect(print, &QPushButton::clicked, this, [this] {
            guarded([this] { printDocument(m_doc, m_doc.printerName); });
        });
        connect(pdf, &QPushButton::clicked, this, [this] {
            guarded([this] {
                // Proposed in the folder this user chose last (the documents folder the first time).
                QString file = QDir(exportFolder())
                                   .filePath(m_doc.title.isEmpty() ? QStringLiteral("report.pdf")
                                                                   : m_doc.title + QStringLiteral(".pdf"));
                // The chooser names it as a PDF ("表.xls" becomes "表.pdf"); a name without an
                // extension gets one here.
                if (!chooseSaveFile(&file, QStringLiteral("PDF (*.pdf)"), this))
                    return;
                file = fileNameForFormat(file, QStringLiteral("pdf"));
                writePdf(m_doc, file);
                messageBox(fileWrittenText(file), QStringLiteral("提示信息"), MbOk | MbIconInformation, this);
            });
        });
        // Zoom moves in steps of 1.25 and setZoom keeps it between 0.25 and 4: 1 → 1.25 → 1.5625.
        connect(zoomIn, &QPushButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
        connect(zoomOut, &QPushButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
        connect(close, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
        resize(1000, 700);
        setZoom(1.0);
    }

private:
    // Rebuilds every page image on each zoom change, deleting the old labels first. At zoom 1, the
    // scale of 96 / 25.4 / 3.6 ≈ 1.05 pixels per unit makes an A4 portrait page of 756 units 793
    // pixels wide.
    void setZoom(double z)
    {
        m_zoom = qBound(0.25, z, 4.0);
        while (QLayoutItem *item = m_pagesLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const double scale = 96.0 / 25.4 / UnitsPerMm * m_zoom;
        for (const auto &page : m_doc.pages) {
            QImage img(int(m_doc.pageWidth * scale), int(m_doc.pageHeight * scale), QImage::Format_RGB32);
            // Records the image resolution as 96 dpi times the zoom.
            img.setDotsPerMeterX(int(96 * m_zoom / 0.0254));
            img.setDotsPerMeterY(int(96 * m_zoom / 0.0254));
            img.fill(Qt::white);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            paintPage(p, page, scale);
            p.end();
            auto *label = new QLabel;
            label->setPixmap(QPixmap::fromImage(img));
            m_pagesLayout->addWidget(label, 0, Qt::AlignHCenter);
        }
        m_info->setText(QStringLiteral("共%1页").arg(m_doc.pages.size()));
    }

    // The preview keeps its own copy of the document, so the caller's copy may go away while the
    // window is open.
    ReportDocument m_doc;
    double m_zoom = 1.0;
    QScrollArea *m_scroll;
    QWidget *m_pages;
    QVBoxLayout *m_pagesLayout;
    QLabel *m_info;
};
} // namespace

// Shows the document in a preview window that runs modally.
void previewDocument(const ReportDocument &doc, QWidget *parent)
{
    auto *preview = new ReportPreview(doc);
    Q_UNUSED(parent);
    preview->showModal();
}

} // namespace plat
