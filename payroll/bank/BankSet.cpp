/*
 * Edits one bank file format. The header row lives in BankRep, keyed by account set and bank, and
 * its part rows live in BankRepDtl, keyed by BankNo and ItemNo, with one tab for each part. open
 * fills the pick lists and calls loadFormats, which fetches or inserts the header and then shows
 * the header and the parts' tabs. Leaving a tab first writes the shown boxes into that part's row
 * with partToRow. Saving posts the header, appends the missing part rows and sends both datasets.
 * Snapshots of the boxes, taken whenever rows are shown or stored, let holdsPendingChanges tell
 * whether anything was edited.
 */
#include "BankSet.h"
#include "OkCancelRow.h"

#include "FieldGrid.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "Dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// The order matters: showHeader maps a stored cFlag to its index here, and an unknown value falls
// back to index 0, 逗号. The texts are the ones separatorOf understands.
const QStringList kFlags{QStringLiteral("逗号"), QStringLiteral("分号"), QStringLiteral("空格"), QStringLiteral("|"), QStringLiteral("其它")};
// The same kind texts that partText handles. A stored kind missing here gets index -1 and leaves
// the kind box blank.
const QStringList kKinds{QStringLiteral("银行帐号"), QStringLiteral("姓名"),  QStringLiteral("身份证号"),
                         QStringLiteral("代发金额"), QStringLiteral("代发金额乘100"), QStringLiteral("序号"),
                         QStringLiteral("年"),       QStringLiteral("月"),    QStringLiteral("其它")};
// An unknown stored fill shows as index 0, 空格.
const QStringList kFills{QStringLiteral("空格"), QStringLiteral("零"), QStringLiteral("自定义")};

void setText(plat::ClientDataSet *ds, const char *field, const QString &value)
{
    ds->setValue(QLatin1String(field), plat::Variant(value));
}

// Only a row in Browse state is put into Edit. A header row that loadFormats inserted stays in
// Insert state, so posting it later adds a new row.
void beginEdit(plat::ClientDataSet *ds)
{
    if (ds->state() == plat::DataSetState::Browse)
        ds->edit();
}
} // namespace

