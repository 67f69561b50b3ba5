/*
 * Delivers a drag's file URLs only on demand: reading the data leads to provideUrls(), which runs
 * the provider at the first request and keeps the answer for later ones.
 */
#include "media/ZVAudioSongsDragData.h"

#include "Views/IBCollectionView/IBPromisedFileStaging.h"

#include <QUrl>

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
}

ZVAudioSongsDragData::ZVAudioSongsDragData(IBPromisedFileStaging *staging, Provider provider)
    : m_staging(staging), m_provider(std::move(provider))
{}

QStringList ZVAudioSongsDragData::formats() const
{
    return {kUriList};
}

bool ZVAudioSongsDragData::hasFormat(const QString &mimeType) const
{
    return mimeType == kUriList;
}

const QList<QUrl> &ZVAudioSongsDragData::provideUrls() const
{
    // An empty result is stored as well, so a drag that yielded nothing is not fetched a second
    // time.
    if (!m_urls) {
        QList<QUrl> urls;
        if (m_staging && m_staging->isValid() && m_provider)
            urls = m_staging->urlsForPromisedNames(m_provider(m_staging->folderUrl()));
        m_urls = urls;
    }
    return *m_urls;
}

QVariant ZVAudioSongsDragData::retrieveData(const QString &mimeType, QMetaType preferredType) const
{
    if (mimeType != kUriList)
        return {};
    const QList<QUrl> &urls = provideUrls();
    // QMimeData::urls() asks for a list of URL variants; other readers get text, one encoded URL
    // per CRLF-ended line.
    if (preferredType.id() == QMetaType::QVariantList || preferredType.id() == QMetaType::QUrl) {
        QVariantList list;
        for (const QUrl &url : urls)
            list << url;
        return list;
    }
    QByteArray bytes;
    for (const QUrl &url : urls)
        bytes += url.toEncoded() + "\r\n";
    return bytes;
}
