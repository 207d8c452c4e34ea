// Small windows a test opens in the shell in place of business windows, for the rules that
// hold for every window the shell hosts (switching between windows, relogon, the program's
// exit): a record of typed boxes and a close that asks about what it holds, built from the
// platform's own boxes only.
//
//   static const ClassRegistrar standIns{ComponentClass{"TFmStandIn", &standin::makeRecord}};
//   auto *w = qobject_cast<standin::RecordWindow *>(main->OpenModule("ShellAlpha.bpl", "TFmStandIn", id, false));
//
// The record: 部门 (a typed code; "ZZ" names nothing and is refused as a code the server does not
// know is), the read-only 部门名称 beside it that the code fills, 领用人 (the next box) and 数量
// (a number). While the record holds a change its close asks, as `question` says: "数据已修改,是否
// 保存?" (是 stores it into `stored`, 否 drops it, 取消 keeps the window) or "正在编辑资料中,是否要
// 退出?" (是 drops it, 否 keeps the window). A refused text is said once by the close step, and
// the question follows.
#pragma once

#include "Abort.h"
#include "ClientDataSet.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "Form.h"
#include "MainIntf.h"

#include <QFormLayout>
#include <QStringList>

namespace standin {

class RecordWindow : public plat::Form, public virtual ICommon
{
public:
    explicit RecordWindow(QWidget *parent, const QString &className = QStringLiteral("TFmStandIn"))
        : plat::Form(parent), m_className(className)
    {
        setWindowTitle(className);
        setProperty("closeAsksAboutTyping", true);
        using plat::FieldDef;
        using plat::FieldType;
        record.createDataSet({FieldDef{QStringLiteral("Deptid"), FieldType::Text, 10},
                              FieldDef{QStringLiteral("DeptName"), FieldType::Text, 20},
                              FieldDef{QStringLiteral("EmpNo"), FieldType::Text, 10},
                              FieldDef{QStringLiteral("Qty"), FieldType::Integer, 4}});
        record.fieldByName(QStringLiteral("Deptid")).setDisplayLabel(QStringLiteral("部门"));
        record.fieldByName(QStringLiteral("Qty")).setDisplayLabel(QStringLiteral("数量"));
        record.appendRecord({plat::Variant(QStringLiteral("01")), plat::Variant(QStringLiteral("办公室")),
                             plat::Variant(QStringLiteral("0001")), plat::Variant(1)});
        record.mergeChangeLog();
        record.first();
        // A typed code is looked up as the box is left: one that names nothing is refused.
        record.onFieldValidate(QStringLiteral("Deptid"), [this](plat::Field &, plat::Variant &value) {
            const QString code = value.toString().trimmed();
            if (code == QStringLiteral("ZZ")) {
                // As a business window refuses it: its own error box, then a silent abort.
                plat::messageBox(QStringLiteral("部门[ZZ]不存在,请重新输入或选择!"), QStringLiteral("错误"),
                                 plat::MbOk | plat::MbIconError, this);
                plat::abortSilently();
            }
            record.fieldByName(QStringLiteral("DeptName")).setValue(plat::Variant(QStringLiteral("部门") + code));
        });
        auto *form = new QFormLayout(this);
        const auto box = [&](plat::DbEdit *e, const char *field, const QString &label) {
            e->setObjectName(QString::fromLatin1(field));
            e->setDataField(&record, QString::fromLatin1(field));
            form->addRow(label, e);
            return e;
        };
        code = box(new plat::DbEdit(this), "Deptid", QStringLiteral("部门"));
        codeName = box(new plat::DbEdit(this), "DeptName", QStringLiteral("部门名称"));
        codeName->setReadOnly(true);
        person = box(new plat::DbEdit(this), "EmpNo", QStringLiteral("领用人"));
        qty = box(new plat::DbNumberEdit(this), "Qty", QStringLiteral("数量"));
        resize(360, 220);
    }

    plat::Variant DoAnything(const plat::Variant &, const plat::Variant &, const plat::Variant &) override { return {}; }
    QString GetClassNameEx() override { return m_className; }
    int GetFlag() override { return 0; }
    bool QueryInterface(const IID &iid, void **out) override { return QueryInterfaces<>(this, iid, out); }

    enum class Question { SaveChanges, LeaveEditing };
    Question question = Question::SaveChanges;
    // The values 是 stored at the close, each as "Deptid|Qty".
    QStringList *stored = nullptr;

    plat::ClientDataSet record;
    plat::DbEdit *code, *codeName, *person, *qty;

protected:
    bool onCloseQuery() override
    {
        const bool changed = record.state() != plat::DataSetState::Browse || record.changeCount() > 0;
        if (!changed)
            return true;
        if (question == Question::LeaveEditing)
            return plat::messageBox(QStringLiteral("正在编辑资料中,是否要退出?"), QStringLiteral("提示信息"),
                                    plat::MbYesNo | plat::MbIconQuestion, this)
                   == plat::IdYes;
        switch (plat::messageBox(QStringLiteral("数据已修改,是否保存?"), QStringLiteral("提示信息"),
                                 plat::MbYesNoCancel | plat::MbIconQuestion, this)) {
        case plat::IdYes:
            if (record.state() != plat::DataSetState::Browse)
                record.post();
            if (stored)
                *stored << record.fieldByName(QStringLiteral("Deptid")).asString() + QLatin1Char('|')
                               + record.fieldByName(QStringLiteral("Qty")).asString();
            record.mergeChangeLog();
            return true;
        case plat::IdNo:
            return true;
        default:
            return false;
        }
    }

private:
    QString m_className;
};

} // namespace standin
