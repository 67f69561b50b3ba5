/*
 * Supplies the button and icon images of the note cells: each public function builds a resource
 * name and hands named() a size and a drawing routine. named() returns the cached image if it has
 * one, then tries the bundle, and runs the routine only when the bundle has no such picture. Since
 * the cache is keyed by name and width, anything that changes the drawing, such as colour,
 * selection or state, has to show in the name. The cache is a function-local static without a
 * lock, so calls belong on one thread.
 */
#include "views/QNRightCellArtwork.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "QNBundle.h"
#include "views/QNRightTableViewCellItem.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

using Drawer = std::function<void(QPainter &, const QRectF &)>;

// The size counts only for a drawn image; a bundle picture keeps its own size, even though the
// requested width is in the key. Either result is cached, so a missing picture is looked up once
// per key. An example key is "expand_red_s@22".
QImage named(const QString &name, const QSize &size, const Drawer &draw)
{
    static QHash<QString, QImage> cache;
    const QString key = name + QLatin1Char('@') + QString::number(size.width());
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage image;
    // Buttons draw their images at the images' own size: one pixel a point.
    const QPixmap pixmap = QNBundle::image(name, 1.0);
    if (!pixmap.isNull()) {
        image = pixmap.toImage();
    } else {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it has to be cleared before anything is drawn on
        // it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    cache.insert(key, image);
    return image;
}

QColor colorOf(int colorType)
{
    const QColor color = QNRightTableViewCellItem::colorForTag(colorType);
    return color.isValid() ? color : NSColorTandemoTheme::TDBaseBlueColor();
}

// Types other than 1, 2, 3 and 5 share the name blue, and so share one cached image for a given
// kind and selection.
QString colorName(int colorType)
{
    switch (colorType) {
    case 1:
        return QStringLiteral("red");
    case 2:
        return QStringLiteral("yellow");
    case 3:
        return QStringLiteral("green");
    case 5:
        return QStringLiteral("purple");
    default:
        return QStringLiteral("blue");
    }
}

QString stateSuffix(int state)
{
    return state == 1 ? QStringLiteral("pressed") : state == 2 ? QStringLiteral("disabled") : QStringLiteral("normal");
}

// Pressed (1) darkens the colour: a white of 255 becomes about 222, and the alpha is kept.
// Disabled (2) sets the alpha to 0.4 outright, replacing the one passed in, so whites with alpha
// 220 and 230 both end at 0.4.
QColor faded(QColor color, int state)
{
    if (state == 1)
        color = color.darker(115);
    if (state == 2)
        color.setAlphaF(0.4f);
    return color;
}

} // namespace

