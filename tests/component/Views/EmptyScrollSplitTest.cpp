// The empty-state view (placement of image and texts, drags handed to the
// delegate with the highlight frame, the context menu), the white view, the
// scroll view's full-bounds content and safe setters, and the split view's
// mouse reports.
#include "Categories/NSColor+TandemoTheme.h"
#include "Views/ZVEmptyView.h"
#include "Views/ZVScrollView.h"
#include "Views/ZVSplitView.h"
#include "Views/ZVWhiteView.h"
#include "component/Views/ControlsTestSupport.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace controlstest;
using testsupport::waitFor;

namespace {

// Stands in for the view's owner: a test sets the answers first, sends events, then reads the
// counters to see which callbacks arrived. Its optional results keep "gave no answer" apart from
// "answered with nothing", and the tests below check both.
struct DragDelegate : ZVEmptyViewDelegate
{
    // No value means the delegate does not answer, 0 means it answers that no operation is
    // allowed, and 1 means copy. Enter and update both return this same field, so one setting
    // covers a whole drag.
    std::optional<quint64> operation;
    bool takesDrop = false;
    int exits = 0, drops = 0, menuRequests = 0;
    // Not owned: the test keeps the menu alive for as long as it sends clicks.
    QMenu *menu = nullptr;
    bool answersMenu = true;

    std::optional<quint64> emptyViewDraggingEntered(ZVEmptyView *, QDropEvent *) override { return operation; }
    std::optional<quint64> emptyViewDraggingUpdated(ZVEmptyView *, QDropEvent *) override { return operation; }
    void emptyViewDraggingExited(ZVEmptyView *) override { ++exits; }
    std::optional<bool> emptyViewPerformDragOperation(ZVEmptyView *, QDropEvent *) override
    {
        // Counted before the answer is returned, so a refused drop is counted as well.
        ++drops;
        return takesDrop;
    }
    std::optional<QMenu *> emptyViewMenuForEvent(ZVEmptyView *, QMouseEvent *) override
    {
        ++menuRequests;
        // An empty optional is not the same as an optional holding a null menu, which is what the
        // next line returns if no menu was set.
        if (!answersMenu)
            return std::nullopt;
        return menu;
    }
};

// A 400 by 300 view with its delegate attached, so the middle that the tests measure from is (200,
// 150).
struct EmptyFixture : ::testing::Test
{
    EmptyFixture()
    {
        view.resize(400, 300);
        view.setBgColor(Qt::white);
        view.setAcceptDrops(true);
        view.setDelegate(&delegate);
        mime.setText(QStringLiteral("/tmp/photo.jpg"));
    }
    // Builds the drag event of the given type at the middle of the view, delivers it synchronously
    // and reports whether handling left it accepted. A type other than enter, move or drop is sent
    // as a leave, which has no answer to report and so gives true.
    bool send(QEvent::Type type)
    {
        const QPoint at(200, 150);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
            return e.isAccepted();
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent e(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
            return e.isAccepted();
        }
        if (type == QEvent::Drop) {
            QDropEvent e(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &e);
            return e.isAccepted();
        }
        QDragLeaveEvent e;
        QApplication::sendEvent(&view, &e);
        return true;
    }
    // The highlight frame lies along the bounds inset by 3, 4 points wide.
    bool frameDrawn()
    {
        const QColor blue = NSColorTandemoTheme::TDHighlightBlueBgColor();
        // x 5 at half the height samples the left side of the frame, away from the corners and the
        // centred contents.
        return near(render(view).pixelColor(5, 150), blue, 4);
    }
    // Members are destroyed in reverse order, so the view goes first and the mime data and
    // delegate it was given outlive it.
    QMimeData mime;
    DragDelegate delegate;
    ZVEmptyView view;
};

} // namespace

