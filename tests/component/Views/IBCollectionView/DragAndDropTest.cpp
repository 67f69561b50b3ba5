// Dragging the selection out as files written on demand into a per-drag
// folder, the count badge, and drops coming into the grid.
#include "component/Views/IBCollectionView/GridFixture.h"

#include "Views/IBCollectionView/IBCollectionViewDragAndDrop.h"
#include "Views/IBCollectionView/IBPromisedFileStaging.h"
#include "Views/IBCollectionView/IBPromisedFilesMimeData.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <gtest/gtest.h>
#include <ostream>

using namespace gridtest;

namespace {

// Stands in for the desktop's drag loop: records the drag and asks for the
// files the way a drop target would.
class CapturingGrid : public IBCollectionView
{
public:
    int drags = 0;
    // Starts as true so that the check for false passes only if runDrag has really run and found
    // that no files had been provided yet.
    bool askedBeforeDrop = true;
    QStringList types;
    QStringList formats;
    QList<QUrl> urls;
    QImage image;
    QPoint hotSpot;
    // When off, the drag ends without a request for the files, like a drag that is given up.
    bool askForFiles = true;

protected:
    // Replaces the blocking drag loop, so a simulated mouse move returns at once with the results
    // recorded. The drag's data is read here and copied into members, and tests look at those
    // afterwards instead of at the drag itself.
    Qt::DropAction runDrag(QDrag *drag) override
    {
        ++drags;
        auto *data = qobject_cast<IBPromisedFilesMimeData *>(drag->mimeData());
        // Read before urls() is called below, because that call is what makes the page write its
        // files.
        askedBeforeDrop = data->filesProvided();
        types = data->promisedTypes();
        formats = data->formats();
        image = drag->pixmap().toImage();
        hotSpot = drag->hotSpot();
        if (askForFiles)
            urls = data->urls();
        return Qt::CopyAction;
    }
};

// The harness with a capturing grid in place of the plain one. The base class holds the grid;
// capturing is a second, typed pointer to the same object and must not be deleted. The reload
// comes last, after the page has its counts and drag types.
struct DragHarness : GridHarness
{
    CapturingGrid *capturing;
    DragHarness() : GridHarness(QSize(800, 600), new CapturingGrid)
    {
        capturing = static_cast<CapturingGrid *>(grid.get());
        page->counts = {20};
        page->dragTypes = QStringList{QStringLiteral("public.file-url")};
        reload();
    }
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too. The file is closed when it goes out of scope, so the
    // bytes are on hand for whoever reads the path next.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(GridDragOutTest, ADragStartsOnlyBeyondFivePointsAndEndsTheTracking)
{
    DragHarness h;
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}}));
    const QPointF start = h.centre(0, 2);
    h.clock += 10000;
    h.mouse(QEvent::MouseButtonPress, start);
    // Pressing an item that is already selected leaves the selection as it is and prepares a drag,
    // which the grid reports as state 2.
    EXPECT_EQ(h.grid->stateMode(), 2);
    // The distance is a straight line: 3 across and 4 down make exactly 5, which is not beyond the
    // limit. 4 and 4 make about 5.66 and start the drag.
    h.mouse(QEvent::MouseMove, start + QPointF(3, 4)); // exactly 5 points
    EXPECT_EQ(h.capturing->drags, 0);
    h.mouse(QEvent::MouseMove, start + QPointF(4, 4));
    EXPECT_EQ(h.capturing->drags, 1);
    EXPECT_EQ(h.capturing->types, QStringList{QStringLiteral("public.file-url")});
    EXPECT_EQ(h.capturing->formats, QStringList{QStringLiteral("text/uri-list")});
    // The grid announces the file types and the format first. When the drag begins, nothing has
    // been written.
    EXPECT_FALSE(h.capturing->askedBeforeDrop);
    // The desktop's loop swallows the button release in a real drag, so the grid has to reset its
    // tracking itself once runDrag returns. Otherwise the next move would start a second drag.
    EXPECT_EQ(h.grid->stateMode(), 0);
    EXPECT_EQ(h.grid->draggingItemView(), nullptr);
    h.mouse(QEvent::MouseMove, start + QPointF(40, 40)); // tracking has ended
    EXPECT_EQ(h.capturing->drags, 1);
    EXPECT_EQ(h.selection().size(), 2); // the whole selection went
}

