// The base windows' decisions, checked without widgets.
#include "BaseFm.h"
#include "SqlLike.h"
#include "DataHelpers.h"
#include "ModuleLookup.h"
#include "PersonStatus.h"
#include "ReportVars.h"
#include "WageFilters.h"
#include "WindowRules.h"

#include <gtest/gtest.h>

using namespace keskar;

// Each of the four modes is run through every guard, so each cell of each matrix is pinned: the
// list guard passes Insert and Post only in their own mode and Delete only in Modify.
TEST(Guards, ListPickerAndBillMatrices)
{
    const Mode modes[] = {Mode::Modify, Mode::Insert, Mode::Post, Mode::Browse};
    for (Mode m : modes) {
        EXPECT_EQ(listAllows(DataOp::Insert, m, false, true), m == Mode::Insert);
        EXPECT_EQ(listAllows(DataOp::Post, m, false, true), m == Mode::Post);
        EXPECT_EQ(listAllows(DataOp::Delete, m, false, true), m == Mode::Modify);
        // With the grid flag set, Edit follows the mode alone and passes only in Modify, although
        // the action state is true.
        EXPECT_EQ(listAllows(DataOp::Edit, m, true, true), m == Mode::Modify);
        // outside a grid the Edit action's state decides, whatever the mode
        EXPECT_TRUE(listAllows(DataOp::Edit, m, false, true));
        // With both flags false, Edit is refused in every mode, so outside a grid the mode never
        // counts.
        EXPECT_FALSE(listAllows(DataOp::Edit, m, false, false));

        // The picker matrix is one to one, except that Edit and Delete both depend on Modify.
        EXPECT_EQ(pickerAllows(DataOp::Insert, m), m == Mode::Insert);
        EXPECT_EQ(pickerAllows(DataOp::Edit, m), m == Mode::Modify);
        EXPECT_EQ(pickerAllows(DataOp::Post, m), m == Mode::Post);
        EXPECT_EQ(pickerAllows(DataOp::Delete, m), m == Mode::Modify);

        // A bill header takes Insert and Edit in either editing mode, Post only in Post and Delete
        // only in Modify.
        const bool editing = m == Mode::Modify || m == Mode::Insert;
        EXPECT_EQ(billHeaderAllows(DataOp::Insert, m), editing);
        EXPECT_EQ(billHeaderAllows(DataOp::Edit, m), editing);
        EXPECT_EQ(billHeaderAllows(DataOp::Post, m), m == Mode::Post);
        EXPECT_EQ(billHeaderAllows(DataOp::Delete, m), m == Mode::Modify);
        // Item rows open insert and delete whenever the header is editing, and Post is allowed in
        // every mode, Browse included.
        EXPECT_EQ(billItemAllows(DataOp::Insert, m), editing);
        EXPECT_EQ(billItemAllows(DataOp::Delete, m), editing);
        EXPECT_TRUE(billItemAllows(DataOp::Post, m));
    }
    // In these cases the first flag brings Modify and the second brings Insert, with Modify listed
    // first; with neither flag the list is empty.
    EXPECT_EQ(allowedModes(true, true), (QList<Mode>{Mode::Modify, Mode::Insert}));
    EXPECT_EQ(allowedModes(false, true), (QList<Mode>{Mode::Insert}));
    EXPECT_TRUE(allowedModes(false, false).isEmpty());
}

