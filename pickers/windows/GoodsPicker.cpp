/*
 * Runs the goods picker: a kind tree with an optional picture on the left; a condition form, a
 * quick-search box and tabs for the goods list, stock and prices on the right. A search fetches
 * goodsSql from the condition fields into AdsMain; clicking a kind only filters the rows already
 * loaded. m_shown is the set being chosen from: AdsMain, or the caller's set in the DataSet
 * overload. Quick search, arrow keys, locateGoods and the stock and price pages all work on it.
 * Each SelectGoodsinfo overload calls initialize, positions the list, runs runPicker modally and
 * reads the chosen row; runPicker saves the kind and goods id that onCreate reads back the next
 * time.
 */
#include "GoodsPicker.h"

#include "FieldGrid.h"

#include "ClientDataSet.h"
#include "CodeTree.h"
#include "DataGrid.h"
#include "PickerGrid.h"
#include "PickerSql.h"
#include "interfaces/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ormalt;

namespace {
// Copies the grid's column definitions, so that the DataSet overload can put them back after
// showing the caller's set.
QList<plat::GridColumn> columnsOf(plat::DataGrid *grid)
{
    QList<plat::GridColumn> cols;
    for (int c = 0; c < grid->columnCount(); ++c)
        cols << grid->column(c);
    return cols;
}

// The section the last kind and goods id are saved under and read from.
const QString kSection = QStringLiteral("TFmSelectGoodsinfo");
// Columns of the query that the goods grid does not show.
const QStringList kHiddenGoods{QStringLiteral("GoodsKind"), QStringLiteral("Deptid"), QStringLiteral("period1"),
                               QStringLiteral("period2"), QStringLiteral("period3")};
const QString kTotal = QStringLiteral("合计：");
}

