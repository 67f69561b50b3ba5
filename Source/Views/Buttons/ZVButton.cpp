/*
 * Paints a push button itself and routes its mouse input. Painting runs from paintEvent to
 * drawRect, which draws either a single state image or a face, an image and a title, each placed
 * by the rectangle methods from the widget's current size. A left press is logged before the base
 * class handles it, and the resulting clicked() signal sends the target's action. While the button
 * is disabled, event() takes the mouse events first, so they reach neither the log nor the normal
 * action.
 */
#include "Views/Buttons/ZVButton.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "UsageStatistics/ZVUsageEventSink.h"
#include "Views/Buttons/ZVButtonStyle.h"
#include "Views/ZVViewDrawing.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <cmath>

using NSColorVTExtension::colorWithHex;
using NSColorVTExtension::darkenBy;
using namespace ZVViewDrawing;

ZVButton::ZVButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(NSFontTypography::zorviaButtonFont());
    // Connected in the constructor, so the target's action is sent before directly connected slots
    // that the owner adds to clicked() later. The target and action are read at click time and may
    // be changed freely until then.
    connect(this, &QPushButton::clicked, this, [this] { m_targetAction.sendFrom(this); });
    // The plain style's image alpha depends on whether the window is active.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { repaint(); });
}

// QWidget::setEnabled is not virtual, so this version runs only when called through a ZVButton; a
// call through a QWidget pointer goes past it.
void ZVButton::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    QPushButton::setEnabled(enabled);
    update();
}

QColor ZVButton::textColorFor(const QColor &custom, bool enabled, bool pressed)
{
    const QColor base = custom.isValid() ? custom : NSColorTandemoTheme::TDControlTextColor();
    // Disabled is tested before pressed, so a button disabled while held down gets the disabled
    // colour. A negative amount lightens.
    if (!enabled)
        return darkenBy(base, -0.3);
    if (pressed)
        return darkenBy(base, 0.3);
    return base;
}

QColor ZVButton::textColor() const
{
    return textColorFor(m_textColor, isEnabled(), isDown());
}

// The window's state matters only to the plain style: 0.94 in the active window and 0.8 elsewhere,
// rising to 1.0 and 0.9 when pressed. Blue and red go the other way and dim from 1.0 to 0.9 when
// pressed.
qreal ZVButton::imageFraction(bool blueOrRed, bool enabled, bool pressed, bool keyWindow)
{
    if (!enabled)
        return 0.4;
    if (blueOrRed)
        return pressed ? 0.9 : 1.0;
    if (keyWindow)
        return pressed ? 1.0 : 0.94;
    return pressed ? 0.9 : 0.8;
}

bool ZVButton::inKeyWindow() const
{
    return window()->isActiveWindow();
}

ZVShadow ZVButton::shadow(float alpha) const
{
    return ZVButtonStyle::buttonShadow(alpha);
}

QRectF ZVButton::imageRectForBounds(const QRectF &bounds) const
{
    // Both drawImage and drawFullImageButton take the empty rectangle as nothing to draw.
    if (m_image.isNull() || m_imagePosition == 0)
        return {};
    const qreal w = m_image.width(), h = m_image.height();
    const qreal y = wholeRound((bounds.height() - h) / 2);
    // With bounds 100 wide starting at 0 and an image 16 wide, position 3 gives 100 - 16 - 8 = 76,
    // and position 1 or an unlisted one gives 42.
    qreal x;
    if (m_imagePosition == 1)
        x = bounds.x() + wholeRound((bounds.width() - w) / 2);
    else if (m_imagePosition == 2)
        x = 8;
    else if (m_imagePosition == 3)
        x = bounds.x() + bounds.width() - w - 8;
    else
        x = bounds.x() + (bounds.width() - w) / 2;
    return QRectF(x, y, w, h);
}

