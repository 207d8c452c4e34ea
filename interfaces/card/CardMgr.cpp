/*
 * Implements member-card managers over two reader libraries. The base TCardMgr stands for "no
 * reader": every read or write fails and every other call does nothing. TMC42 stores the card
 * number, stored value and bonus as code-page-936 text in three byte areas of a contact card, and
 * TRF25LT stores them in blocks 40 to 42 of sector 10 of an RF card. Each operation checks the
 * card first, then reads or writes, then beeps. Messages go back through Msg or through the
 * injected CardPrompt. CreateCardMgr picks the class from an integer reader kind.
 */
#include "CardMgr.h"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <QStringEncoder>

Q_LOGGING_CATEGORY(lcCard, "pr.card")

namespace {

// Card texts are code-page-936 bytes.
QByteArray toCardBytes(const QString &text)
{
    // Without a GBK codec the text falls back to Latin-1, which loses any character outside
    // Latin-1.
    QStringEncoder enc("GBK");
    return enc.isValid() ? QByteArray(enc(text)) : text.toLatin1();
}

// 0xFF never occurs in code-page-936 text: an area holding it (a blank area) is kept
// byte for byte, one character per byte.
QString fromCardBytes(const QByteArray &bytes)
{
    // ClearIc fills each contact area with 0xFF, so a cleared number area of five bytes decodes to
    // five U+00FF characters. That is exactly what blankContactCardNo builds for the comparison.
    if (bytes.contains('\xFF'))
        return QString::fromLatin1(bytes);
    QStringDecoder dec("GBK");
    return dec.isValid() ? QString(dec(bytes)) : QString::fromLatin1(bytes);
}

// Text up to the first zero byte.
QByteArray upToZero(const QByteArray &bytes)
{
    // For example, the bytes "123\0\0" give "123". A buffer with no zero byte is returned whole.
    const qsizetype z = bytes.indexOf('\0');
    return z < 0 ? bytes : bytes.left(z);
}

// Shortest decimal text of an amount (15 significant digits), as the cards hold it.
QString decimalText(double v)
{
    // For example, 12.5 gives "12.5", and 100000000 gives "100000000". That is nine characters, so
    // lengthsFit rejects it for the eight-byte value area.
    return QString::number(v, 'g', 15);
}

bool parseDecimal(const QByteArray &text, double &value)
{
    bool ok = false;
    // Surrounding spaces are ignored. Text that does not convert, empty text included, leaves
    // value untouched and returns false.
    const double v = fromCardBytes(text).trimmed().toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}

// Text followed by a zero byte when it is shorter than its area.
QByteArray areaData(const QByteArray &text, int areaSize)
{
    // The text "12" in a five-byte area becomes "12\0", three bytes. Only those three bytes are
    // written, and the stale bytes after the zero are ignored on read.
    QByteArray data = text.left(areaSize);
    if (data.size() < areaSize)
        data.append('\0');
    return data;
}

// Byte addresses and lengths on the contact card: number 34 to 38, value 39 to 46, bonus 48 to 54.
constexpr int kNumberAddr = 34, kNumberLen = 5;
constexpr int kValueAddr = 39, kValueLen = 8;
constexpr int kBonusAddr = 48, kBonusLen = 7;

// The RF code applies the same five, eight and seven byte limits inside its 16-byte blocks.
constexpr int kRfSector = 10;
constexpr int kRfNumberBlock = 40, kRfValueBlock = 41, kRfBonusBlock = 42;

// The same length limits on both card kinds, checked before the card is touched.
bool lengthsFit(const QByteArray &number, const QByteArray &value, const QByteArray &bonus, QString &Msg)
{
    // Lengths are counted in encoded bytes, so a Chinese character counts as two. The first limit
    // that is exceeded sets Msg.
    if (number.size() > kNumberLen)
        Msg = QStringLiteral("卡位长度不能超出五位!");
    else if (value.size() > kValueLen)
        Msg = QStringLiteral("卡储值额超出八位数!");
    else if (bonus.size() > kBonusLen)
        Msg = QStringLiteral("赠送额超出七位数!");
    else
        return true;
    return false;
}

} // namespace

