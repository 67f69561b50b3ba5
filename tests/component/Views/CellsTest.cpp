// Column, header cell and text cells: fitting a column to its header, where
// titles, icons and sort indicators go, and the icon image left untouched.
#include "Views/ZVCenterIconTextFieldCell.h"
#include "Views/ZVIconTextFieldCell.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableHeaderCell.h"
#include "Views/ZVTableviewTextFieldCell.h"
#include "support/CaseName.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks cell and column geometry by calling the rectangle, size and colour methods directly and
// comparing them with worked numbers. No cell is placed in a view, and the pressed header look is
// read from the cell's state, not from pixels. Expectations that depend on the platform's font are
// computed from font metrics or text size at run time, while padding and icon positions are fixed
// numbers. Width fitting and file name preselection run as parameter tables, and the remaining
// cases are single tests that build their own cells.
struct FitCase
{
    int titleChars;
    qreal expected;
};

class SizeToFitTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(SizeToFitTest, WidthStaysWithinTheColumnLimits)
{
    ZVTableColumn column(QStringLiteral("c"));
    column.setMinWidth(80);
    column.setMaxWidth(120);
    // The title is the letter i repeated, so its length alone decides which column limit is
    // reached.
    column.headerCell().setTitle(QString(GetParam().titleChars, QLatin1Char('i')));
    const qreal natural =
        std::ceil(QFontMetricsF(column.headerCell().effectiveFont()).horizontalAdvance(column.headerCell().title()));
    column.sizeToFit();
    EXPECT_EQ(column.width(), GetParam().expected < 0 ? natural : GetParam().expected);
    EXPECT_EQ(column.minWidth(), 80);
    EXPECT_EQ(column.maxWidth(), 120);
}

// One letter is narrower than 80 and is raised to the minimum; 200 letters are wider than 120 and
// are cut to the maximum.
INSTANTIATE_TEST_SUITE_P(Titles, SizeToFitTest, ::testing::Values(FitCase{1, 80}, FitCase{200, 120}),
                         testsupport::CaseName());

TEST(TableColumnTest, CodeColumnsCanHideInterfaceColumnsCannot)
{
    ZVTableColumn code(QStringLiteral("a"));
    // The caller owns the returned column, so the smart pointer deletes it.
    std::unique_ptr<ZVTableColumn> loaded(ZVTableColumn::columnFromInterface(QStringLiteral("b")));
    EXPECT_TRUE(code.canHide());
    EXPECT_FALSE(loaded->canHide());
    EXPECT_TRUE(loaded->canSort());
    EXPECT_TRUE(loaded->canReorder());
    // One call on the column must reach both its header cell and its data cell.
    code.setAlignment(Qt::AlignRight);
    EXPECT_EQ(code.headerCell().alignment(), Qt::AlignRight);
    EXPECT_EQ(code.dataCell()->alignment(), Qt::AlignRight);
}

TEST(TableHeaderCellTest, TitleRectangleLeavesRoomForTheIndicator)
{
    ZVTableHeaderCell cell(QStringLiteral("Artist"), Qt::AlignLeft);
    cell.setLeftPadding(15);
    cell.setRightPadding(15);
    const QRectF frame(100, 0, 120, 27);
    // The left padding moves x to 100 + 15 = 115, and both paddings leave 120 - 30 = 90 of the
    // width.
    const QRectF plain = cell.titleRectForFrame(frame, false);
    EXPECT_EQ(plain.x(), 115);
    EXPECT_EQ(plain.width(), 90);
    // The sort indicator takes 15 more from the width: 90 - 15 = 75.
    EXPECT_EQ(cell.titleRectForFrame(frame, true).width(), 75);
    // A frame of 19 is smaller than the 30 of padding, so the answer is an empty rectangle and not
    // a negative width.
    EXPECT_TRUE(cell.titleRectForFrame(QRectF(0, 0, 19, 27), false).isEmpty());
    cell.setTitle(QString());
    EXPECT_TRUE(cell.titleRectForFrame(frame, false).isEmpty());
}

