// Member-card scenarios over in-memory readers: reading, writing, washing, refusals and
// reader failures, with the exact texts the user sees.
#include "FakeCardReaders.h"

#include "card/CardMgr.h"

#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

// Every manager in these tests is built from these settings, so the codes and keys the fakes
// expect match what the managers try.
CardSettings testSettings()
{
    CardSettings s = CardSettings::defaults();
    s.contactCode1 = QByteArray::fromHex("111111");
    s.contactCode2 = QByteArray::fromHex("222222");
    s.contactCode3 = QByteArray::fromHex("333333");
    s.rfSystemKey = "A1A2A3A4A5A6";
    s.rfFactoryKey = "FFFFFFFFFFFF";
    return s;
}

// Five 0xFF bytes: how the number area looks after a wash.
const QByteArray kBlankNumber(5, '\xFF');

// manager() builds a new TMC42 on each call, but all of them share this one fake reader, so the
// card's state carries over from one manager to the next.
struct ContactFixture : ::testing::Test
{
    std::shared_ptr<FakeContactReader> reader = std::make_shared<FakeContactReader>();
    std::shared_ptr<RecordingPrompt> prompt = std::make_shared<RecordingPrompt>();
    CardSettings settings = testSettings();

    // A card already issued by the system: third code, number, value and bonus.
    void insertIssuedCard(const QByteArray &number, const QByteArray &value, const QByteArray &bonus,
                          const QByteArray &code = QByteArray::fromHex("333333"))
    {
        // Number, value and bonus go to addresses 34, 39 and 48 with widths 5, 8 and 7; the
        // default code is the third configured code, the one issued cards carry.
        FakeContactCard c;
        c.code = code;
        c.put(34, 5, number);
        c.put(39, 8, value);
        c.put(48, 7, bonus);
        reader->card = c;
    }
    // A blank card carries the second code and no data areas.
    void insertBlankCard(const QByteArray &code = QByteArray::fromHex("222222"))
    {
        FakeContactCard c;
        c.code = code;
        reader->card = c;
    }
    // A null owner means the unique_ptr alone ends the manager's life.
    std::unique_ptr<TMC42> manager() { return std::make_unique<TMC42>(nullptr, reader, settings, prompt); }
};

} // namespace

// ---- contact card ------------------------------------------------------------------

TEST_F(ContactFixture, ReadsNumberValueAndEmptyBonus)
{
    // An empty bonus area reads back as 0.
    insertIssuedCard("12345", "1500.5", "");
    auto mgr = manager();
    QString no, msg;
    double value = -1, bonus = -1;
    ASSERT_TRUE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(no, QStringLiteral("12345"));
    EXPECT_DOUBLE_EQ(value, 1500.5);
    EXPECT_DOUBLE_EQ(bonus, 0);
    EXPECT_EQ(msg, QStringLiteral("读卡成功!"));
    // A successful read ends with a beep of 20.
    EXPECT_EQ(reader->beeps.last(), 20);

    // The two-argument overload reads only the number.
    QString onlyNo;
    ASSERT_TRUE(mgr->ReadIc(onlyNo, msg));
    EXPECT_EQ(onlyNo, QStringLiteral("12345"));
}

TEST_F(ContactFixture, ReadFailures)
{
    auto mgr = manager();
    QString no, msg;
    double value = 0, bonus = 0;

    // No card: the reader is reopened and the read fails.
    const int opensBefore = reader->opens;
    // No card has been inserted yet, so the reader reports no card.
    EXPECT_FALSE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(msg, QStringLiteral("读卡失败!"));
    EXPECT_EQ(mgr->status(), QStringLiteral("读卡器中没有卡,请插卡!"));
    // A failed read makes the manager reopen the reader once.
    EXPECT_EQ(reader->opens, opensBefore + 1);

    // A stored value that is no number fails the read; the bonus is still read.
    insertIssuedCard("12345", "12a", "7");
    // "12a" fails to parse as the value, yet the bonus is still read, and the read ends with two
    // beeps of 1.
    EXPECT_FALSE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(msg, QStringLiteral("读卡失败!"));
    EXPECT_DOUBLE_EQ(bonus, 7);
    EXPECT_EQ(reader->beeps.mid(reader->beeps.size() - 2), (QList<int>{1, 1}));

    // A failed reader call ends the read.
    insertIssuedCard("12345", "1", "2");
    // Making the read at address 48, the bonus area, fail is enough to fail the whole read.
    reader->failReadAt = {48};
    EXPECT_FALSE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(msg, QStringLiteral("读卡失败!"));

    reader->failReadAt.clear();
    // A failed device status check fails the read and sets its own status text.
    reader->statusFails = true;
    EXPECT_FALSE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(mgr->status(), QStringLiteral("检测设备状态失败!"));
}

