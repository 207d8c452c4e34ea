/*
 * Three small modal dialogs: a calendar date picker, a colour picker that can also save its choice
 * to ColorSet.ini, and a picture picker that lists image files from a picture folder under the
 * application path. Each public Select method calls initialize(), runs the form modally and writes
 * its out-argument only when the form ends with OK and there is something to hand back. Dates
 * travel as a day count from kDayZero; a fractional part is a time of day, which the date dialog
 * keeps only when the given day is confirmed unchanged.
 */
#include "SmallDialogs.h"
#include "OkCancelRow.h"

#include "Colors.h"
#include "IniFile.h"
#include "interfaces/Application.h"

#include <QCalendarWidget>
#include <cmath>
#include <QColorDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Day number 0 of the date values: a value D maps to kDayZero.addDays(floor(D)), so D = 2.75 is
// 1900-01-01 and its fraction is dropped on the way in.
const QDate kDayZero(1899, 12, 30);

} // namespace

// ---- date ------------------------------------------------------------------------------------

TFmSelectDate::TFmSelectDate(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmSelectDate"));
    setWindowTitle(QStringLiteral("选择日期"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(420, 320);
    auto *lay = new QVBoxLayout(this);
    Calendar = new QCalendarWidget(this);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    Calendar->setGridVisible(true);
    lay->addWidget(Calendar);
    LbNoDate = new QLabel(QStringLiteral("未选择日期"), this);
    LbNoDate->setAlignment(Qt::AlignCenter);
    LbNoDate->hide();
    lay->addWidget(LbNoDate);
    BtnToday = new QPushButton(QStringLiteral("今天"), this);
    BtnClear = new QPushButton(QStringLiteral("清除"), this);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(lay, this, {QStringLiteral("&S选择"), QStringLiteral("&C取消")});
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    // Today and Clear go to positions 0 and 1, ahead of the buttons the row already holds.
    buttons.row->insertWidget(0, BtnToday);
    buttons.row->insertWidget(1, BtnClear);
    connect(BtnToday, &QPushButton::clicked, this, [this] {
        Calendar->setSelectedDate(QDate::currentDate());
        Calendar->showSelectedDate();
        setCleared(false);
    });
    connect(BtnClear, &QPushButton::clicked, this, [this] { clearDate(); });
    keskar::endModalOnOkCancel(this, buttons);
    // Any day the user picks gives the calendar its date back (also the one already selected).
    connect(Calendar, &QCalendarWidget::clicked, this, [this](const QDate &) { setCleared(false); });
    connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] { setCleared(false); });
    // Activating a day (double-click or Enter) confirms at once, ending the modal run with OK.
    connect(Calendar, &QCalendarWidget::activated, this, [this](const QDate &) {
        setCleared(false);
        setModalResult(plat::mrOk);
    });
}

void TFmSelectDate::clearDate()
{
    setCleared(true);
}

// The flag and the "未选择日期" label always change together, so the label is visible exactly when OK
// would hand back no date.
void TFmSelectDate::setCleared(bool on)
{
    m_cleared = on;
    LbNoDate->setVisible(on);
}

bool TFmSelectDate::SelectDate(TDateTime &D, const QString &Caption, bool UseGiven)
{
    initialize();
    setWindowTitle(Caption);
    // Without UseGiven the calendar keeps whatever date it already shows.
    if (UseGiven)
        Calendar->setSelectedDate(kDayZero.addDays(qint64(std::floor(D))));
    setDialogMode(true);
    if (showModal() != plat::mrOk)
        return false;
    // A cleared calendar has no date to give: the caller's date stays as it was.
    if (m_cleared)
        return false;
    // Example: given D = 45000.5 and left on that day, chosen = 45000 equals floor(D), so D stays
    // 45000.5; picking the next day sets D = 45001.0 and the time of day is lost.
    const qint64 chosen = kDayZero.daysTo(Calendar->selectedDate());
    // The given day left as it was comes back whole, with its time of day.
    if (!(UseGiven && chosen == qint64(std::floor(D))))
        D = double(chosen);
    return true;
}

// ---- colour --------------------------------------------------------------------------------------

