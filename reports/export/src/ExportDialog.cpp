#include "ExportDialog.h"

#include "FieldGrid.h"

#include "Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

TExportDialog::TExportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TExportDialog"));
    setWindowTitle(QStringLiteral("导出"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cmbFormat = new QComboBox(this);
    cmbFormat->setObjectName(QStringLiteral("cmbFormat"));
    // The themed windows give combo boxes a background colour in a style sheet;
    // the popup's menu-style drawing then paints the highlighted entry as a
    // blank white box. A plain item delegate draws the selection as usual.
    cmbFormat->setItemDelegate(new QStyledItemDelegate(cmbFormat));
    for (const auto &f : plat::exportFormats()) {
        cmbFormat->addItem(f.available ? f.name : f.name + QStringLiteral(" (不可用)"), int(f.format));
        if (!f.available) {
            // Listed so users see it, but not choosable.
            auto *model = qobject_cast<QStandardItemModel *>(cmbFormat->model());
            if (QStandardItem *item = model ? model->item(cmbFormat->count() - 1) : nullptr) {
                item->setEnabled(false);
                item->setToolTip(f.note);
            }
        }
    }
    form->addRow(QStringLiteral("格式:"), cmbFormat);
    auto *fileRow = new QHBoxLayout;
    edFile = new QLineEdit(this);
    edFile->setObjectName(QStringLiteral("edFile"));
    auto *browseBtn = keskar::ellipsisButton<QPushButton>(this, "btnBrowse");
    fileRow->addWidget(edFile);
    fileRow->addWidget(browseBtn);
    form->addRow(QStringLiteral("文件:"), fileRow);
    lay->addLayout(form);
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lay->addWidget(lblNote);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browseBtn, &QPushButton::clicked, this, &TExportDialog::browse);
    connect(cmbFormat, &QComboBox::currentIndexChanged, this, &TExportDialog::formatChanged);
    setFormat(plat::ExportFormat::Xlsx);
    resize(460, 150);
}

void TExportDialog::setBaseName(const QString &base)
{
    m_base = base;
    formatChanged();
}

plat::ExportFormat TExportDialog::format() const
{
    return plat::ExportFormat(cmbFormat->currentData().toInt());
}

void TExportDialog::setFormat(plat::ExportFormat f)
{
    cmbFormat->setCurrentIndex(cmbFormat->findData(int(f)));
}

QString TExportDialog::fileName() const
{
    return edFile->text().trimmed();
}

void TExportDialog::setFileName(const QString &f)
{
    edFile->setText(f);
}

void TExportDialog::formatChanged()
{
    const plat::ExportFormatInfo &info = plat::exportFormatInfo(format());
    lblNote->setText(info.available ? QString() : info.note);
    btnOk->setEnabled(info.available);
    // The file name follows the format's extension.
    QString f = fileName();
    if (f.isEmpty() && !m_base.isEmpty())
        f = m_base;
    if (!f.isEmpty())
        setFileName(plat::fileNameForFormat(f, info.extension));
}

void TExportDialog::browse()
{
    const plat::ExportFormatInfo &info = plat::exportFormatInfo(format());
    QString f = fileName();
    if (plat::chooseSaveFile(&f, info.name, this, QStringLiteral("导出到文件")))
        setFileName(f);
}

void TExportDialog::accept()
{
    if (!plat::exportFormatInfo(format()).available || fileName().isEmpty())
        return;
    // The file is named as what it holds: a name typed with another format's extension
    // (".csv" with Excel chosen), or none, gets the chosen format's.
    setFileName(plat::fileNameForFormat(fileName(), plat::exportFormatInfo(format()).extension));
    // An existing file is replaced only when the user says so; otherwise the
    // dialog stays open for another name.
    if (QFileInfo::exists(fileName())
        && plat::messageBox(QStringLiteral("文件 %1 已存在, 是否覆盖?").arg(QDir::toNativeSeparators(fileName())),
                            windowTitle(), plat::MbYesNo | plat::MbIconQuestion | plat::MbDefButton2, this)
               != plat::IdYes)
        return;
    QDialog::accept();
}

bool TExportDialog::execute()
{
    const int r = plat::runModal(
        this, [this] { return exec(); }, [this](int result) { done(result); });
    return r == QDialog::Accepted;
}
