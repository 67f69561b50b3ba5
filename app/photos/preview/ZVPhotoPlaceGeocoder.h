#pragma once
// The place lookup of the photo information panel: a GPS position in, the
// first address line of the place out. Looking a place up sends the photo's
// position to an outside service, so it happens only when the user turned the
// setting "PhotoInfoReverseGeocodeEnabled" on (off by default) and a lookup
// service is installed (setCurrent). Without either, lookUp answers nothing at
// all and the panel's place row keeps "-". No service ships with the
// application on Linux; a build that has one installs it at start-up.
//
// A service answers exactly once, on the main thread, with the address line
// or an empty text (error, no placemark, no address line). Main thread.

#include <QObject>
#include <QString>
#include <functional>

class ZVPhotoPlaceGeocoder
{
public:
    using Completion = std::function<void(const QString &addressLine)>;

    virtual ~ZVPhotoPlaceGeocoder() = default;
    // Answers once, on the main thread, bound to context (nothing after it has gone).
    virtual void reverseGeocode(double latitude, double longitude, const QObject *context, Completion completion) = 0;

    // The standard-defaults key of the user's consent; false by default.
    static QString enabledDefaultsKey();
    static bool isEnabled();
    static void setEnabled(bool enabled);

    // The installed service, none by default; not owned.
    static ZVPhotoPlaceGeocoder *current();
    static void setCurrent(ZVPhotoPlaceGeocoder *geocoder);

    // Starts a lookup when the setting is on and a service is installed;
    // answers whether one started.
    static bool lookUp(double latitude, double longitude, const QObject *context, Completion completion);
};
