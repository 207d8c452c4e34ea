/*
 * Routes every message box, modal window and standard chooser through one replaceable handler.
 * When a handler is installed, each request is packed into a ModalRequest and the handler answers
 * it; otherwise the real Qt box or dialog runs. messageBox reads buttons from the style word's low
 * four bits, the icon from bits 4-7 and the default button from bits 8-9, and it counts questions
 * asked and boxes on screen in file-level counters. The file choosers propose names in the export
 * folder, conform a save name's extension to the filter and remember the chosen folder.
 * ScriptedDialogs installs itself as the handler for its lifetime and answers requests in order
 * from a queue of expectations, reporting each mismatch through its failure callback.
 */
#include "Dialogs.h"
#include "RefusedInput.h"
#include "ScriptedDialogs.h"
#include "Form.h"

#include "SpreadsheetExport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace plat {

namespace {
ModalHandler &handlerSlot()
{
    // A function-local static, so the slot exists before its first use; it stays empty until
    // setModalHandler installs a handler.
    static ModalHandler handler;
    return handler;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int id;
};

QList<ButtonSpec> buttonsFor(unsigned style)
{
    // Only the low four bits choose the buttons, and any value outside MbOkCancel..MbRetryCancel
    // gives a single Ok. The order of each list is the order the buttons are added in, so it is
    // also the index that the default-button bits pick.
    switch (style & 0xF) {
    case MbOkCancel: return {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}};
    case MbAbortRetryIgnore:
        return {{QMessageBox::Abort, IdAbort}, {QMessageBox::Retry, IdRetry}, {QMessageBox::Ignore, IdIgnore}};
    case MbYesNoCancel: return {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}, {QMessageBox::Cancel, IdCancel}};
    case MbYesNo: return {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}};
    case MbRetryCancel: return {{QMessageBox::Retry, IdRetry}, {QMessageBox::Cancel, IdCancel}};
    default: return {{QMessageBox::Ok, IdOk}};
    }
}
} // namespace