TFmBankSet::TFmBankSet(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmBankSet"));
    setWindowTitle(QStringLiteral("代发格式设置"));
    resize(560, 420);
    AdsBank = new plat::ClientDataSet(this);
    AdsDtl = new plat::ClientDataSet(this);

    auto *outer = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    keskar::FieldGrid fields(this, head, 2, true);
    EdBankNo = fields.add(QStringLiteral("编号:"), fields.make<QLineEdit>("EdBankNo", true));
    cmbBank = fields.add(QStringLiteral("代发银行:"), fields.make<QComboBox>("cmbBank"));
    cmbWageItem = fields.add(QStringLiteral("代发工资项:"), fields.make<QComboBox>("cmbWageItem"));
    spRecCount = fields.add(QStringLiteral("每一条记录分:"), fields.make<QSpinBox>("spRecCount"), QStringLiteral("项"));
    // The box allows 0, but partCountGiven refuses to save a format with fewer than one part.
    spRecCount->setRange(0, 7);
    cmbFlag = fields.add(QStringLiteral("各部分用:"), fields.make<QComboBox>("cmbFlag"), QStringLiteral("分开"));
    cmbFlag->addItems(kFlags);
    EdFlag1 = fields.add(QStringLiteral("其它:"), fields.make<QLineEdit>("EdFlag1"));
    EdPath = fields.make<QLineEdit>("EdPath");
    EdPath->setToolTip(QStringLiteral("双击弹出保存路径"));
    // The row is read before placeWide runs, so the 保存 button lands in column 6 of the path's row.
    const int pathRow = fields.row();
    fields.placeWide(QStringLiteral("代发文件:"), fields.withButton(EdPath, BtnBrowse, "BtnBrowse"), 2);
    BtnSave = new QPushButton(QStringLiteral("&B保存"), this);
    head->addWidget(BtnSave, pathRow, 6);
    outer->addLayout(head);

    PanelPart = new QGroupBox(this);
    auto *partLayout = new QVBoxLayout(PanelPart);
    TabParts = new QTabBar(PanelPart);
    TabParts->setObjectName(QStringLiteral("TabParts"));
    partLayout->addWidget(TabParts);
    auto *form = new QFormLayout;
    cmbKind = new QComboBox(PanelPart);
    cmbKind->setObjectName(QStringLiteral("cmbKind"));
    cmbKind->addItems(kKinds);
    EdLiteral = new QLineEdit(PanelPart);
    EdLiteral->setObjectName(QStringLiteral("EdLiteral"));
    form->addRow(QStringLiteral("内容:"), cmbKind);
    form->addRow(QStringLiteral("其它:"), EdLiteral);
    partLayout->addLayout(form);

    auto *widthBox = new QGroupBox(QStringLiteral("宽度"), PanelPart);
    auto *widthRow = new QHBoxLayout(widthBox);
    rdActualWidth = new QRadioButton(QStringLiteral("实际宽度"), widthBox);
    rdActualWidth->setObjectName(QStringLiteral("rdActualWidth"));
    rdDefinedWidth = new QRadioButton(QStringLiteral("自动定义"), widthBox);
    rdDefinedWidth->setObjectName(QStringLiteral("rdDefinedWidth"));
    spWidth = new QSpinBox(widthBox);
    spWidth->setObjectName(QStringLiteral("spWidth"));
    spWidth->setRange(0, 500);
    spWidth->setEnabled(false);
    widthRow->addWidget(rdActualWidth);
    widthRow->addWidget(rdDefinedWidth);
    widthRow->addWidget(spWidth);
    widthRow->addStretch(1);
    partLayout->addWidget(widthBox);

    auto *fillRow = new QHBoxLayout;
    cmbFill = new QComboBox(PanelPart);
    cmbFill->setObjectName(QStringLiteral("cmbFill"));
    cmbFill->addItems(kFills);
    fillRow->addWidget(new QLabel(QStringLiteral("当长度小于实际长度时补"), PanelPart));
    fillRow->addWidget(cmbFill);
    fillRow->addStretch(1);
    partLayout->addLayout(fillRow);

    GrpCustom = new QGroupBox(QStringLiteral("自定义"), PanelPart);
    GrpCustom->setObjectName(QStringLiteral("GrpCustom"));
    auto *custom = new QGridLayout(GrpCustom);
    rdLeading = new QRadioButton(QStringLiteral("前置"), GrpCustom);
    rdLeading->setObjectName(QStringLiteral("rdLeading"));
    rdTrailing = new QRadioButton(QStringLiteral("后置"), GrpCustom);
    rdTrailing->setObjectName(QStringLiteral("rdTrailing"));
    EdPrefix = new QLineEdit(GrpCustom);
    EdPrefix->setObjectName(QStringLiteral("EdPrefix"));
    EdPrefix->setEnabled(false);
    EdPostfix = new QLineEdit(GrpCustom);
    EdPostfix->setObjectName(QStringLiteral("EdPostfix"));
    EdPostfix->setEnabled(false);
    custom->addWidget(rdLeading, 0, 0);
    custom->addWidget(new QLabel(QStringLiteral("前置码:"), GrpCustom), 0, 1);
    custom->addWidget(EdPrefix, 0, 2);
    custom->addWidget(rdTrailing, 1, 0);
    custom->addWidget(new QLabel(QStringLiteral("后置码:"), GrpCustom), 1, 1);
    custom->addWidget(EdPostfix, 1, 2);
    partLayout->addWidget(GrpCustom);
    outer->addWidget(PanelPart, 1);

    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(outer, this);
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;

    // Each of these combos controls whether a box beside it is enabled, so any change to them
    // re-runs updateEnabled.
    connect(cmbFlag, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    connect(cmbKind, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    connect(cmbFill, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    connect(TabParts, &QTabBar::currentChanged, this, [this](int i) {
        // rebuildTabs removes and re-adds tabs, which fires currentChanged. Without this guard,
        // boxes still showing the old part could be written into a row by index during the
        // rebuild.
        if (m_showing)
            return;
        plat::guarded([&] {
            // m_shownPart still names the part being left, so its boxes are stored before showPart
            // loads the new one.
            partToRow();
            showPart(i);
        });
    });
    connect(BtnBrowse, &QPushButton::clicked, this, [this] { chooseOutputFile(); });
    EdPath->installEventFilter(this);
    connect(BtnSave, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnSaveClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    // 取消 is a road out like the title bar: the close asks about what was typed. Esc is 取消,
    // whether the window runs modally for the bank run or stands among the menu's windows.
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        setModalResult(plat::mrCancel);
        // Only a window that is not running modally is closed here.
        if (!isShownModally())
            close();
    });
    setProperty("escapeCommand", QVariant::fromValue<QObject *>(BtnCancel));
}

void TFmBankSet::onShow()
{
    TBaseFm::onShow();
    // From the menu: the first bank of the pick list.
    if (!m_opened)
        open(0, QString());
}

void TFmBankSet::open(int AccSet, const QString &BankName)
{
    initialize();
    m_opened = true;
    m_accSet = AccSet;
    m_bank = BankName;
    // The banks of the employees' pick list.
    plat::ClientDataSet pick;
    FetchData(&pick, QStringLiteral("select columnvals from sysFields where tableename='employees' and columnename='yhmc'"));
    cmbBank->clear();
    // The pick list is one comma-separated text. For example, "工行, 建行,," gives the two items 工行
    // and 建行.
    if (pick.isActive() && !pick.isEmpty())
        for (const QString &b : pick.field(0).asString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!b.trimmed().isEmpty())
                cmbBank->addItem(b.trimmed());
    // With no bank given, the first bank of the pick list is used. If that list is empty too, the
    // bank stays empty.
    if (m_bank.isEmpty() && cmbBank->count())
        m_bank = cmbBank->itemText(0);
    // The wage items of the account set, chosen by their Chinese names.
    plat::ClientDataSet items;
    // The combo shows each item's Chinese name and keeps its English column name as item data.
    // That column name is what WageField stores and what showHeader matches with findData.
    FetchData(&items, QStringLiteral("select ColumnCName,ColumnEName from sysFields where tableEName='wage' and gzAccid=%1 "
                                     "order by DispEQNo")
                          .arg(m_accSet));
    cmbWageItem->clear();
    if (items.isActive())
        for (items.first(); !items.eof(); items.next())
            cmbWageItem->addItem(items.field(0).asString(), items.field(1).asString());
    loadFormats();
}

void TFmBankSet::loadFormats()
{
    FetchData(AdsBank, QStringLiteral("select * from BankRep where iZtid=%1 and BankName=%2 order by BankNo")
                           .arg(QString::number(m_accSet), QuotedStr(m_bank)));
    // With no stored format, a new header row is inserted with a bill number, 3 parts and a comma.
    // Without CommonFunction the bill number is empty. The row is not sent to the server until it
    // is saved.
    if (AdsBank->isEmpty()) {
        ICommonFunction *cf = CommonFunction();
        AdsBank->insert();
        setText(AdsBank, "BankNo", cf ? cf->GetBillNo(QStringLiteral("BankSet"), QString()) : QString());
        AdsBank->setValue(QStringLiteral("iZtid"), plat::Variant(m_accSet));
        setText(AdsBank, "BankName", m_bank);
        AdsBank->setValue(QStringLiteral("RecCount"), plat::Variant(3));
        setText(AdsBank, "cFlag", QStringLiteral("逗号"));
    }
    loadParts();
    showHeader();
    // Resetting to -1 makes rebuildTabs start at the first tab, not at a tab index carried over
    // from the previous format.
    m_shownPart = -1;
    rebuildTabs();
}

void TFmBankSet::loadParts()
{
    // The parts come in ItemNo order, so record n (counting from 1) belongs to tab n-1.
    FetchData(AdsDtl, QStringLiteral("select * from BankRepDtl where BankNo=%1 order by ItemNo")
                          .arg(QuotedStr(AdsBank->fieldByName(QStringLiteral("BankNo")).asString())));
}

void TFmBankSet::showHeader()
{
    EdBankNo->setText(AdsBank->fieldByName(QStringLiteral("BankNo")).asString());
    const QString bank = AdsBank->fieldByName(QStringLiteral("BankName")).asString();
    // A stored bank missing from the pick list is added, so that it can still be selected and is
    // not lost on save.
    if (cmbBank->findText(bank) < 0 && !bank.isEmpty())
        cmbBank->addItem(bank);
    cmbBank->setCurrentIndex(cmbBank->findText(bank));
    // A WageField that is not among the account set's items gives index -1 and a blank box.
    cmbWageItem->setCurrentIndex(cmbWageItem->findData(AdsBank->fieldByName(QStringLiteral("WageField")).asString()));
    spRecCount->setValue(int(AdsBank->fieldByName(QStringLiteral("RecCount")).asInteger()));
    cmbFlag->setCurrentIndex(std::max(0, int(kFlags.indexOf(AdsBank->fieldByName(QStringLiteral("cFlag")).asString().trimmed()))));
    EdFlag1->setText(AdsBank->fieldByName(QStringLiteral("cFlag1")).asString());
    EdPath->setText(AdsBank->fieldByName(QStringLiteral("outPath")).asString());
    updateEnabled();
    // This snapshot is the baseline that holdsPendingChanges compares against.
    m_headerShown = headerBoxes();
}

QStringList TFmBankSet::headerBoxes() const
{
    // The wage item is compared by its column name, not its caption. EdBankNo is not part of the
    // list because headerToRow never writes it.
    return {cmbBank->currentText(), cmbWageItem->currentData().toString(), QString::number(spRecCount->value()),
            cmbFlag->currentText(),  EdFlag1->text(),                       EdPath->text()};
}

QStringList TFmBankSet::partBoxes() const
{
    // The list holds exactly the values partToRow writes, so the comparison there covers every box
    // it would store.
    return {cmbKind->currentText(), EdLiteral->text(), QString::number(rdDefinedWidth->isChecked()), cmbFill->currentText(),
            QString::number(rdTrailing->isChecked())};
}

void TFmBankSet::headerToRow()
{
    beginEdit(AdsBank);
    setText(AdsBank, "BankName", cmbBank->currentText());
    setText(AdsBank, "WageField", cmbWageItem->currentData().toString());
    AdsBank->setValue(QStringLiteral("RecCount"), plat::Variant(spRecCount->value()));
    setText(AdsBank, "cFlag", cmbFlag->currentText());
    setText(AdsBank, "cFlag1", EdFlag1->text());
    setText(AdsBank, "outPath", EdPath->text().trimmed());
    AdsBank->post();
}

void TFmBankSet::partToRow()
{
    // A part looked at and left as it was is no change to save.
    if (m_shownPart < 0 || m_shownPart >= AdsDtl->recordCount() || partBoxes() == m_partShown)
        return;
    // setRecNo counts from 1, while tab indexes count from 0.
    AdsDtl->setRecNo(m_shownPart + 1);
    beginEdit(AdsDtl);
    setText(AdsDtl, "WageField", cmbKind->currentText());
    // The literal is kept only for the kind 其它; any other kind clears it.
    setText(AdsDtl, "wageField1", cmbKind->currentText() == QStringLiteral("其它") ? EdLiteral->text() : QString());
    // Both radio choices are stored as the text "1" or "0", which showPart reads back by trimming
    // and comparing with "1".
    setText(AdsDtl, "bWidth", rdDefinedWidth->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    setText(AdsDtl, "posVal", cmbFill->currentText());
    setText(AdsDtl, "bPos", rdTrailing->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    AdsDtl->post();
    m_partShown = partBoxes(); // the row holds what the boxes show
}

void TFmBankSet::showPart(int index)
{
    // The index is recorded even when it is out of range. The range check in partToRow then makes
    // such an index a no-op.
    m_shownPart = index;
    if (index < 0 || index >= AdsDtl->recordCount())
        return;
    AdsDtl->setRecNo(index + 1);
    // The stored kind is trimmed before matching, so blanks around it do not hide a known kind.
    cmbKind->setCurrentIndex(kKinds.indexOf(AdsDtl->fieldByName(QStringLiteral("WageField")).asString().trimmed()));
    EdLiteral->setText(AdsDtl->fieldByName(QStringLiteral("wageField1")).asString());
    const bool defined = AdsDtl->fieldByName(QStringLiteral("bWidth")).asString().trimmed() == QStringLiteral("1");
    rdDefinedWidth->setChecked(defined);
    rdActualWidth->setChecked(!defined);
    spWidth->setValue(int(AdsDtl->fieldByName(QStringLiteral("iWidth")).asInteger()));
    // A row written elsewhere without a fill counts as blanks, the first choice.
    cmbFill->setCurrentIndex(std::max(0, int(kFills.indexOf(AdsDtl->fieldByName(QStringLiteral("posVal")).asString().trimmed()))));
    const bool trailing = AdsDtl->fieldByName(QStringLiteral("bPos")).asString().trimmed() == QStringLiteral("1");
    rdTrailing->setChecked(trailing);
    rdLeading->setChecked(!trailing);
    EdPrefix->setText(AdsDtl->fieldByName(QStringLiteral("prefix")).asString());
    EdPostfix->setText(AdsDtl->fieldByName(QStringLiteral("postFix")).asString());
    updateEnabled();
    // This snapshot is taken after all boxes are loaded, so just looking at a part never counts as
    // an edit.
    m_partShown = partBoxes();
}

void TFmBankSet::rebuildTabs()
{
    const int previous = m_shownPart;
    // For example, a RecCount of 3 with 5 stored rows gives 3 tabs, and the 2 extra rows stay
    // unseen. A RecCount of 5 with 2 rows gives 2 tabs until a save appends the rest.
    const int count = std::min(int(AdsBank->fieldByName(QStringLiteral("RecCount")).asInteger()), AdsDtl->recordCount());
    m_showing = true;
    while (TabParts->count())
        TabParts->removeTab(0);
    for (int i = 0; i < count; ++i)
        TabParts->addTab(QStringLiteral("第%1部份").arg(i + 1));
    // The previous part stays chosen when it still exists and is clamped otherwise. For example,
    // previous 4 with count 3 gives tab 2, and count 0 gives -1.
    const int chosen = count == 0 ? -1 : previous < 0 ? 0 : std::min(previous, count - 1);
    TabParts->setCurrentIndex(chosen);
    m_showing = false;
    // The part is shown explicitly because the tab signal was ignored while m_showing was set.
    showPart(chosen);
    updateEnabled();
}

void TFmBankSet::updateEnabled()
{
    EdFlag1->setEnabled(cmbFlag->currentText() == QStringLiteral("其它"));
    EdLiteral->setEnabled(cmbKind->currentText() == QStringLiteral("其它"));
    GrpCustom->setEnabled(cmbFill->currentText() == QStringLiteral("自定义"));
    // Parts belong to a saved format.
    PanelPart->setEnabled(AdsBank->isActive() && AdsBank->changeCount() == 0 && !AdsBank->isEmpty() && TabParts->count() > 0);
}

bool TFmBankSet::saveHeader()
{
    QString err;
    bool ok = false;
    // The row is sent to BankRep keyed by BankNo. An error box appears only when there is a
    // message, and the result is reported either way.
    FMainForm->UpdateDataEx(AdsBank, QStringLiteral("BankRep"), err, ok, QStringLiteral("BankNo"), false);
    if (!ok && !err.isEmpty())
        MsgErrBox(err);
    return ok;
}

bool TFmBankSet::saveParts()
{
    // With nothing changed in the parts, no server call is made and the save counts as successful.
    if (AdsDtl->changeCount() == 0)
        return true;
    QString err;
    bool ok = false;
    FMainForm->UpdateDataEx(AdsDtl, QStringLiteral("BankRepdtl"), err, ok, QStringLiteral("BankNo;itemno"), false);
    if (!ok && !err.isEmpty())
        MsgErrBox(err);
    return ok;
}

bool TFmBankSet::partCountGiven()
{
    // A format without parts would write empty lines to the bank.
    if (spRecCount->value() >= 1)
        return true;
    refuseSave(spRecCount, QStringLiteral("每一条记录至少要分1项,请设置代发文件的内容."));
    return false;
}

void TFmBankSet::BtnSaveClick()
{
    if (!partCountGiven())
        return;
    // The shown part is stored first, then the header. A refused header returns before any part
    // rows are appended.
    partToRow();
    headerToRow();
    if (!saveHeader())
        return;
    m_headerShown = headerBoxes();
    // Missing part rows up to the number of parts; surplus rows stay in the table.
    const int wanted = int(AdsBank->fieldByName(QStringLiteral("RecCount")).asInteger());
    const QString bankNo = AdsBank->fieldByName(QStringLiteral("BankNo")).asString();
    ICommonFunction *cf = CommonFunction();
    while (AdsDtl->recordCount() < wanted) {
        // The new ItemNo is one past the highest existing number, or 1 when there are no rows or
        // no CommonFunction. For example, items 1 and 2 with 4 wanted append items 3 and 4.
        const int next = (AdsDtl->isEmpty() || !cf ? 0 : cf->GetFieldMaxVal(AdsDtl, QStringLiteral("ItemNo"))) + 1;
        AdsDtl->append();
        setText(AdsDtl, "BankNo", bankNo);
        AdsDtl->setValue(QStringLiteral("ItemNo"), plat::Variant(next));
        setText(AdsDtl, "WageField", QString());
        setText(AdsDtl, "bWidth", QStringLiteral("0"));
        setText(AdsDtl, "posVal", QStringLiteral("空格"));
        setText(AdsDtl, "bPos", QStringLiteral("0"));
        AdsDtl->post();
    }
    saveParts();
    // The tabs are rebuilt so that newly appended parts get tabs. The part shown before is kept
    // when it still exists.
    rebuildTabs();
}

bool TFmBankSet::storePendingChanges()
{
    if (!partCountGiven())
        return false;
    partToRow();
    headerToRow();
    // A refused save keeps the window open with the edits, to be mended and saved again.
    if (!saveHeader() || !saveParts())
        return false;
    m_headerShown = headerBoxes();
    m_partShown = partBoxes();
    // m_stored stays set for the rest of the window's life, and formatStored reports it to
    // DoBankSet.
    m_stored = true;
    return true;
}

bool TFmBankSet::holdsPendingChanges() const
{
    // A shown part is compared only while its index names an existing row.
    const bool partShown = m_shownPart >= 0 && m_shownPart < AdsDtl->recordCount();
    return AdsBank->changeCount() > 0 || AdsDtl->changeCount() > 0 || headerBoxes() != m_headerShown
        || (partShown && partBoxes() != m_partShown);
}

void TFmBankSet::BtnOkClick()
{
    if (!storePendingChanges())
        return;
    setModalResult(plat::mrOk);
    if (!isShownModally())
        close();
}

bool TFmBankSet::eventFilter(QObject *watched, QEvent *event)
{
    // The path box's hint promises the save dialog on a double click.
    if (watched == EdPath && event->type() == QEvent::MouseButtonDblClick) {
        chooseOutputFile();
        return true;
    }
    return TBaseFm::eventFilter(watched, event);
}

void TFmBankSet::chooseOutputFile()
{
    QString file = EdPath->text();
    if (!plat::chooseSaveFile(&file, QStringLiteral("Txt (*.txt)"), this))
        return;
    // A name without a suffix gets ".Txt" appended, so "D:/pay/out" becomes "D:/pay/out.Txt",
    // while "out.csv" is kept as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".Txt");
    EdPath->setText(file);
}

bool DoBankSet(int AccSet, const QString &BankName)
{
    // The QPointer becomes null if the window is deleted while it is shown, so the return checks
    // it before calling formatStored.
    QPointer<TFmBankSet> dlg = new TFmBankSet;
    dlg->open(AccSet, BankName);
    dlg->setDialogMode(true);
    const bool ok = dlg->showModal() == plat::mrOk;
    // A format stored on the way out (是 to the close question) is as good as one stored by 确定.
    return ok || (dlg && dlg->formatStored());
}
