/*
 * Paints a name with its count and icon in one of two looks, measures that line for the owner, and
 * opens or closes a text field on top of it. Painting works from the stored values each time: it
 * reserves room for the count, cuts the name to what is left and centres the result. titleColor
 * serves both the painting and attributedTitle, so the two follow the same colour rules. Opening
 * and closing the field also switch the label's mouse transparency, so the two calls belong in
 * pairs.
 */
#include "photos/browser/ZVFileNameView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+Drawing.h"
#include "Views/ZVViewDrawing.h"
#include "photos/browser/ZVFileNameTextField.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr qreal kIconSide = 16;
constexpr qreal kIconGap = 3;

QColor countColor()
{
    return QColor(0x99, 0x99, 0x99);
}

QColor fileGrey()
{
    return QColor::fromRgbF(0.316f, 0.316f, 0.316f);
}

QString countText(quint64 number)
{
    return QStringLiteral(" (%1)").arg(number);
}

QFont lookFont(ZVFileNameView::Look look)
{
    return look == ZVFileNameView::Look::File ? NSFontTypography::zorviaDataFont()
                                              : NSFontTypography::zorviaNormalFont();
}

// The tile is recognised by its class name, so this code needs no header of it. A property the
// tile does not have reads as an invalid variant, which counts as false.
bool tileFlag(const QWidget *label, const char *name)
{
    const QWidget *tile = label->parentWidget();
    return tile && tile->inherits("ZVFileItemView") && tile->property(name).toBool();
}

} // namespace

ZVFileNameView::ZVFileNameView(QWidget *parent) : QWidget(parent)
{
    // Clicks belong to the tile below, which the grid asks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *field = new ZVFileNameTextField(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    m_inputField = field;
    // Brings the label into its resting state: without this the new child field would appear
    // together with the label.
    cancelInput();
}

void ZVFileNameView::setTitle(const QString &title)
{
    m_title = title;
    // This replaces whatever the field holds, even while the user is typing, and does not call the
    // listening block.
    if (m_inputField)
        m_inputField->setText(title);
}

void ZVFileNameView::setIcon(const QImage &icon)
{
    // Copies of one image share a cache key, so setting the same icon again skips the tinting and
    // the redraw.
    if (icon.cacheKey() == m_icon.cacheKey() && icon.isNull() == m_icon.isNull())
        return;
    m_icon = icon;
    m_iconHighlight = icon.isNull()
                          ? QImage()
                          : NSImageDrawing::tintedImageWithColorWithSize(icon, Qt::white, icon.deviceIndependentSize());
    update();
}

void ZVFileNameView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

bool ZVFileNameView::isKeyItem() const
{
    return tileFlag(this, "isKeyItem");
}

bool ZVFileNameView::isHiddenFile() const
{
    return tileFlag(this, "isHiddenFile");
}

const QVariantMap &ZVFileNameView::titleAttribute()
{
    // Built on the first call and shared from then on; attributedTitle puts its own colour into a
    // copy, so the shared map stays unchanged.
    static const QVariantMap attributes = [] {
        QVariantMap map;
        map.insert(NSFontAttributeName, NSFontTypography::zorviaDataFont());
        map.insert(NSForegroundColorAttributeName, fileGrey());
        return map;
    }();
    return attributes;
}

QColor ZVFileNameView::titleColor() const
{
    if (m_look == Look::Album)
        return m_selected ? QColor(Qt::white) : QColor(Qt::black);
    // The order sets the priority: selection beats both flags, and a tile with both flags set is
    // shown as a key item.
    if (m_selected)
        return Qt::white;
    if (isKeyItem())
        return Qt::red;
    if (isHiddenFile())
        return NSColorTandemoTheme::TDCellTextLightColor();
    return fileGrey();
}

ZVAttributedString ZVFileNameView::attributedTitle() const
{
    QVariantMap attributes = m_look == Look::File ? titleAttribute() : QVariantMap();
    attributes.insert(NSFontAttributeName, lookFont(m_look));
    attributes.insert(NSForegroundColorAttributeName, titleColor());
    const QString count = m_showNumber ? countText(m_number) : QString();
    ZVAttributedString text(m_title + count, attributes);
    // The range is counted in UTF-16 units from the end of the name: "Trip" with 12 gives "Trip
    // (12)", and the grey starts at 4 and covers 5. A selected label keeps its white throughout.
    if (!count.isEmpty() && !m_selected)
        text.addAttributeValueRange(NSForegroundColorAttributeName, countColor(), m_title.size(), count.size());
    return text;
}

