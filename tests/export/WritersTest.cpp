// Every writer's file read back by an independent reader (Debian's python3
// modules, pdftotext): titles, cell values and row count must match.
#include "ClientDataSet.h"
#include "CodeWords.h"
#include "ExportFormats.h"
#include "SpreadsheetExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Chinese text, a quote, a leading-zero code, a number, a date and a null.
std::unique_ptr<ClientDataSet> sample()
{
    // Six columns, the last hidden, so every writer must leave it out: kTitles and kRows have five
    // entries each.
    auto ds = std::make_unique<ClientDataSet>();
    ds->createDataSet({FieldDef{QStringLiteral("code"), FieldType::Text, 10},
                       FieldDef{QStringLiteral("name"), FieldType::Text, 40},
                       FieldDef{QStringLiteral("qty"), FieldType::Float},
                       FieldDef{QStringLiteral("day"), FieldType::Date},
                       FieldDef{QStringLiteral("note"), FieldType::Text, 40},
                       FieldDef{QStringLiteral("hidden"), FieldType::Text, 10}});
    ds->fieldByName(QStringLiteral("code")).setDisplayLabel(QStringLiteral("编号"));
    ds->fieldByName(QStringLiteral("name")).setDisplayLabel(QStringLiteral("名称 \"全称\""));
    ds->fieldByName(QStringLiteral("qty")).setDisplayLabel(QStringLiteral("方量"));
    ds->fieldByName(QStringLiteral("day")).setDisplayLabel(QStringLiteral("日期"));
    // With this format the date cells are expected to read back as "2026-12-14" and "2027-01-02".
    ds->fieldByName(QStringLiteral("day")).setDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    ds->fieldByName(QStringLiteral("note")).setDisplayLabel(QStringLiteral("备注"));
    ds->fieldByName(QStringLiteral("hidden")).setVisible(false);
    ds->appendRecord({Variant(QStringLiteral("007")), Variant(QStringLiteral("泵车 \"长臂\" 号")), Variant(12.5),
                      Variant::fromDate(QDate(2026, 12, 14)), Variant::null(), Variant(QStringLiteral("h"))});
    ds->appendRecord({Variant(QStringLiteral("0100")), Variant(QStringLiteral("甲,乙 <丙> & 丁")), Variant(-3.0),
                      Variant::null(), Variant(QStringLiteral("x'y")), Variant(QStringLiteral("h"))});
    ds->appendRecord({Variant(QStringLiteral("00")), Variant::null(), Variant(0.25),
                      Variant::fromDate(QDate(2027, 1, 2)), Variant(QStringLiteral("末行")), Variant::null()});
    // The sample is returned on its first row; a test may move it to check that writers ignore the
    // current row.
    ds->first();
    return ds;
}

// The display labels, not the field names, are the expected titles; the second one has quotes that
// the text formats must escape.
const QStringList kTitles = {QStringLiteral("编号"), QStringLiteral("名称 \"全称\""), QStringLiteral("方量"),
                             QStringLiteral("日期"), QStringLiteral("备注")};
// Cells as the reader must return them: 12.5 stays "12.5", -3.0 reads back as "-3", and each null
// reads back as an empty string.
const QList<QStringList> kRows = {
    {QStringLiteral("007"), QStringLiteral("泵车 \"长臂\" 号"), QStringLiteral("12.5"), QStringLiteral("2026-12-14"), QString()},
    {QStringLiteral("0100"), QStringLiteral("甲,乙 <丙> & 丁"), QStringLiteral("-3"), QString(), QStringLiteral("x'y")},
    {QStringLiteral("00"), QString(), QStringLiteral("0.25"), QStringLiteral("2027-01-02"), QStringLiteral("末行")},
};

// Runs the Python reader script with the reader kind and the file path, and waits up to 60 s. A
// nonzero exit fails the test and shows the script's stderr. Output that is not a JSON object
// gives an empty object, which callers check with ASSERT_FALSE(got.isEmpty()).
QJsonObject readBack(const QString &kind, const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PR_EXPORT_READER), kind, path});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A JSON null, and any value that is not a string, becomes an empty QString, so the reader must
// report cells as strings.
QStringList strings(const QJsonArray &a)
{
    QStringList out;
    for (const auto &v : a)
        out << (v.isNull() ? QString() : v.toString());
    return out;
}

