// Measuring and laying out clipboard bubbles: a bubble is as wide as its
// text, shows up to four lines whole, collapses a longer text to four lines
// (never narrower than MinItemSizeWidth), grows to all its lines when
// expanded (with a 20-point band when the phone's text was cut), and the
// section stacks bubbles at x = 20 with 15 points between them. The arrow
// keys stay inside a section.

#include "media/clipboard/ZVClipboardItemView.h"
#include "support/CaseName.h"

#include "Views/IBCollectionView/IBSectionListViewLayoutManager.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The page's part for a layout: the entries of one section.
class Entries : public IBSectionListViewLayoutManagerDelegate
{
public:
    IBSectionListViewLayoutItem *onListViewLayoutItemDataItemIndex(IBSectionListViewLayoutManager *,
                                                                   qint64 itemIndex) override
    {
        // A null return tells the layout that there is no entry, so an index below zero or past
        // the end cannot read outside the list. The pointer stays owned by `items`, so this object
        // must outlive the layout's use of it.
        return itemIndex >= 0 && itemIndex < items.size() ? items.at(itemIndex).get() : nullptr;
    }
    ZVClipboardViewModelPtr add(const QString &text, bool expanded = false)
    {
        auto record = std::make_shared<ZVClipboard>();
        record->setStringContent(text);
        auto entry = std::make_shared<ZVClipboardViewModel>(record);
        entry->setExpanded(expanded);
        items.append(entry);
        return entry;
    }
    QList<ZVClipboardViewModelPtr> items;
};

constexpr double kListWidth = 420;

// Lines separated by hard breaks, each a short word.
QString lines(int count)
{
    // Joining puts breaks between the words and none at the end, so the text has exactly `count`
    // lines: lines(3) is "line0\nline1\nline2".
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("line%1").arg(i);
    return out.join(QLatin1Char('\n'));
}

struct Measured
{
    QSizeF size;
    qint32 lineCount;
    double maxTextHeight;
};

// Lays out a section of one bubble and copies the results out before the locals go. The entries
// are declared ahead of the layout, so they are destroyed after it and its delegate pointer stays
// valid to the end.
Measured measure(const QString &text, bool expanded = false)
{
    Entries entries;
    const ZVClipboardViewModelPtr entry = entries.add(text, expanded);
    auto layout = ZVClipboardItemView::makeSectionLayout();
    layout->setDelegate(&entries);
    layout->setItemCount(1);
    // The returned height is not needed here. The call is made because it measures the bubble for
    // this list width; the rectangle and the entry's line count are read afterwards.
    layout->contentHeightWithLayoutWidth(kListWidth);
    return {layout->itemRectOfIndex(0).size(), entry->lineCount(), entry->maxTextHeight()};
}

// Height of one line of bubble text, from a one-line bubble.
double lineHeight()
{
    // The 26 is the space around the text, the same 12 + 14 that the size test adds back. Taking
    // the line height from a laid-out bubble keeps the tests independent of the installed font.
    return measure(QStringLiteral("x")).size.height() - 26;
}

struct SizeCase
{
    const char *name;
    QString text;
    bool expanded;
    int shownLines;      // lines the bubble is tall
    // A collapsed measurement stops counting at five, which is enough to tell that the text is
    // longer than four lines: twelve lines are recorded as 5, not 12.
    qint32 lineCount;    // what the measurement records
    double band;         // the "Total … characters" band
    bool atLeastMinimum; // never narrower than MinItemSizeWidth
};

std::ostream &operator<<(std::ostream &out, const SizeCase &c)
{
    return out << c.name;
}

class ClipboardBubbleSizeTest : public ::testing::TestWithParam<SizeCase>
{
};

} // namespace

