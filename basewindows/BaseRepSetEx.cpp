// Page-setup dialog.
#include "BaseRepSetEx.h"
#include "ReportLayout.h"
#include "ReportVars.h"

#include "Abort.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// The single page-setup dialog reused by doBaseRepSetEx; the QPointer turns null if the dialog is
// destroyed, so the next call builds a new one.
QPointer<TFmBaseRepSetEx> g_dialog;

// The order of these names gives the alignment codes stored in the layout: 0 left, 1 right, 2
// centre, matching qtAlign.
QStringList alignNames()
{
    return {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中")};
}

// Any code other than 1 or 2, including -1 for an empty selection, falls back to left alignment.
Qt::Alignment qtAlign(int a)
{
    return a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Parses the trimmed text; a failure throws with the untrimmed text in the message, which ReadBack
// lets escape so that onCloseQuery can report it and keep the dialog open.
int toInt(const QLineEdit *e)
{
    int v = 0;
    if (!plat::IniFile::parseInteger(e->text().trimmed(), &v))
        throw std::runtime_error(QStringLiteral("'%1' 不是有效的整数").arg(e->text()).toStdString());
    return v;
}

// Same rules as toInt, for the height fields stored as floating-point values.
double toFloat(const QLineEdit *e)
{
    double v = 0;
    if (!plat::IniFile::parseFloat(e->text().trimmed(), &v))
        throw std::runtime_error(QStringLiteral("'%1' 不是有效的数值").arg(e->text()).toStdString());
    return v;
}

// Drops the line breaks from a header or footer box: lines "A" and "B" are stored as "AB".
QString joined(const QPlainTextEdit *t)
{
    return t->toPlainText().split(QLatin1Char('\n')).join(QString());
}
} // namespace

// Builds the page tab, the header/footer tab and the bottom row, then fills the printer and paper
// lists; the values themselves are loaded later by Prepare.
TFmBaseRepSetEx::TFmBaseRepSetEx(QWidget *parent)
    : TBaseFm(parent)
{
    // Not an MDI child: the shell shows it modally.
    setProperty("formStyle", QStringLiteral("normal"));
    setWindowTitle(QStringLiteral("报表设置"));
    auto *root = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    root->addWidget(tabs);

    // page 1
    auto *p1 = new QWidget;
    auto *g1 = new QGridLayout(p1);
    auto edit = [](QWidget *parent) { return new QLineEdit(parent); };
    auto *paper = new QGroupBox(QStringLiteral("纸张类型:"), p1);
    auto *pf = new QFormLayout(paper);
    cmbPrint = new QComboBox(paper);
    cmbPaperType = new QComboBox(paper);
    // A hidden list of numeric paper codes kept index for index with cmbPaperType, so paperNames
    // and paperCodes must come in the same order for the sync below and for the lookup in Prepare.
    cmbPaperSize = new QComboBox(paper);
    cmbPaperSize->hide();
    edWidth = edit(paper);
    edHeight = edit(paper);
    pf->addRow(QStringLiteral("打印机:"), cmbPrint);
    pf->addRow(QStringLiteral("纸张:"), cmbPaperType);
    pf->addRow(QStringLiteral("宽(mm):"), edWidth);
    pf->addRow(QStringLiteral("高(mm):"), edHeight);
    pf->addRow(new QLabel(QStringLiteral("如果纸型为'自定义',请设置宽与高"), paper));
    g1->addWidget(paper, 0, 0);
    auto *margins = new QGroupBox(QStringLiteral("页边距"), p1);
    auto *mf = new QFormLayout(margins);
    ckbStrecth = new QCheckBox(QStringLiteral("自动伸展到可打印区域"), margins);
    edLeft = edit(margins);
    edRight = edit(margins);
    edTop = edit(margins);
    edBottom = edit(margins);
    mf->addRow(ckbStrecth);
    mf->addRow(QStringLiteral("左(mm):"), edLeft);
    mf->addRow(QStringLiteral("右(mm):"), edRight);
    mf->addRow(QStringLiteral("上(mm):"), edTop);
    mf->addRow(QStringLiteral("下(mm):"), edBottom);
    g1->addWidget(margins, 0, 1);
    auto *orient = new QGroupBox(QStringLiteral("进纸方向"), p1);
    auto *of = new QHBoxLayout(orient);
    rdz = new QRadioButton(QStringLiteral("纵向"), orient);
    rdh = new QRadioButton(QStringLiteral("横向"), orient);
    of->addWidget(rdz);
    of->addWidget(rdh);
    g1->addWidget(orient, 1, 0);
    // With a null control the button itself carries the chosen font, as for the title and row
    // buttons; otherwise the font goes to the text box. Either widget is the key of its font in
    // m_fonts.
    auto fontButton = [this](QWidget *parent, QWidget *control) {
        auto *b = new QPushButton(QStringLiteral("字体"), parent);
        connect(b, &QPushButton::clicked, this, [this, b, control] {
            plat::guarded([&] { chooseFont(b, control ? control : b); });
        });
        return b;
    };
    auto alignCombo = [](QWidget *parent) {
        auto *c = new QComboBox(parent);
        c->addItems(alignNames());
        return c;
    };
    auto *title = new QGroupBox(QStringLiteral("标题"), p1);
    auto *tf = new QFormLayout(title);
    edTitleHeight = edit(title);
    BtnTitleFont = fontButton(title, nullptr);
    BtnTitleFont->setToolTip(QStringLiteral("点击设置字体"));
    cmbAlign = alignCombo(title);
    tf->addRow(QStringLiteral("行高:"), edTitleHeight);
    tf->addRow(BtnTitleFont);
    tf->addRow(QStringLiteral("对齐:"), cmbAlign);
    g1->addWidget(title, 1, 1);
    auto *table = new QGroupBox(QStringLiteral("表格"), p1);
    auto *rf = new QFormLayout(table);
    edRowHeight = edit(table);
    BtnRowFont = fontButton(table, nullptr);
    cmbRowAlign = alignCombo(table);
    rf->addRow(QStringLiteral("行高:"), edRowHeight);
    rf->addRow(BtnRowFont);
    rf->addRow(QStringLiteral("对齐:"), cmbRowAlign);
    g1->addWidget(table, 2, 0);
    auto *gzt = new QGroupBox(QStringLiteral("工资条选项"), p1);
    auto *gf = new QFormLayout(gzt);
    edGztHeigth = edit(gzt);
    edGztspace = edit(gzt);
    gf->addRow(QStringLiteral("工资条项目宽:"), edGztHeigth);
    gf->addRow(QStringLiteral("工资条间距:"), edGztspace);
    g1->addWidget(gzt, 2, 1);
    ckGztSign = new QCheckBox(QStringLiteral("工资表自动加上\"签名\""), p1);
    ckGztDate = new QCheckBox(QStringLiteral("工资条自动加上\"工资日期\"项目"), p1);
    ckHline = new QCheckBox(QStringLiteral("打印模向表格线"), p1);
    ckZline = new QCheckBox(QStringLiteral("打印纵向表格线"), p1);
    g1->addWidget(ckGztSign, 3, 0);
    g1->addWidget(ckGztDate, 3, 1);
    g1->addWidget(ckHline, 4, 0);
    g1->addWidget(ckZline, 4, 1);
    auto *note = new QLabel(QStringLiteral("注意：纸张类型为必选。其它参数如果你不知道怎么设置，请接受默认的参数。\n"
                                           "大的穿孔纸张类型为:Us Std FanFlod,小的穿孔纸张类型为:10*11英寸或Letter"),
                            p1);
    QPalette np = note->palette();
    np.setColor(QPalette::WindowText, Qt::blue);
    note->setPalette(np);
    g1->addWidget(note, 5, 0, 1, 2);
    tabs->addTab(p1, QStringLiteral("&1.页面设置"));

    // page 2
    auto *p2 = new QWidget;
    auto *g2 = new QGridLayout(p2);
    // The event filter lets a focused box become the target that variables from the tree are
    // inserted into.
    auto textBox = [this](QWidget *parent) {
        auto *t = new QPlainTextEdit(parent);
        t->installEventFilter(this);
        return t;
    };
    auto *hdr = new QGroupBox(QStringLiteral("页眉"), p2);
    auto *hg = new QGridLayout(hdr);
    mtLeft = textBox(hdr);
    mtCenter = textBox(hdr);
    mtRight = textBox(hdr);
    cmbmtleftalign = alignCombo(hdr);
    cmbmtcenteralign = alignCombo(hdr);
    cmbmtrightalign = alignCombo(hdr);
    btnmtleftFont = fontButton(hdr, mtLeft);
    btnmtcenterfont = fontButton(hdr, mtCenter);
    btnmtrightfont = fontButton(hdr, mtRight);
    const QStringList cols{QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")};
    QList<QPlainTextEdit *> hBoxes{mtLeft, mtCenter, mtRight};
    QList<QComboBox *> hAligns{cmbmtleftalign, cmbmtcenteralign, cmbmtrightalign};
    QList<QPushButton *> hFonts{btnmtleftFont, btnmtcenterfont, btnmtrightfont};
    for (int i = 0; i < 3; ++i) {
        hg->addWidget(new QLabel(cols[i], hdr), 0, i);
        hg->addWidget(hBoxes[i], 1, i);
        hg->addWidget(hAligns[i], 2, i);
        hg->addWidget(hFonts[i], 3, i);
    }
    g2->addWidget(hdr, 0, 0);
    auto *ftr = new QGroupBox(QStringLiteral("页脚"), p2);
    auto *fg = new QGridLayout(ftr);
    mfleft = textBox(ftr);
    mfcenter = textBox(ftr);
    mfRight = textBox(ftr);
    cmbmfleftalign = alignCombo(ftr);
    cmbmfcenteralign = alignCombo(ftr);
    cmbmfrightalign = alignCombo(ftr);
    btnmfleftfont = fontButton(ftr, mfleft);
    btnmfcenterfont = fontButton(ftr, mfcenter);
    btnmfrightfont = fontButton(ftr, mfRight);
    QList<QPlainTextEdit *> fBoxes{mfleft, mfcenter, mfRight};
    QList<QComboBox *> fAligns{cmbmfleftalign, cmbmfcenteralign, cmbmfrightalign};
    QList<QPushButton *> fFonts{btnmfleftfont, btnmfcenterfont, btnmfrightfont};
    for (int i = 0; i < 3; ++i) {
        fg->addWidget(fBoxes[i], 0, i);
        fg->addWidget(fAligns[i], 1, i);
        fg->addWidget(fFonts[i], 2, i);
    }
    g2->addWidget(ftr, 1, 0);
    // Each alignment combo sets the default text option of its box, so the box shows the chosen
    // alignment while it is being edited.
    for (int i = 0; i < 3; ++i) {
        for (auto [box, combo] : {std::pair{hBoxes[i], hAligns[i]}, std::pair{fBoxes[i], fAligns[i]}}) {
            connect(combo, &QComboBox::currentIndexChanged, box, [box](int a) {
                QTextOption o = box->document()->defaultTextOption();
                o.setAlignment(qtAlign(a));
                box->document()->setDefaultTextOption(o);
            });
        }
    }
    auto *heights = new QFormLayout;
    edmmHeight = edit(p2);
    edmjHeight = edit(p2);
    heights->addRow(QStringLiteral("页眉高:"), edmmHeight);
    heights->addRow(QStringLiteral("页脚高:"), edmjHeight);
    g2->addLayout(heights, 2, 0);
    tvDict = new QTreeWidget(p2);
    tvDict->setHeaderHidden(true);
    tvDict->setToolTip(QStringLiteral("双击可以设置[页眉/页脚]的显示为数据字典数据."));
    g2->addWidget(tvDict, 0, 1, 3, 1);
    // A double-click inserts the variable's name; a single click shows its value in lbDict. The
    // root item has no parent and is ignored by both.
    connect(tvDict, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) { insertVariable(it); });
    connect(tvDict, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) {
        if (it->parent())
            lbDict->setText(it->data(0, Qt::UserRole + 1).toString());
    });
    tabs->addTab(p2, QStringLiteral("&2.页眉页脚设置"));

    auto *bottom = new QHBoxLayout;
    lbDict = new QLabel(this);
    QPalette lp = lbDict->palette();
    lp.setColor(QPalette::WindowText, Qt::blue);
    lbDict->setPalette(lp);
    BtnOk = new QPushButton(QStringLiteral("&O.确定"), this);
    BtnExit = new QPushButton(QStringLiteral("ESC返回"), this);
    // With autoDefault off, none of these buttons becomes the dialog's default button when it
    // takes focus.
    for (QPushButton *b : {BtnOk, BtnExit, BtnTitleFont, BtnRowFont})
        b->setAutoDefault(false);
    bottom->addWidget(lbDict, 1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnExit);
    root->addLayout(bottom);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        // An unmatched paper code in Prepare leaves the index at -1, so OK is refused until a
        // paper is chosen; bad numbers are caught later, in onCloseQuery.
        if (cmbPaperType->currentIndex() < 0) {
            refuseSave(cmbPaperType, QStringLiteral("请选择纸张类型."));
            return;
        }
        setModalResult(plat::mrOk);
    });
    connect(BtnExit, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    // Indexes beyond the code list leave the previous code selected.
    connect(cmbPaperType, &QComboBox::currentIndexChanged, cmbPaperSize, [this](int i) {
        if (i >= 0 && i < cmbPaperSize->count())
            cmbPaperSize->setCurrentIndex(i);
    });

    cmbPrint->addItems(plat::printerNames());
    cmbPaperType->addItems(plat::paperNames());
    for (int c : plat::paperCodes())
        cmbPaperSize->addItem(QString::number(c));
    m_target = mtLeft;
}

