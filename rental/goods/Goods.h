// TFmGoods: the goods catalogue (table Goods) beside the goods-kind tree; choosing a kind
// shows its goods and those of its sub-kinds. The pinyin code follows the Chinese name as
// it is typed, and the pinyin run recomputes and saves it for every listed goods item.
#pragma once

#include "BillBaseFm.h"

class QProgressBar;
class QTreeWidget;
class IHzSpell;
namespace plat {
class DataGrid;
}

class TFmGoods : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmGoods(QWidget *parent = nullptr);

    QTreeWidget *tvMainkindsInfo = nullptr;
    plat::DataGrid *DbgGoods = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    plat::Action *ActGenPY = nullptr; // "生成拼音码"

    void FillDataToTree();
    void tvMainkindsInfoClick();
    // Recomputes the pinyin code of every listed goods item and saves them.
    void ActGenPYExecute();

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActRefreshExecute() override;

    // The goods select of the list, all goods or those of a kind and its sub-kinds.
    static QString listSql(const QString &kindCode = QString());

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    void loadList(const QString &sql);
    void showFooter();
    IHzSpell *speller() const;

    plat::ClientDataSet *m_treeRows = nullptr;
};
