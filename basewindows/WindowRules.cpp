// Guards, rights, the record editor's display and the bill window's matrix.
#include "WindowRules.h"

namespace keskar {

bool holdsAllBits(int popedom, int mask)
{
    // Popedom 1048 against mask 24 (16 + 8): 1048 & 24 = 24, held; popedom 1040 gives 16, not
    // held. A mask of 0 is always held.
    return (popedom & mask) == mask;
}

bool listAllows(DataOp op, Mode mode, bool focusInGrid, bool editActionEnabled)
{
    switch (op) {
    case DataOp::Insert: return mode == Mode::Insert;
    case DataOp::Post: return mode == Mode::Post;
    case DataOp::Delete: return mode == Mode::Modify;
    // Edit alone looks beyond the mode: from a grid it follows Modify, elsewhere the Edit action's
    // enabled state decides whatever the mode is.
    case DataOp::Edit: return focusInGrid ? mode == Mode::Modify : editActionEnabled;
    }
    // Reached only for a value outside the four operations.
    return false;
}

bool pickerAllows(DataOp op, Mode mode)
{
    switch (op) {
    case DataOp::Insert: return mode == Mode::Insert;
    case DataOp::Edit: return mode == Mode::Modify;
    case DataOp::Post: return mode == Mode::Post;
    case DataOp::Delete: return mode == Mode::Modify;
    }
    return false;
}

static bool editing(Mode m)
{
    return m == Mode::Modify || m == Mode::Insert;
}

bool billHeaderAllows(DataOp op, Mode s)
{
    switch (op) {
    case DataOp::Insert:
    // Header insert and edit both pass in either editing mode, unlike the list guard, which ties
    // each to one mode.
    case DataOp::Edit: return editing(s);
    case DataOp::Post: return s == Mode::Post;
    case DataOp::Delete: return s == Mode::Modify;
    }
    return false;
}

bool billItemAllows(DataOp op, Mode s)
{
    // Posting an item passes in every mode, Browse included; insert, edit and delete follow the
    // bill's editing state.
    return op == DataOp::Post ? true : editing(s);
}

QList<Mode> allowedModes(bool editEnabled, bool newEnabled)
{
    QList<Mode> m;
    if (editEnabled)
        m << Mode::Modify;
    if (newEnabled)
        m << Mode::Insert;
    return m;
}

EditorView editorView(const EditorInput &in)
{
    EditorView v;
    // A closed data set returns the default view with shown false, so the caller changes nothing.
    if (in.state == DsState::Inactive)
        return v;
    v.shown = true;
    QString cancelWord;
    QString exitHint;
    v.saveInsertTag = in.saveInsertTag;
    const bool changing = in.state == DsState::Edit || in.state == DsState::Insert
                          || in.state == DsState::SetKey;
    if (!changing) {
        v.edState = Mode::Browse;
        v.stateText = QStringLiteral("状态:浏览");
        cancelWord = QStringLiteral("取消");
        exitHint = QStringLiteral("退出");
        v.cancelEnabled = false;
        v.okCaption = QStringLiteral("&O确定");
        v.okHint = QStringLiteral("退出");
        if (in.saveOnly) {
            v.saveInsertCaption = QStringLiteral("&S保存");
            v.saveInsertImage = 3;
            v.saveInsertHint = QStringLiteral("保存记录");
            v.saveInsertTag = 100;
        } else {
            v.saveInsertCaption = QStringLiteral("&S新增");
            v.saveInsertImage = 0;
            v.saveInsertHint = QStringLiteral("新增一条记录");
            // Without insert rights the old tag stays; whether it is 100 or 200, the rule below
            // then disables the button while browsing.
            if (in.canInsert)
                v.saveInsertTag = 200;
        }
        v.preEnabled = !in.bof;
        v.nextEnabled = !in.eof;
    } else {
        if (in.state == DsState::Insert) {
            v.edState = Mode::Insert;
            v.stateText = QStringLiteral("状态:新增");
            v.stateRed = true;
            cancelWord = QStringLiteral("新增");
            exitHint = QStringLiteral("不保存新增记录并退出");
        } else if (in.state == DsState::Edit) {
            v.edState = Mode::Modify;
            v.stateText = QStringLiteral("状态:修改");
            v.stateRed = true;
            cancelWord = QStringLiteral("修改");
            exitHint = QStringLiteral("不保存修改记录并退出");
        } else {
            v.edState = Mode::Modify; // set-key shows no state text of its own
        }
        v.okCaption = QStringLiteral("&O保存退出");
        v.okHint = QStringLiteral("保存并退出");
        v.saveInsertCaption = QStringLiteral("&S保存");
        v.saveInsertImage = 3;
        v.saveInsertHint = QStringLiteral("保存记录");
        v.saveInsertTag = 100;
        v.cancelEnabled = true;
        v.preEnabled = false;
        v.nextEnabled = false;
    }
    // Tag 100 is enabled only while changing with canEdit, 200 follows canInsert, and any other
    // tag leaves the button disabled.
    if (v.saveInsertTag == 100)
        v.saveInsertEnabled = in.canEdit && changing;
    else if (v.saveInsertTag == 200)
        v.saveInsertEnabled = in.canInsert;
    // SetKey leaves the word empty, so it gets no cancel hint.
    v.cancelHint = cancelWord.isEmpty() ? QString()
                                        : QStringLiteral("取消[") + cancelWord + QStringLiteral("]记录");
    v.exitHint = exitHint;
    // For set-key the panel starts with the empty state text, as " [3/12]".
    v.panelText = v.stateText + QStringLiteral(" [") + QString::number(in.recNo) + QLatin1Char('/')
                  + QString::number(in.recordCount) + QLatin1Char(']');
    return v;
}

QString billStateText(Mode state)
{
    switch (state) {
    case Mode::Browse: return QStringLiteral("状态:浏览");
    case Mode::Insert: return QStringLiteral("状态:新增");
    case Mode::Modify: return QStringLiteral("状态:修改");
    case Mode::Post: return QStringLiteral("状态:提交记录");
    }
    return QString();
}

BillButtons billButtons(const BillInput &in)
{
    BillButtons b;
    // Editing and browsing both need an open header; when it is closed, save, cancel and edit are
    // off while new and refresh may stay on.
    const bool editing = in.masterOpen && in.masterEditing;
    const bool browsing = in.masterOpen && !in.masterEditing;
    const bool browseState = in.billState == Mode::Browse;
    b.toolbar = in.masterOpen;
    b.first = browseState && !in.bof;
    // Prior and next need at least two bills; first and last only need the cursor off the matching
    // end.
    b.prior = browseState && in.headerCount >= 2 && !in.bof;
    b.next = browseState && in.headerCount >= 2 && !in.eof;
    b.last = browseState && !in.eof;
    b.newBill = in.oldNew && !editing;
    b.edit = in.oldEdit && browsing && in.headerCount >= 1;
    b.del = in.oldDelete && !editing && in.headerCount >= 1;
    b.search = in.oldSearch && !editing;
    b.print = in.oldPrint && !editing;
    b.exportData = in.oldExport && !editing;
    b.refresh = !editing;
    b.save = editing;
    b.cancel = editing;
    b.insertSub = in.billState == Mode::Modify || in.billState == Mode::Insert;
    b.deleteSub = b.insertSub;
    b.audit = in.auditEnabled;
    b.unAudit = in.unAuditEnabled;
    const bool canDecide = in.masterOpen && in.headerCount >= 1 && browseState;
    // The audit buttons keep their current state unless they are visible and the header has a
    // bTrans field; then an unaudited bill may be audited and an audited one unaudited, only while
    // browsing a shown bill with the right.
    if (in.auditVisible && in.hasTrans)
        b.audit = !in.trans && canDecide && in.oldAudit;
    if (in.unAuditVisible && in.hasTrans)
        b.unAudit = in.trans && canDecide && in.oldUnAudit;
    // No bill shown (an empty list, the last one deleted): nothing to audit or unaudit.
    if (!in.masterOpen || in.headerCount < 1)
        b.audit = b.unAudit = false;
    b.stateText = billStateText(in.billState);
    b.stateRed = in.billState == Mode::Insert || in.billState == Mode::Modify;
    // Without a trans field the audit label stays hidden with no text.
    if (in.hasTrans) {
        b.auditLabelVisible = true;
        b.auditLabel = in.trans ? QStringLiteral("单据状态：已审核") : QStringLiteral("单据状态：未审核");
        b.auditLabelBlue = in.trans;
    }
    return b;
}

} // namespace keskar