TEST_F(ContactFixture, WriteToBlankCardSetsItsCodeAndReadsBack)
{
    insertBlankCard();
    auto mgr = manager();
    QString msg;
    // Preset to 99 so the test can see WriteIc overwrite it.
    int kind = 99;
    ASSERT_TRUE(mgr->WriteIc(QStringLiteral("123"), 100, 5.5, msg, kind)) << msg.toStdString();
    EXPECT_EQ(msg, QStringLiteral("写卡成功!"));
    // Kind 0 means a blank card was issued; rewriting an issued card gives kind 1 below.
    EXPECT_EQ(kind, 0);
    // Written text ends in a zero byte when it is shorter than its area: "123" fills 4 bytes as
    // "123\0".
    EXPECT_EQ(reader->card->area(34, 4), QByteArray("123\0", 4));
    EXPECT_EQ(reader->card->area(39, 4), QByteArray("100\0", 4));
    EXPECT_EQ(reader->card->area(48, 4), QByteArray("5.5\0", 4));
    // Writing a blank card gives it the third code, so it then reads as issued.
    EXPECT_EQ(reader->card->code, QByteArray::fromHex("333333"));

    QString no;
    double value = 0, bonus = 0;
    ASSERT_TRUE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(no, QStringLiteral("123"));
    EXPECT_DOUBLE_EQ(value, 100);
    EXPECT_DOUBLE_EQ(bonus, 5.5);
    // After being issued, the card reports type 1.
    EXPECT_EQ(mgr->CheckCardType(), 1);

    // Rewriting the same card keeps its number and code.
    ASSERT_TRUE(mgr->WriteIc(QStringLiteral("123"), 12345678, 1234567, msg, kind));
    EXPECT_EQ(kind, 1);
    // 12345678 fills all 8 bytes of the value area, so no terminator is written.
    EXPECT_EQ(reader->card->area(39, 8), QByteArray("12345678"));
    EXPECT_EQ(reader->card->code, QByteArray::fromHex("333333"));
}

TEST_F(ContactFixture, WriteRefusals)
{
    auto mgr = manager();
    QString msg;
    int kind = 0;

    insertIssuedCard("54321", "10", "0");
    // The stored number differs from the one requested, so nothing is written and the value area
    // still holds "10".
    EXPECT_FALSE(mgr->WriteIc(QStringLiteral("12345"), 1, 1, msg, kind));
    EXPECT_EQ(msg, QStringLiteral("卡号不符,卡号:54321 您将写入数据的卡号:12345"));
    EXPECT_EQ(reader->card->area(39, 3), QByteArray("10\0", 3));

    // Accepted only with the first code: the user must insert the card again.
    insertIssuedCard("12345", "10", "0", QByteArray::fromHex("111111"));
    EXPECT_FALSE(mgr->WriteIc(QStringLiteral("12345"), 1, 1, msg, kind));
    EXPECT_EQ(msg, QStringLiteral("请重新插卡!"));
    // Kind -2 marks a card accepted only by the first code.
    EXPECT_EQ(kind, -2);

    insertIssuedCard("12345", "10", "0", QByteArray::fromHex("999999"));
    // A code that matches none of the three is refused with kind -1.
    EXPECT_FALSE(mgr->WriteIc(QStringLiteral("12345"), 1, 1, msg, kind));
    EXPECT_EQ(msg, QStringLiteral("密码校验失败,非法卡!"));
    EXPECT_EQ(kind, -1);

    reader->removeCard();
    // With no card, the stored number reads as empty in the refusal text.
    EXPECT_FALSE(mgr->WriteIc(QStringLiteral("12345"), 1, 1, msg, kind));
    EXPECT_EQ(msg, QStringLiteral("卡号不符,卡号: 您将写入数据的卡号:12345"));
}

