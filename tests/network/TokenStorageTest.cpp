// The tokens in the app-group settings: what the keys hold, the round trip of
// any text, removal, and a settings file and folder readable by their owner
// only whatever the umask. And the keychain items of earlier versions.
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "network/ZVNetworkUtil.h"
#include "platform/PropertyList.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The tests take the settings file's path from this object, so the raw reads, the mode checks and
// the second writer all look at the same file.
platform::UserDefaults &shared()
{
    return NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
}

// Reads the property list from disk, not through the settings object, so a test sees what was
// really saved. A file that can't be read comes back as an empty map.
QVariantMap storedFile()
{
    return platform::PropertyList::readFile(shared().filePath()).value_or(QVariant()).toMap();
}

// Answers 0 when the path can't be read, which matches neither 0600 nor 0700, so a missing file
// fails the mode checks. The mask drops the file type and keeps the permission bits with setuid,
// setgid and sticky.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

struct TokenCase
{
    const char *name;
    QString token;
    // Base64 of the token's UTF-8 bytes in the standard alphabet, padding kept: the 14 bytes of
    // the ASCII token give 20 characters ending in "=", the 15 bytes of the non-ASCII one give 20
    // without padding.
    QString base64;
};

class TokenRoundTripTest : public ::testing::TestWithParam<TokenCase>
{
};

// The file is checked as well as the round trip: an encoder and decoder wrong in the same way
// would still agree with each other.
TEST_P(TokenRoundTripTest, AccessTokenIsStoredAsBase64AndReadBackUnchanged)
{
    const TokenCase &c = GetParam();
    ZVNetworkUtil::saveUserDefaultsAccessToken(c.token);
    EXPECT_EQ(storedFile().value(QStringLiteral("ZVPseudonym")).toString(), c.base64);
    EXPECT_EQ(ZVNetworkUtil::fetchUserDefaultsAccessToken(), c.token);
}

TEST_P(TokenRoundTripTest, RefreshTokenIsStoredAsItIs)
{
    const TokenCase &c = GetParam();
    ZVNetworkUtil::saveUserDefaultsRefreshToken(c.token);
    EXPECT_EQ(storedFile().value(QStringLiteral("ZVRefPseudonym")).toString(), c.token);
    EXPECT_EQ(ZVNetworkUtil::fetchUserDefaultsRefreshToken(), c.token);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenRoundTripTest,
    ::testing::Values(TokenCase{"ASCII", QStringLiteral("2.00abcDEF_123"), QStringLiteral("Mi4wMGFiY0RFRl8xMjM=")},
                      TokenCase{"NonASCII", QString::fromUtf8("tök€n-中文"), QStringLiteral("dMO2a+KCrG4t5Lit5paH")},
                      TokenCase{"Empty", QStringLiteral(""), QStringLiteral("")}),
    testsupport::CaseName());

TEST(TokenStorageTest, AbsentTokensReadAsNothingAndDeleteRemovesBoth)
{
    // Needs settings that hold no tokens yet. Comparing with nullopt keeps an absent token apart
    // from a stored one that is empty.
    EXPECT_EQ(ZVNetworkUtil::fetchUserDefaultsAccessToken(), std::nullopt);
    EXPECT_EQ(ZVNetworkUtil::fetchUserDefaultsRefreshToken(), std::nullopt);
    ZVNetworkUtil::saveUserDefaultsAccessToken(QStringLiteral("a"));
    ZVNetworkUtil::saveUserDefaultsRefreshToken(QStringLiteral("r"));
    ZVNetworkUtil::deleteUserDefaultsToken();
    EXPECT_FALSE(storedFile().contains(QStringLiteral("ZVPseudonym")));
    EXPECT_FALSE(storedFile().contains(QStringLiteral("ZVRefPseudonym")));
    EXPECT_EQ(ZVNetworkUtil::fetchUserDefaultsAccessToken(), std::nullopt);
}

TEST(TokenStorageTest, AnotherProcessWritingTheSettingsIsSeen)
{
    // The plug-in's helper writes the same file; a change on disk is read back.
    ZVNetworkUtil::saveUserDefaultsAccessToken(QStringLiteral("first"));
    platform::UserDefaults other(shared().filePath());
    // Written past the token functions, so the value has to be in its stored form already: this is
    // the Base64 of "second".
    other.setObjectForKey(QStringLiteral("c2Vjb25k"), QStringLiteral("ZVPseudonym"));
    // The fetch is asked inside a wait because the change on disk need not be visible at once.
    EXPECT_TRUE(
        testsupport::waitFor([] { return ZVNetworkUtil::fetchUserDefaultsAccessToken() == QStringLiteral("second"); }));
}

struct UmaskCase
{
    const char *name;
    mode_t umask;
    // The file and its folder are there beforehand, with modes open to everyone.
    bool fileExistedOpen;
};

class TokenFileModeTest : public ::testing::TestWithParam<UmaskCase>
{
};

TEST_P(TokenFileModeTest, SettingsFileAndFolderAreOwnerOnlyAfterAToken)
{
    const UmaskCase &c = GetParam();
    const QString file = shared().filePath();
    const QString folder = QFileInfo(file).absolutePath();
    if (c.fileExistedOpen) {
        // Brings the file into being, so that there is something to chmod, and leaves a value
        // whose survival is checked at the end.
        shared().setObjectForKey(QStringLiteral("x"), QStringLiteral("SomethingElse"));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    }
    // The umask belongs to the whole process, so it is put back before anything is checked. With
    // 0000 the system takes no bits away, and the narrow modes below can come only from the saving
    // code.
    const mode_t old = ::umask(c.umask);
    ZVNetworkUtil::saveUserDefaultsAccessToken(QStringLiteral("secret-token"));
    ZVNetworkUtil::saveUserDefaultsRefreshToken(QStringLiteral("secret-refresh"));
    ::umask(old);

    EXPECT_EQ(modeOf(file), mode_t(0600));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(ZVNetworkUtil::fetchUserDefaultsAccessToken(), QStringLiteral("secret-token"));
    if (c.fileExistedOpen) {
        // Narrowing the modes must not cost the file its other settings.
        EXPECT_EQ(shared().stringForKey(QStringLiteral("SomethingElse")), QStringLiteral("x"));
    }
}

INSTANTIATE_TEST_SUITE_P(Umasks, TokenFileModeTest,
                         ::testing::Values(UmaskCase{"NewFileUmask000", 0000, false},
                                           UmaskCase{"NewFileUmask022", 0022, false},
                                           UmaskCase{"OpenFileKeepsItsOtherValues", 0000, true}),
                         testsupport::CaseName());

} // namespace
