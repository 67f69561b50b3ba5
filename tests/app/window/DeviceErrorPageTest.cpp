// The device error pages speak to people: every text on them comes from the
// string tables (no key, no constant, no "Error Domain=… Code=…" log line),
// the code of an error stands on a small line of its own, and the buttons do
// what they say.

#include "app/window/WindowTestSupport.h"

#include "connect/ZVConnectionErrorText.h"
#include "platform/AppInfo.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

const QString Serial = QStringLiteral("ERRPAGE-1");

// Every English text of the string tables.
QSet<QString> englishTexts()
{
    QSet<QString> texts;
    const QDir folder(platform::AppInfo::resourcesDirectory() + QStringLiteral("/strings/en"));
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = table.begin(); it != table.end(); ++it)
            texts.insert(it.value().toString());
    }
    return texts;
}

// The texts the page shows, by the name of the label or button.
QMap<QString, QString> pageTexts(QWidget *page)
{
    QMap<QString, QString> texts;
    if (!page)
        return texts;
    for (const QLabel *label : page->findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->objectName() != QStringLiteral("authLink"))
            texts.insert(label->objectName(), label->text());
    for (const QPushButton *button : page->findChildren<QPushButton *>())
        texts.insert(button->objectName(), button->text());
    if (const auto *link = page->findChild<QLabel *>(QStringLiteral("authLink")))
        texts.insert(QStringLiteral("authLink"), QTextDocumentFragment::fromHtml(link->text()).toPlainText());
    return texts;
}

// Fails for each text that did not come from a table or shows a log line;
// the detail line is the table's form with the code.
void expectReadable(const QMap<QString, QString> &texts, const QString &detail = {})
{
    static const QSet<QString> english = englishTexts();
    ASSERT_FALSE(english.isEmpty());
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        EXPECT_FALSE(it.value().contains(QStringLiteral("Domain="))) << it.key().toStdString();
        EXPECT_FALSE(it.value().contains(QStringLiteral("Code="))) << it.key().toStdString();
        if (it.key() == QStringLiteral("authDetail"))
            EXPECT_EQ(it.value(), detail);
        else
            EXPECT_TRUE(english.contains(it.value()))
                << it.key().toStdString() << " shows \"" << it.value().toStdString() << "\"";
    }
}

struct ErrorCase
{
    friend void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    platform::Error error;
};

class DeviceErrorPageTest : public ::testing::TestWithParam<ErrorCase>
{
protected:
    WindowFixture f;
};

} // namespace

TEST_P(DeviceErrorPageTest, ShowsATextFromTheTablesAndTheCodeOnADetailLine)
{
    const ErrorCase c = GetParam();
    f.window->displayDeviceError(c.error);
    QWidget *page = f.window->authInfoView();
    ASSERT_NE(page, nullptr);
    const QMap<QString, QString> texts = pageTexts(page);
    expectReadable(texts, platform::L(QStringLiteral("DeviceErrorPage.Detail"))
                              .replace(QStringLiteral("%1"), QString::number(c.error.code())));
    EXPECT_TRUE(texts.contains(QStringLiteral("authDetail")));
    EXPECT_TRUE(ZVConnectionErrorText::isSentence(texts.value(QStringLiteral("authInfoText"))))
        << texts.value(QStringLiteral("authInfoText")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, DeviceErrorPageTest,
    ::testing::Values(
        ErrorCase{"empty list", ZVDeviceError::errorWithCode(ZVDeviceError::EmptyList)},
        ErrorCase{"not found", ZVDeviceError::errorWithCode(ZVDeviceError::NotFound)},
        ErrorCase{"permission denied", ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied)},
        ErrorCase{"already exists", ZVDeviceError::errorWithCode(ZVDeviceError::AlreadyExists)},
        ErrorCase{"invalid name", ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName)},
        ErrorCase{"i/o failure", ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure)},
        ErrorCase{"send failure", ZVDeviceError::errorWithCode(ZVDeviceError::SendFailure)},
        ErrorCase{"time-out", ZVDeviceError::errorWithCode(ZVDeviceError::TimeOut)},
        ErrorCase{"not connected", ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected)},
        ErrorCase{"cancelled", ZVDeviceError::errorWithCode(ZVDeviceError::Cancelled)},
        ErrorCase{"name too long", ZVDeviceError::errorWithCode(ZVDeviceError::NameTooLong)},
        ErrorCase{"storage unavailable", ZVDeviceError::errorWithCode(ZVDeviceError::StorageUnavailable)},
        ErrorCase{"unsupported", ZVDeviceError::errorWithCode(ZVDeviceError::Unsupported)},
        ErrorCase{"unknown code", ZVDeviceError::errorWithCode(999)},
        ErrorCase{"time-out described by its key",
                  platform::Error::withDescription(ZVDeviceError::Domain, 28, QStringLiteral("ZVDeviceError.TimeOut"))},
        ErrorCase{"send failure without description", platform::Error(ZVDeviceError::Domain, 27)},
        ErrorCase{"another domain without description", platform::Error(QStringLiteral("NSPOSIXErrorDomain"), 61)},
        ErrorCase{"described by a log line",
                  platform::Error::withDescription(QStringLiteral("NSURLErrorDomain"), -1004,
                                                   QStringLiteral("Error Domain=NSURLErrorDomain Code=-1004"))},
        ErrorCase{"described by a constant",
                  platform::Error::withDescription(QStringLiteral("ADB"), 5, QStringLiteral("DEVICE_OFFLINE"))}),
    testsupport::CaseName());

