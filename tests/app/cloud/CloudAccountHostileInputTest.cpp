// What the service says becomes a path only when it is safe as one. User ids
// that are no positive decimal number of at most 20 digits end the login and
// store nothing; avatar keys that are no plain name land under a hash inside
// the user's folder; and logout, also of an id planted straight into the
// settings, removes nothing but the user's own real folder. Every test runs
// in a home with files planted beside and above the account folders.
#include "CloudAccountHarness.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "cloud/ZVAccountFileManager.h"
#include "cloud/ZVCloudAccountManager.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

using cloudtest::CloudAccountHarness;
using cloudtest::PlantedFiles;

// Each login case changes one field of the fake cloud's demo profile, builds a harness on it,
// plants files and then drives the manager. The checks compare settings, events, folder listings
// and planted contents. The folder removal tests need no cloud: they call ZVAccountFileManager
// directly on a path prepared by hand. The profile has to be changed before the harness is built,
// because the harness takes it in its constructor. Planting comes before the step under test,
// since changed() can only compare with what was recorded earlier.
const QString kUid = ZVFakeCloudDemoAccount::kUid;

// The places match paths that the cases below would reach if an id or key were simply appended to
// a folder. The caller keeps the returned record and asks it for changed() after each step that
// might delete or overwrite something.
PlantedFiles plantAround()
{
    PlantedFiles planted;
    const QString support = CloudAccountHarness::supportDir();
    const QString cloud = CloudAccountHarness::cloudDir();
    planted.plant(testsupport::homeDir() + QStringLiteral("/.profile"), "home profile");
    planted.plant(support + QStringLiteral("/.profile"), "support profile");
    // Seen from the cloud folder, the id "../x" resolves to this folder.
    planted.plant(support + QStringLiteral("/x/keep"), "above, in x");
    planted.plant(support + QStringLiteral("/CloudAccount.db"), "beside the folder");
    planted.plant(cloud + QStringLiteral("/keep"), "beside the users");
    // The id "12/3" would name this folder, one level deeper than a user's folder lies.
    planted.plant(cloud + QStringLiteral("/12/3/keep"), "another user's");
    // "0" consists of digits only, so a check for digits alone would let a logout remove this
    // folder.
    planted.plant(cloud + QStringLiteral("/0/keep"), "user zero");
    // This makes "a" a real folder, so the id "a" has something to lose.
    planted.plant(cloud + QStringLiteral("/a/b"), "a folder named a");
    return planted;
}

struct HostileUidCase
{
    const char *name;
    QString uid;
};

class CloudAccountHostileUidTest : public ::testing::TestWithParam<HostileUidCase>
{
};

// The id arrives in two ways, first in the service's answers during a login, then straight from
// the settings before a logout. Both have to leave the planted files as they were. For the empty
// id a single space is written into the settings, so that a value is present there in every case.
TEST_P(CloudAccountHostileUidTest, LoginFailsStoresNothingAndLogoutTouchesNoPlantedFile)
{
    ZVFakeCloudDemoAccount::Profile profile = ZVFakeCloudDemoAccount::defaultProfile();
    profile.uid = GetParam().uid;
    CloudAccountHarness h(profile);
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    PlantedFiles planted = plantAround();

    const CloudAccountHarness::Outcome login =
        h.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, false);
    EXPECT_EQ(login.calls, 1);
    EXPECT_EQ(login.result, (QVariantMap{{QStringLiteral("success"), 0}}));
    // The ticket request comes before this one, so a count of 1 shows that the credentials were
    // accepted and the login failed later, not on a refused password.
    EXPECT_EQ(h.requestCount(QStringLiteral("/oauth/authorize")), 1);
    // Only the end callback ran: neither ZVLoginSuccess nor ZVFetchUserInfoSuccess was posted for
    // the refused id.
    EXPECT_EQ(h.events(), QStringList{QStringLiteral("end")});
    EXPECT_EQ(CloudAccountHarness::storedLoginKeys(), QStringList());

    // The same id written straight into the settings, as another process
    // might, and a logout.
    NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().setObjectForKey(
        GetParam().uid.isEmpty() ? QStringLiteral(" ") : GetParam().uid, ZVCloudAccountManager::kUserIDKey);
    // A stored id alone does not make an account; the id is refused on reading as well.
    EXPECT_EQ(ZVCloudAccountManager::shareInstance()->currentAccountModel(), nullptr);
    ZVCloudAccountManager::shareInstance()->logout();
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
    EXPECT_EQ(planted.changed(), QStringList());
    // The exact listing catches both errors at once, a folder created for the refused id and a
    // planted one removed. Hidden entries are included so that a name with a leading dot would
    // show up too.
    EXPECT_EQ(QDir(CloudAccountHarness::cloudDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("a"), QStringLiteral("keep")}));
}