TEST_P(ClipboardBubbleSizeTest, BubbleIsAsTallAsTheLinesItShows)
{
    const SizeCase c = GetParam();
    const Measured m = measure(c.text, c.expanded);
    const double line = lineHeight();
    // With a line height near zero, the height check below would pass for a wrong number of lines,
    // so the test stops here first.
    ASSERT_GT(line, 5);
    // Five lines collapsed give 26 plus four line heights; five lines expanded and cut give 26
    // plus five line heights plus 20.
    EXPECT_NEAR(m.size.height(), 12 + 14 + c.shownLines * line + c.band, 0.01);
    EXPECT_EQ(m.lineCount, c.lineCount);
    if (c.atLeastMinimum) {
        EXPECT_GE(m.size.width(), ZVClipboardItemView::MinItemSizeWidth());
    }
    EXPECT_LE(m.size.width(), kListWidth - 40);
    EXPECT_EQ(m.size.width(), std::ceil(m.size.width())) << "widths are whole points";
}

// In the cut case lines(5) has 29 characters, so with 1000 spaces the text has 1029 and passes the
// 1000 that an entry shows, which brings the band. The trailing spaces add no sixth line.
INSTANTIATE_TEST_SUITE_P(Sizes, ClipboardBubbleSizeTest,
                         ::testing::Values(SizeCase{"one line", QStringLiteral("hello"), false, 1, 1, 0, false},
                                           SizeCase{"four lines whole", lines(4), false, 4, 4, 0, false},
                                           SizeCase{"five lines collapse to four", lines(5), false, 4, 5, 0, true},
                                           SizeCase{"twelve lines collapse to four", lines(12), false, 4, 5, 0, true},
                                           SizeCase{"five lines expanded", lines(5), true, 5, 5, 0, false},
                                           SizeCase{"cut text expanded gets the band",
                                                    lines(5) + QString(1000, QLatin1Char(' ')), true, 5, 5, 20, false}),
                         testsupport::CaseName());

TEST(ClipboardBubbleLayoutTest, OneWordGivesANarrowBubbleOfItsTextWidth)
{
    const Measured word = measure(QStringLiteral("hi"));
    const Measured longer = measure(QStringLiteral("hi there, a longer line"));
    EXPECT_LT(word.size.width(), longer.size.width());
    EXPECT_LT(word.size.width(), 80);
    EXPECT_GT(word.size.width(), 24);
    // A four-line bubble of one-letter lines may be narrower than the minimum; five lines may not.
    EXPECT_LT(measure(QStringLiteral("a\nb\nc\nd")).size.width(), ZVClipboardItemView::MinItemSizeWidth());
    // Five lines collapse, and equality shows that the minimum is what sets the width, as
    // one-letter lines need less.
    EXPECT_EQ(measure(QStringLiteral("a\nb\nc\nd\ne")).size.width(), ZVClipboardItemView::MinItemSizeWidth());
}

TEST(ClipboardBubbleLayoutTest, ExpandedHeightIsTheMeasuredFullHeight)
{
    const Measured collapsed = measure(lines(7));
    const Measured expanded = measure(lines(7), true);
    // The collapsed bubble already records how tall it would be when expanded, the space around
    // the text included: here 26 plus seven line heights.
    EXPECT_NEAR(collapsed.maxTextHeight, expanded.size.height(), 0.01);
    EXPECT_LT(collapsed.size.height(), collapsed.maxTextHeight);
}

TEST(ClipboardBubbleLayoutTest, SectionStacksBubblesBelowItsHeader)
{
    struct Case
    {
        double header;
        int count;
    };
    for (const Case c : {Case{30, 0}, Case{30, 1}, Case{20, 3}}) {
        Entries entries;
        // The bubbles get one, two and three lines, so their heights differ and a position built
        // from the wrong height would show.
        for (int i = 0; i < c.count; ++i)
            entries.add(lines(i + 1));
        auto layout = ZVClipboardItemView::makeSectionLayout();
        layout->setDelegate(&entries);
        layout->setSectionHeaderViewHeight(c.header);
        layout->setItemCount(c.count);
        const double height = layout->contentHeightWithLayoutWidth(kListWidth);
        double sum = 0;
        double y = c.header + 10;
        for (int i = 0; i < c.count; ++i) {
            const QRectF frame = layout->itemRectOfIndex(i);
            EXPECT_EQ(frame.x(), 20) << i;
            EXPECT_NEAR(frame.y(), y, 0.01) << i;
            y += frame.height() + 15;
            sum += frame.height();
        }
        // The fixed 30 is 10 above the first bubble and 20 below the last. An empty section with a
        // header of 30 is 60 tall; three bubbles under a header of 20 come to 50 plus their
        // heights plus 30.
        EXPECT_NEAR(height, 30 + c.header + sum + (c.count > 0 ? 15 * (c.count - 1) : 0), 0.01) << c.count;
        EXPECT_EQ(layout->itemRectOfIndex(c.count), QRectF()) << "no frame past the end";
    }
}