TFmSelectGoodsinfo::TFmSelectGoodsinfo(QWidget *parent)
    : TSelectFmBillBaseFm(parent)
{
    setObjectName(QStringLiteral("FmSelectGoodsinfo"));
    setWindowTitle(QStringLiteral("选择物品资料"));
    resize(960, 620);
    m_shown = AdsMain;

    auto *split = new QHBoxLayout;
    PanelKind = new QWidget(this);
    auto *kindLay = new QVBoxLayout(PanelKind);
    TreeKind = new QTreeWidget(PanelKind);
    TreeKind->setHeaderHidden(true);
    kindLay->addWidget(TreeKind, 1);
    CkPicture = new QCheckBox(QStringLiteral("显示图片"), PanelKind);
    CkPicture->setChecked(true);
    kindLay->addWidget(CkPicture);
    PanelKind->setFixedWidth(230);
    ImgGoods = new QLabel(PanelKind);
    ImgGoods->setFixedHeight(160);
    ImgGoods->setAlignment(Qt::AlignCenter);
    kindLay->addWidget(ImgGoods);
    split->addWidget(PanelKind);

    auto *right = new QVBoxLayout;
    PanelCond = new QWidget(this);
    // Captions and fields side by side, three to a row, so the goods list keeps its room.
    auto *form = new QGridLayout(PanelCond);
    form->setContentsMargins(0, 0, 0, 0);
    keskar::FieldGrid fields(PanelCond, form, 3);
    CbDept = fields.add(QStringLiteral("部门："), fields.make<QComboBox>("CbDept"));
    // Enter in any condition field triggers the search action.
    const auto search = [this] { ActSearch->trigger(); };
    EdGoodsId = fields.condition(QStringLiteral("商品编号："), "EdGoodsId", search);
    EdName = fields.condition(QStringLiteral("商品名称："), "EdName", search);
    // The kind code, its picker button and the kind's name on one row.
    EdKind = fields.make<QLineEdit>("EdKind");
    connect(EdKind, &QLineEdit::returnPressed, this, search);
    // Digits only; other key presses (backspace too) are dropped in eventFilter.
    EdKind->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdKind));
    QWidget *kind = fields.withButton(EdKind, BtnKind, "BtnKind");
    EdKindName = fields.shownBeside(kind, "EdKindName");
    EdKindName->setFocusPolicy(Qt::NoFocus);
    auto *kindRow = static_cast<QHBoxLayout *>(kind->layout());
    kindRow->setSpacing(2);
    kindRow->setStretchFactor(EdKind, 2);
    kindRow->setStretchFactor(EdKindName, 3);
    fields.add(QStringLiteral("商品分类："), kind);
    // Picking a kind fills its code and name but starts no search; that waits for Enter or the
    // search action.
    connect(BtnKind, &QPushButton::clicked, this, [this] {
        ICommonFunction *cf = CommonFunction();
        QString id, name;
        if (cf && cf->SelectMainKinds(id, name)) {
            EdKind->setText(id);
            EdKindName->setText(name);
        }
    });
    EdPym = fields.condition(QStringLiteral("拼音码："), "EdPym", search);
    EdBarcode = fields.condition(QStringLiteral("条形码："), "EdBarcode", search);
    EdSpecs = fields.condition(QStringLiteral("规格："), "EdSpecs", search);
    EdPlace = fields.condition(QStringLiteral("产地："), "EdPlace", search);
    EdBrand = fields.condition(QStringLiteral("品牌："), "EdBrand", search);
    // The filter enforces the kind field's key rule and moves the list as the user types in a
    // condition field.
    for (QLineEdit *e : {EdGoodsId, EdName, EdKind, EdPym, EdBarcode, EdSpecs, EdPlace, EdBrand})
        e->installEventFilter(this);
    // Captions take the even columns and fields the odd ones (1, 3, 5), and only the field columns
    // stretch.
    for (int col = 0; col < 3; ++col)
        form->setColumnStretch(col * 2 + 1, 1);
    right->addWidget(PanelCond);
    auto *quickRow = new QHBoxLayout;
    quickRow->addWidget(new QLabel(QStringLiteral("模糊查找:"), this));
    EdQuick = new QLineEdit(this);
    EdQuick->setObjectName(QStringLiteral("EdQuick"));
    EdQuick->setToolTip(QStringLiteral("输入商品编号、商品名称、英文名称、拼音码、条码"));
    EdQuick->installEventFilter(this);
    quickRow->addWidget(EdQuick, 1);
    right->addLayout(quickRow);

    Pages = new QTabWidget(this);
    DBGridEh1 = new plat::DataGrid(Pages);
    DBGridEh1->setDataSet(AdsMain);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh1->installEventFilter(this);
    Pages->addTab(DBGridEh1, QStringLiteral("物品资料"));
    AdsStock = new plat::ClientDataSet(this);
    DBGridStock = new plat::DataGrid(Pages);
    DBGridStock->setDataSet(AdsStock);
    DBGridStock->setReadOnly(true);
    Pages->addTab(DBGridStock, QStringLiteral("物品库存料"));
    AdsPrice = new plat::ClientDataSet(this);
    DBGridPrice = new plat::DataGrid(Pages);
    DBGridPrice->setDataSet(AdsPrice);
    DBGridPrice->setReadOnly(true);
    plat::GridColumn weekday, holiday;
    weekday.fieldName = QStringLiteral("Price");
    weekday.title = QStringLiteral("平日价");
    holiday.fieldName = QStringLiteral("Price1");
    holiday.title = QStringLiteral("假日价");
    DBGridPrice->setColumns({weekday, holiday});
    Pages->addTab(DBGridPrice, QStringLiteral("价格信息"));
    // Tab 2, prices, stays hidden, yet loadPages still fetches AdsPrice for each goods.
    Pages->setTabVisible(2, false);
    right->addWidget(Pages, 1);
    split->addLayout(right, 1);
    BodyLayout->addLayout(split, 1);

    TimerPicture = new QTimer(this);
    // A single shot that is started only when idle: a burst of row moves within 300 ms loads one
    // picture, that of the row current when it fires.
    TimerPicture->setSingleShot(true);
    TimerPicture->setInterval(300);
    connect(TimerPicture, &QTimer::timeout, this, [this] { loadPicture(); });
    // Unticking cancels a pending load and leaves the last picture shown; ticking loads the
    // current one.
    connect(CkPicture, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            TimerPicture->start();
        else
            TimerPicture->stop();
    });
    connect(AdsMain, &plat::ClientDataSet::currentChanged, this, [this](int) {
        if (CkPicture->isChecked() && !TimerPicture->isActive())
            TimerPicture->start();
    });
    connect(TreeKind, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it, int) { kindClicked(it); });
    connect(CbDept, &QComboBox::activated, this, [this](int) {
        const QString t = CbDept->currentText();
        if (!t.isEmpty())
            FDeptFilter = t.section(QLatin1Char('-'), 0, 0);
        ActSearchExecute();
    });
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) { loadPages(page); });
    // AdsMain is followed from the start; the DataSet overload adds the caller's set.
    followShownGoods(AdsMain);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { ActExit->trigger(); });
    connect(DBGridStock, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { ActExit->trigger(); });
    connect(EdQuick, &QLineEdit::textChanged, this, [this](const QString &t) { quickSearch(t); });
    // Enter in the quick box accepts the current row, as a double click or Enter in the list does.
    connect(EdQuick, &QLineEdit::returnPressed, this, [this] { ActExit->trigger(); });
    // Focusing the window puts the caret in the quick-search box.
    setFocusProxy(EdQuick);
}

