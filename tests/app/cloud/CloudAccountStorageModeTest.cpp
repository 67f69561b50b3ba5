// The account folders and database hold the user's nickname, e-mail address
// and phone number: whatever the umask, a login leaves them readable by the
// user alone, and ones left open by earlier versions are narrowed when the
// database is next opened, keeping their rows. A link in the database's place
// is never followed.
#include "CloudAccountHarness.h"

#include "cloud/ZVAccountModelManager.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using cloudtest::CloudAccountHarness;

const QString kUid = ZVFakeCloudDemoAccount::kUid;

mode_t modeOf(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return mode_t(-1);
    return status.st_mode & 07777;
}

QString dbPath()
{
    return CloudAccountHarness::userDir(kUid) + QStringLiteral("/%1.db").arg(kUid);
}

// The umask of a desktop session, which leaves new files readable by all.
class CloudAccountStorageModeTest : public ::testing::Test
{
protected:
    void SetUp() override { m_previous = ::umask(022); }
    void TearDown() override { ::umask(m_previous); }

    void logIn(CloudAccountHarness &h)
    {
        ASSERT_TRUE(h.started()) << qPrintable(h.error());
        const auto login = h.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, false);
        ASSERT_EQ(login.result.value(QStringLiteral("success")).toInt(), 1);
        ASSERT_TRUE(h.waitForEvent(ZVFetchUserInfoSuccess));
    }

    mode_t m_previous = 022;
};

TEST_F(CloudAccountStorageModeTest, LoginLeavesTheFoldersAndDatabaseOwnerOnly)
{
    CloudAccountHarness h;
    logIn(h);

    EXPECT_EQ(modeOf(CloudAccountHarness::cloudDir()), mode_t(0700));
    EXPECT_EQ(modeOf(CloudAccountHarness::userDir(kUid)), mode_t(0700));
    EXPECT_EQ(modeOf(dbPath()), mode_t(0600));
    // SQLite's side files, whichever are there, are no wider than the database.
    const QStringList files = QDir(CloudAccountHarness::userDir(kUid)).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : files) {
        if (name.startsWith(kUid + QStringLiteral(".db"))) {
            EXPECT_EQ(modeOf(CloudAccountHarness::userDir(kUid) + QLatin1Char('/') + name) & 0077, mode_t(0))
                << qPrintable(name);
        }
    }
}

TEST_F(CloudAccountStorageModeTest, OpenStorageOfAnEarlierVersionIsNarrowedOnOpenAndKeepsItsRow)
{
    {
        CloudAccountHarness h;
        logIn(h);
    }
    ZVCloudAccountManager::shareInstance()->accountModelManager().cleanDBConnectionInfo();
    ASSERT_EQ(::chmod(QFile::encodeName(CloudAccountHarness::cloudDir()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(CloudAccountHarness::userDir(kUid)).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dbPath()).constData(), 0644), 0);

    ZVAccountModelManager manager;
    manager.buildDBConnectionWithUserID(kUid);
    ASSERT_TRUE(manager.isDBConnectionExist());
    EXPECT_EQ(modeOf(CloudAccountHarness::cloudDir()), mode_t(0700));
    EXPECT_EQ(modeOf(CloudAccountHarness::userDir(kUid)), mode_t(0700));
    EXPECT_EQ(modeOf(dbPath()), mode_t(0600));
    const ZVAccountModelPtr row = manager.accountModelWithUserID(kUid);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->email(), ZVFakeCloudDemoAccount::kMail);
}

TEST_F(CloudAccountStorageModeTest, LinkInTheDatabasesPlaceIsNeitherOpenedNorChanged)
{
    const QString elsewhere = QDir(testsupport::homeDir()).filePath(QStringLiteral("elsewhere.db"));
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(CloudAccountHarness::userDir(kUid)));
    ASSERT_TRUE(QFile::link(elsewhere, dbPath()));

    ZVAccountModelManager manager;
    manager.buildDBConnectionWithUserID(kUid);
    EXPECT_FALSE(manager.isDBConnectionExist());
    EXPECT_EQ(modeOf(elsewhere), mode_t(0644));
    EXPECT_EQ(testsupport::readFile(elsewhere), QByteArray("the user's own file"));
}

} // namespace
