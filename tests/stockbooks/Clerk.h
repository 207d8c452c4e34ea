// The messages and dialogs of the stock windows, answered as a clerk who goes on with the work
// does; every message text is kept for the document it came with.
#pragma once

#include "bills/NewStockCheck.h"

#include "Dialogs.h"

#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace stockbooks {

class Clerk
{
public:
    Clerk()
    {
        m_previous = plat::setModalHandler([this](const plat::ModalRequest &r, QVariant *) { return answer(r); });
    }
    ~Clerk() { plat::setModalHandler(m_previous); }
    Clerk(const Clerk &) = delete;
    Clerk &operator=(const Clerk &) = delete;

    QStringList take()
    {
        QStringList out;
        out.swap(m_said);
        return out;
    }
    // How many messages the windows have said so far, and the last one.
    int told() const { return m_told; }
    QString lastSaid() const { return m_said.isEmpty() ? QString() : m_said.last(); }
    bool takeLayerPrices = false;
    QSet<int> repriced; // the lines whose price question was answered 是
    QString countWarehouse;
    QStringList unexpected;

private:
    int answer(const plat::ModalRequest &r)
    {
        using namespace Qt::StringLiterals;
        if (r.kind == plat::ModalRequest::Dialog) {
            if (auto *d = qobject_cast<TFmNewStockCheck *>(r.dialog)) {
                d->EdDeptId->setText(countWarehouse);
                d->RbStock->setChecked(true);
                d->BtnOk->click();
                return d->modalResult();
            }
            unexpected << u"dialog "_s + r.className;
            return plat::mrCancel;
        }
        m_said << r.text;
        ++m_told;
        const QString &t = r.text;
        if (t.contains(u"是否更新单价"_s)) {
            if (!takeLayerPrices)
                return plat::IdNo;
            static const QRegularExpression item(u"项次\\[(\\d+)\\]"_s);
            repriced.insert(item.match(t).captured(1).toInt());
            return plat::IdYes;
        }
        for (const char *yes : {"是否审核当前单据", "是否继续审核", "没有完成的盘点单据", "确定取消吗", "月结吗?", "继续吗?",
                                "删除当前记录吗", "是否标志采购单"})
            if (t.contains(QString::fromUtf8(yes)))
                return plat::IdYes;
        return plat::IdOk;
    }

    plat::ModalHandler m_previous;
    QStringList m_said;
    int m_told = 0;
};

} // namespace stockbooks
