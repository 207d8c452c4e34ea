// Formula parser: tokens to a first-child / next-sibling tree with an operand stack and an
// operator stack. Ill-formed text is repaired by fixed rules, never rejected; those rules
// (two operators in a row keep the later one, the end of the text closes only the innermost
// open bracket, a stray ")" closes nothing, ...) are the formula language as users know it.
#include "ExprParser.h"

#include "formula/ExprScan.h"
#include "formula/ExprTables.h"
#include "platform/core/Gbk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// Operator sets as bit masks over TExprOperType (the parser tests them for every token).
constexpr quint64 bit(TExprOperType op) { return quint64(1) << op; }
template <typename... Ops>
constexpr quint64 setOf(Ops... ops) { return (bit(ops) | ...); }

constexpr quint64 kPrefix = setOf(otPlus, otMinus, otNot, otLeft, otFunLeft, otIsNull, otVarLeft, otGetArray);
constexpr quint64 kOperandStarter = kPrefix | setOf(otAdd, otSub);
constexpr quint64 kSignBlocker = setOf(otRight, otVarRight, otPrefix, otEnd);
constexpr quint64 kLeftOperand = setOf(otAdd, otSub, otMul, otDiv, otMod, otFloatDiv, otRight, otStrAdd, otAssign,
                                       otNext, otGreat, otLess, otEqual, otGE, otLE, otNE, otVarRight, otFix, otAnd,
                                       otOr, otXor, otEnd);
constexpr quint64 kOpening = setOf(otLeft, otFunLeft, otVarLeft, otGetArray); // LftQuts
constexpr quint64 kClosing = setOf(otRight, otVarRight, otEnd);               // IgnrOps
constexpr quint64 kChain = setOf(otAdd, otSub, otMul, otStrAdd, otAnd, otOr);
// Operators a reduction treats as plain two-operand ones whatever came before them.
constexpr quint64 kPlainTwo = ((quint64(1) << (otEnd + 1)) - 1) & ~(kPrefix | setOf(otNop, otNext, otIfThen, otFix));

constexpr bool in(quint64 set, TExprOperType op) { return (set >> (unsigned(op) & 63)) & 1; }
constexpr bool isPrefix(TExprOperType op) { return in(kPrefix, op); }
constexpr bool isOperandStarter(TExprOperType op) { return in(kOperandStarter, op); }
constexpr bool isSignBlocker(TExprOperType op) { return in(kSignBlocker, op); }
constexpr bool isLeftOperandOp(TExprOperType op) { return in(kLeftOperand, op); }
constexpr bool isOpening(TExprOperType op) { return in(kOpening, op); }
constexpr bool isClosing(TExprOperType op) { return in(kClosing, op); }
constexpr bool isBracketLike(TExprOperType op) { return in(kOpening | kClosing, op); }
constexpr bool isChain(TExprOperType op) { return in(kChain, op); }

constexpr int ChkPriority(TExprOperType a, TExprOperType b)
{
    int r = exprtables::level(a) - exprtables::level(b);
    if (b == otNext)
        r = 1;
    if (a == otNext)
        r = -1;
    if (isOpening(a))
        r = -1;
    if (isClosing(b))
        r = 1;
    if (isPrefix(b))
        r = -1;
    return r;
}

// ChkPriority(a, b) >= 0 for every pair of operators, one bit per b: the parser asks it for
// every operator token, often several times. The table covers every value below 64.
struct BindTable
{
    quint64 row[64] = {};
    constexpr BindTable()
    {
        for (int a = 0; a < 64; ++a)
            for (int b = 0; b < 64; ++b)
                if (ChkPriority(TExprOperType(a), TExprOperType(b)) >= 0)
                    row[a] |= quint64(1) << b;
    }
};
constexpr BindTable kBind;

