// RptInfoEx <-> report engine layout and fonts.
#include "ReportLayout.h"

namespace keskar {

plat::ReportFont toReportFont(const TFontRec &f)
{
    plat::ReportFont r;
    r.charset = f.fCharset;
    r.color = f.fColor;
    r.size = f.fSize > 0 ? f.fSize : 9;
    r.name = f.fName.isEmpty() ? QStringLiteral("宋体") : f.fName;
    r.style = f.fStyle & 0xF;
    return r;
}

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

QFont toQFont(const TFontRec &f)
{
    QFont q(f.fName.isEmpty() ? QStringLiteral("宋体") : f.fName);
    q.setPointSize(f.fSize > 0 ? f.fSize : 9);
    q.setBold(f.fStyle & 1);
    q.setItalic(f.fStyle & 2);
    q.setUnderline(f.fStyle & 4);
    q.setStrikeOut(f.fStyle & 8);
    return q;
}

TFontRec fromQFont(const QFont &q, const TFontRec &keep)
{
    TFontRec f = keep;
    f.fName = q.family();
    f.fSize = q.pointSize() > 0 ? q.pointSize() : keep.fSize;
    f.fStyle = (q.bold() ? 1 : 0) | (q.italic() ? 2 : 0) | (q.underline() ? 4 : 0) | (q.strikeOut() ? 8 : 0);
    return f;
}

} // namespace keskar