TEST_F(ContactFixture, WriteFailureOfEachArea)
{
    const struct
    {
        int address;
        const char16_t *message;
    } cases[] = {{34, u"写入会员卡号失败!"}, {39, u"写入会员储值款失败!"}, {48, u"写入会员赠送款失败!"}};
    // Each case uses a fresh blank card and manager so an earlier failure cannot affect the next
    // one.
    for (const auto &c : cases) {
        insertBlankCard();
        reader->failWriteAt = {c.address};
        auto mgr = manager();
        QString msg;
        int kind = 0;
        EXPECT_FALSE(mgr->WriteIc(QStringLiteral("1"), 2, 3, msg, kind));
        EXPECT_EQ(msg, QString::fromUtf16(c.message));
        // A blank card whose write failed keeps the code it had.
        EXPECT_EQ(reader->card->code, QByteArray::fromHex("222222"));
    }
}

TEST_F(ContactFixture, WashAsksThenBlanksTheCard)
{
    insertIssuedCard("12345", "100", "5.5");
    auto mgr = manager();
    prompt->answerYes = false;
    // Answering no leaves the card as it was and shows no message.
    mgr->ClearIc();
    ASSERT_EQ(prompt->questions.size(), 1);
    // Amounts are shown with two decimals: value 100 becomes "100.00" and bonus 5.5 becomes
    // "5.50".
    EXPECT_EQ(prompt->questions[0], QStringLiteral("卡号:12345 ,储值额:100.00,赠送额:5.50,是否洗卡!"));
    EXPECT_TRUE(prompt->messages.isEmpty());
    EXPECT_EQ(reader->card->area(34, 5), QByteArray("12345"));

    prompt->answerYes = true;
    mgr->ClearIc();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("洗卡成功!")});
    // A wash fills all three areas with 0xFF bytes.
    EXPECT_EQ(reader->card->area(34, 5), kBlankNumber);
    EXPECT_EQ(reader->card->area(39, 8), QByteArray(8, '\xFF'));
    EXPECT_EQ(reader->card->area(48, 7), QByteArray(7, '\xFF'));

    // Now blank: nothing to wash, no question.
    prompt->messages.clear();
    prompt->questions.clear();
    // A card whose number area is blank is recognised as new, so no question is asked.
    mgr->ClearIc();
    EXPECT_TRUE(prompt->questions.isEmpty());
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("新卡,不用洗卡")});
}

TEST_F(ContactFixture, WashRefusalsAreShown)
{
    const struct
    {
        QByteArray code;
        int failAt;
        const char16_t *message;
    } cases[] = {
        {QByteArray::fromHex("111111"), -1, u"请重新插卡!"},
        {QByteArray::fromHex("999999"), -1, u"密码校验失败,非法卡!"}, // reported, not swallowed
        {QByteArray::fromHex("333333"), 34, u"清洗会员卡号失败!"},
        {QByteArray::fromHex("333333"), 39, u"清洗储值款失败!"},
        {QByteArray::fromHex("333333"), 48, u"清洗赠送款失败!"},
    };
    for (const auto &c : cases) {
        insertIssuedCard("777", "1", "2", c.code);
        // The failure set is cleared first so a failure from the previous case does not carry
        // over.
        reader->failWriteAt.clear();
        if (c.failAt >= 0)
            reader->failWriteAt = {c.failAt};
        prompt->messages.clear();
        manager()->ClearIc();
        // Each case must produce exactly one message.
        EXPECT_EQ(prompt->messages, QStringList{QString::fromUtf16(c.message)}) << c.failAt;
    }
}

