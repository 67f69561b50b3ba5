// The name label in its file look: the colour of the name by selection,
// system file and hidden file (and never for a label outside a file tile),
// the count after the name, fitting the label around its text, and the input
// field a caller opens for typing.
#include "Categories/NSColor+TandemoTheme.h"
#include "files/ZVFileItemView.h"
#include "photos/browser/ZVFileNameTextField.h"
#include "photos/browser/ZVFileNameView.h"
#include "support/CaseName.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Reads the text colour of a single character. Where the attribute is absent the result is an
// invalid QColor, which equals none of the valid colours expected here.
QColor colourAt(const ZVAttributedString &text, qsizetype index)
{
    return text.attributesAtIndex(index).value(NSForegroundColorAttributeName).value<QColor>();
}

struct ColourCase
{
    const char *label;
    bool selected;
    bool key;
    bool hidden;
    QColor expected;
};

class FileNameColourTest : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(FileNameColourTest, NameColourFollowsSelectionThenSystemThenHidden)
{
    // The flags are set before the title and the selection after it, so the selected case also
    // proves that the colour follows a change made once the name is already there.
    const ColourCase &c = GetParam();
    ZVFileItemView tile;
    tile.resize(140, 165);
    tile.setIsKeyItem(c.key);
    tile.setIsHiddenFile(c.hidden);
    tile.setTitle(QStringLiteral("name.txt"));
    tile.setSelected(c.selected);
    EXPECT_EQ(colourAt(tile.labelView()->attributedTitle(), 0), c.expected);
}

// The rows fix the precedence. Selection beats the system red, and system beats hidden: a hidden
// system file is the same plain red here, while the list gives it a lighter red. Only a file with
// just the hidden flag gets the light colour.
INSTANTIATE_TEST_SUITE_P(
    Colours, FileNameColourTest,
    ::testing::Values(ColourCase{"PlainIsDarkGrey", false, false, false, QColor::fromRgbF(0.316f, 0.316f, 0.316f)},
                      ColourCase{"SystemFileIsRed", false, true, false, QColor(Qt::red)},
                      ColourCase{"HiddenSystemFileIsRed", false, true, true, QColor(Qt::red)},
                      ColourCase{"HiddenFileIsLight", false, false, true, NSColorTandemoTheme::TDCellTextLightColor()},
                      ColourCase{"SelectedSystemFileIsWhite", true, true, false, QColor(Qt::white)}),
    testsupport::CaseName());

} // namespace

TEST(FileNameViewTest, ALabelOutsideAFileTileNeverReportsSystemOrHidden)
{
    QWidget album;
    // These are dynamic properties on a plain QWidget, named like the label's own getters. The
    // label must not pick them up from a parent that is no file tile.
    album.setProperty("isKeyItem", true);
    album.setProperty("isHiddenFile", true);
    auto *label = new ZVFileNameView(&album);
    label->setLook(ZVFileNameView::Look::File);
    label->setTitle(QStringLiteral("Summer"));
    EXPECT_FALSE(label->isKeyItem());
    EXPECT_FALSE(label->isHiddenFile());
    EXPECT_EQ(colourAt(label->attributedTitle(), 0), QColor::fromRgbF(0.316f, 0.316f, 0.316f));
}

TEST(FileNameViewTest, CountFollowsTheNameInGreyUnlessSelected)
{
    ZVFileNameView label;
    label.setLook(ZVFileNameView::Look::File);
    label.setTitle(QStringLiteral("Camera"));
    label.setShowNumber(true);
    label.setNumber(12);
    const ZVAttributedString text = label.attributedTitle();
    EXPECT_EQ(text.string(), QStringLiteral("Camera (12)"));
    // "Camera" fills indexes 0 to 5 and the space is 6, so index 7 is the opening parenthesis.
    EXPECT_NE(colourAt(text, 7), colourAt(text, 0)) << "the parenthesised count is grey";
    label.setSelected(true);
    // The text is asked for again, because the colours must be those after the selection changed.
    const ZVAttributedString selected = label.attributedTitle();
    EXPECT_EQ(colourAt(selected, 7), QColor(Qt::white));
    EXPECT_EQ(colourAt(selected, 0), QColor(Qt::white));
}

TEST(FileNameViewTest, SizeToFitGivesTenByFourteenWithoutATitleAndAddsTheIcon)
{
    QWidget parent;
    parent.resize(200, 50);
    auto *label = new ZVFileNameView(&parent);
    label->setLook(ZVFileNameView::Look::File);
    label->move(7, 9);
    label->sizeToFit();
    // Only the size changes, to 10 by 14; the position given by move, 7 and 9, stays.
    EXPECT_EQ(label->geometry(), QRect(7, 9, 10, 14));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    label->setIcon(icon);
    label->sizeToFit();
    // The width goes from 10 to 30: 16 for the icon and 4 more beside it.
    EXPECT_EQ(label->width(), 30) << "an icon 16 points wide adds 20";
    EXPECT_FALSE(label->iconHighlight().isNull());
    // setIcon also makes the highlighted icon. The source is solid black, so a white centre pixel
    // shows that it was recoloured and not just copied.
    EXPECT_EQ(label->iconHighlight().pixelColor(8, 8), QColor(Qt::white));
}

TEST(FileNameViewTest, InputFieldKeepsTheTitleForAnEmptyDefaultReportsTypingAndIgnoresReturn)
{
    QWidget window;
    window.resize(200, 60);
    auto *label = new ZVFileNameView(&window);
    label->setGeometry(10, 10, 150, 24);
    window.show();
    label->setTitle(QStringLiteral("Holiday"));
    ZVFileNameTextField *field = label->inputField();
    // isHidden tells the field's own state, whereas isVisible would also depend on the window
    // around it.
    EXPECT_TRUE(field->isHidden());
    QStringList heard;
    // The empty default text makes the field start with the label's title, "Holiday", and the
    // callback receives the whole text after each change.
    label->prepareInputUsingDefaultTitleListeningChangeCallback(QString(),
                                                                [&heard](const QString &text) { heard << text; });
    EXPECT_FALSE(field->isHidden());
    EXPECT_EQ(field->text(), QStringLiteral("Holiday"));
    // With everything selected the first key replaces "Holiday", so the callback hears "a" and
    // then "ab", not "Holidaya".
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isHidden()) << "Return leaves closing to the owner";
    label->cancelInput();
    EXPECT_TRUE(field->isHidden());
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_EQ(heard.size(), 2) << "a closed field reports nothing";
}
