// Print layouts in "WageRep.ini"; see PrintLayout.h.
#include "PrintLayout.h"

#include "platform/core/IniFile.h"

namespace {

// Default font name for every font's fName key, shared by the page-layout fonts and the
// grid-scheme printFont.
const QString kSong = QStringLiteral("宋体");

// One walk over the page layout, in the order the keys are written; the visitor reads,
// writes or deletes each key.
template <class V>
void visitLayout(RptInfoEx& r, V& v)
{
    // Each call pairs one key with a field and its default; the Reader assigns the default when
    // the key is absent, while Writer and KeyLister ignore it. Adding a field here adds it to
    // loading, saving, deleting and PrintLayoutKeys at once, and moves every later key in the
    // written order.
    v.text("PrintName", r.PrintName, QString());
    v.integer("PaperSize", r.PaperSize, 9);
    v.integer("PaperWidth", r.PaperWidth, 210);
    v.integer("PaperHeight", r.PaperHeight, 297);
    v.boolean("bStretch", r.bStretch, false);
    v.integer("iMarleft", r.iMarleft, 10);
    v.integer("iMarTop", r.iMarTop, 10);
    v.integer("iMarRight", r.iMarRight, 10);
    v.integer("iMarBottom", r.iMarBottom, 10);
    v.integer("iOrient", r.iOrient, 1);
    v.decimal("iTitleHeight", r.iTitleHeight, 10);
    // A font counts as five keys: prefix.fCharset, .fColor, .fSize, .fName and .fStyle. The flag
    // picks the headline defaults, size 14 and style 1, instead of 9 and 0.
    v.font("fTitleFont", r.fTitleFont, false);
    v.integer("aTitleAlign", r.aTitleAlign, 2);
    v.decimal("iRowHeight", r.iRowHeight, 5);
    v.font("fRowFont", r.fRowFont, false);
    v.integer("aRowAlign", r.aRowAlign, 2);
    v.decimal("iGztHeight", r.iGztHeight, 19.44);
    v.decimal("iGztspace", r.iGztspace, 10);
    v.boolean("ckGztSign", r.ckGztSign, false);
    v.boolean("ckGztDate", r.ckGztDate, false);
    v.boolean("ckHline", r.ckHline, true);
    v.boolean("ckZline", r.ckZline, true);
    v.line("Mtlefttext", r.Mtlefttext, QStringLiteral("报表日期:[报表日期]"));
    v.line("Mtcentertext", r.Mtcentertext, QStringLiteral("[单位名称]"));
    v.line("Mtrighttext", r.Mtrighttext, QStringLiteral("单位:元"));
    v.line("Mflefttext", r.Mflefttext, QStringLiteral("制表:          复核: "));
    v.line("Mfcentertext", r.Mfcentertext, QStringLiteral("报表日期:[报表日期]"));
    v.line("Mfrighttext", r.Mfrighttext, QStringLiteral("第[PAGE#]页"));
    v.decimal("immHeight", r.immHeight, 30);
    v.decimal("iMjHeight", r.iMjHeight, 30);
    v.font("fmtleftfont", r.fmtleftfont, false);
    v.font("fmtcenterfont", r.fmtcenterfont, true);
    v.font("fmtrightfont", r.fmtrightfont, false);
    v.integer("amtAlignleft", r.amtAlignleft, 0);
    v.integer("amtAligncenter", r.amtAligncenter, 2);
    v.integer("amtAlignright", r.amtAlignright, 1);
    v.font("fmfleftfont", r.fmfleftfont, false);
    v.font("fmfcenterfont", r.fmfcenterfont, false);
    v.font("fmfrightfont", r.fmfrightfont, false);
    v.font("fMMFont", r.fMMFont, false);
    v.font("fMjFont", r.fMjFont, false);
    v.integer("amfAlignleft", r.amfAlignleft, 0);
    v.integer("amfAligncenter", r.amfAligncenter, 2);
    v.integer("amfAlignright", r.amfAlignright, 1);
    v.integer("aMMAlign", r.aMMAlign, 2);
    v.integer("aMjAlign", r.aMjAlign, 2);
}

// Visitors see fonts as their five keys.
template <class Derived>
struct FontKeys
{
    // Shared by the three visitors through CRTP: the calls go to Derived's integerKey and textKey,
    // so reading, writing and listing expand a font the same way.
    void font(const char* prefix, TFontRec& f, bool headline)
    {
        auto& self = static_cast<Derived&>(*this);
        const QString p = QString::fromLatin1(prefix);
        // fCharset and fColor go through an int local because integerKey takes int&. The masked
        // byte is stored back only after the key has been read or written.
        int charset = f.fCharset;
        self.integerKey(p + QStringLiteral(".fCharset"), charset, 134);
        // Keeps the low byte only; a stored 390 reads back as 390 & 0xFF = 134.
        f.fCharset = std::uint8_t(charset & 0xFF);
        int color = f.fColor;
        self.integerKey(p + QStringLiteral(".fColor"), color, 0);
        f.fColor = color;
        // The default depends on headline: fTitleFont and fmtcenterfont default to size 14, all
        // other fonts to 9.
        self.integerKey(p + QStringLiteral(".fSize"), f.fSize, headline ? 14 : 9);
        self.textKey(p + QStringLiteral(".fName"), f.fName, kSong);
        self.integerKey(p + QStringLiteral(".fStyle"), f.fStyle, headline ? 1 : 0);
        f.fStyle &= 15;  // bold, italic, underline, strike-out; higher bits ignored
    }
    // Plain keys are turned from Latin-1 names into QString here, so visitLayout passes string
    // literals.
    void integer(const char* k, int& v, int def) { static_cast<Derived&>(*this).integerKey(QString::fromLatin1(k), v, def); }
    void text(const char* k, QString& v, const QString& def) { static_cast<Derived&>(*this).textKey(QString::fromLatin1(k), v, def); }
};

// Holds references to the ini file and the section name, so it must not outlive the call that made
// it; every read takes its default from visitLayout.
struct Reader : FontKeys<Reader>
{
    const plat::IniFile& ini;
    const QString& section;
    Reader(const plat::IniFile& i, const QString& s) : ini(i), section(s) {}
    void integerKey(const QString& k, int& v, int def) { v = ini.readInteger(section, k, def); }
    void textKey(const QString& k, QString& v, const QString& def) { v = ini.readString(section, k, def); }
    void line(const char* k, QString& v, const QString& def) { textKey(QString::fromLatin1(k), v, def); }
    void boolean(const char* k, bool& v, bool def) { v = ini.readBool(section, QString::fromLatin1(k), def); }
    void decimal(const char* k, double& v, double def) { v = ini.readFloat(section, QString::fromLatin1(k), def); }
};

// Writes each field's current value and ignores the defaults. The fields come from a non-const
// copy because font() masks fStyle and fCharset after writing them.
struct Writer : FontKeys<Writer>
{
    plat::IniFile& ini;
    const QString& section;
    Writer(plat::IniFile& i, const QString& s) : ini(i), section(s) {}
    void integerKey(const QString& k, int& v, int) { ini.writeInteger(section, k, v); }
    void textKey(const QString& k, QString& v, const QString&) { ini.writeString(section, k, v); }
    // Header and footer lines are stored without CR and LF, with the pieces joined directly:
    // "a\r\nb" is saved as "ab".
    void line(const char* k, QString& v, const QString&)
    {
        QString one = v;
        one.remove(QLatin1Char('\r'));
        one.remove(QLatin1Char('\n'));
        ini.writeString(section, QString::fromLatin1(k), one);
    }
    void boolean(const char* k, bool& v, bool) { ini.writeBool(section, QString::fromLatin1(k), v); }
    void decimal(const char* k, double& v, double) { ini.writeFloat(section, QString::fromLatin1(k), v); }
};

// Collects key names only, in call order, so the list matches the order in which Writer writes the
// keys.
struct KeyLister : FontKeys<KeyLister>
{
    QStringList keys;
    void integerKey(const QString& k, int&, int) { keys << k; }
    void textKey(const QString& k, QString&, const QString&) { keys << k; }
    void line(const char* k, QString&, const QString&) { keys << QString::fromLatin1(k); }
    void boolean(const char* k, bool&, bool) { keys << QString::fromLatin1(k); }
    void decimal(const char* k, double&, double) { keys << QString::fromLatin1(k); }
};

// Only code units below 128 are lowered, so "Scheme" matches "SCHEME" but other letters must match
// exactly. Texts of different length in UTF-16 units never match.
bool sameAsciiIgnoringCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x.unicode() < 128)
            x = x.toLower();
        if (y.unicode() < 128)
            y = y.toLower();
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// A default-constructed layout serves only as a target for the visitor's references; the values
// are never read.
QStringList PrintLayoutKeys()
{
    RptInfoEx scratch;
    KeyLister lister;
    visitLayout(scratch, lister);
    return lister.keys;
}

