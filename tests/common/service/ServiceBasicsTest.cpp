// The service object over the shell: message boxes, settings files, cipher, rights, GetVal,
// bill numbers against the stand-in server.
#include "ServiceFixture.h"

#include "BillNumber.h"

#include "platform/core/ClientDataSet.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using plat::ClientDataSet;
using plat::FieldDef;
using plat::FieldType;
using plat::Variant;

namespace {

// What a real message box showed, and the answer the press the user made gave back.
struct ShownBox {
    // Filled in by the timer callback while the box is open; answer stays -1 until the call under
    // test returns.
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // NoButton when the box had no default button at all.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    int answer = -1;
};

// Shows the box for real (no scripted answer) and answers it as a user does: a click on
// `press`, or Enter (the default button) when `press` is NoButton.
ShownBox showAndPress(const std::function<int()>& call, QMessageBox::StandardButton press)
{
    // Shared so the queued callback can write into this state even if it runs only after this
    // function has returned, for example when no box ever opened.
    auto seen = std::make_shared<ShownBox>();
    auto opened = std::make_shared<bool>(false);
    // An empty handler makes message boxes show for real instead of taking a scripted answer; the
    // handler it returns is put back at the end.
    const plat::ModalHandler scripted = plat::setModalHandler({});
    // A zero-delay timer runs only once an event loop spins, which is the modal box's own loop
    // inside call(), so by then the box is the active modal widget.
    QTimer::singleShot(0, [seen, opened, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal box means the call returned without showing one; opened stays false and the
        // check after the call reports it.
        if (!box)
            return;
        *opened = true;
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        // defaultButton() gives the push button itself; standardButton() maps it back to the enum
        // so it can be compared with the expected flag.
        seen->defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        // Enter triggers the default button, so this case tests which button the box made the
        // default.
        if (press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Return);
        else if (QAbstractButton* b = box->button(press))
            QTest::mouseClick(b, Qt::LeftButton);
        // Closing the box here lets call() return; if it stayed open, the test would block in its
        // modal loop.
        if (box->isVisible())
            box->reject(); // a press that did not end it: the box must not stay open
    });
    // Blocks inside the box's modal loop until the timer callback closes it, then yields the
    // plat::Id code of the button.
    seen->answer = call();
    plat::setModalHandler(scripted);
    EXPECT_TRUE(*opened) << "no message box was shown";
    return *seen;
}

} // namespace

