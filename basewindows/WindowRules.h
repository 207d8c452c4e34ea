// The decisions of the base windows, as plain functions and value types so
// that they can be checked without any widget: which data-set operation a
// window lets through in which edit mode, whether the user's rights hold a mask,
// and what the record editor and the bill window show in each state.
// The window classes only feed these with their current state and apply the
// answers to their actions and labels.
#pragma once

#include "KeskarExport.h"

#include <QList>
#include <QString>

namespace keskar {

// Same values as the shell's shared edit mode.
enum class Mode : int { Modify = 0, Insert = 1, Post = 2, Browse = 3 };

// Data-set operations a guard is asked about.
enum class DataOp { Insert, Edit, Post, Delete };

// ---- Rights ---------------------------------------------------------------

// Every bit of the mask must be held (1048 = 1024 + 16 + 8 needs all three).
KESKAR_EXPORT bool holdsAllBits(int popedom, int mask);

// ---- Guards ---------------------------------------------------------------

// List window (and picker): insert only in Insert, post only in Post, delete
// only in Modify; an edit started from a grid only in Modify, elsewhere only
// while the window's Edit action is enabled.
KESKAR_EXPORT bool listAllows(DataOp op, Mode mode, bool focusInGrid, bool editActionEnabled);

// Picker window: guards against the shared mode without the grid distinction.
KESKAR_EXPORT bool pickerAllows(DataOp op, Mode mode);

// Bill window, on its own state: header insert/edit in Modify or Insert, header
// post only in Post, header delete only in Modify; items may be inserted,
// edited or deleted in Modify or Insert, and posted always.
KESKAR_EXPORT bool billHeaderAllows(DataOp op, Mode billState);
KESKAR_EXPORT bool billItemAllows(DataOp op, Mode billState);

// ---- Edit-mode protocol -----------------------------------------------------

// What a list window publishes: Modify when Edit is enabled, then Insert when New is.
KESKAR_EXPORT QList<Mode> allowedModes(bool editEnabled, bool newEnabled);

// ---- Record editor ----------------------------------------------------------

enum class DsState { Inactive, Browse, Edit, Insert, SetKey };

struct EditorInput
{
    DsState state = DsState::Browse;
    bool bof = false;
    bool eof = false;
    int recNo = 0;
    int recordCount = 0;
    bool canEdit = false;
    bool canInsert = false;
    int saveInsertTag = 200; // the tag the save/new button had before
    // The save button only saves (the row input of a sheet): it keeps "&S保存" while
    // browsing, disabled, and never starts a new record.
    bool saveOnly = false;
};

struct EditorView
{
    bool shown = false;        // false: data set closed, nothing changes
    Mode edState = Mode::Browse;
    QString stateText;         // "状态:修改" (empty for set-key)
    bool stateRed = false;
    QString panelText;         // "状态:修改 [3/12]"
    QString okCaption, okHint;
    QString saveInsertCaption, saveInsertHint;
    int saveInsertImage = 0;
    int saveInsertTag = 200;
    bool saveInsertEnabled = false; // the button stays in its place when disabled
    bool cancelEnabled = false;
    QString cancelHint;
    QString exitHint;
    bool preEnabled = false;
    bool nextEnabled = false;
};

KESKAR_EXPORT EditorView editorView(const EditorInput &in);

// ---- Bill window --------------------------------------------------------------

struct BillInput
{
    bool masterOpen = false;
    bool masterEditing = false;   // header in edit, insert or set-key
    Mode billState = Mode::Browse;
    bool bof = true;
    bool eof = true;
    int headerCount = 0;
    // enabled states the rights gave (remembered once after the module id)
    bool oldNew = false, oldEdit = false, oldDelete = false, oldSearch = false,
         oldExport = false, oldPrint = false, oldAudit = false, oldUnAudit = false;
    bool auditVisible = true;
    bool unAuditVisible = true;
    bool hasTrans = false;        // header has a bTrans field
    bool trans = false;           // its value
    bool auditEnabled = false;    // current states, kept when not decided
    bool unAuditEnabled = false;
};

struct BillButtons
{
    bool toolbar = false;
    bool first = false, prior = false, next = false, last = false;
    bool newBill = false, edit = false, del = false, search = false, print = false,
         exportData = false, refresh = false, save = false, cancel = false,
         insertSub = false, deleteSub = false, audit = false, unAudit = false;
    QString stateText;   // "状态:浏览"
    bool stateRed = false;
    bool auditLabelVisible = false;
    QString auditLabel;  // "单据状态：已审核"
    bool auditLabelBlue = false;
};

KESKAR_EXPORT BillButtons billButtons(const BillInput &in);
KESKAR_EXPORT QString billStateText(Mode state);

} // namespace keskar
