// The picture of the open phone: the maker's own table, and for other models
// the remote picture list on the settings server (over TLS only), the
// download of the matching picture, its cache, and superseded downloads.

#include "app/sidebar/ImageTestServer.h"
#include "app/sidebar/SidebarTestSupport.h"

#include "Categories/NSImage+FinderImage.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/UserDefaults.h"
#include "pluginhost/TDMasterPluginController.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVPhonePictureTable.h"
#include "support/CaseName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sidebartest;
using Sidebar = ZVMasterSidebarViewController;

namespace {

// One row of the picture table: a product type, a colour number and the picture name expected for
// the pair.
struct PictureCase
{
    qint64 productType;
    qint64 color;
    const char *name; // "" for none
};

class PhonePictureTableTest : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(PhonePictureTableTest, EachModelAndColourHasItsPicture)
{
    const PictureCase &c = GetParam();
    const QString name = ZVPhonePictureTable::imageNameForProductTypeColor(c.productType, c.color);
    EXPECT_EQ(name, QString::fromLatin1(c.name));
    // A name alone is not enough: each one the table returns must also load as a picture, which
    // catches a misspelt or missing resource.
    if (!name.isEmpty()) {
        EXPECT_FALSE(NSImageFinderImage::imageNamed(name).isNull()) << c.name;
    }
}

// The rows cover the kinds of fallback. An unlisted colour of type 1, 3 or 6 gives an "other"
// picture, and type 2 a "default" one. Type 4 has a name without a colour, and type 6 in colour 4
// borrows the picture of type 5. Type 7 has no fallback, so colour 2 gives an empty name, as the
// unlisted types 8 and 0 do.
INSTANTIATE_TEST_SUITE_P(Models, PhonePictureTableTest,
                         ::testing::Values(PictureCase{1, 1, "phone_1_1"}, PictureCase{1, 3, "phone_1_other"},
                                           PictureCase{3, 2, "phone_3_other"}, PictureCase{2, 1, "phone_2_1"},
                                           PictureCase{2, 9, "phone_2_default"}, PictureCase{4, 5, "phone_4"},
                                           PictureCase{5, 4, "phone_5_4"}, PictureCase{6, 4, "phone_5_4"},
                                           PictureCase{6, 1, "phone_5_other"}, PictureCase{7, 6, "phone_7_6"},
                                           PictureCase{7, 2, ""}, PictureCase{8, 1, ""}, PictureCase{0, 1, ""}),
                         testsupport::CaseName());

class RemotePictureTest : public ::testing::Test
{
protected:
    RemotePictureTest() : server(true) {}
    void SetUp() override
    {
        // SetUp leaves before the setting is written when the server could not start. TearDown
        // still runs after a skip and then removes a key that was not set by this test.
        if (!server.isListening())
            GTEST_SKIP() << "no TLS test server (openssl missing)";
        platform::UserDefaults::standard().setObjectForKey(base(), Sidebar::PhoneImagesServerKey);
    }
    // The defaults outlive the test, so the address of a server that is about to stop must not
    // stay behind for the next one.
    void TearDown() override { platform::UserDefaults::standard().removeObjectForKey(Sidebar::PhoneImagesServerKey); }
    QString base() const { return server.url(QString()).toString(); }
    // Prepares both steps of the lookup: the settings path answers with an object whose "uri"
    // names the list, and the list path answers with the entries. The second step can be moved
    // through listPath.
    void serveList(const QJsonArray &entries, const QString &listPath = QStringLiteral("/lists/phones.json"))
    {
        server.serve(Sidebar::PhoneImagesPath,
                     QJsonDocument(QJsonObject{{QStringLiteral("uri"), server.url(listPath).toString()}}).toJson(),
                     "application/json");
        server.serve(listPath, QJsonDocument(entries).toJson(), "application/json");
    }
    static QJsonObject entry(const QString &product, const QString &color, const QString &url)
    {
        return {{QStringLiteral("ProductType"), product},
                {QStringLiteral("Color"), color},
                {QStringLiteral("ImageUrl"), url}};
    }
    int requestsFor(const QString &path) const
    {
        int count = 0;
        for (const auto &request : server.received())
            count += request.path == path;
        return count;
    }
    // A maker's phone whose model the picture table does not know.
    // Each test names its own model, so that no test finds another's cached picture.
    static PhoneOptions unknownModel()
    {
        // Product type 9 has no entry in the picture table, which sends the sidebar to the remote
        // list. The model and colour given here are what the list entries are matched against, and
        // joined with an underscore they form the cache key.
        return {false,
                false,
                {{QStringLiteral("productType"), 9},
                 {QStringLiteral("productName"), modelName()},
                 {QStringLiteral("colorName"), QStringLiteral("teal")}}};
    }

