// The service object on data sets and windows: field properties, required fields, largest
// value, grid layouts, the query dialog, dialog dispatch, drill-down, member card, the module.
#include "ServiceFixture.h"
#include "TestReading.h"

#include "QueryDialog.h"

#include "LogonIntf.h"
#include "OtherIntf.h"
#include "PickerIntf.h"
#include "card/CardMgr.h"

#include "platform/core/Abort.h"
#include "platform/core/ClientDataSet.h"
#include "platform/core/IniFile.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "Form.h"

#include "ErrorHandlerScope.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>

using plat::ClientDataSet;
using plat::FieldDef;
using plat::FieldType;
using plat::Variant;

namespace {

// Builds a field definition for createDataSet; size stays 0 for types given without one, such as
// Float, Boolean or DateTime.
FieldDef fd(const char* name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

}  // namespace

// Seeds the dictionary for TstTbl with field names in a different letter case from the data set
// ("name", "QTY"), so the checks below show that matching ignores case. Code carries its own
// empty-value message and Name does not.
TEST_F(ServiceTest, FieldPropertiesFromServerAndCache)
{
    mf->exec(QStringLiteral("delete from TablesProperty where tableName in ('TstTbl','TstEmpty')"));
    mf->exec(QStringLiteral("insert TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) "
                            "values('TstTbl','name','名称','Name','名稱','',1,'')"));
    mf->exec(QStringLiteral("insert TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) "
                            "values('TstTbl','QTY','数量','Quantity','數量','#,##0.00',1,'')"));
    mf->exec(QStringLiteral("insert TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) "
                            "values('TstTbl','Code','编码','Code','編碼','',1,'编码必须输入')"));
    ClientDataSet ds;
    ds.createDataSet({fd("Name", FieldType::Text, 20), fd("Qty", FieldType::Float), fd("Code", FieldType::Text, 10),
                      fd("Memo", FieldType::Text, 50)});
    // The first load for a table reads the server and writes xml/<table>.xml. Later loads read
    // that file, and the last argument 0 takes the cName caption column.
    cf->loadFieldProperty({"TstTbl"}, {&ds}, 0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Name")).displayLabel(), QStringLiteral("名称"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Qty")).displayLabel(), QStringLiteral("数量"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Qty")).displayFormat(), QStringLiteral("#,##0.00"));
    // A dictionary row with bNull=1 marks the field required. Memo has no row and stays optional.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("Code")).required());
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("Memo")).required());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("xml/TstTbl.xml"))));

    // Required fields: an empty text is missing, a number holding 0 is not.
    ds.append();
    // Name holds an empty string, Qty holds 0 and Code is never set.
    ds.fieldByName(QStringLiteral("Name")).setValue(QString());
    ds.fieldByName(QStringLiteral("Qty")).setValue(0.0);
    QString msg;
    EXPECT_TRUE(cf->CheckField(&ds, msg));
    // Each missing field adds one line ended by "\r". Name gets its caption followed by the
    // generic suffix, and Code gets its own bNullMessage instead. Qty holding 0 adds nothing, and
    // the call returns true because msg is not empty.
    EXPECT_EQ(msg, QStringLiteral("名称不能为空\r编码必须输入\r"));
    // Every required field is filled below, so nothing is appended. The result is still true
    // because it follows whether msg is empty after the call, and that includes what the caller
    // put there.
    msg = QStringLiteral("before\r");
    ds.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("x"));
    ds.fieldByName(QStringLiteral("Code")).setValue(QStringLiteral("c"));
    EXPECT_TRUE(cf->CheckField(&ds, msg));  // text put there by the caller counts
    EXPECT_EQ(msg, QStringLiteral("before\r"));
    msg.clear();
    // The same filled record with an empty msg gives false.
    EXPECT_FALSE(cf->CheckField(&ds, msg));
    ClientDataSet closed;
    msg = QStringLiteral("kept");
    // A data set that was never created is skipped: the result is false and msg is left exactly as
    // passed.
    EXPECT_FALSE(cf->CheckField(&closed, msg));
    EXPECT_EQ(msg, QStringLiteral("kept"));

    // Later calls read the cache, not the server; the language picks the caption column.
    mf->exec(QStringLiteral("delete from TablesProperty where tableName='TstTbl'"));
    ClientDataSet again;
    again.createDataSet({fd("Name", FieldType::Text, 20)});
    // 1033 selects the eName column.
    cf->loadFieldProperty({"TstTbl"}, {&again}, 1033);
    EXPECT_EQ(again.fieldByName(QStringLiteral("Name")).displayLabel(), QStringLiteral("Name"));
    // 1028 selects the TName column, read from the same cache.
    cf->loadFieldProperty({"TstTbl"}, {&again}, 1028);
    EXPECT_EQ(again.fieldByName(QStringLiteral("Name")).displayLabel(), QStringLiteral("名稱"));

    // A table without rows: an empty cache is written and the server is not asked again.
    cf->loadFieldProperty({"TstEmpty"}, {&again}, 0);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("xml/TstEmpty.xml"))));
    // Counts server queries before the second load. An equal count afterwards shows the empty
    // cache was used and not treated as missing.
    const qsizetype queries = mf->getDataLog.size();
    cf->loadFieldProperty({"TstEmpty"}, {&again}, 0);
    EXPECT_EQ(mf->getDataLog.size(), queries);
}

