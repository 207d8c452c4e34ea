/*
 * Lists the wage rows of one pay month for a payment group and writes the chosen bank's transfer
 * file. onShow loads the stored bank formats, the numeric wage items and the banks named in
 * employees. Choosing a group selects the format whose bank name matches it, then reloads the list
 * by joining wage with employees for the month. The amount column comes from the format for a bank
 * group, or from the 工资字段 box for 现金, 未设银行 and 未指定方式. m_amountField holds that column only when it
 * is a known wage item, and both the zero filters and makeFile depend on it.
 */
#include "WageBank.h"
#include "SetBankInfo.h"

#include "BankSet.h"
#include "GridWorkbook.h"
#include "items/WageItemRules.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "Environment.h"
#include "ReportGridPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The three fixed group names are added after the banks in the list. kCash and kByBank are
// compared with employees.gzfs, so they must match the text stored there.
const QString kCash = QStringLiteral("现金");
const QString kNoBank = QStringLiteral("未设银行");
const QString kNoMethod = QStringLiteral("未指定方式");
const QString kByBank = QStringLiteral("银行代发");

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}
} // namespace

TFmWageBank::TFmWageBank(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmWageBank"));
    setWindowTitle(QStringLiteral("银行代发"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(900, 566);
    // The form owns the dataset; the grid below shows it and the filters act on it.
    AdsBank = new plat::ClientDataSet(this);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *groups = new QVBoxLayout;
    lstBank = new QListWidget(this);
    lstBank->setObjectName(QStringLiteral("lstBank"));
    groups->addWidget(label(QStringLiteral("工资发放方式"), this));
    groups->addWidget(lstBank, 1);
    LabGroup = new QLabel(this);
    LabGroup->setObjectName(QStringLiteral("LabGroup"));
    groups->addWidget(LabGroup);
    top->addLayout(groups);

    auto *controls = new QGridLayout;
    cmbBankNo = new QComboBox(this);
    cmbBankName = new QComboBox(this);
    edPathFile = new QComboBox(this);
    edPathFile->setEditable(true);
    edPathFile->setObjectName(QStringLiteral("edPathFile"));
    cmbBankNo->setEnabled(false);
    cmbBankName->setEnabled(false);
    controls->addWidget(label(QStringLiteral("银行："), this), 0, 0);
    controls->addWidget(cmbBankNo, 0, 1);
    controls->addWidget(cmbBankName, 0, 2);
    controls->addWidget(label(QStringLiteral("文件："), this), 1, 0);
    controls->addWidget(edPathFile, 1, 1, 1, 2);
    cmbRylb = new QComboBox(this);
    cmbRylb->setObjectName(QStringLiteral("cmbRylb"));
    // The empty first entry means no type filter; loadList adds e.rylb only for a non-empty text.
    cmbRylb->addItems({QString(), QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"), QStringLiteral("离休"),
                       QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")});
    // No type at first: a month's file pays everyone the month's sheet pays. The type is the
    // person's today, so a chosen one would leave out whoever has left or retired since.
    cmbRylb->setCurrentIndex(0);
    controls->addWidget(label(QStringLiteral("人员类型:"), this), 2, 0);
    controls->addWidget(cmbRylb, 2, 1);
    LabGz = label(QStringLiteral("工资字段 :"), this);
    cmbGz = new QComboBox(this);
    cmbGz->setObjectName(QStringLiteral("cmbGz"));
    controls->addWidget(LabGz, 3, 0);
    controls->addWidget(cmbGz, 3, 1, 1, 2);
    auto *checks = new QHBoxLayout;
    ckEmptyAccount = new QCheckBox(QStringLiteral("空帐号数据"), this);
    ckZero = new QCheckBox(QStringLiteral("工资为零数"), this);
    ckAccount = new QCheckBox(QStringLiteral("非空帐号"), this);
    ckNonZero = new QCheckBox(QStringLiteral("工资不为零"), this);
    // Each box refilters the rows already loaded; nothing is read again.
    for (QCheckBox *c : {ckEmptyAccount, ckZero, ckAccount, ckNonZero}) {
        checks->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { plat::guarded([this] { applyFilters(); }); });
    }
    controls->addLayout(checks, 4, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    BtnSet = new QPushButton(QStringLiteral("&S设置代发格式"), this);
    BtnMake = new QPushButton(QStringLiteral("&M生成代发文件"), this);
    BtnPrint = new QPushButton(QStringLiteral("&P打印"), this);
    BtnExit = new QPushButton(QStringLiteral("&E退出"), this);
    for (QPushButton *b : {BtnSet, BtnMake, BtnPrint, BtnExit})
        buttons->addWidget(b);
    controls->addLayout(buttons, 5, 0, 1, 3);
    Progress = new QProgressBar(this);
    Progress->hide();
    LabProgress = new QLabel(this);
    LabProgress->setObjectName(QStringLiteral("LabProgress"));
    controls->addWidget(Progress, 6, 0, 1, 3);
    controls->addWidget(LabProgress, 7, 0, 1, 3);
    top->addLayout(controls, 1);
    outer->addLayout(top);
    auto *sizeBar = new QHBoxLayout;
    BtnSize = new QToolButton(this);
    BtnSize->setObjectName(QStringLiteral("BtnSize"));
    BtnSize->setAutoRaise(true);
    BtnSize->setToolTip(QStringLiteral("收起/展开列表"));
    BtnSize->setText(QStringLiteral("▲"));
    connect(BtnSize, &QToolButton::clicked, this, [this] { toggleHeight(); });
    sizeBar->addStretch();
    sizeBar->addWidget(BtnSize);
    sizeBar->addStretch();
    outer->addLayout(sizeBar);

    DbgBank = new plat::DataGrid(this);
    DbgBank->setObjectName(QStringLiteral("DbgBank"));
    DbgBank->setReadOnly(true);
    DbgBank->setDataSet(AdsBank);
    // A row whose trimmed yhzh is empty is drawn in red. Before a load there is no yhzh field, so
    // rows get no style.
    DbgBank->setRowStyleRule([](const plat::ClientDataSet &ds, int row) {
        plat::RowStyle s;
        const plat::Field *f = ds.findField(QStringLiteral("yhzh"));
        if (f && ds.valueAt(row, f->index()).toString().trimmed().isEmpty())
            s.foreground = Qt::red;
        return s;
    });
    outer->addWidget(DbgBank, 1);
    QLabel *note = nullptr;
    outer->addWidget(note = label(QStringLiteral("说明:银行名称表示工资发放方式为\"银行代发\"且为该银行的员工;\"现金\"表示发放方式为现金;"
                                          "\"未指定方式\"表示没有设置发放方式;\"未设银行\"表示发放方式为\"银行代发\"但没有设置银行."),
                           this));
    note->setObjectName(QStringLiteral("LabNote"));

    auto *menu = new QMenu(this);
    // 打开工资 reloads the list with the current group, type and wage field.
    ActOpenWage = menu->addAction(QStringLiteral("打开工资"), this, [this] { plat::guarded([this] { loadList(); }); });
    ActAccount = menu->addAction(QStringLiteral("银行帐号"), this, [this] { plat::guarded([this] { ActAccountExecute(); }); });
    menu->addSeparator();
    ActExcel = menu->addAction(QStringLiteral("导出Excel"), this, [this] {
        plat::guarded([this] {
            if (AdsBank->isActive())
                keskar::exportGridWithDialog(this, DbgBank);
        });
    });
    ActFieldLayout = menu->addAction(QStringLiteral("字段排列"), this, [this] {
        plat::guarded([this] {
            if (!AdsBank->isActive())
                MsgErrBox(QStringLiteral("没有打开数据集"));
            else
                setLayout(QString());
        });
    });
    DbgBank->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DbgBank, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->popup(DbgBank->viewport()->mapToGlobal(pos)); });
    connect(DbgBank, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { ActAccountExecute(); }); });

    // currentRowChanged fires on every row change. onShow blocks it while refilling the list and
    // then calls chooseGroup once itself.
    connect(lstBank, &QListWidget::currentRowChanged, this, [this](int row) { plat::guarded([&] { chooseGroup(row); }); });
    // activated fires only on a user's choice, not on setCurrentIndex in code, so onShow restoring
    // the remembered item does not load the list by itself.
    connect(cmbRylb, &QComboBox::activated, this, [this] { plat::guarded([this] { loadList(); }); });
    connect(cmbGz, &QComboBox::activated, this, [this] { plat::guarded([this] { loadList(); }); });
    connect(BtnSet, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnSetClick(); }); });
    connect(BtnMake, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnMakeClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnExitClick(); }); });
}

