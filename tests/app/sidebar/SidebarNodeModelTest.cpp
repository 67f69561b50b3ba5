// Sidebar nodes: what a construction dictionary gives, how a bad value is
// reported and skipped, the two-level tree, the weak device client, and the
// fields that device callbacks write from other threads.

#include "sidebar/ZVMasterSidebarViewModel.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include "Utils/ZVLogger.h"
#include "zorviacore/ZVUSBDevice.h"

#include <QColor>
#include <QPixmap>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Node = ZVMasterSidebarViewModel;

// Log lines written while the object lives.
class LogCapture
{
public:
    // Sends the log to a file in a temporary folder of its own, so lines from other tests are not
    // counted. The object has to exist before the node is built, as the warnings come from the
    // construction.
    LogCapture() { ZVLogger::setFilenameAtFolderPath(QStringLiteral("sidebar.log"), m_dir.path()); }
    // Members are destroyed after this body, so the logger is pointed away from the folder while
    // the folder still exists.
    ~LogCapture() { ZVLogger::setFilenameAtFolderPath(QString(), QString()); }
    // Reads the file again at each call and keeps the lines that hold the word WARNING, so the
    // size of the list is the number of warnings so far.
    QStringList warnings() const
    {
        QStringList found;
        const QString text = QString::fromUtf8(testsupport::readFile(m_dir.filePath(QStringLiteral("sidebar.log"))));
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.contains(QStringLiteral("WARNING")))
                found.append(line);
        }
        return found;
    }

private:
    testsupport::TempDir m_dir;
};

// One flat colour is enough: the tests compare the picture or its size, or use it as a value that
// cannot be read as a flag.
QImage solidImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    return image;
}

TEST(SidebarNodeModelTest, EmptyDictionaryGivesTheDefaults)
{
    const Node::Pointer node = Node::modelWithDictionary({});
    EXPECT_EQ(node->nodeTitle(), QString());
    // QString's == treats null and empty as equal, so the comparison above cannot tell them apart.
    // The title has to be empty yet not null, while urlString and vcClass start out null.
    EXPECT_FALSE(node->nodeTitle().isNull());
    EXPECT_TRUE(node->nodeIcon().isNull());
    EXPECT_TRUE(node->nodeIconLarge().isNull());
    EXPECT_TRUE(node->urlString().isNull());
    EXPECT_TRUE(node->vcClass().isNull());
    EXPECT_FALSE(node->expanded());
    EXPECT_FALSE(node->selected());
    EXPECT_FALSE(node->hidden());
    EXPECT_FALSE(node->loading());
    EXPECT_FALSE(node->isChild());
    EXPECT_EQ(node->progress(), 0.0);
    // -1 means that there is no count yet, which differs from a count of 0. The cell turns -1 into
    // a blank text.
    EXPECT_EQ(node->badge(), -1);
    EXPECT_EQ(node->client(), nullptr);
    EXPECT_TRUE(node->getChildren().isEmpty());
}

TEST(SidebarNodeModelTest, RowDictionaryFillsEveryRecognisedField)
{
    // The small icon goes in as a QImage and the large one as a QPixmap, so both kinds of picture
    // have to be readable.
    const QImage small = solidImage(16);
    const QPixmap large = QPixmap::fromImage(solidImage(64));
    const Node::Pointer node = Node::modelWithDictionary({
        {QStringLiteral("urlString"), QStringLiteral("SidebarPhonePicture")},
        {QStringLiteral("nodeTitle"), QStringLiteral("Photos")},
        {QStringLiteral("nodeIcon"), small},
        {QStringLiteral("nodeIconLarge"), large},
        {QStringLiteral("vcClass"), QStringLiteral("ZVPhotoViewController")},
        {QStringLiteral("expanded"), true},
        {QStringLiteral("selected"), 1},
        {QStringLiteral("hidden"), QStringLiteral("YES")},
        {QStringLiteral("loading"), 0},
        {QStringLiteral("badge"), 42},
        // Not taken from a dictionary.
        {QStringLiteral("isChild"), true},
        {QStringLiteral("progress"), 0.5},
        {QStringLiteral("NodeTitle"), QStringLiteral("other case")},
    });
    EXPECT_EQ(node->urlString(), QStringLiteral("SidebarPhonePicture"));
    // Keys are matched with their case: the "NodeTitle" entry does not replace this value.
    EXPECT_EQ(node->nodeTitle(), QStringLiteral("Photos"));
    EXPECT_EQ(node->nodeIcon(), small);
    // QPixmap has no comparison by content, so the size tells which picture arrived: 64 for the
    // large one against 16 for the small one.
    EXPECT_EQ(node->nodeIconLarge().size(), QSize(64, 64));
    EXPECT_EQ(node->vcClass(), QStringLiteral("ZVPhotoViewController"));
    // The four flags come in as a bool, a number, a text and a zero, and each ends as a plain
    // bool.
    EXPECT_TRUE(node->expanded());
    EXPECT_TRUE(node->selected());
    EXPECT_TRUE(node->hidden());
    EXPECT_FALSE(node->loading());
    EXPECT_EQ(node->badge(), 42);
    EXPECT_FALSE(node->isChild());
    EXPECT_EQ(node->progress(), 0.0);
}

