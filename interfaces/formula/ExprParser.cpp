// Formula parser: operator table, identifier table, creation and the tokenizer.
#include "ExprParser.h"

#include "formula/ExprScan.h"
#include "formula/ExprTables.h"
#include "platform/core/Gbk.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

namespace {

// The blanks that trimming removes.
constexpr bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Writes Name upper-cased (ASCII letters only) to Out and returns the hash of what it wrote.
inline quint32 upperHashed(QByteArrayView Name, char *Out)
{
    quint32 h = HashStart;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char c = Name[i];
        Out[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        h = HashStep(h, static_cast<unsigned char>(Out[i]));
    }
    return h;
}

} // namespace

QByteArrayView TIdenHash::NormalKey(QByteArrayView Name, KeyBuffer &Buffer)
{
    quint32 hash = 0;
    return NormalKey(Name, Buffer, hash);
}

QByteArrayView TIdenHash::NormalKey(QByteArrayView Name, KeyBuffer &Buffer, quint32 &Hash)
{
    // Names from the tokenizer have no blanks around them: trim only when there are some.
    if (!Name.isEmpty() && (blank(Name.front()) || blank(Name.back())))
        Name = Name.trimmed();
    Buffer.resize(Name.size());
    Hash = upperHashed(Name, Buffer.data());
    return QByteArrayView(Buffer.constData(), Buffer.size());
}

bool TIdenHash::Exists(QByteArrayView Name, qint32 &Value) const
{
    Value = 0;
    // Names from the tokenizer: short, no blanks around them.
    if (!Name.isEmpty() && Name.size() <= 32 && !blank(Name.front()) && !blank(Name.back())) {
        char key[32];
        const quint32 hash = upperHashed(Name, key);
        const qint32 *item = Find(QByteArrayView(key, Name.size()), hash);
        if (!item)
            return false;
        Value = *item;
        return true;
    }
    KeyBuffer buffer;
    quint32 hash = 0;
    const QByteArrayView key = NormalKey(Name, buffer, hash);
    if (key.isEmpty())
        return false;
    const qint32 *item = Find(key, hash);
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

namespace {

// The built-in functions by name and number, and whether a formula writes them with arguments:
// "now", "tick", "pi", "date" and "CurZQ" take none; "wageDays" computes nothing whatever it is
// given, so it asks for none.
struct BuiltinFunction
{
    const char *name;
    int id;
    bool takesArguments;
};
constexpr BuiltinFunction kBuiltinFunctions[] = {
    {"now", 1, false},        {"tick", 2, false},     {"case", 3, true},      {"switch", 3, true},
    {"if", 4, true},          {"ifthen", 4, true},    {"iif", 4, true},       {"int", 5, true},
    {"frac", 6, true},        {"str", 7, true},       {"pi", 8, false},       {"copy", 9, true},
    {"abs", 10, true},        {"year", 11, true},     {"month", 12, true},    {"day", 13, true},
    {"round", 14, true},      {"tax", 15, true},      {"wageDays", 16, false}, {"date", 17, false},
    {"pos", 18, true},        {"length", 19, true},   {"upcase", 20, true},   {"lowcase", 21, true},
    {"trim", 22, true},       {"sum", 23, true},      {"power", 24, true},    {"strtodate", 25, true},
    {"CurZQ", 26, false},     {"strToint", 27, true}, {"EndofMonth", 28, true}};

} // namespace

void TExprParser::RegisterFunctions()
{
    // Registered after the operator words, so "ifthen" names the function and not the
    // operator word "IfThen": a later registration replaces an earlier one.
    for (const BuiltinFunction &f : kBuiltinFunctions)
        RegisterIden(QString::fromLatin1(f.name), itFun, f.id);
}

bool TExprParser::FunctionTakesArguments(int Id)
{
    for (const BuiltinFunction &f : kBuiltinFunctions)
        if (f.id == Id)
            return f.takesArguments;
    return false;
}

namespace {

// The old nodes are kept aside so the next parse can overwrite them in place.
void keepNodesForNextParse(TExprNodes &nodes, TExprNodes &spare)
{
    if (!nodes.empty()) {
        spare.swap(nodes);
        nodes.clear();
    }
}

#if defined(__SSE2__)
// Writes the 16 characters at in as bytes at out; false when one of them is not ASCII.
inline bool asciiBlock(const char16_t *in, char *out)
{
    const __m128i high = _mm_set1_epi16(qint16(0xFF80));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8));
    const __m128i above = _mm_and_si128(_mm_or_si128(a, b), high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF)
        return false;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(a, b));
    return true;
}
#endif

// Writes an ASCII text as bytes into out (room for n); false, with out unspecified, when the
// text is not ASCII.
bool asciiBytes(const char16_t *in, qsizetype n, char *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        if (!asciiBlock(in + i, out + i))
            return false;
    // The last characters as one more block that ends at the text's end, overlapping ones
    // already written with the same bytes.
    if (i < n && n >= 16) {
        if (!asciiBlock(in + n - 16, out + n - 16))
            return false;
        i = n;
    }
#endif
    for (; i < n; ++i) {
        if (in[i] >= 0x80)
            return false;
        out[i] = char(in[i]);
    }
    return true;
}

} // namespace

void TExprParser::SetExpr(const QString &Text)
{
    // Formulas with their values written in are plain ASCII, one byte per character: the
    // bytes go straight into the formula's buffer, which keeps its room between formulas.
    const qsizetype n = Text.size();
    m_expr.resize(n);
    if (!asciiBytes(reinterpret_cast<const char16_t *>(Text.utf16()), n, m_expr.data())) {
        SetExprBytes(plat::toGb18030(Text));
        return;
    }
    keepNodesForNextParse(m_nodes, m_spareNodes);
}

void TExprParser::SetExprBytes(const QByteArray &Gbk)
{
    m_expr = Gbk;
    keepNodesForNextParse(m_nodes, m_spareNodes);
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
    return exprscan::scanToken(exprscan::TableNames{m_idens}, Text, Pos, Tok, Literal);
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