// Does the operator A on the stack bind at least as tightly as B? Every operator a parse
// holds is one of TExprOperType's (otEnd at most: the tokenizer gives no other, and a name's
// operator word is taken only within that range), so the table answers without a range test.
inline bool bindsFirst(TExprOperType a, TExprOperType b)
{
    return (kBind.row[unsigned(a) & 63] >> (unsigned(b) & 63)) & 1;
}

// What the parser needs to know of the node before the current token.
struct Prev
{
    TExprNodeType NodeType;
    TExprOperType OperType;
};

// A stack of node indexes over room the parse sets aside once: a parse never holds more
// entries than it has tokens (or, for operands, twice that), so no push checks for room.
// Its top is a pointer, not a count: storing an index can then never change where the top is,
// and the compiler keeps it in a register.
struct IndexStack
{
    int *base = nullptr;
    int *top = nullptr; // one past the last entry

    bool empty() const { return top == base; }
    int size() const { return int(top - base); }
    int &back() { return top[-1]; }
    int back() const { return top[-1]; }
    int front() const { return base[0]; }
    int operator[](int i) const { return base[i]; }
    void push_back(int v) { *top++ = v; }
    void pop_back() { --top; }
};

struct Parser
{
    TExprNode *n; // the node array, its room reserved for the whole parse
    IndexStack operands;
    IndexStack operators;
    int *tail = nullptr; // last child of each binary node (-1: none), so chains grow without a walk

    int lastChildOf(int node)
    {
        const int t = tail[node];
        if (t > 0 && n[t].Right <= 0)
            return t;
        int last = n[node].Left;
        int guard = 0;
        while (last > 0 && n[last].Right > 0 && ++guard < 100000)
            last = n[last].Right;
        return last;
    }
    void setTail(int node, int last) { tail[node] = last; }

    TExprOperType op(int i) const { return n[i].OperType; }

    void linkTopOperator(int child)
    {
        if (!operators.empty())
            n[operators.back()].Left = child;
    }

    void push(int c, bool discardTest, bool &discarded)
    {
        if (!operators.empty())
            n[operators.back()].Left = c; // the operator below takes C
        operators.push_back(c);
        if (!operands.empty())
            n[c].Left = operands.back();
        if (discardTest && operands.empty() && !isOperandStarter(op(c))) {
            operators.pop_back(); // an operator with nothing to work on ("* 3")
            discarded = true;
        }
    }

    // Reduces the two-operand operator O, taken from the stack, with its right operand R (-1:
    // none): a+b+c becomes one node with all the operands.
    [[gnu::always_inline]] void reduceTwo(int o, int r)
    {
        const TExprOperType oOp = op(o);
        TExprNode &on = n[o];
        if (!operands.empty() && r >= 0) {
            const int l = operands.back();
            TExprNode &ln = n[l];
            if (ln.NodeType == ntOper && ln.OperType == oOp && isChain(oOp)) {
                on.Left = ln.Left;
                const int last = lastChildOf(l);
                if (last > 0)
                    n[last].Right = r;
                else
                    on.Left = r;
            } else {
                on.Left = l;
                ln.Right = r;
            }
            setTail(o, r);
            operands.back() = o;
            linkTopOperator(o);
        } else {
            // A binary operator without a left operand is dropped with R.
            linkTopOperator(o);
        }
    }

