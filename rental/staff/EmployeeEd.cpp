/*
 * Builds and runs the employee editor. The constructor lays out every field editor on two tab
 * pages and records each one by field name, bindFields attaches them to the data set it is given,
 * and DoSave checks the record before the base save. EmpEdit and DoEmpEdit share one editor
 * window: each sets its table and key, binds it and shows it modally, so bindFields runs again on
 * every call. Pick-list choices come from sysFields rows and are refilled after a list is edited.
 * The photo is kept in the img field and redrawn whenever the current row or its values change.
 */
#include "EmployeeEd.h"
#include "SaveChecks.h"

#include "EditParam.h"
#include "EmployeeDepart.h"
#include "FieldGrid.h"
#include "Showpic.h"
#include "StaffRules.h"

#include "SqlText.h"

#include "Abort.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "RefusedInput.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The pick lists: dictionary column, field, whether typed text is accepted.
struct PickList
{
    const char *column;
    const char *field;
    bool typed;
};
// There are eleven entries. column is the name matched against kPickLists and sysFields, and field
// is the employees column the combo is bound to. The first eight accept typed text that is not in
// the list; the last three allow only a listed choice.
const PickList kPickLists[] = {
    {"ZJ", "ZJ", true},     {"zwZW", "ZWZW", true},    {"MZ", "MZ", true},       {"HYZK", "HYZK", true},
    {"JG", "JG", true},     {"WHCD", "WHCD", true},    {"ZZMM", "ZZMM", true},   {"YGXZ", "YGXZ", true},
    {"lzpzr", "LZPZR", false}, {"YHMC", "YHMC", false}, {"GZFS", "GZFS", false},
};

const char *const kDateFields[] = {"csrq", "pyrq", "syrq", "zzrq", "htksr", "htjsr", "lzrq", "dlzrq", "sqlzrq"};

// A double click on the photo asks for a picture file.
class PhotoLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // May be left empty; a double click then does nothing.
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (onDoubleClick)
            onDoubleClick();
    }
};

} // namespace