// ---- TCardMgr: no reader -------------------------------------------------------------

TCardMgr::TCardMgr(QObject *owner)
    : QObject(owner)
{
}

TCardMgr::~TCardMgr() = default;

void TCardMgr::ReSet() {}

bool TCardMgr::WriteIc(const QString &, double, double, QString &, int &)
{
    return false;
}

bool TCardMgr::ReadIc(QString &, double &, double &, QString &)
{
    return false;
}

bool TCardMgr::ReadIc(QString &, QString &)
{
    return false;
}

void TCardMgr::ClearIc() {}

int TCardMgr::CheckCardType()
{
    return 0;
}

bool TCardMgr::CheckCard()
{
    return false;
}

// Five U+00FF characters, the decoded form of a cleared contact number area.
QString blankContactCardNo()
{
    return QString(kNumberLen, QChar(0xFF));
}

// ---- TMC42: contact card -------------------------------------------------------------

TMC42::TMC42(QObject *owner)
    : TMC42(owner, std::make_shared<NoContactReaderLib>(), CardSettings::loadDefault(),
            std::make_shared<MessageBoxCardPrompt>())
{
}

// The reader is opened here. A handle of zero or less means it failed, and the object is still
// created.
TMC42::TMC42(QObject *owner, std::shared_ptr<ContactReaderLib> lib, const CardSettings &settings,
             std::shared_ptr<CardPrompt> prompt)
    : TCardMgr(owner)
    , m_lib(std::move(lib))
    , m_settings(settings)
    , m_prompt(std::move(prompt))
{
    m_handle = m_lib->auto_init(0, 9600);
    if (m_handle <= 0) {
        SetStatus(QStringLiteral("初始化读卡器失败"));
        qCWarning(lcCard) << "contact card reader not opened:" << m_lib->errorText();
    }
}

TMC42::~TMC42()
{
    if (m_handle > 0)
        m_lib->ic_exit(m_handle);
}

void TMC42::BeepOk()
{
    m_lib->dv_beep(m_handle, 20);
}

void TMC42::BeepErr()
{
    m_lib->dv_beep(m_handle, 1);
    m_lib->dv_beep(m_handle, 1);
}

bool TMC42::CheckCard()
{
    int present = 0;
    // A nonzero result means the reader itself failed. A zero `present` means no card is inserted.
    if (m_lib->get_status(m_handle, present) != 0) {
        SetStatus(QStringLiteral("检测设备状态失败!"));
        return false;
    }
    if (present == 0) {
        BeepErr();
        SetStatus(QStringLiteral("读卡器中没有卡,请插卡!"));
        return false;
    }
    SetStatus(QString());
    return true;
}

// Kind is set to -1 before any check, so a missing card or a card that accepts none of the codes
// leaves it at -1. The codes are tried in order: contactCode1 gives -2, contactCode2 gives 0,
// contactCode3 gives 1.
bool TMC42::CheckPasswd(QString &Msg, int &Kind)
{
    Kind = -1;
    if (!CheckCard()) {
        Msg = QStringLiteral("读卡设备未准备好");
        return false;
    }
    const struct
    {
        // These references point into m_settings and are used only inside this function.
        const QByteArray &code;
        int kind;
    } codes[] = {{m_settings.contactCode1, -2}, {m_settings.contactCode2, 0}, {m_settings.contactCode3, 1}};
    for (const auto &c : codes) {
        if (m_lib->csc_4442(m_handle, 3, c.code) == 0) {
            Kind = c.kind;
            return true;
        }
    }
    BeepErr();
    Msg = QStringLiteral("密码校验失败,非法卡!");
    return false;
}

int TMC42::CheckCardType()
{
    QString msg;
    int kind = -1;
    // The message is dropped, so callers see only the kind, with -1 for failure.
    CheckPasswd(msg, kind);
    return kind;
}

bool TMC42::readArea(int address, int length, QByteArray &text)
{
    // The buffer starts zeroed, so a read that fills less of it still ends at a zero byte.
    QByteArray buffer(length, '\0');
    if (m_lib->srd_4442(m_handle, address, length, buffer) != 0)
        return false;
    text = upToZero(buffer.left(length));
    return true;
}

