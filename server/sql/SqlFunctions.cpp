// SqlFunctions: collations and functions registered on each connection.
#include "SqlFunctions.h"

#include "platform/core/Rounding.h"

#include <QDate>
#include <QDateTime>
#include <QStringEncoder>
#include <QUuid>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace zentor {

// ---------------------------------------------------------------- date-times

static int digits(const char *p, int len, int &i, int maxDigits, int &value)
{
    // Reads at most maxDigits decimal digits starting at p[i], moves i past them and returns how
    // many it read; value is 0 when it read none. Example: "2024-3" with i = 0 and maxDigits 8
    // stops at '-', giving value 2024, a count of 4 and i = 4.
    int n = 0;
    value = 0;
    while (i < len && n < maxDigits && p[i] >= '0' && p[i] <= '9') {
        value = value * 10 + (p[i] - '0');
        ++i;
        ++n;
    }
    return n;
}

// Accepts years 1 to 9999 with Gregorian leap years: 2000 and 2024 have a February 29, while 1900
// and 2023 do not.
static bool validDate(int y, int m, int d)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The form the server itself stores and most clients send ("2024-03-05", "2024-03-05
// 08:30:00", "2024-03-05 08:30:00.120"), read by position: every date cell of a result
// passes here. False when the text has another form (the general reader takes it then).
static bool parseCanonical(const char *p, int len, DateParts &out)
{
    // Only three lengths are tried here: date only, date with seconds, and date with milliseconds.
    // Anything else goes to the general reader in parseDateTime.
    if (len != 10 && len != 19 && len != 23)
        return false;
    const auto num = [p](int at, int n, int &v) {
        v = 0;
        for (int k = at; k < at + n; ++k) {
            if (p[k] < '0' || p[k] > '9')
                return false;
            v = v * 10 + (p[k] - '0');
        }
        return true;
    };
    // The positions are fixed: the dashes must sit at 4 and 7 and every other character of a field
    // must be a digit. So "2024-3-05" (length 9) and "2024/03/05" are refused here.
    if (p[4] != '-' || p[7] != '-' || !num(0, 4, out.y) || !num(5, 2, out.mo) || !num(8, 2, out.d))
        return false;
    // A 'T' is accepted in place of the blank, so the ISO text "2024-03-05T08:30:00" also reads
    // here.
    if (len > 10) {
        if ((p[10] != ' ' && p[10] != 'T') || p[13] != ':' || p[16] != ':' || !num(11, 2, out.h)
            || !num(14, 2, out.mi) || !num(17, 2, out.s))
            return false;
        if (len == 23 && (p[19] != '.' || !num(20, 3, out.ms)))
            return false;
    }
    // The day is not checked here; parseDateTime tests the date with validDate after this returns
    // true.
    return out.h < 24 && out.mi < 60 && out.s < 60;
}

// Reads "h:mm[:ss[.fff]]" with an optional AM/PM, starting at p[i] and moving i forward, with one
// or two digits per field. On failure i is not set back.
static bool parseTime(const char *p, int len, int &i, DateParts &out)
{
    int v = 0;
    if (digits(p, len, i, 2, v) == 0)
        return false;
    out.h = v;
    if (i >= len || p[i] != ':')
        return false;
    ++i;
    if (digits(p, len, i, 2, v) == 0)
        return false;
    out.mi = v;
    if (i < len && p[i] == ':') {
        ++i;
        if (digits(p, len, i, 2, v) == 0)
            return false;
        out.s = v;
        // A fraction is accepted after '.' or ':'. Only its first three digits count and shorter
        // ones are padded, so ".12" gives 120 ms and ".1234" gives 123 ms (cut, not rounded).
        if (i < len && (p[i] == '.' || p[i] == ':')) {
            ++i;
            int n = 0, frac = 0;
            while (i < len && p[i] >= '0' && p[i] <= '9') {
                if (n < 3) {
                    frac = frac * 10 + (p[i] - '0');
                    ++n;
                }
                ++i;
            }
            while (n < 3) {
                frac *= 10;
                ++n;
            }
            out.ms = frac;
        }
    }
    while (i < len && p[i] == ' ')
        ++i;
    // AM/PM may follow after blanks, in any letter case. 12 AM becomes hour 0, 12 PM stays 12, and
    // 1 to 11 PM add 12, so "1:05 PM" gives 13:05.
    if (i + 1 < len && (p[i] == 'A' || p[i] == 'a' || p[i] == 'P' || p[i] == 'p') && (p[i + 1] == 'M' || p[i + 1] == 'm')) {
        const bool pm = p[i] == 'P' || p[i] == 'p';
        // With AM/PM the hour must be 1 to 12, so "13:00 PM" and "0:30 AM" are refused.
        if (out.h < 1 || out.h > 12)
            return false;
        if (pm && out.h < 12)
            out.h += 12;
        else if (!pm && out.h == 12)
            out.h = 0;
        i += 2;
    }
    // Ranges are checked only after the AM/PM step: "25:00" fails here, while "11:00 PM" has
    // already become 23.
    return out.h < 24 && out.mi < 60 && out.s < 60;
}

bool parseDateTime(const char *p, int len, DateParts &out)
{
    out = DateParts();
    // Most texts arrive in the stored form, so the fixed-position reader is tried first. Its date
    // must still pass validDate, so "2024-02-30" fails.
    if (parseCanonical(p, len, out))
        return validDate(out.y, out.mo, out.d);
    // The fast reader may have filled some fields before it rejected the text, so out is reset
    // before the general reader starts.
    out = DateParts();
    int i = 0;
    while (i < len && p[i] == ' ')
        ++i;
    // Trailing blanks and 'Z' letters are cut from the end, so "2024-03-05T08:30:00Z" reads as the
    // same time with no zone.
    while (len > i && (p[len - 1] == ' ' || p[len - 1] == 'Z'))
        --len;
    if (i >= len)
        return true; // blank: 1900-01-01
    int v = 0;
    const int start = i;
    // Up to eight leading digits decide the form. Eight digits give yyyymmdd; four followed by
    // '-', '/' or '.' give a separated date; one or two followed by ':' give a time only. Anything
    // else is no date.
    const int n = digits(p, len, i, 8, v);
    // "20240305" is split by division into 2024, 3 and 5.
    if (n == 8) {
        out.y = v / 10000;
        out.mo = v / 100 % 100;
        out.d = v % 100;
    } else if (n == 4 && i < len && (p[i] == '-' || p[i] == '/' || p[i] == '.')) {
        const char sep = p[i++];
        out.y = v;
        if (digits(p, len, i, 2, v) == 0)
            return false;
        out.mo = v;
        // The second separator must equal the first: "2024-03-05" and "2024/3/5" read, but
        // "2024-03/05" does not.
        if (i >= len || p[i] != sep)
            return false;
        ++i;
        if (digits(p, len, i, 2, v) == 0)
            return false;
        out.d = v;
    } else if (n >= 1 && n <= 2 && i < len && p[i] == ':') {
        // i goes back to the start so that parseTime reads the hour digits again; the date fields
        // keep their defaults.
        i = start; // time only: on 1900-01-01
        if (!parseTime(p, len, i, out))
            return false;
        return i == len;
    } else {
        return false;
    }
    if (!validDate(out.y, out.mo, out.d))
        return false;
    if (i == len)
        return true;
    // After a date, only a blank or a 'T' may start the time, and any run of them is skipped.
    if (p[i] != ' ' && p[i] != 'T')
        return false;
    while (i < len && (p[i] == ' ' || p[i] == 'T'))
        ++i;
    // A date that ends in a bare 'T' ("2024-03-05T") still reads, as midnight.
    if (i == len)
        return true;
    if (!parseTime(p, len, i, out))
        return false;
    // Anything left after the time, such as a zone offset or a second time, makes the whole text
    // no date.
    return i == len;
}

// Writes exactly 23 characters, "yyyy-MM-dd HH:mm:ss.zzz", with no terminating zero, so the
// caller's buffer must hold them all. Each field is zero-padded to its width; a value wider than
// its field keeps only its lowest digits.
void formatDateTime(const DateParts &p, char *out)
{
    // Digit by digit: every date cell of a saved change log passes here.
    const auto put = [&out](int v, int digits) {
        // Each field is filled from its right end, one division by ten per digit.
        for (int i = digits - 1; i >= 0; --i, v /= 10)
            out[i] = char('0' + v % 10);
        out += digits;
    };
    put(p.y, 4);
    *out++ = '-';
    put(p.mo, 2);
    *out++ = '-';
    put(p.d, 2);
    *out++ = ' ';
    put(p.h, 2);
    *out++ = ':';
    put(p.mi, 2);
    *out++ = ':';
    put(p.s, 2);
    *out++ = '.';
    put(p.ms, 3);
}

// Wraps the writer's output in a QByteArray of kDateTimeTextLength bytes. That constant has to
// match the 23 characters the writer puts.
QByteArray formatDateTime(const DateParts &p)
{
    char buf[kDateTimeTextLength];
    formatDateTime(p, buf);
    return QByteArray(buf, kDateTimeTextLength);
}

// Day zero of the day counts, as a Julian day number; fromDayCount adds its whole days to this.
static const qint64 kJulian18991230 = QDate(1899, 12, 30).toJulianDay();

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (the calendar QDate
// uses), by arithmetic: every date cell of a result passes here.
static qint64 daysFromCivil(int y, int m, int d)
{
    // January and February are counted as the last months of the previous year, so the leap day
    // falls at the end of the counting year. The day within that year then follows from the month
    // by a linear formula.
    y -= m <= 2 ? 1 : 0;
    // Subtracting 399 before dividing floors the division for negative years, where C++ division
    // would truncate toward zero.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Counts days since 1899-12-30, with the time as a fraction of a day: 2024-03-05 18:00 gives its
// whole day count plus 0.75.
double dayCount(const DateParts &p)
{
    static const qint64 k18991230 = daysFromCivil(1899, 12, 30);
    const qint64 days = daysFromCivil(p.y, p.mo, p.d) - k18991230;
    const double frac = (p.h * 3600000.0 + p.mi * 60000.0 + p.s * 1000.0 + p.ms) / 86400000.0;
    // For dates before day zero the time is subtracted rather than added, so 1899-12-29 06:00
    // gives -1.25; fromDayCount reads that back with the same rule.
    return days >= 0 ? days + frac : days - frac;
}

DateParts fromDayCount(double days)
{
    DateParts p;
    double whole = std::floor(days);
    double frac = days - whole;
    if (days < 0) { // negative day counts keep the time as a positive fraction of the day before zero
        whole = std::ceil(days);
        // Example: -1.25 gives whole = -1 and frac = 0.25, so the result is 1899-12-29 06:00.
        frac = whole - days;
    }
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    // Rounding to whole milliseconds can give a full day (a fraction such as 0.9999999999). That
    // day is carried into the next date at 00:00:00.000.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += 1;
    }
    // QDate does the calendar arithmetic for the date, starting from the Julian day.
    const QDate d = QDate::fromJulianDay(kJulian18991230 + qint64(whole));
    p.y = d.year();
    p.mo = d.month();
    p.d = d.day();
    p.h = int(ms / 3600000);
    p.mi = int(ms / 60000 % 60);
    p.s = int(ms / 1000 % 60);
    p.ms = int(ms % 1000);
    return p;
}

static DateParts nowParts()
{
    // Uses the server's local time, as QDateTime::currentDateTime gives it.
    const QDateTime now = QDateTime::currentDateTime();
    DateParts p;
    p.y = now.date().year();
    p.mo = now.date().month();
    p.d = now.date().day();
    p.h = now.time().hour();
    p.mi = now.time().minute();
    p.s = now.time().second();
    p.ms = now.time().msec();
    return p;
}

// ---------------------------------------------------------------- rounding

double roundHalfAway(double v, int scale)
{
    // A negative scale is treated as 0, so this never rounds to tens or hundreds. round() with a
    // negative length divides first to get that effect.
    return plat::roundHalfAway(v, scale < 0 ? 0 : scale);
}

// ---------------------------------------------------------------- collations

static int collateTci(void *, int la, const void *a, int lb, const void *b)
{
    // Collation TCI ignores trailing blanks and compares ASCII letters as lower case. All other
    // bytes, including each byte of a multi-byte UTF-8 character, compare by their unsigned value.
    // So "abc  " equals "ABC", while "Ä" and "ä" differ.
    const unsigned char *pa = static_cast<const unsigned char *>(a);
    const unsigned char *pb = static_cast<const unsigned char *>(b);
    while (la > 0 && pa[la - 1] == ' ')
        --la;
    while (lb > 0 && pb[lb - 1] == ' ')
        --lb;
    const int n = la < lb ? la : lb;
    for (int i = 0; i < n; ++i) {
        unsigned char ca = pa[i], cb = pb[i];
        if (ca >= 'A' && ca <= 'Z')
            ca += 32;
        if (cb >= 'A' && cb <= 'Z')
            cb += 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one trimmed text is a prefix of the other, the shorter sorts first: "ab" comes before
    // "abc".
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

static int collateTdt(void *, int la, const void *a, int lb, const void *b)
{
    const char *pa = static_cast<const char *>(a);
    const char *pb = static_cast<const char *>(b);
    // Collation TDT. Two texts already in the 23-character stored form compare bytewise. That
    // orders them as instants, because every field is zero-padded and the fields are in fixed
    // order.
    if (la == 23 && lb == 23 && pa[4] == '-' && pb[4] == '-' && pa[10] == ' ' && pb[10] == ' ') {
        const int c = memcmp(pa, pb, 23);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    DateParts da, db;
    const bool va = parseDateTime(pa, la, da);
    const bool vb = parseDateTime(pb, lb, db);
    // Otherwise both texts are parsed, so "2024-3-5" equals "2024-03-05 00:00:00.000". Two dates
    // then compare field by field, from year down to millisecond.
    if (va && vb) {
        const int ka[7] = {da.y, da.mo, da.d, da.h, da.mi, da.s, da.ms};
        const int kb[7] = {db.y, db.mo, db.d, db.h, db.mi, db.s, db.ms};
        for (int i = 0; i < 7; ++i)
            if (ka[i] != kb[i])
                return ka[i] < kb[i] ? -1 : 1;
        return 0;
    }
    // A text that is no date sorts after every text that is one.
    if (va != vb)
        return va ? -1 : 1;
    // Two texts that are both no dates compare bytewise; on a common prefix the shorter one comes
    // first.
    const int n = la < lb ? la : lb;
    const int c = memcmp(pa, pb, size_t(n));
    if (c)
        return c < 0 ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// ---------------------------------------------------------------- helpers

static QByteArray textArg(sqlite3_value *v)
{
    // Returns the value's text form as UTF-8 bytes. A number comes back as SQLite's text of it,
    // and a null as an empty array.
    const unsigned char *t = sqlite3_value_text(v);
    return QByteArray(reinterpret_cast<const char *>(t), sqlite3_value_bytes(v));
}

static bool dateArg(sqlite3_value *v, DateParts &p)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        // An integer in the yyyymmdd range is read as a date: 20240305 gives 2024-03-05, and an
        // impossible date such as 20240230 fails. Other integers within the bounds below are day
        // counts from 1899-12-30, so 1 gives 1899-12-31.
        if (i >= 10000101 && i <= 99991231) {
            p = DateParts();
            p.y = int(i / 10000);
            p.mo = int(i / 100 % 100);
            p.d = int(i % 100);
            return validDate(p.y, p.mo, p.d);
        }
        if (i <= -657435 || i >= 2958466)
            return false;
        p = fromDayCount(double(i)); // a day count as the client keeps date-times
        return true;
    }
    case SQLITE_FLOAT: {
        const double days = sqlite3_value_double(v);
        if (!(days > -657435 && days < 2958466)) // also NaN
            return false;
        p = fromDayCount(days);
        return true;
    }
    case SQLITE_TEXT: {
        const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        // Text goes through parseDateTime first, so a blank text is accepted as the blank-date
        // default.
        if (parseDateTime(t, n, p))
            return true;
        // a day count that reached a date-time column as text
        bool ok = false;
        const double days = QByteArray(t, n).trimmed().toDouble(&ok);
        if (ok && days > -657435 && days < 2958466) {
            p = fromDayCount(days);
            return true;
        }
        return false;
    }
    // Blobs and nulls are no dates. Callers test for null before calling, so a false here becomes
    // a conversion error.
    default:
        return false;
    }
}

static void resultDate(sqlite3_context *ctx, const DateParts &p)
{
    const QByteArray s = formatDateTime(p);
    // SQLITE_TRANSIENT makes SQLite copy the text, because s is freed when this function returns.
    sqlite3_result_text(ctx, s.constData(), int(s.size()), SQLITE_TRANSIENT);
}

static void dateError(sqlite3_context *ctx, sqlite3_value *v)
{
    // The message quotes the offending value in its text form, in the original database's wording.
    const QByteArray msg = "Conversion failed when converting date and/or time from character string: '" + textArg(v) + "'";
    sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
}

// Reads a value as a number. out always receives it as a double; for an integer or an integer
// text, isInt is set and iout holds the value exactly, so large integers keep every digit. Blank
// text counts as integer 0, and blobs and nulls are no numbers.
static bool numberArg(sqlite3_value *v, double &out, bool &isInt, sqlite3_int64 &iout)
{
    isInt = false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        isInt = true;
        iout = sqlite3_value_int64(v);
        out = double(iout);
        return true;
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        QByteArray t = textArg(v).trimmed();
        if (t.isEmpty()) {
            isInt = true;
            iout = 0;
            out = 0;
            return true;
        }
        bool ok = false;
        // Whole-number text is tried as a 64-bit integer first, so "12" gives integer 12. "12.5",
        // "1e3" and integers beyond 64 bits fall through to the double reader.
        iout = t.toLongLong(&ok);
        if (ok) {
            isInt = true;
            out = double(iout);
            return true;
        }
        out = t.toDouble(&ok);
        // "nan", "inf" and numbers beyond the double range are no numbers to the database.
        return ok && std::isfinite(out);
    }
    default:
        return false;
    }
}

static void numberError(sqlite3_context *ctx, sqlite3_value *v, const char *to)
{
    // The target type is named in the message, for example "Error converting data type varchar to
    // int: 'abc'".
    const QByteArray msg = QByteArray("Error converting data type varchar to ") + to + ": '" + textArg(v) + "'";
    sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
}

// Counts the bytes that lack the 10xxxxxx pattern of a UTF-8 continuation byte, which gives the
// number of characters: "中文" is 6 bytes and 2 characters.
static int utf8Chars(const unsigned char *s, int n)
{
    int c = 0;
    for (int i = 0; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80)
            ++c;
    return c;
}

// ---------------------------------------------------------------- functions

static void fnGetdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Registered as not deterministic, so SQLite does not treat two calls as one value.
    resultDate(ctx, nowParts());
}

