// The keychain utility against the Secret Service of the test session (an
// unlocked GNOME Keyring): items are really written, read and deleted.
#include "Utils/ZVKeychainUtil.h"
#include "Utils/ZVLogger.h"
#include "platform/SecretStore.h"
#include "support/TestSupport.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Each test works on one item, named by its own service and a fixed account, and writes to its own
// log file. The item lives in a real store outside the process, so TearDown has to remove it.
class KeychainUtilTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The item does not exist yet, so not found is a good answer here; only a missing service
        // stops the test. After a failed ASSERT in SetUp the test body is skipped, but TearDown
        // still runs.
        ASSERT_NE(platform::SecretStore::read(service, account).status, platform::SecretStore::NotAvailable)
            << "no Secret Service: run the tests through scripts/test.sh";
        // The tests look for DEBUG lines too, so the level has to let them through.
        ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG"));
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("keychain.log"), logs.path());
    }
    void TearDown() override
    {
        // Tests that stored nothing, or deleted their item, come here as well, so the result is
        // not looked at.
        platform::SecretStore::remove(service, account);
        ZVLogger::setFilenameAtFolderPath(QString(), QString());
    }

    // Reads the file again on each call, so it also shows lines written since the last one.
    QString log() const
    {
        return QString::fromUtf8(testsupport::readFile(logs.filePath(QStringLiteral("keychain.log"))));
    }
    std::optional<QString> fetch(platform::Error *error = nullptr) const
    {
        return ZVKeychainUtil::fetchKeyStrWithServiceAndAccountError(service, account, error);
    }
    static platform::Error expectedError(int status)
    {
        return platform::Error::withDescription(kKeychainDomain, status, platform::SecretStore::statusMessage(status));
    }

    // A service of its own per test, so runs never see each other's items.
    const QString service =
        QStringLiteral("com.orvello.tandemo.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString account = QStringLiteral("accessToken");
    testsupport::TempDir logs;
};

// Written out instead of taken from SecretStore, so that a change to the message is noticed.
const QString kNotFoundMessage = QStringLiteral("The specified item could not be found in the keychain.");

} // namespace

TEST_F(KeychainUtilTest, SaveCreatesThenUpdatesAndKeepsTextExactly)
{
    // Mixes characters of two, three and four UTF-8 bytes, so a conversion through a narrower
    // encoding would show.
    const QString first = QStringLiteral("jeton-Ω-токен-令牌-🔑");
    platform::Error error;
    // Success and a filled error come together here, so a caller has to judge by the returned
    // value and not by the error.
    EXPECT_TRUE(ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(first, service, account, &error));
    // The lookup before creating found nothing, and says so.
    EXPECT_EQ(error, expectedError(platform::SecretStore::ItemNotFound));
    EXPECT_EQ(fetch(), first);

    platform::Error second;
    EXPECT_TRUE(
        ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(QStringLiteral("renewed"), service, account, &second));
    // The item now exists, so the lookup succeeds, the save becomes an update, and the error stays
    // unset.
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(fetch(), QStringLiteral("renewed"));

    // An empty text is a text: it is stored, and read back as such.
    EXPECT_TRUE(ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(QString(), service, account, &second));
    const std::optional<QString> cleared = fetch();
    ASSERT_TRUE(cleared.has_value());
    EXPECT_TRUE(cleared->isEmpty());
}

TEST_F(KeychainUtilTest, FetchOfAMissingItemAnswersNothingWithTheNotFoundError)
{
    platform::Error error;
    EXPECT_EQ(fetch(&error), std::nullopt);
    EXPECT_EQ(error.domain(), kKeychainDomain);
    // Pins the number itself; other tests compare through the names in SecretStore and would not
    // notice if it changed.
    EXPECT_EQ(error.code(), -25300);
    EXPECT_EQ(error.localizedDescription(), kNotFoundMessage);
    EXPECT_EQ(fetch(), std::nullopt); // no error place is fine too
    EXPECT_TRUE(log().contains(QStringLiteral("      DEBUG - <<")));
    EXPECT_TRUE(log().contains(QStringLiteral(" - keychain read error = ") + kNotFoundMessage + QLatin1Char('\n')));
}

