// TCommFunction: the common-function service object; see CommFunction.h.
#include "CommFunction.h"

#include "GB2312ToBIG5.h"
#include "Gbk.h"
#include "MsgBox.h"
#include "Pinyin.h"
#include "QueryDialog.h"
#include "ReportLib.h"
#include "ServerData.h"
#include "CodedFields.h"
#include "CodeWords.h"
#include "PersonChoices.h"
#include "SaveChecks.h"
#include "SqlText.h"

#include "Application.h"
#include "ClassRegistry.h"
#include "LogonIntf.h"
#include "OtherIntf.h"
#include "PickerIntf.h"
#include "card/CardMgr.h"

#include "basewindows/ModuleLookup.h"
#include "platform/core/Abort.h"
#include "platform/core/Cipher.h"
#include "platform/core/ClientDataSet.h"
#include "platform/core/Environment.h"
#include "platform/core/IniFile.h"

#include "DataGrid.h"
#include "Dialogs.h"
#include "Form.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QDebug>
#include <QFileDevice>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QSysInfo>

#include <dlfcn.h>
#include <link.h>

#include <stdexcept>

using plat::ClientDataSet;
using plat::Variant;

namespace {

// The cipher settings beside the program, read once.
const plat::CipherSettings& cipherSettings()
{
    // The static is built once. When the settings are invalid, every later call throws again with
    // the same error, because the static keeps the failed result.
    static const plat::CipherSettings settings = plat::CipherSettings::load(plat::programFolder() + QStringLiteral("Cipher.ini"));
    if (!settings.valid)
        throw std::runtime_error(settings.error.toStdString());
    return settings;
}

// Hands a drill-down request to the window as soon as it is shown, so a window that the shell
// runs modally gets it before its modal loop (and not after it has closed).
class DetailOnShow final : public QObject
{
public:
    // Installs an application-wide event filter as soon as it is constructed and removes it in the
    // destructor, so the object's lifetime bounds the watch. ViewDetailData creates it before
    // opening the module so that a modal window's first Show is caught.
    DetailOnShow(QString className, std::function<void(QWidget*)> deliver)
        : m_className(std::move(className)), m_deliver(std::move(deliver))
    {
        qApp->installEventFilter(this);
    }
    ~DetailOnShow() override { qApp->removeEventFilter(this); }
    bool delivered() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first matching window is handed the request; m_done then blocks every later
        // Show. The filter returns false, so the Show itself is never stopped.
        if (!m_done && event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (matches(w)) {
                m_done = true;
                m_deliver(w);
            }
        }
        return false;
    }

private:
    bool matches(QWidget* w) const
    {
        // A window matches by its Qt class name or by ICommon::GetClassNameEx, both compared
        // without case, and in either case only when it also supports IViewDetailBill.
        if (QString::fromLatin1(w->metaObject()->className()).compare(m_className, Qt::CaseInsensitive) == 0)
            return Supports(w, IViewDetailBill::Guid);
        ICommon* c = nullptr;
        return Supports(w, c) && c->GetClassNameEx().compare(m_className, Qt::CaseInsensitive) == 0
            && Supports(w, IViewDetailBill::Guid);
    }

    QString m_className;
    std::function<void(QWidget*)> m_deliver;
    bool m_done = false;
};

}  // namespace

TCommFunction::TCommFunction(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CommFunction"));
    hide();
}

TCommFunction::~TCommFunction() = default;

// The main window is fetched again on every call and cached in m_shell. Calls made when there is
// none throw std::runtime_error.
IMainForm* TCommFunction::shell()
{
    m_shell = ApplicationMainFormIntf();
    if (!m_shell)
        throw std::runtime_error("the common functions need the main window, and there is none");
    return m_shell;
}

// Only ICommonFunction and IHzSpell are answered.
bool TCommFunction::QueryInterface(const IID& iid, void** out)
{
    return QueryInterfaces<ICommonFunction, IHzSpell>(this, iid, out);
}

Variant TCommFunction::DoAnything(const Variant&, const Variant&, const Variant&)
{
    return Variant();
}

QString TCommFunction::GetClassNameEx()
{
    return QStringLiteral("TCommFunction");
}

int TCommFunction::GetFlag()
{
    return 0;
}

// ---- pinyin, text conversion, cipher --------------------------------------------------------

QString TCommFunction::PyOfHz(const QString& S)
{
    return ::PyOfHz(S);
}

QString TCommFunction::PyHeadOfHz(const QString& S)
{
    return ::PyHeadOfHz(S);
}

QString TCommFunction::GBtoBIG(const QString& S)
{
    return GBtoBIG5Text(S);
}

QString TCommFunction::BIGtoGB(const QString& S)
{
    return BIG5toGBText(S);
}

QString TCommFunction::HexToStr(const QString& S, int& Count)
{
    // The hex text is decoded to bytes, and Count is set by plat::hexToStr; the bytes are then
    // read as GB18030. StrToHex runs the same route in reverse.
    return plat::fromGb18030(plat::hexToStr(S, &Count));
}

QString TCommFunction::StrToHex(const QString& S)
{
    return plat::strToHex(plat::toGb18030(S));
}

int TCommFunction::TransChar(QChar C)
{
    return plat::transChar(C);
}

QString TCommFunction::EncryptStr(const QString& S, const QString& Key)
{
    // The cipher parameters come from Cipher.ini beside the program, so an invalid file makes both
    // EncryptStr and DecryptStr throw.
    return plat::encryptStr(S, Key, cipherSettings().params);
}

QString TCommFunction::DecryptStr(const QString& S, const QString& Key)
{
    return plat::decryptStr(S, Key, cipherSettings().params);
}

// ---- message boxes --------------------------------------------------------------------------

namespace {
// Language 0 is used when the shell has no logon info.
quint32 languageOf(IMainForm* mf)
{
    LogonInfo* info = mf->GetLogonInfo();
    return info ? quint32(info->Language) : 0;
}
}  // namespace