// "..", "." and "../x" would leave the cloud folder or name it as a whole, while "12/3", "0" and
// "a" meet planted folders. "%20123" is no decimal number as written, nor is its percent-decoded
// form, which starts with a space. The id of 25 digits is too long by five.
INSTANTIATE_TEST_SUITE_P(
    Ids, CloudAccountHostileUidTest,
    ::testing::Values(HostileUidCase{"Parent", QStringLiteral("..")}, HostileUidCase{"Current", QStringLiteral(".")},
                      HostileUidCase{"ParentThenName", QStringLiteral("../x")},
                      HostileUidCase{"Underscore", QStringLiteral("1_3")},
                      HostileUidCase{"Percent", QStringLiteral("%")}, HostileUidCase{"Slash", QStringLiteral("12/3")},
                      HostileUidCase{"Empty", QString()}, HostileUidCase{"Negative", QStringLiteral("-1")},
                      HostileUidCase{"Zero", QStringLiteral("0")},
                      HostileUidCase{"TwentyFiveDigits", QStringLiteral("1234567890123456789012345")},
                      HostileUidCase{"SpaceBefore", QStringLiteral("%20123")},
                      HostileUidCase{"Letters", QStringLiteral("a")}),
    testsupport::CaseName());

// Both sides of the length limit are tried, 20 nines and 21 nines. Twenty nines exceed the largest
// unsigned 64-bit value, 18446744073709551615, so the check cannot rest on converting the id to
// such an integer.
TEST(CloudAccountUserIdTest, ValidIdsAreDecimalNumbersOfAtMostTwentyDigits)
{
    EXPECT_TRUE(ZVAccountFileManager::isValidUserID(QStringLiteral("1")));
    EXPECT_TRUE(ZVAccountFileManager::isValidUserID(QStringLiteral("100001")));
    EXPECT_TRUE(ZVAccountFileManager::isValidUserID(QStringLiteral("99999999999999999999")));
    EXPECT_FALSE(ZVAccountFileManager::isValidUserID(QStringLiteral("999999999999999999999")));
    // Digits alone are not enough: a number made of zeros is not positive, whatever its length.
    EXPECT_FALSE(ZVAccountFileManager::isValidUserID(QStringLiteral("000")));
    EXPECT_FALSE(ZVAccountFileManager::isValidUserID(QStringLiteral("12 ")));
    // QChar::isDigit accepts these characters, so the check has to compare with the ASCII digits.
    EXPECT_FALSE(ZVAccountFileManager::isValidUserID(QString::fromUtf8("１２"))); // full-width digits
}

struct AvatarKeyCase
{
    const char *name;
    QString key;
    // True when the file carries the key itself as its name, false when it must carry the hash
    // instead.
    bool keptAsName;
};

class CloudAccountAvatarKeyTest : public ::testing::TestWithParam<AvatarKeyCase>
{
};

