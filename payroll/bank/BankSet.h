// TFmBankSet: the bank transfer formats of one bank. The header (BankRep) says which bank,
// which wage item is paid, where the file goes, how many parts a line has and what
// separates them; one part row (BankRepDtl) per part says what it holds. A part also keeps
// its width and fill settings; they travel with the format, and the bank run writes every
// value at its actual width.
#pragma once

#include "BaseFm.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QWidget;

class TFmBankSet : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmBankSet(QWidget *parent = nullptr);

    QLineEdit *EdBankNo = nullptr;       // "编号:"
    QComboBox *cmbBank = nullptr;        // "代发银行:"
    QComboBox *cmbWageItem = nullptr;    // "代发工资项:" by Chinese name
    QSpinBox *spRecCount = nullptr;      // "每一条记录分: 项"
    QComboBox *cmbFlag = nullptr;        // "各部分用: 分开"
    QLineEdit *EdFlag1 = nullptr;        // "其它:"
    QLineEdit *EdPath = nullptr;         // "代发文件:"
    QPushButton *BtnBrowse = nullptr;
    QPushButton *BtnSave = nullptr;      // "&B保存"
    QWidget *PanelPart = nullptr;
    QTabBar *TabParts = nullptr;         // "第%d部份"
    QComboBox *cmbKind = nullptr;        // "内容:"
    QLineEdit *EdLiteral = nullptr;      // "其它:"
    QRadioButton *rdActualWidth = nullptr;  // "宽度": "实际宽度" (bWidth "0")
    QRadioButton *rdDefinedWidth = nullptr; // "自动定义" (bWidth "1")
    QSpinBox *spWidth = nullptr;            // iWidth, shown only
    QComboBox *cmbFill = nullptr;           // "当长度小于实际长度时补": posVal
    QGroupBox *GrpCustom = nullptr;         // "自定义", only with the fill "自定义"
    QRadioButton *rdLeading = nullptr;      // "前置" (bPos "0")
    QRadioButton *rdTrailing = nullptr;     // "后置" (bPos "1")
    QLineEdit *EdPrefix = nullptr;          // "前置码:", shown only
    QLineEdit *EdPostfix = nullptr;         // "后置码:", shown only
    QPushButton *BtnOk = nullptr;        // "&O确定"
    QPushButton *BtnCancel = nullptr;    // "&C取消"
    plat::ClientDataSet *AdsBank = nullptr;
    plat::ClientDataSet *AdsDtl = nullptr;

    // Loads the formats of the bank in the account set (a new one when there is none).
    void open(int AccSet, const QString &BankName);
    void BtnSaveClick();
    void BtnOkClick();
    void chooseOutputFile();
    // The format and its parts were stored by 确定 or by the close question.
    bool formatStored() const { return m_stored; }

protected:
    void onShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Header or part boxes changed since they were shown or stored, or rows posted and not
    // saved: every close asks about them.
    bool holdsPendingChanges() const override;
    bool storePendingChanges() override;

private:
    bool partCountGiven();
    void loadFormats();
    void loadParts();
    void showHeader();
    void headerToRow();
    void partToRow();
    void showPart(int index);
    void rebuildTabs();
    bool saveHeader();
    bool saveParts();
    void updateEnabled();
    QStringList headerBoxes() const;
    QStringList partBoxes() const;

    int m_accSet = 0;
    QString m_bank;
    bool m_opened = false;
    int m_shownPart = -1;
    bool m_showing = false;
    bool m_stored = false;
    QStringList m_headerShown; // the header boxes as last shown or stored
    QStringList m_partShown;   // the part boxes as last shown or stored
};

// Opens the format editor modally; true when it was closed with "&O确定".
bool DoBankSet(int AccSet, const QString &BankName);
