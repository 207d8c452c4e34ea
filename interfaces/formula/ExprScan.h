// The tokenizer, shared by the parser's files so that the parse loop gets it inlined.
#pragma once

#include "formula/ExprNumber.h"
#include "formula/ExprParser.h"

namespace exprscan {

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
    cDig = 1024, // continues a number without changing its kind: digits, '#', '$'
    cNumMore = 2048, // may continue a number past its plain digits and point: cDig, '.', 'e'
};

struct ByteClasses
{
    quint16 c[256] = {};
    constexpr ByteClasses()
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
        for (int b = '0'; b <= '9'; ++b)
            c[b] |= cDig;
        c[int('#')] |= cDig;
        c[int('$')] |= cDig;
        for (int b = 0; b < 256; ++b)
            if ((c[b] & cDig) || b == '.' || b == 'e')
                c[b] |= cNumMore;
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

inline constexpr ByteClasses kClasses{};

constexpr bool is(unsigned char b, quint16 cls) { return (kClasses.c[b] & cls) != 0; }

inline int HexOrd(char c)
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
inline int PickStr(const QByteArray &t, int pos, QByteArray &value)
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
inline int PickCmt(const QByteArray &t, int pos)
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

inline TExprOperType doubleOper(unsigned char a, unsigned char b)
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

constexpr TExprOperType singleOper(unsigned char c)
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

// A number read from its first byte (a digit, ".", or "$"): digits and one point are read
// into the value as they go by; anything else a number may hold ("#", "$", "e", a second
// point) leaves the value to the general reading.
struct NumberRead
{
    const unsigned char *End; // one past the number
    TExprDataType DataType;
    bool Plain; // a plain decimal of at most 15 digits, whose value was read
    qint32 Fraction;
    quint64 Digits;
    double Value; // a plain number's value, else 0
};

[[gnu::always_inline]] inline NumberRead readNumberAt(const unsigned char *start)
{
    const unsigned char *p = start;
    quint64 digits = 0;
    for (quint64 d; (d = quint64(*p) - '0') < 10; ++p)
        digits = digits * 10 + d;
    int count = int(p - start);
    bool isFloat = false;
    int fraction = 0;
    if (*p == '.') {
        isFloat = true;
        const unsigned char *const f = ++p;
        for (quint64 d; (d = quint64(*p) - '0') < 10; ++p)
            digits = digits * 10 + d;
        fraction = int(p - f);
        count += fraction;
    }
    const unsigned char *const plainEnd = p;
    while (kClasses.c[*p] & cNumMore) { // the final 0 byte stops it
        const unsigned char b = *p;
        if (kClasses.c[b] & cDig) {
            ++p;
        } else if (b == '.') {
            isFloat = true;
            ++p;
        } else { // 'e'
            isFloat = true;
            p += p[1] == '-' ? 2 : 1;
        }
    }
    NumberRead r{p, isFloat ? dtFloat : (p - start > 9 ? dtInt64 : dtInt), false, 0, 0, 0.0};
    if (p == plainEnd && count > 0 && count <= exprnum::kMaxPlainDigits && r.DataType != dtInt64) {
        r.Plain = true;
        r.Digits = digits;
        r.Fraction = fraction;
        r.Value = exprnum::plainDecimal(digits, fraction);
    }
    return r;
}

// A number at Pos; moves Pos past it.
[[gnu::always_inline]] inline void readNumber(const unsigned char *data, int &Pos, ExprRawToken &Tok)
{
    const NumberRead r = readNumberAt(data + Pos - 1);
    Pos = int(r.End - data) + 1;
    Tok.NodeType = ntData;
    Tok.DataType = r.DataType;
    if (r.Plain) {
        Tok.PlainNumber = true;
        Tok.Digits = r.Digits;
        Tok.Fraction = r.Fraction;
        Tok.Number = r.Value;
    }
}

// One past the end of a name that starts with a letter or "_" at P.
[[gnu::always_inline]] inline const unsigned char *nameEnd(const unsigned char *p)
{
    ++p;
    while (kClasses.c[*p] & cSym) // the final 0 byte stops it
        ++p;
    return p;
}

// One past the end of a name that starts with a Chinese character's lead byte at P: two bytes
// for each lead byte, one for each letter, digit, ".", "@" or "_", never past End.
[[gnu::always_inline]] inline const unsigned char *chineseNameEnd(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const quint16 b = kClasses.c[*p];
        if (b & cHz)
            p = end - p > 2 ? p + 2 : end;
        else if (b & cSym)
            ++p;
        else
            break;
    }
    return p;
}

