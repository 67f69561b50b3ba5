// Each device error code shows its own page over a grey cover on the right
// pane: picture, title, explanation, help link or QR code, and one main
// button that retries, goes back or looks for an update. Codes outside the
// table show the page of the phone's transport and stop the "adb" helpers.
// Every failure is counted in the usage log, with the phone's details when
// there is a phone.

#include "app/window/WindowTestSupport.h"

#include "Utils/ZVPreferredLanguage.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVCustomDrawBGView.h"
#include "common/NSError+Zorvia.h"
#include "connect/ZVQRCodeRenderer.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "window/TDMasterAuthInfoView.h"
#include "window/ZVGrayCoverView.h"
#include "zorviacore/ZVDeviceError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using namespace windowtest;

namespace {

// Expected texts go through the same lookup as the page's own, so the checks hold in whatever
// language is loaded. The key is read as UTF-8 because some keys, such as "Can’t Launch Transfer
// Service", hold characters outside ASCII.
QString L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

// Stands in for the real stopper: it counts the requests and ends no process, so a transport code
// can be shown here without touching programs on the machine that runs the tests.
class RecordingAdbStopper : public TDMasterWindowController::AdbStopper
{
public:
    void stopAdbProcesses() override { ++calls; }
    int calls = 0;
};

// The language list the pages read, put back afterwards.
class PreferredLanguages
{
public:
    // The list set here is global to the process. The destructor sets an empty list instead of the
    // one found here, so instances do not nest: once an inner one ends, the outer one's languages
    // are no longer in force.
    explicit PreferredLanguages(const QStringList &languages) { ZVPreferredLanguage::setPreferredLanguages(languages); }
    ~PreferredLanguages() { ZVPreferredLanguage::setPreferredLanguages({}); }
};

// The main window with a phone open whose device reports the transfer type;
// the phone is never asked anything.
class DeviceErrorWindow
{
public:
    // Members are built in the order of their declaration, so the language list is in force before
    // the window exists, and it outlives the window on the way out. The stopper goes in before a
    // test can raise an error, and the fixed size gives each test the same starting layout.
    DeviceErrorWindow() : languages({QStringLiteral("en-US")})
    {
        f.window->setAdbStopper(stopper);
        f.window->window()->resize(1036, 687);
    }
    // Builds a device from plain maps and hands it to the window as its client. The transfer type
    // is inserted last, so it wins over a "transferType" already in info. In these tests 0 leads
    // to the USB page, 1 to the Wi-Fi page and 2 to neither.
    void openFakeDevice(qint64 transferType, const QVariantMap &info = {}, const QVariantMap &properties = {})
    {
        ZVGenericDevicePtr device(new ZVGenericDevice());
        device->setSerialNumber(QStringLiteral("ERRPAGE-FAKE"));
        QVariantMap all = info;
        all.insert(QStringLiteral("transferType"), transferType);
        device->updateInfo(all);
        device->setProperties(properties);
        f.window->setClient(new ZVDeviceClient(device, f.window));
    }
    // Null until a first page has been shown, as is the cover. Tests must assert on both pointers
    // before they use them.
    TDMasterAuthInfoView *panel() const { return f.window->authInfoView(); }
    ZVGrayCoverView *cover() const { return f.window->grayView(); }