TEST(DeviceErrorTextTest, AnErrorsOwnSentenceIsShownAsItIs)
{
    const platform::Error error = platform::Error::withDescription(
        QStringLiteral("NSPOSIXErrorDomain"), 54, QStringLiteral("The connection was reset by the phone."));
    EXPECT_EQ(ZVConnectionErrorText::messageForError(error), QStringLiteral("The connection was reset by the phone."));
    EXPECT_EQ(
        ZVConnectionErrorText::detailForError(error),
        platform::L(QStringLiteral("DeviceErrorPage.Detail")).replace(QStringLiteral("%1"), QStringLiteral("54")));
    // Keys, constants, log lines and fragments are not sentences.
    for (const char *text :
         {"connect device error reason (AOA)", "ZVDeviceError.TimeOut", "FILE_IO_TARGET_ALREADY_EXIST",
          "Error Domain=ZVDeviceErrorDomain Code=28 \"x\"", "File IO permission error", ""})
        EXPECT_FALSE(ZVConnectionErrorText::isSentence(QString::fromUtf8(text))) << text;
}

TEST(DeviceErrorPageEndToEndTest, APhoneThatTimesOutShowsASentenceAndRetryOpensItOnceItAnswers)
{
    WindowFixture f;
    f.startWatching();
    const QString path = f.makePhone(QStringLiteral("P1"), Serial, ZVPhoneFolder::TransportUSB);
    ZVPhoneFolder(path).setFault(QStringLiteral("timeout"), true);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->authInfoView() != nullptr; }, 10000));
    const QMap<QString, QString> texts = pageTexts(f.window->authInfoView());
    expectReadable(
        texts,
        platform::L(QStringLiteral("DeviceErrorPage.Detail")).replace(QStringLiteral("%1"), QStringLiteral("28")));
    EXPECT_EQ(texts.value(QStringLiteral("authInfoText")), platform::L(QStringLiteral("ZVDeviceError.TimeOut")));

    ZVPhoneFolder(path).clearFaults();
    QTest::mouseClick(f.window->authInfoView()->findChild<QPushButton *>(QStringLiteral("authYesButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(f.waitOpened(Serial));
    EXPECT_EQ(f.window->authInfoView(), nullptr);
}

namespace {

struct LostCase
{
    friend void PrintTo(const LostCase &c, std::ostream *os) { *os << c.transport; }
    const char *transport;
};

class LostConnectionPageTest : public ::testing::TestWithParam<LostCase>
{
};

} // namespace

TEST_P(LostConnectionPageTest, ShowsTextsFromTheTablesAndBackToHomeReturnsToTheStartPage)
{
    WindowFixture f;
    ZVDeviceTrustStore::sharedInstance().trustDevice(Serial, QStringLiteral("P1"));
    f.startWatching();
    f.makePhone(QStringLiteral("P1"), Serial, QString::fromUtf8(GetParam().transport));
    ASSERT_TRUE(f.waitOpened(Serial));
    ZVPhoneFolder(f.phones.filePath(QStringLiteral("P1"))).setFault(QStringLiteral("heartbeatLost"), true);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->authInfoView() != nullptr; }, 10000));
    const QMap<QString, QString> texts = pageTexts(f.window->authInfoView());
    expectReadable(texts);
    EXPECT_EQ(texts.value(QStringLiteral("authYesButton")), platform::L(QStringLiteral("Back To Home")));

    f.selections.urls.clear();
    QTest::mouseClick(f.window->authInfoView()->findChild<QPushButton *>(QStringLiteral("authYesButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->authInfoView() == nullptr; }));
    EXPECT_EQ(f.window->grayView(), nullptr);
    ASSERT_FALSE(f.selections.urls.isEmpty());
    EXPECT_EQ(f.selections.urls.last(), QStringLiteral("SidebarTandemo"));
}

INSTANTIATE_TEST_SUITE_P(Transports, LostConnectionPageTest, ::testing::Values(LostCase{"usb"}, LostCase{"wifi"}),
                         testsupport::CaseName());