// The writer's format and the reader kind for the script; the kind also names each instantiated
// test.
struct Case {
    ExportFormat format;
    const char *reader;
};

class WriterReadBack : public ::testing::TestWithParam<Case>
{
};

// Writes the sample in one format, then checks the progress calls, that the current row is
// unchanged, that only the finished file is left, and the titles and cells as read back.
TEST_P(WriterReadBack, TitlesValuesAndRowCountSurvive)
{
    const Case c = GetParam();
    QTemporaryDir dir;
    auto ds = sample();
    ds->next(); // the writers must not depend on (or move) the current row
    // A Chinese file name, so every writer is also run on a non-ASCII path.
    const QString path = dir.filePath(QStringLiteral("导出") + exportFormatInfo(c.format).extension);
    ExportSettings settings;
    settings.title = QStringLiteral("泵车清单");
    auto writer = makeExportWriter(c.format);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->format(), c.format);
    int calls = 0;
    // The callback gets a 1-based row and the total: (1,3), (2,3), (3,3). Returning true lets the
    // write go on.
    writer->write(path, ExportSource(*ds), settings, [&](int row, int count) {
        ++calls;
        EXPECT_EQ(count, 3);
        EXPECT_EQ(row, calls);
        return true;
    });
    EXPECT_EQ(calls, 3);
    // The data set was moved to row 2 before the write, and it must still be there.
    EXPECT_EQ(ds->recNo(), 2);
    // A leftover ".part" file, or any second file in the folder, fails the test.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    const QJsonObject got = readBack(QString::fromLatin1(c.reader), path);
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(strings(got[QStringLiteral("titles")].toArray()), kTitles);
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), kRows.size());
    for (int r = 0; r < kRows.size(); ++r)
        EXPECT_EQ(strings(rows[r].toArray()), kRows[r]) << "row " << r;

    // Each format adds checks only its reader can report; formats with no case here are checked
    // only on titles and cells.
    switch (c.format) {
    case ExportFormat::Xls:
        EXPECT_EQ(got[QStringLiteral("sheet")].toString(), QStringLiteral("Sheet 1"));
        EXPECT_EQ(strings(got[QStringLiteral("streams")].toArray()), QStringList{QStringLiteral("Workbook")});
        EXPECT_TRUE(got[QStringLiteral("bold")].toBool());
        // numbers stay numbers, codes stay text
        EXPECT_TRUE(rows.size() && got[QStringLiteral("numeric")].toArray()[0].toArray()[2].toBool());
        EXPECT_FALSE(got[QStringLiteral("numeric")].toArray()[0].toArray()[0].toBool());
        // dates are dates, as in the .xlsx file
        EXPECT_EQ(strings(got[QStringLiteral("types")].toArray()[0].toArray()),
                  (QStringList{QStringLiteral("text"), QStringLiteral("text"), QStringLiteral("number"),
                               QStringLiteral("date"), QString()}));
        break;
    case ExportFormat::Xlsx:
        EXPECT_EQ(got[QStringLiteral("sheet")].toString(), QStringLiteral("Sheet 1"));
        EXPECT_TRUE(got[QStringLiteral("bold")].toBool());
        EXPECT_EQ(got[QStringLiteral("font")].toString(), QStringLiteral("Calibri"));
        // Numbers and dates keep their types; codes and names stay text.
        EXPECT_EQ(strings(got[QStringLiteral("types")].toArray()[0].toArray()),
                  (QStringList{QStringLiteral("text"), QStringLiteral("text"), QStringLiteral("number"),
                               QStringLiteral("date"), QString()}));
        break;
    case ExportFormat::Docx:
        EXPECT_TRUE(got[QStringLiteral("bold")].toBool());
        EXPECT_EQ(got[QStringLiteral("font")].toString(), QStringLiteral("Calibri"));
        break;
    case ExportFormat::Text:
        EXPECT_TRUE(got[QStringLiteral("crlf")].toBool());
        break;
    case ExportFormat::Html:
        EXPECT_EQ(got[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
        break;
    case ExportFormat::Xml:
        EXPECT_EQ(got[QStringLiteral("declaredRows")].toInt(), 3);
        EXPECT_EQ(got[QStringLiteral("title")].toString(), QStringLiteral("泵车清单"));
        break;
    case ExportFormat::Rtf:
        EXPECT_TRUE(got[QStringLiteral("codepage936")].toBool());
        EXPECT_EQ(got[QStringLiteral("title")].toString(), QStringLiteral("泵车清单"));
        break;
    default:
        break;
    }
}

// PDF is left out of this list and tested on its own, because its reader returns plain text
// instead of rows.
INSTANTIATE_TEST_SUITE_P(Formats, WriterReadBack,
                         ::testing::Values(Case{ExportFormat::Xlsx, "xlsx"}, Case{ExportFormat::Xls, "xls"},
                                           Case{ExportFormat::Docx, "docx"}, Case{ExportFormat::Rtf, "rtf"},
                                           Case{ExportFormat::Text, "csv"}, Case{ExportFormat::Html, "html"},
                                           Case{ExportFormat::Xml, "xml"}),
                         [](const auto &info) { return std::string(info.param.reader); });

// A yes/no value is a word of the system's ("是"/"否") in every written text and print, and a
// real boolean in the spreadsheets, never the text "True".
// Yes/no values are words in texts and booleans in spreadsheets; a coded column (a state stored
// as a number, shown by its word) is its word everywhere, as the grid shows it, never the code.
TEST(Writers, YesNoValuesAreWordsInTextsAndBooleansInSpreadsheetsCodesAreWords)
{
    QTemporaryDir dir;
    ClientDataSet ds;
    ds.createDataSet({FieldDef{QStringLiteral("code"), FieldType::Text, 10}, FieldDef{QStringLiteral("paused"), FieldType::Boolean},
                      FieldDef{QStringLiteral("state"), FieldType::Integer}});
    ds.fieldByName(QStringLiteral("code")).setDisplayLabel(QStringLiteral("编号"));
    ds.fieldByName(QStringLiteral("paused")).setDisplayLabel(QStringLiteral("停发"));
    ds.fieldByName(QStringLiteral("state")).setDisplayLabel(QStringLiteral("状态"));
    // The state column stores 0 or 1 and shows a word for each; writers must output the word.
    ds.fieldByName(QStringLiteral("state"))
        .setDisplayFormat(codeWordsFormat({{QStringLiteral("0"), QStringLiteral("预约")}, {QStringLiteral("1"), QStringLiteral("已确认")}}));
    ds.appendRecord({Variant(QStringLiteral("A1")), Variant(true), Variant(1)});
    ds.appendRecord({Variant(QStringLiteral("A2")), Variant(false), Variant(0)});
    ds.appendRecord({Variant(QStringLiteral("A3")), Variant::null(), Variant::null()});
    // Expected states for rows A1, A2 and A3: 1 gives "已确认", 0 gives "预约", and null gives an empty
    // cell.
    const QStringList states{QStringLiteral("已确认"), QStringLiteral("预约"), QString()};
    // value(col) gives an empty string for a row that is too short, so a missing cell shows up as
    // a mismatch instead of a crash.
    const auto columnOf = [](const QJsonObject &got, int col) {
        QStringList column;
        for (const auto &r : got[QStringLiteral("rows")].toArray())
            column << strings(r.toArray()).value(col);
        return column;
    };
    // The spreadsheet readers report booleans as TRUE/FALSE; every other format must write the
    // words. In all of them the null row reads back empty.
    const struct
    {
        ExportFormat format;
        const char *reader;
        QStringList yesNo; // the column as read back
    } cases[] = {
        {ExportFormat::Xlsx, "xlsx", {"TRUE", "FALSE", ""}}, {ExportFormat::Xls, "xls", {"TRUE", "FALSE", ""}},
        {ExportFormat::Docx, "docx", {"是", "否", ""}},      {ExportFormat::Rtf, "rtf", {"是", "否", ""}},
        {ExportFormat::Text, "csv", {"是", "否", ""}},       {ExportFormat::Html, "html", {"是", "否", ""}},
        {ExportFormat::Xml, "xml", {"是", "否", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reader);
        const QString path = dir.filePath(QStringLiteral("停发") + exportFormatInfo(c.format).extension);
        // Default settings and no progress callback, so the write runs to the end without checking
        // progress.
        makeExportWriter(c.format)->write(path, ExportSource(ds), ExportSettings());
        const QJsonObject got = readBack(QString::fromLatin1(c.reader), path);
        ASSERT_EQ(got[QStringLiteral("rows")].toArray().size(), 3);
        EXPECT_EQ(columnOf(got, 1), c.yesNo);
        EXPECT_EQ(columnOf(got, 2), states);
        // Only readers that report cell types take part; there the yes/no column must be a real
        // boolean and the coded column text.
        if (got.contains(QStringLiteral("types")))
            EXPECT_EQ(strings(got[QStringLiteral("types")].toArray()[0].toArray()), (QStringList{"text", "bool", "text"}));
    }
    // The grid's own spreadsheet export, with typed cells, reads the same.
    const QString grid = dir.filePath(QStringLiteral("grid.xlsx"));
    WorkbookStyle typed;
    typed.typedCells = true;
    // Only code and state are written, so the state is column 1. With typed cells it must still
    // read back as the word, as text.
    writeWorkbook(grid, ds, {{QStringLiteral("code"), QStringLiteral("编号")}, {QStringLiteral("state"), QStringLiteral("状态")}}, {}, typed);
    const QJsonObject got = readBack(QStringLiteral("xlsx"), grid);
    EXPECT_EQ(columnOf(got, 1).mid(0, 3), states);
    EXPECT_EQ(strings(got[QStringLiteral("types")].toArray()[0].toArray()), (QStringList{"text", "text"}));

    const QString pdf = dir.filePath(QStringLiteral("停发.pdf"));
    PdfWriter().write(pdf, ExportSource(ds), ExportSettings());
    const QString text = readBack(QStringLiteral("pdf"), pdf)[QStringLiteral("text")].toString();
    // Only lines starting with a row's code are kept, with spacing collapsed. Row A3 has null flag
    // and state cells, so its line is just "A3".
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QLatin1Char('A')))
            lines << line.simplified();
    EXPECT_EQ(lines, (QStringList{"A1 是 已确认", "A2 否 预约", "A3"})) << text.toStdString();
}

