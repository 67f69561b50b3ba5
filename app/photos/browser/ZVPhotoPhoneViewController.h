#pragma once
// The photo page of the connected phone: a page over a new
// ZVPhotoPhoneDataProvider and a new ZVPhotoPhoneConfig. It adds nothing of
// its own; the main window makes it by class name for "SidebarPhonePicture".

#include "photos/browser/ZVPhotoViewController.h"

class ZVPhotoPhoneViewController : public ZVPhotoViewController
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZVPhotoPhoneViewController(QObject *parent = nullptr);
    ~ZVPhotoPhoneViewController() override;
};