// A kilometre reading shows as the number it is, in a box and in a grid, whatever format the
// field dictionary gives it (the shipped one gives the stock issue's 公里数 a money format);
// money beside it keeps its format.
TEST_F(ServiceTest, ReadingsShowAsNumbersNotAsMoney)
{
    // Each case gives a dictionary table and field, the stored value as text (turned into a
    // double), and the text expected in both the edit box and the grid. The last case is a money
    // field for contrast.
    const struct
    {
        const char *table, *field, *value, *shown;
    } cases[] = {
        {"StockOut", "milimeter", "18000", "18000"},    {"StockOut", "milimeter", "18000.5", "18000.5"},
        {"tbPjaz", "milimeter", "18000", "18000"},      {"car", "BSGL", "18000", "18000"},
        {"StockOut", "GoodsAmt", "18000", "18,000.00"},
    };
    // For each case the dictionary is first given a money format and the cache is removed; then a
    // one-row data set is loaded and shown.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field + " = " + c.value);
        // the dictionary of an older account set may give any reading a money format
        mf->exec(QStringLiteral("update TablesProperty set sFormat='#,##0.00' where tableName='%1' and FieldName='%2'")
                     .arg(QLatin1String(c.table), QLatin1String(c.field)));
        // Without this removal loadFieldProperty would read the old cache, and the updated sFormat
        // would not be applied.
        QFile::remove(path(QStringLiteral("xml/%1.xml").arg(QLatin1String(c.table))));
        ClientDataSet ds;
        // The value is posted before the properties load, so the box and the grid render a stored
        // value.
        ds.createDataSet({fd(c.field, FieldType::Decimal)});
        ds.append();
        ds.fieldByName(QLatin1String(c.field)).setValue(Variant(QString::fromLatin1(c.value).toDouble()));
        ds.post();
        cf->loadFieldProperty({QLatin1String(c.table)}, {&ds}, 0);
        plat::DbEdit box;
        box.setDataField(&ds, QLatin1String(c.field));
        plat::DataGrid grid;
        grid.setDataSet(&ds);
        EXPECT_EQ(box.text(), QLatin1String(c.shown));
        // Row 0 is the single record and columnOfField finds its column. 18000.5 shows as 18000.5,
        // not at two places, while GoodsAmt shows 18,000.00.
        EXPECT_EQ(grid.dataModel()->cellText(0, grid.columnOfField(QLatin1String(c.field))), QLatin1String(c.shown));
    }
}

// A cache file that does not parse must not stop the load: the captions come from the server and
// the file is replaced.
TEST_F(ServiceTest, ADamagedFieldCacheIsFetchedAgainAndRewritten)
{
    mf->exec(QStringLiteral("delete from TablesProperty where tableName='TstBad'"));
    mf->exec(QStringLiteral("insert TablesProperty(tableName,FieldName,cName,eName,TName,sFormat,bNull,bNullMessage) "
                            "values('TstBad','name','名称','Name','名稱','',0,'')"));
    const QString cache = path(QStringLiteral("xml/TstBad.xml"));
    // Creates the xml folder so the damaged file can be written before any load has made it.
    QDir().mkpath(QFileInfo(cache).path());
    // Two kinds of damage: a data packet cut off in the middle of a tag, and bytes that are not a
    // data packet at all.
    for (const QByteArray &damage : {QByteArray("<DATAPACKET><METADATA><FIE"), QByteArray("\x00\x01garbage")}) {
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damage);
        f.close();
        ClientDataSet ds;
        ds.createDataSet({fd("Name", FieldType::Text, 20)});
        cf->loadFieldProperty({"TstBad"}, {&ds}, 0);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("Name")).displayLabel(), QStringLiteral("名称"));
        // The cache holds the fetched rows again.
        ClientDataSet back;
        // Reading the file back with one record proves it was rewritten from the single dictionary
        // row.
        back.loadFromFile(cache);
        EXPECT_EQ(back.recordCount(), 1);
    }
}

TEST_F(ServiceTest, LargestValueOfAField)
{
    // Each case gives the ItemNo values to append, the index to set and the largest value
    // expected.
    struct Case {
        const char* name;
        QList<Variant> values;
        QString index;
        int expected;
    } cases[] = {
        {"scan", {3, 9, -1}, "", 9},
        {"negatives only", {-5, -3}, "", 0},
        {"empty", {}, "", 0},
        {"indexed: the last value", {2, 7, 5}, "ItemNo", 7},
        {"index of two fields", {2, 7, 5}, "ItemNo;Name", 7},
        {"index by another case scans", {2, 7, 5}, "itemno", 7},
    };
    // The result starts from 0: with only -5 and -3 it is 0, and with no rows it is 0. With an
    // index on ItemNo the answer is 7, the last of 2, 5, 7 in index order. A two-field index, or
    // one spelled in another case, also gives 7.
    for (const auto& c : cases) {
        ClientDataSet ds;
        ds.createDataSet({fd("ItemNo", FieldType::Integer, 4), fd("Name", FieldType::Text, 10)});
        for (const Variant& v : c.values)
            ds.appendRecord({v, Variant(QStringLiteral("n"))});
        // An empty string sets no index.
        ds.setIndexFieldNames(c.index);
        ds.first();
        // The record number is taken after first(), so the check below can show the cursor is put
        // back.
        const int recNo = ds.recNo();
        EXPECT_EQ(cf->GetFieldMaxVal(&ds, QStringLiteral("ItemNo")), c.expected) << c.name;
        EXPECT_EQ(ds.recNo(), recNo) << c.name;  // the caller's cursor does not move
    }
    ClientDataSet ds;
    ds.createDataSet({fd("ItemNo", FieldType::Integer, 4), fd("Name", FieldType::Text, 10)});
    // A field name not in the data set and a text field each raise plat::DataSetError. The second
    // message starts with a fixed prefix followed by text the test does not fix.
    try {
        cf->GetFieldMaxVal(&ds, QStringLiteral("Nope"));
        ADD_FAILURE() << "no error for a missing field";
    } catch (const plat::DataSetError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("找不到指定的字段"));
    }
    try {
        cf->GetFieldMaxVal(&ds, QStringLiteral("Name"));
        ADD_FAILURE() << "no error for a text field";
    } catch (const plat::DataSetError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("指定的字段不是数值型字段：")));
    }
}

