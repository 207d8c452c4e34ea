// The two order dialogs of the wage items: TFmAdjustDir1 numbers the display order
// (DispEQNo) of every item of an account set, TFmAdjustDir2 the calculation order
// (CalcEqNo) of its formula items. The user moves entries up and down; OK numbers them
// 1, 2, 3 ... in list order.
#pragma once

#include "BaseFm.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class TFmAdjustDir : public TBaseFm
{
    Q_OBJECT
public:
    QListWidget *lstItems = nullptr;
    QPushButton *BtnUp = nullptr;   // "向上调整"
    QPushButton *BtnDown = nullptr; // "向下调整"
    QPushButton *BtnOk = nullptr;   // "确定"
    QPushButton *BtnCancel = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *LabCount = nullptr;

    // Fills the list for the account set and shows the dialog; true when it ended with OK.
    bool run(int GzAccid);
    void moveEntries(bool up);
    void BtnOkClick();

protected:
    TFmAdjustDir(const QString &caption, const QString &orderField, QWidget *parent);
    virtual QString listSql(int GzAccid) const = 0;
    QVBoxLayout *Body = nullptr;

private:
    QString m_orderField;
    int m_accid = 0;
};

class TFmAdjustDir1 : public TFmAdjustDir
{
    Q_OBJECT
public:
    explicit TFmAdjustDir1(QWidget *parent = nullptr);

protected:
    QString listSql(int GzAccid) const override;
};

class TFmAdjustDir2 : public TFmAdjustDir
{
    Q_OBJECT
public:
    explicit TFmAdjustDir2(QWidget *parent = nullptr);
    QPlainTextEdit *MemoExpress = nullptr; // the clicked item's formula

    void showFormula();

protected:
    QString listSql(int GzAccid) const override;
};

bool DoAdjust1(int GzAccid);
bool DoAdjust2(int GzAccid);
