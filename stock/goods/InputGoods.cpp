/*
 * A dialog for entering one goods item. It builds a one-column field grid and, on each show,
 * refills the unit list from the units already in Goods and draws a fresh goods number. The pinyin
 * code follows the name as it is typed. OK runs the required-field checks, then the kind lookup,
 * then the duplicate-name check and the insert, and it sets the OK result only when the insert
 * succeeds. InputGoodsInfo reuses one dialog instance across calls.
 */
#include "InputGoods.h"

#include "FieldGrid.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "SqlQuote.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

TFmInputGoods::TFmInputGoods(QWidget *parent)
    : TBaseFm(parent)
{
    setWindowTitle(u"物品资料"_s);
    keskar::FieldGrid fields(this, new QGridLayout(this), 1);
    EdGoodsid = fields.make<QLineEdit>("EdGoodsid", true);
    // withButton fills BtnNewNo, so its tooltip can only be set after this line.
    fields.add(u"商品编号："_s, fields.withButton(EdGoodsid, BtnNewNo, "BtnNewNo"));
    BtnNewNo->setToolTip(u"获取商品编号"_s);
    EdName = fields.add(u"商品名称："_s, fields.make<QLineEdit>("EdName"));
    EdKind = fields.make<QLineEdit>("EdKind");
    QWidget *kind = fields.withButton(EdKind, BtnKind, "BtnKind");
    EdKindName = fields.shownBeside(kind, "EdKindName");
    fields.add(u"商品分类："_s, kind);
    CbUnit = fields.add(u"单位："_s, fields.make<QComboBox>("CbUnit"));
    CbUnit->setEditable(true);
    EdSpecs = fields.add(u"规格："_s, fields.make<QLineEdit>("EdSpecs"));
    EdPym = fields.add(u"拼音码："_s, fields.make<QLineEdit>("EdPym"));
    BtnOk = new QPushButton(u"&O确定"_s, this);
    fields.layout()->addWidget(BtnOk, fields.row(), 1);

    connect(BtnNewNo, &QToolButton::clicked, this, [this] { plat::guarded([this] { DrawNumber(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    // This also runs on the setText in InputGoodsInfo, so a proposed name arrives with its pinyin
    // code already filled. Without a main form or speller, EdPym is left as it was.
    connect(EdName, &QLineEdit::textChanged, this, [this](const QString &name) {
        if (FMainForm)
            if (IHzSpell *hz = FMainForm->GetHzSpell())
                EdPym->setText(hz->PyHeadOfHz(name));
    });
    // A kind picked here sets code and name together, so no lookup is needed. A cancelled pick
    // changes neither box.
    connect(BtnKind, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString id, name;
            if (ICommonFunction *cf = CommonFunction())
                if (cf->SelectMainKinds(id, name)) {
                    EdKind->setText(id);
                    EdKindName->setText(name);
                }
        });
    });
    // Enter on a typed kind code looks it up; a code that is not found is refused in place.
    connect(EdKind, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { LookUpKind(); }); });
}

void TFmInputGoods::onShow()
{
    TBaseFm::onShow();
    plat::ClientDataSet units;
    // The list is rebuilt on every show, so units saved by an earlier use of a reused dialog
    // appear. Blank units are skipped, and the current text is cleared so no unit is preset.
    CbUnit->clear();
    if (FetchData(&units, u"select Distinct(unit) from Goods"_s))
        for (units.first(); !units.eof(); units.next())
            if (!units.field(0).asString().isEmpty())
                CbUnit->addItem(units.field(0).asString());
    CbUnit->setCurrentText(QString());
    // A new number is drawn on each show, so a dialog reused by InputGoodsInfo never offers the
    // previous item's number.
    DrawNumber();
    EdName->setFocus();
}

void TFmInputGoods::DrawNumber()
{
    if (ICommonFunction *cf = CommonFunction())
        EdGoodsid->setText(cf->GetBillNo(u"BGOODS"_s, QString()));
}

