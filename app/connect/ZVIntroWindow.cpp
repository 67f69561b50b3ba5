/*
 * Emits windowWillClose() on a close event, before QWidget's own handling accepts it.
 */
#include "connect/ZVIntroWindow.h"

#include <QCloseEvent>

ZVIntroWindow::ZVIntroWindow(QWidget *parent) : QWidget(parent, Qt::Window) {}

void ZVIntroWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT windowWillClose();
    QWidget::closeEvent(event);
}
