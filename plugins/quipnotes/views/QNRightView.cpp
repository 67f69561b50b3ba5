#include "views/QNRightView.h"

#include "QNMainViewController.h"

QNRightView::QNRightView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNRightView"));
}

QNRightView::~QNRightView() = default;

QNMainViewController *QNRightView::mainController() const
{
    return m_mainController;
}

void QNRightView::setMainController(QNMainViewController *controller)
{
    m_mainController = controller;
}

void QNRightView::reloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes,
                                                      const QNLeftOutlineViewCellItemPtr &item)
{
    m_currentQuipnotes = notes;
    m_leftItem = item;
}

void QNRightView::reloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &, const QString &) {}

void QNRightView::updateModelFromCloudActionType(const std::shared_ptr<QObject> &, int) {}

void QNRightView::enableRecordButton() {}

void QNRightView::disableRecordButton() {}

void QNRightView::navExpandButtonDidClick(QNNavView *) {}

void QNRightView::navShowFinishedButtonDidClick(QNNavView *) {}