int TCommFunction::Msgbox(const QString& Text, quint32, const QString& Caption, int Flags)
{
    // The caller's language argument is ignored; the language always comes from the logged-on
    // user's info, and shell() throws without a main window.
    return uMsgbox(Text, languageOf(shell()), Caption, Flags);
}

int TCommFunction::MsgErrBox(const QString& Text, quint32)
{
    return uMsgErrBox(Text, languageOf(shell()));
}

int TCommFunction::MsginfoBox(const QString& Text, quint32)
{
    return uMsginfoBox(Text, languageOf(shell()));
}

int TCommFunction::MsgokBox(const QString& Text, quint32)
{
    return uMsgokBox(Text, languageOf(shell()));
}

int TCommFunction::MsgYesnoBox(const QString& Text, quint32)
{
    return uMsgYesnoBox(Text, languageOf(shell()));
}

int TCommFunction::MsgYesnoCancelBox(const QString& Text, quint32)
{
    return uMsgYesnoCancelBox(Text, languageOf(shell()));
}

// ---- settings files and small services ------------------------------------------------------

QString TCommFunction::GetAppPath()
{
    return plat::programFolder();
}

bool TCommFunction::SaveRunInfo(const QString& Section, const QString& Ident, const QString& Value)
{
    // Always returns true; the key is written to RunInfo.ini in the program folder.
    plat::IniFile ini(GetAppPath() + QStringLiteral("RunInfo.ini"));
    ini.writeString(Section, Ident, Value);
    return true;
}

bool TCommFunction::ReadRunInfo(const QString& Section, const QString& Ident, QString& Value)
{
    const QString path = GetAppPath() + QStringLiteral("RunInfo.ini");
    // An absent file gives an empty Value without creating the file, and the result is true in
    // every case.
    Value = QFileInfo::exists(path) ? plat::IniFile(path).readString(Section, Ident) : QString();
    return true;
}

bool TCommFunction::ReadColor(const QString& Section, const QString& Ident, TColor& Color)
{
    const QString path = GetAppPath() + QStringLiteral("ColorSet.ini");
    // 65280 is the result both when ColorSet.ini is missing and when the key is absent.
    Color = QFileInfo::exists(path) ? plat::IniFile(path).readInteger(Section, Ident, 65280) : 65280;
    return true;
}

QString TCommFunction::GetComputerName()
{
    return QSysInfo::machineHostName();
}

QString TCommFunction::GetDllPathName(quintptr Module)
{
    // Walk the loaded objects and compare handles, so a handle that names nothing is harmless.
    void* self = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!self)
        return QString();
    link_map* map = nullptr;
    QString name;
    if (dlinfo(self, RTLD_DI_LINKMAP, &map) == 0) {
        while (map && map->l_prev)
            map = map->l_prev;
        for (; map; map = map->l_next)
            if (quintptr(map) == Module) {
                name = QString::fromLocal8Bit(map->l_name);
                // The main program's entry has an empty l_name, so its path is taken from Qt
                // instead.
                if (name.isEmpty())
                    name = QCoreApplication::applicationFilePath();
                break;
            }
    }
    dlclose(self);
    // The name is cut to 254 characters; an unknown handle gives an empty text.
    return name.left(254);
}

QString TCommFunction::GetWeek(TDateTime D, cType Lang)
{
    // TDateTime is a day count; plat::fromDayCount turns it into a date, and Lang passes through
    // as WeekName's lang (0 English, 1 Chinese, otherwise both).
    return WeekName(plat::fromDayCount(D).date(), int(Lang));
}

Variant TCommFunction::iif(bool Cond, const Variant& A, const Variant& B)
{
    return Cond ? A : B;
}

void TCommFunction::ShowHello(const QString& S)
{
    plat::messageBox(S.isEmpty() ? QStringLiteral("Hello!!!") : S, QCoreApplication::applicationName(), plat::MbOk);
}

void TCommFunction::VariantToStream(const Variant& V, QIODevice* S)
{
    // Any variant that does not hold bytes throws before the device is touched.
    if (V.type() != Variant::Type::Bytes)
        throw plat::VariantError(QStringLiteral("the value is not a byte array"));
    const QByteArray bytes = V.toBytes();
    // Buffers and files are emptied first so a shorter value leaves no old bytes behind. Other
    // devices are only overwritten from position 0. The final seek(0) leaves the device ready to
    // be read.
    if (auto* buffer = qobject_cast<QBuffer*>(S))
        buffer->buffer().clear();
    else if (auto* file = qobject_cast<QFileDevice*>(S))
        file->resize(0);
    S->seek(0);
    S->write(bytes);
    S->seek(0);
}

void TCommFunction::StreamToVariant(QIODevice* S, Variant& V)
{
    // Reads from the start whatever the device's current position.
    S->seek(0);
    V = Variant(S->readAll());
}

QString TCommFunction::MakeRandNo()
{
    // m_billClock, when set, replaces the platform clock here and in GetBillNo, so both take their
    // time from the same source.
    return ::MakeRandNo(m_billClock ? m_billClock->now() : plat::Clock::now());
}

// ---- rights ---------------------------------------------------------------------------------

bool TCommFunction::CheckckPriv(const QString& Name, const QString& List)
{
    return CheckckPrivList(Name, List);
}

