#include "cloud/login/ZVCountryScoller.h"

#include <QPainter>
#include <QStyleOptionSlider>

ZVCountryScoller::ZVCountryScoller(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(11);
}

void ZVCountryScoller::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (knob.isEmpty() || maximum() <= minimum())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    const QRectF shape = QRectF(knob).adjusted(3, 2, -2, -2);
    painter.drawRoundedRect(shape, shape.width() / 2, shape.width() / 2);
}
