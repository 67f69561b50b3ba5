#pragma once
// The data of songs dragged out of the music page: file URLs that exist only
// once the drop target asks for them. The desktop has no promised-file drag,
// so the page then fetches the songs into the drag's staging folder and
// names them; only checked names inside that folder become URLs. Later
// requests answer the same URLs.

#include <QMimeData>
#include <QStringList>
#include <functional>
#include <optional>

class IBPromisedFileStaging;

class ZVAudioSongsDragData : public QMimeData
{
    Q_OBJECT
public:
    // Writes the dragged songs into the folder and answers their names.
    using Provider = std::function<QStringList(const QUrl &folder)>;

    // The staging folder belongs to the page and outlives the drag.
    ZVAudioSongsDragData(IBPromisedFileStaging *staging, Provider provider);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;
    bool filesProvided() const { return m_urls.has_value(); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType preferredType) const override;

private:
    const QList<QUrl> &provideUrls() const;

    IBPromisedFileStaging *m_staging;
    Provider m_provider;
    mutable std::optional<QList<QUrl>> m_urls;
};