TEST(PdfWriter, TextOfEveryCellAndThePageFooterCanBeExtracted)
{
    QTemporaryDir dir;
    auto ds = sample();
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    ExportSettings settings;
    settings.title = QStringLiteral("泵车清单");
    // A "name=value" variable must show in the footer as "报表日期:2026-12-14".
    settings.setVariables({QStringLiteral("报表日期=2026-12-14")});
    PdfWriter().write(path, ExportSource(*ds), settings);
    const QString text = readBack(QStringLiteral("pdf"), path)[QStringLiteral("text")].toString();
    EXPECT_TRUE(text.contains(QStringLiteral("泵车清单"))) << text.toStdString();
    for (const QString &t : kTitles)
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    for (const auto &row : kRows)
        for (const QString &v : row)
            EXPECT_TRUE(v.isEmpty() || text.contains(v)) << v.toStdString() << "\n" << text.toStdString();
    // The page footer is the print layout's (here its defaults), variables filled.
    EXPECT_TRUE(text.contains(QStringLiteral("第1页"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("报表日期:2026-12-14"))) << text.toStdString();
    // The default footer is in Chinese, so no English "Page" may appear.
    EXPECT_FALSE(text.contains(QStringLiteral("Page")));
    // One text line per data row: every code starts its own line.
    int codeLines = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QStringLiteral("00")) || line.trimmed().startsWith(QStringLiteral("0100")))
            ++codeLines;
    EXPECT_EQ(codeLines, 3);
}

