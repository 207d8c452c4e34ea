// TFmInputGoods: quick entry of a goods item from a bill line whose typed code matched
// nothing. It draws a new goods number, refuses an empty name, unit or kind, a kind code that
// names no kind and a name that exists already, inserts the item (active, no prices) and
// hands the new code back. A refused insert keeps the dialog open with the server's reason.
// Every refusal gives the keys to the box it is about, its whole text selected.
#pragma once

#include "BaseFm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFmInputGoods : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmInputGoods(QWidget *parent = nullptr);

    QLineEdit *EdGoodsid = nullptr;
    QToolButton *BtnNewNo = nullptr;
    QLineEdit *EdName = nullptr;
    QLineEdit *EdKind = nullptr;
    QToolButton *BtnKind = nullptr;
    QLineEdit *EdKindName = nullptr;
    QComboBox *CbUnit = nullptr;
    QLineEdit *EdSpecs = nullptr;
    QLineEdit *EdPym = nullptr;
    QPushButton *BtnOk = nullptr;

    void BtnOkClick();
    void DrawNumber();
    // The kind code looked up exactly: its name shown, or the refusal (false).
    bool LookUpKind();

    // "编号：code 物品名称:name\r" for every goods item already named so; empty when none.
    QString ExistsGoods(const QString &name);
    bool SaveGoods();

protected:
    void onShow() override;
};

// Shows the dialog with the proposed name; true and the new code when it closed with OK.
bool InputGoodsInfo(const QString &Name, QString &GoodsId);
