// StockBooks: a fresh account-set database (full schema and system rows) on one engine, with
// the stock procedures registered, for the stock tests and the stock benchmarks. It commits as
// the server's connections do (WAL journal, synchronous=NORMAL), not with the library's
// defaults (a rollback journal and a wait for the disk at every commit). Makes stock
// documents, runs their audit procedures as the client sends them, takes a text snapshot of
// every table the procedures write, and checks the books' invariants.
#pragma once

#include "sql/SqlEngine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

struct sqlite3;

namespace stocktest {

enum class Doc { StockIn, StockOut, Return, Back, Count };

// A document line; its amount is quantity × price at two decimals, as the windows store it,
// unless one is given.
struct Line
{
    QString goods;
    double qty = 0;
    double price = 0;
    QString unit = QStringLiteral("个");
    std::optional<double> amount;
};

// A count line: book quantity, counted quantity, counted price; the layer it was made from
// with its price (layer 0: goods the warehouse does not hold, book price = counted price).
struct CountLine
{
    QString goods;
    double bookQty = 0;
    double countedQty = 0;
    double price = 0;
    QString unit = QStringLiteral("个");
    qint64 layer = 0;
    double bookPrice = 0;
};

class StockBooks
{
public:
    StockBooks();
    ~StockBooks();

    zentor::SqlEngine &engine() { return *m_engine; }
    sqlite3 *db() const { return m_db; }

    // Runs a batch; raises zentor::SqlError.
    zentor::ResultSet run(const QString &tsql);
    // Runs a batch; the error text, empty on success.
    QString tryRun(const QString &tsql);
    // The first cell of a query as text ("" for null or no row).
    QString scalar(const QString &tsql);

    void setCostMethod(int mode);

    // A document with its lines, unaudited; date as "yyyy-MM-dd[ HH:mm]".
    void add(Doc kind, const QString &billNo, const QString &date, const QString &dept, const QList<Line> &lines);
    void addCount(const QString &billNo, const QString &date, const QString &dept, const QList<CountLine> &lines);

    // The audit / unaudit statement of the client's bill window; the error text, empty on success.
    QString audit(Doc kind, const QString &billNo, const QString &user = QStringLiteral("admin"));
    QString unaudit(Doc kind, const QString &billNo, const QString &user = QStringLiteral("admin"));

    // Every row of the stock layers, journal, undo log, month balances, the closed month and
    // the audited flags, as text.
    QString snapshot();

    // Per warehouse, goods and unit: layer quantities and values against the journal balance,
    // nothing negative, each layer's value = quantity × price. Empty when all hold.
    QStringList invariantFaults();

    // The rows of the layers, the journal and the undo log that the tables' own rules (the
    // triggers that canonicalise and check every value written) would store otherwise: each
    // row written again through them, inside a savepoint undone afterwards. Empty when every
    // row is as the tables store it.
    QStringList rowsNotAsStored();

    static QString procedure(Doc kind, bool auditing);

private:
    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<zentor::SqlEngine> m_engine;
};

} // namespace stocktest