// editorView turns a dataset state, a record position and the rights into captions, hints and
// enable flags; the first case edits record 3 of 12.
TEST(RecordEditor, StateDisplay)
{
    EditorInput in;
    in.state = DsState::Edit;
    in.recNo = 3;
    in.recordCount = 12;
    in.canEdit = true;
    EditorView v = editorView(in);
    // The panel text is the state text followed by [recNo/recordCount], so 3 and 12 give "[3/12]".
    EXPECT_EQ(v.panelText, QStringLiteral("状态:修改 [3/12]"));
    EXPECT_TRUE(v.stateRed);
    EXPECT_EQ(v.okCaption, QStringLiteral("&O保存退出"));
    EXPECT_EQ(v.saveInsertCaption, QStringLiteral("&S保存"));
    // Tag 100 goes with the save caption "&S保存"; the browse case below shows 200 going with
    // "&S新增".
    EXPECT_EQ(v.saveInsertTag, 100);
    EXPECT_TRUE(v.saveInsertEnabled);
    EXPECT_EQ(v.cancelHint, QStringLiteral("取消[修改]记录"));
    EXPECT_EQ(v.exitHint, QStringLiteral("不保存修改记录并退出"));
    // In the edit state both navigation buttons are expected to be off, although record 3 of 12
    // lies inside the range.
    EXPECT_FALSE(v.preEnabled);
    EXPECT_FALSE(v.nextEnabled);

    // Rights New but not Edit: "&S新增" while browsing, "&S保存" disabled while inserting.
    EditorInput b;
    b.state = DsState::Browse;
    b.canInsert = true;
    // bof is set on record 1 of 2, so pre is off and next is on.
    b.bof = true;
    b.recNo = 1;
    b.recordCount = 2;
    // The tag comes in as 100 (save) and comes back as 200, because browsing with the insert right
    // turns the button into "new".
    b.saveInsertTag = 100;
    v = editorView(b);
    EXPECT_EQ(v.panelText, QStringLiteral("状态:浏览 [1/2]"));
    EXPECT_EQ(v.saveInsertCaption, QStringLiteral("&S新增"));
    EXPECT_EQ(v.saveInsertTag, 200);
    EXPECT_TRUE(v.saveInsertEnabled);
    // Browsing has nothing to cancel.
    EXPECT_FALSE(v.cancelEnabled);
    EXPECT_FALSE(v.preEnabled);
    EXPECT_TRUE(v.nextEnabled);
    // The same input in the Insert state: stateText holds only the state, without the [n/m]
    // position that the panel text carries.
    b.state = DsState::Insert;
    v = editorView(b);
    EXPECT_EQ(v.stateText, QStringLiteral("状态:新增"));
    EXPECT_FALSE(v.saveInsertEnabled);
    // Browsing without the insert right keeps the save tag, so the button stays off.
    b.state = DsState::Browse;
    // b still carries tag 100 from above, so the button keeps its save meaning.
    b.canInsert = false;
    EXPECT_FALSE(editorView(b).saveInsertEnabled);
    // An inactive dataset hides the editor entirely.
    b.state = DsState::Inactive;
    EXPECT_FALSE(editorView(b).shown);

    // A save-only button (a sheet's row input) stays "&S保存" while browsing: disabled, never
    // a new record, whatever the rights.
    EditorInput r;
    // r keeps EditorInput's default state, which is the browse case described in the comment
    // above.
    r.saveOnly = true;
    r.canEdit = r.canInsert = true;
    v = editorView(r);
    EXPECT_EQ(v.saveInsertCaption, QStringLiteral("&S保存"));
    EXPECT_EQ(v.saveInsertTag, 100);
    EXPECT_FALSE(v.saveInsertEnabled);
    // Once editing, the save-only button is enabled and still carries the save caption and tag.
    r.state = DsState::Edit;
    v = editorView(r);
    EXPECT_EQ(v.saveInsertCaption, QStringLiteral("&S保存"));
    EXPECT_TRUE(v.saveInsertEnabled);
}

