// Grid services of the root window: theme look, saved field layouts, footers
// and the spreadsheet export.
#include "BaseFm.h"
#include "ProgramFiles.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "Colors.h"
#include "DataGrid.h"
#include "SpreadsheetExport.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>

// Stores the grids and their export titles, then applies the main form's theme to each grid; the
// row colours, grid lines and title colour are set only when a theme exists, while the font,
// header and title-click sorting are set on every grid.
void TBaseFm::setDbgrid(const QList<plat::DataGrid *> &Grids, const QStringList &Titles)
{
    FGrids = Grids;
    FGridTitles = Titles;
    // Pads the titles so each grid has one at its own index: 3 grids with 1 title give {title, "",
    // ""}; titles beyond the grid count are kept.
    while (FGridTitles.size() < FGrids.size())
        FGridTitles << QString();
    const Theme *t = FMainForm ? FMainForm->GetTheme() : nullptr;
    for (plat::DataGrid *g : std::as_const(FGrids)) {
        // A null entry stays in FGrids and is skipped here and by the layout helpers.
        if (!g)
            continue;
        QFont f = g->font();
        f.setPointSize(10);
        g->setFont(f);
        // A zeroed theme (none chosen) keeps the grid's own colours instead of black rows.
        if (t && (t->GridColor1 != 0 || t->GridColor2 != 0))
            g->setRowColors(plat::colorFromValue(t->GridColor1), plat::colorFromValue(t->GridColor2));
        // Unlike the row colours, the grid lines follow the theme even when its values are zero.
        if (t)
            g->setGridLines(t->bLineShow, plat::colorFromValue(t->lineShowColor));
        SetDbgridTitleColor(g);
        g->setSortOnTitleClick(true);
    }
}

// The header always gets a 16-pixel minimum height and a 10-point font; the title colour changes
// only when the theme gives a non-zero one.
void TBaseFm::SetDbgridTitleColor(plat::DataGrid *Grid)
{
    if (!Grid)
        return;
    const Theme *t = FMainForm ? FMainForm->GetTheme() : nullptr;
    if (t && t->GridTitleColor != 0)
        Grid->setTitleColor(plat::colorFromValue(t->GridTitleColor));
    Grid->horizontalHeader()->setMinimumHeight(16);
    QFont f = Grid->horizontalHeader()->font();
    f.setPointSize(10);
    Grid->horizontalHeader()->setFont(f);
}

// Builds the grid-name key passed with every layout load and save: grids "A" and "B" give "A;B;",
// each name followed by ';'; null grids add nothing.
QString TBaseFm::GetDbgrdName(const QList<plat::DataGrid *> &Grids)
{
    QString s;
    for (plat::DataGrid *g : Grids)
        if (g)
            s += g->objectName() + QLatin1Char(';');
    return s;
}

// Reads saved layouts from LayoutCfg.ini under objectName() + Suffix; with no grids registered
// through setDbgrid it does nothing.
void TBaseFm::LoadFieldLayout(const QString &Suffix)
{
    ICommonFunction *cf = CommonFunction();
    if (FGrids.isEmpty() || !cf)
        return;
    cf->LoadLayout(keskar::programFile(cf, QStringLiteral("LayoutCfg.ini")), objectName() + Suffix, FGrids,
                   GetDbgrdName(FGrids));
}

// Writes the layouts to the same file and section that LoadFieldLayout reads, so both calls must
// use the same Suffix.
void TBaseFm::setLayout(const QString &Suffix)
{
    ICommonFunction *cf = CommonFunction();
    if (!cf)
        return;
    cf->SetLayout(keskar::programFile(cf, QStringLiteral("LayoutCfg.ini")), objectName() + Suffix, FGrids,
                  GetDbgrdName(FGrids));
}

// Pairs Fields and Kinds by index: {"Name","Amt"} with {FooterStaticText, FooterSum} put the "合计:"
// label under Name and a sum under Amt; fields missing from the grid are skipped.
void TBaseFm::CalcTotalAmt(plat::DataGrid *Grid, const QStringList &Fields, const QList<TFooterValueType> &Kinds)
{
    if (Fields.size() != Kinds.size()) {
        MsginfoBox(QStringLiteral("合计函数失败,字段数与字段类型描述数不符!"));
        return;
    }
    if (!Grid)
        return;
    Grid->setFooterColor(palette().color(QPalette::Window));
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        const int col = Grid->columnOfField(Fields.at(i));
        if (col < 0)
            continue;
        switch (Kinds.at(i)) {
        case FooterStaticText: Grid->setFooter(col, plat::FooterKind::StaticText, QStringLiteral("合计:")); break;
        case FooterSum: Grid->setFooter(col, plat::FooterKind::Sum); break;
        case FooterCount: Grid->setFooter(col, plat::FooterKind::Count); break;
        default: break;
        }
    }
    Grid->setFooterVisible(true);
}

// Returns the spreadsheet path, or an empty string when there is no data set, it is closed, or the
// export throws a std::exception.
QString TBaseFm::ExportGrid(plat::DataGrid *Grid)
{
    if (!Grid || !Grid->dataSet()) {
        MsgErrBox(QStringLiteral("表格数据源为空."));
        return QString();
    }
    plat::ClientDataSet *ds = Grid->dataSet();
    if (!ds->isActive())
        return QString();
    setEnabled(false);
    QString path;
    try {
        // This guard lives only inside the try block, so it ends before the error box or the
        // re-enabling below.
        ControlsDisabled off(ds);
        path = plat::exportGridToSpreadsheet(*Grid, windowTitle(), [this](int row, int count) {
            if (FMainForm)
                FMainForm->ShowStatus(QStringLiteral("正在导出第%1/%2条记录,请稍候...").arg(row).arg(count));
            // The progress callback returns true for every row.
            return true;
        });
    } catch (const std::exception &) {
        MsgErrBox(QStringLiteral("请确认是否已安装Excel或关闭Excel表格!"));
    }
    // Runs after a success or a caught failure alike, so the window is enabled again and the
    // status line cleared.
    setEnabled(true);
    if (FMainForm)
        FMainForm->ClearStatus();
    return path;
}
