/*
 * Reads and writes the pay sheet's remembered numbers as decimal text through the common
 * functions' run information, all under one section.
 */
#include "SheetSettings.h"

#include "interfaces/MainIntf.h"

namespace {
const QString kSection = QStringLiteral("TFmWage");

std::optional<int> readNumber(ICommonFunction *cf, const QString &key)
{
    QString text;
    // A null common-functions object, a failed read or text that is not an integer gives no value,
    // so callers keep their defaults.
    if (!cf || !cf->ReadRunInfo(kSection, key, text))
        return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void writeNumber(ICommonFunction *cf, const QString &key, int n)
{
    if (cf)
        cf->SaveRunInfo(kSection, key, QString::number(n));
}
} // namespace

std::optional<int> wage::savedTreeWidth(ICommonFunction *cf)
{
    return readNumber(cf, QStringLiteral("width"));
}

void wage::saveTreeWidth(ICommonFunction *cf, int width)
{
    writeNumber(cf, QStringLiteral("width"), width);
}

std::optional<int> wage::savedFrozenColumns(ICommonFunction *cf)
{
    return readNumber(cf, QStringLiteral("ForCols"));
}

void wage::saveFrozenColumns(ICommonFunction *cf, int columns)
{
    writeNumber(cf, QStringLiteral("ForCols"), columns);
}