TEST(ClipboardBubbleLayoutTest, MeasuresAgainOnlyWhenTheEntryAsks)
{
    Entries entries;
    // Short enough to stay within four lines at both widths.
    const ZVClipboardViewModelPtr entry = entries.add(QString(40, QLatin1Char('m')));
    auto layout = ZVClipboardItemView::makeSectionLayout();
    layout->setDelegate(&entries);
    layout->setItemCount(1);
    layout->contentHeightWithLayoutWidth(600);
    const QSizeF wide = layout->itemRectOfIndex(0).size();
    // A narrower list keeps the cached size until the entry is marked.
    layout->contentHeightWithLayoutWidth(300);
    EXPECT_EQ(layout->itemRectOfIndex(0).size(), wide);
    // The mark is what makes the next pass measure again, as a new list width alone does not. At
    // 300 points the text wraps onto more lines, so the bubble becomes narrower and taller.
    entry->setBNeedRefresh(true);
    layout->contentHeightWithLayoutWidth(300);
    EXPECT_LT(layout->itemRectOfIndex(0).width(), wide.width());
    EXPECT_GT(layout->itemRectOfIndex(0).height(), wide.height());
}

TEST(ClipboardBubbleLayoutTest, WithoutADelegateEveryBubbleIsEmpty)
{
    auto layout = ZVClipboardItemView::makeSectionLayout();
    layout->setItemCount(2);
    EXPECT_EQ(layout->itemSizeWithIndex(0), QSizeF());
    {
        auto entries = std::make_unique<Entries>();
        entries->add(QStringLiteral("gone"));
        layout->setDelegate(entries.get());
        EXPECT_GT(layout->itemSizeWithIndex(0).height(), 0);
        // The delegate is cleared before the block ends, because the entries are destroyed there
        // and the layout would be left pointing at them.
        layout->setDelegate(nullptr);
    }
    EXPECT_EQ(layout->itemSizeWithIndex(0), QSizeF());
}

TEST(ClipboardBubbleLayoutTest, ArrowKeysMoveWithinTheSectionOnly)
{
    struct Case
    {
        qint64 count;
        qint64 index;
        qint64 above;
        qint64 below;
    };
    IBSectionListViewLayoutManager layout;
    for (const Case c : {Case{1, 0, 0, 0}, Case{3, 0, 0, 1}, Case{3, 1, 0, 2}, Case{3, 2, 1, 2}}) {
        layout.setItemCount(c.count);
        // Section 2 rather than 0 makes a lost section number show up. At the ends the index stays
        // put: with three items, index 2 gives 1 above and 2 below.
        const IBSectionIndexSet pair(2, c.index);
        EXPECT_EQ(layout.aboveIndexSetOfIndexSetWithCollectionView(pair, nullptr), IBSectionIndexSet(2, c.above))
            << c.count << "/" << c.index;
        EXPECT_EQ(layout.belowIndexSetOfIndexSetWithCollectionView(pair, nullptr), IBSectionIndexSet(2, c.below))
            << c.count << "/" << c.index;
        EXPECT_EQ(layout.leftIndexSetOfIndexSetWithCollectionView(pair, nullptr), pair);
        EXPECT_EQ(layout.rightIndexSetOfIndexSetWithCollectionView(pair, nullptr), pair);
    }
}
