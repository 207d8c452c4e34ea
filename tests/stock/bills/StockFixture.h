// The stock window tests' fixture: the demo account set with the system started (two
// decimals, oldest layer first, every warehouse allowed), two goods items and a warehouse
// of the tests' own, and no stock documents left over from another test.
#pragma once

#include "ModuleWindowTest.h"

#include "ClientDataSet.h"
#include "MdBillBaseFm.h"
#include "DataGrid.h"

#include <QApplication>
#include <QImage>
#include <QTest>

class StockFixture : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        logOnStartedStockSystem();
        execAll({
            QStringLiteral("delete from GoodsStock where Goodsid like 'TG%'"),
            QStringLiteral("delete from GoodsInout where Goodsid like 'TG%'"),
            QStringLiteral("delete from StockAuditLog where BillNo like 'T%'"),
            QStringLiteral("delete from Goods where Goodsid like 'TG%'"),
            QStringLiteral("delete from Depart where DepartId='T9'"),
            QStringLiteral("insert into Depart(DepartId,CName,bStock,bSys) values('T9','测试仓',1,0)"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,MaxStock,MinStock,bUse,bPasuePur) "
                           "values('TG01','001001','测试滤芯','CSLX','A型','个',12.5,100,2,1,0)"),
            QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,MaxStock,MinStock,bUse,bPasuePur) "
                           "values('TG02','001001','测试皮带','CSPD','B型','条',30,50,0,1,1)"),
        });
        for (const char *t : {"StockIn", "StockOut", "StockReturn", "StockBack", "StockCheck", "Purchase"})
            execAll({QStringLiteral("delete from %1Dtl where BillNo like 'T%' or BillNo in (select BillNo from %1 where Deptid='T9')")
                         .arg(QLatin1String(t)),
                     QStringLiteral("delete from %1 where BillNo like 'T%' or Deptid='T9'").arg(QLatin1String(t))});
    }

    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

    // A saved document changed behind its window, by another road (`change`), read again and
    // edited: its save says `refusal`, once. The caller checks where the keys went.
    void saveRefusedAfter(TMdFmBaseBill *w, const QString &billNo, const QString &change, const QString &refusal)
    {
        exec(change);
        w->ActRefresh->execute();
        ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(billNo)));
        ASSERT_TRUE(w->ActEdit->execute());
        dialogs.expectMessage(refusal);
        w->ActSave->execute();
        ASSERT_TRUE(dialogs.done());
        EXPECT_NE(w->FBillState, EmBrowse) << "the document is not saved";
    }

    // Sets a field of the current row as a user's edit does (the row put into edit state first).
    static void set(plat::ClientDataSet *ds, const QString &field, const plat::Variant &value)
    {
        if (ds->state() == plat::DataSetState::Browse)
            ds->edit();
        ds->fieldByName(field).setValue(value);
    }

    // Whether the cell, as the grid paints it now, holds a pixel of clearly this colour
    // (its text, anti-aliased). Painting runs the grid's style rules; an error they raise
    // lands in `errors`.
    static bool paintedIn(plat::DataGrid *grid, int row, int column, QColor colour)
    {
        const QModelIndex at = grid->model()->index(row, column);
        static_cast<QAbstractItemView *>(grid)->scrollTo(at);
        const QImage shot = grid->viewport()->grab().toImage();
        const QRect cell = grid->visualRect(at).intersected(shot.rect());
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (qAbs(c.red() - colour.red()) < 70 && qAbs(c.green() - colour.green()) < 70
                    && qAbs(c.blue() - colour.blue()) < 70 && (c.red() != c.green() || c.green() != c.blue()))
                    return true;
            }
        return false;
    }
};
