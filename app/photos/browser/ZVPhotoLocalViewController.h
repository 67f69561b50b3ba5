#pragma once
// The photo page of the library kept on this computer: a page over a new
// ZVPhotoLocalDataProvider and a new ZVPhotoLocalConfig. It adds nothing of
// its own; the main window makes it by class name for "SidebarLocalPicture".

#include "photos/browser/ZVPhotoViewController.h"

class ZVPhotoLocalViewController : public ZVPhotoViewController
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZVPhotoLocalViewController(QObject *parent = nullptr);
    ~ZVPhotoLocalViewController() override;
};