TEST(GridDragOutTest, PagesWithoutFileTypesGetABandInstead)
{
    DragHarness h;
    // Without drag types the same press and a move of 30 points, well beyond the limit, must not
    // reach runDrag.
    h.page->dragTypes.reset();
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 2));
    h.drag(h.centre(0, 2), h.centre(0, 2) + QPointF(30, 0));
    EXPECT_EQ(h.capturing->drags, 0);
}

TEST(GridDragOutTest, AnEmptySelectionStartsNoDrag)
{
    DragHarness h;
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 2));
    // The press with Control removes the one selected item, so by the time the pointer has gone
    // far enough there is nothing left to drag.
    h.drag(h.centre(0, 2), h.centre(0, 2) + QPointF(30, 0), Qt::ControlModifier); // toggles it off first
    EXPECT_TRUE(h.selection().isEmpty());
    EXPECT_EQ(h.capturing->drags, 0);
}

TEST(GridDragOutTest, FilesAreWrittenOnDemandIntoAPerDragFolderAndOnlyPlainNamesInsideItAreOffered)
{
    DragHarness h;
    testsupport::TempDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(writeFile(outside, "secret"));
    QString folder;
    // The hook plays the page: it gets the folder, writes into it and returns the names it claims
    // to have written. It runs when the drag's urls() are asked for, and it keeps the folder so
    // the test can build the expected URLs.
    h.page->writePromisedFiles = [&](const QUrl &destination) {
        folder = destination.toLocalFile();
        writeFile(folder + QStringLiteral("/a.jpg"), "jpeg");
        writeFile(folder + QStringLiteral("/b c.txt"), "text");
        // The link has a plain name and sits inside the folder, but its target is elsewhere.
        // Checking the name is therefore not enough; the grid has to look at where the file really
        // is.
        QFile::link(outside, folder + QStringLiteral("/link.txt"));
        // Of these nine names two survive, in the order given. The others are turned down for a
        // slash, for being a directory reference or no name, for having no file behind them, or
        // for leading out of the folder.
        return QStringList{QStringLiteral("a.jpg"),
                           QStringLiteral("../outside.txt"),
                           QString(),
                           QStringLiteral("."),
                           QStringLiteral(".."),
                           QStringLiteral("sub/x"),
                           QStringLiteral("b c.txt"),
                           QStringLiteral("missing.jpg"),
                           QStringLiteral("link.txt")};
    };
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 0));
    h.drag(h.centre(0, 0), h.centre(0, 0) + QPointF(20, 20));
    ASSERT_EQ(h.capturing->drags, 1);
    ASSERT_EQ(h.page->promisedDestinations.size(), 1);
    EXPECT_TRUE(folder.startsWith(QDir::tempPath() + QStringLiteral("/com.orvello.tandemo/drag-")))
        << folder.toStdString();
    EXPECT_EQ(h.capturing->urls, QList<QUrl>({QUrl::fromLocalFile(folder + QStringLiteral("/a.jpg")),
                                              QUrl::fromLocalFile(folder + QStringLiteral("/b c.txt"))}));
    // The file outside must come through the drag unchanged.
    EXPECT_EQ(testsupport::readFile(outside), QByteArray("secret"));
}

TEST(GridDragOutTest, EachDragGetsItsOwnFolderAndAPageWithoutNamesOffersNothing)
{
    DragHarness h;
    h.grid->selectItemWithIndexSet(IBSectionIndexSet(0, 0));
    h.drag(h.centre(0, 0), h.centre(0, 0) + QPointF(20, 20));
    h.drag(h.centre(0, 0), h.centre(0, 0) + QPointF(20, 20));
    // The page is asked once for each drag, with a different folder each time, so the files of one
    // drag cannot overwrite those of another. With no names returned the URL list stays empty.
    ASSERT_EQ(h.page->promisedDestinations.size(), 2);
    EXPECT_NE(h.page->promisedDestinations[0], h.page->promisedDestinations[1]);
    EXPECT_TRUE(h.capturing->urls.isEmpty());
}

