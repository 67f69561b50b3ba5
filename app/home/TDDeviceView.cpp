/*
 * Shows a phone's storage and battery, partly with child widgets and partly by painting. The
 * constructor builds labels and bar segments from one table of categories; the label lists run in
 * parallel, while the segment lists leave out free space. Setters only store figures:
 * updateSpace() turns them into texts, asks for a repaint and moves the segments. The bar's
 * background and the battery are painted in paintEvent(), beneath the child widgets. Layout runs
 * in the constructor and on each resize, from the current width and height.
 */
#include "home/TDDeviceView.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVTextField.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <cmath>

namespace {

using platform::Geometry::flipped;

// Distances from the top edge: the storage line covers 30 to 50 and the categories start at 80.
// batteryImgRect() converts the first two to a bottom-left origin.
constexpr qreal kStorageLineTop = 30;
constexpr qreal kStorageLineHeight = 20;
constexpr qreal kCategoryTopGap = 30;
const QMarginsF kCapInsets(4, 4, 4, 4);

const QString kBarBackgroundImage = QStringLiteral("Tandemo_连接手机信息_可用空间_拉伸条_");
const QString kWifiSignImage = QStringLiteral("wifisign");
const QString kChargingSignImage = QStringLiteral("batterFlash");

const QString kTitleKey = QStringLiteral("title");
const QString kIconKey = QStringLiteral("icon");
const QString kTextFieldKey = QStringLiteral("textField");

// One row of the category table. Its order is relied on elsewhere: updateSpace(), segmentSizes()
// and the header's field accessors go by position, so a category added or moved here must be
// changed there too.
struct Category
{
    const char *titleKey;
    const char *icon;
    const char *segment; // none for free space: it is the bar's background
};

// Display order; the six that have a segment take tags 1000 … 1005 in this order.
const Category kCategories[] = {
    {"FreeSpace", "Tandemo_连接手机信息_可用空间icon_", nullptr},
    {"AppSize", "Tandemo_连接手机信息_应用icon_", "Tandemo_连接手机信息_应用_拉伸条_"},
    {"PicVideoSize", "Tandemo_连接手机信息_图片视频icon_", "Tandemo_连接手机信息_图片、视频_拉伸条_"},
    {"AudioSize", "Tandemo_连接手机信息_音频icon_", "Tandemo_连接手机信息_音频_拉伸条_"},
    {"DownloadSize", "Tandemo_连接手机信息_下载内容icon_", "Tandemo_连接手机信息_下载内容_拉伸条_"},
    {"CacheSize", "Tandemo_连接手机信息_缓存数据icon_", "Tandemo_连接手机信息_缓存数据_拉伸条_"},
    {"OtherSize", "Tandemo_连接手机信息_其他内容icon_", "Tandemo_连接手机信息_其他内容_拉伸条_"},
};

QFont storageFont()
{
    return NSFontTypography::zorviaLargePlusFont();
}

QFont categoryFont()
{
    return NSFontTypography::zorviaNormalFont();
}

QFont batteryFont()
{
    return NSFontTypography::zorviaLargeFont();
}

ZVTextField *makeLabel(QWidget *parent, const QFont &font, const QColor &colour)
{
    auto *label = new ZVTextField(parent);
    label->setFont(font);
    label->setTextColor(colour);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setLineBreakMode(ZVParagraphStyle::ByTruncatingTail);
    return label;
}

// Draws a stretchable resource image (4-point caps) into a rectangle.
void drawStretchable(QPainter &painter, const QString &name, const QRectF &rect)
{
    const QImage image = NSImageFinderImage::imageNamed(name);
    if (image.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.drawImage(rect,
                      NSImageDrawing::stretchableImageWithSizeEdgeInsets(image, rect.size().toSize(), kCapInsets));
}

} // namespace

TDDeviceView::TDDeviceView(QWidget *parent) : QWidget(parent)
{
    // The widget is still hidden, so Qt takes the size at once but holds back the resize event
    // until it is shown. resizeEvent() therefore does not run while the members it lays out are
    // still null.
    resize(828, 199);
    m_storageField = makeLabel(this, storageFont(), NSColorTandemoTheme::TDMobileDiskInfoTitleColor());
    m_categoryContainer = new QWidget(this);

    QList<QVariantMap> dicts;
    for (const Category &category : kCategories) {
        ZVTextField *value =
            makeLabel(m_categoryContainer, categoryFont(), NSColorTandemoTheme::TDMobileDiskInfoColor());
        m_valueFields.append(value);
        dicts.append({{kTitleKey, platform::L(QString::fromUtf8(category.titleKey))},
                      {kIconKey, NSImageFinderImage::imageNamed(QString::fromUtf8(category.icon))},
                      {kTextFieldKey, QVariant::fromValue(static_cast<QObject *>(value))}});
    }
    addSpaceSubviewsWithPropertyDicts(dicts);

    m_totalStorageBar = new ZVCustomDrawBGView(this);
    m_totalStorageBar->setBackgroundColor(Qt::transparent);
    addSubStorageViews();
    layoutStorageLineAndCategories();
    setSegmentFrames(false);
}

void TDDeviceView::addSpaceSubviewsWithPropertyDicts(const QList<QVariantMap> &dicts)
{
    for (const QVariantMap &dict : dicts) {
        auto *item = new QWidget(m_categoryContainer);
        auto *icon = new QLabel(item);
        const QImage image = dict.value(kIconKey).value<QImage>();
        icon->setPixmap(QPixmap::fromImage(image));
        icon->resize(image.size());
        ZVTextField *title = makeLabel(item, categoryFont(), NSColorTandemoTheme::TDMobileDiskInfoTitleColor());
        title->setStringValue(dict.value(kTitleKey).toString());
        // The map holds the label as a plain QObject pointer, so it is cast back here. The label
        // is later placed relative to its item, hence the new parent.
        auto *value = qobject_cast<ZVTextField *>(dict.value(kTextFieldKey).value<QObject *>());
        if (value)
            value->setParent(item);
        m_categoryItems.append(item);
        m_categoryIcons.append(icon);
        m_titleFields.append(title);
    }
}

void TDDeviceView::addSubStorageViews()
{
    int tag = FirstSegmentTag;
    // Free space has no segment and takes no tag, so the app segment gets 1000 and other content,
    // the last one, 1005.
    for (const Category &category : kCategories) {
        if (!category.segment)
            continue;
        auto *segment = new ZVCustomDrawBGView(m_totalStorageBar);
        const QString imageName = QString::fromUtf8(category.segment);
        // The name is captured by value because the block runs at paint time, after this loop's
        // variable is gone.
        segment->setDrawBackgroundBlock([imageName](QPainter &painter, const QRectF &, const QRectF &bounds) {
            drawStretchable(painter, imageName, bounds);
        });
        segment->setProperty("tag", tag);
        segment->setObjectName(QStringLiteral("segment%1").arg(tag));
        m_segments.append(segment);
        auto *animation = new QPropertyAnimation(segment, "geometry", segment);
        animation->setDuration(AnimationDurationMs);
        m_animations.append(animation);
        ++tag;
    }
}

QWidget *TDDeviceView::segmentWithTag(int tag) const
{
    const int index = tag - FirstSegmentTag;
    return index >= 0 && index < m_segments.size() ? m_segments.at(index) : nullptr;
}

// Places the labels and the bar but not the segments inside it, so both callers follow it with
// setSegmentFrames().
void TDDeviceView::layoutStorageLineAndCategories()
{
    const qreal w = width();
    const qreal innerWidth = std::max<qreal>(0, w - m_leftPadding - m_rightPadding);
    m_storageField->setGeometry(QRectF(m_leftPadding, kStorageLineTop, innerWidth, kStorageLineHeight).toRect());

    const qreal titleHeight = std::ceil(QFontMetricsF(categoryFont()).height());
    const qreal containerTop = kStorageLineTop + kStorageLineHeight + kCategoryTopGap;
    // Two text rows and a gap of 20. With a title height of 17 the container is 54 high and the
    // second row starts at 54 / 2 + 10 = 37, which leaves 20 between the rows.
    const qreal containerHeight = 2 * titleHeight + 20;
    m_categoryContainer->setGeometry(QRectF(m_leftPadding, containerTop, innerWidth, containerHeight).toRect());

    // Two rows of four columns, laid out from the top as the rows read.
    const qreal itemWidth = innerWidth * 0.25;
    for (qsizetype i = 0; i < m_categoryItems.size(); ++i) {
        const qreal left = qreal(i % 4) * itemWidth;
        const qreal top = i <= 3 ? 0 : containerHeight / 2 + 10;
        QWidget *item = m_categoryItems.at(i);
        item->setGeometry(QRectF(left, top, itemWidth, titleHeight).toRect());
        QWidget *icon = m_categoryIcons.at(i);
        icon->move(2, 4);
        ZVTextField *title = m_titleFields.at(i);
        const qreal titleWidth = std::ceil(QFontMetricsF(categoryFont()).horizontalAdvance(title->stringValue()));
        const qreal titleLeft = icon->x() + icon->width() + 10;
        title->setGeometry(QRectF(titleLeft, 0, titleWidth, titleHeight).toRect());
        // The value takes what the icon and the title leave of the column; a long translated title
        // can shrink it to 0 but not below.
        const qreal valueLeft = titleLeft + titleWidth + 10;
        m_valueFields.at(i)->setGeometry(
            QRectF(valueLeft, 0, std::max<qreal>(0, itemWidth - valueLeft), titleHeight).toRect());
    }
    // The bar's rectangle counts y from the bottom: at a height of 199, its 21 points from y = 20
    // become a top edge of 158.
    m_totalStorageBar->setGeometry(flipped(storageBarRect(), height()).toRect());
}

// Shared by the painted background and the bar widget, so that the segments lie over the
// background. A view 828 wide gives 828 - 29 - 30 = 769.
QRectF TDDeviceView::storageBarRect() const
{
    return QRectF(m_leftPadding, 20, std::max<qreal>(0, width() - m_leftPadding - m_rightPadding), 21);
}

// A ratio of 0 gives an empty frame, while a positive one gets at least m_minWidth so that a small
// category stays visible. In a bar 769 wide, 0.25 gives 192.25 and 0.001 gives 0.769, raised to 2.
QRectF TDDeviceView::subStorageBarRectfromXSizeRatio(double x, double ratio) const
{
    const QRectF bar = storageBarRect();
    if (ratio == 0)
        return QRectF(x, 0, 0, bar.height());
    return QRectF(x, 0, std::max(m_minWidth, ratio * bar.width()), bar.height());
}

QList<qint64> TDDeviceView::segmentSizes() const
{
    return {m_appSize, m_picVideoSize, m_audioSize, m_downloadSize, m_cacheSize, m_otherSize};
}

QList<QRectF> TDDeviceView::segmentFrames() const
{
    const qreal barWidth = storageBarRect().width();
    QList<QRectF> frames;
    qreal x = 0;
    for (const qint64 size : segmentSizes()) {
        // Only real figures take room: no total, or no figure for the
        // category, leaves its segment empty rather than a made-up sliver.
        const double ratio = m_totalSpace > 0 && size > 0 ? double(size) / double(m_totalSpace) : 0.0;
        QRectF frame = subStorageBarRectfromXSizeRatio(x, ratio);
        // The minimum widths can push the sum past the bar, so each frame is cut to the room left.
        // With x at 768 in a bar 769 wide, a frame of 2 becomes 1 and those after it get 0.
        frame.setWidth(std::clamp<qreal>(frame.width(), 0, std::max<qreal>(0, barWidth - x)));
        frames.append(frame);
        x = frame.right();
    }
    return frames;
}

void TDDeviceView::setSegmentFrames(bool animated)
{
    const QList<QRectF> frames = segmentFrames();
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        QPropertyAnimation *animation = m_animations.at(i);
        // A running animation would go on writing its old frames over the new geometry.
        animation->stop();
        const QRect frame = frames.at(i).toRect();
        if (!animated) {
            m_segments.at(i)->setGeometry(frame);
            continue;
        }
        // Starting from the current geometry lets an update that interrupts another one continue
        // from where the segment stands, without a jump.
        animation->setStartValue(m_segments.at(i)->geometry());
        animation->setEndValue(frame);
        animation->start();
    }
}

