/*
 * Sets up the clear frame and keeps its content view filling it.
 */
#include "Views/ZVRenameEditorWindow.h"

#include "Views/ZVRenameEditorView.h"

ZVRenameEditorWindow::ZVRenameEditorWindow(const QRect &contentRect, QWidget *parent)
    : QWidget(parent), m_contentView(new ZVRenameEditorView(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setGeometry(contentRect);
    m_contentView->setGeometry(rect());
}

void ZVRenameEditorWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the child, so without this it would keep its old size.
    m_contentView->setGeometry(rect());
}
