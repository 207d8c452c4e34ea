// The names of a payroll formula: where they stand, and whether each names something.
//
// Formulas name items by captions ("工资.基本工资", "人事.津贴", "考勤.缺勤天数"), the pay
// sheet's columns by their names ("a01"), and functions of the evaluator. Comments ("{..}",
// "// ..", "/* .. */") and text literals ('..', "..") are no part of any name: names are looked
// for in the code between them only. The pay calculation and the formula editor read a formula
// with these same rules, so they accept the same formulas.
#pragma once

#include "InterfacesExport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class TExprParser;

namespace formula {

// A caption is found only whole: where the text continues with a letter, digit, "_", "." or
// Chinese character the caption is part of a longer name ("工资.基本" is not in "工资.基本工资").
INTERFACES_EXPORT bool isCaptionChar(QChar c);
INTERFACES_EXPORT bool wholeCaptionAt(QStringView text, qsizetype at, QStringView caption,
                                      Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// One stretch of a formula text: code, a comment or a text literal (its quotes included).
struct TextPart
{
    enum Kind : quint8 { Code, Comment, Literal };
    Kind kind = Code;
    qsizetype from = 0;
    qsizetype size = 0;
};
// The formula cut as the formula language reads it: a literal runs to its closing quote (a
// doubled quote stays inside), "/*" to "*/", "//" to the end of the line, "{" to "}"; each
// of them, left open, to the end of the text.
INTERFACES_EXPORT QList<TextPart> splitFormula(QStringView text);

// True when the code of the formula (not its comments or literals) names the caption whole.
INTERFACES_EXPORT bool namesCaption(QStringView express, QStringView caption);
// True when the code of the formula holds the column name as a name of its own ("a01" in
// "a01*0.1", not in "a011" or in the caption "工资.a01"), without regard to letter case.
INTERFACES_EXPORT bool namesColumn(QStringView express, QStringView column);

// The first name of a formula whose captions are already replaced that names nothing, as the
// message of a formula that cannot run: "未知的函数:roud" for a call, "未知的项目名称:xyz"
// for any other name, "函数缺少参数:round" for a function that takes arguments named without
// them; empty when every name is known. Known are the functions the parser evaluates (built
// in or from a function library), the tax call "duty" the pay calculation expands, names the
// formula itself assigns with ":=", and the names known() accepts (the pay sheet's columns,
// the captions left standing). Functions that take no arguments ("now", "pi", "date",
// "CurZQ") may be named alone. Comments and literals are not read.
INTERFACES_EXPORT QString unknownName(const TExprParser &parser, const QString &code,
                                      const std::function<bool(const QString &)> &known);

// Reads a formula written in captions: each caption of `captions` found whole (the longest
// first, without regard to letter case) in its code stands for an item. Gives the first name
// that names nothing, as unknownName() does, the captions counting as known; and in sample the
// formula as the syntax check reads it: comments left out, a caption kept where it reads as
// one name and written 0 where it does not ("工资.社保(个人)", "工资.夜班 补贴"); numeric
// gets the same with every caption written 0.
INTERFACES_EXPORT QString captionFormulaProblem(const TExprParser &parser, QStringView express, const QStringList &captions,
                                                const std::function<bool(const QString &)> &isColumn,
                                                QString *sample = nullptr, QString *numeric = nullptr);

// The columns every pay sheet shows besides its items, which formulas may name.
INTERFACES_EXPORT const QStringList &paySheetFixedColumns();

} // namespace formula