// m_month must be set before showModal, since onShow's load filters wage by WageYm with it.
void TFmWageBank::DoBank(const QString &Month, const QString &Caption, int N)
{
    Q_UNUSED(N); // the formats and items of account set 0 serve every caller
    m_month = Month;
    setWindowTitle(QStringLiteral("银行代发") + QStringLiteral("  ") + Caption + QStringLiteral(" 工资年月:") + Month);
    setDialogMode(true);
    showModal();
}

void TFmWageBank::onShow()
{
    TBaseFm::onShow();
    // Formats load before the group list because chooseGroup matches the chosen group against
    // m_formats.
    loadFormats();
    // The numeric wage items, remembered choice first.
    plat::ClientDataSet items;
    FetchData(&items, QStringLiteral("select ColumnEName,ColumnCName from sysFields where tableEName='Wage' and columnType='N' "
                                     "order by DispEQNo"));
    cmbGz->clear();
    // The empty entry catches a remembered text that is no longer offered. For example, a removed
    // item makes findText return -1, and std::max turns that into index 0.
    cmbGz->addItem(QString());
    if (items.isActive())
        for (items.first(); !items.eof(); items.next())
            cmbGz->addItem(items.field(0).asString() + QLatin1Char('|') + items.field(1).asString());
    QString remembered;
    if (ICommonFunction *cf = CommonFunction())
        cf->ReadRunInfo(QStringLiteral("TFmWageBank"), QStringLiteral("GZField"), remembered);
    cmbGz->setCurrentIndex(std::max(0, cmbGz->findText(remembered)));

    plat::ClientDataSet banks;
    FetchData(&banks, QStringLiteral("select distinct yhmc from employees where yhmc is not null and yhmc<>'' order by yhmc"));
    const QSignalBlocker quiet(lstBank);
    lstBank->clear();
    // If no employee names a bank, the fixed groups are not added either. The list stays empty,
    // groupName is empty and loadList returns at once.
    if (banks.isActive() && !banks.isEmpty()) {
        for (banks.first(); !banks.eof(); banks.next())
            lstBank->addItem(banks.field(0).asString());
        lstBank->addItems({kCash, kNoBank, kNoMethod});
        lstBank->setCurrentRow(0);
    }
    chooseGroup(lstBank->currentRow());
}

