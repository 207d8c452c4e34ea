// The formula parser and evaluator of payroll formulas.
//
// A formula is held as code-page-936 bytes: positions, lengths, copy/pos/length and indexing
// count bytes, and case changes touch ASCII letters only. Text is converted on the way in
// (SetExpr) and on the way out (text results). Parsing never fails: the fixed repair rules of
// the language decide what an ill-formed formula means. Evaluation reports failures as
// exceptions derived from plat::VariantError (conversion, division by zero, invalid
// floating-point operation); variables assigned before a failure keep their values.
//
// Usage: SetExpr(text); ParseExpr(); CalcExpr(). Variables (assigned with ":=") live as long
// as the parser and shadow built-in functions of the same name.
#pragma once

#include "InterfacesExport.h"
#include "formula/HashTables.h"

#include "platform/core/Variant.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

enum TExprNodeType { ntUnknow = 0, ntData = 1, ntOper = 2, ntIden = 3, ntKwd = 4, ntComment = 5 };

enum TExprDataType {
    dtNull = 0, dtVar = 1, dtFun = 2, dtInt = 3, dtInt64 = 4, dtFloat = 5, dtStr = 6,
    dtDateTime = 7, dtDate = 8, dtTime = 9
};

enum TIdenType { itNone = 0, itOper = 1, itVar = 2, itFun = 3, itExt = 4, itKey = 5, itRsv = 6 };

enum TExprOperType {
    otNop = 0, otAdd, otSub, otMul, otDiv, otPlus, otMinus, otMod, otFloatDiv, otNot, otIfThen,
    otLeft, otRight, otStrAdd, otAssign, otFunLeft, otNext, otGreat, otLess, otEqual, otGE, otLE,
    otNE, otIsNull, otVarLeft, otGetArray, otVarRight, otPrefix, otFix, otAnd, otOr, otXor, otEnd
};
static_assert(otEnd == 32 && otIfThen == 10 && otNext == 16 && otFix == 28);

// Operator words, indexed by TExprOperType; empty where an operator has no word.
INTERFACES_EXPORT extern const std::array<const char *, 33> OperNames;
// Enumeration names ("otAdd"), for inspection texts.
INTERFACES_EXPORT const char *OperTypeName(TExprOperType Op);
// Precedence level of an operator.
INTERFACES_EXPORT int OperLevel(TExprOperType Op);

// Node flags.
constexpr qint32 nfConst = 2;     // folded constant: Value is the node's result
constexpr qint32 nfRead = 4;      // number literal read while parsing: Number is its value
constexpr qint32 nfVisited = 512; // used by the tree check

struct TExprNode
{
    TExprNodeType NodeType = ntUnknow;
    TExprOperType OperType = otNop;
    TExprDataType DataType = dtNull;
    qint32 Id = 0;
    qint32 Pos = 0;   // 1-based byte position in the formula
    qint32 Len = 0;   // length in bytes
    QByteArray Text;  // decoded bytes of a string literal, or of an unknown run
    plat::Variant Value;
    qint32 Left = -1;  // first child
    qint32 Right = -1; // next sibling
    qint32 Flags = 0;
    double Number = 0; // value of a plain decimal or integer literal (nfRead)
    // A name's identifier-table entry as the parse found it (0: none). The evaluator trusts it
    // only while the table is unchanged since that parse.
    qint32 Iden = 0;
};

// Resets a node to the new-node state (field by field: it runs for every token).
inline void InitNode(TExprNode &Node)
{
    Node.NodeType = ntUnknow;
    Node.OperType = otNop;
    Node.DataType = dtNull;
    Node.Id = 0;
    Node.Pos = 0;
    Node.Len = 0;
    if (!Node.Text.isNull())
        Node.Text = QByteArray();
    if (!Node.Value.isEmpty())
        Node.Value = plat::Variant();
    Node.Left = -1;
    Node.Right = -1;
    Node.Flags = 0;
    Node.Number = 0;
    Node.Iden = 0;
}

// A parsed formula: node 0 is the root, every other node's Id is its index; children are
// linked first-child / next-sibling, a link <= 0 meaning none.
class INTERFACES_EXPORT TExprNodes : public std::vector<TExprNode>
{
public:
    using std::vector<TExprNode>::vector;
};

