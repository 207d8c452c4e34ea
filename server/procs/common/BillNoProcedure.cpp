// Proc_GetBillNo: takes the next bill number in one server step. The procedure runs inside
// the batch's write transaction, so reading the stored maximum, the uniqueness test and
// recording the new maximum cannot interleave with another client taking a number.
#include "BillNumber.h"
#include "BillNumberIndexes.h"

#include "procs/Procedures.h"
#include "sql/SqlEngine.h"

#include <QElapsedTimer>
#include <QThread>


namespace zentor {

namespace {

QString text(const plat::VariantList &args, int i)
{
    return i < args.size() && !args[i].isEmptyOrNull() ? args[i].toString() : QString();
}

int columnOf(const ResultSet &rs, const char *name)
{
    for (int i = 0; i < rs.columns.size(); ++i)
        if (rs.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

plat::Variant firstRowValue(const ResultSet &rs, const char *name)
{
    const int c = columnOf(rs, name);
    if (rs.rows.isEmpty() || c < 0 || c >= rs.rows.first().size())
        return plat::Variant();
    return rs.rows.first()[c];
}

class EngineBillNoBackend final : public BillNoBackend
{
public:
    explicit EngineBillNoBackend(SqlEngine &e) : m_e(e) {}

    std::optional<BillSettingRow> readSetting(const QString &billKey) override
    {
        const ResultSet rs = m_e.execute(BillSettingSql(billKey));
        if (rs.rows.isEmpty())
            return std::nullopt;
        auto textOf = [&](const char *name) {
            const plat::Variant v = firstRowValue(rs, name);
            return v.isEmptyOrNull() ? QString() : v.toString();
        };
        BillSettingRow row;
        row.preFix = textOf("PreFix");
        row.tableName = textOf("TableName").trimmed();
        row.fieldName = textOf("FieldName").trimmed();
        row.billStyle = firstRowValue(rs, "BillStyle").toInt();
        row.seqNoLen = firstRowValue(rs, "SeqNoLen").toInt();
        return row;
    }
    QString readMax(const QString &billKey, const QString &head, int totalLen) override
    {
        const plat::Variant v = firstRowValue(m_e.execute(ReadMaxBillNoSql(billKey, head, totalLen)), "MaxVal");
        return v.isEmptyOrNull() ? QString() : v.toString();
    }
    QStringList numbersInUse(const QString &tableName, const QString &fieldName, const QString &head, int seqLen,
                             const QString &atMost, int limit) override
    {
        ensureCodeLengthIndex(tableName, fieldName);
        QStringList out;
        for (const plat::VariantList &r : m_e.execute(NumbersInUseSql(tableName, fieldName, head, seqLen, atMost, limit)).rows)
            if (!r.isEmpty() && !r.first().isEmptyOrNull())
                out << r.first().toString();
        return out;
    }
    void writeMax(const QString &billKey, const QString &prefix, const QString &number) override
    {
        m_e.execute(WriteMaxBillNoSql(billKey, prefix, number));
    }
    bool exists(const QString &tableName, const QString &fieldName, const QString &number) override
    {
        const ResultSet rs = m_e.execute(BillNoExistsSql(tableName, fieldName, number));
        return !rs.rows.isEmpty() && !rs.rows.first().isEmpty() && rs.rows.first().first().toInt() > 0;
    }
    void reportError(const QString &message) override { messages << message; }

    QStringList messages;

private:
    // The kind's codes by length, so that codes of other lengths in the prefix's range are
    // never read: made when the set was opened, remembered by the process since (see
    // BillNumberIndexes). A table that cannot have it (none of that name) is read without it.
    void ensureCodeLengthIndex(const QString &tableName, const QString &fieldName)
    {
        if (m_indexed)
            return;
        m_indexed = true;
        BillNumberIndexes::ensure(m_e, tableName, fieldName);
    }

    SqlEngine &m_e;
    bool m_indexed = false;
};

// The client's time (so numbers carry the date the user works on), moving on with the
// server's clock while a free clock number is searched for.
class ClientBillClock final : public BillClock
{
public:
    explicit ClientBillClock(QDateTime start) : m_start(std::move(start)) { m_timer.start(); }
    QDateTime now() override { return m_start.addMSecs(m_timer.elapsed()); }
    void pause() override { QThread::msleep(50); }

private:
    QDateTime m_start;
    QElapsedTimer m_timer;
};

// Proc_GetBillNo billKey, callerPrefix, clientTime ("yyyy-MM-dd HH:mm:ss"; empty: the
// server's time). One row: BillNo, and Message (what the user should be told, or empty).
ResultSet getBillNo(SqlEngine &e, const plat::VariantList &args)
{
    QDateTime start = QDateTime::fromString(text(args, 2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!start.isValid())
        start = QDateTime::currentDateTime();
    EngineBillNoBackend backend(e);
    ClientBillClock clock(start);
    const QString number = MakeBillNo(text(args, 0), text(args, 1), backend, clock, 2000);

    ResultSet rs;
    rs.hasResult = true;
    ColumnDef no;
    no.name = QStringLiteral("BillNo");
    no.size = 50;
    ColumnDef message;
    message.name = QStringLiteral("Message");
    message.size = 500;
    rs.columns << no << message;
    rs.rows << plat::VariantList{plat::Variant(number), plat::Variant(backend.messages.join(QLatin1Char('\n')))};
    return rs;
}

} // namespace

void registerCommonProcedures()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_GetBillNo"), getBillNo);
}

} // namespace zentor
