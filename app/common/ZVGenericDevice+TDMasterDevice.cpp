/*
 * Picks a phone's display name by trying sources in order and stopping at the first that gives
 * one, and decides on the clipboard by version and product type. The device list is the last
 * source before the generic name, so its file is read only for a phone without a friendly name or
 * a known product type. It is read anew on each such call, with nothing cached. Failures in
 * reading or matching the list come back as a null string, which leaves the generic name in place.
 */
#include "common/ZVGenericDevice+TDMasterDevice.h"

#include "platform/AppInfo.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "zorviacore/ZVStandardVersionComparator.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ZVGenericDeviceTDMasterDevice {

namespace {

const QString kDeviceListFileName = QStringLiteral("matchingdevices.plist");

// The device list of this application, else (when asked) that of the
// application four folder levels above, in the same resources layout.
QString deviceListPath(bool searchEnclosingBundle)
{
    const QString resources = platform::AppInfo::resourcesDirectory();
    const QString own = QDir(resources).filePath(kDeviceListFileName);
    // When the search is off, the own path is returned even if no such file exists; the caller
    // checks that.
    if (QFileInfo(own).isFile() || !searchEnclosingBundle)
        return own;
    // resources = <bundle>/share/tandemo: the enclosing bundle lies four
    // levels above <bundle>, and keeps its resources in the same place.
    const QString bundle = QDir::cleanPath(resources + QStringLiteral("/../.."));
    // With resources in /a/b/c/d/e/share/tandemo, the bundle is /a/b/c/d/e and the enclosing one
    // /a, so the list is sought in /a/share/tandemo. The path is cleaned as text, without
    // following symbolic links.
    const QString enclosing = QDir::cleanPath(bundle + QStringLiteral("/../../../.."));
    return QDir(enclosing).filePath(QStringLiteral("share/tandemo/") + kDeviceListFileName);
}

// A property-list integer or real; texts and booleans are not numbers here.
bool isNumber(const QVariant &value)
{
    // Compares the stored type, because a test for convertibility would let texts and booleans
    // through.
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::ULongLong || type == QMetaType::Int ||
           type == QMetaType::UInt || type == QMetaType::Double;
}

// The vendor may be written as a number or as decimal text; the product
// only as a number.
bool entryMatches(const QVariantMap &entry, quint16 vendorId, quint16 productId)
{
    const QVariantMap matching = entry.value(QStringLiteral("matchingDictionary")).toMap();
    const QVariant vendor = matching.value(QStringLiteral("idVendor"));
    const QVariant product = matching.value(QStringLiteral("idProduct"));
    // An entry that is not a dictionary, or has no matching dictionary, arrives here as empty maps
    // and is refused.
    if (!vendor.isValid() || !isNumber(product))
        return false;
    // Text is read in base 10, so " 1234 " gives 1234, while text that is not a decimal number
    // gives 0. The comparison is made in 64 bits, so a listed 70000 does not wrap round to match
    // 4464.
    const qint64 vendorValue = isNumber(vendor) ? vendor.toLongLong() : vendor.toString().trimmed().toLongLong();
    return vendorValue == vendorId && product.toLongLong() == productId;
}

QString nameFromDeviceList(const ZVGenericDevice *device, bool searchEnclosingBundle)
{
    const QString path = deviceListPath(searchEnclosingBundle);
    if (!QFileInfo(path).isFile())
        return {};
    const std::optional<QVariant> list = platform::PropertyList::readFile(path);
    // The root must be an array; a file that cannot be read or has another root counts as holding
    // no match.
    if (!list || list->typeId() != QMetaType::QVariantList)
        return {};
    for (const QVariant &item : list->toList()) {
        const QVariantMap entry = item.toMap();
        if (entryMatches(entry, device->vendorId(), device->productId())) {
            // An entry without a name text is no match.
            const QVariant name = entry.value(QStringLiteral("deviceName"));
            // The first matching entry with a name wins, in file order; one without a name lets
            // the search go on to later entries.
            if (name.typeId() == QMetaType::QString)
                return name.toString();
        }
    }
    return {};
}

} // namespace

QString defaultNameKeyForProductType(qint64 productType)
{
    switch (productType) {
    case 1:
        return QStringLiteral("DeviceDefaultName_1");
    case 2:
    case 4:
        return QStringLiteral("DeviceDefaultName_2_4");
    case 3:
        return QStringLiteral("DeviceDefaultName_3");
    case 5:
        return QStringLiteral("DeviceDefaultName_5");
    case 6:
        return QStringLiteral("DeviceDefaultName_6");
    case 7:
        return QStringLiteral("DeviceDefaultName_7");
    default:
        // The empty key sends the naming rule on to the device list.
        return {};
    }
}

QString cleanedDeviceName(const QString &name)
{
    // The match runs from the first "(" to the last ")", so "A (b (c))" loses its nested part in
    // one piece and becomes "A" once trimmed. An empty "()" stays, since the pattern needs at
    // least one character between.
    static const QRegularExpression parenthesised(QStringLiteral("\\(.+\\)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    QString cleaned = name;
    if (parenthesised.isValid())
        cleaned.remove(parenthesised);
    return cleaned.trimmed();
}

QString deviceNameSearchingEnclosingBundle(const ZVGenericDevice *device, bool searchEnclosingBundle)
{
    if (!device)
        return platform::L(QStringLiteral("Android Phone"));
    // The user's own name is returned untouched, parentheses included; cleaning applies only to
    // the list name or the generic one.
    const QString friendly = device->friendlyName();
    if (!friendly.isEmpty())
        return friendly;
    const QString modelKey = defaultNameKeyForProductType(device->productType());
    if (!modelKey.isEmpty())
        return platform::L(modelKey);
    QString name = platform::L(QStringLiteral("Android Phone"));
    const QString listed = nameFromDeviceList(device, searchEnclosingBundle);
    // Null is how the lookup reports no match, so it is tested rather than emptiness.
    if (!listed.isNull())
        name = listed;
    return cleanedDeviceName(name);
}

QString getDeviceName(const ZVGenericDevice *device)
{
    return deviceNameSearchingEnclosingBundle(device, true);
}

bool hasClipboard(const ZVGenericDevice *device)
{
    if (!device)
        return false;
    const auto &comparator = ZVStandardVersionComparator::defaultComparator();
    const QString version = device->orvelloVersion();
    const QString minimum = QStringLiteral("3.1");
    // Both comparisons must hold: the version is not below "3.1", and "3.1.0" is not above the
    // version. The operands are swapped in the second, so the refused result is swapped too.
    // Version 3.2 passes both and 3.0 fails, while one that the comparator ranks between "3.1" and
    // "3.1.0" is refused.
    return comparator.compareVersionToVersion(version, minimum) != ZVStandardVersionComparator::OrderedAscending &&
           comparator.compareVersionToVersion(QStringLiteral("3.1.0"), version) !=
               ZVStandardVersionComparator::OrderedDescending &&
           device->productType() != 1;
}

} // namespace ZVGenericDeviceTDMasterDevice
