/*
 * Replaces the generic phone picture in the sidebar's device view with one that fits the open
 * phone. A request first puts up the generic picture, then tries the cache, and otherwise chains
 * two list fetches and an image download, each begun by the answer of the one before. Late answers
 * are dropped by two separate marks: the generation number guards the list fetches, the download
 * UUID guards the image. A finished image is cached by product and colour, so a later request can
 * stop at the cache.
 */
#include "sidebar/ZVMasterSidebarPhonePicture.h"

#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Utils/ZVSafeHTTPFetch.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "sidebar/ZVImageDownloader.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUuid>

namespace {

QImage imageNamed(const QString &name)
{
    return NSImageFinderImage::imageNamed(name);
}

} // namespace

ZVMasterSidebarPhonePicture::ZVMasterSidebarPhonePicture(ZVMasterSidebarViewController *owner) : m_owner(owner) {}

ZVMasterSidebarPhonePicture::~ZVMasterSidebarPhonePicture()
{
    // The UUID is emptied as soon as a download is answered, so a value here means one is still
    // pending.
    if (!m_iconDownloadUUID.isEmpty())
        ZVImageDownloader::sharedInstance().cancelDownloadImageWithUUID(m_iconDownloadUUID);
    // Aborting answers at once, and the answer edits the list: walk a copy.
    const QList<QPointer<ZVSafeHTTPFetch>> fetches = m_listReplies;
    for (const QPointer<ZVSafeHTTPFetch> &fetch : fetches) {
        if (fetch)
            fetch->abort();
    }
}

// Joins product and colour with an underscore, so product "A" in colour "B" gives "A_B"; with no
// phone open the key is "(null)_(null)". Both values go into one arg() call, so a "%2" inside a
// product name is not taken for a placeholder.
QString ZVMasterSidebarPhonePicture::phoneIconCacheKey() const
{
    const ZVGenericDevicePtr device = m_owner->client() ? m_owner->client()->device() : ZVGenericDevicePtr();
    return QStringLiteral("%1_%2").arg(device ? device->productName() : QStringLiteral("(null)"),
                                       device ? device->colorName() : QStringLiteral("(null)"));
}

void ZVMasterSidebarPhonePicture::requestPhoneIcon()
{
    if (!m_owner->baseView())
        return;
    // Counted up before the cache lookup, so even a request that ends there makes the searches
    // begun earlier stale.
    const quint64 generation = ++m_pictureGeneration;
    ZVLeftDeviceView *view = m_owner->deviceView();
    view->setDeviceImage(imageNamed(QStringLiteral("Common_phone")));
    view->setDeviceImageName(QStringLiteral("Common_phone"));
    const QImage cached = ZVThumbnailCacheCenter::sharedInstance().cachedIconWithAppId(phoneIconCacheKey());
    if (!cached.isNull()) {
        view->setDeviceImage(cached);
        // The name goes with the generic picture only and is emptied whenever a real one is shown.
        view->setDeviceImageName(QString());
        return;
    }
    const ZVGenericDevicePtr device = m_owner->client() ? m_owner->client()->device() : ZVGenericDevicePtr();
    if (!device)
        return;
    // Copied now because the answers come later, when another phone may be open; the list is
    // searched for the phone this request began with.
    const QString productName = device->productName();
    const QString colorName = device->colorName();

    QString server =
        platform::UserDefaults::standard().stringForKey(ZVMasterSidebarViewController::PhoneImagesServerKey);
    // An unset preference and an empty one both fall back to the default server.
    if (server.isEmpty())
        server = ZVMasterSidebarViewController::DefaultPhoneImagesServer;
    const QUrl endpoint(server + ZVMasterSidebarViewController::PhoneImagesPath);
    if (endpoint.scheme() != QStringLiteral("https")) {
        ZVLogger::warning(QStringLiteral("phone picture list refused: not https: %1").arg(endpoint.toString()));
        return;
    }
    QPointer<ZVMasterSidebarPhonePicture> self(this);
    requestPhoneImageList(endpoint, [self, generation, productName, colorName](const QByteArray &body) {
        // If this search took generation 1 and another request has since raised the counter to 2,
        // the answer stops here.
        if (!self || self->m_pictureGeneration != generation)
            return;
        const QJsonDocument settings = QJsonDocument::fromJson(body);
        // A body that fails to parse gives a null document, which is not an object either, so both
        // cases end here.
        if (!settings.isObject())
            return;
        const QString uri = settings.object().value(QStringLiteral("uri")).toString();
        const QUrl listUrl(uri);
        if (uri.isEmpty() || listUrl.scheme() != QStringLiteral("https"))
            return;
        // The second fetch keeps the generation of the first, so one newer request invalidates the
        // whole chain at either stage.
        self->requestPhoneImageList(listUrl, [self, generation, productName, colorName](const QByteArray &listBody) {
            if (!self || self->m_pictureGeneration != generation)
                return;
            const QJsonDocument list = QJsonDocument::fromJson(listBody);
            if (!list.isArray())
                return;
            // The first entry with an exact, case-sensitive match of product and colour wins. A
            // value that is not an object reads as empty strings, and a match without a picture
            // address is passed over so that a later duplicate can still serve.
            for (const QJsonValue &value : list.array()) {
                const QJsonObject entry = value.toObject();
                const QString imageUrl = entry.value(QStringLiteral("ImageUrl")).toString();
                if (entry.value(QStringLiteral("ProductType")).toString() == productName &&
                    entry.value(QStringLiteral("Color")).toString() == colorName && !imageUrl.isEmpty()) {
                    self->downloadPhoneIconWithImageURL(imageUrl);
                    return;
                }
            }
        });
    });
}