ModalHandler setModalHandler(ModalHandler handler)
{
    // The old handler is moved out before the new one moves in, so the caller gets it back whole
    // to restore later, as the ScriptedDialogs destructor does.
    ModalHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

bool hasModalHandler()
{
    return bool(handlerSlot());
}

namespace {
// g_messagesOnScreen rises and falls with each MessageOnScreen's lifetime; g_questionsAsked only
// ever grows.
int g_messagesOnScreen = 0;
int g_questionsAsked = 0;
} // namespace

MessageOnScreen::MessageOnScreen()
{
    ++g_messagesOnScreen;
}

MessageOnScreen::~MessageOnScreen()
{
    --g_messagesOnScreen;
}

bool messageOnScreen()
{
    return g_messagesOnScreen > 0;
}

int questionsAsked()
{
    return g_questionsAsked;
}

int messageBox(const QString &text, const QString &caption, unsigned style, QWidget *parent)
{
    // After the box, whatever its answer, the keys are back in the box that held them.
    const KeysComeBack keys;
    const MessageOnScreen shown;
    // Any style other than a lone Ok counts as a question, even when a handler answers it, so
    // closeEvent can compare questionsAsked() before and after a close step.
    if ((style & 0xF) != MbOk)
        ++g_questionsAsked;
    // With a handler installed no box is built, and the handler's return value goes back to the
    // caller as the answer id.
    if (ModalHandler h = handlerSlot()) {
        ModalRequest req;
        req.kind = ModalRequest::Message;
        req.text = text;
        req.caption = caption;
        req.style = style;
        return h(req, nullptr);
    }
    // With no parent given, the active window parents the box so that it opens over that window.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // The icon bits are compared as a whole, so MbIconError (0x10) gives Critical; a value that is
    // none of the four leaves the box without an icon.
    switch (style & 0xF0) {
    case MbIconError: box.setIcon(QMessageBox::Critical); break;
    case MbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case MbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case MbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const QList<ButtonSpec> specs = buttonsFor(style);
    QList<QAbstractButton *> made;
    for (const auto &s : specs)
        made.append(box.addButton(s.button));
    // A message box sizes itself to its text: a short text would cut its caption.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Bits 8-9 give the default button's index: MbDefButton2 (0x100) gives 1, so
    // MbYesNo|MbDefButton2 defaults to No. An index past the buttons added, such as 2 for a
    // two-button style, leaves Qt's own default in place.
    const int def = int((style >> 8) & 0x3);
    if (def < made.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(made[def]));
    box.exec();
    // The clicked button is matched against the buttons added to map it back to its classic id.
    QAbstractButton *clicked = box.clickedButton();
    for (int i = 0; i < made.size(); ++i)
        if (made[i] == clicked)
            return specs[i].id;
    // Closed by Esc or the title bar: Cancel where offered, else the only/last button.
    for (const auto &s : specs)
        if (s.id == IdCancel)
            return IdCancel;
    // MbYesNo offers no Cancel, so closing it counts as No. Other styles without Cancel return
    // their last button's id: IdOk for MbOk, IdIgnore for MbAbortRetryIgnore.
    return (style & 0xF) == MbYesNo ? IdNo : specs.last().id;
}

// With a handler, the window is shown non-modally with its keys offered, and the handler's result
// is returned. finish then runs only if the window still exists. Without a handler, run does the
// real modal run, and a missing run gives IdCancel.
int runModal(QWidget *dialog, const std::function<int()> &run, const std::function<void(int)> &finish)
{
    // The window offers the value in its first box selected; once it is gone, the keys are
    // back in the box that held them before it.
    const KeysComeBack keys;
    // Turns null if the handler or its script deletes the window, so finish is never called on a
    // destroyed window.
    QPointer<QWidget> guard(dialog);
    if (ModalHandler h = handlerSlot()) {
        ModalRequest req;
        req.kind = ModalRequest::Dialog;
        req.dialog = dialog;
        req.caption = dialog ? dialog->windowTitle() : QString();
        req.className = dialog ? QString::fromLatin1(dialog->metaObject()->className()) : QString();
        if (dialog) {
            dialog->show();
            offerKeys(dialog);
        }
        const int result = h(req, nullptr);
        if (guard && finish)
            finish(result);
        return result;
    }
    // Run for real, the window is shown as its loop starts.
    if (dialog)
        QMetaObject::invokeMethod(dialog, [guard] { offerKeys(guard); }, Qt::QueuedConnection);
    return run ? run() : IdCancel;
}

namespace {
// Reached only after hasModalHandler() is true. A zero return or an invalid out value counts as
// cancel and leaves *value untouched.
bool choose(ModalRequest::Kind kind, QVariant *value, const QString &filter, const QString &caption)
{
    ModalHandler h = handlerSlot();
    ModalRequest req;
    req.kind = kind;
    req.text = filter;
    req.caption = caption;
    req.value = *value;
    QVariant out;
    if (h(req, &out) == 0 || !out.isValid())
        return false;
    *value = out;
    return true;
}
} // namespace

bool chooseFont(QFont *font, QWidget *parent, const QString &caption)
{
    if (hasModalHandler()) {
        // The font travels to the handler and back as a QVariant, and the answer is read back with
        // value<QFont>().
        QVariant v = *font;
        if (!choose(ModalRequest::Font, &v, QString(), caption))
            return false;
        *font = v.value<QFont>();
        return true;
    }
    bool ok = false;
    // QFontDialog reports acceptance through ok, and the font is written only then.
    const QFont f = QFontDialog::getFont(&ok, *font, parent, caption);
    if (ok)
        *font = f;
    return ok;
}

bool chooseColor(QColor *color, QWidget *parent, const QString &caption)
{
    if (hasModalHandler()) {
        QVariant v = *color;
        if (!choose(ModalRequest::Color, &v, QString(), caption))
            return false;
        *color = v.value<QColor>();
        return true;
    }
    const QColor c = QColorDialog::getColor(*color, parent, caption);
    // QColorDialog returns an invalid colour when cancelled, which is how cancel is told apart
    // here.
    if (!c.isValid())
        return false;
    *color = c;
    return true;
}

namespace {
// Extensions that name a file format; a name ending in one of them names that format.
const QStringList &formatExtensions()
{
    // Kept in lower case; fileNameForFormat lowers a suffix before looking it up.
    static const QStringList list = {
        QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("csv"),  QStringLiteral("txt"),
        QStringLiteral("pdf"),  QStringLiteral("rtf"),  QStringLiteral("doc"),  QStringLiteral("docx"),
        QStringLiteral("html"), QStringLiteral("htm"),  QStringLiteral("xml"),  QStringLiteral("mdb"),
        QStringLiteral("json"), QStringLiteral("ini"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"),  QStringLiteral("bmp"),  QStringLiteral("gif"),  QStringLiteral("tif"),
        QStringLiteral("tiff"),
    };
    return list;
}

// The extension a save dialog's filter names ("Excel (*.xlsx)" gives "xlsx"); empty when it
// names none or several.
QString filterExtension(const QString &filter)
{
    // Static, so the pattern is compiled once. "Excel (*.xlsx)" yields one match, "xlsx", while
    // "(*.xls *.xlsx)" yields two, so no extension is enforced for it.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    QStringList found;
    for (auto it = pattern.globalMatch(filter); it.hasNext();)
        found << it.next().captured(1);
    return found.size() == 1 ? found.first() : QString();
}

// The name proposed to a file dialog: in the folder the dialogs propose when it names no
// folder of its own, or one that does not exist (never the program's working folder).
QString proposedFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    // An absolute name whose folder exists is kept as it is. A relative name, or one in a missing
    // folder, keeps only its file name inside exportFolder(). An empty name gives the folder
    // itself with a trailing slash, so the dialog opens there with no name filled in.
    if (!fileName.isEmpty() && info.isAbsolute() && QFileInfo(info.absolutePath()).isDir())
        return fileName;
    const QDir folder(exportFolder());
    return fileName.isEmpty() ? folder.absolutePath() + QLatin1Char('/') : folder.filePath(info.fileName());
}
} // namespace

QString fileNameForFormat(const QString &fileName, const QString &extension, bool appendWhenMissing)
{
    // ".xlsx" and "xlsx" are treated alike.
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    if (fileName.isEmpty() || ext.isEmpty())
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.fileName().contains(QLatin1Char('.')) ? info.suffix() : QString();
    // Compared case-insensitively, so "A.XLSX" asked for "xlsx" keeps its own case.
    if (suffix.compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    if (!suffix.isEmpty() && formatExtensions().contains(suffix.toLower()))
        return fileName.left(fileName.size() - suffix.size()) + ext;
    return appendWhenMissing ? fileName + QLatin1Char('.') + ext : fileName;
}

// The file name the user chose, starting from `proposed`, or empty when they cancelled: through
// the installed modal handler where there is one (tests), else the desktop's file dialog.
static QString askFileName(ModalRequest::Kind kind, const QString &proposed, const QString &filter, QWidget *parent,
                           const QString &caption)
{
    if (hasModalHandler()) {
        QVariant v = proposed;
        return choose(kind, &v, filter, caption) ? v.toString() : QString();
    }
    return kind == ModalRequest::OpenFile ? QFileDialog::getOpenFileName(parent, caption, proposed, filter)
                                          : QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

bool chooseOpenFile(QString *fileName, const QString &filter, QWidget *parent, const QString &caption)
{
    // The folder of the chosen file is remembered only when the user accepts; a cancel changes
    // neither the folder nor *fileName.
    const QString f = askFileName(ModalRequest::OpenFile, proposedFileName(*fileName), filter, parent, caption);
    if (f.isEmpty())
        return false;
    rememberExportFolder(f);
    *fileName = f;
    return true;
}

bool chooseSaveFile(QString *fileName, const QString &filter, QWidget *parent, const QString &caption)
{
    QString f = proposedFileName(*fileName);
    // Empty when the filter names no extension or several, and fileNameForFormat then leaves every
    // name unchanged.
    const QString ext = filterExtension(filter);
    while (true) {
        f = askFileName(ModalRequest::SaveFile, f, filter, parent, caption);
        if (f.isEmpty())
            return false;
        // A name whose extension names another format gets the chosen format's; the
        // dialog asked about replacing the name typed, so a file of the new name is asked about here.
        const QString conformed = fileNameForFormat(f, ext, false);
        // The dialog's own overwrite prompt covered only the typed name, so a conformed name that
        // already exists is asked about here, with No as the default. Any answer but Yes reopens
        // the dialog on the conformed name. For example, typing "a.csv" under "Excel (*.xlsx)"
        // while "a.xlsx" exists asks, and No shows the dialog again at "a.xlsx".
        if (conformed != f && QFileInfo::exists(conformed)
            && messageBox(QStringLiteral("文件 %1 已存在, 是否覆盖?").arg(QDir::toNativeSeparators(conformed)),
                          caption.isEmpty() ? QStringLiteral("保存") : caption,
                          MbYesNo | MbIconQuestion | MbDefButton2, parent)
                   != IdYes) {
            f = conformed;
            continue;
        }
        f = conformed;
        break;
    }
    rememberExportFolder(f);
    *fileName = f;
    return true;
}

// ---- ScriptedDialogs ----

ScriptedDialogs::ScriptedDialogs(Failure onFailure) : m_onFailure(std::move(onFailure))
{
    // The lambda captures this, so the object must stay where it is while installed. The previous
    // handler is restored on destruction, so nested instances must end in reverse order.
    m_previous = setModalHandler([this](const ModalRequest &r, QVariant *out) { return handle(r, out); });
}

ScriptedDialogs::~ScriptedDialogs()
{
    setModalHandler(std::move(m_previous));
}

void ScriptedDialogs::expectMessage(const QString &textPart, int answer)
{
    // An empty textPart matches any message text.
    m_queue.append(Expect{ModalRequest::Message, textPart, answer, {}, {}});
}

void ScriptedDialogs::expectDialog(const QString &className, DialogScript script)
{
    // An empty className matches any dialog; the script receives the shown window, and its return
    // value becomes the modal result.
    m_queue.append(Expect{ModalRequest::Dialog, className, 0, std::move(script), {}});
}

void ScriptedDialogs::expectChoice(ModalRequest::Kind kind, const QVariant &answer)
{
    // An invalid answer makes handle return 0, a cancel.
    m_queue.append(Expect{kind, QString(), 0, {}, answer});
}

void ScriptedDialogs::expectPreviewSavedAsPdf(const QString &pdfPath, std::function<void(QWidget *)> inspect)
{
    // Three expectations are queued in the order the preview raises them: the preview itself, then
    // the save chooser its button opens while the preview is still being handled, then the message
    // naming the written file. The script clicks each push button with that caption, then answers
    // mrCancel.
    expectDialog(QString(), [inspect = std::move(inspect)](QWidget *preview) {
        if (inspect)
            inspect(preview);
        for (QPushButton *b : preview->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("保存PDF"))
                b->click();
        return int(mrCancel);
    });
    // the preview's save asks for the file inside the dialog, so it comes second, and then
    // says where the file went
    expectChoice(ModalRequest::SaveFile, pdfPath);
    // Matched as a substring, against the path with its extension conformed to pdf (appended when
    // missing).
    expectMessage(fileWrittenText(fileNameForFormat(pdfPath, QStringLiteral("pdf"))));
}

static QString kindName(ModalRequest::Kind k)
{
    switch (k) {
    case ModalRequest::Message: return QStringLiteral("message");
    case ModalRequest::Dialog: return QStringLiteral("dialog");
    case ModalRequest::Font: return QStringLiteral("font");
    case ModalRequest::Color: return QStringLiteral("color");
    case ModalRequest::OpenFile: return QStringLiteral("open-file");
    case ModalRequest::SaveFile: return QStringLiteral("save-file");
    }
    // Reached only for a value outside the enum.
    return QString();
}

int ScriptedDialogs::handle(const ModalRequest &req, QVariant *out)
{
    const QString what = req.kind == ModalRequest::Dialog ? req.className : req.text;
    // Each request is logged as "kind: caption: what", and each message text separately, before
    // any check, so a test can inspect unexpected requests too.
    m_seen.append(kindName(req.kind) + QStringLiteral(": ") + req.caption + QStringLiteral(": ") + what);
    if (req.kind == ModalRequest::Message)
        m_messages.append(req.text);
    // The answer given on any mismatch: IdCancel for messages and dialogs, 0 (cancel) for the
    // choosers.
    const int cancel = req.kind == ModalRequest::Message || req.kind == ModalRequest::Dialog ? IdCancel : 0;
    if (m_queue.isEmpty()) {
        if (m_onFailure)
            m_onFailure(QStringLiteral("Unexpected %1 \"%2\" (caption \"%3\")").arg(kindName(req.kind), what, req.caption));
        return cancel;
    }
    // The expectation is consumed even when it fails to match, so one mismatch shifts every later
    // expectation by one.
    Expect e = m_queue.takeFirst();
    if (e.kind != req.kind) {
        if (m_onFailure)
            m_onFailure(QStringLiteral("Expected a %1 but got %2 \"%3\"").arg(kindName(e.kind), kindName(req.kind), what));
        return cancel;
    }
    switch (req.kind) {
    case ModalRequest::Message:
        // Messages match by substring, while dialogs below match their class name exactly.
        if (!e.match.isEmpty() && !req.text.contains(e.match)) {
            if (m_onFailure)
                m_onFailure(QStringLiteral("Expected a message containing \"%1\" but got \"%2\"").arg(e.match, req.text));
            return cancel;
        }
        return e.answer;
    case ModalRequest::Dialog:
        if (!e.match.isEmpty() && e.match != req.className) {
            if (m_onFailure)
                m_onFailure(QStringLiteral("Expected dialog %1 but got %2").arg(e.match, req.className));
            return cancel;
        }
        // A dialog expectation without a script answers IdCancel.
        return e.script ? e.script(req.dialog) : IdCancel;
    default:
        if (!e.value.isValid())
            return 0;
        if (out)
            *out = e.value;
        return 1;
    }
}

QString fileWrittenText(const QString &fileName)
{
    // The path is shown with native separators, on the line after the fixed text.
    return QStringLiteral("数据已导出到文件:\n%1").arg(QDir::toNativeSeparators(fileName));
}

} // namespace plat
