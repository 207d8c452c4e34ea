// The export window as the base windows reach it: ICommonFunction.ExportData
// through the dialog registry into the loaded module "Quillet.bpl".
#include "Shell.h"
#include "TestReading.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Form.h"
#include "ScriptedDialogs.h"
#include "SpreadsheetExport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QImage>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using testsupport::pdfText;

// Builds an open two-field data set whose display labels become the column titles of the window
// and the exports. Each code is the prefix plus the row index padded to three digits, and each
// amount is index × 1.5. For example, prefix "0" with i = 3 gives "0003" and 4.5, which the xls
// test reads back from the last row. The cursor is left on the first record.
std::unique_ptr<plat::ClientDataSet> makeData(const QString &prefix, int rows)
{
    auto ds = std::make_unique<plat::ClientDataSet>();
    ds->createDataSet({plat::FieldDef{QStringLiteral("code"), plat::FieldType::Text, 10},
                       plat::FieldDef{QStringLiteral("amt"), plat::FieldType::Float}});
    // The export writes these labels, not the field names, as titles; the xls test expects "编号" as
    // its first title.
    ds->fieldByName(QStringLiteral("code")).setDisplayLabel(QStringLiteral("编号"));
    ds->fieldByName(QStringLiteral("amt")).setDisplayLabel(QStringLiteral("金额"));
    for (int i = 0; i < rows; ++i)
        ds->appendRecord({plat::Variant(prefix + QString::number(i).rightJustified(3, QLatin1Char('0'))),
                          plat::Variant(i * 1.5)});
    ds->first();
    return ds;
}

// Each test scripts the dialogs it expects before it calls ExportData, and the callbacks inspect
// or drive each window as it is shown. A callback's return value is the modal result handed back
// to the code that showed the window. The shell is made the application's main form for the length
// of each test.
class ExportWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Static, so the library handle lives for the whole process. The tests reach the export
        // window only through this loaded module, so a failed load stops the suite with the
        // loader's error text.
        static QLibrary module(QStringLiteral(PR_BIN_DIR "/Lib/Quillet.bpl"));
        ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    }
    void SetUp() override { SetApplicationMainForm(&shell); }
    void TearDown() override
    {
        // Flushes pending deferred deletes so that windows which delete themselves on close are
        // gone before the main form is cleared and the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetApplicationMainForm(nullptr);
    }

    // Each lookup goes by object name and yields null when nothing matches. label() dereferences
    // its result without a check, so it needs a window that has "lblData".
    static QWidget *child(QWidget *w, const char *name) { return w->findChild<QWidget *>(QLatin1String(name)); }
    static QComboBox *combo(QWidget *w) { return w->findChild<QComboBox *>(QStringLiteral("cmbData")); }
    static QString label(QWidget *w) { return w->findChild<QLabel *>(QStringLiteral("lblData"))->text(); }
    static plat::DataGrid *grid(QWidget *w) { return w->findChild<plat::DataGrid *>(QStringLiteral("DbgData")); }
    // An ASSERT inside a void helper returns only from the helper, so a missing action is reported
    // and the calling callback carries on.
    static void trigger(QWidget *w, const char *action)
    {
        QAction *a = w->findChild<QAction *>(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    TestShell shell;
    // Any script mismatch goes through ADD_FAILURE, a non-fatal failure, so the test keeps running
    // and reports every mismatch.
    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
};

TEST_F(ExportWindow, OneDataSetShowsCountTitleAndRowsInItsOwnWindow)
{
    auto ds = makeData(QStringLiteral("A"), 3);
    // Moves the cursor off the first record so the test can check, after the call, that the window
    // leaves the caller's position and open state as they were.
    ds->setRecNo(2);
    // A QPointer clears itself when its widget is deleted. That is how the test sees that the
    // shown window frees itself.
    QPointer<QWidget> shown;
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        shown = w;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("数据导出"));
        // The label holds the number of data sets handed over, after two leading spaces.
        EXPECT_EQ(label(w), QStringLiteral("  数据项[1]份"));
        EXPECT_EQ(combo(w)->count(), 1);
        EXPECT_EQ(combo(w)->currentText(), QStringLiteral("客户列表"));
        EXPECT_EQ(grid(w)->dataSet(), ds.get());
        EXPECT_EQ(grid(w)->model()->rowCount(), 3);
        EXPECT_EQ(w->parent(), nullptr); // created without owner, not the dispatcher's instance
        return int(plat::mrCancel);
    });
    // The call reports true even though the window was cancelled.
    EXPECT_TRUE(shell.cf.ExportData({ds.get()}, {QStringLiteral("客户列表")}));
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_TRUE(ds->isActive());
    // The instance the dispatcher created only carried the interface: hidden, owned by the service.
    int carriers = 0;
    // Matches by class name among the service's children. Exactly one hidden TfmExport must exist
    // there, separate from the shown window.
    for (QWidget *c : shell.cf.findChildren<QWidget *>())
        if (QString::fromLatin1(c->metaObject()->className()) == QStringLiteral("TfmExport")) {
            ++carriers;
            EXPECT_FALSE(c->isVisible());
        }
    EXPECT_EQ(carriers, 1);
    // The shown window frees itself on close; the next call gets a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The shown window was deleted by the flush above, so a later call cannot reuse it.
    EXPECT_TRUE(shown.isNull());
}

