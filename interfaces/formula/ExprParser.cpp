// Formula parser: operator table, identifier table, creation and the tokenizer.
#include "ExprParser.h"

#include "formula/ExprTables.h"
#include "platform/core/Gbk.h"

const std::array<const char *, 33> OperNames = {
    "",       "Add",  "Sub",      "Mul",      "Div",   "Plus",  "Minus",  "Mod",    "FDiv",
    "Not",    "IfThen", "",       "",         "StrCat", "Assign", "",      "",       "大于",
    "小于",   "等于", "大于等于", "小于等于", "不等于", "IsNull", "",       "",       "",
    "",       "",     "And",      "Or",       "Xor",   "End"};

namespace {

const char *const kOperTypeNames[33] = {
    "otNop",   "otAdd",    "otSub",      "otMul",   "otDiv",    "otPlus",     "otMinus",
    "otMod",   "otFloatDiv", "otNot",    "otIfThen", "otLeft",  "otRight",    "otStrAdd",
    "otAssign", "otFunLeft", "otNext",   "otGreat", "otLess",   "otEqual",    "otGE",
    "otLE",    "otNE",     "otIsNull",   "otVarLeft", "otGetArray", "otVarRight", "otPrefix",
    "otFix",   "otAnd",    "otOr",       "otXor",   "otEnd"};


// Byte classes of the tokenizer.
enum : quint16 {
    cVar = 1,    // may start a name
    cSym = 2,    // may continue a name
    cHz = 4,     // lead byte of a Chinese character
    cNum = 8,    // may start a number
    cStr = 16,   // may start a string literal
    cCmt = 32,   // may start a comment
    cDop = 64,   // may start a two-byte operator
    cSop = 128,  // one-byte operator
    cSep = 256,  // brackets and separators
    cSpa = 512,  // blanks
};

struct ByteClasses
{
    quint16 c[256] = {};
    ByteClasses()
    {
        for (int b = 'A'; b <= 'Z'; ++b)
            c[b] |= cVar | cSym;
        for (int b = 'a'; b <= 'z'; ++b)
            c[b] |= cVar | cSym;
        c[int('_')] |= cVar | cSym;
        for (int b = '0'; b <= '9'; ++b)
            c[b] |= cSym | cNum;
        c[int('.')] |= cSym | cNum;
        c[int('@')] |= cSym;
        for (int b = 0xA0; b <= 0xFF; ++b)
            c[b] |= cHz;
        c[int('$')] |= cNum;
        for (char b : {'\'', '"', '#'})
            c[int(b)] |= cStr;
        for (char b : {'/', '{'})
            c[int(b)] |= cCmt;
        for (char b : {'!', ':', '<', '=', '>', '|'})
            c[int(b)] |= cDop;
        for (char b : {'!', '%', '*', '+', '-', '/', ':', '<', '=', '>', '?', '\\'})
            c[int(b)] |= cSop;
        for (char b : {'(', ')', ',', ';', '[', ']'})
            c[int(b)] |= cSep;
        for (char b : {'\t', '\n', '\r', ' '})
            c[int(b)] |= cSpa;
    }
};

const ByteClasses kClasses;

inline bool is(unsigned char b, quint16 cls) { return (kClasses.c[b] & cls) != 0; }

int HexOrd(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Byte at 1-based position p, 0 past the end.
inline unsigned char at(const QByteArray &t, int p)
{
    return (p >= 1 && p <= t.size()) ? static_cast<unsigned char>(t[p - 1]) : 0;
}

// A string literal at Pos: quoted parts and #/$ character codes written without blanks
// between them form one literal. Returns the bytes consumed; the value goes to Value.
int PickStr(const QByteArray &t, int pos, QByteArray &value)
{
    const int start = pos;
    const int len = t.size();
    while (pos < len) {
        const unsigned char c = at(t, pos);
        if (c == '#' || c == '$') {
            ++pos;
            int v = 0;
            if (at(t, pos) == '$') {
                ++pos;
                int d;
                while (pos <= len && (d = HexOrd(char(at(t, pos)))) >= 0) {
                    v = (v * 16 + d) & 0xFFFF;
                    ++pos;
                }
            } else {
                while (pos <= len && at(t, pos) >= '0' && at(t, pos) <= '9') {
                    v = (v * 10 + (at(t, pos) - '0')) % 65536;
                    ++pos;
                }
            }
            value.append(char(v % 256));
        } else if (c == '\'' || c == '"') {
            ++pos;
            const int close = t.indexOf(char(c), pos - 1); // 0-based index of the closing quote
            if (close < 0) {
                value.append(t.constData() + pos - 1, len - pos + 1);
                pos = len + 1;
                break;
            }
            value.append(t.constData() + pos - 1, close - (pos - 1));
            pos = close + 1; // 1-based position of the closing quote
            if (pos < len) {
                ++pos; // skip it
                if (at(t, pos) == c)
                    value.append(char(c)); // a doubled quote; the second one opens the next part
            }
        } else {
            break;
        }
    }
    return pos - start;
}

// A comment at Pos; returns the bytes consumed (0: no comment here).
int PickCmt(const QByteArray &t, int pos)
{
    const int len = t.size();
    const unsigned char c = at(t, pos);
    if (c == '/') {
        const unsigned char n = at(t, pos + 1);
        if (n == '*') {
            const int end = t.indexOf("*/", pos + 1); // 0-based, searched after "/*"
            return end < 0 ? len - pos + 1 : end + 2 - (pos - 1);
        }
        if (n == '/') {
            const int end = t.indexOf('\n', pos + 1);
            return end < 0 ? len - pos + 1 : end + 1 - (pos - 1);
        }
        return 0;
    }
    if (c == '{') {
        const int end = t.indexOf('}', pos);
        return end < 0 ? len - pos + 1 : end - (pos - 1); // the "}" itself is left unread
    }
    return 0;
}

TExprOperType doubleOper(unsigned char a, unsigned char b)
{
    switch (a) {
    case '!': return b == '=' ? otNE : otNop;
    case ':': return b == '=' ? otAssign : (b == ':' ? otPrefix : otNop);
    case '<': return b == '=' ? otLE : (b == '>' ? otNE : otNop);
    case '=': return b == '=' ? otEqual : otNop;
    case '>': return b == '=' ? otGE : otNop;
    case '|': return b == '|' ? otStrAdd : otNop;
    default: return otNop;
    }
}

TExprOperType singleOper(unsigned char c)
{
    switch (c) {
    case '!': return otNot;
    case '%': return otMod;
    case '*': return otMul;
    case '+': return otAdd;
    case '-': return otSub;
    case '/': return otFloatDiv;
    case ':': return otFix;
    case '<': return otLess;
    case '=': return otEqual;
    case '>': return otGreat;
    case '?': return otIfThen;
    case '\\': return otDiv;
    case '(': return otLeft;
    case ')': return otRight;
    case ',': return otNext;
    case ';': return otEnd;
    case '[': return otVarLeft;
    case ']': return otVarRight;
    default: return otNop;
    }
}

} // namespace

const char *OperTypeName(TExprOperType Op)
{
    return (Op >= 0 && Op <= otEnd) ? kOperTypeNames[Op] : "?";
}

int OperLevel(TExprOperType Op)
{
    return exprtables::level(Op);
}


QByteArray TIdenHash::NormalKey(QByteArrayView Name)
{
    return plat::asciiUpper(Name.trimmed());
}

QByteArrayView TIdenHash::NormalKey(QByteArrayView Name, KeyBuffer &Buffer)
{
    Name = Name.trimmed();
    Buffer.resize(Name.size());
    char *out = Buffer.data();
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char c = Name[i];
        out[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return QByteArrayView(Buffer.constData(), Buffer.size());
}

bool TIdenHash::Exists(QByteArrayView Name, qint32 &Value) const
{
    Value = 0;
    KeyBuffer buffer;
    const QByteArrayView key = NormalKey(Name, buffer);
    if (key.isEmpty())
        return false;
    const qint32 *item = Find(key);
    if (!item)
        return false;
    Value = *item;
    return true;
}

ENodesDataError::ENodesDataError()
    : std::runtime_error("Nodes reference error")
{
}

TLibMgr *LibMgrInstance = nullptr;

TFunLib::TFunLib() = default;
TFunLib::~TFunLib() = default;

plat::Variant TFunLib::DoFunction(TExprParser &, TExprNodes &, int, const TCalcParams &, int)
{
    return plat::Variant();
}

TLibMgr::TLibMgr()
{
    if (!LibMgrInstance)
        LibMgrInstance = this;
}

TLibMgr::~TLibMgr()
{
    if (LibMgrInstance == this)
        LibMgrInstance = nullptr;
}

void TLibMgr::RegisterFunctionLib(TFunLib *Lib)
{
    Libs.append(Lib);
}

void TLibMgr::UnRegisterFunctionLib(TFunLib *Lib)
{
    Libs.removeOne(Lib);
}

TExprParser::TExprParser()
{
    RegisterOperators();
    RegisterFunctions();
}

TExprParser::~TExprParser() = default;

void TExprParser::RegisterOperators()
{
    for (int op = 0; op <= otEnd; ++op)
        if (OperNames[std::size_t(op)][0] != '\0')
            RegisterIden(QString::fromUtf8(OperNames[std::size_t(op)]), itOper, op);
}

void TExprParser::RegisterFunctions()
{
    // Registered after the operator words, so "ifthen" names the function and not the
    // operator word "IfThen": a later registration replaces an earlier one.
    static const std::pair<const char *, int> functions[] = {
        {"now", 1},     {"tick", 2},       {"case", 3},     {"switch", 3},    {"if", 4},
        {"ifthen", 4},  {"iif", 4},        {"int", 5},      {"frac", 6},      {"str", 7},
        {"pi", 8},      {"copy", 9},       {"abs", 10},     {"year", 11},     {"month", 12},
        {"day", 13},    {"round", 14},     {"tax", 15},     {"wageDays", 16}, {"date", 17},
        {"pos", 18},    {"length", 19},    {"upcase", 20},  {"lowcase", 21},  {"trim", 22},
        {"sum", 23},    {"power", 24},     {"strtodate", 25}, {"CurZQ", 26},  {"strToint", 27},
        {"EndofMonth", 28}};
    for (const auto &[name, id] : functions)
        RegisterIden(QString::fromLatin1(name), itFun, id);
}

void TExprParser::SetExpr(const QString &Text)
{
    SetExprBytes(plat::toGb18030(Text));
}

void TExprParser::SetExprBytes(const QByteArray &Gbk)
{
    m_expr = Gbk;
    // The old nodes are kept aside so the next parse can overwrite them in place.
    if (!m_nodes.empty()) {
        m_spareNodes.swap(m_nodes);
        m_nodes.clear();
    }
}

QString TExprParser::Expr() const
{
    return plat::fromGb18030(m_expr);
}

TIdenType TExprParser::IdenTypeBytes(QByteArrayView Name, int &Id) const
{
    qint32 v = 0;
    Id = 0;
    if (!m_idens.Exists(Name, v))
        return itNone;
    Id = v & 0xFFFFFF;
    return TIdenType(v >> 24);
}

TIdenType TExprParser::IdenType(const QString &Name, int &Id) const
{
    return IdenTypeBytes(plat::toGb18030(Name), Id);
}

void TExprParser::RegisterIden(const QString &Name, TIdenType Kind, int Id)
{
    const QByteArray key = TIdenHash::NormalKey(plat::toGb18030(Name));
    if (key.isEmpty())
        return;
    m_idens.SetItem(key, qint32(Kind) * (1 << 24) + (Id & 0xFFFFFF));
}

void TExprParser::UnRegisterIden(const QString &Name)
{
    const QByteArray key = TIdenHash::NormalKey(plat::toGb18030(Name));
    if (key.isEmpty())
        return;
    m_idens.Delete(key);
}

void TExprParser::ClearIdens()
{
    m_idens.Clear();
}

bool TExprParser::ScanToken(const QByteArray &Text, int &Pos, ExprRawToken &Tok, QByteArray &Literal) const
{
    Tok = ExprRawToken();
    const int len = int(Text.size());
    // A QByteArray always ends in a 0 byte, so data[len] (position len + 1) reads as the end.
    const unsigned char *const data = reinterpret_cast<const unsigned char *>(Text.constData());
    int unknownStart = 0;

    while (Pos <= len + 1) {
        const int start = Pos;
        const unsigned char c = data[Pos - 1];
        const quint16 cls = kClasses.c[c];
        bool read = false;

        if (cls & cStr) {
            QByteArray value;
            const int n = PickStr(Text, Pos, value);
            if (n > 0) {
                Tok.NodeType = ntData;
                Tok.DataType = dtStr;
                Literal = std::move(value);
                Pos += n;
                read = true;
            }
        } else if (cls & cCmt) {
            const int n = PickCmt(Text, Pos);
            if (n > 0) {
                Tok.NodeType = ntComment;
                Pos += n;
                read = true;
            }
        }
        if (!read) {
            if (cls & cVar) {
                ++Pos;
                while (kClasses.c[data[Pos - 1]] & cSym) // the final 0 byte stops it
                    ++Pos;
                Tok.NodeType = ntIden;
                Tok.DataType = dtStr;
                read = true;
            } else if (cls & cHz) {
                while (Pos <= len) {
                    const quint16 b = kClasses.c[data[Pos - 1]];
                    if (b & cHz)
                        Pos = std::min(Pos + 2, len + 1);
                    else if (b & cSym)
                        ++Pos;
                    else
                        break;
                }
                Tok.NodeType = ntIden;
                Tok.DataType = dtStr;
                read = true;
            } else if (cls & cNum) {
                bool isFloat = false;
                for (;;) {
                    const unsigned char b = data[Pos - 1]; // the final 0 byte stops it
                    if ((b >= '0' && b <= '9') || b == '#' || b == '$') {
                        ++Pos;
                    } else if (b == '.') {
                        isFloat = true;
                        ++Pos;
                    } else if (b == 'e') {
                        isFloat = true;
                        Pos += data[Pos] == '-' ? 2 : 1;
                    } else {
                        break;
                    }
                }
                Tok.NodeType = ntData;
                Tok.DataType = isFloat ? dtFloat : (Pos - start > 9 ? dtInt64 : dtInt);
                read = true;
            } else if ((cls & cDop) && Pos < len && doubleOper(c, data[Pos]) != otNop) {
                Tok.NodeType = ntOper;
                Tok.OperType = doubleOper(c, data[Pos]);
                Pos += 2;
                read = true;
            } else if (cls & (cSop | cSep)) {
                Tok.NodeType = ntOper;
                Tok.OperType = singleOper(c);
                ++Pos;
                read = true;
            } else if (cls & cSpa) {
                ++Pos;
            } else {
                // Unknown byte: skipped, remembered as part of a run.
                if (unknownStart == 0)
                    unknownStart = Pos;
                ++Pos;
                continue;
            }
        }

        bool delivered = false;
        if (unknownStart > 0) { // a run is open: it began before this step
            Tok.UnknownPos = unknownStart;
            Tok.UnknownLen = start - unknownStart;
            unknownStart = 0;
            delivered = true;
        }
        if (read) {
            if (!(kClasses.c[data[Pos - 2]] & cSpa)) {
                Tok.Pos = start;
                Tok.Len = Pos - start;
                delivered = true;
            } else {
                Tok.NodeType = ntUnknow;
                Tok.OperType = otNop;
                Tok.DataType = dtNull;
                Literal = QByteArray();
            }
        }
        if (delivered) {
            if (Tok.Pos > 0 && Tok.NodeType == ntIden) {
                int id = 0;
                if (IdenTypeBytes(QByteArrayView(data + Tok.Pos - 1, Tok.Len), id) == itOper && id >= 1
                    && id <= otEnd) {
                    Tok.NodeType = ntOper;
                    Tok.OperType = TExprOperType(id);
                    Tok.DataType = dtNull;
                }
            }
            return true;
        }
    }
    return false;
}

int TExprParser::PickNode(const QByteArray &Text, int &Pos, TNodes &Pair) const
{
    InitNode(Pair[0]);
    InitNode(Pair[1]);
    ExprRawToken tok;
    QByteArray literal;
    if (!ScanToken(Text, Pos, tok, literal))
        return 0;
    int delivered = 0;
    if (tok.UnknownPos > 0) {
        Pair[1].NodeType = ntUnknow;
        Pair[1].Pos = tok.UnknownPos;
        Pair[1].Len = tok.UnknownLen;
        Pair[1].Text = Text.mid(tok.UnknownPos - 1, tok.UnknownLen);
        ++delivered;
    }
    if (tok.Pos > 0) {
        Pair[0].NodeType = tok.NodeType;
        Pair[0].OperType = tok.OperType;
        Pair[0].DataType = tok.DataType;
        Pair[0].Pos = tok.Pos;
        Pair[0].Len = tok.Len;
        Pair[0].Text = literal;
        ++delivered;
    }
    return delivered;
}
