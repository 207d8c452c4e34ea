// The six stock bill finders as data, and the statement each builds from what the user
// entered: master conditions, the audit state, and line conditions (goods kind, goods
// codes, order-number prefix, goods name) as a sub-select over the document's lines.
#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace pellure {

enum class FinderPicker { None, Warehouse, Depart, Provider, Employee, Car };

struct FinderCode
{
    QString field;  // master column (alias s.)
    QString label;
    FinderPicker picker = FinderPicker::None;
};

struct FinderKind
{
    QString className;
    QString caption;
    QString alias = QStringLiteral("s");
    QString select;      // "select ... from T s left join ... where 1=1 "
    QString detailTable;
    QString dateField;
    QString order;
    QString gridTitle;
    QString captionTable;
    QString loadingText;
    QString viewModule;
    QList<FinderCode> codes;
    bool auditState = true;
    bool auditUnqualified = false;
    bool goodsKind = true;
    bool goodsCodes = true;
    bool orderPrefix = false;
    bool purchaseState = false;
    bool goodsName = false;
    QString footerField; // "合计:" under it and sums of GoodsQty/GoodsAmt; empty: grid sums
};

struct FinderCriteria
{
    QString billNo;
    bool useDates = false;
    QDate from, to;
    QMap<QString, QString> codes; // by field
    int auditState = 0;           // 0 all, 1 audited, 2 not audited
    QString goodsKind;
    bool goodsKindEnabled = true;
    QString orderPrefix;
    QString goodsCodes;           // comma-separated
    QString purchaseState;        // "0=采购" ...; first character used
    QString goodsName;
};

const QList<FinderKind> &finderKinds();
const FinderKind *finderKind(const QString &className);

QString finderSql(const FinderKind &kind, const FinderCriteria &c);

} // namespace pellure