bool TMC42::writeArea(int address, int length, const QByteArray &data)
{
    return m_lib->swr_4442(m_handle, address, length, data) == 0;
}

// A missing card triggers ReSet, which reopens the reader. CardNo is written as soon as the number
// area is read, even when a later read or conversion fails.
bool TMC42::ReadIc(QString &CardNo, double &StoredValue, double &Bonus, QString &Msg)
{
    Msg = QStringLiteral("读卡失败!");
    if (!CheckCard()) {
        ReSet();
        return false;
    }
    QByteArray number, value, bonus;
    if (!readArea(kNumberAddr, kNumberLen, number))
        return false;
    CardNo = fromCardBytes(number);
    if (!readArea(kValueAddr, kValueLen, value) || !readArea(kBonusAddr, kBonusLen, bonus))
        return false;

    bool error = false;
    // An empty area reads as 0. A cleared area of 0xFF bytes does not convert, so ReadIc fails on
    // a blank card but still returns its number.
    const auto convert = [&error](const QByteArray &text, double &target) {
        if (text.isEmpty())
            target = 0;
        else if (!parseDecimal(text, target))
            error = true;
    };
    convert(value, StoredValue);
    convert(bonus, Bonus);
    if (error) {
        BeepErr();
        return false;
    }
    BeepOk();
    Msg = QStringLiteral("读卡成功!");
    return true;
}

bool TMC42::ReadIc(QString &CardNo, QString &Msg)
{
    double value = 0, bonus = 0;
    return ReadIc(CardNo, value, bonus, Msg);
}

void TMC42::ReSet()
{
    // The old handle is closed before auto_init opens a new one.
    if (m_handle > 0)
        m_lib->ic_exit(m_handle);
    m_handle = m_lib->auto_init(0, 9600);
    if (m_handle > 0) {
        BeepOk();
    } else {
        qCWarning(lcCard) << "contact card reader not opened:" << m_lib->errorText();
        m_prompt->showMessage(QStringLiteral("初始化读卡器失败"));
    }
}

bool TMC42::WriteIc(const QString &CardNo, double StoredValue, double Bonus, QString &Msg, int &CardKind)
{
    const QByteArray number = toCardBytes(CardNo);
    const QByteArray value = toCardBytes(decimalText(StoredValue));
    const QByteArray bonus = toCardBytes(decimalText(Bonus));
    // Lengths first: a value that cannot fit must not cost a card access.
    if (!lengthsFit(number, value, bonus, Msg)) {
        BeepErr();
        return false;
    }

    QString readNo, readMsg;
    double readValue = 0, readBonus = 0;
    // The return value is not used. On a blank card the read fails on the 0xFF value areas, but
    // readNo still holds the blank number, and that is all the check below needs.
    ReadIc(readNo, readValue, readBonus, readMsg);
    readNo = readNo.trimmed();
    const bool blank = readNo == blankContactCardNo();
    // Only a blank card, or a card that already holds the same number, may be written.
    if (!blank && readNo != CardNo) {
        Msg = QStringLiteral("卡号不符,卡号:") + readNo + QStringLiteral(" 您将写入数据的卡号:") + CardNo;
        BeepErr();
        return false;
    }

    if (!CheckPasswd(Msg, CardKind))
        return false;
    // Only kinds 0 and 1, that is contactCode2 or contactCode3, allow a write.
    if (CardKind == -2 || CardKind == -1) {
        Msg = CardKind == -2 ? QStringLiteral("请重新插卡!") : QStringLiteral("非法卡!");
        BeepErr();
        return false;
    }

    const QByteArray numberData = areaData(number, kNumberLen);
    const QByteArray valueData = areaData(value, kValueLen);
    const QByteArray bonusData = areaData(bonus, kBonusLen);
    const struct
    {
        int address;
        const QByteArray &data;
        const char16_t *failure;
    } writes[] = {{kNumberAddr, numberData, u"写入会员卡号失败!"},
                  {kValueAddr, valueData, u"写入会员储值款失败!"},
                  {kBonusAddr, bonusData, u"写入会员赠送款失败!"}};
    // The writes go number, value, bonus. A failure stops the loop, and the areas already written
    // stay changed.
    for (const auto &w : writes) {
        if (!writeArea(w.address, int(w.data.size()), w.data)) {
            BeepErr();
            Msg = QString::fromUtf16(w.failure);
            return false;
        }
    }

    // This call is made only when the card read as blank before the write.
    if (blank)
        m_lib->wsc_4442(m_handle, 3, m_settings.contactCode3);
    BeepOk();
    Msg = QStringLiteral("写卡成功!");
    return true;
}

