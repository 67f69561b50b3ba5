// The name a phone is listed under and whether it offers the clipboard page:
// the user's name, the maker's model name, the device list (with and without
// the enclosing application's copy), and the system-version rule.

#include "app/sidebar/SidebarTestSupport.h"

#include "common/ZVGenericDevice+DeviceName.h"
#include "common/ZVGenericDevice+TDMasterDevice.h"
#include "platform/AppInfo.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace sidebartest;
namespace Naming = ZVGenericDeviceTDMasterDevice;

namespace {

ZVGenericDevicePtr deviceWith(const QVariantMap &info, quint16 vendor = 0, quint16 product = 0)
{
    auto device = ZVGenericDevicePtr::create();
    device->updateInfo(info);
    device->setVendorId(vendor);
    device->setProductId(product);
    return device;
}

TEST(DeviceNameTest, TheUsersNameWinsUnchanged)
{
    // A name of two blanks beside product type 3 shows two rules at once: the user's name is not
    // trimmed, and it wins over the model name that type 3 would give.
    const auto device =
        deviceWith({{QStringLiteral("friendlyName"), QStringLiteral("  ")}, {QStringLiteral("productType"), 3}});
    EXPECT_EQ(Naming::getDeviceName(device.data()), QStringLiteral("  "));
    EXPECT_EQ(ZVGenericDeviceDeviceName::deviceName(device.data()), QStringLiteral("  "));
}

TEST(DeviceNameTest, TheMakersModelsHaveTheirDefaultNames)
{
    EXPECT_EQ(Naming::getDeviceName(deviceWith({{QStringLiteral("productType"), 3}}).data()),
              QStringLiteral("Orvello Three"));
    // Types 2 and 4 share one name.
    EXPECT_EQ(Naming::defaultNameKeyForProductType(2), Naming::defaultNameKeyForProductType(4));
    // A type without a default name gives an empty key; the "Android Phone" fallback comes from
    // getDeviceName, which also answers it for a null device.
    EXPECT_TRUE(Naming::defaultNameKeyForProductType(8).isEmpty());
    EXPECT_EQ(Naming::getDeviceName(nullptr), QStringLiteral("Android Phone"));
}

TEST(DeviceNameTest, CleaningDropsParenthesesAndTrims)
{
    EXPECT_EQ(Naming::cleanedDeviceName(QStringLiteral(" Nexus 5 (LG) ")), QStringLiteral("Nexus 5"));
    // The cut runs from the first opening to the last closing parenthesis, so the "B" between the
    // two pairs goes as well.
    EXPECT_EQ(Naming::cleanedDeviceName(QStringLiteral("A (x) B (y)")), QStringLiteral("A"));
    // Empty parentheses stay: at least one character must stand between them for the cut to
    // happen.
    EXPECT_EQ(Naming::cleanedDeviceName(QStringLiteral("Plain ()")), QStringLiteral("Plain ()"));
}

// A device list in a resources folder of a temporary "application", and
// optionally one in the application four levels above it.
class DeviceListTest : public ::testing::Test
{
protected:
    // The resources directory is shared by the whole process, so the old value is kept here and
    // put back in TearDown. The inner folder lies under a/b/c/d, so climbing those four levels
    // leads to the root that holds the outer share/tandemo.
    void SetUp() override
    {
        m_previous = platform::AppInfo::resourcesDirectory();
        outerResources = m_dir.filePath(QStringLiteral("share/tandemo"));
        innerResources = m_dir.filePath(QStringLiteral("a/b/c/d/share/tandemo"));
        QDir().mkpath(outerResources);
        QDir().mkpath(innerResources);
        platform::AppInfo::setResourcesDirectory(innerResources);
    }
    void TearDown() override { platform::AppInfo::setResourcesDirectory(m_previous); }
    // Vendor "4100" is the same number as 0x1004, so the first entry shares its vendor with the
    // last two and differs in the product. The last two have equal ids, which leaves the choice
    // between them to their order.
    static void writeList(const QString &folder)
    {
        const QVariantList list = {
            entry(QVariant(QStringLiteral("4100")), 7, QStringLiteral("Text Vendor (debug)")),
            entry(QVariant(0x18d1), QVariant(QStringLiteral("1234")), QStringLiteral("Text Product")),
            entry(QVariant(0x1004), 0x631c, QStringLiteral("Nexus 5 (LG)")),
            entry(QVariant(0x1004), 0x631c, QStringLiteral("Second match")),
        };
        platform::PropertyList::writeFile(list, folder + QStringLiteral("/matchingdevices.plist"));
    }
    static QVariantMap entry(const QVariant &vendor, const QVariant &product, const QString &name)
    {
        return {{QStringLiteral("matchingDictionary"),
                 QVariantMap{{QStringLiteral("idVendor"), vendor}, {QStringLiteral("idProduct"), product}}},
                {QStringLiteral("deviceName"), name}};
    }
    // Product type 0 and no friendly name leave the answer to the device list, or to "Android
    // Phone" when nothing in it matches.
    static QString nameOf(quint16 vendor, quint16 product)
    {
        return Naming::getDeviceName(deviceWith({{QStringLiteral("productType"), 0}}, vendor, product).data());
    }