// The key changes only the file's name: the account still reports it as the service sent it, and
// the image is stored in either case. Planted files are compared twice, after the download and
// after the logout, to tell which of the two did damage.
TEST_P(CloudAccountAvatarKeyTest, AvatarLandsInsideTheUsersFolderAndLogoutLeavesPlantedFiles)
{
    const AvatarKeyCase &c = GetParam();
    ZVFakeCloudDemoAccount::Profile profile = ZVFakeCloudDemoAccount::defaultProfile();
    profile.avatarKey = c.key;
    CloudAccountHarness h(profile);
    ASSERT_TRUE(h.started()) << qPrintable(h.error());
    PlantedFiles planted = plantAround();

    ASSERT_EQ(h.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, false).result,
              (QVariantMap{{QStringLiteral("success"), 1}}));
    // The end callback comes before the profile is stored, so without this wait the account could
    // still lack its avatar key.
    ASSERT_TRUE(h.waitForEvent(ZVFetchUserInfoSuccess));
    const ZVAccountModelPtr account = ZVCloudAccountManager::shareInstance()->currentAccountModel();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->avatarKey(), c.key);
    int answers = 0;
    QObject context;
    ZVCloudAccountManager::shareInstance()->requestUserAvatarWithURLKeyCompleTBlk(
        account->avatarURL(), account->avatarKey(), {&context, [&](const QImage &) { ++answers; }});
    ASSERT_TRUE(testsupport::waitFor([&] { return answers > 0; }, 10000));

    QStringList inside =
        QDir(CloudAccountHarness::userDir(kUid)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // With the database taken out, exactly one file may remain, which also rules out a leftover
    // temporary file or a second copy of the image.
    inside.removeAll(QStringLiteral("100001.db"));
    ASSERT_EQ(inside.size(), 1) << qPrintable(inside.join(QLatin1Char(',')));
    if (c.keptAsName)
        EXPECT_EQ(inside[0], c.key);
    else
        EXPECT_EQ(inside[0].size(), 64) << qPrintable(inside[0]);
    EXPECT_EQ(testsupport::readFile(CloudAccountHarness::userDir(kUid) + QLatin1Char('/') + inside[0]),
              ZVFakeCloudDemoAccount::avatarPNG());
    // This matters most for the key "100001.db": an image written under that name would replace
    // the database the account is read from.
    EXPECT_TRUE(ZVCloudAccountManager::shareInstance()->currentAccountModel() != nullptr) << "the database survives";
    EXPECT_EQ(planted.changed(), QStringList());

    // The folder is checked right after the post without waiting, so the logout has to be finished
    // when post() returns.
    platform::NotificationCenter::defaultCenter().post(ZVCloudLogout);
    EXPECT_FALSE(QFileInfo::exists(CloudAccountHarness::userDir(kUid)));
    EXPECT_EQ(planted.changed(), QStringList());
}

// From the user's folder "../../.profile" leads to the planted profile in the support folder. The
// two database names contain no separator, yet they are hashed too, because SQLite uses them for
// the user's database and its rollback journal. ".face" shows that a leading dot alone does not
// cost a key its name.
INSTANTIATE_TEST_SUITE_P(Keys, CloudAccountAvatarKeyTest,
                         ::testing::Values(AvatarKeyCase{"PlainName", QStringLiteral("avatar.png"), true},
                                           AvatarKeyCase{"HiddenPlainName", QStringLiteral(".face"), true},
                                           AvatarKeyCase{"UpTwoToProfile", QStringLiteral("../../.profile"), false},
                                           AvatarKeyCase{"NameInAFolder", QStringLiteral("a/b"), false},
                                           AvatarKeyCase{"Parent", QStringLiteral(".."), false},
                                           AvatarKeyCase{"Current", QStringLiteral("."), false},
                                           AvatarKeyCase{"Absolute", QStringLiteral("/tmp/avatar"), false},
                                           AvatarKeyCase{"ControlCharacter", QStringLiteral("a\nb"), false},
                                           AvatarKeyCase{"TheDatabase", QStringLiteral("100001.db"), false},
                                           AvatarKeyCase{"TheDatabaseJournal", QStringLiteral("100001.db-journal"),
                                                         false}),
                         testsupport::CaseName());

