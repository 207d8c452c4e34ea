// Word document (Office Open XML): the minimal package parts, a title, one
// table with a repeated bold caption row, and a footer with the page fields.
#include "ExportFormats.h"

#include <QFile>

#include <zip.h>

namespace plat {

namespace {

// Escapes &, <, > and " so the result fits both element text and double-quoted attribute values,
// and drops C0 control characters other than tab, LF and CR; every other character is copied
// unchanged.
QString esc(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '&')
            out += QStringLiteral("&amp;");
        else if (u == '<')
            out += QStringLiteral("&lt;");
        else if (u == '>')
            out += QStringLiteral("&gt;");
        else if (u == '"')
            out += QStringLiteral("&quot;");
        else if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue; // not allowed in XML 1.0
        else
            out += ch;
    }
    return out;
}

// Namespace declarations shared by the document and footer root elements; the r prefix is needed
// for the r:id of the footer reference in the section properties.
const char *kNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Builds one w:r whose font is set for the ascii, hAnsi and cs slots, bold when asked, at size 20
// half-points (10 pt).
QString run(const QString &text, const QString &font, bool bold)
{
    QString rpr = QStringLiteral("<w:rPr><w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\"/>").arg(esc(font));
    if (bold)
        rpr += QStringLiteral("<w:b/>");
    rpr += QStringLiteral("<w:sz w:val=\"20\"/></w:rPr>");
    // Line breaks inside a cell become <w:br/>.
    QString body;
    // CR is removed first, so CRLF and LF both split once; "a\r\nb" becomes ["a", "b"] and yields
    // <w:t>a</w:t><w:br/><w:t>b</w:t>, while an empty text still yields one empty w:t.
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i)
            body += QStringLiteral("<w:br/>");
        body += QStringLiteral("<w:t xml:space=\"preserve\">") + esc(lines[i]) + QStringLiteral("</w:t>");
    }
    return QStringLiteral("<w:r>") + rpr + body + QStringLiteral("</w:r>");
}

// Turns the footer pattern into one centred paragraph: "Page &P of &N" becomes a run "Page ", a
// PAGE field, a run " of " and a NUMPAGES field; an empty pattern gives an empty paragraph.
QString footerXml(const QString &pattern, const QString &font)
{
    QString runs;
    int i = 0;
    // Each field is a w:fldSimple whose shown result is a placeholder "1" run, which Word replaces
    // when it updates the fields.
    auto field = [&](const char *instr) {
        runs += QStringLiteral("<w:fldSimple w:instr=\" %1 \">").arg(QLatin1String(instr)) + run(QStringLiteral("1"), font, false)
                + QStringLiteral("</w:fldSimple>");
    };
    while (i < pattern.size()) {
        const int p = pattern.indexOf(QLatin1Char('&'), i);
        // No further '&', or '&' as the very last character: the rest of the pattern, including
        // that lone '&', goes out as plain text.
        if (p < 0 || p + 1 >= pattern.size()) {
            runs += run(pattern.mid(i), font, false);
            break;
        }
        if (p > i)
            runs += run(pattern.mid(i, p - i), font, false);
        // Only &P and &N are codes; any other pair such as "&x" is copied as its two characters.
        const QChar code = pattern[p + 1];
        if (code == QLatin1Char('P'))
            field("PAGE");
        else if (code == QLatin1Char('N'))
            field("NUMPAGES");
        else
            runs += run(pattern.mid(p, 2), font, false);
        // Skips both the '&' and its code letter.
        i = p + 2;
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:ftr ") + QLatin1String(kNs)
           + QStringLiteral("><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>") + runs + QStringLiteral("</w:p></w:ftr>");
}

} // namespace