TFmBaseRepSetEx::~TFmBaseRepSetEx() = default;

// Resets the layout, lets the main form fill it for ReportName, then loads every control from it
// and rebuilds the variable tree from Vars.
void TFmBaseRepSetEx::Prepare(const QString &ReportName, const QStringList &Vars)
{
    m_report = ReportName;
    m_layout = RptInfoEx();
    if (FMainForm)
        FMainForm->LoadPrintLayout(ReportName, m_layout);
    const RptInfoEx &r = m_layout;
    // An empty stored printer name selects the system default printer; a name not in the list
    // gives index -1 and no selection.
    cmbPrint->setCurrentIndex(r.PrintName.isEmpty() ? cmbPrint->findText(plat::defaultPrinterName())
                                                    : cmbPrint->findText(r.PrintName));
    // The stored code selects the same index in both paper combos; a code not in the list leaves
    // both at -1.
    const int code = cmbPaperSize->findText(QString::number(r.PaperSize));
    cmbPaperSize->setCurrentIndex(code);
    cmbPaperType->setCurrentIndex(code >= 0 && code < cmbPaperType->count() ? code : -1);
    edWidth->setText(QString::number(r.PaperWidth));
    edHeight->setText(QString::number(r.PaperHeight));
    edLeft->setText(QString::number(r.iMarleft));
    edRight->setText(QString::number(r.iMarRight));
    edTop->setText(QString::number(r.iMarTop));
    edBottom->setText(QString::number(r.iMarBottom));
    ckbStrecth->setChecked(r.bStretch);
    (r.iOrient == 1 ? rdh : rdz)->setChecked(true);
    edTitleHeight->setText(plat::IniFile::formatFloat(r.iTitleHeight));
    edRowHeight->setText(plat::IniFile::formatFloat(r.iRowHeight));
    edGztHeigth->setText(plat::IniFile::formatFloat(r.iGztHeight));
    edGztspace->setText(plat::IniFile::formatFloat(r.iGztspace));
    edmmHeight->setText(plat::IniFile::formatFloat(r.immHeight));
    edmjHeight->setText(plat::IniFile::formatFloat(r.iMjHeight));
    ckGztSign->setChecked(r.ckGztSign);
    ckGztDate->setChecked(r.ckGztDate);
    ckHline->setChecked(r.ckHline);
    ckZline->setChecked(r.ckZline);
    // Binds each of the six header and footer boxes to its stored text, font, alignment combo,
    // alignment code and font button, so one loop loads them all.
    const QList<std::tuple<QPlainTextEdit *, QString, TFontRec, QComboBox *, int, QPushButton *>> boxes = {
        {mtLeft, r.Mtlefttext, r.fmtleftfont, cmbmtleftalign, r.amtAlignleft, btnmtleftFont},
        {mtCenter, r.Mtcentertext, r.fmtcenterfont, cmbmtcenteralign, r.amtAligncenter, btnmtcenterfont},
        {mtRight, r.Mtrighttext, r.fmtrightfont, cmbmtrightalign, r.amtAlignright, btnmtrightfont},
        {mfleft, r.Mflefttext, r.fmfleftfont, cmbmfleftalign, r.amfAlignleft, btnmfleftfont},
        {mfcenter, r.Mfcentertext, r.fmfcenterfont, cmbmfcenteralign, r.amfAligncenter, btnmfcenterfont},
        {mfRight, r.Mfrighttext, r.fmfrightfont, cmbmfrightalign, r.amfAlignright, btnmfrightfont},
    };
    for (const auto &[box, text, font, combo, align, button] : boxes) {
        box->setPlainText(text);
        box->setFont(keskar::toQFont(font));
        // The full font record is kept per box, because ReadBack takes fonts from m_fonts rather
        // than from the widgets.
        m_fonts[box] = font;
        button->setText(font.fName);
        // Alignment codes outside 0 to 2 load as 0, left.
        combo->setCurrentIndex(align >= 0 && align < 3 ? align : 0);
    }
    BtnTitleFont->setFont(keskar::toQFont(r.fTitleFont));
    BtnTitleFont->setText(r.fTitleFont.fName);
    m_fonts[BtnTitleFont] = r.fTitleFont;
    BtnRowFont->setFont(keskar::toQFont(r.fRowFont));
    BtnRowFont->setText(r.fRowFont.fName);
    m_fonts[BtnRowFont] = r.fRowFont;
    cmbAlign->setCurrentIndex(r.aTitleAlign >= 0 && r.aTitleAlign < 3 ? r.aTitleAlign : 0);
    cmbRowAlign->setCurrentIndex(r.aRowAlign >= 0 && r.aRowAlign < 3 ? r.aRowAlign : 0);

    // Each Vars line becomes a child of one root item, with the name from keskar::varName in
    // UserRole and the value from keskar::varValue in UserRole + 1.
    tvDict->clear();
    auto *rootItem = new QTreeWidgetItem(tvDict, {QStringLiteral("数据字典")});
    for (const QString &line : Vars) {
        auto *it = new QTreeWidgetItem(rootItem, {keskar::varName(line)});
        it->setData(0, Qt::UserRole, keskar::varName(line));
        it->setData(0, Qt::UserRole + 1, keskar::varValue(line));
    }
    tvDict->expandAll();
    m_target = mtLeft;
}

