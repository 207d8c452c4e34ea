/*
 * Computes wage items on a sheet data set from formulas stored in sysFields, then passes the sheet
 * to a save callback. loadDefinitions reads the formulas and the captions naming wage, employee
 * and attendance columns, once per engine. prepare turns each formula into segments for the
 * sheet's fields and checks syntax once. build fills the segments with one row's values and
 * expands tax duty calls, and calcRow evaluates and stores each result. calculate and run drive
 * this over one row or all rows and restore filter, sort and position; employee and attendance
 * rows are fetched lazily and cached.
 */
#include "PayrollEngine.h"

#include "ClientDataSet.h"
#include "SqlQuote.h"
#include "formula/ExprParser.h"
#include "formula/FormulaNames.h"
#include "items/WageItemRules.h"

#include "Abort.h"
#include "InputError.h"
#include "Rounding.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace wage {

namespace {

// Formulas come in calcEqNo order, which is the order calcRow runs them. An item stored earlier on
// a row is read by any later formula that refers to it.
const QString kFormulaSql =
    QStringLiteral("select ColumneName,Express  from sysFields where tableeName='Wage' and InputType=1  order by calcEqNo ");
// Each caption row pairs the text table.column with a stored column name. The employee and
// attendance queries also return a column type.
const QString kWageCaptionSql = QStringLiteral(
    "select ltrim(tablecName+'.'+ColumncName) columncName,columneName from sysFields where tableeName='Wage'  ");
const QString kEmployeeCaptionSql = QStringLiteral(
    "select ltrim(tablecName+'.'+columncName) columncName,columneName,columntype from sysfields where tableeName='Employees'");
const QString kAttendanceCaptionSql = QStringLiteral(
    "select ltrim(tablecName+'.'+columncName) columncName,columneName,columntype from sysfields where tableeName='AttendMonth'");
const QString kEmployeeSql = QStringLiteral("select * from employees order by empid ");
// %1 receives the quoted month, so only that period's attendance is loaded.
const QString kAttendanceSql = QStringLiteral("select * from Attendmonth where kqzq=%1 order by empid");
const QString kLoadingText = QStringLiteral("正在生成临时数据,请稍候...");

enum SegmentKind { Literal, FieldRef, EmployeeRef, AttendanceRef };

bool isIdentStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool isIdentChar(QChar c) { return isIdentStart(c) || (c >= u'0' && c <= u'9'); }

// A negative number is bracketed so it stays valid after an operator: a value of -3 after a minus
// gives -(-3) rather than two minus signs in a row.
QString signedNumber(double v)
{
    const QString t = numberText(v);
    return v < 0 ? QLatin1Char('(') + t + QLatin1Char(')') : t;
}

// A date at midnight is written without a time and any other with seconds. An invalid date becomes
// an empty quoted text.
QString dateText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QStringLiteral("''");
    const bool withTime = dt.time() != QTime(0, 0);
    return plat::sqlQuoted(dt.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd")));
}

// A column's value as formula text.
QString valueText(plat::FieldType type, const plat::Variant &v)
{
    using plat::FieldType;
    // Null values get neutral text: 0 for numbers and booleans, a fixed date for dates, an empty
    // text for binary data, and quoted text for everything else.
    switch (type) {
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Decimal:
        return v.isEmptyOrNull() ? QStringLiteral("0") : signedNumber(v.toDouble());
    case FieldType::Boolean:
        return (!v.isEmptyOrNull() && v.toBool()) ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return v.isEmptyOrNull() ? QStringLiteral("'1988-01-01'") : dateText(v.toDateTime());
    case FieldType::Binary:
        return QStringLiteral("''");
    default:
        return plat::sqlQuoted(v.isEmptyOrNull() ? QString() : v.toString());
    }
}

// Keeps the type letters n, d, c and b, ignoring case and blanks. Any other type is treated as
// text, c.
QChar kindOf(const QString &columnType)
{
    const QString t = columnType.trimmed().toLower();
    if (t == u"n" || t == u"d" || t == u"c" || t == u"b")
        return t.at(0);
    return u'c';
}

} // namespace

// One piece of a prepared formula. It is either literal text copied as is, a sheet column read
// from the current row, or an employee or attendance value looked up by the row's Empid. type
// holds the caption's type letter, which formats the looked-up value.
struct PayrollEngine::Segment
{
    SegmentKind kind = Literal;
    QString text;   // literal text, or the column of an employee/attendance value
    int field = -1; // sheet field of a column reference
    QChar type;
};