// Builds word/document.xml as one string (title, table, section properties), puts it with the
// fixed package parts and the footer into memory, and only then zips them into the temporary file,
// so a cancel during the row loop never creates a file.
void DocxWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                       const ExportProgress &progress) const
{
    const int cols = src.columnCount();
    const int rows = src.rowCount();
    const QString font = settings.officeFont;

    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document ")
                  + QLatin1String(kNs) + QStringLiteral("><w:body>");
    if (!settings.title.isEmpty())
        doc += QStringLiteral("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>") + run(settings.title, font, true)
               + QStringLiteral("</w:p>");
    // Usable width in twips, matching the page size and margins written into sectPr: 11906 - 2268
    // = 9638, so four columns get 2409 each.
    const int usable = 11906 - 2 * 1134;
    // Zero columns avoids the division; the grid then has no gridCol and every row has no cells.
    const int colWidth = cols ? usable / cols : usable;
    doc += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>");
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        doc += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>").arg(QLatin1String(side));
    doc += QStringLiteral("</w:tblBorders></w:tblPr><w:tblGrid>");
    for (int c = 0; c < cols; ++c)
        doc += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(colWidth);
    doc += QStringLiteral("</w:tblGrid>");
    // Every cell carries the same fixed dxa width; an empty text gives a paragraph without a run,
    // since a w:tc must still hold a w:p, and numeric cells are right-aligned.
    auto cell = [&](const QString &text, bool bold, bool right) -> QString {
        return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr><w:p>").arg(colWidth)
               + (right ? QStringLiteral("<w:pPr><w:jc w:val=\"right\"/></w:pPr>") : QString())
               + (text.isEmpty() ? QString() : run(text, font, bold)) + QStringLiteral("</w:p></w:tc>");
    };
    // w:tblHeader makes Word repeat the caption row at the top of each page; boldness follows
    // boldCaptions.
    doc += QStringLiteral("<w:tr><w:trPr><w:tblHeader/></w:trPr>");
    for (int c = 0; c < cols; ++c)
        doc += cell(src.caption(c), settings.boldCaptions, false);
    doc += QStringLiteral("</w:tr>");
    for (int r = 0; r < rows; ++r) {
        // Progress runs 1..rows and a stop throws ExportCancelled before this row is added.
        exportStep(progress, r + 1, rows);
        doc += QStringLiteral("<w:tr>");
        for (int c = 0; c < cols; ++c) {
            const ExportCell ec = src.cell(r, c);
            doc += cell(ec.text, false, ec.number);
        }
        doc += QStringLiteral("</w:tr>");
    }
    // Totals lines follow the data rows without progress calls, numeric totals right-aligned like
    // data.
    for (int t = 0; t < src.totalsLineCount(); ++t) {
        doc += QStringLiteral("<w:tr>");
        for (int c = 0; c < cols; ++c) {
            const ExportCell ec = src.totalsCell(t, c);
            doc += cell(ec.text, false, ec.number);
        }
        doc += QStringLiteral("</w:tr>");
    }
    // The empty paragraph after the table keeps the body from ending on the table; rId1 here must
    // match the Id in word/_rels/document.xml.rels.
    doc += QStringLiteral("</w:tbl><w:p/><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/>"
                          "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                          "w:bottom=\"1134\" w:left=\"1134\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/>"
                          "</w:sectPr></w:body></w:document>");

    // Each part is a name and its bytes; zip_source_buffer below only points at these arrays, so
    // the list must stay alive until zip_close has written the archive.
    const QList<QPair<QByteArray, QByteArray>> parts = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/footer1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
         "Target=\"footer1.xml\"/></Relationships>"},
        {"word/document.xml", doc.toUtf8()},
        {"word/footer1.xml", footerXml(settings.pageFooter, font).toUtf8()},
    };

    writeAtomically(path, [&](const QString &tmp) {
        int err = 0;
        const QByteArray name = QFile::encodeName(tmp);
        // ZIP_TRUNCATE starts from an empty archive even if a file already exists at the temporary
        // path.
        zip_t *za = zip_open(name.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!za)
            throw ExportError(QStringLiteral("无法创建文件 %1").arg(path).toStdString());
        for (const auto &part : parts) {
            // The last argument 0 means libzip does not free the buffer, which stays owned by
            // parts.
            zip_source_t *s = zip_source_buffer(za, part.second.constData(), zip_uint64_t(part.second.size()), 0);
            // When zip_file_add fails the source was not taken by the archive, so it is freed
            // here; on success the archive owns it.
            if (!s || zip_file_add(za, part.first.constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
                if (s)
                    zip_source_free(s);
                const QString why = QString::fromUtf8(zip_strerror(za));
                // zip_strerror is read before zip_discard, which frees the archive; the throw lets
                // writeAtomically delete the temporary file.
                zip_discard(za);
                throw ExportError(QStringLiteral("无法写入文件 %1: %2").arg(path, why).toStdString());
            }
        }
        // zip_close is where libzip actually writes the entries; on failure the archive stays open
        // and must still be discarded.
        if (zip_close(za) < 0) {
            const QString why = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            throw ExportError(QStringLiteral("无法写入文件 %1: %2").arg(path, why).toStdString());
        }
    });
}

} // namespace plat