void TFmSelectGoodsinfo::onCreate()
{
    TSelectFmBillBaseFm::onCreate();
    ICommonFunction *cf = CommonFunction();
    if (cf)
        cf->ReadRunInfo(kSection, QStringLiteral("Goodsid"), m_remembered);
    // The status object lives until the end of onCreate.
    const StatusShown status(FMainForm, QStringLiteral("正在进入物品资料系统..."));
    plat::ClientDataSet kinds;
    FetchData(&kinds, kindSql());
    CodeTreeBuilder b;
    if (kinds.fieldCount() > 0)
        for (kinds.first(); !kinds.eof(); kinds.next())
            b.add(kinds.fieldByName(QStringLiteral("Kindid")).asString(),
                  kinds.fieldByName(QStringLiteral("KindName")).asString());
    b.fillTree(TreeKind);
    // The first top-level kind is selected by default; a remembered kind found in the tree
    // replaces it.
    if (TreeKind->topLevelItemCount() > 0)
        TreeKind->setCurrentItem(TreeKind->topLevelItem(0));
    QString kind;
    if (cf)
        cf->ReadRunInfo(kSection, QStringLiteral("GoodsKind"), kind);
    if (QTreeWidgetItem *it = CodeTreeBuilder::findItem(TreeKind, kind)) {
        TreeKind->setCurrentItem(it);
        kindClicked(it);
    }
    plat::ClientDataSet depts;
    // Only departments with bsys=0, in id order; the blank first entry stands for no department.
    FetchData(&depts, QStringLiteral("Select Departid,cName from Depart where bsys=0 order by DepartId "));
    CbDept->addItem(QString());
    if (depts.fieldCount() > 0)
        for (depts.first(); !depts.eof(); depts.next())
            CbDept->addItem(depts.fieldByName(QStringLiteral("Departid")).asString() + QLatin1Char('-')
                            + depts.fieldByName(QStringLiteral("cName")).asString());
    // The first search runs with every condition empty and no department filter.
    ActSearchExecute();
}

void TFmSelectGoodsinfo::onShow()
{
    TSelectFmBillBaseFm::onShow();
    EdQuick->setFocus();  // the quick search takes the typing first
}

void TFmSelectGoodsinfo::setupGoodsGrid()
{
    if (AdsMain->fieldCount() == 0)
        return;
    loadCaptions({QStringLiteral("Goods")}, {AdsMain});
    // The layout steps run once; a later search reloads only the captions.
    if (!m_gridReady) {
        // Once: the grid's columns stay for the later loads of the same statement.
        m_gridReady = true;
        hideColumns(DBGridEh1, kHiddenGoods);
        setDbgrid({DBGridEh1, DBGridStock}, {QStringLiteral("物品资料"), QStringLiteral("物品库存料")});
        // The goods-id footer holds static text and the name footer counts rows.
        CalcTotalAmt(DBGridEh1, {QStringLiteral("Goodsid"), QStringLiteral("CName")}, {FooterStaticText, FooterCount});
        footerText(DBGridEh1, QStringLiteral("Goodsid"), kTotal);
        LoadFieldLayout(QString());
    }
}

void TFmSelectGoodsinfo::ActSearchExecute()
{
    // The kind filter is lifted first so that it does not narrow the new result; the tree keeps
    // its selection.
    AdsMain->setFiltered(false);
    GoodsConditions c;
    c.goodsId = EdGoodsId->text();
    c.name = EdName->text();
    c.kind = EdKind->text();
    c.pym = EdPym->text();
    c.barcode = EdBarcode->text();
    c.specs = EdSpecs->text();
    c.place = EdPlace->text();
    c.brand = EdBrand->text();
    // The department comes from FDeptFilter, set by the combo box or by the caller, not from the
    // box's text.
    c.deptId = FDeptFilter;
    if (!FetchData(AdsMain, goodsSql(c)))
        AdsMain->close();
    setupGoodsGrid();
}

