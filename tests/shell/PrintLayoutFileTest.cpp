// Print layouts in "WageRep.ini": defaults, round trip, deletion, grid-print
// schemes, and a scheme applied to the grid printer.
#include "PrintLayouts.h"

#include "platform/core/IniFile.h"
#include "platform/ui/ReportGridPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks every part of a font record against the default face, charset and colour, with only size
// and style varying; which names the font in any failure message.
void expectFont(const TFontRec& f, int size, int style, const char* which)
{
    EXPECT_EQ(f.fName, QStringLiteral("宋体")) << which;
    EXPECT_EQ(f.fSize, size) << which;
    EXPECT_EQ(f.fStyle, style) << which;
    EXPECT_EQ(f.fCharset, 134) << which;
    EXPECT_EQ(f.fColor, 0) << which;
}

}  // namespace

// The temporary directory is empty, so the load reads a file that does not exist yet and must fill
// every field with its default.
TEST(PrintLayoutFile, NeverSavedGivesDefaults)
{
    QTemporaryDir dir;
    RptInfoEx r;
    shell::loadPrintLayout(dir.filePath(QStringLiteral("WageRep.ini")), QStringLiteral("工资表"), r);
    EXPECT_EQ(r.PrintName, QString());
    EXPECT_EQ(r.PaperSize, 9);
    EXPECT_EQ(r.PaperWidth, 210);
    EXPECT_EQ(r.PaperHeight, 297);
    // Only the sum of the four margins is pinned, so the defaults may be shared among them in any
    // way that totals 40.
    EXPECT_EQ(r.iMarleft + r.iMarTop + r.iMarRight + r.iMarBottom, 40);
    EXPECT_EQ(r.iOrient, 1);
    EXPECT_EQ(r.iTitleHeight, 10);
    EXPECT_EQ(r.iRowHeight, 5);
    EXPECT_EQ(r.immHeight, 30);
    EXPECT_EQ(r.iMjHeight, 30);
    // An exact double comparison: the default must equal the literal 19.44, so a value computed by
    // arithmetic could fail here.
    EXPECT_EQ(r.iGztHeight, 19.44);
    EXPECT_EQ(r.aTitleAlign, 2);
    EXPECT_EQ(r.aRowAlign, 2);
    EXPECT_EQ(r.amtAlignright, 1);
    EXPECT_TRUE(r.ckHline);
    EXPECT_TRUE(r.ckZline);
    EXPECT_FALSE(r.bStretch);
    EXPECT_EQ(r.Mtlefttext, QStringLiteral("报表日期:[报表日期]"));
    EXPECT_EQ(r.Mtcentertext, QStringLiteral("[单位名称]"));
    EXPECT_EQ(r.Mtrighttext, QStringLiteral("单位:元"));
    EXPECT_EQ(r.Mflefttext, QStringLiteral("制表:          复核: "));
    EXPECT_EQ(r.Mfcentertext, QStringLiteral("报表日期:[报表日期]"));
    EXPECT_EQ(r.Mfrighttext, QStringLiteral("第[PAGE#]页"));
    // The header centre font is the only default that is larger and styled; every other font uses
    // size 9 and style 0.
    expectFont(r.fmtcenterfont, 14, 1, "header centre");
    for (const TFontRec* f : {&r.fTitleFont, &r.fRowFont, &r.fmtleftfont, &r.fmtrightfont, &r.fmfleftfont,
                              &r.fmfcenterfont, &r.fmfrightfont, &r.fMMFont, &r.fMjFont})
        expectFont(*f, 9, 0, "plain font");
    // Pins the number of keys a layout writes; adding or removing a field of the record must
    // update this count.
    EXPECT_EQ(shell::printLayoutKeys().size(), 86);
}

