// SqlTypes: T-SQL data types and the static type guesses of expressions.
#include "SqlRewriter.h"

namespace zentor::sql {

TypeSpec parseType(const QString &text)
{
    QString s = text.toLower();
    // With the spaces removed, "decimal (10, 2)" and "decimal(10,2)" parse the same way; t.tsql
    // keeps this lowered, stripped form.
    s.remove(u' ');
    QString base = s;
    int a1 = -1, a2 = -1;
    bool isMax = false;
    const qsizetype p = s.indexOf(u'(');
    if (p >= 0) {
        base = s.left(p);
        // Takes size-p-2 characters after "(", which drops one closing character. For
        // "decimal(10,2)", p=7 and size=13, so mid(8,4) gives "10,2".
        const QStringList args = s.mid(p + 1, s.size() - p - 2).split(u',');
        // A non-number argument gives toInt() 0, so a1 stays at most 0 and counts as "not given"
        // in the checks below.
        if (args.value(0) == QLatin1String("max"))
            isMax = true;
        else
            a1 = args.value(0).toInt();
        if (args.size() > 1)
            a2 = args[1].toInt();
    }
    TypeSpec t;
    t.tsql = s;
    if (base == "varchar" || base == "nvarchar" || base == "char" || base == "nchar" || base == "sysname"
        || base == "uniqueidentifier") {
        t.type = isMax ? ColumnType::Memo : ColumnType::Text;
        // sysname is fixed at 128 and uniqueidentifier at 36, whatever their arguments. Otherwise
        // the declared length is used; "varchar(max)" gives 0 and a bare "char" gives 1.
        t.size = base == "sysname" ? 128 : base == "uniqueidentifier" ? 36 : (a1 > 0 ? a1 : (isMax ? 0 : 1));
        // A max length is declared as plain TEXT without a length; every other case becomes
        // VARCHAR(size), e.g. "VARCHAR(50)".
        t.sqliteDecl = isMax ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(%1)").arg(t.size);
        t.isText = true;
    } else if (base == "sql_variant") {
        // No sqliteDecl is set here, so the column gets the TypeSpec's default declaration.
        t.type = ColumnType::Text; // no affinity: values keep their own kind
        t.isText = false;
    } else if (base == "text" || base == "ntext") {
        t.type = ColumnType::Memo;
        t.sqliteDecl = QStringLiteral("TEXT");
        t.isText = true;
    } else if (base == "int" || base == "integer") {
        t.type = ColumnType::Integer;
        t.size = 4;
        t.sqliteDecl = QStringLiteral("INT");
    } else if (base == "smallint") {
        t.type = ColumnType::Integer;
        t.size = 2;
        t.sqliteDecl = QStringLiteral("SMALLINT");
    } else if (base == "tinyint") {
        t.type = ColumnType::Integer;
        t.size = 1;
        t.sqliteDecl = QStringLiteral("TINYINT");
    } else if (base == "bigint") {
        t.type = ColumnType::Integer;
        t.size = 8;
        t.sqliteDecl = QStringLiteral("BIGINT");
    } else if (base == "bit") {
        t.type = ColumnType::Boolean;
        t.sqliteDecl = QStringLiteral("BIT");
        t.isBit = true;
    } else if (base == "numeric" || base == "decimal" || base == "money" || base == "smallmoney") {
        t.type = ColumnType::Decimal;
        if (base == "money") {
            t.precision = 19;
            t.scale = 4;
        } else if (base == "smallmoney") {
            t.precision = 10;
            t.scale = 4;
        } else {
            // With no arguments the type is decimal(18,0); "decimal(10)" gives precision 10 and
            // scale 0.
            t.precision = a1 > 0 ? a1 : 18;
            t.scale = a2 > 0 ? a2 : 0;
        }
        // REAL affinity: the values keep their decimals and division is not integer division.
        t.sqliteDecl = QStringLiteral("REALDEC(%1,%2)").arg(t.precision).arg(t.scale);
        t.isDecimal = true;
    } else if (base == "float" || base == "real" || base == "double") {
        t.type = ColumnType::Float;
        t.sqliteDecl = QStringLiteral("FLOAT");
    } else if (base == "datetime" || base == "smalldatetime" || base == "date" || base == "datetime2" || base == "time") {
        t.type = ColumnType::DateTime;
        t.sqliteDecl = QStringLiteral("DATETEXT");
        t.isDate = true;
    } else if (base == "image" || base == "varbinary" || base == "binary" || base == "timestamp") {
        t.type = ColumnType::Binary;
        t.sqliteDecl = QStringLiteral("BLOB");
    } else {
        // The message quotes the caller's text as given, not the lowered form.
        throw SqlError(QStringLiteral("Unknown data type '%1'").arg(text));
    }
    return t;
}

// Maps a column's declared kind to the guess used for expressions; text keeps its length, integers
// their byte size, decimals their precision and scale.
TypeGuess guessOf(const ColumnDef &c)
{
    TypeGuess g;
    // A column declared without a type (a temporary table filled from a select that found no
    // rows) holds values of any kind: nothing is known of them in advance.
    if (c.tsqlType.trimmed().compare(QLatin1String("sql_variant"), Qt::CaseInsensitive) == 0)
        return g;
    switch (c.type) {
    case ColumnType::Text:
    // Memo shares the Text guess; a max-length column carries size 0.
    case ColumnType::Memo: g.type = ExprType::Text; g.size = c.size; break;
    case ColumnType::Integer: g.type = ExprType::Integer; g.size = c.size; break;
    case ColumnType::Float: g.type = ExprType::Float; break;
    case ColumnType::Decimal: g.type = ExprType::Decimal; g.precision = c.precision; g.scale = c.scale; break;
    case ColumnType::Boolean: g.type = ExprType::Boolean; break;
    case ColumnType::DateTime: g.type = ExprType::DateTime; break;
    case ColumnType::Binary: g.type = ExprType::Binary; break;
    }
    return g;
}

// Builds a temporary ColumnDef from the spec's kind and sizes only (s.tsql is not copied) and
// reuses guessOf.
TypeGuess guessOfSpec(const TypeSpec &s)
{
    ColumnDef c;
    c.type = s.type;
    c.size = s.size;
    c.precision = s.precision;
    c.scale = s.scale;
    return guessOf(c);
}

bool isNumber(ExprType t)
{
    // Boolean counts as a number, so bit values mix with other numbers in widest().
    return t == ExprType::Integer || t == ExprType::Float || t == ExprType::Decimal || t == ExprType::Boolean;
}

namespace {
// Precedence of the number types, lowest first (bit, int, bigint, decimal, float).
int numberRank(const TypeGuess &g)
{
    switch (g.type) {
    case ExprType::Boolean: return 1;
    case ExprType::Integer: return g.size == 8 ? 3 : 2;
    case ExprType::Decimal: return 4;
    case ExprType::Float: return 5;
    default: return 0;
    }
}
} // namespace

// Picks the type of a result that may hold either value. Null yields the other side; Unknown
// beside a number yields Float; two decimals merge; other number pairs keep the higher rank, e.g.
// int (rank 2) with bigint (rank 3) gives bigint.
TypeGuess widest(const TypeGuess &a, const TypeGuess &b)
{
    if (a.type == ExprType::Null)
        return b;
    if (b.type == ExprType::Null)
        return a;
    if (a.type == ExprType::Unknown || b.type == ExprType::Unknown) {
        // A number beside a value of unknown type: a number whose decimals are not known,
        // so none of them is cut.
        const TypeGuess &known = a.type == ExprType::Unknown ? b : a;
        return isNumber(known.type) ? TypeGuess::of(ExprType::Float) : TypeGuess();
    }
    if (isNumber(a.type) && isNumber(b.type)) {
        const int ra = numberRank(a), rb = numberRank(b);
        if (a.type == ExprType::Decimal && b.type == ExprType::Decimal) {
            TypeGuess g = TypeGuess::of(ExprType::Decimal);
            // A scale of -1 on either side marks an unknown scale and stays unknown.
            g.scale = a.scale < 0 || b.scale < 0 ? -1 : qMax(a.scale, b.scale);
            // decimal(10,2) with decimal(12,4) gives precision 18 and scale 4: the precision never
            // drops below 18.
            g.precision = qMax(qMax(a.precision, b.precision), 18);
            return g;
        }
        // On a tie a is returned: smallint (size 2) beside int (size 4) both rank 2, so the result
        // keeps a's size.
        return ra >= rb ? a : b;
    }
    if (a.type == b.type) {
        TypeGuess g = a;
        // The same non-number kind takes the larger size, e.g. varchar(10) with varchar(30) gives
        // size 30; every other field comes from a.
        g.size = qMax(a.size, b.size);
        return g;
    }
    // A date beside a number stays a date, in either order.
    if (a.type == ExprType::DateTime && isNumber(b.type))
        return a;
    if (b.type == ExprType::DateTime && isNumber(a.type))
        return b;
    // Texts mixed with numbers or dates: the values decide.
    return {};
}
} // namespace zentor::sql