TFmEmpEd::TFmEmpEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmEmpEd"));
    setWindowTitle(QStringLiteral("资料编辑"));
    resize(840, 560);
    Pages = new QTabWidget(this);
    BodyLayout->addWidget(Pages, 1);

    // Each call adds one tab with its own grid layout and returns both, so the editors placed
    // afterwards can be parented to that page.
    auto page = [this](const QString &title) {
        auto *w = new QWidget(Pages);
        auto *g = new QGridLayout(w);
        Pages->addTab(w, title);
        return std::make_pair(w, g);
    };
    auto [basic, basicGrid] = page(QStringLiteral("&1.基本资料"));
    auto [other, otherGrid] = page(QStringLiteral("&2.其它资料"));

    // Holds the next free cell of each page; place puts three label/editor pairs on each grid row.
    int slot[2] = {0, 0};
    auto place = [&](int p, const QString &label, const QString &field, QWidget *ed, bool blue = false,
                     QWidget *beside = nullptr) {
        QGridLayout *g = p == 0 ? basicGrid : otherGrid;
        QWidget *host = p == 0 ? basic : other;
        ed->setParent(host);
        ed->setObjectName(QStringLiteral("Ed") + field);
        auto *lab = new QLabel(label, host);
        if (blue)
            lab->setStyleSheet(QStringLiteral("color: blue"));
        lab->setBuddy(ed);
        // Cell n sits at row n/3, with its label in column (n%3)*2 and its editor in the next
        // column. For example, the fifth editor (n=4) goes to row 1, columns 2 and 3. This uses
        // columns 0 to 5 and leaves column 6 for the photo.
        const int n = slot[p]++;
        g->addWidget(lab, n / 3, (n % 3) * 2);
        // A companion widget shares the editor's cell in a tight horizontal layout, and the editor
        // takes the stretch.
        if (beside) {
            beside->setParent(host);
            auto *cell = new QHBoxLayout;
            cell->setSpacing(0);
            cell->addWidget(ed, 1);
            cell->addWidget(beside);
            g->addLayout(cell, n / 3, (n % 3) * 2 + 1);
        } else {
            g->addWidget(ed, n / 3, (n % 3) * 2 + 1);
        }
        // Keys are upper-cased field names, and bindFields binds each editor to the field named by
        // its key.
        editors.insert(field.toUpper(), ed);
    };
    auto text = [&](int p, const QString &label, const char *field, bool blue = false) {
        auto *ed = new plat::DbEdit;
        place(p, label, QLatin1String(field), ed, blue);
        return ed;
    };
    auto date = [&](int p, const QString &label, const char *field, bool blue = false) {
        place(p, label, QLatin1String(field), new plat::DbDateEdit, blue);
    };
    auto combo = [&](int p, const QString &label, const char *field, const QStringList &items, bool typed,
                     QWidget *beside = nullptr) {
        auto *cb = new plat::DbComboBox;
        cb->setEditable(typed);
        cb->addItems(items);
        place(p, label, QLatin1String(field), cb, false, beside);
        return cb;
    };
    // A pick list with its button that edits the list's choices.
    auto pick = [&](int p, const QString &label, const char *column) {
        // A column missing from kPickLists places nothing. The match is exact and case-sensitive,
        // so callers must spell names as they appear in the table.
        for (const PickList &l : kPickLists)
            if (qstrcmp(l.column, column) == 0) {
                const QString name = QLatin1String(column);
                auto *btn = keskar::ellipsisButton<QToolButton>(nullptr, QString(QStringLiteral("BtnParam") + name));
                btn->setToolTip(QStringLiteral("编辑可选项资料"));
                // The column name is captured by value because the handler outlives this loop.
                connect(btn, &QToolButton::clicked, this, [this, name] { plat::guarded([this, name] { editPickList(name); }); });
                auto *cb = combo(p, label, l.field, {}, l.typed, btn);
                pickLists.insert(name, cb);
                pickButtons.insert(name, btn);
            }
    };

    // The id is shown but can never be typed in.
    auto *id = text(0, QStringLiteral("员工编号:"), "EmpId");
    id->setReadOnly(true);
    text(0, QStringLiteral("工号:"), "EmpNo", true);
    text(0, QStringLiteral("姓名:"), "EmpcName", true);
    text(0, QStringLiteral("英文名:"), "EmpeName");
    // The department's picker button stands beside the department box, and the department's
    // name after it.
    auto *deptBeside = new QWidget(basic);
    auto *deptRow = new QHBoxLayout(deptBeside);
    deptRow->setContentsMargins(0, 0, 0, 0);
    deptRow->setSpacing(0);
    BtnDept = keskar::ellipsisButton<QToolButton>(deptBeside, "BtnDept");
    auto *deptName = new plat::DbEdit(deptBeside);
    deptName->setObjectName(QStringLiteral("EdDeptName"));
    deptName->setReadOnly(true);
    deptName->setFocusPolicy(Qt::NoFocus);
    deptRow->addWidget(BtnDept);
    deptRow->addWidget(deptName, 1);
    auto *deptCode = new plat::DbEdit;
    keskar::keepCodeWhole(deptCode);
    place(0, QStringLiteral("部门:"), QStringLiteral("Deptid"), deptCode, true, deptBeside);
    keskar::pressedFromBox(deptCode, BtnDept);
    // The name box is registered under DEPTNAME, so bindFields binds it like any other editor. It
    // takes no focus, so tabbing skips it.
    editors.insert(QStringLiteral("DEPTNAME"), deptName);
    combo(0, QStringLiteral("性别:"), "XB", {QString(), QStringLiteral("男"), QStringLiteral("女")}, false);
    combo(0, QStringLiteral("人员类型:"), "RYLB",
          {QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"), QStringLiteral("离休"),
           QStringLiteral("退养"), QStringLiteral("待聘"), QStringLiteral("其他")},
          false);
    // An identity card (18) or bank card number (19) shows whole in its box.
    keskar::keepCodeWhole(text(0, QStringLiteral("身份证号:"), "SFZH"), 18);
    date(0, QStringLiteral("出生日期:"), "CSRQ");
    pick(0, QStringLiteral("职级:"), "ZJ");
    pick(0, QStringLiteral("职务:"), "zwZW");
    pick(0, QStringLiteral("民族:"), "MZ");
    pick(0, QStringLiteral("籍贯:"), "JG");
    pick(0, QStringLiteral("婚姻状况:"), "HYZK");
    pick(0, QStringLiteral("文化程度:"), "WHCD");
    pick(0, QStringLiteral("政治面貌:"), "ZZMM");
    pick(0, QStringLiteral("用工性质:"), "YGXZ");
    combo(0, QStringLiteral("员工属性:"), "YGSX", {QString(), QStringLiteral("本省"), QStringLiteral("本市"), QStringLiteral("外省")}, false);
    date(0, QStringLiteral("聘用日期:"), "PYRQ", true);
    date(0, QStringLiteral("试用期限:"), "SYRQ");
    // Check boxes get an empty label because their text is on the box itself, but they still take
    // up a cell.
    place(0, QString(), QStringLiteral("ZZF"), new plat::DbCheckBox(QStringLiteral("转正否")));
    date(0, QStringLiteral("转正日期:"), "ZZRQ");
    text(0, QStringLiteral("合同号:"), "HTH");
    date(0, QStringLiteral("合同开始日:"), "HTKSR");
    date(0, QStringLiteral("合同结束日:"), "HTJSR");
    place(0, QStringLiteral("基本工资:"), QStringLiteral("GWGZ"), new plat::DbNumberEdit, true);
    text(0, QStringLiteral("手机:"), "SJ", true);
    text(0, QStringLiteral("联系电话:"), "LXDH");
    pick(0, QStringLiteral("银行名称:"), "YHMC");
    keskar::keepCodeWhole(text(0, QStringLiteral("银行帐号:"), "YHZH"), 19);
    pick(0, QStringLiteral("工资方式:"), "GZFS");

    auto *photo = new PhotoLabel(basic);
    photo->setObjectName(QStringLiteral("ImgPhoto"));
    photo->setFixedSize(120, 150);
    photo->setFrameShape(QFrame::Box);
    photo->setScaledContents(true);
    photo->onDoubleClick = [this] { plat::guarded([this] { choosePhoto(); }); };
    ImgPhoto = photo;
    BtnDelPhoto = new QPushButton(QStringLiteral("删除相片"), basic);
    BtnShowPhoto = new QPushButton(QStringLiteral("放大图片"), basic);
    // The photo spans rows 0 to 4 of column 6, and its two buttons sit below it in rows 5 and 6.
    basicGrid->addWidget(ImgPhoto, 0, 6, 5, 1);
    basicGrid->addWidget(BtnDelPhoto, 5, 6);
    basicGrid->addWidget(BtnShowPhoto, 6, 6);

    text(1, QStringLiteral("暂住证号:"), "ZZZH");
    text(1, QStringLiteral("技术职称:"), "JSZC");
    text(1, QStringLiteral("职称:"), "ZC");
    text(1, QStringLiteral("毕业学校:"), "BYXX");
    text(1, QStringLiteral("专业:"), "ZY");
    text(1, QStringLiteral("特长:"), "TZ");
    text(1, QStringLiteral("语言:"), "YY");
    text(1, QStringLiteral("健康状况:"), "JKZK");
    text(1, QStringLiteral("身高:"), "SG");
    text(1, QStringLiteral("体重:"), "TIZONG");
    text(1, QStringLiteral("左右视力:"), "ZYSL");
    text(1, QStringLiteral("住址:"), "ZZZZ");
    text(1, QStringLiteral("户口:"), "HK");
    text(1, QStringLiteral("户籍所在地:"), "HJSZD");
    text(1, QStringLiteral("联系人:"), "LXR");
    text(1, QStringLiteral("与本人关系:"), "YBRGX");
    text(1, QStringLiteral("电子邮件:"), "DZYJ");
    text(1, QStringLiteral("爱好:"), "AH");
    date(1, QStringLiteral("结婚日期:"), "JHSJ");
    date(1, QStringLiteral("离职日期:"), "LZRQ");
    date(1, QStringLiteral("待离职日期:"), "DLZRQ");
    date(1, QStringLiteral("申请离职日期:"), "SQLZRQ");
    text(1, QStringLiteral("离职原因:"), "LZYY");
    pick(1, QStringLiteral("离职批准人:"), "lzpzr");
    place(1, QStringLiteral("工龄:"), QStringLiteral("RYGL"), new plat::DbNumberEdit);
    place(1, QString(), QStringLiteral("YSGZ"), new plat::DbCheckBox(QStringLiteral("有上岗证")));
    text(1, QStringLiteral("备注:"), "BZ");
    place(1, QStringLiteral("个人简历:"), QStringLiteral("GRJL"), new plat::DbMemo);
    // The four record stamps are read-only here; DoSave writes Modier and ModiDate.
    for (const char *f : {"Creater", "CreateDate", "Modier", "ModiDate"}) {
        auto *ed = new plat::DbEdit;
        ed->setReadOnly(true);
        place(1, QLatin1String(f) == QLatin1String("Creater") ? QStringLiteral("建档人:")
                 : QLatin1String(f) == QLatin1String("CreateDate") ? QStringLiteral("建档日期:")
                 : QLatin1String(f) == QLatin1String("Modier") ? QStringLiteral("最后修改人:")
                                                               : QStringLiteral("修改日期:"),
              QLatin1String(f), ed);
    }
    RzStatusPane1->setText(QStringLiteral("提示:蓝色的标志表示必填项。"));

    connect(BtnDelPhoto, &QPushButton::clicked, this, [this] { plat::guarded([this] { deletePhoto(); }); });
    connect(BtnShowPhoto, &QPushButton::clicked, this, [this] { plat::guarded([this] { showPhoto(); }); });
    connect(BtnDept, &QToolButton::clicked, this, [this] { plat::guarded([this] { BtnDeptClick(); }); });
    // Save-and-insert is offered only on the first page.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int p) { ActSaveAndInsert->setVisible(p == 0); });
}