void TDDeviceView::updateSpace()
{
    // The line stays blank until there is a total larger than the free space, so it shows nothing
    // before the first figures arrive.
    m_storageField->setStringValue(m_totalSpace > m_freeSpace ? diskSpaceAttributedString() : QString());
    const qint64 sizes[] = {m_freeSpace,    m_appSize,   m_picVideoSize, m_audioSize,
                            m_downloadSize, m_cacheSize, m_otherSize};
    for (qsizetype i = 0; i < m_valueFields.size(); ++i)
        m_valueFields.at(i)->setStringValue(revertedSizeString(sizes[i]));
    update();
    setSegmentFrames(true);
}

QString TDDeviceView::revertedSizeString(qint64 size)
{
    // Tested before the general negative case, as SizeNotKnown is negative itself.
    if (size == SizeNotKnown)
        return QStringLiteral("--");
    if (size < 0)
        return platform::L(QStringLiteral("正在计算..."));
    if (size == 0)
        return QStringLiteral("0 B");
    // The input is KiB, so two divisions give GB: 1572864 reads 1.50 GB, 1536 reads 1.50 MB and
    // 512 reads 512 KB.
    const float gigabytes = float(size) / 1024 / 1024;
    if (gigabytes >= 1)
        return QString::asprintf("%.2f GB", double(gigabytes));
    const float megabytes = float(size) / 1024;
    if (megabytes >= 1)
        return QString::asprintf("%.2f MB", double(megabytes));
    return QStringLiteral("%1 KB").arg(size);
}

