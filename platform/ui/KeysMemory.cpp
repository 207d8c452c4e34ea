#include "KeysMemory.h"

#include "DataGrid.h"
#include "Form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace plat {

namespace {

// Why the widget with the focus got it last: a click into a box is the clerk's choice, whatever
// the window area does about the focus meanwhile.
class FocusReasons : public QObject
{
public:
    static Qt::FocusReason lastIn()
    {
        install();
        return s_lastIn;
    }
    static void install()
    {
        static QPointer<FocusReasons> filter;
        if (!filter && qApp) {
            filter = new FocusReasons;
            filter->setParent(qApp);
            qApp->installEventFilter(filter);
        }
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn && watched->isWidgetType())
            s_lastIn = static_cast<QFocusEvent *>(e)->reason();
        return false;
    }

private:
    static inline Qt::FocusReason s_lastIn = Qt::OtherFocusReason;
};

} // namespace

KeysMemory::KeysMemory(QWidget *window, QMdiSubWindow *frame) : QObject(window), m_window(window), m_frame(frame)
{
    FocusReasons::install();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    connect(frame, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) { frameStateChanged(before, now); });
}

bool KeysMemory::frameActive() const
{
    return m_frame && (m_frame->windowState() & Qt::WindowActive);
}

void KeysMemory::focusMoved(QWidget *now)
{
    // Only where the clerk puts the keys counts: in the window while it is in front and shown,
    // not while the window area hides it, shows it again or hands its focus about.
    if (m_comingForward || !now || !m_window || !m_window->isAncestorOf(now) || !now->isVisible() || !frameActive())
        return;
    m_box = now;
}

void KeysMemory::frameStateChanged(Qt::WindowStates before, Qt::WindowStates now)
{
    if ((before & Qt::WindowActive) || !(now & Qt::WindowActive))
        return;
    // Coming forward: a click into one of the window's boxes brought it (the click decides);
    // anything else (its tab, the menu, the quick bar, a window closed in front of it) gives the
    // keys back to the box the clerk left, once the window area has done with the focus.
    QWidget *focus = QApplication::focusWidget();
    const bool clicked = focus && m_window && m_window->isAncestorOf(focus) && FocusReasons::lastIn() == Qt::MouseFocusReason;
    m_giveBack = !clicked;
    if (m_comingForward)
        return;
    m_comingForward = true;
    QMetaObject::invokeMethod(this, [this] { cameForward(); }, Qt::QueuedConnection);
}

void KeysMemory::cameForward()
{
    m_comingForward = false;
    if (!frameActive() || !m_frame->isVisible() || !m_window)
        return;
    QWidget *focus = QApplication::focusWidget();
    const bool boxWaits = m_box && m_window->isAncestorOf(m_box) && m_box->isVisible() && m_box->isEnabled();
    if (m_giveBack && boxWaits && focus != m_box)
        m_box->setFocus(Qt::OtherFocusReason);
    else if (focus && m_window->isAncestorOf(focus) && focus->isVisible())
        m_box = focus;
}

// ---- the box the clerk was typing in ------------------------------------------------------

namespace {

int g_enterMoves = 0;

// The grid `w` is or stands in: the grid itself, its viewport, a cell's editor, the view of
// its frozen columns.
DataGrid *gridOf(QWidget *w)
{
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto *grid = qobject_cast<DataGrid *>(p))
            return grid;
    return nullptr;
}