void TFmWageBank::loadFormats()
{
    // The bank number is kept so that a reload stays on the same format. If that number is gone,
    // findText gives -1, which clears all three boxes and sets m_format to -1.
    const QString keep = cmbBankNo->currentText();
    plat::ClientDataSet rows;
    FetchData(&rows, QStringLiteral("select BankNo,BankName,WageField,outPath,RecCount,cFlag,cFlag1 from BankRep where iZtid=0 "
                                    "order by BankNo"));
    m_formats.clear();
    cmbBankNo->clear();
    cmbBankName->clear();
    edPathFile->clear();
    // The three boxes and m_formats are filled in the same order, so one index selects the same
    // format in each.
    if (rows.isActive())
        for (rows.first(); !rows.eof(); rows.next()) {
            // RecCount is field 4 but comes last because the initializer follows the struct's
            // member order. Names, the wage field and the path are trimmed; bankNo and the
            // separators are not.
            Format f{rows.field(0).asString(), rows.field(1).asString().trimmed(), rows.field(2).asString().trimmed(),
                     rows.field(3).asString().trimmed(), rows.field(5).asString(), rows.field(6).asString(),
                     int(rows.field(4).asInteger())};
            m_formats << f;
            cmbBankNo->addItem(f.bankNo);
            cmbBankName->addItem(f.bankName);
            edPathFile->addItem(f.outPath);
        }
    const int i = cmbBankNo->findText(keep);
    m_format = i;
    cmbBankNo->setCurrentIndex(i);
    cmbBankName->setCurrentIndex(i);
    edPathFile->setCurrentIndex(i);
}

