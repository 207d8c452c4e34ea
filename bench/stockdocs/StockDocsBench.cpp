// The stock-in window on a bill of 500 lines, against the in-process stand-in server:
//
//   BM_OpenBill500   the bill shown: masters re-read, the bill located and its 500 lines read
//   BM_SaveBill500   every line's quantity changed, then header and lines saved in one
//                    server transaction (the edits themselves are not timed)
#include "ServerShell.h"

#include "bills/StockIn.h"

#include "Environment.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Bench
{
    QTemporaryDir dir;
    RecordingErrorSink sink;
    std::unique_ptr<plat::ServerCalls> calls;
    TestShell *shell = nullptr;
    TFmStockIn *window = nullptr;

    Bench()
    {
        plat::setProgramFolder(dir.path() + u'/');
        QFile::copy(zentor::TestServer::instance().cipherFile(), dir.path() + u"/Cipher.ini"_s);
        QDir(dir.path()).mkpath(u"xml"_s);
        calls = std::make_unique<plat::ServerCalls>(demoConnection(), &sink);
        shell = new TestShell;
        shell->calls = calls.get();
        shell->logon.UserId = zentor::TestServer::demoUser();
        shell->logon.bStart = true;
        shell->logon.bCkAcc = true;
        shell->logon.pointlen = 2;
        SetApplicationMainForm(shell);
        plat::setModalHandler([](const plat::ModalRequest &, QVariant *) { return int(plat::IdYes); });
        QString msg;
        QString batch = QStringLiteral("delete from StockInDtl where BillNo='BENCH500' delete from StockIn where BillNo='BENCH500' "
                                       "insert into StockIn(BillNo,FDate,InoutId,Deptid,ProvNo,bTrans) values('BENCH500','%1',4,'002','P001',0) ")
                            .arg(QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        for (int i = 1; i <= 500; ++i)
            batch += QStringLiteral("insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values('BENCH500',%1,'%2','个',%3,12.5,%4) ")
                         .arg(i)
                         .arg(QStringLiteral("00000%1").arg(1 + i % 5))
                         .arg(i % 9 + 1)
                         .arg((i % 9 + 1) * 12.5);
        calls->execMySQL(batch, msg, true);
        window = qobject_cast<TFmStockIn *>(ClassRegistry::Find(u"TFmStockIn"_s)->createInstance(nullptr));
        window->show();
        // As from its menu entry: the module id gives the window its rights (Edit among them).
        plat::ClientDataSet id;
        calls->getData(u"select ModuleID from ModuleList where ModuleName='TFmStockIn'"_s, id);
        window->postModuleId(id.isEmpty() ? 0 : int(id.field(0).asInteger()));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    ~Bench()
    {
        delete window;
        SetApplicationMainForm(nullptr);
        delete shell;
        plat::setModalHandler({});
    }
    void openBill() { window->ViewDetailData(QString(), u"BillNo"_s, u"BENCH500"_s, QString()); }
};

// Made on first use and destroyed by main while the application object still exists: the
// window it holds must not outlive QApplication.
std::unique_ptr<Bench> theBench;

Bench &bench()
{
    if (!theBench)
        theBench = std::make_unique<Bench>();
    return *theBench;
}

void BM_OpenBill500(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state) {
        b.openBill();
        benchmark::DoNotOptimize(b.window->AdsDetail->recordCount());
    }
    if (b.window->AdsDetail->recordCount() != 500)
        state.SkipWithError("the bill was not read");
}
BENCHMARK(BM_OpenBill500)->Unit(benchmark::kMillisecond);

void BM_SaveBill500(benchmark::State &state)
{
    Bench &b = bench();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.openBill();
        b.window->ActEdit->execute();
        ++round;
        for (b.window->AdsDetail->first(); !b.window->AdsDetail->eof(); b.window->AdsDetail->next()) {
            b.window->AdsDetail->edit();
            b.window->AdsDetail->fieldByName(u"Qty"_s).setValue(plat::Variant(double(round % 7 + 1)));
            b.window->AdsDetail->post();
        }
        state.ResumeTiming();
        b.window->ActSave->execute();
    }
    if (b.window->FBillState != EmBrowse)
        state.SkipWithError("the bill was not saved");
}
BENCHMARK(BM_SaveBill500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    theBench.reset();
    benchmark::Shutdown();
    return 0;
}