// Each test file has its own case type; the name alone would clash.
namespace {

struct NameCase
{
    QString name;
    bool acceptable;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same one as NameCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name.toStdString().c_str() << '"';
}

} // namespace

class GridPromisedNameTest : public ::testing::TestWithParam<NameCase>
{
};

// The static rule and filePathForName must agree on each name. An accepted name has to end up
// directly in the staging folder and not in a folder below or above it, which is why the parent
// directories are compared as absolute paths.
TEST_P(GridPromisedNameTest, OnlyPlainFileNamesAreAccepted)
{
    IBPromisedFileStaging staging;
    ASSERT_TRUE(staging.isValid());
    const NameCase c = GetParam();
    EXPECT_EQ(IBPromisedFileStaging::isAcceptablePromisedName(c.name), c.acceptable) << c.name.toStdString();
    const std::optional<QString> path = staging.filePathForName(c.name);
    EXPECT_EQ(path.has_value(), c.acceptable);
    if (path) {
        EXPECT_EQ(QFileInfo(*path).dir().absolutePath(), QDir(staging.folderPath()).absolutePath());
    }
}

// A leading dot or three dots make an ordinary name; one or two dots refer to a directory. A
// backslash is accepted because on Unix-like systems it is a normal character and does not
// separate folders, while a slash anywhere is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, GridPromisedNameTest,
    ::testing::Values(NameCase{QStringLiteral("photo.jpg"), true}, NameCase{QStringLiteral(".hidden"), true},
                      NameCase{QStringLiteral("..."), true}, NameCase{QStringLiteral("a\\b"), true},
                      NameCase{QString(), false}, NameCase{QStringLiteral("."), false},
                      NameCase{QStringLiteral(".."), false}, NameCase{QStringLiteral("/etc/passwd"), false},
                      NameCase{QStringLiteral("../x"), false}, NameCase{QStringLiteral("a/b"), false}),
    testsupport::CaseName());

TEST(GridPromisedNameRuleTest, ANameWithANulCharacterIsRefused)
{
    // File functions of the system end a path at the first NUL, so this name would be checked as
    // one thing and opened as another, plain "nul".
    EXPECT_FALSE(IBPromisedFileStaging::isAcceptablePromisedName(QString(QStringLiteral("nul")).append(QChar(0))));
}

TEST(GridDragBadgeTest, BadgeIsRedSquareForOneDigitAndWidensForMany)
{
    const QImage one = IBCollectionView::dragBadgeImage(1);
    EXPECT_EQ(one.width(), one.height());
    const QImage many = IBCollectionView::dragBadgeImage(123456);
    EXPECT_EQ(many.height(), one.height());
    EXPECT_GT(many.width(), many.height());
    // The pixel is in the middle of the width, one below the top edge, so it shows the background
    // above the digits.
    const QColor edge = many.pixelColor(many.width() / 2, 1);
    EXPECT_EQ(edge.rgb(), QColor(0xF2, 0x21, 0x24).rgb());
    EXPECT_EQ(many.pixelColor(0, 0).alpha(), 0); // rounded corner
    // Digits are found by looking along the middle row for one fully white pixel. Softened edges
    // of the strokes are mixed with red and do not match.
    bool white = false;
    for (int x = 0; x < many.width() && !white; ++x)
        white = many.pixelColor(x, many.height() / 2) == QColor(Qt::white);
    EXPECT_TRUE(white);
}

