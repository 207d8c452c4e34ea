// RptInfoEx <-> the renderer's page layout, field by field.
#include "ReportLayout.h"

#include "interfaces/MainIntf.h"

namespace keskar {

// Copies each font member unchanged. No defaults are filled in here, so an empty name or a zero
// size reaches the renderer as is.
plat::ReportFont toReportFont(const TFontRec &f)
{
    plat::ReportFont r;
    r.charset = f.fCharset;
    r.color = f.fColor;
    r.size = f.fSize;
    r.name = f.fName;
    r.style = f.fStyle;
    return r;
}

TFontRec fromReportFont(const plat::ReportFont &f)
{
    TFontRec r;
    // The record keeps the charset in one byte, so a value above 255 wraps modulo 256 (300 becomes
    // 44).
    r.fCharset = std::uint8_t(f.charset);
    r.fColor = f.color;
    r.fSize = f.size;
    r.fName = f.name;
    r.fStyle = f.style;
    return r;
}

// Field-for-field copy that fromPageLayout mirrors line by line. A field added to only one
// direction is lost when a layout is read and written back.
plat::PageLayout toPageLayout(const RptInfoEx &r)
{
    plat::PageLayout l;
    l.printName = r.PrintName;
    l.paperSize = r.PaperSize;
    l.paperWidth = r.PaperWidth;
    l.paperHeight = r.PaperHeight;
    l.stretch = r.bStretch;
    l.marLeft = r.iMarleft;
    l.marTop = r.iMarTop;
    l.marRight = r.iMarRight;
    l.marBottom = r.iMarBottom;
    l.orient = r.iOrient;
    l.titleHeight = r.iTitleHeight;
    l.titleFont = toReportFont(r.fTitleFont);
    l.titleAlign = r.aTitleAlign;
    l.rowHeight = r.iRowHeight;
    l.rowFont = toReportFont(r.fRowFont);
    l.rowAlign = r.aRowAlign;
    l.gztHeight = r.iGztHeight;
    l.gztSpace = r.iGztspace;
    l.gztSign = r.ckGztSign;
    l.gztDate = r.ckGztDate;
    l.hLine = r.ckHline;
    l.zLine = r.ckZline;
    l.headerLeft = r.Mtlefttext;
    l.headerCenter = r.Mtcentertext;
    l.headerRight = r.Mtrighttext;
    l.footerLeft = r.Mflefttext;
    l.footerCenter = r.Mfcentertext;
    l.footerRight = r.Mfrighttext;
    // The header and footer heights come from immHeight and iMjHeight. The mm and mj fonts and
    // aligns further down keep their own names.
    l.headerHeight = r.immHeight;
    l.footerHeight = r.iMjHeight;
    l.headerLeftFont = toReportFont(r.fmtleftfont);
    l.headerCenterFont = toReportFont(r.fmtcenterfont);
    l.headerRightFont = toReportFont(r.fmtrightfont);
    l.headerLeftAlign = r.amtAlignleft;
    l.headerCenterAlign = r.amtAligncenter;
    l.headerRightAlign = r.amtAlignright;
    l.footerLeftFont = toReportFont(r.fmfleftfont);
    l.footerCenterFont = toReportFont(r.fmfcenterfont);
    l.footerRightFont = toReportFont(r.fmfrightfont);
    l.footerLeftAlign = r.amfAlignleft;
    l.footerCenterAlign = r.amfAligncenter;
    l.footerRightAlign = r.amfAlignright;
    l.mmFont = toReportFont(r.fMMFont);
    l.mjFont = toReportFont(r.fMjFont);
    l.mmAlign = r.aMMAlign;
    l.mjAlign = r.aMjAlign;
    return l;
}

// Starts from a default-constructed record, so only the members assigned below carry layout
// values.
RptInfoEx fromPageLayout(const plat::PageLayout &l)
{
    RptInfoEx r;
    r.PrintName = l.printName;
    r.PaperSize = l.paperSize;
    r.PaperWidth = l.paperWidth;
    r.PaperHeight = l.paperHeight;
    r.bStretch = l.stretch;
    r.iMarleft = l.marLeft;
    r.iMarTop = l.marTop;
    r.iMarRight = l.marRight;
    r.iMarBottom = l.marBottom;
    r.iOrient = l.orient;
    r.iTitleHeight = l.titleHeight;
    r.fTitleFont = fromReportFont(l.titleFont);
    r.aTitleAlign = l.titleAlign;
    r.iRowHeight = l.rowHeight;
    r.fRowFont = fromReportFont(l.rowFont);
    r.aRowAlign = l.rowAlign;
    r.iGztHeight = l.gztHeight;
    r.iGztspace = l.gztSpace;
    r.ckGztSign = l.gztSign;
    r.ckGztDate = l.gztDate;
    r.ckHline = l.hLine;
    r.ckZline = l.zLine;
    r.Mtlefttext = l.headerLeft;
    r.Mtcentertext = l.headerCenter;
    r.Mtrighttext = l.headerRight;
    r.Mflefttext = l.footerLeft;
    r.Mfcentertext = l.footerCenter;
    r.Mfrighttext = l.footerRight;
    r.immHeight = l.headerHeight;
    r.iMjHeight = l.footerHeight;
    r.fmtleftfont = fromReportFont(l.headerLeftFont);
    r.fmtcenterfont = fromReportFont(l.headerCenterFont);
    r.fmtrightfont = fromReportFont(l.headerRightFont);
    r.amtAlignleft = l.headerLeftAlign;
    r.amtAligncenter = l.headerCenterAlign;
    r.amtAlignright = l.headerRightAlign;
    r.fmfleftfont = fromReportFont(l.footerLeftFont);
    r.fmfcenterfont = fromReportFont(l.footerCenterFont);
    r.fmfrightfont = fromReportFont(l.footerRightFont);
    r.amfAlignleft = l.footerLeftAlign;
    r.amfAligncenter = l.footerCenterAlign;
    r.amfAlignright = l.footerRightAlign;
    r.fMMFont = fromReportFont(l.mmFont);
    r.fMjFont = fromReportFont(l.mjFont);
    r.aMMAlign = l.mmAlign;
    r.aMjAlign = l.mjAlign;
    return r;
}

// Defaults come back in two cases: there is no main form, or LoadPrintLayout reports failure. A
// partly filled record is then never converted.
plat::PageLayout loadPageLayout(IMainForm *main, const QString &report)
{
    if (!main)
        return plat::PageLayout();
    RptInfoEx r;
    if (!main->LoadPrintLayout(report, r))
        return plat::PageLayout();
    return toPageLayout(r);
}

// Reuses the renderer's conversion rather than building a QFont directly, so both paths read a
// record the same way.
QFont toQFont(const TFontRec &f)
{
    return toReportFont(f).toQFont();
}
// Starts from keep, so charset and colour survive, while face, size and style are taken from the
// Qt font.
TFontRec fromQFont(const QFont &q, const TFontRec &keep)
{
    TFontRec f = keep;
    f.fName = q.family();
    // A font sized in pixels reports a point size of -1, so the kept size is used instead of
    // writing -1.
    f.fSize = q.pointSize() > 0 ? q.pointSize() : keep.fSize;
    // The style is rebuilt from scratch: bold plus italic gives 1|2 = 3, and any other bits held
    // in keep are dropped.
    f.fStyle = (q.bold() ? 1 : 0) | (q.italic() ? 2 : 0) | (q.underline() ? 4 : 0) | (q.strikeOut() ? 8 : 0);
    return f;
}

} // namespace keskar
