/*
 * Builds a group header cell: the constructor lays out the label, paintEvent fills the band behind
 * it, and users set the text through textField().
 */
#include "views/QNRightTimeHeaderCell.h"

#include "Categories/NSFont+Typography.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

QNRightTimeHeaderCell::QNRightTimeHeaderCell(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textField = new QLabel(this);
    m_textField->setObjectName(QStringLiteral("QNRightTimeHeaderText"));
    m_textField->setFont(NSFontTypography::zorviaAuthInfoFont());
    m_textField->setStyleSheet(QStringLiteral("color: #555555; background: transparent;"));
    m_textField->setGeometry(20, 0, 300, 24);
}

void QNRightTimeHeaderCell::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The label's background is transparent, so this fill shows behind the text.
    painter.fillRect(event->rect(), QColor::fromRgbF(0.98f, 0.98f, 0.98f));
}
