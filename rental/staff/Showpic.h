// TFmShowpic: an employee's photo enlarged, stretched to the window.
#pragma once

#include "BaseFm.h"

class QLabel;
class QPushButton;

class TFmShowpic : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmShowpic(QWidget *parent = nullptr);

    QLabel *ImgPhoto = nullptr;
    QPushButton *BtnOk = nullptr;

    // Shows the img field of the data set's current record (empty without a photo).
    void showRecord(plat::ClientDataSet *ds);
};

void Showpic(plat::ClientDataSet *DataSet);
