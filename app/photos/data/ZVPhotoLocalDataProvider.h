#pragma once
// The photo data provider of the library this program keeps on the computer,
// with its recycle bin. Its folder prefixes are the uniPath roots of the base.
// The library's loading, stores, import, export and delete come with the
// computer-side library; until then every operation is the base's no-op.

#include "photos/data/ZVPhotoDataProvider.h"

class ZVPhotoLocalDataProvider : public ZVPhotoDataProvider
{
    Q_OBJECT
public:
    using ZVPhotoDataProvider::ZVPhotoDataProvider;

    // ---- layout, loading, stores, recycle bin, thumbnails and covers ----

    // ---- import, export and delete ----
};
