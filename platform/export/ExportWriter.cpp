/*
 * Shared parts of the export writers: the format list, the factory that picks a writer per format,
 * ExportSource that turns data set fields into cells and totals cells, the per-row progress step,
 * and writing through a temporary file. A writer gets its rows from ExportSource::cell and
 * totalsCell, calls exportStep for each row so the callback can cancel, and hands its output to
 * writeAtomically or writeBytesAtomically, which rename the finished temporary file onto the
 * target.
 */
#include "ExportWriter.h"

#include "ClientDataSet.h"
#include "CodeWords.h"
#include "ExportFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace plat {

ExportCancelled::ExportCancelled() : ExportError("导出已取消") {}

ExportWriter::~ExportWriter() = default;

// The defaults are those of a default-constructed PageLayout: left, centre and right footer texts
// in that order.
QStringList ExportSettings::defaultPdfFooter()
{
    const PageLayout layout;
    return {layout.footerLeft, layout.footerCenter, layout.footerRight};
}

// Splits each line at its first '=': "a=b=c" maps a to "b=c", while "=x", "a=" and lines without
// '=' are skipped; a repeated name replaces the earlier value.
void ExportSettings::setVariables(const QStringList &lines)
{
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && eq + 1 < line.size())
            variables.insert(line.left(eq), line.mid(eq + 1));
    }
}

const QList<ExportFormatInfo> &exportFormats()
{
    // Built once on first call; the order here is the order of the format list, and Access is
    // marked unavailable with its note.
    static const QList<ExportFormatInfo> list = {
        {ExportFormat::Xls, QStringLiteral("Excel 97-2003 (*.xls)"), QStringLiteral(".xls"), true, {}},
        {ExportFormat::Rtf, QStringLiteral("Word (*.rtf)"), QStringLiteral(".rtf"), true, {}},
        {ExportFormat::Html, QStringLiteral("HTML (*.html)"), QStringLiteral(".html"), true, {}},
        {ExportFormat::Xml, QStringLiteral("XML (*.xml)"), QStringLiteral(".xml"), true, {}},
        {ExportFormat::Pdf, QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"), true, {}},
        {ExportFormat::Text, QStringLiteral("文本 CSV (*.csv)"), QStringLiteral(".csv"), true, {}},
        {ExportFormat::Xlsx, QStringLiteral("Excel (*.xlsx)"), QStringLiteral(".xlsx"), true, {}},
        {ExportFormat::Docx, QStringLiteral("Word (*.docx)"), QStringLiteral(".docx"), true, {}},
        {ExportFormat::Access, QStringLiteral("Access (*.mdb)"), QStringLiteral(".mdb"), false,
         QStringLiteral("本系统在 Linux 下不能写入 Access 数据库文件")},
    };
    return list;
}

const ExportFormatInfo &exportFormatInfo(ExportFormat format)
{
    for (const auto &f : exportFormats())
        if (f.format == format)
            return f;
    // Every enum value has an entry, so this fallback to the first entry is reached only for a
    // value outside the enum.
    return exportFormats().first();
}

// ---- source ---------------------------------------------------------------------------

ExportSource::ExportSource(const ClientDataSet &ds, QList<ExportColumn> columns) : m_ds(ds), m_columns(std::move(columns))
{
    // Without given columns, the visible fields are taken in field order, each titled by its
    // display label.
    if (m_columns.isEmpty()) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const Field &f = ds.field(i);
            if (!f.visible())
                continue;
            ExportColumn c;
            c.fieldName = f.name();
            c.title = f.displayLabel();
            m_columns.append(c);
        }
    }
    // m_fields runs parallel to m_columns; -1 is stored when the data set has no fields, and cell
    // then returns a null cell for that column.
    for (const auto &c : m_columns)
        m_fields.append(ds.fieldCount() ? ds.fieldIndex(c.fieldName) : -1);
}

int ExportSource::rowCount() const
{
    // An inactive data set reports zero rows, so writers write only captions and totals.
    return m_ds.isActive() ? m_ds.recordCount() : 0;
}

bool ExportSource::isNumeric(int col) const
{
    const int f = m_fields[col];
    return f >= 0 && showsNumber(m_ds.field(f).type(), m_ds.field(f).displayFormat());
}