// billButtons maps the master's state, the header count, bof/eof, the remembered rights (the old*
// fields) and the audit flag to the tool bar's enable flags and the audit label.
TEST(Bill, ButtonMatrixAndAuditLabel)
{
    BillInput in;
    in.masterOpen = true;
    in.headerCount = 3;
    in.bof = false;
    in.eof = false;
    // Every remembered right except unaudit is granted, so the browse checks test the state rules
    // rather than the rights.
    in.oldNew = in.oldEdit = in.oldDelete = in.oldSearch = in.oldExport = in.oldPrint = true;
    in.oldAudit = true;
    in.oldUnAudit = false;
    // hasTrans marks a bill that has an audit field; trans false means it is not yet audited.
    in.hasTrans = true;
    in.trans = false;
    BillButtons b = billButtons(in);
    // With three headers and neither bof nor eof set, all four navigation buttons are on.
    EXPECT_TRUE(b.toolbar && b.first && b.prior && b.next && b.last);
    EXPECT_TRUE(b.newBill && b.edit && b.del && b.refresh);
    EXPECT_FALSE(b.save || b.cancel || b.insertSub || b.deleteSub);
    // An unaudited bill with the audit right: audit is on, unaudit is off and the label shows
    // "未审核" in the default colour.
    EXPECT_TRUE(b.audit);
    EXPECT_FALSE(b.unAudit);
    EXPECT_EQ(b.auditLabel, QStringLiteral("单据状态：未审核"));
    EXPECT_FALSE(b.auditLabelBlue);
    EXPECT_EQ(b.stateText, QStringLiteral("状态:浏览"));

    // audited bill: audit off; unaudit needs its remembered right
    in.trans = true;
    b = billButtons(in);
    EXPECT_FALSE(b.audit);
    EXPECT_FALSE(b.unAudit);
    // Granting the remembered unaudit right is enough to enable unaudit on the audited bill, whose
    // label then reads "已审核" in blue.
    in.oldUnAudit = true;
    b = billButtons(in);
    EXPECT_TRUE(b.unAudit);
    EXPECT_EQ(b.auditLabel, QStringLiteral("单据状态：已审核"));
    EXPECT_TRUE(b.auditLabelBlue);

    // editing a header
    in.billState = Mode::Modify;
    in.masterEditing = true;
    b = billButtons(in);
    // While a header is being edited, navigation, new, edit, delete and search all go off, even
    // though their rights are held.
    EXPECT_FALSE(b.first || b.prior || b.next || b.last || b.newBill || b.edit || b.del || b.search);
    EXPECT_TRUE(b.save && b.cancel && b.insertSub && b.deleteSub);
    // Unaudit also goes off while editing, although the bill is audited and the right is held.
    EXPECT_FALSE(b.unAudit);
    EXPECT_TRUE(b.stateRed);
    EXPECT_EQ(b.stateText, QStringLiteral("状态:修改"));
    // billStateText is checked on its own for Post, which has a text of its own.
    EXPECT_EQ(billStateText(Mode::Post), QStringLiteral("状态:提交记录"));

    // one header: no prior/next; hidden audit button is left as it was
    BillInput one = in;
    one.billState = Mode::Browse;
    one.masterEditing = false;
    // A count of 1 turns prior and next off even with bof and eof both false, so the count decides
    // and not the flags; first and last stay on.
    one.headerCount = 1;
    one.bof = false;
    one.eof = false;
    // With the audit button hidden, audit keeps the auditEnabled value passed in (true) on an
    // audited bill, which in the visible case turns audit off.
    one.auditVisible = false;
    one.auditEnabled = true;
    one.trans = true;
    b = billButtons(one);
    EXPECT_FALSE(b.prior || b.next);
    EXPECT_TRUE(b.first && b.last);
    EXPECT_TRUE(b.audit);

    // no bTrans field: label hidden, audit states untouched
    one.hasTrans = false;
    one.auditVisible = true;
    // Without an audit field, audit keeps its passed-in state (true here) and unAuditEnabled false
    // is passed, while the label is hidden.
    one.unAuditEnabled = false;
    b = billButtons(one);
    EXPECT_FALSE(b.auditLabelVisible);
    EXPECT_TRUE(b.audit);
    // closed master: the tool bar is off
    one.masterOpen = false;
    EXPECT_FALSE(billButtons(one).toolbar);
}

