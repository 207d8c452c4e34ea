// The file choosers' rule, the same for every file dialog: the folder they propose
// (documents, else home, then the folder chosen last; never the program's working folder)
// and the extension a saved file gets when the name typed names another format.
#include "Dialogs.h"
#include "SpreadsheetExport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Answers the file choosers with `answer` and keeps the names they proposed.
struct Chooser {
    QStringList proposed;
    QString answer;
    ModalHandler previous;
    Chooser()
    {
        previous = setModalHandler([this](const ModalRequest &r, QVariant *out) {
            if (r.kind != ModalRequest::OpenFile && r.kind != ModalRequest::SaveFile)
                return 0;
            proposed << r.value.toString();
            *out = answer;
            return 1;
        });
    }
    ~Chooser() { setModalHandler(previous); }
};

} // namespace

TEST(FileDialogs, ProposeDocumentsElseHomeThenTheFolderChosenLastNeverTheWorkingFolder)
{
    QTemporaryDir dir;
    setExportSettingsFile(dir.filePath(QStringLiteral("user/Export.ini")));
    setExportFolder(QString());
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(docs.startsWith(QDir::homePath())) << "the suite's own home";
    QDir(docs).removeRecursively();
    const QString program = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the program folder, as the payroll prints make it current
    QDir().mkpath(dir.filePath(QStringLiteral("photos")));
    Chooser chooser; // answers nothing (cancels) until told otherwise

    // No documents folder: the photo dialog and 保存PDF propose the home folder.
    QString photo, pdf = QStringLiteral("工资表.pdf");
    EXPECT_FALSE(chooseOpenFile(&photo, QStringLiteral("*.jpg")));
    EXPECT_FALSE(chooseSaveFile(&pdf, QStringLiteral("PDF (*.pdf)")));
    ASSERT_EQ(chooser.proposed.size(), 2);
    EXPECT_EQ(QFileInfo(chooser.proposed[0]).absolutePath(), QDir::homePath());
    EXPECT_EQ(chooser.proposed[1], QDir(QDir::homePath()).filePath(QStringLiteral("工资表.pdf")));
    // With a documents folder: that one. A folder that no longer exists is no proposal either.
    QDir().mkpath(docs);
    QString missing = dir.filePath(QStringLiteral("gone/x.pdf"));
    chooseSaveFile(&missing, QStringLiteral("PDF (*.pdf)"));
    EXPECT_EQ(chooser.proposed.last(), QDir(docs).filePath(QStringLiteral("x.pdf")));
    // Then the folder this user chose last, for every dialog.
    chooser.answer = dir.filePath(QStringLiteral("photos/a.jpg"));
    photo.clear();
    ASSERT_TRUE(chooseOpenFile(&photo, QStringLiteral("*.jpg")));
    EXPECT_EQ(photo, chooser.answer);
    pdf = QStringLiteral("工资表.pdf");
    chooseSaveFile(&pdf, QStringLiteral("PDF (*.pdf)"));
    EXPECT_EQ(chooser.proposed.last(), dir.filePath(QStringLiteral("photos/工资表.pdf")));
    for (const QString &p : std::as_const(chooser.proposed))
        EXPECT_FALSE(QFileInfo(p).absolutePath() == dir.path()) << "the working folder: " << p.toStdString();

    QDir::setCurrent(program);
    setExportSettingsFile(QString());
}

TEST(FileDialogs, ASavedNameTakesTheChosenFormatsExtension)
{
    const struct {
        const char *typed, *extension, *saved;
    } cases[] = {
        {"/t/表.csv", "xlsx", "/t/表.xlsx"},   // another format's extension is replaced
        {"/t/表.XLS", ".pdf", "/t/表.pdf"},
        {"/t/表.xlsx", "xlsx", "/t/表.xlsx"},  // the chosen one stays
        {"/t/表.Xlsx", "xlsx", "/t/表.Xlsx"},
        {"/t/表", "csv", "/t/表.csv"},         // none: added
        {"/t/v1.2/表", "pdf", "/t/v1.2/表.pdf"}, // a dot in a folder is no extension
        {"/t/表.2026", "xlsx", "/t/表.2026.xlsx"}, // not a format: kept, the extension added
    };
    for (const auto &c : cases)
        EXPECT_EQ(fileNameForFormat(QString::fromUtf8(c.typed), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.saved))
            << c.typed;

    // Through the save dialog: "表.csv" with Excel chosen is saved as "表.xlsx"; when that file
    // exists the user is asked, and "no" offers the dialog again.
    QTemporaryDir dir;
    setExportSettingsFile(dir.filePath(QStringLiteral("user/Export.ini")));
    QStringList asked;
    int offered = 0;
    const ModalHandler previous = setModalHandler([&](const ModalRequest &r, QVariant *out) {
        if (r.kind == ModalRequest::Message) {
            asked << r.text;
            return int(IdNo);
        }
        if (r.kind != ModalRequest::SaveFile || ++offered > 2)
            return 0;
        *out = dir.filePath(QStringLiteral("表.csv"));
        return 1;
    });
    QString f = dir.filePath(QStringLiteral("表"));
    ASSERT_TRUE(chooseSaveFile(&f, QStringLiteral("Excel (*.xlsx)")));
    EXPECT_EQ(f, dir.filePath(QStringLiteral("表.xlsx")));
    EXPECT_TRUE(asked.isEmpty());
    QFile existing(dir.filePath(QStringLiteral("表.xlsx")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    offered = 0;
    EXPECT_FALSE(chooseSaveFile(&f, QStringLiteral("Excel (*.xlsx)")));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("表.xlsx 已存在"))) << asked[0].toStdString();
    setModalHandler(previous);
    setExportSettingsFile(QString());
}
