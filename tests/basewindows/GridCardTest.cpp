// Footers set up by the root window, the grid export through it, and the
// member-card clearing action with its password setting.
#include "BaseFm.h"
#include "Fixture.h"

#include "Colors.h"
#include "DataGrid.h"
#include "SpreadsheetExport.h"
#include "interfaces/card/CardMgr.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QProcess>

using GridServicesTest = ShellTest;

// A bare subclass of the root window with Q_OBJECT, so the moc output included at the end of the
// file gives it meta data; the tests drive TBaseFm's grid and card services through it.
class TFmGridProbe : public TBaseFm
{
    Q_OBJECT
public:
    using TBaseFm::TBaseFm;
};

TEST_F(GridServicesTest, ThemeWithDesktopColoursGivesDesktopColouredGrids)
{
    // A theme file that names desktop colours (as its missing keys default to)
    // must not turn titles and rows into the near-black of the raw low bytes.
    shell->theme.GridTitleColor = plat::systemColorValue(plat::SystemColor::ButtonFace);
    shell->theme.GridColor1 = plat::systemColorValue(plat::SystemColor::Window);
    // Rows alternate between GridColor1 and GridColor2; this value is expected back below as
    // QColor(255,255,0), so the low byte is read as red.
    shell->theme.GridColor2 = 0x00FFFF;
    auto *w = new TFmGridProbe;
    w->initialize();
    plat::ClientDataSet ds;
    ds.loadPacket(textPacket({QStringLiteral("GoodsId")}, {{QStringLiteral("007")}, {QStringLiteral("008")}}));
    auto *grid = new plat::DataGrid(w);
    grid->setDataSet(&ds);
    w->setDbgrid({grid}, {QStringLiteral("物品")});
    const QPalette p = QApplication::palette();
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), p.color(QPalette::Button));
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), p.color(QPalette::Base));
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    delete w;
    shell->theme = Theme{};
}

TEST_F(GridServicesTest, FootersFollowDataChanges)
{
    auto *w = new TFmGridProbe;
    w->initialize();
    plat::ClientDataSet ds;
    ds.loadPacket(textPacket({QStringLiteral("GoodsId"), QStringLiteral("cName")},
                             {{QStringLiteral("007"), QStringLiteral("泵管")}, {QStringLiteral("008"), QStringLiteral("弯头")}}));
    auto *grid = new plat::DataGrid(w);
    grid->setObjectName(QStringLiteral("DbgMain"));
    grid->setDataSet(&ds);
    grid->buildColumnsFromFields();
    w->setDbgrid({grid}, {QStringLiteral("物品")});
    // GetDbgrdName joins each grid's object name with a trailing ';', so one grid gives
    // "DbgMain;".
    EXPECT_EQ(TBaseFm::GetDbgrdName(w->FGrids), QStringLiteral("DbgMain;"));

    // Three field names but two footer kinds: the count check fails, a message is shown and no
    // footer appears.
    w->CalcTotalAmt(grid, {QStringLiteral("GoodsId"), QStringLiteral("cName"), QStringLiteral("Nope")},
                    {FooterStaticText, FooterCount});
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("info:合计函数失败,字段数与字段类型描述数不符!"));
    EXPECT_FALSE(grid->footerVisible());

    // With the counts matching, "Nope" naming no field still lets the footer show; the FooterCount
    // column counts rows, so two rows give "2".
    w->CalcTotalAmt(grid, {QStringLiteral("GoodsId"), QStringLiteral("cName"), QStringLiteral("Nope")},
                    {FooterStaticText, FooterCount, FooterSum});
    EXPECT_TRUE(grid->footerVisible());
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计:"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("2"));
    ds.appendRecord({plat::Variant(QStringLiteral("009")), plat::Variant(QStringLiteral("卡箍"))});
    // The count follows the appended record without another CalcTotalAmt call.
    EXPECT_EQ(grid->footerText(1), QStringLiteral("3"));

    // the export leaves a hidden column out and keeps "007" as text
    plat::setOpenExportedFiles(false);
    plat::setExportFolder(dir.path() + QStringLiteral("/export"));
    grid->setColumnVisible(1, false);
    const QString path = w->ExportGrid(grid);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QFile::exists(path));
    // The export is a zip archive with its text cells in xl/sharedStrings.xml; "007" found there
    // means it was written as text, keeping its leading zeros. The test needs an unzip program on
    // the path.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    ASSERT_EQ(unzip.exitCode(), 0);
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(xml.contains(QStringLiteral("007")));
    EXPECT_TRUE(xml.contains(QStringLiteral("合计:")));
    EXPECT_FALSE(xml.contains(QStringLiteral("泵管"))); // the hidden column
    EXPECT_TRUE(w->isEnabled());
    delete w;
}

// Counts ClearIc calls so the test can tell whether clearing really ran.
class CountingCard : public TCardMgr
{
public:
    int cleared = 0;
    void ClearIc() override { ++cleared; }
};

TEST_F(GridServicesTest, CardClearingNeedsThePasswordSetting)
{
    auto *w = new TFmGridProbe;
    w->initialize();
    // no manager: the message, nothing else
    w->ActClearIcCardidExecute();
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("err:初始化读卡类失败!"));

    CountingCard card;
    shell->cf.card = &card;
    // Answer 7 declines the question and 6 accepts it, as the inline comments show; each run
    // consumes its own answer list.
    shell->cf.yesNoAnswers = {7};
    w->ActClearIcCardidExecute(); // declined
    shell->cf.yesNoAnswers = {6};
    shell->cf.inputAnswer = QStringLiteral("123");
    w->ActClearIcCardidExecute(); // wrong password: nothing, no message
    EXPECT_EQ(card.cleared, 0);
    shell->cf.yesNoAnswers = {6};
    shell->cf.inputAnswer = QStringLiteral("5031642870"); // the installation's initial password
    w->ActClearIcCardidExecute();
    EXPECT_EQ(card.cleared, 1);

    // a password changed in the settings file replaces the initial one
    QFile ini(shell->cf.appPath + QStringLiteral("MemberCard.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The settings file holds a hash built from fixed arguments. From then on the initial
    // password, still in inputAnswer, no longer clears the card.
    ini.write("[CardClear]\r\nPasswordHash="
              + CardSettings::makeClearPasswordHash(QStringLiteral("new-pw"), QByteArray(16, 'x'), 1000).toUtf8()
              + "\r\n");
    ini.close();
    shell->cf.yesNoAnswers = {6};
    w->ActClearIcCardidExecute();
    EXPECT_EQ(card.cleared, 1);
    shell->cf.yesNoAnswers = {6};
    shell->cf.inputAnswer = QStringLiteral("new-pw");
    w->ActClearIcCardidExecute();
    EXPECT_EQ(card.cleared, 2);
    // Across all six runs the fake shell met nothing it was not scripted for.
    EXPECT_FALSE(shell->cf.unexpected);
    // Cleared before the local card goes out of scope, so the shell keeps no pointer to it.
    shell->cf.card = nullptr;
    delete w;
}

#include "GridCardTest.moc"