    // Reduces while the operator on top binds at least as tightly as C.
    [[gnu::always_inline]] void reduce(int c, const Prev &prev)
    {
        const TExprOperType cOp = op(c);
        // Plain two-operand operators first, the common case: they need none of the
        // bookkeeping of brackets, "," and "c ? a : b" below.
        for (;;) {
            if (operators.empty() || !bindsFirst(op(operators.back()), cOp)) {
                if (!isClosing(cOp)) {
                    bool discarded = false;
                    push(c, false, discarded);
                }
                return;
            }
            const int o = operators.back();
            if (!in(kPlainTwo, op(o)))
                break;
            operators.pop_back();
            int r = -1;
            if (!operands.empty()) {
                r = operands.back();
                operands.pop_back();
            }
            reduceTwo(o, r);
        }
        int firstComma = -1;
        TExprOperType lastReduced = otNop;
        int lastFix = -1;
        while (!operators.empty() && bindsFirst(op(operators.back()), cOp)) {
            const int o = operators.back();
            operators.pop_back();
            int r = -1;
            if (!operands.empty()) {
                r = operands.back();
                operands.pop_back();
            }
            const TExprOperType oOp = op(o);
            TExprNode &on = n[o];

            const bool closes = ((cOp == otRight || cOp == otEnd) && (oOp == otLeft || oOp == otFunLeft))
                || (cOp == otVarRight && (oOp == otVarLeft || oOp == otGetArray));
            if (closes) {
                if (prev.NodeType == ntOper && isOpening(prev.OperType)) {
                    // Empty brackets: "f()".
                    if (r >= 0)
                        operands.push_back(r);
                    on.Left = -1;
                    operands.push_back(o);
                } else if (r >= 0) {
                    on.Left = r;
                    operands.push_back(o);
                } else {
                    on.Left = -1;
                }
                if (firstComma >= 0)
                    n[firstComma].Right = -1;
                return;
            }

            if (oOp == otIfThen && lastReduced == otFix) {
                if (!operands.empty()) {
                    const int l = operands.back();
                    on.Left = l;
                    n[l].Right = lastFix;
                    operands.back() = o;
                }
                linkTopOperator(o);
            } else if (isPrefix(oOp)) {
                if (r >= 0) {
                    on.Left = r;
                    on.Right = -1;
                    operands.push_back(o);
                }
                linkTopOperator(o);
            } else if (oOp == otNext) {
                if (r >= 0 && !operands.empty())
                    n[operands.back()].Right = r;
                on.Left = r;
                if (firstComma < 0)
                    firstComma = o;
            } else {
                reduceTwo(o, r);
            }
            lastReduced = oOp;
            if (oOp == otFix)
                lastFix = o;
        }
        if (firstComma >= 0)
            n[firstComma].Right = -1;
        if (!isClosing(cOp)) {
            bool discarded = false;
            push(c, false, discarded);
        }
    }
};

} // namespace

// Names met before, by their bytes (8 at most), with what the identifier table said of them;
// forgotten whenever the table changes. A pay run's formulas name the same few functions
// ("round", "iif", "Tax") over and over.
struct ExprNameMemory
{
    struct Name
    {
        quint64 Bytes = 0;
        qint32 Length = 0; // 0: an empty place
        qint32 Item = 0;
        bool Found = false;
    };
    std::array<Name, 32> Names;
    quint64 OfTable = ~quint64(0); // the table's change count the names were looked up at
};

namespace {

// The identifier table behind the names a parse met before.
struct RememberedNames
{
    ExprNameMemory &S;
    const TIdenHash &Idens;
    const char *TextEnd; // one past the formula's last byte (a 0 byte is there)

    bool exists(QByteArrayView Name, qint32 &Item) const
    {
        const qsizetype length = Name.size();
        if (length < 1 || length > 8)
            return Idens.Exists(Name, Item);
        quint64 bytes = 0;
        if (Name.data() + 8 <= TextEnd + 1) {
            std::memcpy(&bytes, Name.data(), 8);
            if (length < 8)
                bytes &= (quint64(1) << (8 * length)) - 1;
        } else {
            std::memcpy(&bytes, Name.data(), std::size_t(length));
        }
        ExprNameMemory::Name &n = S.Names[((bytes * 0x9E3779B97F4A7C15ull) >> 59) ^ quint64(length & 31)];
        if (n.Length == length && n.Bytes == bytes) {
            Item = n.Item;
            return n.Found;
        }
        n.Found = Idens.Exists(Name, Item);
        n.Bytes = bytes;
        n.Length = int(length);
        n.Item = Item;
        return n.Found;
    }