bool TCommFunction::CheckUserPriv(int ModuleId, int Right)
{
    IMainForm* mf = shell();
    LogonInfo* info = mf->GetLogonInfo();
    const QString user = info ? info->UserId : QString();
    const QString cache = GetAppPath() + QStringLiteral("xml/UserPriv");
    // The cache answers only when locate's first row for the module belongs to the current user;
    // otherwise the server is asked. Popedom 5 with Right 4 gives (5 & 4) == 4, true; Right 6
    // gives 4, false.
    if (QFileInfo::exists(cache)) {
        try {
            ClientDataSet ds;
            ds.loadFromFile(cache);
            if (ds.locate(QStringLiteral("Moduleid"), Variant(ModuleId))
                && fieldText(ds, "Userid") == user)
                return PopedomGrants(fieldValue(ds, "Popedom").toInt64(), Right);
        } catch (const std::exception&) {
            // A damaged cache is no answer: the server decides.
        }
    }
    // The module id is inserted as a number and the user id as a quoted literal.
    ClientDataSet* q = fetchScratch(mf, QStringLiteral("Select * from UserPriv where Moduleid=%1 and Userid=%2")
                                            .arg(ModuleId)
                                            .arg(QuotedStr(user)));
    if (!q->isActive() || q->isEmpty())
        return false;
    q->first();
    return PopedomGrants(fieldValue(*q, "Popedom").toInt64(), Right);
}

// ---- bill numbers ---------------------------------------------------------------------------

QString TCommFunction::GetBillNo(const QString& BillKey, const QString& Prefix)
{
    // One server step: reading the maximum, the uniqueness test and recording the new
    // maximum run in one transaction, so two clients never receive the same number.
    const QDateTime now = m_billClock ? m_billClock->now() : plat::Clock::now();
    ClientDataSet* q = fetchScratch(shell(), QStringLiteral("exec Proc_GetBillNo %1,%2,%3")
                                                 .arg(QuotedStr(BillKey), QuotedStr(Prefix),
                                                      QuotedStr(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))));
    // With no result row the number falls back to a random one made from the same timestamp.
    if (!q->isActive() || q->isEmpty())
        return ::MakeRandNo(now);
    q->first();
    const QString message = fieldText(*q, "Message");
    const QString number = fieldText(*q, "BillNo");
    // A message from the procedure is shown as an error, but its BillNo is returned all the same,
    // empty or not; MsgErrBox ignores the 2052.
    if (!message.isEmpty())
        MsgErrBox(message, 2052);
    return number;
}

// ---- field properties, checks and layouts ---------------------------------------------------

namespace {

// Every person's work number with the name the people lists give it ("孙师傅", or
// "孙师傅 (B004)" where two share the name), as a code-words display format.
QString peopleNamesFormat(IMainForm* mf)
{
    // Only employees with bsys=0 are listed, ordered by EmpNo. Rows whose number or name does not
    // fit the code-words format are dropped, so captions stay parallel to people.
    plat::ClientDataSet rows;
    if (!mf->GetDataInto(QStringLiteral("select EmpNo,EmpcName from employees where bsys=0 order by EmpNo"), rows))
        return QString();
    QList<keskar::Person> people;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString no = rows.field(0).asString().trimmed();
        const QString name = rows.field(1).asString().trimmed();
        if (plat::fitsCodeWords(no) && plat::fitsCodeWords(name))
            people << keskar::Person{no, name};
    }
    const QStringList captions = keskar::personCaptions(people);
    QList<QPair<QString, QString>> words;
    for (qsizetype i = 0; i < people.size(); ++i)
        words << qMakePair(people[i].no, captions[i]);
    return plat::codeWordsFormat(words);
}

} // namespace

void TCommFunction::loadFieldProperty(const QStringList& TableNames, const TDataSetList& DataSets, quint32 Lang)
{
    IMainForm* mf = shell();
    if (TableNames.isEmpty() || DataSets.isEmpty())
        return;
    // Only the first min(tables, data sets) pairs are handled, walked from the last to the first.
    const qsizetype n = std::min(TableNames.size(), DataSets.size());
    QString peopleWords;  // read once, at the first person field
    bool peopleRead = false;
    for (qsizetype p = n - 1; p >= 0; --p) {
        ClientDataSet* target = DataSets[p];
        const QString table = TableNames[p];
        // props is the shell's shared query data set. After a fetch its state is read here, as
        // GetVal does, so it is reused and overwritten for every table.
        ClientDataSet* props = mf->GetAdsQry();
        props->setIndexFieldNames(QString());
        const QString cache = GetAppPath() + QStringLiteral("xml/") + table + QStringLiteral(".xml");
        bool cached = false;
        if (QFileInfo::exists(cache)) {
            try {
                props->loadFromFile(cache);
                cached = true;
            } catch (const std::exception& e) {
                // A damaged cache is as good as none: fetched again and rewritten below.
                qWarning().noquote() << "field cache" << cache << "is damaged and is fetched again:" << e.what();
                QFile::remove(cache);
            }
        }
        if (!cached) {
            fetchScratch(mf, QStringLiteral("Select * from TablesProperty where tableName=%1").arg(QuotedStr(table)));
            if (!props->isActive())
                continue;  // the shell has reported the failed query
            // A fetched property list is saved as xml/<table>.xml, and later calls read that file
            // instead of the server.
            props->saveToFile(cache, false);
        }
        if (!target)
            continue;
        // Every property row is compared with each field, so when several rows name the same field
        // the last one's settings stay.
        for (int i = 0; i < target->fieldCount() && !props->isEmpty(); ++i) {
            plat::Field& f = target->field(i);
            for (props->first(); !props->eof(); props->next()) {
                if (fieldText(*props, "FieldName").toLower() != f.name().toLower())
                    continue;
                // Lang 1033 takes the eName caption, 1028 TName, and any other value cName.
                const char* captionField = Lang == 1033 ? "eName" : Lang == 1028 ? "TName" : "cName";
                const bool required = fieldValue(*props, "bNull").toBool();
                f.setRequired(required);
                if (required)
                    SetConstraintErrorMessage(*target, f.name(), fieldText(*props, "bNullMessage"));
                f.setDisplayLabel(fieldText(*props, captionField));
                if (plat::isNumericType(f.type()))
                    f.setDisplayFormat(isReadingField(table, f.name()) ? QString() : fieldText(*props, "sFormat"));
            }
        }
        // Coded columns show their words (已确认, 月结, ...) wherever they are shown, and a
        // person's work number the person's name.
        for (int i = 0; i < target->fieldCount(); ++i) {
            plat::Field& f = target->field(i);
            // The coded-word format is tried first, so a field that is both coded and a person
            // field shows the coded words.
            if (const QString words = codedFieldWords(table, f.name()); !words.isEmpty())
                f.setDisplayFormat(words);
            else if (isPersonField(table, f.name())) {
                // The people list is read at most once per call, even when it comes back empty,
                // and is shared by every person field of every table.
                if (!peopleRead) {
                    peopleWords = peopleNamesFormat(mf);
                    peopleRead = true;
                }
                f.setDisplayFormat(peopleWords);
            }
        }
    }
}

