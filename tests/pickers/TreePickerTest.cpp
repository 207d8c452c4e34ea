// Department, warehouse and goods-kind pickers against the server fixture.
#include "CodeTree.h"
#include "Fixture.h"
#include "TestReading.h"
#include "ScriptedDialogs.h"
#include "TreePickers.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using ormalt::CodeTreeBuilder;

namespace {
// "code<parentcode" of every node of the picker's tree, in display order.
QStringList treeShape(QTreeWidget *tree)
{
    // Visits the items depth-first in display order. A top-level item has an empty parent part:
    // "001" gives "001<" and its child gives "001002<001".
    QStringList r;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString p = (*it)->parent() ? (*it)->parent()->data(0, CodeTreeBuilder::CodeRole).toString() : QString();
        r << (*it)->data(0, CodeTreeBuilder::CodeRole).toString() + QLatin1Char('<') + p;
    }
    return r;
}

void choose(QTreeWidget *tree, const QString &code)
{
    // Finds the node by its CodeRole code. A failed ASSERT_NE here returns from choose only, so
    // the test carries on without a selection but is already marked failed.
    QTreeWidgetItem *it = CodeTreeBuilder::findItem(tree, code);
    ASSERT_NE(it, nullptr) << code.toStdString();
    // Sets both the current item and the selection, as a click would.
    tree->setCurrentItem(it);
    it->setSelected(true);
}
} // namespace

// Unlike the dialog fixture, this one does not check dialogs in TearDown, so each test calls
// done() itself.
class TreePickerTest : public PickerTest
{
protected:
    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    // Reads what a picker stored in the run info under the application path, by form class and
    // key.
    QString runInfo(const QString &section, const QString &key) { return testsupport::runInfo(shell->cf.appPath, section, key); }
};

TEST_F(TreePickerTest, DepartmentTreeHonoursTheAccessList)
{
    // With ckAcc true every department row is offered. With it false only the codes in the
    // semicolon list are offered, and a node whose parent is not offered goes to the top level.
    struct Case
    {
        bool ckAcc;
        QString list;
        QStringList shape;
    } cases[] = {
        {true, {}, {"001<", "001002<001", "003<", "003001<003"}},  // every row, system row left out
        {false, "001;003", {"001<", "003<"}},
        {false, "001002;003001", {"001002<", "003001<"}},          // parents not offered: top level
        {false, "003;003001", {"003<", "003001<003"}},
    };
    for (const Case &c : cases) {
        shell->logon.bCkAcc = c.ckAcc;
        shell->logon.ckAcclst = c.list;
        QStringList shape;
        // The handler only records the tree shape and cancels, so nothing is chosen.
        dialogs.expectDialog(QStringLiteral("TFmSelectDepartInfo"), [&](QWidget *w) {
            shape = treeShape(static_cast<TFmSelectDepartInfo *>(w)->TreeView1);
            return plat::mrCancel;
        });
        auto *f = new TFmSelectDepartInfo;
        QString id = QStringLiteral("keep"), name = QStringLiteral("keep");
        EXPECT_FALSE(f->SelectDepartInfo(id, name));
        EXPECT_EQ(shape, c.shape) << c.list.toStdString();
        EXPECT_EQ(id, QStringLiteral("keep"));
        EXPECT_EQ(name, QStringLiteral("keep"));
    }
    EXPECT_TRUE(dialogs.done());
    // After four cancellations nothing is stored under deptid.
    EXPECT_EQ(runInfo("TFmSelectDepartInfo", "deptid"), QString());  // cancelling remembers nothing
}