    // The entry of a name of 1 to 8 bytes that lies whole before the text's end, as exists()
    // answers it, when the memory holds the name (the parse loop asks this in line and calls
    // exists() for the rest).
    [[gnu::always_inline]] bool remembered(const unsigned char *start, qsizetype length, qint32 &Item) const
    {
        if (length > 8 || reinterpret_cast<const char *>(start) + 8 > TextEnd + 1)
            return false;
        quint64 bytes = 0;
        std::memcpy(&bytes, start, 8);
        if (length < 8)
            bytes &= (quint64(1) << (8 * length)) - 1;
        const ExprNameMemory::Name &n = S.Names[((bytes * 0x9E3779B97F4A7C15ull) >> 59) ^ quint64(length & 31)];
        if (n.Length != length || n.Bytes != bytes)
            return false;
        Item = n.Found ? n.Item : 0;
        return true;
    }
};

// The tokenizer's byte classes, a copy of this file's own so that the parse loop reaches it
// without going through the library's table of shared symbols.
constexpr exprscan::ByteClasses kClasses{};

// The step that reads a token from its first byte, worked out from the byte's classes once,
// so that the parse loop asks one question per step instead of testing class bits.
enum TokenStep : unsigned char {
    sOther,   // the end of the text or the general step
    sNumber,  // a plain number
    sName,    // a name of letters or "_"
    sChinese, // a name of Chinese characters (the general step's when it ends in a blank)
    sSingle,  // a one-byte operator, bracket or separator
    sDouble,  // maybe a two-byte operator (else the general step's)
};

struct StepTable
{
    TokenStep step[256] = {};
    // The plain two-operand operator a one-byte operator step reads ("+", "-", "*", "\\",
    // "%"), otNop for every other byte: right after an operand it needs none of the operator
    // step's tests (a sign, a second operator in a row, "," in "c ? a : b", an end, a bracket).
    TExprOperType follow[256] = {};
    constexpr StepTable()
    {
        using namespace exprscan;
        for (int b = 0; b < 256; ++b) {
            const quint16 cls = kClasses.c[b];
            if ((cls & (cStr | cCmt | cDop | cNum)) == cNum)
                step[b] = sNumber;
            else if (cls & cVar)
                step[b] = sName;
            else if (cls & cHz)
                step[b] = sChinese;
            else if (!(cls & (cStr | cCmt | cDop)) && (cls & (cSop | cSep)))
                step[b] = sSingle;
            else if ((cls & (cDop | cStr | cCmt)) == cDop)
                step[b] = sDouble;
            else
                step[b] = sOther;
            const TExprOperType op = exprscan::singleOper(static_cast<unsigned char>(b));
            follow[b] = step[b] == sSingle && in(kPlainTwo, op) && !isClosing(op) ? op : otNop;
        }
    }
};
constexpr StepTable kSteps;
static_assert([] {
    int count = 0;
    for (int b = 0; b < 256; ++b)
        count += kSteps.follow[b] != otNop;
    return count == 5 && kSteps.follow[int('+')] == otAdd && kSteps.follow[int('-')] == otSub
        && kSteps.follow[int('*')] == otMul && kSteps.follow[int('\\')] == otDiv && kSteps.follow[int('%')] == otMod;
}());
// A Chinese lead byte is of no class that reads a one-byte operator, so a Chinese name the
// general step must read goes there straight from its own step.
static_assert([] {
    for (int b = 0; b < 256; ++b)
        if ((kClasses.c[b] & exprscan::cHz) && (kClasses.c[b] & (exprscan::cSop | exprscan::cSep | exprscan::cDop)))
            return false;
    return true;
}());

// Writes a token into its node, every field (the node may hold what an earlier parse left).
[[gnu::always_inline]] inline void fillNode(TExprNode &tn, int g, TExprNodeType kind, TExprOperType op,
                                            TExprDataType type, int pos, int len, double number, qint32 flags,
                                            qint32 iden)
{
    // What an earlier parse may have left first, then the fields in the order they lie in, so
    // that neighbouring fields are written together.
    if (!tn.Text.isNull()) [[unlikely]]
        tn.Text = QByteArray();
    if (!tn.Value.isEmpty()) [[unlikely]]
        tn.Value = plat::Variant();
    tn.NodeType = kind;
    tn.OperType = op;
    tn.DataType = type;
    tn.Id = g;
    tn.Pos = pos;
    tn.Len = len;
    tn.Left = -1;
    tn.Right = -1;
    tn.Flags = flags;
    tn.Number = number;
    tn.Iden = iden;
}

// The general tokenizer step, for what the common steps leave (strings, comments, blanks,
// Chinese names, unknown bytes, an operator byte that begins no two-byte operator); when only
// blanks or unknown bytes are left, it makes the end that closes what is open. Writes the
// token into Tn; kept out of line so that the parse loop stays small.
struct GeneralToken
{
    int Pos;        // where the next token begins
    bool Skip;      // nothing for the tree: an unknown run or a comment
    bool Synthetic; // the end made past the text's end
};

[[gnu::noinline]] GeneralToken readGeneral(const RememberedNames &names, const QByteArray &text, int pos,
                                           TExprNode &tn, int g)
{
    ExprRawToken t;
    QByteArray literal;
    if (pos > text.size() || !exprscan::scanToken(names, text, pos, t, literal)) {
        fillNode(tn, g, ntOper, otEnd, dtNull, int(text.size()) + 1, 0, 0, 0, 0);
        return {pos, false, true};
    }
    if (t.Pos == 0 || t.NodeType == ntComment)
        return {pos, true, false};
    fillNode(tn, g, t.NodeType, t.OperType, t.DataType, t.Pos, t.Len, t.Number, t.PlainNumber ? nfRead : 0, t.Iden);
    if (t.DataType == dtStr && t.NodeType == ntData)
        tn.Text = std::move(literal);
    return {pos, false, false};
}

// The identifier-table entry of a name, 0 when there is none; kept out of line (names are few).
[[gnu::noinline]] qint32 nameItem(const RememberedNames &names, const unsigned char *start, qsizetype length)
{
    qint32 item = 0;
    return names.exists(QByteArrayView(start, length), item) ? item : 0;
}

// A name just written into node G: after "::" the qualified name grows over it, else it takes
// its node. Returns the next node's place.
[[gnu::always_inline]] inline int placeName(TExprNode *n, int g)
{
    TExprNode &before = n[g - 1];
    if (before.OperType == otPrefix) {
        before.Len = n[g].Pos + n[g].Len - before.Pos;
        before.Iden = 0; // the longer name was not looked up
        return g;
    }
    return g + 1;
}

} // namespace

