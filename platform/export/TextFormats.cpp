// Plain-text formats (CSV, HTML, XML) and the XLSX writer.
#include "ExportFormats.h"

#include <QFile>
#include <QTextStream>
#include <QXmlStreamWriter>

namespace plat {

QString pageFooterText(const QString &pattern, int page, int pages)
{
    // Every "&P" becomes the page number and every "&N" the page count, so "Page &P of &N" for
    // page 2 of 5 gives "Page 2 of 5"; a pattern with neither code comes back unchanged.
    QString s = pattern;
    s.replace(QStringLiteral("&P"), QString::number(page));
    s.replace(QStringLiteral("&N"), QString::number(pages));
    return s;
}

namespace {

// Opens the temporary file; the caller writes and then calls finish().
struct TmpFile {
    // The temporary file that all output goes into.
    QFile file;
    // The final path; it is used only to name the file in error messages.
    QString target;
    TmpFile(const QString &tmp, const QString &path) : file(tmp), target(path)
    {
        // A failure to open throws at once and names the final path, not the temporary one.
        if (!file.open(QIODevice::WriteOnly))
            throw ExportError(QStringLiteral("无法创建文件 %1: %2").arg(path, file.errorString()).toStdString());
    }
    void finish()
    {
        // Closing writes out whatever is still buffered, so the error check has to come after it
        // to catch a failed last write.
        file.close();
        if (file.error() != QFileDevice::NoError)
            throw ExportError(QStringLiteral("无法写入文件 %1: %2").arg(target, file.errorString()).toStdString());
    }
};

QString csvField(const QString &s, QChar sep)
{
    // A field is quoted only when it holds the separator, a double quote, CR or LF; everything
    // else, the empty string included, passes through as is.
    if (s.contains(sep) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
        QString q = s;
        // Inner quotes are doubled, so with ',' as separator the text a"b,c becomes "a""b,c".
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return s;
}

} // namespace

void TextWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                       const ExportProgress &progress) const
{
    // The lambda writes everything to the temporary path it is given.
    writeAtomically(path, [&](const QString &tmp) {
        TmpFile out(tmp, path);
        QTextStream ts(&out.file);
        ts.setEncoding(QStringConverter::Utf8);
        ts.setGenerateByteOrderMark(true); // spreadsheet programs then read the text as UTF-8
        auto line = [&](const QStringList &fields) {
            for (int i = 0; i < fields.size(); ++i) {
                // The separator goes only between fields, so a line never ends with one.
                if (i)
                    ts << settings.separator;
                ts << csvField(fields[i], settings.separator);
            }
            // Every line, the last one included, ends in CR LF.
            ts << "\r\n";
        };
        QStringList caps;
        for (int c = 0; c < src.columnCount(); ++c)
            caps << src.caption(c);
        line(caps);
        const int n = src.rowCount();
        for (int r = 0; r < n; ++r) {
            // Progress is reported as a 1-based row number out of the total row count, before each
            // row is written.
            exportStep(progress, r + 1, n);
            QStringList row;
            for (int c = 0; c < src.columnCount(); ++c)
                row << src.cell(r, c).text;
            line(row);
        }
        // The totals lines follow the data rows, one line each, in the same column order.
        for (int t = 0; t < src.totalsLineCount(); ++t) {
            QStringList totals;
            for (int c = 0; c < src.columnCount(); ++c)
                totals << src.totalsCell(t, c).text;
            line(totals);
        }
        // The stream's buffered text must reach the file before finish() closes it and checks for
        // errors.
        ts.flush();
        out.finish();
    });
}

void HtmlWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                       const ExportProgress &progress) const
{
    writeAtomically(path, [&](const QString &tmp) {
        TmpFile out(tmp, path);
        QTextStream ts(&out.file);
        ts.setEncoding(QStringConverter::Utf8);
        // The title is escaped once and then used for both the title element and the heading.
        const QString title = settings.title.toHtmlEscaped();
        ts << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << title << "</title>\n"
           << "<style>body,table{font-family:'" << settings.documentFont.toHtmlEscaped()
           << "',sans-serif;font-size:10pt}table{border-collapse:collapse}th,td{border:1px solid #808080;"
              "padding:2px 4px}th{font-weight:"
           << (settings.boldCaptions ? "bold" : "normal") << "}td.n{text-align:right}</style>\n</head>\n<body>\n";
        // The heading is written only when there is a title.
        if (!title.isEmpty())
            ts << "<h3>" << title << "</h3>\n";
        ts << "<table>\n<thead><tr>";
        for (int c = 0; c < src.columnCount(); ++c)
            ts << "<th>" << src.caption(c).toHtmlEscaped() << "</th>";
        ts << "</tr></thead>\n<tbody>\n";
        const int n = src.rowCount();
        for (int r = 0; r < n; ++r) {
            exportStep(progress, r + 1, n);
            ts << "<tr>";
            for (int c = 0; c < src.columnCount(); ++c) {
                const ExportCell cell = src.cell(r, c);
                // Numeric cells get class "n", which the stylesheet above aligns to the right.
                ts << (cell.number ? "<td class=\"n\">" : "<td>") << cell.text.toHtmlEscaped() << "</td>";
            }
            ts << "</tr>\n";
        }
        ts << "</tbody>\n";
        // A tfoot section is written only when totals lines exist.
        if (src.totalsLineCount() > 0) {
            ts << "<tfoot>\n";
            for (int t = 0; t < src.totalsLineCount(); ++t) {
                ts << "<tr>";
                for (int c = 0; c < src.columnCount(); ++c) {
                    const ExportCell cell = src.totalsCell(t, c);
                    ts << (cell.number ? "<td class=\"n\">" : "<td>") << cell.text.toHtmlEscaped() << "</td>";
                }
                ts << "</tr>\n";
            }
            ts << "</tfoot>\n";
        }
        ts << "</table>\n</body>\n</html>\n";
        ts.flush();
        out.finish();
    });
}

void XmlWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                      const ExportProgress &progress) const
{
    writeAtomically(path, [&](const QString &tmp) {
        TmpFile out(tmp, path);
        QXmlStreamWriter x(&out.file);
        x.setAutoFormatting(true);
        x.writeStartDocument();
        x.writeStartElement(QStringLiteral("export"));
        x.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        x.writeAttribute(QStringLiteral("title"), settings.title);
        const int n = src.rowCount();
        // The rows attribute counts data rows only; totals lines are not included.
        x.writeAttribute(QStringLiteral("rows"), QString::number(n));
        x.writeStartElement(QStringLiteral("columns"));
        for (int c = 0; c < src.columnCount(); ++c) {
            x.writeStartElement(QStringLiteral("column"));
            x.writeAttribute(QStringLiteral("name"), src.columns()[c].fieldName);
            x.writeAttribute(QStringLiteral("title"), src.caption(c));
            x.writeAttribute(QStringLiteral("type"), src.isNumeric(c) ? QStringLiteral("number") : QStringLiteral("text"));
            x.writeEndElement();
        }
        x.writeEndElement();
        // One element of cells: a data row or a footer line.
        const auto writeCells = [&](const QString &element, const auto &cellAt) {
            x.writeStartElement(element);
            for (int c = 0; c < src.columnCount(); ++c) {
                const ExportCell cell = cellAt(c);
                x.writeStartElement(QStringLiteral("cell"));
                // A null cell becomes an empty element marked null="true", so it can be told apart
                // from a cell holding empty text.
                if (cell.null)
                    x.writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
                else
                    x.writeCharacters(cell.text);
                x.writeEndElement();
            }
            x.writeEndElement();
        };
        x.writeStartElement(QStringLiteral("rows"));
        for (int r = 0; r < n; ++r) {
            exportStep(progress, r + 1, n);
            writeCells(QStringLiteral("row"), [&](int c) { return src.cell(r, c); });
        }
        x.writeEndElement();
        if (src.totalsLineCount() > 0) {
            x.writeStartElement(QStringLiteral("totals"));
            for (int t = 0; t < src.totalsLineCount(); ++t)
                writeCells(QStringLiteral("line"), [&](int c) { return src.totalsCell(t, c); });
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeEndDocument();
        // The XML writer records device write failures instead of throwing, so its state is
        // checked before finish().
        if (x.hasError())
            throw ExportError(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
        out.finish();
    });
}

void XlsxWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                       const ExportProgress &progress) const
{
    WorkbookStyle style;
    style.sheetName = settings.sheetName;
    style.fontName = settings.officeFont;
    style.boldCaptions = settings.boldCaptions;
    // Unlike the text formats, this path hands the data set and columns straight to writeWorkbook.
    style.typedCells = true;
    // The grid export's workbook writer (temporary file and rename are its own).
    bool stopped = false;
    try {
        // When a progress callback exists and returns false, the refusal is remembered and passed
        // on as false to stop the workbook writer; with no callback, writing always continues.
        writeWorkbook(path, src.dataSet(), src.columns(), [&](int row, int count) {
            if (progress && !progress(row, count)) {
                stopped = true;
                return false;
            }
            return true;
        }, style);
    } catch (const ExportError &) {
        // An ExportError that follows a stop is rethrown as ExportCancelled; any other ExportError
        // propagates unchanged.
        if (stopped)
            throw ExportCancelled();
        throw;
    }
}

} // namespace plat