// Values that cannot fit are refused before the card is touched, by both managers.
TEST(CardLengths, RefusedBeforeAnyCardAccess)
{
    const struct
    {
        const char *number;
        double value;
        double bonus;
        const char16_t *message;
    } cases[] = {
        {"123456", 0, 0, u"卡位长度不能超出五位!"},
        {"会员", 0, 0, u"\u5361\u4f4d\u957f\u5ea6\u4e0d\u80fd\u8d85\u51fa\u4e94\u4f4d!"}, // 4 bytes: fits
        {"12", 123456789, 0, u"卡储值额超出八位数!"},
        {"12", 1234567.25, 0, u"卡储值额超出八位数!"},
        {"12", 0, 12345678, u"赠送额超出七位数!"},
        {"12", 0, 123456.25, u"赠送额超出七位数!"},
    };
    for (const auto &c : cases) {
        const QString number = QString::fromUtf8(c.number);
        // Only this number passes the length check, so it goes on to the card and is refused by
        // the number comparison with 54321.
        const bool fits = number == QStringLiteral("会员");
        SCOPED_TRACE(c.number);
        {
            auto reader = std::make_shared<FakeContactReader>();
            FakeContactCard card;
            card.code = QByteArray::fromHex("333333");
            card.put(34, 5, "54321");
            reader->card = card;
            TMC42 mgr(nullptr, reader, testSettings(), std::make_shared<RecordingPrompt>());
            // The count is reset after the constructor, so it counts only what WriteIc does.
            reader->cardAccesses = 0;
            QString msg;
            int kind = 7;
            EXPECT_FALSE(mgr.WriteIc(number, c.value, c.bonus, msg, kind));
            if (fits) {
                EXPECT_GT(reader->cardAccesses, 0); // refused later, by the number check
            } else {
                EXPECT_EQ(msg, QString::fromUtf16(c.message));
                EXPECT_EQ(reader->cardAccesses, 0);
                // Besides never touching the reader, the refusal leaves the card memory byte for
                // byte as it was.
                EXPECT_EQ(reader->card->memory, card.memory);
            }
        }
        // The RF manager is checked only for values refused by length.
        if (fits)
            continue;
        {
            auto reader = std::make_shared<FakeRfReader>();
            reader->card = FakeRfCard{};
            reader->card->put(40, "54321");
            TRF25LT mgr(nullptr, reader, testSettings(), std::make_shared<RecordingPrompt>());
            reader->cardAccesses = 0;
            QString msg;
            int kind = 7;
            EXPECT_FALSE(mgr.WriteIc(number, c.value, c.bonus, msg, kind));
            EXPECT_EQ(msg, QString::fromUtf16(c.message));
            // The RF manager sets kind to 0 when it refuses a value as too long.
            EXPECT_EQ(kind, 0);
            EXPECT_EQ(reader->cardAccesses, 0);
            EXPECT_EQ(reader->card->text(40), QByteArray("54321"));
        }
    }
}

TEST_F(ContactFixture, MissingReaderLibrary)
{
    // A reader whose library is missing makes the manager's constructor fail to open it.
    TMC42 mgr(nullptr, std::make_shared<NoContactReaderLib>(), settings, prompt);
    EXPECT_EQ(mgr.status(), QStringLiteral("初始化读卡器失败"));
    QString no, msg;
    EXPECT_FALSE(mgr.ReadIc(no, msg));
    EXPECT_EQ(msg, QStringLiteral("读卡失败!"));
    // The failed read reopened the reader, which failed again and said so.
    EXPECT_EQ(prompt->messages.value(0), QStringLiteral("初始化读卡器失败"));
    // The missing library still gives a non-empty error text.
    EXPECT_FALSE(NoContactReaderLib().errorText().isEmpty());
}

// ---- RF card -------------------------------------------------------------------------

namespace {
struct RfFixture : ::testing::Test
{
    std::shared_ptr<FakeRfReader> reader = std::make_shared<FakeRfReader>();
    std::shared_ptr<RecordingPrompt> prompt = std::make_shared<RecordingPrompt>();

