/*
 * Runs the shared finder: the query reads rows into AdsQueryData and sets up the grid, and the
 * detail action opens the chosen row's record window by its key.
 */
#include "RecordFinder.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

TFmRecordFinder::TFmRecordFinder(RecordFinderKind kind, QWidget *parent)
    : TBaseQueryFrm(parent)
    , m_kind(std::move(kind))
{
}

void TFmRecordFinder::QueryData()
{
    beforeQuery();
    // A failed read returns before the grid, captions and layout are touched.
    if (!FetchData(AdsQueryData, querySql()))
        return;
    setDbgrid({DbgResult}, {m_kind.gridTitle});
    if (m_kind.captionLanguage)
        loadCaptions({m_kind.captionTable}, {AdsQueryData}, m_kind.captionLanguage);
    else
        loadCaptions({m_kind.captionTable}, {AdsQueryData});
    LoadFieldLayout(QString());
    resultShown();
}

void TFmRecordFinder::ActViewDetailExecute()
{
    TBaseQueryFrm::ActViewDetailExecute();
    // Without the common-function service, only the base detail action runs.
    if (ICommonFunction *cf = CommonFunction())
        cf->ViewDetailData(m_kind.detailModule, m_kind.keyField,
                           AdsQueryData->fieldByName(m_kind.keyField).asString(), QString());
}
