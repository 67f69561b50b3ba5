/*
 * Chooses and builds the pictures that stand for a model: a desktop icon by kind, or an app icon
 * drawn onto a folder. Loading goes by the model's app-folder entry, found by its root-relative
 * path, and takes a named picture, a cached app icon or a download, in that order. The results go
 * into the model's own fields through its setters, where the icon getter looks first, so a
 * finished load replaces the desktop icon. A download is tracked by the UUID kept in the model,
 * which is also what cancelling uses.
 */
#include "content/ZVViewModelIcons.h"

#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "content/ZVViewModel.h"
#include "content/ZVViewModelPictures.h"
#include "content/ZVViewModelServices.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVImageAlbum.h"

#include <QPainter>
#include <cmath>

QImage ZVViewModelIcons::icon()
{
    // Albums get a null image even if an app icon was stored.
    if (std::dynamic_pointer_cast<ZVImageAlbum>(m_model.m_zvfile))
        return QImage();
    const QImage app = m_model.appIcon();
    if (!app.isNull())
        return app;
    // Asked for once and then kept in m_largeIcon; the app icon is tested on every call, so one
    // that arrives later still wins.
    if (m_largeIcon.isNull()) {
        if (m_model.m_isDir)
            m_largeIcon = NSImageFinderImage::finderIconForLargeFolder();
        else
            m_largeIcon = NSImageFinderImage::iconForFileType(
                NSStringZVPath::pathExtension(m_model.m_zvfile ? m_model.m_zvfile->path() : m_model.m_path));
    }
    return m_largeIcon;
}

QImage ZVViewModelIcons::smallIcon() const
{
    if (m_model.m_isDir)
        return NSImageFinderImage::finderIconForSmallFolder();
    return NSImageFinderImage::finderIconForFileType(
        NSStringZVPath::pathExtension(m_model.m_zvfile ? m_model.m_zvfile->path() : m_model.m_path));
}

// Tests only that a key is present, so true does not promise that a picture can be loaded.
bool ZVViewModelIcons::hasAppIcon() const
{
    const QVariantMap entry = ZVViewModelServices::appFolderEntry(m_model.m_rootRelativePath);
    return entry.contains(QStringLiteral("id")) || entry.contains(QStringLiteral("imagename"));
}

void ZVViewModelIcons::loadIcon(ZVDeviceClient *client)
{
    Q_UNUSED(client);
    const QVariantMap entry = ZVViewModelServices::appFolderEntry(m_model.m_rootRelativePath);
    const QString imagename = entry.value(QStringLiteral("imagename")).toString();
    if (entry.contains(QStringLiteral("imagename"))) {
        const QImage special = specialFolderIconWithName(imagename);
        m_model.setAppIconAndName(special, imagename);
        // A missing named picture still yields the plain folder, so this is false only when no
        // folder picture came back either.
        m_model.setGotAppIcon(!special.isNull());
        return;
    }
    if (entry.contains(QStringLiteral("id"))) {
        const QString appId = entry.value(QStringLiteral("id")).toString();
        const QString iconName = QStringLiteral("appicon_%1").arg(appId);
        const QImage cached = ZVThumbnailCacheCenter::sharedInstance().cachedIconWithAppId(appId);
        if (!cached.isNull()) {
            renderAppIconWithName(cached, iconName);
            // Rendering stores nothing when the folder picture is missing, so the test is on the
            // model's stored icon, not on the cached image.
            m_model.setGotAppIcon(!m_model.appIcon().isNull());
            return;
        }
        if (ZVViewModelServices::connectionOK()) {
            const QString running = m_model.iconDownloadUUID();
            if (!running.isEmpty()) {
                ZVViewModelServices::cancelDownloadImageWithUUID(running);
                m_model.setIconDownloadUUID(QString());
            }
            const QString uuid = NSStringZVPath::stringWithNewUUID();
            // Set before the request starts, because the answer clears it; set afterwards, it
            // could outlive a quick answer.
            m_model.setIconDownloadUUID(uuid);
            // The callback holds this strong pointer, so the model outlives the request. The model
            // must already be owned by a shared pointer, or shared_from_this throws.
            ZVViewModelPtr self = m_model.shared_from_this();
            const bool started = ZVViewModelServices::downloadImageWithUUIDCallback(
                ZVViewModelServices::appIconURLForAppId(appId), uuid,
                [self, appId, iconName](const QUrl &, const QString &, const QByteArray &data) {
                    self->setIconDownloadUUID(QString());
                    QImage image;
                    if (!data.isEmpty() && image.loadFromData(data)) {
                        NSImageDrawing::setOriginalData(image, data);
                        // The bare app picture is cached, without the folder, because a cache hit
                        // is composed again.
                        ZVThumbnailCacheCenter::sharedInstance().cacheIconWithAppId(image, appId);
                        self->renderAppIconWithName(image, iconName);
                        self->setGotAppIcon(!self->appIcon().isNull());
                    } else {
                        self->setGotAppIcon(false);
                    }
                });
            // Once started, the flag is left to the callback.
            if (started)
                return;
            m_model.setIconDownloadUUID(QString());
        }
    }
    // Reached with no usable entry, no connection or a download that did not start.
    m_model.setGotAppIcon(false);
}