static void fnLen(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const unsigned char *t = sqlite3_value_text(a[0]);
    int n = sqlite3_value_bytes(a[0]);
    // Trailing blanks do not count but leading ones do: len('ab  ') is 2 and len('  ab') is 4. The
    // count is in characters, not bytes.
    while (n > 0 && t[n - 1] == ' ')
        --n;
    sqlite3_result_int(ctx, utf8Chars(t, n));
}

static void fnDatalength(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Counts the bytes of the value's UTF-8 text, blanks included, so datalength('中 ') is 4. For a
    // number it is the length of its text.
    sqlite3_result_int(ctx, sqlite3_value_bytes(a[0]));
}

static void fnCharindex(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString needle = QString::fromUtf8(textArg(a[0]));
    const QString hay = QString::fromUtf8(textArg(a[1]));
    // The optional start position is 1-based; a start below 1 searches from the beginning.
    int from = argc > 2 ? sqlite3_value_int(a[2]) - 1 : 0;
    if (from < 0)
        from = 0;
    // The search ignores case. indexOf's -1 for "not found" becomes 0, and a hit at the first
    // character becomes 1. Positions count UTF-16 units.
    sqlite3_result_int(ctx, int(hay.indexOf(needle, from, Qt::CaseInsensitive)) + 1);
}