void TExprParser::ParseExpr()
{
    TExprNodes &nodes = m_nodes;
    // Nodes are overwritten in place and the array cut at the end: no node is built twice.
    if (nodes.empty() && !m_spareNodes.empty())
        nodes.swap(m_spareNodes);
    if (nodes.empty())
        nodes.emplace_back();
    InitNode(nodes[0]);
    if (m_expr.isEmpty()) {
        nodes.resize(1);
        return;
    }
    const int len = m_expr.size();
    m_idensAtParse = m_idens.Changes();
    if (!m_names)
        m_names = std::make_shared<ExprNameMemory>();
    if (m_names->OfTable != m_idensAtParse) {
        m_names->Names.fill({});
        m_names->OfTable = m_idensAtParse;
    }
    const RememberedNames names{*m_names, m_idens, m_expr.constData() + len};
    const unsigned char *const data = reinterpret_cast<const unsigned char *>(m_expr.constData());

    // Every token takes at least one byte, and the end adds one; every token takes at most one
    // node, so the array never moves during the parse.
    const std::size_t room = std::size_t(len) + 2;
    nodes.reserve(room);
    TExprNode *const n = nodes.data();
    std::size_t count = nodes.size();
    if (m_parseWork.size() < 4 * room)
        m_parseWork.resize(4 * room);
    int *const work = m_parseWork.data();

    Parser p{n, {work, work}, {work + 2 * room, work + 2 * room}, work + 3 * room};
    std::fill_n(p.tail, room, -1);
    int g = 1;
    // The next byte to read. The 0 byte past the text's end is of no class the common steps
    // read, so they never test for the end: the general step meets it.
    const unsigned char *cur = data;
    static_assert(kClasses.c[0] == 0);

    // Each token is read and put into the tree straight away. The parse stops at the first end
    // ("end", ";"), or at the end of the text, where an end made past the text's last byte
    // closes what is open. Numbers, names and operators, which formulas are mostly made of,
    // are read and placed by steps of their own; the general step reads the rest.
    bool endMade = false; // the end was made past the text's end
    for (;;) {
        if (std::size_t(g) >= count) [[unlikely]] {
            nodes.emplace_back();
            ++count;
        }
        TExprNode &tn = n[g];
        const unsigned char *const start = cur;
        const int startPos = int(start - data) + 1;
        const unsigned char byte = *cur;
        const TokenStep step = kSteps.step[byte];
        if (step == sNumber) {
            const exprscan::NumberRead number = exprscan::readNumberAt(cur);
            cur = number.End;
            fillNode(tn, g, ntData, otNop, number.DataType, startPos, int(cur - start), number.Value,
                     number.Plain ? nfRead : 0, 0);
            p.operands.push_back(g);
            ++g;
            // A plain two-operand operator right after the number ("2*", "15.50+") is put into
            // the tree here, as the operator step below would put it: after an operand it is
            // neither a sign nor a second operator in a row, and it closes and ends nothing.
            const TExprOperType follow = kSteps.follow[*cur];
            if (follow != otNop) {
                if (std::size_t(g) >= count) [[unlikely]] {
                    nodes.emplace_back();
                    ++count;
                }
                fillNode(n[g], g, ntOper, follow, dtNull, int(cur - data) + 1, 1, 0, 0, 0);
                ++cur;
                if (p.operators.empty() || !bindsFirst(p.op(p.operators.back()), follow)) {
                    bool discarded = false;
                    p.push(g, false, discarded);
                } else {
                    p.reduce(g, Prev{ntData, otNop});
                }
                ++g;
            }
            continue;
        }
        // A name: of letters, or of Chinese characters (one whose last byte is a blank, which
        // the tokenizer does not deliver, is left to the general step).
        const unsigned char *nameStop = nullptr;
        if (step == sName) {
            nameStop = exprscan::nameEnd(cur);
        } else if (step == sChinese) {
            const unsigned char *const stop = exprscan::chineseNameEnd(cur, data + len);
            if (!(kClasses.c[stop[-1]] & exprscan::cSpa))
                nameStop = stop;
        }
        if (nameStop || step == sSingle) {
            if (nameStop) {
                cur = nameStop;
                qint32 item;
                if (!names.remembered(start, cur - start, item))
                    item = nameItem(names, start, cur - start);
                if ((item >> 24) == itOper && (item & 0xFFFFFF) >= 1 && (item & 0xFFFFFF) <= otEnd) {
                    // An operator word ("and", "end").
                    fillNode(tn, g, ntOper, TExprOperType(item & 0xFFFFFF), dtNull, startPos, int(cur - start), 0, 0, 0);
                    goto anOperator;
                }
                if (*cur == '(' && n[g - 1].OperType != otPrefix) {
                    // A call ("round(", "iif("): the name's node becomes the call's, as the
                    // operator step makes it of a name and the "(" right after it; a call
                    // always goes onto the stack.
                    fillNode(tn, g, ntOper, otFunLeft, dtStr, startPos, int(cur - start), 0, 0, item);
                    ++cur;
                    bool discarded = false;
                    p.push(g, false, discarded);
                    ++g;
                    continue;
                }
                fillNode(tn, g, ntIden, otNop, dtStr, startPos, int(cur - start), 0, 0, item);
                g = placeName(n, g);
                continue;
            }
            ++cur;
            fillNode(tn, g, ntOper, exprscan::singleOper(byte), dtNull, startPos, 1, 0, 0, 0);
        } else if (step == sDouble && exprscan::doubleOper(byte, cur[1]) != otNop && startPos < len) {
            // A two-byte operator (">=", ":=").
            fillNode(tn, g, ntOper, exprscan::doubleOper(byte, cur[1]), dtNull, startPos, 2, 0, 0, 0);
            cur += 2;
        } else if (startPos > len) {
            // The end of the text: an end made past it closes what is open.
            fillNode(tn, g, ntOper, otEnd, dtNull, len + 1, 0, 0, 0, 0);
            endMade = true;
        } else {
            const GeneralToken read = readGeneral(names, m_expr, startPos, tn, g);
            cur = data + read.Pos - 1;
            if (read.Skip)
                continue; // unknown runs and comments carry no meaning for the tree
            endMade = read.Synthetic;
            if (tn.NodeType == ntData) {
                p.operands.push_back(g);
                ++g;
                continue;
            }
            if (tn.NodeType == ntIden) {
                g = placeName(n, g);
                continue;
            }
            if (tn.NodeType != ntOper)
                continue;
        }

    anOperator:
        // An operator.
        const Prev prev{n[g - 1].NodeType, n[g - 1].OperType};
        int c = g;
        TExprOperType cOp = tn.OperType;
        if (prev.NodeType == ntData && !p.operands.empty()) [[likely]] {
            // After an operand: neither a sign nor a second operator in a row.
        } else if (prev.NodeType == ntIden) {
            TExprNode &name = n[g - 1];
            if (cOp == otLeft || cOp == otVarLeft) {
                name.NodeType = ntOper;
                name.OperType = cOp == otLeft ? otFunLeft : otGetArray;
                --g;
                c = g;
                cOp = name.OperType;
            } else if (cOp == otPrefix) {
                name.OperType = otPrefix;
                continue;
            } else {
                name.NodeType = ntData;
                name.DataType = dtVar;
                p.operands.push_back(g - 1);
            }
        } else {
            if ((prev.NodeType == ntOper || p.operands.empty()) && (cOp == otSub || cOp == otAdd)
                && !isSignBlocker(prev.OperType))
                tn.OperType = cOp = cOp == otSub ? otMinus : otPlus;
        }

        if (cOp == otNext && !p.operators.empty() && p.op(p.operators.back()) == otIfThen)
            n[c].OperType = cOp = otFix;

        // Two operators in a row: the later one replaces the earlier ("3 + * 4" is "3 * 4").
        if (prev.NodeType == ntOper && isLeftOperandOp(cOp)) {
            while (g - 1 >= 1 && n[g - 1].NodeType == ntOper && !isBracketLike(n[g - 1].OperType)) {
                n[g - 1].OperType = cOp;
                --g;
                c = g;
                if (!p.operators.empty() && p.operators.back() == g)
                    p.operators.pop_back();
            }
        }

        bool discarded = false;
        if (p.operators.empty()) {
            if (!isClosing(cOp))
                p.push(c, true, discarded);
        } else if (!bindsFirst(p.op(p.operators.back()), cOp)) {
            p.push(c, true, discarded);
        } else {
            p.reduce(c, prev);
        }

        if (discarded)
            continue;
        g = c + 1;
        // The parse ends with the first end; the end made past the text keeps no node.
        if (cOp == otEnd) {
            if (endMade)
                g = c;
            break;
        }
    }

    TExprNode &root = n[0];
    root.NodeType = ntOper;
    root.OperType = otLeft;
    root.Left = p.operands.empty() ? 0 : p.operands.front();
    nodes.resize(std::size_t(g));
}