TFmSetColor::TFmSetColor(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmSetColor"));
    setWindowTitle(QStringLiteral("颜色"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(600, 460);
    auto *lay = new QVBoxLayout(this);
    Picker = new QColorDialog(this);
    Picker->setWindowFlags(Qt::Widget);
    // The dialog is embedded as a plain child widget with no buttons of its own; the form's OK
    // decides, and currentColor() is read afterwards.
    Picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    lay->addWidget(Picker);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(lay, this, {QStringLiteral("&O.确定"), QStringLiteral("&C.取消")});
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    keskar::endModalOnOkCancel(this, buttons);
}

bool TFmSetColor::SelectColor(TColor &Color)
{
    initialize();
    setDialogMode(true);
    if (showModal() != plat::mrOk)
        return false;
    Color = plat::colorValue(Picker->currentColor());
    return true;
}

bool TFmSetColor::SetColor(const QString &Section, const QString &Ident, TColor &Color)
{
    // Works on a copy, so a cancelled dialog leaves the caller's colour untouched.
    TColor c = Color;
    if (!SelectColor(c))
        return false;
    ICommonFunction *cf = CommonFunction();
    // Without the common-function service the folder is empty and the ini name stands alone as a
    // relative path.
    const QString folder = cf ? cf->GetAppPath() : QString();
    plat::IniFile ini(folder + QStringLiteral("ColorSet.ini"));
    // The chosen colour is written as an integer under Section/Ident before it is handed back to
    // the caller.
    ini.writeInteger(Section, Ident, c);
    Color = c;
    return true;
}

// ---- picture ----------------------------------------------------------------------------------------

TFmSelectPicture::TFmSelectPicture(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmSelectPicture"));
    setWindowTitle(QStringLiteral("选择图片"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(700, 480);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("图片路径: ..\\Picture"), this));
    auto *mid = new QHBoxLayout;
    ListFiles = new QTreeWidget(this);
    ListFiles->setHeaderLabels({QStringLiteral("文件名")});
    ListFiles->setRootIsDecorated(false);
    mid->addWidget(ListFiles, 1);
    Preview = new QLabel(this);
    Preview->setMinimumSize(200, 200);
    Preview->installEventFilter(this);
    mid->addWidget(Preview, 2);
    lay->addLayout(mid, 1);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(lay, this, {QStringLiteral("选择图片&S"), QStringLiteral("取消&C")});
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    keskar::endModalOnOkCancel(this, buttons);
    // A single click only previews; OK still reads the current item later.
    connect(ListFiles, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it, int) { showFile(it->text(0)); });
    connect(ListFiles, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it, int) {
        if (it && it->isSelected())
            setModalResult(plat::mrOk);
    });
}

QString TFmSelectPicture::appFolder() const
{
    ICommonFunction *cf = CommonFunction();
    return cf ? cf->GetAppPath() : QString();
}

// The file list is rebuilt on every show, so files added between runs appear.
void TFmSelectPicture::onShow()
{
    TBaseFm::onShow();
    if (FMainForm)
        FMainForm->ShowStatus(QStringLiteral("正在搜索图片..."));
    ListFiles->clear();
    const QString app = appFolder();
    // "Picture" and "picture" are the same folder: use whichever spelling exists.
    QString name = QStringLiteral("picture");
    // Matching is case-insensitive and the last matching entry wins; when none exists, mkpath
    // creates the lowercase "picture", and on an existing folder it simply succeeds.
    const QStringList entries = QDir(app).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            name = e;
    m_folder = app + name;
    if (!QDir().mkpath(m_folder)) {
        MsgErrBox(QStringLiteral("创建") + m_folder + QStringLiteral("目录失败\r") + QStringLiteral("请手动创建") + m_folder
                  + QStringLiteral("目录!"));
    } else {
        QDir dir(m_folder);
        const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &f : files) {
            // Extensions are compared in lower case, so "A.JPG" is listed too; only jpg, jpeg, bmp
            // and emf pass.
            const QString ext = QFileInfo(f).suffix().toLower();
            if (ext == QLatin1String("jpg") || ext == QLatin1String("bmp") || ext == QLatin1String("jpeg")
                || ext == QLatin1String("emf"))
                new QTreeWidgetItem(ListFiles, QStringList{f});
        }
        ListFiles->sortItems(0, Qt::AscendingOrder);
    }
    if (FMainForm)
        FMainForm->ClearStatus();
}

void TFmSelectPicture::showFile(const QString &name)
{
    const QString path = m_folder + QLatin1Char('/') + name;
    if (FMainForm)
        FMainForm->ShowStatus(path);
    QImageReader reader(path);
    const QImage img = reader.read();
    // An unreadable file blanks the preview instead of leaving the previous picture on screen.
    if (img.isNull()) {
        Preview->clear();
        return;
    }
    const QPixmap pix = QPixmap::fromImage(img);
    // The current stretch mode is applied before the new pixmap so each picture appears in the
    // mode the user last chose.
    Preview->setScaledContents(m_stretch);
    Preview->setPixmap(pix);
}

void TFmSelectPicture::toggleStretch()
{
    m_stretch = !m_stretch;
    Preview->setScaledContents(m_stretch);
}

bool TFmSelectPicture::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on the preview flips between stretched and natural size; the event is still
    // passed on, not swallowed.
    if (watched == Preview && event->type() == QEvent::MouseButtonRelease)
        toggleStretch();
    return TBaseFm::eventFilter(watched, event);
}

bool TFmSelectPicture::SelectPicture(QString &FileName, bool FullPath)
{
    initialize();
    if (showModal() != plat::mrOk)
        return false;
    QTreeWidgetItem *it = ListFiles->currentItem();
    // OK with no selected file returns false and leaves FileName unchanged.
    if (!it || !it->isSelected())
        return false;
    // "picture/" + name, in the spelling the folder has on disk.
    const QString rel = QFileInfo(m_folder).fileName() + QLatin1Char('/') + it->text(0);
    FileName = FullPath ? appFolder() + rel : rel;
    return true;
}
