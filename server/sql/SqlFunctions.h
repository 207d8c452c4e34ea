// SqlFunctions: the functions and collations the engine registers on every
// connection, and the value helpers they share with the executor.
//
//  collations  TCI  text ignoring ASCII letter case and trailing blanks
//              TDT  date-times as instants (both sides parsed)
//  functions   getdate, len, charindex, zt_left, zt_right, space, replicate,
//              ceiling, floor, round (half away from zero on the decimal
//              value), isnumeric, datalength, year, month, day, zt_datepart,
//              zt_dateadd, zt_datediff, zt_datename, zt_convert, zt_str,
//              patindex, ascii, stuff, reverse, quotename, replace and like
//              (letters ignoring case; T-SQL patterns: [set], [^set], [a-z]),
//              object_id, and the
//              write-side canonicalisers zt_dt, zt_round, zt_bit used by the
//              generated triggers.
#pragma once

#include <QString>

struct sqlite3;

namespace zentor {

struct DateParts
{
    int y = 1900, mo = 1, d = 1, h = 0, mi = 0, s = 0, ms = 0;
};

// Parses the date-time literal forms the client sends; empty or blank text is
// 1900-01-01 (as the original database takes it). False when no date-time.
bool parseDateTime(const char *text, int len, DateParts &out);
// "yyyy-MM-dd HH:mm:ss.zzz"
QByteArray formatDateTime(const DateParts &p);
// The same 23 characters written to out (years 0 to 9999), with no allocation.
constexpr int kDateTimeTextLength = 23;
void formatDateTime(const DateParts &p, char *out);
// Days since 1899-12-30 with the time as a fraction (the client's date-time value).
double dayCount(const DateParts &p);
DateParts fromDayCount(double days);

// Half away from zero on the shortest decimal text of v (so 1.005 -> 1.01);
// the platform's rounding, with a negative scale taken as 0.
double roundHalfAway(double v, int scale);

// Registers every collation and function on db; false on failure.
bool registerSqlFunctions(sqlite3 *db);

} // namespace zentor