ExportCell ExportSource::cell(int row, int col) const
{
    ExportCell out;
    const int f = m_fields[col];
    if (f < 0)
        return out;
    const Field &field = m_ds.field(f);
    const Variant v = m_ds.valueAt(row, f);
    // Empty or null values give the default cell: null, no text, not numeric.
    if (v.isEmptyOrNull())
        return out;
    out.null = false;
    out.text = exportText(field, v);
    // The number test comes first, so the branches are exclusive; integers go through toInt64 to
    // keep their exact value.
    if (showsNumber(field.type(), field.displayFormat())) {
        out.number = true;
        out.value = field.type() == FieldType::Integer ? double(v.toInt64()) : v.toDouble();
    } else if (field.type() == FieldType::Boolean) {
        out.boolean = true;
        out.value = v.toBool() ? 1 : 0;
    } else if (field.type() == FieldType::Date || field.type() == FieldType::Time
               || field.type() == FieldType::DateTime) {
        out.moment = field.type() == FieldType::Date   ? ExportCell::Moment::Date
                     : field.type() == FieldType::Time ? ExportCell::Moment::Time
                                                       : ExportCell::Moment::DateTime;
        out.value = v.toDateTimeValue();
    }
    return out;
}

int ExportSource::totalsLineCount() const
{
    return plat::totalsLineCount(m_columns);
}

// A footer kind of None gives a null cell; a computed figure gives a numeric cell, counts written
// as integers and other figures to 15 significant digits (1234.5 stays "1234.5"); without a
// figure, Sum and Average stay null and other kinds show their fixed text if any.
ExportCell ExportSource::totalsCell(int line, int col) const
{
    ExportCell out;
    const ExportColumn &c = m_columns[col];
    const TotalsCell cell = totalsCellOf(c, line);
    if (cell.kind == FooterKind::None)
        return out;
    if (const std::optional<double> figure = footerFigure(cell.kind, m_ds, c.fieldName)) {
        out.null = false;
        out.number = true;
        out.value = *figure;
        out.text = cell.kind == FooterKind::Count ? QString::number(qint64(*figure)) : QString::number(*figure, 'g', 15);
    } else if (cell.kind != FooterKind::Sum && cell.kind != FooterKind::Average && !cell.text.isEmpty()) {
        out.null = false;
        out.text = cell.text;
    }
    return out;
}

// ---- shared steps -----------------------------------------------------------------------

void exportStep(const ExportProgress &progress, int row, int count)
{
    // An empty callback never cancels; a false return throws ExportCancelled.
    if (progress && !progress(row, count))
        throw ExportCancelled();
}

// Creates the target folder, lets writeTo fill path + ".part", then replaces the target with it;
// an exception from writeTo removes the temporary file and is rethrown unchanged.
void writeAtomically(const QString &path, const std::function<void(const QString &tmp)> &writeTo)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw ExportError(QStringLiteral("无法创建文件夹 %1").arg(info.absolutePath()).toStdString());
    const QString tmp = path + QStringLiteral(".part");
    // Removes a leftover temporary file from an earlier run so writeTo starts fresh.
    QFile::remove(tmp);
    try {
        writeTo(tmp);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    // QFile::rename does not overwrite an existing file, so an old target is removed first.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(tmp);
        throw ExportError(QStringLiteral("无法替换文件 %1").arg(path).toStdString());
    }
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw ExportError(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
    }
}

void writeBytesAtomically(const QString &path, const QByteArray &bytes)
{
    writeAtomically(path, [&](const QString &tmp) {
        QFile f(tmp);
        // Checks opening, that every byte was written, and the flush; close errors are checked
        // separately below.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            throw ExportError(QStringLiteral("无法写入文件 %1: %2").arg(path, f.errorString()).toStdString());
        f.close();
        if (f.error() != QFileDevice::NoError)
            throw ExportError(QStringLiteral("无法写入文件 %1: %2").arg(path, f.errorString()).toStdString());
    });
}

// One writer per format; Access gives null, matching its unavailable entry in the format list.
std::unique_ptr<ExportWriter> makeExportWriter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls: return std::make_unique<XlsWriter>();
    case ExportFormat::Rtf: return std::make_unique<RtfWriter>();
    case ExportFormat::Html: return std::make_unique<HtmlWriter>();
    case ExportFormat::Xml: return std::make_unique<XmlWriter>();
    case ExportFormat::Pdf: return std::make_unique<PdfWriter>();
    case ExportFormat::Text: return std::make_unique<TextWriter>();
    case ExportFormat::Xlsx: return std::make_unique<XlsxWriter>();
    case ExportFormat::Docx: return std::make_unique<DocxWriter>();
    case ExportFormat::Access: return nullptr;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

} // namespace plat
