// The income-tax rule of payroll formulas: duty(taxable pay, threshold) is the tax of the
// amount above the threshold, X = pay - threshold (two decimals), taken from the bracket
// uLimit < X <= lLimit of table TaxRate (the first by rid when brackets overlap) as
// X * Rate - Deduct; no bracket, no tax. The pay sheet expands every duty call of a formula
// into "Tax(X,Rate)-Deduct" for the shared evaluator, and the tax calculator uses the same rule.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace plat {
class ClientDataSet;
}

namespace wage {

struct TaxBracket
{
    int rid = 0;
    double lower = 0;  // uLimit, exclusive
    double upper = 0;  // lLimit, inclusive
    double rate = 0;
    double deduct = 0;
};

// What one duty call comes to.
struct DutyTerms
{
    double taxable = 0; // X, two decimals
    double rate = 0;
    double deduct = 0;
};

class TaxBrackets
{
public:
    // The statement the brackets are read with.
    static QString query();
    void load(const plat::ClientDataSet &rows); // the rows of query()
    void setBrackets(QList<TaxBracket> brackets) { m_brackets = std::move(brackets); }

    // The bracket of X, or none.
    const TaxBracket *find(double taxable) const;

    // The terms of one call text "duty(pay,threshold)"; an argument that is no number gives
    // none and the message that names the call.
    std::optional<DutyTerms> terms(const QString &callText, QString *error) const;

    // Every duty call of an expression replaced by its Tax(...) term; none, with the message,
    // when a call is malformed or an argument is no number.
    std::optional<QString> expand(const QString &expression, QString *error) const;

    // The threshold of the first duty call among the formulas whose second argument is a
    // plain number ("duty(工资.应发工资,5000)" gives 5000); none when no formula has one.
    static std::optional<double> formulaThreshold(const QStringList &formulas);
    // The evaluator text of one call's terms.
    static QString taxTerm(const DutyTerms &t);

private:
    QList<TaxBracket> m_brackets;
};

// A number as formula text: the shortest decimal text that reads back as the same value,
// never in exponent form.
QString numberText(double value);
// A decimal number as the user types it (digits, one point, a sign); none otherwise.
std::optional<double> parseDecimal(const QString &text);

} // namespace wage
