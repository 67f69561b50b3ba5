#pragma once
// The photo data provider of the connected phone: one device-client fetch of
// the phone's photo library, uniPaths given by rebasing each path on the
// phone's storage roots, and the self-taken and panorama albums the phone does
// not keep as folders. Stars go to the phone through the phone sync device.
// Everything else of the contract is a no-op for the phone.
//
// Threads: main thread. The fetch callback runs on the thread on which the
// device client answers (not moved to the main thread); the star completion
// arrives on the main thread. Without a client a fetch does nothing and never
// calls back.

#include "photos/data/ZVPhotoDataProvider.h"

#include "zorviacore/ZVDeviceClient.h"

class ZVPhotoPhoneDataProvider : public ZVPhotoDataProvider
{
    Q_OBJECT
public:
    using ZVPhotoDataProvider::ZVPhotoDataProvider;

    // The opened phone; held weakly.
    ZVDeviceClient *client() const { return m_client.data(); }
    void setClient(ZVDeviceClient *client) { m_client = client; }

    void fetchPhotoLibraryWithIgnoreCacheCallback(bool ignoreCache, LibraryCallback callback) override;
    void loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &item,
                                                ThumbnailProcessCallback process,
                                                ThumbnailCompletion completion) override;
    void updateStarsWithStarredItemsCompletion(bool starred, const QList<std::shared_ptr<ZVViewModel>> &items,
                                               ErrorCallback completion) override;

    QString rootDir() const override;
    QString SDCardDir() const override;

    // Call `block` at once when one is given; the page runs its phone export
    // or delete through the page base inside it.
    void exportRemoteFilesUsingBlock(const std::function<void()> &block);
    void deleteRemoteFilesUsingBlock(const std::function<void()> &block);

private:
    QPointer<ZVDeviceClient> m_client;
};