// What a window keeps of the box its clerk types in.
class TypingRecord : public QObject
{
public:
    static TypingRecord *of(QWidget *window, bool make)
    {
        if (!window)
            return nullptr;
        auto *record = static_cast<TypingRecord *>(window->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
        if (!record && make) {
            record = new TypingRecord(window);
            record->setObjectName(name());
        }
        return record;
    }

    QPointer<QWidget> box;
    QPointer<DataGrid> grid; // the grid of a cell's editor

private:
    explicit TypingRecord(QObject *window) : QObject(window) {}
    static QString name() { return QStringLiteral("typingRecord"); }
};

// A key that types: a character, a deletion, a paste or a cut.
bool typesText(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
        return true;
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return true;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Set on a box while Enter's own move put the keys there and the clerk has done nothing in it.
const char *const reachedByEnterProperty = "keysReachedByEnter";
// Set on a widget while the keys are in it by the clerk's click.
const char *const chosenByClickProperty = "keysChosenByClick";

// Watches where the clerk puts the keys and types: each window's record follows.
class TypingWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        switch (e->type()) {
        case QEvent::FocusIn: {
            // Whether the clerk's click put the keys there; the focus merely coming back with
            // its window or from a drop-down leaves that as it was.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                w->setProperty(chosenByClickProperty, why == Qt::MouseFocusReason ? QVariant(true) : QVariant());
            if (!takesTypingKeys(w))
                break;
            if (g_enterMoves > 0) {
                w->setProperty(reachedByEnterProperty, true);
                break;
            }
            // The clerk's click or Tab, the program's own choice. The focus merely coming back
            // with its window or from a drop-down changes nothing about how the box got it.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                w->setProperty(reachedByEnterProperty, QVariant());
            if (!reachedByEnter(w))
                rememberTyping(w);
            break;
        }
        case QEvent::KeyPress:
            // A key goes to the focused widget first and then, unless taken, up its parents.
            if (w == QApplication::focusWidget() && typesText(static_cast<QKeyEvent *>(e)) && takesTypingKeys(w)) {
                w->setProperty(reachedByEnterProperty, QVariant());
                rememberTyping(w);
            }
            break;
        case QEvent::MouseButtonPress:
            if (w->hasFocus())
                w->setProperty(chosenByClickProperty, true);
            // A click into the box Enter reached makes it the clerk's own.
            if (w->hasFocus() && takesTypingKeys(w)) {
                w->setProperty(reachedByEnterProperty, QVariant());
                rememberTyping(w);
            }
            break;
        default:
            break;
        }
        return false;
    }
};

void watchTyping()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        auto *watch = new TypingWatch;
        watch->setParent(app);
        app->installEventFilter(watch);
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTyping)

bool takesTypingKeys(const QWidget *w)
{
    if (!w || qobject_cast<const QAbstractButton *>(w))
        return false;
    if (gridOf(const_cast<QWidget *>(w)))
        return true;
    if (auto *line = qobject_cast<const QLineEdit *>(w)) {
        if (auto *combo = qobject_cast<const QComboBox *>(line->parentWidget()); combo && combo->lineEdit() == line)
            return combo->isEditable();
        if (auto *spin = qobject_cast<const QAbstractSpinBox *>(line->parentWidget()))
            return !spin->isReadOnly();
        return !line->isReadOnly();
    }
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    return false;
}

QWidget *typingWindowOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<Form *>(p))
            return p;
        if (auto *frame = qobject_cast<QMdiSubWindow *>(p); frame && frame->widget())
            return frame->widget();
        if (p->isWindow())
            return p;
    }
    return nullptr;
}

void rememberTyping(QWidget *box)
{
    TypingRecord *record = TypingRecord::of(typingWindowOf(box), true);
    if (!record)
        return;
    DataGrid *grid = gridOf(box);
    // The grid stands for its viewport and its frozen columns; a cell's editor is kept with it.
    const auto *view = qobject_cast<const QAbstractItemView *>(box->parentWidget());
    const bool theGrid = qobject_cast<QAbstractItemView *>(box) || (view && view->viewport() == box);
    record->box = grid && theGrid ? grid : box;
    record->grid = grid;
}

bool reachedByEnter(const QWidget *box)
{
    return box && box->property(reachedByEnterProperty).toBool();
}

bool chosenByClick(const QWidget *box)
{
    return box && box->property(chosenByClickProperty).toBool();
}

QWidget *boxTypedIn(QWidget *w)
{
    QWidget *window = typingWindowOf(w);
    // The main window's own controls (its menu, quick bar, status bar) stand for the window in
    // front of its window area.
    if (window && window->isWindow())
        if (auto *area = window->findChild<QMdiArea *>(); area && area->currentSubWindow() && !area->isAncestorOf(w))
            window = area->currentSubWindow()->widget();
    const TypingRecord *record = TypingRecord::of(window, false);
    if (!record)
        return nullptr;
    if (record->box && !record->box->isHidden())
        return record->box;
    return record->grid;
}

EnterMove::EnterMove()
{
    ++g_enterMoves;
}

EnterMove::~EnterMove()
{
    --g_enterMoves;
}

} // namespace plat