TEST(GridDragBadgeTest, TheDragImageCarriesTheBadgeOfTheSelectionCount)
{
    DragHarness h;
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}, {0, 3}}));
    h.drag(h.centre(0, 2), h.centre(0, 2) + QPointF(20, 0));
    ASSERT_EQ(h.capturing->drags, 1);
    const QImage badge = IBCollectionView::dragBadgeImage(3);
    // The picture must be at least 16 points wider than the badge: 32 + width - 16. An image of
    // the badge alone would fail.
    EXPECT_GE(h.capturing->image.width(), 32 + badge.width() - 16);
    int red = 0;
    for (int y = 0; y < h.capturing->image.height(); ++y)
        for (int x = 0; x < h.capturing->image.width(); ++x)
            red += h.capturing->image.pixelColor(x, y).rgb() == QColor(0xF2, 0x21, 0x24).rgb();
    // A third of the badge's area is enough, since the digit, the rounded corners and softened
    // edges all take away pixels of the pure red.
    EXPECT_GT(red, badge.width() * badge.height() / 3);
}

namespace {

// QColor::rgb() leaves out the alpha, so a half clear pixel of the colour counts as well, while a
// blended one does not. Counting black would also catch clear pixels, whose colour is stored as
// black.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

} // namespace

// The promised files' picture is the platform's file icon under the pointer
// with the badge, not the pressed item as drawn (a photo, a tile's hover
// star), and nothing else: the picture is clear around the two, with no
// backing where the badge sticks out.
TEST(GridDragBadgeTest, TheDragShowsTheFileIconAndBadgeNotThePressedItem)
{
    DragHarness h;
    const QColor green(20, 200, 60);
    QImage photo(200, 100, QImage::Format_RGB32);
    // A colour found in neither the icon nor the badge, so a single green pixel would show that
    // the item's own drawing got into the picture.
    photo.fill(green);
    qobject_cast<TestItemView *>(h.grid->itemViewWithIndexSet(IBSectionIndexSet(0, 2)))->picture = photo;
    h.grid->selectItemWithIndexSets(pairs({{0, 1}, {0, 2}}));
    h.drag(h.centre(0, 2), h.centre(0, 2) + QPointF(0, 70));
    ASSERT_EQ(h.capturing->drags, 1);
    const QImage shown = h.capturing->image.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(pixelsOf(shown, green), 0);

    // The places are worked out from the hot spot: the icon is centred on it, and the badge starts
    // 15 to its right with its lower edge 20 below. Changing either offset in the drawing code
    // means changing it here.
    const int side = IBCollectionViewDragAndDrop::FileIconSide;
    const QRect icon(h.capturing->hotSpot - QPoint(side / 2, side / 2), QSize(side, side));
    const QImage badge = IBCollectionView::dragBadgeImage(2);
    const QRect badgeRect(h.capturing->hotSpot + QPoint(15, 20 - badge.height()), badge.size());
    EXPECT_TRUE(shown.rect().contains(icon));
    EXPECT_TRUE(shown.rect().contains(badgeRect));
    EXPECT_GT(pixelsOf(shown, QColor(0xF2, 0x21, 0x24)), badge.width() * badge.height() / 3);
    // Counts pixels outside both rectangles that are not fully clear. A backing, even a faint one,
    // would fill the corners of the picture that the icon and badge leave open.
    int covered = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!icon.contains(x, y) && !badgeRect.contains(x, y))
                covered += shown.pixelColor(x, y).alpha() != 0;
    EXPECT_EQ(covered, 0) << "the picture is not clear around the icon and the badge";
}