QString TFmWageBank::groupName() const
{
    return lstBank->currentItem() ? lstBank->currentItem()->text() : QString();
}

// These groups are paid without a bank format, so their amount column comes from cmbGz.
bool TFmWageBank::fixedGroup() const
{
    const QString g = groupName();
    return g == kCash || g == kNoBank || g == kNoMethod;
}

// When two formats share a bank name, the first one in BankNo order wins.
void TFmWageBank::selectFormatOf(const QString &group)
{
    m_format = -1;
    // No group, or a group paid without a bank, has no format: not even one stored with no
    // bank's name, which would write a bank file for no bank.
    for (int i = 0; i < m_formats.size() && !group.isEmpty(); ++i)
        if (m_formats[i].bankName == group) {
            m_format = i;
            break;
        }
    cmbBankNo->setCurrentIndex(m_format);
    cmbBankName->setCurrentIndex(m_format);
    edPathFile->setCurrentIndex(m_format);
}

// The row number is not used; the group is read from the current item.
void TFmWageBank::chooseGroup(int row)
{
    Q_UNUSED(row);
    const QString g = groupName();
    LabGroup->setText(g);
    LabGz->setVisible(fixedGroup());
    cmbGz->setVisible(fixedGroup());
    selectFormatOf(fixedGroup() ? QString() : g);
    loadList();
}

