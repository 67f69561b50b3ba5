// Section title headers: where the title is drawn and what the strip paints,
// how a section hands its settings to its header, the header that sticks to
// the top while its section scrolls, and the views inside a real grid.

#include "common/ZVCollectionSectionHeaderView.h"
#include "common/ZVCollectionSectionView.h"

#include "Categories/NSFont+Typography.h"
#include "Categories/ZVAttributedString.h"
#include "Categories/ZVParagraphStyle.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/ZVViewDrawing.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The header painted over a known colour, so the band's transparency shows.
QImage paintedHeader(ZVCollectionSectionHeaderView &header, QColor below = Qt::red)
{
    QImage image(header.size(), QImage::Format_ARGB32);
    image.fill(below);
    // Empty render flags leave out the window background that QWidget::render draws by default.
    // With it, the palette's colour would cover the fill and the band's transparency could not be
    // measured.
    header.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The limit of 200 lies between the title and everything else: the default title grey is about
// 0.316 x 255 = 81, while the divider is 235 and the band over red is 247 or more in each channel.
bool isInk(QRgb pixel)
{
    return qRed(pixel) < 200 && qGreen(pixel) < 200 && qBlue(pixel) < 200;
}

// Bounding box of the title's dark pixels, the divider row left out.
QRect inkBounds(const QImage &image)
{
    // Starts as a null rectangle and grows by one pixel at a time, so an image without ink returns
    // an empty one, which callers must check before they use its edges.
    QRect bounds;
    for (int y = 0; y < image.height() - 1; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isInk(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Expected sizes are measured at run time with the same attributes as the header, so the tests
// hold for whatever font the machine supplies.
QSizeF measured(const QString &title, const QVariantMap &attributes)
{
    return ZVViewDrawing::attributedSize(ZVAttributedString(title, attributes));
}

// ---------------------------------------------------------------------------
// Title placement.

struct PlacementCase
{
    const char *name;
    // 0 is left, 1 is right and 2 is centred; the table also passes 7, a value without a meaning
    // of its own, which falls back to left.
    quint64 alignment;
    // Expected left edge for a header of width w and a title of width t.
    double (*left)(double w, double t);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class SectionHeaderPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(SectionHeaderPlacementTest, TitleIsPlacedByAlignmentAndCentredVertically)
{
    const PlacementCase c = GetParam();
    ZVCollectionSectionHeaderView header;
    header.resize(500, 30);
    header.setAlignment(c.alignment);
    header.setSectionTitle(QStringLiteral("Saturday, 12 December 2026"));

    const QSizeF size = measured(header.sectionTitle(), header.titleAttribute());
    // The vertical place is worked out from the bottom edge. A title 17 high in the 30-high strip
    // leaves 13, half is 6.5, rounded up to 7, so its top is at 30 - 7 - 17 = 6; a title 16 high
    // has its top at 7.
    const QRectF rect = header.titleRect();
    EXPECT_DOUBLE_EQ(rect.x(), c.left(500, size.width()));
    EXPECT_EQ(rect.size(), size);
    // Centred from the bottom edge, rounded up: the top edge in widget terms.
    EXPECT_DOUBLE_EQ(rect.y(), 30 - std::ceil((30 - size.height()) / 2) - size.height());

    // The ink lies within the title's rectangle.
    const QRect ink = inkBounds(paintedHeader(header));
    // An empty result would mean that no title was painted, and then the next check could say
    // nothing about its place.
    ASSERT_FALSE(ink.isEmpty());
    // One pixel of slack on each side covers glyph edges, since the rectangle may start at a
    // fraction while ink is counted in whole pixels.
    EXPECT_TRUE(rect.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << ink.x() << " " << ink.right();
}

INSTANTIATE_TEST_SUITE_P(Alignments, SectionHeaderPlacementTest,
                         ::testing::Values(PlacementCase{"Left", 0, [](double, double) { return 22.0; }},
                                           PlacementCase{"Right", 1, [](double w, double t) { return w - t - 22; }},
                                           PlacementCase{"Centred", 2, [](double w, double t) { return (w - t) / 2; }},
                                           PlacementCase{"UnknownActsAsLeft", 7, [](double, double) { return 22.0; }}),
                         testsupport::CaseName());

TEST(SectionHeaderViewTest, WideTitleKeepsItsWholeWidthAndIsClippedByTheStrip)
{
    ZVCollectionSectionHeaderView header;
    header.resize(120, 20);
    header.setSectionTitle(QStringLiteral("A title far wider than the narrow strip it sits in"));
    const QRectF rect = header.titleRect();
    // The rectangle may be wider than the strip: the title is not shortened to fit, although the
    // default style asks for truncation in the middle, because it gets its full measured width.
    EXPECT_GT(rect.width(), 120);
    EXPECT_EQ(rect.size(), measured(header.sectionTitle(), header.titleAttribute()));
    // The text runs on to the strip's right edge instead of ending early.
    const QRect ink = inkBounds(paintedHeader(header));
    // The last column is 119; asking for 110 leaves room for a gap between letters that happens to
    // fall on the edge.
    EXPECT_GE(ink.right(), 110);
}

// ---------------------------------------------------------------------------
// What the strip paints.

TEST(SectionHeaderViewTest, BandIsNearlyOpaqueWhiteWithADividerAlongTheBottom)
{
    ZVCollectionSectionHeaderView header;
    header.resize(200, 24);
    QImage image = paintedHeader(header);
    // White at 0.97 over red.
    const QRgb band = image.pixel(100, 5);
    EXPECT_EQ(qRed(band), 255);
    // Green and blue get nothing from the red below, so they end at 0.97 x 255 = 247.35, while red
    // is full in both layers and stays 255.
    EXPECT_NEAR(qGreen(band), 247, 1);
    EXPECT_NEAR(qBlue(band), 247, 1);
    for (int x : {0, 100, 199})
        EXPECT_EQ(image.pixel(x, 23) & 0xFFFFFF, 0xEBEBEBu) << x;
    // Row 23 is the last of the 24, and the row above it must already differ, so the divider is
    // exactly one pixel high. The mask drops the alpha byte and compares colours alone.
    EXPECT_NE(image.pixel(100, 22) & 0xFFFFFF, 0xEBEBEBu);

    header.setBottomDivideHidden(true);
    image = paintedHeader(header);
    // With the divider hidden the band reaches the last row; the colour it is compared with was
    // read from the first image.
    EXPECT_EQ(image.pixel(100, 23), band);
}

TEST(SectionHeaderViewTest, DefaultTitleAttributesUntilOthersAreSet)
{
    ZVCollectionSectionHeaderView header;
    const QVariantMap defaults = header.titleAttribute();
    EXPECT_EQ(defaults.value(NSFontAttributeName).value<QFont>(), NSFontTypography::zorviaSmallBoldDataFont());
    const QColor colour = defaults.value(NSForegroundColorAttributeName).value<QColor>();
    // The colour may be stored in steps of 1/255, about 0.004, so the tolerance is a little wider
    // than one step.
    EXPECT_NEAR(colour.redF(), 0.316, 0.005);
    EXPECT_EQ(colour.redF(), colour.greenF());
    EXPECT_EQ(colour.alphaF(), 1.0);
    const auto style = defaults.value(NSParagraphStyleAttributeName).value<ZVParagraphStyle>();
    EXPECT_EQ(style.lineBreakMode, ZVParagraphStyle::ByTruncatingMiddle);
    EXPECT_EQ(style.alignment, Qt::AlignLeft);
    EXPECT_EQ(header.titleAttribute(), defaults);

    const QVariantMap own{{NSForegroundColorAttributeName, QColor(Qt::blue)}};
    header.setTitleAttribute(own);
    // A set map replaces the defaults as a whole: it holds a colour only, and no font or paragraph
    // style is merged into it.
    EXPECT_EQ(header.titleAttribute(), own);
}

// ---------------------------------------------------------------------------
// The section and its header.

TEST(SectionViewTest, HeaderIsMadeOnTheFirstMoveIntoAViewWithEverySetting)
{
    QWidget container;
    auto *section = new ZVCollectionSectionView;
    EXPECT_TRUE(section->hasHeader());
    EXPECT_FALSE(section->hasBottom());
    EXPECT_EQ(section->reuseIdentifier(), QStringLiteral("__secitonview__"));
    // Without a parent there is no header yet, so the settings below are kept by the section and
    // reach the header when setParent makes it.
    EXPECT_EQ(section->headerView(), nullptr);

    const QVariantMap attributes{{NSForegroundColorAttributeName, QColor(Qt::darkGreen)}};
    section->setSectionTitle(QStringLiteral("Yesterday"));
    section->setAlignment(2);
    section->setTitleAttribute(attributes);
    section->setBottomDivideHidden(true);
    section->setParent(&container);

    ZVCollectionSectionHeaderView *header = section->sectionHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->parentWidget(), section);
    EXPECT_EQ(header->sectionTitle(), QStringLiteral("Yesterday"));
    EXPECT_EQ(header->alignment(), 2u);
    EXPECT_EQ(header->titleAttribute(), attributes);
    EXPECT_TRUE(header->bottomDivideHidden());

    // Moving again keeps the same header.
    QWidget other;
    // The move takes the section out of the first container, and the header goes along as its
    // child. From here the second widget owns both and deletes them at the end of the test.
    section->setParent(&other);
    EXPECT_EQ(section->sectionHeaderView(), header);
}

TEST(SectionViewTest, SectionMadeWithAParentHasItsOwnHeaderAtOnce)
{
    QWidget container;
    auto *section = new ZVCollectionSectionView(&container);
    EXPECT_NE(section->sectionHeaderView(), nullptr);
}

TEST(SectionViewTest, NewTitleCarriesAlignmentAndAttributesButNotTheDivider)
{
    QWidget container;
    auto *section = new ZVCollectionSectionView(&container);
    ZVCollectionSectionHeaderView *header = section->sectionHeaderView();
    ASSERT_NE(header, nullptr);
    const QString title = QStringLiteral("Today");
    section->setSectionTitle(title);
    EXPECT_EQ(header->sectionTitle(), title);

    section->setAlignment(1);
    section->setBottomDivideHidden(true);
    // The setters change the section alone once a header exists. The header keeps its old
    // alignment until a new title is handed over.
    EXPECT_EQ(header->alignment(), 0u);
    EXPECT_FALSE(header->bottomDivideHidden());

    // The same title object again is no change at all.
    section->setSectionTitle(section->sectionTitle());
    // The section's own alignment is 1 by now, yet handing its stored title back forwards nothing,
    // so the header still shows 0.
    EXPECT_EQ(header->alignment(), 0u);

    // Another title object, even with the same text, passes the settings on.
    section->setSectionTitle(QString(title.constData(), title.size()));
    // The text is equal, so the difference lies in the storage: this QString constructor copies
    // the characters, while a plain copy would share them. The change test therefore goes by
    // identity, not by content.
    EXPECT_EQ(header->alignment(), 1u);
    // The divider setting travels when the header is made, as the first section test shows, but
    // not with a later title.
    EXPECT_FALSE(header->bottomDivideHidden());

    const QVariantMap attributes{{NSForegroundColorAttributeName, QColor(Qt::blue)}};
    section->setTitleAttribute(attributes);
    section->setSectionTitle(QStringLiteral("Last week"));
    EXPECT_EQ(header->sectionTitle(), QStringLiteral("Last week"));
    EXPECT_EQ(header->titleAttribute(), attributes);
}

TEST(SectionViewTest, SectionWithoutHeaderMakesNone)
{
    QWidget container;
    auto *section = new ZVCollectionSectionView;
    // This must come before setParent, because the move is what makes the header. A section built
    // with a parent would already have one, so this one is built without.
    section->setHasHeader(false);
    section->setSectionTitle(QStringLiteral("Hidden"));
    section->setParent(&container);
    EXPECT_EQ(section->headerView(), nullptr);
}

// Where the header sits for a section at y 100, 300 high, with a 30-point
// header and, when given, a 40-point bottom strip.
struct StickyCase
{
    const char *name;
    // The visible corner is given in the content's coordinates, the expected header position in
    // the section's. The header's y is visibleY - 100, kept between 0 and the section's height
    // less header and bottom strip: 380 gives 280, capped to 300 - 30 = 270, or to 230 with the
    // strip.
    double visibleX;
    double visibleY;
    bool bottom;
    QPoint header;
};

void PrintTo(const StickyCase &c, std::ostream *os)
{
    *os << c.name;
}

class SectionStickyHeaderTest : public ::testing::TestWithParam<StickyCase>
{
};

TEST_P(SectionStickyHeaderTest, HeaderFollowsTheVisibleTopWithinItsSection)
{
    const StickyCase c = GetParam();
    QWidget content;
    content.resize(500, 2000);
    auto *section = new ZVCollectionSectionView(&content);
    section->setGeometry(0, 100, 500, 300);
    // The section was built with a parent, so its header exists here and can be resized at once.
    section->headerView()->resize(500, 30);
    if (c.bottom) {
        auto *strip = new QWidget;
        strip->resize(500, 40);
        section->setHasBottom(true);
        section->setBottomView(strip);
        // The section already sits in its parent and setParent is not called again, so the hook is
        // called by hand to let it take in the strip that was set late.
        section->viewDidMoveToSuperview();
    }
    section->trackHeaderViewWithVisibleRect(QRectF(c.visibleX, c.visibleY, 500, 400));
    EXPECT_EQ(section->headerView()->pos(), c.header);
    // Tracking moves the header but must not stretch or shrink it, even where the section's end
    // pushes it up.
    EXPECT_EQ(section->headerView()->size(), QSize(500, 30));
}

INSTANTIATE_TEST_SUITE_P(Positions, SectionStickyHeaderTest,
                         ::testing::Values(StickyCase{"SectionBelowTheTop", 0, 50, false, QPoint(0, 0)},
                                           StickyCase{"SectionAtTheTop", 0, 100, false, QPoint(0, 0)},
                                           StickyCase{"ScrolledFortyPointsIn", 0, 140, false, QPoint(0, 40)},
                                           StickyCase{"StopsAtTheSectionsEnd", 0, 380, false, QPoint(0, 270)},
                                           StickyCase{"StopsAboveTheBottomStrip", 0, 380, true, QPoint(0, 230)},
                                           StickyCase{"FortyInWithBottomStrip", 0, 140, true, QPoint(0, 40)},
                                           StickyCase{"FollowsTheVisibleX", 12, 140, false, QPoint(12, 40)}),
                         testsupport::CaseName());

// ---------------------------------------------------------------------------
// Inside a real grid.

class DatedPage : public IBCollectionViewDataSource, public IBCollectionViewDelegate
{
public:
    // Counts the sections built in this class because the pool had none to offer; the grid test
    // compares it before and after scrolling.
    int madeSections = 0;

    quint64 collectionViewItemCountSectionIndex(IBCollectionView *, qint64) override { return 21; }
    std::optional<quint64> collectionViewSectionCount(IBCollectionView *) override { return 3; }
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &) override
    {
        // qobject_cast gives null both for an empty pool and for a view of another type, so one
        // check covers the two cases.
        auto *item = qobject_cast<IBCollectionItemView *>(view->dequeueReusableViewWithIdentifier(kItem));
        if (!item) {
            item = new IBCollectionItemView;
            // The identifier is what a later dequeue asks for, so a new item needs it to be found
            // again after it is recycled.
            item->setReuseIdentifier(kItem);
        }
        return item;
    }
    IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64 section) override
    {
        auto *sectionView = qobject_cast<ZVCollectionSectionView *>(
            view->dequeueReusableViewWithIdentifier(ZVCollectionSectionView::kReuseIdentifier));
        if (!sectionView) {
            sectionView = new ZVCollectionSectionView;
            ++madeSections;
        }
        // The alignment has to be set before the title, since a header that exists already
        // receives it only along with a new title. In the other order a recycled section would
        // show the alignment of its former place.
        sectionView->setAlignment(section == 1 ? 2 : 0);
        sectionView->setSectionTitle(QStringLiteral("Day %1").arg(section + 1));
        return sectionView;
    }

    static inline const QString kItem = QStringLiteral("item");
};

TEST(SectionViewGridTest, GridShowsDatedSectionsWithStickyTitledHeaders)
{
    // Declared before the grid, so it is destroyed after it and the grid's data source and
    // delegate pointers stay valid throughout.
    DatedPage page;
    IBCollectionView grid;
    grid.resize(800, 300);
    grid.registerClassForViewReuseIdentifier<IBCollectionItemView>(DatedPage::kItem);
    grid.registerClassForViewReuseIdentifier<ZVCollectionSectionView>(ZVCollectionSectionView::kReuseIdentifier);
    grid.setDataSource(&page);
    grid.setDelegate(&page);
    grid.show();
    grid.reloadData();

    QList<IBCollectionSectionView *> sections = grid.visibleSectionViews();
    ASSERT_FALSE(sections.isEmpty());
    for (IBCollectionSectionView *view : sections) {
        auto *section = qobject_cast<ZVCollectionSectionView *>(view);
        ASSERT_NE(section, nullptr);
        ZVCollectionSectionHeaderView *header = section->sectionHeaderView();
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->sectionTitle().startsWith(QStringLiteral("Day ")));
        EXPECT_EQ(header->width(), grid.viewport()->width());
        EXPECT_GT(header->height(), 0);
    }

    // Scrolled 100 points into the first section, its header is still on top.
    grid.scrollToOffsetPoint(QPointF(0, 100));
    ZVCollectionSectionView *first = nullptr;
    for (IBCollectionSectionView *view : grid.visibleSectionViews()) {
        // Section views are placed in the content's coordinates, so the first section keeps y 0
        // after scrolling, and this finds it without relying on the order of the list.
        if (view->y() == 0)
            first = qobject_cast<ZVCollectionSectionView *>(view);
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sectionHeaderView()->sectionTitle(), QStringLiteral("Day 1"));
    // The header's y is relative to its section, which starts at 0, so a scroll of 100 puts it at
    // 100 - 0.
    EXPECT_EQ(first->sectionHeaderView()->y(), 100);

    // Far down, sections come back from the pool instead of being made anew.
    const int made = page.madeSections;
    grid.scrollToOffsetPoint(QPointF(0, 800));
    grid.scrollToOffsetPoint(QPointF(0, 0));
    // The jump to 800 and back may build one more section at most; without reuse the return to the
    // top would add to the count again.
    EXPECT_LE(page.madeSections, made + 1);
}

} // namespace