void TMC42::ClearIc()
{
    QString number, msg;
    double value = 0, bonus = 0;
    ReadIc(number, value, bonus, msg);
    // A card whose number area is already cleared needs no wash, so the function stops here before
    // asking the user.
    if (number.trimmed() == blankContactCardNo()) {
        m_prompt->showMessage(QStringLiteral("新卡,不用洗卡"));
        return;
    }
    const QString question = QStringLiteral("卡号:%1 ,储值额:%2,赠送额:%3,是否洗卡!")
                                 .arg(number, QString::number(value, 'f', 2), QString::number(bonus, 'f', 2));
    if (!m_prompt->askYesNo(question))
        return;

    int kind = -1;
    if (!CheckPasswd(msg, kind)) {
        m_prompt->showMessage(msg); // the reason the card cannot be cleared
        return;
    }
    if (kind == -2 || kind == -1) {
        BeepErr();
        m_prompt->showMessage(kind == -2 ? QStringLiteral("请重新插卡!") : QStringLiteral("非法卡!"));
        return;
    }

    const struct
    {
        int address;
        int length;
        const char16_t *failure;
    } areas[] = {{kNumberAddr, kNumberLen, u"清洗会员卡号失败!"},
                 {kValueAddr, kValueLen, u"清洗储值款失败!"},
                 {kBonusAddr, kBonusLen, u"清洗赠送款失败!"}};
    for (const auto &a : areas) {
        // Each whole area is filled with 0xFF, and with no zero byte in it, readArea returns all
        // of it. The number area then matches blankContactCardNo.
        if (!writeArea(a.address, a.length, QByteArray(a.length, '\xFF'))) {
            BeepErr();
            m_prompt->showMessage(QString::fromUtf16(a.failure));
            return;
        }
    }
    m_prompt->showMessage(QStringLiteral("洗卡成功!"));
}

// ---- TRF25LT: RF card ----------------------------------------------------------------

CardDataError::CardDataError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

TRF25LT::TRF25LT(QObject *owner)
    : TRF25LT(owner, std::make_shared<NoRfReaderLib>(), CardSettings::loadDefault(),
              std::make_shared<MessageBoxCardPrompt>())
{
}

TRF25LT::TRF25LT(QObject *owner, std::shared_ptr<RfReaderLib> lib, const CardSettings &settings,
                 std::shared_ptr<CardPrompt> prompt)
    : TCardMgr(owner)
    , m_lib(std::move(lib))
    , m_settings(settings)
    , m_prompt(std::move(prompt))
    , m_block(16, '\0')
{
    // The reader opens with the RF library's init call. m_block is the 16-byte transfer buffer
    // that every block read and write uses.
    m_handle = m_lib->rf_init(0, 115200);
    if (m_handle > 0) {
        BeepOk();
        m_readerStatusText = QByteArray(64, '\0');
        // The status text goes into a 64-byte buffer. The result code is kept in m_readerStatus,
        // and any nonzero code counts as failure.
        const int st = m_lib->rf_get_status(m_handle, m_readerStatusText);
        m_readerStatus = std::uint16_t(st);
        if (st != 0) {
            BeepErr();
            SetStatus(QStringLiteral("检测设备状态失败!"));
        }
    } else {
        SetStatus(QStringLiteral("初始化读卡器失败"));
        qCWarning(lcCard) << "RF card reader not opened:" << m_lib->errorText();
    }
}

TRF25LT::~TRF25LT()
{
    if (m_handle > 0)
        m_lib->rf_exit(m_handle);
}

void TRF25LT::BeepOk()
{
    if (m_handle < 0)
        return;
    m_lib->rf_beep(m_handle, 10);
}