    // A blank RF card: block 40 holds 16 spaces for the number, and blocks 41 and 42 hold "0" for
    // value and bonus; the default key is the system key from testSettings.
    void insertCard(const QByteArray &key = "A1A2A3A4A5A6")
    {
        FakeRfCard c;
        c.key = key;
        c.put(40, QByteArray(16, ' '));
        c.put(41, "0");
        c.put(42, "0");
        reader->card = c;
    }
    std::unique_ptr<TRF25LT> manager()
    {
        return std::make_unique<TRF25LT>(nullptr, reader, testSettings(), prompt);
    }
};
} // namespace

TEST_F(RfFixture, WriteAndReadBack)
{
    insertCard();
    auto mgr = manager();
    QString msg;
    int kind = 5;
    ASSERT_TRUE(mgr->WriteIc(QStringLiteral("8801"), 250.75, 10, msg, kind)) << msg.toStdString();
    EXPECT_EQ(msg, QStringLiteral("写卡成功!"));
    EXPECT_EQ(kind, 0);
    // The number is padded with zero bytes to fill the 16-byte block.
    EXPECT_EQ(reader->card->blocks[40], QByteArray("8801").append(QByteArray(12, '\0')));
    EXPECT_EQ(reader->card->text(41), QByteArray("250.75"));
    EXPECT_EQ(reader->resets.last(), 10);

    QString no;
    double value = 0, bonus = 0;
    ASSERT_TRUE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(no, QStringLiteral("8801"));
    EXPECT_DOUBLE_EQ(value, 250.75);
    EXPECT_DOUBLE_EQ(bonus, 10);
    EXPECT_EQ(msg, QStringLiteral("读卡成功!"));
    // The serial comes from the fake reader during the read.
    EXPECT_EQ(mgr->serial(), 0x1A2B3C4Du);

    ASSERT_TRUE(mgr->ReadIc(no, msg));
    // Reading only the number reports a different success text from the full read.
    EXPECT_EQ(msg, QStringLiteral("读入卡号成功!"));
    // The RF manager reports card type 0.
    EXPECT_EQ(mgr->CheckCardType(), 0);
}

TEST_F(RfFixture, BlankCardAndMissingCard)
{
    insertCard();
    auto mgr = manager();
    // Preset to "x" to show that the empty-card read clears the number.
    QString no = QStringLiteral("x"), msg;
    EXPECT_FALSE(mgr->ReadIc(no, msg));
    EXPECT_EQ(msg, QStringLiteral("会员卡为空,该卡为空卡!"));
    EXPECT_TRUE(no.isEmpty());

    double value = 1, bonus = 1;
    EXPECT_FALSE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(msg, QStringLiteral("会员卡为空,该卡为空卡!"));

    // Taking the card away fails the read, sets the value to 0, sets a status text and ends with
    // beeps of 1, 2 and 3.
    reader->card.reset();
    EXPECT_FALSE(mgr->ReadIc(no, value, bonus, msg));
    EXPECT_EQ(msg, QStringLiteral("读卡失败,请试试看把卡重放!"));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(mgr->status(), QStringLiteral("读卡系列号错误,可能没有放卡在读卡机上。"));
    EXPECT_EQ(reader->beeps.mid(reader->beeps.size() - 3), (QList<int>{1, 2, 3}));

    QString wmsg;
    int kind = 0;
    // An empty number is refused before the card is written.
    EXPECT_FALSE(mgr->WriteIc(QString(), 1, 1, wmsg, kind));
    EXPECT_EQ(wmsg, QStringLiteral("卡号为空"));
    // With no card, the write fails at the number block.
    EXPECT_FALSE(mgr->WriteIc(QStringLiteral("1"), 1, 1, wmsg, kind));
    EXPECT_EQ(wmsg, QStringLiteral("写会员卡号失败,请试试看把卡重放!"));
}