void TFmSelectGoodsinfo::kindClicked(QTreeWidgetItem *item)
{
    const QString code = item ? item->data(0, CodeTreeBuilder::CodeRole).toString() : QString();
    // An item without a code, or a list not loaded yet, removes the filter.
    if (code.isEmpty() || AdsMain->fieldCount() == 0) {
        AdsMain->setFiltered(false);
        return;
    }
    AdsMain->setFilter(kindFilter(code));
    AdsMain->setFiltered(true);
}

void TFmSelectGoodsinfo::setDeptFilter(const QString &deptId)
{
    FDeptFilter = deptId;
    // Starts past the blank entry and takes the first entry that begins with the id; since the
    // list is in id order, "01-A" comes before "010-B".
    for (int i = 1; i < CbDept->count(); ++i)
        if (CbDept->itemText(i).startsWith(deptId)) {
            CbDept->setCurrentIndex(i);
            break;
        }
    ActSearchExecute();
    // The caller's department is fixed: the box is disabled for this run.
    CbDept->setEnabled(false);
}

void TFmSelectGoodsinfo::locateGoods(const QString &goodsId)
{
    // An empty id or an unloaded set leaves the list where it is.
    if (!goodsId.isEmpty() && m_shown->fieldCount() > 0)
        m_shown->locate(QStringLiteral("Goodsid"), plat::Variant(goodsId), {true, true});
}

void TFmSelectGoodsinfo::quickSearch(const QString &text)
{
    if (text.isEmpty() || m_shown->fieldCount() == 0)
        return;
    // Fields are tried in this order, and the search stops at the first that locates the text;
    // fields the shown set lacks are skipped, which matters for a caller's set.
    for (const char *f : {"Goodsid", "cName", "EName", "Pym", "BarCode1", "BarCode2"})
        if (m_shown->findField(QString::fromLatin1(f))
            && m_shown->locate(QString::fromLatin1(f), plat::Variant(text), {true, true}))
            return;
}

bool TFmSelectGoodsinfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == EdKind) {
            // Only the digits reach the kind field; backspace and every other character are dropped.
            const QString t = k->text();
            // Backspace and printable text count as characters; keys with no printable text, such
            // as the arrows, pass through. "5" passes, while "a" and Backspace are eaten.
            const bool character = k->key() == Qt::Key_Backspace || (!t.isEmpty() && t.at(0).isPrint());
            if (character && !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9')))
                return true;
        }
        // Enter in the goods list accepts the row instead of moving down.
        if (watched == DBGridEh1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            ActExit->trigger();
            return true;
        }
        // Up and Down in the quick box move the shown set's row and are eaten, so the caret stays
        // in the text.
        if (watched == EdQuick && m_shown->fieldCount() > 0) {
            if (k->key() == Qt::Key_Down) {
                m_shown->next();
                return true;
            }
            if (k->key() == Qt::Key_Up) {
                m_shown->prior();
                return true;
            }
        }
    }
    // Only while AdsMain is shown; the kind field has no entry below, so it moves nothing.
    if (event->type() == QEvent::KeyRelease && watched != EdQuick && watched != DBGridEh1 && m_shown == AdsMain) {
        // Typing in a condition field moves to the first row that starts with the text.
        auto *e = qobject_cast<QLineEdit *>(watched);
        if (e && !e->text().isEmpty() && AdsMain->fieldCount() > 0) {
            QStringList fields;
            if (e == EdGoodsId) fields = {"GoodsId"};
            else if (e == EdName) fields = {"CName", "EName"};
            else if (e == EdPym) fields = {"PYM"};
            else if (e == EdBarcode) fields = {"BarCode1", "BarCode2"};
            else if (e == EdSpecs) fields = {"Specs"};
            else if (e == EdPlace) fields = {"Pdcaddr"};
            else if (e == EdBrand) fields = {"MakeName"};
            // The name box tries CName, then EName, and stops at the first match; the barcode box
            // does the same with BarCode1 and BarCode2.
            for (const QString &f : fields)
                if (AdsMain->locate(f, plat::Variant(e->text()), {true, true}))
                    break;
        }
    }
    return TSelectFmBillBaseFm::eventFilter(watched, event);
}

void TFmSelectGoodsinfo::followShownGoods(plat::ClientDataSet *list)
{
    // The stock and price pages show the goods the list is on whatever moved it (the quick
    // search, a key, a new search): what a double-click on the page returns is what it shows.
    const auto follow = [this, list] {
        // Page 0 is the list itself, so the other pages are reloaded only while one of them is
        // open, and only for the set being shown.
        if (list == m_shown && Pages->currentIndex() > 0)
            loadPages(Pages->currentIndex());
    };
    connect(list, &plat::ClientDataSet::currentChanged, this, follow);
    connect(list, &plat::ClientDataSet::modelReset, this, follow);
}

