/*
 * Cuts payroll formula text into code, comments and literals, and uses that cut to test whether a
 * caption or column is named in the code and to find the first name that names nothing.
 * unknownName runs the parser's scanner over GB18030 bytes, collecting identifiers, whether "("
 * follows each and which are assigned with ":=". It then judges each name against the parser's
 * functions, "duty", the loaded function libraries and the caller's known() test.
 * captionFormulaProblem first rewrites captions into kept names or zeros, then hands that
 * rewritten code to unknownName.
 */
#include "formula/FormulaNames.h"

#include "formula/ExprParser.h"

#include "Gbk.h"

#include <QSet>

#include <algorithm>

namespace formula {

namespace {

// Unlike isCaptionChar, only an ASCII letter or "_" starts a word: digits, "." and non-ASCII
// characters do not.
bool isWordStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }

// What a name is as a function: none, or one the evaluator computes (a built-in function or
// one of a function library) written with or without arguments.
enum class FunctionUse { None, WithArguments, WithoutArguments };

// The first match decides: the parser's own functions, then "duty", then each library of
// LibMgrInstance->Libs in list order, looked up by the GB18030 key normalized with
// TIdenHash::NormalKey.
FunctionUse functionUse(const TExprParser &parser, const QString &name)
{
    int id = 0;
    if (parser.IdenType(name, id) == itFun)
        return TExprParser::FunctionTakesArguments(id) ? FunctionUse::WithArguments : FunctionUse::WithoutArguments;
    // The tax call is expanded by the pay calculation before the evaluator sees the formula.
    if (name.compare(QLatin1String("duty"), Qt::CaseInsensitive) == 0)
        return FunctionUse::WithArguments;
    // Without a library manager only built-in functions and "duty" are recognized.
    if (LibMgrInstance) {
        const QByteArray key = TIdenHash::NormalKey(plat::toGb18030(name));
        for (TFunLib *lib : std::as_const(LibMgrInstance->Libs)) {
            qint32 v = 0;
            // A library does not say what its functions take: named alone, one is a call.
            if (lib && lib->Idens.Exists(key, v))
                return FunctionUse::WithoutArguments;
        }
    }
    return FunctionUse::None;
}

} // namespace

bool isCaptionChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.'
        || c.unicode() > 0x7f;
}

bool wholeCaptionAt(QStringView text, qsizetype at, QStringView caption, Qt::CaseSensitivity cs)
{
    if (caption.isEmpty() || !text.mid(at).startsWith(caption, cs))
        return false;
    const qsizetype end = at + caption.size();
    return end >= text.size() || !isCaptionChar(text.at(end));
}

QList<TextPart> splitFormula(QStringView text)
{
    QList<TextPart> parts;
    // Empty stretches are dropped, and a Code stretch directly after another Code stretch is
    // merged into it.
    auto add = [&parts](TextPart::Kind kind, qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        if (kind == TextPart::Code && !parts.isEmpty() && parts.last().kind == TextPart::Code)
            parts.last().size += to - from;
        else
            parts << TextPart{kind, from, to - from};
    };
    const qsizetype n = text.size();
    qsizetype code = 0; // start of the code being read
    // i steps one character at a time through code; at the start of a comment or literal, the code
    // read since `code` is emitted first, then the comment or literal, and i and code both jump
    // past it.
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        qsizetype end = -1;
        TextPart::Kind kind = TextPart::Comment;
        if (c == u'\'' || c == u'"') {
            kind = TextPart::Literal;
            end = i + 1;
            // Example: in 'it''s' the scan stops at the second quote, finds another quote right
            // after it and goes on, so all of 'it''s' is one literal; an unclosed literal runs to
            // n.
            for (;;) {
                while (end < n && text.at(end) != c)
                    ++end;
                if (end >= n)
                    break;
                ++end; // the closing quote
                if (end < n && text.at(end) == c) {
                    ++end; // a doubled quote stands for one inside the literal
                    continue;
                }
                break;
            }
        } else if (c == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 1);
            end = close < 0 ? n : close + 1;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype close = text.indexOf(u"*/", i + 2);
            end = close < 0 ? n : close + 2;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'/') {
            const qsizetype close = text.indexOf(u'\n', i + 2);
            // The newline is left out of the comment and begins the following code part.
            end = close < 0 ? n : close;
        }
        if (end < 0) {
            ++i;
            continue;
        }
        add(TextPart::Code, code, i);
        add(kind, i, end);
        i = code = end;
    }
    add(TextPart::Code, code, n);
    return parts;
}

