// The payroll report base: filter lists, quoted fragments, report variables and
// the period guard, against a fake shell that answers the look-ups.
#include "BaseWageRep.h"
#include "Fixture.h"

#include "DataGrid.h"
#include "ImageList.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

// OpenDataSet counts its calls and loads one fixed wage row instead of querying, then builds the
// hidden grid's columns from that row's fields.
class TFmTestWageRep : public TBaseWageRep
{
    Q_OBJECT
public:
    using TBaseWageRep::TBaseWageRep;
    int opened = 0;
    void OpenDataSet() override
    {
        ++opened;
        AdsWage->loadPacket(textPacket({QStringLiteral("EmpNo"), QStringLiteral("A01")},
                                       {{QStringLiteral("007"), QStringLiteral("1")}}));
        demogrid->buildColumnsFromFields();
    }
};

class WageRepTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The fake answers by substring, and the first matching branch wins, so the order of the
        // checks matters.
        shell->getData = [this](const QString &sql) -> plat::Variant {
            auto pv = [](const QStringList &f, const QList<QStringList> &r) {
                return FakeMainForm::packetVariant(textPacket(f, r));
            };
            // The departments arrive out of order, with 003 after its child 003001, so the tree
            // cannot rely on the query order.
            if (sql.contains(QStringLiteral("from Depart")))
                return pv({QStringLiteral("DepartId"), QStringLiteral("CName")},
                          {{QStringLiteral("003001"), QStringLiteral("一队")}, {QStringLiteral("001"), QStringLiteral("总部")},
                           {QStringLiteral("001002"), QStringLiteral("财务")}, {QStringLiteral("003"), QStringLiteral("车队")}});
            if (sql.contains(QStringLiteral("ygxz")))
                return pv({QStringLiteral("ygxz")}, {{QStringLiteral("正式")}, {QStringLiteral("临时")}});
            // The spaces and the empty piece give four pay-method entries once the blank first
            // entry is added.
            if (sql.contains(QStringLiteral("'Gzfs'")))
                return pv({QStringLiteral("ColumnVals")}, {{QStringLiteral(" 现金,,银行 ")}});
            if (sql.contains(QStringLiteral("ItemType='R'")))
                return pv({QStringLiteral("ColumnEName"), QStringLiteral("ColumnVals")},
                          {{QStringLiteral("BM"), QStringLiteral("x")}, {QStringLiteral("zj"), QStringLiteral("初级,,高级")}});
            // the dictionary names one item that is no column of wage
            if (sql.contains(QStringLiteral("ColumnType='N'")))
                return pv({QStringLiteral("ColumnEName")}, {{QStringLiteral("A01")}, {QStringLiteral("A02")}, {QStringLiteral("Z99")}});
            // The empty wage query yields only A01 and A02, so Z99 from the dictionary never
            // reaches the column strings.
            if (sql.contains(QStringLiteral("from wage where 1=0")))
                return pv({QStringLiteral("wageNo"), QStringLiteral("A01"), QStringLiteral("A02")}, {});
            // periods is read when the call is made, so a test can change it before the list is
            // filled again.
            if (sql.contains(QStringLiteral("wageym")))
                return pv({QStringLiteral("wageym")}, periods);
            return {};
        };
        // getData has to be in place before initialize, which is expected to run the look-ups that
        // fill the filters.
        w = new TFmTestWageRep;
        w->setWindowTitle(QStringLiteral("工资汇总表"));
        w->initialize();
        w->show();
        pump();
    }
    void TearDown() override
    {
        delete w;
        ShellTest::TearDown();
    }
    // The newest period comes first, so GetYm starts at 202403.
    QList<QStringList> periods{{QStringLiteral("202403")}, {QStringLiteral("202402")}};
    TFmTestWageRep *w = nullptr;
};

