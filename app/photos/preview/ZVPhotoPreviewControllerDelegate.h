#pragma once
// What the photo preview tells its host (the page or window that shows it)
// and asks of it. Every operation is optional and the default does nothing;
// where the preview must know whether the host answered, the default answers
// std::nullopt. Called on the main thread only.

#include "content/ZVViewModel.h"

#include <QMap>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class ZVPhotoPreviewController;
class ZVSyncFileMoveResult;

class ZVPhotoPreviewControllerDelegate
{
public:
    using MoveResults = QMap<QString, std::shared_ptr<ZVSyncFileMoveResult>>;

    virtual ~ZVPhotoPreviewControllerDelegate() = default;
    // The preview closed; the host removes its view and bar and drops it.
    virtual void photoPreviewControllerClosed(ZVPhotoPreviewController *preview) { (void)preview; }
    virtual void photoPreviewControllerPreviousAction(ZVPhotoPreviewController *preview) { (void)preview; }
    virtual void photoPreviewControllerNextAction(ZVPhotoPreviewController *preview) { (void)preview; }
    virtual void photoPreviewControllerDeleteAction(ZVPhotoPreviewController *preview) { (void)preview; }
    virtual void photoPreviewControllerExportAction(ZVPhotoPreviewController *preview) { (void)preview; }
    // The albums a photo may move to (view models with a display name and an
    // album file); none when the host does not answer.
    virtual std::optional<ZVViewModelList>
    photoPreviewControllerCanMovedDestinationAlbums(ZVPhotoPreviewController *preview)
    {
        (void)preview;
        return std::nullopt;
    }
    // The library's results of a move, keyed by the moved file's uniPath.
    virtual void photoPreviewControllerMovePhotoWithResults(ZVPhotoPreviewController *preview,
                                                            const MoveResults &results)
    {
        (void)preview;
        (void)results;
    }
    virtual void photoPreviewControllerAttemptSync(ZVPhotoPreviewController *preview) { (void)preview; }
    // Once after a run of rotations was written (the host reloads its grid).
    virtual void photoPreviewControllerDidRotateImage(ZVPhotoPreviewController *preview) { (void)preview; }
    // Star (true) or remove the star (false) of the previewed photo; the host
    // changes and stores it, and sets the file object's flag.
    virtual bool photoPreviewControllerAttemptFavorite(ZVPhotoPreviewController *preview, bool favorite)
    {
        (void)preview;
        (void)favorite;
        return false;
    }
    // The photo was dragged into a folder: the names of the files written there.
    virtual QStringList photoPreviewControllerExportToDestinationUrl(const QUrl &destination)
    {
        (void)destination;
        return {};
    }
    // False refuses a move (smart albums); none when the host does not answer.
    virtual std::optional<bool> photoPreviewControllerShouldHandleMove(ZVPhotoPreviewController *preview)
    {
        (void)preview;
        return std::nullopt;
    }
};
