// The fixture of the books property: a clerk's account set of its own on the stand-in server,
// the stock windows the documents are typed into, the roads a document takes (typed by keys or
// set field by field, saved, audited, unaudited and then audited again, edited, or deleted and
// entered again; an order received in parts; a document a window refused written by the wire),
// and the reading and checking of the books after each step. Typing lives in
// DocumentTyping.cpp, the audit and its checks in DocumentAudits.cpp, the checks of the books
// as a whole in BooksChecks.cpp.
#pragma once

#include "BooksShapes.h"
#include "Clerk.h"
#include "StockLayers.h"

#include "ModuleWindowTest.h"

#include "bills/StockBill.h"

#include <QPointer>
#include <QSet>

#include <functional>
#include <map>
#include <memory>

namespace stockbooks {

class DocumentBooksTest : public ModuleWindowTest
{
protected:
    void SetUp() override;

    // ---- typing as a clerk does (DocumentTyping.cpp) ---------------------------------------------

    static void set(plat::ClientDataSet *ds, const QString &field, const plat::Variant &value);
    template <class T>
    T *window(const char *className)
    {
        const QString name = QString::fromLatin1(className);
        if (!m_windows.contains(name))
            m_windows.insert(name, open<T>(name));
        return qobject_cast<T *>(m_windows.value(name));
    }
    TFmStockBill *billWindow(Kind k);
    // Makes the document current in its window; false (a fault) when the window lists it not.
    bool show(TFmStockBill *w, const QString &billNo);
    void dropTyped(TFmStockBill *w);
    static QLineEdit *openCell(TFmStockBill *w);
    bool typeCell(TFmStockBill *w, int row, const QString &field, const QString &text);
    bool retypeRefusedCell(TFmStockBill *w, const QString &text);
    void command(TFmStockBill *w, Qt::Key key);
    bool typeLine(TFmStockBill *w, const LineSpec &l);
    bool setLine(TFmStockBill *w, const LineSpec &l);
    void save(TFmStockBill *w, bool byKeys);
    void checkSaveTookTheCells(TFmStockBill *w, const DocumentSpec &d);
    bool typeLinesAndSave(TFmStockBill *w, const DocumentSpec &d);
    // Types the document into its window and saves it; its number, or empty when refused.
    QString store(const DocumentSpec &d);
    // What a window refuses may stand in the tables all the same: written by the wire as it
    // was typed; its number.
    QString storeByAnotherRoad(const DocumentSpec &d);
    // A count line written by the wire on the first layer of the warehouse holding at least
    // one: counted one less (a loss) or one more (a gain), its amount given the sign `sign`.
    QString storeCountByWire(DocumentSpec &d, bool loss, int sign);
    // Statements sent by the wire as the clerk's connection; false (a fault) when refused.
    bool sendByWire(const QStringList &statements, const QString &what);
    // A purchase order typed with its amounts and saved; its number, or empty.
    QString storeOrder(const DocumentSpec &d);
    // A receipt of d.orderNo: the import proposes what is still missing, the clerk types the
    // part's quantities (none: as proposed) and saves; its number, or empty.
    QString receiveOrder(const DocumentSpec &d, const QList<std::optional<double>> *part);
    // A count of the warehouse made by the count window, each line counted as `choose` says.
    QString storeCount(DocumentSpec &d, const std::function<LineSpec(int line, const CountLine &)> &choose);

    // ---- the documents' roads (DocumentAudits.cpp) ------------------------------------------------

    void document(DocumentSpec spec);
    void byKeys(DocumentSpec spec)
    {
        spec.byKeys = true;
        document(spec);
    }
    // An order typed, then received in its parts, each receipt audited.
    void order(DocumentSpec spec);
    void count(const QString &name, const QString &warehouse, bool keys,
               const std::function<LineSpec(int, const CountLine &)> &choose);
    void afterStore(const DocumentSpec &spec, const QString &billNo, int told);
    struct Document;
    Document &keep(const DocumentSpec &spec, const QString &billNo);
    // Audits a stored document through its window and checks its books; whether it was booked.
    bool auditAndCheck(const QString &billNo, bool takeLayerPrices);
    // Unaudits an audited document through its window, checks that the books are as before its
    // audit, then: 0 audits it again as it was, 1 edits it and audits it, 2 deletes it and
    // enters it again.
    void unauditRoad(const QString &billNo, int road);
    // After a count lost layers whole: the receipts whose goods were not issued, of the goods
    // and warehouse it counted, are unaudited and audited again.
    void unauditReceiptsBeside(const QString &countNo);
    // Every unaudit procedure of the server not walked yet is walked on the latest document
    // of a kind it unaudits.
    void walkEveryUnaudit();
    // The documents of the mix that may be unaudited: typed into a window, booked, the kind has
    // an unaudit.
    QStringList unauditable() const;
    // The document's audit as a clerk runs it; the amounts the grid shows after it, by line.
    bool audit(Kind k, const QString &billNo, bool takeLayerPrices, std::map<int, QString> *shown);