QString TDDeviceView::diskSpaceAttributedString() const
{
    double free = double(m_freeSpace) / 1024 / 1024;
    if (free <= 0)
        free = 1.0;
    const qint64 total = qint64(double(m_totalSpace) / 1024 / 1024);
    double shown = std::min(double(total), free);
    // Keeps a phone with more than 153600 KiB (150 MB) in use from reading as entirely free. With
    // 59.5 GB in total and 59.2 free, both figures become 59; about 0.3 GB is used, so 58/59 GB is
    // shown.
    if (shown == double(total) && m_totalSpace - m_freeSpace > 153600)
        shown -= 1;
    const QString label = platform::L(QStringLiteral("Storage"));
    const QString separator = m_isOrvelloDevice ? QStringLiteral(" ") : QStringLiteral(" : ");
    // Up to 10 the figure has one decimal, above that the fraction is cut off: 7.46 reads 7.5 and
    // 23.9 reads 23.
    const QString figure = shown <= 10 ? QString::asprintf("%.1f", shown) : QString::number(qint64(shown));
    return label + separator + figure + QLatin1Char('/') + QString::number(total) + QStringLiteral(" GB");
}

QColor TDDeviceView::batteryColor()
{
    return NSColorTandemoTheme::TDLeftSideBatteryColor();
}