bool TCommFunction::CheckField(ClientDataSet* DataSet, QString& Msg)
{
    if (!DataSet || !DataSet->isActive())
        return false;
    for (int i = 0; i < DataSet->fieldCount(); ++i) {
        const plat::Field& f = DataSet->field(i);
        if (!keskar::requiredLeftEmpty(f))
            continue;
        const QString custom = ConstraintErrorMessage(*DataSet, f.name());
        // Appends one line per required field left empty, ended by "\r". Msg is not cleared, so
        // text already in it on entry also makes the result true.
        Msg += (custom.isEmpty() ? f.displayLabel() + QStringLiteral("不能为空") : custom) + QLatin1Char('\r');
    }
    return !Msg.isEmpty();
}

void TCommFunction::CheckFieldUnique(ClientDataSet*, QString&)
{
}

int TCommFunction::GetFieldMaxVal(ClientDataSet* DataSet, const QString& FieldName)
{
    ClientDataSet cursor;
    // A cloned cursor with the same index and filter moves without changing DataSet's current
    // record.
    cursor.cloneCursor(*DataSet);
    cursor.setIndexFieldNames(DataSet->indexFieldNames());
    if (!DataSet->filter().isEmpty())
        cursor.setFilter(DataSet->filter());
    cursor.setFiltered(DataSet->filtered());
    plat::Field* f = cursor.findField(FieldName);
    if (!f)
        throw plat::DataSetError(QStringLiteral("找不到指定的字段"));
    if (!plat::isNumericType(f->type()))
        throw plat::DataSetError(QStringLiteral("指定的字段不是数值型字段：") + FieldName);
    const QString index = cursor.indexFieldNames();
    // When the index leads with the field (index "No" or "No;Date" for "No"), the last record
    // holds the maximum, unless its value is -1. Then, and otherwise, every record is scanned.
    if (!cursor.isEmpty() && (index == FieldName || index.startsWith(FieldName + QLatin1Char(';')))) {
        cursor.last();
        const qint64 v = f->asInteger();
        if (v != -1)
            return int(v);
    }
    // The scan starts from 0, so an empty set or one holding only negative values gives 0.
    qint64 best = 0;
    for (cursor.first(); !cursor.eof(); cursor.next())
        best = std::max(best, f->asInteger());
    return int(best);
}

void TCommFunction::LoadLayout(const QString& FileName, const QString& Section, const TGridList& Grids,
                               const QString& Names)
{
    LoadLayoutEx(FileName, Section, Grids, Names);
}

void TCommFunction::LoadLayoutEx(const QString& FileName, const QString& Section, const TGridList& Grids,
                                 const QString& Names)
{
    if (!QFileInfo::exists(FileName) || Grids.isEmpty())
        return;
    plat::IniFile ini(FileName);
    QString names = Names;
    // Names gives one ";"-separated part per non-null grid, in order. Once the parts run out, the
    // grid's objectName is used. Names "A;B" with grids g1 and g2 read sections "<Section>.A" and
    // "<Section>.B".
    for (plat::DataGrid* grid : Grids) {
        if (!grid)
            continue;
        QString part;
        if (!names.isEmpty()) {
            const qsizetype semi = names.indexOf(QLatin1Char(';'));
            part = semi < 0 ? names : names.left(semi);
            names = semi < 0 ? QString() : names.mid(semi + 1);
        } else {
            part = grid->objectName();
        }
        const QString section = Section + QLatin1Char('.') + part;
        const QString show = ini.readString(section, QStringLiteral("ShowFields"));
        // A grid without ShowFields in its section is left as it is.
        if (show.isEmpty())
            continue;
        QStringList showList, widthList;
        SplitByChars(show, QStringLiteral(","), &showList, true, true);
        SplitByChars(ini.readString(section, QStringLiteral("FieldWidth")), QStringLiteral(","), &widthList, true, true);

        std::vector<LayoutColumn> cols;
        for (int c = 0; c < grid->columnCount(); ++c)
            cols.push_back(LayoutColumn{grid->column(c).fieldName, grid->columnWidth(c), grid->isColumnVisible(c), c});
        // ApplyLayout's failure is held back so the grid still takes the partly computed order. It
        // is then rethrown, and the remaining grids are not processed.
        std::exception_ptr failure;
        try {
            ApplyLayout(cols, showList, widthList);
        } catch (...) {
            failure = std::current_exception();
        }
        // Bring the grid into the computed order (columns placed before a bad width included).
        for (int k = 0; k < int(cols.size()); ++k) {
            int from = -1;
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->column(c).fieldName == cols[k].fieldName && c >= k) {
                    from = c;
                    break;
                }
            if (from < 0)
                continue;
            if (from != k)
                grid->moveColumn(from, k);
            // Hidden columns keep their width; only shown ones get the computed width.
            grid->setColumnVisible(k, cols[k].visible);
            if (cols[k].visible)
                grid->setColumnWidth(k, cols[k].width);
        }
        if (failure)
            std::rethrow_exception(failure);
    }
}