void TFmEmpEd::onCreate()
{
    TFmBillBaseEd::onCreate();
    // The pick lists are filled once the base window is created; the constructor leaves them
    // empty.
    fillPickLists();
}

void TFmEmpEd::fillPickLists(const QString &column)
{
    plat::ClientDataSet rows;
    // One query serves every list. When the read fails, rows stays inactive, and each list is then
    // emptied while its shown text is kept.
    FetchData(&rows, QStringLiteral("select columneName,columnVals from sysFields where ItemType='R' and ColumnType='C'"));
    for (auto it = pickLists.cbegin(); it != pickLists.cend(); ++it) {
        // When a column is given, only that list is refilled; the key is compared without regard
        // to case.
        if (!column.isEmpty() && it.key().compare(column, Qt::CaseInsensitive) != 0)
            continue;
        QStringList choices;
        // A list takes the choices of the first dictionary row whose name begins with its key. A
        // list with no such row becomes empty.
        if (rows.isActive())
            for (rows.first(); !rows.eof(); rows.next())
                if (rows.field(0).asString().startsWith(it.key(), Qt::CaseInsensitive)) {
                    choices = arnolt::pickChoices(rows.field(1).asString());
                    break;
                }
        plat::DbComboBox *cb = it.value();
        const QString shown = cb->currentText();
        // Signals are blocked while the items are replaced, and the earlier text is put back
        // afterwards. The refill therefore emits no change signals from the combo, and the box
        // keeps showing the text it had.
        const QSignalBlocker quiet(cb);
        cb->clear();
        cb->addItems(choices);
        cb->setCurrentText(shown);
    }
}

