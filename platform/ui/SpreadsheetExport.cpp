/*
 * Writes a grid's data set to an .xlsx workbook through libxlsxwriter and keeps the export
 * settings that every export shares. Both entry points build the column list from the grid's
 * visible columns with exportColumns and pass it to writeWorkbook. exportGridToSpreadsheet writes
 * a time-stamped file into exportFolder with the default style and may open it. saveGridAsWorkbook
 * asks for a path, writes typed cells with bold captions, and remembers the chosen folder.
 * writeWorkbook writes a .part file beside the target and renames it only once it has closed
 * without error and was not stopped.
 */
#include "SpreadsheetExport.h"
#include "Dialogs.h"
#include "PrintColumns.h"

#include "CodeWords.h"

#include "Environment.h"
#include "IniFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>

namespace plat {

namespace {
// Function-local statics hold process-wide overrides that the setters below change; an empty
// folder or settings path means no override.
QString &folderSlot()
{
    static QString f;
    return f;
}
// Opening a file after it is exported stays on until setOpenExportedFiles turns it off.
bool &openSlot()
{
    static bool open = true;
    return open;
}

QString &settingsSlot()
{
    static QString f;
    return f;
}
const QString kSection = QStringLiteral("Export");
const QString kLastFolder = QStringLiteral("LastFolder");
} // namespace

QString exportSettingsFile()
{
    if (!settingsSlot().isEmpty())
        return settingsSlot();
    // With no override set, the settings file lies under the user's generic config folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tolvane/Export.ini");
}

void setExportSettingsFile(const QString &path)
{
    settingsSlot() = path;
}

QString exportFolder()
{
    if (!folderSlot().isEmpty())
        return folderSlot();
    try {
        // A remembered folder is used only while it still exists as a directory; any exception
        // IniFile throws falls through to the documents folder.
        const QString last = IniFile(exportSettingsFile()).readString(kSection, kLastFolder);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    } catch (const std::exception &) {
        // an unreadable settings file proposes the documents folder
    }
    // Never a missing folder: a file dialog given one opens in the working folder, which is
    // the program's.
    return userDocumentsFolder();
}

void rememberExportFolder(const QString &exportedFile)
{
    const QString folder = QFileInfo(exportedFile).absolutePath();
    try {
        // The settings file's folder is created first, because it may not exist yet on a first
        // export.
        QDir().mkpath(QFileInfo(exportSettingsFile()).absolutePath());
        IniFile ini(exportSettingsFile());
        ini.writeString(kSection, kLastFolder, folder);
    } catch (const std::exception &) {
        // not remembering a folder is no reason to fail an export that worked
    }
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
    // An empty or null value becomes an empty cell text, whatever the field's type.
    if (value.isEmptyOrNull())
        return QString();
    // Integers are written in full, and other numbers with up to 15 significant digits, so 0.1
    // comes out as "0.1" and not as a longer binary expansion.
    if (showsNumber(field.type(), field.displayFormat()))
        return field.type() == FieldType::Integer ? QString::number(value.toInt64())
                                                  : QString::number(value.toDouble(), 'g', 15);
    return printedText(field, value);
}

QList<ExportColumn> exportColumns(const DataGrid &grid)
{
    QList<ExportColumn> out;
    for (int c : grid.visibleColumns()) {
        const GridColumn &col = grid.column(c);
        ExportColumn e;
        e.fieldName = col.fieldName;
        // Line breaks in a header title are removed, so a title on two lines becomes one run of
        // text.
        e.title = grid.model()->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QString());
        // A computed footer exports the text the grid shows for it.
        const QList<TotalsCell> totals = gridTotals(grid, c);
        // The first totals row fills footer and footerText, and the later rows go to lowerFooters;
        // for a column with no totals, value(0) yields a default-constructed cell.
        e.footer = totals.value(0).kind;
        e.footerText = totals.value(0).text;
        e.lowerFooters = totals.mid(1);
        out.append(e);
    }
    return out;
}

namespace {
// The reason of a library error in the user's language.
QString workbookErrorText(lxw_error err)
{
    // Only the library errors a user can act on get a reason of their own; any other code is
    // reported by its number.
    switch (err) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("内存不足");
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("不能创建文件, 请检查文件夹是否存在、是否可写");
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("不能创建临时文件");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: return QStringLiteral("写入压缩文件出错, 磁盘可能已满");
    default: return QStringLiteral("错误代码 %1").arg(int(err));
    }
}
} // namespace

