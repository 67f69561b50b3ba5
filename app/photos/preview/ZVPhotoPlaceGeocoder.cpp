/*
 * Keeps one process-wide pointer to the lookup service and the user's consent in the standard
 * defaults; lookUp passes a position on only when both are there.
 */
#include "photos/preview/ZVPhotoPlaceGeocoder.h"

#include "platform/UserDefaults.h"

namespace {

ZVPhotoPlaceGeocoder *&installed()
{
    // Handed out by reference so that setCurrent can assign to it. The service is not owned, so
    // its installer must reset the pointer before destroying it.
    static ZVPhotoPlaceGeocoder *geocoder = nullptr;
    return geocoder;
}

} // namespace

QString ZVPhotoPlaceGeocoder::enabledDefaultsKey()
{
    return QStringLiteral("PhotoInfoReverseGeocodeEnabled");
}

bool ZVPhotoPlaceGeocoder::isEnabled()
{
    return platform::UserDefaults::standard().boolForKey(enabledDefaultsKey());
}

void ZVPhotoPlaceGeocoder::setEnabled(bool enabled)
{
    platform::UserDefaults::standard().setBoolForKey(enabled, enabledDefaultsKey());
}

ZVPhotoPlaceGeocoder *ZVPhotoPlaceGeocoder::current()
{
    return installed();
}

void ZVPhotoPlaceGeocoder::setCurrent(ZVPhotoPlaceGeocoder *geocoder)
{
    installed() = geocoder;
}

bool ZVPhotoPlaceGeocoder::lookUp(double latitude, double longitude, const QObject *context, Completion completion)
{
    ZVPhotoPlaceGeocoder *geocoder = current();
    // The position leaves the computer only with the user's consent.
    if (!geocoder || !isEnabled())
        return false;
    geocoder->reverseGeocode(latitude, longitude, context, std::move(completion));
    return true;
}
