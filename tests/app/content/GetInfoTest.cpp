// The Get Info popover: rows stacked from the top down with fixed gaps, the
// general facts of an item, and the EXIF table of a photo as the phone
// reports it.

#include "app/content/ContentTestSupport.h"
#include "app/content/PageTestSupport.h"

#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "zorviacore/ZVMediaProbe.h"

#include <QLabel>
#include <algorithm>
#include <gtest/gtest.h>

using pagedouble::TestPage;

namespace {

// Builds the Get Info popover without a user and reads its labels back as rows of title and value.
// A test opens the popover first, then adds general facts, EXIF values or single rows, and checks
// their positions or texts. The EXIF values come either from a photo on the simulated phone, which
// answers later, or straight from a table of single cases. Expected titles go through the same
// localization as the page's, so the checks do not depend on the wording of a translation.
QString L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

// For values that are not translated; L is for keys that have to go through localization.
QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// One shown row: a section ("§" and its title) or a title and its value.
using Row = std::pair<QString, QString>;

// Turns Qt's geometry, measured from the top, into one measured from the parent's bottom edge. The
// result depends on the parent's present height, which changes as rows are added, so it has to be
// asked for anew after each change.
QRectF bottomLeft(const QWidget *view)
{
    return platform::Geometry::flipped(QRectF(view->geometry()), view->parentWidget()->height());
}

class GetInfo : public ::testing::Test
{
protected:
    void SetUp() override { page.setClient(phone.client()); }