TEST_F(RfFixture, KeysAndAuthentication)
{
    // The reader refuses the system key: the factory key opens a new card.
    insertCard("FFFFFFFFFFFF");
    reader->refusedKeys = {"A1A2A3A4A5A6"};
    auto mgr = manager();
    EXPECT_TRUE(mgr->CheckCard());
    EXPECT_TRUE(mgr->status().isEmpty());

    // When both keys are refused, loading the key fails and the status says so.
    reader->refusedKeys = {"A1A2A3A4A5A6", "FFFFFFFFFFFF"};
    EXPECT_FALSE(mgr->CheckCard());
    EXPECT_EQ(mgr->status(), QStringLiteral("Load NewKey Error"));

    // Key loaded, but the card has another one.
    reader->refusedKeys.clear();
    insertCard("0102030405FF");
    // The key loads, but authentication fails against the card's own key.
    EXPECT_FALSE(mgr->CheckCard());
    EXPECT_EQ(mgr->status(), QStringLiteral("验证密码错误..."));
}

TEST_F(RfFixture, ReadAndWriteFailuresOfBlocks)
{
    insertCard();
    reader->card->put(40, "123");
    reader->card->put(41, "5");
    auto mgr = manager();
    QString no, msg;
    double value = 0, bonus = 0;
    const struct
    {
        int block;
        const char16_t *message;
    } reads[] = {{40, u"读卡号失败,请试试看把卡重放!!"}, {41, u"读会员卡储值额失败!..."}, {42, u"读会员卡赠送额失败!..."}};
    // A failed read of each block gives its own message.
    for (const auto &r : reads) {
        reader->failReadBlock = {r.block};
        EXPECT_FALSE(mgr->ReadIc(no, value, bonus, msg));
        EXPECT_EQ(msg, QString::fromUtf16(r.message));
    }
    reader->failReadBlock.clear();

    int kind = 0;
    // A failed write to either amount block reports the same value message.
    for (int block : {41, 42}) {
        reader->failWriteBlock = {block};
        EXPECT_FALSE(mgr->WriteIc(QStringLiteral("123"), 1, 1, msg, kind));
        EXPECT_EQ(msg, QStringLiteral("写会员储值额失败!"));
    }
    reader->failWriteBlock = {40};
    EXPECT_FALSE(mgr->WriteIc(QStringLiteral("123"), 1, 1, msg, kind));
    EXPECT_EQ(msg, QStringLiteral("写会员卡号失败,请试试看把卡重放!"));
}

TEST_F(RfFixture, AmountThatIsNoNumberRaises)
{
    insertCard();
    reader->card->put(40, "123");
    reader->card->put(41, "1x");
    auto mgr = manager();
    QString no, msg;
    double value = 0, bonus = 0;
    // Unlike the contact manager, which returns false for an unreadable amount, the RF manager
    // throws.
    EXPECT_THROW(mgr->ReadIc(no, value, bonus, msg), CardDataError);
}

TEST_F(RfFixture, WashWritesBlanksAndZerosOrReportsWhy)
{
    insertCard();
    reader->card->put(40, "8801");
    reader->card->put(41, "250.75");
    auto mgr = manager();
    mgr->ClearIc();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("洗卡成功!")});
    // The wash restores the blank layout: spaces in the number block and "0" in both amount
    // blocks.
    EXPECT_EQ(reader->card->blocks[40], QByteArray(16, ' '));
    EXPECT_EQ(reader->card->text(41), QByteArray("0"));
    EXPECT_EQ(reader->card->text(42), QByteArray("0"));
    QString no, msg;
    EXPECT_FALSE(mgr->ReadIc(no, msg));
    EXPECT_EQ(msg, QStringLiteral("会员卡为空,该卡为空卡!"));

    prompt->messages.clear();
    reader->card.reset();
    mgr->ClearIc();
    // With no card, the wash stops at the number block and reports why.
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("写会员卡号失败,请试试看把卡重放!")});
}

