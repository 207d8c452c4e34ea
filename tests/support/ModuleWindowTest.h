// The fixture of the business-window tests: the server-routed test shell logged on as the
// demo operator, windows opened by class name as the shell opens a menu entry (created,
// shown offscreen, handed the module id of their menu row), and helpers to set up rows and
// read them back from the stand-in server.
//
//   class DepartTest : public ModuleWindowTest { ... };
//   auto *w = open<TFmDepart>("TFmDepart");
//   ASSERT_TRUE(w->ActNew->execute());
//   EXPECT_EQ(rows("select CName from Depart where DepartId='004'"), QStringList{"维修部"});
#pragma once

#include "ServerShell.h"

#include "ClassRegistry.h"
#include "DataGrid.h"
#include "Form.h"
#include "MainWindowTesting.h"
#include "SqlQuote.h"
#include "SqlText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QInputMethodEvent>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>

#include <functional>

// Loads a module of the program (its file path) once for the process, as the shell's package
// manager does: its windows and services register themselves. Fails saying why it cannot.
inline ::testing::AssertionResult moduleLoaded(const char *file)
{
    static QHash<QString, QLibrary *> modules; // loaded for the process's life
    QLibrary *&module = modules[QString::fromUtf8(file)];
    if (!module)
        module = new QLibrary(QString::fromUtf8(file));
    if (module->isLoaded() || module->load())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << module->errorString().toStdString();
}

class ModuleWindowTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        for (const QPointer<plat::Form> &w : std::as_const(windows))
            delete w.data();
        windows.clear();
        flushEvents();
        EXPECT_TRUE(dialogs.done()) << dialogs.pending() << " dialog answers left unused";
        ShellFixture::TearDown();
    }

    // The logon of a started system the stock windows book in: two decimals, oldest layer
    // first, every warehouse allowed.
    void logOnStartedStockSystem()
    {
        shell->logon.bStart = true;
        shell->logon.pointlen = 2;
        shell->logon.PriceMode = 0;
        shell->logon.bCkAcc = true;
    }

    // The module id of a window class in the shipped menu (0 when it has no menu row).
    int moduleIdOf(const QString &className)
    {
        return scalar(QStringLiteral("select ModuleID from ModuleList where ModuleName=%1").arg(QuotedStr(className))).toInt();
    }

    // Creates the window registered under className, shows it and hands it the module id
    // of its menu row, as the shell does for a menu entry. The fixture frees it.
    template <class T>
    T *open(const QString &className)
    {
        TComponentClass cls = ClassRegistry::Find(className);
        if (!cls) {
            ADD_FAILURE() << "no window class " << className.toStdString();
            return nullptr;
        }
        T *w = qobject_cast<T *>(cls->createInstance(nullptr));
        if (!w) {
            ADD_FAILURE() << className.toStdString() << " is not the class the test expects";
            return nullptr;
        }
        windows << QPointer<plat::Form>(w);
        w->show();
        w->postModuleId(moduleIdOf(className));
        flushEvents();
        return w;
    }

    // A tag of its own for the rows one test puts on the shared server ("CR01", "CR02", ...
    // for stem "CR"), so the tests of a program never see each other's rows.
    static QString rowTag(const QString &stem)
    {
        static QHash<QString, int> serials;
        return stem + QStringLiteral("%1").arg(++serials[stem], 2, 10, QLatin1Char('0'));
    }

    // The values that begin with the tag, less the tag: a test's own rows among the server's.
    static QStringList untagged(const QStringList &values, const QString &tag)
    {
        QStringList out;
        for (const QString &v : values)
            if (v.startsWith(tag))
                out << v.mid(tag.size());
        return out;
    }

    // Runs statements on the server, each one on its own, over one connection.
    void execAll(const QStringList &statements)
    {
        try {
            server().adminSql(statements);
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
    }

    // Marks "Table.Field" required (or no longer) in the field properties, and drops the
    // table's cached properties beside the program so a window reads them again.
    void markRequired(const QString &tableDotField, bool on)
    {
        const QString table = tableDotField.section(QLatin1Char('.'), 0, 0), field = tableDotField.section(QLatin1Char('.'), 1);
        execAll({QStringLiteral("update TablesProperty set bNull=%1 where tableName=%2 and FieldName=%3")
                     .arg(on ? 1 : 0)
                     .arg(plat::sqlQuoted(table), plat::sqlQuoted(field))});
        QFile::remove(folder + QStringLiteral("xml/") + table + QStringLiteral(".xml"));
    }

    // The rows of a statement, each as its columns joined by "|".
    QStringList rows(const QString &sql)
    {
        plat::ClientDataSet ds;
        EXPECT_TRUE(calls->getData(sql, ds)) << sql.toStdString();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList r;
            for (int i = 0; i < ds.fieldCount(); ++i)
                r << ds.field(i).asString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }

    // Types text into an editor as a user does, Chinese included (it arrives as the input
    // method's committed text): the editor's whole text is replaced.
    static void typeText(QWidget *editor, const QString &text)
    {
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Ctrl goes up again: otherwise the application takes it as still held, and a later
        // row change in a grid that marks rows would mark instead of move.
        QTest::keyRelease(editor, Qt::Key_Control);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(editor, &commit);
    }

    // A real mouse click (or double-click) on a cell of a shown grid, as a user does it.
    static void clickCell(plat::DataGrid *grid, int row, int column, bool twice = false)
    {
        QApplication::setActiveWindow(grid->window());
        const QModelIndex at = grid->model()->index(row, column);
        static_cast<QAbstractItemView *>(grid)->scrollTo(at);
        const QPoint p = grid->visualRect(at).center();
        // A double-click is a press and release, then the second press that the system
        // reports as the double-click, and its release.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
    }

    // Types into a cell of a shown grid as a user does: a click on it, the text, Enter. The
    // grid commits on Enter through a queued call, so the events are run. The first key opens
    // the cell's editor; the next ones go where the keyboard is then, the editor.
    void enterCell(plat::DataGrid *grid, int row, int column, const QString &text)
    {
        clickCell(grid, row, column);
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : grid, QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        flushEvents();
    }

    // Alt+letter as the keyboard sends it: to the control that has the focus.
    static void altKey(QWidget *window, Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, key, Qt::AltModifier);
    }

    // The values of one field over a data set's rows, in order.
    static QStringList column(plat::ClientDataSet *ds, const QString &field)
    {
        QStringList out;
        const plat::Bookmark here = ds->bookmark();
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(field).asString();
        if (ds->bookmarkValid(here))
            ds->gotoBookmark(here);
        return out;
    }

    // Runs print (a window's print from file, as its 打印 does) with the report library
    // installed beside the program, the preview saved as the PDF `name` in a folder of the
    // fixture's; returns the PDF's path.
    QString printedToPdf(const QString &name, const std::function<void()> &print)
    {
        const QString library = plat::programFolder() + QStringLiteral("Report.dll");
        if (!QFile::exists(library)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(PR_BIN_DIR "/Report.dll"), library));
        }
        EXPECT_TRUE(printFolder.isValid());
        const QString pdf = printFolder.filePath(name);
        dialogs.expectPreviewSavedAsPdf(pdf);
        print();
        EXPECT_TRUE(QFile::exists(pdf)) << name.toStdString();
        return pdf;
    }