TEST_F(ExportWindow, TitlesBeyondTheDataSetsAreIgnoredAndChoosingSwitchesTheGrid)
{
    // Three data sets with four titles: the fourth title has no data set and must not become a
    // combo entry.
    auto a = makeData(QStringLiteral("A"), 2), b = makeData(QStringLiteral("B"), 5), c = makeData(QStringLiteral("C"), 1);
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        EXPECT_EQ(label(w), QStringLiteral("  数据项[3]份"));
        QStringList items;
        for (int i = 0; i < combo(w)->count(); ++i)
            items << combo(w)->itemText(i);
        EXPECT_EQ(items, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
        // The grid shows the first data set before any choice is made.
        EXPECT_EQ(grid(w)->dataSet(), a.get());
        // Changing the combo index rebinds the grid at once; no event processing is needed before
        // the check.
        combo(w)->setCurrentIndex(1);
        EXPECT_EQ(grid(w)->dataSet(), b.get());
        EXPECT_EQ(grid(w)->model()->rowCount(), 5);
        combo(w)->setCurrentIndex(2);
        EXPECT_EQ(grid(w)->dataSet(), c.get());
        return int(plat::mrCancel);
    });
    EXPECT_TRUE(shell.cf.ExportData({a.get(), b.get(), c.get()},
                                    {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")}));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(ExportWindow, ClosedOrMissingDataSetsAreRefusedWithTheirMessages)
{
    auto a = makeData(QStringLiteral("A"), 2);
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        // Closing the data set inside the callback tests the state at the moment of the action,
        // not at the call.
        a->close(); // the caller closed it meanwhile
        trigger(w, "ActExport");
        trigger(w, "ActPrint");
        EXPECT_TRUE(w->isVisible()); // the messages leave the window open
        return int(plat::mrCancel);
    });
    // Registered before the call that raises them, in the order the callback triggers export and
    // then print.
    dialogs.expectMessage(QStringLiteral("数据集没有打开,不能导出数据!"));
    dialogs.expectMessage(QStringLiteral("数据集没有打开,不能打印数据!"));
    EXPECT_TRUE(shell.cf.ExportData({a.get()}, {QStringLiteral("甲")}));

    // With empty lists the label reads zero, and the actions give the "no data" messages instead
    // of the "not open" ones.
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        EXPECT_EQ(label(w), QStringLiteral("  数据项[0]份"));
        trigger(w, "ActExport");
        trigger(w, "ActPrint");
        return int(plat::mrCancel);
    });
    dialogs.expectMessage(QStringLiteral("没有要导出的数据!"));
    dialogs.expectMessage(QStringLiteral("没有要打印的数据!"));
    // An empty call still opens the window and returns true.
    EXPECT_TRUE(shell.cf.ExportData({}, {}));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(ExportWindow, PrintingTheSecondEntryPrintsTheSecondDataSet)
{
    auto a = makeData(QStringLiteral("A"), 2), b = makeData(QStringLiteral("B"), 4);
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        combo(w)->setCurrentIndex(1);
        trigger(w, "ActPrint");
        return int(plat::mrCancel);
    });
    QString previewTitle;
    // The preview is scripted with no class name. Only its title is checked, and it must be the
    // second title, which shows that the chosen entry, not the first, is printed.
    dialogs.expectDialog(QString(), [&](QWidget *preview) {
        previewTitle = preview->windowTitle();
        return int(plat::mrCancel);
    });
    EXPECT_TRUE(shell.cf.ExportData({a.get(), b.get()}, {QStringLiteral("第一"), QStringLiteral("第二")}));
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(previewTitle, QStringLiteral("第二"));
}