    PreferredLanguages languages;
    WindowFixture f;
    std::shared_ptr<RecordingAdbStopper> stopper = std::make_shared<RecordingAdbStopper>();
};

// Which of the window's two help addresses a page should link to. None means that the page must
// show no link at all.
enum class Link { None, Troubleshooting, WifiHelp };

// One row of the code table. Title, info, button and link are lookup keys that the test passes
// through L(); action and image are compared as they stand. The link may be nullptr only when
// target is None, since it is not read then.
struct PageCase
{
    // GoogleTest finds this function by the argument's type and uses it to print the row's short
    // name in failure messages in place of its raw bytes.
    friend void PrintTo(const PageCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    qint64 code;
    qint64 transferType;
    const char *title;
    const char *info;
    // The button's title as shown (an empty title shows "Back To Home").
    const char *button;
    const char *action;
    const char *image;
    const char *link;
    Link target;
    bool qr;
    // Set in the rows whose code has no page of its own and falls through to the transport page,
    // and in no others.
    bool stopsAdb;
};

// GoogleTest builds a new fixture for each row, so each code starts with a fresh window, no panel
// and a stopper count of zero.
class DeviceErrorCodeTableTest : public ::testing::TestWithParam<PageCase>
{
protected:
    DeviceErrorWindow w;
};

// Takes the addresses from the window's own functions, so the table checks which one a page picks
// and not how it is spelt. None gives an empty string.
QString expectedURL(Link target)
{
    switch (target) {
    case Link::Troubleshooting:
        return TDMasterWindowController::usbHelpURL();
    case Link::WifiHelp:
        return TDMasterWindowController::wifiHelpURL();
    case Link::None:
        break;
    }
    return {};
}

// Draws the expected code from the same text and renderer as the application. Level, size and both
// colours must match those of the page, because the images are compared pixel by pixel.
QImage expectedQRCode()
{
    const auto matrix = ZVQRCodeMatrix::encode(TDMasterWindowController::apkDownloadQRText(), ZVQRCodeMatrix::Level::H);
    return matrix ? ZVQRCodeRenderer::renderDataMatrixImageDimensionWithBgColorWithCodeColor(*matrix, 512, 0xFFFFFFFF,
                                                                                             0xFF000000)
                  : QImage();
}

// Whether the process runs (a killed one waiting to be reaped does not).
// Whether a SIGKILL waits to be delivered to the process.
bool killPending(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that is already gone has no status file and reads as having no kill pending. The
    // answer means something only together with isRunning().
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // Linux lists signals waiting for the single thread under SigPnd and those sent to the
        // whole process under ShdPnd. A kill may wait in either, so both masks are read.
        if (!line.startsWith("SigPnd:") && !line.startsWith("ShdPnd:"))
            continue;
        bool ok = false;
        // Both labels are seven characters long, so what follows is the mask, written in
        // hexadecimal after a tab.
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        // Signal n is bit n - 1 of the mask. SIGKILL is 9, which makes bit 8: a line "ShdPnd:
        // 0000000000000100" counts as pending.
        if (ok && (mask & (quint64(1) << (SIGKILL - 1))))
            return true;
    }
    return false;
}

// Reads the state letter that Linux gives for the process in /proc. A missing file means that the
// process has ended and been reaped, which counts as not running.
bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The program name stands in brackets and may itself hold spaces or brackets, so the search
    // runs from the end. In "1234 (AdB) S 1" the last bracket is at index 9 and the state letter
    // two further on, at 11.
    const qsizetype end = line.lastIndexOf(')');
    // Z marks a process that has ended but is not yet reaped, X a dead one. The size check keeps a
    // cut-off line from being read past its end.
    return end > 0 && end + 2 < line.size() && line.at(end + 2) != 'Z' && line.at(end + 2) != 'X';
}

// Lookup keys, not finished texts: the first is the link text of the USB help rows, the second the
// button title of the rows that lead home.
constexpr const char *Usb = "Check for Solutions";
constexpr const char *Back = "Back To Home";

} // namespace

TEST_P(DeviceErrorCodeTableTest, ShowsThePageOfTheCodeOverTheCover)
{
    const PageCase c = GetParam();
    w.openFakeDevice(c.transferType);
    // Opening the device may post notifications of its own. Clearing them makes the count below
    // cover just those that the error causes.
    w.f.posted.clear();
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(c.code));

    TDMasterAuthInfoView *panel = w.panel();
    // The ASSERT lines leave the test at once, which keeps the lines below from using a null
    // pointer.
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(w.cover(), nullptr);
    EXPECT_EQ(w.cover()->parentWidget(), w.f.window->rightBaseView());
    EXPECT_EQ(panel->parentWidget(), w.cover());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(w.f.window->isShowingDeviceError());
    EXPECT_EQ(w.f.posted.count(TDMasterWindowController::ZVShowAuthInfoView), 1);

    EXPECT_EQ(panel->titleValue(), L(c.title));
    EXPECT_EQ(panel->infoValue(), L(c.info));
    EXPECT_EQ(panel->authYesButton()->title(), L(c.button));
    EXPECT_EQ(panel->authYesButton()->action(), QByteArray(c.action));
    EXPECT_TRUE(panel->authYesButton()->isVisible());
    EXPECT_TRUE(panel->authYesButton()->isEnabled());
    // The gear belongs to a running retry, so a page that has just come up must show it at rest.
    EXPECT_FALSE(panel->authGear()->isAnimating());
    EXPECT_EQ(panel->imageName(), QString::fromUtf8(c.image));
    // The name alone would also match a picture that cannot be loaded, so the loaded image is
    // checked as well.
    EXPECT_FALSE(panel->image().isNull()) << c.image;
    EXPECT_EQ(panel->hasLink(), c.target != Link::None);
    if (c.target != Link::None) {
        EXPECT_EQ(panel->linkValue(), L(c.link));
        EXPECT_EQ(panel->linkURL(), expectedURL(c.target));
        EXPECT_TRUE(panel->linkTextField()->isVisible());
    }
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents, so
    // it shows what the page decided.
    EXPECT_EQ(panel->apkQrcodeBodorView()->isHidden(), !c.qr);
    if (c.qr) {
        EXPECT_EQ(panel->qrcodeImage(), expectedQRCode());
    }
    // An exact count also catches a stopper that is asked twice for one error.
    EXPECT_EQ(w.stopper->calls, c.stopsAdb ? 1 : 0);
}