static void resultQString(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

static void fnLeft(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A negative count takes nothing and a count past the end takes the whole text. Counts are in
    // UTF-16 units.
    resultQString(ctx, QString::fromUtf8(textArg(a[0])).left(qMax(0, sqlite3_value_int(a[1]))));
}

static void fnRight(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultQString(ctx, QString::fromUtf8(textArg(a[0])).right(qMax(0, sqlite3_value_int(a[1]))));
}

static void fnSpace(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The count is clamped to 0..8000, so space(-1) gives an empty text and any larger count gives
    // 8000 blanks.
    resultQString(ctx, QString(qBound(0, sqlite3_value_int(a[0]), 8000), u' '));
}

static void fnReplicate(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The repeat count is clamped to 0..8000. The byte size is checked against the connection's
    // length limit before the text is built (sqlite3_limit with -1 only reads the limit), so an
    // oversized result reports "too big" instead of being built.
    const qint64 times = qBound(0, sqlite3_value_int(a[1]), 8000);
    if (qint64(sqlite3_value_bytes(a[0])) * times > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
        return sqlite3_result_error_toobig(ctx);
    resultQString(ctx, QString::fromUtf8(textArg(a[0])).repeated(times));
}

static void fnCeilFloor(sqlite3_context *ctx, sqlite3_value *v, bool ceil)
{
    double d;
    bool isInt;
    sqlite3_int64 i;
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (!numberArg(v, d, isInt, i))
        return numberError(ctx, v, "numeric");
    // Integers come back unchanged. Text such as "2.5" is read as a number first, so ceiling gives
    // 3.
    if (isInt)
        return sqlite3_result_int64(ctx, i);
    sqlite3_result_double(ctx, ceil ? std::ceil(d) : std::floor(d));
}

static void fnCeiling(sqlite3_context *ctx, int, sqlite3_value **a) { fnCeilFloor(ctx, a[0], true); }
static void fnFloor(sqlite3_context *ctx, int, sqlite3_value **a) { fnCeilFloor(ctx, a[0], false); }

static void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    double d;
    bool isInt;
    sqlite3_int64 i;
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (!numberArg(a[0], d, isInt, i))
        return numberError(ctx, a[0], "numeric");
    const int scale = argc > 1 ? sqlite3_value_int(a[1]) : 0;
    const bool truncate = argc > 2 && sqlite3_value_int(a[2]) != 0;
    // An integer with a non-negative length is already exact: round(7, 2) is 7.
    if (isInt && scale >= 0)
        return sqlite3_result_int64(ctx, i);
    // A negative length rounds to tens, hundreds and so on. round(1250, -2) divides to 12.5,
    // rounds half away from zero to 13 and gives 1300; with a non-zero third argument it truncates
    // to 1200 instead. An integer argument stays an integer.
    if (scale < 0) {
        const double f = std::pow(10.0, -scale);
        double r = truncate ? std::trunc(d / f) : roundHalfAway(d / f, 0);
        r *= f;
        return isInt ? sqlite3_result_int64(ctx, sqlite3_int64(r)) : sqlite3_result_double(ctx, r);
    }
    // A non-zero third argument truncates toward zero instead of rounding.
    if (truncate) {
        const double f = std::pow(10.0, scale);
        return sqlite3_result_double(ctx, std::trunc(d * f) / f);
    }
    sqlite3_result_double(ctx, roundHalfAway(d, scale));
}

static void fnIsnumeric(sqlite3_context *ctx, int, sqlite3_value **a)
{
    double d;
    bool isInt;
    sqlite3_int64 i;
    const int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_NULL)
        return sqlite3_result_int(ctx, 0);
    // Null and blank text are not numeric, although numberArg reads a blank as 0. "1e3" and " 12 "
    // are numeric.
    if (t == SQLITE_TEXT && textArg(a[0]).trimmed().isEmpty())
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, numberArg(a[0], d, isInt, i) ? 1 : 0);
}