TEST_F(EmptyFixture, ImageAndTextsAreCentredAboveAndBelowTheMiddle)
{
    view.setImage(solidImage(64, 48, Qt::red));
    view.setTitle(QStringLiteral("No photos"));
    view.setSubTitle(QStringLiteral("Connect your phone to see them here"));
    // Rectangles count y upward from the bottom left. 168 is (400 - 64) / 2, and 176 + 24 puts the
    // image's centre at 200, 50 above the middle.
    EXPECT_EQ(view.imageRect(), QRectF(168, 176, 64, 48));
    const QRectF title = view.titleRect();
    const QRectF subTitle = view.subTitleRect();
    EXPECT_NEAR(title.center().x(), 200, 1e-9);
    // The title is centred 50 below the middle, and the subtitle another 30 below that.
    EXPECT_NEAR(title.center().y(), 100, 1e-9);
    EXPECT_NEAR(subTitle.center().x(), 200, 1e-9);
    EXPECT_NEAR(subTitle.center().y(), 70, 1e-9);
    const QImage image = render(view);
    EXPECT_TRUE(near(pixelBL(image, 200, 200), QColor(Qt::red)));
    // The image ends at y 224, so 260 is plain background above it.
    EXPECT_TRUE(near(pixelBL(image, 200, 260), QColor(Qt::white)));
}

TEST_F(EmptyFixture, EmptyTitleDrawsNothingAndReadsEmpty)
{
    EXPECT_TRUE(view.title().isNull());
    // Called for its side effect: building the title's text turns the null title into an empty one
    // that is not null.
    view.p_titleAttributedString();
    EXPECT_FALSE(view.title().isNull());
    // Qt treats a null string as equal to an empty one, so this line alone would not show the
    // change; the isNull checks do.
    EXPECT_EQ(view.title(), QStringLiteral(""));
    EXPECT_EQ(view.titleRect().size(), QSizeF(0, 0));
}

TEST_F(EmptyFixture, DragHighlightFollowsTheDelegatesAnswer)
{
    // Zero is a real answer that refuses the drag, unlike the missing answer tested further down.
    delegate.operation = 0;
    EXPECT_FALSE(send(QEvent::DragEnter));
    EXPECT_FALSE(view.isDragHighlighted());
    EXPECT_FALSE(frameDrawn());

    delegate.operation = 1; // copy
    EXPECT_TRUE(send(QEvent::DragEnter));
    EXPECT_TRUE(view.isDragHighlighted());
    EXPECT_TRUE(frameDrawn());
    EXPECT_TRUE(send(QEvent::DragMove));
    send(QEvent::DragLeave);
    EXPECT_FALSE(view.isDragHighlighted());
    EXPECT_EQ(delegate.exits, 1);

    // The leave put the highlight out, so a new enter lights it again; otherwise the check after
    // the drop would prove nothing.
    send(QEvent::DragEnter);
    delegate.takesDrop = true;
    EXPECT_TRUE(send(QEvent::Drop));
    EXPECT_FALSE(view.isDragHighlighted());
    EXPECT_EQ(delegate.drops, 1);
    EXPECT_FALSE(frameDrawn());
}

TEST_F(EmptyFixture, DelegateThatDoesNotAnswerLeavesTheHighlightAlone)
{
    delegate.operation = std::nullopt;
    EXPECT_FALSE(send(QEvent::DragEnter));
    EXPECT_FALSE(view.isDragHighlighted());
    ZVEmptyView lone;
    lone.setAcceptDrops(true);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&lone, &drop);
    EXPECT_FALSE(drop.isAccepted());
}