    testsupport::TempDir m_dir;
    QString m_previous;
    QString outerResources;
    QString innerResources;
};

TEST_F(DeviceListTest, TheFirstMatchingEntryNamesAnotherMakersPhone)
{
    writeList(innerResources);
    // These ids fit two entries; the earlier one wins, and its "Nexus 5 (LG)" comes back cleaned.
    EXPECT_EQ(nameOf(0x1004, 0x631c), QStringLiteral("Nexus 5"));
    // A vendor written as text matches; a product written as text does not.
    EXPECT_EQ(nameOf(4100, 7), QStringLiteral("Text Vendor"));
    EXPECT_EQ(nameOf(0x18d1, 1234), QStringLiteral("Android Phone"));
    EXPECT_EQ(nameOf(1, 2), QStringLiteral("Android Phone"));
}

TEST_F(DeviceListTest, OnlyTheShellLooksInTheEnclosingApplication)
{
    writeList(outerResources);
    const auto device = deviceWith({{QStringLiteral("productType"), 0}}, 0x1004, 0x631c);
    // The inner folder exists but holds no list, so the name can come from the outer copy alone.
    // getDeviceName finds it there, while deviceName stays with the application's own resources
    // and falls back.
    EXPECT_EQ(Naming::getDeviceName(device.data()), QStringLiteral("Nexus 5"));
    EXPECT_EQ(ZVGenericDeviceDeviceName::deviceName(device.data()), QStringLiteral("Android Phone"));
}

TEST_F(DeviceListTest, AnUnreadableListFindsNothing)
{
    QFile file(innerResources + QStringLiteral("/matchingdevices.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();
    // A file that exists but does not parse acts like a list without entries, so the lookup ends
    // in the usual fallback.
    EXPECT_EQ(nameOf(0x1004, 0x631c), QStringLiteral("Android Phone"));
}

struct ClipboardCase
{
    const char *version;
    qint64 productType;
    bool clipboard;
};

class ClipboardRuleTest : public ::testing::TestWithParam<ClipboardCase>
{
};

TEST_P(ClipboardRuleTest, TheMakersSystemFrom31OffersTheClipboardExceptOnTypeOne)
{
    const ClipboardCase &c = GetParam();
    const auto device = deviceWith({{QStringLiteral("orvelloVersion"), QString::fromLatin1(c.version)},
                                    {QStringLiteral("productType"), c.productType}});
    EXPECT_EQ(Naming::hasClipboard(device.data()), c.clipboard) << c.version << " type " << c.productType;
}

// 3.1 passes with or without a trailing .0, and 3.0.9 stays below the limit. Type 1 is refused
// even at 5.0, so the version alone does not decide.
INSTANTIATE_TEST_SUITE_P(Versions, ClipboardRuleTest,
                         ::testing::Values(ClipboardCase{"3.1.0", 2, true}, ClipboardCase{"3.1", 3, true},
                                           ClipboardCase{"4.2", 7, true}, ClipboardCase{"3.0.9", 2, false},
                                           ClipboardCase{"5.0", 1, false}, ClipboardCase{"2.9", 1, false}),
                         testsupport::CaseName());

TEST(ClipboardRuleNoDeviceTest, NoDeviceHasNoClipboard)
{
    EXPECT_FALSE(Naming::hasClipboard(nullptr));
}

} // namespace