QString TDDeviceView::attributedBattery() const
{
    return QStringLiteral("%1%").arg(std::max<qint64>(0, m_batteryLevel));
}

QString TDDeviceView::attributedBatterTitle()
{
    return platform::L(QStringLiteral("Battery")) + QStringLiteral(" : ");
}

QRectF TDDeviceView::batteryImgRect() const
{
    // Level with the storage line (its bottom-left y plus 2).
    const qreal storageLineY = height() - kStorageLineTop - kStorageLineHeight;
    return QRectF(width() - 115, storageLineY + 2, 24, 14);
}

QRectF TDDeviceView::batteryPercentageRect() const
{
    const QRectF image = batteryImgRect();
    const QFontMetricsF metrics(batteryFont());
    const QSizeF text(metrics.horizontalAdvance(attributedBattery()), metrics.height());
    // Centred on the gauge: with y = 151, height 14 and a text 17 high, 158 - 8.5 = 149.5 is
    // rounded up to 150. The width follows the text, so the sign after it moves with the number of
    // digits.
    return QRectF(image.right() + 5, std::ceil(image.y() + image.height() / 2 - text.height() / 2), text.width(),
                  text.height());
}

QRectF TDDeviceView::batteryTitleRect() const
{
    const QFontMetricsF metrics(batteryFont());
    return QRectF(batteryImgRect().x(), 50, metrics.horizontalAdvance(attributedBatterTitle()), metrics.height());
}