// Takes the view through three states: another window active, its own window active, and no window
// active. Only the first must keep the delegate from being asked.
TEST_F(EmptyFixture, RightClickShowsTheDelegatesMenuOnlyInTheKeyWindow)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Import"));
    delegate.menu = &menu;
    int shown = 0;
    QObject::connect(&view, &ZVEmptyView::contextMenuShown, [&](QMenu *m) {
        EXPECT_EQ(m, &menu);
        ++shown;
    });

    view.show();
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation comes asynchronously from the window system, so clicking without this wait could
    // test the wrong window state.
    ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }, 2000));
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(delegate.menuRequests, 0);
    EXPECT_EQ(shown, 0);

    view.activateWindow();
    ASSERT_TRUE(waitFor([&] { return view.isActiveWindow(); }, 2000));
    delegate.answersMenu = false;
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(50, 50));
    // The delegate was asked this time but gave no menu, so the request count rises while nothing
    // is shown.
    EXPECT_EQ(delegate.menuRequests, 1);
    EXPECT_EQ(shown, 0);

    delegate.answersMenu = true;
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(menu.isVisible());
    // Closed so that the next click does not meet a popup that is still open.
    menu.hide();

    // No window active: the click is the user's first one into this window,
    // which the window system activates only after the press arrived.
    QApplication::setActiveWindow(nullptr);
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(shown, 2);
    menu.hide();
}

TEST(WhiteView, IsWhiteWhateverColourIsSet)
{
    ZVWhiteView view;
    view.resize(30, 30);
    // Red must be ignored both in what is painted and in what the getter returns.
    view.setBgColor(Qt::red);
    EXPECT_TRUE(near(render(view).pixelColor(15, 15), QColor(Qt::white)));
    EXPECT_EQ(view.bgColor(), QColor(Qt::white));
}

TEST(ScrollView, OptionalSettingsAreAcceptedAndDoNothing)
{
    ZVScrollView view;
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    EXPECT_NO_THROW({
        view.setAutomaticallyAdjustsContentInsets(false);
        view.setAllowsMagnification(true);
        view.setVerticalScrollElasticity(1);
        view.setHorizontalScrollElasticity(2);
    });
}

TEST(ScrollView, FullWidthContentCoversTheWholeViewAfterEveryLayout)
{
    ZVScrollView view;
    view.resize(200, 150);
    auto *content = new QLabel(QStringLiteral("rows"));
    content->resize(180, 600); // tall enough for a vertical scroll bar
    // The scroll area takes ownership of the label.
    view.setWidget(content);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.verticalScrollBar()->isVisible(); }, 2000));
    // Shows that the bar really takes width away at first, so the later full-bounds checks mean
    // something.
    EXPECT_LT(view.viewport()->width(), 200);

    view.setMakeContentViewFullWidth(true);
    EXPECT_EQ(view.viewport()->geometry(), view.rect());
    view.resize(260, 180);
    EXPECT_TRUE(waitFor([&] { return view.viewport()->geometry() == view.rect(); }, 2000));
    // Changing a bar policy makes the scroll area lay out again, which would normally shrink the
    // viewport, so the full bounds have to be restored afterwards.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(waitFor([&] { return view.viewport()->geometry() == view.rect(); }, 2000));
}

namespace {
// Logs the reports in order of arrival, so one list comparison checks both their order and their
// number.
struct SplitDelegate : ZVSplitViewDelegate
{
    QStringList calls;
    void splitViewMouseDown(QMouseEvent *) override { calls.append(QStringLiteral("down")); }
    void splitViewMouseUp(QMouseEvent *) override { calls.append(QStringLiteral("up")); }
};
} // namespace

TEST(SplitView, TellsItsDelegateAboutPressAndReleaseAndStillDrags)
{
    ZVSplitView split(Qt::Horizontal);
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.resize(300, 100);
    split.setSizes({150, 150});
    split.show();
    SplitDelegate delegate;
    split.setDelegate(&delegate);
    // Handle 1 lies between the first and second widget; Qt keeps handle 0 hidden.
    QSplitterHandle *handle = split.handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    QTest::mouseMove(handle, middle + QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(40, 0));
    // The move in between adds no entry.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("down"), QStringLiteral("up")}));
    // The first pane started at no more than 150, so growth shows that the splitter still received
    // the events after the delegate was told.
    EXPECT_GT(split.sizes().first(), 150);

    ZVSplitView lone;
    lone.addWidget(new QWidget);
    lone.addWidget(new QWidget);
    lone.resize(200, 50);
    lone.show();
    QTest::mouseClick(lone.handle(1), Qt::LeftButton); // no delegate: nothing to tell
}