void TFmEmpEd::editPickList(const QString &column)
{
    // Focus moves to the list first. The list is refilled only when SetParamVals returns true.
    if (plat::DbComboBox *cb = pickLists.value(column))
        cb->setFocus();
    if (SetParamVals(column, QStringLiteral("Employees")))
        fillPickLists(column);
}

void TFmEmpEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        const QString field = it.key();
        // Each editor type has its own setDataField, which is why the casts are chained. A widget
        // of none of these types stays unbound.
        if (auto *e = dynamic_cast<plat::DbEdit *>(it.value()))
            e->setDataField(ds, field);
        else if (auto *d = dynamic_cast<plat::DbDateEdit *>(it.value()))
            d->setDataField(ds, field);
        else if (auto *c = dynamic_cast<plat::DbComboBox *>(it.value()))
            c->setDataField(ds, field);
        else if (auto *k = dynamic_cast<plat::DbCheckBox *>(it.value()))
            k->setDataField(ds, field);
        else if (auto *m = dynamic_cast<plat::DbMemo *>(it.value()))
            m->setDataField(ds, field);
    }
    // The record's rules belong to its data set; what follows only shows it, and goes with
    // this binding (the editor is bound anew on every call).
    arnolt::addEmployeeFieldRules(ds);
    // Deleting the previous context object drops the connections made to the earlier data set, so
    // repeated calls leave only one pair of photo connections.
    delete m_binding;
    m_binding = new QObject(this);
    connect(ds, &plat::ClientDataSet::currentChanged, m_binding, [this](int) { refreshPhoto(); });
    connect(ds, &plat::ClientDataSet::rowChanged, m_binding, [this](int) { refreshPhoto(); });
    // Draws the current row's photo at once, without waiting for a signal.
    refreshPhoto();
}

