/*
 * Forwards construction to the base page, handing it the provider as a raw pointer and the config
 * as a shared one.
 */
#include "photos/browser/ZVPhotoLocalViewController.h"

#include "photos/data/ZVPhotoLocalConfig.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"

ZVPhotoLocalViewController::ZVPhotoLocalViewController(QObject *parent)
    : ZVPhotoViewController(new ZVPhotoLocalDataProvider(), std::make_shared<ZVPhotoLocalConfig>(), parent)
{}

ZVPhotoLocalViewController::~ZVPhotoLocalViewController() = default;
