/*
 * Picks the client for a new file model by casting the provider to each known kind; qobject_cast
 * gives null for a null pointer, so a missing provider fails both casts and yields nothing.
 */
#include "photos/data/ZVViewModel+DataProvider.h"

#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"

namespace ZVViewModelDataProvider {

ZVViewModelPtr initWithZVFileDataProvider(const ZVFilePtr &file, ZVPhotoDataProvider *provider)
{
    if (auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(provider)) {
        if (!phone->client())
            return {};
        return ZVViewModel::initWithZVFileWithClient(file, phone->client());
    }
    if (qobject_cast<ZVPhotoLocalDataProvider *>(provider))
        return ZVViewModel::initWithZVFileWithClient(file, nullptr);
    return {};
}

} // namespace ZVViewModelDataProvider