void TFmEmpEd::refreshPhoto()
{
    // A null pixmap clears the label when there is no active row, no img field, or bytes that do
    // not decode.
    QPixmap pix;
    plat::ClientDataSet *ds = dataSet();
    if (ds && ds->isActive() && !ds->isEmpty())
        if (const plat::Field *img = ds->findField(QStringLiteral("img")))
            pix.loadFromData(img->value().toBytes());
    ImgPhoto->setPixmap(pix);
}

void TFmEmpEd::loadPhoto(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgErrBox(QStringLiteral("无法读取图片文件: ") + fileName);
        return;
    }
    const QByteArray bytes = file.readAll();
    // The bytes are decoded before DoEdit, so an unreadable file leaves the record untouched and
    // out of edit state.
    QPixmap check;
    if (!check.loadFromData(bytes)) {
        MsgErrBox(QStringLiteral("不是可识别的图片文件: ") + fileName);
        return;
    }
    DoEdit();
    dataSet()->fieldByName(QStringLiteral("img")).setValue(plat::Variant(bytes));
    refreshPhoto();
}

void TFmEmpEd::choosePhoto()
{
    QString file;
    if (plat::chooseOpenFile(&file, plat::DbImage::pictureFileFilter(), this))
        loadPhoto(file);
}

void TFmEmpEd::deletePhoto()
{
    // Any answer but Yes leaves the photo in place.
    if (MsgYesnoBox(QStringLiteral("确定删除相片吗?")) != plat::IdYes)
        return;
    DoEdit();
    dataSet()->fieldByName(QStringLiteral("img")).clear();
    refreshPhoto();
}

void TFmEmpEd::showPhoto()
{
    Showpic(dataSet());
}

void TFmEmpEd::BtnDeptClick()
{
    // The row enters edit state before the picker opens, so a cancelled pick still leaves it in
    // edit state.
    DoEdit();
    ICommonFunction *cf = CommonFunction();
    QString id, name;
    // Nothing is written when there is no CommonFunction or the pick is cancelled.
    if (cf && cf->SelectDepartInfo(id, name))
        arnolt::fillDepartment(*dataSet(), id, name);
}

// Returns true when the value is blank, unchanged from its stored value in an existing record,
// shared by no other employee, or when the user answers Yes. The question lists each other
// employee's name and value on a line of its own.
bool TFmEmpEd::checkVal(const QString &field, const QString &caption)
{
    plat::ClientDataSet *ds = dataSet();
    const plat::Field &f = ds->fieldByName(field);
    const QString value = f.asString().trimmed();
    if (value.isEmpty())
        return true;
    // In insert state the old value means nothing, so a new record is always checked.
    if (ds->state() != plat::DataSetState::Insert && value == f.oldValue().toString().trimmed())
        return true;
    plat::ClientDataSet same;
    // The field name goes into the SQL as plain text while the values are quoted. Excluding the
    // current EmpId keeps the record from matching itself.
    FetchData(&same, QStringLiteral("select EmpcName,%1 from employees where %1=%2 and EmpId<>%3")
                         .arg(field, QuotedStr(value), QuotedStr(ds->fieldByName(QStringLiteral("EmpId")).asString())));
    if (!same.isActive() || same.isEmpty())
        return true;
    QString list;
    for (same.first(); !same.eof(); same.next())
        list += same.field(0).asString() + QStringLiteral(" / ") + same.field(1).asString() + QStringLiteral("\r\n");
    if (MsgYesnoBox(QStringLiteral("系统找到%1个员工存在相同%2,分别是\r\n%3\r\n=============>是否继续?")
                        .arg(same.recordCount())
                        .arg(caption, list))
        == plat::IdYes)
        return true;
    // On No, focus stays in the field's box so it can be corrected, and the save stops.
    plat::keepKeysIn(plat::boxOfField(this, ds, field)); // the clerk mends it
    return false;
}

