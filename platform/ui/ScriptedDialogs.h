// Test side of the dialog seam: answers queued in advance, in order.
//
//   plat::ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
//   dialogs.expectMessage(u"没有资料!!"_s, plat::IdOk);
//   ... drive the window ...
//   EXPECT_TRUE(dialogs.done());
//
// A request with no answer queued, or one whose text does not contain the
// expected text, calls the failure callback and is answered with Cancel.
// The object installs itself on construction and restores the previous
// handler when destroyed.
#pragma once

#include "Dialogs.h"

#include <QList>
#include <QStringList>

namespace plat {

class PLATFORMUI_EXPORT ScriptedDialogs
{
public:
    using Failure = std::function<void(const QString &)>;
    using DialogScript = std::function<int(QWidget *)>;

    explicit ScriptedDialogs(Failure onFailure);
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // A message box whose text contains `textPart` (empty matches any), answered with `answer`.
    void expectMessage(const QString &textPart, int answer = IdOk);
    // A modal window of the given class (empty matches any); the script may drive
    // it and returns the modal result.
    void expectDialog(const QString &className, DialogScript script);
    // A chooser (Font/Color/OpenFile/SaveFile) answered with a value, or cancelled when invalid.
    void expectChoice(ModalRequest::Kind kind, const QVariant &answer);
    // A print preview (any class): `inspect` may check it, then its "保存PDF" button saves
    // the pages to `pdfPath` and the preview is closed. Queues the dialog, its save chooser and
    // the message that names the file written.
    void expectPreviewSavedAsPdf(const QString &pdfPath, std::function<void(QWidget *)> inspect = {});

    // Every request seen so far, as "kind: caption: text".
    QStringList seen() const { return m_seen; }
    // The texts of the message boxes seen so far.
    QStringList messages() const { return m_messages; }
    // True when every queued answer was used.
    bool done() const { return m_queue.isEmpty(); }
    int pending() const { return int(m_queue.size()); }

private:
    struct Expect {
        ModalRequest::Kind kind;
        QString match;
        int answer;
        DialogScript script;
        QVariant value;
    };
    int handle(const ModalRequest &req, QVariant *out);

    Failure m_onFailure;
    ModalHandler m_previous;
    QList<Expect> m_queue;
    QStringList m_seen;
    QStringList m_messages;
};

} // namespace plat
