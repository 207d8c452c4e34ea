// PDF drawn page by page with Qt: a title, the caption row (bold, repeated on
// every page), one line per row with cell texts elided to their column, and the
// print layout's page footer (left, centre, right). The font list ends with a
// CJK font so Chinese text is embedded.
#include "ExportFormats.h"

#include "Environment.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace plat {

void PdfWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                      const ExportProgress &progress) const
{
    const int cols = src.columnCount();
    QMap<QString, QString> vars = settings.variables;
    if (!vars.contains(QStringLiteral("报表日期")))
        vars.insert(QStringLiteral("报表日期"), Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    const int rows = src.rowCount();
    writeAtomically(path, [&](const QString &tmp) {
        QFile file(tmp);
        if (!file.open(QIODevice::WriteOnly))
            throw ExportError(QStringLiteral("无法创建文件 %1: %2").arg(path, file.errorString()).toStdString());
        {
            QPdfWriter pdf(&file);
            pdf.setTitle(settings.title);
            pdf.setCreator(QStringLiteral("Export"));
            pdf.setResolution(300);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                          cols > 6 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
            QFont font;
            font.setFamilies({settings.documentFont, QStringLiteral("WenQuanYi Micro Hei"),
                              QStringLiteral("Noto Sans CJK SC")});
            font.setPointSizeF(9);
            QFont bold = font;
            bold.setBold(settings.boldCaptions);
            QFont titleFont = font;
            titleFont.setPointSizeF(13);
            titleFont.setBold(true);

            QPainter p;
            if (!p.begin(&pdf))
                throw ExportError(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
            const QRectF page(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
            p.setFont(font);
            const QFontMetricsF fm(font, &pdf);
            const QFontMetricsF fmBold(bold, &pdf);
            const qreal pad = fm.averageCharWidth() * 0.6;
            const qreal lineH = fm.height() * 1.4;

            // Column widths from the captions and the first rows, scaled to the page.
            QList<qreal> widths(cols, 0);
            for (int c = 0; c < cols; ++c) {
                widths[c] = fmBold.horizontalAdvance(src.caption(c)) + 2 * pad;
                for (int r = 0; r < std::min(rows, 200); ++r)
                    widths[c] = std::max(widths[c], fm.horizontalAdvance(src.cell(r, c).text) + 2 * pad);
                widths[c] = std::min(widths[c], page.width() / 2);
            }
            qreal total = 0;
            for (qreal w : widths)
                total += w;
            if (total > page.width())
                for (qreal &w : widths)
                    w = w * page.width() / total;

            const qreal titleH = settings.title.isEmpty() ? 0 : QFontMetricsF(titleFont, &pdf).height() * 1.6;
            const qreal footerH = lineH * 1.5;
            const int perPage = std::max(1, int((page.height() - titleH - footerH) / lineH) - 1);
            const int pages = std::max(1, (rows + perPage - 1) / perPage);

            auto drawRow = [&](qreal y, const QStringList &texts, const QList<bool> &right, bool caption) {
                qreal x = 0;
                p.setFont(caption ? bold : font);
                const QFontMetricsF &m = caption ? fmBold : fm;
                for (int c = 0; c < cols; ++c) {
                    const QRectF box(x, y, widths[c], lineH);
                    if (caption)
                        p.fillRect(box, QColor(0xE8, 0xE8, 0xE8));
                    p.drawRect(box);
                    const QString t = m.elidedText(texts[c], Qt::ElideRight, widths[c] - 2 * pad);
                    p.drawText(box.adjusted(pad, 0, -pad, 0),
                               Qt::AlignVCenter | (right.value(c) ? Qt::AlignRight : Qt::AlignLeft), t);
                    x += widths[c];
                }
            };
            QStringList captions;
            for (int c = 0; c < cols; ++c)
                captions << src.caption(c);
            p.setPen(QPen(Qt::black, 1));
            int r = 0;
            for (int pg = 1; pg <= pages; ++pg) {
                if (pg > 1)
                    pdf.newPage();
                qreal y = 0;
                if (titleH > 0) {
                    p.setFont(titleFont);
                    p.drawText(QRectF(0, 0, page.width(), titleH), Qt::AlignCenter, settings.title);
                    y = titleH;
                }
                drawRow(y, captions, {}, true);
                y += lineH;
                for (int i = 0; i < perPage && r < rows; ++i, ++r) {
                    exportStep(progress, r + 1, rows);
                    QStringList texts;
                    QList<bool> right;
                    for (int c = 0; c < cols; ++c) {
                        const ExportCell cell = src.cell(r, c);
                        texts << cell.text;
                        right << cell.number;
                    }
                    drawRow(y, texts, right, false);
                    y += lineH;
                }
                p.setFont(font);
                const QRectF footer(0, page.height() - footerH, page.width(), footerH);
                const Qt::Alignment sides[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
                for (int i = 0; i < 3 && i < settings.pdfFooter.size(); ++i)
                    p.drawText(footer, sides[i] | Qt::AlignVCenter,
                               expandReportText(settings.pdfFooter[i], vars, pg, pages));
            }
            p.end();
        }
        file.close();
        if (file.error() != QFileDevice::NoError)
            throw ExportError(QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString()).toStdString());
    });
}

} // namespace plat