static int datePart(const QByteArray &partIn, const DateParts &p, bool &ok)
{
    // The part keyword matches in any case, including the T-SQL abbreviations. For an unknown
    // part, ok is false and the callers raise an error.
    const QByteArray part = partIn.toLower();
    ok = true;
    if (part == "year" || part == "yy" || part == "yyyy")
        return p.y;
    if (part == "quarter" || part == "qq" || part == "q")
        return (p.mo - 1) / 3 + 1;
    if (part == "month" || part == "mm" || part == "m")
        return p.mo;
    if (part == "dayofyear" || part == "dy" || part == "y")
        return QDate(p.y, p.mo, p.d).dayOfYear();
    if (part == "day" || part == "dd" || part == "d")
        return p.d;
    // Week 1 is the Sunday-to-Saturday week that holds January 1. In 2024, where January 1 is a
    // Monday, January 6 (a Saturday) is in week 1 and January 7 (a Sunday) is in week 2.
    if (part == "week" || part == "wk" || part == "ww") {
        const QDate d(p.y, p.mo, p.d);
        const int jan1dow = QDate(p.y, 1, 1).dayOfWeek() % 7; // Sunday 0
        return (d.dayOfYear() + jan1dow - 1) / 7 + 1;
    }
    if (part == "weekday" || part == "dw")
        return QDate(p.y, p.mo, p.d).dayOfWeek() % 7 + 1; // Sunday 1
    if (part == "hour" || part == "hh")
        return p.h;
    if (part == "minute" || part == "mi" || part == "n")
        return p.mi;
    if (part == "second" || part == "ss" || part == "s")
        return p.s;
    if (part == "millisecond" || part == "ms")
        return p.ms;
    ok = false;
    return 0;
}

static void fnDatepart(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // The part is the first argument and the date the second. A null date gives null; a null part
    // reads as empty text and raises the date-part error.
    if (sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DateParts p;
    if (!dateArg(a[1], p))
        return dateError(ctx, a[1]);
    bool ok;
    const int v = datePart(textArg(a[0]), p, ok);
    if (!ok)
        return sqlite3_result_error(ctx, "Invalid date part", -1);
    sqlite3_result_int(ctx, v);
}

static void fnYMD(sqlite3_context *ctx, sqlite3_value *v, const char *part)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DateParts p;
    if (!dateArg(v, p))
        return dateError(ctx, v);
    bool ok;
    // The part here is fixed and known, so ok needs no check.
    sqlite3_result_int(ctx, datePart(part, p, ok));
}

static void fnYear(sqlite3_context *ctx, int, sqlite3_value **a) { fnYMD(ctx, a[0], "year"); }
static void fnMonth(sqlite3_context *ctx, int, sqlite3_value **a) { fnYMD(ctx, a[0], "month"); }
static void fnDay(sqlite3_context *ctx, int, sqlite3_value **a) { fnYMD(ctx, a[0], "day"); }

// Gives the length of a part in days, for the parts that add a fixed amount of time. Year, quarter
// and month are left out because their length varies; dateadd handles them as calendar months.
static double partLengthDays(const QByteArray &part, bool &ok)
{
    ok = true;
    if (part == "day" || part == "dd" || part == "d" || part == "dayofyear" || part == "dy" || part == "y" || part == "weekday" || part == "dw")
        return 1;
    if (part == "week" || part == "wk" || part == "ww")
        return 7;
    if (part == "hour" || part == "hh")
        return 1.0 / 24;
    if (part == "minute" || part == "mi" || part == "n")
        return 1.0 / 1440;
    if (part == "second" || part == "ss" || part == "s")
        return 1.0 / 86400;
    if (part == "millisecond" || part == "ms")
        return 1.0 / 86400000;
    ok = false;
    return 0;
}