TEST(PrintLayoutFile, RoundTripAndDelete)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("WageRep.ini"));
    RptInfoEx r;
    shell::loadPrintLayout(file, QStringLiteral("月报"), r);
    r.PrintName = QStringLiteral("PDF 打印机");
    // Each value set here differs from its default, so the reload proves it came from the file.
    r.PaperSize = 256;
    r.iOrient = 0;
    r.iRowHeight = 6.35;
    r.fTitleFont.fCharset = 0;
    r.fMjFont.fCharset = 1;
    r.fRowFont.fStyle = 5;
    r.fRowFont.fColor = 255;
    r.ckHline = false;
    // The CR LF here checks what a line break becomes after a save and reload.
    r.Mtcentertext = QStringLiteral("第一行\r\n第二行");
    shell::savePrintLayout(file, QStringLiteral("月报"), r);

    RptInfoEx back;
    shell::loadPrintLayout(file, QStringLiteral("月报"), back);
    EXPECT_EQ(back.PrintName, r.PrintName);
    EXPECT_EQ(back.PaperSize, 256);
    EXPECT_EQ(back.iOrient, 0);
    EXPECT_EQ(back.iRowHeight, 6.35);
    EXPECT_EQ(back.fTitleFont.fCharset, 0);
    EXPECT_EQ(back.fMjFont.fCharset, 1);
    // Style 5 round-trips whole, so the bits worth 1 and 4 are both kept.
    EXPECT_EQ(back.fRowFont.fStyle, 5);
    EXPECT_EQ(back.fRowFont.fColor, 255);
    EXPECT_FALSE(back.ckHline);
    EXPECT_EQ(back.Mtcentertext, QStringLiteral("第一行第二行"));  // one line, joined directly
    EXPECT_EQ(back.iGztHeight, 19.44);

    // Keys written by hand in another letter case are found; higher style bits are ignored.
    {
        // The file is written through a separate IniFile object, which goes out of scope at the
        // end of the block before the next load reads the file.
        plat::IniFile ini(file);
        ini.writeString(QStringLiteral("月报"), QStringLiteral("FROWFONT.FSIZE"), QStringLiteral("12"));
        // 17 comes back as 1: the bit worth 16 is dropped and the bit worth 1 kept.
        ini.writeString(QStringLiteral("月报"), QStringLiteral("fRowFont.fStyle"), QStringLiteral("17"));
        ini.writeString(QStringLiteral("月报"), QStringLiteral("iTitleHeight"), QStringLiteral("tall"));
        // Count is not a layout key; it is planted so that deletion can be shown to leave it in
        // place.
        ini.writeString(QStringLiteral("月报"), QStringLiteral("Count"), QStringLiteral("1"));
    }
    shell::loadPrintLayout(file, QStringLiteral("月报"), back);
    EXPECT_EQ(back.fRowFont.fSize, 12);
    EXPECT_EQ(back.fRowFont.fStyle, 1);
    EXPECT_EQ(back.iTitleHeight, 10);  // not a number: the default

    // Deleting restores the defaults and keeps the other keys of the section.
    shell::deletePrintLayout(file, QStringLiteral("月报"));
    shell::loadPrintLayout(file, QStringLiteral("月报"), back);
    EXPECT_EQ(back.PaperSize, 9);
    EXPECT_EQ(back.Mtcentertext, QStringLiteral("[单位名称]"));
    EXPECT_EQ(plat::IniFile(file).readString(QStringLiteral("月报"), QStringLiteral("Count")), QStringLiteral("1"));
}

TEST(PrintLayoutFile, GridPrintSchemes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("WageRep.ini"));
    RptInfo info;
    QStringList names;
    // With no file at all, no scheme can be found.
    EXPECT_FALSE(shell::loadGridPrintSetup(file, QStringLiteral("R"), QStringLiteral("A"), info, names));
    {
        plat::IniFile ini(file);
        // Section R gets a key but no Count, so it exists yet still yields no schemes below.
        ini.writeString(QStringLiteral("R"), QStringLiteral("PaperSize"), QStringLiteral("9"));
        ini.writeString(QStringLiteral("S"), QStringLiteral("Count"), QStringLiteral("3"));
        // Scheme names sit under the keys 1 to Count, and a scheme's settings under keys prefixed
        // with its number, such as 3.left.
        ini.writeString(QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("Wide"));
        ini.writeString(QStringLiteral("S"), QStringLiteral("2"), QStringLiteral("Narrow"));
        // narrow equals Narrow apart from letter case, so a lookup for NARROW settles on scheme 3,
        // whose settings are written next.
        ini.writeString(QStringLiteral("S"), QStringLiteral("3"), QStringLiteral("narrow"));
        ini.writeString(QStringLiteral("S"), QStringLiteral("3.left"), QStringLiteral("7"));
        ini.writeString(QStringLiteral("S"), QStringLiteral("3.pghColor"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("S"), QStringLiteral("3.hText"), QStringLiteral("前言"));
    }
    // A section without Count: false and no names.
    EXPECT_FALSE(shell::loadGridPrintSetup(file, QStringLiteral("R"), QStringLiteral("A"), info, names));
    EXPECT_TRUE(names.isEmpty());
    // Names compare without ASCII case; the last equal one counts; absent keys take defaults.
    EXPECT_TRUE(shell::loadGridPrintSetup(file, QStringLiteral("S"), QStringLiteral("NARROW"), info, names));
    EXPECT_EQ(names, (QStringList{"Wide", "Narrow", "narrow"}));
    EXPECT_EQ(info.left, 7);
    // right, bootom, the column-width flag and the font are absent from the file, so they take
    // their defaults.
    EXPECT_EQ(info.right, 1);
    EXPECT_EQ(info.bootom, 2);
    EXPECT_TRUE(info.pghColor);
    EXPECT_TRUE(info.Pghoptmalcolwidths);
    EXPECT_EQ(info.printFont, QStringLiteral("宋体"));
    EXPECT_EQ(info.hText, QStringLiteral("前言"));
    names.clear();
    // An unknown name gives false, yet names was cleared first and still comes back with all three
    // entries, so the list is filled even when the lookup fails.
    EXPECT_FALSE(shell::loadGridPrintSetup(file, QStringLiteral("S"), QStringLiteral("Tall"), info, names));
    EXPECT_EQ(names.size(), 3);
}