TEST_F(KeychainUtilTest, CreateNeverReplacesAnExistingItem)
{
    EXPECT_TRUE(ZVKeychainUtil::createKeyStrWithServiceAndAccountError(QStringLiteral("one"), service, account));
    platform::Error error;
    // Creating fails on a duplicate and leaves the first text in place; replacing is left to save
    // and update.
    EXPECT_FALSE(
        ZVKeychainUtil::createKeyStrWithServiceAndAccountError(QStringLiteral("two"), service, account, &error));
    EXPECT_EQ(error, expectedError(platform::SecretStore::DuplicateItem));
    EXPECT_EQ(fetch(), QStringLiteral("one"));
    // The message follows the equals sign without a space, unlike in the read error line, so the
    // text has to match exactly.
    EXPECT_TRUE(log().contains(QStringLiteral(" - keychain write error =") +
                               platform::SecretStore::statusMessage(platform::SecretStore::DuplicateItem)));
}

TEST_F(KeychainUtilTest, UpdateNeedsAnExistingItem)
{
    platform::Error error;
    // Unlike save, update does not fall back to creating, which the empty fetch afterwards
    // confirms.
    EXPECT_FALSE(ZVKeychainUtil::updateKeyStrWithServiceAndAccountError(QStringLiteral("x"), service, account, &error));
    EXPECT_EQ(error, expectedError(platform::SecretStore::ItemNotFound));
    EXPECT_EQ(fetch(), std::nullopt);
    EXPECT_TRUE(log().contains(QStringLiteral(" - keychain read error ") + kNotFoundMessage));

    ASSERT_TRUE(ZVKeychainUtil::createKeyStrWithServiceAndAccountError(QStringLiteral("old"), service, account));
    EXPECT_TRUE(ZVKeychainUtil::updateKeyStrWithServiceAndAccountError(QStringLiteral("new"), service, account));
    EXPECT_EQ(fetch(), QStringLiteral("new"));
}

TEST_F(KeychainUtilTest, DeleteRemovesTheItemAndReportsAMissingOne)
{
    ASSERT_TRUE(ZVKeychainUtil::createKeyStrWithServiceAndAccountError(QStringLiteral("gone soon"), service, account));
    platform::Error error;
    ZVKeychainUtil::deleteKeyStrWithServiceAndAccountError(service, account, &error);
    // The error was unset before the call, so this shows that a successful delete reports nothing.
    // The second delete uses the same object and fills it.
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(fetch(), std::nullopt);

    ZVKeychainUtil::deleteKeyStrWithServiceAndAccountError(service, account, &error);
    EXPECT_EQ(error, expectedError(platform::SecretStore::ItemNotFound));
    ZVKeychainUtil::deleteKeyStrWithServiceAndAccountError(service, account); // without an error place
}

TEST_F(KeychainUtilTest, BytesThatAreNotUtf8ReadAsNothingAndAreNotOverwritten)
{
    // The bytes ff and fe do not occur in UTF-8, and c3 opens a two-byte sequence that is cut off.
    // They are put in through the store directly, because the utility takes text.
    ASSERT_EQ(platform::SecretStore::add(service, account, QByteArray("\xff\xfe\xc3", 3)), 0);
    platform::Error error;
    EXPECT_EQ(fetch(&error), std::nullopt);
    // An unreadable item gives nothing with no error, whereas a missing item gives nothing with
    // the not-found error. A caller can tell the two apart only by the error.
    EXPECT_TRUE(error.isNull());

    // Save creates an item only after a not-found error. Here the lookup gives neither a text nor
    // an error, so it refuses, and the log shows (null) in the error's place.
    EXPECT_FALSE(ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(QStringLiteral("x"), service, account, &error));
    EXPECT_TRUE(log().contains(QStringLiteral(" - unexpected keychain exception error = (null)\n")));
    // Read through the store, since fetch would again give nothing and could not show that the
    // bytes are unchanged.
    EXPECT_EQ(platform::SecretStore::read(service, account).data, QByteArray("\xff\xfe\xc3", 3));
}

TEST_F(KeychainUtilTest, SecretsNeverReachTheLog)
{
    const QString secret = QStringLiteral("s3cr3t-refresh-token");
    platform::Error error;
    // The calls take the secret through creating, updating, a create that fails on the duplicate,
    // and reading, so lines of both success and failure are covered.
    ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(secret, service, account, &error);
    // The second value begins with the first, so the one search below would find either of them in
    // the log.
    ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(secret + QLatin1Char('2'), service, account, &error);
    ZVKeychainUtil::createKeyStrWithServiceAndAccountError(secret, service, account, &error);
    ZVKeychainUtil::fetchKeyStrWithServiceAndAccountError(service, account, &error);
    // Without this, a log that was not written at all would pass the next check.
    EXPECT_FALSE(log().isEmpty());
    EXPECT_FALSE(log().contains(secret));
}