TEST_F(TreePickerTest, ChoosingReturnsTheNodeAndIsRememberedForTheNextOpening)
{
    dialogs.expectDialog(QStringLiteral("TFmSelectDepartInfo"), [&](QWidget *w) {
        auto *f = static_cast<TFmSelectDepartInfo *>(w);
        // On the first opening nothing is stored yet, so no node is current.
        EXPECT_EQ(f->TreeView1->currentItem(), nullptr);
        choose(f->TreeView1, QStringLiteral("003001"));
        // Triggering the choose action accepts the current node. The handler returns mrOk as well.
        f->ActExit->trigger();  // "&X选择"
        return plat::mrOk;
    });
    QString id, name;
    EXPECT_TRUE((new TFmSelectDepartInfo)->SelectDepartInfo(id, name));
    EXPECT_EQ(id, QStringLiteral("003001"));
    // name comes back without the code.
    EXPECT_EQ(name, QStringLiteral("班组"));
    // The chosen code is stored under deptid, and the next opening reads it.
    EXPECT_EQ(runInfo("TFmSelectDepartInfo", "deptid"), QStringLiteral("003001"));

    // next opening selects it; OK without touching returns it again
    dialogs.expectDialog({}, [&](QWidget *w) {
        auto *f = static_cast<TFmSelectDepartInfo *>(w);
        // The stored code is made current when the picker opens.
        EXPECT_EQ(f->TreeView1->currentItem()->data(0, CodeTreeBuilder::CodeRole).toString(), QStringLiteral("003001"));
        return plat::mrOk;
    });
    // id is cleared first, so the value returned must come from the preselected node.
    id.clear();
    EXPECT_TRUE((new TFmSelectDepartInfo)->SelectDepartInfo(id, name));
    EXPECT_EQ(id, QStringLiteral("003001"));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(TreePickerTest, WarehouseOnlyFormAndEmptyChoiceRefused)
{
    QStringList shape;
    QString caption;
    dialogs.expectDialog(QStringLiteral("TFmSelectDepartInfo"), [&](QWidget *w) {
        auto *f = static_cast<TFmSelectDepartInfo *>(w);
        shape = treeShape(f->TreeView1);
        caption = f->windowTitle();
        // Enter with nothing selected says so and the picker stays open.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Sends the Return key straight to the tree while no node is selected.
        QCoreApplication::sendEvent(f->TreeView1, &enter);
        // The picker stays open, with modalResult still mrNone, and an info message asks for a
        // warehouse first.
        EXPECT_EQ(f->modalResult(), plat::mrNone);
        EXPECT_TRUE(shell->cf.messages.contains(QStringLiteral("info:请先选择仓库!"))) << shell->cf.messages.join(u',').toStdString();
        // Returning OK with no selection still makes SelectDepartInfo return false.
        return plat::mrOk;  // nothing selected
    });
    QString id = QStringLiteral("keep"), name = QStringLiteral("keep");
    EXPECT_FALSE((new TFmSelectDepartInfo)->SelectDepartInfo(id, name, true));
    // Only the warehouses 003 and 001002 appear, both at the top level because their parents are
    // not warehouses. They are ordered by code length and then by code, so 003 comes first.
    EXPECT_EQ(shape, (QStringList{"003<", "001002<"}));  // by code length, then code
    EXPECT_EQ(caption, QStringLiteral("选择仓库..."));
    EXPECT_EQ(id, QStringLiteral("keep"));

    // On the second opening, with false, all four nodes appear, but the caption stays the
    // warehouse one and the Enter prompt asks for a department.
    dialogs.expectDialog({}, [&](QWidget *w) {
        auto *f = static_cast<TFmSelectDepartInfo *>(w);
        shape = treeShape(f->TreeView1);
        caption = f->windowTitle();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(f->TreeView1, &enter);
        // The department prompt is the last message recorded.
        EXPECT_EQ(shell->cf.messages.value(shell->cf.messages.size() - 1), QStringLiteral("info:请先选择部门!"));
        return plat::mrCancel;
    });
    EXPECT_FALSE((new TFmSelectDepartInfo)->SelectDepartInfo(id, name, false));
    EXPECT_EQ(shape.size(), 4);
    EXPECT_EQ(caption, QStringLiteral("选择仓库..."));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(TreePickerTest, KindPickerOffersActiveKindsAndRemembersTheChoice)
{
    QStringList shape;
    dialogs.expectDialog(QStringLiteral("TFmSelectMainkindsInfo"), [&](QWidget *w) {
        auto *f = static_cast<TFmSelectMainkindsInfo *>(w);
        shape = treeShape(f->TreeView1);
        choose(f->TreeView1, QStringLiteral("001001"));
        return plat::mrOk;
    });
    QString id, name;
    EXPECT_TRUE((new TFmSelectMainkindsInfo)->SelectMainKinds(id, name));
    // 002001 sits at the top level because no 002 node is offered.
    EXPECT_EQ(shape, (QStringList{"001<", "001001<001", "002001<"}));
    EXPECT_EQ(id, QStringLiteral("001001"));
    EXPECT_EQ(name, QStringLiteral("管件"));
    EXPECT_EQ(runInfo("TFmSelectMainkindsInfo", "kindid"), QStringLiteral("001001"));

    dialogs.expectDialog({}, [&](QWidget *w) {
        auto *f = static_cast<TFmSelectMainkindsInfo *>(w);
        // Items are captioned "[code]name".
        EXPECT_EQ(f->TreeView1->currentItem()->text(0), QStringLiteral("[001001]管件"));
        return plat::mrCancel;
    });
    id = QStringLiteral("keep");
    // Cancelling the second opening leaves id as it was.
    EXPECT_FALSE((new TFmSelectMainkindsInfo)->SelectMainKinds(id, name));
    EXPECT_EQ(id, QStringLiteral("keep"));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(TreePickerTest, DepartmentNodesCarryImagesForKindAndSelectedState)
{
    dialogs.expectDialog(QStringLiteral("TFmSelectDepartInfo"), [&](QWidget *w) {
        auto *f = static_cast<TFmSelectDepartInfo *>(w);
        // Renders a node's icon at 16x16 in the given mode so images can be compared by pixels. A
        // missing node gives a null image, so the checks fail instead of crashing.
        auto image = [&](const QString &code, QIcon::Mode mode) {
            QTreeWidgetItem *it = CodeTreeBuilder::findItem(f->TreeView1, code);
            EXPECT_NE(it, nullptr) << code.toStdString();
            return it ? it->icon(0).pixmap(16, 16, mode).toImage() : QImage();
        };
        // every node has an image; departments (001, 003001) share one, warehouses (003, 001002) another
        for (const char *code : {"001", "001002", "003", "003001"})
            EXPECT_FALSE(image(QString::fromLatin1(code), QIcon::Normal).isNull()) << code;
        EXPECT_EQ(image("001", QIcon::Normal), image("003001", QIcon::Normal));
        EXPECT_EQ(image("003", QIcon::Normal), image("001002", QIcon::Normal));
        // Departments and warehouses must look different.
        EXPECT_NE(image("001", QIcon::Normal), image("003", QIcon::Normal));
        // a selected node shows its selected image
        EXPECT_NE(image("001", QIcon::Selected), image("001", QIcon::Normal));
        EXPECT_NE(image("003", QIcon::Selected), image("003", QIcon::Normal));
        return plat::mrCancel;
    });
    QString id, name;
    EXPECT_FALSE((new TFmSelectDepartInfo)->SelectDepartInfo(id, name));
    EXPECT_TRUE(dialogs.done());
}

TEST_F(TreePickerTest, OpensOverTheCallingWindowAndADoubleClickChooses)
{
    // A visible, active host at a known geometry. The picker is expected to open centred on it.
    QWidget host;
    host.setGeometry(400, 300, 600, 400);
    host.show();
    QApplication::setActiveWindow(&host);
    QPoint offCentre(-1, -1);
    dialogs.expectDialog(QStringLiteral("TFmSelectDepartInfo"), [&](QWidget *w) {
        auto *f = static_cast<TFmSelectDepartInfo *>(w);
        // The offset between the two frame centres, measured while the picker is shown.
        offCentre = f->frameGeometry().center() - host.frameGeometry().center();
        QTreeWidgetItem *it = CodeTreeBuilder::findItem(f->TreeView1, QStringLiteral("001002"));
        // If the node is missing the handler cancels, and the test fails on the id check.
        if (!it)
            return int(plat::mrCancel);
        // Scrolling first makes the item's visual rect valid for the clicks.
        f->TreeView1->scrollToItem(it);
        const QPoint at = f->TreeView1->visualItemRect(it).center();
        // A user's double-click: press, release, double-click, release.
        const QEvent::Type steps[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                      QEvent::MouseButtonRelease};
        for (QEvent::Type type : steps) {
            // The press and the double-click hold the left button. Each release holds none.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            // The position is in viewport coordinates, with its global equivalent beside it.
            QMouseEvent e(type, QPointF(at), f->TreeView1->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(f->TreeView1->viewport(), &e);
            // Once the picker has closed, no further events are sent to it.
            if (f->modalResult() != plat::mrNone)
                break;
        }
        return f->modalResult();
    });
    QString id, name;
    EXPECT_TRUE((new TFmSelectDepartInfo)->SelectDepartInfo(id, name));
    EXPECT_EQ(id, QStringLiteral("001002"));
    // Allows up to 4 pixels of combined x and y offset for rounding in the frame geometry.
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
}

// Esc closes a tree picker as 取消 does, on its first opening too (the picker made anew by the
// common functions, its creation still to come), and nothing is chosen or remembered.
TEST_F(TreePickerTest, EscClosesATreePickerOnItsFirstOpening)
{
    // The pickers covered are the warehouse form, the department form and the kind picker, each
    // created anew on its first opening.
    const struct
    {
        const char *cls;
        const char *node; // chosen before Esc: an Esc passed over would choose it
        std::function<bool(QString &, QString &)> run;
    } pickers[] = {
        {"TFmSelectDepartInfo", "001002", [](QString &id, QString &name) { return (new TFmSelectDepartInfo)->SelectDepartInfo(id, name, true); }},
        {"TFmSelectDepartInfo", "001002", [](QString &id, QString &name) { return (new TFmSelectDepartInfo)->SelectDepartInfo(id, name); }},
        {"TFmSelectMainkindsInfo", "001001", [](QString &id, QString &name) { return (new TFmSelectMainkindsInfo)->SelectMainKinds(id, name); }},
    };
    for (const auto &p : pickers) {
        SCOPED_TRACE(p.cls);
        int closedBy = plat::mrNone;
        dialogs.expectDialog(QString::fromLatin1(p.cls), [&](QWidget *w) {
            auto *f = static_cast<TFmSelectTreeBase *>(w);
            choose(f->TreeView1, QString::fromLatin1(p.node));
            // QTest::keyClick sends the press and release to the tree, so Esc must be handled from
            // there.
            QTest::keyClick(f->TreeView1, Qt::Key_Escape);
            closedBy = f->modalResult();
            // If Esc left the picker open, the handler closes it with OK. The miss then shows in
            // closedBy, and the chosen node would come back in id.
            return closedBy == plat::mrNone ? int(plat::mrOk) : closedBy; // Esc ignored: the window stays
        });
        QString id = QStringLiteral("keep"), name = QStringLiteral("keep");
        EXPECT_FALSE(p.run(id, name));
        EXPECT_EQ(closedBy, plat::mrCancel) << "Esc leaves the picker open";
        EXPECT_EQ(id, QStringLiteral("keep"));
    }
    EXPECT_TRUE(dialogs.done());
}