// Codes 11, 16 and 41 are run with transfer type 1 and still expect a page of their own, as their
// neighbours do with type 0: the transport matters only for codes without a page. There the type
// decides, so 28 with type 0 expects "Re-plugin your device" and 2 with type 1 expects "Wifi
// session is closed". Zero and a negative code take that path too.
INSTANTIATE_TEST_SUITE_P(
    Codes, DeviceErrorCodeTableTest,
    ::testing::Values(
        PageCase{"unauthorized", 3, 0, "Auth your device", "error unauthorized usb debug", "Confirm Auth",
                 "authButtonAction", "error_permission_en", nullptr, Link::None, false, false},
        PageCase{"not supported", 5, 0, "Sorry, Your Phone Is Not Supported",
                 "Zorvia only works with phones with Android version 4.0 or higher", Back, "backToHome", "error_wrong",
                 nullptr, Link::None, false, false},
        PageCase{"installation failed", 6, 0, "App Installation Failed", "Unable to install the Forward Service App",
                 Back, "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, false},
        PageCase{"unknown sources", 7, 0, "Unknow source apk can not be installed",
                 "Allow unknow source apk installation", Back, "backToHome", "error_wrong", "See How to Do This",
                 Link::Troubleshooting, false, false},
        PageCase{"certificate", 8, 0, "Apk certificate is inconsistent",
                 "Unable to install the Forward Service App, download new version from Offical website.",
                 "Check For Update", "checkForUpdate", "error_wrong", nullptr, Link::None, false, false},
        PageCase{"outdated 9", 9, 0, "Zorvia is outdated", "Please update your Zorvia", "Check For Update",
                 "checkForUpdate", "error_wrong", nullptr, Link::None, false, false},
        PageCase{"outdated 11", 11, 1, "Zorvia is outdated", "Please update your Zorvia", "Check For Update",
                 "checkForUpdate", "error_wrong", nullptr, Link::None, false, false},
        PageCase{"outdated 12", 12, 0, "Zorvia is outdated", "Please update your Zorvia", "Check For Update",
                 "checkForUpdate", "error_wrong", nullptr, Link::None, false, false},
        PageCase{"launch failed 10", 10, 0, "Can’t Launch Transfer Service", "Unable to launch the Forward Service",
                 Back, "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, false},
        PageCase{"launch failed 16", 16, 1, "Can’t Launch Transfer Service", "Unable to launch the Forward Service",
                 Back, "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, false},
        PageCase{"launch failed 17", 17, 0, "Can’t Launch Transfer Service", "Unable to launch the Forward Service",
                 Back, "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, false},
        PageCase{"handshake failed", 18, 0, "Handshake failed", "Transfer service is running, but handshake failed",
                 Back, "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, false},
        PageCase{"handshake dropped", 19, 0, "Handshake connection dropped",
                 "Transfer service is running, but handshake cause connection droping", Back, "backToHome",
                 "error_wrong", Usb, Link::Troubleshooting, false, false},
        PageCase{"phone app too old", 40, 0, "Apk version is low", "Apk version is not compatible with this Mac", Back,
                 "backToHome", "error_wrong", nullptr, Link::None, true, false},
        PageCase{"application too old", 41, 1, "App version is low", "App version is not compatible with this Phone",
                 "Update", "checkForUpdate", "error_wrong", nullptr, Link::None, false, false},
        PageCase{"zero over usb", 0, 0, "Re-plugin your device", "connect device error reason (AOA)", Back,
                 "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, true},
        PageCase{"time-out over usb", 28, 0, "Re-plugin your device", "connect device error reason (AOA)", Back,
                 "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, true},
        PageCase{"code 2 over wifi", 2, 1, "Wifi session is closed", "Wifi session is closed reason", Back,
                 "backToHome", "error_wrong", "Get help", Link::WifiHelp, false, true},
        PageCase{"code 4 over wifi", 4, 1, "Wifi session is closed", "Wifi session is closed reason", Back,
                 "backToHome", "error_wrong", "Get help", Link::WifiHelp, false, true},
        PageCase{"code 13 over usb", 13, 0, "Re-plugin your device", "connect device error reason (AOA)", Back,
                 "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, true},
        PageCase{"code 15 over usb", 15, 0, "Re-plugin your device", "connect device error reason (AOA)", Back,
                 "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, true},
        PageCase{"code 39 over wifi", 39, 1, "Wifi session is closed", "Wifi session is closed reason", Back,
                 "backToHome", "error_wrong", "Get help", Link::WifiHelp, false, true},
        PageCase{"code 42 over usb", 42, 0, "Re-plugin your device", "connect device error reason (AOA)", Back,
                 "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, true},
        PageCase{"negative over usb", -3, 0, "Re-plugin your device", "connect device error reason (AOA)", Back,
                 "backToHome", "error_wrong", Usb, Link::Troubleshooting, false, true}),
    testsupport::CaseName());

TEST(DeviceErrorTransportTest, ADeviceOfAnotherTransferTypeGetsNoPageButTheHelpersAreStillStopped)
{
    DeviceErrorWindow w;
    w.openFakeDevice(2);
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(28));
    // Neither panel nor cover is made when there is no page to show, yet the stopper count below
    // is 1. The stopping hangs on the code and not on a page coming up.
    EXPECT_EQ(w.panel(), nullptr);
    EXPECT_EQ(w.cover(), nullptr);
    EXPECT_EQ(w.stopper->calls, 1);
    // Codes of the table do not depend on the transport.
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(5));
    ASSERT_NE(w.panel(), nullptr);
    EXPECT_EQ(w.panel()->titleValue(), L("Sorry, Your Phone Is Not Supported"));
}

// With no client there is no transfer type to read, and the result is the same as for type 0. Code
// 27 is used because it has no page of its own.
TEST(DeviceErrorTransportTest, WithoutAnOpenPhoneTheUsbPageIsShown)
{
    DeviceErrorWindow w;
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(27));
    ASSERT_NE(w.panel(), nullptr);
    EXPECT_EQ(w.panel()->titleValue(), L("Re-plugin your device"));
    EXPECT_EQ(w.stopper->calls, 1);
}

namespace {

// The image is the name of the picture expected when the language comes first in the list.
struct LanguageCase
{
    friend void PrintTo(const LanguageCase &c, std::ostream *os) { *os << c.language; }
    const char *language;
    const char *image;
};

class DeviceErrorPictureLanguageTest : public ::testing::TestWithParam<LanguageCase>
{
};

} // namespace

TEST_P(DeviceErrorPictureLanguageTest, TheAuthorizationPictureFollowsTheFirstPreferredLanguage)
{
    DeviceErrorWindow w;
    // Set after the window was built with en-US alone, so the picture has to be chosen when the
    // page is shown. The en-US entry behind the tested language must have no say: with zh-Hans-CN
    // in front the plain "error_permission" is expected.
    PreferredLanguages language({QString::fromUtf8(GetParam().language), QStringLiteral("en-US")});
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(3));
    ASSERT_NE(w.panel(), nullptr);
    EXPECT_EQ(w.panel()->imageName(), QString::fromUtf8(GetParam().image));
    EXPECT_FALSE(w.panel()->image().isNull());
}

// The Traditional Chinese row expects the English picture, so matching on "zh" alone would be too
// wide.
INSTANTIATE_TEST_SUITE_P(Languages, DeviceErrorPictureLanguageTest,
                         ::testing::Values(LanguageCase{"zh-Hans-CN", "error_permission"},
                                           LanguageCase{"zh-Hant-TW", "error_permission_en"},
                                           LanguageCase{"en-GB", "error_permission_en"}),
                         testsupport::CaseName());

namespace {

// The title is a finished text, already looked up, because the function under test compares what
// the button shows and not its key.
struct ButtonCase
{
    friend void PrintTo(const ButtonCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    QString title;
    const char *action;
};

class DeviceErrorMainButtonTest : public ::testing::TestWithParam<ButtonCase>
{
};

} // namespace

// The action follows from the localized title alone. A title that is not recognised means a retry,
// so a new button that should do something else needs its own entry in the mapping. An empty title
// goes home.
TEST_P(DeviceErrorMainButtonTest, TheTitleChoosesTheAction)
{
    EXPECT_EQ(TDMasterWindowController::mainButtonActionForTitle(GetParam().title), QByteArray(GetParam().action));
}

INSTANTIATE_TEST_SUITE_P(Titles, DeviceErrorMainButtonTest,
                         ::testing::Values(ButtonCase{"update", L("Update"), "checkForUpdate"},
                                           ButtonCase{"check for update", L("Check For Update"), "checkForUpdate"},
                                           ButtonCase{"back to home", L("Back To Home"), "backToHome"},
                                           ButtonCase{"search again", L("Re-Search"), "backToHome"},
                                           ButtonCase{"empty", QString(), "backToHome"},
                                           ButtonCase{"confirm", L("Confirm Auth"), "authButtonAction"},
                                           ButtonCase{"any other", QStringLiteral("Try harder"), "authButtonAction"}),
                         testsupport::CaseName());

TEST(DeviceErrorVariantTest, TheMappingWithoutCountingTreatsHandshakeAndVersionCodesAsTransportCodes)
{
    using Page = TDMasterWindowController::DeviceErrorPage;
    // In the table above these four codes have pages of their own. With the last argument true
    // they lose them and get the page of transfer type 1, which is the Wi-Fi one.
    for (qint64 code : {18, 19, 40, 41}) {
        const std::optional<Page> page = TDMasterWindowController::deviceErrorPageForCode(code, 1, true);
        // The result is empty when there is no page for the code, so it is checked before it is
        // read.
        ASSERT_TRUE(page) << code;
        EXPECT_EQ(page->title, L("Wifi session is closed")) << code;
        // The Wi-Fi page of the variant searches again.
        EXPECT_EQ(page->yesButtonTitle, L("Re-Search")) << code;
        EXPECT_TRUE(TDMasterWindowController::isTransportPageCode(code, true));
        EXPECT_FALSE(TDMasterWindowController::isTransportPageCode(code, false));
    }
    // These codes keep their own pages in the variant too, but leave the button title empty for
    // the panel to fill in.
    for (qint64 code : {5, 6, 10, 16, 17}) {
        const std::optional<Page> page = TDMasterWindowController::deviceErrorPageForCode(code, 0, true);
        ASSERT_TRUE(page) << code;
        EXPECT_TRUE(page->yesButtonTitle.isEmpty()) << code;
        // Code 5 alone must have no link; the other four must have one. A single comparison covers
        // both directions.
        EXPECT_EQ(page->linkString.isEmpty(), code == 5) << code;
    }

    DeviceErrorWindow w;
    w.openFakeDevice(0);
    // Enters through the variant's own call and not displayDeviceError(). Code 10 is no transport
    // code, which is why the stopper count at the end stays at zero.
    w.f.window->showAuthByDeviceError(ZVDeviceError::errorWithCode(10));
    ASSERT_NE(w.panel(), nullptr);
    // An empty main-button title reads and does "Back To Home".
    EXPECT_EQ(w.panel()->authYesButton()->title(), L("Back To Home"));
    EXPECT_EQ(w.panel()->authYesButton()->action(), QByteArrayLiteral("backToHome"));
    EXPECT_FALSE(w.panel()->authGear()->isVisible());
    EXPECT_EQ(w.stopper->calls, 0);
}

TEST(DeviceErrorUsageRecordTest, TheCountHoldsTheCodeAndTheDeviceRecordAddsTheTrimmedProductNameAndProperties)
{
    EXPECT_EQ(TDMasterWindowController::failedCountRecord(5), QVariantMap({{QStringLiteral("ERRORCODE"), 5}}));
    // Without a phone the device record holds only the code.
    EXPECT_EQ(TDMasterWindowController::failedDeviceRecord(-2, nullptr),
              QVariantMap({{QStringLiteral("ERRORCODE"), -2}}));

    ZVGenericDevice device;
    // The trimming starts from both ends and halts at the first character that is neither space
    // nor tab. At the end that is the line break, so the two spaces before it survive as well.
    device.updateInfo({{QStringLiteral("productName"), QStringLiteral("  \tMate 9  \n")}});
    device.setProperties(
        {{QStringLiteral("USB Vendor Name"), QStringLiteral("Orvello")}, {QStringLiteral("idProduct"), 4660}});
    const QVariantMap record = TDMasterWindowController::failedDeviceRecord(3, &device);
    EXPECT_EQ(record.value(QStringLiteral("ERRORCODE")).toLongLong(), 3);
    // Spaces and tabs go at both ends; the line break stays.
    EXPECT_EQ(record.value(QStringLiteral("ProductName")).toString(), QStringLiteral("Mate 9  \n"));
    EXPECT_EQ(record.value(QStringLiteral("USB Vendor Name")).toString(), QStringLiteral("Orvello"));
    EXPECT_EQ(record.value(QStringLiteral("idProduct")).toInt(), 4660);
    // The four entries are the code, the product name and the two properties. The device's own
    // "productName" must not turn up beside "ProductName".
    EXPECT_EQ(record.size(), 4);

    // A property of the same name replaces what came before it.
    device.setProperties({{QStringLiteral("ProductName"), QStringLiteral("from the registry")}});
    EXPECT_EQ(TDMasterWindowController::failedDeviceRecord(3, &device).value(QStringLiteral("ProductName")),
              QStringLiteral("from the registry"));
    // A device without a product name gets no entry for it.
    ZVGenericDevice unnamed;
    EXPECT_FALSE(TDMasterWindowController::failedDeviceRecord(3, &unnamed).contains(QStringLiteral("ProductName")));
}

TEST(DeviceErrorFactoryTest, ZorviaErrorsOfCodesOneAndTwoCarryTheirTexts)
{
    const platform::Error unauthorized = NSErrorZorvia::ZVErrorWithCode(1);
    EXPECT_EQ(unauthorized.domain(), QStringLiteral("ZVError"));
    EXPECT_EQ(unauthorized.code(), 1);
    EXPECT_EQ(unauthorized.localizedDescription(), L("connect device error"));
    EXPECT_EQ(unauthorized.userInfo().value(NSErrorZorvia::LocalizedRecoverySuggestionKey).toString(),
              L("error unauthorized usb debug"));
    const platform::Error failed = NSErrorZorvia::ZVErrorWithCode(2);
    EXPECT_EQ(failed.userInfo().value(NSErrorZorvia::LocalizedRecoverySuggestionKey).toString(),
              L("connect device error reason"));
    // If the lookup handed the key back, the comparison above would hold without any real text.
    // This makes sure that the key has a translation.
    EXPECT_NE(L("connect device error reason"), QStringLiteral("connect device error reason"));
    const platform::Error other = NSErrorZorvia::ZVErrorWithCode(77);
    EXPECT_EQ(other.code(), 77);
    // Other codes keep their number but carry no texts, so a caller must be ready for an empty
    // map.
    EXPECT_TRUE(other.userInfo().isEmpty());
}

// ---------------------------------------------------------------------------
// Cover, panel and buttons
// ---------------------------------------------------------------------------

TEST(DeviceErrorCoverTest, ASecondErrorReusesCoverAndPanelAndHidesTheQRCodeOfTheFirst)
{
    DeviceErrorWindow w;
    w.openFakeDevice(0);
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(40));
    // Both pointers are kept so that the second error can be checked for using the same objects,
    // not just similar ones.
    TDMasterAuthInfoView *panel = w.panel();
    ZVGrayCoverView *cover = w.cover();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(panel->apkQrcodeBodorView()->isHidden());
    // The cover's own spinner gave way to the panel.
    EXPECT_FALSE(cover->isLoading());
    EXPECT_TRUE(cover->loadingView()->isHidden());

    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(6));
    EXPECT_EQ(w.panel(), panel);
    EXPECT_EQ(w.cover(), cover);
    EXPECT_TRUE(panel->apkQrcodeBodorView()->isHidden());
    EXPECT_EQ(panel->titleValue(), L("App Installation Failed"));
    EXPECT_FALSE(cover->isLoading());
    // The window's pointers would not reveal an extra panel or cover left lying in the pane, so
    // the widgets are counted in the tree itself.
    EXPECT_EQ(cover->findChildren<TDMasterAuthInfoView *>().size(), 1);
    EXPECT_EQ(w.f.window->rightBaseView()->findChildren<ZVGrayCoverView *>().size(), 1);
}

TEST(DeviceErrorCoverTest, CoverAndPanelFillTheRightPaneAndTheBoxIsCentredInIt)
{
    DeviceErrorWindow w;
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(5));
    // Qt delivers resize and layout events through the event loop. They have to be handled before
    // the geometry is read.
    QCoreApplication::processEvents();
    QWidget *pane = w.f.window->rightBaseView();
    ASSERT_NE(w.cover(), nullptr);
    EXPECT_EQ(w.cover()->geometry(), pane->rect());
    EXPECT_EQ(w.panel()->geometry(), w.cover()->rect());
    const QRectF box = w.panel()->boxRect();
    // The box is 726 by 526 and starts on a whole pixel. In a pane 801 wide the rest is 75, half
    // of it 37.5, and the box starts at 37.
    EXPECT_EQ(box.x(), std::trunc((pane->width() - 726) / 2.0));
    EXPECT_EQ(box.y(), std::trunc((pane->height() - 526) / 2.0));

    // A larger window keeps cover, panel and box with the pane.
    w.f.window->window()->resize(1300, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.cover()->geometry(), pane->rect());
    EXPECT_EQ(w.panel()->geometry(), w.cover()->rect());
    EXPECT_EQ(w.panel()->boxRect().x(), std::trunc((pane->width() - 726) / 2.0));
}

TEST(DeviceErrorButtonTest, BackToHomeRemovesCoverAndPanelAndLeavesThePageBeneathAsItWas)
{
    DeviceErrorWindow w;
    // Puts a known page under the cover, so that the test can tell whether going back leaves that
    // page alone.
    select(row(QStringLiteral("SidebarDevice"), QStringLiteral("RecordingPage")));
    auto *page = qobject_cast<RecordingPage *>(w.f.window->currentViewController());
    ASSERT_NE(page, nullptr);
    const QRect before = page->view()->geometry();
    // Drops the selection made just above. An empty list at the end then proves that the button
    // uncovers the page and does not choose it anew.
    w.f.selections.urls.clear();

    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(5));
    TDMasterAuthInfoView *panel = w.panel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->authYesButton(), Qt::LeftButton);
    EXPECT_EQ(w.cover(), nullptr);
    EXPECT_FALSE(w.f.window->isShowingDeviceError());
    // The panel is kept for the next page, out of the window.
    EXPECT_EQ(w.panel(), panel);
    // Qt deletes children along with their parent, so the panel has to be taken out of the cover
    // before the cover goes. Without a parent it can be placed in a later one.
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_EQ(w.f.window->currentViewController(), page);
    EXPECT_TRUE(page->view()->isVisible());
    EXPECT_EQ(page->view()->geometry(), before);
    EXPECT_TRUE(w.f.selections.urls.isEmpty());
}

TEST(DeviceErrorButtonTest, ChoosingAnotherPageLeavesTheErrorPageAndALaterErrorLaysAFreshCover)
{
    DeviceErrorWindow w;
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(5));
    ASSERT_TRUE(w.f.window->isShowingDeviceError());
    select(row(QStringLiteral("SidebarDevice"), QStringLiteral("RecordingPage")));
    QWidget *pane = w.f.window->rightBaseView();
    EXPECT_FALSE(w.f.window->isShowingDeviceError());
    // Searches the pane itself, since a cover that the window had merely forgotten would still lie
    // over the new page.
    EXPECT_TRUE(pane->findChildren<ZVGrayCoverView *>().isEmpty());
    auto *page = qobject_cast<RecordingPage *>(w.f.window->currentViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->view()->isVisible());

    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(6));
    ASSERT_TRUE(w.f.window->isShowingDeviceError());
    EXPECT_EQ(w.cover()->parentWidget(), pane);
    EXPECT_EQ(pane->findChildren<ZVGrayCoverView *>().size(), 1);
    // Qt keeps sibling widgets in stacking order, so the last direct child is the one on top. The
    // fresh cover must lie above the page that was chosen in between.
    EXPECT_EQ(pane->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last(), w.cover());
    EXPECT_EQ(w.panel()->titleValue(), L("App Installation Failed"));
}

