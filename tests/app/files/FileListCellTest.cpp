// The list's cells: the text colour by system file and hidden file, and the
// texts of the size, kind and date columns for folders, files and files the
// phone told nothing about.
#include "Categories/NSColor+TandemoTheme.h"
#include "files/ZVFileViewController.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "zorviacore/ZVDirectoryFile.h"

#include <gtest/gtest.h>

namespace {

// One row of the colour table. The two flags go to cellTextColor in this order, and expected is
// the colour that must come back; label is not read by the test body.
struct ColourCase
{
    const char *label;
    bool systemFile;
    bool hidden;
    QColor expected;
};

class FileListCellColourTest : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(FileListCellColourTest, TextColourTellsSystemAndHiddenFilesApart)
{
    const ColourCase &c = GetParam();
    EXPECT_EQ(ZVFileViewController::cellTextColor(c.systemFile, c.hidden), c.expected);
}

// The rows cover all four pairs of the two flags, so neither flag is checked in only one state.
// Hidden turns the system red into a lighter red, and a plain file's text into the light text
// colour.
INSTANTIATE_TEST_SUITE_P(
    Colours, FileListCellColourTest,
    ::testing::Values(ColourCase{"HiddenSystemFileIsLightRed", true, true, QColor::fromRgbF(1.0f, 0.54f, 0.505f, 1.0f)},
                      ColourCase{"SystemFileIsRed", true, false, QColor(Qt::red)},
                      ColourCase{"HiddenFileIsLight", false, true, NSColorTandemoTheme::TDCellTextLightColor()},
                      ColourCase{"PlainFileIsTheCellColour", false, false, NSColorTandemoTheme::TDCellTextColor()}),
    testsupport::CaseName());

// Wraps a file with no client, so the expected texts can rest only on what the test set on the
// file.
ZVViewModelPtr model(const ZVFilePtr &file)
{
    return ZVViewModel::initWithZVFileWithClient(file, nullptr);
}

} // namespace

TEST(FileListCellTest, FoldersFilesAndUnknownsReadAsTheListShowsThem)
{
    ZVFileViewController page;
    const ZVViewModelPtr folder =
        model(ZVDirectoryFile::directoryWithPath(QStringLiteral("/storage/emulated/0/DCIM/")));
    ZVFilePtr sized = ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/song.mp3"));
    // The expected "2.5 MB" needs steps of 1000: 2500000 / 1000 / 1000 = 2.5. Steps of 1024 would
    // give about 2.38.
    sized->setSize(2500000);
    ZVFilePtr unknown = ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/blob"));
    // A size of -1 must read as unknown, not as a number. The file is given no modified date
    // either, so the same entry serves the date check below.
    unknown->setSize(-1);

    EXPECT_EQ(page.cellText(QStringLiteral("filesize"), folder), QStringLiteral("--")) << "the same in every language";
    EXPECT_EQ(page.cellText(QStringLiteral("filetype"), folder), platform::L(QStringLiteral("filetype folder")));
    EXPECT_EQ(page.cellText(QStringLiteral("filesize"), model(sized)), QStringLiteral("2.5 MB"));
    EXPECT_EQ(page.cellText(QStringLiteral("filesize"), model(unknown)), platform::L(QStringLiteral("(Unknown Size)")));
    EXPECT_EQ(page.cellText(QStringLiteral("filetype"), model(unknown)),
              platform::L(QStringLiteral("filetype document")));
    EXPECT_EQ(page.cellText(QStringLiteral("lastmodifieddate"), model(unknown)),
              platform::L(QStringLiteral("(Unknown Modified Date)")));
    EXPECT_EQ(page.cellText(QString(), model(sized)), QStringLiteral("song.mp3")) << "no column reads as the name";
    // isNull is stricter than isEmpty: an empty but non-null string would fail here.
    EXPECT_TRUE(page.cellText(QStringLiteral("createddate"), model(sized)).isNull());
}
