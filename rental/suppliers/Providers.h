// TFmProvider: the supplier file (table provider) and, opened through ISelectProvider, the
// system's supplier picker: the same list in pick mode, with a search box that moves to the
// first supplier whose number, name or contact begins with the typed text.
#pragma once

#include "BillBaseFm.h"
#include "interfaces/PickerIntf.h"

class QLabel;
class QLineEdit;
namespace plat {
class DataGrid;
}

class TFmProvider : public TFmBillBaseFmEx, public ISelectProvider
{
    Q_OBJECT
public:
    explicit TFmProvider(QWidget *parent = nullptr);

    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectProvider>(this, iid, out) || TFmBillBaseFmEx::QueryInterface(iid, out);
    }
    // Shows the list modally as a picker; on OK the current supplier's number and name.
    bool SelectProvInfo(QString &ProvNo, QString &ProvName) override;

    QLabel *LabSearch = nullptr;
    QLineEdit *edSearch = nullptr;
    plat::DataGrid *DbgProvider = nullptr;
    bool modalPick() const { return m_modalPick; }

    void edSearchChange();
    void DbgProviderDblClick();
    void ActNewExecute() override;
    void ActEditExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_modalPick = false;
};