int TExprParser::MergeConst()
{
    // Only literals are folded: they are the nodes whose value can never change between
    // evaluations, and folding them raises nothing.
    TExprNodes &n = m_nodes;
    if (n.size() < 2)
        return 0;
    int folded = 0;
    std::vector<char> seen(n.size(), 0);
    std::function<void(int, int)> walk = [&](int i, int depth) {
        while (i > 0 && std::size_t(i) < n.size() && !seen[std::size_t(i)] && depth < 4000) {
            seen[std::size_t(i)] = 1;
            TExprNode &node = n[std::size_t(i)];
            if (node.Left > 0)
                walk(node.Left, depth + 1);
            if (!(node.Flags & nfConst) && node.NodeType == ntData
                && (node.DataType == dtInt || node.DataType == dtInt64 || node.DataType == dtFloat
                    || node.DataType == dtStr)) {
                node.Value = DoCalcNode(n, i);
                node.Flags |= nfConst;
                ++folded;
            }
            i = node.Right;
        }
    };
    walk(n[0].NodeType == ntOper ? n[0].Left : n[0].Left, 0);
    return folded;
}

int TExprParser::CheckTree(const TExprNodes &Nodes)
{
    TExprNodes copy = Nodes;
    if (copy.empty())
        return 0;
    int again = 0;
    std::vector<int> stack{0};
    copy[0].Flags |= nfVisited;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        for (int ch = copy[std::size_t(i)].Left; ch > 0 && std::size_t(ch) < copy.size();
             ch = copy[std::size_t(ch)].Right) {
            if (copy[std::size_t(ch)].Flags & nfVisited) {
                ++again;
                break; // the chain from here on was walked already
            }
            copy[std::size_t(ch)].Flags |= nfVisited;
            stack.push_back(ch);
        }
    }
    return again;
}

