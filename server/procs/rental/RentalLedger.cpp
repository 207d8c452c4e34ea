/*
 * Carries the money of pumping bills. Confirming a bill books it into AbillInfo, marks it
 * confirmed, refreshes the customer's totals and pays it from money already received; reversing
 * undoes each of those steps. Collections enter the register ABincm and are spread over open
 * bills, and ABincmAlloc records which register row paid which bill, so a deletion or a reversal
 * can hand exactly that money back. Amounts travel as whole cents and are written back as
 * two-decimal text by centsText. The walk-in customer's money is no pool: it pays only the bill it
 * was collected against.
 */
#include "RentalLedger.h"

#include "Packet.h"
#include "platform/core/Rounding.h"
#include "sql/SqlEngine.h"

#include <QDateTime>

#include <cmath>

namespace zentor {

namespace {

// Quotes text as an SQL text literal; every text value placed into these statements passes through
// here.
QString lit(const QString &text)
{
    return sqlLiteral(plat::Variant(text), ColumnType::Text);
}

// Rounds half away from zero to two places before scaling, so 12.345 becomes 12.35 and then 1235
// cents; llround absorbs the floating error of the multiplication. Empty or null gives 0.
qint64 toCents(const plat::Variant &v)
{
    if (v.isEmptyOrNull())
        return 0;
    return std::llround(plat::roundHalfAway(v.toDouble(), 2) * 100.0);
}

QString textOf(const plat::Variant &v)
{
    return v.isEmptyOrNull() ? QString() : v.toString();
}

// The bill as the money steps need it.
struct Bill
{
    QString abno, custno, custname, pbillno, carno, remark;
    QDateTime fdate;
    int istat = 0;
    // All four are in cents as read by toCents, including bsfl and bstb, which confirm and reverse
    // write back with centsText.
    qint64 amount = 0, inAmt = 0, bsfl = 0, bstb = 0;
};

// Reads one bill by number and throws when there is none; a null istat counts as 0.
Bill readBill(SqlEngine &e, const QString &abno)
{
    const ResultSet rs = e.execute(
        QStringLiteral("select abno,istat,custno,custname,pBillno,carno,remark,Fdate,amount,inAmt,bsfl,bstb "
                       "from abill where abno=%1")
            .arg(lit(abno)));
    if (rs.rows.isEmpty())
        throw SqlError(QStringLiteral("无单!"));
    const plat::VariantList &r = rs.rows.first();
    Bill b;
    b.abno = textOf(r[0]);
    b.istat = r[1].isEmptyOrNull() ? 0 : r[1].toInt();
    b.custno = textOf(r[2]);
    b.custname = textOf(r[3]);
    b.pbillno = textOf(r[4]);
    b.carno = textOf(r[5]);
    b.remark = textOf(r[6]);
    if (!r[7].isEmptyOrNull())
        b.fdate = r[7].toDateTime();
    b.amount = toCents(r[8]);
    b.inAmt = toCents(r[9]);
    b.bsfl = toCents(r[10]);
    b.bstb = toCents(r[11]);
    return b;
}

bool isWalkIn(const QString &custno)
{
    // An exact, case-sensitive match of the trimmed customer code against walkInCustomer().
    return custno.trimmed() == walkInCustomer();
}

// The register rows matching `where` (on ABincm r) that still hold money no bill got: recno and
// that money, oldest first.
ResultSet unappliedCollections(SqlEngine &e, const QString &where)
{
    // A row's unapplied money is its Amt less everything ABincmAlloc says it has paid; only
    // iFlag=1 rows with a positive Amt count, in recno order.
    return e.execute(
        QStringLiteral("select r.recno,r.Amt-isnull((select sum(x.Amt) from ABincmAlloc x where x.recno=r.recno),0) "
                       "from ABincm r where %1 and r.iFlag=1 and r.Amt>0 order by r.recno")
            .arg(where));
}

} // namespace

// The magnitude is taken unsigned so the sign is printed once: -5 gives "-0.05" and 123456 gives
// "1234.56".
QString centsText(qint64 cents)
{
    const bool negative = cents < 0;
    const quint64 a = negative ? quint64(-cents) : quint64(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// conAmt is the sum of the bills booked in AbillInfo and payAmt the sum of iFlag=1 register rows;
// balanceCents reads their difference, so this must run after those tables change and before
// applyCredit.
void RentalLedger::recomputeCustomer(const QString &custno)
{
    const QString c = lit(custno);
    m_e.execute(QStringLiteral("update customer set "
                               "conAmt=isnull((select sum(Amt) from AbillInfo where custno=%1),0),"
                               "payAmt=isnull((select sum(Amt) from ABincm where iFlag=1 and custno=%1),0) "
                               "where custno=%1")
                    .arg(c));
}

qint64 RentalLedger::balanceCents(const QString &custno)
{
    const ResultSet rs =
        m_e.execute(QStringLiteral("select isnull(conAmt,0)-isnull(payAmt,0) from customer where custno=%1").arg(lit(custno)));
    // A customer with no row has a balance of 0.
    return rs.rows.isEmpty() ? 0 : toCents(rs.rows.first().first());
}

// Adds to the allocation of a register row to a bill, creating it when absent: 30.00 and then
// 20.00 from the same row to the same bill leaves 50.00. Money with no owning row (empty recno)
// and zero amounts are not recorded.
void RentalLedger::record(const QString &recno, const QString &abno, qint64 cents)
{
    if (recno.isEmpty() || cents == 0)
        return;
    const ResultSet had = m_e.execute(
        QStringLiteral("select Amt from ABincmAlloc where recno=%1 and abno=%2").arg(lit(recno), lit(abno)));
    if (had.rows.isEmpty())
        m_e.execute(QStringLiteral("insert into ABincmAlloc(recno,abno,Amt) values (%1,%2,%3)")
                        .arg(lit(recno), lit(abno), centsText(cents)));
    else
        m_e.execute(QStringLiteral("update ABincmAlloc set Amt=%1 where recno=%2 and abno=%3")
                        .arg(centsText(toCents(had.rows.first().first()) + cents), lit(recno), lit(abno)));
}

// Pays the least of the caller's open amount, the offered cents and the bill's open amount read
// again now; open 100.00, cents 40.00, stored open 80.00 pays 40.00 and leaves ovAmt 40.00.
// Returns what was paid, 0 when the bill is gone or nothing is open.
qint64 RentalLedger::payBill(const QString &abno, qint64 open, qint64 cents, const QString &recno)
{
    // open = amount - inAmt of the bill as read in this transaction
    const ResultSet rs =
        m_e.execute(QStringLiteral("select amount,inAmt from abill where abno=%1").arg(lit(abno)));
    if (rs.rows.isEmpty())
        return 0;
    const qint64 amount = toCents(rs.rows.first()[0]);
    const qint64 inAmt = toCents(rs.rows.first()[1]);
    const qint64 pay = std::min({open, cents, amount - inAmt});
    if (pay <= 0)
        return 0;
    m_e.execute(QStringLiteral("update abill set inAmt=%1,ovAmt=%2 where abno=%3")
                    .arg(centsText(inAmt + pay), centsText(amount - inAmt - pay), lit(abno)));
    record(recno, abno, pay);
    return pay;
}

// Pays the named bill first, if it is this customer's and confirmed, then the customer's other
// confirmed bills with ovAmt above 0, in abno order. A walk-in customer never reaches the second
// step. Returns the cents applied; the rest stays on the account as credit.
qint64 RentalLedger::allocate(const QString &custno, const QString &first, qint64 cents, const QString &recno)
{
    qint64 left = cents;
    const QString c = lit(custno);
    if (!first.isEmpty() && left > 0) {
        const ResultSet rs = m_e.execute(
            QStringLiteral("select amount,inAmt from abill where abno=%1 and custno=%2 and istat=1").arg(lit(first), c));
        if (!rs.rows.isEmpty()) {
            const qint64 open = toCents(rs.rows.first()[0]) - toCents(rs.rows.first()[1]);
            if (open > 0)
                left -= payBill(first, open, left, recno);
        }
    }
    if (left > 0 && !isWalkIn(custno)) {
        const ResultSet rs = m_e.execute(
            QStringLiteral("select abno,amount,inAmt from abill where custno=%1 and istat=1 and ovAmt>0 order by abno").arg(c));
        for (const plat::VariantList &r : rs.rows) {
            if (left <= 0)
                break;
            const QString abno = textOf(r[0]);
            // The named bill already had its turn; the comparison ignores case, like the bill
            // numbers.
            if (abno.compare(first, Qt::CaseInsensitive) == 0)
                continue;
            const qint64 open = toCents(r[1]) - toCents(r[2]);
            if (open > 0)
                left -= payBill(abno, open, left, recno);
        }
    }
    return cents - left;
}

// When a bill now belongs to a regular customer but walk-in register rows still name it, moves
// those rows to that customer, refreshes both customers' totals, spreads the credit and redraws
// the bill's held money.
void RentalLedger::takeCollectionsAlong(const QString &abno)
{
    const ResultSet rs = m_e.execute(QStringLiteral("select custno,custname,pBillno from abill where abno=%1").arg(lit(abno)));
    if (rs.rows.isEmpty())
        return;
    const QString custno = textOf(rs.rows.first()[0]);
    if (custno.trimmed().isEmpty() || isWalkIn(custno))
        return;
    const QString walkIn = lit(walkInCustomer());
    if (m_e.execute(QStringLiteral("select 1 from ABincm where pabno=%1 and custno=%2").arg(lit(abno), walkIn)).rows.isEmpty())
        return;
    m_e.execute(QStringLiteral("update ABincm set custno=%1,custname=%2,pbillno=%3 where pabno=%4 and custno=%5")
                    .arg(lit(custno), lit(textOf(rs.rows.first()[1])), lit(textOf(rs.rows.first()[2])), lit(abno), walkIn));
    recomputeCustomer(walkInCustomer());
    recomputeCustomer(custno);
    applyCredit(custno);
    showHeldMoney(abno);
}

// For a bill not confirmed, shows the walk-in money collected against it as inAmt and the rest as
// ovAmt: amount 500.00 with 200.00 collected gives 200.00 and 300.00. A confirmed bill is left
// alone, since its inAmt comes from allocations.
void RentalLedger::showHeldMoney(const QString &abno)
{
    if (abno.isEmpty())
        return;
    const ResultSet rs = m_e.execute(QStringLiteral("select amount,istat,custno from abill where abno=%1").arg(lit(abno)));
    if (rs.rows.isEmpty() || (!rs.rows.first()[1].isEmptyOrNull() && rs.rows.first()[1].toInt() == 1))
        return;
    const qint64 amount = toCents(rs.rows.first()[0]);
    const qint64 held = isWalkIn(textOf(rs.rows.first()[2])) ? walkInCollected(abno) : 0;
    m_e.execute(QStringLiteral("update abill set inAmt=%1,ovAmt=%2 where abno=%3")
                    .arg(centsText(held), centsText(amount - held), lit(abno)));
}

void RentalLedger::confirm(const QString &abno, const QString &userId)
{
    // A bill moved off the walk-in customer by a road that did not carry its money along.
    takeCollectionsAlong(abno);
    // Read after takeCollectionsAlong, which may have changed the bill's customer and amounts.
    const Bill b = readBill(m_e, abno);
    if (b.istat == 1)
        throw SqlError(QStringLiteral("当前泵送单已确认!"));
    if (b.amount < 0)
        throw SqlError(QStringLiteral("泵送单[%1]的总金额为负数,不能确认!").arg(b.abno));
    // Walk-in money pays only its own bill: a bill lowered below what was collected against it
    // (reversed to be mended) would leave the rest on no bill at all.
    if (isWalkIn(b.custno)) {
        const qint64 held = walkInCollected(b.abno);
        if (held > b.amount)
            throw SqlError(QStringLiteral("泵送单[%1]已收临时客户的款%2,多于总金额%3,不能确认;请先在收支管理中删除多收的收款.")
                               .arg(b.abno, centsText(held), centsText(b.amount)));
    }

    // Booked under the bill's customer; reverse later finds every customer a bill was booked under
    // from these rows.
    m_e.execute(QStringLiteral("insert into AbillInfo(carno,pabno,custno,pBillno,custname,Fdate,Amt,remark,creater) "
                               "values (%1,%2,%3,%4,%5,getdate(),%6,%7,%8)")
                    .arg(lit(b.carno), lit(b.abno), lit(b.custno), lit(b.pbillno), lit(b.custname), centsText(b.amount),
                         lit(b.remark), lit(userId)));
    // inAmt starts again at 0 so the payments below rebuild it from allocations; what
    // showHeldMoney displayed before was not allocated.
    m_e.execute(QStringLiteral("update abill set istat=1,inAmt=0,ovAmt=%1 where abno=%2").arg(centsText(b.amount), lit(b.abno)));
    // Must precede applyCredit, which reads the balance these totals make.
    recomputeCustomer(b.custno);

    // Credit on the account pays the new bill. Walk-in money is no pool: a walk-in bill takes
    // back only what was collected against it (before a reversal).
    if (isWalkIn(b.custno))
        payFromOwnCollections(b.abno, b.amount);
    else
        applyCredit(b.custno);

    if (!b.carno.isEmpty()) {
        m_e.execute(QStringLiteral("update car set BSFL=isnull(BSFL,0)+%1,BSTB=isnull(BSTB,0)+%2 where carno=%3")
                        .arg(centsText(b.bsfl), centsText(b.bstb), lit(b.carno)));

        // Wear: the volume plus the shifts at the company's rate, on the parts that were on the
        // truck that day; what each part got is kept so the reversal takes back exactly that.
        const ResultSet rate = m_e.execute(QStringLiteral("select top 1 isnull(FlRat,0) from sysSetting"));
        const double flRat = rate.rows.isEmpty() ? 0.0 : rate.rows.first().first().toDouble();
        // bsfl and bstb turned back to units: 30.00 volume, 2.00 shifts and FlRat 5 give 30 + 5 ×
        // 2 = 40.00, and each part on the truck gets the whole 40.00.
        const qint64 wear = std::llround(plat::roundHalfAway(b.bsfl / 100.0 + flRat * (b.bstb / 100.0), 2) * 100.0);
        if (wear != 0) {
            const QDateTime day = b.fdate.isValid() ? b.fdate : QDateTime::currentDateTime();
            // Midnight after the bill's day, so parts fitted at any time that day count; a bill
            // without a date uses today.
            const QString dayEnd = QDateTime(day.date().addDays(1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            const ResultSet parts = m_e.execute(
                QStringLiteral("select tbno from tbPjaz where carno=%1 and Fdate<%2 order by tbno").arg(lit(b.carno), lit(dayEnd)));
            for (const plat::VariantList &p : parts.rows) {
                const QString tbno = lit(textOf(p[0]));
                m_e.execute(QStringLiteral("update tbPjaz set FLS=isnull(FLS,0)+%1 where tbno=%2").arg(centsText(wear), tbno));
                m_e.execute(QStringLiteral("insert into ABillWear(abno,tbno,Fls) values (%1,%2,%3)")
                                .arg(lit(b.abno), tbno, centsText(wear)));
            }
        }
    }
}

void RentalLedger::reverse(const QString &abno)
{
    const Bill b = readBill(m_e, abno);
    if (b.istat != 1)
        throw SqlError(QStringLiteral("当前泵送单已反确认!"));

    // The bill's current customer plus each customer it was booked under, so a bill moved since
    // confirmation refreshes both totals.
    QStringList customers{b.custno};
    const ResultSet booked =
        m_e.execute(QStringLiteral("select distinct custno from AbillInfo where pabno=%1").arg(lit(b.abno)));
    for (const plat::VariantList &r : booked.rows)
        if (!customers.contains(textOf(r[0]), Qt::CaseInsensitive))
            customers << textOf(r[0]);
    m_e.execute(QStringLiteral("delete from AbillInfo where pabno=%1").arg(lit(b.abno)));
    // Which register rows paid the bill: their money goes back to them, to pay other bills.
    m_e.execute(QStringLiteral("delete from ABincmAlloc where abno=%1").arg(lit(b.abno)));
    // istat 2 marks a reversed bill; its whole amount shows as open again.
    m_e.execute(QStringLiteral("update abill set istat=2,inAmt=0,ovAmt=%1 where abno=%2").arg(centsText(b.amount), lit(b.abno)));

    if (!b.carno.isEmpty())
        m_e.execute(QStringLiteral("update car set BSFL=isnull(BSFL,0)-%1,BSTB=isnull(BSTB,0)-%2 where carno=%3")
                        .arg(centsText(b.bsfl), centsText(b.bstb), lit(b.carno)));
    // Takes back exactly what each part got at confirmation, not a figure recomputed from today's
    // rate.
    const ResultSet wear = m_e.execute(QStringLiteral("select tbno,Fls from ABillWear where abno=%1").arg(lit(b.abno)));
    for (const plat::VariantList &w : wear.rows)
        m_e.execute(QStringLiteral("update tbPjaz set FLS=isnull(FLS,0)-%1 where tbno=%2")
                        .arg(centsText(toCents(w[1])), lit(textOf(w[0]))));
    m_e.execute(QStringLiteral("delete from ABillWear where abno=%1").arg(lit(b.abno)));

    for (const QString &c : std::as_const(customers))
        recomputeCustomer(c);
    // The money the bill had received is still the customer's: it pays the other open bills
    // (a walk-in bill keeps it for its re-confirmation, and shows it).
    applyCredit(b.custno);
    // For a walk-in bill applyCredit does nothing, and this shows the money collected against it.
    showHeldMoney(b.abno);
}

// Checks the entry in order, writes the register row, spreads a positive amount from the named
// bill onward and refreshes the totals. Returns the cents applied to bills; the rest stays on the
// account as credit.
qint64 RentalLedger::collect(const CollectionEntry &in)
{
    if (in.itemno.trimmed().isEmpty())
        throw SqlError(QStringLiteral("收款类别不能为空"));
    if (in.amountCents == 0)
        throw SqlError(QStringLiteral("收款金额不能为零"));
    if (in.custno.trimmed().isEmpty())
        throw SqlError(QStringLiteral("客户编码为空,不能收款."));
    if (m_e.execute(QStringLiteral("select 1 from customer where custno=%1").arg(lit(in.custno))).rows.isEmpty())
        throw SqlError(QStringLiteral("客户[%1]不存在,不能收款.").arg(in.custno));
    const ResultSet category =
        m_e.execute(QStringLiteral("select iType from iandeType where ItemNo=%1").arg(lit(in.itemno.trimmed())));
    if (category.rows.isEmpty())
        throw SqlError(QStringLiteral("收款类别[%1]不存在,不能收款.").arg(in.itemno));
    // Only a category whose iType is 0 is income; a null iType is refused.
    if (category.rows.first().first().isEmptyOrNull() || category.rows.first().first().toInt() != 0)
        throw SqlError(QStringLiteral("收款类别[%1]不是收入类,不能收款.").arg(in.itemno));
    if (isWalkIn(in.custno)) {
        if (in.remark.trimmed().isEmpty())
            throw SqlError(QStringLiteral("请在备注里面说明款项客户，用于识别."));
        if (in.pabno.trimmed().isEmpty())
            throw SqlError(QStringLiteral("临时客户不能预收款."));
        // A walk-in entry must name a walk-in bill, be non-negative and not exceed what that bill
        // still lacks.
        checkWalkInCollection(in.pabno.trimmed(), in.amountCents);
    }
    if (in.recno.trimmed().isEmpty())
        throw SqlError(QStringLiteral("收款单号不能为空"));
    if (!m_e.execute(QStringLiteral("select 1 from ABincm where recno=%1").arg(lit(in.recno))).rows.isEmpty())
        throw SqlError(QStringLiteral("收款单号[%1]已存在").arg(in.recno));
    QString when = QStringLiteral("getdate()");
    if (!in.fdate.trimmed().isEmpty()) {
        // A typed date that cannot be put in canonical form is refused; with none, the server's
        // getdate() is stored.
        const QString canonical = canonicalDateTime(in.fdate.trimmed());
        if (canonical.isEmpty())
            throw SqlError(QStringLiteral("收款日期[%1]无效").arg(in.fdate));
        when = lit(canonical);
    }

    m_e.execute(QStringLiteral("insert into ABincm(recno,pabno,pbillno,custno,custname,Fdate,Amt,Payee,iFlag,itemno,remark,"
                               "creater,createdatetime) values (%1,%2,%3,%4,%5,%6,%7,%8,1,%9,%10,%11,getdate())")
                    .arg(lit(in.recno), lit(in.pabno), lit(in.pbillno), lit(in.custno), lit(in.custname), when,
                         centsText(in.amountCents), lit(in.payee), lit(in.itemno))
                    .arg(lit(in.remark), lit(in.creater)));
    // A negative entry (money handed back) is kept as typed and pays no bill.
    const qint64 applied = in.amountCents > 0 ? allocate(in.custno, in.pabno.trimmed(), in.amountCents, in.recno) : 0;
    recomputeCustomer(in.custno);
    if (isWalkIn(in.custno))
        showHeldMoney(in.pabno.trimmed()); // a walk-in bill not confirmed yet holds it
    return applied;
}

// The walk-in money on a bill: every iFlag=1 walk-in register row naming it, allocated or not.
qint64 RentalLedger::walkInCollected(const QString &abno)
{
    const ResultSet rs = m_e.execute(
        QStringLiteral("select isnull(sum(Amt),0) from ABincm where pabno=%1 and custno=%2 and iFlag=1")
            .arg(lit(abno), lit(walkInCustomer())));
    return rs.rows.isEmpty() ? 0 : toCents(rs.rows.first().first());
}

void RentalLedger::checkWalkInCollection(const QString &abno, qint64 cents)
{
    const ResultSet rs = m_e.execute(QStringLiteral("select amount,custno from abill where abno=%1").arg(lit(abno)));
    if (rs.rows.isEmpty() || !isWalkIn(textOf(rs.rows.first()[1])))
        throw SqlError(QStringLiteral("泵送单[%1]不是临时客户的泵送单,临时客户的收款只付本单.").arg(abno));
    if (cents < 0)
        throw SqlError(QStringLiteral("临时客户的收款金额不能为负数;退款请在收支管理中删除原收款."));
    // Amount 500.00 with 450.00 already collected leaves 50.00, so 100.00 is refused; the message
    // never shows less than 0.
    const qint64 open = toCents(rs.rows.first()[0]) - walkInCollected(abno);
    if (cents > open)
        throw SqlError(QStringLiteral("临时客户的收款只付本单:收款金额%1大于泵送单[%2]的未收金额%3,不能收款.")
                           .arg(centsText(cents), abno, centsText(std::max<qint64>(open, 0))));
}

// Takes each allocation of the row back from the bill it paid, deletes the allocations and the
// row, then refreshes the customer and spreads the credit again so other money can pay what this
// row had paid.
void RentalLedger::deleteEntry(const QString &recno)
{
    const ResultSet row =
        m_e.execute(QStringLiteral("select custno,pabno from ABincm where recno=%1").arg(lit(recno)));
    if (row.rows.isEmpty())
        throw SqlError(QStringLiteral("收支记录[%1]不存在或已被删除!").arg(recno));
    const QString custno = textOf(row.rows.first().first());
    const QString pabno = textOf(row.rows.first()[1]).trimmed();
    const ResultSet paid =
        m_e.execute(QStringLiteral("select abno,Amt from ABincmAlloc where recno=%1").arg(lit(recno)));
    for (const plat::VariantList &p : paid.rows) {
        const QString abno = lit(textOf(p[0]));
        const ResultSet bill = m_e.execute(QStringLiteral("select amount,inAmt from abill where abno=%1").arg(abno));
        if (bill.rows.isEmpty())
            continue;
        const qint64 amount = toCents(bill.rows.first()[0]);
        // The bill's received money less this row's share; ovAmt follows from the amount.
        const qint64 inAmt = toCents(bill.rows.first()[1]) - toCents(p[1]);
        m_e.execute(QStringLiteral("update abill set inAmt=%1,ovAmt=%2 where abno=%3")
                        .arg(centsText(inAmt), centsText(amount - inAmt), abno));
    }
    m_e.execute(QStringLiteral("delete from ABincmAlloc where recno=%1").arg(lit(recno)));
    m_e.execute(QStringLiteral("delete from ABincm where recno=%1").arg(lit(recno)));
    if (!custno.trimmed().isEmpty()) {
        recomputeCustomer(custno);
        applyCredit(custno);
    }
    if (!pabno.isEmpty())
        showHeldMoney(pabno);
}

// Credit is the open amount of confirmed bills less what the balance says is owed (never below 0):
// open bills of 300.00 with a balance of 100.00 leave 200.00 to spread; a balance at or above the
// open bills leaves nothing.
void RentalLedger::applyCredit(const QString &custno)
{
    if (isWalkIn(custno))
        return;
    // What the open bills exceed the balance by is money on the account that pays no bill.
    const qint64 owed = std::max<qint64>(balanceCents(custno), 0);
    const ResultSet open = m_e.execute(
        QStringLiteral("select isnull(sum(ovAmt),0) from abill where custno=%1 and istat=1 and ovAmt>0").arg(lit(custno)));
    qint64 credit = (open.rows.isEmpty() ? 0 : toCents(open.rows.first().first())) - owed;
    if (credit <= 0)
        return;
    // Spread it in the name of the register rows that still hold unapplied money, oldest first.
    const ResultSet rows = unappliedCollections(m_e, QStringLiteral("r.custno=%1").arg(lit(custno)));
    for (const plat::VariantList &r : rows.rows) {
        if (credit <= 0)
            break;
        // A row gives at most its own unapplied money and at most the credit still left.
        const qint64 unapplied = std::min(credit, toCents(r[1]));
        if (unapplied > 0)
            credit -= allocate(custno, QString(), unapplied, textOf(r[0]));
    }
    if (credit > 0) // credit older than the records: paid, but owned by no row
        allocate(custno, QString(), credit, QString());
}

// Pays a walk-in bill only from the walk-in rows that name it, in recno order, each up to its
// unapplied money, until open is covered.
void RentalLedger::payFromOwnCollections(const QString &abno, qint64 open)
{
    qint64 left = open;
    const ResultSet rows =
        unappliedCollections(m_e, QStringLiteral("r.pabno=%1 and r.custno=%2").arg(lit(abno), lit(walkInCustomer())));
    for (const plat::VariantList &r : rows.rows) {
        if (left <= 0)
            break;
        const qint64 unapplied = toCents(r[1]);
        if (unapplied > 0)
            left -= payBill(abno, left, std::min(left, unapplied), textOf(r[0]));
    }
}

} // namespace zentor