// Returns true even when the file or section is absent; every field then takes its default.
bool LoadPrintLayoutFile(const QString& fileName, const QString& report, RptInfoEx& info)
{
    const plat::IniFile ini(fileName);
    Reader reader(ini, report);
    visitLayout(info, reader);
    return true;
}

void SavePrintLayoutFile(const QString& fileName, const QString& report, const RptInfoEx& info)
{
    plat::IniFile ini(fileName);
    // The copy keeps the caller's const layout unchanged while the Writer masks font style and
    // charset.
    RptInfoEx copy = info;
    // All 86 writes run inside one ini.batch call on the same open file.
    ini.batch([&] {
        Writer writer(ini, report);
        visitLayout(copy, writer);
    });
}

void DeletePrintLayoutFile(const QString& fileName, const QString& report)
{
    plat::IniFile ini(fileName);
    ini.batch([&] {
        // Deletes only the names PrintLayoutKeys produces; other keys of the report's section are
        // left.
        for (const QString& key : PrintLayoutKeys())
            ini.deleteKey(report, key);
    });
}

// Layout of the section: "Count" gives the number of schemes, keys "1".."Count" hold their names,
// and each scheme's fields sit under keys prefixed by its number ("2.left" for scheme 2).
bool LoadGridPrintSetupFile(const QString& fileName, const QString& report, const QString& scheme, RptInfo& info,
                            QStringList& schemes)
{
    const plat::IniFile ini(fileName);
    if (!ini.sectionExists(report))
        return false;
    // Returns false with schemes unchanged when the section is missing or Count is zero or below.
    const int count = ini.readInteger(report, QStringLiteral("Count"), 0);
    if (count <= 0)
        return false;
    int found = 0;
    // schemes is appended to, not cleared, and gets every name even when none matches and false is
    // returned.
    for (int n = 1; n <= count; ++n) {
        const QString name = ini.readString(report, QString::number(n));
        schemes << name;
        // The loop keeps going after a match, so among equal names the highest number wins.
        if (sameAsciiIgnoringCase(name, scheme))
            found = n;
    }
    if (found == 0)
        return false;
    // With found = 3 the prefix is "3.", so fields are read from keys such as "3.top" and
    // "3.phleft".
    const QString p = QString::number(found) + QLatin1Char('.');
    auto i = [&](const char* k, int def) { return ini.readInteger(report, p + QString::fromLatin1(k), def); };
    auto s = [&](const char* k, const QString& def = QString()) {
        return ini.readString(report, p + QString::fromLatin1(k), def);
    };
    auto b = [&](const char* k, bool def) { return ini.readBool(report, p + QString::fromLatin1(k), def); };
    info.left = i("left", 1);
    info.right = i("right", 1);
    info.top = i("top", 2);
    info.bootom = i("bootom", 2);
    info.phleft = s("phleft");
    info.phcenter = s("phcenter");
    info.phright = s("phright");
    info.pfleft = s("pfleft");
    info.pfcenter = s("pfcenter");
    info.pfright = s("pfright");
    info.printFont = s("printFont", kSong);
    info.Pghoptmalcolwidths = b("Pghoptmalcolwidths", true);
    info.pghrowautostretch = b("pghrowautostretch", false);
    info.pghfitGridtopagewidth = b("pghfitGridtopagewidth", false);
    info.pghFitingbyColWidth = b("pghFitingbyColWidth", false);
    info.pghColor = b("pghColor", false);
    info.hText = s("hText");
    info.FText = s("FText");
    return true;
}
