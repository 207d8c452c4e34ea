#include "PrintLayouts.h"

#include "platform/core/IniFile.h"
#include "platform/ui/Report.h"

#include <QTemporaryDir>

namespace shell {

namespace {

TFontRec toRec(const plat::ReportFont &f)
{
    TFontRec r;
    r.fCharset = std::uint8_t(f.charset);
    r.fColor = f.color;
    r.fSize = f.size;
    r.fName = f.name;
    r.fStyle = f.style & 15; // bold, italic, underline, strike-out
    return r;
}

plat::ReportFont toFont(const TFontRec &r)
{
    plat::ReportFont f;
    f.charset = r.fCharset;
    f.color = r.fColor;
    f.size = r.fSize;
    f.name = r.fName;
    f.style = r.fStyle;
    return f;
}

QString oneLine(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t;
}

RptInfoEx fromLayout(const plat::PageLayout &l)
{
    RptInfoEx i;
    i.PrintName = l.printName;
    i.PaperSize = l.paperSize;
    i.PaperWidth = l.paperWidth;
    i.PaperHeight = l.paperHeight;
    i.bStretch = l.stretch;
    i.iMarleft = l.marLeft;
    i.iMarTop = l.marTop;
    i.iMarRight = l.marRight;
    i.iMarBottom = l.marBottom;
    i.iOrient = l.orient;
    i.iTitleHeight = l.titleHeight;
    i.fTitleFont = toRec(l.titleFont);
    i.aTitleAlign = l.titleAlign;
    i.iRowHeight = l.rowHeight;
    i.fRowFont = toRec(l.rowFont);
    i.aRowAlign = l.rowAlign;
    i.iGztHeight = l.gztHeight;
    i.iGztspace = l.gztSpace;
    i.ckGztSign = l.gztSign;
    i.ckGztDate = l.gztDate;
    i.ckHline = l.hLine;
    i.ckZline = l.zLine;
    i.Mtlefttext = l.headerLeft;
    i.Mtcentertext = l.headerCenter;
    i.Mtrighttext = l.headerRight;
    i.Mflefttext = l.footerLeft;
    i.Mfcentertext = l.footerCenter;
    i.Mfrighttext = l.footerRight;
    i.immHeight = l.headerHeight;
    i.iMjHeight = l.footerHeight;
    i.fmtleftfont = toRec(l.headerLeftFont);
    i.fmtcenterfont = toRec(l.headerCenterFont);
    i.fmtrightfont = toRec(l.headerRightFont);
    i.amtAlignleft = l.headerLeftAlign;
    i.amtAligncenter = l.headerCenterAlign;
    i.amtAlignright = l.headerRightAlign;
    i.fmfleftfont = toRec(l.footerLeftFont);
    i.fmfcenterfont = toRec(l.footerCenterFont);
    i.fmfrightfont = toRec(l.footerRightFont);
    i.fMMFont = toRec(l.mmFont);
    i.fMjFont = toRec(l.mjFont);
    i.amfAlignleft = l.footerLeftAlign;
    i.amfAligncenter = l.footerCenterAlign;
    i.amfAlignright = l.footerRightAlign;
    i.aMMAlign = l.mmAlign;
    i.aMjAlign = l.mjAlign;
    return i;
}

plat::PageLayout toLayout(const RptInfoEx &i)
{
    plat::PageLayout l;
    l.printName = i.PrintName;
    l.paperSize = i.PaperSize;
    l.paperWidth = i.PaperWidth;
    l.paperHeight = i.PaperHeight;
    l.stretch = i.bStretch;
    l.marLeft = i.iMarleft;
    l.marTop = i.iMarTop;
    l.marRight = i.iMarRight;
    l.marBottom = i.iMarBottom;
    l.orient = i.iOrient;
    l.titleHeight = i.iTitleHeight;
    l.titleFont = toFont(i.fTitleFont);
    l.titleAlign = i.aTitleAlign;
    l.rowHeight = i.iRowHeight;
    l.rowFont = toFont(i.fRowFont);
    l.rowAlign = i.aRowAlign;
    l.gztHeight = i.iGztHeight;
    l.gztSpace = i.iGztspace;
    l.gztSign = i.ckGztSign;
    l.gztDate = i.ckGztDate;
    l.hLine = i.ckHline;
    l.zLine = i.ckZline;
    l.headerLeft = oneLine(i.Mtlefttext);
    l.headerCenter = oneLine(i.Mtcentertext);
    l.headerRight = oneLine(i.Mtrighttext);
    l.footerLeft = oneLine(i.Mflefttext);
    l.footerCenter = oneLine(i.Mfcentertext);
    l.footerRight = oneLine(i.Mfrighttext);
    l.headerHeight = i.immHeight;
    l.footerHeight = i.iMjHeight;
    l.headerLeftFont = toFont(i.fmtleftfont);
    l.headerCenterFont = toFont(i.fmtcenterfont);
    l.headerRightFont = toFont(i.fmtrightfont);
    l.headerLeftAlign = i.amtAlignleft;
    l.headerCenterAlign = i.amtAligncenter;
    l.headerRightAlign = i.amtAlignright;
    l.footerLeftFont = toFont(i.fmfleftfont);
    l.footerCenterFont = toFont(i.fmfcenterfont);
    l.footerRightFont = toFont(i.fmfrightfont);
    l.mmFont = toFont(i.fMMFont);
    l.mjFont = toFont(i.fMjFont);
    l.footerLeftAlign = i.amfAlignleft;
    l.footerCenterAlign = i.amfAligncenter;
    l.footerRightAlign = i.amfAlignright;
    l.mmAlign = i.aMMAlign;
    l.mjAlign = i.aMjAlign;
    return l;
}

} // namespace

void loadPrintLayout(const QString &iniPath, const QString &report, RptInfoEx &info)
{
    const plat::IniFile ini(iniPath);
    info = fromLayout(plat::readPageLayout(ini, report));
}

void savePrintLayout(const QString &iniPath, const QString &report, const RptInfoEx &info)
{
    plat::IniFile ini(iniPath);
    plat::writePageLayout(ini, report, toLayout(info));
}

QStringList printLayoutKeys()
{
    // The writer knows the keys: let it write the defaults into a file of its own.
    static const QStringList keys = [] {
        QStringList k;
        QTemporaryDir dir;
        try {
            plat::IniFile scratch(dir.filePath(QStringLiteral("keys.ini")));
            plat::writePageLayout(scratch, QStringLiteral("keys"), plat::PageLayout());
            k = scratch.readSection(QStringLiteral("keys"));
        } catch (const std::exception &) {
        }
        return k;
    }();
    return keys;
}

void deletePrintLayout(const QString &iniPath, const QString &report)
{
    plat::IniFile ini(iniPath);
    ini.batch([&] {
        for (const QString &key : printLayoutKeys())
            ini.deleteKey(report, key);
    });
}

bool loadGridPrintSetup(const QString &iniPath, const QString &report, const QString &scheme, RptInfo &info,
                        QStringList &schemes)
{
    const plat::IniFile ini(iniPath);
    if (!ini.sectionExists(report))
        return false;
    const int count = ini.readInteger(report, QStringLiteral("Count"), 0);
    if (count <= 0)
        return false;
    int found = 0;
    // The count is the file's word; the names present bound it.
    for (int n = 1; n <= count && ini.valueExists(report, QString::number(n)); ++n) {
        const QString name = ini.readString(report, QString::number(n));
        schemes.append(name);
        if (name.compare(scheme, Qt::CaseInsensitive) == 0)
            found = n;
    }
    if (found == 0)
        return false;
    const QString p = QString::number(found) + QLatin1Char('.');
    auto str = [&](const char *k, const QString &def = QString()) {
        return ini.readString(report, p + QString::fromLatin1(k), def);
    };
    auto num = [&](const char *k, int def) { return ini.readInteger(report, p + QString::fromLatin1(k), def); };
    auto flag = [&](const char *k, bool def) { return ini.readBool(report, p + QString::fromLatin1(k), def); };
    info.left = num("left", 1);
    info.right = num("right", 1);
    info.top = num("top", 2);
    info.bootom = num("bootom", 2);
    info.phleft = str("phleft");
    info.phcenter = str("phcenter");
    info.phright = str("phright");
    info.pfleft = str("pfleft");
    info.pfcenter = str("pfcenter");
    info.pfright = str("pfright");
    info.printFont = str("printFont", QStringLiteral("宋体"));
    info.Pghoptmalcolwidths = flag("Pghoptmalcolwidths", true);
    info.pghrowautostretch = flag("pghrowautostretch", false);
    info.pghfitGridtopagewidth = flag("pghfitGridtopagewidth", false);
    info.pghFitingbyColWidth = flag("pghFitingbyColWidth", false);
    info.pghColor = flag("pghColor", false);
    info.hText = str("hText");
    info.FText = str("FText");
    return true;
}

} // namespace shell