TEST(PdfWriter, LongListsRunOverSeveralNumberedPages)
{
    QTemporaryDir dir;
    ClientDataSet ds;
    ds.createDataSet({FieldDef{QStringLiteral("n"), FieldType::Integer, 4}});
    for (int i = 1; i <= 150; ++i)
        ds.appendRecord({Variant(i)});
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    ExportSettings settings;
    // The footer has three parts and only the third is set, with the page and total placeholders.
    settings.pdfFooter = {QString(), QString(), QStringLiteral("第[PAGE#]页/共[TOTALPAGES]页")};
    PdfWriter().write(path, ExportSource(ds), settings);
    const QString text = readBack(QStringLiteral("pdf"), path)[QStringLiteral("text")].toString();
    // pdftotext ends each page with a form feed; one page is added when the text does not end with
    // one.
    const int pages = int(text.count(QLatin1Char('\f'))) + (text.endsWith(QLatin1Char('\f')) ? 0 : 1);
    ASSERT_GE(pages, 2);
    // Both %1 take the same page count, so this matches the last page's footer, where page and
    // total are equal.
    EXPECT_TRUE(text.contains(QStringLiteral("第%1页/共%1页").arg(pages))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("150")));
}

// Cancelling from the progress callback, or failing, leaves no partial file and
// keeps an earlier file of that name.
TEST(Writers, CancelledExportLeavesNoFileAndKeepsTheOldOne)
{
    QTemporaryDir dir;
    auto ds = sample();
    // Every listed format is tried; a format with no writer (Access) is skipped.
    for (const auto &info : exportFormats()) {
        auto writer = makeExportWriter(info.format);
        if (!writer)
            continue;
        const QString path = dir.filePath(QStringLiteral("old") + info.extension);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        // The callback returns true for row 1 and false at row 2, so each writer must stop partway
        // with ExportCancelled.
        EXPECT_THROW(writer->write(path, ExportSource(*ds), ExportSettings(), [](int row, int) { return row < 2; }),
                     ExportCancelled)
            << info.name.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The earlier contents must survive the cancelled write unchanged.
        EXPECT_EQ(f.readAll(), QByteArray("earlier")) << info.name.toStdString();
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part"))) << info.name.toStdString();
    }
}

