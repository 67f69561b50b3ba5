/*
 * Turns changes of the widget's parent into adding or removing the page's menu items, through a
 * controller that may be absent.
 */
#include "QNMainBaseView.h"

#include "QNMainViewController.h"
#include "pluginapi/TDHostServices.h"

#include <QEvent>

QNMainBaseView::QNMainBaseView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNMainBaseView"));
}

QNMainViewController *QNMainBaseView::viewController() const
{
    return m_viewController;
}

void QNMainBaseView::setViewController(QNMainViewController *controller)
{
    m_viewController = controller;
    // Stored as a plain QObject pointer, so a reader of the property needs no knowledge of the
    // controller's class.
    setProperty(TDHostServices::ViewControllerProperty, QVariant::fromValue(static_cast<QObject *>(controller)));
}

bool QNMainBaseView::event(QEvent *event)
{
    // The base class handles the event first; the parent test below then decides between adding
    // and removing.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange && m_viewController) {
        if (parentWidget())
            m_viewController->addMainMenuItems();
        else
            m_viewController->removeMainMenuItems();
    }
    return handled;
}
