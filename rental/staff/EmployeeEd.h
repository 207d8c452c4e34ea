// TFmEmpEd: the two-page employee editor ("&1.基本资料" with the photo, "&2.其它资料"),
// with pick lists from the item dictionary, the birth date taken from the identity number,
// probation ending 30 days after the hire date of a new employee, and duplicate warnings on
// work number, identity number, bank account and contract number before the save.
#pragma once

#include "BillBaseFm.h"

#include <QHash>

class QLabel;
class QTabWidget;
class QToolButton;
class QPushButton;
namespace plat {
class DbEdit;
class DbDateEdit;
class DbComboBox;
class DbCheckBox;
class DbNumberEdit;
class DbMemo;
}

class TFmEmpEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmEmpEd(QWidget *parent = nullptr);

    QTabWidget *Pages = nullptr;
    QLabel *ImgPhoto = nullptr;
    QPushButton *BtnDelPhoto = nullptr;
    QPushButton *BtnShowPhoto = nullptr;
    QToolButton *BtnDept = nullptr;
    // Editors by field name (as in the employees table).
    QHash<QString, QWidget *> editors;
    // The eleven pick-list combos by dictionary column name ("ZJ", "zwZW", ...).
    QHash<QString, plat::DbComboBox *> pickLists;
    // Their buttons ("编辑可选项资料"), by the same names.
    QHash<QString, QToolButton *> pickButtons;

    void bindFields();
    // Refills one pick list from the item dictionary (all when column is empty).
    void fillPickLists(const QString &column = QString());
    void editPickList(const QString &column);
    void BtnDeptClick();
    // Loads a picture file into img (the record goes into edit state).
    void loadPhoto(const QString &fileName);
    void choosePhoto();
    void deletePhoto();
    void showPhoto();
    bool DoSave(QString &Err) override;

protected:
    void onCreate() override;

private:
    void refreshPhoto();
    // The duplicate question of one field; false when the user stops the save.
    bool checkVal(const QString &field, const QString &caption);

    QObject *m_binding = nullptr; // context of the connections to the bound data set
};

// Shows the editor on the list's record (in insert or edit state); true when saved.
bool EmpEdit(plat::ClientDataSet *DataSet);
// The same for a record in browse state opened from elsewhere: it can be changed only with
// the edit right of the personnel list, otherwise it is shown read-only.
bool DoEmpEdit(plat::ClientDataSet *DataSet);
