// A box refuses, as it is left, what its record cannot hold: a number past its column's size, a
// code that names nothing, a date out of its record's order. The size comes with the field from
// the packet (the platform's rule); the code and the order are the record's rules (RecordRules)
// made the fields' own. A bound box and a grid cell alike say why once, keep the keys with the
// text selected, and the field keeps its value, so nothing is worked out of the refused text;
// the keys typed next replace it. The save finds a record stored before the rules held.
#include "SaveChecks.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "ErrorHandlerScope.h"
#include "Form.h"
#include "MessagesTakeFocus.h"

#include <QApplication>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Keys as the clerk types them, a Chinese character arriving as the input method's committed text.
void typeOn(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(w, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(w, &commit);
        }
    }
}

// A price line with a pump type, a price (numeric(12,2)) and the days it runs from and to.
plat::DataPacket linePacket()
{
    plat::DataPacket p;
    p.fields << plat::FieldDef{QStringLiteral("ctname"), plat::FieldType::Text, 20}
             << plat::FieldDef{QStringLiteral("price"), plat::FieldType::Decimal, 0, 12, 2}
             << plat::FieldDef{QStringLiteral("start"), plat::FieldType::DateTime}
             << plat::FieldDef{QStringLiteral("finish"), plat::FieldType::DateTime};
    p.appendRow({plat::Variant(QStringLiteral("37米")), plat::Variant(18.0), plat::Variant::fromDate(QDate(2024, 3, 5)),
                 plat::Variant::fromDate(QDate(2024, 3, 9))});
    return p;
}

keskar::RecordRules lineRules()
{
    return keskar::RecordRules()
        .codeNames("ctname", QStringLiteral("泵式"),
                   [](const QString &name) { return name == QStringLiteral("37米") || name == QStringLiteral("52米"); })
        .endNotBeforeStart("start", QStringLiteral("开始日期"), "finish", QStringLiteral("结束日期"));
}