TEST(PrintLayoutFile, ApplyingASchemeSetsThePrinterAndOnlyAddsOptions)
{
    plat::GridPrinter printer;
    printer.options = plat::GridPrinter::Colored;
    RptInfo none; // every flag off
    // Cleared explicitly so that this scheme sets no option flag at all.
    none.Pghoptmalcolwidths = false;
    shell::applyGridPrintSetup(none, printer);
    // Colored survives: applying a scheme only adds option bits and never clears them.
    EXPECT_EQ(printer.options, int(plat::GridPrinter::Colored));

    RptInfo info;
    info.left = 15;
    info.right = 12;
    info.top = 20;
    info.bootom = 25;
    info.hText = QStringLiteral("说明:\n本月数据");
    info.FText = QStringLiteral("审核:");
    info.phleft = QStringLiteral("[单位名称]");
    info.pfright = QStringLiteral("第[PAGE#]页");
    info.printFont = QStringLiteral("黑体");
    info.Pghoptmalcolwidths = false;
    info.pghfitGridtopagewidth = true;
    info.pghFitingbyColWidth = true;
    shell::applyGridPrintSetup(info, printer);
    // Pghoptmalcolwidths is false, so only the two fit flags join Colored.
    EXPECT_EQ(printer.options, plat::GridPrinter::Colored | plat::GridPrinter::FitToPageWidth
                                   | plat::GridPrinter::FitByColumnWidths);
    EXPECT_EQ(printer.page.marLeft, 15);
    EXPECT_EQ(printer.page.marRight, 12);
    EXPECT_EQ(printer.page.marTop, 20);
    EXPECT_EQ(printer.page.marBottom, 25);
    EXPECT_EQ(printer.page.headerLeft, QStringLiteral("[单位名称]"));
    // The scheme gave no header centre text, so the printer's header centre is empty.
    EXPECT_EQ(printer.page.headerCenter, QString());
    EXPECT_EQ(printer.page.footerRight, QStringLiteral("第[PAGE#]页"));
    // The single print font name goes to the row font and the header fonts alike.
    EXPECT_EQ(printer.page.rowFont.name, QStringLiteral("黑体"));
    EXPECT_EQ(printer.page.headerCenterFont.name, QStringLiteral("黑体"));

    // What the scheme set is what prints: texts before and after the grid, the
    // header with its variable, the left margin.
    plat::ClientDataSet ds;
    ds.createDataSet({plat::FieldDef{QStringLiteral("n"), plat::FieldType::Integer, 4}});
    ds.appendRecord({plat::Variant(7)});
    // Variables are name=value strings; the [单位名称] placeholder in headerLeft is replaced by this
    // value in the printed text.
    printer.setVariables({QStringLiteral("单位名称=顺达泵车")});
    plat::GridPrintColumn column;
    column.fieldName = QStringLiteral("n");
    column.title = QStringLiteral("编号");
    column.width = 80;
    // One column and one record fit on a single page.
    const plat::ReportDocument doc = printer.layout({column}, ds);
    ASSERT_EQ(doc.pages.size(), 1);
    QStringList texts;
    // Starts far to the right so that the first item's x always lowers it.
    double leftmost = 1e9;
    for (const auto &it : doc.pages[0].items) {
        texts << it.text;
        leftmost = qMin(leftmost, it.rect.x());
    }
    // The newline in the header text splits it into two items, [PAGE#] becomes 1 on the only page,
    // and 7 is the single record's field value.
    for (const char *t : {"说明:", "本月数据", "审核:", "顺达泵车", "第1页", "7"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(leftmost, 54); // 15 mm
}
