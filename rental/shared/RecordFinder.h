// TFmRecordFinder: the finder over one kind of record. The descendant lays out its
// conditions and turns them into querySql(); the finder reads the rows, shows them in
// DbgResult with the title, captions and saved field layout of its kind, and its detail
// action opens the record's own window at the chosen row.
#pragma once

#include "BaseQuery.h"

namespace plat {
class DataGrid;
}

// What tells one finder from another beyond its conditions.
struct RecordFinderKind
{
    QString gridTitle;          // "供应商资料"
    QString captionTable;       // the captions' table, "Provider"
    quint32 captionLanguage;    // 0: the user's language
    QString detailModule;       // the record's window, "Arnolt.bpl;TFmProvider"
    QString keyField;           // the record's key in the rows, "ProvNo"
};

class TFmRecordFinder : public TBaseQueryFrm
{
    Q_OBJECT
public:
    plat::DataGrid *DbgResult = nullptr;

    // The statement the conditions give.
    virtual QString querySql() const = 0;
    // Reads the rows and shows them; a read that gives nothing leaves the list as it was.
    void QueryData();
    void ActQueryDataExecute() override { QueryData(); }
    void ActViewDetailExecute() override;

protected:
    TFmRecordFinder(RecordFinderKind kind, QWidget *parent);
    // Before the read (the time the rows are judged against, ...).
    virtual void beforeQuery() {}
    // After the rows are shown with title, captions and layout: footers and the like.
    virtual void resultShown() {}

private:
    const RecordFinderKind m_kind;
};
