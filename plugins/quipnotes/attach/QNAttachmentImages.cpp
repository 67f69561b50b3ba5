/*
 * Paints a named picture into a rectangle, from the plug-in's resources or, failing that, from
 * simple shapes drawn in code. image() prepares a transparent canvas and hands it to drawNamed(),
 * which can also be called with a painter of one's own. drawNamed() asks QNBundle first and calls
 * drawStandIn() only when it gets a null pixmap. drawStandIn() chooses its shape from the name
 * alone, and standFor() supplies label and colour for the kind tiles.
 */
#include "attach/QNAttachmentImages.h"

#include "QNBundle.h"

#include <QHash>
#include <QPainterPath>

namespace QNAttachmentImages {

namespace {

// Short labels and colours of the kind tiles drawn when the picture is missing.
struct Stand
{
    const char *label;
    QRgb color;
};

// An unknown name gives an empty label and colour 0, which the caller turns into a plain grey
// tile.
Stand standFor(const QString &name)
{
    static const QHash<QString, Stand> stands = {
        {QStringLiteral("att_music"), {"♪", 0xffe0497a}},   {QStringLiteral("att_video"), {"▶", 0xff7b52d9}},
        {QStringLiteral("att_apk"), {"APK", 0xff3ab56b}},   {QStringLiteral("att_excel"), {"X", 0xff1f8a4c}},
        {QStringLiteral("att_word"), {"W", 0xff2b5cc4}},    {QStringLiteral("att_ppt"), {"P", 0xffd9622b}},
        {QStringLiteral("att_keynote"), {"K", 0xff2f8fe0}}, {QStringLiteral("att_nembers"), {"N", 0xff2fae4e}},
        {QStringLiteral("att_pages"), {"P", 0xfff0a030}},   {QStringLiteral("att_pdf"), {"PDF", 0xffd63b30}},
        {QStringLiteral("att_txt"), {"T", 0xff7f8a99}},     {QStringLiteral("att_zip"), {"Z", 0xff9a7b4f}},
        {QStringLiteral("att_other"), {"…", 0xff8c8c8c}},   {QStringLiteral("att_photo_bg"), {"", 0xffd8dde3}},
    };
    return stands.value(name, Stand{"", 0});
}

// The branches are tried in order, some by the whole name and some by a part of it; whatever
// matches none becomes a rounded tile. Pen, brush, font and render hint are changed on the
// caller's painter, hence the save and restore.
void drawStandIn(QPainter &painter, const QString &name, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (name == QLatin1String("att_fail")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe5, 0x3e, 0x3e));
        painter.drawEllipse(rect);
        painter.setPen(QPen(Qt::white, std::max(1.0, rect.width() / 8)));
        // The cross fills the middle 40 percent: in an 8 × 8 mark it runs from 2.4 to 5.6.
        const QRectF in =
            rect.adjusted(rect.width() * 0.3, rect.height() * 0.3, -rect.width() * 0.3, -rect.height() * 0.3);
        painter.drawLine(in.topLeft(), in.bottomRight());
        painter.drawLine(in.topRight(), in.bottomLeft());
    } else if (name == QLatin1String("att_loading")) {
        painter.setPen(QPen(QColor(0x4a, 0x90, 0xe2), std::max(1.0, rect.width() / 6)));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one
        // starts at twelve and covers 270 degrees, leaving the upper right quarter open.
        painter.drawArc(rect.adjusted(1, 1, -1, -1), 90 * 16, 270 * 16);
    } else if (name.contains(QStringLiteral("附件")) || name == QLatin1String("input_attachment")) {
        // A paper clip.
        const bool disabled = name.endsWith(QLatin1String("disabled"));
        const bool pressed = name.endsWith(QLatin1String("pressed"));
        QColor ink = disabled ? QColor(255, 255, 255, 90) : QColor(255, 255, 255, pressed ? 255 : 180);
        painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
        const QRectF r =
            rect.adjusted(rect.width() * 0.3, rect.height() * 0.12, -rect.width() * 0.3, -rect.height() * 0.12);
        QPainterPath clip;
        // One stroke: down the right side, round the bottom, up the left side, over a narrower top
        // arc of 0.8 of the width, and down again inside. The negative sweeps run clockwise.
        clip.moveTo(r.right(), r.top() + r.height() * 0.3);
        clip.lineTo(r.right(), r.bottom() - r.width() / 2);
        clip.arcTo(QRectF(r.left(), r.bottom() - r.width(), r.width(), r.width()), 0, -180);
        clip.lineTo(r.left(), r.top() + r.width() / 2);
        clip.arcTo(QRectF(r.left(), r.top(), r.width() * 0.8, r.width() * 0.8), 180, -180);
        clip.lineTo(r.left() + r.width() * 0.8, r.bottom() - r.width() * 0.6);
        painter.drawPath(clip);
    } else if (name.contains(QStringLiteral("提醒")) || name.contains(QStringLiteral("日历")) ||
               name == QLatin1String("icon_reminder_gray")) {
        // A clock.
        const bool disabled = name.contains(QStringLiteral("diabled")) || name.contains(QStringLiteral("disabled"));
        const bool pressed = name.endsWith(QLatin1String("pressed"));
        QColor ink = disabled ? QColor(255, 255, 255, 100) : QColor(255, 255, 255, pressed ? 255 : 170);
        if (name == QLatin1String("icon_reminder_gray"))
            ink = QColor(0x80, 0x80, 0x80);
        painter.setPen(QPen(ink, 1.3));
        const QRectF face =
            rect.adjusted(rect.width() * 0.15, rect.height() * 0.15, -rect.width() * 0.15, -rect.height() * 0.15);
        painter.drawEllipse(face);
        painter.drawLine(face.center(), QPointF(face.center().x(), face.top() + face.height() * 0.22));
        painter.drawLine(face.center(), QPointF(face.right() - face.width() * 0.25, face.center().y()));
    } else {
        const Stand stand = standFor(name);
        painter.setPen(Qt::NoPen);
        // Colour 0 marks a name missing from the table; it gets the same grey as "att_other".
        painter.setBrush(QColor::fromRgba(stand.color ? stand.color : 0xff8c8c8c));
        painter.drawRoundedRect(rect, 2, 2);
        if (*stand.label) {
            QFont font = painter.font();
            // qstrlen() counts UTF-8 bytes, so "♪" takes the small factor just as "PDF" does. At a
            // height of 16, "PDF" gets int(5.76) = 5 pixels and "W" gets int(9.6) = 9.
            font.setPixelSize(std::max(5, int(rect.height() * (qstrlen(stand.label) > 2 ? 0.36 : 0.6))));
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(rect, Qt::AlignCenter, QString::fromUtf8(stand.label));
        }
    }
    painter.restore();
}

} // namespace

QImage image(const QString &name, const QSizeF &size, qreal devicePixelRatio)
{
    const QSize pixels = (size * devicePixelRatio).toSize();
    // 14 × 16 at ratio 2 makes 28 × 32 pixels. The minimum of 1 × 1 avoids a null image, which a
    // painter cannot draw on.
    QImage canvas(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter is opened, so that drawing uses logical units and the
    // rectangle of the plain size fills the canvas.
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    drawNamed(painter, name, QRectF(QPointF(0, 0), size));
    painter.end();
    return canvas;
}

void drawNamed(QPainter &painter, const QString &name, const QRectF &rect)
{
    const QPixmap picture = QNBundle::image(name, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    if (!picture.isNull()) {
        // The source is the whole pixmap in its own pixels, stretched to the rectangle without
        // keeping its proportions.
        painter.drawPixmap(rect, picture, QRectF(picture.rect()));
        return;
    }
    drawStandIn(painter, name, rect);
}

} // namespace QNAttachmentImages