// Both grids show the same four text fields; their object names decide which section the second
// grid reads.
TEST_F(ServiceTest, GridLayoutsFromLayoutCfg)
{
    ClientDataSet ds;
    ds.createDataSet({fd("A", FieldType::Text, 5), fd("b", FieldType::Text, 5), fd("c", FieldType::Text, 5),
                      fd("d", FieldType::Text, 5)});
    plat::DataGrid g1, g2;
    g1.setObjectName(QStringLiteral("DbgMain"));
    g2.setObjectName(QStringLiteral("DbgDetail"));
    g1.setDataSet(&ds);
    g2.setDataSet(&ds);
    // Sections are named "<form>.<name>". ShowFields lists fields separated by commas, and
    // FieldWidth gives widths in the same order.
    const QString file = path(QStringLiteral("LayoutCfg.ini"));
    {
        plat::IniFile ini(file);
        ini.writeString(QStringLiteral("TFmX1.Main"), QStringLiteral("ShowFields"), QStringLiteral("c, A"));
        ini.writeString(QStringLiteral("TFmX1.Main"), QStringLiteral("FieldWidth"), QStringLiteral("80"));
        ini.writeString(QStringLiteral("TFmX1.DbgDetail"), QStringLiteral("ShowFields"), QStringLiteral("D,b"));
        ini.writeString(QStringLiteral("TFmX1.DbgDetail"), QStringLiteral("FieldWidth"), QStringLiteral("10,20"));
    }
    // Two grids, one name: the second grid's section uses its own name.
    cf->LoadLayout(file, QStringLiteral("TFmX1"), {&g1, &g2}, QStringLiteral("Main"));
    // Renders a grid as its columns in order: a visible column as field:width, a hidden one as
    // -field.
    auto describe = [](const plat::DataGrid& g) {
        QStringList parts;
        for (int i = 0; i < g.columnCount(); ++i)
            parts << (g.isColumnVisible(i) ? QStringLiteral("%1:%2").arg(g.column(i).fieldName).arg(g.column(i).width)
                                           : QLatin1Char('-') + g.column(i).fieldName);
        return parts.join(QLatin1Char(' '));
    };
    // Listed fields move to the front in list order, despite the space in "c, A", and are shown.
    // "A" gets no width from the list and shows 64. The rest are hidden and keep their order.
    EXPECT_EQ(describe(g1), QStringLiteral("c:80 A:64 -b -d"));
    // "D" matches d ignoring case, and the grid keeps the data set's spelling.
    EXPECT_EQ(describe(g2), QStringLiteral("d:10 b:20 -A -c"));

    // A missing file leaves the grids alone; a bad width raises after the earlier columns.
    cf->LoadLayout(path(QStringLiteral("none.ini")), QStringLiteral("TFmX1"), {&g1}, QString());
    EXPECT_EQ(describe(g1), QStringLiteral("c:80 A:64 -b -d"));
    {
        plat::IniFile ini(file);
        ini.writeString(QStringLiteral("TFmX2.Main"), QStringLiteral("ShowFields"), QStringLiteral("b,d"));
        ini.writeString(QStringLiteral("TFmX2.Main"), QStringLiteral("FieldWidth"), QStringLiteral("33,wide"));
    }
    // "wide" is not a number, so the call throws std::invalid_argument. Column b, listed before
    // it, has already moved to the front with width 33.
    EXPECT_THROW(cf->LoadLayout(file, QStringLiteral("TFmX2"), {&g1}, QStringLiteral("Main")), std::invalid_argument);
    EXPECT_EQ(g1.column(0).fieldName, QStringLiteral("b"));
    EXPECT_EQ(g1.column(0).width, 33);
}

