// Helpers of the formula tests: a compact dump of parsed trees and token lists.
#pragma once

#include "formula/ExprParser.h"

#include "platform/core/Gbk.h"

#include <QStringList>

#include <ostream>

namespace plat {
// gtest looks up PrintTo in the value's namespace, so a failed Variant comparison prints its
// debugString rather than raw bytes.
inline void PrintTo(const Variant &v, std::ostream *os)
{
    *os << v.debugString().toStdString();
}
} // namespace plat

namespace formulatest {

inline QString opName(TExprOperType op)
{
    // mid(2) removes the first two characters of the type name.
    return QString::fromLatin1(OperTypeName(op)).mid(2); // "otAdd" -> "Add"
}

// Add(1,Mul(2,3)); a call is Call:name(args), indexing Arr:name(index), brackets Br(...).
inline QString dumpNode(const TExprParser &p, int i, int depth = 0)
{
    const TExprNodes &n = p.Nodes();
    // Index 0 is the root and is never dumped itself. An out-of-range index, or recursion deeper
    // than 200 levels, prints "?" so a looping tree still gives output.
    if (i <= 0 || std::size_t(i) >= n.size() || depth > 200)
        return QStringLiteral("?");
    const TExprNode &node = n[std::size_t(i)];
    // Pos counts from 1, hence the -1. Pos and Len measure GB18030 bytes, so the slice is decoded
    // from that encoding.
    const QString source = plat::fromGb18030(p.ExprBytes().mid(node.Pos - 1, node.Len));
    QStringList kids;
    int guard = 0;
    // A node's children are its Left node followed by the Right links. The guard of 1000 ends a
    // sibling chain that loops.
    for (int c = node.Left; c > 0 && std::size_t(c) < n.size() && guard < 1000; c = n[std::size_t(c)].Right, ++guard)
        kids << dumpNode(p, c, depth + 1);
    if (node.NodeType == ntData) {
        // A string prints its decoded value in quotes, so 'it''s' shows as 'it's'. Numbers and
        // names print exactly as written in the source.
        if (node.DataType == dtStr)
            return QLatin1Char('\'') + plat::fromGb18030(node.Text) + QLatin1Char('\'');
        return source;
    }
    // Any node that is neither data nor an operator is shown in angle brackets, so it is visible
    // when it turns up in a tree.
    if (node.NodeType != ntOper)
        return QStringLiteral("<") + source + QStringLiteral(">");
    QString head;
    switch (node.OperType) {
    case otFunLeft: head = QStringLiteral("Call:") + source; break;
    case otGetArray: head = QStringLiteral("Arr:") + source; break;
    case otLeft: head = QStringLiteral("Br"); break;
    default: head = opName(node.OperType); break;
    }
    return head + QLatin1Char('(') + kids.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The root's children, joined by ", "; empty when nothing was parsed.
inline QString dumpTree(const TExprParser &p)
{
    const TExprNodes &n = p.Nodes();
    // Fewer than two nodes means only the root exists, so nothing was parsed.
    if (n.size() < 2)
        return QString();
    QStringList parts;
    int guard = 0;
    // Top-level expressions are the root's Left child and its Right siblings; there are two, for
    // example, for "1, 2".
    for (int c = n[0].Left; c > 0 && std::size_t(c) < n.size() && guard < 1000; c = n[std::size_t(c)].Right, ++guard)
        parts << dumpNode(p, c);
    return parts.join(QStringLiteral(", "));
}

inline QString parse(TExprParser &p, const QString &text)
{
    p.SetExpr(text);
    p.ParseExpr();
    return dumpTree(p);
}

// Every token of a text: I:12 (int) L: (int64) F: (float) S:text N:name O:otAdd C (comment) ?:run.
inline QString tokens(const TExprParser &p, const QString &text)
{
    // The parser works on GB18030 bytes, so each Chinese character takes two bytes and later
    // positions shift by that much.
    const QByteArray bytes = plat::toGb18030(text);
    QStringList out;
    int pos = 1;
    TNodes pair;
    int guard = 0;
    // The guard caps the loop at 1000 steps in case PickNode stops advancing pos.
    while (pos <= bytes.size() && ++guard < 1000) {
        if (p.PickNode(bytes, pos, pair) == 0)
            break;
        // pair[1] carries the run of unknown bytes skipped before the token, so it is listed ahead
        // of that token.
        if (pair[1].Pos > 0)
            out << QStringLiteral("?:") + plat::fromGb18030(pair[1].Text);
        const TExprNode &t = pair[0];
        // A Pos of 0 means this step found no token, only skipped input.
        if (t.Pos == 0)
            continue;
        const QString src = plat::fromGb18030(bytes.mid(t.Pos - 1, t.Len));
        switch (t.NodeType) {
        case ntData:
            if (t.DataType == dtStr)
                out << QStringLiteral("S:") + plat::fromGb18030(t.Text);
            else
                out << QString::fromLatin1(t.DataType == dtInt ? "I:" : t.DataType == dtInt64 ? "L:" : "F:") + src;
            break;
        case ntIden: out << QStringLiteral("N:") + src; break;
        case ntOper: out << QStringLiteral("O:") + QLatin1String(OperTypeName(t.OperType)); break;
        case ntComment: out << QStringLiteral("C"); break;
        default: out << QStringLiteral("<?>"); break;
        }
    }
    return out.join(QLatin1Char(' '));
}

} // namespace formulatest
