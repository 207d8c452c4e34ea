// Excel 97-2003 workbook: a BIFF8 record stream ("Workbook") inside an OLE2
// compound file. One worksheet: caption row in bold, texts through the shared
// string table (codes keep their leading zeros), numbers as numbers, dates and
// times as day serials with a date format (as the .xlsx writer stores them), yes/no values
// as booleans, nulls left empty, and the page footer of the export settings.
#include "ExportFormats.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace plat {

namespace {

// The largest payload of one record; writeSst splits the string table at this size.
constexpr int kMaxRecordData = 8224;
// Sector markers used in the FAT, DIFAT, header and directory entries.
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;

// Appends values in little-endian order, low byte first.
struct Bytes {
    QByteArray d;
    void u8(int v) { d.append(char(quint8(v))); }
    void u16(int v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void f64(double v)
    {
        quint64 bits;
        // The double's bits are copied as they are and written low word first, which gives its 8
        // bytes in little-endian order.
        std::memcpy(&bits, &v, 8);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    void utf16(const QString &s)
    {
        // Writes UTF-16 code units, so a surrogate pair becomes two units; this matches the length
        // that size() counts in str8 and str16.
        for (QChar ch : s)
            u16(ch.unicode());
    }
    // Short unicode string (8-bit length), always stored as UTF-16.
    void str8(const QString &s)
    {
        u8(int(s.size()));
        // Flag byte 1 marks the characters as UTF-16.
        u8(1);
        utf16(s);
    }
    // Unicode string with a 16-bit length, stored as UTF-16.
    void str16(const QString &s)
    {
        u16(int(s.size()));
        u8(1);
        utf16(s);
    }
};

void record(QByteArray &out, int type, const QByteArray &data)
{
    Bytes h;
    h.u16(type);
    // Each record is a 16-bit type and a 16-bit payload length, followed by the payload.
    h.u16(int(data.size()));
    out += h.d;
    out += data;
}

void putU32(QByteArray &a, int at, quint32 v)
{
    // Overwrites 4 bytes in place; it is used to fill in the worksheet offset once that offset is
    // known.
    qToLittleEndian<quint32>(v, a.data() + at);
}

QByteArray bof(int kind)
{
    Bytes b;
    b.u16(0x0600);
    // Callers pass 0x0005 for the workbook globals and 0x0010 for the worksheet.
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    return b.d;
}

QByteArray font(const QString &name, bool bold)
{
    Bytes b;
    // The height is given in twentieths of a point.
    b.u16(200);         // 10 pt
    b.u16(bold ? 1 : 0); // older readers take bold from here, Excel from the weight
    b.u16(0x7FFF);
    b.u16(bold ? 700 : 400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.str8(name);
    return b.d;
}

QByteArray xf(int fontIndex, bool style, int usedAttributes, int numberFormat = 0)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(numberFormat);               // 0: General
    b.u16(style ? 0xFFF5 : 0x0001);    // locked; style XFs have no parent
    b.u8(0x20);                        // bottom aligned
    b.u8(0);
    b.u8(0);
    // buildWorkbook passes 0 or 0xF4 for style XFs, 0x08 for the bold caption XF and 0x04 for the
    // date XFs.
    b.u8(usedAttributes);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    return b.d;
}

// A number format of the workbook's own (index 164 on).
QByteArray numberFormat(int index, const QString &code)
{
    Bytes b;
    // The index is the one the date XFs refer to through their numberFormat argument.
    b.u16(index);
    b.str16(code);
    return b.d;
}

// The workbook's date formats, each with its cell format: the same codes as the .xlsx export.
struct MomentFormat {
    ExportCell::Moment moment;
    int formatIndex;
    int xfIndex;
    const char *code;
};
// formatIndex must match the number format records, and xfIndex must match the position of the XF
// records that buildWorkbook writes in this same order: 15 style XFs, 15 for cells, 16 for bold
// captions, then 17-19.
constexpr MomentFormat kMomentFormats[] = {
    {ExportCell::Moment::Date, 164, 17, "yyyy-mm-dd"},
    {ExportCell::Moment::Time, 165, 18, "hh:mm:ss"},
    {ExportCell::Moment::DateTime, 166, 19, "yyyy-mm-dd hh:mm:ss"},
};

int momentXf(ExportCell::Moment m)
{
    for (const MomentFormat &f : kMomentFormats)
        if (f.moment == m)
            return f.xfIndex;
    // Any moment not in the table, None included, falls back to the plain cell XF 15.
    return 15;
}

// The shared string table with CONTINUE records, and its EXTSST index.
void writeSst(QByteArray &out, const QStringList &strings, int totalRefs)
{
    // An index entry is made for every dsst-th string, with at least 8 strings between entries:
    // 3000 strings give dsst 8 and 375 entries, and 20000 strings give dsst 20.
    const int dsst = std::max(8, int((strings.size() + 1023) / 1024));
    Bytes ext;
    ext.u16(dsst);

    QByteArray cur;
    {
        Bytes h;
        // The table header holds the total number of references, duplicates counted, followed by
        // the number of unique strings.
        h.u32(quint32(totalRefs));
        h.u32(quint32(strings.size()));
        cur = h.d;
    }
    int recType = 0x00FC;
    auto flush = [&]() {
        record(out, recType, cur);
        cur.clear();
        recType = 0x003C; // CONTINUE
    };
    for (int i = 0; i < strings.size(); ++i) {
        const QString &s = strings[i];
        // A string's 3-byte header, plus at least one character when it has any, must fit in the
        // current record; otherwise a new record starts, so a header never ends a record by
        // itself.
        if (cur.size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecordData)
            flush();
        if (i % dsst == 0) {
            // Stream offset of the string and its offset from the record header.
            ext.u32(quint32(out.size() + 4 + cur.size()));
            ext.u16(int(cur.size() + 4));
            ext.u16(0);
        }
        Bytes h;
        h.u16(int(s.size()));
        h.u8(1);
        cur += h.d;
        int pos = 0;
        while (pos < s.size()) {
            // Room is counted in whole characters, so a code unit is never split between records.
            int room = int(kMaxRecordData - cur.size()) / 2;
            if (room <= 0) {
                flush();
                // A continued string opens its new CONTINUE record with the flag byte, which
                // leaves (8224-1)/2 = 4111 characters of room.
                cur.append(char(1)); // the rest of the string, still UTF-16
                room = (kMaxRecordData - 1) / 2;
            }
            const int take = std::min<int>(room, int(s.size()) - pos);
            Bytes c;
            c.utf16(s.mid(pos, take));
            cur += c.d;
            pos += take;
        }
    }
    // The last record is always written; with no strings the table still holds its 8-byte header.
    flush();
    record(out, 0x00FF, ext.d);
}

QByteArray buildWorkbook(const ExportSource &src, const ExportSettings &settings, const ExportProgress &progress)
{
    const int rows = src.rowCount();
    const int cols = src.columnCount();
    const int totals = src.totalsLineCount();
    // The caption row, data rows and totals lines must fit together: 65530 rows with 6 totals
    // lines make 65537, which is refused.
    if (rows + 1 + totals > 65536)
        throw ExportError(QStringLiteral("Excel 97-2003 工作表最多 65536 行, 此数据有 %1 行; 请选 Excel (*.xlsx)")
                              .arg(rows + 1 + totals)
                              .toStdString());
    if (cols > 256)
        throw ExportError("Excel 97-2003 工作表最多 256 列; 请选 Excel (*.xlsx)");

    // Cells first (they fill the string table).
    QStringList strings;
    QHash<QString, int> index;
    int refs = 0;
    // Every call counts a reference, and a repeated text gets the index of its first occurrence:
    // captions "A", "B", "A" get 0, 1, 0, with 3 references and 2 strings.
    auto sst = [&](const QString &s) {
        ++refs;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        const int i = int(strings.size());
        strings.append(s);
        index.insert(s, i);
        return i;
    };
    // These indices refer to the XF records written below, after the 15 style XFs at 0-14.
    constexpr int kXfCell = 15, kXfBold = 16;
    QByteArray cells;
    auto label = [&](int r, int c, int xfIndex, const QString &s) {
        Bytes b;
        b.u16(r);
        b.u16(c);
        b.u16(xfIndex);
        b.u32(quint32(sst(s)));
        record(cells, 0x00FD, b.d);
    };
    // Captions take sheet row 0, so data row r goes to sheet row r + 1.
    for (int c = 0; c < cols; ++c)
        label(0, c, settings.boldCaptions ? kXfBold : kXfCell, src.caption(c));
    // One cell at (r, c) of the sheet.
    auto put = [&](int r, int c, const ExportCell &cell) {
        // A null cell writes no record and so stays empty.
        if (cell.null)
            return;
        if (cell.number || cell.moment != ExportCell::Moment::None) {
            Bytes b;
            b.u16(r);
            b.u16(c);
            // When number is set, the plain cell format wins even if a moment is also set; for
            // moments, value holds the day serial.
            b.u16(cell.number ? kXfCell : momentXf(cell.moment));
            b.f64(cell.value);
            record(cells, 0x0203, b.d);
        } else if (cell.boolean) {
            // BOOLERR: a real TRUE/FALSE cell, not the word
            Bytes b;
            b.u16(r);
            b.u16(c);
            b.u16(kXfCell);
            // Any nonzero value counts as TRUE.
            b.u8(cell.value != 0 ? 1 : 0);
            b.u8(0);
            record(cells, 0x0205, b.d);
        } else {
            label(r, c, kXfCell, cell.text);
        }
    };
    for (int r = 0; r < rows; ++r) {
        exportStep(progress, r + 1, rows);
        for (int c = 0; c < cols; ++c)
            put(r + 1, c, src.cell(r, c));
    }
    // The totals lines right under the rows.
    for (int t = 0; t < totals; ++t)
        for (int c = 0; c < cols; ++c)
            put(rows + 1 + t, c, src.totalsCell(t, c));

    // Workbook globals.
    QByteArray wb;
    record(wb, 0x0809, bof(0x0005));
    {
        Bytes b;
        b.u16(1200); // UTF-16
        record(wb, 0x0042, b.d);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x3000);
        b.u16(0x1E00);
        b.u16(0x0038);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(0x0258);
        record(wb, 0x003D, b.d);
    }
    const QString fontName = settings.documentFont;
    for (int i = 0; i < 4; ++i)
        record(wb, 0x0031, font(fontName, false)); // fonts 0-3 (index 4 does not exist)
    record(wb, 0x0031, font(fontName, true));      // font 5: captions
    for (const MomentFormat &f : kMomentFormats)
        record(wb, 0x041E, numberFormat(f.formatIndex, QString::fromLatin1(f.code)));
    // Fifteen style XFs fill indices 0-14; the first uses attribute flags 0 and the rest 0xF4.
    for (int i = 0; i < 15; ++i)
        record(wb, 0x00E0, xf(0, true, i == 0 ? 0 : 0xF4));
    record(wb, 0x00E0, xf(0, false, 0));      // 15: cells
    // Font index 5 is the bold font, since index 4 is skipped.
    record(wb, 0x00E0, xf(5, false, 0x08));   // 16: bold captions
    for (const MomentFormat &f : kMomentFormats) // 17-19: dates and times
        record(wb, 0x00E0, xf(0, false, 0x04, f.formatIndex));
    {
        Bytes b;
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        record(wb, 0x0293, b.d);
    }
    // The offset of this record, remembered so the 32-bit field just after its 4-byte header can
    // be filled in later.
    const int boundSheetAt = int(wb.size());
    {
        Bytes b;
        b.u32(0); // patched below
        b.u16(0);
        // Sheet names are cut to 31 characters.
        b.str8(settings.sheetName.left(31));
        record(wb, 0x0085, b.d);
    }
    writeSst(wb, strings, refs);
    record(wb, 0x000A, {});

    // The worksheet.
    putU32(wb, boundSheetAt + 4, quint32(wb.size()));
    // The patch just above stores wb.size() before this BOF is appended, so it points at the start
    // of the worksheet.
    record(wb, 0x0809, bof(0x0010));
    {
        Bytes b;
        // The footer pattern is stored exactly as the settings give it, with a 16-bit length in
        // UTF-16.
        b.str16(settings.pageFooter);
        record(wb, 0x0015, b.d);
    }
    {
        Bytes b;
        b.u32(0);
        b.u32(quint32(rows + 1));
        b.u16(0);
        b.u16(cols);
        b.u16(0);
        record(wb, 0x0200, b.d);
    }
    // The cell records built earlier follow the dimensions record.
    wb += cells;
    {
        Bytes b;
        b.u16(0x06B6);
        b.u16(0);
        b.u16(0);
        b.u32(0x40);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        record(wb, 0x023E, b.d);
    }
    record(wb, 0x000A, {});
    return wb;
}

// An OLE2 compound file (version 3, 512-byte sectors) holding one stream.
QByteArray compoundFile(QByteArray stream, const QString &streamName)
{
    // The 4096 here matches the cutoff written in the header, so the stream always goes into
    // regular sectors; streamSize then includes these zero bytes.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0')); // keep it out of the mini stream
    const quint32 streamSize = quint32(stream.size());
    // The stream is padded to whole 512-byte sectors, while streamSize keeps the size from before
    // this padding.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 nStream = quint32(stream.size() / 512);
    quint32 nFat = 1, nDifat = 0;
    // The FAT must map every sector, its own included, at 128 entries per sector; past the
    // header's 109 slots, DIFAT sectors hold 127 more each. So the counts are repeated until they
    // stop changing; a 4096-byte stream gives 8 + 1 + 1 = 10 sectors and one FAT sector.
    for (;;) {
        const quint32 total = nStream + 1 + nFat + nDifat;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == nFat && needDifat == nDifat)
            break;
        nFat = needFat;
        nDifat = needDifat;
    }
    // Sectors are numbered stream first, then the directory, then the FAT and then the DIFAT, the
    // same order in which they are joined at the end.
    const quint32 dirSector = nStream;
    const quint32 fatStart = nStream + 1;
    const quint32 difatStart = fatStart + nFat;