    // The rows from the top down, as the user reads them.
    QList<Row> rows() const
    {
        // The order of findChildren says nothing about the position on screen, so the labels are
        // sorted by y and then by x. That puts a row's title ahead of its value.
        QList<QLabel *> labels = page.infoContentView()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        std::stable_sort(labels.begin(), labels.end(),
                         [](QLabel *a, QLabel *b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
        QList<Row> result;
        for (QLabel *label : labels) {
            // Sections are known by their tag and the rest by its place: titles at x 10, values at
            // 105. A named label at x 10 is the picture in front of the ISO title and is passed
            // over, as is a label at another x.
            if (label->property("tag").toInt() == ZVRightViewController::kInfoSectionLabelTag)
                result.append({QStringLiteral("§"), label->text()});
            else if (label->x() == 10 && label->objectName().isEmpty())
                result.append({label->text(), QString()});
            else if (label->x() == 105)
                result.last().second = label->property("value").toString();
        }
        return result;
    }
    // Returns the first row with this title. The text "(no row)" tells a missing row from one that
    // is there with an empty value.
    QString valueOf(const QString &title) const
    {
        for (const Row &row : rows())
            if (row.first == title)
                return row.second;
        return QStringLiteral("(no row)");
    }

    contenttest::Phone phone;
    // Declared after phone, so it is destroyed first, while the client it was given in SetUp still
    // has its phone.
    TestPage page;
};

TEST_F(GetInfo, RowsStackFromTheTopWithTheirGapsAndThePopoverEndsBelowTheLast)
{
    // Without an item the popover opens with no rows, so the test alone decides what is stacked in
    // it.
    page.getInfoPopover(nullptr);
    ASSERT_NE(page.popover(), nullptr);
    ASSERT_EQ(page.infoContentView()->size(), QSize(260, 450));

    QLabel *section = page.addInfoSectionLabel(QStringLiteral("General"));
    // Before the first value row the view is still 450 high. The label's bottom edge lies at 417
    // and its top at 437, which leaves 13 points above it.
    EXPECT_EQ(bottomLeft(section), QRectF(10, 450 - 3 - 30, 240, 20));
    QLabel *first = page.addInfoFieldWithValue(QStringLiteral("Kind:"), QStringLiteral("jpg"));
    QLabel *second = page.addInfoFieldWithValue(QStringLiteral("Size:"), QStringLiteral("10 bytes"));

    // 7 points under the section label, then 2 between rows; 18 below the last.
    EXPECT_EQ(bottomLeft(section).y() - (bottomLeft(first).y() + 18), 7);
    // Both positions are read again here, as the view has shrunk since the rows were added. From
    // the bottom up, 18 below, a row of 18, a gap of 2 and a row of 18 put the first row at 38 and
    // its top at 56. The section label follows at 63, and the view is 96 high.
    EXPECT_EQ(bottomLeft(first).y() - (bottomLeft(second).y() + 18), 2);
    EXPECT_EQ(bottomLeft(second).y(), 18);
    EXPECT_EQ(bottomLeft(first), QRectF(105, 38, 260 - 20 - 95, 18));
    // The first section label starts 13 points under the top edge.
    EXPECT_EQ(page.infoContentView()->height(), int(bottomLeft(section).y()) + 20 + 13);

    // The popover's window is framed around the rows, not the first 450 points.
    ZVArrowPopoverWindow *window = page.popover()->popoverWindow();
    EXPECT_EQ(page.infoContentView()->parentWidget()->window(), window);
    // The window may be higher than the rows it frames, but it must not keep the height of the
    // empty view.
    EXPECT_LT(window->height(), 450);
    EXPECT_GE(window->height(), page.infoContentView()->height());

    // A second section lies 10 points under the last row.
    QLabel *next = page.addInfoSectionLabel(QStringLiteral("More"));
    // The second row is measured again after the new section has moved it up; its earlier 18 no
    // longer holds.
    EXPECT_EQ(bottomLeft(second).y() - (bottomLeft(next).y() + 20), 10);
}

TEST_F(GetInfo, AFolderShowsItsKindAndNoSize)
{
    phone.write(QStringLiteral("Docs/inside.txt"), "x");
    const ZVViewModelPtr folder =
        ZVViewModel::initWithZVFileWithClient(phone.fileAt(QStringLiteral("Docs")), phone.client());
    page.getInfoPopover(folder);
    page.addInfoGeneral(folder);
    const QList<Row> shown = rows();
    // A folder may show more rows after its kind, such as dates, so only a minimum is asked for.
    // The check for the size row below covers the whole list.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.at(0), Row(QStringLiteral("§"), L("Info General:")));
    EXPECT_EQ(shown.at(1), Row(L("Info Kind:"), L("Info Kind Folder")));
    EXPECT_EQ(valueOf(L("Info FileSize:")), QStringLiteral("(no row)"));
}

TEST_F(GetInfo, AFileWithoutDatesShowsKindAndSizeOnly)
{
    const ZVViewModelPtr item = ZVViewModel::create();
    // Made from a path alone and never written to the phone, so there are no dates to show and the
    // size is 0. The kind is what follows the last dot, "gz" and not "tar.gz".
    item->setZvfile(ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/archive.tar.gz")));
    page.getInfoPopover(item);
    page.addInfoGeneral(item);
    EXPECT_EQ(rows(), (QList<Row>{{QStringLiteral("§"), L("Info General:")},
                                  {L("Info Kind:"), QStringLiteral("gz")},
                                  {L("Info FileSize:"), QStringLiteral("0 bytes")}}));
}

TEST_F(GetInfo, APhotoShowsItsFactsAndTheExifThePhoneReports)
{
    const ZVFilePtr file = phone.writeJpeg(QStringLiteral("DCIM/Camera/IMG_0001.jpg"),
                                           contenttest::halves(QSize(64, 48), Qt::red, Qt::blue));
    // Written into the file where the simulated phone keeps it, so the values below take the whole
    // way through the client's answer.
    ZVMediaProbe::writeExif(phone.local(QStringLiteral("DCIM/Camera/IMG_0001.jpg")),
                            {{text("Exif.Photo.ExposureTime"), text("1/125")},
                             {text("Exif.Photo.FNumber"), text("28/10")},
                             {text("Exif.Photo.FocalLength"), text("473/100")},
                             {text("Exif.Photo.MeteringMode"), text("5")},
                             {text("Exif.Photo.Flash"), text("1")},
                             {text("Exif.Photo.ISOSpeedRatings"), text("200")},
                             {text("Exif.Photo.ExposureProgram"), text("2")},
                             {text("Exif.Photo.WhiteBalance"), text("1")},
                             {text("Exif.Image.Orientation"), text("6")},
                             {text("Exif.Image.Make"), text("Orvello")},
                             {text("Exif.Image.Model"), text("Z1")}});
    // The file is looked up again after the EXIF data went in, because writing it can change the
    // size that the popover shows.
    const ZVViewModelPtr item =
        ZVViewModel::initWithZVFileWithClient(phone.fileAt(QStringLiteral("DCIM/Camera/IMG_0001.jpg")), phone.client());

    page.getInfoPopover(item);
    page.addInfoGeneral(item);
    bool answered = false;
    // The answer comes later, so the test waits for it. answered is set on an error too; the wait
    // then ends and the missing rows show the failure.
    phone.client()->exifForFileWithCallback(item->zvfile(), [&](const QVariantMap &exif, const platform::Error &error) {
        answered = true;
        if (error.isNull())
            page.addInfoExif(exif);
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered; }));

    EXPECT_EQ(valueOf(L("Info Kind:")), QStringLiteral("jpg"));
    EXPECT_EQ(valueOf(L("Info FileSize:")), QStringLiteral("%1 bytes").arg(item->filesize()));
    EXPECT_EQ(valueOf(L("Info Dimensions:")), QStringLiteral("64 × 48"));
    EXPECT_EQ(valueOf(L("Info ExposureProgram:")), L("Info ExposureProgram Normal program"));
    // The photo holds 1/125, but the row shows the nearby step 1/100; the table below has more
    // such pairs. The other fractions are worked out: 28/10 gives 2.8 and 473/100 gives 4.73.
    EXPECT_EQ(valueOf(L("Info ExposureTime:")), QStringLiteral("1/100s"));
    EXPECT_EQ(valueOf(L("Info FNumber:")), QStringLiteral("ƒ/2.8"));
    EXPECT_EQ(valueOf(L("Info FocalLength:")), QStringLiteral("4.73mm"));
    EXPECT_EQ(valueOf(L("Info MeteringMode:")), L("Info MeteringMode Pattern"));
    EXPECT_EQ(valueOf(L("Info Flash:")), L("Info Flash Fire"));
    EXPECT_EQ(valueOf(L("Info Orientation:")), L("Info Orientation RIGHTTOP"));
    EXPECT_EQ(valueOf(L("Info Make:")), QStringLiteral("Orvello"));
    EXPECT_EQ(valueOf(L("Info Model:")), QStringLiteral("Z1"));
    // A key without a fixed row is shown under its own name with its value as it came, neither
    // translated nor explained.
    EXPECT_EQ(valueOf(QStringLiteral("WhiteBalance")), QStringLiteral("1"));
    // ISO is titled by a picture followed by ":".
    EXPECT_EQ(valueOf(QStringLiteral(":")), QStringLiteral("200"));
    // The picture is a label of its own, found by its object name because rows() leaves it out.
    EXPECT_FALSE(page.infoContentView()->findChild<QLabel *>(QStringLiteral("infoTitleImage"))->pixmap().isNull());

    // The fixed rows come first, in their order, then the remaining keys.
    QStringList titles;
    // Switched at each section title, so only rows below the EXIF heading are collected and the
    // general facts above it stay out.
    bool inExif = false;
    for (const Row &row : rows()) {
        if (row.first == QStringLiteral("§"))
            inExif = row.second == L("Info Exif:");
        else if (inExif)
            titles.append(row.first);
    }
    const QStringList fixed{L("Info Dimensions:"),   L("Info ExposureProgram:"),
                            L("Info ExposureTime:"), L("Info FNumber:"),
                            L("Info FocalLength:"),  L("Info MeteringMode:"),
                            QStringLiteral(":"),     L("Info Flash:"),
                            L("Info Orientation:"),  L("Info Make:"),
                            L("Info Model:")};
    // There must be more than the fixed rows, since WhiteBalance has to follow them. The order of
    // the remaining keys is left open.
    ASSERT_GT(titles.size(), fixed.size());
    EXPECT_EQ(titles.mid(0, fixed.size()), fixed);
    EXPECT_TRUE(titles.mid(fixed.size()).contains(QStringLiteral("WhiteBalance")));
}

struct ExifCase
{
    const char *description;
    QVariantMap exif;
    QString title;
    QString value;
};

void PrintTo(const ExifCase &c, std::ostream *os)
{
    *os << c.description;
}

// Reuses rows and valueOf from GetInfo; the phone is there but not needed, as the values are
// passed in directly.
class ExifRow : public GetInfo, public ::testing::WithParamInterface<ExifCase>
{
};

TEST_P(ExifRow, IsShownAsTheTableSays)
{
    // The popover has to be open before rows are added, because they go into its content view.
    page.getInfoPopover(nullptr);
    page.addInfoExif(GetParam().exif);
    EXPECT_EQ(valueOf(GetParam().title), GetParam().value);
}

// A map with a single key, so that a case shows what this key does without any other.
QVariantMap one(const char *key, const QVariant &value)
{
    return {{text(key), value}};
}

// Exposure times are shown as steps: 1/125 reads 1/100 and 1/15 reads 1/10, while 1/60 stays. The
// decimal 0.008 is 1/125 and so ends at 1/100 too. For the flash only the lowest bit counts: 16
// has it off and 25 has it on. A focal length over zero is shown as it came, not divided. Width
// without height, or a GPS date without its time, makes no joint row and falls back to a raw one.
INSTANTIATE_TEST_SUITE_P(
    Table, ExifRow,
    ::testing::Values(
        ExifCase{"exposure 1/125 reads 1/100", one("ExposureTime", text("1/125")), L("Info ExposureTime:"),
                 text("1/100s")},
        ExifCase{"exposure 1/60 stays", one("ExposureTime", text("1/60")), L("Info ExposureTime:"), text("1/60s")},
        ExifCase{"exposure 1/30 stays", one("ExposureTime", text("1/30")), L("Info ExposureTime:"), text("1/30s")},
        ExifCase{"exposure 1/15 reads 1/10", one("ExposureTime", text("1/15")), L("Info ExposureTime:"), text("1/10s")},
        ExifCase{"exposure 1/1000 stays", one("ExposureTime", text("1/1000")), L("Info ExposureTime:"),
                 text("1/1000s")},
        ExifCase{"exposure as a decimal", one("ExposureTime", 0.008), L("Info ExposureTime:"), text("1/100s")},
        ExifCase{"long exposure in seconds", one("ExposureTime", text("2/1")), L("Info ExposureTime:"), text("2s")},
        ExifCase{"focal length fraction", one("FocalLength", text("473/100")), L("Info FocalLength:"), text("4.73mm")},
        ExifCase{"focal length without slash", one("FocalLength", text("35")), L("Info FocalLength:"), text("35")},
        ExifCase{"focal length over zero", one("FocalLength", text("35/0")), L("Info FocalLength:"), text("35/0")},
        ExifCase{"metering 0 unknown", one("MeteringMode", 0), L("Info MeteringMode:"), L("Info MeteringMode Unknown")},
        ExifCase{"metering 255 other", one("MeteringMode", text("255")), L("Info MeteringMode:"),
                 L("Info MeteringMode other")},
        ExifCase{"flash bit off", one("Flash", text("16")), L("Info Flash:"), L("Info Flash Not Fire")},
        ExifCase{"flash bit on", one("Flash", 25), L("Info Flash:"), L("Info Flash Fire")},
        ExifCase{"orientation out of table", one("Orientation", 9), L("Info Orientation:"),
                 L("Info Orientation Unknown")},
        ExifCase{"program out of table", one("ExposureProgram", 12), L("Info ExposureProgram:"),
                 L("Info ExposureProgram Unknown")},
        ExifCase{"bias", one("ExposureBiasValue", text("-1/3")), L("Info ExposureBiasValue:"), text("-0.333333 EV")},
        ExifCase{"width alone is a raw row", one("ImageWidth", text("640")), text("ImageWidth"), text("640")},
        ExifCase{"width alone has no dimensions", one("ImageWidth", text("640")), L("Info Dimensions:"),
                 text("(no row)")},
        ExifCase{"GPS date and time together",
                 {{text("GPSDateStamp"), text("2016:05:01")}, {text("GPSTimeStamp"), text("10:20:30")}},
                 L("Info GPSDateTime:"),
                 text("2016:05:01 10:20:30")},
        ExifCase{"GPS date alone is a raw row", one("GPSDateStamp", text("2016:05:01")), text("GPSDateStamp"),
                 text("2016:05:01")}),
    testsupport::CaseName());

} // namespace