void TCommFunction::SetLayout(const QString& FileName, const QString& Section, const TGridList& Grids,
                              const QString& Names)
{
    // The layout dialog's instance is created with this object as its owner.
    dispatchVoid<ILayOut>(DtlSetLayout, [&](ILayOut* i) { i->SetLayout(FileName, Section, Grids, Names); }, this);
}

// ---- look-ups, saving, drill-down -----------------------------------------------------------

bool TCommFunction::GetVal(const QStringList& KeyFields, const QStringList& KeyValues, const QStringList& RetFields,
                           TArrayString& Values, const QString& TableName, const QString& SQL)
{
    IMainForm* mf = shell();
    // Each missing argument is reported in a box and gives false, before anything is fetched.
    if (TableName.isEmpty() && SQL.isEmpty()) {
        MsginfoBox(QStringLiteral("没有定义表名或sSql语句,函数[GetVal]"), 2052);
        return false;
    }
    if (KeyFields.isEmpty()) {
        MsginfoBox(QStringLiteral("没有定义主键,函数[GetVal]"), 2052);
        return false;
    }
    if (RetFields.isEmpty()) {
        MsginfoBox(QStringLiteral("没有定义返回值字段,函数[GetVal]"), 2052);
        return false;
    }
    if (KeyValues.isEmpty()) {
        MsginfoBox(QStringLiteral("没有为主键定义值,函数[GetVal]"), 2052);
        return false;
    }
    // Values takes the size of RetFields but is not cleared, so names missing from the result row
    // keep their old text. SQL is used only when TableName is empty.
    Values.resize(RetFields.size());
    const QString sql = TableName.isEmpty() ? SQL : GetValSql(TableName, KeyFields, KeyValues);
    ClientDataSet* q = mf->GetAdsQry();
    q->setFiltered(false);
    q->setCommandText(sql);
    fetchScratch(mf, sql);
    bool found = false;
    if (q->isActive() && !q->isEmpty()) {
        found = true;
        q->first();
        for (int i = 0; i < q->fieldCount(); ++i)
            for (qsizetype k = 0; k < RetFields.size(); ++k)
                if (RetFields[k].compare(q->field(i).name(), Qt::CaseInsensitive) == 0)
                    Values[k] = q->field(i).asString();
    }
    // The shared query set's filter is cleared after the look-up so later users of GetAdsQry see
    // every row.
    q->setFiltered(false);
    q->setFilter(QString());
    return found;
}

void TCommFunction::ViewDetailData(const QString& ModuleFile, const QString& KeyFields, const QString& KeyValue,
                                   const QString& Extra)
{
    if (ModuleFile.isEmpty())
        return;
    IMainForm* mf = shell();
    LogonInfo* info = mf->GetLogonInfo();
    const QString user = info ? info->UserId : QString();
    // ModuleFile is "file;Class"; without ";" the whole text is the class and the file is empty.
    const qsizetype semi = ModuleFile.indexOf(QLatin1Char(';'));
    const QString file = semi < 0 ? QString() : ModuleFile.left(semi);
    const QString cls = semi < 0 ? ModuleFile : ModuleFile.mid(semi + 1);

    // The module id: the cached module list first, then the server; exact names, case ignored.
    int id = 0;
    const QString cache = GetAppPath() + QStringLiteral("xml/modulelist");
    if (QFileInfo::exists(cache)) {
        try {
            ClientDataSet ds;
            ds.loadFromFile(cache);
            QList<keskar::ModuleRow> rows;
            for (ds.first(); !ds.eof(); ds.next())
                rows.append(keskar::ModuleRow{int(fieldValue(ds, "Moduleid").toInt64()), fieldText(ds, "ModuleBpl"),
                                              fieldText(ds, "ModuleName"), fieldText(ds, "Userid"), 0});
            id = keskar::moduleIdFromRows(rows, file, cls, user);
        } catch (const std::exception&) {
            id = 0;  // a damaged cache: ask the server
        }
    }
    if (id < 1) {
        ClientDataSet* q = fetchScratch(mf, keskar::moduleIdSql(file, cls));
        // Several rows only trigger a warning; the first row's id is used.
        if (q->isActive() && q->recordCount() > 1)
            MsginfoBox(QStringLiteral("警告!,多个相同的模块名存在,请联系开发商!"), 2052);
        id = 0;
        if (q->isActive() && !q->isEmpty()) {
            q->first();
            id = int(q->field(0).asInteger());
        }
    }
    if (id < 1) {
        MsginfoBox(QStringLiteral("模块列表里不存在") + cls + QStringLiteral("包的") + file + QStringLiteral("文件!,请联系开发商"),
                   2052);
        // Both an unknown module and a user without the run right end the call here after the
        // message.
        plat::abortSilently();
    }
    if (!CheckUserPriv(id, RightRun)) {
        MsgErrBox(QStringLiteral("[") + user + QStringLiteral("]没有授权,请联系系统管理员!"), 2052);
        plat::abortSilently();
    }
    auto deliver = [&](QWidget* w) {
        IViewDetailBill* detail = nullptr;
        if (!Supports(w, detail))
            throw std::runtime_error("the window " + cls.toStdString() + " cannot show a single record");
        detail->ViewDetailData(ModuleFile, KeyFields, KeyValue, Extra);
    };
    // The watcher must exist before OpenModule so a window shown modally inside it gets the
    // request at its first Show. When it was not caught that way, the returned form is handed the
    // request directly. deliver throws when the window lacks IViewDetailBill.
    DetailOnShow onShow(cls, deliver);
    plat::Form* form = mf->OpenModule(file, cls, id, false);
    if (form && !onShow.delivered())
        deliver(form);
}

