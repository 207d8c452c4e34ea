// Tolvane: the program entry. Starts the application, creates the main window
// (which loads the common functions), installs the application-wide error
// handler, and runs the event loop; the main window logs the user on when it is
// first shown. At the end every module object goes before the modules unload.
#include "MainForm.h"

#include "platform/core/Abort.h"
#include "platform/core/Memory.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    plat::retainFreedMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel泵车租赁管理系统 V2.0"));
    // Every text of the program is Chinese: the platform's own dialogs (colours,
    // calendar, standard buttons) speak it too, whatever the desktop's language.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QTranslator platformTexts;
    if (platformTexts.load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&platformTexts);
    int rc = 0;
    {
        TfmMain main;
        plat::setErrorHandler([&main](std::exception_ptr e) { main.AppException(e); });
        main.showMaximized();
        rc = QApplication::exec();
        plat::setErrorHandler({});
        main.shutdown();
    }
    return rc;
}