// The record's boxes above a grid of the same lines.
struct LineWindow
{
    LineWindow()
    {
        for (plat::ClientDataSet *ds : {&record, &lines}) {
            ds->loadPacket(linePacket());
            ds->fieldByName(QStringLiteral("price")).setDisplayLabel(QStringLiteral("价格"));
            lineRules().applyTo(*ds);
        }
        auto *layout = new QVBoxLayout(&window);
        auto *form = new QFormLayout;
        layout->addLayout(form);
        const auto place = [&](auto *box, const char *field, const QString &label) {
            box->setDataField(&record, QLatin1String(field));
            form->addRow(label, box);
            return box;
        };
        pump = place(new plat::DbEdit, "ctname", QStringLiteral("泵式"));
        price = place(new plat::DbNumberEdit, "price", QStringLiteral("价格"));
        start = place(new plat::DbDateEdit, "start", QStringLiteral("开始日期"));
        finish = place(new plat::DbDateEdit, "finish", QStringLiteral("结束日期"));
        grid = new plat::DataGrid;
        grid->setDataSet(&lines);
        layout->addWidget(grid);
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QWidget *typeInto(QWidget *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        typeOn(box, text);
        return box;
    }
    QWidget *typeIntoCell(const char *field, const QString &text)
    {
        const QModelIndex cell = grid->model()->index(0, grid->columnOfField(QLatin1String(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid->viewport(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeOn(QApplication::focusWidget(), text);
        return QApplication::focusWidget();
    }

    plat::ClientDataSet record, lines;
    plat::Form window;
    plat::DbEdit *pump;
    plat::DbNumberEdit *price;
    plat::DbDateEdit *start, *finish;
    plat::DataGrid *grid;
};

QString fieldText(plat::ClientDataSet &ds, const char *field)
{
    const plat::Field &f = ds.fieldByName(QLatin1String(field));
    return f.type() == plat::FieldType::DateTime ? f.asDateTime().date().toString(Qt::ISODate) : f.asString();
}

} // namespace

TEST(RecordRules, ABoxRefusesAsItIsLeftWhatItsRecordCannotHold)
{
    LineWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    struct Row
    {
        const char *name;
        std::function<QWidget *(const QString &)> type;
        QString refused, message, mended;
        plat::ClientDataSet *ds;
        const char *field;
        QString taken; // the field once the mended text went in
    };
    const Row rows[] = {
        {"a price past its column's size", [&](const QString &t) { return w.typeInto(w.price, t); }, QStringLiteral("99999999999"),
         QStringLiteral("[价格]的值99999999999太大,不能保存:该项目最多10位整数."), QStringLiteral("2800"), &w.record, "price",
         QStringLiteral("2800")},
        {"a price past its column's size, in a cell", [&](const QString &t) { return w.typeIntoCell("price", t); },
         QStringLiteral("280012001800"), QStringLiteral("[价格]的值280012001800太大,不能保存:该项目最多10位整数."), QStringLiteral("2800"),
         &w.lines, "price", QStringLiteral("2800")},
        {"a pump type that names none", [&](const QString &t) { return w.typeInto(w.pump, t); }, QStringLiteral("52"),
         QStringLiteral("泵式[52]不存在,请重新输入或选择!"), QStringLiteral("52米"), &w.record, "ctname", QStringLiteral("52米")},
        {"a pump type that names none, in a cell", [&](const QString &t) { return w.typeIntoCell("ctname", t); }, QStringLiteral("37"),
         QStringLiteral("泵式[37]不存在,请重新输入或选择!"), QStringLiteral("52米"), &w.lines, "ctname", QStringLiteral("52米")},
        {"an end before its start", [&](const QString &t) { return w.typeInto(w.finish, t); }, QStringLiteral("2024-03-01"),
         QStringLiteral("结束日期不能早于开始日期!"), QStringLiteral("2024-03-06"), &w.record, "finish", QStringLiteral("2024-03-06")},
        {"a start after its end", [&](const QString &t) { return w.typeInto(w.start, t); }, QStringLiteral("2024-03-20"),
         QStringLiteral("结束日期不能早于开始日期!"), QStringLiteral("2024-03-01"), &w.record, "start", QStringLiteral("2024-03-01")},
        {"an end before its start, in a cell", [&](const QString &t) { return w.typeIntoCell("finish", t); }, QStringLiteral("2024-03-01"),
         QStringLiteral("结束日期不能早于开始日期!"), QStringLiteral("2024-03-06"), &w.lines, "finish", QStringLiteral("2024-03-06")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QStringList told;
        const ErrorHandlerScope errors([&](std::exception_ptr e) { told << plat::exceptionText(e); });
        const QString before = fieldText(*r.ds, r.field);
        {
            const MessagesTakeFocus boxes;
            QWidget *typing = r.type(r.refused);
            QTest::keyClick(typing, Qt::Key_Tab);
            QCoreApplication::processEvents();
            ASSERT_EQ(told.size(), 1) << "said once: " << told.join(u'\n').toStdString();
            EXPECT_EQ(told[0], r.message);
            ASSERT_EQ(QApplication::focusWidget(), typing) << "the box keeps the keys";
            auto *line = qobject_cast<QLineEdit *>(typing);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->selectedText(), r.refused) << "its text selected";
            EXPECT_EQ(fieldText(*r.ds, r.field), before) << "the field keeps its value";
        }
        typeOn(QApplication::focusWidget(), r.mended);
        EXPECT_TRUE(plat::commitEditors(&w.window));
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(fieldText(*r.ds, r.field), r.taken) << "the keys typed next replaced the refused text";
        w.record.cancel();
        w.lines.cancel();
    }

    // A line stored before the rules held is refused at its save, naming the box to mend.
    plat::DataPacket old = linePacket();
    old.cells[0] = plat::Variant(QStringLiteral("37"));
    plat::ClientDataSet stored;
    stored.loadPacket(old);
    const keskar::SaveRefusal r = lineRules().check(stored);
    EXPECT_EQ(r.message, QStringLiteral("泵式[37]不存在,请重新输入或选择!"));
    EXPECT_EQ(r.field, QStringLiteral("ctname"));
}
