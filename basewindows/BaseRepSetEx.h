// The page-setup dialog of a report ("报表设置"): printer, paper, margins,
// orientation, title and row heights, fonts and alignments, rules, the six
// header and footer texts and the variable tree that inserts "[name]" lines.
// Closing stores the layout whatever the result, so the caller reloads it
// after every close.
#pragma once

#include "BaseFm.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class KESKAR_EXPORT TFmBaseRepSetEx : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmBaseRepSetEx(QWidget *parent = nullptr);
    ~TFmBaseRepSetEx() override;

    QComboBox *cmbPrint, *cmbPaperType, *cmbPaperSize, *cmbAlign, *cmbRowAlign;
    QLineEdit *edWidth, *edHeight, *edLeft, *edRight, *edTop, *edBottom, *edTitleHeight, *edRowHeight,
        *edGztHeigth, *edGztspace, *edmmHeight, *edmjHeight;
    QCheckBox *ckbStrecth, *ckGztSign, *ckGztDate, *ckHline, *ckZline;
    QRadioButton *rdz, *rdh;
    QPushButton *BtnTitleFont, *BtnRowFont, *BtnOk, *BtnExit;
    QPlainTextEdit *mtLeft, *mtCenter, *mtRight, *mfleft, *mfcenter, *mfRight;
    QComboBox *cmbmtleftalign, *cmbmtcenteralign, *cmbmtrightalign, *cmbmfleftalign, *cmbmfcenteralign,
        *cmbmfrightalign;
    QPushButton *btnmtleftFont, *btnmtcenterfont, *btnmtrightfont, *btnmfleftfont, *btnmfcenterfont, *btnmfrightfont;
    QTreeWidget *tvDict;
    QLabel *lbDict;

    // Loads the layout of the report and fills the controls.
    void Prepare(const QString &ReportName, const QStringList &Vars);
    // Reads the controls back into the layout; throws on a box that does not convert.
    RptInfoEx ReadBack() const;
    QPlainTextEdit *insertionTarget() const { return m_target; }
    void insertVariable(QTreeWidgetItem *item);

protected:
    void onShow() override;
    bool onCloseQuery() override;
    void onClose(plat::CloseAction &action) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void chooseFont(QPushButton *button, QWidget *control);
    QString m_report;
    RptInfoEx m_layout;
    QMap<QWidget *, TFontRec> m_fonts; // control -> its font record
    QPlainTextEdit *m_target = nullptr;
};

// Shows the dialog modally for the report; true when it closed with OK. The
// layout has been stored in every case when it returns.
KESKAR_EXPORT bool doBaseRepSetEx(const QString &ReportName, const QStringList &Vars);
// The open dialog, if any (for tests and callers that drive it).
KESKAR_EXPORT TFmBaseRepSetEx *FmBaseRepSetEx();