TEST_F(ExportWindow, ExportWritesTheChosenDataSetInTheChosenFormat)
{
    QTemporaryDir dir;
    auto a = makeData(QStringLiteral("A"), 2), b = makeData(QStringLiteral("0"), 4);
    const QString path = dir.filePath(QStringLiteral("out.xls"));
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        combo(w)->setCurrentIndex(1);
        trigger(w, "ActExport");
        return int(plat::mrCancel);
    });
    dialogs.expectDialog(QStringLiteral("TExportDialog"), [&](QWidget *d) {
        auto *formats = d->findChild<QComboBox *>(QStringLiteral("cmbFormat"));
        // Access is listed but cannot be chosen.
        const int access = formats->findText(QStringLiteral("Access"), Qt::MatchStartsWith);
        EXPECT_GE(access, 0);
        auto *model = qobject_cast<QStandardItemModel *>(formats->model());
        EXPECT_FALSE(model->item(access)->isEnabled());
        // MatchStartsWith picks the entry whose text begins with "Excel 97-2003", whatever the
        // rest of its text is.
        formats->setCurrentIndex(formats->findText(QStringLiteral("Excel 97-2003"), Qt::MatchStartsWith));
        d->findChild<QLineEdit *>(QStringLiteral("edFile"))->setText(path);
        // Accepted makes the export go ahead and write the file, which is why the "exported to
        // file" message is expected.
        return int(QDialog::Accepted);
    });
    dialogs.expectMessage(QStringLiteral("数据已导出到文件"));
    EXPECT_TRUE(shell.cf.ExportData({a.get(), b.get()}, {QStringLiteral("第一"), QStringLiteral("第二")}));
    EXPECT_TRUE(dialogs.done());

    QProcess p;
    // The reader script prints JSON with "titles" and "rows". The test waits up to 60 seconds for
    // it.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PR_EXPORT_READER), QStringLiteral("xls"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QJsonObject got = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray titles = got[QStringLiteral("titles")].toArray();
    // One title for each field, taken from the display labels.
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0].toString(), QStringLiteral("编号"));
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3].toArray()[0].toString(), QStringLiteral("0003"));
    EXPECT_EQ(rows[3].toArray()[1].toString(), QStringLiteral("4.5"));
}

TEST_F(ExportWindow, ACallWhileTheWindowIsOpenRefillsThatOneWindow)
{
    auto a = makeData(QStringLiteral("A"), 2), b = makeData(QStringLiteral("B"), 3);
    QPointer<QWidget> first;
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        first = w;
        // Only one TfmExport is scripted at this point, so this nested call must refill the open
        // window instead of showing a second one.
        EXPECT_TRUE(shell.cf.ExportData({a.get(), b.get()}, {QStringLiteral("x"), QStringLiteral("y")}));
        EXPECT_EQ(label(w), QStringLiteral("  数据项[2]份")); // the same window, refilled
        EXPECT_EQ(combo(w)->count(), 2);
        return int(plat::mrCancel);
    });
    EXPECT_TRUE(shell.cf.ExportData({a.get()}, {QStringLiteral("x")}));
    // After the flush the refilled window is gone too; it was deleted on close like a single-use
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    QPointer<QWidget> second;
    // A later call, with no window open, shows a fresh window showing one data set.
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        second = w;
        EXPECT_EQ(label(w), QStringLiteral("  数据项[1]份"));
        return int(plat::mrCancel);
    });
    EXPECT_TRUE(shell.cf.ExportData({b.get()}, {QStringLiteral("y")}));
    EXPECT_FALSE(second.isNull() && first == second);
    EXPECT_TRUE(dialogs.done());
}

// What the log viewer hands over: record ids, a time stamp, a text.
std::unique_ptr<plat::ClientDataSet> logRows()
{
    // Three log records with ids 101, 102 and 103 and time stamps one second apart. The ids sum to
    // 306, a number the print test checks is absent.
    auto ds = std::make_unique<plat::ClientDataSet>();
    ds->createDataSet({plat::FieldDef{QStringLiteral("Logid"), plat::FieldType::Integer, 4},
                       plat::FieldDef{QStringLiteral("Date"), plat::FieldType::DateTime},
                       plat::FieldDef{QStringLiteral("Descs"), plat::FieldType::Text, 60}});
    ds->fieldByName(QStringLiteral("Logid")).setDisplayLabel(QStringLiteral("编号"));
    ds->fieldByName(QStringLiteral("Date")).setDisplayLabel(QStringLiteral("日期"));
    ds->fieldByName(QStringLiteral("Descs")).setDisplayLabel(QStringLiteral("操作内容"));
    for (int i = 0; i < 3; ++i)
        ds->appendRecord({plat::Variant(101 + i),
                          plat::Variant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(18, 26, 30 + i))),
                          plat::Variant(QStringLiteral("进入[客户资料]模块"))});
    ds->first();
    return ds;
}

TEST_F(ExportWindow, PrintShowsTheGridAtItsWidthsWithTheLayoutsFilledHeaderAndNoStraySums)
{
    // The company name set in the logon data is what the print header's placeholder must be
    // replaced with. The PDF must contain this name and neither placeholder text.
    shell.logon.cCmpName = QStringLiteral("顺达泵车租赁有限公司");
    auto ds = logRows();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
    QList<int> gridWidths;
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        // Records the on-screen width of each visible column before printing, so the test can
        // check that the grid sized its columns.
        for (int c : grid(w)->visibleColumns())
            gridWidths << grid(w)->columnWidth(c);
        trigger(w, "ActPrint");
        return int(plat::mrCancel);
    });
    QList<int> printedWidths;
    // The preview is scripted to be saved to the PDF file that pdfText reads below.
    dialogs.expectPreviewSavedAsPdf(pdf, [](QWidget *preview) {
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("操作日志"));
    });
    EXPECT_TRUE(shell.cf.ExportData({ds.get()}, {QStringLiteral("操作日志")}));
    EXPECT_TRUE(dialogs.done());

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("顺达泵车租赁有限公司"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("[单位名称]")));
    EXPECT_FALSE(text.contains(QStringLiteral("[报表日期]")));
    EXPECT_TRUE(text.contains(QStringLiteral("操作日志")));
    // Whole time stamps, every row, and no total of the record ids.
    for (const char *stamp : {"2026-12-14 18:26:30", "2026-12-14 18:26:31", "2026-12-14 18:26:32"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(stamp))) << stamp << "\n" << text.toStdString();
    // 306 = 101 + 102 + 103. The print must not add a sum under the id column.
    EXPECT_FALSE(text.contains(QStringLiteral("306")));
    EXPECT_EQ(gridWidths.size(), 3);
    EXPECT_GT(gridWidths[1], gridWidths[0]); // the grid sized its columns; the print follows it
}

