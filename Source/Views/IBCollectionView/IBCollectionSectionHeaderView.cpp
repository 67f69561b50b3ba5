/*
 * Paints a black strip that has no size, and so stays unseen, until it is resized.
 */
#include "Views/IBCollectionView/IBCollectionSectionHeaderView.h"

#include <QPainter>

IBCollectionSectionHeaderView::IBCollectionSectionHeaderView(QWidget *parent) : QWidget(parent)
{
    resize(0, 0);
}

void IBCollectionSectionHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