    static QString modelName()
    {
        return QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    ImageTestServer server;
    TDMasterPluginController host;
};

TEST_F(RemotePictureTest, TheFirstMatchingPictureIsShownCachedAndReused)
{
    // The size is the picture's identity in this test: 20 by 10 marks the first match, so the
    // picture on screen can be recognised without comparing pixels.
    const QByteArray wide = encodedImage("PNG", 20, 10);
    server.serve(QStringLiteral("/pictures/first.png"), wide);
    server.serve(QStringLiteral("/pictures/second.png"), pngBytes());
    // The first entry has the wrong colour and the second matches but has no address. The third is
    // therefore the first usable one, and the fourth shows that the search stops there.
    serveList(
        {entry(modelName(), QStringLiteral("red"), server.url(QStringLiteral("/red.png")).toString()),
         entry(modelName(), QStringLiteral("teal"), QString()),
         entry(modelName(), QStringLiteral("teal"), server.url(QStringLiteral("/pictures/first.png")).toString()),
         entry(modelName(), QStringLiteral("teal"), server.url(QStringLiteral("/pictures/second.png")).toString())});

    SimPhone phone(unknownModel());
    {
        // This sidebar lives in its own block and is gone before the second one is made, so the
        // second can get the picture from the cache but not from a live object.
        Sidebar sidebar(&host);
        sidebar.loadDevice(phone.client());
        // The generic picture shows at once.
        EXPECT_EQ(sidebar.deviceView()->deviceImageName(), QStringLiteral("Common_phone"));
        ASSERT_TRUE(
            testsupport::waitFor([&] { return sidebar.deviceView()->deviceImage().size() == QSize(20, 10); }, 15000));
        // The identifier of the running download is cleared once its picture is shown, so an empty
        // one means that nothing is pending.
        EXPECT_TRUE(sidebar.iconDownloadUUID().isEmpty());
        EXPECT_EQ(requestsFor(QStringLiteral("/pictures/second.png")), 0);
        EXPECT_EQ(requestsFor(QStringLiteral("/red.png")), 0);
    }
    const QImage cached =
        ZVThumbnailCacheCenter::sharedInstance().cachedIconWithAppId(modelName() + QStringLiteral("_teal"));
    EXPECT_EQ(cached.size(), QSize(20, 10));

    // The next connection of the same model and colour asks nothing.
    const int asked = server.received().size();
    Sidebar again(&host);
    again.loadDevice(phone.client());
    // Checked without waiting: a cached picture has to be in place when loadDevice returns.
    EXPECT_EQ(again.deviceView()->deviceImage().size(), QSize(20, 10));
    // Draining first gives a request queued on the main thread the chance to go out before the
    // count is compared.
    drainMainQueue();
    EXPECT_EQ(server.received().size(), asked);
}

TEST_F(RemotePictureTest, AListOrServerNotReachedOverTlsIsNeverAsked)
{
    ImageTestServer plain(false);
    ASSERT_TRUE(plain.isListening());
    // The list on the plain server is complete and would match this phone. If it were asked for,
    // the entry would be used, so the refusal can rest on nothing but the missing TLS.
    plain.serve(QStringLiteral("/lists/phones.json"),
                QJsonDocument(QJsonArray{entry(modelName(), QStringLiteral("teal"),
                                               server.url(QStringLiteral("/pictures/first.png")).toString())})
                    .toJson(),
                "application/json");
    // The settings come over TLS but name a list under http, so the address must be checked again
    // at the second step and not just at the first.
    server.serve(
        Sidebar::PhoneImagesPath,
        QJsonDocument(QJsonObject{{QStringLiteral("uri"), plain.url(QStringLiteral("/lists/phones.json")).toString()}})
            .toJson(),
        "application/json");
    SimPhone phone(unknownModel());
    Sidebar sidebar(&host);
    sidebar.loadDevice(phone.client());
    // Waiting for the settings request proves that the first step took place; otherwise an
    // untouched plain server would say nothing about the list.
    ASSERT_TRUE(testsupport::waitFor([&] { return requestsFor(Sidebar::PhoneImagesPath) == 1; }));
    // Give the refused list a chance to be (wrongly) asked for.
    for (int i = 0; i < 5; ++i)
        drainMainQueue();
    EXPECT_TRUE(plain.received().isEmpty());
    EXPECT_EQ(sidebar.deviceView()->deviceImageName(), QStringLiteral("Common_phone"));

    // A settings server named with http is not asked either.
    platform::UserDefaults::standard().setObjectForKey(plain.url(QString()).toString(), Sidebar::PhoneImagesServerKey);
    // A new sidebar and a new load are used so that the changed setting is read for this
    // connection.
    Sidebar other(&host);
    other.loadDevice(phone.client());
    drainMainQueue();
    EXPECT_TRUE(plain.received().isEmpty());
}

// Two downloads overlap and finish in reverse order. The sidebar has to recognise the late answer
// as belonging to an older request and drop it.
TEST_F(RemotePictureTest, ASupersededDownloadNeverReplacesTheNewerPicture)
{
    server.serve(QStringLiteral("/pictures/newer.png"), encodedImage("PNG", 30, 12));
    SimPhone phone(unknownModel());
    Sidebar sidebar(&host);
    sidebar.loadDevice(phone.client());

    sidebar.downloadPhoneIconWithImageURL(server.url(QStringLiteral("/hold/older.png")).toString());
    // The older request must have reached the server and be held there before the newer one
    // starts, or there would be no overlap to test.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.heldCount() == 1; }, 15000));
    sidebar.downloadPhoneIconWithImageURL(server.url(QStringLiteral("/pictures/newer.png")).toString());
    ASSERT_TRUE(
        testsupport::waitFor([&] { return sidebar.deviceView()->deviceImage().size() == QSize(30, 12); }, 15000));
    // The older answer is let go after the newer picture is already shown, which is the moment at
    // which it could overwrite it.
    server.releaseAll();
    drainMainQueue();
    EXPECT_EQ(sidebar.deviceView()->deviceImage().size(), QSize(30, 12));
}

TEST_F(RemotePictureTest, ABrokenListLeavesTheGenericPicture)
{
    server.serve(Sidebar::PhoneImagesPath, QByteArrayLiteral("{not json"), "application/json");
    SimPhone phone(unknownModel());
    Sidebar sidebar(&host);
    sidebar.loadDevice(phone.client());
    ASSERT_TRUE(testsupport::waitFor([&] { return requestsFor(Sidebar::PhoneImagesPath) == 1; }));
    drainMainQueue();
    EXPECT_EQ(sidebar.deviceView()->deviceImageName(), QStringLiteral("Common_phone"));
    EXPECT_TRUE(
        ZVThumbnailCacheCenter::sharedInstance().cachedIconWithAppId(modelName() + QStringLiteral("_teal")).isNull());
}

} // namespace