void TRF25LT::BeepErr()
{
    if (m_handle < 0)
        return;
    for (int length : {1, 2, 3})
        m_lib->rf_beep(m_handle, length);
}

// The system key is loaded first, and the factory key is tried only if that fails. Then the card
// serial is read into m_serial and sector 10 is authenticated. The first step that fails decides
// the status text.
bool TRF25LT::CheckCard()
{
    if (m_handle < 0)
        return false;
    QString failure;
    if (m_lib->rf_load_key_hex(m_handle, 0, kRfSector, m_settings.rfSystemKey) != 0
        && m_lib->rf_load_key_hex(m_handle, 0, kRfSector, m_settings.rfFactoryKey) != 0)
        failure = QStringLiteral("Load NewKey Error");
    else if (m_lib->rf_card(m_handle, 1, m_serial) != 0)
        failure = QStringLiteral("读卡系列号错误,可能没有放卡在读卡机上。");
    else if (m_lib->rf_authentication(m_handle, 0, kRfSector) != 0)
        failure = QStringLiteral("验证密码错误...");
    if (failure.isEmpty()) {
        SetStatus(QString());
        return true;
    }
    BeepErr();
    SetStatus(failure);
    return false;
}

// RF cards have no kinds, so this always returns 0.
int TRF25LT::CheckCardType()
{
    return 0;
}

bool TRF25LT::readBlockText(int block, QByteArray &text)
{
    m_block = QByteArray(16, '\0');
    if (m_lib->rf_read(m_handle, block, m_block) != 0)
        return false;
    text = upToZero(m_block.left(16));
    return true;
}

bool TRF25LT::writeBlockText(int block, const QByteArray &text)
{
    // The text is cut or padded to exactly 16 bytes, so "123" is sent with 13 zero bytes after it.
    m_block = text.left(16);
    m_block.append(QByteArray(16 - m_block.size(), '\0'));
    return m_lib->rf_write(m_handle, block, m_block) == 0;
}

// Runs after every successful read or write, halting the card and then resetting the reader.
void TRF25LT::haltAndReset()
{
    m_lib->rf_halt(m_handle);
    m_lib->rf_reset(m_handle, 10);
}

// The outputs are cleared first, so any failure leaves them empty or zero. A number that is empty
// after trimming counts as a blank card.
bool TRF25LT::ReadIc(QString &CardNo, double &StoredValue, double &Bonus, QString &Msg)
{
    Msg = QStringLiteral("读卡失败,请试试看把卡重放!");
    CardNo.clear();
    StoredValue = 0;
    Bonus = 0;
    if (!CheckCard())
        return false;
    QByteArray text;
    if (!readBlockText(kRfNumberBlock, text)) {
        BeepErr();
        Msg = QStringLiteral("读卡号失败,请试试看把卡重放!!");
        return false;
    }
    // Only the first five bytes of the block count as the number.
    CardNo = fromCardBytes(text.left(kNumberLen)).trimmed();
    if (CardNo.isEmpty()) {
        BeepErr();
        Msg = QStringLiteral("会员卡为空,该卡为空卡!");
        return false;
    }
    if (!readBlockText(kRfValueBlock, text)) {
        BeepErr();
        Msg = QStringLiteral("读会员卡储值额失败!...");
        return false;
    }
    // A value that does not convert throws CardDataError instead of returning false. This also
    // skips the halt and reset.
    if (!parseDecimal(text.left(kValueLen), StoredValue))
        throw CardDataError(QStringLiteral("会员卡储值额不是有效的数字: '%1'").arg(fromCardBytes(text.left(kValueLen))));
    if (!readBlockText(kRfBonusBlock, text)) {
        BeepErr();
        Msg = QStringLiteral("读会员卡赠送额失败!...");
        return false;
    }
    if (!parseDecimal(text.left(kBonusLen), Bonus))
        throw CardDataError(QStringLiteral("会员卡赠送额不是有效的数字: '%1'").arg(fromCardBytes(text.left(kBonusLen))));
    Msg = QStringLiteral("读卡成功!");
    BeepOk();
    haltAndReset();
    return true;
}