// A name that starts with a letter or "_" at Pos; moves Pos past it.
[[gnu::always_inline]] inline void readName(const unsigned char *data, int &Pos, ExprRawToken &Tok)
{
    Pos = int(nameEnd(data + Pos - 1) - data) + 1;
    Tok.NodeType = ntIden;
    Tok.DataType = dtStr;
}

// Where the tokenizer looks names up: the identifier table (a parse may put a memory of the
// names it met in front of it).
struct TableNames
{
    const TIdenHash &Idens;
    bool exists(QByteArrayView Name, qint32 &Item) const { return Idens.Exists(Name, Item); }
};

// A delivered name is an operator word ("and", "大于") or keeps its identifier-table entry.
template <typename Names>
[[gnu::always_inline]] inline void classifyName(const Names &names, const unsigned char *data, ExprRawToken &Tok)
{
    qint32 item = 0;
    if (names.exists(QByteArrayView(data + Tok.Pos - 1, Tok.Len), item)) {
        const int id = item & 0xFFFFFF;
        if ((item >> 24) == itOper && id >= 1 && id <= otEnd) {
            Tok.NodeType = ntOper;
            Tok.OperType = TExprOperType(id);
            Tok.DataType = dtNull;
        } else {
            Tok.Iden = item;
        }
    }
}

// The tokens formulas are mostly made of, right at Pos: a name, a number, a one-byte operator
// or bracket that cannot begin anything longer. Each ends in no blank and has no unknown run
// before it. Data is the text of Len bytes and its final 0 byte. Writes every field of Tok
// (Digits and Fraction only for a plain number) and moves Pos past the token; false, with
// Pos and Tok untouched, for anything else.
template <typename Names>
[[gnu::always_inline]] inline bool scanCommon(const Names &P, const unsigned char *data, int len, int &Pos,
                                              ExprRawToken &Tok)
{
    if (Pos > len)
        return false;
    const int start = Pos;
    const unsigned char c = data[Pos - 1];
    const quint16 cls = kClasses.c[c];
    if ((cls & (cStr | cCmt | cDop)) || !(cls & (cVar | cNum | cSop | cSep)))
        return false;
    Tok.OperType = otNop;
    Tok.UnknownPos = 0;
    Tok.UnknownLen = 0;
    Tok.PlainNumber = false;
    Tok.Number = 0;
    Tok.Iden = 0;
    if (cls & cVar) {
        readName(data, Pos, Tok);
        Tok.Pos = start;
        Tok.Len = Pos - start;
        classifyName(P, data, Tok);
        return true;
    }
    if (cls & cNum) {
        readNumber(data, Pos, Tok);
    } else {
        Tok.NodeType = ntOper;
        Tok.OperType = singleOper(c);
        Tok.DataType = dtNull;
        ++Pos;
    }
    Tok.Pos = start;
    Tok.Len = Pos - start;
    return true;
}

// One tokenizer step (see TExprParser::ScanToken).
template <typename Names>
[[gnu::always_inline]] inline bool scanToken(const Names &P, const QByteArray &Text, int &Pos, ExprRawToken &Tok, QByteArray &Literal)
{
    Tok = ExprRawToken();
    const int len = int(Text.size());
    // A QByteArray always ends in a 0 byte, so data[len] (position len + 1) reads as the end.
    const unsigned char *const data = reinterpret_cast<const unsigned char *>(Text.constData());

    if (scanCommon(P, data, len, Pos, Tok))
        return true;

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
                readName(data, Pos, Tok);
                read = true;
            } else if (cls & cHz) {
                Pos = int(chineseNameEnd(data + Pos - 1, data + len) - data) + 1;
                Tok.NodeType = ntIden;
                Tok.DataType = dtStr;
                read = true;
            } else if (cls & cNum) {
                readNumber(data, Pos, Tok);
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
                Tok.PlainNumber = false;
                Tok.Number = 0;
                Literal = QByteArray();
            }
        }
        if (delivered) {
            if (Tok.Pos > 0 && Tok.NodeType == ntIden)
                classifyName(P, data, Tok);
            return true;
        }
    }
    return false;
}

} // namespace exprscan