void TFmSelectGoodsinfo::loadPages(int page)
{
    // The goods the user is on: with the caller's rows (method 3) that is their current row.
    plat::Field *goods = m_shown->fieldCount() > 0 && !m_shown->isEmpty() ? m_shown->findField(QStringLiteral("Goodsid"))
                                                                           : nullptr;
    if (page <= 0)
        return;
    if (!goods) { // no goods in the list: no layers of another one either
        for (plat::ClientDataSet *ds : {AdsStock, AdsPrice})
            if (ds->isActive())
                ds->emptyDataSet();
        return;
    }
    const QString id = goods->asString();
    // Stock and prices are both fetched for the one goods; a failed fetch closes its set.
    if (!FetchData(AdsStock, goodsStockSql(id)))
        AdsStock->close();
    if (!FetchData(AdsPrice, goodsPriceSql(id)))
        AdsPrice->close();
    if (AdsStock->fieldCount() == 0)
        return;
    loadCaptions({QStringLiteral("Goods"), QStringLiteral("GoodsStock")}, {AdsMain, AdsStock});
    // Hiding, the footers and the layout are set up once, on the first stock load.
    if (!m_stockReady) {
        m_stockReady = true;
        hideColumns(DBGridStock, {QStringLiteral("period1"), QStringLiteral("period2"), QStringLiteral("period3")});
        CalcTotalAmt(DBGridStock, {QStringLiteral("FDate"), QStringLiteral("Qty"), QStringLiteral("Amount")},
                     {FooterStaticText, FooterSum, FooterSum});
        footerText(DBGridStock, QStringLiteral("FDate"), kTotal);
        LoadFieldLayout(QString());
    }
}

void TFmSelectGoodsinfo::loadPicture()
{
    // The picture follows AdsMain, also while a caller's set is shown.
    if (AdsMain->fieldCount() == 0 || AdsMain->isEmpty())
        return;
    plat::ClientDataSet img;
    QPixmap pix;
    // The image is read from field 0; an empty or unreadable result leaves pix null, which clears
    // the label.
    if (FetchData(&img, goodsImageSql(AdsMain->fieldByName(QStringLiteral("Goodsid")).asString())) && !img.isEmpty()) {
        const QByteArray bytes = img.field(0).value().toBytes();
        QImage image;
        if (!bytes.isEmpty() && image.loadFromData(bytes)) {
            // A large picture is shown whole, scaled down into the box.
            const QSize box = ImgGoods->size();
            // Only a larger picture is scaled: 800×600 into a 200×160 box takes the smaller factor
            // 0.25 and becomes 200×150.
            if (!box.isEmpty() && (image.width() > box.width() || image.height() > box.height()))
                image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            pix = QPixmap::fromImage(image);
        }
    }
    ImgGoods->setPixmap(pix);
}

void TFmSelectGoodsinfo::ActExitExecute()
{
    TSelectFmBillBaseFm::ActExitExecute();
}

bool TFmSelectGoodsinfo::runPicker()
{
    setDialogMode(true);
    if (showModal() != plat::mrOk)
        return false;
    // OK on an empty list returns false, as a cancel does.
    if (m_shown->fieldCount() == 0 || m_shown->isEmpty())
        return false;
    if (ICommonFunction *cf = CommonFunction()) {
        QTreeWidgetItem *it = TreeKind->currentItem();
        // The kind saved is the tree's current item, whatever the list was filtered by.
        const QString kind = it ? it->data(0, CodeTreeBuilder::CodeRole).toString() : QString();
        if (!kind.isEmpty())
            cf->SaveRunInfo(kSection, QStringLiteral("GoodsKind"), kind);
        // The id comes from m_shown's current row, so in the DataSet overload it is the caller's
        // row.
        const QString id = m_shown->fieldByName(QStringLiteral("Goodsid")).asString();
        if (!id.isEmpty())
            cf->SaveRunInfo(kSection, QStringLiteral("Goodsid"), id);
    }
    return true;
}