TEST_F(ExportWindow, XlsxGoesIntoAMissingFolderWithTypedCellsAndTheFolderIsProposedNextTime)
{
    QTemporaryDir dir;
    plat::setExportSettingsFile(dir.filePath(QStringLiteral("user/Export.ini")));
    auto ds = std::make_unique<plat::ClientDataSet>();
    ds->createDataSet({plat::FieldDef{QStringLiteral("code"), plat::FieldType::Text, 10},
                       plat::FieldDef{QStringLiteral("amt"), plat::FieldType::Decimal, 0, 12, 2},
                       plat::FieldDef{QStringLiteral("day"), plat::FieldType::Date},
                       plat::FieldDef{QStringLiteral("ok"), plat::FieldType::Boolean},
                       plat::FieldDef{QStringLiteral("n"), plat::FieldType::Integer, 4}});
    ds->appendRecord({plat::Variant(QStringLiteral("007")), plat::Variant(1234.5),
                      plat::Variant::fromDate(QDate(2026, 12, 14)), plat::Variant(true), plat::Variant(3)});
    ds->appendRecord({plat::Variant(QStringLiteral("010")), plat::Variant::null(), plat::Variant::null(),
                      plat::Variant(false), plat::Variant(-2)});
    ds->first();
    // A folder two levels below the temporary directory that does not exist yet. The export must
    // create it.
    const QString folder = dir.filePath(QStringLiteral("报表/十二月"));
    const QString path = folder + QStringLiteral("/泵车.xlsx");

    // Scripts one round of both windows. drive is captured by value because the callback runs
    // during the later ExportData call, after exportOnce has returned. The export dialog's own
    // result is returned, so it reflects whatever clicking 确定 in drive did.
    auto exportOnce = [&](std::function<void(QDialog *)> drive) {
        dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
            trigger(w, "ActExport");
            return int(plat::mrCancel);
        });
        dialogs.expectDialog(QStringLiteral("TExportDialog"), [drive](QWidget *d) {
            drive(static_cast<QDialog *>(d));
            return static_cast<QDialog *>(d)->result();
        });
    };
    auto choose = [&](QDialog *d, const QString &file) {
        auto *formats = d->findChild<QComboBox *>(QStringLiteral("cmbFormat"));
        formats->setCurrentIndex(formats->findText(QStringLiteral("Excel (*.xlsx)")));
        d->findChild<QLineEdit *>(QStringLiteral("edFile"))->setText(file);
        // The OK button is found by its text and clicked. This runs the dialog's own accept path,
        // including any overwrite question, instead of forcing a result.
        for (auto *b : d->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("确定"))
                b->click();
    };

    exportOnce([&](QDialog *d) { choose(d, path); });
    dialogs.expectMessage(QStringLiteral("数据已导出到文件"));
    EXPECT_TRUE(shell.cf.ExportData({ds.get()}, {QStringLiteral("泵车")}));
    ASSERT_TRUE(dialogs.done());
    ASSERT_TRUE(QFile::exists(path));

    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PR_EXPORT_READER), QStringLiteral("xlsx"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QJsonObject got = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 2);
    // Maps JSON null to an empty QString so that cells with no value compare equal to QString() in
    // the expected lists.
    auto strings = [](const QJsonArray &a) {
        QStringList out;
        for (const auto &v : a)
            out << (v.isNull() ? QString() : v.toString());
        return out;
    };
    // Text keeps its leading zeros, the decimal is written as 1234.5, and the boolean reads back
    // as TRUE.
    EXPECT_EQ(strings(rows[0].toArray()), (QStringList{QStringLiteral("007"), QStringLiteral("1234.5"),
                                                       QStringLiteral("2026-12-14"), QStringLiteral("TRUE"),
                                                       QStringLiteral("3")}));
    // The reader reports one cell type for each cell and each row; row 0 has a value in every
    // column.
    EXPECT_EQ(strings(got[QStringLiteral("types")].toArray()[0].toArray()),
              (QStringList{QStringLiteral("text"), QStringLiteral("number"), QStringLiteral("date"),
                           QStringLiteral("bool"), QStringLiteral("number")}));
    EXPECT_EQ(strings(got[QStringLiteral("types")].toArray()[1].toArray()),
              (QStringList{QStringLiteral("text"), QString(), QString(), QStringLiteral("bool"),
                           QStringLiteral("number")}));

    // Next time the dialog proposes that folder; the same file is replaced only
    // after the question, and "no" keeps the dialog open and the file as it was.
    const QDateTime written = QFileInfo(path).lastModified();
    // On the second round the file name must start with the folder used last time. Answering no
    // leaves the dialog visible, so the callback rejects it to end the round.
    exportOnce([&](QDialog *d) {
        EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("edFile"))->text().startsWith(folder + QLatin1Char('/')));
        choose(d, path);
        EXPECT_TRUE(d->isVisible()); // answered "no"
        d->reject();
    });
    // The overwrite question is answered with IdNo, so no success message is expected this round.
    dialogs.expectMessage(QStringLiteral("已存在, 是否覆盖?"), plat::IdNo);
    EXPECT_TRUE(shell.cf.ExportData({ds.get()}, {QStringLiteral("泵车")}));
    EXPECT_TRUE(dialogs.done());
    // An unchanged modification time shows the file was not rewritten.
    EXPECT_EQ(QFileInfo(path).lastModified(), written);

    // Answering yes overwrites the file and gives the usual success message.
    exportOnce([&](QDialog *d) { choose(d, path); });
    dialogs.expectMessage(QStringLiteral("已存在, 是否覆盖?"), plat::IdYes);
    dialogs.expectMessage(QStringLiteral("数据已导出到文件"));
    EXPECT_TRUE(shell.cf.ExportData({ds.get()}, {QStringLiteral("泵车")}));
    EXPECT_TRUE(dialogs.done());
    // Restores the default settings file so later tests are not affected.
    plat::setExportSettingsFile(QString());
}

