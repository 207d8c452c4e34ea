// Word document as rich text: code page 936 text with a Unicode escape for
// every non-ASCII character (readers that know Unicode take \uN, older ones the
// GBK bytes that follow), one table with a bold caption row, and a page footer.
#include "ExportFormats.h"

#include "Gbk.h"


namespace plat {

namespace {

// Converts text to RTF bytes one UTF-16 unit at a time: \, { and } are escaped, LF becomes \line,
// tab becomes \tab, CR and other control characters are dropped, ASCII is copied and everything
// else becomes a Unicode escape with GBK fallback bytes.
QByteArray rtfText(const QString &s)
{
    QByteArray out;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            // dropped: a line break is the following \n
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // control characters have no place in the text
        } else if (u < 0x80) {
            out += char(u);
        } else {
            const QByteArray gbk = toGbk(QString(ch));
            out += "\\uc" + QByteArray::number(gbk.size()) + "\\u" + QByteArray::number(qint16(u));
            for (unsigned char b : gbk) {
                out += "\\'";
                // Each fallback byte is written as \' and two lowercase hex digits.
                out += QByteArray::number(b, 16).rightJustified(2, '0');
            }
        }
    }
    return out;
}

// Same scan as the DOCX footer: text between codes is escaped, a trailing lone '&' or an unknown
// pair is kept as text, and the fields show a placeholder "1" until the reader updates them.
QByteArray footerFields(const QString &pattern)
{
    // &P and &N become the page and page-count fields.
    QByteArray out;
    int i = 0;
    while (i < pattern.size()) {
        const int p = pattern.indexOf(QLatin1Char('&'), i);
        if (p < 0 || p + 1 >= pattern.size()) {
            out += rtfText(pattern.mid(i));
            break;
        }
        out += rtfText(pattern.mid(i, p - i));
        const QChar code = pattern[p + 1];
        if (code == QLatin1Char('P'))
            out += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
        else if (code == QLatin1Char('N'))
            out += "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}";
        else
            out += rtfText(pattern.mid(p, 2));
        i = p + 2;
    }
    return out;
}

} // namespace

void RtfWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                      const ExportProgress &progress) const
{
    const int cols = src.columnCount();
    const int rows = src.rowCount();
    // A4, margins 2 cm; column widths shared out by caption length (at least 1.5 cm).
    const int usable = 11906 - 2 * 1134;
    QList<int> weight;
    int totalWeight = 0;
    for (int c = 0; c < cols; ++c) {
        // A column's weight is its caption's UTF-8 byte length, at least 4, so CJK captions weigh
        // three per character.
        const int w = std::max(4, int(src.caption(c).toUtf8().size()));
        weight.append(w);
        totalWeight += w;
    }
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        // \cellx takes cumulative right edges: captions weighing 4 and 12 give 9638*4/16 = 2409
        // and 9638*12/16 = 7228, so edges 2409 and 9637; the 850-twip minimum can push the total
        // past the usable width, and max(1) covers zero columns.
        x += std::max(850, usable * weight[c] / std::max(1, totalWeight));
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                  "\\cellx"
                  + QByteArray::number(x);
    }

    QByteArray doc;
    // \ansicpg936 tells readers how to decode the \' fallback bytes.
    doc += "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\n";
    // Font 0 is the document font, font 1 a CJK font with charset 134.
    doc += "{\\fonttbl{\\f0\\fswiss\\fcharset0 " + rtfText(settings.documentFont) + ";}"
           "{\\f1\\fnil\\fcharset134 " + rtfText(QStringLiteral("宋体")) + ";}}\n";
    doc += "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n";
    doc += "{\\footer\\pard\\qc\\f0\\fs18 " + footerFields(settings.pageFooter) + "\\par}\n";
    if (!settings.title.isEmpty())
        doc += "\\pard\\qc\\f0\\fs28\\b " + rtfText(settings.title) + "\\b0\\par\n";
    doc += "\\pard\\f0\\fs20\n";
    // \trhdr marks the caption row as a header row repeated on each page.
    doc += rowDef + "\\trhdr\n";
    for (int c = 0; c < cols; ++c)
        doc += "\\pard\\intbl" + QByteArray(settings.boldCaptions ? "{\\b " : "{") + rtfText(src.caption(c)) + "}\\cell\n";
    doc += "\\row\n";
    for (int r = 0; r < rows; ++r) {
        exportStep(progress, r + 1, rows);
        doc += rowDef + "\n";
        for (int c = 0; c < cols; ++c) {
            const ExportCell cell = src.cell(r, c);
            // Numeric cells are right-aligned; the space after \intbl or \qr ends the control word
            // before the text.
            doc += QByteArray("\\pard\\intbl") + (cell.number ? "\\qr " : " ") + rtfText(cell.text) + "\\cell\n";
        }
        doc += "\\row\n";
    }
    for (int t = 0; t < src.totalsLineCount(); ++t) {
        doc += rowDef + "\n";
        for (int c = 0; c < cols; ++c) {
            const ExportCell cell = src.totalsCell(t, c);
            doc += QByteArray("\\pard\\intbl") + (cell.number ? "\\qr " : " ") + rtfText(cell.text) + "\\cell\n";
        }
        doc += "\\row\n";
    }
    // A closing paragraph after the table, then the end of the document group.
    doc += "\\pard\\par\n}\n";
    writeBytesAtomically(path, doc);
}

} // namespace plat
