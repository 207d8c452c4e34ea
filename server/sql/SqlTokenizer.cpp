// SqlTokenizer: T-SQL text -> tokens -> SQLite text.
#include "SqlTokenizer.h"

#include "SqlEngine.h"

#include <algorithm>
#include <string_view>

namespace zentor::sql {

// Compares the first n characters of the text with keyword, folding only ASCII A–Z to lower case
// on both sides. The caller must make sure the text has at least n characters, because nothing
// here checks its length.
bool Token::sameWord(const char *keyword, std::size_t n) const
{
    const QChar *p = text.constData();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = p[i].unicode();
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c + 32);
        char k = keyword[i];
        if (k >= 'A' && k <= 'Z')
            k = char(k + 32);
        // A character outside ASCII never matches, since a folded keyword byte is always ASCII.
        if (c != char16_t(k))
            return false;
    }
    return true;
}

bool Token::isWord(const char *keyword) const
{
    const std::size_t n = strlen(keyword);
    // The length check comes before sameWord so that sameWord never reads past the end of the
    // text.
    return kind == Tok::Name && text.size() == qsizetype(n) && sameWord(keyword, n);
}

// Words that end an expression or a table reference (never column names in
// the client's SQL).
static bool reservedWord(const QString &text)
{
    // std::binary_search needs this array to stay in ascending byte order. A new word inserted out
    // of order would make lookups silently miss.
    static const std::string_view words[] = {
        "all", "alter", "and", "as", "asc", "begin", "between", "by", "case", "collate", "commit", "create",
        "cross", "declare", "delete", "desc", "distinct", "drop", "else", "end", "escape", "except", "exec",
        "execute", "exists", "from", "full", "go", "group", "having", "if", "in", "inner", "insert", "intersect",
        "into", "is", "join", "left", "like", "limit", "nolock", "not", "null", "on", "or", "order", "outer",
        "over", "percent", "print", "return", "right", "rollback", "select", "set", "then", "top", "truncate",
        "union", "update", "values", "when", "where", "with"};
    const qsizetype n = text.size();
    // The shortest entry is two letters and the longest ("intersect") is nine, so other lengths
    // are rejected early. This also keeps the nine characters plus the spare byte inside buf.
    if (n < 2 || n > 9)
        return false;
    char buf[10];
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = text.at(i).unicode();
        // A non-ASCII character can't be part of any listed word, so the text is not reserved.
        if (c > 127)
            return false;
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c + 32);
        buf[i] = char(c);
    }
    const std::string_view w(buf, size_t(n));
    return std::binary_search(std::begin(words), std::end(words), w);
}

static bool isNameStart(QChar c)
{
    // A name may start with '#' for temp tables or '@' for variables. Any non-ASCII character also
    // counts as a letter.
    return c.isLetter() || c == u'_' || c == u'#' || c == u'@' || c.unicode() > 127;
}

static bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$' || c.unicode() > 127;
}

