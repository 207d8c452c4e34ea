/*
 * Provides parsing helpers and condition widgets for stock statistics. goodsCodes, kindNumber and
 * categoryJoin turn box contents into codes and SQL text. CodeNameBox pairs a typed code with a
 * picker and a read-only name. GoodsNumbersBox collects comma-separated goods codes, with the
 * picker appending to them. CategoryLevelBox maps three radio buttons to category code lengths of
 * 3, 6 and 9.
 */
#include "StockConditions.h"

#include "FieldGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace dravik {

QStringList goodsCodes(const QString &text)
{
    // Example: " ,001, ,002,, " trims to ",001, ,002,,", loses its edge commas to give "001,
    // ,002", then splits into "001", " ", "002"; the blank piece is skipped, leaving 001 and 002.
    QString t = text.trimmed();
    while (t.startsWith(QLatin1Char(',')))
        t.remove(0, 1);
    while (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    if (t.isEmpty())
        return {};
    QStringList out;
    for (const QString &code : t.split(QLatin1Char(',')))
        if (!code.trimmed().isEmpty())
            out << code.trimmed();
    return out;
}

QString kindNumber(const QString &entry)
{
    // "4-采购入库" gives "4". An entry without a dash is returned whole, trimmed, so the blank list
    // entry gives "".
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    return (dash < 0 ? entry : entry.left(dash)).trimmed();
}

QString categoryJoin(const QString &goodsKind, int level, const QString &alias)
{
    // Level 6 with goodsKind g.KindId and alias k gives " left join Mainkinds k on len(k.KindId)=6
    // and k.KindId=left(g.KindId,6)". goodsKind is inserted as raw SQL.
    return QStringLiteral(" left join Mainkinds %1 on len(%1.KindId)=%2 and %1.KindId=left(%3,%2)")
        .arg(alias)
        .arg(level)
        .arg(goodsKind);
}

} // namespace dravik

CodeNameBox::CodeNameBox(Picker picker, bool withInclude, QWidget *parent)
    : QWidget(parent)
    , m_picker(std::move(picker))
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    edCode = new QLineEdit(this);
    edCode->setFixedWidth(90);
    btnPick = keskar::ellipsisButton<QPushButton>(this, "btnPick");
    edName = new QLineEdit(this);
    edName->setReadOnly(true);
    lay->addWidget(edCode);
    lay->addWidget(btnPick);
    lay->addWidget(edName, 1);
    if (withInclude) {
        ckInclude = new QCheckBox(QStringLiteral("包含"), this);
        ckInclude->setToolTip(QStringLiteral("包含标志表示子部门或子仓库的数据"));
        lay->addWidget(ckInclude);
    }
    // Only emptying the code clears the name. Typing a different code leaves the last picked name
    // until the next pick.
    connect(edCode, &QLineEdit::textChanged, this, [this] {
        if (edCode->text().isEmpty())
            edName->clear();
    });
    connect(btnPick, &QPushButton::clicked, this, [this] {
        // The picker starts from the trimmed typed code. On success both boxes take the picked
        // values; on cancel nothing changes.
        QString code = this->code(), name; // the picker is told what is typed in the box
        if (m_picker && m_picker(code, name)) {
            edCode->setText(code);
            edName->setText(name);
        }
    });
}

QString CodeNameBox::code() const
{
    return edCode->text().trimmed();
}

bool CodeNameBox::includesBelow() const
{
    // Without the include box ckInclude is null, so this is false.
    return ckInclude && ckInclude->isChecked();
}

QString CodeNameBox::reportText(QChar separator) const
{
    // An empty code gives empty text even if a name is still shown.
    return code().isEmpty() ? QString() : code() + separator + edName->text();
}

GoodsNumbersBox::GoodsNumbersBox(Picker picker, QWidget *parent)
    : QWidget(parent)
    , m_picker(std::move(picker))
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    edGoods = new QLineEdit(this);
    edGoods->setToolTip(QStringLiteral("注：多个商品编号用逗号分开,如:000013,000011"));
    btnPick = keskar::ellipsisButton<QPushButton>(this, "btnPick");
    lay->addWidget(edGoods, 1);
    lay->addWidget(btnPick);
    connect(btnPick, &QPushButton::clicked, this, [this] {
        QString code;
        // A comma is added even to an empty box, giving ",001"; goodsCodes drops such leading
        // commas.
        if (m_picker && m_picker(code))
            edGoods->setText(edGoods->text() + QLatin1Char(',') + code);
    });
}

QString GoodsNumbersBox::text() const
{
    return edGoods->text();
}

CategoryLevelBox::CategoryLevelBox(QWidget *parent)
    : QGroupBox(QStringLiteral("分类选项"), parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 0);
    Items = new QButtonGroup(this);
    int id = 0;
    for (const char *caption : {"大类", "中类", "小类"}) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), this);
        lay->addWidget(b);
        Items->addButton(b, id++);
    }
    // The first button starts checked, so level() begins at 3.
    Items->button(0)->setChecked(true);
    // idToggled fires for the button turned off as well as the one turned on; only the latter
    // emits, giving one signal per change.
    connect(Items, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            Q_EMIT levelChanged(level());
    });
}

int CategoryLevelBox::level() const
{
    // Ids 0, 1 and 2 give 3, 6 and 9. With nothing checked the id is -1, which clamps to 0 and
    // gives 3.
    return (qMax(0, Items->checkedId()) + 1) * 3;
}

void CategoryLevelBox::setLevel(int level)
{
    // 3, 6 and 9 select buttons 0, 1 and 2. Values that map to no button, such as 2 (id -1) or 12
    // (id 3), change nothing. Because of integer division, 4 also selects button 0.
    if (QAbstractButton *b = Items->button(level / 3 - 1))
        b->setChecked(true);
}
