/*
 * Places phone views by tag: a tag is looked up in a random permutation of slots, and the slot and
 * the view's current size give a frame. The permutation is drawn on the first frame request and
 * then reused, so a resize moves phones without shuffling them. Tags in use are read off the
 * children, which means that detaching a phone view frees its tag.
 */
#include "connect/ZVIntroView.h"

#include "connect/ZVIntroWifiPhoneView.h"
#include "platform/Geometry.h"

#include <QRandomGenerator>
#include <QResizeEvent>
#include <QSet>
#include <cmath>

namespace {

std::function<int(int)> &randomSource()
{
    static std::function<int(int)> source;
    return source;
}

int randomBelow(int bound)
{
    if (randomSource())
        return randomSource()(bound);
    return int(QRandomGenerator::system()->bounded(bound));
}

} // namespace

ZVIntroView::ZVIntroView(QWidget *parent) : ZVColorView(parent)
{
    setBgColor(Qt::white);
}

void ZVIntroView::setRandomSource(std::function<int(int)> source)
{
    randomSource() = std::move(source);
}

qint64 ZVIntroView::nextPositionTag() const
{
    QSet<qint64> taken;
    for (QObject *child : children())
        if (auto *phone = qobject_cast<ZVIntroWifiPhoneView *>(child))
            taken.insert(phone->positionTag());
    for (qint64 tag = 1; tag <= MaxPhones; ++tag)
        if (!taken.contains(tag))
            return tag;
    return -1;
}

void ZVIntroView::drawPermutation()
{
    QSet<int> used;
    for (int tag = 1; tag <= MaxPhones; ++tag) {
        // Draws again until the slot is unused. A replaced source has to reach each number from 0
        // to 6 in the end, or this loop does not finish.
        int slot = 1 + randomBelow(MaxPhones);
        while (used.contains(slot))
            slot = 1 + randomBelow(MaxPhones);
        used.insert(slot);
        m_positionTagRandomMapping.insert(QString::number(tag), slot);
    }
}

QRectF ZVIntroView::phoneViewFrameWithPositionTag(qint64 tag)
{
    if (m_positionTagRandomMapping.isEmpty())
        drawPermutation();
    const int slot = m_positionTagRandomMapping.value(QString::number(tag), 0);
    // For 1035 x 665, c is 144, r is 103 and b is 278: slots 1 and 7 sit at y = 278, 2 and 6 at
    // 381, 3 to 5 at 484, and slot 3 starts at x = 302.
    const float W = float(width());
    const float H = float(height());
    const float y0 = 0;
    const float c = std::ceil((W - 28.0f) / 7.0f);
    const double r = std::ceil((double(H) - 256.0) * 0.25);
    const qint64 b = qint64(std::ceil(double(y0) + double(H) * 0.5)) - 55;
    qint64 y = b + 2 * qint64(r);
    if (slot == 1 || slot == 7)
        y = b;
    else if (slot == 2 || slot == 6)
        y = b + qint64(r);
    const float x = float(slot - 1) * c + 14.0f;
    return QRectF(x, double(y), c, 130);
}

void ZVIntroView::addSubview(QWidget *view)
{
    if (!view)
        return;
    view->setParent(this);
    if (auto *phone = qobject_cast<ZVIntroWifiPhoneView *>(view))
        phone->setGeometry(
            platform::Geometry::flipped(phoneViewFrameWithPositionTag(phone->positionTag()), height()).toRect());
    // setParent() hides a widget, so it has to be shown again; a caller that wants it hidden must
    // hide it afterwards.
    view->show();
}

void ZVIntroView::placePhoneViews()
{
    for (QObject *child : children())
        if (auto *phone = qobject_cast<ZVIntroWifiPhoneView *>(child))
            phone->setGeometry(
                platform::Geometry::flipped(phoneViewFrameWithPositionTag(phone->positionTag()), height()).toRect());
}

void ZVIntroView::resizeEvent(QResizeEvent *event)
{
    ZVColorView::resizeEvent(event);
    placePhoneViews();
}

void ZVIntroView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    ZVBaseView::drawRect(painter, dirtyRect);
    painter.fillRect(dirtyRect, Qt::white);
}