TEST_F(ExportWindow, TheHighlightedFormatIsDrawnHighlightedUnderAThemedStyleSheet)
{
    auto a = makeData(QStringLiteral("A"), 1);
    dialogs.expectDialog(QStringLiteral("TfmExport"), [&](QWidget *w) {
        // What the shell's theme puts on every window's edit controls.
        w->setStyleSheet(QStringLiteral("QLineEdit, QComboBox { background-color: #ffffff; }"
                                        " QLineEdit:focus, QComboBox:focus { background-color: #ffffe0; }"));
        trigger(w, "ActExport");
        return int(plat::mrCancel);
    });
    double highlighted = 0;
    dialogs.expectDialog(QStringLiteral("TExportDialog"), [&](QWidget *d) {
        auto *formats = d->findChild<QComboBox *>(QStringLiteral("cmbFormat"));
        // Opens the format list, makes the current format the view's current row and lets it paint
        // before the grab.
        formats->showPopup();
        QAbstractItemView *view = formats->view();
        const QModelIndex current = formats->model()->index(formats->currentIndex(), 0);
        view->setCurrentIndex(current);
        QCoreApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        // Clipped to the grabbed image so the pixel reads below stay in range.
        const QRect row = view->visualRect(current).intersected(shot.rect());
        int coloured = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                coloured += qGray(shot.pixel(x, y)) < 200;
        highlighted = row.isEmpty() ? 0 : double(coloured) / (row.width() * row.height());
        formats->hidePopup();
        // Rejected, so no file is written and no message is expected.
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(shell.cf.ExportData({a.get()}, {QStringLiteral("甲")}));
    EXPECT_TRUE(dialogs.done());
    EXPECT_GT(highlighted, 0.5); // a filled selection bar, not a white box with dark text
}

} // namespace

namespace {

// Exports the data set through the window: the format named `format`, the name typed, then 确定.
void exportAs(plat::ScriptedDialogs &dialogs, TestShell &shell, plat::ClientDataSet *ds, const QString &title,
              const QString &format, const QString &typed)
{
    // Scripts a full export through the window: the window triggers its export action and is then
    // cancelled. The export dialog gets its format chosen by exact text and the name typed, and 确定
    // is clicked. The success message is expected, and the script must be used up by the end of
    // the call.
    dialogs.expectDialog(QStringLiteral("TfmExport"), [](QWidget *w) {
        w->findChild<QAction *>(QStringLiteral("ActExport"))->trigger();
        return int(plat::mrCancel);
    });
    dialogs.expectDialog(QStringLiteral("TExportDialog"), [=](QWidget *d) {
        auto *formats = d->findChild<QComboBox *>(QStringLiteral("cmbFormat"));
        // findText matches exactly here, so the format must equal a listed entry's whole text; a
        // miss gives -1 and clears the choice.
        formats->setCurrentIndex(formats->findText(format));
        d->findChild<QLineEdit *>(QStringLiteral("edFile"))->setText(typed);
        for (auto *b : d->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("确定"))
                b->click();
        return static_cast<QDialog *>(d)->result();
    });
    dialogs.expectMessage(QStringLiteral("数据已导出到文件"));
    EXPECT_TRUE(shell.cf.ExportData({ds}, {title}));
    EXPECT_TRUE(dialogs.done());
}

} // namespace

// The XLSX of a list ends in the totals line its grid shows, as its PDF does: the text, the
// sum and the count, numbers as numbers.
TEST_F(ExportWindow, XlsxEndsInTheTotalsLineTheListShows)
{
    QTemporaryDir dir;
    plat::setExportSettingsFile(dir.filePath(QStringLiteral("user/Export.ini")));
    plat::ClientDataSet ds;
    ds.createDataSet({plat::FieldDef{QStringLiteral("billno"), plat::FieldType::Text, 20},
                      plat::FieldDef{QStringLiteral("amt"), plat::FieldType::Decimal, 0, 18, 2},
                      plat::FieldDef{QStringLiteral("qty"), plat::FieldType::Integer, 4}});
    // Amounts 1,000,000.25, 2,000,000.25 and 3,000,000.25 sum to 6,000,000.75. The count footer
    // over the three records gives 3.
    for (int r = 1; r <= 3; ++r)
        ds.appendRecord({plat::Variant(QStringLiteral("RK%1").arg(r)), plat::Variant(1000000.0 * r + 0.25), plat::Variant(r)});
    ds.first();
    // This grid is only bound to ds and never passed to ExportData. The totals row in the file
    // must still match its footers.
    plat::DataGrid list; // the list's own window
    list.setDataSet(&ds);
    list.setFooter(list.columnOfField(QStringLiteral("billno")), plat::FooterKind::StaticText, QStringLiteral("合计:"));
    list.setFooter(list.columnOfField(QStringLiteral("amt")), plat::FooterKind::Sum);
    list.setFooter(list.columnOfField(QStringLiteral("qty")), plat::FooterKind::Count);

    const QString path = dir.filePath(QStringLiteral("入库单.xlsx"));
    exportAs(dialogs, shell, &ds, QStringLiteral("入库单"), QStringLiteral("Excel (*.xlsx)"), path);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PR_EXPORT_READER), QStringLiteral("xlsx"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QJsonObject got = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 5) << "three rows, a blank one, the totals";
    QStringList totals, types;
    for (const auto &v : rows[4].toArray())
        totals << v.toString();
    for (const auto &v : got[QStringLiteral("types")].toArray()[4].toArray())
        types << v.toString();
    EXPECT_EQ(totals, (QStringList{QStringLiteral("合计:"), QStringLiteral("6000000.75"), QStringLiteral("3")}));
    // The written sum must equal the value the grid's footer computes, not just its text.
    EXPECT_EQ(totals.value(1).toDouble(), list.footerValue(list.columnOfField(QStringLiteral("amt"))));
    EXPECT_EQ(types, (QStringList{QStringLiteral("text"), QStringLiteral("number"), QStringLiteral("number")}));
}