namespace {

struct UpdateCase
{
    friend void PrintTo(const UpdateCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    qint64 code;
};

class DeviceErrorUpdateButtonTest : public ::testing::TestWithParam<UpdateCase>
{
};

} // namespace

TEST_P(DeviceErrorUpdateButtonTest, RunsTheApplicationsUpdateCheckAndStaysReady)
{
    DeviceErrorWindow w;
    w.openFakeDevice(0);
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(GetParam().code));
    ASSERT_NE(w.panel(), nullptr);
    // The answer has to be waiting before the click, because the alert is asked and answered while
    // the click is handled. The asked alerts are read straight afterwards, with no wait.
    w.f.prompter.queueAlertAnswer(0);
    QTest::mouseClick(w.panel()->authYesButton(), Qt::LeftButton);
    const QList<platform::AlertRequest> alerts = w.f.prompter.askedAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().informative, L("UpdateCheckInformative"));
    // No retry was started: the page stays as it is, ready.
    EXPECT_TRUE(w.panel()->authYesButton()->isEnabled());
    EXPECT_FALSE(w.panel()->authGear()->isAnimating());
    EXPECT_TRUE(w.f.window->isShowingDeviceError());
}

// The two codes carry different button titles, "Check For Update" and "Update", and both must end
// in the same check.
INSTANTIATE_TEST_SUITE_P(Codes, DeviceErrorUpdateButtonTest,
                         ::testing::Values(UpdateCase{"check for update", 9}, UpdateCase{"update", 41}),
                         testsupport::CaseName());