namespace QNRightCellArtwork {

QImage colorButtonImage(int colorType, bool selected, int kind)
{
    const int size = kind == 0 ? 28 : 22;
    const QString name = QStringLiteral("%1_%2_%3")
                             .arg(kind == 0 ? QStringLiteral("input") : QStringLiteral("expand"), colorName(colorType),
                                  selected ? QStringLiteral("s") : QStringLiteral("n"));
    return named(name, QSize(size, size), [colorType, selected](QPainter &p, const QRectF &r) {
        const QRectF dot = r.adjusted(3, 3, -3, -3);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(colorOf(colorType));
        p.drawEllipse(dot);
        if (selected) {
            QPainterPath tick;
            // The tick is set in fractions of the dot, so it scales with both sizes. At size 28 it
            // runs from about (9.2, 14) down to (12.9, 18) and up to (19.3, 10.5).
            tick.moveTo(dot.left() + dot.width() * 0.28, dot.center().y());
            tick.lineTo(dot.left() + dot.width() * 0.45, dot.top() + dot.height() * 0.68);
            tick.lineTo(dot.left() + dot.width() * 0.74, dot.top() + dot.height() * 0.34);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    });
}

QImage collapseButtonImage(int state)
{
    return named(QStringLiteral("Quipnote展开的Quip_Quip折叠收起开关icon_") + stateSuffix(state), QSize(30, 26),
                 [state](QPainter &p, const QRectF &r) {
                     p.setPen(
                         QPen(faded(QColor(255, 255, 255, 220), state), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                     const QPointF c = r.center();
                     // Around the centre (15, 13) this is an upward arrow: (9, 16), (15, 10), (21,
                     // 16).
                     p.drawPolyline(QPolygonF{{c.x() - 6, c.y() + 3}, {c.x(), c.y() - 3}, {c.x() + 6, c.y() + 3}});
                 });
}

QImage voiceIconImage(int state)
{
    return named(QStringLiteral("Quipnote_收起的Quip语音icon_") + stateSuffix(state), QSize(18, 18),
                 [state](QPainter &p, const QRectF &r) {
                     const QColor white = faded(QColor(255, 255, 255, 230), state);
                     p.setPen(Qt::NoPen);
                     p.setBrush(white);
                     p.drawRoundedRect(QRectF(r.center().x() - 3, r.top() + 2, 6, 9), 3, 3);
                     p.setPen(QPen(white, 1.5));
                     p.setBrush(Qt::NoBrush);
                     // drawArc() counts in sixteenths of a degree, anticlockwise from three
                     // o'clock, so a start and a span of 180 * 16 give the lower half. Its lowest
                     // point is at 4 + 10 = 14, where the stem begins.
                     p.drawArc(QRectF(r.center().x() - 5.5, r.top() + 4, 11, 10), 180 * 16, 180 * 16);
                     p.drawLine(QPointF(r.center().x(), r.top() + 14), QPointF(r.center().x(), r.bottom() - 1));
                 });
}

QImage addButtonImage(int state)
{
    return named(QStringLiteral("Quipnote_创建Quipbutton_") + stateSuffix(state), QSize(40, 30),
                 [state](QPainter &p, const QRectF &r) {
                     const QColor blue = faded(NSColorTandemoTheme::TDBaseBlueColor(), state);
                     const QRectF circle(r.center().x() - 13, r.center().y() - 13, 26, 26);
                     p.setPen(QPen(blue, 1.5));
                     p.setBrush(Qt::NoBrush);
                     p.drawEllipse(circle);
                     p.setPen(QPen(blue, 2, Qt::SolidLine, Qt::RoundCap));
                     p.drawLine(QPointF(circle.center().x() - 6, circle.center().y()),
                                QPointF(circle.center().x() + 6, circle.center().y()));
                     p.drawLine(QPointF(circle.center().x(), circle.center().y() - 6),
                                QPointF(circle.center().x(), circle.center().y() + 6));
                 });
}

QImage recordButtonImage(int state)
{
    return named(QStringLiteral("Tandemo_Quipnote语音button_") + stateSuffix(state), QSize(54, 60),
                 [state](QPainter &p, const QRectF &r) {
                     const QColor blue = faded(NSColorTandemoTheme::TDBaseBlueColor(), state);
                     const QRectF circle(r.center().x() - 21, r.center().y() - 21, 42, 42);
                     p.setPen(Qt::NoPen);
                     p.setBrush(blue);
                     p.drawEllipse(circle);
                     // Only the disc takes the faded colour; the glyph on it stays plain white in
                     // each state.
                     p.setBrush(Qt::white);
                     p.drawRoundedRect(QRectF(circle.center().x() - 4, circle.top() + 9, 8, 14), 4, 4);
                     p.setPen(QPen(Qt::white, 2));
                     p.setBrush(Qt::NoBrush);
                     p.drawArc(QRectF(circle.center().x() - 8, circle.top() + 12, 16, 15), 180 * 16, 180 * 16);
                     // The stem starts where the arc ends: 12 + 15 = 27 below the circle's top.
                     p.drawLine(QPointF(circle.center().x(), circle.top() + 27),
                                QPointF(circle.center().x(), circle.top() + 32));
                 });
}

QImage attachmentIconImage()
{
    return named(QStringLiteral("Quipnote展开的Quip_附件icon_disabled"), QSize(18, 18),
                 [](QPainter &p, const QRectF &r) {
                     p.setPen(QPen(QColor(255, 255, 255, 200), 1.5, Qt::SolidLine, Qt::RoundCap));
                     p.setBrush(Qt::NoBrush);
                     QPainterPath clip;
                     clip.moveTo(r.left() + 11, r.top() + 5);
                     clip.lineTo(r.left() + 6, r.top() + 11);
                     // Path arcs take plain degrees, not sixteenths, and arcTo() first draws a
                     // line from the current point to the arc's start, which joins the two bends
                     // into one stroke.
                     clip.arcTo(QRectF(r.left() + 4, r.top() + 10, 5, 5), 200, 180);
                     clip.lineTo(r.left() + 13, r.top() + 6);
                     clip.arcTo(QRectF(r.left() + 10, r.top() + 2, 6, 6), 0, 180);
                     p.drawPath(clip);
                 });
}

QImage conflictImage()
{
    return named(QStringLiteral("cell_conflict"), QSize(12, 12), [](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 204, 0));
        p.drawEllipse(r);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.center().x(), r.top() + 3), QPointF(r.center().x(), r.top() + 7));
        // The round cap set above makes this single point a dot 1.5 wide.
        p.drawPoint(QPointF(r.center().x(), r.top() + 9.2));
    });
}

QImage popHighlightImage(int part)
{
    static const QString names[] = {QStringLiteral("Quipnote气泡高光_左端固定区域"),
                                    QStringLiteral("Quipnote气泡高光_中间平铺区域"),
                                    QStringLiteral("Quipnote气泡高光_右端固定区域")};
    // Clamped before it is used as an index: -1 picks the left cap and 5 the right one.
    part = qBound(0, part, 2);
    const QSize size(part == 1 ? 4 : 9, 11);
    return named(names[part], size, [part](QPainter &p, const QRectF &r) {
        // White fading downwards; the caps round the strip's ends.
        QLinearGradient gloss(r.topLeft(), r.bottomLeft());
        gloss.setColorAt(0, QColor(255, 255, 255, 90));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        QPainterPath path;
        if (part == 1) {
            path.addRect(r);
        } else {
            // The rounded shape is twice the image's width and the clip keeps one half, so only
            // the outer end is round and the inner edge stays straight to meet the middle strip.
            // For part 0 the shape spans 0 to 18 and the clip keeps 0 to 9.
            const QRectF round = part == 0 ? QRectF(r.left(), r.top(), 2 * r.width(), r.height())
                                           : QRectF(r.left() - r.width(), r.top(), 2 * r.width(), r.height());
            path.addRoundedRect(round, r.height() / 2, r.height() / 2);
            QPainterPath clip;
            clip.addRect(r);
            path = path.intersected(clip);
        }
        p.fillPath(path, gloss);
    });
}

} // namespace QNRightCellArtwork