void TFmWageBank::loadList()
{
    // What a load finds out; nothing of an earlier load is kept.
    m_amountField.clear();
    // The filter is turned off and the dataset closed first, so any early return below leaves an
    // empty grid rather than the previous group's rows.
    AdsBank->setFiltered(false);
    AdsBank->close();
    const QString g = groupName();
    if (g.isEmpty())
        return;

    plat::ClientDataSet dup;
    // Duplicates are checked over the whole month, not just the group. This only warns; makeFile
    // asks again about the rows it actually writes.
    FetchData(&dup, QStringLiteral("select Empid from wage where WageYm=%1 group by Empid having count(*)>1 order by Empid")
                        .arg(QuotedStr(m_month)));
    if (dup.isActive() && !dup.isEmpty()) {
        QString text = QStringLiteral("有重复工资,工员编号为:\r\n");
        for (dup.first(); !dup.eof(); dup.next())
            text += dup.field(0).asString() + QStringLiteral("\r\n");
        MsgErrBox(text);
    }

    QString where = QStringLiteral(" and w.WageYm=%1").arg(QuotedStr(m_month));
    // A bank group needs both the bank name and the payment method 银行代发. An employee with a bank
    // name but another method falls into 现金 or 未指定方式 instead.
    if (g == kCash)
        where += QStringLiteral(" and e.gzfs=%1").arg(QuotedStr(kCash));
    else if (g == kNoBank)
        where += QStringLiteral(" and e.gzfs=%1 and (e.yhmc='' or e.yhmc is null)").arg(QuotedStr(kByBank));
    else if (g == kNoMethod)
        where += QStringLiteral(" and (e.gzfs='' or e.gzfs is null)");
    else
        where += QStringLiteral(" and e.yhmc=%1 and e.gzfs=%2").arg(QuotedStr(g), QuotedStr(kByBank));
    if (!cmbRylb->currentText().isEmpty())
        where += QStringLiteral(" and e.rylb=%1").arg(QuotedStr(cmbRylb->currentText()));

    QString amount;
    // A bank group without a format, or whose format names no wage field, opens the format editor
    // and leaves the list closed. BtnSetClick reloads the list only when the editor closes with
    // 确定.
    if (!fixedGroup()) {
        amount = m_format >= 0 ? m_formats[m_format].wageField : QString();
        if (amount.isEmpty()) {
            MsgErrBox(QStringLiteral("请在银行代发格式里设置代发工资字段."));
            BtnSetClick();
            return;
        }
    } else {
        amount = wage::columnOfEntry(cmbGz->currentText()).trimmed();
        if (amount.isEmpty()) {
            refuseSave(cmbGz, QStringLiteral("请指定工资字段."));
            return;
        }
    }
    // Only a wage item of the dictionary is read as the amount; anything else (also a
    // name that is no identifier) is shown as the constant 1 and cannot be paid out.
    bool known = false;
    // Only an identifier is looked up, because the name is placed into the SQL unquoted below.
    if (wage::isSafeIdentifier(amount)) {
        plat::ClientDataSet item;
        FetchData(&item, QStringLiteral("select ColumnEName from sysFields where tableEName='Wage' and ColumnEName=%1")
                             .arg(QuotedStr(amount)));
        known = item.isActive() && !item.isEmpty();
    }
    // For example, a known "Sfgz" gives "isnull(w.Sfgz,0) Sfgz". An unknown identifier "abc" gives
    // "1 abc", and a non-identifier gives "1 Amount". In both unknown cases m_amountField stays
    // empty, so makeFile refuses and the zero filters ignore the amount.
    const QString amountColumn = known ? QStringLiteral("isnull(w.%1,0) %1").arg(amount)
                                       : QStringLiteral("1 %1").arg(wage::isSafeIdentifier(amount) ? amount : QStringLiteral("Amount"));
    const StatusShown status(FMainForm, QStringLiteral("正在读取工资数据,请稍候..."));
    FetchData(AdsBank, QStringLiteral("select w.WageNo,w.Empid,e.EmpcName,e.EmpNo,e.sfzh,ltrim(isnull(e.yhzh,'')) yhzh,%1 "
                                      "from wage w join employees e on w.Empid=e.Empid where w.bPause=0 %2 "
                                      "order by e.EmpNo,w.WageNo")
                           .arg(amountColumn, where));
    setDbgrid({DbgBank}, {windowTitle()});
    loadCaptions({QStringLiteral("wage")}, {AdsBank});
    if (known) {
        m_amountField = amount;
        // The footer shows a row count and an amount sum, and only for a known item.
        CalcTotalAmt(DbgBank, {QStringLiteral("wageNo"), QStringLiteral("EmpcName"), amount},
                     {FooterStaticText, FooterCount, FooterSum});
    }
    LoadFieldLayout(QString());
    // The check boxes as they stand are applied to the freshly loaded rows.
    applyFilters();
}

void TFmWageBank::applyFilters()
{
    if (!AdsBank->isActive())
        return;
    // The boxes combine as AND. Checking both 空帐号数据 and 非空帐号 hides every row, and so does checking
    // both zero boxes when the amount is known. 工资为零数 keeps any amount not above 0, so negative
    // amounts stay too.
    const bool empty = ckEmptyAccount->isChecked(), zero = ckZero->isChecked(), account = ckAccount->isChecked(),
               nonZero = ckNonZero->isChecked();
    if (!empty && !zero && !account && !nonZero) {
        AdsBank->setFiltered(false);
        return;
    }
    // The indices are taken from the dataset as loaded now and captured by value. Without a known
    // amount, amountIdx is -1 and only the account boxes filter.
    const int accountIdx = AdsBank->fieldIndex(QStringLiteral("yhzh"));
    const int amountIdx = m_amountField.isEmpty() ? -1 : AdsBank->fieldIndex(m_amountField);
    AdsBank->setFilterFunction([=](const plat::ClientDataSet &, const QList<plat::Variant> &v) {
        const bool hasAccount = !v[accountIdx].toString().trimmed().isEmpty();
        const double amt = amountIdx < 0 ? 0 : v[amountIdx].toDouble();
        if (empty && hasAccount)
            return false;
        if (account && !hasAccount)
            return false;
        if (amountIdx >= 0 && zero && amt > 0)
            return false;
        if (amountIdx >= 0 && nonZero && amt == 0)
            return false;
        return true;
    });
    // Filtering is switched off and on again so the new function takes effect even when it was
    // already on.
    AdsBank->setFiltered(false);
    AdsBank->setFiltered(true);
}