static void fnDateadd(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[1]) == SQLITE_NULL || sqlite3_value_type(a[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DateParts p;
    if (!dateArg(a[2], p))
        return dateError(ctx, a[2]);
    const QByteArray part = textArg(a[0]).toLower();
    const sqlite3_int64 n = sqlite3_value_int64(a[1]);
    // -1 marks "not a month-based part". But month with n = -1 also yields -1, so the test below
    // checks the month keywords as well. Year and quarter counts are multiples of 12 and 3, so
    // they never produce -1.
    int months = -1;
    if (part == "year" || part == "yy" || part == "yyyy")
        months = int(n * 12);
    else if (part == "quarter" || part == "qq" || part == "q")
        months = int(n * 3);
    else if (part == "month" || part == "mm" || part == "m")
        months = int(n);
    if (months != -1 || part == "month" || part == "mm" || part == "m") {
        // Months are added from the first of the month, then the day is clamped to the new month's
        // length. So 2024-01-31 plus one month gives 2024-02-29, and 2024-02-29 plus one year
        // gives 2025-02-28. The time of day is kept.
        QDate d = QDate(p.y, p.mo, 1).addMonths(months);
        const int day = qMin(p.d, d.daysInMonth());
        p.y = d.year();
        p.mo = d.month();
        p.d = day;
        return resultDate(ctx, p);
    }
    bool ok;
    const double len = partLengthDays(part, ok);
    if (!ok)
        return sqlite3_result_error(ctx, "Invalid date part", -1);
    // Work in whole milliseconds so that adding seconds does not drift.
    const double days = dayCount(p);
    // Other parts shift the day count: adding 90 minutes adds 90/1440 of a day.
    const double shifted = days + double(n) * len;
    resultDate(ctx, fromDayCount(std::round(shifted * 86400000.0) / 86400000.0));
}

// zt_dtadd(d, days): a date-time plus a number of days (d + n on the original).
static void fnDtadd(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DateParts p;
    if (!dateArg(a[0], p))
        return dateError(ctx, a[0]);
    // The second argument may carry a fraction, so 0.5 adds twelve hours. The result is rounded to
    // whole milliseconds, as in dateadd.
    const double shifted = dayCount(p) + sqlite3_value_double(a[1]);
    resultDate(ctx, fromDayCount(std::round(shifted * 86400000.0) / 86400000.0));
}

static void fnDatediff(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[1]) == SQLITE_NULL || sqlite3_value_type(a[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DateParts p1, p2;
    if (!dateArg(a[1], p1))
        return dateError(ctx, a[1]);
    if (!dateArg(a[2], p2))
        return dateError(ctx, a[2]);
    const QByteArray part = textArg(a[0]).toLower();
    // Year, quarter and month count the calendar boundaries crossed and ignore everything else.
    // From 2023-12-31 to 2024-01-01 is one year; from 2024-01-01 to 2024-12-31 is zero.
    if (part == "year" || part == "yy" || part == "yyyy")
        return sqlite3_result_int64(ctx, p2.y - p1.y);
    if (part == "quarter" || part == "qq" || part == "q")
        return sqlite3_result_int64(ctx, (p2.y * 4 + (p2.mo - 1) / 3) - (p1.y * 4 + (p1.mo - 1) / 3));
    // Months are counted as year*12 + month, so from 2024-01-31 to 2024-02-01 is 1.
    if (part == "month" || part == "mm" || part == "m")
        return sqlite3_result_int64(ctx, (p2.y * 12 + p2.mo) - (p1.y * 12 + p1.mo));
    // Boundaries crossed: compare the values truncated to the part.
    const qint64 d1 = QDate(p1.y, p1.mo, p1.d).toJulianDay();
    const qint64 d2 = QDate(p2.y, p2.mo, p2.d).toJulianDay();
    if (part == "day" || part == "dd" || part == "d" || part == "dayofyear" || part == "dy" || part == "y" || part == "weekday" || part == "dw")
        return sqlite3_result_int64(ctx, d2 - d1);
    if (part == "week" || part == "wk" || part == "ww") // weeks start on Sunday
        return sqlite3_result_int64(ctx, ((d2 + 1) / 7) - ((d1 + 1) / 7));
    // Hours, minutes, seconds and milliseconds are counted on milliseconds since Julian day zero.
    // So from 08:59:59.999 to 09:00:00.000 is one hour, one minute and one second.
    const qint64 ms1 = d1 * 86400000LL + p1.h * 3600000LL + p1.mi * 60000LL + p1.s * 1000LL + p1.ms;
    const qint64 ms2 = d2 * 86400000LL + p2.h * 3600000LL + p2.mi * 60000LL + p2.s * 1000LL + p2.ms;
    // Floor division, so boundaries are counted the same way on either side of zero.
    auto floorDiv = [](qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    if (part == "hour" || part == "hh")
        return sqlite3_result_int64(ctx, floorDiv(ms2, 3600000) - floorDiv(ms1, 3600000));
    if (part == "minute" || part == "mi" || part == "n")
        return sqlite3_result_int64(ctx, floorDiv(ms2, 60000) - floorDiv(ms1, 60000));
    if (part == "second" || part == "ss" || part == "s")
        return sqlite3_result_int64(ctx, floorDiv(ms2, 1000) - floorDiv(ms1, 1000));
    if (part == "millisecond" || part == "ms")
        return sqlite3_result_int64(ctx, ms2 - ms1);
    sqlite3_result_error(ctx, "Invalid date part", -1);
}

// zt_dt(x): canonical date-time text of x (the write-side canonicaliser).
static void fnZtDt(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A blob is returned as it stands, without being checked as a date.
    if (t == SQLITE_BLOB)
        return sqlite3_result_value(ctx, a[0]);
    DateParts p;
    // Anything else must read as a date (text in any accepted form, or a day count); otherwise the
    // write fails with the conversion error.
    if (!dateArg(a[0], p))
        return dateError(ctx, a[0]);
    resultDate(ctx, p);
}

// zt_round(x, scale): decimal column value.
static void fnZtRound(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d;
    bool isInt;
    sqlite3_int64 i;
    if (!numberArg(a[0], d, isInt, i))
        return numberError(ctx, a[0], "numeric");
    // An integer whose magnitude is below 2^53 converts to a double exactly and needs no rounding.
    // Larger integers and all other numbers are rounded to the scale, half away from zero. Either
    // way the stored value is REAL.
    if (isInt && std::llabs(i) < (1LL << 53))
        return sqlite3_result_double(ctx, double(i));
    // A negative scale acts as 0 in roundHalfAway.
    sqlite3_result_double(ctx, roundHalfAway(d, sqlite3_value_int(a[1])));
}

// zt_bit(x): 0 or 1.
static void fnZtBit(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (t == SQLITE_TEXT) {
        // The texts "true" and "false", in any case and with blanks around them, and blank text
        // are checked before the number reader.
        const QByteArray s = textArg(a[0]).trimmed().toLower();
        if (s == "true")
            return sqlite3_result_int(ctx, 1);
        if (s == "false" || s.isEmpty())
            return sqlite3_result_int(ctx, 0);
    }
    double d;
    bool isInt;
    sqlite3_int64 i;
    if (!numberArg(a[0], d, isInt, i))
        return numberError(ctx, a[0], "bit");
    // Any non-zero number gives 1: "0.5" and -3 give 1, and "0" gives 0. Text that is not a number
    // raises the bit conversion error.
    sqlite3_result_int(ctx, d != 0 ? 1 : 0);
}

static QString numberText(double d, int scale)
{
    // With a scale, the text has exactly that many decimals after rounding: 12.5 at scale 2 is
    // "12.50". With a negative scale, std::to_chars writes the shortest text that reads back as
    // the same double, so 0.1 gives "0.1".
    if (scale >= 0)
        return QString::number(roundHalfAway(d, scale), 'f', scale);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// zt_divisor(x): x itself, the right side of every `/` and `%`; a zero raises the error
// the original database gives (SQLite would answer null).
static void fnZtDivisor(sqlite3_context *ctx, int, sqlite3_value **a)
{
    sqlite3_value *v = a[0];
    double d = 0;
    bool isInt = false;
    sqlite3_int64 i = 0;
    // A value counts as zero when it reads as the number 0 (0, 0.0, "0" or blank text). For
    // anything numberArg cannot read, such as a blob or non-number text, SQLite's own double
    // conversion is compared with 0 instead. Null is never zero and passes through, so x / null
    // stays null.
    const bool zero = sqlite3_value_type(v) != SQLITE_NULL && (numberArg(v, d, isInt, i) ? d == 0 : sqlite3_value_double(v) == 0);
    if (zero)
        return sqlite3_result_error(ctx, "Divide by zero error encountered.", -1);
    sqlite3_result_value(ctx, v);
}

// zt_convert(type, x [, style]): convert(type, x [, style]) and cast(x as type).
// The type is the T-SQL type text, e.g. "varchar(20)", "numeric(12,2)", "int".
// A fourth argument gives the scale of x when x is a decimal column (so that
// its text keeps the declared decimals).
static void fnZtConvert(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    // The type text is lower-cased and its blanks removed, so "NUMERIC (12, 2)" becomes
    // "numeric(12,2)".
    QByteArray type = textArg(a[0]).toLower();
    type.replace(' ', "");
    sqlite3_value *v = a[1];
    const int vt = sqlite3_value_type(v);
    if (vt == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int style = argc > 2 && sqlite3_value_type(a[2]) != SQLITE_NULL ? sqlite3_value_int(a[2]) : -1;
    const int srcScale = argc > 3 && sqlite3_value_type(a[3]) != SQLITE_NULL ? sqlite3_value_int(a[3]) : -1;
    // Defaults when there are no parentheses: no length, precision 18, scale 0.
    int len = -1, prec = 18, scale = 0;
    QByteArray base = type;
    const int paren = type.indexOf('(');
    if (paren >= 0) {
        base = type.left(paren);
        // The text between the parentheses is split on commas. "numeric(12,2)" gives base
        // "numeric", length and precision 12, scale 2; "varchar(max)" gives length -1, meaning no
        // limit.
        const QByteArray args = type.mid(paren + 1, type.size() - paren - 2);
        const QList<QByteArray> parts = args.split(',');
        if (parts.value(0) == "max")
            len = -1;
        else
            len = prec = parts.value(0).toInt();
        scale = parts.size() > 1 ? parts[1].toInt() : 0;
    }
    // Text targets. With a style, a date text is reformatted by that style; a text that is not a
    // date keeps its own text.
    if (base.contains("char") || base == "text" || base == "ntext" || base == "sysname") {
        QString s;
        if (vt == SQLITE_TEXT && style >= 0) {
            DateParts p;
            const QByteArray raw = textArg(v);
            // parseDateTime accepts a blank text as a date, so blanks are excluded here and stay
            // blank.
            if (parseDateTime(raw.constData(), int(raw.size()), p) && !raw.trimmed().isEmpty()) {
                char buf[40];
                switch (style) {
                // Style 23 gives the date alone, and 20 and 120 add the time to the second. 112,
                // 111 and 102 give the date without separators, with '/' and with '.'. 8 and 108
                // give the time alone. Any other style gives the full stored form.
                case 23: case 120: case 20:
                    if (style == 23)
                        snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.y, p.mo, p.d);
                    else
                        snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.y, p.mo, p.d, p.h, p.mi, p.s);
                    break;
                case 112: snprintf(buf, sizeof buf, "%04d%02d%02d", p.y, p.mo, p.d); break;
                case 111: snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.y, p.mo, p.d); break;
                case 102: snprintf(buf, sizeof buf, "%04d.%02d.%02d", p.y, p.mo, p.d); break;
                case 108: case 8: snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.h, p.mi, p.s); break;
                default: snprintf(buf, sizeof buf, "%s", formatDateTime(p).constData()); break;
                }
                s = QString::fromLatin1(buf);
            } else {
                s = QString::fromUtf8(raw);
            }
        } else if (vt == SQLITE_FLOAT) {
            // A float is written by numberText: with a source scale of 2, 3.5 becomes "3.50";
            // without a source scale it gets the shortest exact text.
            s = numberText(sqlite3_value_double(v), srcScale);
        } else if (vt == SQLITE_INTEGER && srcScale > 0) {
            s = numberText(double(sqlite3_value_int64(v)), srcScale);
        } else {
            s = QString::fromUtf8(textArg(v));
        }
        if (len < 0 && paren < 0)
            len = 30; // the original's default length for convert(varchar, x)
        // "varchar(max)" has parentheses, so it is never cut. The cut counts UTF-16 units.
        if (len > 0 && s.size() > len)
            s.truncate(len);
        return resultQString(ctx, s);
    }
    // Date targets accept anything dateArg reads; "date" drops the time.
    if (base == "datetime" || base == "smalldatetime" || base == "date" || base == "datetime2") {
        DateParts p;
        if (!dateArg(v, p))
            return dateError(ctx, v);
        if (base == "date")
            p.h = p.mi = p.s = p.ms = 0;
        return resultDate(ctx, p);
    }
    double d;
    bool isInt;
    sqlite3_int64 i;
    if (base == "int" || base == "bigint" || base == "smallint" || base == "tinyint") {
        // Text to an integer type. A number text is truncated toward zero ("12.9" gives 12,
        // "-12.9" gives -12). A text that is not a number but is a date gives its day number.
        if (vt == SQLITE_TEXT) {
            DateParts p;
            const QByteArray raw = textArg(v);
            if (!numberArg(v, d, isInt, i)) {
                // dayCount counts from 1899-12-30, so subtracting 2 counts from 1900-01-01, and
                // adding 0.5 before the floor rounds. So 1900-01-01 13:00 gives 1 and 1900-01-03
                // gives 2.
                if (parseDateTime(raw.constData(), int(raw.size()), p)) {
                    // Days since 1900-01-01, rounded to the nearer day as the original does.
                    return sqlite3_result_int64(ctx, sqlite3_int64(std::floor(dayCount(p) - 2.0 + 0.5)));
                }
                return numberError(ctx, v, "int");
            }
            if (isInt)
                return sqlite3_result_int64(ctx, i);
            return sqlite3_result_int64(ctx, sqlite3_int64(std::trunc(d)));
        }
        // Other values truncate the same way; a blob is no number and raises the int conversion
        // error.
        if (!numberArg(v, d, isInt, i))
            return numberError(ctx, v, "int");
        return isInt ? sqlite3_result_int64(ctx, i) : sqlite3_result_int64(ctx, sqlite3_int64(std::trunc(d)));
    }
    // bit follows zt_bit's rules, with x as its only argument.
    if (base == "bit")
        return fnZtBit(ctx, 1, &a[1]);
    if (!numberArg(v, d, isInt, i))
        return numberError(ctx, v, base.constData());
    // numeric and decimal round to the declared scale, half away from zero: convert(numeric(5,0),
    // 2.5) gives 3.
    if (base == "numeric" || base == "decimal")
        return sqlite3_result_double(ctx, roundHalfAway(d, scale));
    // money and smallmoney keep four decimals.
    if (base == "money" || base == "smallmoney")
        return sqlite3_result_double(ctx, roundHalfAway(d, 4));
    // Any other type name, float and real included, returns the number as a double without
    // rounding.
    sqlite3_result_double(ctx, d);
}

// object_id(name): an id when the table or view exists, else null.
// "tempdb..#x" and "#x" look among this connection's temporary tables.
static void fnObjectId(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // The optional second argument is not read.
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Only the last dotted part of the name is looked up: "dbo.Goods" looks for "Goods", and
    // "tempdb..#x" looks for "#x" among the connection's temporary tables.
    QByteArray name = textArg(a[0]).trimmed();
    bool temp = false;
    if (name.toLower().startsWith("tempdb.")) {
        name = name.mid(name.lastIndexOf('.') + 1);
        temp = true;
    } else {
        const int dot = name.lastIndexOf('.');
        if (dot >= 0)
            name = name.mid(dot + 1);
    }
    // Brackets around the name are removed, so "[Goods]" looks for "Goods".
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.mid(1, name.size() - 2);
    // A name that starts with '#' is looked up, '#' included, among the temporary tables, whether
    // or not tempdb was named.
    if (name.startsWith('#'))
        temp = true;
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    // Tables and views both count, and the name is compared ignoring ASCII case.
    const char *sql = temp
        ? "select rowid from sqlite_temp_master where type in ('table','view') and name = ?1 collate nocase"
        : "select rowid from sqlite_master where type in ('table','view') and name = ?1 collate nocase";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    // The rowid of the schema row is the id; for a temporary object it is raised by 1000000000.
    if (sqlite3_step(st) == SQLITE_ROW)
        sqlite3_result_int64(ctx, sqlite3_column_int64(st, 0) + (temp ? 1000000000LL : 0));
    else
        sqlite3_result_null(ctx);
    sqlite3_finalize(st);
}

static void fnNewid(sqlite3_context *ctx, int, sqlite3_value **)
{
    // A random UUID as upper-case text with dashes and without braces.
    resultQString(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// ---------------------------------------------------------------- patterns

// A text as code points folded for comparison (letters ignore case, as the
// original database's default collation does).
using CodePoints = QVarLengthArray<char32_t, 128>;

static void foldedCodePoints(sqlite3_value *v, CodePoints &out)
{
    const QString s = QString::fromUtf8(textArg(v));
    out.clear();
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s.at(i).unicode();
        // A surrogate pair is joined into one code point, so a character outside the BMP counts as
        // one for '_' and for ranges.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), s.at(++i).unicode());
        // ASCII letters are lowered directly and other characters are case-folded by Qt. So "É"
        // and "é" are equal in LIKE, while the TCI collation compares them as different bytes.
        if (c < 128) {
            if (c >= 'A' && c <= 'Z')
                c += 32;
        } else {
            c = QChar::toCaseFolded(c);
        }
        out.append(c);
    }
}

namespace {

// T-SQL LIKE: % any run, _ one character, [abc] [a-f] one of a set, [^abc]
// none of a set, and an optional escape character that makes the next
// pattern character literal. Matches the whole text.
class LikePattern
{
public:
    LikePattern(const CodePoints &p, char32_t escape, bool hasEscape) : p(p), esc(escape), hasEsc(hasEscape) {}

    bool matches(const char32_t *s, qsizetype n) const
    {
        // Matches left to right with a single backtrack point. On a mismatch it returns to just
        // after the last '%' and lets that '%' take one more text character. Example: 'a%c'
        // against "abcc" first matches 'c' at the third character, but text is still left when the
        // pattern ends, so the '%' takes one more and 'c' matches the fourth, giving true.
        const qsizetype m = p.size();
        qsizetype pi = 0, si = 0, starP = -1, starS = 0;
        while (si < n) {
            // A '%' records where to resume and consumes no text yet.
            if (pi < m && p[pi] == U'%') {
                starP = ++pi;
                starS = si;
                continue;
            }
            qsizetype len = 0;
            if (pi < m && one(pi, s[si], len)) {
                pi += len;
                ++si;
                continue;
            }
            // A mismatch with no earlier '%' ends the match.
            if (starP < 0)
                return false;
            pi = starP;
            si = ++starS;
        }
        // Once the text is used up, only '%' may remain in the pattern: 'ab%' matches "ab", but
        // 'ab_' does not.
        while (pi < m && p[pi] == U'%')
            ++pi;
        return pi == m;
    }

private:
    // Whether the pattern element at pi takes character c; len: the element's length.
    bool one(qsizetype pi, char32_t c, qsizetype &len) const
    {
        const qsizetype m = p.size();
        const char32_t k = p[pi];
        // The escape character makes the next pattern character literal: with escape '!', '!%'
        // matches only a '%'. An escape that is the last pattern character is matched as itself.
        if (hasEsc && k == esc && pi + 1 < m) {
            len = 2;
            return p[pi + 1] == c;
        }
        if (k == U'_') {
            len = 1;
            return true;
        }
        // A '[' with no closing ']' falls through and is matched as a literal '['.
        if (k == U'[') {
            qsizetype close = pi + 1;
            if (close < m && p[close] == U'^')
                ++close;
            if (close < m && p[close] == U']') // "[]" and "[^]" take a literal ']' first
                ++close;
            while (close < m && p[close] != U']')
                ++close;
            if (close < m) {
                len = close - pi + 1;
                qsizetype x = pi + 1;
                // From here the set is read element by element, and len covers the whole bracket
                // expression.
                const bool negate = p[x] == U'^' && x + 1 < close;
                if (negate)
                    ++x;
                bool in = false;
                for (; x < close; ++x) {
                    // "a-f" is a range of code points. A '-' first or last in the set, as in
                    // "[-a]" or "[a-]", is a literal.
                    if (x + 2 < close && p[x + 1] == U'-') {
                        in = in || (c >= p[x] && c <= p[x + 2]);
                        x += 2;
                    } else {
                        in = in || c == p[x];
                    }
                }
                return in != negate;
            }
        }
        // Any other character matches only itself.
        len = 1;
        return k == c;
    }

    const CodePoints &p;
    char32_t esc;
    bool hasEsc;
};

} // namespace

static void likeOnce(sqlite3_context *ctx, sqlite3_value **a, char32_t escape, bool hasEscape)
{
    // Folds both the pattern and the text afresh, for a single row.
    CodePoints pattern, text;
    foldedCodePoints(a[0], pattern);
    foldedCodePoints(a[1], text);
    sqlite3_result_int(ctx, LikePattern(pattern, escape, hasEscape).matches(text.constData(), text.size()) ? 1 : 0);
}

// like(pattern, text [, escape]): "text LIKE pattern [ESCAPE escape]".
static void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    // A null pattern, text or escape gives null.
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL
        || (argc > 2 && sqlite3_value_type(a[2]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    // The escape is folded like the pattern, so an upper-case escape still matches its folded form
    // in the pattern.
    char32_t escape = 0;
    if (argc > 2) {
        CodePoints e;
        foldedCodePoints(a[2], e);
        // After folding, the escape must be exactly one code point; an empty escape or a longer
        // one raises the error.
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "The escape of LIKE must be a single character", -1);
        escape = e[0];
    }
    // A constant pattern is folded once per statement, not once per row.
    auto *pattern = static_cast<CodePoints *>(sqlite3_get_auxdata(ctx, 0));
    // Auxdata slot 0 ties the folded pattern to argument 0; SQLite keeps it from row to row only
    // while that argument is constant.
    if (!pattern) {
        auto *folded = new CodePoints;
        foldedCodePoints(a[0], *folded);
        sqlite3_set_auxdata(ctx, 0, folded, [](void *p) { delete static_cast<CodePoints *>(p); });
        // The data is read back at once, because SQLite may delete it during sqlite3_set_auxdata
        // when it cannot keep it; a null here means it is gone.
        pattern = static_cast<CodePoints *>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) // not kept (the pattern is no constant): use it for this row only
            return likeOnce(ctx, a, escape, argc > 2);
    }
    CodePoints text;
    foldedCodePoints(a[1], text);
    // Only the pattern is cached; the escape is taken from this row's arguments each time.
    sqlite3_result_int(ctx, LikePattern(*pattern, escape, argc > 2).matches(text.constData(), text.size()) ? 1 : 0);
}

// patindex(pattern, text): where the pattern first matches (1-based), 0 when
// nowhere. The pattern names its own ends: '%x%' anywhere, 'x%' at the start.
static void fnPatindex(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    CodePoints pattern, text;
    foldedCodePoints(a[0], pattern);
    foldedCodePoints(a[1], text);
    // Only a leading '%' lets the match start later. The rest of the pattern must still match up
    // to the end of the text, so a trailing '%' is needed to match in the middle: patindex('%b%',
    // 'abc') is 2, while patindex('%b', 'abc') is 0.
    const bool anywhere = !pattern.isEmpty() && pattern[0] == U'%';
    if (anywhere)
        pattern.remove(0);
    const LikePattern like(pattern, 0, false);
    // Start positions run from 0 up to the text's length; the last one is the empty tail.
    const qsizetype last = anywhere ? text.size() : 0;
    for (qsizetype k = 0; k <= last; ++k)
        if (like.matches(text.constData() + k, text.size() - k))
            return sqlite3_result_int(ctx, k < text.size() ? int(k + 1) : 0);
    sqlite3_result_int(ctx, 0);
}

// str(number [, length [, decimals]]): the number rounded to `decimals`
// (default 0) and right-aligned in `length` characters (default 10); fewer
// decimals when it does not fit, and `length` asterisks when the whole part
// does not fit either.
static void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    // Any null argument gives null.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    double d = 0;
    bool isInt = false;
    sqlite3_int64 iv = 0;
    if (!numberArg(a[0], d, isInt, iv))
        return numberError(ctx, a[0], "float");
    if (isInt)
        d = double(iv);
    const int length = argc > 1 ? sqlite3_value_int(a[1]) : 10;
    // Decimals are clamped to 0..16 before the fitting loop.
    int decimals = argc > 2 ? qBound(0, sqlite3_value_int(a[2]), 16) : 0;
    // A length outside 1..8000 gives null.
    if (length <= 0 || length > 8000)
        return sqlite3_result_null(ctx);
    QString text;
    // Decimals are dropped one at a time until the text fits. str(123.456, 5, 2) tries "123.46" (6
    // characters) and then "123.5", which fits. At 0 decimals the loop stops whether or not the
    // text fits.
    for (;; --decimals) {
        text = QString::number(roundHalfAway(d, decimals), 'f', decimals);
        if (text.size() <= length || decimals == 0)
            break;
    }
    // Example: str(123456, 3) gives "***".
    if (text.size() > length)
        text = QString(length, u'*');
    // The result is right-aligned: str(12) gives eight blanks followed by "12".
    resultQString(ctx, text.rightJustified(length, u' '));
}