bool TCommFunction::SaveDataSet(ClientDataSet* DataSet, const QString& TableName, QString& ErrMsg, bool, bool)
{
    if (!DataSet || !DataSet->isActive())
        return false;
    QStringList keys;
    // Key fields are those flagged inKey, joined with ";" for the update; without any, nothing is
    // sent.
    for (int i = 0; i < DataSet->fieldCount(); ++i)
        if (DataSet->field(i).inKey())
            keys << DataSet->field(i).name();
    if (keys.isEmpty()) {
        ErrMsg = QStringLiteral("没有设置主键标志");
        return false;
    }
    try {
        // Posts a pending edit first, so the update sees it; any exception from here on becomes
        // ErrMsg and false.
        DataSet->checkBrowseMode();
        QString err;
        bool ok = false;
        shell()->UpdateDataEx(DataSet, TableName, err, ok, keys.join(QLatin1Char(';')), false);
        if (!ok) {
            ErrMsg = QStringLiteral("保存数据失败,原因如下:") + QLatin1Char('\r') + err;
            return false;
        }
    } catch (const std::exception& e) {
        ErrMsg = QStringLiteral("保存数据失败,错误原因如下:\r\n") + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// ---- generic query dialog -------------------------------------------------------------------

QString TCommFunction::GetCommandText(ClientDataSet* DataSet, const QString& Condition)
{
    // A null data set gives an empty statement, so the result is empty.
    return ::GetCommandText(DataSet ? DataSet->commandText() : QString(), Condition);
}

bool TCommFunction::QueryData(ClientDataSet* DataSet, const QString& Caption, const QString& SQL)
{
    if (!DataSet || DataSet->commandText().isEmpty())
        return false;
    IMainForm* mf = shell();
    TQueryConditionDlg dlg(QueryFieldLines(*DataSet), QApplication::activeWindow());
    if (!Caption.isEmpty())
        dlg.setWindowTitle(Caption);
    // plat::runModal gets one callback that runs the dialog and one that ends it with a result.
    const int result = plat::runModal(&dlg, [&] { return dlg.exec(); }, [&](int r) { dlg.done(r); });
    if (result != QDialog::Accepted)
        return false;
    const QString condition = dlg.condition();
    // A given SQL replaces the data set's own command text as the base of the splicing.
    const QString statement = SQL.isEmpty() ? GetCommandText(DataSet, condition) : JoinQueryCondition(SQL, condition);
    try {
        DataSet->setIndexFieldNames(QString());
        // A failed fetch closes the data set. The result is true once the dialog was accepted,
        // even when the query failed.
        if (!mf->GetDataInto(statement, *DataSet))
            DataSet->close();
    } catch (const std::exception& e) {
        LogonInfo* info = mf->GetLogonInfo();
        // The logged-on password is masked in both the error text and the statement before they
        // are shown.
        const QStringList secrets = info && !info->Passwd.isEmpty() ? QStringList{info->Passwd} : QStringList();
        plat::messageBox(QStringLiteral("Query Error,Errors Description :\r") + MaskSecrets(QString::fromUtf8(e.what()), secrets)
                             + QStringLiteral("\rSql Text :\r") + MaskSecrets(statement, secrets),
                         QStringLiteral("System Infomation"), plat::MbOk);
    }
    return true;
}

// ---- printing and export --------------------------------------------------------------------

void TCommFunction::PrintGrid(plat::DataGrid* Grid, const QString& Title)
{
    ReportLibCall(ReportEntry::PrintGrid, [&](void* fn) {
        // ReportLibCall supplies the report library's entry as void*; it is cast to the matching
        // signature, and texts and lists are passed by address.
        reinterpret_cast<ssPrintGridFn>(fn)(&Title, Grid);
    });
}

void TCommFunction::PrintDataSet(ClientDataSet* DataSet, const QString& Title)
{
    ReportLibCall(ReportEntry::PrintDataSet, [&](void* fn) {
        reinterpret_cast<ssPrintDataSetFn>(fn)(&Title, DataSet);
    });
}

void TCommFunction::PrintDataSetReportPrint(const TDataSetList& DataSets, const QString& Text1, const QString& Text2,
                                            const QString& Text3, const QStringList& Vars)
{
    // Controls are disabled for the whole print. The Enable guard enables them again in its
    // destructor, also when the report call throws.
    for (ClientDataSet* ds : DataSets)
        if (ds)
            ds->disableControls();
    struct Enable {
        const TDataSetList& list;
        ~Enable()
        {
            for (ClientDataSet* ds : list)
                if (ds)
                    ds->enableControls();
        }
    } enable{DataSets};
    // The list is copied so the report call gets the address of a local it can take by pointer.
    const TDataSetList list = DataSets;
    ReportLibCall(ReportEntry::DataSetReportPrint, [&](void* fn) {
        reinterpret_cast<ssDataSetReportFn>(fn)(&Text1, &Text2, &Text3, &list, &Vars);
    });
}

void TCommFunction::PrintDataSetReportDesign(const TDataSetList& DataSets, const QString& Text1, const QString& Text2,
                                             const QString& Text3, const QStringList& Vars)
{
    const TDataSetList list = DataSets;
    ReportLibCall(ReportEntry::DataSetReportDesign, [&](void* fn) {
        reinterpret_cast<ssDataSetReportFn>(fn)(&Text1, &Text2, &Text3, &list, &Vars);
    });
}

void TCommFunction::PrintReportFromFile(const TDataSetList& DataSets, const QString& Text1, const QString& Text2,
                                        const QStringList& Vars)
{
    const TDataSetList list = DataSets;
    ReportLibCall(ReportEntry::DataSetReportPrintFromFile, [&](void* fn) {
        reinterpret_cast<ssDataSetReportFromFileFn>(fn)(&Text1, &Text2, &list, &Vars);
    });
}

bool TCommFunction::ExportData(const TDataSetList& DataSets, const QStringList& Titles)
{
    // The instance only carries the interface; the export module shows its own window. The
    // instance belongs to this object and goes with it.
    return dispatch<IExportData>(DtlExportData, false, [&](IExportData* i) { return i->ExportData(DataSets, Titles); },
                                 this);
}

// ---- dialog dispatch ------------------------------------------------------------------------

template <class I, class R, class Call>
R TCommFunction::dispatch(TCommonDlgType row, R failure, Call call, QObject* owner, bool prepareSupplier)
{
    // The dialog class comes from the shell's table for the row. A missing class or instance gives
    // failure instead of throwing. A new instance is created on every call, owned by owner or by
    // the application when owner is null.
    IMainForm* mf = shell();
    TComponentClass cls = mf->GetCommonDlgClass(row, false);
    if (!cls)
        return failure;  // the shell has shown its load-error box
    QWidget* w = cls->createInstance(owner ? owner : static_cast<QObject*>(qApp));
    if (!w)
        return failure;
    if (prepareSupplier) {
        // The supplier list is an MDI child by design: make it a hidden, centred tool window
        // that its picker method shows modally.
        QWidget* frame = w->parentWidget();
        w->hide();
        w->setParent(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
            sub->deleteLater();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
        }
    } else {
        w->hide();
    }
    I* intf = nullptr;
    if (!Supports(w, intf))
        throw std::runtime_error(QStringLiteral("%1 does not implement the dialog's interface")
                                     .arg(cls->ClassName)
                                     .toStdString());
    return call(intf);
}

template <class I, class Call>
void TCommFunction::dispatchVoid(TCommonDlgType row, Call call, QObject* owner)
{
    // Wraps a call with no result so dispatch can return 0, which is then dropped.
    dispatch<I>(row, 0, [&](I* i) { call(i); return 0; }, owner);
}

bool TCommFunction::EntryPasswd()
{
    return dispatch<IEntryPasswd>(DtlEntryPasswd, false, [](IEntryPasswd* i) { return i->EntryPasswd(); });
}

int TCommFunction::ShowArnolt(QString& S)
{
    return dispatch<IArnolt>(DtlStockinit, 0, [&](IArnolt* i) { return i->ShowArnolt(S); });
}

bool TCommFunction::SelectProvInfo(QString& ProvNo, QString& ProvName)
{
    // Only this dispatch passes prepareSupplier, which turns the supplier window from an MDI child
    // into a top-level window.
    return dispatch<ISelectProvider>(DtlGetProv, false,
                                     [&](ISelectProvider* i) { return i->SelectProvInfo(ProvNo, ProvName); }, nullptr,
                                     true);
}

bool TCommFunction::SelectGoodsinfo(QString& Goodsid, QString& CName, QString& Unit, QString& Specs, QString& PdcAddr,
                                    const QString& DeptId)
{
    return dispatch<ISelectGoods>(DtlGetGoods, false, [&](ISelectGoods* i) {
        return i->SelectGoodsinfo(Goodsid, CName, Unit, Specs, PdcAddr, DeptId);
    });
}

bool TCommFunction::SelectGoodsinfo(QString& Goodsid, QString& CName, QString& Unit, QString& Specs, QString& PdcAddr,
                                    double& Price, double& Price1, bool& PausePur, bool& B2, const QString& DeptId)
{
    return dispatch<ISelectGoods>(DtlGetGoods, false, [&](ISelectGoods* i) {
        return i->SelectGoodsinfo(Goodsid, CName, Unit, Specs, PdcAddr, Price, Price1, PausePur, B2, DeptId);
    });
}

bool TCommFunction::SelectGoodsinfo(QString& Goodsid, ClientDataSet* DataSet)
{
    return dispatch<ISelectGoods>(DtlGetGoods, false,
                                  [&](ISelectGoods* i) { return i->SelectGoodsinfo(Goodsid, DataSet); });
}

bool TCommFunction::SelectGoodsinfo(QString& Goodsid, QString& CName, double& Period1, double& Period2,
                                    double& Period3)
{
    return dispatch<ISelectGoods>(DtlGetGoods, false, [&](ISelectGoods* i) {
        return i->SelectGoodsinfo(Goodsid, CName, Period1, Period2, Period3);
    });
}

bool TCommFunction::SelectMainKinds(QString& KindId, QString& KindName)
{
    return dispatch<ISelectMainKinds>(DtlGetMainKindsInfo, false,
                                      [&](ISelectMainKinds* i) { return i->SelectMainKinds(KindId, KindName); });
}

bool TCommFunction::SelectDepartInfo(QString& DeptId, QString& DeptName)
{
    return dispatch<ISelectDepart>(DtlGetDepart, false,
                                   [&](ISelectDepart* i) { return i->SelectDepartInfo(DeptId, DeptName); });
}

bool TCommFunction::SelectDepartInfo(QString& DeptId, QString& DeptName, bool StockOnly)
{
    return dispatch<ISelectDepart>(DtlGetDepart, false,
                                   [&](ISelectDepart* i) { return i->SelectDepartInfo(DeptId, DeptName, StockOnly); });
}

void TCommFunction::LockFrm()
{
    dispatchVoid<ILockForm>(DtlLockForm, [](ILockForm* i) { i->LockFrm(); });
}

bool TCommFunction::showAbout()
{
    return dispatch<IShowAbout>(DtlShowAbout, false, [](IShowAbout* i) { return i->ShowAbout(); });
}

void TCommFunction::ChangePasswd()
{
    dispatchVoid<IChangePasswd>(DtlChangePasswd, [](IChangePasswd* i) { i->ChangePasswd(); });
}

void TCommFunction::AccountList()
{
    dispatchVoid<IAccountMgr>(DtlAccountList, [](IAccountMgr* i) { i->AccountList(); });
}

bool TCommFunction::Logon(LogonInfo* Info)
{
    return dispatch<ILogonMgr>(DtlLogon, false, [&](ILogonMgr* i) { return i->Logon(Info); });
}

bool TCommFunction::SelectPicture(QString& FileName, bool FullPath)
{
    return dispatch<ISelectPictureDialog>(DtlGetPicture, false,
                                          [&](ISelectPictureDialog* i) { return i->SelectPicture(FileName, FullPath); });
}

bool TCommFunction::SelectDate(TDateTime& D, const QString& Caption, bool UseGiven)
{
    return dispatch<ISelectDate>(DtlGetDate, false, [&](ISelectDate* i) { return i->SelectDate(D, Caption, UseGiven); });
}

bool TCommFunction::SelectColor(TColor& Color)
{
    return dispatch<ISelectColor>(DtlSelectColor, false, [&](ISelectColor* i) { return i->SelectColor(Color); });
}

bool TCommFunction::SetColor(const QString& Section, const QString& Ident, TColor& Color)
{
    return dispatch<ISelectColor>(DtlSelectColor, false,
                                  [&](ISelectColor* i) { return i->SetColor(Section, Ident, Color); });
}

bool TCommFunction::InputQueryEx(const QString& Caption, const QString& Prompt, QString& Value, bool Password)
{
    return dispatch<IInputQueryEx>(DtlInputQueryEx, false, [&](IInputQueryEx* i) {
        return i->InputQueryEx(Caption, Prompt, Value, Password);
    });
}

bool TCommFunction::InputQueryUntilAccepted(const QString& Caption, const QString& Prompt, QString& Value, bool Password,
                                            const std::function<bool(const QString&)>& Check)
{
    return dispatch<IInputQueryEx>(DtlInputQueryEx, false, [&](IInputQueryEx* i) {
        return i->InputQueryUntilAccepted(Caption, Prompt, Value, Password, Check);
    });
}

bool TCommFunction::selectProvBill(QString& BillNo, QString& DeptId, QString& DeptName, QString& ProvNo,
                                   QString& ProvName, bool& AllItems, ClientDataSet*& Detail, QStringList& ItemNos,
                                   double& Qty)
{
    return dispatch<ISelectPurBill>(DtlSelectProvBill, false, [&](ISelectPurBill* i) {
        return i->selectProvBill(BillNo, DeptId, DeptName, ProvNo, ProvName, AllItems, Detail, ItemNos, Qty);
    });
}

void TCommFunction::QryGoodsinout(const QString& GoodsId, const QString& DeptId)
{
    dispatchVoid<IQryGoodsinout>(DtlQryGoodsinout, [&](IQryGoodsinout* i) { i->QryGoodsinout(GoodsId, DeptId); });
}

bool TCommFunction::SelectContract(QString& BillNo, QString& CustNo, QString& CustName, QString& PrjName,
                                   QString& PrjAddr, double& D1, double& D2, double& D3, double& D4, double& D5,
                                   double& D6)
{
    return dispatch<ISelectContract>(DtlSelectContract, false, [&](ISelectContract* i) {
        return i->SelectContract(BillNo, CustNo, CustName, PrjName, PrjAddr, D1, D2, D3, D4, D5, D6);
    });
}

bool TCommFunction::selectcar(QString& CarId, QString& CarNo, QString& Op1, QString& Op2, QString& Op3, QString& Op4,
                              QString& Op5, QString& Pumps)
{
    return dispatch<ISelectCar>(DtlSelectCar, false, [&](ISelectCar* i) {
        return i->selectcar(CarId, CarNo, Op1, Op2, Op3, Op4, Op5, Pumps);
    });
}

bool TCommFunction::SelectIande(QString& ItemNo, QString& TypeName, int& IType)
{
    return dispatch<ISelectiande>(DtlSelectIande, false,
                                  [&](ISelectiande* i) { return i->SelectIande(ItemNo, TypeName, IType); });
}

bool TCommFunction::selectEmp(QString& EmpId, QString& EmpNo, QString& EmpName)
{
    return dispatch<ISelectEmp>(DtlEmployee, false, [&](ISelectEmp* i) { return i->selectEmp(EmpId, EmpNo, EmpName); });
}

bool TCommFunction::selectCarType(QString& CtName)
{
    return dispatch<ISelectCarType>(DtlSelectCarType, false, [&](ISelectCarType* i) { return i->selectCarType(CtName); });
}

bool TCommFunction::SelectCustomer(QString& CustNo, QString& CustName)
{
    return dispatch<ISelectCustomer>(DtlSelectCustomer, false,
                                     [&](ISelectCustomer* i) { return i->SelectCustomer(CustNo, CustName); });
}

void TCommFunction::DoWage(const QString& Month, int Mode, bool Closed)
{
    dispatchVoid<IDowage>(DtlWage, [&](IDowage* i) { i->DoWage(Month, Mode, Closed); });
}

void TCommFunction::DoBank(const QString& Month, const QString& Caption, int N)
{
    dispatchVoid<IDoBank>(DtlBank, [&](IDoBank* i) { i->DoBank(Month, Caption, N); });
}

bool TCommFunction::CalcExp(QString& Expr, int Mode)
{
    return dispatch<ICalcExpre>(DtlCalcExp, false, [&](ICalcExpre* i) { return i->CalcExp(Expr, Mode); });
}

// ---- member card ----------------------------------------------------------------------------

TCardMgr* TCommFunction::GetMcCard()
{
    // The card manager is created once and kept, owned by the application. The shell's card type
    // 0, 1 or 2 picks the class; any other type gives nullptr, is not cached, and is asked again
    // on the next call.
    if (m_card)
        return m_card;
    switch (shell()->GetMcCardType()) {
    case 0:
        m_card = new TCardMgr(qApp);
        break;
    case 1:
        m_card = new TMC42(qApp);
        break;
    case 2:
        m_card = new TRF25LT(qApp);
        break;
    default:
        return nullptr;
    }
    return m_card;
}