TEST_F(ServiceTest, QueryFieldLinesOfferedTypes)
{
    ClientDataSet ds;
    FieldDef autoInc = fd("Id", FieldType::Integer, 4);
    autoInc.autoIncrement = true;
    FieldDef ro = fd("Calc", FieldType::Text, 10);
    ro.readOnly = true;
    ds.createDataSet({fd("CustName", FieldType::Text, 50), fd("Qty", FieldType::Integer, 4),
                      fd("bUse", FieldType::Boolean), fd("BillDate", FieldType::DateTime),
                      fd("Amount", FieldType::Decimal), autoInc, ro, fd("Big", FieldType::Integer, 8),
                      fd("Note", FieldType::Memo)});
    ds.fieldByName(QStringLiteral("CustName")).setDisplayLabel(QStringLiteral("客户名称"));
    // CustName's line uses its display label; the other captions default to the field names.
    EXPECT_EQ(QueryFieldLines(ds), (QStringList{"客户名称?CustName?S", "Qty?Qty?I", "bUse?bUse?B", "BillDate?BillDate?D"}));
    // Provider flags "update only" or "where only" offer a field only when it is read-only.
    ds.fieldByName(QStringLiteral("Qty")).setInWhere(false);
    ds.fieldByName(QStringLiteral("Calc")).setInWhere(false);
    EXPECT_EQ(QueryFieldLines(ds), (QStringList{"客户名称?CustName?S", "bUse?bUse?B", "BillDate?BillDate?D", "Calc?Calc?S"}));

    // Fields are addressed by their position in these lines: 0 CustName, 1 bUse, 2 BillDate, 3
    // Calc.
    TQueryConditionDlg dlg(QueryFieldLines(ds));
    QString why;
    EXPECT_TRUE(dlg.addCondition(0, QStringLiteral("="), QStringLiteral("O'Brien Ltd")));
    // The yes/no field refuses "yesterday": the refusal fills why and adds nothing.
    EXPECT_FALSE(dlg.addCondition(1, QStringLiteral("="), QStringLiteral("yesterday"), false, &why));  // yes/no field
    EXPECT_FALSE(why.isEmpty());
    // true as the fourth argument joins this condition to the previous one with "or".
    EXPECT_TRUE(dlg.addCondition(2, QStringLiteral(">="), QStringLiteral("2009-3-9"), true));
    // Values are put in single quotes with an embedded quote doubled, and 2009-3-9 is written out
    // as 2009-03-09.
    EXPECT_EQ(dlg.condition(), QStringLiteral("where CustName = 'O''Brien Ltd' or BillDate >= '2009-03-09'"));
    // Removing the first condition also drops the "or" that joined it, leaving a plain where.
    dlg.removeCondition(0);
    EXPECT_EQ(dlg.condition(), QStringLiteral("where BillDate >= '2009-03-09'"));
}

TEST_F(ServiceTest, QueryDataRefetchesWithTheTypedCondition)
{
    // Seeds two customers under the QD prefix. QD1's name holds a quote, to follow how it reaches
    // the SQL.
    mf->exec(QStringLiteral("delete from customer where custno like 'QD%'"));
    mf->exec(QStringLiteral("insert customer(custno,custName) values('QD1','Mixed Case''s')"));
    mf->exec(QStringLiteral("insert customer(custno,custName) values('QD2','other')"));
    ClientDataSet ds;
    ds.setCommandText(QStringLiteral("select custno,custName from customer where custno like 'QD%'"));
    // Loads the rows directly, so the data set starts with both customers and a command text.
    ASSERT_TRUE(mf->calls.getData(ds.commandText(), ds));
    ASSERT_EQ(ds.recordCount(), 2);

    // Makes a dialog handler that adds one "=" condition on the given field position and accepts.
    // A wrong window type or a refused condition rejects instead.
    auto pick = [](int field, const QString& value) {
        return [=](QWidget* w) {
            auto* dlg = qobject_cast<TQueryConditionDlg*>(w);
            if (!dlg || !dlg->addCondition(field, QStringLiteral("="), value))
                return int(QDialog::Rejected);
            return int(QDialog::Accepted);
        };
    };
    // With the window's base statement: joined with "and", both sides in brackets, the typed
    // text kept as typed.
    dialogs.expectDialog(QStringLiteral("TQueryConditionDlg"), pick(1, QStringLiteral("Mixed Case's")));
    // The third argument is the base statement and its WHERE keyword is kept. The typed condition
    // goes first in brackets, and the base restriction follows in brackets after "and".
    EXPECT_TRUE(cf->QueryData(&ds, QStringLiteral("客户[查询]"),
                              QStringLiteral("select custno,custName from customer WHERE custno like 'QD%'")));
    EXPECT_EQ(mf->getDataLog.last(), QStringLiteral("select custno,custName from customer WHERE (custName = 'Mixed Case''s') "
                                                    "and (custno like 'QD%')"));
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("custno")).asString(), QStringLiteral("QD1"));

    // A condition joined with "或者" stays inside the base restriction: no rows of other customers.
    dialogs.expectDialog(QStringLiteral("TQueryConditionDlg"), [](QWidget* w) {
        auto* dlg = qobject_cast<TQueryConditionDlg*>(w);
        if (!dlg || !dlg->addCondition(1, QStringLiteral("="), QStringLiteral("other"))
            || !dlg->addCondition(0, QStringLiteral("<>"), QStringLiteral("QD2"), true))
            return int(QDialog::Rejected);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(cf->QueryData(&ds, QStringLiteral("客户[查询]"),
                              QStringLiteral("select custno,custName from customer where custno like 'QD%'")));
    QStringList found;
    // Both rows found lie inside the QD prefix, because bracketing keeps the "or" from escaping
    // the base restriction.
    for (ds.first(); !ds.eof(); ds.next())
        found << ds.fieldByName(QStringLiteral("custno")).asString();
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("QD1"), QStringLiteral("QD2")}));

    // Without one: spliced into the data set's own command text.
    dialogs.expectDialog(QStringLiteral("TQueryConditionDlg"), pick(0, QStringLiteral("QD2")));
    // With no base statement, the data set's own command text takes the condition, bracketed the
    // same way.
    EXPECT_TRUE(cf->QueryData(&ds, QString(), QString()));
    EXPECT_EQ(mf->getDataLog.last(),
              QStringLiteral("select custno,custName from customer where (custno = 'QD2') and (custno like 'QD%')"));
    EXPECT_EQ(ds.recordCount(), 1);

    // Cancel: false, the data set unchanged; no command text: false and no dialog.
    dialogs.expectDialog(QStringLiteral("TQueryConditionDlg"), [](QWidget*) { return int(QDialog::Rejected); });
    // Counting queries before the cancel shows a rejected dialog sends nothing to the server.
    const qsizetype queries = mf->getDataLog.size();
    EXPECT_FALSE(cf->QueryData(&ds, QString(), QString()));
    EXPECT_EQ(mf->getDataLog.size(), queries);
    EXPECT_EQ(ds.recordCount(), 1);
    ClientDataSet bare;
    // bare has no command text, so QueryData returns false without a dialog being expected.
    EXPECT_FALSE(cf->QueryData(&bare, QString(), QString()));
}