    // ---- reading the books (DocumentAudits.cpp) ----------------------------------------------------

    struct LineRow
    {
        int item = 0;
        QString goods;
        double qty = 0, price = 0, amount = 0; // a count: the difference, the counted price, its amount
        double bookPrice = 0;                  // a count only
        double counted = 0;                    // a count only: the counted quantity
        qint64 layer = 0;                      // a count only: the layer counted
        bool noAmount = false;                 // the line's amount is empty
    };
    struct JournalRow
    {
        QString goods;
        int kind = 0;
        double qty = 0, amount = 0, cost = 0;
        QString date, warehouse;
    };
    struct Document
    {
        Kind kind = Kind::Receipt;
        QString billNo, name, typed;
        QString date, warehouse;
        double goodsAmt = 0;
        bool audited = false;
        QList<LineRow> lines;
        QList<JournalRow> journal;
        std::map<int, double> gained, lost; // per line: the value its layers gained and lost
        std::map<int, QString> shown;       // per line: the amount its window's grid paints
        QStringList said;
    };
    QList<LineRow> readLines(const QString &detail, const QString &billNo);
    Document read(Kind k, const QString &billNo);
    static QString dump(const Document &d);
    static double signedAmount(const LineRow &l, const JournalRow &j) { return l.qty < 0 ? -j.amount : j.amount; }
    QList<std::pair<LineRow, JournalRow>> paired(const Document &d, Faults *faults);
    Layers readLayers() { return layersFrom(rows(layersSql())); }
    // The journal's rows, figures only and sorted; those of `without` left out.
    QStringList journalFigures(const QString &without = QString());
    bool audited(Kind k, const QString &billNo);

    // ---- checks of one document (DocumentAudits.cpp) ------------------------------------------------

    void checkTypedKept(const DocumentSpec &spec, const Document &saved);
    void checkBooked(const Document &d, const Document &saved, const QSet<int> &repriced);
    // What one audit changed in the layers: only its warehouse and goods; a receipt only layers
    // it makes; a count only the layers it counted a loss on.
    void checkLayerChanges(const Document &d, const LayerDiff &changed);

    // ---- the books as a whole (BooksChecks.cpp) -----------------------------------------------------

    void checkLedger(const QString &when);
    void checkLayers(const QString &when);
    void checkKindsFromProduct();
    // The kinds the server audits and unaudits (its procedures) are the ones the documents
    // were typed for, and each unaudit was walked.
    void checkKindsFromServer();
    // The month's rows are the journal's: opening, receipts, issues and closing by key.
    void checkMonthRows(const QString &step, const QString &month);
    // Every order all of whose goods arrived: its receipts add up to the amounts typed on it.
    void checkOrders();
    // An audited document's header and lines change by no plain update of the wire.
    void checkAuditedDocumentsGuarded();

    struct Booked
    {
        Document doc;
        double sumOfLines = 0;
    };
    std::map<QString, Booked> snapshot(const QList<std::pair<Kind, QString>> &documents);
    void checkKept(const QString &step, const std::map<QString, Booked> &before, const std::map<QString, Booked> &after);
    void checkOpenKept(const QString &step, const std::map<QString, Booked> &before, const std::map<QString, Booked> &after);

    // ---- state ----------------------------------------------------------------------------------------

    struct Kept
    {
        DocumentSpec spec;
        Document saved; // as the clerk saved it
    };
    QHash<QString, QPointer<plat::Form>> m_windows;
    QHash<QString, Kept> m_docs;                 // every stored document by number
    QList<std::pair<Kind, QString>> m_audited;   // booked now, in the order of their audits
    QList<std::pair<Kind, QString>> m_notBooked; // refused by their audit
    QStringList m_deferred;                      // audited after the month-end
    std::map<QString, LayerDiff> m_auditDiff;    // per booked document: what its audit changed
    std::map<qint64, QStringList> m_takenBy;     // per layer: the booked documents that took from it
    QStringList m_orders;                        // purchase orders typed
    QHash<QString, QString> m_orderOf;           // receipt number -> the order it imports
    QSet<QString> m_unauditsWalked;              // unaudit procedures that undid a document
    QMap<Kind, int> m_stored, m_booked, m_refused;
    int m_unaudits = 0, m_edited = 0, m_reentered = 0;
    int m_byAnotherRoad = 0;    // documents written by the wire
    QString m_expecting;        // the rule the typing under way breaks: its cell's refusal is expected
    const DocumentSpec *m_typing = nullptr; // the document being typed, for a fault's text
    std::unique_ptr<Clerk> m_clerk;
    std::unique_ptr<Generator> m_gen;
    Faults faults;
};

} // namespace stockbooks
