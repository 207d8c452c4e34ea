// The read road every window takes (TBaseFm::FetchData) against the real server: a result of
// many parts arrives whole, every row in order, and a failed read leaves the data set as it was.
#include "BaseFm.h"
#include "Fixture.h"

#include "TestServer.h"

namespace {
class TFmFetchProbe : public TBaseFm
{
public:
    using TBaseFm::TBaseFm;
};

constexpr int kRows = 16384;

QString rowText(int id)
{
    return QStringLiteral("泵车配件第%1号 O'Brien ").arg(id) + QString(40 + id % 37, QChar(u'a' + id % 26));
}
} // namespace

using FetchDataTest = ServerShellTest;

TEST_F(FetchDataTest, AResultOfManyPartsArrivesWholeAndInOrder)
{
    // About 2 MB of rows: several times the largest part the server sends ahead.
    exec(QStringLiteral("if object_id('FetchRows') is not null drop table FetchRows\n"
                        "create table FetchRows (id int not null primary key, txt varchar(200), amt numeric(12,2), "
                        "Fdate datetime)\n"
                        "insert FetchRows(id) values(1)"));
    for (int n = 1; n < kRows; n *= 2)
        exec(QStringLiteral("insert FetchRows(id) select id + %1 from FetchRows").arg(n));
    exec(QStringLiteral("update FetchRows set txt=N'泵车配件第'+convert(varchar(10),id)+N'号 O''Brien '"
                        "+replicate(char(97+id%26),40+id%37), amt=id*0.01, Fdate=dateadd(day,id%28,'2024-03-01')"));

    auto *w = new TFmFetchProbe;
    w->initialize();
    plat::ClientDataSet ds;
    ASSERT_TRUE(w->FetchData(&ds, QStringLiteral("select id, txt, amt, Fdate from FetchRows order by id desc")));
    EXPECT_EQ(shell->getDataIntoCalls, 1) << "the window read past the road in parts";
    ASSERT_EQ(ds.recordCount(), kRows);
    ASSERT_NE(ds.findField(QStringLiteral("txt")), nullptr);
    int id = kRows, wrong = 0;
    for (ds.first(); !ds.eof(); ds.next(), --id) {
        const bool whole = ds.fieldByName(QStringLiteral("id")).asInteger() == id
            && ds.fieldByName(QStringLiteral("txt")).asString() == rowText(id)
            && qRound64(ds.fieldByName(QStringLiteral("amt")).asFloat() * 100) == id
            && ds.fieldByName(QStringLiteral("Fdate")).asDateTime().date() == QDate(2024, 3, 1).addDays(id % 28);
        if (!whole && ++wrong <= 3)
            ADD_FAILURE() << "row " << kRows - id + 1 << " (id " << id << ") is not whole";
    }
    EXPECT_EQ(id, 0);
    EXPECT_EQ(wrong, 0);

    // A statement the server refuses: the rows already loaded stay.
    EXPECT_FALSE(w->FetchData(&ds, QStringLiteral("select nosuchcolumn from FetchRows")));
    EXPECT_EQ(ds.recordCount(), kRows);
    delete w;
    exec(QStringLiteral("drop table FetchRows"));
}
