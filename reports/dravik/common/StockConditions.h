// The condition boxes of the stock statistics and the text each adds to a statement:
// a code with its read-only name (supplier, warehouse or department with "包含",
// goods category, employee), the goods numbers, the movement-kind list and the
// category level.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace dravik {

// The goods numbers box's codes: leading and trailing commas dropped, split on commas.
QStringList goodsCodes(const QString &text);
// The kind number of a kind-list entry "4-采购入库" (the text before the first "-").
QString kindNumber(const QString &entry);
// " left join Mainkinds alias on len(alias.KindId)=L and alias.KindId=left(goodsKind,L)":
// the category of level L (3, 6 or 9 characters) that begins the goods' category code.
QString categoryJoin(const QString &goodsKind, int level, const QString &alias = QStringLiteral("k"));

} // namespace dravik

// A code box with its picker button and read-only name; emptying the code clears the
// name. With an include box, a ticked "包含" also takes in the codes below it.
class CodeNameBox : public QWidget
{
    Q_OBJECT
public:
    // The picker gets the code typed in the box and gives back the one chosen with its name.
    using Picker = std::function<bool(QString &code, QString &name)>;
    CodeNameBox(Picker picker, bool withInclude, QWidget *parent = nullptr);

    QLineEdit *edCode = nullptr, *edName = nullptr;
    QPushButton *btnPick = nullptr;
    QCheckBox *ckInclude = nullptr; // "包含"; null without

    QString code() const;
    bool includesBelow() const;
    // "code|name" as the report variables carry it (the separator may differ).
    QString reportText(QChar separator = QLatin1Char('|')) const;

private:
    Picker m_picker;
};

// The goods numbers: typed codes separated by commas; the picker appends after a comma.
class GoodsNumbersBox : public QWidget
{
    Q_OBJECT
public:
    using Picker = std::function<bool(QString &code)>;
    explicit GoodsNumbersBox(Picker picker, QWidget *parent = nullptr);

    QLineEdit *edGoods = nullptr;
    QPushButton *btnPick = nullptr;
    QStringList codes() const { return dravik::goodsCodes(text()); }
    QString text() const;

private:
    Picker m_picker;
};

// "分类选项": 大类, 中类, 小类 (3, 6, 9 characters of the category code).
class CategoryLevelBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit CategoryLevelBox(QWidget *parent = nullptr);
    int level() const;
    void setLevel(int level);
    QButtonGroup *Items = nullptr;

Q_SIGNALS:
    void levelChanged(int level);
};