// Appends "[name]" to the last focused box as a new line: a variable X gives "[X]", which joined
// later merges into the single stored line.
void TFmBaseRepSetEx::insertVariable(QTreeWidgetItem *item)
{
    if (!item || !item->parent() || !m_target)
        return;
    m_target->appendPlainText(QLatin1Char('[') + item->data(0, Qt::UserRole).toString() + QLatin1Char(']'));
}

// Every focus-in on a filtered text box makes it the insertion target; the event is always passed
// on to the base filter.
bool TFmBaseRepSetEx::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn)
        if (auto *t = qobject_cast<QPlainTextEdit *>(o))
            m_target = t;
    return TBaseFm::eventFilter(o, e);
}

// Starts from the control's current font; if the font dialog is cancelled nothing changes.
void TFmBaseRepSetEx::chooseFont(QPushButton *button, QWidget *control)
{
    QFont f = control->font();
    if (!plat::chooseFont(&f, this))
        return;
    control->setFont(f);
    // The new record is built on top of the previous one, so the fields a QFont cannot carry keep
    // their loaded values.
    m_fonts[control] = keskar::fromQFont(f, m_fonts.value(control));
    button->setText(f.family());
}

RptInfoEx TFmBaseRepSetEx::ReadBack() const
{
    // Every field shown in the dialog is overwritten below; the first box that fails to convert
    // throws and nothing is returned. With no paper selected the code text is empty and fails to
    // convert.
    RptInfoEx r = m_layout; // fMMFont, fMjFont, aMMAlign, aMjAlign keep their loaded values
    r.PrintName = cmbPrint->currentText();
    bool ok = false;
    r.PaperSize = cmbPaperSize->currentText().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' 不是有效的整数").arg(cmbPaperSize->currentText()).toStdString());
    r.PaperWidth = toInt(edWidth);
    r.PaperHeight = toInt(edHeight);
    r.iMarleft = toInt(edLeft);
    r.iMarRight = toInt(edRight);
    r.iMarTop = toInt(edTop);
    r.iMarBottom = toInt(edBottom);
    r.bStretch = ckbStrecth->isChecked();
    r.iOrient = rdz->isChecked() ? 0 : 1;
    r.iTitleHeight = toFloat(edTitleHeight);
    r.iRowHeight = toFloat(edRowHeight);
    r.iGztHeight = toFloat(edGztHeigth);
    r.iGztspace = toFloat(edGztspace);
    r.immHeight = toFloat(edmmHeight);
    r.iMjHeight = toFloat(edmjHeight);
    r.ckGztSign = ckGztSign->isChecked();
    r.ckGztDate = ckGztDate->isChecked();
    r.ckHline = ckHline->isChecked();
    r.ckZline = ckZline->isChecked();
    r.Mtlefttext = joined(mtLeft);
    r.Mtcentertext = joined(mtCenter);
    r.Mtrighttext = joined(mtRight);
    r.Mflefttext = joined(mfleft);
    r.Mfcentertext = joined(mfcenter);
    r.Mfrighttext = joined(mfRight);
    // These records come from Prepare or chooseFont, so Prepare must run before the dialog is read
    // back.
    r.fTitleFont = m_fonts.value(BtnTitleFont);
    r.fRowFont = m_fonts.value(BtnRowFont);
    r.fmtleftfont = m_fonts.value(mtLeft);
    r.fmtcenterfont = m_fonts.value(mtCenter);
    r.fmtrightfont = m_fonts.value(mtRight);
    r.fmfleftfont = m_fonts.value(mfleft);
    r.fmfcenterfont = m_fonts.value(mfcenter);
    r.fmfrightfont = m_fonts.value(mfRight);
    r.aTitleAlign = cmbAlign->currentIndex();
    r.aRowAlign = cmbRowAlign->currentIndex();
    r.amtAlignleft = cmbmtleftalign->currentIndex();
    r.amtAligncenter = cmbmtcenteralign->currentIndex();
    r.amtAlignright = cmbmtrightalign->currentIndex();
    r.amfAlignleft = cmbmfleftalign->currentIndex();
    r.amfAligncenter = cmbmfcenteralign->currentIndex();
    r.amfAlignright = cmbmfrightalign->currentIndex();
    return r;
}