TEST(TableHeaderCellTest, IndicatorImageNames)
{
    EXPECT_EQ(ZVTableHeaderCell::indicatorDrawingImageName(QStringLiteral("NSAscendingSortIndicator")),
              QStringLiteral("ascendingSortIndicator"));
    EXPECT_EQ(ZVTableHeaderCell::indicatorDrawingImageName(QStringLiteral("NSDescendingSortIndicator")),
              QStringLiteral("descendingSortIndicator"));
    // A name that is neither of the two indicators falls back to the descending picture.
    EXPECT_EQ(ZVTableHeaderCell::indicatorDrawingImageName(QStringLiteral("custom")),
              QStringLiteral("descendingSortIndicator"));
}

TEST(TableHeaderCellTest, PressedLookDarkensTheTitleUntilTheNextNormalDrawing)
{
    ZVTableHeaderCell cell(QStringLiteral("Name"), Qt::AlignLeft);
    QImage image(200, 27, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Taken before any highlighting, as the baseline that the pressed colour must be darker than.
    const QColor normal = cell.drawnTextColor();
    cell.highlightWithFrame(true, &painter, QRectF(0, 0, 100, 27), nullptr);
    EXPECT_TRUE(cell.selected());
    EXPECT_LT(cell.drawnTextColor().valueF(), normal.valueF());
    // Normal drawing also clears the selected state, which the narrow frame below relies on to
    // start unselected.
    cell.drawWithFrame(&painter, QRectF(0, 0, 100, 27), nullptr);
    EXPECT_FALSE(cell.selected());
    cell.highlightWithFrame(true, &painter, QRectF(0, 0, 19, 27), nullptr); // too narrow for the pressed look
    EXPECT_FALSE(cell.selected());
}

TEST(TextCellsTest, CentredTitleBetweenPaddings)
{
    ZVVCenterTextFieldCell cell;
    cell.setStringValue(QStringLiteral("Song"));
    const QRectF bounds(0, 0, 200, 40);
    const qreal textHeight = cell.attributedStringValue().size().height();
    QRectF title = cell.titleRectForBounds(bounds);
    EXPECT_EQ(title.x(), 2);
    EXPECT_EQ(title.width(), 196);
    // The text height varies with the font, so the centred y is worked out from the measured
    // height.
    EXPECT_DOUBLE_EQ(title.y(), (40 - textHeight) / 2);
    cell.setLeftPadding(15);
    cell.setRightPadding(10);
    title = cell.titleRectForBounds(bounds);
    // The fixed inset of 2 adds to the paddings: x is 2 + 15 = 17 and the width is 200 - 4 - 25 =
    // 171.
    EXPECT_EQ(title.x(), 17);
    EXPECT_EQ(title.width(), 171);
    EXPECT_EQ(ZVVCenterTextFieldCell::iconRectForFrame(QRectF(0, 10, 100, 25)), QRectF(4, 14, 16, 16));
}

TEST(TextCellsTest, CopyKeepsPaddingsIconAndSingleLineMode)
{
    ZVTableviewTextFieldCell cell;
    QPixmap icon(8, 8);
    icon.fill(Qt::green);
    cell.setLeftPadding(15);
    cell.setRightPadding(7);
    cell.setIcon(icon);
    cell.setUsesSingleLineMode(false);
    std::unique_ptr<ZVTextFieldCell> copy(cell.copy());
    // The copy comes back as the base type; the cast proves that it kept the derived class.
    auto *same = qobject_cast<ZVTableviewTextFieldCell *>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->leftPadding(), 15);
    EXPECT_EQ(same->rightPadding(), 7);
    // Equal cache keys mean that the copy shares the same pixmap contents and did not redraw them.
    EXPECT_EQ(same->icon().cacheKey(), icon.cacheKey());
    EXPECT_FALSE(same->usesSingleLineMode());
}

TEST(TextCellsTest, SelectedRowsDrawWhiteText)
{
    ZVTableviewTextFieldCell cell;
    cell.setTextColor(QColor(10, 20, 30));
    EXPECT_EQ(cell.attributedStringValue().foreground, QColor(10, 20, 30));
    // Highlighting overrides the colour set above, without the caller changing it.
    cell.setHighlighted(true);
    EXPECT_EQ(cell.attributedStringValue().foreground, QColor(Qt::white));
}