bool TFmSelectGoodsinfo::SelectGoodsinfo(QString &Goodsid, QString &CName, QString &Unit, QString &Specs,
                                         QString &PdcAddr, const QString &DeptId)
{
    double p = 0, p1 = 0;
    bool pause = false, b2 = false;
    QString id, name, unit, specs, addr;
    // This overload forwards to the full one and drops the prices and flags.
    if (!SelectGoodsinfo(id, name, unit, specs, addr, p, p1, pause, b2, DeptId))
        return false;
    Goodsid = id;
    CName = name;
    Unit = unit;
    Specs = specs;
    PdcAddr = addr;
    return true;
}

bool TFmSelectGoodsinfo::SelectGoodsinfo(QString &Goodsid, QString &CName, QString &Unit, QString &Specs,
                                         QString &PdcAddr, double &Price, double &Price1, bool &PausePur, bool &,
                                         const QString &DeptId)
{
    initialize();
    // A department from the caller reruns the search and locks the department box.
    if (!DeptId.isEmpty())
        setDeptFilter(DeptId);
    // The list starts on the goods last chosen.
    locateGoods(m_remembered);
    if (!runPicker())
        return false;
    // Every value comes from AdsMain's current row, the one runPicker accepted.
    auto s = [this](const char *f) { return AdsMain->fieldByName(QString::fromLatin1(f)).asString(); };
    Goodsid = s("Goodsid");
    CName = s("CName");
    Unit = s("Unit");
    Specs = s("Specs");
    PdcAddr = s("Pdcaddr");
    Price = AdsMain->fieldByName(QStringLiteral("Price")).asFloat();
    Price1 = AdsMain->fieldByName(QStringLiteral("Price1")).asFloat();
    PausePur = AdsMain->fieldByName(QStringLiteral("bPasuePur")).asBoolean();
    return true;
}

bool TFmSelectGoodsinfo::SelectGoodsinfo(QString &Goodsid, plat::ClientDataSet *DataSet)
{
    // Without an open set there is nothing to show: a message goes out and the picker is scheduled
    // for deletion.
    if (!DataSet || !DataSet->isActive()) {
        // Not created yet: reach the common functions through the shell.
        IMainForm *mf = FMainForm ? FMainForm : ApplicationMainFormIntf();
        if (ICommonFunction *cf = mf ? mf->GetCommonFunction() : nullptr)
            cf->MsginfoBox(QStringLiteral("数据集没有打开，函数[SelectGoodsInfo]"));
        deleteLater();
        return false;
    }
    // An empty set is refused without a message, and the picker is scheduled for deletion.
    if (DataSet->isEmpty()) {
        deleteLater();
        return false;
    }
    initialize();
    m_shown = DataSet;
    followShownGoods(DataSet);
    // The grid takes the columns of the caller's data set for this run.
    const QList<plat::GridColumn> ownColumns = columnsOf(DBGridEh1);
    // Clearing the columns lets the grid take those of the caller's set.
    DBGridEh1->setColumns({});
    DBGridEh1->setDataSet(DataSet);
    loadCaptions({QStringLiteral("Goods")}, {DataSet});
    LoadFieldLayout(QString());
    // The conditions, kind tree and search act on AdsMain, so they are hidden and disabled while
    // the caller's set is shown.
    PanelCond->hide();
    PanelCond->setEnabled(false);
    PanelKind->hide();
    PanelKind->setEnabled(false);
    ActSearch->setVisible(false);
    locateGoods(Goodsid);
    const bool ok = runPicker();
    // The grid's own columns and AdsMain are restored whether the run was accepted or not.
    DBGridEh1->setColumns(ownColumns);
    DBGridEh1->setDataSet(AdsMain);
    if (!ok)
        return false;
    // The field is named GoodsId here, read from the caller's current row.
    Goodsid = DataSet->fieldByName(QStringLiteral("GoodsId")).asString();
    return true;
}

bool TFmSelectGoodsinfo::SelectGoodsinfo(QString &Goodsid, QString &CName, double &Period1, double &Period2,
                                         double &Period3)
{
    initialize();
    // Goodsid is both input and output: the list starts on it and is overwritten with the choice.
    locateGoods(Goodsid);
    if (!runPicker())
        return false;
    Goodsid = AdsMain->fieldByName(QStringLiteral("Goodsid")).asString();
    CName = AdsMain->fieldByName(QStringLiteral("CName")).asString();
    // The period columns are hidden in the grid but still present in the fetched rows.
    Period1 = AdsMain->fieldByName(QStringLiteral("period1")).asFloat();
    Period2 = AdsMain->fieldByName(QStringLiteral("period2")).asFloat();
    Period3 = AdsMain->fieldByName(QStringLiteral("period3")).asFloat();
    return true;
}