// An empty code counts as found here; BtnOkClick refuses an empty kind before it calls this. For
// example, code "X9" with no MainKinds row clears the name, refuses, and returns false.
bool TFmInputGoods::LookUpKind()
{
    const QString code = EdKind->text().trimmed();
    if (code.isEmpty())
        return true;
    plat::ClientDataSet k;
    if (FetchData(&k, QStringLiteral("select KindName from MainKinds where Kindid=%1").arg(plat::sqlQuoted(code))) && !k.isEmpty()) {
        EdKindName->setText(k.field(0).asString());
        return true;
    }
    // The typed code stays for mending, selected; the name of a code before goes.
    EdKindName->clear();
    refuseSave(EdKind, u"没有找到相关的物品分类资料!"_s);
    return false;
}

// The name must match cName exactly; the value is quoted with sqlQuoted before it goes into the
// SQL.
QString TFmInputGoods::ExistsGoods(const QString &name)
{
    plat::ClientDataSet d;
    QString out;
    if (FetchData(&d, QStringLiteral("select Goodsid,cName from Goods where cName=%1").arg(plat::sqlQuoted(name))))
        for (d.first(); !d.eof(); d.next())
            out += u"编号："_s + d.field(0).asString() + u" 物品名称:"_s + d.field(1).asString() + u"\r"_s;
    return out;
}

bool TFmInputGoods::SaveGoods()
{
    const QString dup = ExistsGoods(EdName->text());
    if (!dup.isEmpty()) {
        refuseSave(EdName, u"存在以下重复物品资料:\r------------------------\r"_s + dup);
        return false;
    }
    auto q = [](const QString &s) { return plat::sqlQuoted(s); };
    // Seven quoted values plus the literal 1 for bUse fill the eight listed columns. Deptid is
    // given an empty string.
    const QString sql = u"insert Goods(Goodsid,cName,specs,Unit,Pym,Deptid,GoodsKind,bUse) values  ("_s
                        + QStringList{q(EdGoodsid->text()), q(EdName->text()), q(EdSpecs->text()), q(CbUnit->currentText()),
                                      q(EdPym->text()), q(QString()), q(EdKind->text())}
                              .join(u',')
                        + u",1) "_s;
    QString err;
    if (!ExecMySql(sql, err, true)) {
        // The item is not there: the dialog stays open with the server's reason.
        refuseSave(EdName, u"保存物品资料出错!\r"_s + err);
        return false;
    }
    return true;
}

void TFmInputGoods::BtnOkClick()
{
    // A refused entry gives the keys to the box it names.
    const struct
    {
        QWidget *box;
        QString text;
        QString refusal;
    } required[] = {
        {EdName, EdName->text(), u"物品名称不能为空!"_s},
        {CbUnit, CbUnit->currentText(), u"单位不能为空!"_s},
        {EdKind, EdKind->text(), u"物品分类不能为空"_s},
    };
    // The checks run in listed order and only the first empty box is refused, so an empty name is
    // reported before an empty unit.
    for (const auto &r : required)
        if (r.text.trimmed().isEmpty()) {
            refuseSave(r.box, r.refusal);
            return;
        }
    // A kind code typed and never looked up (no Enter) must name a kind as well.
    if (!LookUpKind())
        return;
    if (SaveGoods())
        setModalResult(plat::mrOk);
}

namespace {
// A QPointer turns null when the dialog is destroyed, so the next call builds a new one instead of
// using a dangling pointer.
QPointer<TFmInputGoods> g_inputGoods;
}

bool InputGoodsInfo(const QString &Name, QString &GoodsId)
{
    if (!g_inputGoods)
        g_inputGoods = new TFmInputGoods;
    g_inputGoods->EdName->setText(Name);
    // The name is set before showing, and onShow then draws the number. On any result but OK,
    // GoodsId is left untouched.
    if (g_inputGoods->showModal() != plat::mrOk)
        return false;
    GoodsId = g_inputGoods->EdGoodsid->text();
    return true;
}