TEST(Bill, CheckdayAgainstClosedMonth)
{
    // One row of the closed-month table.
    struct Case
    {
        // The closed month as yyyymm, for example 202404; nullopt means that no month is closed.
        std::optional<int> closed;
        QDate today;
        // The bill date; when it is absent, today's date is the one checked.
        std::optional<QDate> bill;
        bool ok;
    };
    // With 202404 closed, 2024-04-15 fails and 2024-05-02 passes; a bill date of 2024-04-30 fails
    // even on 2024-05-02, so a given bill date replaces today. 202412 closed lets 2025-01-01 pass
    // across the year, and with nothing closed even 1999 passes.
    const Case cases[] = {
        {202404, QDate(2024, 4, 15), std::nullopt, false},
        {202404, QDate(2024, 5, 2), std::nullopt, true},
        {202404, QDate(2024, 5, 2), QDate(2024, 4, 30), false},
        {202404, QDate(2024, 5, 2), QDate(2024, 5, 2), true},
        {202412, QDate(2025, 1, 3), QDate(2025, 1, 1), true},
        {std::nullopt, QDate(2020, 1, 1), QDate(1999, 1, 1), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkday(c.closed, c.today, c.bill), c.ok) << c.today.toString().toStdString();
}

TEST(DataHelpers, NumbersTable)
{
    struct R
    {
        double x;
        int d;
        double want;
    };
    // roundEx rounds half away from zero at d decimals, going by the decimal digits as written:
    // 1.005 gives 1.01 and 0.285 gives 0.29, although their nearest doubles lie just below the
    // half.
    const R rounds[] = {
        {0.005, 2, 0.01}, {2.345, 2, 2.35}, {-2.345, 2, -2.35}, {1.005, 2, 1.01},
        {0.285, 2, 0.29}, {-1.26, 1, -1.3}, {2.5, 0, 3}, {-2.5, 0, -3}, {0.5, 0, 1},
        {0.004, 2, 0}, {9.995, 2, 10}, {1234.5678, 2, 1234.57}, {12, 2, 12}, {0.45, 0, 0},
    };
    for (const R &r : rounds)
        EXPECT_DOUBLE_EQ(roundEx(r.x, r.d), r.want) << r.x << " @" << r.d;
    // The base window's two-decimal RoundEx is the same rule: a negative half cent goes away
    // from zero like a positive one, and the half cent is the one the user reads.
    const R cents[] = {
        {2.344, 2, 2.34},  {2.345, 2, 2.35},   {-2.345, 2, -2.35}, {-2.344, 2, -2.34}, {0.005, 2, 0.01},
        {-0.005, 2, -0.01}, {-0.004, 2, 0},    {1.005, 2, 1.01},   {-1.005, 2, -1.01}, {2.675, 2, 2.68},
        {-99.995, 2, -100}, {-1234.565, 2, -1234.57},
    };
    // The base window's RoundEx takes only the value and always works at two decimals; -99.995
    // carries into the next digit and gives -100.
    for (const R &r : cents)
        EXPECT_DOUBLE_EQ(TBaseFm::RoundEx(r.x), r.want) << r.x;

    // The expected values are not a plain cut: 12.34567 at two digits gives 12.34, but 1.99996
    // gives 2.0 and 1.23456789 at nine digits gives 1.2346. A digit count of zero or less leaves
    // 5.678 as it is.
    const R cuts[] = {
        {12.34567, 2, 12.34}, {1.99996, 2, 2.0}, {-3.21, 1, -3.2}, {0, 2, 0},
        {5.678, 0, 5.678}, {5.678, -1, 5.678}, {1.23456789, 9, 1.2346}, {-0.99999, 3, -1.0},
    };
    for (const R &c : cuts)
        EXPECT_DOUBLE_EQ(getMyVal(c.x, c.d), c.want) << c.x << " @" << c.d;

    // 1900 is not a leap year and 2000 is, by the century rules; month 13 is expected to answer
    // 30.
    EXPECT_EQ(getEndDayOfMonth(1900, 2), 28);
    EXPECT_EQ(getEndDayOfMonth(2000, 2), 29);
    EXPECT_EQ(getEndDayOfMonth(2024, 2), 29);
    EXPECT_EQ(getEndDayOfMonth(2023, 2), 28);
    EXPECT_EQ(getEndDayOfMonth(2024, 13), 30);
    EXPECT_EQ(getEndDayOfMonth(2024, 12), 31);
    EXPECT_EQ(getEndDayOfMonth(2024, 4), 30);

    // cutStr strips leading and trailing commas and keeps inner ones; a lone comma and an empty
    // input both give a null QString.
    EXPECT_EQ(cutStr(QStringLiteral(",,a,b,")), QStringLiteral("a,b"));
    EXPECT_EQ(cutStr(QStringLiteral(",")), QString());
    EXPECT_EQ(cutStr(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(cutStr(QString()), QString());

    // The later time comes first. From 10:00:59 on 1 January to 11:30:10 on 2 January is one day
    // plus 1:29:11, and the expected 1440 + 89 drops the 11 seconds, so the result is in whole
    // minutes.
    const QDateTime b(QDate(2024, 1, 1), QTime(10, 0, 59));
    EXPECT_EQ(getDateTimeLong(QDateTime(QDate(2024, 1, 2), QTime(11, 30, 10)), b), 1440 + 89);
}

TEST(DataHelpers, SqlTextsQuoteTheirValues)
{
    // Each builder doubles single quotes inside the quoted value, so RK'01 becomes 'RK''01';
    // detailSql puts that in place of :BillNo.
    EXPECT_EQ(detailSql(QStringLiteral("select * from stockinDtl where BillNo=:BillNo order by itemno"),
                        QStringLiteral("BillNo"), QStringLiteral("RK'01")),
              QStringLiteral("select * from stockinDtl where BillNo='RK''01' order by itemno"));
    // exact case: ":billno" is not the placeholder
    EXPECT_EQ(detailSql(QStringLiteral("x=:billno"), QStringLiteral("BillNo"), QStringLiteral("1")),
              QStringLiteral("x=:billno"));
    EXPECT_EQ(deleteTableSql(QStringLiteral("Customer"), QStringLiteral("CustId"), QStringLiteral("a'b")),
              QStringLiteral("Delete from Customer where CustId='a''b'"));
    // The % in the goods code is not treated specially, only its quote is doubled, and the
    // trailing ", 0" is fixed.
    EXPECT_EQ(goodsPriceSql(QStringLiteral("G%2'"), 2, QStringLiteral("01")),
              QStringLiteral("exec Proc_GetGoodsPrice 'G%2''',2,'01', 0"));
    EXPECT_EQ(periodClosedSql(QStringLiteral("2024'")),
              QStringLiteral("select bClose from attendperiod where apzq='2024'''"));
    // likePattern wraps the text in %, puts % and _ in brackets so they match literally, doubles
    // the quote and adds the outer quotes.
    EXPECT_EQ(plat::likePattern(QStringLiteral("5%_o'k")), QStringLiteral("'%5[%][_]o''k%'"));
    // goodsStockSql gives no text for a third argument of 3 and a sorted query for 1.
    EXPECT_TRUE(goodsStockSql(QStringLiteral("g"), QStringLiteral("d"), 3).isEmpty());
    EXPECT_TRUE(goodsStockSql(QStringLiteral("g"), QStringLiteral("d"), 1).endsWith(
        QStringLiteral("order by FDate desc,stkno desc")));
}

// Package and class name match ignoring case but only as whole names, and the user must match
// exactly; 0 means not found.
TEST(ModuleLookup, ExactClassNameIgnoringCase)
{
    const QList<ModuleRow> rows = {
        {7, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomerQ"), QStringLiteral("admin"), 1},
        {9, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomer"), QStringLiteral("other"), 1},
        {8, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomer"), QStringLiteral("admin"), 1},
    };
    // Row 9 has the right names but belongs to another user, so row 8 wins; TFmCustomerQ is not
    // taken for TFmCustomer.
    EXPECT_EQ(moduleIdFromRows(rows, QStringLiteral("arnolt.BPL"), QStringLiteral("tfmcustomer"),
                               QStringLiteral("admin")), 8);
    EXPECT_EQ(moduleIdFromRows(rows, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomerQ"),
                               QStringLiteral("admin")), 7);
    EXPECT_EQ(moduleIdFromRows(rows, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCust"),
                               QStringLiteral("admin")), 0);
    EXPECT_EQ(moduleIdFromRows(rows, QStringLiteral("Arnolt.bpl"), QStringLiteral("TFmCustomer"),
                               QStringLiteral("ADMIN")), 0);
    // splitModuleString splits at ';' into package and class, and fails on an empty string.
    QString p, c;
    ASSERT_TRUE(splitModuleString(QStringLiteral("Arnolt.bpl;TFmReminder"), &p, &c));
    EXPECT_EQ(p, QStringLiteral("Arnolt.bpl"));
    EXPECT_EQ(c, QStringLiteral("TFmReminder"));
    EXPECT_FALSE(splitModuleString(QString(), &p, &c));
    // For this plain equality the _ is left as it is and only the quote is doubled, unlike the
    // LIKE pattern above.
    EXPECT_EQ(moduleIdSql(QStringLiteral("A.bpl"), QStringLiteral("T_x'")),
              QStringLiteral("select ModuleId from ModuleList where ModuleBpl='A.bpl' and ModuleName='T_x'''"));
}

// addStandard fills the standard variables from the logon fields and a timestamp. Empty fields get
// a placeholder, either "- -" or "--" depending on the name; the date is shown as yyyy-MM-dd, the
// time as HH:mm:ss, and the page number as [PAGE#].
TEST(ReportVars, EmptyLogonFieldsGiveTheirPlaceholders)
{
    ReportVars v;
    LogonFields l;
    l.userId = QStringLiteral("admin");
    l.address = QStringLiteral("长沙");
    v.addStandard(l, QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)));
    EXPECT_EQ(v.value(QStringLiteral("DEPTID")), QStringLiteral("- -"));
    EXPECT_EQ(v.value(QStringLiteral("部门编号")), QStringLiteral("- -"));
    EXPECT_EQ(v.value(QStringLiteral("单位名称")), QStringLiteral("--"));
    EXPECT_EQ(v.value(QStringLiteral("USERID")), QStringLiteral("admin"));
    EXPECT_EQ(v.value(QStringLiteral("公司网址")), QStringLiteral("--"));
    EXPECT_EQ(v.value(QStringLiteral("EMAIL")), QStringLiteral("- -"));
    EXPECT_EQ(v.value(QStringLiteral("报表日期")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(v.value(QStringLiteral("时间")), QStringLiteral("08:09:10"));
    EXPECT_EQ(v.value(QStringLiteral("页码")), QStringLiteral("[PAGE#]"));
    // "公司地址" keeps its first place and takes the address
    EXPECT_EQ(v.lines().first(), QStringLiteral("公司地址=长沙"));
    // add matches an existing name ignoring case and replaces it in place, so the count stays the
    // same; an empty value becomes "--".
    const qsizetype n = v.lines().size();
    v.add(QStringLiteral("usERid"), QString());
    EXPECT_EQ(v.lines().size(), n);
    EXPECT_EQ(v.value(QStringLiteral("USERID")), QStringLiteral("--"));
}

TEST(WageFilters, FragmentsAreQuotedLiterals)
{
    // The list is split at commas, pieces are trimmed, empty ones are dropped, and each piece is
    // quoted with its quotes doubled.
    EXPECT_EQ(quotedCommaList(QStringLiteral("12,,15,")), QStringLiteral("'12','15'"));
    EXPECT_EQ(quotedCommaList(QStringLiteral(" 7 , o'k")), QStringLiteral("'7','o''k'"));
    EXPECT_EQ(quotedCommaList(QString()), QString());
    EXPECT_EQ(quotedJoin({QStringLiteral("001"), QStringLiteral("001002")}), QStringLiteral("'001','001002'"));
    EXPECT_EQ(quotedJoin({}), QString());
    // The whole text becomes one literal, so the or-clause stays inside the quotes.
    EXPECT_EQ(quotedOrEmpty(QStringLiteral("x' or '1'='1")), QStringLiteral("'x'' or ''1''=''1'"));
    EXPECT_EQ(quotedOrEmpty(QString()), QString());
    const QStringList cols{QStringLiteral("A01"), QStringLiteral("A02")};
    // Every column gets the prefix and a leading comma; wageStr1 also wraps it and aliases it back
    // to the bare column name.
    EXPECT_EQ(wageStr(QStringLiteral("w."), cols), QStringLiteral(",w.A01,w.A02"));
    EXPECT_EQ(wageStr1(QStringLiteral("sum(w."), QStringLiteral(")"), cols),
              QStringLiteral(",sum(w.A01) as A01,sum(w.A02) as A02"));
    // payMethodEntries trims the whole text, keeps empty pieces and puts a blank entry first;
    // gradeEntries drops empty pieces and adds no blank.
    EXPECT_EQ(payMethodEntries(QStringLiteral(" 现金,,银行 ")),
              (QStringList{QString(), QStringLiteral("现金"), QString(), QStringLiteral("银行")}));
    EXPECT_EQ(gradeEntries(QStringLiteral("现金,,银行")), (QStringList{QStringLiteral("现金"), QStringLiteral("银行")}));

    // The result is sorted by code. A node's parent is the index of the code one three-character
    // step shorter, so 001002 hangs under 001 at level 1, and a missing parent gives -1.
    const auto tree = buildDeptTree({{QStringLiteral("003001"), QStringLiteral("c1")},
                                     {QStringLiteral("001002"), QStringLiteral("a2")},
                                     {QStringLiteral("001"), QStringLiteral("a")},
                                     {QStringLiteral("009009"), QStringLiteral("orphan")}});
    ASSERT_EQ(tree.size(), 4);
    EXPECT_EQ(tree[0].code, QStringLiteral("001"));
    EXPECT_EQ(tree[1].code, QStringLiteral("001002"));
    EXPECT_EQ(tree[1].parent, 0);
    EXPECT_EQ(tree[1].level, 1);
    EXPECT_EQ(tree[2].parent, -1); // 003001 without 003
    EXPECT_EQ(tree[3].parent, -1);
}

// Seven status texts match their colours exactly; any other text, such as 试用, an empty string or a
// leading space, gives an invalid QColor.
TEST(PersonStatus, EveryStatusHasItsColourOthersKeepTheGrids)
{
    const struct
    {
        const char *status;
        QColor colour;
    } cases[] = {
        {"在职", QColor(Qt::blue)},        {"离职", QColor(Qt::gray)}, {"退休", QColor(Qt::darkGreen)},
        {"离休", QColor(Qt::darkYellow)}, {"退养", QColor(Qt::red)},  {"待聘", QColor(0xF0, 0xF0, 0xF0)},
        {"其他", QColor(Qt::cyan)},        {"试用", QColor()},         {"", QColor()},
        {" 在职", QColor()}, // exact text only
    };
    for (const auto &c : cases)
        EXPECT_EQ(personStatusColor(QString::fromUtf8(c.status)), c.colour) << c.status;
}
