// File writers of the export window: one small class per format behind one
// interface. Every writer takes the rows of a data set (the columns and titles
// of an ExportSource), writes them beside the target under a temporary name and
// renames the file at the end, so a failed or cancelled export never leaves a
// partial file behind. A progress callback sees each row and may stop the run.
#pragma once

#include "PlatformExportExport.h"

#include "Report.h"
#include "SpreadsheetExport.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace plat {

class ClientDataSet;

enum class ExportFormat { Xls, Rtf, Html, Xml, Pdf, Text, Xlsx, Docx, Access };

// The fixed settings of the export dialog.
struct PLATFORMEXPORT_EXPORT ExportSettings {
    QString sheetName = QStringLiteral("Sheet 1");
    QString pageFooter = QStringLiteral("Page &P of &N"); // &P page, &N pages
    bool boldCaptions = true;
    QChar separator = QLatin1Char(',');
    QString documentFont = QStringLiteral("Arial");  // RTF, PDF, HTML
    QString officeFont = QStringLiteral("Calibri");  // XLSX, DOCX
    QString accessTable = QStringLiteral("EXPORT_TABLE");
    QString title;                                   // document title (HTML, XML, PDF)
    // The PDF page footer: left, centre and right texts as the print layout
    // holds them; report variables and [PAGE#]/[TOTALPAGES] are filled in.
    QStringList pdfFooter = defaultPdfFooter();
    QMap<QString, QString> variables;
    // Takes name=value lines (a report variable list); empty values define nothing.
    void setVariables(const QStringList &lines);

    static QStringList defaultPdfFooter();
};

struct PLATFORMEXPORT_EXPORT ExportFormatInfo {
    ExportFormat format;
    QString name;      // shown in the format list
    QString extension; // with the dot
    bool available = true;
    QString note;      // why a format is not available
};

// The formats in the order the format list shows them.
PLATFORMEXPORT_EXPORT const QList<ExportFormatInfo> &exportFormats();
PLATFORMEXPORT_EXPORT const ExportFormatInfo &exportFormatInfo(ExportFormat format);

// Raised when the user stops an export through the progress callback.
class PLATFORMEXPORT_EXPORT ExportCancelled : public ExportError
{
public:
    ExportCancelled();
};

// One cell as the writers see it.
struct ExportCell {
    enum class Moment { None, Date, Time, DateTime };
    bool null = true;
    bool number = false; // numeric field with a value
    bool boolean = false; // yes/no field with a value: `value` is 1 or 0, `text` its word
    Moment moment = Moment::None; // a date or time field with a value: `value` is its day serial
    double value = 0;
    QString text;        // the shown text (empty for null)
};

// The columns and rows to write: the visible fields of a data set (or the
// columns given), titled by their display labels, and the totals lines of the
// columns' footers (every writer puts them under the rows: the grid's footer rows,
// texts as the grid shows them, sums, averages and counts as numbers).
class PLATFORMEXPORT_EXPORT ExportSource
{
public:
    explicit ExportSource(const ClientDataSet &ds, QList<ExportColumn> columns = {});

    const ClientDataSet &dataSet() const { return m_ds; }
    const QList<ExportColumn> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const;
    QString caption(int col) const { return m_columns[col].title; }
    bool isNumeric(int col) const;
    ExportCell cell(int row, int col) const;
    int totalsLineCount() const;
    ExportCell totalsCell(int line, int col) const;

private:
    const ClientDataSet &m_ds;
    QList<ExportColumn> m_columns;
    QList<int> m_fields;
};

class PLATFORMEXPORT_EXPORT ExportWriter
{
public:
    virtual ~ExportWriter();
    virtual ExportFormat format() const = 0;
    // Writes the file; throws ExportError (ExportCancelled when stopped).
    virtual void write(const QString &path, const ExportSource &source, const ExportSettings &settings,
                       const ExportProgress &progress = {}) const = 0;
};

// The writer of a format; null for a format that cannot be written here.
PLATFORMEXPORT_EXPORT std::unique_ptr<ExportWriter> makeExportWriter(ExportFormat format);

// Writes through a temporary file next to `path` and renames it at the end;
// the temporary file is removed when `writeTo` throws.
PLATFORMEXPORT_EXPORT void writeAtomically(const QString &path, const std::function<void(const QString &tmp)> &writeTo);
// Same, for writers that produce the bytes themselves.
PLATFORMEXPORT_EXPORT void writeBytesAtomically(const QString &path, const QByteArray &bytes);

// Calls the progress callback for a row; throws ExportCancelled when it says stop.
PLATFORMEXPORT_EXPORT void exportStep(const ExportProgress &progress, int row, int count);

} // namespace plat