TEST(CloudAccountAvatarAddressTest, AvatarIsFetchedOnlyOverHttps)
{
    CloudAccountHarness probe;
    ASSERT_TRUE(probe.started()) << qPrintable(probe.error());
    ASSERT_EQ(probe.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, false).result,
              (QVariantMap{{QStringLiteral("success"), 1}}));
    const QString plain =
        QStringLiteral("http://%1/avatar/demo.png").arg(probe.server().hostName(QStringLiteral("static")));
    int answers = 0;
    QObject context;
    ZVCloudAccountManager::shareInstance()->requestUserAvatarWithURLKeyCompleTBlk(
        plain, QStringLiteral("demo"), {&context, [&](const QImage &) { ++answers; }});
    // No answer is expected, so there is nothing to wait for; running the queued events gives a
    // wrong answer the chance to arrive before the counts are read.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(probe.requestCount(QStringLiteral("/avatar/demo.png")), 0);
    EXPECT_FALSE(QFileInfo::exists(CloudAccountHarness::userDir(kUid) + QStringLiteral("/demo")));
}

struct FolderCase
{
    const char *name;
    // Puts something at CloudAccount/555 (the path) pointing at or holding
    // the outside folder.
    std::function<void(const QString &path, const QString &outside)> arrange;
    // Both the expected return value and whether the path is gone afterwards. A missing folder
    // counts as removed.
    bool removed;
};

class CloudAccountFolderRemovalTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(CloudAccountFolderRemovalTest, RemovalNeverGoesThroughALink)
{
    const FolderCase &c = GetParam();
    PlantedFiles planted = plantAround();
    const QString outside = testsupport::homeDir() + QStringLiteral("/outside");
    planted.plant(outside + QStringLiteral("/precious"), "keep me");
    // 555 is a valid id, so the outcome depends on what lies at the path and not on the id check.
    const QString path = CloudAccountHarness::userDir(QStringLiteral("555"));
    c.arrange(path, outside);

    EXPECT_EQ(ZVAccountFileManager::deleteCloudAccountUserDirWithID(QStringLiteral("555")), c.removed);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well to
    // notice a link that is still there.
    EXPECT_EQ(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !c.removed);
    EXPECT_EQ(planted.changed(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Folders, CloudAccountFolderRemovalTest,
                         ::testing::Values(FolderCase{"LinkInPlaceOfTheFolder",
                                                      [](const QString &path, const QString &outside) {
                                                          QFile::link(outside, path);
                                                      },
                                                      false},
                                           FolderCase{"FileInPlaceOfTheFolder",
                                                      [](const QString &path, const QString &) {
                                                          QFile file(path);
                                                          // ASSERT_TRUE returns from the enclosing function,
                                                          // which works here because the lambda returns void.
                                                          // The file is closed when it goes out of scope,
                                                          // before the removal runs.
                                                          ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                                      },
                                                      false},
                                           FolderCase{"LinkInsideTheFolder",
                                                      [](const QString &path, const QString &outside) {
                                                          // A real folder may go together with the links in
                                                          // it, but only the links themselves: the outside
                                                          // folder and its file have to survive.
                                                          QDir().mkpath(path);
                                                          QFile::link(outside, path + QStringLiteral("/link"));
                                                          QFile::link(outside + QStringLiteral("/precious"),
                                                                      path + QStringLiteral("/file-link"));
                                                      },
                                                      true},
                                           FolderCase{"MissingFolder", [](const QString &, const QString &) {}, true}),
                         testsupport::CaseName());

// Here 555 is a real folder and the link sits one level higher, so looking only at the last part
// of the path would miss it and delete the outside files.
TEST(CloudAccountFolderRemovalLinkedRootTest, LinkedCloudFolderIsNeverEntered)
{
    const QString outside = testsupport::homeDir() + QStringLiteral("/outside");
    PlantedFiles planted;
    planted.plant(outside + QStringLiteral("/555/precious"), "keep me");
    QDir().mkpath(CloudAccountHarness::supportDir());
    ASSERT_TRUE(QFile::link(outside, CloudAccountHarness::cloudDir()));
    EXPECT_FALSE(ZVAccountFileManager::deleteCloudAccountUserDirWithID(QStringLiteral("555")));
    EXPECT_EQ(planted.changed(), QStringList());
}

} // namespace
