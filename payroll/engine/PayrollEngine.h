// PayrollEngine: computes a pay month's formula items on the rows of the pay sheet.
//
// Formulas (sysFields.Express of the formula items, in calculation order) are written in
// item captions: "工资.<caption>" for wage items, "人事.<caption>" for employee values and
// "考勤.<caption>" for the attendance figures of the pay month. Each formula is prepared once
// per run: captions are matched without regard to letter case, longest whole caption first
// ("工资.基本" is not found inside "工资.基本工资"); wage captions
// become the item's column, and every whole word that names a column of the sheet is
// replaced, row by row, by that row's value (numbers as numbers, texts and dates quoted,
// Booleans as 1/0). Employee and attendance values come from snapshots read once per engine.
// duty(pay,threshold) calls are expanded from the tax brackets (TaxBrackets.h). The
// expression is then evaluated by the shared evaluator and the result stored into the row, so
// a formula sees the results of the formulas before it in the same row.
//
// A formula that fails (evaluation, conversion, a malformed duty call, no such column) is
// reported through the error sink and leaves its item as it was; the run goes on. A formula
// that names a caption no item has, or that does not parse, is reported once per run and
// its item keeps its values on every row. Numeric results are stored rounded to their
// column's scale, halves away from zero, as the server keeps them. After the
// rows, the sheet's pending changes are saved in one call; a refused save keeps them pending.
//
// A month's calculation ("计算工资", a sheet's close, the month-end) is runMonth: it covers
// every pay row of the month, whatever a window shows of it (a department, a person type, the
// finder), because the bank run, the reports and the closed month pay every row.
#pragma once

#include "TaxBrackets.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TExprParser;
namespace plat {
class ClientDataSet;
}

namespace wage {

// How the engine reaches the server: reads of rows, and the save of the sheet's pending
// changes (table "wage", key "wageno").
struct PayrollServer
{
    std::function<bool(const QString &sql, plat::ClientDataSet &into)> fetch;
    std::function<bool(plat::ClientDataSet &sheet, QString &error)> save;
    // Gives the rows the engine reads itself their captions, so that a message names an item
    // as the sheet shows it (optional).
    std::function<void(plat::ClientDataSet &rows)> describe;
};

// True when every number of the sheet fits its item's column (its whole digits); else false
// with one message naming the item by its caption, as a refused save would otherwise name
// the column's code, and the item's field in `field` when asked for.
bool valuesFitColumns(const plat::ClientDataSet &sheet, QString &error, QString *field = nullptr);

class PayrollEngine
{
public:
    PayrollEngine(PayrollServer server, TExprParser *parser, QString month);
    ~PayrollEngine();

    // Where formula errors go (one message each).
    void setErrorSink(std::function<void(const QString &)> sink) { m_errors = std::move(sink); }
    // Status texts while snapshots load; called with an empty text when done.
    void setStatus(std::function<void(const QString &)> status) { m_status = std::move(status); }
    // Called after each row of an all-rows run (done, total); the window advances its
    // progress bar and lets pending events run.
    void setRowDone(std::function<void(int, int)> rowDone) { m_rowDone = std::move(rowDone); }

    const QString &month() const { return m_month; }

    struct Result
    {
        bool saved = false;
        QString error; // the server's text of a refused save
        int formulaErrors = 0;
        int rows = 0; // rows calculated
    };

    // Runs the formulas over the current row (allRows false) or over every row, then saves.
    // The sheet returns to the row that was current. Nothing happens when it is not open.
    Result run(plat::ClientDataSet &sheet, bool allRows);
    // The month's run: reads every pay row of the engine's month from the server into `rows`
    // (every department and person type, the sheet's columns), calculates them all and saves
    // them. A month that cannot be read is not saved, with the reason in the result.
    Result runMonth(plat::ClientDataSet &rows);
    // The calculation alone, without the save. An all-rows run calculates every row of the
    // sheet whatever its filter and sort order.
    int calculate(plat::ClientDataSet &sheet, bool allRows);
    // Rows the last calculation went through.
    int rowsCalculated() const { return m_rowsCalculated; }

    // The expression of one formula item for the sheet's current row, after every
    // substitution and duty expansion (for the formula errors and the tests); empty with the
    // reason in error when it cannot be built.
    QString expressionFor(plat::ClientDataSet &sheet, const QString &column, QString *error = nullptr);

    struct Segment;
    struct Formula;

private:
    void loadDefinitions();
    bool readMonth(plat::ClientDataSet &rows);
    Result save(plat::ClientDataSet &rows, int formulaErrors);
    void prepare(const plat::ClientDataSet &sheet);
    bool build(const Formula &f, const plat::ClientDataSet &sheet, QString &out, QString &error);
    QString employeeValue(const QString &empid, const QString &column, QChar kind);
    QString attendanceValue(const QString &empid, const QString &column, QChar kind);
    int calcRow(plat::ClientDataSet &sheet);
    void report(const Formula &f, const QString &error);
    bool fetch(const QString &sql, plat::ClientDataSet &into);

    PayrollServer m_server;
    TExprParser *m_parser;
    QString m_month;
    std::function<void(const QString &)> m_errors;
    std::function<void(const QString &)> m_status;
    std::function<void(int, int)> m_rowDone;

    bool m_loaded = false;
    struct Source
    {
        QString column;
        QString express;
    };
    QList<Source> m_sources; // formula items in calculation order
    struct Caption
    {
        QString text;   // lower-cased, trimmed
        int kind = 0;   // 0 wage item, 1 employee value, 2 attendance value
        QString column;
        QChar type;     // n, d, c, b
    };
    QList<Caption> m_captions; // longest first
    TaxBrackets m_brackets;

    struct Snapshot;
    std::unique_ptr<Snapshot> m_employees;
    std::unique_ptr<Snapshot> m_attendance;
    QList<Formula> m_formulas;
    QStringList m_preparedFields; // the sheet's fields the formulas were prepared for
    int m_rowsCalculated = 0;
};

} // namespace wage