Tokens tokenize(const QString &sql)
{
    Tokens out;
    // Reserves about one token per four characters as a size guess. The "+ 4" covers very short
    // texts.
    out.reserve(sql.size() / 4 + 4);
    const qsizetype n = sql.size();
    const QChar *s = sql.constData();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A line comment runs up to the newline but not past it. The newline is then skipped as a
        // blank on the next pass, and a comment at the end of the text simply stops at n.
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw SqlError(QStringLiteral("Unterminated comment in SQL text"));
            i = end + 2;
            continue;
        }
        Token t;
        // pos is taken before any N prefix is skipped, so for N'abc' it points at the N.
        t.pos = int(i);
        bool national = false;
        if ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'') {
            national = true;
            ++i;
        }
        const QChar q = s[i];
        if (q == u'\'') {
            QString text;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    throw SqlError(QStringLiteral("Unclosed quotation mark in SQL text near: ") + sql.mid(t.pos, 40));
                if (s[j] == u'\'') {
                    // A doubled quote inside the string stands for one quote and does not end it:
                    // 'it''s' becomes the text it's.
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        text += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            t.kind = Tok::String;
            t.text = text;
            t.national = national;
            i = j + 1;
            out.push_back(std::move(t));
            continue;
        }
        // Brackets and double quotes both produce QuotedName tokens. A doubled closer is undone
        // the same way, so [a]]b] becomes the text a]b.
        if (q == u'[' || q == u'"') {
            const QChar close = q == u'[' ? u']' : u'"';
            QString text;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    throw SqlError(QStringLiteral("Unclosed quoted name in SQL text near: ") + sql.mid(t.pos, 40));
                if (s[j] == close) {
                    if (j + 1 < n && s[j + 1] == close) {
                        text += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            t.kind = Tok::QuotedName;
            t.text = text;
            i = j + 1;
            out.push_back(std::move(t));
            continue;
        }
        // The 0x prefix is dropped and only the hex digits are kept. "0x" with no digits yields a
        // Blob with empty text.
        if (c == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
            qsizetype j = i + 2;
            while (j < n && isxdigit(s[j].toLatin1()))
                ++j;
            t.kind = Tok::Blob;
            t.text = sql.mid(i + 2, j - i - 2);
            i = j;
            out.push_back(std::move(t));
            continue;
        }
        // This branch also accepts a leading-dot number such as ".5", and it keeps a trailing dot,
        // so "1." stays "1.".
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            // The exponent is taken only when at least one digit follows it. For "1e" the token is
            // "1", and the "e" then starts a Name token.
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            t.kind = Tok::Number;
            t.text = sql.mid(i, j - i);
            i = j;
            out.push_back(std::move(t));
            continue;
        }
        if (isNameStart(c)) {
            qsizetype j = i + 1;
            // A leading "@@" is kept together with the name, as in @@rowcount.
            if (c == u'@' && j < n && s[j] == u'@')
                ++j;
            while (j < n && isNamePart(s[j]))
                ++j;
            t.kind = Tok::Name;
            t.text = sql.mid(i, j - i);
            // The reserved flag is computed once here, so later stages can test it without
            // matching the word list again.
            t.reserved = reservedWord(t.text);
            i = j;
            out.push_back(std::move(t));
            continue;
        }
        // Operators.
        t.kind = Tok::Op;
        // Two-character operators are tried before falling back to one character, so "<=" is never
        // split into "<" and "=". Any other character, such as ';', becomes a one-character Op.
        static const char *two[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "==", nullptr};
        bool done = false;
        if (i + 1 < n) {
            for (const char **p = two; *p; ++p) {
                if (s[i] == QLatin1Char((*p)[0]) && s[i + 1] == QLatin1Char((*p)[1])) {
                    t.text = QString::fromLatin1(*p, 2);
                    i += 2;
                    done = true;
                    break;
                }
            }
        }
        if (!done) {
            t.text = QString(c);
            ++i;
        }
        // "!<" (not less than) is rewritten as ">=", and "!>" as "<=", so later stages only see
        // the standard comparison forms.
        if (t.text == QLatin1String("!<"))
            t.text = QStringLiteral(">=");
        else if (t.text == QLatin1String("!>"))
            t.text = QStringLiteral("<=");
        out.push_back(std::move(t));
    }
    return out;
}

static bool bareName(const QString &s)
{
    // A name must be non-empty, must not start with a digit, and may only contain letters, digits,
    // '_', '$' or non-ASCII characters. Anything else, like "#tmp", is double-quoted on output.
    if (s.isEmpty() || s.at(0).isDigit())
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127))
            return false;
    return true;
}

QString tokenText(const Token &t)
{
    switch (t.kind) {
    case Tok::String: {
        QString s = t.text;
        s.replace(u'\'', QLatin1String("''"));
        return u'\'' + s + u'\'';
    }
    case Tok::QuotedName: {
        QString s = t.text;
        // An inner double quote is doubled, so [a"b] is written as "a""b".
        s.replace(u'"', QLatin1String("\"\""));
        return u'"' + s + u'"';
    }
    case Tok::Name:
        // @variables are written without quotes even though '@' fails bareName. A #temp name comes
        // out as "#tmp".
        if (!bareName(t.text) && !t.text.startsWith(u'@'))
            return u'"' + t.text + u'"';
        return t.text;
    case Tok::Blob:
        return QStringLiteral("X'") + t.text + u'\'';
    default:
        return t.text;
    }
}

bool blankBetween(const Token &prev, const Token &cur)
{
    // Together these rules write "f(a, b)" as shown: no blank after "(" or "f", none before "," or
    // ")", and a blank only after the comma.
    if (prev.kind == Tok::Op && (prev.text == QLatin1String("(") || prev.text == QLatin1String(".")))
        return false;
    if (cur.kind == Tok::Op
        && (cur.text == QLatin1String(")") || cur.text == QLatin1String(",") || cur.text == QLatin1String(".")))
        return false;
    if (cur.kind == Tok::Op && cur.text == QLatin1String("(") && prev.kind == Tok::Name)
        return false;
    return true;
}

QString generate(const Tokens &tokens, int from, int to)
{
    // A negative value for to means the end of the token list.
    if (to < 0)
        to = int(tokens.size());
    QString out;
    for (int i = from; i < to; ++i) {
        if (i > from && blankBetween(tokens[i - 1], tokens[i]))
            out += u' ';
        out += tokenText(tokens[i]);
    }
    return out;
}

int matchParen(const Tokens &t, int open, int end)
{
    int depth = 0;
    // Only Op tokens are counted, so a "(" inside a string or a quoted name never changes the
    // depth. The token at open is expected to be "(".
    for (int i = open; i < end; ++i) {
        if (t[i].kind != Tok::Op)
            continue;
        if (t[i].text == QLatin1String("("))
            ++depth;
        else if (t[i].text == QLatin1String(")") && --depth == 0)
            return i;
    }
    // If the depth never returns to zero before end, there is no matching ")" in range.
    return -1;
}

} // namespace zentor::sql