#ifdef PICKER_MODULE_FILE
    // The real pickers of the picker module, loaded once as the shell's package manager does.
    static void loadPickers()
    {
        ASSERT_TRUE(moduleLoaded(PICKER_MODULE_FILE));
    }

    // The next picker of that class picks the row whose field holds value, in the first of its
    // grids that lists it.
    void expectPick(const char *picker, const char *field, const QString &value)
    {
        dialogs.expectDialog(QString::fromLatin1(picker), [=](QWidget *dlg) {
            bool found = false;
            for (plat::DataGrid *grid : dlg->findChildren<plat::DataGrid *>())
                if (!found && grid->dataSet() && grid->dataSet()->findField(QString::fromLatin1(field)))
                    found = grid->dataSet()->locate(QString::fromLatin1(field), plat::Variant(value));
            EXPECT_TRUE(found) << picker << " lists no " << value.toStdString();
            return int(plat::mrOk);
        });
    }

    // Three active employees, ids <stem>1..3 with work numbers <stem>901..903 and the given
    // names, for a box whose picker is the real one of the picker module (loaded here).
    void addPickableEmployees(const QString &stem, const QStringList &names)
    {
        loadPickers();
        QStringList sql{QStringLiteral("delete from employees where EmpId like '%1_'").arg(stem)};
        for (int i = 0; i < names.size(); ++i)
            sql << QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,rylb) values('%1%2','%1%3','%4','在职')")
                       .arg(stem)
                       .arg(i + 1)
                       .arg(901 + i)
                       .arg(names.at(i));
        execAll(sql);
    }
#endif

    // Clicks a box's picker button; the employee picker answers by moving one row down and
    // confirming (or cancelling). Returns the work number the picker opened on.
    QString pickNextEmployee(QAbstractButton *button, bool confirm = true)
    {
        QString openedOn;
        dialogs.expectDialog(QStringLiteral("TFmSelectEmp"), [&](QWidget *picker) {
            auto *grid = picker->findChild<plat::DataGrid *>();
            if (!grid)
                return int(plat::mrCancel);
            openedOn = grid->dataSet()->fieldByName(QStringLiteral("empno")).asString();
            QTest::keyClick(grid, Qt::Key_Down);
            return int(confirm ? plat::mrOk : plat::mrCancel);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(dialogs.done()) << "the employee picker did not open";
        return openedOn;
    }

    QList<QPointer<plat::Form>> windows;
    QTemporaryDir printFolder;
};
