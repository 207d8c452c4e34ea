// TFmCarEntry: what the insurance purchase (TFmbxAdd, BxAdd.h) and annual inspection
// (TFmNsAdd, NsAdd.h) entries of a truck share. Each saved entry is a bxlst row copied into
// the truck row, both in one transaction. The window keeps the entries made while it is open
// and can step through them.
#pragma once

#include "BaseFm.h"
#include "shared/EntrySnapshot.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// What the two entry windows share: the truck, the buttons, the navigator and the save.
class TFmCarEntry : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmCarEntry(QWidget *parent = nullptr);

    QPushButton *BtnNew = nullptr;    // "&N新增"
    QPushButton *BtnSave = nullptr;   // "&S保存"
    QPushButton *BtnCancel = nullptr; // "&C放弃"
    QPushButton *BtnReturn = nullptr; // "返回(ESC)"
    QLabel *LabCarNo = nullptr;
    QToolButton *BtnCar = nullptr;    // "..."
    QPushButton *BtnFirst = nullptr;
    QPushButton *BtnPrior = nullptr;
    QPushButton *BtnNext = nullptr;
    QPushButton *BtnLast = nullptr;
    QVBoxLayout *FieldsLayout = nullptr;

    plat::ClientDataSet *entries() const { return m_entries; }
    void setTruck(int carId, const QString &carNo);
    bool savedSomething() const { return m_saved; }
    // Where the window also marks that an entry was saved while it is shown.
    void reportSavesTo(bool *flag) { m_savedOut = flag; }

    void newEntry();
    bool saveEntry();
    void cancelEntry();
    void chooseTruck();

protected:
    void onCreate() override;
    // Closing (返回, Esc, the title bar) with an entry typed asks "是否放弃?".
    bool onCloseQuery() override;
    void onClose(plat::CloseAction &action) override;
    // The entry's defaults of this kind (truck, creator and times are set already).
    virtual void entryDefaults() = 0;
    // Checks the entry; false stops the save (the window has said why).
    virtual bool entryValid() { return true; }
    // The statements that save the current entry and copy it into the truck row.
    virtual QString entrySql() const = 0;
    virtual QString savedText() const = 0;
    virtual void bindFields() = 0;
    void updateButtons();

    int m_carId = 0;
    QString m_carNo;

private:
    plat::ClientDataSet *m_entries = nullptr;
    arnolt::EntrySnapshot m_fresh; // the new entry as the window made it
    bool m_saved = false;
    bool *m_savedOut = nullptr;
};

// Shows an entry window (one instance, created on first use) for the truck with a new entry;
// true when at least one entry was saved.
template <class T>
bool showCarEntry(QPointer<T> &window, int carId, const QString &carNo)
{
    if (!window)
        window = new T;
    window->initialize();
    window->setTruck(carId, carNo);
    window->newEntry();
    bool saved = false; // the window may be gone when showModal returns
    window->reportSavesTo(&saved);
    window->showModal();
    return saved;
}
