// Reading back what a test produced: rows of a data set, one value from the server, the
// text of a printed PDF, a RunInfo.ini value, and the module cache the shell reads.
#pragma once

#include "platform/core/ClientDataSet.h"
#include "platform/core/DataPacket.h"
#include "platform/core/IniFile.h"
#include "platform/core/ServerCalls.h"
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// The rows of a data set from the first, the given fields of each joined by "|"; numbers
// as plain numbers ("1200", "12.5"), so display formats do not matter.
inline QStringList rowsOf(plat::ClientDataSet *ds, const QStringList &fields)
{
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next()) {
        QStringList r;
        for (const QString &f : fields) {
            const plat::Field &field = ds->fieldByName(f);
            r << (plat::isNumericType(field.type()) && !field.value().isEmptyOrNull() ? QString::number(field.asFloat())
                                                                                      : field.asString());
        }
        out << r.join(QLatin1Char('|'));
    }
    return out;
}

// The first column of the first row a query gives, as text; `none` when it gives no row.
inline QString scalar(plat::ServerCalls &calls, const QString &sql, const QString &none = QStringLiteral("<none>"))
{
    plat::ClientDataSet ds;
    if (!calls.getData(sql, ds) || ds.isEmpty())
        return none;
    ds.first();
    return ds.field(0).asString();
}

// The text of a PDF (pdftotext with the options given: by default as laid out on its pages).
inline QString pdfText(const QString &pdf, const QStringList &options = {QStringLiteral("-layout")})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            QStringList(options) << QStringLiteral("-enc") << QStringLiteral("UTF-8") << pdf << QStringLiteral("-"));
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where pdftotext finds a word on a printed PDF: the page (from 1) and the box in points.
struct PdfWordBox
{
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline QList<PdfWordBox> pdfWordBoxes(const QString &pdf, const QString &word)
{
    QList<PdfWordBox> out;
    const QString html = pdfText(pdf, {QStringLiteral("-bbox")});
    int page = 0;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page")))
            ++page;
        else if (m.captured(5) == word)
            out.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble()});
    }
    return out;
}

// Whether a word is drawn whole where its text sits: the page rendered (pdftoppm) shows ink under
// its first and its last character. A value cut off by its cell keeps its full text in the
// PDF's text layer, but leaves those places blank.
inline bool drawnWhole(const QString &pdf, const PdfWordBox &box, int characters)
{
    constexpr int dpi = 150;
    const QString base = pdf + QStringLiteral(".page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                         QString::number(box.page), QStringLiteral("-l"), QString::number(box.page),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QImage img(base + QStringLiteral(".png"));
    EXPECT_FALSE(img.isNull()) << "pdftoppm gave no page";
    const double scale = dpi / 72.0;
    const double charWidth = (box.xMax - box.xMin) / qMax(1, characters);
    const int y0 = int((box.yMin + (box.yMax - box.yMin) * 0.2) * scale);
    const int y1 = int((box.yMax - (box.yMax - box.yMin) * 0.2) * scale);
    auto inked = [&](double from, double to) {
        int dark = 0;
        for (int x = int(from * scale); x <= int(to * scale); ++x)
            for (int y = y0; y <= y1; ++y)
                if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 140)
                    ++dark;
        return dark >= 3;
    };
    return inked(box.xMin, box.xMin + charWidth * 0.9) && inked(box.xMax - charWidth * 0.9, box.xMax);
}

// A value of RunInfo.ini in the program folder (appPath ends with "/").
inline QString runInfo(const QString &appPath, const QString &section, const QString &key)
{
    return plat::IniFile(appPath + QStringLiteral("RunInfo.ini")).readString(section, key);
}

// One row of the module cache: module id, module file, class, user and, where the test
// needs it, the user's right on the module.
struct ModuleCacheRow
{
    int moduleId = 0;
    QString moduleBpl;
    QString moduleName;
    QString userId;
    std::optional<int> popedom;
};

// The module cache "xml/modulelist" under the program folder, as the shell writes it (with
// a Popedom column when the first row has a right).
inline void writeModuleCache(const QString &appPath, const QList<ModuleCacheRow> &rows)
{
    const bool withRights = !rows.isEmpty() && rows.first().popedom.has_value();
    plat::DataPacket p;
    auto add = [&](const char *name, plat::FieldType type, int size) {
        plat::FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        p.fields << d;
    };
    add("Moduleid", plat::FieldType::Integer, 4);
    add("ModuleBpl", plat::FieldType::Text, 50);
    add("ModuleName", plat::FieldType::Text, 50);
    add("Userid", plat::FieldType::Text, withRights ? 50 : 10);
    if (withRights)
        add("Popedom", plat::FieldType::Integer, 4);
    for (const ModuleCacheRow &r : rows) {
        QList<plat::Variant> values{plat::Variant(r.moduleId), plat::Variant(r.moduleBpl), plat::Variant(r.moduleName),
                                    plat::Variant(r.userId)};
        if (withRights)
            values << plat::Variant(r.popedom.value_or(0));
        p.appendRow(values);
    }
    QDir(appPath).mkpath(QStringLiteral("xml"));
    p.saveToFile(appPath + QStringLiteral("xml/modulelist"), true);
}

// A data set keeps each row's values as loaded when a change to it is posted: the old values
// an editor compares with to see a renamed key, and the copy a cancel restores. A test whose
// window relies on them asserts this first, so that a data set losing them fails the test
// instead of ending the test program in the window's cancel.
inline ::testing::AssertionResult postKeepsTheLoadedValues()
{
    plat::DataPacket p;
    plat::FieldDef key;
    key.name = QStringLiteral("k");
    key.type = plat::FieldType::Integer;
    key.size = 4;
    key.key = true;
    plat::FieldDef name;
    name.name = QStringLiteral("name");
    name.size = 20;
    p.fields = {key, name};
    p.appendRow({plat::Variant(1), plat::Variant(QStringLiteral("loaded"))});
    plat::ClientDataSet ds;
    ds.loadPacket(p);
    ds.edit();
    ds.setValue(QStringLiteral("name"), plat::Variant(QStringLiteral("changed")));
    ds.post();
    const QString old = ds.fieldByName(QStringLiteral("name")).oldValue().toString();
    if (old != QLatin1String("loaded"))
        return ::testing::AssertionFailure() << "a posted change kept no copy of the loaded row (old value \""
                                             << old.toStdString() << "\")";
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