// zt_datename(part, date): a date part as text, with the month and weekday
// names of the Chinese-language server: months "01".."12", weekdays
// "星期一".."星期日"; other parts as their number.
static void fnDatename(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    DateParts p;
    if (!dateArg(a[1], p))
        return dateError(ctx, a[1]);
    const QByteArray part = textArg(a[0]).toLower();
    // The month is its number padded to two digits ("03"), not a name.
    if (part == "month" || part == "mm" || part == "m")
        return resultQString(ctx, QStringLiteral("%1").arg(p.mo, 2, 10, QChar(u'0')));
    if (part == "weekday" || part == "dw") {
        static const char16_t *const names[] = {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"};
        // The array starts at Monday because QDate numbers the days Monday 1 through Sunday 7.
        return resultQString(ctx, QString::fromUtf16(names[QDate(p.y, p.mo, p.d).dayOfWeek() - 1]));
    }
    bool ok;
    // Other parts give their datepart number as text; an unknown part raises the error.
    const int v = datePart(part, p, ok);
    if (!ok)
        return sqlite3_result_error(ctx, "Invalid date part", -1);
    resultQString(ctx, QString::number(v));
}

// ascii(text): the first byte of the first character in the client's code
// page (GBK for Chinese text), as the original database gives it.
static void fnAscii(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString s = QString::fromUtf8(textArg(a[0]));
    // Empty text gives null.
    if (s.isEmpty())
        return sqlite3_result_null(ctx);
    const QChar c = s.at(0);
    // A character below 128 is its own code.
    if (c.unicode() < 128)
        return sqlite3_result_int(ctx, c.unicode());
    // Any other character is encoded as GB18030 and its first byte returned; a surrogate pair is
    // encoded as one character. If the encoding yields no bytes, the result is 63.
    QStringEncoder gbk("GB18030");
    const QByteArray bytes = gbk.encode(s.left(c.isHighSurrogate() ? 2 : 1));
    sqlite3_result_int(ctx, bytes.isEmpty() ? 63 : int(static_cast<unsigned char>(bytes.at(0))));
}

// stuff(text, start, length, insert): length characters from start replaced
// by insert; null when start lies outside the text or length is negative.
static void fnStuff(sqlite3_context *ctx, int, sqlite3_value **a)
{
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    const QString s = QString::fromUtf8(textArg(a[0]));
    const int start = sqlite3_value_int(a[1]);
    const int length = sqlite3_value_int(a[2]);
    // start counts UTF-16 units from 1 and must lie within the text. A length past the end deletes
    // to the end: stuff('abcdef', 2, 3, 'XY') gives "aXYef" and stuff('abc', 2, 9, '') gives "a".
    if (start < 1 || start > s.size() || length < 0)
        return sqlite3_result_null(ctx);
    // A null insert only deletes.
    const QString insert = sqlite3_value_type(a[3]) == SQLITE_NULL ? QString() : QString::fromUtf8(textArg(a[3]));
    resultQString(ctx, s.left(start - 1) + insert + s.mid(qMin<qsizetype>(s.size(), qsizetype(start - 1) + length)));
}

static void fnReverse(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The text is reversed by code points, so the two halves of a surrogate pair keep their order.
    const QList<uint> points = QString::fromUtf8(textArg(a[0])).toUcs4();
    QString out;
    for (qsizetype i = points.size() - 1; i >= 0; --i)
        out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&points[i]), 1);
    resultQString(ctx, out);
}