void ZVMasterSidebarPhonePicture::requestPhoneImageList(const QUrl &url,
                                                        std::function<void(const QByteArray &body)> done)
{
    // Made on first use and owned as a child, so it goes when this object goes.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    ZVSafeHTTPFetch::Request request;
    request.url = url;
    request.maximumBodyBytes = ZVMasterSidebarViewController::kMaximumListBytes;
    // Only a complete successful answer is a list; anything else leaves the
    // generic picture.
    const auto answered = [this, done = std::move(done)](const ZVSafeHTTPFetch::Result &result) {
        // Entries whose fetch has been deleted read as null; clearing them here keeps the list
        // from growing with every search.
        m_listReplies.removeAll(nullptr);
        // A 301 fails the range test, while a 204 passes it but is stopped below by its empty
        // body.
        const bool ok = !result.error && result.status && *result.status >= 200 && *result.status < 300;
        if (ok && !result.body.isEmpty())
            done(result.body);
    };
    const QPointer<ZVSafeHTTPFetch> fetch = ZVSafeHTTPFetch::start(m_network, request, {this, answered});
    if (fetch)
        m_listReplies.append(fetch);
}

void ZVMasterSidebarPhonePicture::downloadPhoneIconWithImageURL(const QString &imageURL)
{
    ZVImageDownloader &downloader = ZVImageDownloader::sharedInstance();
    if (!m_iconDownloadUUID.isEmpty()) {
        downloader.cancelDownloadImageWithUUID(m_iconDownloadUUID);
        m_iconDownloadUUID.clear();
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Stored before the download starts, so that its answer finds a matching UUID however soon it
    // comes.
    m_iconDownloadUUID = uuid;
    // Built at the start, so the image is filed under the phone it was requested for even if
    // another one is open when it arrives.
    const QString cacheKey = phoneIconCacheKey();
    QPointer<ZVMasterSidebarPhonePicture> self(this);
    downloader.downloadSecureImageWithUUIDCallback(
        QVariant::fromValue(QUrl(imageURL)), uuid,
        [self, uuid, cacheKey](const QUrl &, const QString &, const QByteArray &data) {
            platform::Dispatch::main([self, uuid, cacheKey, data] {
                // A superseded download changes nothing.
                if (!self || self->m_iconDownloadUUID != uuid || !self->m_owner->baseView())
                    return;
                // Cleared before the data is checked, so a failed download also counts as
                // finished.
                self->m_iconDownloadUUID.clear();
                if (data.isEmpty())
                    return;
                QImage image = QImage::fromData(data);
                if (image.isNull())
                    return;
                NSImageDrawing::setOriginalData(image, data);
                self->m_owner->deviceView()->setDeviceImage(image);
                self->m_owner->deviceView()->setDeviceImageName(QString());
                self->m_owner->deviceView()->update();
                ZVThumbnailCacheCenter::sharedInstance().cacheIconWithAppId(image, cacheKey);
            });
        });
}