struct PayrollEngine::Formula
{
    QString column;  // target item, as stored
    QString express; // lower-cased formula as stored (for messages)
    int target = -1; // sheet field, -1 when the sheet has none
    QList<Segment> segments;
    QString problem; // why the formula cannot run on any row (unknown caption, syntax)
};

// A fetched table indexed by lower-cased, trimmed Empid, where row returns -1 for an unknown id.
// When an Empid repeats, the last row wins because QHash::insert replaces the earlier entry.
struct PayrollEngine::Snapshot
{
    plat::ClientDataSet rows;
    QHash<QString, int> byEmpid;

    int row(const QString &empid) const { return byEmpid.value(empid.trimmed().toLower(), -1); }
    void index()
    {
        // A failed fetch or a table without Empid leaves the index empty, so every lookup misses.
        const int col = rows.isActive() ? rows.fieldIndex(QStringLiteral("Empid")) : -1;
        if (col < 0)
            return;
        for (int r = 0; r < rows.recordCount(); ++r)
            byEmpid.insert(rows.valueAt(r, col).toString().trimmed().toLower(), r);
    }
};

// Checks every Decimal value of every row against its column's definition and stops at the first
// value that does not fit, filling error and, if asked, fieldName. Other field types are not
// checked.
bool valuesFitColumns(const plat::ClientDataSet &sheet, QString &error, QString *fieldName)
{
    for (int f = 0; f < sheet.fieldCount(); ++f) {
        const plat::Field &field = sheet.field(f);
        if (field.type() != plat::FieldType::Decimal)
            continue;
        for (int r = 0; r < sheet.recordCount(); ++r) {
            // The platform's own rule for what a column holds, and its words.
            error = plat::fieldCannotHold(field.def(), sheet.valueAt(r, f), field.displayLabel());
            if (error.isEmpty())
                continue;
            if (fieldName)
                *fieldName = field.name();
            return false;
        }
    }
    return true;
}

PayrollEngine::PayrollEngine(PayrollServer server, TExprParser *parser, QString month)
    : m_server(std::move(server))
    , m_parser(parser)
    , m_month(std::move(month))
{
}

PayrollEngine::~PayrollEngine() = default;

bool PayrollEngine::fetch(const QString &sql, plat::ClientDataSet &into)
{
    // Returns false when no fetch callback is set, when the callback fails, or when the data set
    // did not open.
    return m_server.fetch && m_server.fetch(sql, into) && into.isActive();
}

void PayrollEngine::loadDefinitions()
{
    if (m_loaded)
        return;
    // m_loaded is set before the queries run, so a failed fetch is not retried by this engine.
    m_loaded = true;
    plat::ClientDataSet q;
    if (fetch(kFormulaSql, q))
        for (int r = 0; r < q.recordCount(); ++r) {
            const QString column = q.valueAt(r, 0).toString().trimmed();
            const QString express = q.valueAt(r, 1).toString().trimmed().toLower();
            // A later row of the same item replaces the formula but keeps its place.
            auto same = std::find_if(m_sources.begin(), m_sources.end(),
                                     [&](const Source &s) { return s.column.compare(column, Qt::CaseInsensitive) == 0; });
            // An empty formula removes the item's earlier formula. For example, rows (A,'x+1'),
            // (B,'y'), (A,'z') leave A = 'z' still placed before B.
            if (express.isEmpty()) {
                if (same != m_sources.end())
                    m_sources.erase(same);
            } else if (same != m_sources.end())
                same->express = express;
            else
                m_sources << Source{column, express};
        }
    // kind is 0 for wage, 1 for employee and 2 for attendance. Wage captions are always numeric,
    // n, while the others take their letter from the third column.
    auto addCaptions = [this](const QString &sql, int kind) {
        plat::ClientDataSet c;
        if (!fetch(sql, c))
            return;
        for (int r = 0; r < c.recordCount(); ++r) {
            const QString text = c.valueAt(r, 0).toString().trimmed().toLower();
            if (text.isEmpty())
                continue;
            m_captions << Caption{text, kind, c.valueAt(r, 1).toString().trimmed(),
                                  kind == 0 ? u'n' : kindOf(c.valueAt(r, 2).toString())};
        }
    };
    addCaptions(kWageCaptionSql, 0);
    addCaptions(kEmployeeCaptionSql, 1);
    addCaptions(kAttendanceCaptionSql, 2);
    // Sorts longest captions first, and stably, so captions of equal length keep their query
    // order. The first whole match found in prepare is therefore the longest one.
    std::stable_sort(m_captions.begin(), m_captions.end(),
                     [](const Caption &a, const Caption &b) { return a.text.size() > b.text.size(); });
}