// The argument tells whether the target is outside the application. Inside it the mask is empty of
// actions, which goes with the grid refusing its own drags further down.
TEST(GridDragOutTest, TheSourceOffersCopyOutsideTheApplicationOnly)
{
    EXPECT_EQ(IBCollectionView::draggingSourceOperationMask(true), Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(IBCollectionView::draggingSourceOperationMask(false), Qt::DropActions(Qt::IgnoreAction));
}

// Sends drag events straight to the viewport of a grid that takes file URLs. The payload is a
// member because the events hold just a pointer to it, and it stays the same from enter to drop.
class GridDropInTest : public ::testing::Test
{
protected:
    GridHarness h;
    QMimeData data;
    void SetUp() override
    {
        h.page->counts = {20};
        h.grid->registerForDraggedTypes({QStringLiteral("text/uri-list")});
        h.reload();
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.jpg"))});
    }
    bool send(QEvent::Type type, QPointF contentPoint, const QMimeData *mime = nullptr)
    {
        // Tests give document points; the viewport wants them without the scrolled part.
        const QPointF local = contentPoint - QPointF(0, h.grid->verticalScrollBar()->value());
        const QMimeData *payload = mime ? mime : &data;
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(local.toPoint(), Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
            // Cleared first, so that a true result can come only from the grid accepting the
            // event.
            e.setAccepted(false);
            QApplication::sendEvent(h.grid->viewport(), &e);
            return e.isAccepted();
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent e(local.toPoint(), Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
            e.setAccepted(false);
            QApplication::sendEvent(h.grid->viewport(), &e);
            return e.isAccepted();
        }
        if (type == QEvent::DragLeave) {
            QDragLeaveEvent e;
            QApplication::sendEvent(h.grid->viewport(), &e);
            // A leave event has no answer to report, so the result says nothing.
            return true;
        }
        // Any other type is sent as a drop.
        QDropEvent e(local, Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
        e.setAccepted(false);
        QApplication::sendEvent(h.grid->viewport(), &e);
        return e.isAccepted();
    }
};

TEST_F(GridDropInTest, DropsReachThePageWithTheItemUnderThePointer)
{
    h.page->dropAnswer = Qt::CopyAction;
    EXPECT_TRUE(h.grid->viewport()->acceptDrops());
    EXPECT_TRUE(send(QEvent::DragEnter, h.centre(0, 3)));
    EXPECT_TRUE(send(QEvent::DragMove, h.centre(0, 3)));
    // In a gap the page is still asked, with no item, and its copy answer is accepted: a drop may
    // land between items.
    EXPECT_TRUE(send(QEvent::DragMove, QPointF(125, 60))); // a gap
    send(QEvent::DragLeave, QPointF());
    EXPECT_TRUE(send(QEvent::DragEnter, h.centre(0, 9)));
    EXPECT_TRUE(send(QEvent::Drop, h.centre(0, 9)));
    EXPECT_EQ(h.page->dragEnters, 2);
    // Two moves give two updates; the enter events are counted apart. The single exit comes from
    // the leave event, because the second drag ends with a drop and sends none.
    EXPECT_EQ(h.page->dragUpdates, QList<std::optional<IBSectionIndexSet>>({IBSectionIndexSet(0, 3), std::nullopt}));
    EXPECT_EQ(h.page->drops, QList<std::optional<IBSectionIndexSet>>({IBSectionIndexSet(0, 9)}));
    EXPECT_EQ(h.page->dragExits, 1);
}

// The page has no drop answer set here, so its refusal must come back as an event that is not
// accepted. It is asked for the drop once all the same.
TEST_F(GridDropInTest, APageWithoutDropOperationsRefusesDrops)
{
    send(QEvent::DragEnter, h.centre(0, 3));
    EXPECT_FALSE(send(QEvent::DragMove, h.centre(0, 3)));
    EXPECT_FALSE(send(QEvent::Drop, h.centre(0, 3)));
    EXPECT_EQ(h.page->drops.size(), 1); // asked, and not implemented
}

TEST_F(GridDropInTest, ADragOutOfAGridIsRefusedInsideTheApplication)
{
    // The page would agree to a copy, so the refusal can't be its doing. The grid turns the
    // payload away by itself, and the empty list shows that the page was not even asked about the
    // drop.
    h.page->dropAnswer = Qt::CopyAction;
    IBPromisedFilesMimeData own(h.grid.get(), nullptr, {});
    EXPECT_FALSE(send(QEvent::DragEnter, h.centre(0, 3), &own));
    EXPECT_FALSE(send(QEvent::Drop, h.centre(0, 3), &own));
    EXPECT_TRUE(h.page->drops.isEmpty());
}
