// The writer classes, one per format (see ExportWriter.h for the contract).
#pragma once

#include "ExportWriter.h"

namespace plat {

#define PR_EXPORT_WRITER(Name, Fmt)                                                                       \
    class PLATFORMEXPORT_EXPORT Name : public ExportWriter                                                \
    {                                                                                                     \
    public:                                                                                               \
        ExportFormat format() const override { return ExportFormat::Fmt; }                                \
        void write(const QString &path, const ExportSource &source, const ExportSettings &settings,       \
                   const ExportProgress &progress = {}) const override;                                   \
    };

// Comma-separated text, UTF-8 with a byte-order mark, CRLF lines, fields quoted as RFC 4180 says.
PR_EXPORT_WRITER(TextWriter, Text)
// One HTML page (UTF-8) with a table; cell texts escaped.
PR_EXPORT_WRITER(HtmlWriter, Html)
// The XML layout documented in docs/export-xml.md.
PR_EXPORT_WRITER(XmlWriter, Xml)
// Office Open XML workbook: the spreadsheet writer of the grid export (text cells).
PR_EXPORT_WRITER(XlsxWriter, Xlsx)
// Excel 97-2003 workbook: BIFF8 records in an OLE2 compound file.
PR_EXPORT_WRITER(XlsWriter, Xls)
// Rich text with a table, code page 936 with Unicode escapes.
PR_EXPORT_WRITER(RtfWriter, Rtf)
// Office Open XML word-processing document with one table.
PR_EXPORT_WRITER(DocxWriter, Docx)
// PDF drawn with Qt, CJK-capable font, page footer.
PR_EXPORT_WRITER(PdfWriter, Pdf)

#undef PR_EXPORT_WRITER

// "Page &P of &N" with the numbers filled in.
PLATFORMEXPORT_EXPORT QString pageFooterText(const QString &pattern, int page, int pages);

} // namespace plat
