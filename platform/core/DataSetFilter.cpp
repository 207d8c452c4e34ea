/*
 * Parses filter text into a tree of FilterExpr::Node once and then tests rows against it. Parser
 * reads one token ahead through advance() and descends parseOr, parseAnd, parseNot and
 * parsePrimary, so "not" binds tighter than "and", and "and" tighter than "or". Field names are
 * resolved to column numbers while parsing, and literals compared with a typed field are coerced
 * to that field's type then. Node::eval walks the tree per row, using compareValues for
 * comparisons and likeMatch for like, so a row never needs name lookups.
 */
#include "DataSetFilter.h"

#include "ClientDataSet.h"

#include <cmath>

namespace plat {

namespace {

// The test compareValues uses to choose a numeric comparison and to decide when a text is tried as
// a number against a number.
bool isNumberLike(const Variant &v)
{
    return v.isNumeric();
}

} // namespace

// Checks run in a fixed order: nulls, booleans, two numbers, two byte arrays, a number against a
// text that reads as a number, and finally text. The first case that applies decides the result.
int compareValues(const Variant &a, const Variant &b, bool caseInsensitive)
{
    // Empty and null count as one smallest value: two nulls give 0, and a null against any value
    // gives -1 (or 1 when the null is on the right).
    const bool an = a.isEmptyOrNull(), bn = b.isEmptyOrNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // When either side is a boolean, both are read as booleans. For example, true against 0 gives
    // int(true) - int(false) = 1.
    if (a.type() == Variant::Type::Bool || b.type() == Variant::Type::Bool) {
        bool x = false, y = false;
        try {
            x = a.toBool();
            y = b.toBool();
        } catch (const VariantError &) {
            // If either side will not convert to a boolean, the two are ordered as texts instead.
            return QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        }
        return int(x) - int(y);
    }
    if (isNumberLike(a) && isNumberLike(b)) {
        // Two integers are compared as 64-bit values, so large values that a double cannot tell
        // apart still order exactly.
        if (a.isInteger() && b.isInteger()) {
            const qint64 x = a.toInt64(), y = b.toInt64();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two byte arrays are ordered byte by byte, using QByteArray's ordering.
    if (a.type() == Variant::Type::Bytes && b.type() == Variant::Type::Bytes) {
        const QByteArray x = a.toBytes(), y = b.toBytes();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    if (isNumberLike(a) != isNumberLike(b)) {
        // A number against a text: compare as numbers when the text is one.
        bool ok = false;
        const Variant &t = isNumberLike(a) ? b : a;
        // Trimmed first, so 5 against the text " 10 " reads 10 and gives -1. A plain text
        // comparison would have put " 10 " first because of its leading blank.
        const double tv = t.toString().trimmed().toDouble(&ok);
        if (ok) {
            const double x = isNumberLike(a) ? a.toDouble() : tv;
            const double y = isNumberLike(a) ? tv : b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    // The remaining cases are two texts, and a number against a text that is not a number.
    return QString::compare(a.toString(), b.toString(),
                            caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// One element of a LIKE pattern: "%" (any run), "_" (any one character), "[...]" (one of a
// set, "^" first negates, "a-c" a range; "[%]" is a literal "%", the program's LIKE escape),
// or a literal character. A "[" without its "]" is a literal.
struct LikeElement
{
    // likeMatch never passes AnyRun to likeElementMatches; it handles % itself by backtracking.
    enum Kind { AnyRun, AnyOne, Set, Literal } kind = Literal;
    QString chars; // Set: the members; ranges as "a-c" triples. Literal: the one character.
    bool negate = false;
};

// Turns a LIKE pattern into one element per matched character, or per run for %. A "[" with
// nothing after it, or with no later "]", becomes a literal "[" and scanning resumes at the next
// character, so "[ab" yields the literals "[", "a" and "b".
QList<LikeElement> likeElements(const QString &pattern)
{
    QList<LikeElement> out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        LikeElement e;
        if (c == QLatin1Char('%')) {
            e.kind = LikeElement::AnyRun;
        } else if (c == QLatin1Char('_')) {
            e.kind = LikeElement::AnyOne;
        } else if (c == QLatin1Char('[')) {
            // the first character after "[" (or "[^") is a member even when it is "]"
            qsizetype j = i + 1;
            const bool negate = j < pattern.size() && pattern[j] == QLatin1Char('^');
            if (negate)
                ++j;
            // The search starts one past the first member, so in "[]a]" the set holds "]a", and
            // "[^]x]" is a negated set of "]x".
            const qsizetype end = j < pattern.size() ? pattern.indexOf(QLatin1Char(']'), j + 1) : -1;
            if (end < 0) {
                e.chars = c;
            } else {
                e.kind = LikeElement::Set;
                e.negate = negate;
                e.chars = pattern.mid(j, end - j);
                // Skips to the closing "]" so the loop's ++i resumes after the set.
                i = end;
            }
        } else {
            e.chars = c;
        }
        out << e;
    }
    return out;
}

// Tests one character against one element. With ci, both sides are case-folded first, and for a
// range the folded endpoints are compared by code unit.
bool likeElementMatches(const LikeElement &e, QChar x, bool ci)
{
    const auto fold = [ci](QChar y) { return ci ? y.toCaseFolded() : y; };
    const QChar fx = fold(x);
    switch (e.kind) {
    case LikeElement::AnyOne:
        return true;
    case LikeElement::Literal:
        return fold(e.chars[0]) == fx;
    case LikeElement::Set: {
        bool in = false;
        for (qsizetype k = 0; k < e.chars.size() && !in; ++k) {
            // A "-" counts as a range only with a member on each side. So "a-" holds the two
            // members "a" and "-", and "a-cx" holds the range a..c plus "x".
            if (k + 2 < e.chars.size() && e.chars[k + 1] == QLatin1Char('-')) {
                in = fold(e.chars[k]) <= fx && fx <= fold(e.chars[k + 2]);
                k += 2;
            } else {
                in = fold(e.chars[k]) == fx;
            }
        }
        // A "^" set matches exactly the characters the plain set would reject.
        return in != e.negate;
    }
    case LikeElement::AnyRun:
        break;
    }
    return false;
}

// Consumes the text one character at a time. starP remembers the last % seen and starT the text
// position it first covered. On a mismatch the % absorbs one more character and matching resumes
// after it. For example, "abd" against "%d": the % is recorded at t=0; "a" and "b" fail against
// "d" and are absorbed; "d" matches.
bool likeMatch(const QString &text, const QString &pattern, bool ci)
{
    // Iterative matcher with back-tracking to the last %.
    const QList<LikeElement> p = likeElements(pattern);
    qsizetype t = 0, i = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (i < p.size() && p[i].kind != LikeElement::AnyRun && likeElementMatches(p[i], text[t], ci)) {
            ++t;
            ++i;
        } else if (i < p.size() && p[i].kind == LikeElement::AnyRun) {
            starP = i++;
            starT = t;
        } else if (starP >= 0) {
            i = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Only trailing % may remain once the text is used up. So "" matches "%" and the empty pattern
    // matches only the empty text.
    while (i < p.size() && p[i].kind == LikeElement::AnyRun)
        ++i;
    return i == p.size();
}

// ---- tree --------------------------------------------------------------------

struct FilterExpr::Node
{
    // Truth is a bare operand used as a condition. IsNull also covers "= null" and "<> null",
    // which parsePrimary rewrites into it.
    enum Kind { Or, And, Not, Compare, Like, IsNull, Truth } kind = Truth;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
    std::shared_ptr<Node> left, right; // Or/And/Not children
    // Operands: a field column (>= 0) or a literal.
    int lcol = -1, rcol = -1;
    Variant lval, rval;
    bool negate = false; // is not null / not like

    // Column numbers index the row directly, so a row must hold at least as many values as the
    // field list given to parse.
    const Variant &lhs(const QList<Variant> &row) const { return lcol >= 0 ? row[lcol] : lval; }
    const Variant &rhs(const QList<Variant> &row) const { return rcol >= 0 ? row[rcol] : rval; }

    // Or and And short-circuit, so the right child is skipped once the left decides the result.
    bool eval(const QList<Variant> &row, bool ci) const
    {
        switch (kind) {
        case Or: return left->eval(row, ci) || right->eval(row, ci);
        case And: return left->eval(row, ci) && right->eval(row, ci);
        case Not: return !left->eval(row, ci);
        // negate carries "is not null", so a null value with negate set gives false.
        case IsNull: return lhs(row).isEmptyOrNull() != negate;
        case Truth: {
            const Variant &v = lhs(row);
            // A bare operand is true only when it converts to true; a null, or a value with no
            // boolean reading, is false.
            if (v.isEmptyOrNull())
                return false;
            try {
                return v.toBool();
            } catch (const VariantError &) {
                return false;
            }
        }
        case Like: {
            const Variant &a = lhs(row);
            const Variant &b = rhs(row);
            // A null on either side makes both like and not like false.
            if (a.isEmptyOrNull() || b.isEmptyOrNull())
                return false;
            return likeMatch(a.toString(), b.toString(), ci) != negate;
        }
        case Compare: {
            const Variant &a = lhs(row);
            const Variant &b = rhs(row);
            // A null operand fails every operator, <> included. Only "= null" and "<> null",
            // rewritten at parse time, test for nulls.
            if (a.isEmptyOrNull() || b.isEmptyOrNull())
                return false;
            const int c = compareValues(a, b, ci);
            switch (op) {
            case Eq: return c == 0;
            case Ne: return c != 0;
            case Lt: return c < 0;
            case Gt: return c > 0;
            case Le: return c <= 0;
            case Ge: return c >= 0;
            }
        }
        }
        return false;
    }
};

namespace {

struct Token
{
    enum Kind { End, Name, Text, Number, Op, LParen, RParen } kind = End;
    QString text;
    // Offset of the token's first character in the source; fail reports it one-based.
    int pos = 0;
};

// A recursive-descent parser with one token of lookahead in m_tok. Each parse method starts with
// m_tok at its first token and returns with m_tok at the first token it did not use.
class Parser
{
public:
    // The source and field list are held by reference and must outlive the parser. The constructor
    // reads the first token so parsing can start at once.
    Parser(const QString &src, const QList<FieldDef> &fields) : m_src(src), m_fields(fields) { advance(); }

    std::shared_ptr<FilterExpr::Node> parseAll()
    {
        auto n = parseOr();
        // Text left over after a complete expression, such as a second ")", is an error rather
        // than being ignored.
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("多余的内容 '%1'").arg(m_tok.text));
        return n;
    }

private:
    using NodeP = std::shared_ptr<FilterExpr::Node>;
    using Node = FilterExpr::Node;

    [[noreturn]] void fail(const QString &why) const
    {
        // The message carries the one-based position of the current token and the whole filter
        // text.
        throw DataSetError(QStringLiteral("过滤条件错误: %1 (位置 %2): %3").arg(why).arg(m_tok.pos + 1).arg(m_src));
    }

    bool isKeyword(const char *kw) const
    {
        // A bracketed name is never a keyword, so [and] or [null] name fields.
        return m_tok.kind == Token::Name && !m_tokBracketed
            && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    void advance()
    {
        const QString &s = m_src;
        qsizetype i = m_pos;
        while (i < s.size() && s[i].isSpace())
            ++i;
        // The token is reset before scanning so that, at the end of the text, m_tok is an End
        // token positioned after the trailing blanks.
        m_tok = Token();
        m_tok.pos = int(i);
        m_tokBracketed = false;
        if (i >= s.size()) {
            m_pos = i;
            return;
        }
        const QChar c = s[i];
        // In a quoted text, two quotes in a row stand for one quote: 'O''Neil' reads as O'Neil. A
        // quote with no closing partner is an error reported at the opening quote.
        if (c == QLatin1Char('\'')) {
            QString out;
            ++i;
            while (true) {
                if (i >= s.size()) {
                    m_pos = i;
                    fail(QStringLiteral("引号不配对"));
                }
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += s[i++];
            }
            m_tok.kind = Token::Text;
            m_tok.text = out;
        } else if (c == QLatin1Char('[')) {
            // A bracketed name runs to the first "]" and may hold blanks or operator characters.
            const qsizetype close = s.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                fail(QStringLiteral("方括号不配对"));
            m_tok.kind = Token::Name;
            m_tok.text = s.mid(i + 1, close - i - 1);
            m_tokBracketed = true;
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < s.size() && s[i + 1].isDigit())
                   || (c == QLatin1Char('-') && i + 1 < s.size() && (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('.'))
                       && m_lastWasOperator)) {
            // A "-" begins a number only where an operand is expected: at the start, or after an
            // operator, "(", and, or, or like. So "Qty = -5" reads the number -5. The scan accepts
            // digits, "." and e/E; parseOperand rejects texts that do not convert.
            const qsizetype start = i++;
            while (i < s.size() && (s[i].isDigit() || s[i] == QLatin1Char('.') || s[i] == QLatin1Char('e')
                                    || s[i] == QLatin1Char('E')))
                ++i;
            m_tok.kind = Token::Number;
            m_tok.text = s.mid(start, i - start);
        } else if (c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127 || c == QLatin1Char('#')
                   || c == QLatin1Char('@')) {
            // Names may contain digits, ".", "#", "@" and any non-ASCII character after their
            // first character.
            const qsizetype start = i;
            while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i].unicode() > 127
                                    || s[i] == QLatin1Char('#') || s[i] == QLatin1Char('@') || s[i] == QLatin1Char('.')))
                ++i;
            m_tok.kind = Token::Name;
            m_tok.text = s.mid(start, i - start);
        } else if (c == QLatin1Char('(')) {
            m_tok.kind = Token::LParen;
            m_tok.text = c;
            ++i;
        } else if (c == QLatin1Char(')')) {
            m_tok.kind = Token::RParen;
            m_tok.text = c;
            ++i;
        } else {
            // Two-character operators come first so "<=" is not read as "<" followed by "=".
            static const char *ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
            for (const char *op : ops) {
                const QLatin1String l(op);
                if (QStringView(s).mid(i).startsWith(l)) {
                    m_tok.kind = Token::Op;
                    m_tok.text = l;
                    i += l.size();
                    break;
                }
            }
            if (m_tok.kind != Token::Op) {
                m_pos = i;
                fail(QStringLiteral("无法识别的字符 '%1'").arg(c));
            }
        }
        // Records whether the next "-" may begin a negative number. The flag starts true so a
        // filter can open with one.
        m_lastWasOperator = m_tok.kind == Token::Op || m_tok.kind == Token::LParen
            || (m_tok.kind == Token::Name && !m_tokBracketed
                && (m_tok.text.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0
                    || m_tok.text.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0
                    || m_tok.text.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0));
        m_pos = i;
    }

    NodeP parseOr()
    {
        NodeP n = parseAnd();
        // Builds a left-leaning tree, so "a=1 or b=2 and c=3" becomes Or(a=1, And(b=2, c=3)).
        while (isKeyword("or")) {
            advance();
            auto o = std::make_shared<Node>();
            o->kind = Node::Or;
            o->left = n;
            o->right = parseAnd();
            n = o;
        }
        return n;
    }

    NodeP parseAnd()
    {
        NodeP n = parseNot();
        while (isKeyword("and")) {
            advance();
            auto o = std::make_shared<Node>();
            o->kind = Node::And;
            o->left = n;
            o->right = parseNot();
            n = o;
        }
        return n;
    }

    NodeP parseNot()
    {
        // Calls itself so that "not not x" nests.
        if (isKeyword("not")) {
            advance();
            auto o = std::make_shared<Node>();
            o->kind = Node::Not;
            o->left = parseNot();
            return o;
        }
        return parsePrimary();
    }

    // One operand: a field column or a literal value.
    void parseOperand(int &col, Variant &val)
    {
        // col stays -1 for a literal; otherwise it receives the field's index and val is left
        // untouched.
        col = -1;
        switch (m_tok.kind) {
        case Token::Text:
            val = Variant(m_tok.text);
            break;
        case Token::Number: {
            bool ok = false;
            // A number with no "." or exponent is tried as a 64-bit integer first. One too large
            // for that, such as 99999999999999999999, falls through and is read as a double.
            if (!m_tok.text.contains(QLatin1Char('.')) && !m_tok.text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
                const qint64 iv = m_tok.text.toLongLong(&ok);
                if (ok) {
                    val = Variant(iv);
                    break;
                }
            }
            const double d = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("无效的数字 '%1'").arg(m_tok.text));
            val = Variant(d);
            break;
        }
        case Token::Name:
            // null, true and false are words only when unbracketed; [true] looks up a field.
            if (!m_tokBracketed && m_tok.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
                val = Variant::null();
                break;
            }
            if (!m_tokBracketed && m_tok.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                val = Variant(true);
                break;
            }
            if (!m_tokBracketed && m_tok.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                val = Variant(false);
                break;
            }
            // The first field whose name matches, ignoring case, is taken.
            for (int i = 0; i < m_fields.size(); ++i) {
                if (m_fields[i].name.compare(m_tok.text, Qt::CaseInsensitive) == 0) {
                    col = i;
                    break;
                }
            }
            if (col < 0)
                fail(QStringLiteral("字段 '%1' 不存在").arg(m_tok.text));
            break;
        default:
            fail(QStringLiteral("此处应为字段名或值"));
        }
        // The operand token is consumed in every successful case.
        advance();
    }

    // A literal compared with a field takes the field's type, so that
    // Fdate >= '2024/3/01' compares dates and Qty <> '0' compares numbers.
    void typeLiteral(Variant &lit, int col)
    {
        // A null literal, a literal paired with another literal, and a literal against a text or
        // binary field all stay as parsed.
        if (col < 0 || lit.isEmptyOrNull())
            return;
        const FieldDef &f = m_fields[col];
        if (isTextType(f.type) || f.type == FieldType::Binary)
            return;
        try {
            // A literal that cannot become the field's type, for example a text that is not a
            // date, fails the parse here rather than failing each row later.
            lit = DataPacket::coerce(lit, f);
        } catch (const VariantError &e) {
            fail(e.message());
        }
    }

    // A primary is a parenthesised expression, or an operand followed by "is [not] null", "[not]
    // like", a comparison operator, or nothing at all. Nothing makes it a Truth test, as in "Paid
    // and Qty > 0".
    NodeP parsePrimary()
    {
        if (m_tok.kind == Token::LParen) {
            advance();
            NodeP n = parseOr();
            if (m_tok.kind != Token::RParen)
                fail(QStringLiteral("缺少 ')'"));
            advance();
            return n;
        }
        auto n = std::make_shared<Node>();
        parseOperand(n->lcol, n->lval);
        if (isKeyword("is")) {
            advance();
            n->kind = Node::IsNull;
            if (isKeyword("not")) {
                n->negate = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("is 之后应为 null"));
            advance();
            return n;
        }
        bool notLike = false;
        // "not" after an operand can only introduce "not like"; "x not = 1" is an error.
        if (isKeyword("not")) {
            advance();
            if (!isKeyword("like"))
                fail(QStringLiteral("not 之后应为 like"));
            notLike = true;
        }
        if (isKeyword("like")) {
            advance();
            n->kind = Node::Like;
            n->negate = notLike;
            parseOperand(n->rcol, n->rval);
            return n;
        }
        if (m_tok.kind == Token::Op) {
            const QString op = m_tok.text;
            advance();
            parseOperand(n->rcol, n->rval);
            n->kind = Node::Compare;
            if (op == QLatin1String("="))
                n->op = Node::Eq;
            else if (op == QLatin1String("<>") || op == QLatin1String("!="))
                n->op = Node::Ne;
            else if (op == QLatin1String("<"))
                n->op = Node::Lt;
            else if (op == QLatin1String(">"))
                n->op = Node::Gt;
            else if (op == QLatin1String("<="))
                n->op = Node::Le;
            else
                n->op = Node::Ge;
            // "x = null" and "x <> null" mean is null / is not null.
            const bool lnull = n->lcol < 0 && n->lval.isNull();
            // Only = and <> are rewritten. "x < null" stays a comparison, which eval always finds
            // false.
            const bool rnull = n->rcol < 0 && n->rval.isNull();
            if ((lnull || rnull) && (n->op == Node::Eq || n->op == Node::Ne)) {
                n->kind = Node::IsNull;
                n->negate = n->op == Node::Ne;
                // The field moves to the left because IsNull reads lhs; so "null = Fname" tests
                // Fname.
                if (lnull) {
                    n->lcol = n->rcol;
                    n->lval = n->rval;
                }
                return n;
            }
            // Each literal takes the type of the column on the other side.
            typeLiteral(n->rval, n->lcol);
            typeLiteral(n->lval, n->rcol);
            return n;
        }
        n->kind = Node::Truth;
        return n;
    }

    // References, not copies: parse's arguments must stay alive while it runs.
    const QString &m_src;
    const QList<FieldDef> &m_fields;
    // Offset of the first character after the current token.
    qsizetype m_pos = 0;
    Token m_tok;
    bool m_tokBracketed = false;
    bool m_lastWasOperator = true;
};

} // namespace

std::shared_ptr<FilterExpr> FilterExpr::parse(const QString &text, const QList<FieldDef> &fields)
{
    auto e = std::make_shared<FilterExpr>();
    // Blank text yields an expression with no root, which matches every row; fields are not looked
    // at.
    if (text.trimmed().isEmpty())
        return e;
    Parser p(text, fields);
    e->m_root = p.parseAll();
    return e;
}

bool FilterExpr::matches(const QList<Variant> &row, bool caseInsensitive) const
{
    // A row is kept when there is no tree or the tree evaluates true.
    return !m_root || m_root->eval(row, caseInsensitive);
}

// Doubles every quote and wraps the result in quotes, so "O'Neil" becomes 'O''Neil', which the
// tokenizer reads back as O'Neil.
QString filterQuoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Checks syntax and field names only. Every field is given the Text type, so typeLiteral never
// coerces, and a literal that a real field type would reject passes here.
bool checkFilterText(const QString &text, const QStringList &fieldNames, QString *error)
{
    QList<FieldDef> defs;
    for (const QString &n : fieldNames)
        defs.append(FieldDef{n, FieldType::Text});
    try {
        FilterExpr::parse(text, defs);
        return true;
    } catch (const DataSetError &e) {
        // error is optional; when given, it receives the parse message.
        if (error)
            *error = e.message();
        return false;
    }
}

} // namespace plat
