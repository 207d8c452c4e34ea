/*
 * Reads and writes report page layouts and named grid-print schemes in an INI file. Page layouts
 * go through plat's readPageLayout/writePageLayout, with keskar converting to and from RptInfoEx.
 * Deleting removes exactly the keys the writer would produce; these are found once by writing a
 * default layout into a scratch file. A grid scheme section holds a Count, names numbered
 * 1..Count, and per-scheme keys prefixed by the scheme's number. loadGridPrintSetup fills an
 * RptInfo from these, and applyGridPrintSetup copies that RptInfo onto a printer.
 */
#include "PrintLayouts.h"

#include "platform/core/IniFile.h"
#include "platform/ui/Report.h"
#include "platform/ui/ReportGridPrinter.h"
#include "ReportLayout.h"

#include <QTemporaryDir>

namespace shell {


void loadPrintLayout(const QString &iniPath, const QString &report, RptInfoEx &info)
{
    const plat::IniFile ini(iniPath);
    // info is replaced as a whole, not merged with what it held.
    info = keskar::fromPageLayout(plat::readPageLayout(ini, report));
}

void savePrintLayout(const QString &iniPath, const QString &report, const RptInfoEx &info)
{
    plat::IniFile ini(iniPath);
    plat::writePageLayout(ini, report, keskar::toPageLayout(info));
}

QStringList printLayoutKeys()
{
    // The writer knows the keys: let it write the defaults into a file of its own.
    static const QStringList keys = [] {
        QStringList k;
        // QTemporaryDir removes its folder and the scratch file when the lambda returns.
        QTemporaryDir dir;
        try {
            plat::IniFile scratch(dir.filePath(QStringLiteral("keys.ini")));
            // A default PageLayout is written under section "keys", so reading that section back
            // lists every key the writer emits.
            plat::writePageLayout(scratch, QStringLiteral("keys"), plat::PageLayout());
            k = scratch.readSection(QStringLiteral("keys"));
        } catch (const std::exception &) {
        }
        return k;
    }();
    // The list is built only once per process. If the scratch write throws, the empty list stays
    // cached and deletePrintLayout deletes nothing for the rest of the run.
    return keys;
}

void deletePrintLayout(const QString &iniPath, const QString &report)
{
    plat::IniFile ini(iniPath);
    // Only the listed keys are deleted, all inside one batch call; the section's other keys
    // remain.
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
    // A missing, zero or negative Count returns false before schemes is touched.
    if (count <= 0)
        return false;
    // found is the 1-based number of the matching name; a later equal name overwrites it. For the
    // names "A", "b", "a" and the scheme "A", found is 3. The loop also stops at the first missing
    // number: with Count=5 but only keys 1 and 2, two names are read. schemes is appended to, not
    // cleared.
    int found = 0;
    // The count is the file's word; the names present bound it.
    for (int n = 1; n <= count && ini.valueExists(report, QString::number(n)); ++n) {
        const QString name = ini.readString(report, QString::number(n));
        schemes.append(name);
        if (name.compare(scheme, Qt::CaseInsensitive) == 0)
            found = n;
    }
    // Without a match, schemes still holds the names read and info is untouched.
    if (found == 0)
        return false;
    // For found=3 the prefix is "3.", so the margin is read from "3.left".
    const QString p = QString::number(found) + QLatin1Char('.');
    auto str = [&](const char *k, const QString &def = QString()) {
        return ini.readString(report, p + QString::fromLatin1(k), def);
    };
    auto num = [&](const char *k, int def) { return ini.readInteger(report, p + QString::fromLatin1(k), def); };
    auto flag = [&](const char *k, bool def) { return ini.readBool(report, p + QString::fromLatin1(k), def); };
    // Key strings are matched against the file exactly as spelled, so renaming a field must keep
    // its string. Missing keys give margins of 1, 1, 2 and 2.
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

void applyGridPrintSetup(const RptInfo &info, plat::GridPrinter &printer)
{
    printer.beforeGridText = info.hText;
    printer.afterGridText = info.FText;
    printer.page.marBottom = info.bootom;
    printer.page.marTop = info.top;
    printer.page.marLeft = info.left;
    printer.page.marRight = info.right;
    printer.page.headerLeft = info.phleft;
    printer.page.headerCenter = info.phcenter;
    printer.page.headerRight = info.phright;
    printer.page.footerLeft = info.pfleft;
    printer.page.footerCenter = info.pfcenter;
    printer.page.footerRight = info.pfright;
    printer.setFontName(info.printFont);
    // A flag that is on adds its option; one that is off leaves the option as it was.
    const std::pair<bool, int> flags[] = {
        {info.Pghoptmalcolwidths, plat::GridPrinter::OptimalColumnWidths},
        {info.pghrowautostretch, plat::GridPrinter::RowAutoStretch},
        {info.pghfitGridtopagewidth, plat::GridPrinter::FitToPageWidth},
        {info.pghColor, plat::GridPrinter::Colored},
        {info.pghFitingbyColWidth, plat::GridPrinter::FitByColumnWidths},
    };
    // Options are only OR'd in, so any option already set on the printer stays set whatever the
    // flags.
    for (const auto &[on, bit] : flags)
        if (on)
            printer.options |= bit;
}

} // namespace shell
