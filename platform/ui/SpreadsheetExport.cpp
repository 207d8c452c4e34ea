#include "SpreadsheetExport.h"

#include "Environment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>

namespace plat {

namespace {
QString &folderSlot()
{
    static QString f;
    return f;
}
bool &openSlot()
{
    static bool open = true;
    return open;
}
} // namespace

QString exportFolder()
{
    if (!folderSlot().isEmpty())
        return folderSlot();
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/Export");
}

void setExportFolder(const QString &folder)
{
    folderSlot() = folder;
}

void setOpenExportedFiles(bool open)
{
    openSlot() = open;
}

bool openExportedFiles()
{
    return openSlot();
}

QString exportText(const Field &field, const Variant &value)
{
    if (value.isEmptyOrNull())
        return QString();
    if (isNumericType(field.type()))
        return field.type() == FieldType::Integer ? QString::number(value.toInt64())
                                                  : QString::number(value.toDouble(), 'g', 15);
    return field.formatValue(value);
}

QList<ExportColumn> exportColumns(const DataGrid &grid)
{
    QList<ExportColumn> out;
    for (int c : grid.visibleColumns()) {
        const GridColumn &col = grid.column(c);
        ExportColumn e;
        e.fieldName = col.fieldName;
        e.title = grid.model()->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QString());
        e.footer = col.footer;
        e.footerText = col.footerText;
        out.append(e);
    }
    return out;
}

void writeWorkbook(const QString &path, const ClientDataSet &ds, const QList<ExportColumn> &columns,
                   const ExportProgress &progress, const WorkbookStyle &style)
{
    // Written beside the target and renamed at the end, so a failed or stopped
    // export leaves no partial file.
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    const QByteArray tmpName = QFile::encodeName(tmp);
    lxw_workbook *wb = workbook_new(tmpName.constData());
    if (!wb)
        throw ExportError(QStringLiteral("无法创建文件 %1").arg(path).toStdString());
    const QByteArray sheetName = style.sheetName.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!ws) {
        workbook_close(wb);
        QFile::remove(tmp);
        throw ExportError(QStringLiteral("无效的工作表名称: %1").arg(style.sheetName).toStdString());
    }
    const QByteArray fontName = style.fontName.toUtf8();
    lxw_format *text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    lxw_format *caption = workbook_add_format(wb);
    format_set_num_format(caption, "@");
    if (!fontName.isEmpty()) {
        format_set_font_name(text, fontName.constData());
        format_set_font_name(caption, fontName.constData());
    }
    if (style.boldCaptions)
        format_set_bold(caption);

    QList<int> fields;
    for (const auto &c : columns)
        fields.append(ds.fieldIndex(c.fieldName));

    auto put = [&](int row, int col, const QString &s, lxw_format *format) {
        const QByteArray u = s.toUtf8();
        worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), u.constData(), format);
    };
    for (int c = 0; c < columns.size(); ++c)
        put(0, c, columns[c].title, caption);
    const int count = ds.isActive() ? ds.recordCount() : 0;
    bool stopped = false;
    for (int r = 0; r < count && !stopped; ++r) {
        if (progress && !progress(r + 1, count)) {
            stopped = true;
            break;
        }
        for (int c = 0; c < columns.size(); ++c) {
            if (fields[c] < 0)
                continue;
            const Field &f = ds.field(fields[c]);
            put(r + 1, c, exportText(f, ds.valueAt(r, fields[c])), text);
        }
    }
    // Footer row: two rows below the last data row (row 3 when there is none).
    const int footerRow = count + 2;
    for (int c = 0; c < columns.size() && !stopped; ++c)
        if (columns[c].footer != FooterKind::None)
            put(footerRow, c, columns[c].footer == FooterKind::StaticText ? columns[c].footerText : QString(), text);
    const lxw_error err = workbook_close(wb);
    if (stopped) {
        QFile::remove(tmp);
        throw ExportError("导出已取消");
    }
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmp);
        throw ExportError(QStringLiteral("无法写入文件 %1: %2").arg(path, QString::fromUtf8(lxw_strerror(err))).toStdString());
    }
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw ExportError(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
    }
}

QString exportGridToSpreadsheet(const DataGrid &grid, const QString &title, const ExportProgress &progress)
{
    ClientDataSet *ds = grid.dataSet();
    if (!ds)
        throw ExportError("表格数据源为空.");
    const QString dir = exportFolder();
    if (!QDir().mkpath(dir))
        throw ExportError(QStringLiteral("无法创建文件夹 %1").arg(dir).toStdString());
    QString name = title.trimmed().isEmpty() ? QStringLiteral("Export") : title.trimmed();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar &ch : name)
        if (bad.contains(ch) || ch.unicode() < 32)
            ch = QLatin1Char('_');
    const QString path = dir + QLatin1Char('/') + name + QLatin1Char('_')
                         + Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
    writeWorkbook(path, *ds, exportColumns(grid), progress);
    if (openExportedFiles())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

} // namespace plat
