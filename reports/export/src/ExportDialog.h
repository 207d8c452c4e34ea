// The export dialog: format, file name, and a note for formats that cannot be
// written here. Run modally through the dialog seam.
#pragma once

#include "ExportWriter.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TExportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TExportDialog(QWidget *parent = nullptr);

    // Proposed file name without extension (folder included); the extension follows the format.
    void setBaseName(const QString &base);
    plat::ExportFormat format() const;
    void setFormat(plat::ExportFormat f);
    QString fileName() const;
    void setFileName(const QString &f);

    // Runs the dialog through the seam; true when the user chose OK.
    bool execute();

    QComboBox *cmbFormat = nullptr;
    QLineEdit *edFile = nullptr;
    QLabel *lblNote = nullptr;
    QPushButton *btnOk = nullptr;

private:
    void formatChanged();
    void browse();
    void accept() override;
    QString m_base;
};
