// TFmExpreStuctEmp: the wage items (item dictionary rows of table "Wage"). Each item is a
// dictionary row, a column of table wage and a caption row; the window keeps the three in
// step. New, edit and delete change the column on the server together with its caption
// row in one transaction; the dictionary row is saved after the column change succeeded.
#pragma once

#include "BillBaseFm.h"

class QCheckBox;
class QPlainTextEdit;
class QWidget;
namespace plat {
class DataGrid;
}

class TFmExpreStuctEmp : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmExpreStuctEmp(QWidget *parent = nullptr);

    plat::DataGrid *DbgExpre = nullptr;
    QWidget *PanelInfo = nullptr;      // the structure check's report, hidden at start
    QPlainTextEdit *MemoInfo = nullptr;
    QCheckBox *ckShow = nullptr;       // "&V.公式项目"
    plat::Action *actAu1 = nullptr;    // "调整显示顺序"
    plat::Action *actAu2 = nullptr;    // "调整计算顺序"
    plat::Action *actCheck = nullptr;  // "检测结构合法性"
    plat::Action *ActReCreate = nullptr; // "重建标题"
    plat::Action *ActCopy = nullptr;   // "复制": created hidden

    // The first free column name prefix + "01" ... "99" among the wage rows of every
    // account set; "" after the limit message when all are taken (or the prefix is unusable).
    QString GetWageField(const QString &Prefix);

    void ckShowClick();
    void actCheckExecute();
    void DoCreateFilePropery();
    void ActCopyExecute();

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActDeleteExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    void loadList();

    QString m_newName;
    int m_newDispNo = 1;
};

namespace wage {
// True when table `table` has the column `column` (catalogue test, case ignored).
bool columnExists(TBaseFm *window, const QString &table, const QString &column);
// Before an item's caption ("工资.基本工资") or column ("a01") is renamed, or the item deleted:
// when formula items name the caption or the column (either may be empty), the user is shown
// them and asked whether to go on (true: go on, or nothing names them).
bool confirmItemLeaves(TBaseFm *window, const QString &caption, const QString &column, const QString &action);
// Drops the shell's cached captions of the table, so windows opened next show the items'
// captions as they are now.
void dropCaptionCache(TBaseFm *window, const QString &table);
}