QSizeF ZVFileNameView::attributedTitleSize() const
{
    QSizeF size = ZVViewDrawing::attributedSize(attributedTitle());
    // Adds the fixed 16 + 3 = 19 points that the album look reserves, whatever size the icon
    // itself has.
    if (!m_icon.isNull())
        size.setWidth(size.width() + kIconSide + kIconGap);
    return size;
}

QRectF ZVFileNameView::titleRectForAttString(const QSizeF &textSize) const
{
    const QRectF bounds = rect();
    qreal x = bounds.x() + m_paddingX;
    // Moves the text right by half the icon plus one: with padding 6 and an icon 16 wide, x is 6 +
    // 9 = 15.
    if (!m_icon.isNull())
        x += m_icon.deviceIndependentSize().width() / 2 + 1;
    x = std::trunc(x);
    const qreal width = bounds.width() - 2 * m_paddingX;
    // Centres the line and lowers it by one point: a text 15 high in a label 20 high starts at
    // trunc(2.5) + 1 = 3.
    const qreal y = std::trunc((bounds.height() - textSize.height()) / 2) + 1;
    return QRectF(x, y, width, textSize.height());
}

void ZVFileNameView::sizeToFit()
{
    qreal width = 10;
    qreal height = 14;
    // A count alone is measured too, so it shows whole.
    if (!m_title.isEmpty() || m_showNumber) {
        const QSizeF text = ZVViewDrawing::attributedSize(attributedTitle());
        // Long texts get more padding. With padding 6, a text 137 wide gives 152, while one 138
        // wide gives 162.
        width = text.width() >= 138 ? std::trunc(text.width() + 4 * m_paddingX)
                                    : std::trunc(text.width() + 2.5 * m_paddingX);
        height = std::trunc(text.height());
    }
    width = std::max<qreal>(width, 10);
    const qreal limit = parentWidget() ? std::trunc(qreal(parentWidget()->width())) : 0;
    if (width > limit)
        width = limit;
    if (!m_icon.isNull())
        width = std::trunc(width + m_icon.deviceIndependentSize().width() + 4);
    resize(int(width), int(height));
}

void ZVFileNameView::prepareInputUsingDefaultTitleListeningChangeCallback(const QString &defaultTitle,
                                                                          std::function<void(const QString &)> callback)
{
    if (!m_inputField)
        return;
    // Mouse transparency covers child widgets too, so it must be lifted or the field would get no
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_inputField->setListeningChange(std::move(callback));
    m_inputField->show();
    // With an empty default the field keeps the text it already holds, from setTitle or from
    // earlier typing.
    if (!defaultTitle.isEmpty())
        m_inputField->setText(defaultTitle);
    m_inputField->setFocus(Qt::OtherFocusReason);
}

void ZVFileNameView::cancelInput()
{
    if (!m_inputField)
        return;
    // The focus is given up before hiding, because Qt passes the focus of a hidden widget on to
    // the next one in the tab order.
    if (m_inputField->hasFocus())
        m_inputField->clearFocus();
    m_inputField->hide();
    m_inputField->setListeningChange(nullptr);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void ZVFileNameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_look == Look::File)
        paintFileLook(painter);
    else
        paintAlbumLook(painter);
}