// The tokenizer's delivery: [0] the token, [1] a run of unknown bytes before it.
using TNodes = std::array<TExprNode, 2>;
// One step of the tokenizer without node objects: the token (Pos 0 when none) and the run of
// unknown bytes before it (UnknownPos 0 when none).
struct ExprRawToken
{
    TExprNodeType NodeType = ntUnknow;
    TExprOperType OperType = otNop;
    TExprDataType DataType = dtNull;
    qint32 Pos = 0;
    qint32 Len = 0;
    qint32 UnknownPos = 0;
    qint32 UnknownLen = 0;
    // A plain decimal number (digits and at most one point, 15 digits at most) is read while
    // it is scanned: its digits as one integer and how many of them follow the point.
    bool PlainNumber = false;
    qint32 Fraction = 0;
    quint64 Digits = 0;
    double Number = 0; // a plain number's value, 0 for every other token
    qint32 Iden = 0; // a name's identifier-table entry (0: none)
};

// Argument node indexes of a call.
using TCalcParams = QVarLengthArray<qint32, 16>;

// Identifier table: keys trimmed and upper-cased (ASCII letters only); item = kind << 24 | number.
class INTERFACES_EXPORT TIdenHash : public TIntegerHash
{
public:
    static QByteArray NormalKey(QByteArrayView Name);
    // The same without allocating: the key is written into Buffer.
    using KeyBuffer = QVarLengthArray<char, 64>;
    static QByteArrayView NormalKey(QByteArrayView Name, KeyBuffer &Buffer);
    // The same, with the key's hash (HashKey) worked out on the way.
    static QByteArrayView NormalKey(QByteArrayView Name, KeyBuffer &Buffer, quint32 &Hash);
    bool Exists(QByteArrayView Name, qint32 &Value) const;
    using THash::Exists;
};

class INTERFACES_EXPORT ENodesDataError : public std::runtime_error
{
public:
    ENodesDataError();
};

class TExprParser;
struct ExprNameMemory;
struct ExprNumber;
struct ExprNumberWalk;

// A library of extra functions (an extension point: the built-ins cover the system's needs).
class INTERFACES_EXPORT TFunLib
{
public:
    TFunLib();
    virtual ~TFunLib();
    TIdenHash Idens;
    virtual plat::Variant DoFunction(TExprParser &Parser, TExprNodes &Nodes, int Id, const TCalcParams &Args,
                                     int Count);
};

// The libraries the evaluator consults for names that are no built-in function, last
// registered first. The first manager created becomes LibMgrInstance.
class INTERFACES_EXPORT TLibMgr
{
public:
    TLibMgr();
    ~TLibMgr();
    QList<TFunLib *> Libs; // not owned
    void RegisterFunctionLib(TFunLib *Lib);
    void UnRegisterFunctionLib(TFunLib *Lib);
};
INTERFACES_EXPORT extern TLibMgr *LibMgrInstance;

class INTERFACES_EXPORT TExprParser
{
public:
    TExprParser();
    virtual ~TExprParser();
    TExprParser(const TExprParser &) = delete;
    TExprParser &operator=(const TExprParser &) = delete;

    // --- formula text and parsing
    void SetExpr(const QString &Text);
    void SetExprBytes(const QByteArray &Gbk); // the formula as code-page-936 bytes
    QString Expr() const;
    const QByteArray &ExprBytes() const { return m_expr; }
    void ParseExpr();
    // A strict reading for the places that must refuse what ParseExpr would repair (the
    // payroll formula editor and the pay calculation): empty when Text is a well-formed
    // formula, else the reason. Names are not resolved: any name is an operand, and a name
    // followed by "(" is a call.
    QString CheckSyntax(const QString &Text) const;
    TExprNodes &Nodes() { return m_nodes; }
    const TExprNodes &Nodes() const { return m_nodes; }

    // --- evaluation
    plat::Variant CalcExpr();
    void CalcExpr(plat::Variant &Result) { Result = CalcExpr(); }
    plat::Variant DoCalcNode(TExprNodes &Nodes, int Index);
    plat::Variant GetVar(const QString &Name);
    void SetVar(const QString &Name, const plat::Variant &Value);
    plat::Variant GetVarBytes(QByteArrayView Name);
    void SetVarBytes(QByteArrayView Name, const plat::Variant &Value);
    plat::Variant DoFunc(TExprNodes &Nodes, QByteArrayView Name, const TCalcParams &Args, int Count);
    virtual plat::Variant DoFunction(TExprNodes &Nodes, int Id, const TCalcParams &Args, int Count);
    plat::Variant DoCalcOne(TExprOperType Op, const plat::Variant &Value);
    plat::Variant DoCalcTwo(TExprOperType Op, const plat::Variant &Left, const plat::Variant &Right);
    int GetSubNodes(const TExprNodes &Nodes, int Index, int &Count, TCalcParams &List);

    // Rounding of the formula function "round": at most 6 decimals, none below 1; halves away
    // from zero on the decimal value of X.
    static double RoundEx(double X, int Digits);
    static qint64 RoundEx(double X);