// Each time the dialog is shown, the left header box becomes the target again.
void TFmBaseRepSetEx::onShow()
{
    TBaseFm::onShow();
    setDialogMode(true);
    m_target = mtLeft;
}

// Calls ReadBack only to validate; the converted layout is discarded here and built again in
// onClose.
bool TFmBaseRepSetEx::onCloseQuery()
{
    // A box that does not convert keeps the dialog open and stores nothing.
    try {
        (void)ReadBack();
    } catch (...) {
        plat::reportError(std::current_exception());
        return false;
    }
    return true;
}

void TFmBaseRepSetEx::onClose(plat::CloseAction &action)
{
    TBaseFm::onClose(action);
    // Stored whatever the result: the caller reloads the layout after every close.
    if (FMainForm)
        FMainForm->SavePrintLayout(m_report, ReadBack());
}

// Builds and initializes the dialog on first use only, reloads it for ReportName each time, and
// returns true only when it closes with OK; the layout is saved on either result.
bool doBaseRepSetEx(const QString &ReportName, const QStringList &Vars)
{
    if (!g_dialog) {
        g_dialog = new TFmBaseRepSetEx;
        g_dialog->initialize();
    }
    g_dialog->Prepare(ReportName, Vars);
    return g_dialog->showModal() == plat::mrOk;
}

// Null before the first doBaseRepSetEx call or after the dialog has been destroyed.
TFmBaseRepSetEx *FmBaseRepSetEx()
{
    return g_dialog.data();
}