TEST(Writers, UnwritablePlaceGivesAnErrorAndNoFile)
{
    QTemporaryDir dir;
    auto ds = sample();
    // A plain file where the folder should be.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const auto &info : exportFormats()) {
        auto writer = makeExportWriter(info.format);
        if (!writer)
            continue;
        // The path's folder would be a plain file, so it can never be created.
        const QString path = blocker + QStringLiteral("/x") + info.extension;
        EXPECT_THROW(writer->write(path, ExportSource(*ds), ExportSettings()), ExportError) << info.name.toStdString();
    }
    // Afterwards the folder must hold only the blocker file, so no writer may leave anything
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1);
}

TEST(Writers, AccessIsListedButNotAvailable)
{
    const ExportFormatInfo &info = exportFormatInfo(ExportFormat::Access);
    EXPECT_FALSE(info.available);
    EXPECT_FALSE(info.note.isEmpty());
    EXPECT_EQ(makeExportWriter(ExportFormat::Access), nullptr);
    int available = 0;
    for (const auto &f : exportFormats())
        available += f.available ? 1 : 0;
    // Nine formats are listed and eight can be used, so Access is the only one that cannot.
    EXPECT_EQ(exportFormats().size(), 9);
    EXPECT_EQ(available, 8);
}

TEST(Writers, CsvQuotesSeparatorsQuotesAndLineBreaks)
{
    QTemporaryDir dir;
    ClientDataSet ds;
    ds.createDataSet({FieldDef{QStringLiteral("a"), FieldType::Text, 40}, FieldDef{QStringLiteral("b"), FieldType::Text, 40}});
    // The first cell holds a CR LF line break; the second holds quotes and a comma.
    ds.appendRecord({Variant(QStringLiteral("行一\r\n行二")), Variant(QStringLiteral("\"q\",x"))});
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    TextWriter().write(path, ExportSource(ds), ExportSettings());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Expected bytes: a UTF-8 byte order mark, field names as the header since no labels are set,
    // CR LF after each record, both fields quoted, and each inner quote doubled.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF" "a,b\r\n\"") + QStringLiteral("行一\r\n行二").toUtf8()
                               + QByteArray("\",\"\"\"q\"\",x\"\r\n"));
    const QJsonObject got = readBack(QStringLiteral("csv"), path);
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(strings(rows[0].toArray()), (QStringList{QStringLiteral("行一\r\n行二"), QStringLiteral("\"q\",x")}));
}