void ZVViewModelIcons::cancelLoadIcon()
{
    const QString running = m_model.iconDownloadUUID();
    if (running.isEmpty())
        return;
    ZVViewModelServices::cancelDownloadImageWithUUID(running);
    m_model.setIconDownloadUUID(QString());
}

void ZVViewModelIcons::cleanupAppIcon()
{
    // With the picture gone, icon() falls back to the desktop icon.
    m_model.setAppIconAndName(QImage(), QString());
}

QImage ZVViewModelIcons::specialFolderIconWithName(const QString &name) const
{
    const QImage folder = ZVViewModelPictures::sharedPicture(QStringLiteral("icon_folder"));
    const QImage picture = ZVViewModelPictures::sharedPicture(name);
    if (picture.isNull() || folder.isNull())
        return folder;
    QImage composed = ZVViewModelPictures::newTransparentImage(folder.size());
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), folder);
    const int width = picture.width();
    const int height = picture.height();
    const int x = int(std::floor((folder.width() - width) / 2.0));
    // The 8 lowers the picture: a 40-pixel one on a 128-pixel folder gets bottom 44 - 8 = 36 and a
    // top edge at 128 - 36 - 40 = 52, where centring gives 44.
    const int bottom = int(std::floor((folder.height() - height) / 2.0)) - 8;
    // Placed with y upward from the bottom edge.
    const QRectF target(x, folder.height() - bottom - height, width, height);
    ZVViewModelPictures::drawWithShadow(painter, picture, target, 1.8, QColor::fromRgbF(0, 0, 0, 0.28), 1);
    // Ended before the return, since copying a QImage that is still being painted on makes a deep
    // copy.
    painter.end();
    return composed;
}

void ZVViewModelIcons::renderAppIconWithName(const QImage &image, const QString &name)
{
    // On either early return the previously stored icon stays.
    if (image.isNull())
        return;
    const QImage folder = ZVViewModelPictures::sharedPicture(QStringLiteral("icon_folder"));
    if (folder.isNull())
        return;
    QImage composed = ZVViewModelPictures::newTransparentImage(folder.size());
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), folder);
    const int x = int(std::floor((folder.width() - 48) / 2.0));
    // The app picture is scaled to 48 by 48 and sits 5 below centre: on a 128-pixel folder, bottom
    // is 40 - 5 = 35 and the top edge 45.
    const int bottom = int(std::floor((folder.height() - 48) / 2.0)) - 5;
    const QRectF target(x, folder.height() - bottom - 48, 48, 48);
    ZVViewModelPictures::drawWithShadow(painter, image, target, 1.8, QColor::fromRgbF(0, 0, 0, 0.28), 1);
    painter.end();
    m_model.setAppIconAndName(composed, name);
}
