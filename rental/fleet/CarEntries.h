// TFmbxAdd and TFmNsAdd: the insurance purchase and annual inspection entries of a truck.
// Each saved entry is a bxlst row copied into the truck row, both in one transaction. The
// window keeps the entries made while it is open and can step through them.
#pragma once

#include "BaseFm.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace plat {
class DbEdit;
class DbNumberEdit;
class DbDateEdit;
class DbRadioGroup;
}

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
    bool onKeyDown(QKeyEvent *event) override;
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
    bool m_saved = false;
    bool *m_savedOut = nullptr;
};

class TFmbxAdd : public TFmCarEntry
{
    Q_OBJECT
public:
    explicit TFmbxAdd(QWidget *parent = nullptr);

    plat::DbEdit *EdInsAgent = nullptr;
    plat::DbRadioGroup *RgKind = nullptr;
    plat::DbNumberEdit *EdAmt = nullptr;
    plat::DbDateEdit *EdFdate = nullptr;
    plat::DbEdit *EdRemark = nullptr;

protected:
    void entryDefaults() override;
    bool entryValid() override;
    QString entrySql() const override;
    QString savedText() const override { return QStringLiteral("成功!"); }
    void bindFields() override;
};

class TFmNsAdd : public TFmCarEntry
{
    Q_OBJECT
public:
    explicit TFmNsAdd(QWidget *parent = nullptr);

    plat::DbNumberEdit *EdNfAmt = nullptr;
    plat::DbNumberEdit *EdCcfAmt = nullptr;
    plat::DbDateEdit *EdNckDate = nullptr;
    plat::DbEdit *EdRemark = nullptr;

protected:
    void entryDefaults() override;
    QString entrySql() const override;
    QString savedText() const override { return QStringLiteral("保存成功."); }
    void bindFields() override;
};

// Show the entry window for the truck; true when at least one entry was saved.
bool doBxAdd(int CarId, const QString &CarNo);
bool doNsAdd(int CarId, const QString &CarNo);