namespace {

// True when `word` stands in the code of the formula where whole(code part, position) says so.
bool inCode(QStringView express, QStringView word, const std::function<bool(QStringView, qsizetype, qsizetype)> &whole)
{
    if (word.isEmpty())
        return false;
    for (const TextPart &p : splitFormula(express)) {
        if (p.kind != TextPart::Code)
            continue;
        const QStringView code = express.mid(p.from, p.size);
        // Matching ignores case, and the search restarts at i + 1 so overlapping matches are
        // tried; the callback gets the offset within the part and within the whole formula.
        for (qsizetype i = code.indexOf(word, 0, Qt::CaseInsensitive); i >= 0; i = code.indexOf(word, i + 1, Qt::CaseInsensitive))
            if (whole(code, i, p.from + i))
                return true;
    }
    return false;
}

} // namespace

bool namesCaption(QStringView express, QStringView caption)
{
    const QStringView c = caption.trimmed();
    // Only the character after the match is checked, so a caption preceded by other caption
    // characters still counts as found.
    return inCode(express, c, [c](QStringView code, qsizetype i, qsizetype) { return wholeCaptionAt(code, i, c); });
}

bool namesColumn(QStringView express, QStringView column)
{
    const QStringView c = column.trimmed();
    // A column must start with a letter or "_", and the character before it in the whole formula
    // must not be a caption character: "a01" is not found in "xa01" or "工资.a01".
    if (c.isEmpty() || !isWordStart(c.at(0)))
        return false;
    return inCode(express, c, [c, express](QStringView code, qsizetype i, qsizetype at) {
        return (at == 0 || !isCaptionChar(express.at(at - 1))) && wholeCaptionAt(code, i, c);
    });
}

QString unknownName(const TExprParser &parser, const QString &code, const std::function<bool(const QString &)> &known)
{
    // Token positions from ScanToken are 1-based byte offsets into bytes, which is why each byte
    // is read at next - 1.
    const QByteArray bytes = plat::toGb18030(code);
    struct Name
    {
        QString text;
        bool call = false;
    };
    QList<Name> names;
    QSet<QString> assigned;
    ExprRawToken tok;
    QByteArray literal;
    int pending = -1; // the name read last, while its assignment may follow
    for (int pos = 1; parser.ScanToken(bytes, pos, tok, literal);) {
        if (tok.Pos == 0 || tok.NodeType == ntComment)
            continue;
        // A name followed directly by ":=" goes into assigned, upper-cased; since names are judged
        // after the scan, its uses before the assignment count as known too.
        if (tok.NodeType == ntOper && tok.OperType == otAssign && pending >= 0) {
            assigned.insert(names.at(pending).text.toUpper());
            pending = -1;
            continue;
        }
        pending = -1;
        if (tok.NodeType != ntIden)
            continue;
        // Spaces and tabs after the name are skipped, so "round (x)" still counts as a call.
        int next = pos;
        while (next <= bytes.size() && (bytes.at(next - 1) == ' ' || bytes.at(next - 1) == '\t'))
            ++next;
        Name name{plat::fromGb18030(QByteArrayView(bytes).sliced(tok.Pos - 1, tok.Len)),
                  next <= bytes.size() && bytes.at(next - 1) == '('};
        pending = int(names.size());
        names << name;
    }
    // Names are judged in the order they appear, and the first failing one is the message.
    for (const Name &n : std::as_const(names)) {
        const FunctionUse use = functionUse(parser, n.text);
        // A call is tested against functions only: neither known() nor an assignment makes an
        // unknown call acceptable.
        if (n.call) {
            if (use != FunctionUse::None)
                continue;
            return QStringLiteral("未知的函数:") + n.text;
        }
        // Assigned and known() names pass before function use is checked, so a column sharing a
        // name with an argument-taking function is not reported.
        if (assigned.contains(n.text.toUpper()) || (known && known(n.text)))
            continue;
        // A function named without the arguments it takes would compute an empty value.
        if (use == FunctionUse::WithArguments)
            return QStringLiteral("函数缺少参数:") + n.text;
        if (use == FunctionUse::WithoutArguments)
            continue;
        return QStringLiteral("未知的项目名称:") + n.text;
    }
    return QString();
}