// Each row names the service call, what the box must show and which press answers it; "Enter takes
// No" shows that yes/no boxes make No the default.
TEST_F(ServiceTest, MessageBoxesShowTheirCaptionsButtonsAndDefaultsAndAnswer)
{
    using MB = QMessageBox;
    struct Case {
        const char* name;
        std::function<int()> call;
        const char* caption;
        const char* text;
        MB::Icon icon;
        MB::StandardButtons buttons;
        MB::StandardButton defaultButton;
        // The button to click; NoButton means pressing Enter instead.
        MB::StandardButton press; // NoButton: Enter
        // The plat::Id value the service call must return, not the QMessageBox enum.
        int answer;
    } cases[] = {
        {"error", [&] { return cf->MsgErrBox(QStringLiteral("出错了")); }, "错误", "出错了", MB::Critical, MB::Ok, MB::Ok,
         MB::NoButton, plat::IdOk},
        {"information", [&] { return cf->MsginfoBox(QStringLiteral("提示")); }, "提示信息", "提示", MB::Information, MB::Ok,
         MB::Ok, MB::Ok, plat::IdOk},
        {"ok", [&] { return cf->MsgokBox(QStringLiteral("好")); }, "提示信息", "好", MB::Information, MB::Ok, MB::Ok,
         MB::NoButton, plat::IdOk},
        {"yes/no, Yes clicked", [&] { return cf->MsgYesnoBox(QStringLiteral("是否?")); }, "确认", "是否?", MB::Warning,
         MB::Yes | MB::No, MB::No, MB::Yes, plat::IdYes},
        {"yes/no, Enter takes No", [&] { return cf->MsgYesnoBox(QStringLiteral("是否?")); }, "确认", "是否?", MB::Warning,
         MB::Yes | MB::No, MB::No, MB::NoButton, plat::IdNo},
        {"yes/no/cancel, No clicked", [&] { return cf->MsgYesnoCancelBox(QStringLiteral("取消?")); }, "确认", "取消?",
         MB::Warning, MB::Yes | MB::No | MB::Cancel, MB::No, MB::No, plat::IdNo},
        {"yes/no/cancel, Cancel clicked", [&] { return cf->MsgYesnoCancelBox(QStringLiteral("取消?")); }, "确认", "取消?",
         MB::Warning, MB::Yes | MB::No | MB::Cancel, MB::No, MB::Cancel, plat::IdCancel},
        {"the caller's own", [&] { return cf->Msgbox(QStringLiteral("自定"), 2052, QStringLiteral("标题"), 64); }, "标题",
         "自定", MB::Information, MB::Ok, MB::Ok, MB::Ok, plat::IdOk},
    };
    for (const auto& c : cases) {
        const ShownBox seen = showAndPress(c.call, c.press);
        EXPECT_EQ(seen.caption, QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(seen.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(seen.icon, c.icon) << c.name;
        EXPECT_EQ(seen.buttons, c.buttons) << c.name;
        EXPECT_EQ(seen.defaultButton, c.defaultButton) << c.name;
        EXPECT_EQ(seen.answer, c.answer) << c.name;
    }
    // The caller's language does not count; the logon record's does.
    ShownBox seen = showAndPress([&] { return cf->MsgErrBox(QStringLiteral("国家"), 1028); }, MB::Ok);
    // Language 1028 passed by the caller is ignored, so caption and text stay simplified.
    EXPECT_EQ(seen.caption + u':' + seen.text, QStringLiteral("错误:国家"));
    // With the logon record set to 1028, the box converts both caption and text: 确认 becomes 確認 and
    // 国家 becomes 國家.
    mf->info.Language = 1028;
    seen = showAndPress([&] { return cf->MsgYesnoBox(QStringLiteral("国家"), 2052); }, MB::Yes);
    EXPECT_EQ(seen.caption + u':' + seen.text, QStringLiteral("確認:國家"));
    EXPECT_EQ(seen.answer, plat::IdYes);
}

TEST_F(ServiceTest, RunInfoAndColourFiles)
{
    // Preset so the check below shows that reading a missing entry clears the value yet still
    // returns true.
    QString v = QStringLiteral("old");
    EXPECT_TRUE(cf->ReadRunInfo(QStringLiteral("TFmReminder"), QStringLiteral("Start"), v));
    EXPECT_EQ(v, QString());
    // path() resolves against the fixture's directory.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("RunInfo.ini"))));  // reading creates nothing

    EXPECT_TRUE(cf->SaveRunInfo(QStringLiteral("TFmReminder"), QStringLiteral("Start"), QStringLiteral("1")));
    EXPECT_TRUE(cf->SaveRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("LastUser"), QStringLiteral("张三")));
    // Section and key are matched regardless of letter case.
    EXPECT_TRUE(cf->ReadRunInfo(QStringLiteral("tfmreminder"), QStringLiteral("START"), v));
    EXPECT_EQ(v, QStringLiteral("1"));
    // A fresh object sees the values: nothing is cached.
    TCommFunction other;
    EXPECT_TRUE(other.ReadRunInfo(QStringLiteral("TfmUserLogon"), QStringLiteral("LastUser"), v));
    EXPECT_EQ(v, QStringLiteral("张三"));
    // The application path carries a trailing slash.
    EXPECT_EQ(cf->GetAppPath(), dir.path() + QLatin1Char('/'));

    // Preset to 1 so the check shows the missing file gives 65280 rather than leaving the value
    // alone.
    TColor c = 1;
    EXPECT_TRUE(cf->ReadColor(QStringLiteral("Grid"), QStringLiteral("Back"), c));
    EXPECT_EQ(c, 65280);
    QFile f(path(QStringLiteral("ColorSet.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // CRLF line ends, like a file written on Windows.
    f.write("[Grid]\r\nBack=255\r\nFore=red\r\n");
    f.close();
    EXPECT_TRUE(cf->ReadColor(QStringLiteral("grid"), QStringLiteral("back"), c));
    // Section and key match regardless of case, and the stored number is read.
    EXPECT_EQ(c, 255);
    EXPECT_TRUE(cf->ReadColor(QStringLiteral("Grid"), QStringLiteral("Fore"), c));
    // "red" is not a number, so the same 65280 fallback is returned as for a missing file.
    EXPECT_EQ(c, 65280);
}

TEST_F(ServiceTest, SmallServices)
{
    EXPECT_EQ(cf->GetClassNameEx(), QStringLiteral("TCommFunction"));
    EXPECT_EQ(cf->GetFlag(), 0);
    EXPECT_TRUE(cf->DoAnything(1, 2, 3).isEmpty());
    EXPECT_EQ(cf->iif(false, Variant(1), Variant(QStringLiteral("b"))), Variant(QStringLiteral("b")));
    EXPECT_EQ(cf->iif(true, Variant(1), Variant(QStringLiteral("b"))), Variant(1));
    // 2009-03-08 was a Sunday; cBoth joins the Chinese and English names with a slash.
    EXPECT_EQ(cf->GetWeek(plat::toDayCount(QDateTime(QDate(2009, 3, 8), QTime(10, 0))), cBoth),
              QStringLiteral("星期日/Sunday"));
    // An unknown handle gives an empty path.
    EXPECT_EQ(cf->GetDllPathName(0xdeadbeef), QString());
    // Scripts the answer for the box ShowHello raises; it says "Hello!!!" even for an empty
    // argument.
    dialogs.expectMessage(QStringLiteral("Hello!!!"), plat::IdOk);
    cf->ShowHello(QString());

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("longer old content");
    // The longer old content is gone afterwards, so writing replaces the stream's whole content.
    cf->VariantToStream(Variant(QByteArray("abc")), &buffer);
    EXPECT_EQ(buffer.data(), QByteArray("abc"));
    Variant back;
    cf->StreamToVariant(&buffer, back);
    EXPECT_EQ(back.toBytes(), QByteArray("abc"));
    // Only byte-array variants can be written; an integer throws.
    EXPECT_THROW(cf->VariantToStream(Variant(1), &buffer), plat::VariantError);

    IHzSpell* spell = nullptr;
    // The service object also offers the pinyin interface, found through Supports.
    ASSERT_TRUE(Supports(static_cast<QObject*>(cf.get()), spell));
    EXPECT_EQ(spell->PyHeadOfHz(QStringLiteral("中国泵车")), QStringLiteral("ZGBC"));
    EXPECT_EQ(cf->GBtoBIG(QStringLiteral("国")), QStringLiteral("國"));
    EXPECT_EQ(cf->BIGtoGB(QStringLiteral("國")), QStringLiteral("国"));
}

TEST_F(ServiceTest, CipherMatchesTheServersStoredPasswords)
{
    // The fixture's Cipher.ini gives the keys for operators and for account sets.
    const plat::CipherSettings s = plat::CipherSettings::load(path(QStringLiteral("Cipher.ini")));
    ASSERT_TRUE(s.valid);
    // The stand-in server enciphered the demo operator's password with the same settings.
    EXPECT_EQ(cf->EncryptStr(zentor::TestServer::demoPassword(), s.operatorKey),
              zentor::TestServer::instance().demoPasswordEnciphered());
    // A round trip with non-ASCII text, a blank and a quote gives back the same string.
    const QString enc = cf->EncryptStr(QStringLiteral("密码 p'w"), s.accountKey);
    EXPECT_EQ(cf->DecryptStr(enc, s.accountKey), QStringLiteral("密码 p'w"));
    int count = 0;
    EXPECT_EQ(cf->HexToStr(cf->StrToHex(QStringLiteral("泵abc")), count), QStringLiteral("泵abc"));
    // Five for a four-character text, so count is not a count of characters.
    EXPECT_EQ(count, 5);
    // Two hex digits per ASCII character: "a" gives 61.
    EXPECT_EQ(cf->StrToHex(QStringLiteral("abc")), QStringLiteral("616263"));
}

namespace {

// Writes a UserPriv cache file with one record per tuple (module, user, rights).
void writeUserPrivCache(const QString& file, const QList<std::tuple<int, QString, int>>& rows)
{
    ClientDataSet ds;
    ds.createDataSet({FieldDef{QStringLiteral("Moduleid"), FieldType::Integer, 4},
                      FieldDef{QStringLiteral("Userid"), FieldType::Text, 10},
                      FieldDef{QStringLiteral("Popedom"), FieldType::Integer, 4}});
    for (const auto& [id, user, popedom] : rows)
        ds.appendRecord({Variant(id), Variant(user), Variant(popedom)});
    // Folds the appended records into the data so they are saved as rows, not as pending changes.
    ds.mergeChangeLog();
    ds.saveToFile(file, true);
}

// Whole file content, used to show that checking rights leaves the cache file unchanged.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST_F(ServiceTest, RightsFromCacheAndServer)
{
    // All rights lookups below are for this user.
    mf->info.UserId = QStringLiteral("tuser");
    // Rights are set up behind the server's back: no operator may grant any.
    zentor::TestServer &srv = zentor::TestServer::instance();
    srv.adminSql(QStringLiteral("delete from UserPriv where Userid='tuser'"));
    srv.adminSql(QStringLiteral("insert UserPriv(Moduleid,Userid,Popedom) values(901,'tuser',1040)"));
    srv.adminSql(QStringLiteral("insert UserPriv(Moduleid,Userid,Popedom) values(902,'tuser',7)"));
    const QString cache = path(QStringLiteral("xml/UserPriv"));

    // Without a cache the server decides.
    EXPECT_TRUE(cf->CheckUserPriv(901, 1040));
    // 1040 is 1024+16 and 1048 adds 8; a check passes only when every bit asked for is in Popedom,
    // and 1040 lacks 8.
    EXPECT_FALSE(cf->CheckUserPriv(901, 1048));  // unaudit needs 1024, 16 and 8 together
    // Popedom 7 is 1+2+4: it covers 6 but not 8.
    EXPECT_TRUE(cf->CheckUserPriv(902, 6));
    EXPECT_FALSE(cf->CheckUserPriv(902, 8));
    // Asking for no bits passes as long as the user has a row for the module.
    EXPECT_TRUE(cf->CheckUserPriv(902, 0));
    EXPECT_FALSE(cf->CheckUserPriv(999, 0));      // no row: nothing granted

    // The file goes where the check looks for its cache; only the 903 row belongs to tuser with
    // matching case.
    writeUserPrivCache(cache, {{903, QStringLiteral("tuser"), 4095},
                               {902, QStringLiteral("TUSER"), 4095},  // another user by letter case
                               {901, QStringLiteral("other"), 4095}});
    const QByteArray before = readAll(cache);
    mf->getDataLog.clear();
    // 4095 covers every bit of 1048, and the answer comes from the file alone.
    EXPECT_TRUE(cf->CheckUserPriv(903, 1048));   // from the cache, no query
    EXPECT_TRUE(mf->getDataLog.isEmpty());
    EXPECT_FALSE(cf->CheckUserPriv(902, 8));     // cache row not the user's: the server says 7
    EXPECT_FALSE(cf->CheckUserPriv(901, 1048));  // first cache row belongs to another user
    EXPECT_FALSE(cf->CheckUserPriv(999, 1));
    // One server query for each of the three checks the cache could not answer.
    EXPECT_EQ(mf->getDataLog.size(), 3);
    EXPECT_EQ(readAll(cache), before);           // the check never writes the cache

    // The user id goes into the statement quoted.
    mf->info.UserId = QStringLiteral("o'neil");
    // The quote in the user id is doubled in the statement, as the next line checks.
    EXPECT_FALSE(cf->CheckUserPriv(901, 1));
    EXPECT_TRUE(mf->getDataLog.last().contains(QStringLiteral("Userid='o''neil'")));
    // The name is found in the semicolon-separated list regardless of case.
    EXPECT_TRUE(cf->CheckckPriv(QStringLiteral("abc"), QStringLiteral("x;ABC")));
}

TEST_F(ServiceTest, GetValByKeysAndMessages)
{
    // The key value holds a quote, doubled here as SQL needs.
    mf->exec(QStringLiteral("delete from customer where custno in ('GV''1','GV2')"));
    mf->exec(QStringLiteral("insert customer(custno,custName,Addr) values('GV''1','客户''甲','北京')"));
    TArrayString values;
    // Return fields are matched regardless of case, so custName and CUSTNAME both give the name;
    // an unknown field gives an empty string.
    EXPECT_TRUE(cf->GetVal({"custno"}, {"GV'1"}, {"custName", "CUSTNAME", "Addr", "NoSuch"}, values,
                           QStringLiteral("customer"), QString()));
    EXPECT_EQ(values, (QStringList{"客户'甲", "客户'甲", "北京", ""}));
    // The exact statement GetVal builds: the key value's quote is doubled and each key adds an
    // "And" clause after "1=1".
    EXPECT_EQ(mf->getDataLog.last(), QStringLiteral(" Select * from customer where 1=1  And custno='GV''1'"));

    // Preset so the failed lookup below shows that the list still has one entry.
    values = {"kept"};
    EXPECT_FALSE(cf->GetVal({"custno"}, {"GV2"}, {"custName"}, values, QStringLiteral("customer"), QString()));
    EXPECT_EQ(values.size(), 1);

    // The argument checks come first, in order, and ask the server nothing.
    struct Case {
        QStringList keys, keyValues, ret;
        QString table, sql;
        const char* message;
    } errors[] = {
        {{"custno"}, {"1"}, {"custName"}, "", "", "没有定义表名或sSql语句,函数[GetVal]"},
        {{}, {}, {"custName"}, "", "select 1", "没有定义主键,函数[GetVal]"},
        {{"custno"}, {"1"}, {}, "customer", "", "没有定义返回值字段,函数[GetVal]"},
        {{"custno"}, {}, {"custName"}, "customer", "", "没有为主键定义值,函数[GetVal]"},
    };
    // Taken before the error cases so the check at the end shows none of them queried the server.
    const qsizetype queries = mf->getDataLog.size();
    for (const auto& c : errors) {
        // Each failing check raises a message box; this scripts the expected text and its answer.
        dialogs.expectMessage(QString::fromUtf8(c.message), plat::IdOk);
        EXPECT_FALSE(cf->GetVal(c.keys, c.keyValues, c.ret, values, c.table, c.sql)) << c.message;
    }
    EXPECT_EQ(mf->getDataLog.size(), queries);
}

namespace {

// A clock the test controls: the number's date part is fixed, and pause() moves time on by 250 ms
// without sleeping.
class HandClock : public BillClock
{
public:
    QDateTime t{QDate(2009, 3, 9), QTime(14, 7, 9)};
    QDateTime now() override { return t; }
    void pause() override { t = t.addMSecs(250); }
};

}  // namespace

TEST_F(ServiceTest, BillNumbersAgainstTheServer)
{
    HandClock clock;
    // GetBillNo reads the date and time from this clock until it is reset at the end.
    cf->setBillClock(&clock);
    mf->exec(QStringLiteral("delete from BillSetting where BillNo in ('TSTA','TSTB','TSTC')"));
    mf->exec(QStringLiteral("delete from MaxBillNo where BillType in ('TSTA','TSTB','TSTC')"));
    mf->exec(QStringLiteral("delete from customer where custno like 'BN%'"));
    // TSTA: prefix SI, then the date 20090309 and a four-digit sequence, checked against
    // customer.custName.
    mf->exec(QStringLiteral("insert BillSetting(BillNo,PreFix,TableName,FieldName,BillStyle,SeqNoLen) "
                            "values('TSTA','SI','customer','custName',0,4)"));
    // TSTB: "$$" means the caller's prefix, followed by a three-digit sequence.
    mf->exec(QStringLiteral("insert BillSetting(BillNo,PreFix,TableName,FieldName,BillStyle,SeqNoLen) "
                            "values('TSTB','$$','customer','custName',3,3)"));
    // TSTC: prefix P, no table to check against, three-digit sequence; the hand clock's date comes
    // out as 0939.
    mf->exec(QStringLiteral("insert BillSetting(BillNo,PreFix,TableName,FieldName,BillStyle,SeqNoLen) "
                            "values('TSTC','P','',' ',2,3)"));

    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTA"), QString()), QStringLiteral("SI200903090001"));
    EXPECT_EQ(mf->scalar(QStringLiteral("select MaxVal from MaxBillNo where BillType='TSTA'")),
              QStringLiteral("SI200903090001"));
    // The stored maximum is where numbering continues: 0041 gives 0042.
    mf->exec(QStringLiteral("update MaxBillNo set MaxVal='SI200903090041' where BillType='TSTA'"));
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTA"), QString()), QStringLiteral("SI200903090042"));
    // The maximum is updated in place, not added as a second row.
    EXPECT_EQ(mf->scalar(QStringLiteral("select count(*) from MaxBillNo where BillType='TSTA'")), QStringLiteral("1"));

    // The next number already in use: the number goes on after it.
    mf->exec(QStringLiteral("insert customer(custno,custName) values('BN1', 'SI200903090043')"));
    // 0043 is already used in customer.custName, so it is skipped.
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTA"), QString()), QStringLiteral("SI200903090044"));

    // "$$" takes the caller's prefix; style 2; no setting row.
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTB"), QStringLiteral("X01")), QStringLiteral("X01001"));
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTB"), QStringLiteral("X01")), QStringLiteral("X01002"));
    // Two parents numbering alternately: each keeps its own maximum.
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTB"), QStringLiteral("Y01")), QStringLiteral("Y01001"));
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTB"), QStringLiteral("X01")), QStringLiteral("X01003"));
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTB"), QStringLiteral("Y01")), QStringLiteral("Y01002"));
    // For 2009-03-09 this kind's date part is 0939, followed by the sequence.
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTC"), QString()), QStringLiteral("P0939001"));
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTC"), QString()), QStringLiteral("P0939002"));
    // With no setting row, the number comes from the clock alone (2009-03-09 14:07:09 gives
    // 0903091479), and the prefix is not used.
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("NOSUCHKEY"), QStringLiteral("Z")), QStringLiteral("0903091479"));

    // A stored maximum that is no number counts as none: the first number again (the kind has
    // no table of codes in use), which replaces it.
    mf->exec(QStringLiteral("update MaxBillNo set MaxVal='P09390x1' where BillType='TSTC'"));
    // A stored maximum that is not a number is replaced by the first number.
    EXPECT_EQ(cf->GetBillNo(QStringLiteral("TSTC"), QString()), QStringLiteral("P0939001"));
    EXPECT_EQ(mf->scalar(QStringLiteral("select MaxVal from MaxBillNo where BillType='TSTC'")), QStringLiteral("P0939001"));
    // The hand clock is a local object; resetting the pointer keeps later tests from using it
    // after it is destroyed.
    cf->setBillClock(nullptr);
}

// A prefix with no stored maximum continues after the highest code in use under it: new
// sub-departments and goods kinds of the demo, and of an account set whose MaxBillNo rows were
// written by the old one-row-per-length rule, get the next regular code at once.
TEST_F(ServiceTest, BillNumbersContinueAfterTheCodesInUse)
{
    // Calls the server's numbering procedure directly, without cf, and returns the BillNo of the
    // first row, or empty when none comes back.
    auto take = [&](const char* key, const char* prefix) {
        plat::ClientDataSet ds;
        const QString sql = QStringLiteral("exec Proc_GetBillNo '%1','%2',''").arg(QLatin1String(key), QLatin1String(prefix));
        EXPECT_TRUE(mf->calls.getData(sql, ds)) << sql.toStdString();
        ds.first();
        return ds.isEmpty() ? QString() : ds.fieldByName(QStringLiteral("BillNo")).asString();
    };
    const struct
    {
        const char* rows; // the MaxBillNo rows of Depart before the calls; null: as shipped
        const char* key;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {nullptr, "Depart", "002", "002003"},
        {nullptr, "Depart", "003", "003003"},
        {nullptr, "Depart", "", "006"},
        {nullptr, "Depart", "001", "001001"},
        {nullptr, "bMainKinds", "002", "002002"}, // 002001 was issued (a goods item has it)
        {nullptr, "bMainKinds", "001", "001004"},
        {"'003002','005'", "Depart", "002", "002003"},
        {"'003002','005'", "Depart", "003", "003003"},
        {"'003002','005'", "Depart", "", "006"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows ? c.rows : "shipped") + " " + c.key + " " + c.prefix);
        // Each case starts from the demo data, so the numbers issued by earlier cases don't count.
        zentor::TestServer::instance().restoreDemoData();
        // Replaces Depart's stored maxima with the listed values, each written as an SQL literal.
        if (c.rows) {
            mf->exec(QStringLiteral("delete from MaxBillNo where BillType='Depart'"));
            for (const QString& v : QString::fromLatin1(c.rows).split(QLatin1Char(',')))
                mf->exec(QStringLiteral("insert MaxBillNo(BillType,MaxVal) values('Depart',%1)").arg(v));
        }
        const QString first = take(c.key, c.prefix);
        EXPECT_EQ(first, QString::fromLatin1(c.expected));
        // After the call, exactly one MaxBillNo row of that kind holds the issued number.
        EXPECT_EQ(mf->scalar(QStringLiteral("select count(*) from MaxBillNo where BillType='%1' and MaxVal='%2'")
                                 .arg(QLatin1String(c.key), first)),
                  QStringLiteral("1"));
    }
    zentor::TestServer::instance().restoreDemoData();
}

// Clients taking numbers at the same time never receive the same one: taking a number is
// one server step.
TEST_F(ServiceTest, ConcurrentClientsReceiveDistinctBillNumbers)
{
    // TSTD: prefix C, no table, four-digit sequence.
    mf->exec(QStringLiteral("delete from BillSetting where BillNo='TSTD'"));
    mf->exec(QStringLiteral("delete from MaxBillNo where BillType='TSTD'"));
    mf->exec(QStringLiteral("insert BillSetting(BillNo,PreFix,TableName,FieldName,BillStyle,SeqNoLen) "
                            "values('TSTD','C','',' ',3,4)"));
    zentor::TestServer& srv = zentor::TestServer::instance();
    // 4 clients taking 15 numbers each: 60 numbers in all.
    constexpr int kClients = 4;
    constexpr int kEach = 15;
    std::vector<QStringList> numbers(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // Each thread opens its own connection, so the requests reach the server in parallel.
        clients.emplace_back([&, c] {
            plat::ServerConnection conn;
            conn.setHost(srv.host() + QLatin1Char(':') + QString::number(srv.port()));
            conn.setCredentials(zentor::TestServer::demoUser(), srv.demoPasswordEnciphered());
            conn.setCallTimeout(zentor::TestServer::callTimeoutMs);
            plat::ServerCalls calls(conn);
            for (int i = 0; i < kEach; ++i) {
                plat::ClientDataSet ds;
                // A failed call is stored as text, so it shows up in the output and breaks the
                // count of distinct numbers.
                try {
                    if (calls.getData(QStringLiteral("exec Proc_GetBillNo 'TSTD','',''"), ds) && !ds.isEmpty()) {
                        ds.first();
                        numbers[c] << ds.fieldByName(QStringLiteral("BillNo")).asString();
                    }
                } catch (const std::exception& e) {
                    numbers[c] << QStringLiteral("failed: ") + QString::fromUtf8(e.what());
                }
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    QSet<QString> distinct;
    for (const QStringList& list : numbers) {
        // A call that returned nothing leaves its list short, which this catches.
        EXPECT_EQ(list.size(), kEach);
        for (const QString& n : list)
            distinct.insert(n);
    }
    // No number was handed out twice.
    EXPECT_EQ(distinct.size(), kClients * kEach);
    // Sixty numbers starting at C0001 with no gaps end at C0060, and that is the stored maximum.
    EXPECT_TRUE(distinct.contains(QStringLiteral("C0060")));
    EXPECT_EQ(mf->scalar(QStringLiteral("select MaxVal from MaxBillNo where BillType='TSTD'")), QStringLiteral("C0060"));
}
