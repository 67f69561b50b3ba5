/*
 * Makes a plain widget that takes focus by click or Tab.
 */
#include "Views/IBCollectionView/IBCollectionContentView.h"

IBCollectionContentView::IBCollectionContentView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}