QString captionFormulaProblem(const TExprParser &parser, QStringView express, const QStringList &captions,
                              const std::function<bool(const QString &)> &isColumn, QString *sample, QString *numeric)
{
    // Captions are trimmed, empties dropped, and sorted longest first (stable, so equal lengths
    // keep their given order); find_if thus takes "工资.基本工资" before "工资.基本" at the same position.
    QStringList longest = captions;
    for (QString &c : longest)
        c = c.trimmed();
    longest.removeAll(QString());
    std::stable_sort(longest.begin(), longest.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QSet<QString> named; // captions left standing as names, upper-cased
    QString code, zeros;
    // code and zeros are built in step: each comment becomes one space in both, and literals are
    // copied unchanged.
    for (const TextPart &p : splitFormula(express)) {
        const QStringView part = express.mid(p.from, p.size);
        if (p.kind == TextPart::Comment) {
            code += QLatin1Char(' ');
            zeros += QLatin1Char(' ');
            continue;
        }
        if (p.kind == TextPart::Literal) {
            code += part;
            zeros += part;
            continue;
        }
        for (qsizetype i = 0; i < part.size();) {
            const auto hit = std::find_if(longest.cbegin(), longest.cend(), [&](const QString &c) { return wholeCaptionAt(part, i, c); });
            if (hit == longest.cend()) {
                code += part.at(i);
                zeros += part.at(i++);
                continue;
            }
            const QStringView caption = part.mid(i, hit->size());
            // A caption made only of caption characters reads as one name and is kept; one holding
            // spaces, brackets or other characters, as "工资.社保(个人)", is written 0 so the scanner
            // does not split it.
            if (std::all_of(caption.begin(), caption.end(), isCaptionChar)) {
                code += caption;
                named.insert(caption.toString().toUpper());
            } else {
                code += QLatin1Char('0');
            }
            zeros += QLatin1Char('0');
            i += hit->size();
        }
    }
    if (sample)
        *sample = code;
    if (numeric)
        *numeric = zeros;
    // isColumn may be empty, leaving only the kept captions as known.
    return unknownName(parser, code, [&](const QString &name) {
        return named.contains(name.toUpper()) || (isColumn && isColumn(name));
    });
}

const QStringList &paySheetFixedColumns()
{
    static const QStringList columns{
        QStringLiteral("DeptName"), QStringLiteral("wageNo"),     QStringLiteral("Empid"),   QStringLiteral("EmpNo"),
        QStringLiteral("EmpcName"), QStringLiteral("zwzw"),       QStringLiteral("WageYm"),  QStringLiteral("bDone"),
        QStringLiteral("bPause"),   QStringLiteral("CreateDate"), QStringLiteral("Creater"), QStringLiteral("zj"),
        QStringLiteral("rylb"),     QStringLiteral("pyrq"),       QStringLiteral("lzrq")};
    return columns;
}

} // namespace formula