bool TFmEmpEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    const struct
    {
        const char *field;
        const char *message;
    } required[] = {
        {"EmpNo", "工号不能为空."},
        {"EmpcName", "姓名不能为空."},
        {"PYRQ", "聘用日期不能为空."},
        {"Deptid", "部门不能为空."},
    };
    // The fields are checked in this order. The first empty one stops the save with its message
    // and names the field to go back to.
    for (const auto &r : required)
        if (ds->fieldByName(QLatin1String(r.field)).asString().trimmed().isEmpty()) {
            refuseSave(*ds, {QString::fromUtf8(r.message), QLatin1String(r.field)});
            return false;
        }
    // A record stored before its days were kept in order, or a hire date moved past them.
    if (const keskar::SaveRefusal refusal = arnolt::employeeDayRules().check(*ds); refusal.refused()) {
        refuseSave(*ds, refusal);
        return false;
    }
    // These run only after the required and day checks pass, and they stop at the first question
    // answered No.
    if (!checkVal(QStringLiteral("EmpNo"), QStringLiteral("工号")) || !checkVal(QStringLiteral("sfzh"), QStringLiteral("身份证号"))
        || !checkVal(QStringLiteral("yhzh"), QStringLiteral("银行帐号")) || !checkVal(QStringLiteral("hth"), QStringLiteral("合同号")))
        return false;
    // The change stamp goes on with the change it stamps: a record opened for editing and left
    // as it was is no change, and closes without a question.
    if (ds->state() == plat::DataSetState::Edit) {
        // Without a logon, the modifier is written empty.
        ds->fieldByName(QStringLiteral("Modier")).setValue(plat::Variant(Logon() ? Logon()->UserId : QString()));
        ds->fieldByName(QStringLiteral("ModiDate")).setValue(plat::Variant::fromDate(QDate::currentDate()));
    }
    return TFmBillBaseEd::DoSave(Err);
}

namespace {
// The one editor window shared by EmpEdit and DoEmpEdit. The QPointer becomes null if the window
// is destroyed, and the next call then builds a new one.
QPointer<TFmEmpEd> g_empEd;
} // namespace

bool EmpEdit(plat::ClientDataSet *DataSet)
{
    if (!g_empEd)
        g_empEd = new TFmEmpEd;
    // Every call reinitialises the window, sets the table and key, and rebinds, so the editor
    // follows whichever data set it is given.
    g_empEd->initialize();
    g_empEd->FTableName = QStringLiteral("Employees");
    g_empEd->FKeyField = QStringLiteral("empid");
    g_empEd->setDataSet(DataSet);
    g_empEd->bindFields();
    // True only when the dialog closes with mrOk.
    return g_empEd->showModal() == plat::mrOk;
}

bool DoEmpEdit(plat::ClientDataSet *DataSet)
{
    if (!g_empEd)
        g_empEd = new TFmEmpEd;
    g_empEd->initialize();
    g_empEd->FTableName = QStringLiteral("Employees");
    g_empEd->FKeyField = QStringLiteral("empid");
    g_empEd->setDataSet(DataSet);
    g_empEd->bindFields();
    // Without the edit right of TFmEmployee, both pages are disabled, so the fields stay visible
    // but cannot be changed.
    const bool mayEdit = g_empEd->CheckUserPriv(RightEdit, QStringLiteral("TFmEmployee"));
    for (int i = 0; i < g_empEd->Pages->count(); ++i)
        g_empEd->Pages->widget(i)->setEnabled(mayEdit);
    return g_empEd->showModal() == plat::mrOk;
}
