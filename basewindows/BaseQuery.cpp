// Query window and query-condition dialog.
#include "BaseQuery.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "RefusedInput.h"
#include "SizePanel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TBaseQueryFrm::TBaseQueryFrm(QWidget *parent)
    : TBaseFm(parent)
{
    setWindowTitle(QStringLiteral("BaseQueryFrm"));
    resize(786, 480);
    ActOther->setToolTip(QStringLiteral("扩展功能"));
    ActQueryData = new TxAction(QStringLiteral("&Q查询"), RightQuery, QStringLiteral("查询"), this);
    ActQueryData->setHandler([this] { ActQueryDataExecute(); });
    addAction(ActQueryData);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *title = new QWidget(this);
    title->setFixedHeight(25);
    auto *tl = new QHBoxLayout(title);
    tl->setContentsMargins(0, 0, 0, 0);
    TbToolOther = new QToolButton(title);
    TbToolOther->setText(QStringLiteral("扩展"));
    TbToolOther->setToolTip(QStringLiteral("其它辅助工具"));
    PopMenuQuery = new QMenu(this);
    PopMenuQuery->addAction(ActExportData);
    PopMenuQuery->addAction(ActLayout);
    PopMenuQuery->addSeparator();
    PopMenuQuery->addAction(ActPrintFromFile);
    PopMenuQuery->addAction(ActReportDesign);
    TbToolOther->setMenu(PopMenuQuery);
    TbToolOther->setPopupMode(QToolButton::InstantPopup);
    TbToolOther->setFocusPolicy(Qt::NoFocus); // a title-strip tool, reached by mouse like a tool bar's
    tl->addWidget(TbToolOther);
    tl->addStretch(1);
    lay->addWidget(title);
    auto *cond = new QWidget(this);
    cond->setMinimumHeight(95);
    auto *cl = new QHBoxLayout(cond);
    // Conditions wider than the window scroll sideways; the buttons beside them stay in view.
    auto *conditions = new QScrollArea(cond);
    conditions->setObjectName(QStringLiteral("ConditionScroll"));
    conditions->setFrameShape(QFrame::NoFrame);
    conditions->setWidgetResizable(true);
    conditions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    conditions->setFocusPolicy(Qt::NoFocus); // Tab goes through the conditions, not the strip
    PanelBDS = new QWidget;
    conditions->setWidget(PanelBDS);
    PanelButton = new QWidget(cond);
    PanelButton->setFixedWidth(104);
    auto *bl = new QVBoxLayout(PanelButton);
    for (QAction *a : {static_cast<QAction *>(ActQueryData), static_cast<QAction *>(ActExit),
                       static_cast<QAction *>(ActViewDetail)}) {
        auto *b = new QToolButton(PanelButton);
        b->setDefaultAction(a);
        Buttons << b;
        bl->addWidget(b);
        // A tool button outside a tool bar keeps showing a hidden action: follow it here.
        b->setVisible(a->isVisible());
        connect(a, &QAction::changed, b, [a, b] { b->setVisible(a->isVisible()); });
    }
    cl->addWidget(conditions, 1);
    cl->addWidget(PanelButton);
    auto *results = new QWidget(this);
    ResultLayout = new QVBoxLayout(results);
    ResultLayout->setContentsMargins(0, 0, 0, 0);
    // The condition area is resized on the size bar below it and folded away by its hot spot,
    // leaving the whole window to the result.
    PanelSizeTitleQuery = new plat::SizePanel(cond, results, this);
    PanelSizeTitleQuery->setObjectName(QStringLiteral("PanelSizeTitleQuery"));
    lay->addWidget(PanelSizeTitleQuery, 1);
    AdsQueryData = new plat::ClientDataSet(this);
    AdsQueryData->setObjectName(QStringLiteral("AdsQueryData"));
}