TEST(TextCellsTest, IconCellsNeverResizeTheSharedImage)
{
    QPixmap shared(32, 24);
    shared.fill(Qt::red);
    ZVIconTextFieldCell iconCell;
    iconCell.setIcon(shared);
    EXPECT_EQ(iconCell.iconSize(), QSizeF(16, 16));
    // The cell reports 16 x 16 for a 32 x 24 image, yet the caller's pixmap must keep its own
    // size.
    EXPECT_EQ(shared.size(), QSize(32, 24));
    EXPECT_EQ(ZVIconTextFieldCell::iconRectForFrame(QRectF(0, 0, 100, 40)), QRectF(2, 2, 15, 36));

    ZVCenterIconTextFieldCell nameCell;
    nameCell.setIcon(shared);
    // The height is brought to 16 and the proportions are kept: 16 * 32 / 24 = 21.33.
    EXPECT_NEAR(nameCell.iconSize().width(), 21.33, 0.01);
    EXPECT_EQ(nameCell.iconSize().height(), 16);
    nameCell.setBigIconMode(true);
    // Big icon mode uses a height of 32 with the same proportions, so the width is about 42.67.
    EXPECT_EQ(nameCell.iconSize(), QSizeF(32 * 32.0 / 24.0, 32));
    EXPECT_EQ(shared.size(), QSize(32, 24));
}

TEST(TextCellsTest, NameCellPlacesIconAndTitle)
{
    ZVCenterIconTextFieldCell cell;
    cell.setStringValue(QStringLiteral("photo.jpg"));
    QPixmap square(16, 16);
    cell.setIcon(square);
    const QRectF frame(10, 40, 200, 40);
    const QRectF icon = cell.imageRectForFrameControlView(frame, nullptr);
    // The icon starts 19 in from the frame's left and is centred vertically: 40 + (40 - 16) / 2 =
    // 52.
    EXPECT_EQ(icon, QRectF(29, 52, 16, 16));
    const QRectF title = cell.titleRectForBoundsControlView(frame, nullptr);
    // The title begins 6 after the icon, 29 + 16 + 6 = 51, and runs to the frame's right edge at
    // 10 + 200 = 210.
    EXPECT_EQ(title.x(), 51);
    EXPECT_EQ(title.x() + title.width(), 210);
    QPixmap wide(32, 16); // wider than 16: one point further left
    cell.setIcon(wide);
    EXPECT_EQ(cell.imageRectForFrameControlView(frame, nullptr).x(), 28);
}

struct NameCase
{
    const char *name;
    const char *selected;
};

class PreselectionTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PreselectionTest, NameIsSelectedWithoutItsExtension)
{
    const QString name = QString::fromUtf8(GetParam().name);
    EXPECT_EQ(name.left(ZVCenterIconTextFieldCell::selectionLengthWithoutExtension(name)),
              QString::fromUtf8(GetParam().selected));
}

// The last dot decides, so archive.tar.gz keeps archive.tar. A name with no dot, or with its dot
// at the very start or end, is selected whole.
INSTANTIATE_TEST_SUITE_P(Names, PreselectionTest,
                         ::testing::Values(NameCase{"photo.jpg", "photo"}, NameCase{"archive.tar.gz", "archive.tar"},
                                           NameCase{"README", "README"}, NameCase{"trailing.", "trailing."},
                                           NameCase{".bashrc", ".bashrc"}, NameCase{"", ""}),
                         testsupport::CaseName());

TEST(TextCellsTest, EditorSizeForText)
{
    ZVCenterIconTextFieldCell cell;
    const QRectF title(0, 0, 120, 17);
    // Empty text still gets a width of 3 and keeps the title's height, so the editor does not
    // collapse.
    EXPECT_EQ(cell.fitTextSizeWithFrameRectText(title, QString()), QSizeF(3, 17));
    const qreal line = QFontMetricsF(cell.font()).height();
    const QSizeF one = cell.fitTextSizeWithFrameRectText(title, QStringLiteral("a.txt"));
    EXPECT_LT(one.width(), 120);
    EXPECT_NEAR(one.height(), line + 2, 1.0);
    // Text far too long for one line takes the full title width, and its height stops at three
    // lines plus 2.
    const QSizeF many = cell.fitTextSizeWithFrameRectText(title, QString(300, QLatin1Char('m')));
    EXPECT_EQ(many.width(), 120);
    EXPECT_NEAR(many.height(), 3 * line + 2, 1.5);
}

} // namespace
