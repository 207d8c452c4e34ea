// The strict syntax check of formulas: the tokenizer's tokens read against the grammar of
// operands, operators, brackets and calls, without the repairs ParseExpr makes.
#include "formula/ExprParser.h"

#include "Gbk.h"

#include <QList>

namespace {

enum class Open { Paren, Call, Index };

bool isPrefixOp(TExprOperType op)
{
    return op == otAdd || op == otSub || op == otPlus || op == otMinus || op == otNot;
}

QString quoted(const QString &token) { return QStringLiteral("“") + token + QStringLiteral("”"); }

} // namespace

QString TExprParser::CheckSyntax(const QString &Text) const
{
    const QByteArray bytes = plat::toGb18030(Text);
    int pos = 1;
    ExprRawToken tok;
    QByteArray literal;
    QList<Open> open;
    bool wantOperand = true;   // an operand (or a prefix operator, or "(") must come next
    bool emptyAllowed = true;  // the formula or statement may end here with nothing in it
    bool afterCallOpen = false;
    QString previous;          // the last token read, for the reasons
    auto textOf = [&bytes](int p, int len) { return plat::fromGb18030(QByteArrayView(bytes).sliced(p - 1, len)); };

    // The tokenizer leaves the closing character of a brace comment, and of a string that
    // ends the text, for the next read; at the end nothing reads it.
    char closerLeft = 0;
    for (int from = pos;; from = pos) {
        if (!ScanToken(bytes, pos, tok, literal)) {
            // What is left unread at the end: blanks, such a closing character, or characters
            // the tokenizer does not know, which are refused here as anywhere else.
            const QByteArray rest = bytes.mid(from - 1).trimmed();
            if (!rest.isEmpty() && !(closerLeft && rest.size() == 1 && rest[0] == closerLeft))
                return QStringLiteral("无法识别的字符") + quoted(plat::fromGb18030(rest));
            break;
        }
        if (tok.UnknownPos > 0)
            return QStringLiteral("无法识别的字符") + quoted(textOf(tok.UnknownPos, tok.UnknownLen));
        if (tok.Pos == 0)
            continue;
        closerLeft = 0;
        if (tok.NodeType == ntComment && bytes.at(tok.Pos - 1) == '{')
            closerLeft = '}';
        else if (tok.NodeType == ntData && tok.DataType == dtStr && pos == bytes.size()
                 && (bytes.back() == '\'' || bytes.back() == '"'))
            closerLeft = bytes.back(); // the closing quote, the last byte, left unread
        if (tok.NodeType == ntComment)
            continue;
        const QString token = textOf(tok.Pos, tok.Len);
        const bool callOpened = afterCallOpen;
        afterCallOpen = false;
        if (tok.NodeType == ntData || tok.NodeType == ntIden || tok.NodeType == ntKwd) {
            if (!wantOperand)
                return quoted(previous) + QStringLiteral("和") + quoted(token) + QStringLiteral("之间缺少运算符");
            // A name directly followed by "(" is a call.
            int next = pos;
            while (next <= bytes.size() && (bytes.at(next - 1) == ' ' || bytes.at(next - 1) == '\t'))
                ++next;
            if (tok.NodeType == ntIden && next <= bytes.size() && bytes.at(next - 1) == '(') {
                pos = next + 1;
                open << Open::Call;
                afterCallOpen = true;
                previous = token + QLatin1Char('(');
                emptyAllowed = false;
                continue;
            }
            wantOperand = false;
            emptyAllowed = false;
            previous = token;
            continue;
        }
        if (tok.NodeType != ntOper)
            return QStringLiteral("无法识别的内容") + quoted(token);
        const TExprOperType op = tok.OperType;
        switch (op) {
        case otLeft:
        case otFunLeft:
        case otVarLeft:
        case otGetArray:
            if (!wantOperand)
                return quoted(previous) + QStringLiteral("和") + quoted(token) + QStringLiteral("之间缺少运算符");
            open << (op == otLeft ? Open::Paren : op == otFunLeft ? Open::Call : Open::Index);
            afterCallOpen = op == otFunLeft;
            break;
        case otRight:
        case otVarRight: {
            const bool square = op == otVarRight;
            if (open.isEmpty() || (square != (open.last() == Open::Index)))
                return QStringLiteral("多余的右括号") + quoted(token);
            // Only a call may have nothing between its brackets.
            if (wantOperand && !(callOpened && open.last() == Open::Call))
                return quoted(previous) + QStringLiteral("后缺少运算对象");
            open.removeLast();
            wantOperand = false;
            break;
        }
        case otNext:
            if (open.isEmpty() || open.last() != Open::Call)
                return QStringLiteral("逗号只能用在函数的参数之间");
            if (wantOperand)
                return quoted(previous) + QStringLiteral("后缺少运算对象");
            wantOperand = true;
            break;
        case otEnd:
            if (!open.isEmpty())
                return QStringLiteral("缺少右括号");
            if (wantOperand && !emptyAllowed)
                return quoted(previous) + QStringLiteral("后缺少运算对象");
            wantOperand = true;
            emptyAllowed = true;
            break;
        case otIsNull:
            // A postfix test of the operand before it, or a prefix of the one after.
            if (!wantOperand)
                break;
            [[fallthrough]];
        default:
            if (wantOperand) {
                if (!isPrefixOp(op) && op != otIsNull)
                    return quoted(token) + QStringLiteral("前缺少运算对象");
            } else {
                if (op == otNot)
                    return quoted(previous) + QStringLiteral("和") + quoted(token) + QStringLiteral("之间缺少运算符");
                wantOperand = true;
            }
            emptyAllowed = false;
            break;
        }
        previous = token;
    }
    if (!open.isEmpty())
        return QStringLiteral("缺少右括号");
    if (wantOperand && !emptyAllowed)
        return QStringLiteral("公式不完整:") + quoted(previous) + QStringLiteral("后缺少运算对象");
    return QString();
}