    // --- the pay period that "CurZQ" returns (the pay sheet sets it to its month)
    QString CurrentPeriod() const { return m_curPeriod; }
    void SetCurrentPeriod(const QString &Period) { m_curPeriod = Period; }

    // --- clock of "now", "date", "tick" and "EndofMonth" (the system clock unless replaced)
    void SetClock(std::function<QDateTime()> Now, std::function<quint32()> Tick = {});

    // --- identifiers
    TIdenHash &Idens() { return m_idens; }
    const TIdenHash &Idens() const { return m_idens; }
    TVariantHash &Vars() { return m_vars; }
    TIdenType IdenType(const QString &Name, int &Id) const;
    TIdenType IdenTypeBytes(QByteArrayView Name, int &Id) const;
    void RegisterIden(const QString &Name, TIdenType Kind, int Id);
    void UnRegisterIden(const QString &Name);
    void ClearIdens();
    // Whether the built-in function of that number is written with arguments ("round(x,2)");
    // false for those that take none ("now", "pi", "date", "tick", "CurZQ") and for a number
    // that is no built-in function.
    static bool FunctionTakesArguments(int Id);

    // --- tokenizer step: reads from Pos (1-based) and returns how many nodes it delivered
    // (0 at the end of the text). Pair[0] holds the token (Pos 0 when there is none), Pair[1]
    // a run of unknown bytes met before it (Pos 0 when there is none).
    int PickNode(const QByteArray &Text, int &Pos, TNodes &Pair) const;
    // The same step as PickNode without building nodes; false at the end of the text.
    // Literal receives the value of a string literal.
    bool ScanToken(const QByteArray &Text, int &Pos, ExprRawToken &Tok, QByteArray &Literal) const;

    // --- tree operations
    int MergeConst();
    static int CheckTree(const TExprNodes &Nodes);
    void SetNds(const TExprNodes &Nodes);
    // Inspection text of one node, e.g. "Oper: [3] otFunLeft,abs".
    static QString NodeToStr(const QByteArray &Text, const TExprNode &Node, bool WithLinks);

private:
    void RegisterOperators();
    void RegisterFunctions();
    QDateTime now() const;
    plat::Variant calcOperator(TExprNodes &Nodes, const TExprNode &Node);
    plat::Variant calcData(const TExprNode &Node);
    plat::Variant calcArithChain(TExprNodes &Nodes, const TExprNode &Node);
    bool calcNumber(const ExprNumberWalk &Walk, int Index, int Depth, ExprNumber &Out);
    bool calcNumberNode(const ExprNumberWalk &Walk, const TExprNode &Node, int Depth, ExprNumber &Out);
    bool calcNumberChain(const ExprNumberWalk &Walk, const TExprNode &Node, int Depth, ExprNumber &Out);
    bool numberOperand(const ExprNumberWalk &Walk, int Index, int Depth, ExprNumber &Out);
    bool floatLiteral(const TExprNode &Node, double &Value) const;
    double readFloat(const TExprNode &Node) const;
    bool literalRun(const TExprNodes &Nodes, const TExprNode &Node, double &Value) const;
    bool literalChain(const TExprNodes &Nodes, const TExprNode &Node, double &Value) const;
    plat::Variant argValue(TExprNodes &Nodes, const TCalcParams &Args, int k);
    QByteArrayView sourceOf(const TExprNode &Node) const;

    TIdenHash m_idens;
    TExprNodes m_nodes;
    TExprNodes m_spareNodes; // storage of the previous parse, reused by the next one
    std::vector<int> m_parseWork; // the parse's stacks, kept for the next parse
    std::shared_ptr<ExprNameMemory> m_names; // names the parse met before
    quint64 m_idensAtParse = ~quint64(0); // the identifier table's change count the nodes saw
    TVariantHash m_vars;
    QByteArray m_expr;
    QString m_curPeriod;
    std::function<QDateTime()> m_now;
    std::function<quint32()> m_tick;
    int m_depth = 0;
};

// Tree views of a parsed formula, for inspection.
class INTERFACES_EXPORT TExprShow
{
public:
    static void DispTree(const QByteArray &Text, QTreeWidget *TreeView, const TExprNodes &Nodes);
    static void DispBTree(const QByteArray &Text, QTreeWidget *TreeView, const TExprNodes &Nodes);
    static void DispNodes(const QByteArray &Text, QTreeWidgetItem *Item, const TExprNodes &Nodes, int Index);
    static void DispBNodes(const QByteArray &Text, QTreeWidgetItem *Item, const TExprNodes &Nodes, int Index);
};