// A window that builds its own footer (the business statistics: income, costs and their
// difference in three footer rows, and the count of rows under the first column) gets every
// line of it into every export format, under the rows as the grid shows them, as a list's
// totals line; a count is a number. The export window reaches them from the window's grid,
// and the list's own "导出Excel" writes them too.
TEST_F(ExportWindow, EveryFooterRowAWindowBuildsReachesEveryFormat)
{
    QTemporaryDir dir;
    plat::setExportSettingsFile(dir.filePath(QStringLiteral("user/Export.ini")));
    plat::ClientDataSet ds;
    ds.createDataSet({plat::FieldDef{QStringLiteral("itemno"), plat::FieldType::Integer},
                      plat::FieldDef{QStringLiteral("carno"), plat::FieldType::Text, 10},
                      plat::FieldDef{QStringLiteral("Amount"), plat::FieldType::Float}});
    ds.fieldByName(QStringLiteral("itemno")).setDisplayLabel(QStringLiteral("项次"));
    ds.fieldByName(QStringLiteral("carno")).setDisplayLabel(QStringLiteral("车号"));
    ds.fieldByName(QStringLiteral("Amount")).setDisplayLabel(QStringLiteral("金额"));
    // Income is 3500 + 2000 = 5500 and costs are 300 + 200 = 500. The third line's difference of
    // 5000.00 is written as fixed text.
    const double amounts[] = {3500, 2000, -300, -200};
    for (int r = 0; r < 4; ++r)
        ds.appendRecord({plat::Variant(r + 1), plat::Variant(QStringLiteral("0%1").arg(r % 2 + 1)), plat::Variant(amounts[r])});
    ds.first();
    // Sums v × sign over the records where that product is positive. Sign 1 gives "5500.00" and
    // sign -1 gives "500.00", always with two decimals.
    auto total = [](const plat::ClientDataSet &d, int sign) {
        double t = 0;
        for (int r = 0; r < d.recordCount(); ++r) {
            const double v = d.valueAt(r, d.fieldIndex(QStringLiteral("Amount"))).toDouble();
            if (v * sign > 0)
                t += v * sign;
        }
        return QString::number(t, 'f', 2);
    };
    plat::DataGrid window; // the window's own grid and footer
    window.setDataSet(&ds);
    const int amount = window.columnOfField(QStringLiteral("Amount"));
    // The last argument is the footer row, 0 to 2, so the three amount formulas land on three
    // lines under the same column.
    window.setFooterFormula(amount, [=](const plat::ClientDataSet &d) -> QString { return QStringLiteral("收入=") + total(d, 1); }, 0);
    window.setFooterFormula(amount, [=](const plat::ClientDataSet &d) -> QString { return QStringLiteral("支出=") + total(d, -1); }, 1);
    window.setFooterFormula(amount, [](const plat::ClientDataSet &) { return QStringLiteral("收入-支出=5000.00"); }, 2);
    // A count on the car number column in the first footer line gives "4".
    window.setFooter(window.columnOfField(QStringLiteral("carno")), plat::FooterKind::Count);
    window.setFooterFormula(window.columnOfField(QStringLiteral("itemno")),
                            [](const plat::ClientDataSet &d) { return QStringLiteral("合计:%1笔").arg(d.recordCount()); }, 2);
    // One expected line for each footer row with the cells of itemno, carno and Amount; a cell
    // with no footer in that row is empty.
    const QList<QStringList> lines = {{QString(), QStringLiteral("4"), QStringLiteral("收入=5500.00")},
                                      {QString(), QString(), QStringLiteral("支出=500.00")},
                                      {QStringLiteral("合计:4笔"), QString(), QStringLiteral("收入-支出=5000.00")}};

    const struct
    {
        const char *format, *extension, *reader;
        int gap; // empty rows between the rows and the totals
    } formats[] = {
        {"Excel (*.xlsx)", ".xlsx", "xlsx", 1}, {"Excel 97-2003 (*.xls)", ".xls", "xls", 0},
        {"Word (*.docx)", ".docx", "docx", 0},  {"Word (*.rtf)", ".rtf", "rtf", 0},
        {"文本 CSV (*.csv)", ".csv", "csv", 0},  {"HTML (*.html)", ".html", "html", 0},
        {"XML (*.xml)", ".xml", "xml", 0},     {"PDF (*.pdf)", ".pdf", "pdf", 0},
    };
    // Uses EXPECT rather than ASSERT because ASSERT_* needs a function that returns void, and this
    // lambda returns the parsed JSON.
    auto readBack = [](const char *reader, const QString &path) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PR_EXPORT_READER), QLatin1String(reader), path});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.format);
        const QString path = dir.filePath(QStringLiteral("经营统计表") + QLatin1String(f.extension));
        exportAs(dialogs, shell, &ds, QStringLiteral("经营统计表"), QString::fromUtf8(f.format), path);
        const QJsonObject got = readBack(f.reader, path);
        // In the PDF, only the footer lines contain '='. simplified() collapses the gaps between
        // cells, so row 0 reads "4 收入=5500.00".
        if (QLatin1String(f.reader) == QLatin1String("pdf")) {
            const QString text = got[QStringLiteral("text")].toString();
            QStringList shown;
            for (const QString &line : text.split(QLatin1Char('\n')))
                if (line.contains(QLatin1Char('=')))
                    shown << line.simplified();
            EXPECT_EQ(shown, (QStringList{QStringLiteral("4 收入=5500.00"), QStringLiteral("支出=500.00"),
                                          QStringLiteral("合计:4笔 收入-支出=5000.00")}))
                << text.toStdString();
            continue;
        }
        const QJsonArray rows = got[QStringLiteral("rows")].toArray();
        // Four data rows, the format's blank rows, then the three footer lines: 8 rows for xlsx
        // and 7 for the others.
        ASSERT_EQ(rows.size(), 4 + f.gap + lines.size());
        for (int l = 0; l < lines.size(); ++l) {
            QStringList cells;
            for (const auto &v : rows[4 + f.gap + l].toArray())
                cells << v.toString();
            EXPECT_EQ(cells, lines[l]) << "line " << l + 1;
        }
        // Only readers that report types are checked. The count in the first footer line must be a
        // number cell.
        if (got.contains(QStringLiteral("types")))
            EXPECT_EQ(got[QStringLiteral("types")].toArray()[4 + f.gap].toArray()[1].toString(), QStringLiteral("number"))
                << "the count";
    }
    // The window's own spreadsheet export.
    plat::setExportFolder(dir.filePath(QStringLiteral("own")));
    // Keeps the written file from being opened after the window's own export.
    plat::setOpenExportedFiles(false);
    const QJsonArray own = readBack("xlsx", plat::exportGridToSpreadsheet(window, QStringLiteral("经营统计表")))[QStringLiteral("rows")].toArray();
    // The window's own export has four data rows, one blank row and the three footer lines; its
    // last row must match the last footer line.
    ASSERT_EQ(own.size(), 5 + lines.size());
    QStringList last;
    for (const auto &v : own.last().toArray())
        last << v.toString();
    EXPECT_EQ(last, lines.last());
    // Clears the export folder set above so later tests are not affected.
    plat::setExportFolder(QString());
}

