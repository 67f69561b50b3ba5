/*
 * Forwards construction to the base page with the phone's provider and config, and leaves
 * destruction to the default.
 */
#include "photos/browser/ZVPhotoPhoneViewController.h"

#include "photos/data/ZVPhotoPhoneConfig.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"

ZVPhotoPhoneViewController::ZVPhotoPhoneViewController(QObject *parent)
    : ZVPhotoViewController(new ZVPhotoPhoneDataProvider(), std::make_shared<ZVPhotoPhoneConfig>(), parent)
{}

ZVPhotoPhoneViewController::~ZVPhotoPhoneViewController() = default;
