/*
 * Out-of-line destructors of the reader and prompt interfaces, the reasons the absent reader
 * libraries give for failing, and the message-box prompt, which titles each box with the
 * application's name and parents it on the active window.
 */
#include "CardReaders.h"
#include "CardPrompt.h"

#include "Dialogs.h"

#include <QApplication>

ContactReaderLib::~ContactReaderLib() = default;
RfReaderLib::~RfReaderLib() = default;
CardPrompt::~CardPrompt() = default;

QString NoContactReaderLib::errorText() const
{
    return QStringLiteral("没有安装接触式IC卡读卡器的驱动库, 无法打开读卡器");
}

QString NoRfReaderLib::errorText() const
{
    return QStringLiteral("没有安装射频卡读卡器的驱动库, 无法打开读卡器");
}

void MessageBoxCardPrompt::showMessage(const QString &text)
{
    plat::messageBox(text, QApplication::applicationName(), plat::MbOk | plat::MbIconInformation,
                     QApplication::activeWindow());
}

bool MessageBoxCardPrompt::askYesNo(const QString &text)
{
    // Any result other than IdYes gives false.
    return plat::messageBox(text, QApplication::applicationName(), plat::MbYesNo | plat::MbIconWarning,
                            QApplication::activeWindow())
           == plat::IdYes;
}