TEST_F(RfFixture, ReaderOpeningAndReset)
{
    // A non-zero status result is read as a device failure.
    reader->statusResult = 1;
    auto mgr = manager();
    EXPECT_EQ(mgr->status(), QStringLiteral("检测设备状态失败!"));
    mgr->ReSet();
    EXPECT_EQ(reader->resets.last(), 60);

    auto closed = std::make_shared<FakeRfReader>();
    // No reader can be opened, so the handle stays -1 and no beeps happen.
    closed->readerAvailable = false;
    TRF25LT none(nullptr, closed, testSettings(), prompt);
    EXPECT_EQ(none.handle(), -1);
    EXPECT_FALSE(none.CheckCard());
    EXPECT_TRUE(closed->beeps.isEmpty()); // no beeps without a reader
    none.ReSet();
    EXPECT_EQ(closed->inits, 3); // once when created, twice more on reset
    EXPECT_EQ(none.status(), QStringLiteral("复位读卡机失败,请检查读卡机设备..."));

    closed->readerAvailable = true;
    none.ReSet();
    // Once the reader is available, ReSet opens it, resets it with 60 and beeps 10.
    EXPECT_GT(none.handle(), 0);
    EXPECT_EQ(closed->resets.last(), 60);
    EXPECT_EQ(closed->beeps.last(), 10);
}

// ---- the manager by reader kind ------------------------------------------------------

TEST(CardMgrKinds, KindSelectsTheManager)
{
    QObject owner;
    // Kind 0 gives the base manager, whose operations refuse and leave their out-parameters
    // unchanged.
    std::unique_ptr<TCardMgr> none(CreateCardMgr(0, &owner));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(typeid(*none), typeid(TCardMgr));
    QString no = QStringLiteral("keep"), msg;
    double v = 3, b = 4;
    int kind = 9;
    EXPECT_FALSE(none->ReadIc(no, v, b, msg));
    EXPECT_FALSE(none->WriteIc(QStringLiteral("1"), 1, 1, msg, kind));
    EXPECT_EQ(no, QStringLiteral("keep"));
    EXPECT_EQ(none->CheckCardType(), 0);
    none->ClearIc(); // does nothing, shows nothing

    std::unique_ptr<TCardMgr> contact(CreateCardMgr(1, &owner));
    ASSERT_NE(dynamic_cast<TMC42 *>(contact.get()), nullptr);
    // Without the reader library, a contact manager only reports that it failed to open the
    // reader.
    EXPECT_EQ(contact->status(), QStringLiteral("初始化读卡器失败")); // no reader library here
    std::unique_ptr<TCardMgr> rf(CreateCardMgr(2, &owner));
    ASSERT_NE(dynamic_cast<TRF25LT *>(rf.get()), nullptr);
    EXPECT_FALSE(rf->CheckCard());

    // Only kinds 0, 1 and 2 give a manager here; 3 and -1 give null.
    EXPECT_EQ(CreateCardMgr(3, &owner), nullptr);
    EXPECT_EQ(CreateCardMgr(-1, &owner), nullptr);

    // The owner ends the manager's life.
    bool destroyed = false;
    {
        QObject app;
        // The manager is not deleted here, so only destroying its owner can emit the signal; the
        // lambda runs within this block, while the flag it captures is alive.
        TCardMgr *owned = CreateCardMgr(1, &app);
        QObject::connect(owned, &QObject::destroyed, [&destroyed] { destroyed = true; });
    }
    EXPECT_TRUE(destroyed);
}

// The installation's managers speak through the program's dialog seam.
TEST(CardMgrKinds, ProductionPromptUsesTheDialogSeam)
{
    // Any dialog the script does not expect reports a test failure through this callback.
    plat::ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    // Each expected dialog is listed in order, with the button it answers.
    dialogs.expectMessage(QStringLiteral("初始化读卡器失败"), plat::IdOk);
    dialogs.expectMessage(QStringLiteral("是否洗卡!"), plat::IdNo);
    dialogs.expectMessage(QStringLiteral("是否洗卡!"), plat::IdYes);

    std::unique_ptr<TCardMgr> contact(CreateCardMgr(1, nullptr));
    // Reopening a reader that has no library shows the first expected message.
    contact->ReSet(); // no reader library: reopening fails and says so

    MessageBoxCardPrompt prompt;
    EXPECT_FALSE(prompt.askYesNo(QStringLiteral("卡号:1 ,储值额:0.00,赠送额:0.00,是否洗卡!")));
    EXPECT_TRUE(prompt.askYesNo(QStringLiteral("卡号:1 ,储值额:0.00,赠送额:0.00,是否洗卡!")));
    // done() confirms that every expected dialog was shown.
    EXPECT_TRUE(dialogs.done());
}