// How one flag value reads.
struct FlagCase
{
    const char *name;
    QVariant value;
    bool expanded;
    // Separates a false that was really read from a false that is just the default left after a
    // rejected value.
    bool warned;
};

// GoogleTest finds this overload through the namespace of its argument and prints the case's name
// in place of its raw bytes.
void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << c.name;
}

class SidebarNodeFlagTest : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(SidebarNodeFlagTest, ExpandedReadsTheValuesTruthAndSkipsWhatHasNone)
{
    const FlagCase c = GetParam();
    // Created before the node, because the warning is written during modelWithDictionary.
    LogCapture log;
    const Node::Pointer node = Node::modelWithDictionary({
        {QStringLiteral("expanded"), c.value},
        {QStringLiteral("urlString"), QStringLiteral("SidebarMac")},
        {QStringLiteral("badge"), 3},
    });
    EXPECT_EQ(node->expanded(), c.expanded);
    // The other keys of the same dictionary are still read.
    EXPECT_EQ(node->urlString(), QStringLiteral("SidebarMac"));
    EXPECT_EQ(node->badge(), 3);
    const QStringList warnings = log.warnings();
    if (c.warned) {
        // One bad key gives one warning, which names the method and the quoted key. The ASSERT
        // also keeps first() from running on an empty list.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(QStringLiteral("initWithDictionary:")));
        EXPECT_TRUE(warnings.first().contains(QStringLiteral("\"expanded\"")));
    } else {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

// A number is true when it is not zero, and 0.5 shows that it is not cut to a whole number first.
// Text may begin with spaces and zeros: "  007" is true while "0" is false. A list, a map, a
// picture and an invalid QVariant have no truth value, so the flag keeps its default and a warning
// is logged.
INSTANTIATE_TEST_SUITE_P(
    Values, SidebarNodeFlagTest,
    ::testing::Values(FlagCase{"BooleanYes", true, true, false}, FlagCase{"BooleanNo", false, false, false},
                      FlagCase{"NumberOne", 1, true, false}, FlagCase{"NumberZero", 0, false, false},
                      FlagCase{"Fraction", 0.5, true, false}, FlagCase{"TextYes", QStringLiteral("YES"), true, false},
                      FlagCase{"TextTrue", QStringLiteral("true"), true, false},
                      FlagCase{"TextNumber", QStringLiteral("  007"), true, false},
                      FlagCase{"TextNo", QStringLiteral("NO"), false, false},
                      FlagCase{"TextZero", QStringLiteral("0"), false, false},
                      FlagCase{"List", QVariantList{1}, false, true}, FlagCase{"Map", QVariantMap{}, false, true},
                      FlagCase{"Image", solidImage(2), false, true}, FlagCase{"Nothing", QVariant(), false, true}),
    testsupport::CaseName());

// How one badge value reads.
struct BadgeCase
{
    const char *name;
    QVariant value;
    qint64 badge;
};

void PrintTo(const BadgeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SidebarNodeBadgeTest : public ::testing::TestWithParam<BadgeCase>
{
};

TEST_P(SidebarNodeBadgeTest, BadgeReadsTheValuesWholeNumber)
{
    const BadgeCase c = GetParam();
    const Node::Pointer node = Node::modelWithDictionary({{QStringLiteral("badge"), c.value}});
    EXPECT_EQ(node->badge(), c.badge);
}

// A fraction is cut, 7.9 to 7, and a text gives its leading number, " 12 items" to 12. A text
// without a number reads as 0, not as the default, whereas a list is skipped and leaves -1. The
// count 5000000000 does not fit in 32 bits, so it would be damaged if it passed through an int.
INSTANTIATE_TEST_SUITE_P(Values, SidebarNodeBadgeTest,
                         ::testing::Values(BadgeCase{"Number", 1234, 1234}, BadgeCase{"Negative", -1, -1},
                                           BadgeCase{"Large", qint64(5000000000), 5000000000},
                                           BadgeCase{"Fraction", 7.9, 7},
                                           BadgeCase{"LeadingText", QStringLiteral(" 12 items"), 12},
                                           BadgeCase{"WordText", QStringLiteral("many"), 0},
                                           BadgeCase{"Boolean", true, 1}, BadgeCase{"List", QVariantList{5}, -1}),
                         testsupport::CaseName());

TEST(SidebarNodeModelTest, UnreadableValuesEachWarnOnceAndLeaveTheirDefault)
{
    LogCapture log;
    const Node::Pointer node = Node::modelWithDictionary({
        {QStringLiteral("nodeTitle"), QVariantList{QStringLiteral("x")}},
        {QStringLiteral("nodeIcon"), QStringLiteral("not a picture")},
        {QStringLiteral("vcClass"), QStringLiteral("ZVMusicViewController")},
    });
    EXPECT_EQ(node->nodeTitle(), QString());
    EXPECT_TRUE(node->nodeIcon().isNull());
    EXPECT_EQ(node->vcClass(), QStringLiteral("ZVMusicViewController"));
    // The title and the icon are rejected with one warning each; the readable vcClass adds none.
    EXPECT_EQ(log.warnings().size(), 2);
}

TEST(SidebarNodeModelTest, AddChildMarksTheChildAndKeepsTheOrder)
{
    const Node::Pointer group =
        Node::modelWithDictionary({{QStringLiteral("urlString"), QStringLiteral("SidebarMac")}});
    const Node::Pointer first = Node::modelWithDictionary({{QStringLiteral("urlString"), QStringLiteral("A")}});
    const Node::Pointer second = Node::modelWithDictionary({{QStringLiteral("urlString"), QStringLiteral("B")}});

    group->addChild(first);
    group->addChild(second);
    group->addChild(first);
    // A null child is dropped while a repeated one is kept, so the four calls leave three entries.
    group->addChild(nullptr);

    ASSERT_EQ(group->getChildren().size(), 3);
    EXPECT_EQ(group->getChildren()[0], first);
    EXPECT_EQ(group->getChildren()[1], second);
    EXPECT_EQ(group->getChildren()[2], first);
    EXPECT_TRUE(first->isChild());
    EXPECT_TRUE(second->isChild());
    EXPECT_FALSE(group->isChild());
    // The list handed out is the node's own.
    group->getChildren().removeAt(2);
    // The removal above reached the node itself, so code that edits the returned list edits the
    // tree. Take a copy first where the tree must stay as it is.
    EXPECT_EQ(group->getChildren().size(), 2);
}

TEST(SidebarNodeModelTest, WritersOnlyStore)
{
    const Node::Pointer node = Node::modelWithDictionary({});
    node->setNodeTitle(QStringLiteral("Music"));
    node->setBadge(15000);
    // Stored as given: the setter does not clamp to the range 0 to 1. The badge of 15000 likewise
    // stays a number, since shortening it is the cell's work.
    node->setProgress(-1.0);
    node->setLoading(true);
    node->setExpanded(true);
    node->setHidden(true);
    node->setSelected(true);
    node->setVcClass(QStringLiteral("ZVMusicViewController"));
    EXPECT_EQ(node->nodeTitle(), QStringLiteral("Music"));
    EXPECT_EQ(node->badge(), 15000);
    EXPECT_EQ(node->progress(), -1.0);
    EXPECT_TRUE(node->loading());
    EXPECT_TRUE(node->expanded());
    EXPECT_TRUE(node->hidden());
    EXPECT_TRUE(node->selected());
    EXPECT_EQ(node->vcClass(), QStringLiteral("ZVMusicViewController"));
}

TEST(SidebarNodeModelTest, DeviceClientIsHeldWeakly)
{
    const Node::Pointer group = Node::modelWithDictionary({});
    const Node::Pointer row = Node::modelWithDictionary({});
    // Two nodes refer to this one client and neither owns it, so the test deletes it itself.
    auto *client = new ZVDeviceClient(ZVUSBDevicePtr::create(1));
    group->setClient(client);
    row->setClient(client);
    EXPECT_EQ(group->client(), client);

    // Closing the phone empties every node's reference.
    delete client;
    EXPECT_EQ(group->client(), nullptr);
    EXPECT_EQ(row->client(), nullptr);
}

TEST(SidebarNodeModelTest, CountsWrittenFromAnotherThreadAreSeenWhole)
{
    const Node::Pointer node = Node::modelWithDictionary({});
    constexpr qint64 kLast = 20000;
    QThread *writer = QThread::create([node] {
        for (qint64 i = 0; i <= kLast; ++i) {
            // Multiples of 1000003 outgrow 32 bits from i = 4295 on and end at 20000060000. A read
            // that joined halves of two writes would very likely not divide evenly, which is how
            // the reader notices it.
            node->setBadge(i * 1000003);
            node->setProgress(double(i) / kLast);
            node->setLoading(i % 2 == 0);
        }
    });
    writer->start();
    bool consistent = true;
    while (!writer->isFinished()) {
        const qint64 badge = node->badge();
        const double progress = node->progress();
        // -1 is allowed because the reader may come before the first write. Badge and progress are
        // separate reads and may stem from different rounds, so they are checked on their own and
        // not against each other.
        consistent = consistent && (badge == -1 || badge % 1000003 == 0) && progress >= 0.0 && progress <= 1.0;
    }
    // A QThread must have finished before it is deleted, and the last values checked below are
    // settled once this wait returns.
    writer->wait();
    delete writer;
    EXPECT_TRUE(consistent);
    EXPECT_EQ(node->badge(), kLast * 1000003);
    EXPECT_EQ(node->progress(), 1.0);
}

} // namespace