void writeWorkbook(const QString &path, const ClientDataSet &ds, const QList<ExportColumn> &columns,
                   const ExportProgress &progress, const WorkbookStyle &style)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // stops the export here.
    if (!QDir().mkpath(folder))
        throw ExportError(QStringLiteral("无法创建文件夹 %1").arg(folder).toStdString());
    // Written beside the target and renamed at the end, so a failed or stopped
    // export leaves no partial file.
    const QString tmp = path + QStringLiteral(".part");
    // A .part file left over from an earlier stopped run is removed before the library opens a new
    // one.
    QFile::remove(tmp);
    const QByteArray tmpName = QFile::encodeName(tmp);
    lxw_workbook *wb = workbook_new(tmpName.constData());
    if (!wb)
        throw ExportError(QStringLiteral("无法创建文件 %1").arg(path).toStdString());
    const QByteArray sheetName = style.sheetName.toUtf8();
    // An empty sheet name passes null, so the library picks its default name; a name the library
    // rejects returns no worksheet and ends the export.
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!ws) {
        workbook_close(wb);
        QFile::remove(tmp);
        throw ExportError(QStringLiteral("无效的工作表名称: %1").arg(style.sheetName).toStdString());
    }
    const QByteArray fontName = style.fontName.toUtf8();
    // Every format is given the style's font, so caption, text, number and date cells all share
    // one font when a font is set.
    auto newFormat = [&](const char *numFormat) {
        lxw_format *f = workbook_add_format(wb);
        if (numFormat)
            format_set_num_format(f, numFormat);
        if (!fontName.isEmpty())
            format_set_font_name(f, fontName.constData());
        return f;
    };
    // Text cells carry the "@" text number format, so the spreadsheet keeps their contents as
    // text.
    lxw_format *text = newFormat("@");
    lxw_format *caption = newFormat("@");
    if (style.boldCaptions)
        format_set_bold(caption);
    lxw_format *number = newFormat(nullptr);
    lxw_format *date = newFormat("yyyy-mm-dd");
    lxw_format *time = newFormat("hh:mm:ss");
    lxw_format *dateTime = newFormat("yyyy-mm-dd hh:mm:ss");

    // Each column's position in the data set is looked up once. A field name the data set lacks
    // gives a negative index, and that column stays empty in every data row, though its caption is
    // still written.
    QList<int> fields;
    for (const auto &c : columns)
        fields.append(ds.fieldIndex(c.fieldName));

    auto put = [&](int row, int col, const QString &s, lxw_format *format) {
        const QByteArray u = s.toUtf8();
        worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), u.constData(), format);
    };
    // A typed cell: numbers as numbers, dates and times as date serials with a
    // date format, booleans as booleans; everything else as text.
    auto putTyped = [&](int row, int col, const Field &f, const Variant &v) {
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(col);
        // A numeric field whose display shows a code word is written as that word, as text, not as
        // its number.
        if (isNumericType(f.type()) && !showsNumber(f.type(), f.displayFormat())) {
            put(row, col, exportText(f, v), text); // a code shown by its word
            return;
        }
        switch (f.type()) {
        case FieldType::Integer:
            worksheet_write_number(ws, r, c, double(v.toInt64()), number);
            return;
        case FieldType::Float:
        case FieldType::Decimal:
            worksheet_write_number(ws, r, c, v.toDouble(), number);
            return;
        case FieldType::Boolean:
            worksheet_write_boolean(ws, r, c, v.toBool() ? 1 : 0, number);
            return;
        case FieldType::Date:
            worksheet_write_number(ws, r, c, v.toDateTimeValue(), date);
            return;
        case FieldType::Time:
            worksheet_write_number(ws, r, c, v.toDateTimeValue(), time);
            return;
        case FieldType::DateTime:
            worksheet_write_number(ws, r, c, v.toDateTimeValue(), dateTime);
            return;
        default:
            put(row, col, exportText(f, v), text);
        }
    };
    // Library row 0 is the sheet's first row and holds the captions, so data row r is written to
    // row r + 1.
    for (int c = 0; c < columns.size(); ++c)
        put(0, c, columns[c].title, caption);
    // An inactive data set exports only the caption row and the totals lines.
    const int count = ds.isActive() ? ds.recordCount() : 0;
    bool stopped = false;
    for (int r = 0; r < count && !stopped; ++r) {
        // progress gets the 1-based row and the count before that row is written. With 3 rows it
        // sees (1,3), (2,3) and (3,3); returning false at (2,3) stops the export after row 1, and
        // the file is then discarded.
        if (progress && !progress(r + 1, count)) {
            stopped = true;
            break;
        }
        for (int c = 0; c < columns.size(); ++c) {
            if (fields[c] < 0)
                continue;
            const Field &f = ds.field(fields[c]);
            const Variant &v = ds.valueAt(r, fields[c]);
            // Empty values are written as empty text, even when typed cells are on.
            if (style.typedCells && !v.isEmptyOrNull())
                putTyped(r + 1, c, f, v);
            else
                put(r + 1, c, exportText(f, v), text);
        }
    }
    // The totals lines, as the grid's footer rows show them: from two rows below the last data
    // row (row 3 when there is none), or right under the rows. Sums, averages and counts are
    // numbers.
    const int footerRow = style.totalsUnderRows ? count + 1 : count + 2;
    // With 3 data rows (library rows 1 to 3), the first totals line goes to library row 5, or to
    // row 4 when totalsUnderRows is set, and each further footer line goes one row lower. A
    // stopped export writes no totals lines.
    const int lines = stopped ? 0 : totalsLineCount(columns);
    for (int line = 0; line < lines; ++line) {
        for (int c = 0; c < columns.size(); ++c) {
            const TotalsCell cell = totalsCellOf(columns[c], line);
            if (cell.kind == FooterKind::None)
                continue;
            // A figure the data set can compute is written as a number. A Sum or Average cell
            // without a figure stays empty, while other kinds fall back to the grid's text.
            if (const std::optional<double> figure = footerFigure(cell.kind, ds, columns[c].fieldName))
                worksheet_write_number(ws, lxw_row_t(footerRow + line), lxw_col_t(c), *figure, number);
            else if (cell.kind != FooterKind::Sum && cell.kind != FooterKind::Average)
                put(footerRow + line, c, cell.text, text);
        }
    }
    // The workbook is closed even when the export was stopped, so the library releases the .part
    // file before it is deleted.
    const lxw_error err = workbook_close(wb);
    if (stopped) {
        QFile::remove(tmp);
        throw ExportError("导出已取消");
    }
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmp);
        throw ExportError(QStringLiteral("无法写入文件 %1: %2").arg(path, workbookErrorText(err)).toStdString());
    }
    // The target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw ExportError(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
    }
}