void TExprParser::SetNds(const TExprNodes &Nodes)
{
    if (CheckTree(Nodes) != 0)
        throw ENodesDataError();
    m_nodes = Nodes;
    m_idensAtParse = ~quint64(0); // names in foreign nodes are looked up when evaluated
    // Numbers read by another parse are read again from this parser's text.
    for (TExprNode &node : m_nodes)
        node.Flags &= ~nfRead;
}

QString TExprParser::NodeToStr(const QByteArray &Text, const TExprNode &Node, bool WithLinks)
{
    const QString id = QStringLiteral("[%1] ").arg(Node.Id);
    const QString source = plat::fromGb18030(QByteArrayView(Text).sliced(
        qBound(0, Node.Pos - 1, int(Text.size())),
        qBound(0, Node.Len, int(Text.size()) - qBound(0, Node.Pos - 1, int(Text.size())))));
    QString s;
    if (Node.NodeType == ntData && Node.DataType == dtStr)
        s = id + QStringLiteral("Data: ") + plat::fromGb18030(Node.Text);
    else if (Node.NodeType == ntData && Node.DataType == dtVar && Node.OperType != otNop)
        s = QStringLiteral("Data: ") + id + QLatin1String(OperTypeName(Node.OperType));
    else if (Node.NodeType == ntOper) {
        s = QStringLiteral("Oper: ") + id + QLatin1String(OperTypeName(Node.OperType));
        if (Node.OperType == otFunLeft)
            s += QLatin1Char(',') + source;
    } else if (Node.NodeType == ntUnknow)
        s = QStringLiteral("Root: ") + id;
    else
        s = QStringLiteral("Data: ") + id + (Node.DataType == dtVar ? QStringLiteral("Var: ") : QString()) + source;
    if (WithLinks)
        s += QStringLiteral(",Left: %1, Right: %2").arg(Node.Left).arg(Node.Right);
    return s;
}