void TBaseQueryFrm::onShow()
{
    TBaseFm::onShow();
    // The conditions are all there now: the strip is as tall as they are, plus the scroll bar.
    if (auto *conditions = qobject_cast<QScrollArea *>(PanelBDS->parentWidget()->parentWidget()))
        conditions->setMinimumHeight(PanelBDS->minimumSizeHint().height()
                                     + conditions->horizontalScrollBar()->sizeHint().height());
    PanelSizeTitleQuery->fitTop();
    placeButtonsInTabOrder();
    // The window opens with the keys in its first condition that takes typing (or the box a
    // descendant's show step chose), its value selected, never on the buttons the window area
    // would hand them to first: offered once the window area has shown and activated it and the
    // descendant's show step (a first query) is done, which move the focus about meanwhile.
    QMetaObject::invokeMethod(this, [window = QPointer<QWidget>(this)] { plat::offerKeys(window); }, Qt::QueuedConnection);
}

void TBaseQueryFrm::placeButtonsInTabOrder()
{
    if (m_tabOrderPlaced)
        return;
    m_tabOrderPlaced = true;
    // The buttons exist before a descendant adds its conditions, so they would come
    // first on Tab; the user fills the conditions and then queries.
    QWidget *lastCondition = nullptr;
    for (QWidget *w = PanelBDS->nextInFocusChain(); w && w != PanelBDS; w = w->nextInFocusChain())
        if (PanelBDS->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            lastCondition = w;
    QWidget *previous = lastCondition;
    for (QToolButton *b : std::as_const(Buttons)) {
        if (previous)
            QWidget::setTabOrder(previous, b);
        previous = b;
    }
}

void TBaseQueryFrm::DoClearEdBtn(QLineEdit *ButtonEdit, QLineEdit *Edit)
{
    if (ButtonEdit && Edit && ButtonEdit->text().isEmpty())
        Edit->clear();
}

void TBaseQueryFrm::ActExportDataExecute()
{
    TBaseFm::ActExportDataExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData({AdsQueryData}, {windowTitle()});
}

void TBaseQueryFrm::ActPrintFromFileExecute()
{
    TBaseFm::ActPrintFromFileExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsQueryData}, windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TBaseQueryFrm::ActReportDesignExecute()
{
    TBaseFm::ActReportDesignExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsQueryData}, objectName(), windowTitle(), QString(), ReturnVarList());
}

void TBaseQueryFrm::ActViewDetailExecute()
{
    if (!AdsQueryData->isActive()) {
        MsgErrBox(QStringLiteral("数据集没有打开!"));
        plat::abortSilently();
    }
    if (AdsQueryData->isEmpty()) {
        MsgErrBox(QStringLiteral("查询结果为空,不能查看详细资料!"));
        plat::abortSilently();
    }
}

TFmBaseQueryEx::TFmBaseQueryEx(QWidget *parent)
    : TBaseFm(parent)
{
    // Not an MDI child: the shell shows it modally.
    setProperty("formStyle", QStringLiteral("normal"));
    setWindowTitle(QStringLiteral("查询"));
    resize(580, 451);
    ActQueryEx = new TxAction(QStringLiteral("&Q查询"), RightQuery, QStringLiteral("查询"), this);
    ActQueryEx->setHandler([this] { ActQueryExExecute(); });
    addAction(ActQueryEx);
    auto *lay = new QVBoxLayout(this);
    TBToolbar1 = new QToolBar(this);
    TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TBToolbar1->addAction(ActQueryEx);
    TBToolbar1->addAction(ActExit);
    lay->addWidget(TBToolbar1);
    BodyLayout = new QVBoxLayout;
    lay->addLayout(BodyLayout, 1);
    // Room the conditions cannot use stays below them: without this the spare height is
    // shared out between the toolbar and the body, and the toolbar drifts down the dialog.
    lay->addStretch(0);
    AdsQueryEx = new plat::ClientDataSet(this);
}

void TFmBaseQueryEx::onShow()
{
    TBaseFm::onShow();
    setDialogMode(true);
}

plat::DataGrid *TBaseQueryFrm::addResultGrid(bool detailOnDoubleClick)
{
    auto *grid = new plat::DataGrid(this);
    grid->setObjectName(QStringLiteral("DbgResult"));
    grid->setDataSet(AdsQueryData);
    grid->setReadOnly(true);
    ResultLayout->addWidget(grid);
    if (detailOnDoubleClick)
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { ActViewDetail->execute(); });
    return grid;
}
