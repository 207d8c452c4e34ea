// The parts of one road the sweep's walking and its checks share (internal to the sweep).
#pragma once

#include "Sweep.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace plat {
class ClientDataSet;
class DataGrid;
}

namespace sweep {

// SWEEP_TRACE=1: each road and probe printed as it runs.
bool trace();

// A text as a failure row quotes it (“…”, on one line), and what the seam said on a road.
QString quoted(const QString &s);
QString saidText(const Seam &seam);

enum class RoadKind {
    Leave,     // a key or click that leaves the box: the box keeps the keys
    Caret,     // an arrow that may only move the caret inside the box
    Command,   // a command that takes what is typed first
    Cancel,    // a command that drops what is typed (取消, 放弃)
    Close,     // a command or road that closes the window
    EscKey,    // Esc: a cell's undo, a window's exit, or nothing
    Switch,    // another window forward, and back
    MenuTitle, // a title of the main menu opened and closed
    Lock,      // a window run modally over the box and gone (the lock, 重新登录 answered 否): the keys come back, the text selected
    Relogon,
    Exit,
};

// The live state one road works on.
struct Sweep::Ctx
{
    QPointer<QWidget> window;
    QPointer<QWidget> box;         // the box typed into (a cell: its grid)
    QPointer<plat::DataGrid> grid; // a cell's grid
    int row = -1;
    int column = -1;
    QPointer<QWidget> typing; // the widget the keys went to
    QString text;             // what was typed
    QString before;           // the field's value before the typing
    plat::ClientDataSet *ds = nullptr;
    QString field;
    int recNo = 0;
    bool inMdi = false;
    QPointer<QWidget> clicked; // the box a click went to
    QStringList sets;          // the window's data sets as they were before the road
    QPointer<QWidget> switched; // another window that came forward on a switching road (before it went back)
    QPointer<QWidget> heldBy;   // a modal window minimised out of sight while it held the program
};

struct Sweep::Road
{
    QString name;
    RoadKind kind = RoadKind::Leave;
    std::function<bool(Ctx &)> run; // false: the road is not there now (nothing was done)
    // The state of the program the road starts from, set before the text is typed (another
    // window open behind the one swept, or not open at all); may be empty.
    std::function<void(QWidget *window)> setUp;
};

} // namespace sweep
