/*
 * Shows one photo window that is built on first use and reused afterwards. The QPointer becomes
 * null if that window is deleted, so the next call builds a new one. Each call initializes the
 * window, loads the current record's img bytes and runs it modally.
 */
#include "Showpic.h"

#include "ClientDataSet.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFmShowpic::TFmShowpic(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmShowpic"));
    setWindowTitle(QStringLiteral("相片"));
    resize(420, 520);
    auto *box = new QVBoxLayout(this);
    ImgPhoto = new QLabel(this);
    ImgPhoto->setScaledContents(true);
    ImgPhoto->setMinimumSize(1, 1);
    box->addWidget(ImgPhoto, 1);
    BtnOk = new QPushButton(QStringLiteral("&O确定"), this);
    box->addWidget(BtnOk, 0, Qt::AlignRight);
    connect(BtnOk, &QPushButton::clicked, this, [this] { setModalResult(plat::mrOk); });
}

void TFmShowpic::showRecord(plat::ClientDataSet *ds)
{
    // The pixmap stays empty without a data set, when it is inactive or empty, when it has no img
    // field, or when the bytes do not load as an image.
    QPixmap pix;
    if (ds && ds->isActive() && !ds->isEmpty())
        if (const plat::Field *img = ds->findField(QStringLiteral("img")))
            pix.loadFromData(img->value().toBytes());
    ImgPhoto->setPixmap(pix);
}

namespace {
QPointer<TFmShowpic> g_showpic;
} // namespace

void Showpic(plat::ClientDataSet *DataSet)
{
    if (!g_showpic)
        g_showpic = new TFmShowpic;
    g_showpic->initialize();
    g_showpic->showRecord(DataSet);
    g_showpic->showModal();
}