bool TRF25LT::ReadIc(QString &CardNo, QString &Msg)
{
    Msg = QStringLiteral("读卡号失败,请试试看把卡重放!");
    CardNo.clear();
    if (!CheckCard())
        return false;
    QByteArray text;
    if (!readBlockText(kRfNumberBlock, text)) {
        BeepErr();
        return false;
    }
    CardNo = fromCardBytes(text.left(kNumberLen)).trimmed();
    if (CardNo.isEmpty()) {
        BeepErr();
        Msg = QStringLiteral("会员卡为空,该卡为空卡!");
        return false;
    }
    Msg = QStringLiteral("读入卡号成功!");
    BeepOk();
    haltAndReset();
    return true;
}

bool TRF25LT::WriteIc(const QString &CardNo, double StoredValue, double Bonus, QString &Msg, int &CardKind)
{
    return write(CardNo, StoredValue, Bonus, Msg, CardKind, false);
}

bool TRF25LT::write(const QString &CardNo, double StoredValue, double Bonus, QString &Msg, int &CardKind,
                    bool wash)
{
    // RF cards have no kind, so CardKind is always 0.
    CardKind = 0;
    if (CardNo.isEmpty()) {
        BeepErr();
        Msg = QStringLiteral("卡号为空");
        return false;
    }
    const QByteArray number = toCardBytes(CardNo);
    const QByteArray value = toCardBytes(decimalText(StoredValue));
    const QByteArray bonus = toCardBytes(decimalText(Bonus));
    // The wash writes a number block of blanks; everything else must fit its block part,
    // checked before the card is touched, so that nothing is cut silently.
    if (!wash && !lengthsFit(number, value, bonus, Msg)) {
        BeepErr();
        return false;
    }

    QString readNo, readMsg;
    ReadIc(readNo, readMsg);
    Msg = QStringLiteral("写会员卡号失败,请试试看把卡重放!");
    if (!CheckCard() || !writeBlockText(kRfNumberBlock, number)) {
        BeepErr();
        return false;
    }
    // The value block is written before the bonus block, and a failure in either gives the same
    // message.
    if (!writeBlockText(kRfValueBlock, value) || !writeBlockText(kRfBonusBlock, bonus)) {
        BeepErr();
        Msg = QStringLiteral("写会员储值额失败!");
        return false;
    }
    Msg = QStringLiteral("写卡成功!");
    BeepOk();
    haltAndReset();
    return true;
}

void TRF25LT::ClearIc()
{
    QString msg;
    int kind = 0;
    // The 16 spaces fill the whole number block, and the value and bonus are written as "0". A
    // later ReadIc trims the number to empty and reports a blank card.
    if (write(QString(16, QLatin1Char(' ')), 0, 0, msg, kind, true))
        m_prompt->showMessage(QStringLiteral("洗卡成功!"));
    else
        m_prompt->showMessage(msg); // the reason the card was not cleared
}

void TRF25LT::ReSet()
{
    bool ok = false;
    if (m_handle > 0) {
        ok = m_lib->rf_reset(m_handle, 60) == 0;
    } else {
        // When no reader is open, rf_init is tried at most twice, stopping as soon as it returns a
        // non-negative handle.
        for (int attempt = 0; attempt < 2 && m_handle < 0; ++attempt)
            m_handle = m_lib->rf_init(0, 115200);
        if (m_handle > 0)
            ok = m_lib->rf_reset(m_handle, 60) == 0;
        else
            qCWarning(lcCard) << "RF card reader not opened:" << m_lib->errorText();
    }
    if (ok)
        BeepOk();
    else
        SetStatus(QStringLiteral("复位读卡机失败,请检查读卡机设备..."));
}

// Kind 0 builds the no-reader base, 1 the contact reader and 2 the RF reader. Any other value
// returns nullptr. The owner becomes the QObject parent of the new object.
TCardMgr *CreateCardMgr(int readerKind, QObject *owner)
{
    switch (readerKind) {
    case 0:
        return new TCardMgr(owner);
    case 1:
        return new TMC42(owner);
    case 2:
        return new TRF25LT(owner);
    default:
        return nullptr;
    }
}
