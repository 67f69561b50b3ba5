#pragma once
// The photo data provider of the library this program keeps on the computer,
// with its recycle bin. Its folder prefixes are the uniPath roots of the base.
// The library's loading, stores, import, export and delete come with the
// computer-side library; until then every operation is the base's no-op.

#include "photos/data/ZVPhotoDataProvider.h"

// Posted (object: the provider) after photos were imported into the library or
// restored from the bin, and after photos were deleted from it; user info
// ZVPhotoLocalDataProviderRelatedFilesUserInfoKey → ZVSyncFileList (the files
// with their change kinds).
inline const QString ZVPhotoLocalDataProviderImportSuccessNotification =
    QStringLiteral("ZVPhotoLocalDataProviderImportSuccessNotification");
inline const QString ZVPhotoLocalDataProviderDeleteSuccessNotification =
    QStringLiteral("ZVPhotoLocalDataProviderDeleteSuccessNotification");
inline const QString ZVPhotoLocalDataProviderRelatedFilesUserInfoKey =
    QStringLiteral("ZVPhotoLocalDataProviderRelatedFilesUserInfoKey");

class ZVPhotoLocalDataProvider : public ZVPhotoDataProvider
{
    Q_OBJECT
public:
    using ZVPhotoDataProvider::ZVPhotoDataProvider;

    // ---- layout, loading, stores, recycle bin, thumbnails and covers ----

    // ---- import, export and delete ----
};
