// The filter language of client data sets, parsed once into a small tree and
// evaluated per row: comparisons (=, <>, !=, <, >, <=, >=), like with % and _,
// is [not] null, and, or, not, parentheses; operands are field names (bare or
// in [brackets]), texts in single quotes ('' for a quote), numbers, null, true
// and false. A text compared with a date or number field is read as that type.
#pragma once

#include "DataPacket.h"
#include "Variant.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace plat {

// Order of two values as data sets sort and compare them: nulls first; numbers,
// date-times and booleans by value; texts by characters (optionally ignoring
// case); bytes by content. Returns <0, 0, >0.
int compareValues(const Variant &a, const Variant &b, bool caseInsensitive);

// SQL-style pattern match: % any run, _ one character.
bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive);

class FilterExpr
{
public:
    // Raises DataSetError with a readable message on bad text or unknown field.
    static std::shared_ptr<FilterExpr> parse(const QString &text, const QList<FieldDef> &fields);
    bool matches(const QList<Variant> &row, bool caseInsensitive) const;

    struct Node;

private:
    std::shared_ptr<Node> m_root;
};

} // namespace plat