void TFmWageBank::BtnSetClick()
{
    // Formats belong to account set 0, and the group name chooses the bank. Nothing reloads unless
    // the editor closed with 确定.
    if (!DoBankSet(0, groupName()))
        return;
    loadFormats();
    // After the reload the format is matched by group, which replaces the bank number that
    // loadFormats kept.
    selectFormatOf(fixedGroup() ? QString() : groupName());
    loadList();
}

void TFmWageBank::BtnMakeClick()
{
    makeFile(QDate::currentDate());
}

void TFmWageBank::makeFile(const QDate &today)
{
    // Both indices come from selectFormatOf, so a fixed group (always -1) can never write a file.
    if (cmbBankName->currentIndex() < 0 || m_format < 0) {
        refuseSave(lstBank, QStringLiteral("请选择代发银行")); // the bank follows the group chosen there
        return;
    }
    if (edPathFile->currentText().trimmed().isEmpty()) {
        refuseSave(edPathFile, QStringLiteral("输出文件路径为空,请设置代发格式"));
        return;
    }
    // This is empty when the last load found no known wage item, or when no list is loaded.
    if (m_amountField.isEmpty()) {
        MsgErrBox(QStringLiteral("代发工资项为空,请重新设置!"));
        return;
    }
    const Format &f = m_formats[m_format];
    // The file goes where the box says (the format's path, or what the clerk typed over it);
    // a bare name goes to the user's documents, never beside the program.
    const QString path = plat::userFilePath(edPathFile->currentText());
    plat::ClientDataSet dtl;
    FetchData(&dtl, QStringLiteral("select WageField,wageField1 from BankRepDtl where BankNo=%1 order by ItemNo").arg(QuotedStr(f.bankNo)));
    QList<wage::BankPart> parts;
    // Parts follow ItemNo order, and at most RecCount are taken. For example, RecCount 3 with 5
    // rows uses the first three; fewer rows give fewer parts. Any text from formatProblem stops
    // the run.
    if (dtl.isActive())
        for (dtl.first(); !dtl.eof() && parts.size() < f.recCount; dtl.next())
            parts << wage::BankPart{dtl.field(0).asString().trimmed(), dtl.field(1).asString()};
    if (const QString problem = wage::formatProblem(parts); !problem.isEmpty()) {
        MsgErrBox(problem);
        return;
    }

    QList<wage::BankRow> rows;
    {
        const ControlsDisabled detached(AdsBank);
        // Walking the dataset moves the current row; the bookmark puts it back afterwards if that
        // row still exists.
        const plat::Bookmark here = AdsBank->bookmark();
        for (AdsBank->first(); !AdsBank->eof(); AdsBank->next())
            rows << wage::BankRow{AdsBank->fieldByName(QStringLiteral("Empid")).asString(),
                                  AdsBank->fieldByName(QStringLiteral("EmpcName")).asString(),
                                  AdsBank->fieldByName(QStringLiteral("yhzh")).asString(),
                                  AdsBank->fieldByName(QStringLiteral("sfzh")).asString(),
                                  AdsBank->fieldByName(m_amountField).asFloat()};
        if (AdsBank->bookmarkValid(here))
            AdsBank->gotoBookmark(here);
    }
    // Two pay rows of one employee would pay twice: only on the user's word.
    const QStringList twice = wage::duplicateIds(rows);
    if (!twice.isEmpty()
        && MsgYesnoBox(QStringLiteral("有重复工资,工员编号为:\r\n") + twice.join(QStringLiteral("\r\n"))
                       + QStringLiteral("\r\n这些员工将被重复支付,是否仍然生成代发文件?")) != plat::IdYes)
        return;

    Progress->setRange(0, int(rows.size()));
    Progress->setValue(0);
    Progress->show();
    wage::WriteResult r;
    {
        // The destructor hides the bar on every way out of the block, including an exception from
        // writeBankFile.
        struct Hide
        {
            QProgressBar *bar;
            ~Hide() { bar->hide(); }
        } hide{Progress};
        r = wage::writeBankFile(path, parts, wage::separatorOf(f.cFlag, f.cFlag1), rows, today,
                                [this](int i, const wage::BankRow &row) {
                                    LabProgress->setText(QStringLiteral("正在处理%1...").arg(row.name));
                                    // i counts from 0, so i + 1 fills the bar on the last row. For
                                    // example, 40 rows give range 0..40, and the last call sets
                                    // 40.
                                    Progress->setValue(i + 1);
                                });
    }
    if (!r.ok) {
        LabProgress->clear();
        MsgErrBox(r.error);
        return;
    }
    // The count and total are those of the write, with the total to two decimals.
    LabProgress->setText(QStringLiteral("总人数:%1,总额:%2").arg(r.count).arg(r.total, 0, 'f', 2));
    if (MsgYesnoBox(QStringLiteral("已输出到") + QDir::toNativeSeparators(path) + QStringLiteral("是否查看?")) == plat::IdYes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TFmWageBank::toggleHeight()
{
    constexpr int kShort = 238, kTall = 566;
    // The state is read from the grid's visibility. A maximized window is restored first so the
    // resize below has an effect.
    const bool shorten = !DbgBank->isHidden();
    if (isMaximized())
        showNormal();
    // The short window keeps the choices and buttons; the list and its note fold away.
    DbgBank->setVisible(!shorten);
    if (QLabel *note = findChild<QLabel *>(QStringLiteral("LabNote")))
        note->setVisible(!shorten);
    // The short height is the window's own choice, below what the layout would ask for.
    setMinimumHeight(shorten ? kShort : 0);
    resize(width(), shorten ? kShort : kTall);
    BtnSize->setText(shorten ? QStringLiteral("▼") : QStringLiteral("▲"));
}

void TFmWageBank::BtnPrintClick()
{
    if (!AdsBank->isActive())
        return;
    plat::GridPrinter printer;
    // The printed title has three lines: the month, a blank line, then the group.
    printer.titleLines = {QStringLiteral("银行代发:") + m_month, QString(), groupName()};
    printer.preview(*DbgBank, windowTitle(), this);
}

void TFmWageBank::ActAccountExecute()
{
    if (!AdsBank->isActive() || AdsBank->isEmpty())
        return;
    // Only rows with an empty account can be completed here; an existing account is refused.
    if (!AdsBank->fieldByName(QStringLiteral("yhzh")).asString().trimmed().isEmpty()) {
        MsgErrBox(QStringLiteral("银行帐号不为空,不能更改银行帐号!\r\n如果需要更改银行帐号,请在人事资料里修改."));
        return;
    }
    // WageNo is read before the dialog because loadList closes and refills the dataset; locate
    // then returns to the same wage row.
    const plat::Variant wageNo = AdsBank->fieldByName(QStringLiteral("WageNo")).value();
    if (!DoSetBank(AdsBank->fieldByName(QStringLiteral("Empid")).asString()))
        return;
    loadList();
    if (AdsBank->isActive())
        AdsBank->locate(QStringLiteral("WageNo"), wageNo);
}

void TFmWageBank::BtnExitClick()
{
    // The text saved here is what onShow reads back to restore cmbGz. A form not shown modally is
    // closed directly.
    if (ICommonFunction *cf = CommonFunction())
        cf->SaveRunInfo(QStringLiteral("TFmWageBank"), QStringLiteral("GZField"), cmbGz->currentText());
    setModalResult(plat::mrCancel);
    if (!isShownModally())
        close();
}