namespace {
// A file name made of a window's title: characters no file name may hold become "_".
QString fileNameOf(const QString &title)
{
    // A blank title gives the name "Export". The title is trimmed and forbidden characters are
    // replaced, so "A/B: 1" becomes "A_B_ 1"; control characters below 32 are replaced too.
    QString name = title.trimmed().isEmpty() ? QStringLiteral("Export") : title.trimmed();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar &ch : name)
        if (bad.contains(ch) || ch.unicode() < 32)
            ch = QLatin1Char('_');
    return name;
}
} // namespace

QString exportGridToSpreadsheet(const DataGrid &grid, const QString &title, const ExportProgress &progress)
{
    ClientDataSet *ds = grid.dataSet();
    if (!ds)
        throw ExportError("表格数据源为空.");
    const QString dir = exportFolder();
    if (!QDir().mkpath(dir))
        throw ExportError(QStringLiteral("无法创建文件夹 %1").arg(dir).toStdString());
    const QString name = fileNameOf(title);
    // The name is the cleaned title, then an underscore, then the current time as yyyyMMdd_HHmmss,
    // then .xlsx.
    const QString path = dir + QLatin1Char('/') + name + QLatin1Char('_')
                         + Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
    // This export neither asks for a path nor remembers a folder, and it keeps the default
    // workbook style.
    writeWorkbook(path, *ds, exportColumns(grid), progress);
    if (openExportedFiles())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

QString saveGridAsWorkbook(const DataGrid &grid, const QString &title, QWidget *parent, const ExportProgress &progress)
{
    ClientDataSet *ds = grid.dataSet();
    if (!ds)
        throw ExportError("表格数据源为空.");
    const QString name = fileNameOf(title);
    // The save dialog starts in the export folder, with the cleaned title as the file name.
    QString path = QDir(exportFolder()).filePath(name + QStringLiteral(".xlsx"));
    if (!chooseSaveFile(&path, QStringLiteral("Excel (*.xlsx)"), parent, QStringLiteral("导出Excel")))
        return QString();
    path = fileNameForFormat(path, QStringLiteral("xlsx"));
    WorkbookStyle style;
    // Sheet names are cut to 31 characters, the longest a spreadsheet sheet name may be, so a long
    // title does not make workbook_add_worksheet fail.
    style.sheetName = name.left(31);
    style.boldCaptions = true;
    style.typedCells = true;
    style.totalsUnderRows = true;
    writeWorkbook(path, *ds, exportColumns(grid), progress, style);
    // The folder is remembered only after writeWorkbook has returned, and writeWorkbook throws on
    // any failure, so a failed or stopped export leaves the remembered folder unchanged.
    rememberExportFolder(path);
    return path;
}

} // namespace plat
