// Query windows: TBaseQueryFrm, an MDI window with a condition area, a result
// data set and drill-down; TFmBaseQueryEx, a modal condition dialog whose
// descendants build a condition and close with OK.
#pragma once

#include "BaseFm.h"

namespace plat {
class DataGrid;
class SizePanel;
}
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class QToolBar;

class KESKAR_EXPORT TBaseQueryFrm : public TBaseFm
{
    Q_OBJECT
public:
    explicit TBaseQueryFrm(QWidget *parent = nullptr);

    plat::ClientDataSet *AdsQueryData = nullptr;
    TxAction *ActQueryData = nullptr;
    plat::SizePanel *PanelSizeTitleQuery = nullptr; // the condition area, resizable and collapsible
    QWidget *PanelBDS = nullptr;     // condition controls of the descendant
    QWidget *PanelButton = nullptr;
    QVBoxLayout *ResultLayout = nullptr; // where the result grid goes
    QToolButton *TbToolOther = nullptr;
    QMenu *PopMenuQuery = nullptr;

    // Clears the name box when the code box is emptied.
    static void DoClearEdBtn(QLineEdit *ButtonEdit, QLineEdit *Edit);

    void ActExportDataExecute() override;
    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
    // The base checks the result; a descendant calls it first, then drills down.
    void ActViewDetailExecute() override;
    virtual void ActQueryDataExecute() {}

protected:
    void onShow() override;
    // The read-only result grid over AdsQueryData, placed in ResultLayout; a double-click
    // drills down through ActViewDetail (so its right applies) unless told not to.
    plat::DataGrid *addResultGrid(bool detailOnDoubleClick = true);

private:
    // Tab goes through the conditions first, then the buttons.
    void placeButtonsInTabOrder();

    QList<QToolButton *> Buttons; // query, exit, detail, in that order
    bool m_tabOrderPlaced = false;
};

class KESKAR_EXPORT TFmBaseQueryEx : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmBaseQueryEx(QWidget *parent = nullptr);

    TxAction *ActQueryEx = nullptr;
    plat::ClientDataSet *AdsQueryEx = nullptr;
    QToolBar *TBToolbar1 = nullptr;
    QVBoxLayout *BodyLayout = nullptr;

    virtual void ActQueryExExecute() {}
    // Saved condition schemes: a descendant that keeps schemes lists their names in the
    // combo box and stores the ticked entries of a list under a name. The base keeps none.
    virtual void Readscheme(QComboBox *Combo) { Q_UNUSED(Combo); }
    virtual void SaveScheme(const QString &Name, QListWidget *List)
    {
        Q_UNUSED(Name);
        Q_UNUSED(List);
    }

protected:
    void onShow() override;
};