// 确定 over a value typed and not yet added takes it as a condition, as a further one when the
// list holds some: one its field cannot read ("abc" for a number) says why once and stops, the
// dialog staying with the keys in the value box, its text selected, and the list is not read
// again without the condition. Mended, 确定 takes it beside those listed.
TEST_F(ServiceTest, QueryDialogOkTakesTheTypedValueAndStopsOnOneItCannotRead)
{
    // Qty is an integer at field position 1 and CustName is at 0. The command text lets QueryData
    // open the dialog.
    ClientDataSet ds;
    ds.createDataSet({fd("CustName", FieldType::Text, 50), fd("Qty", FieldType::Integer, 4)});
    ds.setCommandText(QStringLiteral("select custName as CustName,1 as Qty from customer where custno like 'QD%'"));
    // Runs once with an empty condition list and once with one condition already listed, covering
    // both paths of 确定.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "one condition listed" : "none listed");
        const qsizetype queries = mf->getDataLog.size();
        QStringList told;
        // Collects the text of each error the dialog reports, so the test can count how often the
        // user was told.
        const ErrorHandlerScope errors([&](std::exception_ptr e) { told << plat::exceptionText(e); });
        dialogs.expectDialog(QStringLiteral("TQueryConditionDlg"), [&](QWidget* w) {
            auto* dlg = qobject_cast<TQueryConditionDlg*>(w);
            if (!dlg || (listed && !dlg->addCondition(0, QStringLiteral("="), QStringLiteral("A"))))
                return int(QDialog::Rejected);
            // Making the dialog the active window lets setFocus and the focus check below take
            // effect on it.
            QApplication::setActiveWindow(dlg);
            // The first combo box is the field list; index 1 picks Qty, which only accepts
            // numbers.
            dlg->findChildren<QComboBox*>().first()->setCurrentIndex(1);  // Qty
            auto* value = dlg->findChild<QLineEdit*>();
            QPushButton* ok = nullptr;
            // Finds the OK button by its caption; if several match, the last one wins.
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("确定"))
                    ok = b;
            if (!value || !ok)
                return int(QDialog::Rejected);
            value->setFocus();
            QTest::keyClicks(value, QStringLiteral("abc"));
            QTest::mouseClick(ok, Qt::LeftButton);
            // Lets events posted by the click run before the state is checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(told, QStringList{QStringLiteral("[Qty]需要输入数字.")}) << "said once";
            EXPECT_TRUE(dlg->isVisible()) << "确定 stopped";
            EXPECT_NE(dlg->result(), int(QDialog::Accepted));
            EXPECT_EQ(QApplication::focusWidget(), value);
            // The bad text is left selected so the next keys replace it: typing "7" leaves "7",
            // not "abc7".
            EXPECT_EQ(value->selectedText(), QStringLiteral("abc"));
            QTest::keyClicks(value, QStringLiteral("7"));
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(dlg->result(), int(QDialog::Accepted)) << "mended, 确定 takes it";
            // With a condition listed, the typed one is joined with "and"; the number is still
            // written quoted.
            EXPECT_EQ(dlg->condition(), listed ? QStringLiteral("where CustName = 'A' and Qty = '7'") : QStringLiteral("where Qty = '7'"));
            return int(QDialog::Rejected);  // the list is not read here
        });
        EXPECT_FALSE(cf->QueryData(&ds, QStringLiteral("客户[查询]"), QString()));
        EXPECT_EQ(mf->getDataLog.size(), queries);
        // Exactly one message across the whole exchange: the mended 确定 adds none.
        EXPECT_EQ(told.size(), 1);
    }
}