QRectF ZVButton::titleRectForBounds(const QRectF &bounds) const
{
    if (m_imagePosition == 1)
        return {};
    const QFontMetricsF metrics(font());
    const qreal w = std::ceil(metrics.horizontalAdvance(text()));
    const qreal h = metrics.height();
    QRectF rect(whole((width() - w) / 2), whole(bounds.y() + (bounds.height() - h) / 2), w, h);
    // Only a left image moves the title. An image 16 wide at x 8 puts the title's left edge at 24,
    // while with a right image the title stays centred in the whole button.
    if (!m_image.isNull() && m_imagePosition == 2) {
        const QRectF image = imageRectForBounds(bounds);
        rect.moveLeft(image.x() + image.width());
    }
    return rect;
}

// The opacity pointer is written without a check and must not be null. The disabled test comes
// last, so a disable image wins over the pressed one. Without a disable image, whichever image was
// chosen is dimmed to 0.4.
QImage ZVButton::fullImageForState(qreal *opacity) const
{
    QImage image = m_image;
    *opacity = 1.0;
    if (isDown() && !m_alternateImage.isNull())
        image = m_alternateImage;
    if (!isEnabled()) {
        if (!m_disableImage.isNull())
            image = m_disableImage;
        else
            *opacity = 0.4;
    }
    return image;
}

void ZVButton::sizeToFit()
{
    const QRect before = geometry();
    if (m_fullImageButton) {
        // A null or tiny image leaves the geometry alone, so the button can't collapse to nothing.
        if (m_image.width() > 2 && m_image.height() > 2)
            setGeometry(QRect(before.topLeft(), m_image.size()));
        return;
    }
    const QFontMetricsF metrics(font());
    // The plain push button's own fitting width: its title plus its padding.
    qreal w = std::ceil(metrics.horizontalAdvance(text())) + 24;
    // The padding of 24 above survives only for an empty title. A title 40 wide gives 58 instead,
    // then 78 without an image, or 49 + 10 + 16 = 75 with an image 16 wide on the left or right.
    if (!text().isEmpty()) {
        w = std::ceil(metrics.horizontalAdvance(text())) + 18;
        if (!m_image.isNull())
            w -= 9;
    }
    if (!m_image.isNull()) {
        if (m_imagePosition == 2 || m_imagePosition == 3)
            w = m_image.width() + 10 + w;
        else if (m_imagePosition == 1)
            w = 47;
    } else {
        w += 20;
    }
    // Keeps the button at least as wide as it is high, even with a very short title.
    w = std::max<qreal>(w, before.height());
    setGeometry(before.x(), before.y(), int(std::ceil(w)), before.height());
}

void ZVButton::drawBackgroundFrame(QPainter &painter)
{
    const QRectF bounds(rect());
    // Blue is tested first, so a button with both flags set is drawn blue.
    if (m_blue) {
        ZVButtonStyle::drawBlueBackground(painter, bounds, m_cornerRadius, isDown(), isEnabled());
        return;
    }
    if (m_red) {
        ZVButtonStyle::drawRedBackground(painter, bounds, m_cornerRadius, isDown(), isEnabled());
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = roundedRectPath(bounds, float(m_cornerRadius));
    const QPainterPath inner = roundedRectPath(bounds.adjusted(1, 1, -1, -1), float(m_cornerRadius));
    // The plain face is filled only while pressed; otherwise just the two outlines are drawn and
    // whatever lies behind shows through.
    if (isDown())
        painter.fillPath(outer, NSColorVTExtension::colorWithWhiteAlpha(0, 0.05));
    strokeInside(painter, outer, colorWithHex(isEnabled() ? QStringLiteral("d6d6d6") : QStringLiteral("e0e0e0")));
    strokeInside(painter, inner, NSColorVTExtension::colorWithWhiteAlpha(1.0, 0.14));
    painter.restore();
}

void ZVButton::drawImage(QPainter &painter)
{
    QRectF r = imageRectForBounds(QRectF(rect()));
    if (r.isEmpty())
        return;
    const bool coloured = m_blue || m_red;
    // Shifts only the drawn image, from x 8 to 6. The title's place still comes from the unshifted
    // rectangle, which leaves a gap of 2 between them.
    if (coloured && m_imagePosition == 2)
        r.moveLeft(r.x() - 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_imageIsTemplate && !coloured) {
        // The template's shape in a grey top-to-bottom gradient.
        QImage shape = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&shape);
        // SourceIn keeps the shape's alpha and replaces its colour, which is why a format with
        // alpha is needed. The painter works on a separate copy, so m_image keeps its own colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gradient(0, 0, 0, shape.height());
        gradient.setColorAt(0, colorWithHex(QStringLiteral("606060")));
        gradient.setColorAt(1, colorWithHex(QStringLiteral("7e7e7e")));
        p.fillRect(shape.rect(), gradient);
        // Painting on the copy has to end before the copy is used as a source. This branch sets no
        // opacity, so a template looks the same in each state.
        p.end();
        painter.drawImage(r, shape);
    } else {
        painter.setOpacity(imageFraction(coloured, isEnabled(), isDown(), inKeyWindow()));
        painter.drawImage(r, m_image);
    }
    painter.restore();
}