void PayrollEngine::prepare(const plat::ClientDataSet &sheet)
{
    const QStringList fields = sheet.fieldNames();
    // The formulas are rebuilt only when the sheet's field names change or none were built yet.
    if (fields == m_preparedFields && !m_formulas.isEmpty())
        return;
    m_preparedFields = fields;
    m_formulas.clear();

    // Whole words of literal text that name a sheet column become references to it;
    // quoted texts are left alone.
    auto addLiteral = [&sheet](QList<Segment> &segs, const QString &text) {
        QString pending;
        // Quoted text runs to the matching quote, or to the end if there is none. A number such as
        // 1.5e3 takes in its letters so they are never read as a column, and calculated fields
        // never become references.
        for (int i = 0; i < text.size();) {
            const QChar c = text.at(i);
            if (c == u'\'' || c == u'"') {
                int j = i + 1;
                while (j < text.size() && text.at(j) != c)
                    ++j;
                pending += text.mid(i, j + 1 - i);
                i = j + 1;
            } else if (isIdentStart(c)) {
                int j = i + 1;
                while (j < text.size() && isIdentChar(text.at(j)))
                    ++j;
                const QString word = text.mid(i, j - i);
                const int field = sheet.fieldIndex(word);
                if (field >= 0 && !sheet.field(field).isCalculated()) {
                    // Pending literal text is flushed before the reference so the order of the
                    // pieces is kept.
                    if (!pending.isEmpty())
                        segs << Segment{Literal, pending, -1, {}};
                    pending.clear();
                    segs << Segment{FieldRef, word, field, {}};
                } else
                    pending += word;
                i = j;
            } else if (c.isDigit()) {
                int j = i + 1;
                while (j < text.size() && (isIdentChar(text.at(j)) || text.at(j) == u'.'))
                    ++j;
                pending += text.mid(i, j - i);
                i = j;
            } else {
                pending += c;
                ++i;
            }
        }
        if (!pending.isEmpty())
            segs << Segment{Literal, pending, -1, {}};
    };

    QStringList captions;
    for (const Caption &c : std::as_const(m_captions))
        captions << c.text;
    // Every name a formula holds is a caption, a column of the sheet or a function; anything
    // else would compute as an empty value.
    auto isColumn = [&sheet](const QString &name) {
        const int field = sheet.fieldIndex(name);
        return field >= 0 && !sheet.field(field).isCalculated();
    };

    for (const Source &src : std::as_const(m_sources)) {
        Formula f;
        f.column = src.column;
        f.express = src.express;
        f.target = sheet.fieldIndex(src.column);
        const QString &text = src.express;
        QString literal;
        // splitFormula separates comments, literal parts and code parts. Only code parts are
        // searched for captions.
        for (const formula::TextPart &part : formula::splitFormula(text)) {
            if (part.kind == formula::TextPart::Comment) {
                literal += QLatin1Char(' '); // a comment is no part of the value
                continue;
            }
            if (part.kind == formula::TextPart::Literal) {
                literal += text.mid(part.from, part.size);
                continue;
            }
            const qsizetype end = part.from + part.size;
            // Each position either starts a caption or adds one character to the pending literal.
            for (qsizetype i = part.from; i < end;) {
                // The longest caption that is whole here: "工资.基本" is no caption inside
                // "工资.基本工资".
                const QStringView code = QStringView(text).first(end);
                const Caption *hit = nullptr;
                for (const Caption &c : std::as_const(m_captions))
                    if (wage::wholeCaptionAt(code, i, c.text, Qt::CaseSensitive)) {
                        hit = &c;
                        break;
                    }
                // An attendance figure of a type other than number or text stays as written.
                if (!hit || (hit->kind == 2 && hit->type != u'n' && hit->type != u'c')) {
                    // A skipped attendance caption is copied whole, so no shorter caption inside
                    // it can match its tail.
                    const qsizetype len = hit ? hit->text.size() : 1;
                    literal += text.mid(i, len);
                    i += len;
                    continue;
                }
                // The text gathered so far is resolved into column references before the caption's
                // own segment is added.
                addLiteral(f.segments, literal);
                literal.clear();
                i += hit->text.size();
                if (hit->kind == 0) {
                    // A wage item: its column, a reference when the sheet shows it.
                    addLiteral(f.segments, hit->column.toLower());
                } else {
                    // Employee and attendance captions are resolved on each row by its Empid,
                    // using the caption's type letter.
                    f.segments << Segment{hit->kind == 1 ? EmployeeRef : AttendanceRef, hit->column, -1, hit->type};
                }
            }
        }
        addLiteral(f.segments, literal);
        if (m_parser) {
            QString sample, numeric; // the formula as checked: captions stand as names (or 0), comments left out
            // A non-empty problem makes calculate report the formula once, and calcRow then skips
            // it.
            f.problem = formula::captionFormulaProblem(*m_parser, text, captions, isColumn, &sample, &numeric);
            // The syntax does not depend on the row: check it once.
            const QString reason = f.problem.isEmpty() ? m_parser->CheckSyntax(sample) : QString();
            // A tax call short of a bracket ("duty" named alone included) keeps its own message,
            // given as the call is expanded.
            QString dutyError;
            // When the check fails and the sample uses duty, a bracket message from the tax
            // expansion clears the problem. The formula then runs, and build reports that message
            // on each row.
            const bool dutyBracket = (!reason.isEmpty() || !f.problem.isEmpty()) && sample.contains(QStringLiteral("duty"))
                && !TaxBrackets().expand(numeric, &dutyError) && dutyError.contains(QStringLiteral("括号"));
            if (dutyBracket)
                f.problem.clear();
            else if (!reason.isEmpty())
                f.problem = QStringLiteral("公式语法错误:") + reason;
        }
        m_formulas << f;
    }
}

