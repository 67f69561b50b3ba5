#pragma once
// What the in-window photo preview tells its owner: closed, previous, next
// and delete pressed. Every operation is optional; the default does nothing.

class ZVPhotoPreviewController;

class ZVPhotoPreviewControllerDelegate
{
public:
    virtual ~ZVPhotoPreviewControllerDelegate() = default;
    virtual void photoPreviewControllerClosed(ZVPhotoPreviewController *preview) { (void)preview; }
    virtual void photoPreviewControllerPreviousAction(ZVPhotoPreviewController *preview) { (void)preview; }
    virtual void photoPreviewControllerNextAction(ZVPhotoPreviewController *preview) { (void)preview; }
    virtual void photoPreviewControllerDeleteAction(ZVPhotoPreviewController *preview) { (void)preview; }
};