// The wildcard with a recursive search visits every node, and the department code is matched
// against the UserRole data of column 0; nullptr means no match.
static QTreeWidgetItem *findNode(QTreeWidget *t, const QString &code)
{
    for (QTreeWidgetItem *it : t->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (it->data(0, Qt::UserRole).toString() == code)
            return it;
    return nullptr;
}

TEST_F(WageRepTest, FiltersAndQuotedFragments)
{
    EXPECT_EQ(w->GetYm(), QStringLiteral("202403"));
    EXPECT_EQ(w->cmbzj->count(), 2);
    EXPECT_EQ(w->CmbGzFs->count(), 4);
    // The node text is "[code]name"; 001002 sits under 001.
    EXPECT_EQ(w->tvDepartInfo->topLevelItemCount(), 2); // 001 and 003 at the top
    ASSERT_TRUE(findNode(w->tvDepartInfo, QStringLiteral("001002")));
    EXPECT_EQ(findNode(w->tvDepartInfo, QStringLiteral("001002"))->parent()->data(0, Qt::UserRole).toString(),
              QStringLiteral("001"));
    EXPECT_EQ(findNode(w->tvDepartInfo, QStringLiteral("001"))->text(0), QStringLiteral("[001]总部"));

    // With nothing checked the department filter is empty, and DoDict shows 所有.
    EXPECT_EQ(w->GetDept(), QString());
    w->DoDict();
    EXPECT_EQ(w->VarList().value(QStringLiteral("部门")), QStringLiteral("所有"));
    EXPECT_EQ(w->VarList().value(QStringLiteral("员工")), QStringLiteral("--"));

    findNode(w->tvDepartInfo, QStringLiteral("001"))->setCheckState(0, Qt::Checked);
    findNode(w->tvDepartInfo, QStringLiteral("001002"))->setCheckState(0, Qt::Checked);
    // Checked nodes give quoted codes in tree order and names joined by ';'.
    EXPECT_EQ(w->GetDept(), QStringLiteral("'001','001002'"));
    EXPECT_EQ(w->GetDeptName(), QStringLiteral("总部;财务"));
    ASSERT_GT(w->ckEmpType->topLevelItemCount(), 0);
    {   // employee-type nodes carry picture 32 of the shared image list
        const auto picture = [](const QIcon &icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
        ASSERT_FALSE(w->ckEmpType->topLevelItem(0)->icon(0).isNull());
        EXPECT_EQ(picture(w->ckEmpType->topLevelItem(0)->icon(0)), picture(plat::imageListIcon(32)));
    }
    w->ckEmpType->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // With true the type comes back as the raw name, and with false as a quoted literal.
    EXPECT_EQ(w->GetEmpType(false), QStringLiteral("'正式'"));
    EXPECT_EQ(w->GetEmpType(true), QStringLiteral("正式"));
    w->edEmpid->setText(QStringLiteral("12,,15,"));
    EXPECT_EQ(w->GetEmpid(), QStringLiteral("'12','15'"));
    // The injection text stays one literal with its quotes doubled.
    w->cmbzj->setEditText(QStringLiteral("高' or '1'='1"));
    EXPECT_EQ(w->GetZj(), QStringLiteral("'高'' or ''1''=''1'"));
    w->cmbRylb->setCurrentIndex(0);
    EXPECT_EQ(w->GetRylb(), QString());
    EXPECT_EQ(w->GetWageStr(QStringLiteral("w.")), QStringLiteral(",w.A01,w.A02"));
    EXPECT_EQ(w->GetWageStr1(QStringLiteral("sum(w."), QStringLiteral(")")),
              QStringLiteral(",sum(w.A01) as A01,sum(w.A02) as A02"));
    QStringList fields;
    QList<TFooterValueType> kinds;
    // One footer kind is filled per wage column, and both are sums.
    EXPECT_TRUE(w->GetBuildCalcField(fields, kinds));
    EXPECT_EQ(kinds, (QList<TFooterValueType>{FooterSum, FooterSum}));
    w->DoDict();
    EXPECT_EQ(w->VarList().value(QStringLiteral("部门")), QStringLiteral("总部;财务"));
}

// Without a period, N3, N2 and Excel1 each report the error once and never open the data; page
// setup through N8 still opens it and shows the print dialog, which the script cancels.
TEST_F(WageRepTest, EmptyPeriodStopsOutputButNotPageSetup)
{
    w->cmbZq->clear();
    w->N3Click();
    w->N2Click();
    EXPECT_EQ(w->Excel1Click(), QString());
    EXPECT_EQ(shell->cf.messages.count(QStringLiteral("err:工资帐期不能为空!")), 3);
    EXPECT_EQ(w->opened, 0);
    // Any dialog that was not expected fails the test.
    plat::ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectDialog(QStringLiteral("TBillBaseFmPrint"), [](QWidget *) { return int(plat::mrCancel); });
    w->N8Click();
    EXPECT_EQ(w->opened, 1);
    EXPECT_TRUE(dialogs.done());
    pump();
    // with a period the report is built from the hidden grid's columns
    w->cmbZq->addItem(QStringLiteral("202403"));
    const plat::ReportDocument doc = w->BuildReportDocument();
    EXPECT_EQ(doc.pages.size(), 1);
    EXPECT_EQ(doc.title, QStringLiteral("工资汇总表"));
}

// A report opened before the first pay month was made offers that month as soon as its
// period list is opened.
TEST_F(WageRepTest, AnEmptyPeriodListIsFilledAgainWhenOpened)
{
    // An empty period list is filled with nothing.
    periods.clear();
    w->FillFilters();
    ASSERT_EQ(w->cmbZq->count(), 0);
    periods = {{QStringLiteral("202404")}};
    // Opening the popup of the empty list fetches the periods again.
    QTest::mouseClick(w->cmbZq, Qt::LeftButton);
    EXPECT_EQ(w->cmbZq->count(), 1);
    EXPECT_EQ(w->GetYm(), QStringLiteral("202404"));
    w->cmbZq->hidePopup();
    // a list that has entries is left as it is
    periods = {{QStringLiteral("202405")}};
    QTest::mouseClick(w->cmbZq, Qt::LeftButton);
    EXPECT_EQ(w->GetYm(), QStringLiteral("202404"));
    w->cmbZq->hidePopup();
}

#include "WageRepTest.moc"