// Loads all employees on the first reference and reports the wait through the status callback. A
// missing employee or column gives today's date for d, 0 for n and b, and an empty text otherwise.
// A present but empty date gives an empty text.
QString PayrollEngine::employeeValue(const QString &empid, const QString &column, QChar kind)
{
    if (!m_employees) {
        m_employees = std::make_unique<Snapshot>();
        if (m_status)
            m_status(kLoadingText);
        fetch(kEmployeeSql, m_employees->rows);
        m_employees->index();
    }
    const int row = m_employees->row(empid);
    const int col = m_employees->rows.isActive() ? m_employees->rows.fieldIndex(column) : -1;
    if (row < 0 || col < 0) {
        switch (kind.unicode()) {
        case u'd':
            return plat::sqlQuoted(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        case u'n':
        case u'b':
            return QStringLiteral("0");
        default:
            return QStringLiteral("''");
        }
    }
    const plat::Variant &v = m_employees->rows.valueAt(row, col);
    switch (kind.unicode()) {
    case u'n':
        return v.isEmptyOrNull() ? QStringLiteral("0") : signedNumber(v.toDouble());
    case u'd':
        return v.isEmptyOrNull() ? QStringLiteral("''") : dateText(v.toDateTime());
    case u'b':
        return (!v.isEmptyOrNull() && v.toBool()) ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return plat::sqlQuoted(v.isEmptyOrNull() ? QString() : v.toString());
    }
}

// Loads the attendance of m_month once. Unlike employee values, a missing row or column is treated
// as empty: 0 for n and an empty quoted text for every other type.
QString PayrollEngine::attendanceValue(const QString &empid, const QString &column, QChar kind)
{
    if (!m_attendance) {
        m_attendance = std::make_unique<Snapshot>();
        if (m_status)
            m_status(kLoadingText);
        fetch(kAttendanceSql.arg(plat::sqlQuoted(m_month)), m_attendance->rows);
        m_attendance->index();
    }
    const int row = m_attendance->row(empid);
    const int col = m_attendance->rows.isActive() ? m_attendance->rows.fieldIndex(column) : -1;
    const plat::Variant v = (row < 0 || col < 0) ? plat::Variant() : m_attendance->rows.valueAt(row, col);
    if (kind == u'n')
        return v.isEmptyOrNull() ? QStringLiteral("0") : signedNumber(v.toDouble());
    return plat::sqlQuoted(v.isEmptyOrNull() ? QString() : v.toString());
}

// Joins the segments into expression text for the current row, where a negative column value
// arrives bracketed. Empid is read at most once, and only when an employee or attendance segment
// appears.
bool PayrollEngine::build(const Formula &f, const plat::ClientDataSet &sheet, QString &out, QString &error)
{
    out.clear();
    QString empid;
    bool empidRead = false;
    for (const Segment &s : f.segments) {
        switch (s.kind) {
        case Literal:
            out += s.text;
            break;
        case FieldRef: {
            const plat::Field &field = sheet.field(s.field);
            out += valueText(field.type(), field.value());
            break;
        }
        case EmployeeRef:
        case AttendanceRef:
            if (!empidRead) {
                if (const plat::Field *e = sheet.findField(QStringLiteral("Empid")))
                    empid = e->asString();
                empidRead = true;
            }
            out += s.kind == EmployeeRef ? employeeValue(empid, s.text, s.type) : attendanceValue(empid, s.text, s.type);
            break;
        }
    }
    // Text containing duty, in any case, goes through the loaded tax brackets. A failed expansion
    // fails the formula with the expansion's message in error.
    if (out.contains(QStringLiteral("duty"), Qt::CaseInsensitive)) {
        const std::optional<QString> expanded = m_brackets.expand(out, &error);
        if (!expanded)
            return false;
        out = *expanded;
    }
    return true;
}

void PayrollEngine::report(const Formula &f, const QString &error)
{
    if (m_errors)
        m_errors(QStringLiteral("公式计算错误:\r\n公式=") + f.column.toLower() + QLatin1Char('=') + f.express
                 + QStringLiteral("\r\n\r\n出错信息如下:\r\n") + error + QStringLiteral("\r\n请检查公式和数据的合法性!"));
}

// Evaluates every runnable formula on the current row in order and returns how many failed. A
// failed formula leaves its item's value unchanged.
int PayrollEngine::calcRow(plat::ClientDataSet &sheet)
{
    int failures = 0;
    QString expr, error;
    for (const Formula &f : std::as_const(m_formulas)) {
        if (!f.problem.isEmpty())
            continue; // reported once for the run; the item keeps its value
        if (!build(f, sheet, expr, error)) {
            // A malformed tax call fails the formula: its item keeps its value.
            if (m_errors)
                m_errors(error);
            ++failures;
            continue;
        }
        // Abort is rethrown and ends the run. Any other exception is reported for this formula,
        // and the row goes on with the next one.
        try {
            if (f.target < 0)
                throw plat::DataSetError(QStringLiteral("字段 '%1' 不存在").arg(f.column));
            if (!m_parser)
                throw plat::DataSetError(QStringLiteral("没有公式解析器"));
            plat::Field &target = sheet.field(f.target);
            m_parser->SetExpr(expr);
            m_parser->ParseExpr();
            using plat::FieldType;
            plat::Variant value;
            switch (target.type()) {
            case FieldType::Text:
            case FieldType::Memo:
                value = plat::Variant(m_parser->CalcExpr().toString());
                break;
            case FieldType::Integer:
            case FieldType::Float:
            case FieldType::Decimal: {
                const plat::Variant r = m_parser->CalcExpr();
                // A null result or an empty text counts as 0.
                double d = r.isEmptyOrNull() || (r.isText() && r.toString().isEmpty()) ? 0.0 : r.toDouble();
                // Stored as the column keeps it (its scale, halves away from zero), so the
                // saved value is the value the server holds and the save has nothing to
                // correct.
                if (target.type() == FieldType::Decimal && target.scale() >= 0)
                    d = plat::roundHalfAway(d, target.scale());
                else if (target.type() == FieldType::Integer)
                    d = plat::roundHalfAway(d, 0);
                const plat::Variant old = target.value();
                if (!old.isEmptyOrNull() && old.toDouble() == d)
                    continue; // unchanged: the row is not sent again
                value = plat::Variant(d);
                break;
            }
            case FieldType::Date:
            case FieldType::DateTime:
            case FieldType::Time:
                value = plat::Variant(m_parser->CalcExpr().toString());
                break;
            case FieldType::Boolean:
                value = plat::Variant(m_parser->CalcExpr().toBool());
                break;
            // Other column types are left untouched.
            default:
                continue;
            }
            // The row enters edit only when some value is actually set, and it is posted once
            // after all formulas have run.
            if (sheet.state() == plat::DataSetState::Browse)
                sheet.edit();
            target.setValue(value);
        } catch (const plat::Abort &) {
            throw;
        } catch (const std::exception &e) {
            report(f, QString::fromUtf8(e.what()));
            ++failures;
        }
    }
    if (sheet.state() == plat::DataSetState::Edit)
        sheet.post();
    return failures;
}

int PayrollEngine::calculate(plat::ClientDataSet &sheet, bool allRows)
{
    if (!sheet.isActive())
        return 0;
    loadDefinitions();
    plat::ClientDataSet brackets;
    // Brackets are reloaded on each call. If they cannot be fetched they are emptied, so brackets
    // from an earlier run are not used.
    if (fetch(TaxBrackets::query(), brackets))
        m_brackets.load(brackets);
    else
        m_brackets.setBrackets({});
    prepare(sheet);
    if (m_status)
        m_status(QString());
    m_rowsCalculated = 0;

    int failures = 0;
    // A formula that cannot run on any row is reported once; its item keeps its values.
    for (const Formula &f : std::as_const(m_formulas))
        if (!f.problem.isEmpty()) {
            report(f, f.problem);
            ++failures;
        }

    // The destructor of Return restores the sheet even after an exception or the early one-row
    // return. It cancels an unposted edit, puts the sort and filter back, and returns to the
    // bookmark if it is still valid.
    const plat::Bookmark here = sheet.bookmark();
    // An all-rows run sees every row of the month in load order: a filter would hide rows
    // and a sort on a formula column would move rows under the cursor as their results
    // are stored. Both come back afterwards.
    const bool filtered = allRows && sheet.filtered();
    const QString index = sheet.indexFieldNames();
    const QString descending = sheet.descendingFieldNames();
    const bool sorted = allRows && !index.isEmpty();
    struct Return
    {
        plat::ClientDataSet &ds;
        plat::Bookmark at;
        bool filtered, sorted;
        QString index, descending;
        ~Return()
        {
            if (ds.state() != plat::DataSetState::Browse)
                ds.cancel();
            if (sorted)
                ds.setIndexFieldNames(index, descending);
            if (filtered)
                ds.setFiltered(true);
            if (ds.bookmarkValid(at))
                ds.gotoBookmark(at);
        }
    } back{sheet, here, filtered, sorted, index, descending};

    // A one-row run computes only the current row and keeps the filter and sort in place. An empty
    // sheet counts no rows.
    if (!allRows) {
        if (!sheet.isEmpty()) {
            failures += calcRow(sheet);
            m_rowsCalculated = 1;
        }
        return failures;
    }
    if (filtered)
        sheet.setFiltered(false);
    if (sorted)
        sheet.setIndexFieldNames(QString());
    // The total is taken after the filter is removed, so the progress callback counts every row of
    // the month.
    const int total = sheet.recordCount();
    for (sheet.first(); !sheet.eof(); sheet.next()) {
        failures += calcRow(sheet);
        ++m_rowsCalculated;
        if (m_rowDone)
            m_rowDone(m_rowsCalculated, total);
    }
    return failures;
}

// Calculates and then saves through the server callback even when some formulas failed. Without a
// save callback, r.saved keeps its initial value.
PayrollEngine::Result PayrollEngine::run(plat::ClientDataSet &sheet, bool allRows)
{
    Result r;
    if (!sheet.isActive())
        return r;
    r.formulaErrors = calculate(sheet, allRows);
    r.rows = m_rowsCalculated;
    if (m_server.save)
        r.saved = m_server.save(sheet, r.error);
    return r;
}

// Returns the text one item's formula would evaluate on the current row, with values and tax calls
// expanded. On failure it returns an empty text and sets error to the formula's problem, the build
// failure, or a missing item. If the brackets cannot be fetched, those loaded earlier are kept.
QString PayrollEngine::expressionFor(plat::ClientDataSet &sheet, const QString &column, QString *error)
{
    if (!sheet.isActive())
        return {};
    loadDefinitions();
    plat::ClientDataSet brackets;
    if (fetch(TaxBrackets::query(), brackets))
        m_brackets.load(brackets);
    prepare(sheet);
    for (const Formula &f : std::as_const(m_formulas))
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) {
            if (!f.problem.isEmpty()) {
                if (error)
                    *error = f.problem;
                return {};
            }
            QString out, err;
            if (!build(f, sheet, out, err)) {
                if (error)
                    *error = err;
                return {};
            }
            return out;
        }
    if (error)
        *error = QStringLiteral("没有公式项目 %1").arg(column);
    return {};
}

} // namespace wage
