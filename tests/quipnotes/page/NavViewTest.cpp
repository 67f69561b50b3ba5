// The notes page's toolbar: its geometry, the sync button's spin (at least
// one full turn, clicks ignored meanwhile) and what reaches its delegate.
#include "PageTestSupport.h"
#include "views/QNLabelTextField.h"
#include "views/QNNavView.h"

#include <QTest>

namespace {

// Keeps what the bar reports in two lists: button clicks as words in one, so a test also sees
// their order, and search texts in the other. Each text is copied at the moment of the call, so
// later edits leave earlier entries as they were.
class RecordingNavDelegate : public QNNavViewDelegate
{
public:
    void navViewExpandButtonDidClick(QNNavView *) override { calls << QStringLiteral("expand"); }
    void navViewShowFinishedButtonDidClick(QNNavView *) override { calls << QStringLiteral("finished"); }
    void navViewSearchTextDidChange(QNNavView *, QLineEdit *field) override { searches << field->text(); }
    void navViewSyncButtonDidClick(QNNavView *) override { calls << QStringLiteral("sync"); }
    QStringList calls;
    QStringList searches;
};

// Member order matters here: texts comes first, so the bar is built with the bundle's English
// texts in place, and delegate comes before bar, so the bar is destroyed first and never points at
// a dead delegate.
class NavViewTest : public ::testing::Test
{
protected:
    NavViewTest()
    {
        bar.setDelegate(&delegate);
        bar.resize(900, 46);
        bar.show();
    }
    pagetest::BundleTexts texts;
    RecordingNavDelegate delegate;
    QNNavView bar;
};

} // namespace

TEST_F(NavViewTest, ANineHundredPointBarPlacesItsControlsAsDrawn)
{
    EXPECT_EQ(bar.searchField()->geometry(), QRect(10, 10, 188, 26));
    // The title is centred between the search field's right edge at 198 and the end of the bar:
    // 198 + (900 - 198 - 300) / 2 = 399.
    EXPECT_EQ(bar.titleField()->geometry(), QRect(399, 0, 300, 46));
    // The right-hand buttons are placed from the bar's right edge with gaps of 10: 900 - 10 - 40 =
    // 850, then 850 - 10 - 40 = 800.
    EXPECT_EQ(bar.expandButton()->geometry(), QRect(850, 8, 40, 27));
    EXPECT_EQ(bar.showFinishedButton()->geometry(), QRect(800, 8, 40, 27));
    EXPECT_EQ(bar.syncButton()->geometry(), QRect(219, 9, 40, 25));
    // The bounds passed in are the button's own, starting at 0, 0, so the result doesn't depend on
    // where the button stands in the bar.
    for (ZVButton *button : {bar.expandButton(), bar.showFinishedButton()})
        EXPECT_EQ(button->imageRectForBounds(QRectF(button->rect())), QRectF(0, 0, 40, 27))
            << "the picture fills its button, none of it cut off";
    EXPECT_EQ(bar.searchField()->placeholderText(), QStringLiteral("Search All Quips"));
    EXPECT_EQ(bar.expandButton()->toolTip(), QStringLiteral("Expand or collapse all quips"));
    // A narrower bar keeps the right-hand buttons at the edge and centres the title.
    bar.resize(600, 46);
    EXPECT_EQ(bar.expandButton()->x(), 550);
    EXPECT_EQ(bar.titleField()->x(), int(198 + (600 - 198 - 300) / 2.0));
}

TEST_F(NavViewTest, AStopSoonAfterTheStartLetsTheIconTurnForAFullSecond)
{
    // The length of a spin is measured by this clock, which the test moves by hand.
    testsupport::FrozenClock clock;
    bar.syncButtonStartAnimation();
    EXPECT_TRUE(bar.isSpinning());
    EXPECT_TRUE(bar.syncButton()->isSpinning());
    EXPECT_TRUE(bar.syncButton()->animatImageView()->isVisibleTo(&bar));
    // While the icon turns, the button gives up its own picture and the animated view stands in
    // for it; the end of the spin must swap them back.
    EXPECT_TRUE(bar.syncButton()->image().isNull());

    clock.advance(200);
    bar.syncButtonStopAnimation();
    EXPECT_TRUE(bar.isSpinning());
    // A click while it turns sends nothing.
    QTest::mouseClick(bar.syncButton(), Qt::LeftButton);
    EXPECT_TRUE(delegate.calls.isEmpty());

    // The stop is tried again a second later; by then 1.2 s have passed.
    clock.advance(1000);
    // The spin ends in the retry and not inside advance, so its end is waited for.
    ASSERT_TRUE(testsupport::waitFor([&] { return !bar.isSpinning(); }));
    EXPECT_FALSE(bar.syncButton()->isSpinning());
    EXPECT_FALSE(bar.syncButton()->animatImageView()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.syncButton()->image().isNull());
    QTest::mouseClick(bar.syncButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("sync")});
}

TEST_F(NavViewTest, AStopLongAfterTheStartEndsTheSpinAtOnce)
{
    testsupport::FrozenClock clock;
    bar.syncButtonStartAnimation();
    // Three seconds exceed the minimum turn, so the stop needs no retry and the state can be
    // checked without waiting.
    clock.advance(3000);
    bar.syncButtonStopAnimation();
    EXPECT_FALSE(bar.isSpinning());
    // A second start restarts the minimum turn.
    bar.syncButtonStartAnimation();
    // Only these 500 ms may count. Measured from the first start it would be 3500 ms, and the stop
    // would take effect at once.
    clock.advance(500);
    bar.syncButtonStopAnimation();
    EXPECT_TRUE(bar.isSpinning());
}

TEST_F(NavViewTest, EveryEditOfTheSearchTextReachesTheDelegateAsItHappens)
{
    bar.show();
    bar.searchField()->setFocus();
    QTest::keyClicks(bar.searchField(), QStringLiteral("ab"));
    QTest::keyClick(bar.searchField(), Qt::Key_Backspace);
    QTest::keyClick(bar.searchField(), Qt::Key_Backspace);
    // Two letters and two backspaces make four reports. The emptied field is reported too:
    // QString() matches it, since a null and an empty QString compare equal.
    EXPECT_EQ(delegate.searches,
              (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a"), QString()}));
    // The note pane emptying the field itself is not an edit.
    bar.searchField()->setText(QStringLiteral("x"));
    bar.searchField()->clear();
    // The count must stay at 4 through setText and clear, the same line QLineEdit draws between
    // textEdited and textChanged.
    EXPECT_EQ(delegate.searches.size(), 4);
}

TEST_F(NavViewTest, TheRightHandButtonsReachTheDelegate)
{
    bar.show();
    QTest::mouseClick(bar.expandButton(), Qt::LeftButton);
    QTest::mouseClick(bar.showFinishedButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("expand"), QStringLiteral("finished")}));
    // Without a delegate a click must do no harm, and the former delegate must hear nothing more.
    bar.setDelegate(nullptr);
    QTest::mouseClick(bar.expandButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.calls.size(), 2);
}

TEST(LabelTextFieldTest, ALabelLetsClicksThroughAndNeverTakesTheFocus)
{
    QWidget below;
    below.resize(200, 40);
    auto *label = new QNLabelTextField(&below);
    label->setGeometry(0, 0, 200, 40);
    label->setStringValue(QStringLiteral("Reminder at 9:00"));
    EXPECT_EQ(below.childAt(10, 10), nullptr);
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(label->acceptsFirstResponder());
    EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
}
