/*
 * Delays the writing of dragged files until the drop target reads the URL list. Asking for the
 * formats writes nothing; the first read in retrieveData() goes through provideUrls(), which runs
 * the provider, has the staging folder check the returned names and keeps the result for later
 * reads.
 */
#include "Views/IBCollectionView/IBPromisedFilesMimeData.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBPromisedFileStaging.h"

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
}

// The lambda holds the grid through a QPointer, so a grid destroyed during the drag yields no
// names instead of a call on a dead object.
IBPromisedFilesMimeData::IBPromisedFilesMimeData(IBCollectionView *view, IBPromisedFileStaging *staging,
                                                 const QStringList &types)
    : IBPromisedFilesMimeData(staging, types, [grid = QPointer<IBCollectionView>(view)](const QUrl &folder) {
          return grid ? grid->namesOfPromisedFilesDroppedAtDestination(folder) : QStringList();
      })
{}

IBPromisedFilesMimeData::IBPromisedFilesMimeData(IBPromisedFileStaging *staging, const QStringList &types,
                                                 Provider provider)
    : m_staging(staging), m_provider(std::move(provider)), m_types(types)
{}

QStringList IBPromisedFilesMimeData::formats() const
{
    return {kUriList};
}

bool IBPromisedFilesMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == kUriList;
}

const QList<QUrl> &IBPromisedFilesMimeData::provideUrls() const
{
    // An empty list is kept too: the optional tells "asked, nothing came" from "not asked yet", so
    // a failed attempt does not run the provider again.
    if (!m_urls) {
        QList<QUrl> urls;
        if (m_provider && m_staging && m_staging->isValid()) {
            const QStringList names = m_provider(m_staging->folderUrl());
            urls = m_staging->urlsForPromisedNames(names);
        }
        m_urls = urls;
    }
    return *m_urls;
}

QVariant IBPromisedFilesMimeData::retrieveData(const QString &mimeType, QMetaType preferredType) const
{
    if (mimeType != kUriList)
        return {};
    const QList<QUrl> &urls = provideUrls();
    if (preferredType.id() == QMetaType::QVariantList || preferredType.id() == QMetaType::QUrl) {
        QVariantList list;
        for (const QUrl &url : urls)
            list << url;
        return list;
    }
    // Other requested types get the encoded text form, one URL per CRLF-ended line.
    QByteArray bytes;
    for (const QUrl &url : urls)
        bytes += url.toEncoded() + "\r\n";
    return bytes;
}