// quotename(text [, quote]): text between [ ] (or the given quote), the
// closing quote doubled inside.
static void fnQuotename(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(a[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    const QString s = QString::fromUtf8(textArg(a[0]));
    const QString q = argc > 1 ? QString::fromUtf8(textArg(a[1])) : QStringLiteral("[");
    QChar open, close;
    // '[' or ']' quotes with brackets, '(' or ')' with parentheses, and a double quote, single
    // quote or backquote with itself. Any other quote gives null.
    if (q == QLatin1String("[") || q == QLatin1String("]"))
        open = u'[', close = u']';
    else if (q == QLatin1String("\"") || q == QLatin1String("'") || q == QLatin1String("`"))
        open = close = q.at(0);
    else if (q == QLatin1String("(") || q == QLatin1String(")"))
        open = u'(', close = u')';
    else
        return sqlite3_result_null(ctx);
    // A text longer than 128 characters gives null.
    if (s.size() > 128)
        return sqlite3_result_null(ctx);
    QString inner = s;
    // Only the closing quote is doubled: quotename('a]b') gives "[a]]b]".
    inner.replace(close, QString(2, close));
    resultQString(ctx, open + inner + close);
}

// replace(text, search, with): every occurrence of search, found ignoring
// letter case as the original database's collation does; an empty search
// changes nothing.
static void fnReplace(sqlite3_context *ctx, int, sqlite3_value **a)
{
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    QString text = QString::fromUtf8(textArg(a[0]));
    const QString search = QString::fromUtf8(textArg(a[1]));
    // Occurrences are found ignoring case and the replacement is inserted as given: replace('aXa',
    // 'x', 'y') gives "aya".
    if (!search.isEmpty())
        text.replace(search, QString::fromUtf8(textArg(a[2])), Qt::CaseInsensitive);
    resultQString(ctx, text);
}

bool registerSqlFunctions(sqlite3 *db)
{
    // det marks functions whose result depends only on their arguments, which lets SQLite use them
    // in index expressions and fold repeated calls. nondet is used for getdate, newid and
    // zt_divisor. object_id carries neither flag.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const int nondet = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    struct Fn { const char *name; int argc; int flags; void (*fn)(sqlite3_context *, int, sqlite3_value **); };
    // Several names are registered more than once with different argument counts, and SQLite picks
    // the entry by the count in the call. Registering like with 2 and 3 arguments replaces
    // SQLite's own like(), which its LIKE operator calls.
    const Fn fns[] = {
        {"getdate", 0, nondet, fnGetdate},
        {"len", 1, det, fnLen},
        {"datalength", 1, det, fnDatalength},
        {"charindex", 2, det, fnCharindex},
        {"charindex", 3, det, fnCharindex},
        {"zt_left", 2, det, fnLeft},
        {"zt_right", 2, det, fnRight},
        {"space", 1, det, fnSpace},
        {"replicate", 2, det, fnReplicate},
        {"ceiling", 1, det, fnCeiling},
        {"floor", 1, det, fnFloor},
        {"round", 1, det, fnRound},
        {"round", 2, det, fnRound},
        {"round", 3, det, fnRound},
        {"isnumeric", 1, det, fnIsnumeric},
        {"year", 1, det, fnYear},
        {"month", 1, det, fnMonth},
        {"day", 1, det, fnDay},
        {"zt_datepart", 2, det, fnDatepart},
        {"zt_dateadd", 3, det, fnDateadd},
        {"zt_datediff", 3, det, fnDatediff},
        {"zt_dtadd", 2, det, fnDtadd},
        // not deterministic, so that it is asked for each row, never once ahead of the rows
        {"zt_divisor", 1, nondet, fnZtDivisor},
        {"zt_convert", 2, det, fnZtConvert},
        {"zt_convert", 3, det, fnZtConvert},
        {"zt_convert", 4, det, fnZtConvert},
        {"zt_dt", 1, det, fnZtDt},
        {"zt_round", 2, det, fnZtRound},
        {"zt_bit", 1, det, fnZtBit},
        {"object_id", 1, SQLITE_UTF8, fnObjectId},
        {"object_id", 2, SQLITE_UTF8, fnObjectId},
        {"newid", 0, nondet, fnNewid},
        {"like", 2, det, fnLike},
        {"like", 3, det, fnLike},
        {"patindex", 2, det, fnPatindex},
        {"zt_str", 1, det, fnStr},
        {"zt_str", 2, det, fnStr},
        {"zt_str", 3, det, fnStr},
        {"zt_datename", 2, det, fnDatename},
        {"ascii", 1, det, fnAscii},
        {"replace", 3, det, fnReplace},
        {"stuff", 4, det, fnStuff},
        {"reverse", 1, det, fnReverse},
        {"quotename", 1, det, fnQuotename},
        {"quotename", 2, det, fnQuotename},
    };
    // No C++ exception may unwind through SQLite's frames: every function is called
    // through a guard that turns one into the function's error.
    using FnPtr = void (*)(sqlite3_context *, int, sqlite3_value **);
    // guarded captures nothing, so it converts to the plain function pointer SQLite expects. The
    // real function travels as the user-data pointer and is read back on each call.
    auto guarded = [](sqlite3_context *ctx, int argc, sqlite3_value **argv) {
        const auto fn = reinterpret_cast<FnPtr>(sqlite3_user_data(ctx));
        try {
            fn(ctx, argc, argv);
        } catch (const std::bad_alloc &) {
            sqlite3_result_error_nomem(ctx);
        } catch (const std::exception &e) {
            sqlite3_result_error(ctx, e.what(), -1);
        } catch (...) {
            sqlite3_result_error(ctx, "internal error", -1);
        }
    };
    // Registration stops at the first failure and returns false; functions registered before that
    // stay on the connection.
    for (const Fn &f : fns)
        if (sqlite3_create_function_v2(db, f.name, f.argc, f.flags, reinterpret_cast<void *>(f.fn), guarded, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    // TCI and TDT are the collation names the column declarations and the generated SQL use;
    // failing to register either one gives false.
    if (sqlite3_create_collation_v2(db, "TCI", SQLITE_UTF8, nullptr, collateTci, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_create_collation_v2(db, "TDT", SQLITE_UTF8, nullptr, collateTdt, nullptr) != SQLITE_OK)
        return false;
    return true;
}

} // namespace zentor