    Bytes fat;
    for (quint32 i = 0; i < nStream; ++i)
        fat.u32(i + 1 == nStream ? kEndOfChain : i + 1);
    fat.u32(kEndOfChain); // directory
    for (quint32 i = 0; i < nFat; ++i)
        fat.u32(kFatSect);
    for (quint32 i = 0; i < nDifat; ++i)
        fat.u32(kDifSect);
    // The remaining entries are marked free so the FAT fills whole sectors.
    while (fat.d.size() < qsizetype(nFat) * 512)
        fat.u32(kFreeSect);

    Bytes header;
    header.d = QByteArray::fromHex("D0CF11E0A1B11AE1");
    header.d.append(QByteArray(16, '\0'));
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(9);
    header.u16(6);
    header.d.append(QByteArray(6, '\0'));
    header.u32(0);
    header.u32(nFat);
    header.u32(dirSector);
    header.u32(0);
    header.u32(4096);
    header.u32(kEndOfChain);
    header.u32(0);
    header.u32(nDifat ? difatStart : kEndOfChain);
    header.u32(nDifat);
    // The header lists up to 109 FAT sectors; unused slots are marked free.
    for (quint32 i = 0; i < 109; ++i)
        header.u32(i < nFat ? fatStart + i : kFreeSect);

