// What a column of people costs against the same with a small staff or a plain column: each
// benchmark runs the road and its baseline side by side in every iteration (the order
// alternating) and reports both and their ratio.
//
//   BM_PersonCellPaired/N       a painted person cell (work number shown as the name, N people
//                               in the staff) against a plain text cell of the same rows
//   BM_GridFirstPaintPaired     a grid of bills with six person columns built and painted
//                               (the columns fitted to the names they show) with 312 people
//                               in the staff against 12
//   BM_ListOpenPaintPaired      the pumping-bill list (泵送确认) opened from its menu entry,
//                               painted and closed, with 1,000 employees against 12, through
//                               the real main window and the in-process stand-in server
#include "MainForm.h"
#include "../OffscreenBenchMain.h"
#include "MainWindowTesting.h"

#include "basewindows/PersonChoices.h"
#include "platform/core/Abort.h"
#include "platform/core/ClientDataSet.h"
#include "platform/core/CodeWords.h"
#include "platform/core/Environment.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/TxAction.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

using namespace plat;

namespace {

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Runs `road` and `baseline` once each per iteration, the order alternating, and reports
// their mean times (scaled: per cell, for instance) and the ratio. `setUp(isRoad)`, when
// given, readies each side outside the time.
template <class Road, class Baseline>
void runPaired(benchmark::State &state, const char *roadName, const char *baseName, Road road, Baseline baseline,
               double scale = 1.0, const std::function<void(bool)> &setUp = {})
{
    double roadMs = 0, baseMs = 0;
    int iteration = 0;
    for (auto _ : state) {
        const bool roadFirst = iteration++ % 2 == 0;
        for (int half = 0; half < 2; ++half) {
            const bool isRoad = (half == 0) == roadFirst;
            if (setUp) {
                state.PauseTiming();
                setUp(isRoad);
                state.ResumeTiming();
            }
            const auto t0 = std::chrono::steady_clock::now();
            isRoad ? road() : baseline();
            (isRoad ? roadMs : baseMs) += msSince(t0);
        }
    }
    const double n = double(state.iterations());
    state.counters[roadName] = roadMs / n * scale;
    state.counters[baseName] = baseMs / n * scale;
    state.counters["ratio"] = baseMs > 0 ? roadMs / baseMs : 0;
}

// A staff of n people as the people lists show them: work numbers P0001 on, every seventh
// name shared with the one before, so some read "陈师傅5 (P0007)".
QString staffWords(int n)
{
    QList<keskar::Person> people;
    for (int i = 0; i < n; ++i)
        people << keskar::Person{QStringLiteral("P%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("陈师傅%1").arg(i % 7 == 6 ? i - 1 : i)};
    const QStringList captions = keskar::personCaptions(people);
    QList<QPair<QString, QString>> words;
    for (int i = 0; i < n; ++i)
        words << qMakePair(people[i].no, captions[i]);
    return codeWordsFormat(words);
}

constexpr int kRows = 200;
const char *const kPersonFields[] = {"Empid", "op1", "op2", "op3", "op4", "op5"};

// Bills whose six person fields name the first twelve people of the staff, and a plain name.
void fillBills(ClientDataSet &ds, const QString &staff)
{
    QList<FieldDef> defs{FieldDef{QStringLiteral("abno"), FieldType::Text, 20}, FieldDef{QStringLiteral("custname"), FieldType::Text, 20}};
    for (const char *f : kPersonFields)
        defs << FieldDef{QString::fromLatin1(f), FieldType::Text, 10};
    ds.createDataSet(defs);
    for (const char *f : kPersonFields)
        ds.fieldByName(QString::fromLatin1(f)).setDisplayFormat(staff);
    for (int r = 0; r < kRows; ++r) {
        VariantList row{Variant(QStringLiteral("AB%1").arg(r, 5, 10, QLatin1Char('0'))), Variant(QStringLiteral("客户%1号").arg(r % 12))};
        for (int p = 0; p < 6; ++p)
            row << Variant(QStringLiteral("P%1").arg((r + p) % 12 + 1, 4, 10, QLatin1Char('0')));
        ds.appendRecord(row);
    }
    ds.first();
}

// Each side of a pair is a function of its own, never inlined or merged, so that a profiler
// counts it alone: valgrind --tool=callgrind --toggle-collect='*personColumn*' bench_people
// --benchmark_filter=PersonCell/1000 --benchmark_min_time=0 (one iteration).

// The display texts of one column over all rows, as a paint reads them.
[[gnu::noipa]] qsizetype showColumn(const QAbstractItemModel *model, int column)
{
    qsizetype shown = 0;
    for (int r = 0; r < kRows; ++r)
        shown += model->data(model->index(r, column)).toString().size();
    return shown;
}
[[gnu::noipa]] qsizetype personColumn(const QAbstractItemModel *model, int column) { return showColumn(model, column); }
[[gnu::noipa]] qsizetype plainColumn(const QAbstractItemModel *model, int column) { return showColumn(model, column); }

void BM_PersonCellPaired(benchmark::State &state)
{
    ClientDataSet ds;
    fillBills(ds, staffWords(int(state.range(0))));
    DataGrid grid;
    grid.setDataSet(&ds);
    const QAbstractItemModel *model = grid.model();
    const int person = grid.columnOfField(QStringLiteral("op1")), plain = grid.columnOfField(QStringLiteral("custname"));
    showColumn(model, person); // the window's first paint reads the staff's words
    const QString first = model->data(model->index(0, person)).toString();
    if (first != QStringLiteral("陈师傅1"))
        state.SkipWithError(("the person cell shows " + first.toStdString() + ", not the name").c_str());
    qsizetype shown = 0;
    runPaired(
        state, "person_ns", "plain_ns", [&] { shown += personColumn(model, person); }, [&] { shown += plainColumn(model, plain); },
        1e6 / kRows);
    benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_PersonCellPaired)->Arg(12)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A grid over the bills made and painted: its columns fitted to their titles and names.
int paintGrid(ClientDataSet &ds)
{
    DataGrid grid;
    grid.resize(1000, 600);
    grid.setDataSet(&ds);
    grid.grab();
    return grid.columnWidth(grid.columnOfField(QStringLiteral("op1")));
}
[[gnu::noipa]] int paintGridLargeStaff(ClientDataSet &ds) { return paintGrid(ds); }
[[gnu::noipa]] int paintGridSmallStaff(ClientDataSet &ds) { return paintGrid(ds); }

void BM_GridFirstPaintPaired(benchmark::State &state)
{
    ClientDataSet small, large;
    fillBills(small, staffWords(12));
    fillBills(large, staffWords(312));
    paintGrid(small); // the program's first grid loads its fonts
    const int nameWidth = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("陈师傅11"));
    const auto check = [&](int width) {
        if (width < nameWidth)
            state.SkipWithError("a person column was not fitted to its names");
    };
    runPaired(
        state, "staff312_ms", "staff12_ms", [&] { check(paintGridLargeStaff(large)); }, [&] { check(paintGridSmallStaff(small)); });
}
BENCHMARK(BM_GridFirstPaintPaired)->Unit(benchmark::kMillisecond);

// The real main window logged on to the stand-in server, with 300 bills whose crews are the
// demo's people, and 988 more employees who count (bsys=0) only while the staff is large.
struct Desk {
    QTemporaryDir dir;
    std::unique_ptr<TfmMain> main;
    QStringList boxes;

    Desk()
    {
        zentor::TestServer &server = zentor::TestServer::instance();
        QStringList rows{QStringLiteral("delete from employees where EmpNo like 'X%'"), QStringLiteral("delete from abill where abno like 'PB%'")};
        for (int i = 0; i < 988; ++i)
            rows << QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,bsys) values ('X%1','X%1','操作手%2',1)")
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .arg(i);
        const QStringList crew{QStringLiteral("B001"), QStringLiteral("B002"), QStringLiteral("B003"), QStringLiteral("B004"),
                               QStringLiteral("B005"), QStringLiteral("B006"), QStringLiteral("B007")};
        for (int i = 0; i < 300; ++i)
            rows << QStringLiteral("insert into abill(abno,custno,custname,Fdate,carno,pumps,Empid,op1,op2,op3,istat)"
                                   " values ('PB%1','C01','客户%2','2024-05-10','T01','37米','A001','%3','%4','%5',%6)")
                        .arg(i, 5, 10, QLatin1Char('0'))
                        .arg(i % 9)
                        .arg(crew[i % 7], crew[(i + 1) % 7], crew[(i + 3) % 7])
                        .arg(i % 3);
        server.adminSql(rows);
        QDir(dir.path()).mkpath(QStringLiteral("xml"));
        plat::setProgramFolder(dir.path());
        plat::setModalHandler([this](const plat::ModalRequest &r, QVariant *) {
            boxes << r.text + r.className;
            return int(plat::IdNo);
        });
        plat::setErrorHandler([this](std::exception_ptr e) { boxes << plat::exceptionText(e); });
        main = std::make_unique<TfmMain>(QStringList{QStringLiteral(PR_BIN_DIR "/Lib/")});
        main->setLogonHandler(demoLogon);
        main->show(); // the windows it opens are shown, and read their lists as they show
        main->FormShow();
    }
    ~Desk()
    {
        main->shutdown();
        main.reset();
        plat::setErrorHandler({});
        plat::setModalHandler({});
        plat::setProgramFolder(QString());
    }
    static void staff(bool large)
    {
        zentor::TestServer::instance().adminSql(QStringLiteral("update employees set bsys=%1 where EmpNo like 'X%'").arg(large ? 0 : 1));
    }
    TxAction *entry(const QString &cls)
    {
        for (TxAction *a : main->menuActions())
            if (a->FModuleFile.endsWith(QLatin1Char(';') + cls))
                return a;
        return nullptr;
    }
    // Opens the list from its menu entry, paints it and closes it; the crew the first row
    // shows (empty when the list did not open with its rows).
    QString openPaintAndClose(TxAction *list)
    {
        list->trigger();
        plat::Form *open = nullptr;
        if (!main->FindMDIChild(QStringLiteral("TFmAbillEx"), open))
            return QString();
        flushEvents(); // the window takes its module id
        open->grab();
        auto *grid = open->findChild<DataGrid *>(QStringLiteral("DbgAbill"));
        const int op1 = grid ? grid->columnOfField(QStringLiteral("op1")) : -1;
        const QString shown = op1 >= 0 && !grid->isColumnHidden(op1) && grid->dataModel()->rowCount() >= 300
                                  ? grid->dataModel()->cellText(grid->dataModel()->rowCount() - 1, op1)
                                  : QString();
        open->close();
        flushEvents();
        return shown;
    }
};
[[gnu::noipa]] QString openListLargeStaff(Desk &desk, TxAction *list) { return desk.openPaintAndClose(list); }
[[gnu::noipa]] QString openListSmallStaff(Desk &desk, TxAction *list) { return desk.openPaintAndClose(list); }

void BM_ListOpenPaintPaired(benchmark::State &state)
{
    Desk desk;
    TxAction *list = desk.entry(QStringLiteral("TFmAbillEx"));
    if (!list) {
        state.SkipWithError("no pumping-bill list in the menu");
        return;
    }
    // The program's first open of the list loads its module and writes its caches.
    Desk::staff(true);
    desk.openPaintAndClose(list);
    Desk::staff(false);
    desk.openPaintAndClose(list);
    QStringList shown;
    runPaired(
        state, "staff1000_ms", "staff12_ms", [&] { shown << openListLargeStaff(desk, list); },
        [&] { shown << openListSmallStaff(desk, list); }, 1.0, &Desk::staff);
    Desk::staff(false);
    shown.removeDuplicates();
    if (!desk.boxes.isEmpty())
        state.SkipWithError(desk.boxes.join(QLatin1Char('|')).toStdString().c_str());
    else if (shown != QStringList{QStringLiteral("陈师傅 (B006)")})
        state.SkipWithError(("the list's last row showed " + shown.join(QLatin1Char('|')).toStdString() + ", not its crew").c_str());
}
BENCHMARK(BM_ListOpenPaintPaired)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksOffscreen(argc, argv);
}
