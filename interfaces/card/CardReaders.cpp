#include "CardReaders.h"
#include "CardPrompt.h"

#include <QApplication>
#include <QMessageBox>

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
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool MessageBoxCardPrompt::askYesNo(const QString &text)
{
    return QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationName(), text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
