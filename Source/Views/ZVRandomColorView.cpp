/*
 * Picks one random opaque colour at construction and hands it to the base view as its background.
 */
#include "Views/ZVRandomColorView.h"

#include <QRandomGenerator>

ZVRandomColorView::ZVRandomColorView(QWidget *parent) : ZVColorView(parent)
{
    QRandomGenerator *random = QRandomGenerator::system();
    const quint32 a = random->generate();
    const quint32 b = random->generate();
    const quint32 c = random->generate();
    const qreal hue = (a & 0xff) / 256.0;
    // Seven bits give 0 to 127, so the result runs from 0.5 to about 0.996.
    const qreal saturation = (b & 0x7f) / 256.0 + 0.5;
    const qreal brightness = (c & 0x7f) / 256.0 + 0.5;
    setBgColor(QColor::fromHsvF(float(hue), float(saturation), float(brightness), 1.0f));
}