void ZVButton::drawTitle(QPainter &painter)
{
    const QRectF r = titleRectForBounds(QRectF(rect()));
    if (text().isEmpty() || r.isEmpty())
        return;
    QColor colour = textColor();
    // The coloured styles ignore the custom text colour and stay white even when disabled.
    if (m_blue || m_red)
        colour = NSColorVTExtension::colorWithWhiteAlpha(1.0, isDown() ? 0.9 : 1.0);
    ZVParagraphStyle style;
    style.alignment = Qt::AlignHCenter;
    style.lineBreakMode = ZVParagraphStyle::ByClipping;
    const ZVAttributedString title(text(), {{NSFontAttributeName, font()},
                                            {NSParagraphStyleAttributeName, QVariant::fromValue(style)},
                                            {NSForegroundColorAttributeName, colour}});
    painter.save();
    drawAttributedString(painter, title, r);
    painter.restore();
}

void ZVButton::drawFullImageButton(QPainter &painter)
{
    // The rectangle comes from the normal image, so an alternate or disable image of another size
    // is scaled into it. Without a normal image nothing is drawn, even if the others are set.
    const QRectF r = imageRectForBounds(QRectF(rect()));
    if (r.isEmpty())
        return;
    qreal opacity = 1.0;
    const QImage image = fullImageForState(&opacity);
    painter.save();
    painter.setOpacity(opacity);
    painter.drawImage(r, image);
    painter.restore();
}

void ZVButton::drawRect(QPainter &painter)
{
    if (!window()->isVisible())
        return;
    if (m_fullImageButton) {
        drawFullImageButton(painter);
        return;
    }
    drawBackgroundFrame(painter);
    if (m_imagePosition != 0)
        drawImage(painter);
    if (m_imagePosition != 1)
        drawTitle(painter);
}

void ZVButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}

void ZVButton::logClick()
{
    const QObject *target = m_targetAction.target();
    // A missing target is logged as "nil", so an action named "save" without a target gives "nil
    // Click save".
    const QString targetClass = target ? QString::fromLatin1(target->metaObject()->className()) : QStringLiteral("nil");
    const QString action = QString::fromLatin1(m_targetAction.action());
    ZVUsageEventSink::current().logTagSubTagDataActionNumberType(QStringLiteral("BUTTON_EVENT"),
                                                                 QStringLiteral("%1 Click %2").arg(targetClass, action),
                                                                 QVariant(), action, QVariant(1), 1);
}

void ZVButton::mousePressEvent(QMouseEvent *event)
{
    // Counted on the press, so it is logged even if the release falls outside and no click
    // follows. The second press of a double click also arrives here, through QWidget's default
    // handler.
    if (event->button() == Qt::LeftButton)
        logClick();
    QPushButton::mousePressEvent(event);
}

bool ZVButton::event(QEvent *event)
{
    // QWidget::event drops mouse input for a disabled widget, so the release has to be caught
    // before the base class sees it. Returning true also keeps these events from going on to the
    // parent.
    if (!isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (!m_disableAction.isEmpty() && m_targetAction.target()) {
                // A temporary sender leaves the button's normal action untouched.
                ZVTargetAction disabled;
                disabled.setTarget(m_targetAction.target());
                disabled.setAction(m_disableAction);
                disabled.sendFrom(this);
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    return QPushButton::event(event);
}
