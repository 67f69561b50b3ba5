// What a user sees of the selection in the lists, checked in the rendered
// pixels: the band behind a selected row that is partly scrolled above the
// top, and the preselected part of a name in the rename editor, drawn in a
// visible selection colour with text that stands out from it.
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVCenterIconTextFieldCell.h"
#include "Views/ZVRenameTextView.h"
#include "Views/ZVTableColumn.h"
#include "component/Views/ListFixture.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QMap>
#include <QScrollBar>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace listtest;

namespace {

struct BandCase
{
    int scrolledBy; // of the 40-point row 2, which starts at 80
    const char *name;
};

class PartlyScrolledBandTest : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(PartlyScrolledBandTest, SelectedRowKeepsItsBandWhileItsTopIsAboveTheView)
{
    TableHarness h;
    h.view->setupTableHeaderMenu();
    h.showActive(QSize(300, 300));
    ASSERT_TRUE(testsupport::waitFor([&] { return h.view->hasFocus(); }));
    h.selectRows({2});
    h.view->verticalScrollBar()->setValue(GetParam().scrolledBy);
    const QImage image = h.view->viewport()->grab().toImage();
    const int visibleRest = 120 - GetParam().scrolledBy;
    ASSERT_GT(visibleRest, 1);
    // Right of the text, inside what is left of row 2 above its grid line.
    for (int y : {0, visibleRest / 2, visibleRest - 2})
        EXPECT_EQ(image.pixelColor(image.width() - 5, y), NSColorTandemoTheme::TDHighlightBlueBgColor()) << "y " << y;
    // The row below is not selected.
    EXPECT_NE(image.pixelColor(image.width() - 5, visibleRest + 10), NSColorTandemoTheme::TDHighlightBlueBgColor());
}

INSTANTIATE_TEST_SUITE_P(Offsets, PartlyScrolledBandTest,
                         ::testing::Values(BandCase{81, "OnePointHidden"}, BandCase{100, "HalfHidden"},
                                           BandCase{117, "AlmostGone"}),
                         testsupport::CaseName());

// The most frequent colour in a rectangle of the image, and how many pixels
// differ clearly from it.
struct Region
{
    QColor background;
    int contrasting = 0;
};

Region regionOf(const QImage &image, const QRect &rect)
{
    QMap<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    Region region{QColor::fromRgb(most)};
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (distance(it.key(), most) > 200)
            region.contrasting += it.value();
    return region;
}

TEST(RenameEditorLookTest, PreselectedNameIsDrawnInAVisibleSelectionWithReadableText)
{
    forgetStoredLayouts();
    struct Files : public ZVOutlineViewDataSource
    {
        int outlineViewNumberOfChildrenOfItem(ZVOutlineView *, const QVariant &item) override
        {
            return item.isValid() ? 0 : 3;
        }
        QVariant outlineViewChildOfItem(ZVOutlineView *, int index, const QVariant &) override
        {
            return QStringLiteral("f%1.txt").arg(index);
        }
        bool outlineViewIsItemExpandable(ZVOutlineView *, const QVariant &) override { return false; }
        QVariant outlineViewObjectValueForTableColumnByItem(ZVOutlineView *, ZVTableColumn *,
                                                            const QVariant &item) override
        {
            return item;
        }
    } files;
    ZVOutlineView outline;
    outline.setDataSource(&files);
    ZVTableColumn *name = outline.addColumnWithTitle(QStringLiteral("filename"), QStringLiteral("Name"));
    name->setDataCell(new ZVCenterIconTextFieldCell);
    name->setEditable(true);
    outline.setupTableHeaderMenu();
    name->setWidth(300);
    outline.resize(500, 300);
    outline.show();
    QApplication::setActiveWindow(&outline);
    outline.setFocus();

    outline.editColumnRowWithEventSelect(0, 1, nullptr, true);
    auto *editor = qobject_cast<ZVRenameTextView *>(outline.property("TextView").value<QObject *>());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("f1.txt"));
    ASSERT_EQ(editor->textCursor().selectedText(), QStringLiteral("f1"));