// A name typed with another format's extension (".csv" with Excel chosen) is written as what it
// holds: "泵车.xlsx", a workbook; no Excel file named ".csv".
TEST_F(ExportWindow, ANameWithAnotherFormatsExtensionGetsTheChosenFormats)
{
    QTemporaryDir dir;
    auto ds = makeData(QStringLiteral("A"), 3);
    exportAs(dialogs, shell, ds.get(), QStringLiteral("泵车"), QStringLiteral("Excel (*.xlsx)"),
             dir.filePath(QStringLiteral("泵车.csv")));
    // The typed ".csv" name must not exist as a file; the workbook is written under the same name
    // with ".xlsx" instead.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("泵车.csv"))));
    const QString written = dir.filePath(QStringLiteral("泵车.xlsx"));
    ASSERT_TRUE(QFile::exists(written));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PR_EXPORT_READER), QStringLiteral("xlsx"), written});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QJsonObject got = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // The three data rows read back through the xlsx reader show the file is a real workbook.
    EXPECT_EQ(got[QStringLiteral("rows")].toArray().size(), 3) << "a workbook";
}

// The PDF of a 19-column list: every value whole (no "…", uncut where drawn), the columns that
// do not fit on further pages that start again with the key columns (单号, 名称), and the
// totals line of the grid that shows the list in its own window.
TEST_F(ExportWindow, PdfOfAWideListKeepsEveryValueAndCarriesTheListsTotals)
{
    QTemporaryDir dir;
    plat::ClientDataSet ds;
    QList<plat::FieldDef> defs{{QStringLiteral("billno"), plat::FieldType::Text, 20},
                               {QStringLiteral("goods"), plat::FieldType::Text, 20}};
    // Seventeen decimal columns, a0 to a16, plus the two key columns make nineteen.
    for (int i = 0; i < 17; ++i)
        defs.append(plat::FieldDef{QStringLiteral("a%1").arg(i), plat::FieldType::Decimal, 0, 18, 2});
    ds.createDataSet(defs);
    ds.fieldByName(QStringLiteral("billno")).setDisplayLabel(QStringLiteral("单号"));
    ds.fieldByName(QStringLiteral("goods")).setDisplayLabel(QStringLiteral("名称"));
    for (int i = 0; i < 17; ++i) {
        ds.field(2 + i).setDisplayLabel(QStringLiteral("金额%1").arg(i));
        // The display format adds thousands separators, so 3,000,000.25 prints as "3,000,000.25"
        // and not as a plain number.
        ds.field(2 + i).setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    for (int r = 1; r <= 3; ++r) {
        QList<plat::Variant> row{plat::Variant(QStringLiteral("RK20261215%1").arg(r, 4, 10, QLatin1Char('0'))),
                                 plat::Variant(QStringLiteral("泵管%1").arg(r))};
        for (int i = 0; i < 17; ++i)
            row.append(plat::Variant(1000000.0 * r + 0.25));
        ds.appendRecord(row);
    }
    ds.first();
    plat::DataGrid list; // the list's own window shows a sum under the first amount
    list.setDataSet(&ds);
    list.setFooter(list.columnOfField(QStringLiteral("billno")), plat::FooterKind::StaticText, QStringLiteral("合计"));
    list.setFooter(list.columnOfField(QStringLiteral("a0")), plat::FooterKind::Sum);

    const QString pdf = dir.filePath(QStringLiteral("入库单.pdf"));
    exportAs(dialogs, shell, &ds, QStringLiteral("入库单"), QStringLiteral("PDF (*.pdf)"), pdf);
    const QString text = pdfText(pdf);
    // U+2026 is the ellipsis; no value may be shortened with it.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    // Pages are separated by form feeds in the extracted text, and empty pieces are dropped.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << "nineteen columns do not fit across one page";
    // Every page must repeat the key column titles and the last row's key values. This shows the
    // columns that do not fit continue on pages that start again with the key columns.
    for (const QString &page : pages)
        for (const QString &key : {QStringLiteral("单号"), QStringLiteral("名称"), QStringLiteral("RK202612150003"),
                                   QStringLiteral("泵管3")})
            EXPECT_TRUE(page.contains(key)) << key.toStdString() << " not on:\n" << page.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("金额16")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计")));
    EXPECT_TRUE(text.contains(QStringLiteral("6,000,000.75"))) << "the sum under the first amount";
    EXPECT_EQ(text.count(QStringLiteral("6,000,000.75")), 1) << "a sum only where the list sums";
    // One bill number and one amount are checked through their word boxes: each occurrence must be
    // drawn whole, not cut at a column edge.
    for (const QString &word : {QStringLiteral("RK202612150001"), QStringLiteral("3,000,000.25")}) {
        const QList<testsupport::PdfWordBox> boxes = testsupport::pdfWordBoxes(pdf, word);
        ASSERT_FALSE(boxes.isEmpty()) << word.toStdString();
        for (const auto &box : boxes)
            EXPECT_TRUE(testsupport::drawnWhole(pdf, box, int(word.size()))) << word.toStdString() << " page " << box.page;
    }
}
