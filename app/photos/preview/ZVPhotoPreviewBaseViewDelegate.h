#pragma once
// What the preview's root view tells its owner: Escape (close), the arrow
// keys (previous, next), Command-I (information) and the mouse entering or
// leaving the side strips where the previous/next buttons show. Every
// operation is optional; the default does nothing.

class ZVPhotoPreviewBaseView;

class ZVPhotoPreviewBaseViewDelegate
{
public:
    virtual ~ZVPhotoPreviewBaseViewDelegate() = default;
    virtual void closeAction(ZVPhotoPreviewBaseView *view) { (void)view; }
    virtual void previousAction(ZVPhotoPreviewBaseView *view) { (void)view; }
    virtual void nextAction(ZVPhotoPreviewBaseView *view) { (void)view; }
    virtual void showNextAndPreviousButton(ZVPhotoPreviewBaseView *view) { (void)view; }
    virtual void hideNextAndPreviousButton(ZVPhotoPreviewBaseView *view) { (void)view; }
    virtual void getInfoMenuAction(ZVPhotoPreviewBaseView *view) { (void)view; }
};
