#pragma once
// The photo data provider of the connected phone: one device-client fetch of
// the phone's photo library, uniPaths given by rebasing each path on the
// phone's storage roots, and the self-taken and panorama albums the phone does
// not keep as folders (listed after the phone's own albums, and only when they
// hold a photo). Stars go to the phone through the phone sync device.
// Everything else of the contract is a no-op for the phone.
//
// Threads: main thread. The fetch callback runs on the thread on which the
// device client answers (not moved to the main thread); the star completion
// arrives on the main thread. Without a client a fetch answers at once with
// an error of the providers' domain (−1000) on the main thread, after the call
// has returned, so a page waiting for its answer is never left waiting.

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
    // Hands the completion to the item's own thumbnail loading; `process` is
    // never called.
    void loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &item,
                                                ThumbnailProcessCallback process,
                                                ThumbnailCompletion completion) override;
    // One star record per uniPath, written through the phone sync device.
    void updateStarsWithStarredItemsCompletion(bool starred, const QList<std::shared_ptr<ZVViewModel>> &items,
                                               ErrorCallback completion) override;

    QString rootDir() const override;
    QString SDCardDir() const override;

    // Call `block` at once when one is given; the page runs its phone export
    // or delete through the page base inside it.
    void exportRemoteFilesUsingBlock(const std::function<void()> &block);
    void deleteRemoteFilesUsingBlock(const std::function<void()> &block);

    // The rules of a fetch, each usable alone.
    //
    // The uniPath of a phone path: under the internal root "/ROOT__DIR/"
    // joined with the rest, then (checked second, so it wins) under the SD-card
    // root "/SDCARD__DIR/" joined with the rest; `current` under neither. An
    // empty root matches nothing.
    static QString uniPathForPathRootSDCardRoot(const QString &path, const QString &root, const QString &sdRoot,
                                                const QString &current);
    // The last component's text before its last ".", lower-cased; a null
    // text when the component has no "." ("bad file name").
    static QString baseNameForUniPath(const QString &uniPath);
    // A base name of the self-taken album: begins with "img", ends with "f".
    static bool isSelfTakenBaseName(const QString &baseName);
    // A camera-folder photo named "pano…", at least 2.5 times as long as it is
    // wide, longer than 1043 and wider than 306 pixels.
    static bool isPanorama(const QString &path, const QString &baseName, quint64 width, quint64 height,
                           const QString &cameraDir);
    // Gives every image album and file of a library answer its uniPath and
    // appends the self-taken and panorama albums when they are not empty.
    static void rebaseLibraryRootSDCardRootCameraDir(ZVFileListMap *library, const QString &root, const QString &sdRoot,
                                                     const QString &cameraDir);

private:
    QPointer<ZVDeviceClient> m_client;
};