TEST(DeviceErrorButtonTest, ConfirmDisablesTheButtonSpinsTheGearAndAFailedRetryComesBackReady)
{
    DeviceErrorWindow w;
    // A phone that cannot be reached: the retry fails with the transport page.
    w.openFakeDevice(0);
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(3));
    TDMasterAuthInfoView *panel = w.panel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->authYesButton(), Qt::LeftButton);
    // These three checks must come before any wait. The result of the retry arrives through the
    // event loop and would put button and gear back.
    EXPECT_FALSE(panel->authYesButton()->isEnabled());
    EXPECT_TRUE(panel->authGear()->isAnimating());
    EXPECT_TRUE(panel->authGear()->isVisible());

    // The title is the sign that the retry has failed, since the page of code 3 is replaced by the
    // USB one. The wait gives up after ten seconds.
    ASSERT_TRUE(testsupport::waitFor([&] { return panel->titleValue() == L("Re-plugin your device"); }, 10000));
    EXPECT_EQ(w.panel(), panel);
    // The panel is reused, so the disabled button and the turning gear of the retry have to be
    // reset for the new page.
    EXPECT_TRUE(panel->authYesButton()->isEnabled());
    EXPECT_FALSE(panel->authGear()->isAnimating());
}

TEST(DeviceErrorButtonTest, ARetryWithNoPhoneLeftTakesThePageAway)
{
    DeviceErrorWindow w;
    w.f.window->displayDeviceError(ZVDeviceError::errorWithCode(3));
    ASSERT_NE(w.panel(), nullptr);
    QTest::mouseClick(w.panel()->authYesButton(), Qt::LeftButton);
    // With no client there is nothing to try again. The cover is taken away in place of showing
    // another error, which may take some turns of the event loop.
    ASSERT_TRUE(testsupport::waitFor([&] { return w.cover() == nullptr; }, 10000));
    EXPECT_FALSE(w.f.window->isShowingDeviceError());
}