    Bytes difat;
    for (quint32 s = 0; s < nDifat; ++s) {
        // Each DIFAT sector lists 127 more FAT sectors, and its last entry links to the next DIFAT
        // sector or ends the chain.
        for (quint32 j = 0; j < 127; ++j) {
            const quint32 k = 109 + s * 127 + j;
            difat.u32(k < nFat ? fatStart + k : kFreeSect);
        }
        difat.u32(s + 1 < nDifat ? difatStart + s + 1 : kEndOfChain);
    }

    auto entry = [](Bytes &d, const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size() && i < 31; ++i)
            qToLittleEndian<quint16>(name[i].unicode(), e.data() + 2 * i);
        // The name length is in bytes and counts the terminating zero.
        qToLittleEndian<quint16>(quint16((name.size() + 1) * 2), e.data() + 64);
        e[66] = char(type);
        e[67] = 1; // black
        qToLittleEndian<quint32>(kFreeSect, e.data() + 68);
        qToLittleEndian<quint32>(kFreeSect, e.data() + 72);
        qToLittleEndian<quint32>(child, e.data() + 76);
        qToLittleEndian<quint32>(start, e.data() + 116);
        qToLittleEndian<quint32>(size, e.data() + 120);
        d.d += e;
    };
    Bytes dir;
    // The root's child is entry 1, the stream. It has no mini stream, so it has no start sector
    // and a size of 0.
    entry(dir, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    entry(dir, streamName, 2, kFreeSect, 0, streamSize);
    // Two blank entries bring the directory up to one full 512-byte sector of four entries.
    dir.d.append(QByteArray(256, '\0'));
    for (int i = 2; i < 4; ++i) { // unused entries point nowhere
        qToLittleEndian<quint32>(kFreeSect, dir.d.data() + i * 128 + 68);
        qToLittleEndian<quint32>(kFreeSect, dir.d.data() + i * 128 + 72);
        qToLittleEndian<quint32>(kFreeSect, dir.d.data() + i * 128 + 76);
    }

    // The parts are joined in their sector order, so each sector number points at the right bytes.
    QByteArray out = header.d;
    out += stream;
    out += dir.d;
    out += fat.d;
    out += difat.d;
    return out;
}

} // namespace

void XlsWriter::write(const QString &path, const ExportSource &src, const ExportSettings &settings,
                      const ExportProgress &progress) const
{
    // The whole file is built in memory before anything is written.
    writeBytesAtomically(path, compoundFile(buildWorkbook(src, settings, progress), QStringLiteral("Workbook")));
}

} // namespace plat