// Builds the gauge anew from the current level on each call; drawBattery() passes the shape on to
// be painted with a gradient and shadows.
QImage TDDeviceView::batteryTemplateImage() const
{
    const QSizeF size = batteryImgRect().size();
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is symmetric top to bottom, so bottom-left and top-left agree.
    const QRectF body(2, 0, size.width() - 2, size.height());
    if (const auto outline = NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(body, 2)) {
        painter.setPen(QPen(Qt::black, 2));
        NSBezierPathVTExtension::strokeInside(painter, *outline);
    }
    painter.fillRect(QRectF(0, size.height() / 2 - 3, 2, 6), Qt::black);
    const QRectF inset = body.adjusted(3, 3, -3, -3);
    const qreal level = qreal(std::max<qint64>(0, m_batteryLevel));
    // The inset is 16 wide, so a level of 50 gives 8. Truncation drops parts of a point: a level
    // of 6 gives 0.96 and so no charge, 7 gives 1.
    const qreal chargeWidth = std::trunc(level / 100 * inset.width());
    // The charge grows from the right; the terminal is on the left.
    if (chargeWidth > 0)
        painter.fillRect(QRectF(inset.right() - chargeWidth, inset.y(), chargeWidth, inset.height()), Qt::black);
    return image;
}

QString TDDeviceView::batterySignImageName() const
{
    // Wi-Fi takes precedence over the level. Without it, levels up to 99 give the charging sign
    // and 100 gives none.
    if (m_drawWifiIcon)
        return kWifiSignImage;
    if (std::max<qint64>(0, m_batteryLevel) <= 99)
        return kChargingSignImage;
    return QString();
}

void TDDeviceView::drawBattery(QPainter &painter)
{
    // Changes the stored level itself, so batteryLevel() also reads 0 after a paint.
    if (m_batteryLevel < 0)
        m_batteryLevel = 0;
    const qreal h = height();
    const QFont font = batteryFont();
    ZVShadow textShadow;
    textShadow.shadowBlurRadius = 0.6;
    textShadow.shadowColor = batteryColor();
    // Takes a rectangle with a bottom-left origin, flips it and draws the text twice: first 0.5
    // lower in the battery colour as a shadow, then in the text colour on top.
    auto drawShadowedText = [&](const QRectF &bottomLeftRect, const QString &text) {
        const QRectF rect = flipped(bottomLeftRect, h);
        painter.setFont(font);
        painter.setPen(textShadow.shadowColor);
        painter.drawText(rect.translated(0, 0.5), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.setPen(NSColorTandemoTheme::TDMobileDiskInfoColor());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    if (!m_isOrvelloDevice)
        drawShadowedText(batteryTitleRect(), attributedBatterTitle());

    QLinearGradient gradient;
    gradient.setColorAt(0, NSColorVTExtension::darkenBy(batteryColor(), -0.024));
    gradient.setColorAt(1, NSColorVTExtension::darkenBy(batteryColor(), -0.068));
    ZVShadow drop;
    drop.shadowBlurRadius = 0;
    drop.shadowColor = NSColorVTExtension::colorWithWhiteAlpha(1.0, 0);
    drop.shadowOffset = QSizeF(0, -1);
    ZVShadow inner;
    inner.shadowBlurRadius = 1.6;
    inner.shadowColor = NSColorVTExtension::colorWithWhiteAlpha(0, 0.2);
    NSImageDrawing::drawInRectWithGradientDropShadowInnerShadowRespectFlipped(
        painter, batteryTemplateImage(), flipped(batteryImgRect(), h), gradient, drop, inner, true);

    const QRectF percentage = batteryPercentageRect();
    drawShadowedText(percentage, attributedBattery());

    const QString sign = batterySignImageName();
    if (sign.isEmpty())
        return;
    const QImage image = NSImageFinderImage::imageNamed(sign);
    if (image.isNull())
        return;
    // Counted upwards, as y still runs from the bottom here; the flip comes with the drawing.
    const qreal lift = m_drawWifiIcon ? 3 : 1;
    const QRectF signRect(percentage.right() + 4, percentage.y() + lift, image.width(), image.height());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(flipped(signRect, h), image);
}

void TDDeviceView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(event->rect(), NSColorTandemoTheme::TDMasterSidebarBgColor());
    const qreal h = height();
    // Seen from the bottom, y = h - 1 is the topmost row, so the line runs along the upper edge.
    painter.fillRect(flipped(QRectF(0, h - 1, width(), 1), h), NSColorTandemoTheme::TDMasterSidebarLineColor());
    // The bar widget above it has a transparent background, so this image shows wherever no
    // segment lies.
    drawStretchable(painter, kBarBackgroundImage, flipped(storageBarRect(), h));
    drawBattery(painter);
}

void TDDeviceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutStorageLineAndCategories();
    // Without animation the segments follow the new width at once, and a running animation towards
    // the old width is stopped.
    setSegmentFrames(false);
}