void ZVFileNameView::paintAlbumLook(QPainter &painter)
{
    const QRectF bounds = rect();
    if (m_selected) {
        const bool key = window() && window()->isActiveWindow();
        QPainterPath path;
        path.addRoundedRect(bounds.adjusted(0, 1, 0, -1), 4, 4);
        painter.fillPath(path, key ? NSColorTandemoTheme::TDItemViewSelectionBlueColor()
                                   : NSColorTandemoTheme::TDItemViewSelectionGrayColor());
    }
    const QFont font = NSFontTypography::zorviaNormalFont();
    const QFontMetricsF metrics(font);
    const QString count = m_showNumber ? countText(m_number) : QString();
    const qreal iconWidth = m_icon.isNull() ? 0 : kIconSide + kIconGap;
    // What is left for the name: a label 160 wide with padding 6, an icon and a count 30 wide
    // leaves 160 - 6 - 19 - 30 = 105.
    const qreal room = std::max<qreal>(0, bounds.width() - m_paddingX - iconWidth - metrics.horizontalAdvance(count));
    // The name gives way first, so the count always shows.
    const QString title = metrics.elidedText(m_title, Qt::ElideMiddle, room);
    const qreal textWidth = metrics.horizontalAdvance(title) + metrics.horizontalAdvance(count);
    // Icon, name and count are centred as one group. In a label 160 wide with 81 points of text,
    // the icon starts at (160 - 19 - 81) / 2 = 30 and the name at 49.
    qreal x = std::round((bounds.width() - iconWidth - textWidth) / 2);
    const qreal lineHeight = metrics.height();
    const qreal y = std::round((bounds.height() - lineHeight) / 2);
    if (!m_icon.isNull()) {
        painter.drawImage(QRectF(x, std::round((bounds.height() - kIconSide) / 2), kIconSide, kIconSide),
                          m_selected && !m_iconHighlight.isNull() ? m_iconHighlight : m_icon);
        x += iconWidth;
    }
    painter.setFont(font);
    painter.setPen(titleColor());
    // drawText at a point takes the baseline, not the top of the line, hence the ascent.
    painter.drawText(QPointF(x, y + metrics.ascent()), title);
    if (!count.isEmpty()) {
        painter.setPen(m_selected ? QColor(Qt::white) : countColor());
        painter.drawText(QPointF(x + metrics.horizontalAdvance(title), y + metrics.ascent()), count);
    }
}

void ZVFileNameView::paintFileLook(QPainter &painter)
{
    const QRectF bounds = rect();
    if (m_selected) {
        // Grey in a window that is not the key window.
        const bool key = window() && window()->isActiveWindow();
        QColor fill = NSColorTandemoTheme::TDItemViewSelectionBlueColor();
        if (!key) {
            // qGray weighs the three channels by perceived brightness, so the grey comes out about
            // as light as the theme's blue.
            const int grey = qGray(fill.rgb());
            fill = QColor(grey, grey, grey);
        }
        QPainterPath path;
        path.addRoundedRect(bounds, 3, 3);
        painter.fillPath(path, fill);
    }
    const QFont font = NSFontTypography::zorviaDataFont();
    const QFontMetricsF metrics(font);
    const QString count = m_showNumber ? countText(m_number) : QString();
    const QSizeF textSize(metrics.horizontalAdvance(m_title + count), metrics.height());
    // Only the height of textSize matters here; the width of the rectangle comes from the label
    // and its padding.
    const QRectF textRect = titleRectForAttString(textSize);
    const qreal room = std::max<qreal>(0, textRect.width() - metrics.horizontalAdvance(count));
    const QString title = metrics.elidedText(m_title, Qt::ElideMiddle, room);
    const qreal drawnWidth = metrics.horizontalAdvance(title) + metrics.horizontalAdvance(count);
    // The lower bound of 0 keeps the text at the left edge when the count alone is wider than the
    // rectangle.
    const qreal x = textRect.x() + std::max<qreal>(0, (textRect.width() - drawnWidth) / 2);
    const qreal baseline = textRect.y() + metrics.ascent();
    painter.setFont(font);
    painter.setPen(titleColor());
    painter.drawText(QPointF(x, baseline), title);
    if (!count.isEmpty()) {
        painter.setPen(m_selected ? QColor(Qt::white) : countColor());
        painter.drawText(QPointF(x + metrics.horizontalAdvance(title), baseline), count);
    }
    if (!m_icon.isNull()) {
        const QSizeF iconSize = m_icon.deviceIndependentSize();
        // The icon is tied to the left edge of the text rectangle, not to the centred name. With
        // that edge at 15 and an icon 16 wide, it starts at 3.
        const QRectF iconRect(std::trunc(textRect.x() - iconSize.width() + 4),
                              std::trunc((textRect.height() - iconSize.height()) / 2 + textRect.y()), iconSize.width(),
                              iconSize.height());
        painter.drawImage(iconRect, m_selected && !m_iconHighlight.isNull() ? m_iconHighlight : m_icon);
    }
}
