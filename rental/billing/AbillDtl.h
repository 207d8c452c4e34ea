// TFmAbillDtl ("砼泵管理进退场记录"): the pipe fittings issued with one bill, saved line by
// line; "&M 自动生成" copies the whole fittings price list into the bill.
#pragma once

#include "BaseQuery.h"

class QPushButton;
namespace plat {
class DataGrid;
}

class TFmAbillDtl : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmAbillDtl(QWidget *parent = nullptr);

    plat::DataGrid *DbgDtl = nullptr;
    QPushButton *BtnAuto = nullptr;   // "&M 自动生成"
    QPushButton *BtnAdd = nullptr;    // "增加"
    QPushButton *BtnDelete = nullptr; // "删除"
    QPushButton *BtnSave = nullptr;   // "保存"
    QPushButton *BtnPrint = nullptr;  // "&P打印"

    void openBill(const QString &abno);
    QString abno() const { return m_abno; }
    // Sends the pending lines; false (message shown) when the server refused them.
    bool saveLines();
    void AddLine();
    void DeleteLine();
    void AutoFill();

protected:
    // A line the server refused to store stays pending: closing asks before it is dropped.
    bool onCloseQuery() override;

private:
    bool editing() const;
    QString m_abno;
    bool m_saving = false;
};

// Opens the fittings of bill abno modally; true when it closed with OK.
bool doABillDtl(const QString &abno);
