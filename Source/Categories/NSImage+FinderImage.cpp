/*
 * Picks the picture for a file type from a chain of sources and keeps resource pictures and
 * generated icons in two process-wide caches, one keyed by file location and one by normalised
 * type. Types are trimmed and lower-cased first, so that storing and later queries agree on the
 * key. The desktop theme is asked when the generic page cannot be loaded or when a caller wants
 * the desktop's icon, and its icons are not kept. Neither cache is locked or emptied.
 */
#include "Categories/NSImage+FinderImage.h"

#include "Categories/NSAttributedString+Drawing.h"
#include "Categories/NSAttributedString+Geometrics.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSMutableParagraphStyle+ZVStyle.h"
#include "platform/AppInfo.h"
#include "platform/Geometry.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSvgRenderer>
#include <optional>

namespace NSImageFinderImage {

namespace {

QHash<QString, QImage> &namedImages()
{
    static QHash<QString, QImage> cache;
    return cache;
}

// Stays unset until iconForFileType first gets past a type's own picture; a query for a cached
// icon can therefore answer without creating the table.
std::optional<QHash<QString, QImage>> &generatedIcons()
{
    static std::optional<QHash<QString, QImage>> cache;
    return cache;
}

QImage loadResource(const QString &base)
{
    const QString png = base + QStringLiteral(".png");
    if (QFileInfo::exists(png))
        return QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString svg = base + QStringLiteral(".svg");
    if (!QFileInfo::exists(svg))
        return QImage();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage desktopIcon(const QString &type)
{
    static QMimeDatabase database;
    // Only the made-up name is matched, such as "file.pdf"; no file is opened. Several MIME types
    // can claim one suffix, and the first with a usable icon wins.
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("file.") + type);
    for (const QMimeType &mime : types) {
        for (const QString &name : {mime.iconName(), mime.genericIconName()}) {
            const QIcon icon = QIcon::fromTheme(name);
            if (!icon.isNull()) {
                const QImage image = icon.pixmap(64, 64).toImage();
                if (!image.isNull())
                    return image;
            }
        }
    }
    return QImage();
}

QImage labelledIcon(const QImage &page, const QString &type)
{
    QImage icon = page.copy();
    QPainter painter(&icon);
    ZVParagraphStyle style = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
    style.alignment = Qt::AlignHCenter;
    style.lineBreakMode = ZVParagraphStyle::ByTruncatingMiddle;
    const ZVAttributedString label(
        type.toUpper(), {{NSFontAttributeName, QVariant::fromValue(NSFontTypography::zorviaBoldDataFont())},
                         {NSForegroundColorAttributeName, QVariant::fromValue(QColor::fromRgbF(0.5f, 0.5f, 0.5f))},
                         {NSParagraphStyleAttributeName, QVariant::fromValue(style)}});
    // The 9 on either side comes off the width, so a 64 pixel page leaves 46 for the label. If the
    // label is 14 high, its box starts 64 - 13 - 14 = 37 from the top.
    const qreal width = icon.width() - 18;
    const qreal height = NSAttributedStringGeometrics::heightForWidth(label, float(width));
    // Placed 13 above the bottom edge, 9 in from either side.
    const QRectF box = platform::Geometry::flipped(QRectF(9, 13, width, height), icon.height());
    NSAttributedStringDrawing::zvDrawWithRectOptions(label, painter, box, 0);
    return icon;
}

} // namespace

QImage imageNamed(const QString &name)
{
    // Keyed by location, so a different resources folder is read afresh.
    const QString base = platform::AppInfo::resourcePath(QStringLiteral("images/") + name);
    auto &cache = namedImages();
    const auto it = cache.constFind(base);
    if (it != cache.constEnd())
        return it.value();
    // A null result is stored too: a name without a picture costs one disk lookup, and a picture
    // added later is not seen while the process runs.
    const QImage image = loadResource(base);
    cache.insert(base, image);
    return image;
}

QString normalizedFileType(const QString &fileType)
{
    return fileType.trimmed().toLower();
}

QImage iconForFileType(const QString &fileType)
{
    const QString type = normalizedFileType(fileType);
    const QImage own = imageNamed(QStringLiteral("icon_") + type);
    // With an empty type the name looked up is just "icon_"; whatever that gives is ignored and
    // the plain page is used.
    if (!type.isEmpty() && !own.isNull())
        return own;
    auto &cache = generatedIcons();
    if (cache && cache->contains(type))
        return cache->value(type);
    if (!cache)
        cache.emplace();
    const QImage page = imageNamed(QStringLiteral("icon_other"));
    // Returned without being stored, so isGeneratedIconCached stays false and the desktop is asked
    // again next time.
    if (page.isNull())
        return finderIconForFileType(type);
    const QImage icon = type.isEmpty() ? page : labelledIcon(page, type);
    cache->insert(type, icon);
    return icon;
}

QImage finderIconForFileType(const QString &fileType)
{
    const QImage icon = desktopIcon(normalizedFileType(fileType));
    return icon.isNull() ? imageNamed(QStringLiteral("finderFileIcon")) : icon;
}

QImage finderIconForSmallFolder()
{
    return imageNamed(QStringLiteral("icon_smallfolder"));
}

QImage finderIconForLargeFolder()
{
    return imageNamed(QStringLiteral("icon_folder"));
}

QImage swatchWithColorSize(const QColor &color, const QSizeF &size)
{
    // Rounded up and at least 1, since a QImage without area is null: 10.5 by 4 gives 11 by 4
    // pixels, a zero size one transparent pixel.
    QImage swatch(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
                  QImage::Format_ARGB32_Premultiplied);
    swatch.fill(Qt::transparent);
    QPainter(&swatch).fillRect(QRectF(QPointF(0, 0), size), color);
    return swatch;
}

bool isGeneratedIconCached(const QString &fileType)
{
    const auto &cache = generatedIcons();
    return cache && cache->contains(normalizedFileType(fileType));
}

} // namespace NSImageFinderImage