TEST(Writers, CsvQuotesABareLineFeed)
{
    QTemporaryDir dir;
    ClientDataSet ds;
    ds.createDataSet({FieldDef{QStringLiteral("a"), FieldType::Text, 40}, FieldDef{QStringLiteral("b"), FieldType::Text, 40}});
    ds.appendRecord({Variant(QStringLiteral("上\n下")), Variant(QStringLiteral("plain"))});
    const QString path = dir.filePath(QStringLiteral("lf.csv"));
    TextWriter().write(path, ExportSource(ds), ExportSettings());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A lone line feed also makes the field quoted, while "plain" stays bare.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF" "a,b\r\n\"") + QStringLiteral("上\n下").toUtf8() + QByteArray("\",plain\r\n"));
    const QJsonArray rows = readBack(QStringLiteral("csv"), path)[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(strings(rows[0].toArray()), (QStringList{QStringLiteral("上\n下"), QStringLiteral("plain")}));
}

// Big enough for the string table to run over many continuation records, a
// string split across records, and a compound file that needs extra FAT index
// sectors (over 7 MB).
TEST(XlsWriter, LargeWorkbookReadsBackWhole)
{
    QTemporaryDir dir;
    ClientDataSet ds;
    ds.createDataSet({FieldDef{QStringLiteral("n"), FieldType::Integer, 4}, FieldDef{QStringLiteral("t"), FieldType::Memo}});
    const QString chunk = QStringLiteral("混凝土泵车租赁");
    // 8000 rows of about 490 characters each push the file past 7 MB, and the string table runs
    // over many records.
    for (int i = 0; i < 8000; ++i)
        ds.appendRecord({Variant(i), Variant(QString::number(i) + chunk.repeated(70))});
    // 21000 characters, so this one string must be split across records.
    ds.appendRecord({Variant(8000), Variant(chunk.repeated(3000))}); // longer than one record
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    XlsWriter().write(path, ExportSource(ds), ExportSettings());
    EXPECT_GT(QFileInfo(path).size(), 7 * 1024 * 1024);
    const QJsonObject got = readBack(QStringLiteral("xls"), path);
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 8001);
    EXPECT_EQ(rows[4321].toArray()[1].toString(), QStringLiteral("4321") + chunk.repeated(70));
    EXPECT_EQ(rows[8000].toArray()[1].toString(), chunk.repeated(3000));
    // The integer 7999 reads back as the string "7999".
    EXPECT_EQ(rows[7999].toArray()[0].toString(), QStringLiteral("7999"));
}

TEST(XlsWriter, MoreRowsThanTheFormatHoldsIsRefused)
{
    QTemporaryDir dir;
    ClientDataSet ds;
    ds.createDataSet({FieldDef{QStringLiteral("n"), FieldType::Integer, 4}});
    // 65536 data rows plus the title row are one more than an .xls sheet can hold, so the writer
    // must refuse with ExportError and leave no file.
    for (int i = 0; i < 65536; ++i)
        ds.appendRecord({Variant(i)});
    const QString path = dir.filePath(QStringLiteral("too.xls"));
    EXPECT_THROW(XlsWriter().write(path, ExportSource(ds), ExportSettings()), ExportError);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

// The suite writes per-user settings (the export folder among them) into a home of its own,
// never into the real user's: an office user's next export must not propose a test's folder.
TEST(TestHome, PerUserSettingsStayInTheSuitesOwnHome)
{
    // The account's home comes from the password entry, not from HOME, so it stays the real one
    // even when HOME points elsewhere.
    const QString realHome = QString::fromLocal8Bit(getpwuid(getuid())->pw_dir);
    const QString settings = plat::exportSettingsFile();
    EXPECT_TRUE(settings.startsWith(QDir::tempPath() + QLatin1Char('/'))) << settings.toStdString();
    EXPECT_FALSE(settings.startsWith(realHome + QLatin1Char('/'))) << settings.toStdString();
    // The home the suite runs with must itself be under the temporary folder.
    EXPECT_TRUE(QDir::homePath().startsWith(QDir::tempPath())) << QDir::homePath().toStdString();
}
