#pragma once
// The data of a drag out of a grid (or a list): file URLs that are produced
// only when the drop target first asks for them. Then the grid's delegate (or
// the list's provider) writes the files into the drag's staging folder and
// names them; the checked names become the URLs. Later requests answer the
// same URLs.

#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class IBCollectionView;
class IBPromisedFileStaging;

class IBPromisedFilesMimeData : public QMimeData
{
    Q_OBJECT
public:
    // The staging folder belongs to the grid and outlives the drag.
    IBPromisedFilesMimeData(IBCollectionView *view, IBPromisedFileStaging *staging, const QStringList &types);
    // Writes the dragged files into the folder and answers their names.
    using Provider = std::function<QStringList(const QUrl &folder)>;
    IBPromisedFilesMimeData(IBPromisedFileStaging *staging, const QStringList &types, Provider provider);

    QStringList promisedTypes() const { return m_types; }
    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;
    // Whether the drop target has asked for the files yet.
    bool filesProvided() const { return m_urls.has_value(); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType preferredType) const override;

private:
    const QList<QUrl> &provideUrls() const;

    IBPromisedFileStaging *m_staging;
    Provider m_provider;
    QStringList m_types;
    mutable std::optional<QList<QUrl>> m_urls;
};