// 确定 over a condition that cannot be added says why once and gives the keys to the box that
// mends it: no field chosen the field list, no operator the operator list. Mended there, 确定
// takes the condition.
TEST_F(ServiceTest, QueryDialogRefusalGivesTheKeysToTheBoxItNames)
{
    ClientDataSet ds;
    ds.createDataSet({fd("CustName", FieldType::Text, 50), fd("Qty", FieldType::Integer, 4)});
    ds.setCommandText(QStringLiteral("select custName as CustName,1 as Qty from customer where custno like 'QD%'"));
    // Each case says which combo box is emptied (0 the field list, 1 the operator list) and the
    // message 确定 must give.
    const struct
    {
        const char* name;
        int emptied; // the list emptied: 0 the field list, 1 the operator list
        const char16_t* message;
    } cases[] = {{"no field chosen", 0, u"请选择字段."}, {"no operator chosen", 1, u"条件不对."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList told;
        const ErrorHandlerScope errors([&](std::exception_ptr e) { told << plat::exceptionText(e); });
        dialogs.expectDialog(QStringLiteral("TQueryConditionDlg"), [&](QWidget* w) {
            auto* dlg = qobject_cast<TQueryConditionDlg*>(w);
            if (!dlg)
                return int(QDialog::Rejected);
            QApplication::setActiveWindow(dlg);
            const QList<QComboBox*> lists = dlg->findChildren<QComboBox*>();
            auto* value = dlg->findChild<QLineEdit*>();
            QPushButton* ok = nullptr;
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("确定"))
                    ok = b;
            if (lists.size() < 2 || !value || !ok)
                return int(QDialog::Rejected);
            // named is the combo box the message refers to. It is emptied after Qty is picked, so
            // in the field case the Qty choice is undone.
            QComboBox* named = lists.at(c.emptied);
            lists.at(0)->setCurrentIndex(1); // Qty
            // Index -1 clears the selection, leaving no field or operator chosen.
            named->setCurrentIndex(-1);
            value->setFocus();
            QTest::keyClicks(value, QStringLiteral("7"));
            QTest::mouseClick(ok, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(told, QStringList{QString::fromUtf16(c.message)}) << "said once";
            EXPECT_TRUE(dlg->isVisible()) << "确定 stopped";
            // The refusal moves focus away from the value box to the emptied list.
            EXPECT_EQ(QApplication::focusWidget(), named) << "the keys in the list the message names";
            EXPECT_EQ(value->text(), QStringLiteral("7")) << "the value kept";
            named->setCurrentIndex(c.emptied == 0 ? 1 : 0); // Qty; "="
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(told.size(), 1) << "mended, nothing more said";
            EXPECT_EQ(dlg->result(), int(QDialog::Accepted)) << "mended, 确定 takes it";
            EXPECT_EQ(dlg->condition(), QStringLiteral("where Qty = '7'"));
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(cf->QueryData(&ds, QStringLiteral("客户[查询]"), QString()));
    }
}

// ---- dialog dispatch ------------------------------------------------------------------------

namespace {

// Counts FakeCustomerPicker instances, to show each call creates a new window.
int g_customerPickers = 0;

// Supports ISelectCustomer only. When answer is true it reports a fixed customer; when false it
// leaves the outputs untouched.
class FakeCustomerPicker : public QWidget, public ISelectCustomer
{
public:
    explicit FakeCustomerPicker(QWidget* parent) : QWidget(parent) { ++g_customerPickers; }
    bool QueryInterface(const IID& iid, void** out) override { return QueryInterfaces<ISelectCustomer>(this, iid, out); }
    plat::Variant DoAnything(const plat::Variant&, const plat::Variant&, const plat::Variant&) override { return {}; }
    QString GetClassNameEx() override { return QStringLiteral("TFmSelectCustomer"); }
    int GetFlag() override { return 0; }
    bool SelectCustomer(QString& CustNo, QString& CustName) override
    {
        // Records visibility at the moment SelectCustomer is called, for the check after the first
        // call.
        wasVisible = isVisible();
        if (!answer)
            return false;
        CustNo = QStringLiteral("C01");
        CustName = QStringLiteral("客户一");
        return true;
    }
    // Static so the test can set the answer before the service creates the window.
    static inline bool answer = true;
    static inline bool wasVisible = true;
};

// Records the parent each FakeExport receives, to compare with the service object.
QObject* g_exportParent = nullptr;

class FakeExport : public QWidget, public IExportData
{
public:
    explicit FakeExport(QWidget* parent) : QWidget(parent) { g_exportParent = parent; }
    bool QueryInterface(const IID& iid, void** out) override { return QueryInterfaces<IExportData>(this, iid, out); }
    plat::Variant DoAnything(const plat::Variant&, const plat::Variant&, const plat::Variant&) override { return {}; }
    QString GetClassNameEx() override { return QStringLiteral("TfmExport"); }
    int GetFlag() override { return 0; }
    // Succeeds only for exactly one data set and the single title the test passes, so true proves
    // both arrived.
    bool ExportData(const TDataSetList& DataSets, const QStringList& Titles) override
    {
        return DataSets.size() == 1 && Titles == QStringList{QStringLiteral("客户")};
    }
};

// Registered under a dialog's class name but serving another interface.
class WrongDialog : public QWidget, public ICommon
{
public:
    explicit WrongDialog(QWidget* parent) : QWidget(parent) {}
    // An empty interface list means this class supports no interface the service can ask for.
    bool QueryInterface(const IID& iid, void** out) override { return QueryInterfaces<>(this, iid, out); }
    plat::Variant DoAnything(const plat::Variant&, const plat::Variant&, const plat::Variant&) override { return {}; }
    QString GetClassNameEx() override { return QStringLiteral("TFmSelectEmp"); }
    int GetFlag() override { return 0; }
};

}  // namespace

TEST_F(ServiceTest, DialogDispatch)
{
    // Registers the three fakes under the class names the service asks for; other dialog names
    // stay unregistered.
    const ClassRegistrar registrar{ComponentClass{QStringLiteral("TFmSelectCustomer"), &CreateComponent<FakeCustomerPicker>},
                                   ComponentClass{QStringLiteral("TfmExport"), &CreateComponent<FakeExport>},
                                   ComponentClass{QStringLiteral("TFmSelectEmp"), &CreateComponent<WrongDialog>}};
    g_customerPickers = 0;
    QString no = QStringLiteral("before"), name = QStringLiteral("before");
    FakeCustomerPicker::answer = true;
    EXPECT_TRUE(cf->SelectCustomer(no, name));
    EXPECT_EQ(no, QStringLiteral("C01"));
    EXPECT_EQ(name, QStringLiteral("客户一"));
    EXPECT_FALSE(FakeCustomerPicker::wasVisible);  // created hidden; the picker shows itself

    FakeCustomerPicker::answer = false;
    no = name = QStringLiteral("kept");
    EXPECT_FALSE(cf->SelectCustomer(no, name));
    EXPECT_EQ(no, QStringLiteral("kept"));
    EXPECT_EQ(g_customerPickers, 2);  // one window per call

    // No class for the row: the failure result, nothing created.
    QString s;
    // No class is registered for this dialog, so the result is 0 and the class name is recorded in
    // loadErrors.
    EXPECT_EQ(cf->ShowArnolt(s), 0);
    QString ct = QStringLiteral("kept");
    EXPECT_FALSE(cf->selectCarType(ct));
    // loadErrors holds one entry per failed creation, in call order.
    EXPECT_EQ(mf->loadErrors, (QStringList{"TfmStockinit", "TFmSelectCarType"}));
    // SetLayout with no grids still tries to create its dialog, which fails the same way.
    cf->SetLayout(path(QStringLiteral("LayoutCfg.ini")), QStringLiteral("X"), {}, QString());
    EXPECT_EQ(mf->loadErrors.last(), QStringLiteral("TfmSetLayout"));

    // A class without the row's interface: the error reaches the caller.
    QString a, b, c;
    // WrongDialog is created but lacks the interface, and the std::runtime_error is not caught by
    // the service.
    EXPECT_THROW(cf->selectEmp(a, b, c), std::runtime_error);

    // Export: the instance belongs to the common-function object.
    ClientDataSet ds;
    EXPECT_TRUE(cf->ExportData({&ds}, {QStringLiteral("客户")}));
    // The export window's parent is the service object itself.
    EXPECT_EQ(g_exportParent, cf.get());
}

TEST_F(ServiceTest, MemberCardManager)
{
    // mcCardType decides the result: with 0 GetMcCard returns a manager, with 7 it returns null.
    mf->mcCardType = 0;
    TCardMgr* first = cf->GetMcCard();
    ASSERT_NE(first, nullptr);
    // A second call returns the same manager, so it is built once per service object.
    EXPECT_EQ(cf->GetMcCard(), first);
    // A separate service object, so the manager cached in cf cannot answer for type 7; both calls
    // give null.
    TCommFunction other;
    mf->mcCardType = 7;
    EXPECT_EQ(other.GetMcCard(), nullptr);
    EXPECT_EQ(other.GetMcCard(), nullptr);
    delete first;  // owned by the application in the program; freed here to keep tests apart
}

// ---- drill-down -----------------------------------------------------------------------------

namespace {

// Records each ViewDetailData delivery as its four arguments joined by "|".
QStringList g_detailCalls;

// A form registered as TFmCustomer that supports IViewDetailBill and records requests instead of
// showing details.
class FakeCustomerList : public plat::Form, public IViewDetailBill
{
public:
    explicit FakeCustomerList(QWidget* parent = nullptr) : plat::Form(parent) {}
    bool QueryInterface(const IID& iid, void** out) override { return QueryInterfaces<IViewDetailBill>(this, iid, out); }
    plat::Variant DoAnything(const plat::Variant&, const plat::Variant&, const plat::Variant&) override { return {}; }
    QString GetClassNameEx() override { return QStringLiteral("TFmCustomer"); }
    int GetFlag() override { return 0; }
    void ViewDetailData(const QString& ModuleFile, const QString& KeyFields, const QString& KeyValue,
                        const QString& Extra) override
    {
        g_detailCalls << QStringList{ModuleFile, KeyFields, KeyValue, Extra}.join(QLatin1Char('|'));
    }
};

}  // namespace

TEST_F(ServiceTest, DrillDownByExactModuleName)
{
    // Only TFmCustomer can be created; TFmCustomerQ is in the module cache but has no class.
    const ClassRegistrar registrar{ComponentClass{QStringLiteral("TFmCustomer"), &CreateComponent<FakeCustomerList>}};
    const QString user = mf->info.UserId;
    // Module cache rows: id 10 for TFmCustomerQ and id 11 for TFmCustomer, both in Arnolt.bpl for
    // the current user.
    testsupport::writeModuleCache(dir.path() + QLatin1Char('/'), {{10, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomerQ"), user},
                                                                  {11, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomer"), user}});
    {
        // The rights file gives module 11 Popedom 1 and module 10 Popedom 0.
        ClientDataSet priv;
        priv.createDataSet({fd("Moduleid", FieldType::Integer, 4), fd("Userid", FieldType::Text, 10),
                            fd("Popedom", FieldType::Integer, 4)});
        priv.appendRecord({Variant(11), Variant(user), Variant(1)});
        priv.appendRecord({Variant(10), Variant(user), Variant(0)});
        // Folds the appended rows into the data, so the saved file holds them as records and not
        // as pending changes.
        priv.mergeChangeLog();
        priv.saveToFile(path(QStringLiteral("xml/UserPriv")), true);
    }
    g_detailCalls.clear();
    // "TFmCustomer" must not take the id of "TFmCustomerQ", listed first with a smaller id.
    cf->ViewDetailData(QStringLiteral("arnolt.bpl;tfmcustomer"), QStringLiteral("custno"), QStringLiteral("C'1"),
                       QStringLiteral("x"));
    // The module string is matched ignoring letter case. The opened entry is the string as passed
    // plus ";" and the exact match's id, 11.
    EXPECT_EQ(mf->openedModules, QStringList{"arnolt.bpl;tfmcustomer;11"});
    EXPECT_EQ(g_detailCalls, QStringList{"arnolt.bpl;tfmcustomer|custno|C'1|x"});  // delivered once

    // Nothing for an empty module string.
    cf->ViewDetailData(QString(), QString(), QString(), QString());
    EXPECT_EQ(mf->openedModules.size(), 1);

    // No right 1: message and a silent abort.
    dialogs.expectMessage(QStringLiteral("]没有授权,请联系系统管理员!"), plat::IdOk);
    // TFmCustomerQ is found with id 10, but its Popedom 0 is not right 1, so the user is told and
    // plat::Abort is thrown.
    EXPECT_THROW(cf->ViewDetailData(QStringLiteral("Arnolt.bpl;TFmCustomerQ"), QString(), QString(), QString()),
                 plat::Abort);
    // Unknown module: message and a silent abort; the server was asked with equality.
    dialogs.expectMessage(QStringLiteral("模块列表里不存在TFmNoSuch包的Arnolt.bpl文件!,请联系开发商"), plat::IdOk);
    EXPECT_THROW(cf->ViewDetailData(QStringLiteral("Arnolt.bpl;TFmNoSuch"), QString(), QString(), QString()),
                 plat::Abort);
    // The server query for an unknown module compares ModuleName with "=", not with a pattern.
    EXPECT_TRUE(mf->getDataLog.last().contains(QStringLiteral("ModuleName='TFmNoSuch'")));
    EXPECT_EQ(mf->openedModules.size(), 1);
    // Deletes the drill-down windows so the modal case below creates a fresh one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<FakeCustomerList*>(w))
            delete w;

    // A window the shell runs modally gets the request while it is open, not after it closed.
    mf->openModal = true;
    g_detailCalls.clear();
    QStringList seenWhileOpen;
    // Runs while the window is modal; copying g_detailCalls here shows the request was already
    // delivered.
    dialogs.expectDialog(QString(), [&](QWidget*) {
        seenWhileOpen = g_detailCalls;
        return int(plat::mrOk);
    });
    cf->ViewDetailData(QStringLiteral("Arnolt.bpl;TFmCustomer"), QStringLiteral("custno"), QStringLiteral("C2"), QString());
    EXPECT_EQ(seenWhileOpen, QStringList{"Arnolt.bpl;TFmCustomer|custno|C2|"});
    EXPECT_EQ(g_detailCalls.size(), 1);
    // Deletes widgets scheduled with deleteLater, so none outlives the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- the module -----------------------------------------------------------------------------

TEST_F(ServiceTest, ModuleRegistersTheServiceClass)
{
    // Loading the library runs its class registration. RTLD_NOW resolves every symbol at once, and
    // RTLD_LOCAL keeps them private to this handle.
    void* handle = dlopen(PR_BIN_DIR "/Lib/Common.bpl", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // A lower-case lookup of TCommFunction succeeds, so the registry ignores letter case.
    TComponentClass cls = ClassRegistry::Find(QStringLiteral("tcommfunction"));
    ASSERT_NE(cls, nullptr);
    QWidget* w = cls->createInstance(nullptr);
    ICommonFunction* common = nullptr;
    IHzSpell* spell = nullptr;
    // One instance serves both ICommonFunction and IHzSpell.
    ASSERT_TRUE(Supports(static_cast<QObject*>(w), common));
    ASSERT_TRUE(Supports(static_cast<QObject*>(w), spell));
    EXPECT_EQ(common->GetClassNameEx(), QStringLiteral("TCommFunction"));
    // Each character becomes its upper-case pinyin syllable, separated by a space.
    EXPECT_EQ(spell->PyOfHz(QStringLiteral("中国")), QStringLiteral("ZHONG GUO"));
    // "a" is found in "b;A": the list is split at ";" and compared ignoring case.
    EXPECT_TRUE(common->CheckckPriv(QStringLiteral("a"), QStringLiteral("b;A")));
    delete w;
    // The instance is deleted before the library whose code created it is closed.
    dlclose(handle);
}

// ---- report library -------------------------------------------------------------------------

TEST_F(ServiceTest, ReportLibraryCalls)
{
    ClientDataSet ds;
    ds.createDataSet({fd("A", FieldType::Text, 5)});
    // No library anywhere: one "System Info" box per call, nothing else; controls come back on.
    dialogs.expectMessage(QStringLiteral("Can Not Load Dll File  [report.dll] "), plat::IdOk);
    cf->PrintDataSetReportPrint({&ds}, QStringLiteral("T1"), QStringLiteral("T2"), QString(), {});
    // Controls are enabled again even though loading failed.
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_TRUE(dialogs.seen().last().contains(QStringLiteral("System Info")));

    // With the library in the program's "Lib" folder (any letter case of the name).
    QDir(dir.path()).mkdir(QStringLiteral("Lib"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PR_BIN_DIR "/tests/reportlib/Report.dll"), path(QStringLiteral("Lib/REPORT.DLL"))));
    cf->PrintDataSetReportPrint({&ds}, QStringLiteral("工资表"), QStringLiteral("工资表"), QString(),
                                {QStringLiteral("报表日期=2009-03-09")});
    // The test library stores the arguments it received in the "printed" property: both titles,
    // the empty third argument, the parameter line and a trailing 1.
    EXPECT_EQ(ds.property("printed").toStringList(),
              (QStringList{"工资表", "工资表", "", "报表日期=2009-03-09", "1"}));
    // Set true by the test library during the call; the next check shows controls are enabled
    // again afterwards.
    EXPECT_TRUE(ds.property("controlsOffWhilePrinting").toBool());
    EXPECT_FALSE(ds.controlsDisabled());
    // An entry the library lacks: nothing happens; an entry's error reaches the caller.
    cf->PrintReportFromFile({&ds}, QStringLiteral("a"), QStringLiteral("b"), {});
    // The design entry raises, and the std::runtime_error reaches the caller unchanged.
    EXPECT_THROW(cf->PrintDataSetReportDesign({&ds}, QStringLiteral("fmWage"), QStringLiteral("工资表"), QString(), {}),
                 std::runtime_error);
}