    QTextCursor at = editor->textCursor();
    at.setPosition(0);
    const QRect start = editor->cursorRect(at);
    at.setPosition(2);
    const QRect end = editor->cursorRect(at);
    at.setPosition(6);
    const QRect last = editor->cursorRect(at);
    const QImage image = editor->viewport()->grab().toImage();
    const QRect selected(start.right() + 1, start.top() + 1, end.left() - start.right() - 1, start.height() - 2);
    const QRect extension(end.right() + 1, end.top() + 1, last.left() - end.right() - 1, end.height() - 2);
    ASSERT_GT(selected.width(), 4);

    const Region name1 = regionOf(image, selected);
    const Region rest = regionOf(image, extension);
    // The extension lies on the editor's white; the selected name on a colour of its own.
    EXPECT_EQ(rest.background, QColor(Qt::white));
    EXPECT_NE(name1.background, QColor(Qt::white));
    EXPECT_GT(name1.background.alpha(), 0);
    // Its letters stand out from that colour, as the extension's do from white.
    EXPECT_GT(name1.contrasting, 5);
    EXPECT_GT(rest.contrasting, 5);
}

} // namespace

namespace {

// The name column as the file page fills it: every row shows the small page
// icon of a file type without a picture of its own. On a row that is not
// selected the white page is seen by its outline alone, so the outline must
// be drawn on every side, not only where a sample happens to fall.
struct IconRows : public OutlineRows
{
    void outlineViewWillDisplayCellForTableColumnItem(ZVOutlineView *, ZVTextFieldCell *cell, ZVTableColumn *column,
                                                      const QVariant &) override
    {
        if (auto *name = qobject_cast<ZVCenterIconTextFieldCell *>(cell);
            name && column->identifier() == QLatin1String("name"))
            name->setIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("finderFileIcon"))));
    }
};

TEST(ListIconLookTest, AFilesPageIconIsOutlinedOnEverySideInRowsThatAreNotSelected)
{
    ListHarness<ZVOutlineView, IconRows> h;
    ASSERT_FALSE(NSImageFinderImage::imageNamed(QStringLiteral("finderFileIcon")).isNull());
    auto *cell = new ZVCenterIconTextFieldCell;
    h.view->tableColumnWithIdentifier(QStringLiteral("name"))->setDataCell(cell);
    h.showActive();
    h.selectRows({1});
    const QImage image = h.view->viewport()->grab().toImage();
    for (int row : {0, 2, 3}) {
        const QRect band = h.view->visualRect(h.indexOfRow(row));
        ASSERT_FALSE(band.isEmpty());
        cell->setIcon(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("finderFileIcon"))));
        const QRect icon = cell->imageRectForFrameControlView(QRectF(band), h.view.get()).toAlignedRect();
        const QColor background = image.pixelColor(icon.left() - 4, icon.center().y());
        // The clearest difference from the row's colour along each edge of the icon.
        const auto edge = [&](const QRect &strip) {
            int most = 0;
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                for (int x = strip.left(); x <= strip.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    most =
                        std::max(most, std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                           std::abs(c.blue() - background.blue()));
                }
            return most;
        };
        const QRect middleRows(icon.left(), icon.top() + 4, icon.width(), icon.height() - 8);
        EXPECT_GT(edge(QRect(icon.left(), middleRows.top(), icon.width() / 3, middleRows.height())), 40)
            << "left, row " << row;
        EXPECT_GT(edge(QRect(icon.left() + 2, icon.top(), icon.width() / 2, 2)), 40) << "top, row " << row;
        EXPECT_GT(edge(QRect(icon.left() + 2, icon.bottom() - 1, icon.width() - 4, 2)), 40) << "bottom, row " << row;
    }
}

} // namespace
