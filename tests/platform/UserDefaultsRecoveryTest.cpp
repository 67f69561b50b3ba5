// Settings that cannot be read are never overwritten: an unparsable file is
// kept beside under a time-stamped name and the registered defaults apply; a
// folder where the file belongs is reported once, and the settings of the run
// stay in memory.

#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Runs UserDefaults against real files in a temporary folder, each holding something it cannot use
// as settings, and once against a folder standing at the settings path. The clock is overridden to
// return this fixed time, so the name of the file put aside is known beforehand: 2026-03-04
// 05:06:07 gives ".corrupt-20260304-050607". The clock override and the Qt message handler both
// belong to the whole process, so each test has to put them back for the tests that follow.
const QDateTime Stamp(QDate(2026, 3, 4), QTime(5, 6, 7));

// Counts the warnings of the defaults while it lives.
class WarningCounter
{
public:
    WarningCounter()
    {
        // A Qt message handler is a plain function without an object, so the count is static and
        // has to start from zero for each counter. Two counters alive at once would share it.
        s_count = 0;
        m_previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    ~WarningCounter() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    // Messages are not passed on to the previous handler, so nothing logged through Qt is printed
    // while a counter lives. Warnings of other categories are dropped uncounted.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "tandemo.platform.defaults") == 0)
            ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

struct UnreadableCase
{
    const char *name;
    QByteArray contents;
};

class UnreadableDefaultsTest : public ::testing::TestWithParam<UnreadableCase>
{
protected:
    void SetUp() override
    {
        Clock::setOverride([] { return Stamp; });
    }
    void TearDown() override { Clock::setOverride({}); }
    testsupport::TempDir folder;
};

TEST_P(UnreadableDefaultsTest, FileIsKeptBesideAndTheDefaultsApply)
{
    const QString path = folder.writeFile(QStringLiteral("com.orvello.tandemo.plist"), GetParam().contents);
    const QString aside = path + QStringLiteral(".corrupt-20260304-050607");
    // Installed before the defaults are constructed, so that a warning given during construction
    // is counted too.
    WarningCounter warnings;

    UserDefaults defaults(path);
    defaults.registerDefaults({{QStringLiteral("UseSoundEffect"), true}});
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("UseSoundEffect")));
    // The registered value answers lookups but must not show up among the stored settings.
    EXPECT_TRUE(defaults.persistentDomain().isEmpty());
    EXPECT_FALSE(defaults.lastError().isNull());
    EXPECT_EQ(warnings.count(), 1);

    // The first write after the failed read has to produce a readable file at the old path, leave
    // the original bytes in the file beside it, clear the error and give no second warning.
    defaults.setBoolForKey(false, QStringLiteral("UseSoundEffect"));

    EXPECT_EQ(testsupport::readFile(aside), GetParam().contents);
    const std::optional<QVariant> saved = PropertyList::readFile(path);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->toMap().value(QStringLiteral("UseSoundEffect")), QVariant(false));
    EXPECT_TRUE(defaults.lastError().isNull());
    EXPECT_EQ(warnings.count(), 1);
}

// The array case is a well-formed property list, so parsing alone is not enough: the root must be
// a dictionary.
INSTANTIATE_TEST_SUITE_P(
    Contents, UnreadableDefaultsTest,
    ::testing::Values(UnreadableCase{"Garbage", QByteArray("\x01\x02 not a property list \xff")},
                      UnreadableCase{"CutOffXml", QByteArray("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n"
                                                             "<dict><key>CloudUserId</key><string>4711")},
                      UnreadableCase{"CutOffBinary", QByteArray("bplist00\xd1\x01\x02")},
                      UnreadableCase{"ArrayInsteadOfDictionary",
                                     QByteArray("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">"
                                                "<array><string>a</string></array></plist>\n")}),
    testsupport::CaseName());

TEST(UnreadableDefaultsFileTest, ASecondUnreadableFileInTheSameSecondGetsItsOwnName)
{
    Clock::setOverride([] { return Stamp; });
    testsupport::TempDir folder;
    const QString path = folder.writeFile(QStringLiteral("d.plist"), "first broken");
    UserDefaults defaults(path);
    // The first file must be put aside before the next line writes to the same path, or its
    // contents would be lost.
    EXPECT_FALSE(defaults.containsKey(QStringLiteral("A")));
    folder.writeFile(QStringLiteral("d.plist"), "second broken");
    // The clock stands still, so the second file would get the same name as the first; the taken
    // name gains "-2".
    EXPECT_FALSE(defaults.synchronize());
    Clock::setOverride({});

    EXPECT_EQ(testsupport::readFile(path + QStringLiteral(".corrupt-20260304-050607")), QByteArray("first broken"));
    EXPECT_EQ(testsupport::readFile(path + QStringLiteral(".corrupt-20260304-050607-2")), QByteArray("second broken"));
}

TEST(UnreadableDefaultsFileTest, AFolderWhereTheFileBelongsIsReportedOnceAndLeftAlone)
{
    testsupport::TempDir folder;
    const QString path = folder.writeFile(QStringLiteral("d.plist/inside.txt"), "inside");
    const QString settings = QFileInfo(path).absolutePath();
    WarningCounter warnings;

    UserDefaults defaults(settings);
    defaults.setIntegerForKey(1, QStringLiteral("A"));
    defaults.setIntegerForKey(2, QStringLiteral("B"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("A")), 1); // kept for this run
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("B")), 2);

    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.lastError().code(), EISDIR);
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_TRUE(QFileInfo(settings).isDir());
    EXPECT_EQ(testsupport::readFile(path), QByteArray("inside"));
    // Hidden entries are listed as well, so a leftover dot file would fail the comparison.
    EXPECT_EQ(QDir(settings).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("inside.txt")});
}

} // namespace