TEST(DeviceErrorAdbTest, TheRealStopperEndsTheUsersAdbProcessesInAnyCaseInsideItsFolder)
{
    // Programs named "AdB", as a user's own helper would be: one inside the
    // folder the stopper is confined to, one outside it (another test's, or
    // the user's own tool). Each ends with the test in any case.
    testsupport::TempDir folder;
    const QString inside = folder.filePath(QStringLiteral("inside"));
    const QString outside = folder.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(inside) && QDir().mkpath(outside));
    testsupport::EnvironmentOverride scope;
    // Must be set before the first error is shown and last until the end of the test. It keeps the
    // real stopper from reaching adb programs that were running on this machine before.
    scope.set("TANDEMO_STOP_BY_NAME_UNDER", inside);
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    QProcess adb, other;
    for (auto [process, dir] : {std::pair{&adb, inside}, std::pair{&other, outside}}) {
        // The stopper goes by the program's name, so a harmless program is copied under the wanted
        // one. The mixed case shows that "AdB" is matched as well as "adb".
        const QString program = dir + QStringLiteral("/AdB");
        ASSERT_TRUE(QFile::copy(sleep, program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Three hundred seconds is far longer than the waits below, so a process that ends early
        // was ended from outside.
        process->start(program, {QStringLiteral("300")});
        ASSERT_TRUE(process->waitForStarted());
    }

    WindowFixture f;
    // Without a recorder the window uses its real stopper, which is what this test is about.
    f.window->setAdbStopper(nullptr);
    // A page of the table leaves it running (the stopping would have been
    // done by the time the page is up).
    f.window->displayDeviceError(ZVDeviceError::errorWithCode(5));
    EXPECT_TRUE(isRunning(adb.processId()));
    // The transport page stops it, and only it.
    f.window->displayDeviceError(ZVDeviceError::errorWithCode(14));
    // Waiting also reaps the process. Code 14 has no page of its own, and with no phone open it
    // leads to the USB page and so to the stopper.
    ASSERT_TRUE(adb.waitForFinished(10000));
    // Qt reports CrashExit for a process ended by a signal. A "sleep" that had run out by itself
    // would give a normal exit.
    EXPECT_EQ(adb.exitStatus(), QProcess::CrashExit);
    // A kill still on its way shows as pending: the program outside is
    // neither gone nor about to go.
    EXPECT_TRUE(isRunning(other.processId()));
    EXPECT_FALSE(killPending(other.processId()));
}
